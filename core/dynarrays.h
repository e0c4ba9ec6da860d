// The growable arrays of plain values that the system's parts hand to one another, and
// their helpers. An "open array" parameter is a read-only run of values (std::span).
//
// The arrays have value semantics: assigning one copies it. Routines that could hand back
// one of their arguments (IntArrayConcat) therefore hand back a copy.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using TDynInt16Array = std::vector<int16_t>;
using TDynInt32Array = std::vector<int32_t>;
using TDynUInt8Array = std::vector<uint8_t>;
using TDynUInt16Array = std::vector<uint16_t>;
using TDynUInt32Array = std::vector<uint32_t>;
using TDynBooleanArray = std::vector<bool>;
using TDynStringArray = std::vector<std::u16string>;
using TDynBooleanMatrix = std::vector<TDynBooleanArray>;
using TDynIntegerMatrix = std::vector<TDynInt32Array>;

TDynStringArray MakeStrArray(std::span<const std::u16string> Texts);
TDynStringArray MakeStrArray(std::initializer_list<std::u16string_view> Texts);
inline TDynStringArray StrArrayFromOpenArray(std::span<const std::u16string> Texts) {
  return MakeStrArray(Texts);
}
void StrArrayAppend(TDynStringArray& A, std::u16string_view S);
// Index of the first item equal to S with a..z equal to A..Z; -1 when none.
int32_t IndexOfText(std::u16string_view S, std::span<const std::u16string> Items);

void BoolArrayInit(size_t N, TDynBooleanArray& A);
void BoolArrayInitWith(size_t N, bool Value, TDynBooleanArray& A);
void BoolArrayClear(TDynBooleanArray& A);
void BoolArrayFill(TDynBooleanArray& A, bool Value);
// Copies Source over the start of Dest, lengthening Dest when shorter (a longer Dest keeps
// its tail).
void BoolArrayCopyTo(const TDynBooleanArray& Source, TDynBooleanArray& Dest);
// A[i] := true wherever B[i] is true; items of A beyond B's length stay as they are.
void BoolArrayOrWith(TDynBooleanArray& A, const TDynBooleanArray& B);
void BoolArrayAppend(TDynBooleanArray& A, bool Value);

void IntArrayInit(size_t N, TDynInt32Array& A);
void IntArrayClear(TDynInt32Array& A);
void IntArrayFillSequence(TDynInt32Array& A, int32_t Start, int32_t Step);
// Copies Source over the start of Dest, lengthening Dest when shorter.
void IntArrayAssign(std::span<const int32_t> Source, TDynInt32Array& Dest);
int32_t IntArrayIndexOf(int32_t Value, std::span<const int32_t> Items);
bool IntArrayContains(int32_t Value, std::span<const int32_t> Items);
int32_t IntArrayAppend(TDynInt32Array& A, int32_t Value);
void IntArrayAppendArray(std::span<const int32_t> B, TDynInt32Array& A);
TDynInt32Array IntArrayConcat(const TDynInt32Array& A, const TDynInt32Array& B);
// Removes the item at Index; an index outside A changes nothing.
void IntArrayDelete(TDynInt32Array& A, int32_t Index);
// Keeps the first occurrence of every value, in their first order.
void IntArrayRemoveDuplicates(TDynInt32Array& A);
// Same items counted with their repetitions, in any order.
bool IntArraysSameItems(std::span<const int32_t> A, std::span<const int32_t> B);
// Same length and, index by index, values that differ by at most 1e-7.
bool SingleArraysEqual(std::span<const float> A, std::span<const float> B);

using TIntCompare = int (*)(int32_t A, int32_t B);
// Quicksort (not stable) by Compare; every swap is repeated in Companion when it is given
// (it then holds at least as many items as A).
void IntArrayQuickSort(std::span<int32_t> A, TIntCompare Compare,
                       std::span<int32_t> Companion = {});
void SortIntArrayDesc(std::span<int32_t> A);

void UInt32ArrayAppend(TDynUInt32Array& A, uint32_t Value);
bool CharInArray(char C, std::span<const char> Chars);

void BoolMatrixInit(size_t Rows, size_t Cols, TDynBooleanMatrix& M);
void BoolMatrixSetSize(size_t Rows, size_t Cols, TDynBooleanMatrix& M);
void BoolMatrixClear(TDynBooleanMatrix& M);
void BoolMatrixCopy(const TDynBooleanMatrix& Source, TDynBooleanMatrix& Dest);
void IntMatrixInit(size_t Rows, size_t Cols, TDynIntegerMatrix& M);
void IntMatrixSetRows(size_t Rows, size_t Cols, TDynIntegerMatrix& M);
void IntMatrixClear(TDynIntegerMatrix& M);
void IntMatrixSetSize(TDynIntegerMatrix& M, size_t Rows, size_t Cols);

// A work array whose size is fixed when it is made, every value Fill: up to N values in the
// object itself (on the stack where it is a local), more on the heap. A routine that runs for
// every ring or atom of every record thus allocates nothing for the common sizes.
template <class T, size_t N>
class TScratchArray {
public:
  explicit TScratchArray(size_t Size, const T& Fill = T()) : FSize(Size) {
    if (Size > N) FHeap = std::make_unique<T[]>(Size);
    std::fill_n(data(), Size, Fill);
  }
  TScratchArray(const TScratchArray&) = delete;
  TScratchArray& operator=(const TScratchArray&) = delete;

  T* data() { return FHeap ? FHeap.get() : FLocal.data(); }
  const T* data() const { return FHeap ? FHeap.get() : FLocal.data(); }
  size_t size() const { return FSize; }
  T& operator[](size_t I) { return data()[I]; }
  const T& operator[](size_t I) const { return data()[I]; }
  T* begin() { return data(); }
  T* end() { return data() + FSize; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + FSize; }
  operator std::span<T>() { return {data(), FSize}; }
  operator std::span<const T>() const { return {data(), FSize}; }

private:
  size_t FSize;
  std::array<T, N> FLocal{};
  std::unique_ptr<T[]> FHeap;
};
