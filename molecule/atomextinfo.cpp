/*
 * Keeps named text attributes per atom in two levels: a collection sorted by atom number, whose
 * items are maps from text keys to attributes. The setters go down through both levels and create
 * what is missing, while the const lookups create nothing, so entries without text can gather
 * until Pack drops them. Sets are found by a search on AtomNum, so changing that number in place
 * must be followed by a sort. The functions at the end read and build enhanced-stereo group labels
 * and touch none of this state.
 */
#include "molecule/atomextinfo.h"

#include "containers/mapstore.h"
#include "core/basestream.h"
#include "core/zyxstr.h"

// ---- TAtomExtAttribute ----

std::unique_ptr<TAtomExtAttribute> TAtomExtAttribute::Load(TBaseStream& S) {
  auto a = std::make_unique<TAtomExtAttribute>();
  uint8_t flags;
  S.StartLoad(flags);
  // Flags other than 1 load as shown, the default.
  a->Visible = flags == 1 ? TExtAttrVisible::eav_Hide : TExtAttrVisible::eav_Show;
  a->Value = S.ReadString();
  const uint8_t pos = S.ReadByte();
  // A position this system does not know is shown automatically.
  a->Pos = pos <= static_cast<uint8_t>(TExtAttrPos::ea_Mixed) ? static_cast<TExtAttrPos>(pos)
                                                              : TExtAttrPos::ea_Auto;
  S.EndLoad();
  return a;
}

void TAtomExtAttribute::Store(TBaseStream& S) const {
  // The flag only tells hidden from not hidden, so eav_Mixed is written as 0 and loads back as
  // eav_Show.
  S.StartStore(Visible == TExtAttrVisible::eav_Hide ? 1 : 0);
  S.WriteString(Value);
  S.WriteByte(static_cast<uint8_t>(Pos));
  S.EndStore();
}

// ---- TExtAttributes ----

void TExtAttributes::CopyItems(const TExtAttributes* From) {
  Clear();
  if (!From) return;
  // Each value is cloned through the virtual CopyValue, so the two maps share no objects.
  for (const auto& key : From->GetKeys()) SetValue(key, From->CopyValue(From->GetValue(key)));
}

// ---- TAtomExtAttributes ----

TObject* TAtomExtAttributes::GetItem(TBaseStream& S) {
  return TAtomExtAttribute::Load(S).release();
}

void TAtomExtAttributes::PutItem(TBaseStream& S, TObject* AItem) {
  // A null or an object of another class is written as a default attribute, so GetItem still has a
  // readable record in its place.
  auto* a = dynamic_cast<TAtomExtAttribute*>(AItem);
  (a ? *a : TAtomExtAttribute()).Store(S);
}

TObject* TAtomExtAttributes::CopyValue(TObject* Value) const {
  auto* a = dynamic_cast<TAtomExtAttribute*>(Value);
  return a ? TAtomExtAttribute::Copy(*a).release() : nullptr;
}

TAtomExtAttribute* TAtomExtAttributes::Find(const std::u16string& Key) const {
  TObject* o = GetValue(Key);
  // A null value counts as absent; only an object of another class raises.
  if (!o) return nullptr;
  auto* a = dynamic_cast<TAtomExtAttribute*>(o);
  if (!a) throw EInvalidCast(u"Invalid class typecast");
  return a;
}

TAtomExtAttribute* TAtomExtAttributes::GetAttribute(const std::u16string& Key) {
  if (TAtomExtAttribute* a = Find(Key)) return a;
  auto* a = new TAtomExtAttribute();
  // The map owns the new attribute and the caller just borrows the pointer.
  SetValue(Key, a);
  return a;
}

std::u16string TAtomExtAttributes::GetAttrValue(const std::u16string& Key) const {
  const TAtomExtAttribute* a = Find(Key);
  return a ? a->Value : std::u16string();
}

TExtAttrPos TAtomExtAttributes::GetAttrPos(const std::u16string& Key) const {
  const TAtomExtAttribute* a = Find(Key);
  return a ? a->Pos : TExtAttrPos::ea_Auto;
}

TExtAttrVisible TAtomExtAttributes::GetAttrVisible(const std::u16string& Key) const {
  const TAtomExtAttribute* a = Find(Key);
  return a ? a->Visible : TExtAttrVisible::eav_Show;
}

void TAtomExtAttributes::Pack() {
  DeleteEachThat([](const std::u16string&, TObject* const& V) {
    // Only the text decides: an attribute with a position or hidden state but an empty value goes
    // too. Nulls and objects of other classes stay, because the cast gives null and IsDefault is
    // false for null.
    return IsDefault(dynamic_cast<TAtomExtAttribute*>(V));
  });
}

// ---- TMolDataAtomExtAttrs ----

std::unique_ptr<TMolDataAtomExtAttrs> TMolDataAtomExtAttrs::Load(TBaseStream& S) {
  auto a = std::make_unique<TMolDataAtomExtAttrs>();
  S.StartLoad();
  LoadMap(S, *a);
  a->AtomNum = S.ReadSmallInt(); // sign-extended
  S.EndLoad();
  return a;
}

void TMolDataAtomExtAttrs::Store(TBaseStream& S) {
  S.StartStore(0);
  StoreMap(S, *this);
  // AtomNum must lie in -32768..32767 to come back unchanged.
  S.WriteSmallInt(static_cast<int16_t>(AtomNum));
  S.EndStore();
}

std::unique_ptr<TMolDataAtomExtAttrs> TMolDataAtomExtAttrs::Copy(int32_t anAtomNum,
                                                                 const TAtomExtAttributes* From) {
  auto c = std::make_unique<TMolDataAtomExtAttrs>(anAtomNum);
  c->CopyItems(From);
  return c;
}

// ---- TMolDataAtomsExtAttrs ----

void* TMolDataAtomsExtAttrs::KeyOf(void* Item) const {
  // A nil item sorts as atom 0.
  return IntKey(Item ? FromItem(Item)->AtomNum : 0);
}

int32_t TMolDataAtomsExtAttrs::Compare(void* Key1, void* Key2) const {
  const int32_t a = KeyInt(Key1), b = KeyInt(Key2);
  // Compared rather than subtracted, since the difference of two int32 values can overflow.
  return a < b ? -1 : a > b ? 1 : 0;
}

void TMolDataAtomsExtAttrs::PutItem(TBaseStream& S, void* Item) {
  if (Item) FromItem(Item)->Store(S);
}

TMolDataAtomExtAttrs* TMolDataAtomsExtAttrs::FindAtomAttrs(int32_t AtomNum) const {
  int32_t i;
  return Search(IntKey(AtomNum), i) ? FromItem(ItemList()[i]) : nullptr;
}

TMolDataAtomExtAttrs* TMolDataAtomsExtAttrs::GetOrAddAtomAttrs(int32_t AtomNum) {
  if (TMolDataAtomExtAttrs* a = FindAtomAttrs(AtomNum)) return a;
  auto* a = new TMolDataAtomExtAttrs(AtomNum);
  Insert(a);
  return a;
}

void TMolDataAtomsExtAttrs::SetAtomAttrs(int32_t AtomNum,
                                         std::unique_ptr<TMolDataAtomExtAttrs> Attrs) {
  if (!Attrs) return;
  // Set before the item goes in, because KeyOf reads the sort key from the item itself.
  Attrs->AtomNum = AtomNum;
  int32_t i;
  // An equal key means the slot is already in the right place, so replacing there keeps the order.
  if (Search(IntKey(AtomNum), i))
    AtReplace(i, ToItem(Attrs.release()));
  else
    Insert(Attrs.release());
}

void TMolDataAtomsExtAttrs::SetAttrValue(int32_t AtomNum, const std::u16string& Key,
                                         std::u16string_view Value) {
  // An empty value still creates the set and the attribute, and both stay until Pack.
  GetOrAddAtomAttrs(AtomNum)->GetAttribute(Key)->Value = Value;
}

void TMolDataAtomsExtAttrs::SetAttrPos(int32_t AtomNum, const std::u16string& Key,
                                       TExtAttrPos Pos) {
  GetOrAddAtomAttrs(AtomNum)->GetAttribute(Key)->Pos = Pos;
}

void TMolDataAtomsExtAttrs::SetAttrVisible(int32_t AtomNum, const std::u16string& Key,
                                           bool Visible) {
  GetOrAddAtomAttrs(AtomNum)->GetAttribute(Key)->Visible =
      Visible ? TExtAttrVisible::eav_Show : TExtAttrVisible::eav_Hide;
}

void TMolDataAtomsExtAttrs::Pack() {
  DeleteEachThat([](TMolDataAtomExtAttrs* a) {
    if (!a) return true;
    // Packed first, so that the count below no longer includes attributes without text.
    a->Pack();
    return a->Count() == 0;
  });
}

// Old2New is indexed by the old atom number, and a new number of 0 or less removes the set. With
// {0, 3, 0, 1}, atom 1 becomes 3, atom 2 goes and atom 3 becomes 1. Sets whose number lies outside
// the table keep it.
void TMolDataAtomsExtAttrs::RenumAtoms(const TDynInt32Array& Old2New) {
  DeleteEachThat([&](TMolDataAtomExtAttrs* a) {
    if (!a || a->AtomNum < 0 || static_cast<size_t>(a->AtomNum) >= Old2New.size()) return false;
    a->AtomNum = Old2New[a->AtomNum];
    return a->AtomNum <= 0;
  });
  Pack();
  // The numbers were changed in place, so the sort must run before the next search by atom.
  Sort();
}

// ---- Enhanced-stereo group labels ----

bool ParsePrefixedNumber(std::u16string_view Text, std::u16string_view Prefix, int32_t& N) {
  if (!StrStartsWith(Text, Prefix, true)) return false;
  int32_t v;
  if (!TryParseInt(TrimStr(Text.substr(Prefix.size())), v)) return false;
  // N is written only on success; ParseGroupLabel relies on this to keep its default of 1.
  N = v;
  return true;
}

namespace {
bool ParseGroupLabel(std::u16string_view Text, std::u16string_view Prefix, int32_t& N) {
  // A bare prefix means group 1, and a text that fails to parse also leaves N at 1.
  N = 1;
  return (Text.size() == Prefix.size() && StrStartsWith(Text, Prefix, true)) ||
         ParsePrefixedNumber(Text, Prefix, N);
}
} // namespace

bool ParseOrGroupLabel(std::u16string_view Text, int32_t& N) {
  return ParseGroupLabel(Text, u"or", N);
}

bool IsOrGroupLabel(std::u16string_view Text) {
  int32_t n;
  return ParseOrGroupLabel(Text, n);
}

bool ParseAndGroupLabel(std::u16string_view Text, int32_t& N) {
  return ParseGroupLabel(Text, u"&", N);
}

bool IsAndGroupLabel(std::u16string_view Text) {
  int32_t n;
  return ParseAndGroupLabel(Text, n);
}

bool IsEnhStereoGroupLabel(std::u16string_view Text) {
  return IsOrGroupLabel(Text) || IsAndGroupLabel(Text);
}

std::u16string MakeStereoGroupLabel(std::u16string_view Prefix, int32_t N) {
  // Group 1 is written as the bare prefix, which ParseGroupLabel reads back as 1. Numbers below 1
  // give the same text, so they come back as 1 too.
  return N < 2 ? std::u16string(Prefix) : std::u16string(Prefix) + IntStr(N);
}
