#include "containers/boolvector.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>
#include <ostream>
#include <random>

namespace {

constexpr std::array<uint8_t, 256> MakeBitCounts() {
  std::array<uint8_t, 256> t{};
  // The smaller index i >> 1 is already filled in, so 6 gives 0 + t[3] = 2.
  for (int i = 1; i < 256; ++i) t[i] = static_cast<uint8_t>((i & 1) + t[i >> 1]);
  return t;
}
constexpr std::array<uint8_t, 256> kBitCounts = MakeBitCounts();

// The pseudo-random generator behind FillRandom, one per thread.
std::mt19937& RandomGenerator() {
  // Seeded once per thread, on its first call; threads share no generator state and need no lock.
  thread_local std::mt19937 gen{std::random_device{}()};
  return gen;
}

} // namespace

// The fill is done here because a virtual call made while the base is being constructed would not
// reach this class's ClearRange.
TBoolVector::TBoolVector(int32_t ElemCount, bool ADefaultValue)
    : TSortableVector(1, ElemCount, 0), FDefaultValue(ADefaultValue) {
  if (ElemCount < 0) Error(IDS_VEC_WRONG_SIZE, {ElemCount});
  ClearRange(0, FLimit);
  FCount = ElemCount;
}

// Ten items take (10 + 7) / 8 = 2 bytes. A negative count goes to the base as 0, which leaves the
// check in the body to report it.
TBoolVector::TBoolVector(int32_t ElemCount, bool ADefaultValue, TSparseForm)
    : TSortableVector(1, ElemCount < 0 ? 0 : (ElemCount + 7) / 8, 0), FDefaultValue(ADefaultValue),
      FSparse(true), FSparseCount(ElemCount) {
  if (ElemCount < 0) Error(IDS_VEC_WRONG_SIZE, {ElemCount});
  ClearRange(0, FLimit);
  FCount = (ElemCount + 7) / 8;
}

TBoolVector::TBoolVector(int32_t ElemCount, void* aMemory, bool ADefaultValue, TOnMemory M)
    : TSortableVector(1, ElemCount, aMemory, M), FDefaultValue(ADefaultValue) {}

void TBoolVector::SetCount(int32_t V) {
  if (!FSparse) return TSortableVector::SetCount(V);
  if (V < 0) Error(IDS_VEC_WRONG_SIZE, {V});
  const int32_t old = FSparseCount;
  TSortableVector::SetCount((V + 7) / 8); // new bytes take the default's byte
  // Must be set before the loop, because PutAt checks its index. Growing from 3 to 10 items, the
  // loop rewrites items 3 to 7 of the old byte, while 8 and 9 lie in the new one. When the count
  // shrinks, the loop does nothing.
  FSparseCount = V;
  // The unused bits of the old last byte may hold anything.
  for (int32_t i = old; i < std::min(V, ((old + 7) / 8) * 8); ++i) PutAt(i, FDefaultValue);
}

// Offset and length are in bytes, so in packed form one step covers eight items.
void TBoolVector::ClearRange(int32_t ByteOffset, int32_t N) {
  if (N > 0) std::memset(FItems + ByteOffset, DefaultByte(), static_cast<size_t>(N));
}

std::vector<bool> TBoolVector::Values() const {
  std::vector<bool> v(GetCount());
  for (int32_t i = 0; i < GetCount(); ++i) v[i] = GetAt(i);
  return v;
}

void TBoolVector::SetItems(std::span<const bool> Values) {
  SetValues(std::vector<bool>(Values.begin(), Values.end()));
}

void TBoolVector::SetValues(const std::vector<bool>& Values) {
  const int32_t n = static_cast<int32_t>(Values.size());
  // The old counts are dropped first: when SetSparse has just switched the form, FCount is still
  // in the other form's unit.
  FCount = 0;
  FSparseCount = 0;
  if (FSparse) {
    TSortableVector::SetCount((n + 7) / 8);
    FSparseCount = n;
  } else {
    TSortableVector::SetCount(n);
  }
  for (int32_t i = 0; i < n; ++i) PutAt(i, Values[i]);
}

void TBoolVector::SetSparse(bool Value) {
  if (Value == FSparse) return;
  // Read before the switch, because GetAt decodes the bytes by FSparse.
  std::vector<bool> v = Values();
  FSparse = Value;
  SetValues(v);
}

bool TBoolVector::GetAt(int32_t I) const {
  CheckIndex(I);
  if (!FSparse) return FItems[I] != 0;
  // Item 9 is bit 1 of byte 1.
  return (FItems[I >> 3] >> (I & 7)) & 1;
}

void TBoolVector::PutAt(int32_t I, bool Value) {
  CheckIndex(I);
  if (!FSparse) {
    FItems[I] = Value;
    return;
  }
  const uint8_t bit = static_cast<uint8_t>(1u << (I & 7));
  if (Value)
    FItems[I >> 3] |= bit;
  else
    FItems[I >> 3] &= static_cast<uint8_t>(~bit);
}

void TBoolVector::GetUntyped(int32_t I, void* Result) const {
  *static_cast<uint8_t*>(Result) = GetAt(I);
}

// Gives -1, 0 or 1, with false below true; a non-zero byte at V counts as true.
int32_t TBoolVector::Compare(int32_t I, const void* V) const {
  return int32_t(GetAt(I)) - int32_t(*static_cast<const uint8_t*>(V) != 0);
}

void TBoolVector::Exchange(int32_t I, int32_t J) {
  bool a = GetAt(I), b = GetAt(J);
  PutAt(I, b);
  PutAt(J, a);
}

void TBoolVector::AtInsert(int32_t I, bool Value) {
  CheckRange(I, 0, GetCount());
  if (!FSparse) {
    InsertGap(I);
    FItems[I] = Value;
    return;
  }
  const int32_t n = FSparseCount;
  SetCount(n + 1);
  // Shifts from the top down, so an item is copied before its place is overwritten.
  for (int32_t k = n; k > I; --k) PutAt(k, GetAt(k - 1));
  PutAt(I, Value);
}

int32_t TBoolVector::Insert(bool Value) {
  int32_t i = GetCount();
  AtInsert(i, Value);
  return i;
}

void TBoolVector::AtDelete(int32_t I) {
  if (!FSparse) return TSortableVector::AtDelete(I);
  CheckIndex(I);
  // Shifts upwards from I; the count drops afterwards because the last item must still be
  // readable.
  for (int32_t k = I; k + 1 < FSparseCount; ++k) PutAt(k, GetAt(k + 1));
  SetCount(FSparseCount - 1);
}

void TBoolVector::FillValue(bool Value) {
  if (FCount > 0)
    std::memset(FItems, FSparse ? (Value ? 0xFF : 0x00) : uint8_t(Value),
                static_cast<size_t>(FCount));
}

void TBoolVector::SetToDefault() { ClearRange(0, FLimit); }

int32_t TBoolVector::IndexOf(bool Value) const {
  for (int32_t i = 0; i < GetCount(); ++i)
    if (GetAt(i) == Value) return i;
  return -1;
}

bool TBoolVector::Pop() {
  const int32_t n = GetCount();
  if (n == 0) return false;
  bool v = GetAt(n - 1);
  SetCount(n - 1);
  return v;
}

// When both vectors have the same form, whole bytes are combined first and the loop finishes the
// rest. With 11 packed items here and 8 in T, bytes is 1 and done is 8, so items 8 to 10 meet T's
// default. With 5 items in T no byte is fully covered, and the loop does everything.
void TBoolVector::LogicVector(const TBoolVector& T, TLogicOp Op) {
  const int32_t n = GetCount(), m = T.GetCount();
  int32_t done = 0;
  if (FSparse == T.FSparse) {
    // Whole bytes that hold items of both; the rest goes item by item.
    int32_t bytes = m >= n ? FCount : (FSparse ? m / 8 : m);
    bytes = std::min({bytes, FCount, T.FCount});
    switch (Op) {
    case TLogicOp::And:
      AndBlock(FItems, T.FItems, bytes);
      break;
    case TLogicOp::Or:
      OrBlock(FItems, T.FItems, bytes);
      break;
    case TLogicOp::Xor:
      XorBlock(FItems, T.FItems, bytes);
      break;
    }
    done = m >= n ? n : (FSparse ? bytes * 8 : bytes);
  }
  for (int32_t i = done; i < n; ++i) {
    bool a = GetAt(i), b = i < m ? T.GetAt(i) : T.FDefaultValue;
    PutAt(i, Op == TLogicOp::And ? (a && b) : Op == TLogicOp::Or ? (a || b) : (a != b));
  }
}

void TBoolVector::AndVector(const TBoolVector& T) { LogicVector(T, TLogicOp::And); }
void TBoolVector::OrVector(const TBoolVector& T) { LogicVector(T, TLogicOp::Or); }
void TBoolVector::XorVector(const TBoolVector& T) { LogicVector(T, TLogicOp::Xor); }

// The packed branch flips the unused bits as well, which is harmless because NumTrue and EqualTo
// mask them.
void TBoolVector::NotVector() {
  if (!FSparse) return NotBoolBlock(FItems, FCount);
  for (int32_t k = 0; k < FCount; ++k) FItems[k] = static_cast<uint8_t>(~FItems[k]);
}

void TBoolVector::AndItem(int32_t I, bool Value) { PutAt(I, GetAt(I) && Value); }
void TBoolVector::OrItem(int32_t I, bool Value) { PutAt(I, GetAt(I) || Value); }
void TBoolVector::XorItem(int32_t I, bool Value) { PutAt(I, GetAt(I) != Value); }
void TBoolVector::NotItem(int32_t I) { PutAt(I, !GetAt(I)); }

uint8_t TBoolVector::UsedMask(int32_t K) const {
  // For 10 items, byte 0 has rest 10 and mask 0xFF; byte 1 has rest 2 and mask 0x03.
  const int32_t rest = FSparseCount - K * 8;
  return rest >= 8 ? 0xFF : static_cast<uint8_t>((1u << rest) - 1);
}

int32_t TBoolVector::NumTrue() const {
  if (!FSparse) return CountBytes(FItems, 1, FCount);
  int32_t n = 0;
  for (int32_t k = 0; k < FCount; ++k) n += kBitCounts[FItems[k] & UsedMask(k)];
  return n;
}

bool TBoolVector::Dominates(const TBoolVector& T) const {
  const int32_t n = GetCount(), m = T.GetCount();
  for (int32_t i = 0; i < m; ++i)
    if (T.GetAt(i) && (i >= n || !GetAt(i))) return false;
  return true;
}

bool TBoolVector::EqualTo(const TVector& V) const {
  auto* o = dynamic_cast<const TBoolVector*>(&V);
  if (!o) Error(IDS_VEC_INCOMPATIBLE_CLASSES);
  if (o->GetCount() != GetCount()) return false;
  if (!FSparse && !o->FSparse) return CompareBlocks(FItems, o->FItems, FCount);
  if (FSparse && o->FSparse) {
    // The counts are equal here, so this vector's mask fits both sides.
    for (int32_t k = 0; k < FCount; ++k)
      if ((FItems[k] & UsedMask(k)) != (o->FItems[k] & UsedMask(k))) return false;
    return true;
  }
  return Values() == o->Values();
}

void TBoolVector::Assign(const TVector& Source) {
  auto* src = dynamic_cast<const TBoolVector*>(&Source);
  if (!src) Error(IDS_VEC_ASSIGN_ERROR);
  if (src == this) return;
  // The default and the items are taken over, but this vector keeps its own form; with differing
  // forms the items are repacked through SetValues.
  FDefaultValue = src->FDefaultValue;
  if (FSparse == src->FSparse) {
    TSortableVector::Assign(Source);
    FSparseCount = src->FSparseCount;
  } else {
    SetValues(src->Values());
  }
}

// Sets one random item of Lo..Hi, then shares the other K - 1 between the two sides by their
// length. Needs K no larger than the range, and the range all false on entry.
void TBoolVector::Place(int32_t Lo, int32_t Hi, int32_t K) {
  if (Lo > Hi || K < 1) return;
  const int32_t len = Hi - Lo + 1;
  const int32_t d = std::uniform_int_distribution<int32_t>(0, len - 1)(RandomGenerator());
  PutAt(Lo + d, true);
  // With 10 places, K = 4 and d = 6, 1.8 rounds to 2 for the left and leaves 1 for the right. With
  // 2 places, K = 2 and d = 1, 0.5 rounds to 0, and the clamp lifts it to 1 because the right side
  // is empty.
  int32_t e = static_cast<int32_t>(std::nearbyint(double(d) * (K - 1) / len));
  // Each side gets no more than it has room for, so exactly K items come out true.
  e = std::clamp(e, std::max(0, (K - 1) - (len - 1 - d)), std::min(d, K - 1));
  Place(Lo, Lo + d - 1, e);
  Place(Lo + d + 1, Hi, K - 1 - e);
}

// Above half, the false items are placed and the result inverted, which keeps the recursion short:
// 8 of 10 places 2 and flips.
void TBoolVector::FillRandom(int32_t ANumTrue) {
  const int32_t n = GetCount();
  FillValue(false);
  if (ANumTrue <= n / 2) {
    Place(0, n - 1, ANumTrue);
  } else {
    Place(0, n - 1, n - ANumTrue);
    NotVector();
  }
}

void TBoolVector::DebugWrite() const { DebugWrite(std::cout); }
void TBoolVector::DebugWrite01() const { DebugWrite01(std::cout); }

void TBoolVector::DebugWrite(std::ostream& Out) const {
  for (int32_t i = 0; i < GetCount(); ++i) Out << (GetAt(i) ? "TRUE " : "FALSE ");
  Out << '\n';
}

void TBoolVector::DebugWrite01(std::ostream& Out) const {
  for (int32_t i = 0; i < GetCount(); ++i) Out << (GetAt(i) ? "1 " : "0 ");
  Out << '\n';
}
