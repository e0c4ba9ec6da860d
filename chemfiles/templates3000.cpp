#include "chemfiles/templates3000.h"

#include "chemfiles/ctab.h"
#include "chemfiles/ctab3000.h"
#include "chemfiles/lines3000.h"
#include "chemfiles/molfile.h"
#include "core/strnum.h"
#include "core/zyxstr.h"

namespace {

const TSDF3000AttachOrder* FirstOfOrder(const TSDF3000AttachOrders& List, std::u16string_view Order) {
  for (const TSDF3000AttachOrder& o : List)
    if (AsciiUpperCase(o.Order) == Order) return &o;
  return nullptr;
}

} // namespace

const TSDF3000AttachOrder* AttachOrderLeft(const TSDF3000AttachOrders& List) {
  return FirstOfOrder(List, u"AL");
}
const TSDF3000AttachOrder* AttachOrderRight(const TSDF3000AttachOrders& List) {
  return FirstOfOrder(List, u"BR");
}
bool IsLeftAttachOrder(const TSDF3000AttachOrder* AO) {
  return AO && AsciiUpperCase(AO->Order) == u"AL";
}
bool IsRightAttachOrder(const TSDF3000AttachOrder* AO) {
  return AO && AsciiUpperCase(AO->Order) == u"BR";
}

// ---- TSDFExpandedLabels ----

void TSDFExpandedLabels::ReadExpandedLabels(TCTab& Table, int32_t& Index) {
  std::u16string raw;
  while (NextV30RawLine(Table, Index, raw) && V30FirstWord(raw) != u"END") {
    size_t end = raw.find_first_of(u" \t");
    int32_t atom = 0;
    if (!TryParseInt(std::u16string_view(raw).substr(0, end), atom)) continue;
    FMap[atom].push_back(end == std::u16string::npos ? std::u16string() : raw.substr(end + 1));
  }
}

void TSDFExpandedLabels::Write(TTextFile& T) const {
  WriteV30Line(T, u"BEGIN ZYXEXPLABEL");
  for (const auto& [atom, lines] : FMap)
    for (const std::u16string& line : lines) WriteV30Line(T, IntStr(atom) + u' ' + line);
  WriteV30Line(T, u"END ZYXEXPLABEL");
}

// ---- Templates ----

TSDF3000Template::TSDF3000Template(int32_t aID, std::u16string_view Labels) : ID(aID) {
  std::u16string* parts[] = {&TempClass, &Label3L, &Label1L};
  size_t start = 0;
  for (std::u16string* part : parts) {
    if (start > Labels.size()) break;
    size_t slash = Labels.find(u'/', start);
    *part = Labels.substr(start, slash == std::u16string_view::npos ? Labels.npos : slash - start);
    start = slash == std::u16string_view::npos ? Labels.size() + 1 : slash + 1;
  }
}

TSDF3000Template::TSDF3000Template(const TSDF3000Template& From)
    : TBaseObject(From), ID(From.ID), TempClass(From.TempClass), Label3L(From.Label3L),
      Label1L(From.Label1L), Remainder(From.Remainder),
      MolFile(From.MolFile ? TMolFile::Copy(From.MolFile.get()) : nullptr) {}

TSDF3000Template::~TSDF3000Template() = default;

TSDF3000Templates::TSDF3000Templates(const TSDF3000Templates& From) : TBaseObject(From) {
  for (const auto& [key, t] : From.FMap) FMap[key] = std::make_unique<TSDF3000Template>(*t);
}

bool TSDF3000Templates::Add(std::unique_ptr<TSDF3000Template> Template) {
  TKey key{Template->TempClass, Template->Label3L};
  return FMap.emplace(std::move(key), std::move(Template)).second;
}

TSDF3000Template* TSDF3000Templates::Find(std::u16string_view Class,
                                          std::u16string_view Label3L) const {
  if (auto it = FMap.find(TKey{Class, Label3L}); it != FMap.end()) return it->second.get();
  for (const auto& [key, t] : FMap)
    if (key.second == Label3L) return t.get();
  return nullptr;
}

bool TSDF3000Templates::ReadTemplate(TCTab& Table, int32_t& Index) {
  std::u16string raw, w, labels;
  int32_t id = 0;
  if (!NextV30RawLine(Table, Index, raw)) return false;
  TV30Words words(raw);
  if (!words.Next(w) || AsciiUpperCase(w) != u"TEMPLATE" || !words.Next(w) ||
      !TryParseInt(w, id) || !words.Next(labels)) {
    // The END line of the block, or a malformed line that ends the block's reading.
    return false;
  }
  auto t = std::make_unique<TSDF3000Template>(id, ListValueToWords(labels));
  t->Remainder = words.Remainder();
  t->MolFile = TMolFile::CreateInside(Table, Index);
  if (!t->MolFile->ExtendedMolfile() || !t->MolFile->CTab->CTab3000) t->RaiseFail();
  // Atoms name their template by class and label: a second template of the name would stand
  // in the first one's place, or the first in its place, for every atom of that name.
  if (const TSDF3000Template* there = Find(t->TempClass, t->Label3L);
      there && there->TempClass == t->TempClass) {
    throw ECTabFail(u"V3000 templates " + IntStr(there->ID) + u" and " + IntStr(t->ID) +
                    u" are both " + t->TempClass + u"/" + t->Label3L +
                    u", which the atoms of that name cannot tell apart");
  }
  Add(std::move(t));
  return true;
}

void TSDF3000Templates::WriteTemplates(TTextFile& T) const {
  if (FMap.empty()) return;
  WriteV30Line(T, u"BEGIN TEMPLATE");
  for (const auto& [key, t] : FMap) {
    std::u16string line = u"TEMPLATE " + IntStr(t->ID) + u' ' + t->TempClass + u'/' + t->Label3L +
                          u'/' + t->Label1L;
    if (!t->Remainder.empty()) line += u' ' + t->Remainder;
    WriteV30Line(T, line);
    if (t->MolFile && t->MolFile->CTab && t->MolFile->CTab->CTab3000)
      t->MolFile->CTab->CTab3000->Write(T, true);
  }
  WriteV30Line(T, u"END TEMPLATE");
}
