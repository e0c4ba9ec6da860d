#include "chemfiles/ctab3000.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "chemfiles/ctab.h"
#include "chemfiles/ctabwrite.h"
#include "chemfiles/filevalence.h"
#include "chemfiles/sdfmol.h"
#include "chemfiles/sgexport.h"
#include "core/strnum.h"
#include "core/zyxstr.h"
#include "molecule/atomlist.h"
#include "molecule/elements.h"
#include "molecule/mol_datacharges.h"
#include "molecule/mol_datamonomer.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/explabels.h"
#include "molecule/molhooks.h"
#include "molecule/moleculs.h"

namespace {

// The lines of a text, without their line ends.
std::vector<std::u16string> TextLines(std::u16string_view Text) {
  std::vector<std::u16string> lines;
  while (!Text.empty()) {
    size_t end = Text.find(u'\n');
    std::u16string_view line = Text.substr(0, end);
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    lines.emplace_back(line);
    Text.remove_prefix(end == Text.npos ? Text.size() : end + 1);
  }
  return lines;
}

constexpr std::u16string_view kCentreSymbol = u"*";
constexpr std::u16string_view kRGroupSymbol = u"R#";
constexpr std::u16string_view kRGroupsKey = u"RGROUPS";
// The blocks after the table that define R-groups ("RGROUP 1").
constexpr std::u16string_view kRGroupBlock = u"RGROUP";
constexpr std::u16string_view kBondsKey = u"BONDS";
constexpr std::u16string_view kNoLabel = u"?$*!";
constexpr int32_t kMarkusCollLimit = 5;

// Nesting depth raised for the time of one nested read.
class TNestingGuard {
public:
  explicit TNestingGuard(TCTab& T) : FTable(T) { ++FTable.CurNestingLevel; }
  ~TNestingGuard() { --FTable.CurNestingLevel; }
  TNestingGuard(const TNestingGuard&) = delete;
  TNestingGuard& operator=(const TNestingGuard&) = delete;

private:
  TCTab& FTable;
};


// An atom-list text with the symbols spelt as elements: "[Cl,Br]", "NOT[C,N]".
std::u16string AtomListSymbol(std::u16string_view Text) {
  TDynStringArray syms;
  AtomListSymbols(Text, true, false, syms);
  std::u16string s = IsNegatedAtomList(Text) ? u"NOT[" : u"[";
  s += JoinStrings(syms, u",", true);
  return s + u']';
}

// The file symbol of an atom list ("NOT [C,N]" and "not[c,n]" alike) as the molecule's text;
// empty when the symbol is no list.
std::u16string AtomListOfSymbol(std::u16string_view Symbol) {
  TDynStringArray syms;
  if (Symbol.find(u'[') == std::u16string_view::npos || !AtomListSymbols(Symbol, true, false, syms) ||
      syms.empty())
    return {};
  return MakeAtomListText(syms, AsciiUpperCase(Symbol).find(u"NOT") != std::u16string::npos);
}

bool SameAtoms(const TDynInt32Array& A, const TDynInt32Array& B) {
  return IntArraysSameItems(A, B);
}

// A line of a "*" centre at a place given in the molecule's coordinates.
std::unique_ptr<TAtomLine3000> CentreLine(int32_t Index, float X, float Y, float Z,
                                          const TCTab3000& Table) {
  auto line = std::make_unique<TAtomLine3000>(Index);
  line->Symbol = kCentreSymbol;
  TAtom place;
  place.X = TrueRound(X);
  place.Y = TrueRound(Y);
  place.Xr = X;
  place.Yr = Y;
  place.Zr = Z;
  line->SetCoordsFromAtom(place, Table.XYScale, Table.XMin, Table.YMin, Table.RealCoords);
  return line;
}

// CHG and RAD of an atom line: the model's radical marker charge is a doublet radical with
// no charge (other programs read CHG=255 as a charge), as in the V2000 writer.
void SetChargeAndRadical(TAtomLine3000& Line, int32_t Charge, int32_t RadicalType) {
  constexpr int32_t kFileDoublet = 2;
  if (IsRadicalMarkerCharge(Charge))
    Line.Radical = kFileDoublet;
  else
    Line.Charge = Charge;
  if (RadicalType != 0) RadicalTypeToFileCode(RadicalType, Line.Radical);
}

// The place of every line of a block by the Index it names it with.
class TLinePlaces {
public:
  template <class Lines> explicit TLinePlaces(const Lines& L) {
    for (int32_t i = 1; i <= L.Count(); ++i) {
      const int32_t index = L.Line(i)->Index;
      const auto [it, first] = FPlace.emplace(index, i);
      if (!first && FRepeatLine == 0)
        FRepeatLine = i, FRepeatFirst = it->second, FRepeatIndex = index;
      FInOrder = FInOrder && index == i;
    }
  }
  // Some index is on two lines: it names no one line.
  bool Repeated() const { return FRepeatLine != 0; }
  // The refusal of the first line whose index an earlier line has (What: "atom", "bond").
  std::u16string RepeatRefusal(std::u16string_view What) const {
    return u"V3000 " + std::u16string(What) + u" line " + IntStr(FRepeatLine) + u": index " +
           IntStr(FRepeatIndex) + u" in its first field, which " + std::u16string(What) +
           u" line " + IntStr(FRepeatFirst) + u" has already";
  }
  // Every index is its line's place already.
  bool InOrder() const { return FInOrder; }
  // The place of the line with Index; 0 for none.
  int32_t At(int32_t Index) const {
    auto it = FPlace.find(Index);
    return it == FPlace.end() ? 0 : it->second;
  }
  // The list without the numbers of no line, the others as places.
  TDynInt32Array Mapped(const TDynInt32Array& List) const {
    TDynInt32Array r;
    for (int32_t v : List)
      if (const int32_t n = At(v)) r.push_back(n);
    return r;
  }

private:
  std::map<int32_t, int32_t> FPlace;
  bool FInOrder = true;
  int32_t FRepeatLine = 0, FRepeatFirst = 0, FRepeatIndex = 0;
};

// The BONDS lists of a collection line (a highlight, say), kept among its other words, as
// the places of the bond lines they name; numbers of no line go.
void MapCollectionBonds(TCollectionLine3000& Line, const TLinePlaces& Places) {
  if (Line.Remainder.empty()) return;
  TV30Words words(Line.Remainder);
  TDynInt32Array bonds, all;
  bool found = false;
  while (words.TakeIntList(kBondsKey, bonds)) {
    all.insert(all.end(), bonds.begin(), bonds.end());
    found = true;
  }
  if (!found) return;
  std::u16string rest = words.Remainder();
  const TDynInt32Array mapped = Places.Mapped(all);
  if (!mapped.empty()) AppendV30IntList(rest, kBondsKey, mapped);
  Line.Remainder = TrimStr(rest);
}

} // namespace

// ---- TUnknownBlock3000 ----

std::unique_ptr<TUnknownBlock3000> TUnknownBlock3000::CreateBlock(TCTab& Table, int32_t& Index,
                                                                  std::u16string_view ABlockName) {
  auto b = std::make_unique<TUnknownBlock3000>();
  b->Block = true;
  b->BlockName = ABlockName;
  std::u16string raw;
  // Blocks inside the block (a nested table of an R-group) end at their own END lines.
  int32_t depth = 0;
  while (NextV30RawLine(Table, Index, raw)) {
    const std::u16string first = V30FirstWord(raw);
    if (first == u"END") {
      if (depth == 0) {
        b->EndLine = raw;
        break;
      }
      --depth;
    } else if (first == u"BEGIN") {
      ++depth;
    }
    b->Lines.push_back(raw);
  }
  return b;
}

std::unique_ptr<TUnknownBlock3000> TUnknownBlock3000::CreateLine(std::u16string_view Line) {
  auto b = std::make_unique<TUnknownBlock3000>();
  b->BlockName = Line;
  return b;
}

void TUnknownBlock3000::Write(TTextFile& T) const {
  if (!Block) {
    WriteV30Line(T, BlockName);
    return;
  }
  WriteV30Line(T, u"BEGIN " + BlockName);
  for (const std::u16string& l : Lines) WriteV30Line(T, l);
  WriteV30Line(T, EndLine.empty() ? u"END " + BlockName : EndLine);
}

// ---- TCTab3000: reading ----

TCTab3000::TCTab3000() = default;
TCTab3000::~TCTab3000() = default;

std::unique_ptr<TCTab3000> TCTab3000::Create(TCTab& FromCTab, bool SkipHeader) {
  int32_t index = 0;
  return CreateInside(FromCTab, index, SkipHeader);
}

std::unique_ptr<TCTab3000> TCTab3000::CreateInside(TCTab& FromCTab, int32_t& Index, bool SkipHeader) {
  auto t = std::make_unique<TCTab3000>();
  t->CTab = &FromCTab;
  if (!FromCTab.PropertiesBlock() || FromCTab.CurNestingLevel >= MaxCTabNesting) t->RaiseFail();
  {
    TNestingGuard guard(FromCTab);
    t->ReadBlocks(FromCTab, Index, SkipHeader);
  }
  // The lines now live in the table.
  if (FromCTab.CurNestingLevel == 0) FromCTab.PropertiesBlock()->FreeAll();
  return t;
}

namespace {

// A "BEGIN CTAB" line (any case, with or without a name).
bool IsBeginCtab(const std::u16string& Raw) {
  TV30Words words(Raw);
  std::u16string w;
  return words.Next(w) && AsciiUpperCase(w) == u"BEGIN" && words.Next(w) && AsciiUpperCase(w) == u"CTAB";
}

// A second table in one record: its lines would be another molecule, or lost. Lines are
// counted among the record's V3000 lines from 1.
[[noreturn]] void SecondTable(int32_t Line, int32_t First, bool Inside) {
  throw ECTabFail(u"V3000 line " + IntStr(Line) + u": BEGIN CTAB again, " +
                  (Inside ? u"inside the table that V3000 line " + IntStr(First) + u" begins"
                          : u"after the END CTAB of the table that V3000 line " + IntStr(First) +
                                u" begins (a record holds one table)"));
}

// A table whose first line is no BEGIN CTAB: the line named, and what it is where it is a
// V2000 line (a counts line stamped V3000 over a V2000 table).
[[noreturn]] void NoBeginCtab(TCTab& FromCTab, int32_t At, const std::u16string& Raw) {
  TPropertiesBlock* props = FromCTab.PropertiesBlock();
  const TMolProperty* p = props && At < props->Count() ? props->At(At) : nullptr;
  if (!p || TrimStr(p->FirstLine()) == MEndKey)
    throw ECTabFail(u"V3000 table: no \"M  V30 BEGIN CTAB\" after the counts line");
  if (p->Name != V30Key)
    throw ECTabFail(
        u"counts line: V3000, but the line after it is " +
        std::u16string(IsAtomLikeLine(p->FirstLine()) ? u"a V2000 atom line" : u"no V3000 line") +
        u" (\"" + TrimStr(Raw) + u"\"), not \"M  V30 BEGIN CTAB\"");
  throw ECTabFail(u"V3000 line " + IntStr(At + 1) + u": \"" + TrimStr(Raw) +
                  u"\" where BEGIN CTAB must open the table");
}

// A block a table holds once, begun again: the second would be lost or another molecule.
[[noreturn]] void SecondBlock(std::u16string_view Kind, int32_t Line, int32_t First) {
  throw ECTabFail(u"V3000 line " + IntStr(Line) + u": BEGIN " + std::u16string(Kind) +
                  u" again, after the block that V3000 line " + IntStr(First) +
                  u" begins (a table holds one)");
}

} // namespace

void TCTab3000::ReadBlocks(TCTab& FromCTab, int32_t& Index, bool SkipHeader) {
  std::u16string raw, name;
  const int32_t first = Index + 1;
  // Step 1: BEGIN CTAB [name].
  if (!NextV30RawLine(FromCTab, Index, raw)) NoBeginCtab(FromCTab, first - 1, raw);
  TV30Words begin(raw);
  std::u16string w;
  if (!begin.Next(w) || AsciiUpperCase(w) != u"BEGIN" || !begin.Next(w) ||
      AsciiUpperCase(w) != u"CTAB")
    NoBeginCtab(FromCTab, first - 1, raw);
  if (begin.Next(w)) Name = ListValueToWords(w);
  // Step 2.
  if (int32_t at = Index; NextV30RawLine(FromCTab, at, raw) && IsBeginCtab(raw)) SecondTable(Index + 1, first, true);
  CountsLine = TCountsLine3000::Read(FromCTab, Index);
  if (int32_t at = Index; NextV30RawLine(FromCTab, at, raw) && IsBeginCtab(raw)) SecondTable(Index + 1, first, true);
  // The V3000 line each block a table holds once begins on, by its name; 0 before it is read.
  struct TOnce {
    std::u16string_view Kind;
    int32_t Line;
  } once[] = {
      {u"ATOM", Index + 1}, {u"BOND", 0}, {u"SGROUP", 0}, {u"OBJ3D", 0}, {u"ZYXEXPLABEL", 0}};
  AtomLines = TAtomLines3000::Read(FromCTab, this, Index);
  // Step 3: blocks up to END CTAB.
  bool ended = false;
  for (int32_t at = Index; NextV30RawLine(FromCTab, Index, raw); at = Index) {
    if (IsBeginCtab(raw)) SecondTable(at + 1, first, true);
    const std::u16string word = V30FirstWord(raw);
    if (word == u"END") {
      ended = true;
      break;
    }
    if (word != u"BEGIN") {
      Remainder.push_back(TUnknownBlock3000::CreateLine(raw));
      continue;
    }
    V30BeginBlockName(NormalizeV30Line(raw), name);
    std::u16string kind = AsciiUpperCase(name);
    for (TOnce& o : once) {
      if (o.Kind != kind) continue;
      if (o.Line > 0) SecondBlock(o.Kind, at + 1, o.Line);
      o.Line = at + 1;
    }
    if (kind == u"BOND") {
      BondLines = TBondLines3000::Read(FromCTab, Index);
    } else if (kind == u"SGROUP") {
      SGroups = TSGroups3000::Read(FromCTab, Index);
    } else if (kind == u"OBJ3D") {
      D3s = TUnknownBlock3000::CreateBlock(FromCTab, Index, u"OBJ3D");
    } else if (kind == u"ZYXEXPLABEL") {
      ExpandedLabels = std::make_unique<TSDFExpandedLabels>();
      ExpandedLabels->ReadExpandedLabels(FromCTab, Index);
    } else if (kind == u"COLLECTION") {
      GetCollection().ReadCollLines(FromCTab, Index);
    } else {
      Remainder.push_back(TUnknownBlock3000::CreateBlock(FromCTab, Index, name));
    }
  }
  if (!ended) throw ECTabFail(u"V3000 table: no END CTAB after its BEGIN CTAB");
  // Step 4: templates and the other blocks and lines after the table, kept in their order.
  if (!SkipHeader) {
    TPropertiesBlock* props = FromCTab.PropertiesBlock();
    for (int32_t at = Index; Index < props->Count() && props->At(Index)->Name == V30Key &&
                             NextV30RawLine(FromCTab, Index, raw);
         at = Index) {
      if (IsBeginCtab(raw)) SecondTable(at + 1, first, false);
      if (V30FirstWord(raw) != u"BEGIN") {
        Trailer.push_back(TUnknownBlock3000::CreateLine(raw));
        continue;
      }
      V30BeginBlockName(NormalizeV30Line(raw), name);
      if (AsciiUpperCase(name) == u"TEMPLATE") {
        if (!Templates) {
          Templates = std::make_unique<TSDF3000Templates>();
          TemplatesAt = Trailer.size();
        }
        while (Templates->ReadTemplate(FromCTab, Index)) {
        }
      } else {
        Trailer.push_back(TUnknownBlock3000::CreateBlock(FromCTab, Index, name));
      }
    }
  }
  // Step 5.
  if (!BondLines) BondLines = std::make_unique<TBondLines3000>();
  // The counts line and the blocks tell one story: a line lost or repeated is no other molecule.
  const std::pair<int32_t, int32_t> counted[] = {
      {CountsLine->Atoms, AtomLines->Count()},
      {CountsLine->Bonds, BondLines->Count()},
      {CountsLine->SGroups, TColl::GetCount(SGroups.get())}};
  const std::u16string_view what[] = {u"atom", u"bond", u"S-group"};
  for (size_t i = 0; i < std::size(counted); ++i)
    if (counted[i].first != counted[i].second)
      throw ECTabFail(u"V3000 counts line: " + IntStr(counted[i].first) + u" " +
                      std::u16string(what[i]) + u"s, but the table has " +
                      IntStr(counted[i].second) + u" " + std::u16string(what[i]) + u" lines");
  CheckSGroupReferences();
  JoinAtomIndexes();
  JoinBondIndexes();
}

void TCTab3000::CheckSGroupReferences() const {
  if (!SGroups) return;
  const TLinePlaces atoms(*AtomLines), bonds(*BondLines);
  std::set<int32_t> nums;
  for (const TSGroup3000* g : *SGroups)
    if (g->Poly) nums.insert(g->Poly->Num);
  std::vector<std::pair<int32_t, int32_t>> parents;
  for (const TSGroup3000* g : *SGroups) {
    if (!g->Poly) continue;
    const TSDFSGroup& p = *g->Poly;
    const std::u16string head = u"V3000 S-group " + IntStr(p.Num) + u", ";
    auto check = [&](const TDynInt32Array& List, std::u16string_view Key, const TLinePlaces& Places,
                     std::u16string_view What) {
      for (int32_t n : List)
        if (!Places.At(n))
          throw ECTabFail(head + std::u16string(Key) + u": no " + std::u16string(What) + u" " +
                          IntStr(n) + u" in the table");
    };
    check(p.SGAtomList, u"ATOMS", atoms, u"atom");
    check(p.SPAtomList, u"PATOMS", atoms, u"atom");
    check(p.SGBondList, u"XBONDS", bonds, u"bond");
    for (const TSDFSGroupBondVector& v : p.SGBondVectors)
      if (!bonds.At(v.BondIndex))
        throw ECTabFail(head + u"CSTATE: no bond " + IntStr(v.BondIndex) + u" in the table");
    TV30Words w(g->Remainder);
    int32_t parent = 0;
    if (w.TakeInt(u"PARENT", parent)) {
      if (!nums.count(parent))
        throw ECTabFail(head + u"PARENT: no S-group " + IntStr(parent) + u" in the table");
      parents.emplace_back(p.Num, parent);
    } else if (w.Has(u"PARENT")) {
      throw ECTabFail(head + u"PARENT: no group number");
    }
  }
  CheckSGroupParents(parents, u"PARENT");
}

void TCTab3000::JoinAtomIndexes() {
  const TLinePlaces places(*AtomLines);
  if (places.Repeated()) throw ECTabFail(places.RepeatRefusal(u"atom"));
  // Indexes that are the lines' places name the atoms already; a bond to no line is refused
  // here, for the tables (templates) that are never converted too.
  // The ends of a haptic or variable bond name atoms of the table: one that names none would
  // leave the bond on other atoms than the file's.
  auto checkEnds = [&places](int32_t K, const TDynInt32Array& Ends) {
    for (int32_t n : Ends)
      if (!places.At(n))
        throw ECTabFail(u"V3000 bond line " + IntStr(K) + u", ENDPTS: no atom " + IntStr(n) + u" in the table");
  };
  if (places.InOrder()) {
    for (int32_t k = 1; k <= BondLines->Count(); ++k) {
      for (const int32_t end : {BondLines->Line(k)->FirstAtom, BondLines->Line(k)->SecondAtom})
        if (end < 1 || end > AtomLines->Count())
          throw ECTabFail(BondLineRefusal(k, end, AtomLines->Count()));
      checkEnds(k, BondLines->Line(k)->EndPts);
    }
    CheckBondLines();
    return;
  }
  auto at = [&places](int32_t Index) { return places.At(Index); };
  // Lists lose the numbers of no atom.
  auto mapList = [&places](TDynInt32Array& List) { List = places.Mapped(List); };
  auto mapOrders = [&at](TSDF3000AttachOrders* Orders) {
    if (Orders)
      for (TSDF3000AttachOrder& o : *Orders) o.Atom1 = at(o.Atom1), o.Atom2 = at(o.Atom2);
  };
  for (int32_t i = 1; i <= AtomLines->Count(); ++i) {
    AtomLines->Line(i)->Index = i;
    mapOrders(AtomLines->Line(i)->AttachOrders.get());
  }
  for (int32_t k = 1; k <= BondLines->Count(); ++k) {
    TBondLine3000* b = BondLines->Line(k);
    for (int32_t* end : {&b->FirstAtom, &b->SecondAtom}) {
      const int32_t index = *end;
      *end = at(index);
      if (*end == 0) throw ECTabFail(BondLineRefusal(k, index, AtomLines->Count()));
    }
    checkEnds(k, b->EndPts);
    mapList(b->EndPts);
  }
  for (TSDFMarkushEtcColl* groups : {MarkushColl.get(), DelocColl.get()})
    if (groups)
      for (TSDFMarkush* g : *groups) {
        g->Center = at(g->Center);
        mapList(g->Atoms);
      }
  if (SGroups)
    for (TSGroup3000* g : *SGroups) {
      if (!g->Poly) continue;
      mapList(g->Poly->SGAtomList);
      mapList(g->Poly->SPAtomList);
      mapOrders(g->Poly->AttachPoints.get());
    }
  if (Collection)
    for (TCollectionLine3000* l : *Collection) mapList(l->ItemIDs);
  if (ExpandedLabels) {
    auto labels = std::make_unique<TSDFExpandedLabels>();
    for (const auto& [atom, lines] : ExpandedLabels->Map())
      if (const int32_t n = at(atom)) labels->ExpandedLabelLines(n) = lines;
    ExpandedLabels = std::move(labels);
  }
  CheckBondLines();
}

void TCTab3000::CheckBondLines() const {
  TBondLinePairs pairs;
  for (int32_t k = 1; k <= BondLines->Count(); ++k) {
    const TBondLine3000& b = *BondLines->Line(k);
    if (!IsFileBondType(b.BondType))
      throw ECTabFail(u"V3000 bond line " + IntStr(k) + u": bond type " + IntStr(b.BondType) +
                      u" in its second field, which the format does not define");
    if (std::u16string why = pairs.Refusal(k, b.FirstAtom, b.SecondAtom); !why.empty())
      throw ECTabFail(u"V3000 " + why);
  }
}

void TCTab3000::JoinBondIndexes() {
  const TLinePlaces places(*BondLines);
  if (places.Repeated()) throw ECTabFail(places.RepeatRefusal(u"bond"));
  if (places.InOrder()) return;
  for (int32_t i = 1; i <= BondLines->Count(); ++i) BondLines->Line(i)->Index = i;
  if (Collection)
    for (TCollectionLine3000* l : *Collection) MapCollectionBonds(*l, places);
  if (SGroups)
    for (TSGroup3000* g : *SGroups) {
      if (!g->Poly) continue;
      g->Poly->SGBondList = places.Mapped(g->Poly->SGBondList);
      std::vector<TSDFSGroupBondVector> vectors;
      for (TSDFSGroupBondVector v : g->Poly->SGBondVectors)
        if ((v.BondIndex = places.At(v.BondIndex)) != 0) vectors.push_back(v);
      g->Poly->SGBondVectors = std::move(vectors);
    }
}

std::unique_ptr<TCTab3000> TCTab3000::CreateStub(TCTab* ACTab) {
  auto t = std::make_unique<TCTab3000>();
  t->CTab = ACTab;
  t->CountsLine = std::make_unique<TCountsLine3000>();
  t->AtomLines = std::make_unique<TAtomLines3000>();
  t->BondLines = std::make_unique<TBondLines3000>();
  t->Collection = std::make_unique<TCollection3000>();
  return t;
}

std::unique_ptr<TCTab3000> TCTab3000::Copy(const TCTab3000& From) {
  auto t = std::make_unique<TCTab3000>();
  t->CTab = From.CTab;
  t->Name = From.Name;
  if (From.CountsLine) t->CountsLine = TCountsLine3000::Copy(*From.CountsLine);
  auto copyLines = [](auto& To, const auto* FromLines) {
    using Coll = typename std::remove_reference_t<decltype(To)>::element_type;
    if (!FromLines) return;
    To = std::make_unique<Coll>();
    for (auto* l : const_cast<Coll&>(*FromLines))
      To->Insert(new std::remove_pointer_t<decltype(l)>(*l));
  };
  copyLines(t->AtomLines, From.AtomLines.get());
  copyLines(t->BondLines, From.BondLines.get());
  copyLines(t->SGroups, From.SGroups.get());
  if (From.D3s) t->D3s = std::make_unique<TUnknownBlock3000>(*From.D3s);
  if (From.MarkushColl) t->MarkushColl = TSDFMarkushEtcColl::Copy(*From.MarkushColl);
  if (From.DelocColl) t->DelocColl = TSDFMarkushEtcColl::Copy(*From.DelocColl);
  if (From.ExpandedLabels) t->ExpandedLabels = std::make_unique<TSDFExpandedLabels>(*From.ExpandedLabels);
  if (From.Templates) t->Templates = std::make_unique<TSDF3000Templates>(*From.Templates);
  for (const auto& b : From.Remainder) t->Remainder.push_back(std::make_unique<TUnknownBlock3000>(*b));
  for (const auto& b : From.Trailer) t->Trailer.push_back(std::make_unique<TUnknownBlock3000>(*b));
  t->TemplatesAt = From.TemplatesAt;
  if (From.Collection) t->Collection = TCollection3000::Copy(*From.Collection);
  t->XMin = From.XMin;
  t->YMin = From.YMin;
  t->XYScale = From.XYScale;
  t->RealCoords = From.RealCoords;
  return t;
}

// ---- Writing ----

void TCTab3000::AdjustCounts() {
  if (!CountsLine) CountsLine = std::make_unique<TCountsLine3000>();
  CountsLine->Atoms = TColl::GetCount(AtomLines.get());
  CountsLine->Bonds = TColl::GetCount(BondLines.get());
  CountsLine->SGroups = TColl::GetCount(SGroups.get());
  CountsLine->D3s = D3s ? static_cast<int32_t>(D3s->Lines.size()) : 0;
}

void TCTab3000::Write(TTextFile& T, bool SkipHeader) {
  WriteV30Line(T, Name.empty() ? std::u16string(u"BEGIN CTAB") : u"BEGIN CTAB " + Name);
  AdjustCounts();
  WriteV30Line(T, CountsLine->GetText());
  WriteBlocks(T);
  WriteV30Line(T, u"END CTAB");
  const size_t before = std::min(TemplatesAt, Trailer.size());
  for (size_t i = 0; i < before; ++i) Trailer[i]->Write(T);
  if (Templates) Templates->WriteTemplates(T);
  for (size_t i = before; i < Trailer.size(); ++i) Trailer[i]->Write(T);
  if (!SkipHeader) WritePlainLine(T, u"M  END");
}

void TCTab3000::WriteBlocks(TTextFile& T) {
  // The i-th Markush and delocalisation groups ride on the i-th atom line.
  auto groupAt = [](const TSDFMarkushEtcColl* C, int32_t I) -> TSDFMarkush* {
    return C && I < C->Count() ? TSDFMarkushEtcColl::FromItem(C->ItemList()[I]) : nullptr;
  };
  WriteV30Line(T, u"BEGIN ATOM");
  int32_t i = 0;
  for (TAtomLine3000* a : *AtomLines) {
    auto* d = static_cast<TSDFDeloc*>(groupAt(DelocColl.get(), i));
    WriteV30Line(T, a->GetText(groupAt(MarkushColl.get(), i), d));
    ++i;
  }
  WriteV30Line(T, u"END ATOM");
  WriteV30Line(T, u"BEGIN BOND");
  for (TBondLine3000* b : *BondLines) {
    TSDFMarkush* m = nullptr;
    TSDFMarkush* d = nullptr;
    // The group of the line's centre: its second atom, or its first where the line runs
    // from the centre (a haptic bond from its ring's star).
    for (int32_t end : {b->SecondAtom, b->FirstAtom}) {
      if (!m && !d && MarkushColl) MarkushColl->FindCenter(end, m);
      if (!m && !d && DelocColl) DelocColl->FindCenter(end, d);
    }
    WriteV30Line(T, b->GetText(m, static_cast<TSDFDeloc*>(d)));
  }
  WriteV30Line(T, u"END BOND");
  if (SGroups) SGroups->Write(T);
  // The kept OBJ3D block goes back too, so that the counts match the blocks.
  if (D3s) D3s->Write(T);
  if (ExpandedLabels) ExpandedLabels->Write(T);
  for (const auto& b : Remainder) b->Write(T);
  if (Collection && Collection->Count() > 0) Collection->Write(T);
}

// ---- Parts ----

TCollection3000& TCTab3000::GetCollection() {
  if (!Collection) Collection = std::make_unique<TCollection3000>();
  return *Collection;
}

bool TCTab3000::GetValence(int32_t AtomNum, int32_t& Valence) const {
  const TAtomLine3000* a = AtomLines ? AtomLines->Line(AtomNum) : nullptr;
  if (!a || a->Valence == 0) return false;
  Valence = a->Valence == -1 ? 0 : a->Valence;
  return true;
}

bool TCTab3000::ValenceZeroWritten(int32_t AtomNum) const {
  const TAtomLine3000* a = AtomLines ? AtomLines->Line(AtomNum) : nullptr;
  return a && a->ValenceZeroWritten;
}

void TCTab3000::AddExpLab(int32_t AtomNum, const std::vector<std::u16string>& SubMolLines) {
  if (!ExpandedLabels) ExpandedLabels = std::make_unique<TSDFExpandedLabels>();
  ExpandedLabels->ExpandedLabelLines(AtomNum) = SubMolLines;
}

void TCTab3000::AddSGroup(std::unique_ptr<TSGroup3000> Grp) {
  if (!SGroups) SGroups = std::make_unique<TSGroups3000>();
  SGroups->Insert(Grp.release());
}

namespace {
void AddGroup(std::unique_ptr<TSDFMarkushEtcColl>& Coll, std::unique_ptr<TSDFMarkush> Grp) {
  if (!Coll) Coll = std::make_unique<TSDFMarkushEtcColl>(kMarkusCollLimit, kMarkusCollLimit);
  TSDFMarkush* same = nullptr;
  if (Coll->FindCenter(Grp->Center, same)) return;
  if (Grp->Num < 0)
    Grp->Num = Coll->Count() == 0
                   ? 1
                   : TSDFMarkushEtcColl::FromItem(Coll->ItemList()[Coll->Count() - 1])->Num + 1;
  Coll->Insert(Grp.release());
}
} // namespace

void TCTab3000::AddMarkush(std::unique_ptr<TSDFMarkush> Grp) { AddGroup(MarkushColl, std::move(Grp)); }
void TCTab3000::AddDeloc(std::unique_ptr<TSDFDeloc> Grp) { AddGroup(DelocColl, std::move(Grp)); }

int32_t TCTab3000::CentreOf(const TBondLine3000& BondLine) const {
  auto star = [this](int32_t N) {
    const TAtomLine3000* l = AtomLines ? AtomLines->Line(N) : nullptr;
    return l && TrimStr(l->Symbol) == kCentreSymbol;
  };
  // Programs write the bond from either end: the star stands at the group's centre.
  return star(BondLine.FirstAtom) && !star(BondLine.SecondAtom) ? BondLine.FirstAtom : BondLine.SecondAtom;
}

// A bond without end points (its list did not read) makes no group: its second atom is no
// centre to remove.
void TCTab3000::CreateSDFMarkush(const TBondLine3000& BondLine) {
  if (BondLine.IsMolfileMarkush() && !BondLine.EndPts.empty())
    AddMarkush(std::make_unique<TSDFMarkush>(BondLine.EndPts, CentreOf(BondLine)));
}

void TCTab3000::CreateSDFDeloc(const TBondLine3000& BondLine) {
  if (BondLine.IsMolFileDelocalization() && !BondLine.EndPts.empty())
    AddDeloc(std::make_unique<TSDFDeloc>(BondLine.EndPts, CentreOf(BondLine)));
}

// ---- From a molecule ----

bool TCTab3000::BondLineFromCode(int32_t Code, int32_t A, int32_t B) {
  auto line = std::make_unique<TBondLine3000>(BondLines->Count() + 1);
  const int32_t k = BondStereoKind(Code), o = BondOrderCode(Code);
  const int32_t multiplicity = BondMultiplicity(Code);
  bool chiral = false, reversed = false;
  int32_t ext = 0;
  if (Code < 0) {
    switch (Code) {
      case -7: line->Topology = 2; break; // single, chain only
      case -6: line->BondType = 2, ext = BondKindDoubleNotAromatic; break;
      case -5: line->BondType = 5; break;
      case -4: line->BondType = 6; break;
      case -3: line->BondType = 8, line->Topology = 1; break;
      case -2: line->BondType = 8, line->Topology = 2; break;
      case -1: line->BondType = 8; break;
      default: return false;
    }
  } else if (o == 0) {
    return false;
  } else if (k == 1 || k == 6) {
    line->BondConfig = 3, chiral = true;
    if (k == 6) ext = 23;
  } else if (k == 2 || k == 5) {
    line->BondType = multiplicity;
    line->BondConfig = 1;
    if (multiplicity == 2) {
      ext = 12;
    } else {
      chiral = true;
      if (k == 5) ext = 23;
    }
  } else if (k == 3) {
    line->BondConfig = 3, chiral = reversed = true;
  } else if (k == 4) {
    line->BondConfig = 1, chiral = reversed = true;
  } else if (k == EitherStereoDigit) {
    if (o == 2 || o == 6) line->BondType = 2;
    if (o == bcAromatic) line->BondType = 4;
    line->BondConfig = 2;
  } else if (k == 8 || k == 10) {
    line->BondConfig = 1, chiral = true, ext = 16;
  } else if (k == 11) {
    line->BondConfig = 1, chiral = reversed = true, ext = 16;
  } else if (k == bsQuadruple) {
    line->BondType = 3, ext = 14;
  } else if (o == 4) {
    line->BondType = 4;
    if (k == 18) ext = 11;
  } else if (o == 8 || o == 9) {
    line->SetCoordBondType(Code);
    reversed = k == 0 || k == StereoDigitOf(TCoordinationKind::DativeAtAcceptor);
  } else {
    line->BondType = multiplicity;
  }
  line->FirstAtom = reversed ? B : A;
  line->SecondAtom = reversed ? A : B;
  if (chiral) CountsLine->Chiral = true;
  TBondLine3000* added = line.get();
  BondLines->Insert(line.release());
  if (ext != 0) added->ExtBondType = ext;
  return true;
}

void TCTab3000::InitMol(TMolecule& Mol, TSDFMolWriteOptionsSet Options, ISGroupExport* Templates) {
  // Step 1.
  if (!ComputeWritingScale(Mol, XYScale, XMin, RealCoords, YMin)) return;
  // The R-group definitions of a molecule read go back after the table as read: they stand
  // apart from its atoms, named by their R-group numbers.
  if (const auto* source = dynamic_cast<const TSDFMolecule*>(&Mol); source && !Templates)
    for (const std::vector<std::u16string>& d : source->RGroupDefinitions) {
      auto b = std::make_unique<TUnknownBlock3000>();
      b->Block = true;
      b->BlockName = TrimStr(std::u16string_view(d.front()).substr(d.front().find(u' ') + 1));
      b->Lines.assign(d.begin() + 1, d.end() - 1);
      b->EndLine = d.back();
      Trailer.push_back(std::move(b));
    }
  auto toFile = [this](double X, double Y, double& FX, double& FY) {
    FX = RealCoords ? X : (X - XMin) * XYScale;
    FY = RealCoords ? -Y : -(Y - YMin) * XYScale;
  };
  auto addDataGroups = [this](std::vector<std::unique_ptr<TSDFSGroup>> Groups) {
    std::vector<const TSDFSGroup*> kept;
    std::vector<std::pair<int32_t, int32_t>> bonds;
    for (const TBondLine3000* l : *BondLines) bonds.push_back({l->FirstAtom, l->SecondAtom});
    for (std::unique_ptr<TSDFSGroup>& d : Groups) {
      // A kept bracket or superatom tells other programs where it is crossed.
      if (!d->IsData()) d->SGBondList = CrossingBondsOf(bonds, d->SGAtomList);
      auto g = std::make_unique<TSGroup3000>();
      g->Poly = std::move(d);
      g->Poly->Group3000 = g.get();
      kept.push_back(g->Poly.get());
      AddSGroup(std::move(g));
    }
    // The parents the kept groups had, among the groups written.
    if (kept.empty() || !SGroups) return;
    std::vector<const TSDFSGroup*> written;
    for (TSGroup3000* g : *SGroups) written.push_back(g->Poly.get());
    for (auto [child, parent] : KeptGroupParents(written, kept))
      for (TSGroup3000* g : *SGroups)
        if (g->Poly->Num == child && g->Remainder.find(u"PARENT=") == std::u16string::npos)
          g->Remainder += (g->Remainder.empty() ? u"" : u" ") + (u"PARENT=" + IntStr(parent));
  };
  // Step 2: bio sequences and abbreviations are written as the atoms and S-groups of an
  // expanded copy.
  if (!Templates)
    if (std::unique_ptr<ISGroupExport> exporter =
            MakeSGroupExportWithTemplates(Mol, XYScale, -XYScale)) {
      if (exporter->Molecule().HasBioSequences()) RaiseFail();
      InitMol(exporter->Molecule(), Options, exporter.get());
      exporter->OutToCTab3000(*this);
      if (const auto* source = dynamic_cast<const TSDFMolecule*>(&Mol))
        AddKeptFeatures(*source, exporter->Molecule());
      // The data groups a read molecule keeps, renumbered as the export's atoms.
      addDataGroups(DataGroupsBesideExport(Mol, exporter->Molecule(),
                                           TColl::GetCount(SGroups.get()) + 1, toFile, u"TCTab3000"));
      // A superatom of the export inside a bracket names it as parent.
      if (SGroups) {
        std::vector<const TSDFSGroup*> groups;
        for (TSGroup3000* g : *SGroups) groups.push_back(g->Poly.get());
        for (auto [sup, parent] : SuperatomParents(groups))
          for (TSGroup3000* g : *SGroups)
            if (g->Poly->Num == sup && g->Remainder.find(u"PARENT=") == std::u16string::npos)
              g->Remainder += (g->Remainder.empty() ? u"" : u" ") + (u"PARENT=" + IntStr(parent));
      }
      return;
    }
  // Multiple groups are written with their copies drawn out.
  TMultipleGroupsDrawn drawn(Mol);
  if (!drawn.Refusal().empty()) throw EFail(u"TCTab3000: " + drawn.Refusal());
  TMolecule& M = drawn.Molecule();
  // Step 3: atoms.
  const int32_t n = M.AtomsCount();
  std::vector<std::pair<int32_t, std::u16string>> loneLabels;
  for (int32_t i = 1; i <= n; ++i) {
    const TAtom& a = *M.AtomPtr(i - 1);
    auto line = std::make_unique<TAtomLine3000>(i);
    line->SetCoordsFromAtom(a, XYScale, XMin, YMin, RealCoords);
    const std::u16string name = TrimStr(a.Name);
    const std::u16string aliasOf = AliasElement(M, i);
    if (!aliasOf.empty() && a.LongName.find(u'=') == std::u16string::npos) {
      // An alias on an element's line, generic or a label: the element, which other readers
      // read, with the alias in the system's own key, which they pass over.
      line->Symbol = aliasOf;
      line->LongName = a.LongName;
    } else if (name.empty()) {
      line->Symbol = kCentreSymbol;
      line->LongName = IsWildcardAtom(&a) ? a.LongName : std::u16string(kNoLabel);
    } else if (const int32_t rgroup = RGroupNumberOf(a)) {
      line->Symbol = kRGroupSymbol;
      TDynInt32Array one{rgroup};
      AppendV30IntList(line->Remainder, kRGroupsKey, one);
      line->Remainder = TrimStr(line->Remainder);
    } else if (a.LongName.empty()) {
      line->Symbol = CapitalizeFirst(name);
    } else if (IsGenericQueryAtomText(a.LongName)) {
      line->Symbol = CapitalizeFirst(a.LongName);
    } else if (IsAtomListText(a.LongName)) {
      line->Symbol = AtomListSymbol(a.LongName);
    } else if (const std::u16string element = LabelledAtomElement(M, i);
               !element.empty() && a.LongName.find(u'=') == std::u16string::npos) {
      // A label of one element ("OH"): the element, which other readers read, with the label
      // in the system's own key, which they pass over.
      line->Symbol = element;
      line->LongName = a.LongName;
    } else {
      line->Symbol = kCentreSymbol;
      // Other programs' readers take no "=" in an atom's value, quoted or not, and refuse
      // the record: such a label goes as a superatom group of the atom alone, which they
      // keep with the atom.
      if (a.LongName.find(u'=') == std::u16string::npos) line->LongName = a.LongName;
      else loneLabels.push_back({i, a.LongName});
    }
    SetChargeAndRadical(*line, a.Charge, a.RadicalType);
    const bool labelled = !aliasOf.empty() ||
                          (name == u"R" && !a.LongName.empty() && ElementOfSymbol(TrimStr(line->Symbol), false));
    if (const int32_t v = labelled ? LabelledValenceField(M, i, line->Symbol)
                                   : ValenceFieldOf(*M.AtomPtr(i - 1), &M, line->Symbol);
        v >= 0)
      line->Valence = v == 0 ? -1 : v;
    line->Mass = a.Isotope;
    line->Numbering = a.AtomLabel;
    line->AAMap = AtomMapNumber(M, i);
    if (int32_t point = 0; TryParseInt(M.GetAtomExtAttrValue(i, AttachPointAttr), point)) {
      AppendV30IntValue(line->Remainder, u"ATTCHPT", point == 3 ? -1 : point);
      line->Remainder = TrimStr(line->Remainder);
    }
    if (std::u16string text; !a.LongName.empty() && LabelMolfileText(M, i, text))
      AddExpLab(i, TextLines(text));
    if (Templates) Templates->AddTemplateInfo(i, *line);
    AtomLines->Insert(line.release());
  }
  // Step 4: bonds, each once from its lower-numbered atom.
  for (int32_t i = 1; i <= n; ++i)
    for (const TNeighbour& e : M.AtomPtr(i - 1)->NB)
      if (e.N > i) BondLineFromCode(e.Conn, i, e.N);
  // Step 6: Markush and ferrocene bonds get a "*" centre at their group end.
  if (M.HasSpecialBonds()) {
    for (TMolDataSpecialBond* sb : *M.SpecialBonds()) {
      const bool deloc = sb->IsFerrocene();
      if (!deloc && !sb->IsMarkush()) continue;
      const bool groupIsEnd1 = sb->Atoms1()->Count() >= 2;
      const TMolDataAtomsList* group = groupIsEnd1 ? sb->Atoms1() : sb->Atoms2();
      const TMolDataAtomsList* attach = groupIsEnd1 ? sb->Atoms2() : sb->Atoms1();
      if (group->Count() == 0 || attach->Count() == 0) continue;
      const int32_t centre = AtomLines->Count() + 1;
      AtomLines->Insert(groupIsEnd1 ? CentreLine(centre, sb->X1, sb->Y1, sb->Z1, *this).release()
                                    : CentreLine(centre, sb->X2, sb->Y2, sb->Z2, *this).release());
      // The code is seen from end 1; the line runs from the attachment to the centre.
      BondLineFromCode(groupIsEnd1 ? ReverseBondCode(sb->BondConn) : sb->BondConn,
                       attach->AsDynArray()[0], centre);
      if (deloc)
        AddDeloc(std::make_unique<TSDFDeloc>(group->AsDynArray(), centre));
      else
        AddMarkush(std::make_unique<TSDFMarkush>(group->AsDynArray(), centre));
    }
  }
  // Step 7: distributed charges not already a delocalisation group.
  if (M.DistrCharges()) {
    for (TMolDataDistrCharge* c : *M.DistrCharges()) {
      TDynInt32Array atoms = c->AsDynArray();
      bool known = false;
      if (DelocColl)
        for (TSDFMarkush* g : *DelocColl) known = known || SameAtoms(g->Atoms, atoms);
      if (known) continue;
      const int32_t centre = AtomLines->Count() + 1;
      auto line = CentreLine(centre, c->X, c->Y, c->Z, *this);
      SetChargeAndRadical(*line, c->Charge, c->RadicalType);
      AtomLines->Insert(line.release());
      auto d = std::make_unique<TSDFDeloc>(atoms, centre);
      d->Solid = c->Solid;
      AddDeloc(std::move(d));
    }
  }
  // Step 8: bracketed monomers.
  if (M.HasMonomers()) {
    int32_t num = TColl::GetCount(SGroups.get());
    // Group numbers first: a repeat unit names its copolymer as parent.
    std::vector<int32_t> groupOf(size_t(M.Monomers()->Count()), 0);
    for (int32_t k = 0; k < M.Monomers()->Count(); ++k)
      if (M.Monomers()->At(k)->BracketsCount() > 0) groupOf[size_t(k)] = ++num;
    const TDynInt32Array parents = BracketParents(*M.Monomers());
    for (int32_t k = 0; k < M.Monomers()->Count(); ++k) {
      TMolDataMonomer* m = M.Monomers()->At(k);
      if (m->BracketsCount() == 0) continue;
      const TDynInt32Array* copies = drawn.CopiesOf(k);
      auto g = TSGroup3000::CreatePolymer(groupOf[size_t(k)], m->GetBracketProps(),
                                          copies != nullptr || IsSingleCopyCountText(m->BottomLabel));
      // A multiple group read with a count that is no number stays one.
      if (g->Poly->SGType == u"SRU" && ReadAsMultipleGroup(&Mol, *m)) g->Poly->SGType = u"MUL";
      if (g->Poly->SGSubscript.empty()) g->Poly->SGSubscript = m->FileLabel;
      if (parents[size_t(k)] >= 0)
        g->Remainder = u"PARENT=" + IntStr(groupOf[size_t(parents[size_t(k)])]);
      g->Poly->SGAtomList = m->AsDynArray();
      if (copies) {
        // The unit is the parent of the copies drawn after it.
        g->Poly->SPAtomList = g->Poly->SGAtomList;
        g->Poly->SGAtomList.insert(g->Poly->SGAtomList.end(), copies->begin(), copies->end());
      }
      // Crossing bonds tell other programs the head and the tail of a unit.
      std::vector<std::pair<int32_t, int32_t>> bonds;
      for (const TBondLine3000* l : *BondLines) bonds.push_back({l->FirstAtom, l->SecondAtom});
      g->Poly->SGBondList = CrossingBondsOf(bonds, g->Poly->SGAtomList);
      for (int32_t b = 0; b < m->BracketsCount(); ++b) {
        float x1, y1, x2, y2;
        m->GetBracket(b, x1, y1, x2, y2);
        for (auto [x, y] : {std::pair{x1, y1}, std::pair{x2, y2}}) {
          if (RealCoords)
            g->Poly->SGDisplayInfo.insert(g->Poly->SGDisplayInfo.end(), {x, -y});
          else
            g->Poly->SGDisplayInfo.insert(g->Poly->SGDisplayInfo.end(),
                                          {(x - XMin) * XYScale, -(y - YMin) * XYScale});
        }
      }
      AddSGroup(std::move(g));
    }
  }
  for (auto& [atom, label] : loneLabels) {
    auto g = std::make_unique<TSGroup3000>(TColl::GetCount(SGroups.get()) + 1);
    g->Poly->SGType = u"SUP";
    g->Poly->SGAtomList = {atom};
    g->Poly->SGSubscript = label;
    AddSGroup(std::move(g));
  }
  // The data groups a read molecule keeps.
  if (const auto* source = dynamic_cast<const TSDFMolecule*>(&Mol))
    addDataGroups(source->DataGroupsToWrite(TColl::GetCount(SGroups.get()) + 1, M.AtomsCount(), toFile));
  // Step 9.
  if (!(Options & sDoNotWriteEnhStereo)) GetCollection().AddEnhStereo(CollectMolEnhStereo(M));
  if (const auto* source = dynamic_cast<const TSDFMolecule*>(&Mol); source && !Templates)
    AddKeptFeatures(*source, M);
}

void TCTab3000::AddKeptFeatures(const TSDFMolecule& From, const TMolecule& Written) {
  if (std::u16string why = From.KeptUnwritable(); !why.empty()) throw EFail(u"TCTab3000: " + why);
  if (From.LinkNodes.empty() && From.Collections.empty()) return;
  const std::map<int32_t, int32_t> atoms = KeptLineAtoms(Written);
  auto on = [&atoms](int32_t Line) {
    const auto it = atoms.find(Line);
    return it == atoms.end() ? 0 : it->second;
  };
  // A node or an item whose atoms the molecule lost is left out.
  for (const TKeptLinkNode& l : From.LinkNodes) {
    std::u16string line = u"LINKNODE " + IntStr(l.Min) + u' ' + IntStr(l.Max) + u' ' +
                          IntStr(int32_t(l.Bonds.size()));
    bool all = true;
    for (auto [in, out] : l.Bonds) {
      all = all && on(in) && on(out);
      line += u' ' + IntStr(on(in)) + u' ' + IntStr(on(out));
    }
    if (all) Remainder.push_back(TUnknownBlock3000::CreateLine(line));
  }
  for (const TKeptCollection& c : From.Collections) {
    TDynInt32Array ids, bonds;
    for (int32_t a : c.Atoms)
      if (const int32_t n = on(a)) ids.push_back(n);
    for (auto [a, b] : c.Bonds) {
      const int32_t x = on(a), y = on(b);
      for (int32_t k = 1; x && y && BondLines && k <= BondLines->Count(); ++k)
        if (const TBondLine3000* l = BondLines->Line(k);
            (l->FirstAtom == x && l->SecondAtom == y) ||
            (l->FirstAtom == y && l->SecondAtom == x)) {
          bonds.push_back(k);
          break;
        }
    }
    if (ids.empty() && bonds.empty()) continue;
    auto line = std::make_unique<TCollectionLine3000>(c.Name, kAtomsKey, ids);
    if (!bonds.empty()) AppendV30IntList(line->Remainder, u"BONDS", bonds);
    line->Remainder = TrimStr(line->Remainder);
    GetCollection().Insert(line.release());
  }
}

// ---- The V3000 molecule reader ----

namespace {

int32_t V3000BondCode(const TBondLine3000& L) {
  if (const int32_t fixed = FixedBondKindCode(L.ExtBondType)) return fixed;
  int32_t base = L.BondType == 2 ? bcDouble : L.BondType == 3 ? bcTriple : bcSingle;
  // A haptic bond (delocalised, ATTACH=ALL) of type 9 keeps its direction as any
  // coordination bond does: programs write it from the ring's star or from the metal.
  if (L.BondType == 9)
    base = CoordinationBondCode;
  else if (L.BondType == 10)
    base = HydrogenBondCode;
  const std::u16string disp = AsciiUpperCase(L.Display);
  if (disp == u"COORD") base = 149;
  else if (disp == u"DATIVE") base = 139;
  else if (disp == u"HBOND1" || disp == u"HBOND2") base = 159;
  int32_t code;
  switch (L.BondConfig) {
    case 1: code = base == bcSingle ? 25 : base; break;
    case 2:
      code = L.BondType == 4     ? MakeBondCode(EitherStereoDigit, bcAromatic)
             : base == bcSingle ? 75
             : base == bcDouble ? 76
                                : base;
      break;
    case 3: code = base == bcSingle ? 15 : base; break;
    default:
      if (L.Topology == 1) code = -3;
      else if (L.Topology == 2) code = L.BondType == 1 ? -7 : -2;
      else if (L.BondType == 4) code = bcAromatic;
      else if (L.BondType == 5) code = -5;
      else if (L.BondType == 6 || L.BondType == 7) code = -4;
      else if (L.BondType == 8) code = -1;
      else if (L.BondType == 98) code = 9;
      else if (L.BondType == 99 || L.BondType == 0) code = 99;
      else code = base;
  }
  return L.ExtBondType == 23 ? ApplyBondKind(code, 23) : code;
}

// Element: the element of a line whose label the atom takes ("O" labelled "OMe"), else empty.
void ReadAtom(TAtom& A, const TAtomLine3000& L, std::u16string& Element) {
  const std::u16string sym = TrimStr(L.Symbol);
  if (L.LongName == kNoLabel) {
    A.Name = u"  ";
  } else if (L.LongName == u"*" || L.LongName == u"$") {
    // On an element's line the element stays known, as the V2000 alias keeps it.
    if (sym.size() <= 2 && ElementOfSymbol(PadAtomName(AsciiUpperCase(sym)), false)) Element = CapitalizeFirst(sym);
    A.Name = u"  ";
    A.LongName = L.LongName;
  } else {
    A.Name = PadAtomName(AsciiUpperCase(std::u16string_view(sym).substr(0, std::min<size_t>(2, sym.size()))));
    // A bare star is any atom, as in V2000 files; with a label it stands for the label.
    if (TrimStr(A.Name) == kCentreSymbol && L.LongName.empty()) A.Name = u"  ";
    if (std::u16string list = AtomListOfSymbol(sym); !list.empty()) {
      A.Name = u"R ";
      A.LongName = list;
    } else if (A.Name != u"  " && (sym.size() > 2 || !ElementOfSymbol(A.Name, false))) {
      A.Name = u"R ";
      A.LongName = sym;
    }
    if (!L.LongName.empty()) {
      A.LongName = L.LongName;
      // An element with a label of its own ("O" labelled "OH") is the label's atom.
      if (ElementOfSymbol(A.Name, false)) {
        Element = CapitalizeFirst(TrimStr(A.Name));
        A.Name = u"R ";
      }
    }
    // "R#" of one numbered R-group.
    TDynInt32Array rgroups;
    if (A.LongName == u"R#" && TV30Words(L.Remainder).TakeIntList(kRGroupsKey, rgroups) &&
        rgroups.size() == 1)
      SetRGroupNumber(A, rgroups[0]);
  }
  // Numbers outside their meaning are read as blank keywords.
  if (IsFileMassNumber(L.Mass) && !(ElementOfSymbol(A.Name, false) && SetHydrogenIsotope(A, L.Mass)))
    A.Isotope = L.Mass;
  // Files of earlier writes carry the radical marker charge here.
  if (IsFileCharge(L.Charge) || IsRadicalMarkerCharge(L.Charge)) A.Charge = L.Charge;
  FileCodeToRadicalType(L.Radical, A.RadicalType);
  if (!L.Numbering.empty()) A.AtomLabel = L.Numbering;
}

// Why a charge, radical or mass of atom line Line is none a file may give; empty where all
// are. Files of earlier writes carry the radical marker charge as CHG.
std::u16string AtomValueRefusal(const TAtomLine3000& L, int32_t Line) {
  const std::u16string symbol = TrimStr(L.Symbol);
  if (!IsRadicalMarkerCharge(L.Charge))
    if (std::u16string why = FileChargeRefusal(L.Charge, Line, symbol); !why.empty()) return why;
  if (std::u16string why = FileRadicalRefusal(L.Radical, Line, symbol); !why.empty()) return why;
  return FileMassRefusal(L.Mass, Line, symbol);
}

// The label of a star atom without one of its own that a superatom group of that atom
// alone gives (as labels holding "=" are written); empty otherwise.
std::u16string LoneSuperatomLabel(const TCTab3000& T, int32_t AtomNum) {
  const TAtomLine3000* line = T.AtomLines->Line(AtomNum);
  if (!T.SGroups || !line || !line->LongName.empty() || TrimStr(line->Symbol) != kCentreSymbol) return {};
  for (const TSGroup3000* g : *T.SGroups)
    if (g->Poly->SGType == u"SUP" && g->Poly->SGAtomList == std::vector<int32_t>{AtomNum})
      return g->Poly->SGSubscript;
  return {};
}

// Reads into Mol the table's attachment points (ATTCHPT: -1 both), link nodes (LINKNODE min max
// n in1 out1 ...) and collections other than the stereo groups, by atom line; why one is
// none the format defines, empty where each reads.
std::u16string ReadKeptFeatures(TSDFMolecule& Mol, const TCTab3000& T) {
  const int32_t n = T.AtomLines->Count();
  for (int32_t i = 1; i <= n; ++i) {
    int32_t point = 0;
    if (!TV30Words(T.AtomLines->Line(i)->Remainder).TakeInt(u"ATTCHPT", point)) continue;
    if (point != -1 && point != 1 && point != 2)
      return u"V3000 atom line " + IntStr(i) + u": ATTCHPT=" + IntStr(point) +
             u", none of the -1, 1 and 2 the format defines";
    Mol.SetAtomExtAttrValue(i, AttachPointAttr, IntStr(point == -1 ? 3 : point));
  }
  for (const auto& line : T.Remainder) {
    if (line->Block || V30FirstWord(line->BlockName) != u"LINKNODE") continue;
    TV30Words w(line->BlockName);
    std::u16string word;
    w.Next(word);
    TDynInt32Array v;
    int32_t x = 0;
    while (w.Next(word) && TryParseInt(word, x)) v.push_back(x);
    TKeptLinkNode l;
    const std::u16string head = u"V3000 line \"" + TrimStr(line->BlockName) + u"\": ";
    if (v.size() < 5 || v[2] < 1 || v.size() != 3 + 2 * size_t(v[2]))
      return head + u"a link node's repeats and bonds do not read as its count of bonds says";
    l.Min = v[0], l.Max = v[1], l.Atom = v[3];
    for (int32_t k = 0; k < v[2]; ++k) {
      l.Bonds.push_back({v[size_t(3 + 2 * k)], v[size_t(4 + 2 * k)]});
      if (l.Bonds.back().first != l.Atom) return head + u"a link node's bonds leave two atoms";
    }
    if (std::u16string why = LinkNodeRefusal(l, n); !why.empty()) return head + why;
    Mol.LinkNodes.push_back(std::move(l));
  }
  if (!T.Collection) return {};
  for (const TCollectionLine3000* c : const_cast<TCollection3000&>(*T.Collection)) {
    if (!EnhStereoLabelOfCollection(c->AttrName).empty()) continue;
    TKeptCollection k;
    k.Name = c->AttrName;
    const std::u16string head = u"V3000 collection " + c->AttrName + u": ";
    for (int32_t a : c->ItemIDs) {
      if (a < 1 || a > n) return head + u"atom " + IntStr(a) + u", which is no atom line";
      k.Atoms.push_back(a);
    }
    TV30Words w(c->Remainder);
    TDynInt32Array bonds;
    while (w.TakeIntList(u"BONDS", bonds))
      for (int32_t b : bonds) {
        const TBondLine3000* l = T.BondLines ? T.BondLines->Line(b) : nullptr;
        if (!l) return head + u"bond " + IntStr(b) + u", which is no bond line";
        k.Bonds.push_back({l->FirstAtom, l->SecondAtom});
      }
    if (std::u16string rest = TrimStr(w.Remainder()); !rest.empty())
      k.Unkept =
          u"its items \"" + rest + u"\", which the writers do not keep (they keep atoms and bonds)";
    Mol.Collections.push_back(std::move(k));
  }
  return {};
}

bool ConvertFromCTab3000(TSDFMolecule& Mol, bool Expand, bool DontProcessSGroups) {
  TCTab* table = Mol.CTab();
  TCTab3000* t = table ? table->CTab3000.get() : nullptr;
  if (!t) return false;
  // Step 1.
  Mol.PlainCTab = table->PlainAdv();
  Mol.ChiralFlag = t->CountsLine->Chiral;
  Mol.RGroupDefinitions.clear();
  for (const std::unique_ptr<TUnknownBlock3000>& b : t->Trailer)
    if (b->Block && AsciiUpperCase(b->BlockName).starts_with(kRGroupBlock)) {
      std::vector<std::u16string> lines{u"BEGIN " + b->BlockName};
      lines.insert(lines.end(), b->Lines.begin(), b->Lines.end());
      lines.push_back(b->EndLine.empty() ? u"END " + b->BlockName : b->EndLine);
      Mol.RGroupDefinitions.push_back(std::move(lines));
    }
  Mol.ComputeCoordScale3000(*t->AtomLines);
  const int32_t n = t->AtomLines->Count();
  for (TAtomLine3000* l : *t->AtomLines) l->DeletedInTMolecule = false;
  // Step 2.
  for (int32_t i = 1; i <= n; ++i) {
    const TAtomLine3000& line = *t->AtomLines->Line(i);
    if (std::u16string why = AtomValueRefusal(line, i); !why.empty())
      return Mol.RefuseRead(u"V3000 atom line " + IntStr(i) + u": " + why);
    auto a = std::make_unique<TAtom>();
    a->Num = i;
    SetFileNumber(*a, i);
    std::u16string element;
    if (IsTemplateAtomLine(line, t->Templates.get())) {
      // Its template's label, whatever element it spells: the group conversion gives it its
      // template or refuses it.
      a->Name = u"R ";
      a->LongName = TrimStr(line.Symbol);
    } else if (std::u16string label = LoneSuperatomLabel(*t, i); !label.empty()) {
      TAtomLine3000 labelled(line);
      labelled.LongName = label;
      ReadAtom(*a, labelled, element);
    } else {
      ReadAtom(*a, line, element);
    }
    Mol.SetAtomCoords(*a, line.X, line.Y, line.Z);
    const std::u16string longName = a->LongName;
    Mol.Insert(a.release());
    SetAtomMapNumber(Mol, i, line.AAMap);
    if (!element.empty()) Mol.SetAtomExtAttrValue(i, AliasElementAttr, element);
    if (t->ExpandedLabels && !longName.empty() && LabelMolfileHook) {
      auto it = t->ExpandedLabels->Map().find(i);
      if (it != t->ExpandedLabels->Map().end() && !it->second.empty()) {
        std::u16string text;
        for (const std::u16string& l : it->second) text += l + u"\r\n";
        LabelMolfileHook(Mol, longName, text);
      }
    }
  }
  // Step 3.
  for (int32_t k = 1; k <= t->BondLines->Count(); ++k) {
    TBondLine3000* b = t->BondLines->Line(k);
    for (int32_t end : {b->FirstAtom, b->SecondAtom})
      if (end < 1 || end > n) return Mol.RefuseRead(BondLineRefusal(k, end, n));
    if (b->IsMolfileMarkush()) t->CreateSDFMarkush(*b);
    else if (b->IsMolFileDelocalization()) t->CreateSDFDeloc(*b);
    if (!Mol.SmartSetBond(b->FirstAtom, b->SecondAtom, V3000BondCode(*b), true)) return false;
  }
  // Step 4.
  for (int32_t i = 1; i <= n; ++i) {
    // The tin and lead rule, as V2000 tables have it (EtPb is EtPbH, not EtPbH3).
    if (SetSnPbLowValenceHook) SetSnPbLowValenceHook(Mol.AtomPtr(i - 1), &Mol);
    if (!Mol.ApplyFileValence(i)) return false;
  }
  if (MakeRingBondsHook) MakeRingBondsHook(&Mol, false, false);
  Mol.SetBeautifulStereos();
  // Attachment points, link nodes and the collections beside the stereo groups.
  if (std::u16string why = ReadKeptFeatures(Mol, *t); !why.empty()) return Mol.RefuseRead(why);
  // The enhanced-stereo groups and the kept lines go on the atoms as the lines number them,
  // before any group is contracted: a centre inside a superatom or residue carries its label
  // into the group, and out again when the group is drawn out.
  if (t->Collection) Mol.ApplyEnhStereo(*t->Collection->CollectEnhStereo());
  Mol.MarkKeptLines();
  // Step 5.
  TSDFSGroups groups;
  if (t->SGroups)
    // A number given twice keeps its first group.
    for (TSGroup3000* g : *t->SGroups)
      groups.InsertOrFree(TSDFSGroup::CopyWhole(*g->Poly).release());
  if (!DontProcessSGroups && ProcessSGroups3000Hook) ProcessSGroups3000Hook(Mol, *t, groups);
  // A group the conversion cannot read refuses the table.
  if (!Mol.ReadError.empty()) return false;
  // Step 6: on copies; the table keeps its groups.
  std::unique_ptr<TSDFMarkushEtcColl> markush =
      t->MarkushColl ? TSDFMarkushEtcColl::Copy(*t->MarkushColl) : nullptr;
  std::unique_ptr<TSDFMarkushEtcColl> delocs =
      t->DelocColl ? TSDFMarkushEtcColl::Copy(*t->DelocColl) : nullptr;
  Mol.CentresOnAtoms(markush.get());
  Mol.CentresOnAtoms(delocs.get());
  if (markush)
    for (int32_t i = 0; i < markush->Count(); ++i)
      Mol.GroupToSpecialBonds(*markush->At(i), *markush, delocs.get(), false);
  if (delocs) Mol.ConvertDelocs(*delocs, markush.get());
  Mol.RemoveCentres(markush.get(), delocs.get(), [t](int32_t N) -> bool* {
    TAtomLine3000* l = t->AtomLines->Line(N);
    return l ? &l->DeletedInTMolecule : nullptr;
  });
  // Step 7.
  if (t->SGroups && ContractSGroupsHook && !ContractSGroupsHook(Mol, groups, true)) return false;
  Mol.KeepDataGroups(groups);
  if (Expand && ExpandLabelAtomsHook) ExpandLabelAtomsHook(Mol);
  return true;
}

std::unique_ptr<TCTab3000> BuildCTab3000(TCTab& Table, bool SkipHeader) {
  return TCTab3000::Create(Table, SkipHeader);
}

} // namespace

void InitCTab3000() {
  CTab3000FactoryHook = BuildCTab3000;
  ConvertFromCTab3000Hook = ConvertFromCTab3000;
}

void DoneCTab3000() {
  CTab3000FactoryHook = nullptr;
  ConvertFromCTab3000Hook = nullptr;
}
