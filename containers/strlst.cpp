/*
 * Implements a vector of untyped pointers and, on top of it, a list of strings. TPointerVector
 * moves and compares bare addresses and leaves what they point to alone, while TStrLst keeps each
 * text in a heap string owned by its cell. The string list therefore frees a text before its cell
 * is dropped or overwritten, and duplicates texts when it copies. Generic code such as GetSpectrum
 * works on both through untyped access, where the argument is the address of a cell, not the
 * pointer in it. Comma-separated text is parsed into a vector first and then stored through
 * SetItems.
 */
#include "containers/strlst.h"

#include <iostream>
#include <ostream>

#include "containers/casefold.h"
#include "platform/unicode.h"

// ---- TPointerVector ----

void TPointerVector::Assign(const TVector& Source) {
  if (!dynamic_cast<const TPointerVector*>(&Source)) Error(IDS_VEC_ASSIGN_ERROR);
  TVector::Assign(Source);
}

int32_t TPointerVector::Compare(int32_t I, const void* V) const {
  uintptr_t b;
  // V is the address of a cell, so the pointer is read out of it; memcpy does this without
  // demanding alignment.
  std::memcpy(&b, V, sizeof b);
  return Order(Raw()[I], b);
}

void TPointerVector::Exchange(int32_t I, int32_t J) { std::swap(Ptrs()[I], Ptrs()[J]); }

void TPointerVector::PutUntyped(int32_t I, const void* V) {
  CheckIndex(I);
  std::memcpy(&Ptrs()[I], V, sizeof(void*));
}

std::unique_ptr<TPointerVector> TPointerVector::CreateCompatibleVector() const {
  return std::make_unique<TPointerVector>();
}

void TPointerVector::SetToDefault() { ClearRange(0, FLimit); }

void TPointerVector::ConcatenateWith(const TPointerVector& V) {
  // Both counts are taken before the resize and V.Ptrs() after it, so a vector can be appended to
  // itself: with 3 items, cells 0 to 2 are copied to 3 to 5.
  const int32_t n = FCount, m = V.FCount;
  SetCount(n + m);
  std::memcpy(Ptrs() + n, V.Ptrs(), static_cast<size_t>(m) * sizeof(void*));
}

void* TPointerVector::GetAt(int32_t I) const {
  CheckIndex(I);
  return Ptrs()[I];
}

void TPointerVector::PutAt(int32_t I, void* Value) {
  CheckIndex(I);
  Ptrs()[I] = Value;
}

void TPointerVector::AtInsert(int32_t I, void* Value) {
  InsertGap(I);
  Ptrs()[I] = Value;
}

int32_t TPointerVector::Insert(void* Value) {
  AtInsert(FCount, Value);
  return FCount - 1;
}

// NewIndex is the final position: moving 0 to 2 in a, b, c, d gives b, c, a, d.
void TPointerVector::Move(int32_t CurIndex, int32_t NewIndex) {
  if (CurIndex == NewIndex) return;
  void* p = GetAt(CurIndex);
  // Checked before the removal, so a bad target leaves the vector unchanged.
  CheckIndex(NewIndex);
  // The class is named to bypass an overriding AtDelete, which could free the item that is about
  // to be reinserted.
  TPointerVector::AtDelete(CurIndex);
  AtInsert(NewIndex, p);
}

int32_t TPointerVector::IndexFrom(int32_t I, void* Value) const {
  return RawIndexFrom(I, reinterpret_cast<uintptr_t>(Value));
}

int32_t TPointerVector::LastIndexFrom(int32_t I, void* Value) const {
  return RawLastIndexFrom(I, reinterpret_cast<uintptr_t>(Value));
}

int32_t TPointerVector::NumberOfValues(void* Value) const {
  return RawCount(reinterpret_cast<uintptr_t>(Value));
}

// The range must already be sorted by address, the order that Compare uses. A miss gives -1.
int32_t TPointerVector::SearchInSortedRange(void* Value, int32_t L, int32_t H) const {
  const uintptr_t v = reinterpret_cast<uintptr_t>(Value);
  int32_t i;
  return BinarySearchAny(
             L, H, [&](int32_t m) { return Order(Raw()[m], v); }, i)
             ? i
             : -1;
}

void* TPointerVector::Last() const {
  if (FCount == 0) Error(IDS_VEC_WRONG_SIZE, {0});
  return Ptrs()[FCount - 1];
}

void* TPointerVector::Pop() {
  void* p = Last();
  SetCount(FCount - 1);
  return p;
}

void TPointerVector::QuickSortBy(int32_t L, int32_t R, const TCompareFunc& F,
                                 TSortableVector* AVector) {
  // The array address is held for the whole sort, so F must not resize this vector.
  void** a = Ptrs();
  HoareSort(
      L, R, [a](int32_t i) { return a[i]; }, [&](int32_t i, void* p) { return F(a[i], p); },
      [&](int32_t i, int32_t j) {
        std::swap(a[i], a[j]);
        // The companion vector repeats each swap and so stays in step; it needs an item at every
        // index being sorted.
        if (AVector) AVector->Exchange(i, j);
      },
      [&](int32_t l, int32_t r) { QuickSortBy(l, r, F, AVector); });
}

void TPointerVector::SortByWith(const TCompareFunc& CompareFunc, TSortableVector* AVector) {
  if (FCount > 1) QuickSortBy(0, FCount - 1, CompareFunc, AVector);
}

// A bottom-up merge sort: runs of width 1, 2, 4 and so on are merged back and forth between the
// vector and a buffer of equal size.
void TPointerVector::ConservativeSortBy(const TCompareFunc& CompareFunc) {
  const int32_t n = FCount;
  if (n < 2) return;
  std::vector<void*> other(Ptrs(), Ptrs() + n);
  void** src = Ptrs();
  void** dst = other.data();
  for (int32_t w = 1; w < n; w *= 2) {
    for (int32_t i = 0; i < n; i += 2 * w) {
      // Both ends are capped at n. With n = 5, w = 2 and i = 4 the right run is empty and the
      // single left item is just copied across.
      int32_t l = i, lEnd = std::min(i + w, n), r = lEnd, rEnd = std::min(i + 2 * w, n), o = i;
      while (l < lEnd || r < rEnd) {
        // Equal items keep their order: the right head goes first only when it is smaller.
        if (r < rEnd && (l >= lEnd || CompareFunc(src[l], src[r]) > 0))
          dst[o++] = src[r++];
        else
          dst[o++] = src[l++];
      }
    }
    std::swap(src, dst);
  }
  // An odd number of passes ends in the buffer. Five items take three passes (w = 1, 2, 4) and are
  // copied back; three items take two and are already in place.
  if (src != Ptrs()) std::memcpy(Ptrs(), src, static_cast<size_t>(n) * sizeof(void*));
}

// Lists the distinct values in sorted order, with their frequencies if asked: b, a, b gives a, b
// and 1, 2. SpectrumValue must be a different vector, since it is emptied before this one is read.
void TPointerVector::GetSpectrum(TPointerVector& SpectrumValue, TInt32Vector* SpectrumCount) const {
  SpectrumValue.SetCount(0);
  if (SpectrumCount) SpectrumCount->SetCount(0);
  if (Count() == 0) return;
  // Sorting a copy of the same kind brings equal items together and leaves this vector's order
  // alone.
  std::unique_ptr<TPointerVector> sorted = CreateCompatibleVector();
  sorted->Assign(*this);
  sorted->Sort();
  alignas(16) uint8_t group[sizeof(void*)];
  for (int32_t i = 0; i < sorted->Count(); ++i) {
    // group holds the cell that opened the current run. It stays usable because sorted is not
    // changed during the loop.
    if (i == 0 || sorted->Compare(i, group) != 0) {
      sorted->GetUntyped(i, group);
      int32_t k = SpectrumValue.Count();
      SpectrumValue.SetCount(k + 1);
      SpectrumValue.PutUntyped(k, group);
      if (SpectrumCount) SpectrumCount->Insert(1);
    } else if (SpectrumCount) {
      SpectrumCount->IncItem(SpectrumCount->Count() - 1, 1);
    }
  }
}

// ---- TStrLst ----

TStrLst::~TStrLst() {
  // The texts must go while the cell array still exists, before the base destructors run.
  for (int32_t i = 0; i < FCount; ++i) FreeCell(i);
}

void TStrLst::FreeCell(int32_t I) {
  DisposeStrPtr(static_cast<std::u16string*>(Ptrs()[I]));
  // Cleared so that the destructor or a later SetCount does not free the same text again.
  Ptrs()[I] = nullptr;
}

void TStrLst::SetCount(int32_t V) {
  if (V < 0) Error(IDS_VEC_WRONG_SIZE, {V});
  // Shrinking from 5 to 3 frees cells 3 and 4 while they are still counted; growing skips the
  // loop. The negative check comes first, or the loop would start below cell 0.
  for (int32_t i = V; i < FCount; ++i) FreeCell(i);
  TPointerVector::SetCount(V);
}

void TStrLst::Assign(const TVector& Source) {
  auto* src = dynamic_cast<const TStrLst*>(&Source);
  if (!src) Error(IDS_VEC_ASSIGN_ERROR);
  // Without this exit, emptying the list would destroy the very texts to be copied.
  if (src == this) return;
  SetCount(0);
  SetCount(src->FCount);
  for (int32_t i = 0; i < FCount; ++i) Ptrs()[i] = NewStrPtr(src->TextAt(i));
}

// SourceTo is inclusive. The target range may run past the end, which grows the list: with 3
// items, writing 2 at index 2 makes 4.
void TStrLst::CopyRange(int32_t FromIndex, const TVector& Source, int32_t SourceFrom,
                        int32_t SourceTo) {
  auto* src = dynamic_cast<const TStrLst*>(&Source);
  if (!src) Error(IDS_VEC_ASSIGN_ERROR);
  if (SourceTo < SourceFrom) return;
  const int32_t n = SourceTo - SourceFrom + 1;
  src->CheckRange(SourceFrom, n, src->FCount);
  CheckRange(FromIndex, 0, FCount);
  // The texts are copied out first, as Source may be this list with overlapping ranges.
  std::vector<std::u16string> part;
  for (int32_t k = 0; k < n; ++k) part.emplace_back(src->TextAt(SourceFrom + k));
  if (FCount < FromIndex + n) SetCount(FromIndex + n);
  for (int32_t k = 0; k < n; ++k) PutAt(FromIndex + k, part[k]);
}

// Overwrites the target cells and empties the vacated ones; the count stays the same. Moving 3
// items from 0 to 1 in a, b, c, d, e gives an empty text, a, b, c, e.
void TStrLst::MoveRange(int32_t FromIndex, int32_t ToIndex, int32_t ACount) {
  if (ACount <= 0 || FromIndex == ToIndex) return;
  CheckRange(FromIndex, ACount, FCount);
  CheckRange(ToIndex, ACount, FCount);
  std::vector<std::u16string> t = Texts();
  std::vector<std::u16string> run(t.begin() + FromIndex, t.begin() + FromIndex + ACount);
  std::copy(run.begin(), run.end(), t.begin() + ToIndex);
  // Only cells outside the target range are emptied. Moving 3 items from 2 to 0 has n = 2 and
  // start = 3, so cells 3 and 4 are cleared and cell 2 keeps its new text.
  const int32_t n = std::min(std::abs(FromIndex - ToIndex), ACount);
  const int32_t start = FromIndex < ToIndex ? FromIndex : FromIndex + ACount - n;
  std::fill_n(t.begin() + start, n, std::u16string());
  SetItems(t);
}

bool TStrLst::EqualTo(const TVector& V) const {
  auto* o = dynamic_cast<const TStrLst*>(&V);
  if (!o) Error(IDS_VEC_INCOMPATIBLE_CLASSES);
  if (o->FCount != FCount) return false;
  for (int32_t i = 0; i < FCount; ++i)
    if (CompareStrings(TextAt(i), o->TextAt(i)) != 0) return false;
  return true;
}

void TStrLst::AtDelete(int32_t I) {
  CheckIndex(I);
  // Freed before the base closes the gap, since the pointer to the text is lost after that.
  FreeCell(I);
  TPointerVector::AtDelete(I);
}

void TStrLst::DeleteRange(int32_t I, int32_t ACount) {
  if (ACount <= 0) return;
  // The whole range is checked before the first text is freed, so a bad range changes nothing.
  CheckRange(I, ACount, FCount);
  for (int32_t k = I; k < I + ACount; ++k) FreeCell(k);
  TPointerVector::DeleteRange(I, ACount);
}

int32_t TStrLst::Compare(int32_t I, const void* V) const {
  const void* cell;
  std::memcpy(&cell, V, sizeof cell);
  return CompareStrings(TextAt(I), CellText(cell));
}

void TStrLst::PutUntyped(int32_t I, const void* V) {
  const void* cell;
  std::memcpy(&cell, V, sizeof cell);
  PutAt(I, std::u16string(CellText(cell))); // copied first: the cell may be item I's own
}

std::unique_ptr<TPointerVector> TStrLst::CreateCompatibleVector() const {
  return std::make_unique<TStrLst>();
}

// The count is kept; each counted cell becomes null.
void TStrLst::SetToDefault() {
  for (int32_t i = 0; i < FCount; ++i) FreeCell(i);
}

void TStrLst::ConcatenateWith(const TPointerVector& V) {
  auto* src = dynamic_cast<const TStrLst*>(&V);
  if (!src) Error(IDS_VEC_ASSIGN_ERROR);
  // Taking the texts first fixes how many are added, so a list can be appended to itself.
  std::vector<std::u16string> add = src->Texts();
  for (const std::u16string& s : add) Insert(s);
}

// Searches, counts, Compare and EqualTo rest on this order. If it changes, a list sorted earlier
// must be sorted again before a binary search.
int32_t TStrLst::CompareStrings(std::u16string_view S1, std::u16string_view S2) const {
  return CompareFolded(S1, S2);
}

void TStrLst::AtInsert(int32_t I, std::u16string_view Value) {
  // The text is copied before the gap opens because Value may view an item of this list. The smart
  // pointer frees the copy if InsertGap raises.
  auto cell = std::make_unique<std::u16string>(Value);
  InsertGap(I);
  Ptrs()[I] = cell.release();
}

int32_t TStrLst::Insert(std::u16string_view Value) {
  AtInsert(FCount, Value);
  return FCount - 1;
}

void TStrLst::Move(int32_t CurIndex, int32_t NewIndex) {
  if (CurIndex == NewIndex) return;
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  // A copy is needed because AtDelete frees the original text.
  std::u16string t(TextAt(CurIndex));
  AtDelete(CurIndex);
  AtInsert(NewIndex, t);
}

int32_t TStrLst::IndexFrom(int32_t I, std::u16string_view Value) const {
  // A negative start means 0, and one past the end finds nothing.
  for (int32_t i = std::max(I, 0); i < FCount; ++i)
    if (CompareStrings(TextAt(i), Value) == 0) return i;
  return -1;
}

int32_t TStrLst::LastIndexFrom(int32_t I, std::u16string_view Value) const {
  for (int32_t i = std::min(I, FCount - 1); i >= 0; --i)
    if (CompareStrings(TextAt(i), Value) == 0) return i;
  return -1;
}

std::u16string TStrLst::GetAt(int32_t I) const {
  CheckIndex(I);
  return std::u16string(TextAt(I));
}

void TStrLst::PutAt(int32_t I, std::u16string_view Value) {
  CheckIndex(I);
  // The new text is made before the old one is freed, as Value may view this same cell.
  std::u16string* cell = NewStrPtr(Value);
  FreeCell(I);
  Ptrs()[I] = cell;
}

void TStrLst::SetItems(std::span<const std::u16string> Values) {
  std::vector<std::u16string> copy(Values.begin(), Values.end()); // Values may be ours
  SetCount(0);
  SetCount(static_cast<int32_t>(copy.size()));
  for (int32_t i = 0; i < FCount; ++i) Ptrs()[i] = NewStrPtr(copy[i]);
}

void TStrLst::SetItems(std::initializer_list<std::u16string_view> Values) {
  std::vector<std::u16string> v(Values.begin(), Values.end());
  SetItems(v);
}

std::vector<std::u16string> TStrLst::Texts() const {
  std::vector<std::u16string> r;
  r.reserve(FCount);
  for (int32_t i = 0; i < FCount; ++i) r.emplace_back(TextAt(i));
  return r;
}

void TStrLst::AddStrings(const TStrLst& List) { ConcatenateWith(List); }

int32_t TStrLst::NumberOfValues(std::u16string_view Value) const {
  int32_t n = 0;
  for (int32_t i = 0; i < FCount; ++i) n += CompareStrings(TextAt(i), Value) == 0;
  return n;
}

// Items L to H must be sorted by CompareStrings for the result to mean anything.
bool TStrLst::SearchInsertPosition(std::u16string_view Value, int32_t L, int32_t H,
                                   int32_t& Index) const {
  return BinarySearchAny(
      L, H, [&](int32_t m) { return CompareStrings(TextAt(m), Value); }, Index);
}

int32_t TStrLst::SearchInSortedRange(std::u16string_view Value, int32_t L, int32_t H) const {
  int32_t i;
  return SearchInsertPosition(Value, L, H, i) ? i : -1;
}

std::u16string TStrLst::Last() const {
  if (FCount == 0) Error(IDS_VEC_WRONG_SIZE, {0});
  return std::u16string(TextAt(FCount - 1));
}

std::u16string TStrLst::Pop() {
  // Last raises on an empty list, and otherwise copies the text before SetCount frees it.
  std::u16string t = Last();
  SetCount(FCount - 1);
  return t;
}

namespace {

bool IsPlainText(std::u16string_view S) {
  // An empty text is not plain, so CommaText1 shows it as a pair of quotes instead of nothing.
  if (S.empty()) return false;
  for (char16_t c : S) {
    bool ok = c == u'+' || c == u'-' || c == u'.' || c == u'_' || (c >= u'0' && c <= u'9') ||
              (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    if (!ok) return false;
  }
  return true;
}

std::u16string Quoted(std::u16string_view S, char16_t Q) {
  std::u16string r(1, Q);
  for (char16_t c : S) {
    r += c;
    // Quotes inside are doubled: a'b becomes 'a''b'.
    if (c == Q) r += c;
  }
  r += Q;
  return r;
}

// A token in matching outer quotes (either kind) loses them; inside, a quote stands for
// itself and the character after it is dropped (so doubled quotes become one).
std::u16string Unquoted(std::u16string_view T) {
  // The size test stops a lone quote, which is both first and last character, from passing as a
  // pair.
  if (T.size() < 2 || (T[0] != u'"' && T[0] != u'\'') || T.back() != T[0]) return std::u16string(T);
  const char16_t q = T[0];
  std::u16string r;
  for (size_t i = 1; i + 1 < T.size(); ++i) {
    r += T[i];
    // For 'a''b' the quote at index 2 is kept and the one at 3 skipped, giving a'b.
    if (T[i] == q) ++i;
  }
  return r;
}

} // namespace

std::u16string TStrLst::CommaText() const {
  std::u16string r;
  for (int32_t i = 0; i < FCount; ++i) {
    if (i) r += u',';
    r += Quoted(TextAt(i), u'"');
  }
  return r;
}

std::u16string TStrLst::CommaText1() const {
  std::u16string r;
  for (int32_t i = 0; i < FCount; ++i) {
    if (i) r += u", ";
    std::u16string_view t = TextAt(i);
    r += IsPlainText(t) ? std::u16string(t) : Quoted(t, u'\'');
  }
  return r;
}

// Splits at commas outside quotes of kind Q. Tokens keep their quotes until Unquoted removes them,
// and a quote left open takes in everything to the end.
void TStrLst::SetQuotedText(std::u16string_view Value, char16_t Q) {
  std::vector<std::u16string> items;
  std::u16string token;
  bool inQuotes = false;
  for (char16_t c : Value) {
    if (c == Q) {
      // A doubled quote flips the state twice, so it does not end the quoted part.
      inQuotes = !inQuotes;
      token += c;
    } else if (c == u',' && !inQuotes) {
      items.push_back(Unquoted(token));
      token.clear();
    } else {
      token += c;
    }
  }
  // An empty last token is dropped: "a," gives one item, while "a,,b" gives three. A quoted empty
  // text at the end still counts, since its token holds the quotes.
  if (!token.empty()) items.push_back(Unquoted(token));
  SetItems(items);
}

void TStrLst::DebugWrite() const { DebugWrite(std::cout); }

void TStrLst::DebugWrite(std::ostream& Out) const {
  // The line break follows the last item, so an empty list writes nothing at all.
  for (int32_t i = 0; i < FCount; ++i)
    Out << plat::Utf16ToUtf8(TextAt(i)) << (i + 1 < FCount ? ", " : "\n");
}
