/*
 * Implements the array helpers as free functions that change a caller's vector in place or build a
 * new one; nothing is kept between calls. The integer routines that lengthen a vector from a span
 * copy the values out first, since the span may point into that vector and growth can move its
 * storage. Searches for an index answer -1 when nothing matches. Sorting goes through a wrapper
 * that checks sizes before the recursive quicksort starts, and the matrix Init routines resize
 * first and clear afterwards.
 */
#include "core/dynarrays.h"

#include <algorithm>
#include <cmath>

#include "core/zyxsys.h"

TDynStringArray MakeStrArray(std::span<const std::u16string> Texts) {
  return TDynStringArray(Texts.begin(), Texts.end());
}

TDynStringArray MakeStrArray(std::initializer_list<std::u16string_view> Texts) {
  TDynStringArray a;
  a.reserve(Texts.size());
  for (auto t : Texts) a.emplace_back(t);
  return a;
}

void StrArrayAppend(TDynStringArray& A, std::u16string_view S) { A.emplace_back(S); }

namespace {
char16_t UpAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }

bool SameTextAscii(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpAscii(a[i]) != UpAscii(b[i])) return false;
  return true;
}
} // namespace

int32_t IndexOfText(std::u16string_view S, std::span<const std::u16string> Items) {
  for (size_t i = 0; i < Items.size(); ++i)
    if (SameTextAscii(S, Items[i])) return static_cast<int32_t>(i);
  return -1;
}

// Old contents and length are both replaced, unlike BoolArrayClear, which keeps the length.
void BoolArrayInit(size_t N, TDynBooleanArray& A) { A.assign(N, false); }
void BoolArrayInitWith(size_t N, bool Value, TDynBooleanArray& A) { A.assign(N, Value); }
void BoolArrayClear(TDynBooleanArray& A) { std::fill(A.begin(), A.end(), false); }
void BoolArrayFill(TDynBooleanArray& A, bool Value) { std::fill(A.begin(), A.end(), Value); }

void BoolArrayCopyTo(const TDynBooleanArray& Source, TDynBooleanArray& Dest) {
  if (&Source == &Dest) return;
  if (Dest.size() < Source.size()) Dest.resize(Source.size());
  std::copy(Source.begin(), Source.end(), Dest.begin());
}

void BoolArrayOrWith(TDynBooleanArray& A, const TDynBooleanArray& B) {
  size_t n = std::min(A.size(), B.size());
  for (size_t i = 0; i < n; ++i)
    if (B[i]) A[i] = true;
}

void BoolArrayAppend(TDynBooleanArray& A, bool Value) { A.push_back(Value); }

void IntArrayInit(size_t N, TDynInt32Array& A) { A.assign(N, 0); }
void IntArrayClear(TDynInt32Array& A) { std::fill(A.begin(), A.end(), 0); }

void IntArrayFillSequence(TDynInt32Array& A, int32_t Start, int32_t Step) {
  // Unsigned arithmetic makes overflow wrap instead of being undefined. A negative step still
  // works: from 10 by -3, item 2 is 10 - 6 = 4 modulo 2^32.
  for (size_t i = 0; i < A.size(); ++i)
    A[i] = static_cast<int32_t>(static_cast<uint32_t>(Start) +
                                static_cast<uint32_t>(i) * static_cast<uint32_t>(Step));
}

void IntArrayAssign(std::span<const int32_t> Source, TDynInt32Array& Dest) {
  // An empty Source leaves Dest alone rather than emptying it; with the same start address the
  // values are already in place.
  if (Source.empty() || Source.data() == Dest.data()) return;
  if (Dest.size() < Source.size()) {
    // Source may be a part of Dest: copy it out before Dest moves.
    TDynInt32Array tmp(Source.begin(), Source.end());
    Dest.resize(tmp.size());
    std::copy(tmp.begin(), tmp.end(), Dest.begin());
    return;
  }
  // Dest is long enough here, so its storage stays put. Should Source be a later part of Dest,
  // copying front to back reads each value before it is overwritten.
  std::copy(Source.begin(), Source.end(), Dest.begin());
}

int32_t IntArrayIndexOf(int32_t Value, std::span<const int32_t> Items) {
  auto it = std::find(Items.begin(), Items.end(), Value);
  return it == Items.end() ? -1 : static_cast<int32_t>(it - Items.begin());
}

bool IntArrayContains(int32_t Value, std::span<const int32_t> Items) {
  return IntArrayIndexOf(Value, Items) >= 0;
}

int32_t IntArrayAppend(TDynInt32Array& A, int32_t Value) {
  A.push_back(Value);
  return static_cast<int32_t>(A.size() - 1);
}

void IntArrayAppendArray(std::span<const int32_t> B, TDynInt32Array& A) {
  if (B.empty()) return;
  TDynInt32Array tmp(B.begin(), B.end()); // B may be a part of A
  A.insert(A.end(), tmp.begin(), tmp.end());
}

TDynInt32Array IntArrayConcat(const TDynInt32Array& A, const TDynInt32Array& B) {
  TDynInt32Array r;
  r.reserve(A.size() + B.size());
  r.insert(r.end(), A.begin(), A.end());
  r.insert(r.end(), B.begin(), B.end());
  return r;
}

void IntArrayDelete(TDynInt32Array& A, int32_t Index) {
  if (Index < 0 || static_cast<size_t>(Index) >= A.size()) return;
  A.erase(A.begin() + Index);
}

void IntArrayRemoveDuplicates(TDynInt32Array& A) {
  // A separate output keeps the first-seen order. Each value is searched for among those kept so
  // far, so the time grows with the square of the length when most values differ.
  TDynInt32Array out;
  out.reserve(A.size());
  for (int32_t v : A)
    if (std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
  A = std::move(out);
}

bool IntArraysSameItems(std::span<const int32_t> A, std::span<const int32_t> B) {
  if (A.size() != B.size()) return false;
  // Marks the items of B already paired, so that repetitions count. For A = {1, 1, 2} and B = {1,
  // 2, 2} the second 1 finds no free partner and the answer is false. As the lengths are equal,
  // pairing all of A also uses up all of B.
  std::vector<bool> used(B.size(), false);
  for (int32_t a : A) {
    bool found = false;
    for (size_t j = 0; j < B.size(); ++j) {
      if (!used[j] && B[j] == a) {
        used[j] = true;
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

bool SingleArraysEqual(std::span<const float> A, std::span<const float> B) {
  if (A.size() != B.size()) return false;
  // The limit is absolute. From 1.0 upwards neighbouring floats lie at least 2^-23, about 1.19e-7,
  // apart, so there only equal values pass.
  for (size_t i = 0; i < A.size(); ++i)
    if (std::fabs(static_cast<double>(A[i]) - static_cast<double>(B[i])) > 1e-7) return false;
  return true;
}

namespace {

// Sorts A[L..R], both ends included. Compare must order values consistently and return 0 for equal
// ones, because the inner scans have no bounds check and rely on stopping at the pivot or at items
// already swapped.
void QuickSort(std::span<int32_t> A, TIntCompare Compare, std::span<int32_t> Companion, ptrdiff_t L,
               ptrdiff_t R) {
  while (L < R) {
    ptrdiff_t i = L, j = R;
    // Held by value, since the swaps may move the pivot's item.
    int32_t pivot = A[static_cast<size_t>(L + (R - L) / 2)];
    // For {5, 3, 9, 1, 7} the pivot is 9: i stops at index 2 and j at 4, and the swap gives {5, 3,
    // 7, 1, 9}. Then i runs on to 4 while j stays at 3, leaving the parts 0..3 and 4..4.
    do {
      while (Compare(A[static_cast<size_t>(i)], pivot) < 0) ++i;
      while (Compare(A[static_cast<size_t>(j)], pivot) > 0) --j;
      // Equal indexes still step past each other; otherwise the loop would not end.
      if (i <= j) {
        if (i != j) {
          std::swap(A[static_cast<size_t>(i)], A[static_cast<size_t>(j)]);
          if (!Companion.empty())
            std::swap(Companion[static_cast<size_t>(i)], Companion[static_cast<size_t>(j)]);
        }
        ++i;
        --j;
      }
    } while (i <= j);
    // Recurse into the smaller part, loop over the larger: the stack stays logarithmic.
    if (j - L < R - i) {
      // If i ended at j + 2, the item between them equals the pivot and is already in its place,
      // so neither part includes it.
      QuickSort(A, Compare, Companion, L, j);
      L = i;
    } else {
      QuickSort(A, Compare, Companion, i, R);
      R = j;
    }
  }
}

} // namespace

void IntArrayQuickSort(std::span<int32_t> A, TIntCompare Compare, std::span<int32_t> Companion) {
  // Also keeps the size - 1 below from going under zero for an empty array.
  if (A.size() < 2) return;
  if (!Companion.empty() && Companion.size() < A.size())
    throw EZYXException(u"IntArrayQuickSort: companion array shorter than the array");
  // Indexes are signed because j can reach -1: sorting {1, 2} upwards ends its first pass with i =
  // 1 and j = -1.
  QuickSort(A, Compare, Companion, 0, static_cast<ptrdiff_t>(A.size()) - 1);
}

void SortIntArrayDesc(std::span<int32_t> A) {
  // Compares instead of subtracting, as b - a would overflow for values far apart.
  IntArrayQuickSort(A, [](int32_t a, int32_t b) { return a > b ? -1 : (a < b ? 1 : 0); });
}

void UInt32ArrayAppend(TDynUInt32Array& A, uint32_t Value) { A.push_back(Value); }

bool CharInArray(char C, std::span<const char> Chars) {
  return std::find(Chars.begin(), Chars.end(), C) != Chars.end();
}

void BoolMatrixSetSize(size_t Rows, size_t Cols, TDynBooleanMatrix& M) {
  M.resize(Rows);
  // Runs over old and new rows alike, so all get the same width. Cells inside both the old and the
  // new size keep their values; added ones are false.
  for (auto& row : M) row.resize(Cols);
}

void BoolMatrixClear(TDynBooleanMatrix& M) {
  for (auto& row : M) std::fill(row.begin(), row.end(), false);
}

void BoolMatrixInit(size_t Rows, size_t Cols, TDynBooleanMatrix& M) {
  // Resizing alone would keep old values, hence the clear that follows.
  BoolMatrixSetSize(Rows, Cols, M);
  BoolMatrixClear(M);
}

void BoolMatrixCopy(const TDynBooleanMatrix& Source, TDynBooleanMatrix& Dest) {
  if (&Source != &Dest) Dest = Source;
}

void IntMatrixSetRows(size_t Rows, size_t Cols, TDynIntegerMatrix& M) {
  M.resize(Rows);
  for (auto& row : M) row.resize(Cols);
}

void IntMatrixClear(TDynIntegerMatrix& M) {
  for (auto& row : M) std::fill(row.begin(), row.end(), 0);
}

void IntMatrixInit(size_t Rows, size_t Cols, TDynIntegerMatrix& M) {
  IntMatrixSetRows(Rows, Cols, M);
  IntMatrixClear(M);
}

void IntMatrixSetSize(TDynIntegerMatrix& M, size_t Rows, size_t Cols) {
  // Same work as IntMatrixSetRows, with the matrix as the first argument.
  IntMatrixSetRows(Rows, Cols, M);
}
