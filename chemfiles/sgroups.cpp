/*
 * Keeps the S-groups of a molfile in a list keyed by group number and moves them from and to
 * property lines. On reading, ReadSGroupLine takes one property at a time and gets the group
 * through GetSGroup, which makes it at its first mention, so a group's lines need no fixed order
 * except where pieces are appended. WriteSGroupsToCTab lays the same fields out again, and its
 * column widths must agree with the reader's. The caption functions translate between the text at
 * a bracket and a group's type. A second list, which allows equal numbers, holds the Markush
 * records.
 */
#include "chemfiles/sgroups.h"

#include <algorithm>

#include "chemfiles/ctab.h"
#include "chemfiles/ctfline.h"
#include "chemfiles/molprops.h"
#include "core/strnum.h"
#include "core/zyxstr.h"
#include "molecule/mol_datamonomer.h"

// clang-format off
const TSGroupKindInfo SGroupKinds[10] = {
    {u"SRU", u"polymer (SRU)",  u"n"},
    {u"COP", u"copolymer",      u"co"},
    {u"MON", u"monomer",        u"mon"},
    {u"CRO", u"crosslink",      u"xl"},
    {u"GRA", u"graft",          u"grf"},
    {u"MOD", u"modification",   u"mod"},
    {u"MIX", u"mixture",        u"mix"},
    {u"COM", u"component",      u"c"},
    {u"MUL", u"multiple group", u"2"},
    {u"GEN", u"generic",        u""},
};
// clang-format on
const std::u16string_view CopolymerCaptions[5] = {u"co", u"blk", u"alt", u"ran", u"stat"};

namespace {

// A data value is written in pieces of this many characters, a named property in pieces of
// the next.
constexpr size_t kDataPiece = 69;
// Four less than kDataPiece, because each piece repeats the three-letter name and a blank in
// front: 3 + 1 + 65 = 69.
constexpr size_t kPropPiece = 65;
// An exclusive limit: "c999" is a component, "c1000" is not.
constexpr int32_t kMaxComponentNum = 1000;

// An empty text is no number, and a sign or a blank fails as well.
bool AllDigits(std::u16string_view S) {
  return !S.empty() &&
         std::all_of(S.begin(), S.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// A decimal integer of digits only in 1 .. Below - 1.
bool IsCountBelow(std::u16string_view S, int32_t Below) {
  // At most six characters are parsed, so the value stays far inside an int32_t; n is read only
  // after the parse succeeded.
  int32_t n;
  return AllDigits(S) && S.size() <= 6 && TryParseInt(S, n) && n > 0 && n < Below;
}

// Runs of the delimiter count as one and those at either end are dropped, so "2,,4," gives "2" and
// "4". The words are views into S, which must outlive them.
std::vector<std::u16string_view> Words(std::u16string_view S, char16_t Delim) {
  std::vector<std::u16string_view> w;
  size_t i = 0;
  while (i < S.size()) {
    while (i < S.size() && S[i] == Delim) ++i;
    size_t start = i;
    while (i < S.size() && S[i] != Delim) ++i;
    if (i > start) w.push_back(S.substr(start, i - start));
  }
  return w;
}

// Gives -1 when the group has no point of that order. An outer atom of 0 is a different answer:
// the point exists but nothing is bonded to it, as at the start of a chain.
int32_t AttachAtomOf(const TSDFSGroup& G, std::u16string_view Order, bool Inner) {
  if (!G.AttachPoints) return -1;
  for (const TSDF3000AttachOrder& p : *G.AttachPoints)
    if (CompareTextOrder(p.Order, Order) == 1) return Inner ? p.Atom1 : p.Atom2;
  return -1;
}

// Values are upper-cased on the way in, so code that compares types and subtypes can match "SUP"
// or "ALT" exactly. cnt is the reading position that GetNextValue carries from call to call.
template <class F>
void ForEachValue(const TMolProperty& P, F&& Take) {
  int32_t cnt = 0, num = 0;
  std::u16string v;
  while (P.GetNextValue(cnt, num, v)) Take(num, AsciiUpperCase(v));
}

} // namespace

// ---- TSDFSGroup ----

std::unique_ptr<TSDFSGroup> TSDFSGroup::CopyWhole(const TSDFSGroup& From) {
  // A deep copy: attachment points and named properties are held by pointer and are cloned, so
  // changing the copy leaves the source alone. The fields are copied by hand; a new member must be
  // added here or copies lose it without notice.
  auto g = std::make_unique<TSDFSGroup>(From.Num);
  g->SGType = From.SGType;
  g->SGSubType = From.SGSubType;
  g->SGCompNum = From.SGCompNum;
  g->SGConn = From.SGConn;
  g->SGAtomList = From.SGAtomList;
  g->SPAtomList = From.SPAtomList;
  g->SGDisplayInfo = From.SGDisplayInfo;
  g->SGSubscript = From.SGSubscript;
  g->SGBrStyle = From.SGBrStyle;
  g->LongName = From.LongName;
  g->SGClass = From.SGClass;
  g->SGBondVectors = From.SGBondVectors;
  g->SGBondList = From.SGBondList;
  if (From.AttachPoints) g->AttachPoints = std::make_unique<TSDF3000AttachOrders>(*From.AttachPoints);
  g->SGStereo = From.SGStereo;
  g->SGMoleFract = From.SGMoleFract;
  g->SGAverageMW = From.SGAverageMW;
  g->SGLabel = From.SGLabel;
  g->SGFieldDescription = From.SGFieldDescription;
  g->SGFieldDisplay = From.SGFieldDisplay;
  g->SGData = From.SGData;
  if (From.SGZYXProps) g->SGZYXProps = TS2SRBMap::CreateCopy(*From.SGZYXProps);
  g->KeptParentType = From.KeptParentType;
  g->KeptParentAtoms = From.KeptParentAtoms;
  g->KeptDrawn = From.KeptDrawn;
  return g;
}

namespace {
// The columns of an "M  SDT" text: name, type, units or format.
constexpr size_t kFieldNameWidth = 30, kFieldTypeWidth = 2, kFieldInfoWidth = 20;

// The test on From is needed because substr throws when the start lies beyond the text. A
// description holding only a name thus gives an empty type and an empty info.
std::u16string FieldColumns(const std::u16string& Text, size_t From, size_t Width) {
  return From < Text.size() ? TrimStr(std::u16string_view(Text).substr(From, Width)) : std::u16string();
}
} // namespace

std::u16string TSDFSGroup::FieldName() const {
  return FieldColumns(SGFieldDescription, 0, kFieldNameWidth);
}

std::u16string TSDFSGroup::FieldType() const {
  return FieldColumns(SGFieldDescription, kFieldNameWidth, kFieldTypeWidth);
}

// Starts at column 32, counted from 0: 30 for the name and 2 for the type come before it.
std::u16string TSDFSGroup::FieldInfo() const {
  return FieldColumns(SGFieldDescription, kFieldNameWidth + kFieldTypeWidth, kFieldInfoWidth);
}

void TSDFSGroup::SetFieldParts(std::u16string_view Name, std::u16string_view Type,
                               std::u16string_view Info) {
  // Each part within its columns: a longer name or type would be read as the part after it.
  SGFieldDescription = Name.substr(0, kFieldNameWidth);
  // A name alone is stored without padding. Blanks are added only when a later part needs its
  // fixed place.
  if (Type.empty() && Info.empty()) return;
  SGFieldDescription.resize(kFieldNameWidth, u' ');
  SGFieldDescription += Type.substr(0, kFieldTypeWidth);
  if (Info.empty()) return;
  // Pads a missing or one-letter type. With the type "N" the letter stands at column 30, column 31
  // is blank and the info starts at 32.
  SGFieldDescription.resize(kFieldNameWidth + kFieldTypeWidth, u' ');
  SGFieldDescription += Info;
}

// Points stay in the order they are added, and that is the order in which they are written. ANum1
// is the atom inside the group, ANum2 the one outside.
void TSDFSGroup::AddAttach(int32_t ANum1, int32_t ANum2, std::u16string_view Dir) {
  if (!AttachPoints) AttachPoints = std::make_unique<TSDF3000AttachOrders>();
  AttachPoints->push_back({ANum1, ANum2, std::u16string(Dir)});
}

// The map is made with the first property, so a null SGZYXProps means there are none; code that
// reads it has to test for that.
void TSDFSGroup::AddZYXProperty(std::u16string_view Name, std::u16string_view Val) {
  if (!SGZYXProps) SGZYXProps = std::make_unique<TS2SRBMap>();
  SGZYXProps->SetValue(std::u16string(Name), std::u16string(Val));
}

bool TSDFSGroup::HasZYXProperty(std::u16string_view Name) const {
  return SGZYXProps && SGZYXProps->ContainsKey(std::u16string(Name));
}

// A property that is absent and one with an empty value both give an empty text; HasZYXProperty
// tells them apart.
std::u16string TSDFSGroup::GetZYXProperty(std::u16string_view Name) const {
  return HasZYXProperty(Name) ? SGZYXProps->GetValue(std::u16string(Name)) : std::u16string();
}

bool TSDFSGroup::ContainsAtom(int32_t Number) const {
  return std::find(SGAtomList.begin(), SGAtomList.end(), Number) != SGAtomList.end();
}

namespace {
// Drops 0, negative numbers and those past Count, so that what is left can serve as 1-based
// numbers in a table of that size. Order and repeats are kept.
TDynInt32Array Within(const TDynInt32Array& Numbers, int32_t Count) {
  TDynInt32Array r;
  for (int32_t n : Numbers)
    if (n >= 1 && n <= Count) r.push_back(n);
  return r;
}
} // namespace

TDynInt32Array TSDFSGroup::AtomsWithin(int32_t AtomCount) const { return Within(SGAtomList, AtomCount); }
TDynInt32Array TSDFSGroup::BondsWithin(int32_t BondCount) const { return Within(SGBondList, BondCount); }

bool TSDFSGroup::IsLinker() const { return CompareTextOrder(SGClass, u"LINKER") == 1; }

// "AL" is the left and "BR" the right attachment. The two Get methods return the group's own atom,
// the two AttachTo methods the atom outside it.
int32_t TSDFSGroup::GetLeftAttachAtom() const { return AttachAtomOf(*this, u"AL", true); }
int32_t TSDFSGroup::GetRightAttachAtom() const { return AttachAtomOf(*this, u"BR", true); }
int32_t TSDFSGroup::LeftAttachToAtom() const { return AttachAtomOf(*this, u"AL", false); }
int32_t TSDFSGroup::RightAttachToAtom() const { return AttachAtomOf(*this, u"BR", false); }

// The result is indexed by point number. Slot 0 is unused and a number without a point holds 0:
// points 1 and 3 on atoms 14 and 13 give {0, 14, 0, 13}. Of two points with the same number the
// later one wins.
TDynInt32Array TSDFSGroup::GetAttachPoints() const {
  TDynInt32Array a;
  if (!AttachPoints) return a;
  for (const TSDF3000AttachOrder& p : *AttachPoints) {
    int32_t n = AttachPointNumber(p.Order);
    if (n <= 0 || p.Atom1 <= 0) continue;
    if (static_cast<int32_t>(a.size()) < n + 1) a.resize(n + 1, 0);
    a[n] = p.Atom1;
  }
  return a;
}

// Only the two special connections have a caption. "HT" gives none, and SGConnFromTopText turns an
// empty text back into "HT".
std::u16string TSDFSGroup::GetTopText() const {
  if (SGConn == u"HH") return u"hh";
  if (SGConn == u"EU") return u"eu";
  return {};
}

// A LongName takes precedence over whatever the type would give. Types without a caption, such as
// "SUP" or "DAT", end in an empty text.
std::u16string TSDFSGroup::GetBottomText() const {
  if (!LongName.empty()) return LongName;
  if (SGType == u"ANY") return u"anyp";
  if (SGType == u"COP") {
    if (SGSubType == u"ALT") return u"alt";
    // Other programs spell a block copolymer "BLK"; it is written back as "BLO".
    if (SGSubType == u"BLO" || SGSubType == u"BLK") return u"blk";
    if (SGSubType == u"RAN") return u"ran";
    // A copolymer with no subtype, or with one not handled above, is shown as plain "co".
    return u"co";
  }
  static const std::pair<std::u16string_view, std::u16string_view> kFixed[] = {
      {u"CRO", u"xl"}, {u"GRA", u"grf"}, {u"MER", u"mer"}, {u"FOR", u"f"},
      {u"MIX", u"mix"}, {u"MOD", u"mod"}, {u"MON", u"mon"}};
  for (const auto& [kind, caption] : kFixed)
    if (SGType == kind) return std::u16string(caption);
  // Number 3 gives "c3"; 0 means the component has no number and gives "c".
  if (SGType == u"COM") return SGCompNum > 0 ? u"c" + IntStr(SGCompNum) : u"c";
  if (SGType == u"MUL") return SGSubscript;
  if (SGType == u"SRU") return SGSubscript.empty() ? u"n" : SGSubscript;
  return {};
}

// ---- TSDFSGroups ----

void* TSDFSGroups::KeyOf(void* Item) const { return IntKey(FromItem(Item)->Num); }

// The list searches by Num, so a group's number must not change while the group is in it.
int32_t TSDFSGroups::Compare(void* Key1, void* Key2) const { return CompareIntKeys(Key1, Key2); }

TSDFSGroup* TSDFSGroups::Find(int32_t Num) const {
  int32_t i;
  if (!Search(IntKey(Num), i)) return nullptr;
  return FromItem(ItemList()[i]);
}

// Never returns null. The number was just looked up and not found, so the insert cannot meet a
// group with the same number. The list keeps the new group; callers only borrow the pointer.
TSDFSGroup* TSDFSGroups::GetSGroup(int32_t Num) {
  if (TSDFSGroup* g = Find(Num)) return g;
  auto* g = new TSDFSGroup(Num);
  Insert(g);
  return g;
}

bool TSDFSGroups::ContainsAtom(int32_t AtomNum) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (FromItem(ItemList()[i])->ContainsAtom(AtomNum)) return true;
  return false;
}

// Returns true as soon as the key is one of an S-group, even when the columns cannot be read and
// the line has no effect. False means the property is of another kind and was left untouched.
bool TSDFSGroups::ReadSGroupLine(const TMolProperty& Prop) {
  const std::u16string& key = Prop.Name;
  const std::u16string line = Prop.FirstLine();
  using TTextField = std::u16string TSDFSGroup::*;
  // Value pairs with a text.
  static const std::pair<std::u16string_view, TTextField> kTextPairs[] = {
      {sgkey::STY, &TSDFSGroup::SGType},
      {sgkey::SST, &TSDFSGroup::SGSubType},
      {sgkey::SLB, &TSDFSGroup::SGLabel},
      {sgkey::SCN, &TSDFSGroup::SGConn}};
  for (const auto& pair : kTextPairs)
    if (key == pair.first) {
      // A plain local, not a structured binding as in the loops below, because the lambda captures
      // it and lambdas may not capture structured bindings before C++20.
      TTextField field = pair.second;
      ForEachValue(Prop, [&](int32_t N, std::u16string V) { GetSGroup(N)->*field = std::move(V); });
      return true;
    }
  using TIntField = int32_t TSDFSGroup::*;
  static const std::pair<std::u16string_view, TIntField> kIntPairs[] = {
      {sgkey::SNC, &TSDFSGroup::SGCompNum}, {sgkey::SBT, &TSDFSGroup::SGBrStyle}};
  for (const auto& [k, field] : kIntPairs)
    if (key == k) {
      // A later value for the same group replaces the earlier one, unlike the lists that follow.
      int32_t cnt = 0, num, v;
      while (Prop.GetNextValue(cnt, num, v)) GetSGroup(num)->*field = v;
      return true;
    }
  using TListField = TDynInt32Array TSDFSGroup::*;
  static const std::pair<std::u16string_view, TListField> kLists[] = {
      {sgkey::SAL, &TSDFSGroup::SGAtomList},
      {sgkey::SBL, &TSDFSGroup::SGBondList},
      {sgkey::SPA, &TSDFSGroup::SPAtomList}};
  for (const auto& [k, field] : kLists)
    if (key == k) {
      // Numbers are appended, so a list spread over several lines comes together in file order.
      // They are not checked against the table here; AtomsWithin and BondsWithin do that on
      // request.
      int32_t cnt = 0, num, v;
      while (Prop.GetNextAttr(cnt, num, v)) (GetSGroup(num)->*field).push_back(v);
      return true;
    }
  if (key == sgkey::SDI) {
    // The coordinates of all brackets of a group go into one flat list, one bracket after the
    // other.
    int32_t cnt = 0, num;
    double v;
    while (Prop.GetNextAttr(cnt, num, v))
      GetSGroup(num)->SGDisplayInfo.push_back(static_cast<float>(v));
    return true;
  }
  static const std::pair<std::u16string_view, TTextField> kTexts[] = {
      {sgkey::SMT, &TSDFSGroup::SGSubscript},
      {sgkey::SCL, &TSDFSGroup::SGClass},
      {sgkey::SDT, &TSDFSGroup::SGFieldDescription},
      {sgkey::SDD, &TSDFSGroup::SGFieldDisplay},
      {sgkey::ZZD, &TSDFSGroup::LongName},
      // As the bracket writer puts them: "M  ZZL" the bottom-left caption, "M  ZZM" the mass.
      {sgkey::ZZK, &TSDFSGroup::SGStereo},
      {sgkey::ZZL, &TSDFSGroup::SGMoleFract},
      {sgkey::ZZM, &TSDFSGroup::SGAverageMW}};
  for (const auto& [k, field] : kTexts)
    if (key == k) {
      // The text replaces an earlier one and keeps its case, whereas ForEachValue upper-cases what
      // it hands over.
      int32_t num;
      std::u16string text;
      if (Prop.GetLongStrAttr(num, text)) GetSGroup(num)->*field = text;
      return true;
    }
  if (key == sgkey::SBV) {
    int32_t num = 0, bond = 0;
    double x, y;
    // Columns count from 1: group in 8-10, bond in 11-14, then two coordinates of ten columns
    // each. The vector is added only if all four can be read.
    if (ParseIntColumns(line, 8, 3, num) && ParseIntColumns(line, 11, 4, bond) &&
        TryParseDouble(Columns(line, 15, 10), x, true) && TryParseDouble(Columns(line, 25, 10), y, true))
      GetSGroup(num)->SGBondVectors.push_back(
          {bond, static_cast<float>(x), static_cast<float>(y)});
    return true;
  }
  if (key == sgkey::SAP) {
    int32_t num;
    if (!ParseIntColumns(line, 8, 3, num)) return true;
    TSDFSGroup* g = GetSGroup(num);
    // A point takes 4 + 4 + 3 = 11 columns, so the first starts at 14 and the second at 25. The
    // count before them is not used; reading stops at the first point whose two atom numbers
    // cannot be read.
    for (int32_t col = 14;; col += 11) {
      int32_t inner, outer;
      if (!ParseIntColumns(line, col, 4, inner) || !ParseIntColumns(line, col + 4, 4, outer)) break;
      g->AddAttach(inner, outer, TrimStr(Columns(line, col + 8, 3)));
    }
    return true;
  }
  if (key == sgkey::SCD || key == sgkey::SED) {
    int32_t num;
    if (!ParseIntColumns(line, 8, 3, num)) return true;
    TSDFSGroup* g = GetSGroup(num);
    // The last element of SGData is the value being gathered, so there must be one before back()
    // is called.
    if (g->SGData.empty()) g->SGData.emplace_back();
    g->SGData.back() += ColumnsFrom(line, 12);
    // SED ends a value and opens an empty one for the next. SCD "ab", SED "c", SED "d" gives
    // "abc", "d" and an empty last element, which the writer skips.
    if (key == sgkey::SED) g->SGData.emplace_back();
    return true;
  }
  if (key == sgkey::ZZN) {
    int32_t num;
    std::u16string text;
    if (!Prop.GetLongStrAttr(num, text)) return true;
    TSDFSGroup* g = GetSGroup(num);
    // The first three characters are the name, the fourth a separator, the rest the value. Pieces
    // under the same name are joined in line order: "BDV ab" and then "BDV cd" give "abcd".
    std::u16string name = text.substr(0, 3);
    std::u16string value = text.size() > 4 ? text.substr(4) : std::u16string();
    g->AddZYXProperty(name, g->GetZYXProperty(name) + value);
    return true;
  }
  return false;
}

void TSDFSGroups::WriteSGroupsToCTab(TCTab& Table) const {
  // For lines whose text is laid out in full by the caller, key included. Each call adds a
  // property of its own, so a group can have several bond vectors.
  auto newLine = [&](std::u16string_view Key, std::u16string Line) {
    auto p = std::make_unique<TMolProperty>();
    p->Name = Key;
    p->Insert(Line);
    Table.EnsureProperties().Add(std::move(p));
  };
  for (int32_t i = 0; i < Count(); ++i) {
    const TSDFSGroup& g = *FromItem(ItemList()[i]);
    const int32_t n = g.Num;
    Table.SetProperty(sgkey::STY, n, g.SGType);
    if (!g.SGSubType.empty()) Table.SetProperty(sgkey::SST, n, g.SGSubType);
    // The label written is the group's number and not the SGLabel that was read, so it agrees with
    // the number on the group's other lines.
    Table.SetProperty(sgkey::SLB, n, n);
    if (!g.SGConn.empty()) Table.SetProperty(sgkey::SCN, n, g.SGConn);
    for (int32_t a : g.SGAtomList) Table.SetAttr(sgkey::SAL, n, a);
    for (int32_t b : g.SGBondList) Table.SetAttr(sgkey::SBL, n, b);
    // Kept so that a rebuilt record does not lose the repeating unit.
    for (int32_t a : g.SPAtomList) Table.SetAttr(sgkey::SPA, n, a);
    if (!g.SGSubscript.empty()) Table.SetAttr(sgkey::SMT, n, g.SGSubscript);
    // 0 stands for not given, here and for the bracket style, and gets no line.
    if (g.SGCompNum != 0) Table.SetProperty(sgkey::SNC, n, g.SGCompNum);
    if (!g.SGClass.empty()) Table.SetAttr(sgkey::SCL, n, g.SGClass);
    if (g.SGBrStyle != 0) Table.SetProperty(sgkey::SBT, n, g.SGBrStyle);
    for (float v : g.SGDisplayInfo) Table.SetAttr(sgkey::SDI, n, static_cast<double>(v));
    if (g.AttachPoints && !g.AttachPoints->empty()) {
      std::u16string text;
      // The count comes first, then 4, 4 and 3 columns per point. These widths have to match the
      // step of 11 with which ReadSGroupLine walks the line.
      AppendIntField(text, static_cast<int32_t>(g.AttachPoints->size()), 2);
      for (const TSDF3000AttachOrder& p : *g.AttachPoints) {
        AppendIntField(text, p.Atom1, 4);
        AppendIntField(text, p.Atom2, 4);
        AppendTextField(text, p.Order, 3, true);
      }
      Table.SetAttr(sgkey::SAP, n, text);
    }
    for (const TSDFSGroupBondVector& v : g.SGBondVectors) {
      std::u16string s(sgkey::SBV);
      // Four columns hold a blank and the three-digit group number, which puts the bond at column
      // 11 and the coordinates at 15 and 25, where the reader looks for them.
      AppendIntField(s, n, 4);
      AppendIntField(s, v.BondIndex, 4);
      AppendFloatField(s, 10, 4, v.X);
      AppendFloatField(s, 10, 4, v.Y);
      newLine(sgkey::SBV, std::move(s));
    }
    if (!g.SGFieldDescription.empty()) Table.SetAttr(sgkey::SDT, n, g.SGFieldDescription);
    if (!g.SGFieldDisplay.empty()) Table.SetAttr(sgkey::SDD, n, g.SGFieldDisplay);
    for (const std::u16string& value : g.SGData) {
      // Reading leaves an empty value behind the last SED; writing it would add a data value that
      // was never there.
      if (value.empty()) continue;
      for (size_t p = 0; p < value.size(); p += kDataPiece) {
        // Only the last piece goes out as SED, since that key closes the value on reading. A value
        // of 150 characters becomes SCD with 69, SCD with 69 and SED with 12; one of exactly 69 is
        // a single SED.
        bool last = p + kDataPiece >= value.size();
        Table.NewAttr(last ? sgkey::SED : sgkey::SCD, n, value.substr(p, kDataPiece));
      }
    }
    if (g.SGZYXProps)
      for (const std::u16string& name : g.SGZYXProps->GetKeys()) {
        std::u16string value = g.SGZYXProps->GetValue(name);
        // The reader takes three characters as the name, so the names within a group must differ
        // in their first three.
        std::u16string key = name.substr(0, 3);
        // The loop below would write no line for an empty value and the property would be lost; a
        // line with the name alone keeps it.
        if (TrimStr(value).empty()) {
          Table.NewAttr(sgkey::ZZN, n, key);
          continue;
        }
        // There is no closing key as for data values: the reader joins the pieces by their name. A
        // value of 100 characters goes out as 65 and 35.
        for (size_t p = 0; p < value.size(); p += kPropPiece)
          Table.NewAttr(sgkey::ZZN, n, key + u" " + value.substr(p, kPropPiece));
      }
  }
}

// ---- Caption texts ----

std::u16string SGConnFromTopText(std::u16string_view Text) {
  if (Text == u"hh") return u"HH";
  if (Text == u"eu") return u"EU";
  return u"HT";
}

bool IsRepeatCountText(std::u16string_view Text) { return LabelRepeatCount(Text) > 0; }

bool IsRepeatRangeText(std::u16string_view Text) {
  // Needs exactly two words: "2-4" is a range, "2-4-6" with its three words is not.
  auto w = Words(Text, u'-');
  return w.size() == 2 && IsRepeatCountText(w[0]) && IsRepeatCountText(w[1]);
}

bool IsRepeatListText(std::u16string_view Text) {
  // Each part may be a count or a range, as in "2,4-6". An empty text has no parts and passes, so
  // a caller has to rule it out first.
  for (std::u16string_view w : Words(Text, u','))
    if (!IsRepeatCountText(w) && !IsRepeatRangeText(w)) return false;
  return true;
}

// The outputs are reset at the start, so nothing of an earlier call remains whichever branch
// returns. MultipleGroup matters only for counts, ranges and lists, which are "MUL" with it and
// "SRU" without.
bool SGTypeFromBottomText(std::u16string_view Text, bool MultipleGroup, std::u16string& SGType,
                          std::u16string& SGSubType, int32_t& CompNum, std::u16string& Subscript) {
  SGType = u"GEN";
  SGSubType.clear();
  Subscript.clear();
  CompNum = 0;
  // Trimmed and lower-cased so that " ALT" finds "alt" in the table. A blank caption returns next
  // as "GEN", so c[0] further down has a character to look at.
  std::u16string c = AsciiLowerCase(TrimStr(Text));
  if (c.empty()) return true;
  static const std::pair<std::u16string_view, std::pair<std::u16string_view, std::u16string_view>>
      kNamed[] = {{u"anyp", {u"ANY", u""}}, {u"co", {u"COP", u""}},   {u"alt", {u"COP", u"ALT"}},
                  {u"blk", {u"COP", u"BLO"}}, {u"ran", {u"COP", u"RAN"}}, {u"xl", {u"CRO", u""}},
                  {u"grf", {u"GRA", u""}},    {u"mer", {u"MER", u""}},   {u"f", {u"FOR", u""}},
                  {u"mix", {u"MIX", u""}},    {u"mod", {u"MOD", u""}},   {u"mon", {u"MON", u""}}};
  for (const auto& [caption, kind] : kNamed)
    if (c == caption) {
      SGType = kind.first;
      SGSubType = kind.second;
      return true;
    }
  // "c" alone is a component without a number and "c12" is component 12. "c0" and "cx" fail the
  // count test and go on to the checks below.
  if (c[0] == u'c' && (c.size() == 1 || IsCountBelow(std::u16string_view(c).substr(1), kMaxComponentNum))) {
    SGType = u"COM";
    if (c.size() > 1) TryParseInt(std::u16string_view(c).substr(1), CompNum);
    return true;
  }
  if (IsRepeatCountText(c) || IsRepeatListText(c)) {
    SGType = MultipleGroup ? u"MUL" : u"SRU";
    Subscript = c;
    return true;
  }
  // Any other caption is a repeat unit's label, kept as it is written ("n+1", "ñ", "N").
  SGType = u"SRU";
  Subscript = TrimStr(Text);
  return true;
}

// ---- TSDFMarkushEtcColl ----

TSDFMarkushEtcColl::TSDFMarkushEtcColl(int32_t aLimit, int32_t aDelta) : TCollOf(aLimit, aDelta) {
  // Several records may share a number, which is why FindNum searches for the first of them.
  SetDuplicates(true);
}

void* TSDFMarkushEtcColl::KeyOf(void* Item) const { return IntKey(FromItem(Item)->Num); }

int32_t TSDFMarkushEtcColl::Compare(void* Key1, void* Key2) const {
  return CompareIntKeys(Key1, Key2);
}

std::unique_ptr<TSDFMarkushEtcColl> TSDFMarkushEtcColl::Copy(const TSDFMarkushEtcColl& From) {
  // An empty list still asks for room for one record, so the limit is never 0.
  auto c = std::make_unique<TSDFMarkushEtcColl>(std::max(From.Count(), 1), From.Delta());
  // Each record is copied and its ownership passes to the new list through release(), so the two
  // lists share no records.
  for (int32_t i = 0; i < From.Count(); ++i) c->Insert(FromItem(From.ItemList()[i])->MakeCopy().release());
  return c;
}

// Returns the first record with that number, or null if there is none.
TSDFMarkush* TSDFMarkushEtcColl::FindNum(int32_t Num) const {
  int32_t i;
  if (!SearchFirst(IntKey(Num), i)) return nullptr;
  return FromItem(ItemList()[i]);
}

// The list is ordered by Num and not by Center, so this walks through it and stops at the first
// match. Res is null whenever the result is false.
bool TSDFMarkushEtcColl::FindCenter(int32_t AtomNum, TSDFMarkush*& Res) const {
  Res = nullptr;
  for (int32_t i = 0; i < Count() && !Res; ++i)
    if (FromItem(ItemList()[i])->Center == AtomNum) Res = FromItem(ItemList()[i]);
  return Res != nullptr;
}

bool TSDFMarkushEtcColl::GetMaxNumCenter(TSDFMarkush*& Res) const {
  Res = nullptr;
  for (int32_t i = 0; i < Count(); ++i) {
    TSDFMarkush* m = FromItem(ItemList()[i]);
    // Among records with the same largest Center the strict comparison keeps the first. Res stays
    // null, and the result false, only for an empty list.
    if (!Res || m->Center > Res->Center) Res = m;
  }
  return Res != nullptr;
}
