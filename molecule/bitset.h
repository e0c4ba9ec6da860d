// A fixed-capacity set of small non-negative integers held as bits: sets of atom or bond
// numbers with membership, union, intersection, difference and inclusion, and a stored form.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/zyxsys.h"

class TBaseStream;

class TBitset : public TBaseObject {
  TBX_CLASS_NAME(TBitset)
public:
  // Elements 0..ACapacity - 1 (none for a capacity below 1).
  explicit TBitset(int32_t ACapacity);
  // Source's capacity and elements; an empty set of capacity 0 for none.
  static std::unique_ptr<TBitset> CreateCopy(const TBitset* Source);
  // From the stored form: the capacity is 32 times the stored part count. A count that the
  // stream cannot hold is a read beyond its end and raises EFail.
  static std::unique_ptr<TBitset> Load(TBaseStream& S);
  // Raises EFail when the part count does not fit the stored form's 16 bits.
  void Store(TBaseStream& S) const;

  int32_t Capacity() const { return FCapacity; }
  int32_t PartsNumber() const { return FPartsNumber; }
  const std::vector<uint32_t>& Parts() const { return FParts; }
  int32_t Count() const;
  bool IsEmpty() const;
  // False outside 0..Capacity - 1.
  bool Bits(int32_t I) const;
  // Ignores I outside 0..Capacity - 1.
  void SetBits(int32_t I, bool Value);

  void Insert(int32_t Value) { SetBits(Value, true); }
  void Clear();
  void Inverse();
  TBitset& Copy(const TBitset* Other);
  TBitset& Append(const TBitset* Other);
  void Intersect(const TBitset* Other);
  void Subtract(const TBitset* Other);
  bool IsIntersect(const TBitset* Other) const;
  bool Includes(const TBitset* Other) const;
  // "1" per member, "0" (or "." WithoutZeros) otherwise; WithNumbering puts "(0) " in
  // front and " (i) " before every fifth element i.
  std::u16string ToString(bool WithNumbering, bool WithoutZeros) const;

private:
  // The mask of the bits of part P below Bits elements.
  static uint32_t PartMask(int32_t P, int32_t Bits);
  // Parts both sets have, in whole groups of four.
  int32_t CommonParts(const TBitset& Other) const {
    return FPartsNumber < Other.FPartsNumber ? FPartsNumber : Other.FPartsNumber;
  }

  int32_t FCapacity = 0;
  int32_t FPartsNumber = 0;
  std::vector<uint32_t> FParts;
};
