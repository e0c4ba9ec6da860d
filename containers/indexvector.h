// Vectors of int32 entries kept in ascending order, with binary-search lookups and bulk
// shifts above a threshold; the source-aware form keeps a second vector parallel.
#pragma once
#include "containers/vectors.h"

class TIndexVector : public TBase32Vector {
  TBX_CLASS_NAME(TIndexVector)
public:
  explicit TIndexVector(int32_t ALimit);

  // Growing the count leaves the new entries unordered until the next lookup.
  void SetCount(int32_t V) override;
  int32_t Compare(int32_t I, const void* V) const override;
  void Exchange(int32_t I, int32_t J) override;
  // The entries as little-endian int32 values.
  void WriteItems(TBaseStream& S) const override;
  void ReadItems(TBaseStream& S) override;

  // Sorts first when the entries are marked unordered.
  virtual int32_t GetAt(int32_t I);
  // An entry out of order with its neighbours marks the vector unordered.
  virtual void PutAt(int32_t I, int32_t Value);
  virtual void AtInsert(int32_t I, int32_t Value);

  // Index := the insertion point of Value; true when an equal entry exists.
  bool FindValue(int32_t Value, int32_t& Index);
  int32_t IndexOf(int32_t Value);
  // The number of entries less than Value.
  int32_t IndexOfLastLessThen(int32_t Value);
  // Entries greater than Value move down by one; the position of Value, or -1.
  int32_t DecreaseGreater(int32_t Value);
  // Entries not less than Value move up by one; the insertion point of Value.
  int32_t IncreaseGreaterEqual(int32_t Value);
  // The position of Value, inserted at its place when absent.
  int32_t FindOrAdd(int32_t Value);
  // As FindOrAdd for an absent value; a present one is "Duplicate values not allowed.".
  int32_t Add(int32_t Value);

  bool NotSorted() const { return FNotSorted; }
  int32_t operator[](int32_t I) const { return Entries()[I]; }

protected:
  int32_t* Entries() const { return reinterpret_cast<int32_t*>(FItems); }
  void EnsureSorted();

  bool FNotSorted = false;
};

// An index whose structural changes are mirrored in a source vector (not owned): a gap
// opened here opens one at the same index there, an exchange exchanges there too.
class TSVIndexVector : public TIndexVector {
  TBX_CLASS_NAME(TSVIndexVector)
public:
  TSVIndexVector(int32_t ALimit, TSortableVector* SrcVector)
      : TIndexVector(ALimit), FSrcVector(SrcVector) {}

  void InsertGap(int32_t I) override;
  void Exchange(int32_t I, int32_t J) override;
  // Appends without touching the source; the caller keeps the order.
  void InsertWithoutReallocate(int32_t Value);

private:
  TSortableVector* FSrcVector;
};
