// Block routines over raw item memory and the two dispatch tables of element-wise
// arithmetic and sums that the dense numeric vectors call.
#pragma once
#include <cstdint>
#include <type_traits>

// Equal bytes; false for N < 0, true for N = 0.
bool CompareBlocks(const void* P1, const void* P2, int32_t N);
// Exchanges N bytes; nothing for N <= 0.
void SwapBlocks(void* P1, void* P2, int32_t N);
void FillWords(void* P, uint16_t Value, int32_t N);
void FillDWords(void* P, uint32_t Value, int32_t N);
// Items equal to Value; 0 for N <= 0.
int32_t CountBytes(const void* P, uint8_t Value, int32_t N);
int32_t CountWords(const void* P, uint16_t Value, int32_t N);
int32_t CountDWords(const void* P, uint32_t Value, int32_t N);
// First (last) index of Value among N items; -1 when absent or N <= 0.
int32_t IndexOfByte(const void* P, uint8_t Value, int32_t N);
int32_t IndexOfWord(const void* P, uint16_t Value, int32_t N);
int32_t IndexOfDWord(const void* P, uint32_t Value, int32_t N);
int32_t LastIndexOfByte(const void* P, uint8_t Value, int32_t N);
int32_t LastIndexOfWord(const void* P, uint16_t Value, int32_t N);
int32_t LastIndexOfDWord(const void* P, uint32_t Value, int32_t N);
// A[i] := A[i] op B[i] over N bytes.
void AndBlock(void* A, const void* B, int32_t N);
void OrBlock(void* A, const void* B, int32_t N);
void XorBlock(void* A, const void* B, int32_t N);
// Swaps the byte Booleans 0 and 1 (inverts bit 0 of every byte).
void NotBoolBlock(void* A, int32_t N);

// The same searches and counts for items of any width (pointer-sized items included).
template <class W>
void FillItems(void* P, W Value, int32_t N) {
  W* p = static_cast<W*>(P);
  for (int32_t i = 0; i < N; ++i) p[i] = Value;
}
template <class W>
int32_t CountItems(const void* P, W Value, int32_t N) {
  const W* p = static_cast<const W*>(P);
  int32_t n = 0;
  for (int32_t i = 0; i < N; ++i) n += p[i] == Value;
  return n;
}
template <class W>
int32_t IndexOfItem(const void* P, W Value, int32_t N) {
  const W* p = static_cast<const W*>(P);
  for (int32_t i = 0; i < N; ++i)
    if (p[i] == Value) return i;
  return -1;
}
template <class W>
int32_t LastIndexOfItem(const void* P, W Value, int32_t N) {
  const W* p = static_cast<const W*>(P);
  for (int32_t i = N - 1; i >= 0; --i)
    if (p[i] == Value) return i;
  return -1;
}

// Two's-complement arithmetic of integer items, computed in an unsigned type at least as
// wide as int so that every result is the wrap of the exact one.
template <class T>
using TWideUnsigned =
    std::conditional_t<(sizeof(T) < sizeof(unsigned)), unsigned, std::make_unsigned_t<T>>;
template <class T>
T WrapAdd(T a, T b) {
  return static_cast<T>(static_cast<TWideUnsigned<T>>(a) + static_cast<TWideUnsigned<T>>(b));
}
template <class T>
T WrapSub(T a, T b) {
  return static_cast<T>(static_cast<TWideUnsigned<T>>(a) - static_cast<TWideUnsigned<T>>(b));
}
template <class T>
T WrapMul(T a, T b) {
  return static_cast<T>(static_cast<TWideUnsigned<T>>(a) * static_cast<TWideUnsigned<T>>(b));
}
// Truncating division; b is not 0. The one signed quotient that overflows (the minimum by
// -1) wraps to the minimum.
template <class T>
T WrapDiv(T a, T b) {
  if constexpr (std::is_signed_v<T>)
    if (b == -1) return WrapSub<T>(0, a);
  return static_cast<T>(a / b);
}

// Element-wise routine: A the destination items, B the source items or one scalar of the
// element type, N the item count (N <= 0 does nothing). Integer results wrap in the element
// width; division truncates toward zero and leaves A unchanged for a zero divisor.
using TVectorOp = void (*)(void* A, const void* B, int32_t N);
// Sum of N items (B ignored), or the dot product of A and B for the 16-bit entry.
using TVectorSum = uint32_t (*)(const void* A, const void* B, int32_t N);

// Entries of VectorOpTable, in their fixed order.
// clang-format off
enum TVectorOpEntry : int {
  voAddVecInt8, voSubVecInt8, voAddVecUInt8, voSubVecUInt8,
  voAddVecInt16, voSubVecInt16, voAddVecUInt16, voSubVecUInt16,
  voMulScalar16,
  voAddVecInt32, voSubVecInt32, voAddVecUInt32, voSubVecUInt32, voAddVecInt64, voSubVecInt64,
  voAddScalarInt8, voSubScalarInt8, voAddScalarUInt8, voSubScalarUInt8,
  voAddScalarInt16, voSubScalarInt16, voAddScalarUInt16, voSubScalarUInt16,
  voAddScalarInt32, voSubScalarInt32, voAddScalarUInt32, voSubScalarUInt32,
  voAddScalarInt64, voSubScalarInt64,
  voMulVecSingle, voMulVecDouble, voMulVecExtended,
  voMulScalarInt8, voDivScalarInt8, voMulScalarUInt8, voDivScalarUInt8,
  voMulScalarInt16, voDivScalarInt16, voMulScalarUInt16, voDivScalarUInt16,
  voMulScalarInt32, voDivScalarInt32, voMulScalarUInt32, voDivScalarUInt32,
  voMulScalarInt64, voDivScalarInt64,
  voAddVecSingle, voSubVecSingle, voAddVecDouble, voSubVecDouble,
  voAddVecExtended, voSubVecExtended,
  voAddScalarSingle, voSubScalarSingle, voAddScalarDouble, voSubScalarDouble,
  voAddScalarExtended, voSubScalarExtended,
  voMulScalarSingle, voMulScalarDouble, voMulScalarExtended,
  voEntryCount
};
// clang-format on

// Entries of VectorSumTable.
// clang-format off
enum TVectorSumEntry : int {
  vsSumInt8, vsSumUInt8, vsSumInt16, vsSumUInt16, vsSumInt32, vsSumUInt32, vsDotInt16,
  vsEntryCount
};
// clang-format on

// Extended items are the compiler's x87 extended type (long double).
using TExtended = long double;

extern TVectorOp VectorOpTable[voEntryCount];
extern TVectorSum VectorSumTable[vsEntryCount];

// Whether the processor has MMX; set once at start-up, false until then.
extern bool MMXAvailable;
// The processor supports CPUID and reports MMX.
bool HasMMX();
// Start-up of the processor test and the block operations. The plain routines stay in
// the tables: the compiler vectorises them, so no processor-specific forms are installed.
void InitBlockOps();
