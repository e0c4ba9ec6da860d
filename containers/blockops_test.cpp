/*
 * Checks the block routines and both dispatch tables against results computed separately. A
 * hand-written list gives the element kind and operation expected at each index of VectorOpTable;
 * CheckEntry turns the kind into a C++ type, builds operands with Items and Scalars, calls the
 * entry and compares its output with Reference. Integer references are computed in 64 bits and cut
 * to the element width by Reduce, so they do not share the wrapping helpers under test. The
 * remaining tests use literal values for edge cases, sums, byte-level routines and the processor
 * flag.
 */
#include "containers/blockops.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

namespace {

// The V forms combine two vectors item by item; the S forms apply one scalar to all items.
enum class Op { AddV, SubV, MulV, AddS, SubS, MulS, DivS };
enum class Kind { I8, U8, I16, U16, I32, U32, I64, F32, F64, F80 };

// The fixed order of the operation table, written out independently of the code's enum.
struct OpEntry {
  // Index into VectorOpTable, kept as a literal number so that reordering the enum cannot silently
  // move the expectation with it.
  int Entry;
  Kind K;
  Op O;
};
// Entries 8 and 38 are both the uint16_t multiplication by a scalar; the table holds that
// operation at two positions.
const OpEntry kOpTable[] = {
    {0, Kind::I8, Op::AddV},   {1, Kind::I8, Op::SubV},   {2, Kind::U8, Op::AddV},
    {3, Kind::U8, Op::SubV},   {4, Kind::I16, Op::AddV},  {5, Kind::I16, Op::SubV},
    {6, Kind::U16, Op::AddV},  {7, Kind::U16, Op::SubV},  {8, Kind::U16, Op::MulS},
    {9, Kind::I32, Op::AddV},  {10, Kind::I32, Op::SubV}, {11, Kind::U32, Op::AddV},
    {12, Kind::U32, Op::SubV}, {13, Kind::I64, Op::AddV}, {14, Kind::I64, Op::SubV},
    {15, Kind::I8, Op::AddS},  {16, Kind::I8, Op::SubS},  {17, Kind::U8, Op::AddS},
    {18, Kind::U8, Op::SubS},  {19, Kind::I16, Op::AddS}, {20, Kind::I16, Op::SubS},
    {21, Kind::U16, Op::AddS}, {22, Kind::U16, Op::SubS}, {23, Kind::I32, Op::AddS},
    {24, Kind::I32, Op::SubS}, {25, Kind::U32, Op::AddS}, {26, Kind::U32, Op::SubS},
    {27, Kind::I64, Op::AddS}, {28, Kind::I64, Op::SubS}, {29, Kind::F32, Op::MulV},
    {30, Kind::F64, Op::MulV}, {31, Kind::F80, Op::MulV}, {32, Kind::I8, Op::MulS},
    {33, Kind::I8, Op::DivS},  {34, Kind::U8, Op::MulS},  {35, Kind::U8, Op::DivS},
    {36, Kind::I16, Op::MulS}, {37, Kind::I16, Op::DivS}, {38, Kind::U16, Op::MulS},
    {39, Kind::U16, Op::DivS}, {40, Kind::I32, Op::MulS}, {41, Kind::I32, Op::DivS},
    {42, Kind::U32, Op::MulS}, {43, Kind::U32, Op::DivS}, {44, Kind::I64, Op::MulS},
    {45, Kind::I64, Op::DivS}, {46, Kind::F32, Op::AddV}, {47, Kind::F32, Op::SubV},
    {48, Kind::F64, Op::AddV}, {49, Kind::F64, Op::SubV}, {50, Kind::F80, Op::AddV},
    {51, Kind::F80, Op::SubV}, {52, Kind::F32, Op::AddS}, {53, Kind::F32, Op::SubS},
    {54, Kind::F64, Op::AddS}, {55, Kind::F64, Op::SubS}, {56, Kind::F80, Op::AddS},
    {57, Kind::F80, Op::SubS}, {58, Kind::F32, Op::MulS}, {59, Kind::F64, Op::MulS},
    {60, Kind::F80, Op::MulS},
};

// Raw 64-bit patterns; truncated to an element width they give that width's extremes.
const uint64_t kPatterns[] = {0x7F,
                              0x80,
                              0xFF,
                              0x7FFF,
                              0x8000,
                              0xFFFF,
                              0x7FFFFFFF,
                              0x80000000,
                              0xFFFFFFFF,
                              0x7FFFFFFFFFFFFFFF,
                              0x8000000000000000,
                              200,
                              100,
                              3,
                              0,
                              1,
                              0xFFFFFFFFFFFFFFFF};

// The exact mathematical result reduced modulo 2^bits into the element type.
template <class T>
T Reduce(uint64_t Exact) {
  constexpr int bits = sizeof(T) * 8;
  // A shift by 64 is undefined, so the full width skips the mask.
  uint64_t m = bits == 64 ? Exact : Exact & ((uint64_t(1) << bits) - 1);
  // A set top bit means a negative value. For int8_t, 200 has bit 7 set and becomes 200 - 256 =
  // -56.
  if (std::is_signed_v<T> && bits < 64 && (m >> (bits - 1)))
    return static_cast<T>(static_cast<int64_t>(m) - (int64_t(1) << bits));
  return static_cast<T>(m);
}

template <class T>
T Reference(Op O, T a, T b) {
  if constexpr (std::is_floating_point_v<T>) {
    // Uses the same extended precision and final rounding as the table's routines, because the
    // results are compared bit by bit.
    long double x = a, y = b;
    switch (O) {
    case Op::AddV:
    case Op::AddS:
      return static_cast<T>(x + y);
    case Op::SubV:
    case Op::SubS:
      return static_cast<T>(x - y);
    default:
      return static_cast<T>(x * y);
    }
  } else {
    // Two's-complement sums and products are the exact ones modulo 2^64.
    uint64_t x = static_cast<uint64_t>(static_cast<int64_t>(a));
    uint64_t y = static_cast<uint64_t>(static_cast<int64_t>(b));
    // Unsigned items are zero-extended, signed ones sign-extended by the casts above; the low bits
    // of a sum, difference or product come out right either way.
    if constexpr (std::is_unsigned_v<T>) x = a, y = b;
    switch (O) {
    case Op::AddV:
    case Op::AddS:
      return Reduce<T>(x + y);
    case Op::SubV:
    case Op::SubS:
      return Reduce<T>(x - y);
    case Op::MulV:
    case Op::MulS:
      return Reduce<T>(x * y);
    case Op::DivS:
      // Division needs the true signed values, not their 64-bit patterns. For int8_t, -128 / -1 is
      // 128 here and Reduce wraps it to -128. The caller must not pass a zero divisor, nor the
      // int64_t minimum with -1.
      if constexpr (std::is_signed_v<T>)
        return Reduce<T>(static_cast<uint64_t>(int64_t(a) / int64_t(b)));
      else
        return static_cast<T>(uint64_t(a) / uint64_t(b));
    }
    return 0;
  }
}

// Shift moves the starting point, so two calls with different shifts give operands that do not
// line up. Integers step through kPatterns by 7, which shares no factor with its 17 entries, so 13
// items pick 13 different patterns. Floating-point values run from -6.15 to 6.35 in steps of 1.25,
// and the 0.1 makes them inexact in binary, which exercises rounding.
template <class T>
std::vector<T> Items(size_t N, int Shift) {
  std::vector<T> v(N);
  constexpr size_t np = std::size(kPatterns);
  for (size_t i = 0; i < N; ++i) {
    if constexpr (std::is_floating_point_v<T>)
      v[i] = static_cast<T>((static_cast<int>((i + Shift) % 11) - 5) * 1.25 + 0.1);
    else
      v[i] = static_cast<T>(kPatterns[(i * 7 + Shift) % np]);
  }
  return v;
}

template <class T>
std::vector<T> Scalars(Op O) {
  if constexpr (std::is_floating_point_v<T>)
    return {T(2.5), T(-0.75), T(0)};
  else if (O == Op::DivS) {
    // Zero is left out because Reference would divide by it; WrapAroundAndDivisionEdges covers
    // that case. T(200) becomes -56 for int8_t, which adds a negative divisor.
    std::vector<T> s{T(1), T(7), T(200), std::numeric_limits<T>::max()};
    // The signed minimum divided by -1 is checked separately for 64 bits.
    if (std::is_unsigned_v<T> || sizeof(T) < 8) s.push_back(static_cast<T>(-1));
    return s;
  } else
    return {T(3), T(200), static_cast<T>(-1), std::numeric_limits<T>::max(),
            std::numeric_limits<T>::min()};
}

template <class T>
void CheckEntry(const OpEntry& E) {
  SCOPED_TRACE(testing::Message() << "entry " << E.Entry);
  const bool vec = E.O == Op::AddV || E.O == Op::SubV || E.O == Op::MulV;
  // The buffers hold 13 items whatever n is, so a shorter n also shows whether the routine writes
  // past its count. With n = 0 nothing may change.
  for (int n : {13, 1, 8, 0}) {
    std::vector<T> a = Items<T>(13, 0), b = Items<T>(13, 5);
    // Expected values come from the untouched a, while got is the copy the routine modified. A
    // failed ASSERT leaves only this lambda, so the remaining scalars and counts still run.
    auto check = [&](const std::vector<T>& got, const std::vector<T>& bs, bool scalar) {
      for (int i = 0; i < 13; ++i) {
        T want = i < n ? Reference<T>(E.O, a[i], scalar ? bs[0] : bs[i]) : a[i];
        // Comparing bytes also tells -0.0 from 0.0, as when a negative item is multiplied by 0. An
        // x87 extended value occupies 10 bytes and the rest of a long double is padding with no
        // defined content, hence the limit.
        ASSERT_EQ(std::memcmp(&got[i], &want, sizeof(T) < 10 ? sizeof(T) : 10), 0)
            << "item " << i << " of " << n;
      }
    };
    if (vec) {
      std::vector<T> got = a;
      VectorOpTable[E.Entry](got.data(), b.data(), n);
      check(got, b, false);
    } else {
      // Each scalar starts from a fresh copy of a, so results do not build up from one scalar to
      // the next.
      for (T s : Scalars<T>(E.O)) {
        std::vector<T> got = a;
        VectorOpTable[E.Entry](got.data(), &s, n);
        check(got, std::vector<T>{s}, true);
      }
    }
  }
}

// Maps the run-time kind to the template instance; the explicit type argument selects the template
// above rather than this overload.
void CheckEntry(const OpEntry& E) {
  switch (E.K) {
  case Kind::I8:
    return CheckEntry<int8_t>(E);
  case Kind::U8:
    return CheckEntry<uint8_t>(E);
  case Kind::I16:
    return CheckEntry<int16_t>(E);
  case Kind::U16:
    return CheckEntry<uint16_t>(E);
  case Kind::I32:
    return CheckEntry<int32_t>(E);
  case Kind::U32:
    return CheckEntry<uint32_t>(E);
  case Kind::I64:
    return CheckEntry<int64_t>(E);
  case Kind::F32:
    return CheckEntry<float>(E);
  case Kind::F64:
    return CheckEntry<double>(E);
  case Kind::F80:
    return CheckEntry<long double>(E);
  }
}

} // namespace

TEST(BlockOps, EveryOperationEntryMatchesAReferenceLoop) {
  // Both counts are checked before any entry is called, so an operation added to the enum fails
  // here until it has a row in kOpTable.
  ASSERT_EQ(std::size(kOpTable), size_t(voEntryCount));
  ASSERT_EQ(voEntryCount, 61);
  for (const OpEntry& e : kOpTable) CheckEntry(e);
}

TEST(BlockOps, WrapAroundAndDivisionEdges) {
  std::vector<uint8_t> a(13, 200), b(13, 100);
  // 200 + 100 = 300, which wraps to 300 - 256 = 44 in a byte.
  VectorOpTable[2](a.data(), b.data(), 13);
  EXPECT_EQ(a, std::vector<uint8_t>(13, 44));

  int64_t m[2] = {std::numeric_limits<int64_t>::min(), 9};
  int64_t minus1 = -1;
  // The quotient 2^63 does not fit int64_t and wraps back to the minimum, while 9 / -1 is an
  // ordinary -9.
  VectorOpTable[45](m, &minus1, 2);
  EXPECT_EQ(m[0], std::numeric_limits<int64_t>::min());
  EXPECT_EQ(m[1], -9);

  int32_t q[3] = {-7, 7, std::numeric_limits<int32_t>::min()};
  int32_t two = 2, zero = 0;
  VectorOpTable[41](q, &two, 3); // truncates toward zero
  EXPECT_EQ(q[0], -3);
  EXPECT_EQ(q[1], 3);
  // q still holds the quotients of the previous call, so its last item must stay at half the
  // minimum.
  VectorOpTable[41](q, &zero, 3); // a zero divisor changes nothing
  EXPECT_EQ(q[2], std::numeric_limits<int32_t>::min() / 2);

  uint32_t u[1] = {0xFFFFFFF9u}; // unsigned division for the unsigned kind
  uint32_t two_u = 2;
  // 4294967289 / 2 = 2147483644, or 0x7FFFFFFC. Read as signed, the same bits are -7 and would
  // give -3.
  VectorOpTable[43](u, &two_u, 1);
  EXPECT_EQ(u[0], 0x7FFFFFFCu);
}

TEST(BlockOps, SumEntries) {
  const int8_t i8[] = {-1, -1, 2};
  const uint8_t u8[] = {200, 200};
  const int16_t i16[] = {-1, 3};
  const uint16_t u16[] = {65535, 65535};
  const int32_t i32[] = {std::numeric_limits<int32_t>::max(), 2, -5};
  const uint32_t u32[] = {0xFFFFFFFFu, 3};
  EXPECT_EQ(VectorSumTable[0](i8, nullptr, 3), 255u + 255u + 2u); // as unsigned bytes
  EXPECT_EQ(VectorSumTable[1](u8, nullptr, 2), 400u);
  EXPECT_EQ(VectorSumTable[2](i16, nullptr, 2), 65535u + 3u);
  EXPECT_EQ(VectorSumTable[3](u16, nullptr, 2), 131070u);
  // 0x7FFFFFFF + 2 passes the signed maximum, and adding -5 brings the total back to 0x7FFFFFFC.
  EXPECT_EQ(VectorSumTable[4](i32, nullptr, 3), 0x7FFFFFFCu); // wraps past the maximum
  EXPECT_EQ(VectorSumTable[5](u32, nullptr, 2), 2u);
  EXPECT_EQ(VectorSumTable[4](i32, nullptr, 0), 0u);

  const int16_t a[] = {-1, 2}, b[] = {3, 4};
  // -1 * 3 + 2 * 4 = 5; the cast reads the unsigned total as signed.
  EXPECT_EQ(static_cast<int32_t>(VectorSumTable[6](a, b, 2)), 5);
  std::vector<int16_t> big(13, -32768);
  // Each product is 2^30. Thirteen of them wrap modulo 2^32 to 0x40000000, and the unsigned
  // expected expression wraps the same way.
  EXPECT_EQ(VectorSumTable[6](big.data(), big.data(), 13), 13u * 0x40000000u);
}

TEST(BlockOps, BlockRoutines) {
  const uint8_t x[] = {1, 2, 3, 4, 5}, y[] = {1, 2, 3, 4, 6};
  EXPECT_FALSE(CompareBlocks(x, y, -1));
  EXPECT_TRUE(CompareBlocks(x, y, 0));
  EXPECT_TRUE(CompareBlocks(x, y, 4));
  EXPECT_FALSE(CompareBlocks(x, y, 5));

  uint8_t p[] = {1, 2, 3}, q[] = {7, 8, 9};
  SwapBlocks(p, q, 2);
  // Only two bytes are exchanged, so p becomes {7, 8, 3} and q {1, 2, 9}; the digits are packed
  // into one number to check all three at once.
  EXPECT_EQ(p[0] * 100 + p[1] * 10 + p[2], 783);
  EXPECT_EQ(q[0] * 100 + q[1] * 10 + q[2], 129);
  SwapBlocks(p, q, -3);
  EXPECT_EQ(p[0], 7);

  const uint16_t w[] = {5, 9, 5, 1};
  EXPECT_EQ(IndexOfWord(w, 5, 4), 0);
  EXPECT_EQ(LastIndexOfWord(w, 5, 4), 2);
  // With N = 2 the match at index 2 is out of range, so the backward search finds index 0.
  EXPECT_EQ(LastIndexOfWord(w, 5, 2), 0);
  EXPECT_EQ(IndexOfWord(w, 7, 4), -1);
  EXPECT_EQ(IndexOfWord(w, 5, 0), -1);
  EXPECT_EQ(CountWords(w, 5, 4), 2);
  EXPECT_EQ(CountWords(w, 5, -2), 0);
  const uint32_t d[] = {0xFFFFFFFFu, 1, 0xFFFFFFFFu};
  EXPECT_EQ(IndexOfDWord(d, 1, 3), 1);
  EXPECT_EQ(LastIndexOfDWord(d, 0xFFFFFFFFu, 3), 2);
  EXPECT_EQ(CountDWords(d, 0xFFFFFFFFu, 3), 2);
  EXPECT_EQ(LastIndexOfByte(x, 1, 5), 0);
  EXPECT_EQ(CountBytes(x, 9, 5), 0);

  uint16_t fw[3] = {};
  FillWords(fw, 0xBEEF, 2);
  EXPECT_EQ(fw[1], 0xBEEF);
  // The third word lies beyond N and must keep its zero.
  EXPECT_EQ(fw[2], 0);
  uint32_t fd[2] = {};
  FillDWords(fd, 0xDEADBEEFu, 2);
  EXPECT_EQ(fd[1], 0xDEADBEEFu);

  uint8_t a[] = {0xF0, 0x0F, 0xFF, 0x12, 0x34}, b[] = {0xFF, 0xFF, 0x0F, 0x10, 0x04};
  AndBlock(a, b, 5);
  EXPECT_EQ(a[0], 0xF0);
  EXPECT_EQ(a[2], 0x0F);
  EXPECT_EQ(a[4], 0x04);
  // The calls build on each other. After the AND, a has no bits outside b, so the OR makes a equal
  // to b and the XOR then clears it.
  OrBlock(a, b, 5);
  EXPECT_EQ(a[0], 0xFF);
  XorBlock(a, b, 5);
  EXPECT_EQ(a[0], 0x00);
  EXPECT_EQ(a[3], 0x00);

  uint8_t bools[] = {0, 1, 1};
  NotBoolBlock(bools, 3);
  EXPECT_EQ(bools[0], 1);
  EXPECT_EQ(bools[1], 0);
  EXPECT_EQ(bools[2], 0);
}

TEST(BlockOps, ProcessorTestIsTruthful) {
  // Both builds target x86 processors, all of which have had MMX for decades.
#if defined(__i386__) || defined(__x86_64__)
  EXPECT_TRUE(HasMMX());
#endif
  // HasMMX alone does not touch the flag; InitBlockOps must run before MMXAvailable can be
  // compared.
  InitBlockOps();
  EXPECT_EQ(MMXAvailable, HasMMX());
}
