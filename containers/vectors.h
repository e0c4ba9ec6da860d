// The exceptions of the container library and the vector base: growable arrays of
// fixed-size elements kept in one contiguous block, with block moves and sorting.
#pragma once
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "containers/blockops.h"
#include "core/zyxsys.h"
#include "platform/format.h"
#include "resources/vectors_ids.h"

class TBaseStream;

class EVectorError : public Exception {
  TBX_CLASS_NAME(EVectorError)
public:
  using Exception::Exception;
};

// One of the container library's message texts (IDS_VEC_...; the trees' and
// dictionaries' texts among them, whose exception classes live with the trees).
std::u16string VectorMessage(uint32_t Id);

class TVectorObject : public TBaseObject {
  TBX_CLASS_NAME(TVectorObject)
public:
  // Raises EVectorError "Class <class name>: <Msg formatted with Args>".
  [[noreturn]] void ErrorObj(std::u16string_view Msg,
                             std::initializer_list<TVarRec> Args = {}) const;
  // The same with one of the library's message texts.
  [[noreturn]] void Error(uint32_t MsgId, std::initializer_list<TVarRec> Args = {}) const;
};

using TElemSize = uint16_t;

// Selects the constructors that work on caller memory.
struct TOnMemory {};
inline constexpr TOnMemory OnMemory{};
// Selects the constructors of the sparse (numeric) or packed (Boolean) form.
struct TSparseForm {};
inline constexpr TSparseForm SparseForm{};

class TVector : public TVectorObject {
  TBX_CLASS_NAME(TVector)
public:
  // The largest item memory a vector may hold, in bytes.
  static constexpr int64_t MaxDataSize = 0x3FFFFFFF;

  TVector(TElemSize AnElemSize, int32_t ALimit, int32_t ADelta);
  // Works on ACount elements of caller memory, which the vector never reallocates or frees.
  TVector(TElemSize AnElemSize, int32_t ACount, void* aMemory, TOnMemory);
  ~TVector() override;
  TVector(const TVector&) = delete;
  TVector& operator=(const TVector&) = delete;

  TElemSize ElemSize() const { return FElemSize; }
  int32_t Count() const { return GetCount(); }
  int32_t LastIndex() const { return GetCount() - 1; }
  int32_t Limit() const { return FLimit; }
  int32_t Delta() const { return FDelta; }
  void SetDelta(int32_t V) { FDelta = V; }
  void* Memory() const { return GetMemory(); }
  bool FixMemory() const { return FFixMemory; }

  virtual int32_t GetCount() const { return FCount; }
  virtual void SetCount(int32_t V);
  // Grows the capacity so that N elements fit, then resets the elements past the count.
  virtual void EnsureLimit(int32_t N);
  // Sets N elements from a byte offset of the item memory to the default.
  virtual void ClearRange(int32_t ByteOffset, int32_t N);
  // Opens a one-element gap at I (its bytes are stale until the caller writes them).
  virtual void InsertGap(int32_t I);
  virtual void SetLimit(int32_t V);
  virtual void* GetMemory() const { return FItems; }
  // The FCount elements as stored; only storable descendants provide them.
  virtual void WriteItems(TBaseStream& S) const;
  virtual void ReadItems(TBaseStream& S);
  virtual uint16_t ReadElemSize(TBaseStream& S);
  virtual void WriteElemSize(TBaseStream& S) const;
  // The stored form: one chunk with the element size, count, limit, delta and items.
  virtual void WriteToStream(TBaseStream& VStream) const;
  virtual void ReadFromStream(TBaseStream& VStream);
  virtual void Assign(const TVector& Source);
  virtual void CopyRange(int32_t FromIndex, const TVector& Source, int32_t SourceFrom,
                         int32_t SourceTo);
  virtual void MoveRange(int32_t FromIndex, int32_t ToIndex, int32_t ACount);
  virtual void ExchangeRange(int32_t FromIndex, int32_t ToIndex, int32_t ACount);
  virtual bool EqualTo(const TVector& V) const;
  virtual void AtDelete(int32_t I);
  virtual void DeleteRange(int32_t I, int32_t ACount);
  virtual void DeleteAll() { SetCount(0); }
  // Memory estimate: the items plus the 19 bytes of the fields.
  virtual int32_t SizeInBytes() const { return FElemSize * FCount + 19; }
  virtual void Pack() { SetLimit(FCount); }

  void Store(TBaseStream& S) const { WriteToStream(S); }
  // A new vector of class V read from its stored form.
  template <class V>
  static std::unique_ptr<V> Load(TBaseStream& S) {
    auto v = std::make_unique<V>();
    v->ReadFromStream(S);
    return v;
  }
  void Grow(int32_t aDelta) { SetCount(Count() + aDelta); }
  bool ValidIndex(int32_t I) const { return I >= 0 && I < FCount; }

protected:
  // Exact capacity.
  void ReallocItems(int32_t N);
  uint8_t* ItemPtr(int32_t I) const { return FItems + static_cast<ptrdiff_t>(I) * FElemSize; }
  // "Range check error" unless 0 <= First and First + N <= Bound.
  void CheckRange(int32_t First, int32_t N, int32_t Bound) const;
  void CheckIndex(int32_t I) const { CheckRange(I, 1, Count()); }

  int32_t FDelta = 0;
  int32_t FLimit = 0;
  TElemSize FElemSize = 0;
  bool FFixMemory = false;
  int32_t FCount = 0;
  uint8_t* FItems = nullptr;
};

// Hoare's quicksort of L..R: Load(i) gives the pivot taken from item i, Cmp(i, pivot)
// compares an item with it (negative, 0, positive), Swap(i, j) exchanges two items and
// Recurse(l, r) sorts a left part. Not stable.
template <class LoadFn, class CmpFn, class SwapFn, class RecurseFn>
void HoareSort(int32_t L, int32_t R, LoadFn Load, CmpFn Cmp, SwapFn Swap, RecurseFn Recurse) {
  int32_t I;
  do {
    I = L;
    int32_t J = R;
    const auto pivot = Load(L + (R - L) / 2);
    do {
      while (Cmp(I, pivot) < 0) ++I;
      while (Cmp(J, pivot) > 0) --J;
      if (I <= J) {
        if (I != J) Swap(I, J);
        ++I;
        --J;
      }
    } while (I <= J);
    if (L < J) Recurse(L, J);
    L = I;
  } while (I < R);
}

// -1, 0 or 1 as A sorts before, with or after B.
template <class T>
int32_t Order(const T& A, const T& B) {
  return A < B ? -1 : B < A ? 1 : 0;
}

// Binary searches of L..H, where Cmp(m) tells how item m sorts against the value sought
// (negative: before it).
// Stops at the first middle item found equal (Index := it, true); otherwise Index := the
// insertion point and false.
template <class CmpFn>
bool BinarySearchAny(int32_t L, int32_t H, CmpFn Cmp, int32_t& Index) {
  while (L <= H) {
    const int32_t m = L + (H - L) / 2;
    const int32_t c = Cmp(m);
    if (c == 0) {
      Index = m;
      return true;
    }
    if (c < 0)
      L = m + 1;
    else
      H = m - 1;
  }
  Index = L;
  return false;
}
// Index := the first position whose item does not sort before the value (the insertion
// point); true when an equal item exists.
template <class CmpFn>
bool BinarySearchFirst(int32_t L, int32_t H, CmpFn Cmp, int32_t& Index) {
  bool found = false;
  while (L <= H) {
    const int32_t m = L + (H - L) / 2;
    const int32_t c = Cmp(m);
    if (c < 0)
      L = m + 1;
    else {
      H = m - 1;
      if (c == 0) found = true;
    }
  }
  Index = L;
  return found;
}

class TSortableVector : public TVector {
  TBX_CLASS_NAME(TSortableVector)
public:
  using TVector::TVector;

  // Copies element I into a buffer of at most 1024 bytes.
  virtual void GetUntyped(int32_t I, void* Result) const = 0;
  // Element I against the value in V: negative, 0 or positive.
  virtual int32_t Compare(int32_t I, const void* V) const = 0;
  virtual void Exchange(int32_t I, int32_t J) = 0;
  virtual void DoSortRange(int32_t L, int32_t R);
  virtual void DoSortRangeDesc(int32_t L, int32_t R);
  // Keep this vector parallel to an index vector; only vectors that serve one have them.
  virtual void ExpandHelper(int32_t I);
  virtual void SortHelper(int32_t I, int32_t J);

  void SortRange(int32_t L, int32_t R);
  void SortRangeDesc(int32_t L, int32_t R);
  void Sort() { SortRange(0, Count() - 1); }
  void SortDesc() { SortRangeDesc(0, Count() - 1); }
  // Sorts and applies every exchange to the companion vectors too (nil entries skipped).
  void SortRangeWith(int32_t L, int32_t R, TSortableVector* AVector);
  void SortRangeDescWith(int32_t L, int32_t R, TSortableVector* AVector);
  void SortWith(TSortableVector* AVector) { SortRangeWith(0, Count() - 1, AVector); }
  void SortDescWith(TSortableVector* AVector) { SortRangeDescWith(0, Count() - 1, AVector); }
  void SortWithArray(std::span<TSortableVector* const> AVectors);
  void SortDescWithArray(std::span<TSortableVector* const> AVectors);
  void SortWithArray(std::initializer_list<TSortableVector*> AVectors) {
    SortWithArray(std::span<TSortableVector* const>(AVectors.begin(), AVectors.size()));
  }
  void SortDescWithArray(std::initializer_list<TSortableVector*> AVectors) {
    SortDescWithArray(std::span<TSortableVector* const>(AVectors.begin(), AVectors.size()));
  }
  void Invert();

protected:
  static constexpr int PivotSize = 1024;
  // Hoare's quicksort through GetUntyped/Compare/Exchange; with companions it recurses on
  // its own, without them through the virtual DoSortRange(Desc).
  void QuickSort(int32_t L, int32_t R, bool Desc, std::span<TSortableVector* const> With);
};

// Element access of a fixed width W over the item memory, and the raw fills, searches and
// counts of the dense forms.
template <class W>
class TBaseNVector : public TSortableVector {
public:
  TBaseNVector(int32_t ALimit, int32_t ADelta) : TSortableVector(sizeof(W), ALimit, ADelta) {}
  TBaseNVector(int32_t ACount, void* aMemory, TOnMemory M)
      : TSortableVector(sizeof(W), ACount, aMemory, M) {}

  void GetUntyped(int32_t I, void* Result) const override {
    std::memcpy(Result, ItemPtr(I), sizeof(W));
  }

protected:
  W* Raw() const { return reinterpret_cast<W*>(FItems); }
  void RawFill(int32_t From, int32_t N, W Value) {
    if (N > 0) FillItems<W>(Raw() + From, Value, N);
  }
  // First index >= I holding Value (a negative I counts as 0); -1 when absent.
  int32_t RawIndexFrom(int32_t I, W Value) const {
    if (I < 0) I = 0;
    if (I >= FCount) return -1;
    int32_t r = IndexOfItem<W>(Raw() + I, Value, FCount - I);
    return r < 0 ? -1 : r + I;
  }
  // Last index <= I holding Value (I past the end counts as the last item); -1 when absent.
  int32_t RawLastIndexFrom(int32_t I, W Value) const {
    if (I >= FCount) I = FCount - 1;
    if (I < 0) return -1;
    return LastIndexOfItem<W>(Raw(), Value, I + 1);
  }
  int32_t RawCount(W Value) const { return CountItems<W>(Raw(), Value, FCount); }
};

using TBase8Vector = TBaseNVector<uint8_t>;
using TBase16Vector = TBaseNVector<uint16_t>;
using TBase32Vector = TBaseNVector<uint32_t>;
