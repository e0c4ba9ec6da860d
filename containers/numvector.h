// Vectors of integers with a default value, item-wise arithmetic, statistics, searches in
// sorted data and a sparse form that stores only the items that differ from the default.
// One template, compiled for int32, uint8 and uint16 items.
#pragma once
#include <iosfwd>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

#include "containers/indexvector.h"
#include "containers/vectors.h"

template <class T>
struct TNumberVectorTraits;

template <class T>
class TNumberVector : public TBaseNVector<std::make_unsigned_t<T>> {
  TBX_CLASS_NAME(TNumberVector)
  using U = std::make_unsigned_t<T>;
  using Base = TBaseNVector<U>;
  using Traits = TNumberVectorTraits<T>;

public:
  using TItem = T;
  // The type of sums and of the dot product.
  using TSum = std::conditional_t<std::is_signed_v<T>, int32_t, uint32_t>;

  // Dense: ElemCount items, all ADefaultValue.
  explicit TNumberVector(int32_t ElemCount = 0, T ADefaultValue = 0);
  // Sparse: logical count ElemCount, nothing stored.
  TNumberVector(int32_t ElemCount, T ADefaultValue, TSparseForm);
  // Dense over ElemCount items of caller memory, which are left as they are.
  TNumberVector(int32_t ElemCount, void* aMemory, T ADefaultValue, TOnMemory);
  ~TNumberVector() override;

  T DefaultValue() const { return FDefaultValue; }
  // Stored items: the count in the dense form, the non-default items in the sparse one.
  int32_t NonDefaultCount() const { return this->FCount; }
  bool Sparse() const { return FSparseVector; }
  void SetSparse(bool Value);
  bool CanDirectMemoryAccess() const { return !FSparseVector; }
  void SetItems(std::span<const T> Values);
  // Every item in order (the logical items in the sparse form).
  std::vector<T> Values() const;

  // ---- overrides of the base ----
  int32_t GetCount() const override { return FSparseVector ? FSparseCount : this->FCount; }
  void SetCount(int32_t V) override;
  void ClearRange(int32_t ByteOffset, int32_t N) override;
  void* GetMemory() const override;
  // The stored items as little-endian values.
  void WriteItems(TBaseStream& S) const override;
  void ReadItems(TBaseStream& S) override;
  // The base chunk, then a chunk flagged with the type code: default, form, and in the
  // sparse form the logical count and the positions.
  void WriteToStream(TBaseStream& VStream) const override;
  void ReadFromStream(TBaseStream& VStream) override;
  void Assign(const TVector& Source) override;
  void CopyRange(int32_t FromIndex, const TVector& Source, int32_t SourceFrom,
                 int32_t SourceTo) override;
  void MoveRange(int32_t FromIndex, int32_t ToIndex, int32_t ACount) override;
  void ExchangeRange(int32_t FromIndex, int32_t ToIndex, int32_t ACount) override;
  bool EqualTo(const TVector& V) const override;
  void AtDelete(int32_t I) override;
  void DeleteRange(int32_t I, int32_t ACount) override;
  void DeleteAll() override;
  int32_t SizeInBytes() const override;
  void Pack() override;
  void GetUntyped(int32_t I, void* Result) const override;
  int32_t Compare(int32_t I, const void* V) const override;
  void Exchange(int32_t I, int32_t J) override;
  void DoSortRange(int32_t L, int32_t R) override;
  void DoSortRangeDesc(int32_t L, int32_t R) override;
  void ExpandHelper(int32_t I) override;
  void SortHelper(int32_t I, int32_t J) override;

  virtual T ReadDefaultValue(TBaseStream& S);
  virtual void WriteDefaultValue(TBaseStream& S) const;
  // The flags of the second stored chunk: 6 for Int32, 3 for UInt8, 5 for UInt16 items.
  virtual uint16_t StreamTypeCode() const { return Traits::TypeCode; }

  // ---- items ----
  virtual T GetAtDense(int32_t I) const;
  virtual T GetAt(int32_t I) const;
  virtual void PutAt(int32_t I, T Value);
  virtual void SetToDefault();
  virtual void FillValue(int32_t FromInd, int32_t ToInd, T Value);
  virtual void FillValue(T Value);
  virtual void AtInsert(int32_t I, T Value);
  virtual int32_t Insert(T Value);
  void Move(int32_t CurIndex, int32_t NewIndex);
  virtual void ConcatenateWith(const TNumberVector& V);
  T operator[](int32_t I) const { return GetAt(I); }

  // ---- searches (logical positions, -1 when absent) ----
  virtual int32_t IndexFrom(int32_t I, T Value) const;
  virtual int32_t LastIndexFrom(int32_t I, T Value) const;
  virtual int32_t NumberOfValues(T Value) const;
  int32_t IndexOf(T Value) const { return IndexFrom(0, Value); }
  int32_t LastIndexOf(T Value) const { return LastIndexFrom(GetCount() - 1, Value); }
  int32_t Delete(T Value) { return DeleteFound(IndexOf(Value)); }
  int32_t DeleteLast(T Value) { return DeleteFound(LastIndexOf(Value)); }
  int32_t DeleteFrom(int32_t I, T Value) { return DeleteFound(IndexFrom(I, Value)); }
  int32_t DeleteLastFrom(int32_t I, T Value) { return DeleteFound(LastIndexFrom(I, Value)); }
  void DeleteValues(T Value) { DeleteValues(Value, Value); }
  void DeleteValues(T MinValue, T MaxValue);
  // Binary searches of ascending data: a position found equal, or -1.
  int32_t SearchInSortedRange(T Value, int32_t L, int32_t H) const;
  int32_t SearchInSorted(T Value) const { return SearchInSortedRange(Value, 0, GetCount() - 1); }
  // Index := the first position in L..H+1 not less than Value; true when Value is there.
  bool SearchInRange(T Value, int32_t L, int32_t H, int32_t& Index) const;
  bool Search(T Value, int32_t& Index) const {
    return SearchInRange(Value, 0, GetCount() - 1, Index);
  }
  // The same for descending data (Index: the first position not greater than Value).
  int32_t SearchDescInSortedRange(T Value, int32_t L, int32_t H) const;
  int32_t SearchDescInSorted(T Value) const {
    return SearchDescInSortedRange(Value, 0, GetCount() - 1);
  }
  bool SearchDescInRange(T Value, int32_t L, int32_t H, int32_t& Index) const;
  bool SearchDesc(T Value, int32_t& Index) const {
    return SearchDescInRange(Value, 0, GetCount() - 1, Index);
  }
  // The last item; an empty vector is "Wrong vector size (0).".
  T Last() const;
  T Pop();

  // ---- arithmetic (results wrap in T; a zero divisor is "Division by zero.") ----
  virtual void AddScalar(T Value);
  virtual void SubScalar(T Value);
  virtual void MulScalar(T Value);
  virtual void DivScalar(T Value);
  void AddScalar(T Value, int32_t AFrom, int32_t ATo);
  void Abs();
  void Sqr();
  virtual void ArithmeticProgression(T A0, T D);
  // Item by item over this vector's count; V's items past its count count as its default.
  virtual void AddVector(const TNumberVector& V);
  virtual void SubVector(const TNumberVector& V);
  virtual void MulVector(const TNumberVector& V);
  virtual void DivVector(const TNumberVector& V);
  virtual void AddScaled(T Factor, const TNumberVector& V);
  virtual void AddVectorRange(int32_t FromIndex, const TNumberVector& V, int32_t SourceFrom,
                              int32_t SourceTo);
  virtual void SubVectorRange(int32_t FromIndex, const TNumberVector& V, int32_t SourceFrom,
                              int32_t SourceTo);
  // One item, checked against the count; the new item.
  virtual T IncItem(int32_t I, T Value);
  virtual T DecItem(int32_t I, T Value);
  virtual T MulItem(int32_t I, T Value);
  virtual T DivItem(int32_t I, T Value);
  virtual T OrItem(int32_t I, T Value);
  virtual T XorItem(int32_t I, T Value);
  virtual T AndItem(int32_t I, T Value);
  virtual T NotItem(int32_t I);

  // ---- statistics ----
  virtual T Min() const;
  virtual T Max() const;
  virtual int32_t MinIndexFromTo(int32_t FromInd, int32_t ToInd, T& MinValue) const;
  virtual int32_t MaxIndexFromTo(int32_t FromInd, int32_t ToInd, T& MaxValue) const;
  int32_t MinIndex(T& MinValue) const { return MinIndexFromTo(0, GetCount() - 1, MinValue); }
  int32_t MaxIndex(T& MaxValue) const { return MaxIndexFromTo(0, GetCount() - 1, MaxValue); }
  virtual void MaxMinFromTo(int32_t FromInd, int32_t ToInd, T& MaxValue, T& MinValue) const;
  // Largest and smallest |item k+1 - item k| for FromInd <= k < ToInd (int32 items only).
  void MaxMinAbsDiffFromTo(int32_t FromInd, int32_t ToInd, uint32_t& MaxDiff,
                           uint32_t& MinDiff) const requires std::is_same_v<T, int32_t>;
  virtual long double MiddleFromTo(int32_t FromInd, int32_t ToInd) const;
  virtual TSum SumFromTo(int32_t FromInd, int32_t ToInd) const;
  virtual TSum Sum() const;
  virtual uint32_t AbsSumFromTo(int32_t FromInd, int32_t ToInd) const;
  virtual uint32_t SqrSum() const;
  virtual TSum DotProduct(const TNumberVector& V) const;
  virtual uint32_t ScrEuclidianMetric(const TNumberVector& V) const;
  virtual uint32_t RectangularMetric(const TNumberVector& V) const;
  // Percentage of stored items; 0 for an empty vector.
  int32_t Filling() const;
  // The current form is smaller than a dense copy would be.
  bool Valid() const;
  // Items as decimals separated by ", ", then a line end; nothing for an empty vector.
  void DebugWrite() const;
  void DebugWrite(std::ostream& Out) const;

protected:
  static U Bits(T V) { return static_cast<U>(V); }
  T* Items() const { return reinterpret_cast<T*>(this->FItems); }
  int32_t DeleteFound(int32_t I) {
    if (I >= 0) AtDelete(I);
    return I;
  }
  // Replaces every item, keeping the form.
  void Rebuild(const std::vector<T>& Vals);
  T ItemOrDefault(int32_t I) const { return I < GetCount() ? GetAt(I) : FDefaultValue; }
  void CheckDivisor(T Value) const;
  // Calls F(position, item) for every position of FromInd..ToInd in order.
  template <class F>
  void Walk(int32_t FromInd, int32_t ToInd, F f) const;
  void CheckFromTo(int32_t FromInd, int32_t ToInd) const;
  // The table entry for dense scalar or vector operations.
  void TableOp(int Entry, T* A, const void* B, int32_t N) const {
    if (N > 0) VectorOpTable[Entry](A, B, N);
  }
  template <class F>
  void VectorOp(const TNumberVector& V, int Entry, F Op);
  template <class F>
  void RangeOp(int32_t FromIndex, const TNumberVector& V, int32_t SourceFrom, int32_t SourceTo,
               int Entry, F Op);
  // Item I := Op(item I), checked against the count; the new item.
  template <class F>
  T ItemOp(int32_t I, F Op);

  T FDefaultValue = 0;
  bool FSparseVector = false;
  std::unique_ptr<TSVIndexVector> FIndex; // sparse form: positions of the stored items
  int32_t FSparseCount = 0;
};

template <>
struct TNumberVectorTraits<int32_t> {
  static constexpr int AddVec = voAddVecInt32, SubVec = voSubVecInt32;
  static constexpr int AddS = voAddScalarInt32, SubS = voSubScalarInt32;
  static constexpr int MulS = voMulScalarInt32, DivS = voDivScalarInt32;
  static constexpr int SumEntry = vsSumInt32;
  static constexpr uint16_t TypeCode = 6;
  static constexpr int32_t SizeAddend = 13;
};
template <>
struct TNumberVectorTraits<uint8_t> {
  static constexpr int AddVec = voAddVecUInt8, SubVec = voSubVecUInt8;
  static constexpr int AddS = voAddScalarUInt8, SubS = voSubScalarUInt8;
  static constexpr int MulS = voMulScalarUInt8, DivS = voDivScalarUInt8;
  static constexpr int SumEntry = vsSumUInt8;
  static constexpr uint16_t TypeCode = 3;
  static constexpr int32_t SizeAddend = 10;
};
template <>
struct TNumberVectorTraits<uint16_t> {
  static constexpr int AddVec = voAddVecUInt16, SubVec = voSubVecUInt16;
  static constexpr int AddS = voAddScalarUInt16, SubS = voSubScalarUInt16;
  static constexpr int MulS = voMulScalarUInt16, DivS = voDivScalarUInt16;
  static constexpr int SumEntry = vsSumUInt16;
  static constexpr uint16_t TypeCode = 5;
  static constexpr int32_t SizeAddend = 11;
};

extern template class TNumberVector<int32_t>;
extern template class TNumberVector<uint8_t>;
extern template class TNumberVector<uint16_t>;

class TInt32Vector : public TNumberVector<int32_t> {
  TBX_CLASS_NAME(TInt32Vector)
public:
  using TNumberVector<int32_t>::TNumberVector;
};

class TUInt8Vector : public TNumberVector<uint8_t> {
  TBX_CLASS_NAME(TUInt8Vector)
public:
  using TNumberVector<uint8_t>::TNumberVector;
};

class TUInt16Vector : public TNumberVector<uint16_t> {
  TBX_CLASS_NAME(TUInt16Vector)
public:
  using TNumberVector<uint16_t>::TNumberVector;
};
