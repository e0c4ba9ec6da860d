#include "chemfiles/ctab.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "chemfiles/ctab3000.h"
#include "chemfiles/molfile.h"
#include "chemfiles/molprops.h"
#include "chemfiles/sgroups.h"
#include "core/strnum.h"
#include "core/zyxstr.h"
#include "molecule/coordmol.h"

namespace {

constexpr double kFlatZTolerance = 0.001;
constexpr std::u16string_view kMarkushWord = u"ZYXMARKUSH";
constexpr std::u16string_view kDelocWord = u"ZYXDELOC";

// A line no table block holds: a property line ("M  END", "M  CHG" ...), a data item or the
// record's end. Met where the counts line promised a bond, atom list or text position line,
// it ends the damaged record there, never in the next record.
bool EndsTableBlock(std::u16string_view S) {
  // Asked of every bond line: the first character settles nearly all of them.
  if (S.empty() || (S[0] != u'M' && S[0] != u'>' && S[0] != SDFRecordEnd[0])) return false;
  return S.starts_with(u"M  ") || S.starts_with(u">") || S.starts_with(SDFRecordEnd);
}

// The record's end or "M  END": what ends a free text line's block where the counts line
// promised more (any other text, "> 95 %" or "M  x", is a text).
bool EndsFreeText(std::u16string_view S) {
  return S.starts_with(SDFRecordEnd) || TrimView(S) == MEndKey;
}

// Lines lines as they stand; where TextPairs, every second one a free text.
std::unique_ptr<TUnsortedStrColl> ReadVerbatim(TTextFile& T, TCTFLineReader& Reader,
                                               int32_t Lines, bool TextPairs) {
  auto block = std::make_unique<TUnsortedStrColl>(10, 10);
  std::u16string s;
  for (int32_t i = 0; i < Lines; ++i) {
    // A property line or the record's end where the counts line promised more lines ends
    // the damaged record there.
    const bool any = Reader.ReadLine(T, s);
    if (!any || (TextPairs && i % 2 == 1 ? EndsFreeText(s) : EndsTableBlock(s))) {
      if (any) Reader.Unget();
      throw ECTabFail(u"line " + IntStr(i + 1) + u" of the " + IntStr(Lines) +
                      u" atom list and text lines the counts line gives: " +
                      (any ? u"\"" + TrimStr(s) + u"\" is no such line" : std::u16string(u"the file ends")));
    }
    block->PushStr(s);
  }
  return block;
}

// ---- Every property line accounted for ----

// What the numbers of a line name: atoms, bonds or S-groups of the table.
enum class TRef : uint8_t { None, Atom, Bond, Group };

// A value line ("M  CHG  2   1  -1   3   1"): what its entries' first and second numbers name.
struct TValueKey {
  std::u16string_view Key;
  TRef First, Second;
  bool TextValue;
};
constexpr TValueKey kValueKeys[] = {
    {ChargeKey, TRef::Atom, TRef::None, false},      {RadicalKey, TRef::Atom, TRef::None, false},
    {IsotopeKey, TRef::Atom, TRef::None, false},     {RGroupKey, TRef::Atom, TRef::None, false},
    {u"M  RBC", TRef::Atom, TRef::None, false},      {u"M  SUB", TRef::Atom, TRef::None, false},
    {u"M  UNS", TRef::Atom, TRef::None, false},      {GivenHCountKey, TRef::Atom, TRef::None, false},
    {BondKindKey, TRef::Bond, TRef::None, false},    {sgkey::STY, TRef::None, TRef::None, true},
    {sgkey::SST, TRef::Group, TRef::None, true},     {sgkey::SLB, TRef::Group, TRef::None, false},
    {sgkey::SCN, TRef::Group, TRef::None, true},     {sgkey::SNC, TRef::Group, TRef::None, false},
    {sgkey::SBT, TRef::Group, TRef::None, false},    {sgkey::SPL, TRef::Group, TRef::Group, false},
};
// The S-group types of "M  STY", the subtypes of "M  SST" (a block copolymer "BLO", or "BLK"
// as other programs write it) and the connections of "M  SCN".
constexpr std::u16string_view kSGroupTypes[] = {u"SUP", u"SRU", u"MUL", u"MON", u"MER",
                                                u"COP", u"CRO", u"MOD", u"GRA", u"COM",
                                                u"MIX", u"FOR", u"DAT", u"ANY", u"GEN"};
constexpr std::u16string_view kSubTypes[] = {u"ALT", u"RAN", u"BLO", u"BLK"};
constexpr std::u16string_view kConnections[] = {u"HH", u"HT", u"EU"};

std::span<const std::u16string_view> KnownValues(std::u16string_view Key) {
  if (Key == sgkey::SST) return kSubTypes;
  if (Key == sgkey::SCN) return kConnections;
  return {};
}

// An integer list of one S-group ("M  SAL   1  3   1   2   3").
constexpr std::pair<std::u16string_view, TRef> kGroupLists[] = {
    {sgkey::SAL, TRef::Atom}, {sgkey::SBL, TRef::Bond}, {sgkey::SPA, TRef::Atom}};
// Lines of one S-group, its number in columns 7-10.
constexpr std::u16string_view kGroupLines[] = {
    sgkey::SDI, sgkey::SMT, sgkey::SCL, sgkey::SBV, sgkey::SAP, sgkey::SDT, sgkey::SCD,
    sgkey::SED, sgkey::SDD, sgkey::ZZD, sgkey::ZZK, sgkey::ZZL, sgkey::ZZM, sgkey::ZZN};

// The first characters of the property lines a table knows: "M  ..", alias "A  ", group
// abbreviation "G", skip "S", atom value "V  ".
bool IsPropertyLineKind(std::u16string_view S) {
  return !S.empty() && (S[0] == u'M' || S[0] == u'A' || S[0] == u'G' || S[0] == u'S' || S[0] == u'V');
}

bool IsIntField(std::u16string_view S, int32_t From, int32_t Len) {
  int32_t n;
  return ParseIntColumns(S, From, Len, n);
}

// A coordinate with its point in columns 1-10 and a symbol in columns 32-34.
bool LooksLikeAtomLine(std::u16string_view S) {
  return S.size() >= 34 && Columns(S, 1, 10).find(u'.') != std::u16string_view::npos &&
         !TrimView(Columns(S, 32, 3)).empty();
}

// A numeric field of a fixed-column line: where it starts, its width, what it holds.
struct TNumField {
  int32_t From, Width;
  std::u16string_view What;
};
constexpr TNumField kAtomFields[] = {
    {35, 2, u"mass difference"}, {37, 3, u"charge"},        {40, 3, u"stereo parity"},
    {43, 3, u"hydrogen count"},  {46, 3, u"stereo care"},   {49, 3, u"valence"},
    {52, 3, u"H0"},              {55, 3, u"component type"}, {58, 3, u"component number"},
    {61, 3, u"atom map"},        {64, 3, u"inversion"},     {67, 3, u"exact change"}};
constexpr TNumField kBondFields[] = {
    {10, 3, u"stereo"}, {16, 3, u"topology"}, {19, 3, u"reacting centre"}};
constexpr TNumField kBondLineFields[] = {{1, 3, u"first atom"}, {4, 3, u"second atom"},
                                         {7, 3, u"bond type"},  {10, 3, u"stereo"},
                                         {16, 3, u"topology"},  {19, 3, u"reacting centre"}};
constexpr TNumField kCountsFields[] = {{7, 3, u"atom list"}, {13, 3, u"chiral flag"}};

// Why a number field of a fixed-column line holds neither blanks nor a decimal number ("$1",
// a hexadecimal number, or "x"): readers read such a field as a number, as 0, or refuse the
// file. "charge field " $1" in columns 37-39 is no decimal number"; empty where every field
// reads.
template <size_t N>
std::u16string FieldNotDecimal(std::u16string_view S, const TNumField (&Fields)[N]) {
  for (const TNumField& f : Fields) {
    const std::u16string_view text = Columns(S, f.From, f.Width);
    int32_t v;
    if (TrimView(text).empty() || ParseIntColumns(S, f.From, f.Width, v)) continue;
    return std::u16string(f.What) + u" field \"" + std::u16string(text) + u"\" in columns " +
           IntStr(f.From) + u"-" + IntStr(f.From + f.Width - 1) + u" is no decimal number" +
           HexadecimalNote(text);
  }
  return {};
}

// The field a line ends inside of where the part left holds a digit or sign: a number cut
// short reads as another number (" 12" as 1). Empty when the line ends between fields, or
// inside one with blanks only, which reads as an empty field (programs end lines so).
template <size_t N>
std::u16string_view FieldCutShort(std::u16string_view S, const TNumField (&Fields)[N]) {
  const auto len = static_cast<int32_t>(S.size());
  for (const TNumField& f : Fields)
    if (len >= f.From && len < f.From + f.Width - 1 && !TrimView(S.substr(size_t(f.From - 1))).empty())
      return f.What;
  return {};
}

// Three numbers in columns 1-9: atoms and type.
bool LooksLikeBondLine(std::u16string_view S) {
  return IsIntField(S, 1, 3) && IsIntField(S, 4, 3) && IsIntField(S, 7, 3);
}

// "atom 3 (C)".
std::u16string AtomNamed(int32_t Atom, std::u16string_view Symbol) {
  return u"atom " + IntStr(Atom) + u" (" + TrimStr(Symbol) + u")";
}

// Why a value of an atom line's field is none the format defines; empty where it is.
std::u16string AtomLineFieldRefusal(const TAtomLine& L, int32_t Line) {
  const auto outside = [&](std::u16string_view Field, int32_t V, int32_t Low, int32_t High) {
    return u"atom line " + IntStr(Line) + u" (" + TrimStr(L.Symbol) + u"): " + std::u16string(Field) +
           u" " + IntStr(V) + u", outside the " + IntStr(Low) + u" to " + IntStr(High) +
           u" the format defines";
  };
  if (L.Charge < 0 || L.Charge > MaxChargeField) return outside(u"charge field", L.Charge, 0, MaxChargeField);
  if (L.MassDiff < MinMassDifference || L.MassDiff > MaxMassDifference)
    return outside(u"mass difference", L.MassDiff, MinMassDifference, MaxMassDifference);
  if (L.Valence < 0 || L.Valence > MaxValenceField)
    return outside(u"valence field", L.Valence, 0, MaxValenceField);
  return {};
}

class TPropertyCheck {
public:
  explicit TPropertyCheck(const TCTab& Table) : FTable(Table) {}

  void Run() {
    const TPropertiesBlock* props = FTable.Properties();
    if (!props) return;
    for (TMolProperty* p : const_cast<TPropertiesBlock&>(*props)) CheckKind(*p);
    // Groups first: a line may name a group declared further down.
    for (TMolProperty* p : const_cast<TPropertiesBlock&>(*props))
      if (p->Name == sgkey::STY) Declare(*p);
    for (TMolProperty* p : const_cast<TPropertiesBlock&>(*props)) CheckLine(*p);
    CheckSGroupParents(FParents, sgkey::SPL);
  }

private:
  [[noreturn]] void Refuse(std::u16string_view Line, std::u16string_view Why) const {
    throw ECTabFail(u"line \"" + TrimStr(Line) + u"\": " + std::u16string(Why));
  }

  int32_t Limit(TRef R) const {
    return R == TRef::Atom ? FTable.AtomLineCount() : FTable.BondLineCount();
  }

  // What CheckRef accepts, tested without the texts of its refusals.
  bool RefOk(TRef R, int32_t N) const {
    if (R == TRef::None) return true;
    if (R == TRef::Group) return Declared(N);
    return N >= 1 && N <= Limit(R);
  }

  void CheckRef(std::u16string_view Line, TRef R, int32_t N, std::u16string_view Field) {
    if (R == TRef::None) return;
    if (R == TRef::Group) {
      if (!Declared(N))
        Refuse(Line, std::u16string(Field) + u" names S-group " + IntStr(N) +
                         u", which no \"M  STY\" line declares");
      return;
    }
    const int32_t limit = Limit(R);
    if (N < 1 || N > limit) {
      const std::u16string what = R == TRef::Atom ? u"atom" : u"bond";
      Refuse(Line, std::u16string(Field) + u" names " + what + u" " + IntStr(N) + u" (the table has " +
                       IntStr(limit) + u" " + what + u"s)");
    }
  }

  // Why Value, given atom Atom on a charge, radical or isotope line, is none of its kind.
  std::u16string AtomValueRefusal(std::u16string_view Key, int32_t Value, int32_t Atom) const {
    if (Key != ChargeKey && Key != RadicalKey && Key != IsotopeKey) return {};
    const TAtomLine* a = FTable.AtomLine(Atom);
    const std::u16string symbol = a ? a->Symbol : std::u16string();
    if (Key == ChargeKey) return FileChargeRefusal(Value, Atom, symbol);
    if (Key == RadicalKey) return FileRadicalRefusal(Value, Atom, symbol);
    return FileMassRefusal(Value, Atom, symbol);
  }

  // A line of a kind no table holds: most often a bond or atom line the counts line did not
  // count.
  void CheckKind(const TMolProperty& P) {
    const std::u16string s = P.FirstLine();
    if (IsPropertyLineKind(s)) return;
    if (LooksLikeBondLine(s))
      Refuse(s, u"a bond line where a property line is expected (the counts line gives " +
                    IntStr(FTable.CountsLine->Bonds) + u" bonds)");
    if (LooksLikeAtomLine(s))
      Refuse(s, u"an atom line where a property line is expected (the counts line gives " +
                    IntStr(FTable.CountsLine->Atoms) + u" atoms)");
    Refuse(s, u"no property line of a kind a table holds");
  }

  void Declare(const TMolProperty& P) {
    const std::u16string s = P.FirstLine();
    CheckValueCount(s);
    int32_t n = 0;
    ParseIntColumns(s, 7, 3, n);
    for (int32_t k = 0; k < n; ++k) {
      int32_t g = 0;
      ParseIntColumns(s, 10 + 8 * k, 4, g);
      if (g < 1) Refuse(s, u"entry " + IntStr(k + 1) + u": no S-group number");
      if (Declared(g)) Refuse(s, u"S-group " + IntStr(g) + u" is declared twice");
      const std::u16string_view type = TrimView(Columns(s, 15 + 8 * k, 3));
      if (std::find(std::begin(kSGroupTypes), std::end(kSGroupTypes), type) == std::end(kSGroupTypes))
        Refuse(s, u"entry " + IntStr(k + 1) + u": \"" + std::u16string(type) + u"\" is no S-group type");
      FGroups.insert(g);
    }
  }

  bool Declared(int32_t G) const { return FGroups.count(G) != 0; }

  // Columns 7-9 give the entries of 8 columns that follow, no more and no fewer.
  int32_t CheckValueCount(std::u16string_view S) {
    int32_t n = 0;
    if (!ParseIntColumns(S, 7, 3, n))
      Refuse(S, u"no count of entries in columns 7-9" + HexadecimalNote(Columns(S, 7, 3)));
    if (n < 0 || n > MaxValueEntries)
      Refuse(S, u"a count of " + IntStr(n) + u" entries, beyond the " + IntStr(MaxValueEntries) +
                    u" a line holds");
    for (int32_t k = 0; k < n; ++k)
      if (!IsIntField(S, 10 + 8 * k, 4))
        Refuse(S, u"the count gives " + IntStr(n) + u" entries, but entry " + IntStr(k + 1) +
                      u" is not there" + HexadecimalNote(Columns(S, 10 + 8 * k, 4)));
    if (!TrimView(ColumnsFrom(S, 10 + 8 * n)).empty())
      Refuse(S, u"the count gives " + IntStr(n) + u" entries, but the line holds more");
    return n;
  }

  void CheckLine(const TMolProperty& P) {
    // The one property of most tables names nothing.
    if (P.Name == MEndKey) return;
    const std::u16string s = P.FirstLine();
    for (const TValueKey& v : kValueKeys) {
      if (P.Name != v.Key) continue;
      const int32_t n = CheckValueCount(s);
      for (int32_t k = 0; k < n; ++k) {
        int32_t first = 0, second = 0;
        ParseIntColumns(s, 10 + 8 * k, 4, first);
        // Made only for a refusal: most lines are sound.
        auto entry = [k] { return u"entry " + IntStr(k + 1); };
        if (!v.TextValue && !ParseIntColumns(s, 14 + 8 * k, 4, second))
          Refuse(s, entry() + u": no number in columns " + IntStr(14 + 8 * k) + u"-" +
                        IntStr(17 + 8 * k) + HexadecimalNote(Columns(s, 14 + 8 * k, 4)));
        if (const auto known = KnownValues(v.Key); !known.empty()) {
          const std::u16string_view text = TrimView(Columns(s, 15 + 8 * k, 3));
          if (std::find(known.begin(), known.end(), text) == known.end())
            Refuse(s, entry() + u": \"" + std::u16string(text) + u"\" is no value of this line");
        }
        if (!RefOk(v.First, first)) CheckRef(s, v.First, first, entry());
        if (!RefOk(v.Second, second)) CheckRef(s, v.Second, second, entry());
        if (std::u16string why = AtomValueRefusal(v.Key, second, first); !why.empty())
          Refuse(s, entry() + u": " + why);
        if (v.Key == sgkey::SPL) FParents.emplace_back(first, second);
      }
      return;
    }
    for (const auto& [key, ref] : kGroupLists) {
      if (P.Name != key) continue;
      int32_t g = 0, n = 0;
      if (!ParseIntColumns(s, 7, 4, g)) Refuse(s, u"no S-group number in columns 7-10");
      CheckRef(s, TRef::Group, g, u"the line");
      if (!ParseIntColumns(s, 11, 3, n)) Refuse(s, u"no count of entries in columns 11-13");
      if (n < 0 || n > MaxAttrInts)
        Refuse(s, u"a count of " + IntStr(n) + u" entries, beyond the " + IntStr(MaxAttrInts) +
                      u" a line holds");
      for (int32_t k = 0; k < n; ++k) {
        int32_t v = 0;
        if (!ParseIntColumns(s, 14 + 4 * k, 4, v))
          Refuse(s, u"the count gives " + IntStr(n) + u" entries, but entry " + IntStr(k + 1) +
                        u" is not there");
        CheckRef(s, ref, v, u"S-group " + IntStr(g));
      }
      if (!TrimView(ColumnsFrom(s, 14 + 4 * n)).empty())
        Refuse(s, u"the count gives " + IntStr(n) + u" entries, but the line holds more");
      return;
    }
    if (P.Name == AtomListKey) {
      // "M  ALS", atom in 8-10, count in 11-13, then as many symbols of 4 columns from 17.
      int32_t atom = 0, n = 0;
      if (!ParseIntColumns(s, 8, 3, atom)) Refuse(s, u"no atom number in columns 8-10");
      CheckRef(s, TRef::Atom, atom, u"the list");
      if (!ParseIntColumns(s, 11, 3, n) || n < 1 || n > MaxAtomListElements)
        Refuse(s, u"no count of 1 to " + IntStr(MaxAtomListElements) + u" elements in columns 11-13");
      for (int32_t k = 0; k < n; ++k)
        if (TrimView(Columns(s, 17 + 4 * k, 4)).empty())
          Refuse(s, u"the count gives " + IntStr(n) + u" elements, but element " + IntStr(k + 1) +
                        u" is not there");
      if (!TrimView(ColumnsFrom(s, 17 + 4 * n)).empty())
        Refuse(s, u"the count gives " + IntStr(n) + u" elements, but the line holds more");
      return;
    }
    if (P.Name == AliasKey || P.Name == VPropKey) {
      int32_t atom = 0;
      if (!ParseIntColumns(s, 4, 3, atom)) Refuse(s, u"no atom number in columns 4-6");
      CheckRef(s, TRef::Atom, atom, u"the line");
      return;
    }
    for (std::u16string_view key : kGroupLines) {
      if (P.Name != key) continue;
      int32_t g = 0;
      if (!ParseIntColumns(s, 7, 4, g)) Refuse(s, u"no S-group number in columns 7-10");
      CheckRef(s, TRef::Group, g, u"the line");
      if (key == sgkey::SBV) {
        int32_t b = 0;
        if (!ParseIntColumns(s, 11, 4, b)) Refuse(s, u"no bond number in columns 11-14");
        CheckRef(s, TRef::Bond, b, u"S-group " + IntStr(g));
      }
      return;
    }
  }

  const TCTab& FTable;
  std::set<int32_t> FGroups; // a look-up per reference: files hold thousands of groups
  std::vector<std::pair<int32_t, int32_t>> FParents;
};

std::unique_ptr<TPropertiesBlock> CopyProperties(const TPropertiesBlock& From) {
  auto b = std::make_unique<TPropertiesBlock>(From.Limit(), From.Delta());
  for (TMolProperty* p : const_cast<TPropertiesBlock&>(From))
    b->Add(std::make_unique<TMolProperty>(*p));
  return b;
}

// A copy of one part, or none when it cannot be made.
template <class F>
auto CopyPart(F&& Make) -> decltype(Make()) {
  try {
    return Make();
  } catch (const EFail&) {
    return nullptr;
  }
}

} // namespace

void CheckSGroupParents(const std::vector<std::pair<int32_t, int32_t>>& ChildParent,
                        std::u16string_view Field) {
  // Most tables have no groups: nothing to walk, no text to make.
  if (ChildParent.empty()) return;
  const std::u16string field = u"\"" + std::u16string(Field) + u"\": ";
  std::map<int32_t, int32_t> parentOf;
  for (const auto& [child, parent] : ChildParent) {
    auto [at, added] = parentOf.emplace(child, parent);
    if (!added && at->second != parent)
      throw ECTabFail(field + u"S-group " + IntStr(child) + u" has two parents (" +
                      IntStr(at->second) + u" and " + IntStr(parent) + u")");
  }
  // One walk up from each group; a group is left behind once its walk is known to end.
  enum : uint8_t { kOpen = 1, kEnds = 2 };
  std::map<int32_t, uint8_t> state;
  for (const auto& [start, unused] : parentOf) {
    std::vector<int32_t> path;
    for (int32_t g = start;;) {
      uint8_t& st = state[g];
      if (st == kEnds) break;
      if (st == kOpen)
        throw ECTabFail(field + u"the parents of S-group " + IntStr(g) + u" form a cycle");
      st = kOpen;
      path.push_back(g);
      auto up = parentOf.find(g);
      if (up == parentOf.end()) break;
      g = up->second;
    }
    for (int32_t g : path) state[g] = kEnds;
  }
}

TCTab::TCTab() : CountsLine(std::make_unique<TCountsLine>(this)) {}

TCTab::~TCTab() = default;

std::unique_ptr<TCTab> TCTab::Copy(const TCTab* From) {
  auto t = std::make_unique<TCTab>();
  if (!From) t->RaiseFail();
  t->CountsLine = TCountsLine::Copy(From->CountsLine.get(), t.get());
  for (TAtomLine* a : const_cast<TCTab*>(From)->AtomBlock)
    t->AtomBlock.Insert(TAtomLine::Copy(a).release());
  for (TBondLine* b : const_cast<TCTab*>(From)->BondBlock)
    t->BondBlock.Insert(TBondLine::Copy(b).release());
  if (From->AtomListBlock)
    t->AtomListBlock = std::make_unique<TUnsortedStrColl>(*From->AtomListBlock);
  if (From->STextBlock) t->STextBlock = std::make_unique<TUnsortedStrColl>(*From->STextBlock);
  if (From->FProps) t->FProps = CopyProperties(*From->FProps);
  t->CurNestingLevel = From->CurNestingLevel;
  // The "M  V30" lines live in the V3000 table once it is built.
  if (From->CTab3000) {
    t->CTab3000 = CopyPart([&] { return TCTab3000::Copy(*From->CTab3000); });
    if (t->CTab3000) t->CTab3000->CTab = t.get();
  }
  return t;
}

std::unique_ptr<TCTab> TCTab::Read(TTextFile& T, bool SkipHeader, TCTFLineReader& Reader) {
  auto t = std::make_unique<TCTab>();
  if (SkipHeader) {
    t->CountsLine->Version = V3000Version;
  } else {
    try {
      t->CountsLine = TCountsLine::Read(T, Reader, t.get());
    } catch (const EFail&) {
      t->RaiseFail();
    }
    if (std::u16string why = FieldNotDecimal(Reader.LastRead(), kCountsFields); !why.empty())
      throw ECTabFail(u"counts line: " + why);
  }
  const TCountsLine& c = *t->CountsLine;
  // A count the three-column fields cannot hold is a damaged line, not a longer table.
  const std::pair<int32_t, std::u16string_view> counts[] = {
      {c.Atoms, u"atoms"}, {c.Bonds, u"bonds"}, {c.AtomLists, u"atom lists"}, {c.STexts, u"texts"}};
  for (const auto& [n, what] : counts) {
    if (n < 0)
      throw ECTabFail(u"counts line: a negative count of " + std::u16string(what) + u" (" +
                      IntStr(n) + u")");
    if (n > MaxCountField)
      throw ECTabFail(u"counts line: " + IntStr(n) + u" " + std::u16string(what) + u", beyond " +
                      IntStr(MaxCountField));
  }
  try {
    for (int32_t i = 0; i < c.Atoms; ++i) {
      TAtomLine& line = t->AtomBlock.NewStoredLine();
      try {
        line.ReadFrom(T, Reader);
      } catch (const EFail&) {
        // Most often a bond line or "M  END": the counts line gives more atoms than there are.
        // The line it failed on, given back and taken again (empty at the end of the file).
        std::u16string last;
        Reader.Unget();
        Reader.ReadLine(T, last);
        throw ECTabFail(u"atom line " + IntStr(i + 1) + u" of the " + IntStr(c.Atoms) +
                        u" the counts line gives: " +
                        (last.empty() ? std::u16string(u"the file ends")
                                      : u"\"" + TrimStr(last) + u"\" is no atom line"));
      }
      if (const std::u16string_view cut = FieldCutShort(Reader.LastRead(), kAtomFields);
          !cut.empty())
        throw ECTabFail(u"atom line " + IntStr(i + 1) + u": the line ends inside its " +
                        std::u16string(cut) + u" field");
      if (std::u16string why = FieldNotDecimal(Reader.LastRead(), kAtomFields); !why.empty())
        throw ECTabFail(u"atom line " + IntStr(i + 1) + u" (" + TrimStr(line.Symbol) + u"): " +
                        why);
      if (std::u16string why = AtomLineFieldRefusal(line, i + 1); !why.empty()) throw ECTabFail(why);
      // Within the 999 lines the counts line may give.
      t->AtomBlock.Insert(&line);
    }
    for (int32_t i = 0; i < c.Bonds; ++i) {
      std::u16string_view next;
      const bool any = Reader.ReadLineView(T, next);
      if (any) Reader.Unget();
      if (!any || EndsTableBlock(next))
        throw ECTabFail(u"bond line " + IntStr(i + 1) + u" of the " + IntStr(c.Bonds) +
                        u" the counts line gives: " +
                        (any ? u"\"" + TrimStr(next) + u"\" is no bond line"
                             : std::u16string(u"the file ends")));
      // An atom line here is one the counts line did not count.
      if (LooksLikeAtomLine(next))
        throw ECTabFail(u"bond line " + IntStr(i + 1) + u" of the " + IntStr(c.Bonds) +
                        u" the counts line gives: \"" + TrimStr(next) +
                        u"\" is an atom line (the counts line gives " + IntStr(c.Atoms) + u" atoms)");
      if (std::u16string why = FieldNotDecimal(next, kBondLineFields); !why.empty())
        throw ECTabFail(u"bond line " + IntStr(i + 1) + u" (\"" + TrimStr(next) + u"\"): " + why);
      // A bond line cut before its type is no bond of any order.
      if (!IsIntField(next, 7, 3))
        throw ECTabFail(u"bond line " + IntStr(i + 1) + u" (\"" + TrimStr(next) +
                        u"\"): no bond type in columns 7-9");
      if (const std::u16string_view cut = FieldCutShort(next, kBondFields); !cut.empty())
        throw ECTabFail(u"bond line " + IntStr(i + 1) + u" (\"" + TrimStr(next) +
                        u"\"): the line ends inside its " + std::u16string(cut) + u" field");
      TBondLine& line = t->BondBlock.NewStoredLine();
      line.ReadFrom(T, Reader);
      t->BondBlock.Insert(&line);
    }
    if (c.AtomLists > 0) t->AtomListBlock = ReadVerbatim(T, Reader, c.AtomLists, false);
    if (c.STexts > 0) t->STextBlock = ReadVerbatim(T, Reader, c.STexts * 2, true);
    t->FProps = TPropertiesBlock::Read(T, SkipHeader, Reader);
    if (!t->ExtendedMolfile()) TPropertyCheck(*t).Run();
  } catch (const ECTabFail&) {
    throw;
  } catch (const EPropertyLineFail& e) {
    throw ECTabFail(e.Message());
  } catch (const EFail&) {
    t->RaiseFail();
  }
  t->RemoveSuperfluousLabels();
  if (t->ExtendedMolfile()) t->RefreshCTab3000(SkipHeader);
  return t;
}

std::unique_ptr<TCTab> TCTab::CreateInside(TCTab& FromCTab, int32_t& Index) {
  auto t = std::make_unique<TCTab>();
  t->CountsLine->Version = V3000Version;
  try {
    t->CTab3000 = TCTab3000::CreateInside(FromCTab, Index, true);
    t->CTab3000->CTab = t.get();
  } catch (const ECTabFail& e) {
    // A damaged nested table (a template's) damages the record that holds it.
    throw ECTabFail(u"nested V3000 table: " + e.Message());
  } catch (const std::exception&) {
    t->CTab3000.reset();
  }
  return t;
}

void TCTab::Write(TTextFile& T, bool SkipHeader) {
  if (!SkipHeader) CountsLine->Write(T);
  for (TAtomLine* a : AtomBlock) a->Write(T);
  for (TBondLine* b : BondBlock) b->Write(T);
  for (TUnsortedStrColl* block : {AtomListBlock.get(), STextBlock.get()})
    if (block)
      for (int32_t i = 0; i < block->Count(); ++i) WriteEscapedLine(T, block->Cell(i));
  if (FProps) FProps->Write(T);
  if (CTab3000) CTab3000->Write(T, SkipHeader);
}

TPropertiesBlock& TCTab::EnsureProperties() {
  if (!FProps) FProps = std::make_unique<TPropertiesBlock>(5, 10);
  return *FProps;
}

TAtomLine* TCTab::AtomLine(int32_t AtomNum) const {
  if (AtomNum < 1 || AtomNum > AtomBlock.Count()) return nullptr;
  return TCollOf<TAtomLine>::FromItem(AtomBlock.ItemList()[AtomNum - 1]);
}

TBondLine* TCTab::BondLine(int32_t BondNum) const {
  if (BondNum < 1 || BondNum > BondBlock.Count()) return nullptr;
  return TCollOf<TBondLine>::FromItem(BondBlock.ItemList()[BondNum - 1]);
}

// ---- Property access ----

void TCTab::SetProperty(std::u16string_view Name, int32_t AtomNum, int32_t Value) {
  EnsureProperties().SetProperty(Name, AtomNum, Value);
}
void TCTab::SetProperty(std::u16string_view Name, int32_t AtomNum, std::u16string_view Value) {
  EnsureProperties().SetProperty(Name, AtomNum, Value);
}
bool TCTab::GetProperty(std::u16string_view Name, int32_t AtomNum, int32_t& Value) const {
  return FProps && FProps->GetProperty(Name, AtomNum, Value);
}
bool TCTab::GetProperty(std::u16string_view Name, int32_t AtomNum, std::u16string& Value) const {
  return FProps && FProps->GetProperty(Name, AtomNum, Value);
}
void TCTab::SetAttr(std::u16string_view Name, int32_t ObjNum, std::u16string_view Value) {
  EnsureProperties().SetAttr(Name, ObjNum, Value);
}
void TCTab::SetAttr(std::u16string_view Name, int32_t ObjNum, int32_t Value) {
  EnsureProperties().SetAttr(Name, ObjNum, Value);
}
void TCTab::SetAttr(std::u16string_view Name, int32_t ObjNum, double Value) {
  EnsureProperties().SetAttr(Name, ObjNum, Value);
}
void TCTab::NewAttr(std::u16string_view Name, int32_t ObjNum, std::u16string_view Text) {
  EnsureProperties().NewAttr(Name, ObjNum, Text);
}
void TCTab::AddMultiLineProp(std::u16string_view Name, int32_t AtomNum, std::u16string_view Text) {
  if (Text.empty()) return;
  EnsureProperties().AddMultilineProp(Name, AtomNum, false, Text);
}
std::unique_ptr<TStrColl> TCTab::GetMultiLineProp(std::u16string_view Name, int32_t AtomNum) const {
  return FProps ? FProps->GetMultiLineProp(Name, AtomNum, false) : nullptr;
}
std::u16string TCTab::GetAtomAlias(int32_t AtomNum) const {
  return FProps ? FProps->GetAtomAlias(AtomNum) : std::u16string();
}
void TCTab::SetAtomAlias(int32_t AtomNum, std::u16string_view Alias) {
  EnsureProperties().SetAtomAlias(AtomNum, Alias);
}
void TCTab::DeleteAtomAlias(int32_t AtomNum) {
  if (FProps) FProps->DeleteAtomAlias(AtomNum);
}
void TCTab::SetAtomList(int32_t AtomNum, const TStrColl& List, bool NegativeList) {
  EnsureProperties().SetAtomList(AtomNum, List, NegativeList);
}
std::u16string TCTab::GetAtomVProp(int32_t AtomNum) const {
  return FProps ? FProps->GetAtomVProp(AtomNum) : std::u16string();
}
void TCTab::SetAtomVProp(int32_t AtomNum, std::u16string_view Text) {
  EnsureProperties().SetAtomVProp(AtomNum, Text);
}
void TCTab::SetIsotope(int32_t AtomNum, int32_t Value) { SetProperty(IsotopeKey, AtomNum, Value); }
bool TCTab::GetIsotope(int32_t AtomNum, int32_t& Value) const {
  return GetProperty(IsotopeKey, AtomNum, Value);
}
bool TCTab::HasProperty(std::u16string_view Name) const {
  return FProps && FProps->FindProperty(Name) != nullptr;
}

// ---- Queries and edits ----

bool TCTab::InsertAtom(std::unique_ptr<TAtomLine> Line) {
  if (!Line || AtomBlock.Count() >= MaxCountField) return false;
  AtomBlock.Insert(Line.release());
  return true;
}

bool TCTab::GetValence(int32_t AtomNum, int32_t& Valence) const {
  if (CTab3000) return CTab3000->GetValence(AtomNum, Valence);
  const TAtomLine* a = AtomLine(AtomNum);
  if (!a || a->Valence == 0) return false;
  Valence = a->Valence == ValenceFieldZero ? 0 : a->Valence;
  return true;
}

bool TCTab::ValenceZeroWritten(int32_t AtomNum) const {
  return CTab3000 && CTab3000->ValenceZeroWritten(AtomNum);
}

bool TCTab::AromaExist() const {
  if (CTab3000) {
    for (TBondLine3000* b : *CTab3000->BondLines)
      if (b->BondType == 4) return true;
    return false;
  }
  for (TBondLine* b : const_cast<TCTab*>(this)->BondBlock)
    if (b->BondType == 4) return true;
  return false;
}

bool TCTab::PlainAdv() const {
  if (CTab3000) {
    const TCTab3000& t = *CTab3000;
    if (t.AtomLines->Count() > 0) {
      float z0 = t.AtomLines->Line(1)->Z;
      for (TAtomLine3000* a : *t.AtomLines)
        if (std::fabs(a->Z - z0) > kFlatZTolerance) return false;
    }
    // The "M  V30" lines moved into the table: its groups stand for their keywords.
    if (TColl::GetCount(t.SGroups.get()) > 0 || TColl::GetCount(t.MarkushColl.get()) > 0 ||
        TColl::GetCount(t.DelocColl.get()) > 0)
      return false;
  }
  auto& atoms = const_cast<TCTab*>(this)->AtomBlock;
  if (atoms.Count() > 0) {
    float z0 = atoms.First()->Z;
    for (TAtomLine* a : atoms)
      if (std::fabs(a->Z - z0) > kFlatZTolerance) return false;
  }
  if (!ExtendedMolfile()) {
    for (std::u16string_view key :
         {MarkushCenterKey, MarkushAtomsKey, DelocCenterKey, DelocAtomsKey, sgkey::SDI})
      if (HasProperty(key)) return false;
    return true;
  }
  // The V3000 atoms and S-groups are the V3000 table's; here only its logical lines.
  int32_t index = 0;
  std::u16string line;
  auto* props = const_cast<TPropertiesBlock*>(FProps.get());
  while (props && NextV30LineFromBlock(props, index, line)) {
    int32_t pos = 1;
    std::u16string w, key, value;
    while (NextV30Word(line, pos, w, false))
      if (SplitKeyValue(w, key, value) && (key == kMarkushWord || key == kDelocWord)) return false;
  }
  return true;
}

void TCTab::RemoveSuperfluousLabels() {
  // Without any alias the first atom's comparison fails: asked of every table read.
  if (!HasProperty(AliasKey)) return;
  for (int32_t i = 1; i <= AtomBlock.Count(); ++i) {
    std::u16string expected = AsciiUpperCase(TrimStr(AtomLine(i)->Symbol)) + IntStr(i);
    if (AsciiUpperCase(TrimStr(GetAtomAlias(i))) != expected) return;
  }
  if (!FProps) return;
  FProps->DeleteEachThat([](TMolProperty* P) { return P->Name == AliasKey; });
}

void TCTab::RefreshCTab3000(bool SkipHeader) {
  CTab3000.reset();
  if (!CTab3000FactoryHook) return;
  CTab3000Error.clear();
  try {
    CTab3000 = CTab3000FactoryHook(*this, SkipHeader);
  } catch (const ECTabFail& e) {
    CTab3000.reset();
    CTab3000Error = e.Message();
  } catch (const std::exception&) {
    CTab3000.reset();
  }
}

void TCTab::ApplyCoordTo3DCoordMol(T3DCoordMolecule* Mol) const {
  if (!Mol) return;
  int32_t k = 0;
  if (CTab3000) {
    for (const TAtomLine3000* a : *CTab3000->AtomLines) {
      if (a->DeletedInTMolecule) continue;
      T3DRPoint* p = Mol->Coord(k++);
      if (!p) return;
      *p = {a->X, -a->Y, a->Z};
    }
    return;
  }
  if (ExtendedMolfile()) return;
  for (const TAtomLine* a : AtomBlock) {
    if (a->DeletedInTMolecule) continue;
    T3DRPoint* p = Mol->Coord(k++);
    if (!p) return;
    *p = {a->X, -a->Y, a->Z};
  }
}

void TCTab::GetCoordFrom3DCoordMol(const T3DCoordMolecule* Mol) {
  if (!Mol) return;
  // Lines of removed centres are passed over as above, so that the points stay with the
  // atoms they belong to.
  int32_t k = 0;
  for (TAtomLine* a : AtomBlock) {
    if (a->DeletedInTMolecule) continue;
    const T3DRPoint* p = Mol->Coord(k++);
    if (!p) return;
    a->X = p->X;
    a->Y = -p->Y;
    a->Z = p->Z;
  }
}

std::u16string FileChargeRefusal(int32_t V, int32_t Atom, std::u16string_view Symbol) {
  if (IsFileCharge(V)) return {};
  return u"charge " + IntStr(V) + u" on " + AtomNamed(Atom, Symbol) + u", beyond the -" +
         IntStr(MaxFileCharge) + u" to " + IntStr(MaxFileCharge) + u" the format defines";
}

std::u16string FileRadicalRefusal(int32_t V, int32_t Atom, std::u16string_view Symbol) {
  if (V >= 0 && V <= MaxFileRadical) return {};
  return u"radical code " + IntStr(V) + u" on " + AtomNamed(Atom, Symbol) +
         u", outside the 0 to " + IntStr(MaxFileRadical) + u" the format defines";
}

std::u16string FileMassRefusal(int32_t V, int32_t Atom, std::u16string_view Symbol) {
  if (V == 0 || IsFileMassNumber(V)) return {};
  return u"mass number " + IntStr(V) + u" on " + AtomNamed(Atom, Symbol) + u", outside the 1 to " +
         IntStr(MaxFileMassNumber) + u" a mass number can be";
}
