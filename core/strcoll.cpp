/*
 * Implements collections of strings and 32-bit numbers over the untyped item lists of TColl, with
 * their text forms, searches and stream formats. A string item is a pointer to a heap cell owned
 * by the collection, and a null pointer stands for an empty text, so readers go through TextOf
 * instead of dereferencing items. New texts enter mostly through PutCell, which settles who owns
 * the cell. When storing, AddStoreFlags decides on the Unicode extension, StoreExtra writes it
 * under that flag, and LoadExtra reads it back over the items already loaded.
 */
#include "core/strcoll.h"

#include <algorithm>
#include <memory>

#include "core/basestream.h"
#include "core/bufstreams.h"
#include "core/zyxstr.h"
#include "platform/codepage.h"

namespace {

using PStr = std::u16string*;

// The text of an empty cell: a static of the module, so that it outlives the shut-down, which
// may read collections.
const std::u16string EmptyCellText;

// Returns a reference into the cell, so a caller that frees the item must copy the text first.
const std::u16string& TextOf(void* Item) { return Item ? *static_cast<PStr>(Item) : EmptyCellText; }

void* CopyCell(void* Item) { return Item ? NewStrPtr(TextOf(Item)) : nullptr; }

char16_t DefaultedDelimiter(char16_t& Field) {
  // Writes the comma back into the field, so a delimiter that was never set is fixed by its first
  // use.
  if (Field == 0) Field = u',';
  return Field;
}

// The first text, then for every further one the delimiter, a blank and the text.
std::u16string CommaTextOf(const TColl& Coll, char16_t Delimiter) {
  std::u16string out;
  // Null cells keep their place in the output: "a", null, "b" gives "a, , b".
  for (int32_t i = 0; i < Coll.Count(); ++i) {
    if (i > 0) {
      out += Delimiter;
      out += u' ';
    }
    out += TextOf(Coll.ItemList()[i]);
  }
  return out;
}

// Every word between delimiters, trimmed of characters below 33; empty fields give none.
template <class F>
void ForEachCommaWord(std::u16string_view Value, char16_t Delimiter, F&& Add) {
  TCharSet delims;
  delims.Include(Delimiter);
  int32_t n = WordCount(Value, delims);
  for (int32_t i = 1; i <= n; ++i) Add(TrimStr(ExtractWord(i, Value, delims)));
}

std::u16string JoinTexts(int32_t Count, std::u16string_view ConcatStr,
                         const std::function<void(int32_t, std::u16string&)>& GetStr) {
  // Returns before Count - 1 is turned into an unsigned size, where a Count of 0 would become a
  // huge length.
  if (Count <= 0) return {};
  // A lone carriage return as separator is widened to CR LF; other separators are used as given.
  std::u16string_view sep = ConcatStr == u"\r" ? std::u16string_view(u"\r\n") : ConcatStr;
  std::vector<std::u16string> texts(static_cast<size_t>(Count));
  // The texts are fetched once and measured, so that the result is allocated in one go: three
  // texts of 2 characters with a separator of 2 reserve 2 * 2 + 6 = 10.
  size_t len = sep.size() * static_cast<size_t>(Count - 1);
  for (int32_t i = 0; i < Count; ++i) {
    GetStr(i, texts[i]);
    len += texts[i].size();
  }
  std::u16string out;
  out.reserve(len);
  for (int32_t i = 0; i < Count; ++i) {
    if (i > 0) out += sep;
    out += texts[i];
  }
  return out;
}

bool EqualLettersFolded(std::u16string_view A, std::u16string_view B) {
  if (A.size() != B.size()) return false;
  // Only a..z are folded; accented and other letters must match exactly.
  auto fold = [](char16_t c) -> char16_t { return c >= u'a' && c <= u'z' ? c - 32 : c; };
  for (size_t i = 0; i < A.size(); ++i)
    if (fold(A[i]) != fold(B[i])) return false;
  return true;
}

bool SameTextsInOrder(const TColl& A, const TColl& B) {
  if (A.Count() != B.Count()) return false;
  for (int32_t i = 0; i < A.Count(); ++i)
    if (TextOf(A.ItemList()[i]) != TextOf(B.ItemList()[i])) return false;
  return true;
}

bool AnyNonAscii(const TColl& Coll) {
  for (int32_t i = 0; i < Coll.Count(); ++i)
    if (HasNonAsciiChars(TextOf(Coll.ItemList()[i]))) return true;
  return false;
}

std::u16string* ReadCell(std::u16string Text) {
  // Keeps to the form of empty cells: no allocation, just null.
  return Text.empty() ? nullptr : new std::u16string(std::move(Text));
}

// The extension chunk: n, then (index, exact text) for every text with a character above
// 127, in index order.
void WriteUnicodeExt(TBaseStream& S, const TColl& Coll) {
  TDynStringArray texts;
  texts.reserve(static_cast<size_t>(Coll.Count()));
  // Empty cells are passed on too, since a text's position in the array must be its index in the
  // collection.
  for (int32_t i = 0; i < Coll.Count(); ++i) texts.push_back(TextOf(Coll.ItemList()[i]));
  S.WriteUnicodeSymbolsOnArray(texts);
}

// Each record replaces the text at its index; an index outside the collection is damage.
void ReadUnicodeExt(TBaseStream& S, TColl& Coll) {
  // Paired with EndLoad on the normal way out and before the error below.
  S.StartLoad();
  int32_t n = S.ReadInt32();
  // The count comes from the stream, so validity is tested in each round; otherwise a truncated
  // stream would keep the loop running for the full n.
  for (int32_t i = 0; i < n && S.Valid(); ++i) {
    int32_t index = S.ReadInt32();
    if (!S.Valid()) break;
    if (!Coll.ValidIndex(index)) {
      S.EndLoad(); // the caller finds the stream after the chunk, as other loaders leave it
      S.Error(EsCannotLoadColl, index);
      throw EBaseStream(&S, EsCannotLoadColl, index);
    }
    std::u16string text = S.ReadStringW();
    // A text whose read failed is not stored; the old item stays. The new cell passes to the
    // collection.
    if (S.Valid()) Coll.AtReplace(index, ReadCell(std::move(text)));
  }
  S.EndLoad();
}

// Stores a new cell with S at Index (inserted or replacing); the cell is freed when the
// collection did not take it (a bad index without exceptions).
void PutCell(TColl& Coll, int32_t Index, std::u16string_view S, bool Replace) {
  // The unique_ptr frees the cell if the insertion or replacement throws.
  std::unique_ptr<std::u16string> p(NewStrPtr(S));
  if (Replace)
    Coll.AtReplace(Index, p.get());
  else
    Coll.AtInsert(Index, p.get());
  // Ownership is given up only when the slot at Index really holds this pointer. A null cell has
  // nothing to free, so it needs no such proof.
  if (!p || (Coll.ValidIndex(Index) && Coll.ItemList()[Index] == p.get())) p.release();
}

} // namespace

// ---- TStringColl ----

void* TStringColl::CopyItem(void* Item) { return CopyCell(Item); }

bool TStringColl::Assign(TColl* Source, const TCollCopyItemFunc& AGetItemCopy) {
  bool r = TCollOf::Assign(Source, AGetItemCopy);
  // The delimiter is copied only from another TStringColl; for other sources, or null, the cast
  // gives null and the own delimiter stays.
  if (auto* s = dynamic_cast<TStringColl*>(Source)) FTextDelimiter = s->FTextDelimiter;
  return r;
}

// Takes over P in both cases: it is inserted where Search puts it, or disposed of when its key
// exists and duplicates are not allowed. The caller must not use P afterwards.
void TStringColl::Add(std::u16string* P) {
  int32_t index;
  if (!Search(KeyOf(P), index) || Duplicates())
    TColl::AtInsert(index, P);
  else
    DisposeStrPtr(P);
}

std::u16string TStringColl::StrAt(int32_t Index) { return TextOf(TColl::At(Index)); }

void TStringColl::SetStrAt(int32_t Index, std::u16string_view S) {
  // An Index equal to Count() appends; any other index replaces.
  PutCell(*this, Index, S, Index != Count());
}

std::u16string TStringColl::PopStr() {
  void* item = TColl::Pop();
  // The text is copied before FreeItem, because TextOf refers into the cell about to be freed.
  std::u16string s = TextOf(item);
  FreeItem(item);
  return s;
}

void TStringColl::Append(TColl* AColl) {
  if (!AColl) return;
  // Makes room for all additions at once, and the maximum keeps a larger existing limit from
  // shrinking.
  SetLimit(std::max(Limit(), Count() + AColl->Count()));
  // Inserts copies, so AColl keeps its own cells.
  for (int32_t i = 0; i < AColl->Count(); ++i) InsertOrFree(CopyItem(AColl->ItemList()[i]));
}

bool TStringColl::IsEqual(TStringColl* Value) { return Value && SameTextsInOrder(*this, *Value); }

std::u16string TStringColl::AsCommaText() { return CommaTextOf(*this, TextDelimiter()); }

void TStringColl::SetAsCommaText(std::u16string_view Value) {
  // Clears before Value is read, so Value must not be a view of a text held by this collection.
  FreeAll();
  ForEachCommaWord(Value, TextDelimiter(), [this](const std::u16string& W) { Add(W); });
}

char16_t TStringColl::TextDelimiter() { return DefaultedDelimiter(FTextDelimiter); }

void* TStringColl::GetItem(TBaseStream& S) {
  // Must take the same branch as PutItem did when writing, as the short and the long string form
  // differ in the stream.
  std::string a = StoreOldFormat() ? S.ReadShortStringA() : S.ReadStringA();
  return ReadCell(plat::AnsiToWide(a));
}

void TStringColl::PutItem(TBaseStream& S, void* Item) {
  // Characters outside the system code page are lost in this conversion; the Unicode extension
  // carries the exact texts and puts them back after loading.
  std::string a = plat::WideToAnsi(TextOf(Item));
  if (StoreOldFormat())
    S.WriteShortStringA(a);
  else
    S.WriteStringA(a);
}

bool TStringColl::WithUnicode() const { return KeepsItemFormat() && AnyNonAscii(*this); }

void TStringColl::AddStoreFlags(uint8_t& Flags) {
  // The flag is the only sign of the chunk in the stream: StoreExtra writes it and LoadExtra looks
  // for it by this bit.
  if (WithUnicode()) Flags |= StoreFlagUnicodeExt;
}

void TStringColl::StoreExtra(TBaseStream& S, uint8_t Flags) {
  if (Flags & StoreFlagUnicodeExt) WriteUnicodeExt(S, *this);
}

void TStringColl::LoadExtra(TBaseStream& S, uint8_t Flags) {
  // The chunk puts in std::u16string cells, so it is read only while the items keep that format.
  if ((Flags & StoreFlagUnicodeExt) && KeepsItemFormat()) ReadUnicodeExt(S, *this);
}

void TStringColl::Store(TBaseStream& S) {
  SetExtendedGetPut(false);
  // The old form's one length byte would cut a longer text.
  bool longText = false;
  for (int32_t i = 0; i < Count() && !longText; ++i)
    longText = plat::WideToAnsi(TextOf(ItemList()[i])).size() > 255;
  // Either reason is enough by itself: a text with characters above 127, or one too long for a
  // length byte.
  StoreExt(S, true, WithUnicode() || longText);
}

// ---- TStrColl ----

void* TStrColl::CopyItem(void* Item) { return CopyCell(Item); }

void TStrColl::AtInsert(int32_t Index, std::u16string_view S) { PutCell(*this, Index, S, false); }

void TStrColl::AtReplace(int32_t Index, std::u16string_view S) { PutCell(*this, Index, S, true); }

std::u16string TStrColl::At(int32_t Index) { return TextOf(TColl::At(Index)); }

std::u16string TStrColl::GetItemSafe(int32_t Index) const {
  void* item;
  // The item is read only when TryAt accepted the index; a bad index gives an empty text and no
  // error.
  return TryAt(Index, item) ? TextOf(item) : std::u16string();
}

std::u16string TStrColl::PopStr() {
  void* item = TColl::Pop();
  std::u16string s = TextOf(item);
  FreeItem(item);
  return s;
}

// Linear search for the first match, -1 when there is none. An empty S finds a null cell, and
// IgnoreCase covers a..z only.
int32_t TStrColl::SearchStringIndex(std::u16string_view S, bool IgnoreCase) const {
  for (int32_t i = 0; i < Count(); ++i) {
    const std::u16string& t = TextOf(ItemList()[i]);
    if (IgnoreCase ? EqualLettersFolded(t, S) : t == S) return i;
  }
  return -1;
}

void TStrColl::DeleteString(std::u16string_view S) {
  int32_t i = SearchStringIndex(S, false);
  // Removes the first occurrence only; later equal texts stay.
  if (i >= 0) AtFree(i);
}

void TStrColl::Remove(TStrColl* AColl, bool IgnoreCase) {
  if (!AColl) return;
  for (int32_t k = 0; k < AColl->Count(); ++k) {
    // Each text of AColl takes away at most one match: removing "a" from "a", "a", "b" leaves "a",
    // "b".
    int32_t i = SearchStringIndex(TextOf(AColl->ItemList()[k]), IgnoreCase);
    if (i >= 0) AtFree(i);
  }
}

bool TStrColl::HasSameItems(TStrColl* AValue) const {
  if (!AValue || AValue->Count() != Count()) return false;
  for (int32_t i = 0; i < Count(); ++i)
    if (!AValue->HasString(TextOf(ItemList()[i]))) return false;
  return true;
}

bool TStrColl::IsEqual(TStrColl* Value) const { return Value && SameTextsInOrder(*this, *Value); }

TDynStringArray TStrColl::GetAsArray() const {
  TDynStringArray a;
  a.reserve(static_cast<size_t>(Count()));
  for (int32_t i = 0; i < Count(); ++i) a.push_back(TextOf(ItemList()[i]));
  return a;
}

void TStrColl::Append(TStrColl* AColl) {
  if (!AColl) return;
  SetLimit(std::max(Limit(), Count() + AColl->Count()));
  // AColl may be this very collection: take the count once.
  for (int32_t i = 0, n = AColl->Count(); i < n; ++i) PushStr(TextOf(AColl->ItemList()[i]));
}

void TStrColl::Append(std::initializer_list<std::u16string_view> Values) {
  // Reserves for the whole list before the first PushStr; the limit never gets smaller here.
  SetLimit(std::max(Limit(), Count() + static_cast<int32_t>(Values.size())));
  for (auto v : Values) PushStr(v);
}

void TStrColl::Append(std::span<const std::u16string> Values) {
  SetLimit(std::max(Limit(), Count() + static_cast<int32_t>(Values.size())));
  for (const auto& v : Values) PushStr(v);
}

std::u16string TStrColl::GetTextStr(std::u16string_view ConcatStr) const {
  // The temporary iterator supplies count and texts; the joining itself is done in JoinTexts, with
  // its rule for a lone carriage return.
  return TStrCollIterator(this).GetTextStr(ConcatStr);
}

std::u16string TStrColl::AsCommaText() { return CommaTextOf(*this, TextDelimiter()); }

void TStrColl::SetAsCommaText(std::u16string_view Value) {
  // The old items go first, so Value must not refer to one of them.
  FreeAll();
  ForEachCommaWord(Value, TextDelimiter(), [this](const std::u16string& W) { Insert(W); });
}

char16_t TStrColl::TextDelimiter() { return DefaultedDelimiter(FTextDelimiter); }

bool TStrColl::WithUnicode() const { return KeepsItemFormat() && AnyNonAscii(*this); }

void* TStrColl::GetItem(TBaseStream& S) { return ReadCell(S.ReadString()); }
void TStrColl::PutItem(TBaseStream& S, void* Item) { S.WriteString(TextOf(Item)); }

void TStrColl::AddStoreFlags(uint8_t& Flags) {
  if (WithUnicode()) Flags |= StoreFlagUnicodeExt;
}

void TStrColl::StoreExtra(TBaseStream& S, uint8_t Flags) {
  if (Flags & StoreFlagUnicodeExt) WriteUnicodeSymbols(S);
}

void TStrColl::LoadExtra(TBaseStream& S, uint8_t Flags) {
  // Tests the item format besides the flag, because the records replace items by string cells.
  if ((Flags & StoreFlagUnicodeExt) && KeepsItemFormat()) ReadUnicodeSymbols(S);
}

void TStrColl::WriteUnicodeSymbols(TBaseStream& S) { WriteUnicodeExt(S, *this); }
void TStrColl::ReadUnicodeSymbols(TBaseStream& S) { ReadUnicodeExt(S, *this); }

void TStrColl::Store(TBaseStream& S) {
  SetExtendedGetPut(false);
  // Unlike TStringColl there is no scan for long texts, as PutItem here has no short form with a
  // length byte.
  StoreColl(S, WithUnicode());
}

bool TStrColl::LoadTextStream(TBaseStream* Strm, const TCharSet& IgnoreLinesFirstChars) {
  if (!Strm) return false;
  // Lines are added after the present items; nothing is cleared first.
  while (Strm->Valid() && !Strm->EOf()) {
    std::u16string line = Strm->ReadTextString();
    // A line whose read failed is dropped, but the lines before it stay in the collection although
    // the result is false.
    if (!Strm->Valid()) break;
    // The test for an empty line must come first, as line[0] would not exist; empty lines are
    // therefore kept.
    if (!line.empty() && IgnoreLinesFirstChars.Contains(line[0])) continue;
    PushStr(line);
  }
  return Strm->Valid();
}

bool TStrColl::LoadTextFile(const std::u16string& FileName, const TCharSet& IgnoreLinesFirstChars) {
  TBufStream s(FileName, 2, 32768);
  // A file that cannot be opened leaves the collection unchanged.
  if (!s.Valid()) return false;
  return LoadTextStream(&s, IgnoreLinesFirstChars);
}

bool TStrColl::WriteTextStream(TBaseStream* Strm) {
  if (!Strm || !Strm->Valid()) return false;
  for (int32_t i = 0; i < Count(); ++i) Strm->WriteTextString(TextOf(ItemList()[i]));
  return Strm->Valid();
}

bool TStrColl::WriteTextFile(const std::u16string& FileName) {
  TBufStream s(FileName, 1, 32768);
  bool ok = WriteTextStream(&s);
  // What is still buffered must reach the file too.
  if (ok) s.Flush();
  // Asked again after the flush, since a write error may show only when the buffer is written out.
  return ok && s.Valid();
}

// ---- TSortedStrColl ----

void* TSortedStrColl::CopyItem(void* Item) { return CopyCell(Item); }

int32_t TSortedStrColl::Compare(void* Key1, void* Key2) const {
  // A comparison set from outside replaces the built-in order completely and gets the raw items,
  // null for empty texts included.
  if (OnCompare()) return OnCompare()(Key1, Key2);
  const std::u16string& a = TextOf(Key1);
  const std::u16string& b = TextOf(Key2);
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return int32_t(a[i]) - int32_t(b[i]);
  // With equal fronts the shorter text comes first: "ab" against "abc" gives 2 - 3 = -1.
  return static_cast<int32_t>(a.size()) - static_cast<int32_t>(b.size());
}

bool TSortedStrColl::Search(std::u16string_view Key, int32_t& Index) const {
  std::u16string k(Key);
  // The key is passed in the form of an item: a pointer to a string, or null for an empty text, so
  // that Compare sees both sides alike. The local copy has to live until the search returns.
  return TSortedColl::Search(k.empty() ? nullptr : &k, Index);
}

bool TSortedStrColl::SearchFirst(std::u16string_view Key, int32_t& Index) const {
  std::u16string k(Key);
  return TSortedColl::SearchFirst(k.empty() ? nullptr : &k, Index);
}

bool TSortedStrColl::SearchLast(std::u16string_view Key, int32_t& Index) const {
  std::u16string k(Key);
  return TSortedColl::SearchLast(k.empty() ? nullptr : &k, Index);
}

void TSortedStrColl::Insert(std::u16string_view S) {
  int32_t index;
  // Search also sets the index when it finds nothing; that is the place where S keeps the order. A
  // text already present is ignored unless duplicates are allowed.
  if (!Search(S, index) || Duplicates()) AtInsert(index, S);
}

// Does not check the order: Index should come from Search, or later searches may miss items.
void TSortedStrColl::AtInsert(int32_t Index, std::u16string_view S) {
  PutCell(*this, Index, S, false);
}

void TSortedStrColl::AtReplace(int32_t Index, std::u16string_view S) {
  // The cell stays at Index whatever S is, so the caller must see that the new text still fits
  // between its neighbours.
  PutCell(*this, Index, S, true);
}

void* TSortedStrColl::GetItem(TBaseStream& S) { return ReadCell(S.ReadString()); }
void TSortedStrColl::PutItem(TBaseStream& S, void* Item) { S.WriteString(TextOf(Item)); }

std::u16string TSortedStrColl::At(int32_t Index) { return TextOf(TColl::At(Index)); }

void TSortedStrColl::Append(TSortedStrColl* AColl) {
  if (!AColl) return;
  SetLimit(std::max(Limit(), Count() + AColl->Count()));
  // Goes through Insert, so each text finds its own place and the rule for duplicates applies.
  for (int32_t i = 0, n = AColl->Count(); i < n; ++i) Insert(TextOf(AColl->ItemList()[i]));
}

std::u16string TSortedStrColl::GetTextStr(std::u16string_view AConcatStr) const {
  return TSortedStrCollIterator(this).GetTextStr(AConcatStr);
}

// ---- TInt32Coll ----

void* TInt32Coll::GetItem(TBaseStream& S) { return ToItem(S.ReadInt32()); }
void TInt32Coll::PutItem(TBaseStream& S, void* Item) { S.WriteInt32(FromItem(Item)); }

int32_t TInt32Coll::SearchIndex(int32_t S) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (FromItem(ItemList()[i]) == S) return i;
  return -1;
}

bool TInt32Coll::GetAllItems(std::span<int32_t> Items) const {
  // Refuses a span that is too small before writing anything; in a larger one the places after
  // Count() stay untouched.
  if (Items.size() < static_cast<size_t>(Count())) return false;
  for (int32_t i = 0; i < Count(); ++i) Items[i] = FromItem(ItemList()[i]);
  return true;
}

void TInt32Coll::PutAllItems(std::span<const int32_t> Items) {
  FreeAll();
  // Sets the room for all numbers once, after the old items are gone.
  SetLimit(static_cast<int32_t>(Items.size()));
  for (int32_t v : Items) Insert(v);
}

// ---- Iterators ----

std::u16string TStrIterator::GetTextStr(std::u16string_view ConcatStr) const {
  // GetStr is supplied by the derived iterator, so this joining serves the plain and the sorted
  // collection alike.
  return JoinTexts(Count(), ConcatStr, [this](int32_t I, std::u16string& S) { GetStr(I, S); });
}

std::u16string TStrIterator::TextAt(int32_t Index) const {
  void* item;
  // Without a collection, or with an index TryAt refuses, the text is empty; item is not read in
  // that case.
  return fColl && fColl->TryAt(Index, item) ? TextOf(item) : std::u16string();
}

void TStrCollIterator::GetStr(int32_t Index, std::u16string& S) const { S = TextAt(Index); }

void TSortedStrCollIterator::GetStr(int32_t Index, std::u16string& S) const { S = TextAt(Index); }
