/*
 * Converts atom lists, brackets and blobs of bytes between memory, text and streams. Text is a
 * comma-separated row of atom lists followed by Key=Value items, with blanks between the numbers
 * inside a list or bracket. In streams, each object is stored as a chunk opened by StartStore and
 * closed by EndStore, and read back through LoadMolDataChunk. Separate word blocks carry a 16-bit
 * length, filled in once the content is written, which lets a reader jump to the block's end.
 */
#include "molecule/mol_data.h"

#include <algorithm>
#include <cstring>

#include "core/basestream.h"
#include "core/zyxstr.h"

namespace {

const TCharSet Blank(u" ");
const TCharSet Commas(u",");
const TCharSet Parens(u"()");

} // namespace

std::u16string MolDataFloatText(float V) { return FloatToStrWidth(-1, -1, V); }

// The first AtomLists words fill Lists, which must have room for that many; entries without a word
// are left as they were. With AtomLists 1, "[1 2],a=5" gives Lists[0] "[1 2]" and the item "A",
// "5".
void SplitMolDataText(
    std::u16string_view Text, int32_t AtomLists, std::u16string* Lists,
    const std::function<void(const std::u16string& Key, const std::u16string& Value)>& OnItem) {
  const int32_t n = WordCount(Text, Commas);
  for (int32_t i = 1; i <= n; ++i) {
    std::u16string item = ExtractWord(i, Text, Commas);
    if (i <= AtomLists) {
      Lists[i - 1] = std::move(item);
      continue;
    }
    // Cut at the first equals sign, so "a=b=c" has the key "A" and the value "b=c". The key is
    // trimmed and upper-cased, the value passed on as written; an item with no sign is skipped.
    const size_t eq = item.find(u'=');
    if (eq == std::u16string::npos) continue;
    OnItem(TrimStr(AsciiUpperCase(std::u16string_view(item).substr(0, eq))), item.substr(eq + 1));
  }
}

// Nothing is escaped: a comma in Value would end the item when SplitMolDataText reads it.
void AppendMolDataItem(std::u16string& Text, std::u16string_view Key, std::u16string_view Value) {
  if (!Text.empty()) Text += u',';
  Text.append(Key);
  Text += u'=';
  Text.append(Value);
}

// Sorting makes the result independent of the order the texts came in. Texts is a copy, so the
// caller's order stays.
std::u16string JoinSortedTexts(std::vector<std::u16string> Texts, std::u16string_view Sep) {
  std::sort(Texts.begin(), Texts.end());
  std::u16string r;
  for (size_t i = 0; i < Texts.size(); ++i) {
    if (i > 0) r.append(Sep);
    r += Texts[i];
  }
  return r;
}

// Reserves the length word and leaves its own position in Pos, which EndStoreWordBlock needs to
// fill it in.
void StartStoreWordBlock(TBaseStream& S, int64_t& Pos) {
  Pos = S.GetPos();
  S.WriteWord(0);
}

// The length leaves out its own two bytes: with Pos 100 and the end at 112 it is 10.
void EndStoreWordBlock(TBaseStream& S, int64_t Pos) {
  const int64_t end = S.GetPos(), len = end - Pos - 2;
  if (len < 0 || len > 0xFFFF) {
    // A length that does not fit the word would misplace every later field.
    S.Error(EsStringTooLong, static_cast<int32_t>(std::clamp<int64_t>(len, INT32_MIN, INT32_MAX)));
    return;
  }
  S.Seek(Pos);
  S.WriteWord(static_cast<uint16_t>(len));
  // Back to the end, or the next write would overwrite the block.
  S.Seek(end);
}

// Pos is taken after the length word here, while StartStoreWordBlock takes it before.
void StartLoadWordBlock(TBaseStream& S, int64_t& Pos, int32_t& Len) {
  Len = S.ReadWord();
  Pos = S.GetPos();
}

// Goes to the stored end however much was read, so fields the reader did not take are passed over.
void EndLoadWordBlock(TBaseStream& S, int64_t Pos, int32_t Len) { S.Seek(Pos + Len); }

bool MolDataCanRead(TBaseStream& S, int64_t N) {
  if (!S.Valid()) return false;
  const int64_t size = S.GetSize(), pos = S.GetPos();
  // A negative size or position counts as unknown and lets N through. Comparing with the
  // difference avoids an overflow that adding a huge N to pos could cause. At position 90 of 100,
  // N may be 10 but not 11.
  if (N < 0 || (size >= 0 && pos >= 0 && N > size - pos)) {
    S.Error(EsReadBeyondEnd, static_cast<int32_t>(std::min<int64_t>(N, INT32_MAX)));
    return false;
  }
  return true;
}

// ---- TMolDataAtomsList ----

TMolDataAtomsList::TMolDataAtomsList(std::span<const uint16_t> Atoms)
    : TUInt16Vector(static_cast<int32_t>(Atoms.size())) {
  SetItems(Atoms);
}

std::unique_ptr<TMolDataAtomsList> TMolDataAtomsList::CreateCount(int32_t aCount) {
  auto l = std::make_unique<TMolDataAtomsList>();
  l->SetCount(std::max(aCount, 0));
  return l;
}

std::unique_ptr<TMolDataAtomsList>
TMolDataAtomsList::CreateFromString(std::u16string_view asString) {
  auto l = std::make_unique<TMolDataAtomsList>();
  l->SetasString(asString);
  return l;
}

std::unique_ptr<TMolDataAtomsList> TMolDataAtomsList::Load(TBaseStream& S) {
  auto l = std::make_unique<TMolDataAtomsList>();
  l->LoadList(S);
  return l;
}

void TMolDataAtomsList::LoadList(TBaseStream& S) {
  // The byte handed over by the chunk is not used: the entries are read the same way whatever it
  // holds.
  LoadMolDataChunk(S, [&](uint8_t) { ReadFromStream(S); });
}

void TMolDataAtomsList::Store(TBaseStream& S) const {
  S.StartStore(0);
  WriteToStream(S);
  S.EndStore();
}

std::unique_ptr<TMolDataAtomsList> TMolDataAtomsList::Copy(const TMolDataAtomsList& List,
                                                           bool /*DoRemoveZeroAtoms*/) {
  auto l = std::make_unique<TMolDataAtomsList>();
  l->SetItems(List.Values());
  return l;
}

// List must be another list, as this one is emptied before List is read. A null List leaves it
// empty and returns false.
bool TMolDataAtomsList::CopyFrom(const TMolDataAtomsList* List, bool DoRemoveZeroAtoms) {
  DeleteAll();
  if (!List) return false;
  SetItems(List->Values());
  if (DoRemoveZeroAtoms) RemoveZeroAtoms();
  return true;
}

bool TMolDataAtomsList::AddAtomNum(int32_t AtomNum) {
  if (HasAtom(AtomNum)) return false;
  Insert(static_cast<uint16_t>(AtomNum));
  return true;
}

bool TMolDataAtomsList::DeleteAtom(int32_t AtomNum) {
  const int32_t i = AtomIndex(AtomNum);
  if (i < 0) return false;
  AtDelete(i);
  return true;
}

int32_t TMolDataAtomsList::AtomIndex(int32_t AtomNum) const {
  // Checked before narrowing: 65537 would otherwise become 1 and find the wrong atom.
  if (AtomNum < 0 || AtomNum > 65535) return -1;
  return IndexOf(static_cast<uint16_t>(AtomNum));
}

// True for an empty Atoms.
bool TMolDataAtomsList::HasAllAtoms(const TDynInt32Array& Atoms) const {
  return std::all_of(Atoms.begin(), Atoms.end(), [&](int32_t a) { return HasAtom(a); });
}

// A null List counts as included, even when a strict subset is asked for. Strictness is judged by
// entry counts alone, which relies on neither list repeating an atom.
bool TMolDataAtomsList::Includes(const TMolDataAtomsList* List, bool CheckStrictSubset) const {
  if (!List) return true;
  if (CheckStrictSubset && List->Count() >= Count()) return false;
  for (uint16_t a : List->Values())
    if (!HasAtom(a)) return false;
  return true;
}

bool TMolDataAtomsList::Intersects(const TMolDataAtomsList* List) const {
  if (!List) return false;
  for (uint16_t a : Values())
    if (List->HasAtom(a)) return true;
  return false;
}

// Order counts: the entries 1 2 and 2 1 are not the same.
bool TMolDataAtomsList::SameEntries(const TMolDataAtomsList& List) const {
  return Values() == List.Values();
}

bool TMolDataAtomsList::RenumAtoms(const TDynInt32Array& Old2New) {
  std::vector<uint16_t> v = Values();
  bool changed = false;
  for (auto& a : v) {
    const int32_t n = RenumberedAtom(a, Old2New);
    changed = changed || n != a;
    a = static_cast<uint16_t>(n);
  }
  // An atom renumbered to 0 is dropped from the list.
  std::erase(v, uint16_t{0});
  // The size is checked as well because an entry that was 0 and stayed 0 does not set changed, yet
  // has just been erased.
  if (changed || static_cast<int32_t>(v.size()) != Count()) {
    SetItems(v);
    return true;
  }
  return false;
}

// An empty list gives an empty text, not "[]".
std::u16string TMolDataAtomsList::GetasString() const {
  if (Count() == 0) return {};
  std::u16string r = u"[";
  bool first = true;
  for (uint16_t a : Values()) {
    if (!first) r += u' ';
    r += IntStr(a);
    first = false;
  }
  return r + u"]";
}

// Either bracket may be missing, and a word that is no number is skipped: "[1 x 3]" gives 1 and 3.
void TMolDataAtomsList::SetasString(std::u16string_view Value) {
  DeleteAll();
  if (WordCount(Value, Blank) == 0) return;
  std::u16string t = TrimStr(Value);
  if (!t.empty() && t.front() == u'[') t.erase(0, 1);
  if (!t.empty() && t.back() == u']') t.pop_back();
  std::vector<uint16_t> v;
  const int32_t n = WordCount(t, Blank);
  for (int32_t i = 1; i <= n; ++i) {
    int32_t x;
    if (TryParseInt(TrimStr(ExtractWord(i, t, Blank)), x)) v.push_back(static_cast<uint16_t>(x));
  }
  SetItems(v);
}

TDynInt32Array TMolDataAtomsList::AsDynArray() const {
  // Taken once, so that both iterators below belong to the same vector.
  std::vector<uint16_t> v = Values();
  return TDynInt32Array(v.begin(), v.end());
}

// ---- TMolDataBrackets ----

std::unique_ptr<TMolDataBrackets> TMolDataBrackets::CreateFromString(std::u16string_view asString) {
  auto b = std::make_unique<TMolDataBrackets>(WordCount(asString, Parens), 10);
  const int32_t n = WordCount(asString, WhiteSpaceDelims);
  for (int32_t i = 1; i <= n; ++i) {
    const std::u16string group = ExtractWord(i, asString, Parens);
    float v[4];
    bool ok = true;
    // Stops at the first word that does not parse, and a bracket is added only when all four did,
    // so v is never used half filled.
    for (int k = 0; k < 4 && ok; ++k) ok = TryParseSingle(ExtractWord(k + 1, group, Blank), v[k]);
    if (ok) b->AddBracket(v[0], v[1], v[2], v[3]);
  }
  return b;
}

std::unique_ptr<TMolDataBrackets> TMolDataBrackets::Load(TBaseStream& S) {
  auto b = std::make_unique<TMolDataBrackets>(0, 10);
  LoadMolDataChunk(S, [&](uint8_t) { b->LoadColl(S); });
  return b;
}

// A null From throws here, whereas CopyFrom returns false for it.
std::unique_ptr<TMolDataBrackets> TMolDataBrackets::Copy(const TMolDataBrackets* From) {
  if (!From) throw EFail(From);
  auto b = std::make_unique<TMolDataBrackets>(2, 2);
  b->CopyFrom(From);
  return b;
}

void TMolDataBrackets::Store(TBaseStream& S) {
  S.StartStore(0);
  // Qualified on purpose: a plain Store would call this method again without end.
  TColl::Store(S);
  S.EndStore();
}

bool TMolDataBrackets::CopyFrom(const TMolDataBrackets* From) {
  FreeAll();
  if (!From) return false;
  // Each bracket is duplicated, so the two collections share none. Empty slots are copied as
  // empty, which keeps the indexes the same.
  for (TMolDataBracket* b : *From) Insert(b ? new TMolDataBracket(*b) : nullptr);
  return true;
}

void TMolDataBrackets::AddBracket(float X1, float Y1, float X2, float Y2) {
  Insert(new TMolDataBracket{X1, Y1, X2, Y2});
}

// Overwrites the bracket in place, so pointers to it stay good. A wrong index or an empty slot is
// ignored.
void TMolDataBrackets::ChangeBracket(int32_t Ind, float NewX1, float NewY1, float NewX2,
                                     float NewY2) {
  if (!ValidIndex(Ind) || !At(Ind)) return;
  *At(Ind) = TMolDataBracket{NewX1, NewY1, NewX2, NewY2};
}

// The four outputs are left untouched when it returns false.
bool TMolDataBrackets::GetBracket(int32_t Ind, float& X1, float& Y1, float& X2, float& Y2) const {
  if (!ValidIndex(Ind) || !ItemList()[Ind]) return false;
  const TMolDataBracket& b = *FromItem(ItemList()[Ind]);
  X1 = b.X1, Y1 = b.Y1, X2 = b.X2, Y2 = b.Y2;
  return true;
}

void TMolDataBrackets::ShiftBrackets(float DX, float DY) {
  for (TMolDataBracket* b : *this)
    if (b) b->X1 += DX, b->X2 += DX, b->Y1 += DY, b->Y2 += DY;
}

void TMolDataBrackets::ScaleBrackets(float aScaleX, float aScaleY, float aDX, float aDY) {
  for (TMolDataBracket* b : *this) {
    if (!b) continue;
    // Shifted first, then scaled: 2 with a shift of 1 and a scale of 3 gives 9, not 7.
    b->X1 = (b->X1 + aDX) * aScaleX, b->X2 = (b->X2 + aDX) * aScaleX;
    b->Y1 = (b->Y1 + aDY) * aScaleY, b->Y2 = (b->Y2 + aDY) * aScaleY;
  }
}

std::u16string TMolDataBrackets::asString() const {
  std::u16string r;
  for (TMolDataBracket* b : *this) {
    if (!b) continue;
    r += u"(" + MolDataFloatText(b->X1) + u" " + MolDataFloatText(b->Y1) + u" " +
         MolDataFloatText(b->X2) + u" " + MolDataFloatText(b->Y2) + u")";
  }
  return r;
}

// The order of the four reads must match the writes in PutItem.
void* TMolDataBrackets::GetItem(TBaseStream& S) {
  auto* b = new TMolDataBracket;
  b->X1 = S.ReadSingle();
  b->Y1 = S.ReadSingle();
  b->X2 = S.ReadSingle();
  b->Y2 = S.ReadSingle();
  return b;
}

void TMolDataBrackets::PutItem(TBaseStream& S, void* Item) {
  // An empty slot is written as a default bracket, so each item has the same four fields; GetItem
  // reads it back as a bracket, not as an empty slot.
  const TMolDataBracket b = Item ? *FromItem(Item) : TMolDataBracket{};
  S.WriteSingle(b.X1);
  S.WriteSingle(b.Y1);
  S.WriteSingle(b.X2);
  S.WriteSingle(b.Y2);
}

bool TMolDataBrackets::IsEqualItem(void* Item1, void* Item2) const {
  if (Item1 == Item2) return true;
  if (!Item1 || !Item2) return false;
  const TMolDataBracket &a = *FromItem(Item1), &b = *FromItem(Item2);
  return MolDataNear(a.X1, b.X1) && MolDataNear(a.Y1, b.Y1) && MolDataNear(a.X2, b.X2) &&
         MolDataNear(a.Y2, b.Y2);
}

// ---- TMolDataBlob ----

std::unique_ptr<TMolDataBlob> TMolDataBlob::Load(TBaseStream& S) {
  auto b = std::make_unique<TMolDataBlob>();
  b->LoadBlob(S);
  return b;
}

void TMolDataBlob::LoadBlob(TBaseStream& S) {
  LoadMolDataChunk(S, [&](uint8_t) { ReadFromStream(S); });
}

std::unique_ptr<TMolDataBlob> TMolDataBlob::Copy(const TMolDataBlob& Blob) {
  auto b = std::make_unique<TMolDataBlob>();
  b->CopyFrom(&Blob);
  return b;
}

void TMolDataBlob::Store(TBaseStream& S) const {
  S.StartStore(0);
  WriteToStream(S);
  S.EndStore();
}

// A null Blob leaves the present bytes alone, unlike CopyFrom of the lists and brackets, which
// empties them.
bool TMolDataBlob::CopyFrom(const TMolDataBlob* Blob) {
  if (!Blob) return false;
  SetItems(Blob->Values());
  return true;
}

// A negative Pos reads from where the stream stands, and a negative Len takes all that remains: at
// 40 of 100 bytes, 60. A stream already in error returns false and leaves the old bytes in place.
bool TMolDataBlob::FillFromStream(TBaseStream* S, int64_t Len, int64_t Pos) {
  if (!S) {
    DeleteAll();
    return false;
  }
  if (Pos >= 0) S->Seek(Pos);
  if (Len < 0) Len = S->GetSize() - S->GetPos();
  if (S->Valid()) {
    // Never more than the stream holds: a wrong length must not allocate or overrun.
    if (Len > INT32_MAX || !MolDataCanRead(*S, Len)) {
      DeleteAll();
      // A Len above INT32_MAX skips MolDataCanRead and so has raised no error yet; it is raised
      // here.
      if (S->Valid()) S->Error(EsReadBeyondEnd, INT32_MAX);
      return false;
    }
    DeleteAll();
    SetCount(static_cast<int32_t>(Len));
    if (Len > 0) S->Read(GetMemory(), static_cast<int32_t>(Len));
  }
  // Asked again after the read, as that can fail too.
  return S->Valid();
}

bool TMolDataBlob::FillStream(TBaseStream* S, int64_t Pos) const {
  if (!S) return false;
  if (Pos >= 0) S->Seek(Pos);
  if (Count() > 0) S->Write(GetMemory(), Count());
  return S->Valid();
}

// The counts are compared first, so memcmp never runs past the shorter blob. A null Blob differs
// even from an empty one.
bool TMolDataBlob::IsEqual(const TMolDataBlob* Blob) const {
  if (!Blob) return false;
  return Count() == Blob->Count() &&
         (Count() == 0 || std::memcmp(GetMemory(), Blob->GetMemory(), Count()) == 0);
}
