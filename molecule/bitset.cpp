#include "molecule/bitset.h"

#include <algorithm>
#include <bit>

#include "core/basestream.h"
#include "platform/format.h"

namespace {

// Parts come in groups of four, so that the whole-set operations can work a group at a time.
int32_t PartsFor(int32_t Capacity) {
  if (Capacity <= 0) return 0;
  // Widened to 64 bits so that adding 31 cannot overflow near the largest capacity. Capacity 33
  // needs 2 parts and gets 4; capacity 129 needs 5 and gets 8.
  int32_t parts = static_cast<int32_t>((int64_t{Capacity} + 31) / 32);
  return (parts + 3) / 4 * 4;
}

// The stored count is 16 bits wide. As counts are multiples of four, the largest set that can be
// stored has 65532 parts.
constexpr int32_t kMaxStoredParts = 0xFFFF;

} // namespace

TBitset::TBitset(int32_t ACapacity)
    : FCapacity(std::max(ACapacity, 0)), FPartsNumber(PartsFor(ACapacity)),
      FParts(static_cast<size_t>(FPartsNumber), 0u) {}

std::unique_ptr<TBitset> TBitset::CreateCopy(const TBitset* Source) {
  if (!Source) return std::make_unique<TBitset>(0);
  auto b = std::make_unique<TBitset>(Source->FCapacity);
  b->FParts = Source->FParts;
  return b;
}

std::unique_ptr<TBitset> TBitset::Load(TBaseStream& S) {
  int32_t p = S.ReadUInt16();
  int64_t size = S.GetSize(), pos = S.GetPos();
  // The length is checked before allocating, but only when the stream reports a non-negative size
  // and position; otherwise a short stream is caught by the validity test after the reads.
  if (!S.Valid() || (size >= 0 && pos >= 0 && int64_t{p} * 4 > size - pos)) {
    auto failed = std::make_unique<TBitset>(0);
    if (S.Valid()) S.Error(EsReadBeyondEnd, p);
    throw EFail(failed.get());
  }
  // The count read need not be a multiple of four: 3 gives capacity 96 and four parts, the last of
  // which stays zero.
  auto b = std::make_unique<TBitset>(32 * p);
  for (int32_t i = 0; i < p; ++i) b->FParts[i] = S.ReadUInt32();
  if (!S.Valid()) throw EFail(b.get());
  return b;
}

void TBitset::Store(TBaseStream& S) const {
  if (FPartsNumber > kMaxStoredParts) throw EFail(this);
  S.WriteUInt16(static_cast<uint16_t>(FPartsNumber));
  for (uint32_t part : FParts) S.WriteUInt32(part);
}

// For 40 bits, part 0 gives all ones, part 1 gives 0xFF (8 bits below) and part 2 gives 0. The
// full-part case must come first, because shifting a 32-bit value by 32 is undefined.
uint32_t TBitset::PartMask(int32_t P, int32_t Bits) {
  int32_t below = Bits - P * 32;
  if (below >= 32) return 0xFFFFFFFFu;
  if (below <= 0) return 0;
  return (1u << below) - 1;
}

int32_t TBitset::Count() const {
  int32_t n = 0;
  for (uint32_t part : FParts) n += std::popcount(part);
  return n;
}

bool TBitset::IsEmpty() const {
  return std::all_of(FParts.begin(), FParts.end(), [](uint32_t p) { return p == 0; });
}

bool TBitset::Bits(int32_t I) const {
  // The test is against the capacity, not the storage: with capacity 40, element 40 would still
  // fall inside an allocated part.
  if (I < 0 || I >= FCapacity) return false;
  return (FParts[I / 32] >> (I % 32)) & 1u;
}

void TBitset::SetBits(int32_t I, bool Value) {
  if (I < 0 || I >= FCapacity) return;
  uint32_t bit = 1u << (I % 32);
  if (Value)
    FParts[I / 32] |= bit;
  else
    FParts[I / 32] &= ~bit;
}

void TBitset::Clear() { std::fill(FParts.begin(), FParts.end(), 0u); }

void TBitset::Inverse() {
  for (int32_t p = 0; p < FPartsNumber; ++p) FParts[p] = ~FParts[p] & PartMask(p, FCapacity);
}

// Keeps this set's own capacity: elements of Other that do not fit are dropped, and parts Other
// lacks become zero. Nil leaves the set unchanged.
TBitset& TBitset::Copy(const TBitset* Other) {
  if (!Other) return *this;
  int32_t bits = std::min(FCapacity, Other->FCapacity);
  for (int32_t p = 0; p < FPartsNumber; ++p) {
    uint32_t from = p < Other->FPartsNumber ? Other->FParts[p] : 0u;
    FParts[p] = from & PartMask(p, bits);
  }
  return *this;
}

TBitset& TBitset::Append(const TBitset* Other) {
  if (!Other) return *this;
  int32_t bits = std::min(FCapacity, Other->FCapacity);
  for (int32_t p = 0; p < FPartsNumber && p < Other->FPartsNumber; ++p)
    FParts[p] |= Other->FParts[p] & PartMask(p, bits);
  return *this;
}

void TBitset::Intersect(const TBitset* Other) {
  // Nil counts as the empty set, so nothing remains.
  if (!Other) {
    Clear();
    return;
  }
  for (int32_t p = 0; p < CommonParts(*Other); ++p) FParts[p] &= Other->FParts[p];
}

void TBitset::Subtract(const TBitset* Other) {
  if (!Other) return;
  for (int32_t p = 0; p < CommonParts(*Other); ++p) FParts[p] &= ~Other->FParts[p];
}

bool TBitset::IsIntersect(const TBitset* Other) const {
  if (!Other) return false;
  for (int32_t p = 0; p < CommonParts(*Other); ++p)
    if (FParts[p] & Other->FParts[p]) return true;
  return false;
}

bool TBitset::Includes(const TBitset* Other) const {
  if (!Other) return true;
  int32_t bits = std::min(FCapacity, Other->FCapacity);
  for (int32_t p = 0; p < FPartsNumber && p < Other->FPartsNumber; ++p)
    if (Other->FParts[p] & PartMask(p, bits) & ~FParts[p]) return false;
  return true;
}

// Capacity 6 with members 1 and 5 gives "(0) 01000 (5) 1" with numbering, and "010001" without.
std::u16string TBitset::ToString(bool WithNumbering, bool WithoutZeros) const {
  std::u16string s;
  if (WithNumbering) s = Format(u"(%d) ", {0});
  for (int32_t i = 0; i < FCapacity; ++i) {
    if (WithNumbering && i > 0 && i % 5 == 0) s += Format(u" (%d) ", {i});
    s += Bits(i) ? u'1' : (WithoutZeros ? u'.' : u'0');
  }
  return s;
}
