/*
 * Works on untyped memory in plain loops: block compare, swap, fill, search and bitwise routines,
 * plus element-wise arithmetic and sums reached through two tables of function pointers. Add, Sub
 * and Mul supply one step, VecOp and ScalarOp loop over it, and the aliases below them name the
 * instances that fill VectorOpTable. The tables are usable without InitBlockOps, which only
 * records the processor test in MMXAvailable.
 */
#include "containers/blockops.h"

#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

bool CompareBlocks(const void* P1, const void* P2, int32_t N) {
  // A negative count must stop here, since the cast to size_t would turn it into a huge length. N
  // = 0 is settled before memcmp, so neither pointer is used for empty blocks.
  if (N < 0) return false;
  return N == 0 || std::memcmp(P1, P2, static_cast<size_t>(N)) == 0;
}

void SwapBlocks(void* P1, void* P2, int32_t N) {
  auto* a = static_cast<uint8_t*>(P1);
  auto* b = static_cast<uint8_t*>(P2);
  for (int32_t i = 0; i < N; ++i) {
    uint8_t t = a[i];
    a[i] = b[i];
    b[i] = t;
  }
}

// N counts items, not bytes: FillWords with N = 2 writes 4 bytes.
void FillWords(void* P, uint16_t Value, int32_t N) { FillItems<uint16_t>(P, Value, N); }
void FillDWords(void* P, uint32_t Value, int32_t N) { FillItems<uint32_t>(P, Value, N); }

int32_t CountBytes(const void* P, uint8_t Value, int32_t N) { return CountItems(P, Value, N); }
int32_t CountWords(const void* P, uint16_t Value, int32_t N) { return CountItems(P, Value, N); }
int32_t CountDWords(const void* P, uint32_t Value, int32_t N) { return CountItems(P, Value, N); }

int32_t IndexOfByte(const void* P, uint8_t Value, int32_t N) { return IndexOfItem(P, Value, N); }
int32_t IndexOfWord(const void* P, uint16_t Value, int32_t N) { return IndexOfItem(P, Value, N); }
int32_t IndexOfDWord(const void* P, uint32_t Value, int32_t N) { return IndexOfItem(P, Value, N); }
int32_t LastIndexOfByte(const void* P, uint8_t Value, int32_t N) {
  return LastIndexOfItem(P, Value, N);
}
int32_t LastIndexOfWord(const void* P, uint16_t Value, int32_t N) {
  return LastIndexOfItem(P, Value, N);
}
int32_t LastIndexOfDWord(const void* P, uint32_t Value, int32_t N) {
  return LastIndexOfItem(P, Value, N);
}

void AndBlock(void* A, const void* B, int32_t N) {
  auto* a = static_cast<uint8_t*>(A);
  auto* b = static_cast<const uint8_t*>(B);
  for (int32_t i = 0; i < N; ++i) a[i] &= b[i];
}
void OrBlock(void* A, const void* B, int32_t N) {
  auto* a = static_cast<uint8_t*>(A);
  auto* b = static_cast<const uint8_t*>(B);
  for (int32_t i = 0; i < N; ++i) a[i] |= b[i];
}
void XorBlock(void* A, const void* B, int32_t N) {
  auto* a = static_cast<uint8_t*>(A);
  auto* b = static_cast<const uint8_t*>(B);
  for (int32_t i = 0; i < N; ++i) a[i] ^= b[i];
}
// Only bit 0 flips, so a true stored as 0xFF becomes 0xFE, which is still nonzero.
void NotBoolBlock(void* A, int32_t N) {
  auto* a = static_cast<uint8_t*>(A);
  for (int32_t i = 0; i < N; ++i) a[i] ^= 1;
}

namespace {

template <class T>
T Add(T a, T b) {
  // Floating-point operands widen to TExtended and the cast rounds the result to T. Integers go
  // through WrapAdd because signed overflow is undefined; int8_t 127 + 1 gives -128.
  if constexpr (std::is_floating_point_v<T>)
    return static_cast<T>(static_cast<TExtended>(a) + static_cast<TExtended>(b));
  else
    return WrapAdd(a, b);
}
template <class T>
T Sub(T a, T b) {
  if constexpr (std::is_floating_point_v<T>)
    return static_cast<T>(static_cast<TExtended>(a) - static_cast<TExtended>(b));
  else
    return WrapSub(a, b);
}
template <class T>
T Mul(T a, T b) {
  if constexpr (std::is_floating_point_v<T>)
    return static_cast<T>(static_cast<TExtended>(a) * static_cast<TExtended>(b));
  else
    return WrapMul(a, b);
}

// Op is a template argument, so each instance keeps the plain TVectorOp signature. A and B may be
// the same block, as item i is read from both before a[i] is written.
template <class T, T (*Op)(T, T)>
void VecOp(void* A, const void* B, int32_t N) {
  T* a = static_cast<T*>(A);
  const T* b = static_cast<const T*>(B);
  for (int32_t i = 0; i < N; ++i) a[i] = Op(a[i], b[i]);
}

template <class T, T (*Op)(T, T)>
void ScalarOp(void* A, const void* B, int32_t N) {
  if (N <= 0) return;
  T* a = static_cast<T*>(A);
  // The scalar is copied first so that it stays fixed even if B points into A: adding A[0] to {2,
  // 3} gives {4, 5}, where rereading B would give {4, 7}.
  const T s = *static_cast<const T*>(B);
  for (int32_t i = 0; i < N; ++i) a[i] = Op(a[i], s);
}

template <class T>
void DivScalarOp(void* A, const void* B, int32_t N) {
  // WrapDiv requires a nonzero divisor, so zero is refused once, ahead of the loop. N is tested
  // first so that an empty call does not read B.
  if (N <= 0 || *static_cast<const T*>(B) == 0) return;
  ScalarOp<T, WrapDiv<T>>(A, B, N);
}

// Items of up to 16 bits add as unsigned values, for the signed kinds too.
template <class T>
uint32_t SumOp(const void* A, const void*, int32_t N) {
  using U = std::make_unsigned_t<T>;
  const T* a = static_cast<const T*>(A);
  uint32_t s = 0;
  // The cast through U prevents sign extension: an int8_t of -1 adds 255. The total wraps modulo
  // 2^32.
  for (int32_t i = 0; i < N; ++i) s += static_cast<uint32_t>(static_cast<U>(a[i]));
  return s;
}

uint32_t DotInt16(const void* A, const void* B, int32_t N) {
  const int16_t* a = static_cast<const int16_t*>(A);
  const int16_t* b = static_cast<const int16_t*>(B);
  uint32_t s = 0;
  // The largest product, -32768 * -32768 = 1073741824, fits int32_t. The total can wrap, so it is
  // unsigned: four such products leave 0.
  for (int32_t i = 0; i < N; ++i) s += static_cast<uint32_t>(int32_t(a[i]) * int32_t(b[i]));
  return s;
}

template <class T>
constexpr TVectorOp AddV = VecOp<T, Add<T>>;
template <class T>
constexpr TVectorOp SubV = VecOp<T, Sub<T>>;
template <class T>
constexpr TVectorOp MulV = VecOp<T, Mul<T>>;
template <class T>
constexpr TVectorOp AddS = ScalarOp<T, Add<T>>;
template <class T>
constexpr TVectorOp SubS = ScalarOp<T, Sub<T>>;
template <class T>
constexpr TVectorOp MulS = ScalarOp<T, Mul<T>>;
template <class T>
constexpr TVectorOp DivS = DivScalarOp<T>;

} // namespace

// clang-format off
TVectorOp VectorOpTable[voEntryCount] = {
  AddV<int8_t>, SubV<int8_t>, AddV<uint8_t>, SubV<uint8_t>,
  AddV<int16_t>, SubV<int16_t>, AddV<uint16_t>, SubV<uint16_t>,
  MulS<uint16_t>,
  AddV<int32_t>, SubV<int32_t>, AddV<uint32_t>, SubV<uint32_t>, AddV<int64_t>, SubV<int64_t>,
  AddS<int8_t>, SubS<int8_t>, AddS<uint8_t>, SubS<uint8_t>,
  AddS<int16_t>, SubS<int16_t>, AddS<uint16_t>, SubS<uint16_t>,
  AddS<int32_t>, SubS<int32_t>, AddS<uint32_t>, SubS<uint32_t>,
  AddS<int64_t>, SubS<int64_t>,
  MulV<float>, MulV<double>, MulV<TExtended>,
  MulS<int8_t>, DivS<int8_t>, MulS<uint8_t>, DivS<uint8_t>,
  MulS<int16_t>, DivS<int16_t>, MulS<uint16_t>, DivS<uint16_t>,
  MulS<int32_t>, DivS<int32_t>, MulS<uint32_t>, DivS<uint32_t>,
  MulS<int64_t>, DivS<int64_t>,
  AddV<float>, SubV<float>, AddV<double>, SubV<double>,
  AddV<TExtended>, SubV<TExtended>,
  AddS<float>, SubS<float>, AddS<double>, SubS<double>,
  AddS<TExtended>, SubS<TExtended>,
  MulS<float>, MulS<double>, MulS<TExtended>,
};

// The order must match TVectorSumEntry; all entries share one type, so the compiler cannot notice
// a swap.
TVectorSum VectorSumTable[vsEntryCount] = {
  SumOp<int8_t>, SumOp<uint8_t>, SumOp<int16_t>, SumOp<uint16_t>,
  SumOp<int32_t>, SumOp<uint32_t>, DotInt16,
};
// clang-format on

bool MMXAvailable = false;

bool HasMMX() {
#if defined(__i386__) || defined(__x86_64__)
  // __get_cpuid first checks that CPUID exists (the ID flag toggles on 32-bit processors).
  unsigned a = 0, b = 0, c = 0, d = 0;
  // Leaf 1 returns the feature flags, with MMX in bit 23 of EDX.
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  return (d & (1u << 23)) != 0;
#else
  return false;
#endif
}

void InitBlockOps() { MMXAvailable = HasMMX(); }
