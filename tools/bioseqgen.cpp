#include "tools/bioseqgen.h"

#include <cstdio>
#include <string_view>

#include "chemfiles/molfile.h"
#include "chemfiles/sdfmol.h"
#include "chemfiles/textfile.h"
#include "core/memstreams.h"
#include "core/zyxstr.h"
#include "molecule/bioseqgroups.h"
#include "molecule/elements.h"
#include "containers/zyxlocks.h"
#include "molecule/atomparams.h"
#include "molecule/molhydro.h"
#include "molecule/molresearch.h"
#include "molecule/molstore.h"
#include "molecule/ringsdetector.h"
#include "molecule/valence.h"

namespace {

constexpr int32_t kTemplatesLimit = 40;
constexpr int32_t kGroupsLimit = 30;
constexpr int32_t kDelta = 10;
constexpr int32_t kBytesPerLine = 32;

[[noreturn]] void Fail(std::u16string_view Title, std::u16string_view What) {
  throw EFail(std::u16string(Title) + u": " + std::u16string(What));
}

std::vector<std::u16string> Split(std::u16string_view S, char16_t Sep) {
  std::vector<std::u16string> r;
  size_t start = 0;
  for (;;) {
    size_t p = S.find(Sep, start);
    r.emplace_back(S.substr(start, p == std::u16string_view::npos ? S.npos : p - start));
    if (p == std::u16string_view::npos) return r;
    start = p + 1;
  }
}

int32_t ToInt(std::u16string_view S, std::u16string_view Title) {
  std::u16string t = TrimStr(S);
  if (t.empty()) Fail(Title, u"a number is missing");
  int32_t v = 0;
  for (char16_t c : t) {
    if (c < u'0' || c > u'9') Fail(Title, u"not a number: " + t);
    v = v * 10 + (c - u'0');
  }
  return v;
}

// The bonds in chain form: ring codes 1 to 3 become 5 to 7.
void MakeChainBonds(TMolecule& M) {
  for (int32_t n = 1; n <= M.AtomsCount(); ++n)
    for (TNeighbour& e : M.AtomPtr(n - 1)->NB)
      if (e.N > 0 && e.Conn >= 1 && e.Conn <= 3) e.Conn += 4;
}

struct TRecord {
  std::unique_ptr<TSDFRecord> Rec;
  std::unique_ptr<TSDFMolecule> Mol;
  std::u16string Title;
  std::u16string Item(std::u16string_view Name) const { return TrimStr(Rec->GetDes(Name, true)); }
  std::u16string RawItem(std::u16string_view Name) const { return Rec->GetDes(Name, true); }
};

// Every record of the file, its structure in chain form with computed hydrogens.
template <class F>
void ForEachRecord(const std::u16string& Path, F&& Action) {
  TTextFile t;
  if (!AssignTextFileName(t, Path)) throw EFail(u"cannot open " + Path);
  t.Reset();
  if (t.IOResult() != 0) throw EFail(u"cannot open " + Path);
  while (!t.Eof()) {
    TRecord r;
    r.Rec = TSDFRecord::Read(t, false);
    r.Mol = TSDFMolecule::MakeFromSDFRec(r.Rec.get());
    r.Title = r.Rec->MolFile ? r.Rec->MolFile->GetMolName() : u"";
    if (r.Mol->AtomsCount() == 0) throw EFail(u"a record without structure in " + Path);
    MakeChainBonds(*r.Mol);
    r.Mol->CorrectAllNh();
    Action(r);
  }
  t.Close();
}

void ReadAttachments(const TRecord& R, TBioAtomSubMoleculeTemplate& T) {
  std::vector<std::u16string> f = Split(R.Item(u"ATTACH"), u' ');
  if (f.size() != 4) Fail(R.Title, u"ATTACH needs four atom numbers");
  for (int32_t i = 0; i < 4; ++i) {
    T.FDefAttach[i] = ToInt(f[i], R.Title);
    if (T.FDefAttach[i] > R.Mol->AtomsCount()) Fail(R.Title, u"ATTACH names no atom");
  }
}

std::string StreamBytes(TMemStream& S) {
  std::string r(static_cast<size_t>(S.GetSize()), '\0');
  S.Seek(0);
  if (!r.empty()) S.Read(r.data(), static_cast<int32_t>(r.size()));
  return r;
}

} // namespace

std::unique_ptr<TBioSeqMolTemplates> ReadResidueTemplatesSDF(const std::u16string& Path) {
  auto c = std::make_unique<TBioSeqMolTemplates>(kTemplatesLimit, kDelta);
  ForEachRecord(Path, [&](TRecord& R) {
    if (std::u16string of = R.Item(u"TAUTOMER_OF"); !of.empty()) {
      TBioAtomSubMoleculeTemplate* t = c->FindTemplate(static_cast<TAcidID>(ToInt(of, R.Title)));
      if (!t) Fail(R.Title, u"the residue of a tautomer must come first");
      t->SubMolecule->Tautomers()->Insert(TMolecule::MakeCopy(R.Mol.get()).release());
      return;
    }
    auto t = TBioAtomSubMoleculeTemplate::Create(static_cast<TAcidID>(ToInt(R.Item(u"ID"), R.Title)),
                                                 R.Mol.get());
    ReadAttachments(R, *t);
    c->Insert(t.release());
  });
  return c;
}

std::unique_ptr<TBioMolGroupsTemplates> ReadGroupTemplatesSDF(const std::u16string& Path) {
  auto g = std::make_unique<TBioMolGroupsTemplates>();
  auto c = std::make_unique<TBioSeqMolGroups>(kGroupsLimit, kDelta);
  ForEachRecord(Path, [&](TRecord& R) {
    auto t = std::make_unique<TBioGroupSubMoleculeTemplate>();
    auto base = TBioAtomSubMoleculeTemplate::Create(0, R.Mol.get());
    t->CopyFrom(base.get());
    ReadAttachments(R, *t);
    auto info = std::make_unique<TTemplateBsqGroupInfo>();
    info->ShortNames = Split(R.RawItem(u"SHORT_NAMES"), u';');
    info->FullNames = Split(R.RawItem(u"FULL_NAMES"), u';');
    info->GrType = ToInt(R.Item(u"KIND"), R.Title) == 2 ? TBsqStdGroupType::bsgtLinker
                                                         : TBsqStdGroupType::bsgtProtecting;
    std::vector<std::u16string> points = Split(R.Item(u"ALLOWED"), u';');
    info->SetAttachesCount(static_cast<int32_t>(points.size()));
    for (size_t p = 0; p < points.size(); ++p)
      for (const std::u16string& sym : Split(points[p], u',')) {
        PElement e = ElementTable ? ElementTable->SearchName(TrimStr(sym), false) : nullptr;
        if (!e) Fail(R.Title, u"unknown element " + sym);
        info->AttachesToElems[p].push_back(static_cast<uint8_t>(e->Numb));
      }
    t->ExtInfo = std::move(info);
    c->Insert(t.release());
  });
  g->SetTemplates(std::move(c));
  return g;
}

void StartBioSeqGen() {
  InitZyxLocks();
  InitElements();
  InitValence();
  InitAtomParams();
  InitMolStore();
  InitAtomSubMol();
  InitMolHydro();
  InitRingsDetector();
  InitMolResearch();
  InitBioSubMol();
  InitBioSeqTemplates();
}

std::string TemplatesResourceBytes(TBioSeqMolTemplates& Templates) {
  TMemStream s;
  Templates.Store(s);
  return StreamBytes(s);
}

std::string GroupsResourceBytes(TBioMolGroupsTemplates& Groups) {
  TMemStream s;
  Groups.Store(s);
  return StreamBytes(s);
}

std::string ResourceScriptText(const std::string& ResName, const std::string& Source,
                               const std::string& Bytes) {
  std::string r = "// Generated by tools/bioseqgen from " + Source + " (" +
                  std::to_string(Bytes.size()) + " bytes); do not edit.\n" + ResName +
                  " RT_TBX_DATA\nBEGIN\n";
  for (size_t i = 0; i < Bytes.size(); i += kBytesPerLine) {
    r += "  \"";
    for (size_t k = i; k < Bytes.size() && k < i + kBytesPerLine; ++k) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(Bytes[k]));
      r += buf;
    }
    r += "\"\n";
  }
  r += "END\n";
  return r;
}
