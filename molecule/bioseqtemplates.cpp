/*
 * Loads, stores and compares residue templates, and keeps the process-wide collection of them.
 * BioSeqTemplates builds that collection under a lock when first asked and publishes it through an
 * atomic pointer, so later callers read it without locking. A comparison starts from a template
 * found by ID, goes through MatchSomeForm, which tries the template and then its tautomers, and
 * ends in MatchTemplate, which works on a copy and returns the atom map. InitBioSeqTemplates has
 * to run first, as it creates the lock and the shared options and fills the hooks.
 * DoneBioSeqTemplates takes all this down again.
 */
#include "molecule/bioseqtemplates.h"

#include <optional>

#include "containers/zyxlocks.h"
#include "core/basestream.h"
#include "core/bufstreams.h"
#include "core/gmstream.h"
#include "core/workbudget.h"
#include "molecule/molhooks.h"
#include "molecule/moleculeproxy.h"
#include "molecule/molsrch_opt.h"
#include "molecule/stereocmp.h"
#include "molecule/userbioseq.h"
#include "platform/resources.h"
#include "resources/molecule_ids.h"

namespace {

// Optional parts of a stored item, kept in the flags of its chunk. Those present follow the
// attachments in the order extra information, wide ID, tautomers.
enum : uint8_t {
  kItemExtInfo = 0x01,
  kItemWideID = 0x02,
  kItemTautomers = 0x04,
};
// The number of tautomers is stored in one byte; Store leaves out those beyond it.
constexpr int32_t kMaxTautomers = 255;
constexpr uint32_t kFileRead = 2 | 0x100; // read an existing file, others may read
constexpr uint32_t kFileCreate = 1;       // create or empty, read-write

TMolSearchOptions* GTemplateOptions = nullptr;            // owned by the module
TZYXCriticalSection* GTemplatesCS = nullptr;               // owned by the module
std::atomic<TBioSeqMolTemplates*> GTemplates{nullptr};     // owned by the module
std::u16string GErrorText;                                 // guarded by GTemplatesCS

} // namespace

// ---- Shared search options ----

TMolSearchOptions* TemplateSearchOptions() { return GTemplateOptions; }

std::unique_ptr<TMolSearchOptions> CreateTemplateSearchOptions() {
  std::unique_ptr<TMolSearchOptions> o = TMolSearchOptions::CreateDefault();
  o->SetUseSepHWhenSearch(false);
  o->SetConsiderThinStereoEndOnly(true);
  return o;
}

// The pointer handed on is nil until InitBioSeqTemplates has run, so template molecules should be
// made after it.
void ApplyTemplateSearchOptions(TMolecule* Mol) {
  if (Mol) Mol->SetSearchOptions(GTemplateOptions);
}

// ---- TBioAtomSubMoleculeTemplate ----

TBioAtomSubMoleculeTemplate::TBioAtomSubMoleculeTemplate() = default;
TBioAtomSubMoleculeTemplate::~TBioAtomSubMoleculeTemplate() = default;

// Every change of the molecule goes through here, so that its back pointer and search options are
// set. The back pointer is raw: the molecule must not outlive this template. A molecule held
// before is freed.
void TBioAtomSubMoleculeTemplate::SetMolecule(std::unique_ptr<TTemplateBioSubMolecule> M) {
  SubMolecule = std::move(M);
  if (SubMolecule) SubMolecule->Template = this;
  ApplyTemplateSearchOptions(SubMolecule.get());
}

std::unique_ptr<TBioAtomSubMoleculeTemplate>
TBioAtomSubMoleculeTemplate::Create(TAcidID AAcid, const TMolecule* Molecule) {
  auto t = std::make_unique<TBioAtomSubMoleculeTemplate>();
  if (!Molecule) t->RaiseFail();
  t->FACID = AAcid;
  t->SetMolecule(TMolecule::MakeCopy<TTemplateBioSubMolecule>(Molecule));
  return t;
}

void TBioAtomSubMoleculeTemplate::CopyFrom(const TBioAtomSubMoleculeTemplate* T) {
  // Checked before anything is assigned, so a failed copy leaves this template as it was.
  if (!T || !T->SubMolecule) RaiseFail();
  FACID = T->FACID;
  SetMolecule(TMolecule::MakeCopy<TTemplateBioSubMolecule>(T->SubMolecule.get()));
  for (int32_t i = 0; i < 4; ++i) FDefAttach[i] = T->FDefAttach[i];
}

std::u16string TBioAtomSubMoleculeTemplate::GetTemplateLetter(bool XForEmpty) const {
  return AcidNameByView(FACID, 1, XForEmpty);
}

std::unique_ptr<TBioAtomSubMoleculeTemplate> TBioAtomSubMoleculeTemplate::MakeSelfCopy() const {
  // NewOfMyClass is virtual, so a derived template that overrides it is copied into its own class.
  auto c = NewOfMyClass();
  c->CopyFrom(this);
  return c;
}

std::unique_ptr<TBioAtomSubMoleculeTemplate> TBioAtomSubMoleculeTemplate::MakeDFormCopy() const {
  TAcidID d = DAcidID(FACID);
  if (d == 0) return nullptr;
  std::unique_ptr<TBioAtomSubMoleculeTemplate> c = MakeSelfCopy();
  c->FACID = d;
  c->SubMolecule->InvertStereoPairs();
  // The tautomers are inverted along with the main structure. Otherwise a residue drawn in the
  // first form could match the D template through one of its tautomers.
  if (TColl* tauts = c->SubMolecule->TautomersOrNil())
    for (int32_t i = 0; i < tauts->Count(); ++i) static_cast<TMolecule*>(tauts->At(i))->InvertStereoPairs();
  return c;
}

int32_t TBioAtomSubMoleculeTemplate::GetDefAttachAtomNum(int32_t AttachInd) const {
  // AttachInd counts from 1 while the array counts from 0. An index out of range gives the same 0
  // as an attachment that is not assigned.
  return AttachInd >= 1 && AttachInd <= 4 ? FDefAttach[AttachInd - 1] : 0;
}

// This is the highest assigned index, not the number assigned: for {1, 0, 5, 0} it gives 3, while
// CountAssignedDefAttaches gives 2.
int32_t TBioAtomSubMoleculeTemplate::GetLastDefAttachIndex() const {
  for (int32_t i = 4; i >= 1; --i)
    if (FDefAttach[i - 1] > 0) return i;
  return 0;
}

int32_t TBioAtomSubMoleculeTemplate::CountAssignedDefAttaches() const {
  int32_t n = 0;
  for (int32_t a : FDefAttach) n += a > 0;
  return n;
}

void TBioAtomSubMoleculeTemplate::RegularizeDefAttaches(int32_t FromAttach) {
  if (FromAttach < 1) FromAttach = 1;
  // Entries move down in place, which loses nothing because the write position never passes the
  // read position. From attachment 2, {4, 0, 7, 9} becomes {4, 7, 9, 0}. A start above 4 changes
  // nothing.
  int32_t to = FromAttach - 1;
  for (int32_t i = FromAttach - 1; i < 4; ++i)
    if (FDefAttach[i] > 0) FDefAttach[to++] = FDefAttach[i];
  for (; to < 4; ++to) FDefAttach[to] = 0;
}

bool TBioAtomSubMoleculeTemplate::IsEqualStructure(TMolecule* Mol,
                                                   TFindEqualTemplateOptions Options,
                                                   TDynInt32Array* Map) const {
  return IsEqualAcids(SubMolecule.get(), Mol, Options, Map);
}

namespace {

// The molecule a residue is compared through: templates hold their bonds in chain form, in
// which a ring bond of a residue perceived from a file finds no partner; such a residue is
// compared as a copy whose ring bonds are in chain form, numbered as the residue.
class TChainForm {
public:
  explicit TChainForm(TMolecule* Mol) : FMol(Mol) {
    for (const TAtom* a : *Mol)
      for (const TNeighbour& e : a->NB)
        if (e.N > 0 && e.Conn > 0 && IsRingChainDigit(BondOrderCode(e.Conn))) {
          // The first ring bond found is reason enough to copy the whole molecule and convert all
          // of its bonds in one go; without one, Mol itself is compared and no copy is made.
          FCopy = TMolecule::MakeCopy(Mol);
          for (TAtom* c : *FCopy)
            for (TNeighbour& f : c->NB) {
              // Only the difference between the two order codes is added, so whatever else Conn
              // holds, such as a wedge, is kept.
              if (f.N > 0 && f.Conn > 0 && IsRingChainDigit(BondOrderCode(f.Conn)))
                f.Conn += ChainBondOrder(BondOrderCode(f.Conn)) - BondOrderCode(f.Conn);
              // Perceived again from the chain form, as the template's are.
              f.Aroma = false;
            }
          // Ring data taken over with the copy was perceived from the old bond forms, so it is
          // dropped.
          FCopy->FreeRings();
          return;
        }
  }
  // The pointer is good only while this object and the molecule it was built from live. The
  // comparison leaves its marks in this molecule, which need not be the caller's.
  TMolecule* Compared() const { return FCopy ? FCopy.get() : FMol; }

private:
  // Ring single, double and triple bonds; aromatic ones stay (the templates have none).
  static bool IsRingChainDigit(int32_t O) { return O == bcRingSingle || O == bcRingDouble || O == bcRingTriple; }
  TMolecule* FMol;
  std::unique_ptr<TMolecule> FCopy;
};

// The attachment atoms of Mol's residue are those of TemplateMol's through Map (a residue
// without attachments, or a template without, agrees).
bool AttachmentsAgree(TMolecule* TemplateMol, TMolecule* Mol, const TDynInt32Array& Map) {
  const TBioSubMolecule* t = AsBioSubMol(TemplateMol);
  const TBioSubMolecule* m = AsBioSubMol(Mol);
  // Agreement goes unchecked only where one side is no TBioSubMolecule; two residues are compared
  // index by index below.
  if (!t || !m) return true;
  for (int32_t i = 1; i <= 4; ++i) {
    const int32_t tn = std::max(t->GetDefAttachAtomNum(i), 0);
    const int32_t mn = m->GetDefAttachAtomNum(i);
    // With the template's attachment 2 at atom 3 and the residue's at atom 4, Map[4] must be 3. A
    // residue number outside the map counts as 0, so an attachment that only one side has is a
    // mismatch.
    const int32_t to = mn >= 1 && size_t(mn) < Map.size() ? Map[size_t(mn)] : 0;
    if (tn != std::max(to, 0)) return false;
  }
  return true;
}

// Mol equals TemplateMol, or with fetoAllowCheckTauts one of its tautomers (attachment numbers
// from TemplateMol); its map, as MatchTemplate gives it.
std::optional<TDynInt32Array> MatchSomeForm(TMolecule* TemplateMol, TMolecule* Mol,
                                            TFindEqualTemplateOptions Options,
                                            TMolSearchOptions* SearchOptions, TStatedStereo* Stated,
                                            TWorkBudget& Budget) {
  if (!TemplateMol || !Mol) return std::nullopt;
  // Tautomers are checked against TemplateMol's attachment numbers too, so they have to number
  // their atoms as TemplateMol does.
  auto one = [&](const TMolecule* Candidate) -> std::optional<TDynInt32Array> {
    std::optional<TDynInt32Array> map =
        MatchTemplate(*Candidate, *Mol, SearchOptions, Stated, Budget);
    if (map && (Options & fetoCompareAttachPoints) && !AttachmentsAgree(TemplateMol, Mol, *map))
      return std::nullopt;
    return map;
  };
  if (std::optional<TDynInt32Array> map = one(TemplateMol)) return map;
  if (!(Options & fetoAllowCheckTauts)) return std::nullopt;
  // All forms draw on the same budget. Once it is spent the remaining tautomers are not tried, and
  // the answer is no match rather than an error.
  if (TColl* tauts = TemplateMol->TautomersOrNil())
    for (int32_t i = 0; i < tauts->Count() && !Budget.Spent(); ++i)
      if (std::optional<TDynInt32Array> map = one(static_cast<TMolecule*>(tauts->At(i))))
        return map;
  return std::nullopt;
}

} // namespace

std::optional<TDynInt32Array> MatchTemplate(const TMolecule& Template, TMolecule& Mol,
                                            TMolSearchOptions* Options, TStatedStereo* Stated,
                                            TWorkBudget& Budget) {
  if (!MolEqualHook) return std::nullopt;
  // The comparison perceives, pushes options and leaves its map in both molecules: a copy of
  // the template takes all that, so that a shared template is only read.
  std::unique_ptr<TMolecule> copy = Template.MakeSelfCopy();
  // The centres found once for the template are the copy's: it numbers its atoms alike.
  copy->FChiralAtoms = Template.FChiralAtoms;
  // No matching pop is needed, since the copy is thrown away on return.
  copy->PushSearchOptions(Options);
  const TChainForm chain(&Mol);
  TMolecule* compared = chain.Compared();
  // The order of arguments matters: the marks left in the second molecule hold atom numbers of the
  // first, and the map is read from them below.
  if (!MolEqualHook(copy.get(), compared, Budget)) return std::nullopt;
  // The template's configuration is the residue's only where the residue states the same: a
  // residue drawn without a wedge is no template that has one, nor the reverse.
  const TStatedStereo stated = CompareStatedStereo(copy.get(), compared, Budget);
  // Tested before Stated is written, so a stereo comparison that was cut short is not reported as
  // a result.
  if (Budget.Spent()) return std::nullopt;
  // A caller that passes Stated judges the stereo itself and gets the map whatever was found.
  // Without it, anything but Alike is no match.
  if (Stated)
    *Stated = stated;
  else if (stated != TStatedStereo::Alike)
    return std::nullopt;
  // Atom numbers start at 1, hence the extra entry. The marks are read from the compared molecule,
  // which may be the chain-form copy; it numbers its atoms as Mol does, so the map holds for Mol.
  TDynInt32Array map(size_t(Mol.AtomsCount()) + 1, 0);
  for (int32_t i = 1; i <= Mol.AtomsCount(); ++i)
    map[size_t(i)] = compared->GetAtomMark(i, AtomMapMark);
  return map;
}

bool TBioAtomSubMoleculeTemplate::IsEqualAcids(TMolecule* TemplateMol, TMolecule* Mol,
                                               TFindEqualTemplateOptions Options,
                                               TDynInt32Array* Map) {
  // Each call has a budget of its own, and running out of it reads as not equal. Map is written
  // only on a match, so the caller's array is otherwise unchanged.
  TOffFileBudget budget;
  std::optional<TDynInt32Array> map =
      MatchSomeForm(TemplateMol, Mol, Options, GTemplateOptions, nullptr, budget);
  if (map && Map) *Map = std::move(*map);
  return map.has_value();
}

bool TBioAtomSubMoleculeTemplate::EqualsWithoutStereo(TMolecule* Mol, TStatedStereo& Stated,
                                                      TWorkBudget& Budget) const {
  if (!Mol || !GTemplateOptions) return false;
  // The structures compared without their stereo, then the centres each states.
  std::unique_ptr<TMolSearchOptions> plain = TMolSearchOptions::CreateCopy(GTemplateOptions);
  // Stereo is switched off in a private copy, because the shared options serve all template
  // molecules.
  plain->SetUseStereo(false);
  // Passing Stated keeps a match whose configurations differ: D alanine compared with the alanine
  // template gives true and Differ. Attachments are not compared.
  return MatchSomeForm(SubMolecule.get(), Mol, fetoAllowCheckTauts, plain.get(), &Stated, Budget)
      .has_value();
}

// Reads the parts in the order Store writes them, so a change to one needs the same change in the
// other.
void TBioAtomSubMoleculeTemplate::LoadItem(TBaseStream& S) {
  uint8_t flags = 0;
  S.StartLoad(flags);
  FACID = S.ReadByte();
  // A molecule is set even when the stream is already damaged, so the range check of the
  // attachments below has an atom count to use.
  auto m = std::make_unique<TTemplateBioSubMolecule>();
  if (S.Valid()) m->LoadFromStream(S);
  SetMolecule(std::move(m));
  for (int32_t& a : FDefAttach) {
    a = S.ReadInt32();
    // Damaged data must not name atoms the molecule lacks.
    if (a < 1 || a > SubMolecule->AtomsCount()) a = 0;
  }
  if ((flags & kItemExtInfo) && S.Valid()) {
    // The extra information sits in a chunk of its own, which is opened and closed even when the
    // class has no use for it, so that reading goes on behind it.
    S.StartLoad();
    if (TBioTemplateInfoClass cls = GetExtInfoClass()) {
      ExtInfo = cls();
      ExtInfo->Load(S);
    }
    S.EndLoad();
  }
  // Replaces the byte read at the start, which is 0 for a wide ID.
  if (flags & kItemWideID) FACID = S.ReadUInt32();
  if ((flags & kItemTautomers) && S.Valid()) {
    int32_t n = S.ReadByte();
    for (int32_t i = 0; i < n && S.Valid(); ++i) {
      S.StartLoad();
      std::unique_ptr<TMolecule> t = TMolecule::Load(S);
      S.EndLoad();
      // A tautomer read from a stream that went bad is dropped here, before it can join the list.
      if (!S.Valid()) break;
      t->Research();
      SubMolecule->Tautomers()->Insert(t.release());
    }
  }
  S.EndLoad();
  ApplyTemplateSearchOptions(SubMolecule.get());
}

void TBioAtomSubMoleculeTemplate::Store(TBaseStream& S) {
  TColl* tauts = SubMolecule ? SubMolecule->TautomersOrNil() : nullptr;
  int32_t nTauts = tauts ? std::min(tauts->Count(), kMaxTautomers) : 0;
  // Worked out before anything is written, because the flags open the chunk. Each later part is
  // written under the same flag, which keeps item and flags in step.
  uint8_t flags = (ExtInfo ? kItemExtInfo : 0) | (IsWideAcidID(FACID) ? kItemWideID : 0) |
                  (nTauts > 0 ? kItemTautomers : 0);
  S.StartStore(flags);
  // A wide ID does not go into this byte; 0 holds its place and the full ID follows the extra
  // information.
  S.WriteByte(flags & kItemWideID ? 0 : static_cast<uint8_t>(FACID));
  // Without a molecule an empty one is written, as LoadItem expects one at this place.
  if (SubMolecule)
    SubMolecule->StoreWithAddData(S);
  else
    TMolecule().StoreWithAddData(S);
  for (int32_t a : FDefAttach) S.WriteInt32(a);
  if (flags & kItemExtInfo) {
    S.StartStore(0);
    ExtInfo->Store(S);
    S.EndStore();
  }
  if (flags & kItemWideID) S.WriteUInt32(FACID);
  if (flags & kItemTautomers) {
    S.WriteByte(static_cast<uint8_t>(nTauts));
    for (int32_t i = 0; i < nTauts; ++i) {
      S.StartStore(0);
      static_cast<TMolecule*>(tauts->At(i))->StoreWithAddData(S);
      S.EndStore();
    }
  }
  S.EndStore();
}

// ---- Signatures and files ----

int32_t CheckTemplateSignature(TBaseStream& S, std::string_view Signature, uint8_t Version) {
  // Eight bytes are the seven letters of "BSQTMPL" and the version byte. The size is that of the
  // whole stream, not of what is left after the position.
  if (S.GetSize() < 8) return 2;
  std::string text = S.ReadTextA(static_cast<int32_t>(Signature.size()));
  uint8_t v = S.ReadByte();
  // The text is judged before the version, so data of another kind gives 2 whatever its version
  // byte is. The position is not put back: after a fit, the stream stands at the data itself.
  if (!S.Valid() || text != Signature) return 2;
  return v != Version ? 1 : 0;
}

void RequireTemplateSignature(TBaseStream& S, std::string_view Signature, uint8_t Version) {
  switch (CheckTemplateSignature(S, Signature, Version)) {
    case 1: throw EVersionFail();
    case 2: throw ESignatureFail();
    default: break;
  }
}

void WriteTemplateSignature(TBaseStream& S, std::string_view Signature, uint8_t Version) {
  S.WriteTextExactA(Signature);
  S.WriteByte(Version);
}

bool StoreStreamToFile(const std::u16string& FileName, void (*Store)(void*, TBaseStream&),
                       void* Obj) {
  try {
    // Opening empties an existing file, so a store that fails later does not leave the old content
    // behind.
    TBufStream s(FileName, kFileCreate, TemplateFileBufSize);
    if (!s.Valid()) return false;
    Store(Obj, s);
    // Flushed before the status is read, so that a failure to write the last buffer is reported
    // too.
    s.Flush();
    return s.Valid();
  } catch (...) {
    return false;
  }
}

std::unique_ptr<TBaseStream> OpenTemplateResource(std::u16string_view ResName) {
  auto s = std::make_unique<TResStream>(BioSeqResType, plat::TResName(std::u16string(ResName)));
  if (s->Status() != 0) s->RaiseFail();
  return s;
}

std::unique_ptr<TBaseStream> OpenTemplateFile(const std::u16string& FileName) {
  auto s = std::make_unique<TBufStream>(FileName, kFileRead, TemplateFileBufSize);
  if (s->Status() != 0) s->RaiseFail();
  return s;
}

// ---- TBioSeqMolTemplates ----

void* TBioSeqMolTemplates::GetItem(TBaseStream& S) {
  // The item is held by a unique_ptr while it loads, so an exception frees it; only a loaded item
  // is released to the collection as a raw pointer.
  std::unique_ptr<TBioAtomSubMoleculeTemplate> t = NewItem();
  t->LoadItem(S);
  return ToItem(t.release());
}

void TBioSeqMolTemplates::PutItem(TBaseStream& S, void* Item) {
  if (Item) FromItem(Item)->Store(S);
}

TBioAtomSubMoleculeTemplate* TBioSeqMolTemplates::FindTemplate(TAcidID AAcid) {
  // A linear search that skips nil entries; where two items share an ID, the first one wins.
  for (int32_t i = 0; i < Count(); ++i)
    if (At(i) && At(i)->FACID == AAcid) return At(i);
  return nullptr;
}

TTemplateBioSubMolecule* TBioSeqMolTemplates::GetMolecule(TAcidID AAcid) {
  TBioAtomSubMoleculeTemplate* t = FindTemplate(AAcid);
  return t ? t->SubMolecule.get() : nullptr;
}

TBioAtomSubMoleculeTemplate* TBioSeqMolTemplates::FindTemplateByName(std::u16string_view Name) {
  return FindTemplate(AcidIDFromName(Name, 0));
}

TTemplateBioSubMolecule* TBioSeqMolTemplates::GetEqualTemplateMolecule(
    TAcidID AcidID, TMolecule* Mol, TFindEqualTemplateOptions Options, TDynInt32Array* Map) {
  // Only the template with this ID is compared. To search more widely, callers go through the IDs
  // from GetAcidIDs one by one.
  TBioAtomSubMoleculeTemplate* t = FindTemplate(AcidID);
  return t && t->IsEqualStructure(Mol, Options, Map) ? t->SubMolecule.get() : nullptr;
}

void TBioSeqMolTemplates::GetAcidIDs(TDynUInt32Array& IDs) {
  IDs.assign(static_cast<size_t>(Count()), 0);
  // A nil entry gives 0 instead of being left out, so position i in IDs is still item i.
  for (int32_t i = 0; i < Count(); ++i) IDs[i] = At(i) ? At(i)->FACID : 0;
}

void TBioSeqMolTemplates::AppendDForms() {
  // Count grows while D forms are appended; they are visited too and have none.
  for (int32_t i = 0; i < Count(); ++i)
    if (TBioAtomSubMoleculeTemplate* t = At(i)) InsertIfNotNull(ToItem(t->MakeDFormCopy().release()));
}

void TBioSeqMolTemplates::LoadFrom(TBaseStream& S) {
  uint8_t version = 0;
  std::string signature;
  // The signature is virtual, so a derived collection can use this routine for data with a
  // signature of its own.
  GetTemplateSignature(version, signature);
  RequireTemplateSignature(S, signature, version);
  LoadColl(S);
  // Damage is found before the D forms are made, so none are derived from a collection that was
  // read in part.
  if (!S.Valid()) RaiseFail();
  AppendDForms();
}

void TBioSeqMolTemplates::Store(TBaseStream& S) {
  uint8_t version = 0;
  std::string signature;
  GetTemplateSignature(version, signature);
  WriteTemplateSignature(S, signature, version);
  TColl::Store(S);
}

bool TBioSeqMolTemplates::StoreToFile(const std::u16string& AFileName) {
  return StoreObjectToFile(AFileName, [this](TBaseStream& S) { Store(S); });
}

// ---- The process-wide templates ----

void GetTemplatesLocked(std::unique_ptr<TBioSeqMolTemplates> (*Make)(),
                        std::atomic<TBioSeqMolTemplates*>& Templates,
                        TZYXAbstractCriticalSection* CS, std::u16string& ErrorText) {
  // The usual path takes no lock. This acquire load pairs with the release store below: a thread
  // that sees the pointer also sees the finished collection.
  if (Templates.load(std::memory_order_acquire) || !CS) return;
  CS->Enter();
  // Leaves the lock on every way out, including an exception that the handler below does not
  // catch.
  struct TLeave {
    TZYXAbstractCriticalSection* C;
    ~TLeave() { C->Leave(); }
  } leave{CS};
  // Another thread may have loaded the templates while this one waited. Relaxed order is enough
  // here because the lock already orders the two.
  if (Templates.load(std::memory_order_relaxed)) return;
  ErrorText.clear();
  std::unique_ptr<TBioSeqMolTemplates> t;
  try {
    t = Make();
  } catch (const Exception&) {
    ErrorText = plat::LoadResString(IDS_BIOSEQ_CANNOT_READ);
    // The text must not stay empty after a failure, since an empty text is what marks success
    // below.
    if (ErrorText.empty()) ErrorText = u"Unable to read BioSequence configuration";
  }
  if (ErrorText.empty()) Templates.store(t.release(), std::memory_order_release);
}

TBioSeqMolTemplates* BioSeqTemplates() {
  GetTemplatesLocked([] { return TBioSeqMolTemplates::LoadFromResources(); }, GTemplates,
                     GTemplatesCS, GErrorText);
  return GTemplates.load(std::memory_order_acquire);
}

std::u16string BioSeqTemplatesError() {
  if (!GTemplatesCS) return GErrorText;
  // Copied under the lock because a load in another thread may be rewriting the text. Without the
  // lock object, GetTemplatesLocked does not load, so the text is read directly.
  GTemplatesCS->Enter();
  std::u16string r = GErrorText;
  GTemplatesCS->Leave();
  return r;
}

namespace {

// As a function in the hook slot, this puts off the loading until somebody asks for the templates.
IAcidsTemplates* StdAcidsTemplates() { return BioSeqTemplates(); }

// Built-in residues from the resource, user residues from the user's file.
TAtomSubMolecule* StdTemplateOf(TAcidID AcidID) {
  TBioSeqMolTemplates* t = IsUserAcidID(AcidID) ? UserAcidsTemplates() : BioSeqTemplates();
  return t ? t->GetMolecule(AcidID) : nullptr;
}

} // namespace

namespace {
bool TemplateMolEqual(TMolecule* Mol1, TMolecule* Mol2, TWorkBudget& Budget) {
  return Mol1->Equal(Mol2, false, Budget);
}
} // namespace

void InitBioSeqTemplates() {
  MolEqualHook = TemplateMolEqual;
  // A second call keeps the existing lock and options, so pointers already handed out remain good.
  // Until the lock exists, BioSeqTemplates loads nothing and returns nil.
  if (!GTemplatesCS) GTemplatesCS = new TZYXCriticalSection();
  if (!GTemplateOptions) GTemplateOptions = CreateTemplateSearchOptions().release();
  ResidueTemplateHook = StdTemplateOf;
  BsqAcidsTemplatesHook = StdAcidsTemplates;
}

// The hooks are emptied first so that nothing reaches the templates through them any more. The
// templates are deleted before the options they were given. No lock is taken, so no other thread
// may be using the templates at this point.
void DoneBioSeqTemplates() {
  MolEqualHook = nullptr;
  BsqAcidsTemplatesHook = nullptr;
  ResidueTemplateHook = nullptr;
  delete GTemplates.exchange(nullptr);
  FreeAndNilObj(GTemplatesCS);
  FreeAndNilObj(GTemplateOptions);
  GErrorText.clear();
}
