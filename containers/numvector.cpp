/*
 * Implements a vector of numbers that is either dense, with one slot per position, or sparse,
 * storing just the items that differ from a default. In sparse form the item array and FIndex run
 * in parallel: slot k holds the value for position FIndex[k], positions ascend, and no stored item
 * equals the default. FCount then counts stored items and FSparseCount the logical length. Bulk
 * changes to sparse vectors mostly expand the contents with Values, edit the copy and put it back
 * through Rebuild, while single items go through GetAt and PutAt.
 */
#include "containers/numvector.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <ostream>

#include "core/basestream.h"

namespace {

// |V| as an unsigned 32-bit value (exact for every int32, the minimum included).
template <class T>
uint32_t AbsU(T V) {
  // Negation comes after the cast to unsigned, where it wraps instead of overflowing: -2147483648
  // gives 2147483648.
  if constexpr (std::is_signed_v<T>)
    return V < 0 ? 0u - static_cast<uint32_t>(V) : static_cast<uint32_t>(V);
  else
    return V;
}
// The 32-bit signed difference of two items.
template <class T>
int32_t Diff32(T a, T b) {
  // Unsigned subtraction wraps instead of overflowing: 3 and 5 give -2, while 2147483647 and -1
  // give -2147483648.
  return static_cast<int32_t>(static_cast<uint32_t>(int32_t(a)) -
                              static_cast<uint32_t>(int32_t(b)));
}

// Sorts slots L to R, both included, by giving HoareSort callbacks to fetch, compare, swap and
// sort a sub-range. The pivot p is passed by value, so a swap cannot change it during a pass. For
// a descending sort the arguments of Order trade places.
template <class T>
void TypedSort(T* a, int32_t L, int32_t R, bool Desc) {
  auto cmp = [a, Desc](int32_t i, T p) { return Desc ? Order(p, a[i]) : Order(a[i], p); };
  HoareSort(
      L, R, [a](int32_t i) { return a[i]; }, cmp,
      [a](int32_t i, int32_t j) { std::swap(a[i], a[j]); },
      [a, Desc](int32_t l, int32_t r) { TypedSort(a, l, r, Desc); });
}

} // namespace

// ---- construction and form ----

template <class T>
TNumberVector<T>::TNumberVector(int32_t ElemCount, T ADefaultValue)
    : Base(ElemCount, 0), FDefaultValue(ADefaultValue) {
  if (ElemCount < 0) this->Error(IDS_VEC_WRONG_SIZE, {ElemCount});
  // The fill has to wait until FDefaultValue is set, which happens after the base part is built.
  // It covers the capacity up to FLimit, not just the items in use.
  ClearRange(0, this->FLimit);
  this->FCount = ElemCount;
}

// The length goes to FSparseCount while FCount is not raised, so a length of 5 reads as five
// defaults with no item stored.
template <class T>
TNumberVector<T>::TNumberVector(int32_t ElemCount, T ADefaultValue, TSparseForm)
    : Base(ElemCount, 0), FDefaultValue(ADefaultValue), FSparseVector(true),
      FIndex(std::make_unique<TSVIndexVector>(ElemCount, this)), FSparseCount(ElemCount) {
  if (ElemCount < 0) this->Error(IDS_VEC_WRONG_SIZE, {ElemCount});
  ClearRange(0, this->FLimit);
}

// The items lie in the caller's memory, so unlike the other constructors this one does not fill
// them with the default.
template <class T>
TNumberVector<T>::TNumberVector(int32_t ElemCount, void* aMemory, T ADefaultValue, TOnMemory M)
    : Base(ElemCount, aMemory, M), FDefaultValue(ADefaultValue) {}

template <class T>
TNumberVector<T>::~TNumberVector() = default;

// Returns the logical contents in either form. With default 0, length 5, positions {1, 3} and
// stored items {7, 9} the result is 0, 7, 0, 9, 0.
template <class T>
std::vector<T> TNumberVector<T>::Values() const {
  std::vector<T> v(GetCount(), FDefaultValue);
  if (!FSparseVector) {
    std::copy(Items(), Items() + this->FCount, v.begin());
  } else {
    for (int32_t k = 0; k < this->FCount; ++k) v[(*FIndex)[k]] = Items()[k];
  }
  return v;
}

// Replaces the whole contents and the length with Vals, keeping the present form. Vals must not
// lie in this vector's own storage, which is resized and overwritten here.
template <class T>
void TNumberVector<T>::Rebuild(const std::vector<T>& Vals) {
  const int32_t n = static_cast<int32_t>(Vals.size());
  if (!FSparseVector) {
    TVector::SetCount(n);
    std::copy(Vals.begin(), Vals.end(), Items());
    return;
  }
  // Counts the items worth storing first, so that both arrays can get their room in one step.
  int32_t m = 0;
  for (T v : Vals) m += v != FDefaultValue;
  FIndex->SetCount(0);
  // The base SetCount changes the stored count; the override would change the logical length
  // instead.
  TVector::SetCount(0);
  FIndex->EnsureLimit(m);
  this->EnsureLimit(m);
  for (int32_t p = 0; p < n; ++p) {
    if (Vals[p] == FDefaultValue) continue;
    // Room for m entries was made above, as this insert does not reallocate. Since p rises,
    // appending keeps the positions ascending and slot k the same in both arrays.
    FIndex->InsertWithoutReallocate(p);
    Items()[this->FCount++] = Vals[p];
  }
  FSparseCount = n;
}

// Switches the form while the logical contents stay the same. The index is created on first need
// and, after a switch back to dense, is kept but emptied.
template <class T>
void TNumberVector<T>::SetSparse(bool Value) {
  if (Value == FSparseVector) return;
  // Must come before the flag changes, because Values reads the storage according to the current
  // form.
  std::vector<T> vals = Values();
  if (Value) {
    if (!FIndex) FIndex = std::make_unique<TSVIndexVector>(0, this);
    FSparseVector = true;
    Rebuild(vals);
    FIndex->Pack();
  } else {
    FSparseVector = false;
    FIndex->SetCount(0);
    Rebuild(vals);
  }
}

// The span is copied before Rebuild touches the storage, so it may point into this vector's own
// items.
template <class T>
void TNumberVector<T>::SetItems(std::span<const T> Values) {
  Rebuild(std::vector<T>(Values.begin(), Values.end()));
}

// ---- overrides ----

template <class T>
void TNumberVector<T>::SetCount(int32_t V) {
  if (!FSparseVector) return TVector::SetCount(V);
  if (V < 0) this->Error(IDS_VEC_WRONG_SIZE, {V});
  // Shrinking drops the stored items at or beyond V: with positions {1, 3, 8} and V = 5, keep is
  // 2. Growing changes FSparseCount alone, since new positions read as the default without being
  // stored.
  if (V < FSparseCount) {
    int32_t keep = FIndex->IndexOfLastLessThen(V);
    FIndex->SetCount(keep);
    TVector::SetCount(keep);
  }
  FSparseCount = V;
}

template <class T>
void TNumberVector<T>::ClearRange(int32_t ByteOffset, int32_t N) {
  // ByteOffset is in bytes but N is in items: for 4-byte items, offset 8 starts at item 2.
  this->RawFill(ByteOffset / int32_t(sizeof(T)), N, Bits(FDefaultValue));
}

template <class T>
void* TNumberVector<T>::GetMemory() const {
  // Sparse items do not lie at their logical positions, so a raw pointer would mislead the caller.
  if (FSparseVector) this->Error(IDS_VEC_PROPERTY_NOT_APPLICABLE);
  return this->FItems;
}

template <class T>
void TNumberVector<T>::Assign(const TVector& Source) {
  auto* src = dynamic_cast<const TNumberVector<T>*>(&Source);
  // Only a vector with the same item type is accepted. The code below uses src at once and so
  // relies on Error not returning.
  if (!src) this->Error(IDS_VEC_ASSIGN_ERROR);
  if (src == this) return;
  // The default must be taken over before Rebuild, which uses it to decide what to store. The form
  // is not taken over: a sparse target stays sparse even if the source is dense.
  FDefaultValue = src->FDefaultValue;
  if (!FSparseVector && !src->FSparseVector)
    TVector::Assign(Source);
  else
    Rebuild(src->Values());
  if (FSparseVector) {
    this->SetLimit(this->FCount);
    FIndex->SetLimit(FIndex->Count());
  }
}

template <class T>
void TNumberVector<T>::CopyRange(int32_t FromIndex, const TVector& Source, int32_t SourceFrom,
                                 int32_t SourceTo) {
  auto* src = dynamic_cast<const TNumberVector<T>*>(&Source);
  if (!src) this->Error(IDS_VEC_ASSIGN_ERROR);
  if (!FSparseVector && !src->FSparseVector)
    return TVector::CopyRange(FromIndex, Source, SourceFrom, SourceTo);
  if (SourceTo < SourceFrom) return;
  const int32_t n = SourceTo - SourceFrom + 1;
  src->CheckRange(SourceFrom, n, src->GetCount());
  // A count of 0 lets FromIndex equal the length, so a copy can append. With length 4, FromIndex 3
  // and three items, the vector grows to 6.
  this->CheckRange(FromIndex, 0, GetCount());
  // The source items are collected before the first write, so source and target may be the same
  // vector with overlapping ranges.
  std::vector<T> part(n);
  for (int32_t k = 0; k < n; ++k) part[k] = src->GetAt(SourceFrom + k);
  if (GetCount() < FromIndex + n) SetCount(FromIndex + n);
  for (int32_t k = 0; k < n; ++k) PutAt(FromIndex + k, part[k]);
}

template <class T>
void TNumberVector<T>::MoveRange(int32_t FromIndex, int32_t ToIndex, int32_t ACount) {
  if (!FSparseVector) return TVector::MoveRange(FromIndex, ToIndex, ACount);
  if (ACount <= 0 || FromIndex == ToIndex) return;
  this->CheckRange(FromIndex, ACount, GetCount());
  this->CheckRange(ToIndex, ACount, GetCount());
  std::vector<T> v = Values();
  // The run is copied out first because source and destination may overlap.
  std::vector<T> run(v.begin() + FromIndex, v.begin() + FromIndex + ACount);
  std::copy(run.begin(), run.end(), v.begin() + ToIndex);
  // The part of the source run that the destination does not cover; on a move down it
  // ends where the source run ends.
  const int32_t n = std::min(std::abs(FromIndex - ToIndex), ACount);
  // Moving 3 items from 2 to 4 clears positions 2 and 3; from 4 to 2 it clears 5 and 6. Without
  // overlap n equals ACount and the whole source run is cleared.
  const int32_t start = FromIndex < ToIndex ? FromIndex : FromIndex + ACount - n;
  std::fill_n(v.begin() + start, n, FDefaultValue);
  Rebuild(v);
}

template <class T>
void TNumberVector<T>::ExchangeRange(int32_t FromIndex, int32_t ToIndex, int32_t ACount) {
  if (!FSparseVector) return TVector::ExchangeRange(FromIndex, ToIndex, ACount);
  if (ACount <= 0 || FromIndex == ToIndex) return;
  this->CheckRange(FromIndex, ACount, GetCount());
  this->CheckRange(ToIndex, ACount, GetCount());
  std::vector<T> v = Values();
  for (int32_t k = 0; k < ACount; ++k) std::swap(v[FromIndex + k], v[ToIndex + k]);
  Rebuild(v);
}

template <class T>
bool TNumberVector<T>::EqualTo(const TVector& V) const {
  auto* o = dynamic_cast<const TNumberVector<T>*>(&V);
  if (!o) this->Error(IDS_VEC_INCOMPATIBLE_CLASSES);
  // Two sparse vectors can be compared slot by slot without expanding them, because defaults are
  // never stored; their default values must match too. A mixed pair is compared by logical values
  // alone.
  if (FSparseVector && o->FSparseVector)
    return FSparseCount == o->FSparseCount && FDefaultValue == o->FDefaultValue &&
           FIndex->TVector::EqualTo(*o->FIndex) && TVector::EqualTo(V);
  if (!FSparseVector && !o->FSparseVector) return TVector::EqualTo(V);
  return GetCount() == o->GetCount() && Values() == o->Values();
}

template <class T>
void TNumberVector<T>::AtDelete(int32_t I) {
  if (!FSparseVector) return TVector::AtDelete(I);
  this->CheckIndex(I);
  int32_t k = FIndex->DecreaseGreater(I);
  if (k >= 0) {
    FIndex->AtDelete(k);
    // The base method is named because k is a slot; the override would take it for a logical
    // position.
    TVector::AtDelete(k);
  }
  --FSparseCount;
}

template <class T>
void TNumberVector<T>::DeleteRange(int32_t I, int32_t ACount) {
  if (!FSparseVector) return TVector::DeleteRange(I, ACount);
  if (ACount <= 0) return;
  // The full range is checked before the first deletion, so a bad range changes nothing.
  this->CheckRange(I, ACount, GetCount());
  for (int32_t k = 0; k < ACount; ++k) AtDelete(I);
}

template <class T>
void TNumberVector<T>::DeleteAll() {
  if (!FSparseVector) return TVector::DeleteAll();
  FIndex->SetCount(0);
  TVector::SetCount(0);
  FSparseCount = 0;
}

template <class T>
int32_t TNumberVector<T>::SizeInBytes() const {
  // An index kept after a switch to dense form still counts.
  return TVector::SizeInBytes() + Traits::SizeAddend + (FIndex ? FIndex->SizeInBytes() : 0);
}

template <class T>
void TNumberVector<T>::Pack() {
  TVector::Pack();
  if (FIndex) FIndex->Pack();
}

template <class T>
void TNumberVector<T>::GetUntyped(int32_t I, void* Result) const {
  T v = GetAt(I);
  // Copying bytes puts no alignment demand on the caller's buffer.
  std::memcpy(Result, &v, sizeof v);
}

template <class T>
int32_t TNumberVector<T>::Compare(int32_t I, const void* V) const {
  T b;
  std::memcpy(&b, V, sizeof b);
  return Order(GetAt(I), b);
}

template <class T>
void TNumberVector<T>::Exchange(int32_t I, int32_t J) {
  if (I == J) return;
  if (!FSparseVector) {
    this->CheckIndex(I);
    this->CheckIndex(J);
    std::swap(Items()[I], Items()[J]);
    return;
  }
  // Both values are read, and both positions checked, before the first write. Work goes by
  // position, as PutAt may add or remove a slot and so shift the slots after it.
  T a = GetAt(I), b = GetAt(J);
  PutAt(I, b);
  PutAt(J, a);
}

template <class T>
void TNumberVector<T>::DoSortRange(int32_t L, int32_t R) {
  // The typed sort moves raw slots, which is right only when slots are positions; sparse vectors
  // go to the base sort.
  if (FSparseVector) return Base::DoSortRange(L, R);
  this->CheckRange(L, R - L + 1, GetCount());
  TypedSort(Items(), L, R, false);
}

template <class T>
void TNumberVector<T>::DoSortRangeDesc(int32_t L, int32_t R) {
  if (FSparseVector) return Base::DoSortRangeDesc(L, R);
  this->CheckRange(L, R - L + 1, GetCount());
  TypedSort(Items(), L, R, true);
}

template <class T>
void TNumberVector<T>::ExpandHelper(int32_t I) {
  TVector::InsertGap(I);
}

// Swaps two stored items and leaves FIndex alone, unlike Exchange, which works on logical
// positions.
template <class T>
void TNumberVector<T>::SortHelper(int32_t I, int32_t J) {
  std::swap(Items()[I], Items()[J]);
}

// ---- items ----

template <class T>
T TNumberVector<T>::GetAtDense(int32_t I) const {
  this->CheckRange(I, 1, this->FCount);
  return Items()[I];
}

template <class T>
T TNumberVector<T>::GetAt(int32_t I) const {
  this->CheckIndex(I);
  if (!FSparseVector) return Items()[I];
  // A negative slot means the position is not stored and therefore holds the default.
  int32_t k = FIndex->IndexOf(I);
  return k >= 0 ? Items()[k] : FDefaultValue;
}

template <class T>
void TNumberVector<T>::PutAt(int32_t I, T Value) {
  this->CheckIndex(I);
  if (!FSparseVector) {
    Items()[I] = Value;
    return;
  }
  // Storing the default removes an existing slot or does nothing, and another value overwrites a
  // slot or adds one. This keeps defaults out of storage, which the counts, searches and EqualTo
  // rely on.
  int32_t k = FIndex->IndexOf(I);
  if (k >= 0) {
    if (Value == FDefaultValue) {
      FIndex->AtDelete(k);
      TVector::AtDelete(k);
    } else
      Items()[k] = Value;
  } else if (Value != FDefaultValue) {
    k = FIndex->FindOrAdd(I); // opens the matching gap in the items
    Items()[k] = Value;
  }
}

// Keeps the length, unlike DeleteAll: the sparse branch empties the storage but leaves
// FSparseCount, so each position reads as the default.
template <class T>
void TNumberVector<T>::SetToDefault() {
  if (!FSparseVector) return ClearRange(0, this->FLimit);
  FIndex->SetCount(0);
  TVector::SetCount(0);
}

template <class T>
void TNumberVector<T>::FillValue(int32_t FromInd, int32_t ToInd, T Value) {
  if (ToInd < FromInd) return;
  this->CheckRange(FromInd, ToInd - FromInd + 1, GetCount());
  if (!FSparseVector) return this->RawFill(FromInd, ToInd - FromInd + 1, Bits(Value));
  for (int32_t i = FromInd; i <= ToInd; ++i) PutAt(i, Value);
}

template <class T>
void TNumberVector<T>::FillValue(T Value) {
  if (!FSparseVector) return this->RawFill(0, this->FCount, Bits(Value));
  if (Value == FDefaultValue) return SetToDefault();
  // With a value other than the default each position is stored, so the vector stays sparse in
  // form but holds FSparseCount items.
  Rebuild(std::vector<T>(FSparseCount, Value));
}

template <class T>
void TNumberVector<T>::AtInsert(int32_t I, T Value) {
  this->CheckRange(I, 0, GetCount());
  if (!FSparseVector) {
    this->InsertGap(I);
    Items()[I] = Value;
    return;
  }
  FIndex->IncreaseGreaterEqual(I);
  ++FSparseCount;
  if (Value != FDefaultValue) Items()[FIndex->FindOrAdd(I)] = Value;
}

template <class T>
int32_t TNumberVector<T>::Insert(T Value) {
  int32_t i = GetCount();
  AtInsert(i, Value);
  return i;
}

template <class T>
void TNumberVector<T>::Move(int32_t CurIndex, int32_t NewIndex) {
  if (CurIndex == NewIndex) return;
  T v = GetAt(CurIndex);
  // NewIndex is checked before the deletion, so a bad one loses no item. It names the final
  // position: moving 0 to 2 in a, b, c, d gives b, c, a, d.
  this->CheckRange(NewIndex, 1, GetCount());
  AtDelete(CurIndex);
  AtInsert(NewIndex, v);
}

template <class T>
void TNumberVector<T>::ConcatenateWith(const TNumberVector& V) {
  // Taken before the length changes, so a vector can be joined to itself: {1, 2} becomes {1, 2, 1,
  // 2}.
  std::vector<T> add = V.Values();
  int32_t n = GetCount();
  SetCount(n + static_cast<int32_t>(add.size()));
  if (!FSparseVector)
    std::copy(add.begin(), add.end(), Items() + n);
  else
    for (size_t k = 0; k < add.size(); ++k) PutAt(n + static_cast<int32_t>(k), add[k]);
}

// ---- searches ----

template <class T>
int32_t TNumberVector<T>::IndexFrom(int32_t I, T Value) const {
  if (!FSparseVector) return this->RawIndexFrom(I, Bits(Value));
  if (I < 0) I = 0;
  if (I >= FSparseCount) return -1;
  int32_t k = FIndex->IndexOfLastLessThen(I); // the first stored position at or after I
  // Other values than the default can only be in storage, so the slots are searched and the hit is
  // turned back into a position.
  if (Value != FDefaultValue) {
    int32_t r = this->RawIndexFrom(k, Bits(Value));
    return r < 0 ? -1 : (*FIndex)[r];
  }
  // The default sits in the gaps, so p runs past stored neighbours to the first gap. With
  // positions {2, 3, 6} and I = 2 the answer is 4; a run that reaches the end gives -1.
  int32_t p = I;
  for (; k < this->FCount && (*FIndex)[k] == p; ++k) ++p;
  return p < FSparseCount ? p : -1;
}

template <class T>
int32_t TNumberVector<T>::LastIndexFrom(int32_t I, T Value) const {
  if (!FSparseVector) return this->RawLastIndexFrom(I, Bits(Value));
  // Clamping to the last position also keeps I + 1 below from overflowing.
  if (I >= FSparseCount) I = FSparseCount - 1;
  if (I < 0) return -1;
  int32_t k = FIndex->IndexOfLastLessThen(I + 1) - 1; // the last stored position at or before I
  if (Value != FDefaultValue) {
    int32_t r = k < 0 ? -1 : this->RawLastIndexFrom(k, Bits(Value));
    return r < 0 ? -1 : (*FIndex)[r];
  }
  // Steps down over stored neighbours to the nearest gap. If the run reaches position 0, p ends at
  // -1, which is the not-found result.
  int32_t p = I;
  for (; k >= 0 && (*FIndex)[k] == p; --k) --p;
  return p;
}

template <class T>
int32_t TNumberVector<T>::NumberOfValues(T Value) const {
  // Defaults are not stored, so they are counted as the positions without a slot.
  if (FSparseVector && Value == FDefaultValue) return FSparseCount - this->FCount;
  return this->RawCount(Bits(Value));
}

// Removes the items from MinValue to MaxValue, both included, and closes the gaps. With MinValue
// above MaxValue nothing matches, and the storage is left alone when nothing was removed.
template <class T>
void TNumberVector<T>::DeleteValues(T MinValue, T MaxValue) {
  std::vector<T> v = Values();
  std::erase_if(v, [&](T x) { return MinValue <= x && x <= MaxValue; });
  if (static_cast<int32_t>(v.size()) != GetCount()) Rebuild(v);
}

template <class T>
int32_t TNumberVector<T>::SearchInSortedRange(T Value, int32_t L, int32_t H) const {
  // Read only after BinarySearchAny reports a hit. The range must already be in ascending order.
  int32_t i;
  return BinarySearchAny(
             L, H, [&](int32_t m) { return Order(GetAt(m), Value); }, i)
             ? i
             : -1;
}

template <class T>
bool TNumberVector<T>::SearchInRange(T Value, int32_t L, int32_t H, int32_t& Index) const {
  return BinarySearchFirst(
      L, H, [&](int32_t m) { return Order(GetAt(m), Value); }, Index);
}

template <class T>
int32_t TNumberVector<T>::SearchDescInSortedRange(T Value, int32_t L, int32_t H) const {
  // Swapping the arguments of Order makes a descending range look ascending to the search.
  int32_t i;
  return BinarySearchAny(
             L, H, [&](int32_t m) { return Order(Value, GetAt(m)); }, i)
             ? i
             : -1;
}

template <class T>
bool TNumberVector<T>::SearchDescInRange(T Value, int32_t L, int32_t H, int32_t& Index) const {
  return BinarySearchFirst(
      L, H, [&](int32_t m) { return Order(Value, GetAt(m)); }, Index);
}

template <class T>
T TNumberVector<T>::Last() const {
  if (GetCount() == 0) this->Error(IDS_VEC_WRONG_SIZE, {0});
  return GetAt(GetCount() - 1);
}

template <class T>
T TNumberVector<T>::Pop() {
  // Last reports an empty vector before the length is changed.
  T v = Last();
  SetCount(GetCount() - 1);
  return v;
}

// ---- arithmetic ----

template <class T>
void TNumberVector<T>::CheckDivisor(T Value) const {
  if (Value == 0) this->Error(IDS_VEC_DIVISION_BY_ZERO);
}

template <class T>
void TNumberVector<T>::AddScalar(T Value) {
  AddScalar(Value, 0, GetCount() - 1);
}

template <class T>
void TNumberVector<T>::AddScalar(T Value, int32_t AFrom, int32_t ATo) {
  if (ATo < AFrom) return;
  this->CheckRange(AFrom, ATo - AFrom + 1, GetCount());
  if (!FSparseVector) return TableOp(Traits::AddS, Items() + AFrom, &Value, ATo - AFrom + 1);
  // Arithmetic can change which items equal the default, so the sparse form is built anew. With
  // default 0, adding 5 makes the unstored zeros stored fives, while a stored -5 becomes 0 and
  // loses its slot.
  std::vector<T> v = Values();
  for (int32_t i = AFrom; i <= ATo; ++i) v[i] = WrapAdd(v[i], Value);
  Rebuild(v);
}

template <class T>
void TNumberVector<T>::SubScalar(T Value) {
  if (!FSparseVector) return TableOp(Traits::SubS, Items(), &Value, this->FCount);
  std::vector<T> v = Values();
  for (T& x : v) x = WrapSub(x, Value);
  Rebuild(v);
}

template <class T>
void TNumberVector<T>::MulScalar(T Value) {
  if (!FSparseVector) return TableOp(Traits::MulS, Items(), &Value, this->FCount);
  std::vector<T> v = Values();
  for (T& x : v) x = WrapMul(x, Value);
  Rebuild(v);
}

template <class T>
void TNumberVector<T>::DivScalar(T Value) {
  // A zero divisor is reported before an item is changed.
  CheckDivisor(Value);
  if (!FSparseVector) return TableOp(Traits::DivS, Items(), &Value, this->FCount);
  std::vector<T> v = Values();
  for (T& x : v) x = WrapDiv(x, Value);
  Rebuild(v);
}

template <class T>
void TNumberVector<T>::Abs() {
  if constexpr (std::is_signed_v<T>) {
    std::vector<T> v = Values();
    // The smallest int32 has no positive counterpart: its magnitude 2147483648 turns back into
    // -2147483648 in the cast.
    for (T& x : v) x = static_cast<T>(AbsU(x));
    Rebuild(v);
  }
}

template <class T>
void TNumberVector<T>::Sqr() {
  std::vector<T> v = Values();
  for (T& x : v) x = WrapMul(x, x);
  Rebuild(v);
}

template <class T>
void TNumberVector<T>::ArithmeticProgression(T A0, T D) {
  std::vector<T> v(GetCount());
  // Each item is computed from its index, not from the one before: A0 = 10 and D = 3 give 10, 13,
  // 16. The length stays as it was.
  for (size_t i = 0; i < v.size(); ++i) v[i] = WrapAdd(A0, WrapMul(D, static_cast<T>(i)));
  Rebuild(v);
}

// Combines V into this vector item by item, never changing the length. A negative Entry means that
// no table routine is used, so even dense vectors take the general path.
template <class T>
template <class F>
void TNumberVector<T>::VectorOp(const TNumberVector& V, int Entry, F Op) {
  const int32_t n = GetCount();
  // The table routine works on n items of both vectors, so V must have at least that many.
  if (Entry >= 0 && !FSparseVector && !V.FSparseVector && V.FCount >= n)
    return TableOp(Entry, Items(), V.Items(), n);
  std::vector<T> v = Values(), w = V.Values();
  // A shorter V is padded with its own default: {1, 2, 3} plus {10} with default 0 gives {11, 2,
  // 3}. Items of V beyond this vector's length are ignored.
  w.resize(std::max<size_t>(w.size(), v.size()), V.FDefaultValue);
  for (int32_t i = 0; i < n; ++i) v[i] = Op(v[i], w[i]);
  Rebuild(v);
}

template <class T>
void TNumberVector<T>::AddVector(const TNumberVector& V) {
  VectorOp(V, Traits::AddVec, WrapAdd<T>);
}

template <class T>
void TNumberVector<T>::SubVector(const TNumberVector& V) {
  VectorOp(V, Traits::SubVec, WrapSub<T>);
}

template <class T>
void TNumberVector<T>::MulVector(const TNumberVector& V) {
  VectorOp(V, -1, WrapMul<T>);
}

template <class T>
void TNumberVector<T>::DivVector(const TNumberVector& V) {
  // Divisors are checked in full before an item changes. Positions past the end of V are asked for
  // too, as VectorOp pads V with its default there.
  for (int32_t i = 0; i < GetCount(); ++i) CheckDivisor(V.ItemOrDefault(i));
  VectorOp(V, -1, WrapDiv<T>);
}

template <class T>
void TNumberVector<T>::AddScaled(T Factor, const TNumberVector& V) {
  VectorOp(V, -1, [Factor](T a, T b) { return WrapAdd(a, WrapMul(Factor, b)); });
}

// Unlike VectorOp, both ranges must fit and nothing is padded. Entry goes to the table unchecked,
// so it must name a real routine.
template <class T>
template <class F>
void TNumberVector<T>::RangeOp(int32_t FromIndex, const TNumberVector& V, int32_t SourceFrom,
                               int32_t SourceTo, int Entry, F Op) {
  if (SourceTo < SourceFrom) return;
  const int32_t n = SourceTo - SourceFrom + 1;
  V.CheckRange(SourceFrom, n, V.GetCount());
  this->CheckRange(FromIndex, n, GetCount());
  if (!FSparseVector && !V.FSparseVector)
    return TableOp(Entry, Items() + FromIndex, V.Items() + SourceFrom, n);
  std::vector<T> v = Values(), w = V.Values();
  for (int32_t k = 0; k < n; ++k) v[FromIndex + k] = Op(v[FromIndex + k], w[SourceFrom + k]);
  Rebuild(v);
}

template <class T>
void TNumberVector<T>::AddVectorRange(int32_t FromIndex, const TNumberVector& V, int32_t SourceFrom,
                                      int32_t SourceTo) {
  RangeOp(FromIndex, V, SourceFrom, SourceTo, Traits::AddVec, WrapAdd<T>);
}

template <class T>
void TNumberVector<T>::SubVectorRange(int32_t FromIndex, const TNumberVector& V, int32_t SourceFrom,
                                      int32_t SourceTo) {
  RangeOp(FromIndex, V, SourceFrom, SourceTo, Traits::SubVec, WrapSub<T>);
}

template <class T>
template <class F>
T TNumberVector<T>::ItemOp(int32_t I, F Op) {
  // GetAt checks the position, and PutAt adds or drops the slot if the result leaves or reaches
  // the default. The new value is returned, not the old one.
  T v = Op(GetAt(I));
  PutAt(I, v);
  return v;
}

template <class T>
T TNumberVector<T>::IncItem(int32_t I, T Value) {
  return ItemOp(I, [Value](T a) { return WrapAdd(a, Value); });
}
template <class T>
T TNumberVector<T>::DecItem(int32_t I, T Value) {
  return ItemOp(I, [Value](T a) { return WrapSub(a, Value); });
}
template <class T>
T TNumberVector<T>::MulItem(int32_t I, T Value) {
  return ItemOp(I, [Value](T a) { return WrapMul(a, Value); });
}
template <class T>
T TNumberVector<T>::DivItem(int32_t I, T Value) {
  // Called just for its check, so that a bad position is reported ahead of a zero divisor.
  GetAt(I);
  CheckDivisor(Value);
  return ItemOp(I, [Value](T a) { return WrapDiv(a, Value); });
}
template <class T>
T TNumberVector<T>::OrItem(int32_t I, T Value) {
  return ItemOp(I, [Value](T a) { return static_cast<T>(a | Value); });
}
template <class T>
T TNumberVector<T>::XorItem(int32_t I, T Value) {
  return ItemOp(I, [Value](T a) { return static_cast<T>(a ^ Value); });
}
template <class T>
T TNumberVector<T>::AndItem(int32_t I, T Value) {
  return ItemOp(I, [Value](T a) { return static_cast<T>(a & Value); });
}
template <class T>
T TNumberVector<T>::NotItem(int32_t I) {
  // The complement is formed as an int for small types, and the cast cuts it back: 5 becomes 250
  // in a byte.
  return ItemOp(I, [](T a) { return static_cast<T>(~a); });
}

// ---- statistics ----

template <class T>
template <class F>
void TNumberVector<T>::Walk(int32_t FromInd, int32_t ToInd, F f) const {
  // Calls f with position and value for FromInd to ToInd, both included, in ascending order. The
  // range is not checked here, so callers do that first; an empty range makes no calls.
  if (!FSparseVector) {
    for (int32_t i = FromInd; i <= ToInd; ++i) f(i, Items()[i]);
    return;
  }
  // k follows p through the stored positions, so the index is searched once and not for each
  // position.
  int32_t k = FIndex->IndexOfLastLessThen(FromInd);
  for (int32_t p = FromInd; p <= ToInd; ++p) {
    if (k < this->FCount && (*FIndex)[k] == p)
      f(p, Items()[k++]);
    else
      f(p, FDefaultValue);
  }
}

template <class T>
void TNumberVector<T>::CheckFromTo(int32_t FromInd, int32_t ToInd) const {
  // An empty range is an error here, since it has no smallest or largest item to return.
  if (GetCount() == 0 || ToInd < FromInd) this->Error(IDS_VEC_WRONG_SIZE, {0});
  this->CheckRange(FromInd, ToInd - FromInd + 1, GetCount());
}

template <class T>
T TNumberVector<T>::Min() const {
  // Needs no start value: the first item visited sets it, and an empty vector fails before
  // anything is returned.
  T v;
  MinIndexFromTo(0, GetCount() - 1, v);
  return v;
}

template <class T>
T TNumberVector<T>::Max() const {
  T v;
  MaxIndexFromTo(0, GetCount() - 1, v);
  return v;
}

template <class T>
int32_t TNumberVector<T>::MinIndexFromTo(int32_t FromInd, int32_t ToInd, T& MinValue) const {
  CheckFromTo(FromInd, ToInd);
  int32_t at = -1;
  Walk(FromInd, ToInd, [&](int32_t p, T x) {
    // The strict comparison keeps the first of equal items, so 4, 2, 2 gives index 1. While at is
    // negative, MinValue is not yet read.
    if (at < 0 || x < MinValue) at = p, MinValue = x;
  });
  return at;
}

template <class T>
int32_t TNumberVector<T>::MaxIndexFromTo(int32_t FromInd, int32_t ToInd, T& MaxValue) const {
  CheckFromTo(FromInd, ToInd);
  int32_t at = -1;
  Walk(FromInd, ToInd, [&](int32_t p, T x) {
    if (at < 0 || x > MaxValue) at = p, MaxValue = x;
  });
  return at;
}

template <class T>
void TNumberVector<T>::MaxMinFromTo(int32_t FromInd, int32_t ToInd, T& MaxValue,
                                    T& MinValue) const {
  MaxIndexFromTo(FromInd, ToInd, MaxValue);
  MinIndexFromTo(FromInd, ToInd, MinValue);
}

template <class T>
void TNumberVector<T>::MaxMinAbsDiffFromTo(
    int32_t FromInd, int32_t ToInd, uint32_t& MaxDiff,
    uint32_t& MinDiff) const requires std::is_same_v<T, int32_t> {
  MaxDiff = MinDiff = 0;
  // Fewer than two items have no neighbours, so both results stay 0, and no range check is made.
  if (ToInd - FromInd < 1) return;
  this->CheckRange(FromInd, ToInd - FromInd + 1, GetCount());
  bool first = true;
  T prev = 0;
  Walk(FromInd, ToInd, [&](int32_t p, T x) {
    if (p > FromInd) {
      // The difference of two int32 values may need 33 bits with its sign, but its magnitude fits
      // uint32_t. For 1, 5, 3 the magnitudes are 4 and 2.
      int64_t d = int64_t(x) - int64_t(prev);
      uint32_t a = static_cast<uint32_t>(d < 0 ? -d : d);
      // The first difference sets both results; otherwise MinDiff would stay at its initial 0.
      if (first || a > MaxDiff) MaxDiff = a;
      if (first || a < MinDiff) MinDiff = a;
      first = false;
    }
    prev = x;
  });
}

template <class T>
long double TNumberVector<T>::MiddleFromTo(int32_t FromInd, int32_t ToInd) const {
  TSum s = SumFromTo(FromInd, ToInd);
  // An empty range returns its sum, 0, before the division, whose count could be zero.
  if (ToInd < FromInd) return s;
  return static_cast<long double>(s) / (int64_t(ToInd) - FromInd + 1);
}

template <class T>
typename TNumberVector<T>::TSum TNumberVector<T>::SumFromTo(int32_t FromInd, int32_t ToInd) const {
  if (ToInd < FromInd) return 0;
  this->CheckRange(FromInd, ToInd - FromInd + 1, GetCount());
  if (!FSparseVector)
    return static_cast<TSum>(
        VectorSumTable[Traits::SumEntry](Items() + FromInd, nullptr, ToInd - FromInd + 1));
  // Only slots within the range are visited. The sum is kept unsigned, where overflow wraps modulo
  // 2^32.
  uint32_t s = 0;
  int32_t stored = 0;
  for (int32_t k = FIndex->IndexOfLastLessThen(FromInd); k < this->FCount && (*FIndex)[k] <= ToInd;
       ++k, ++stored)
    s += static_cast<uint32_t>(Items()[k]);
  // The unstored positions add the default each: with default 2, range 0 to 4 and stored 7 and 9,
  // the sum is 16 + 3 * 2 = 22.
  s += static_cast<uint32_t>(ToInd - FromInd + 1 - stored) * static_cast<uint32_t>(FDefaultValue);
  return static_cast<TSum>(s);
}

template <class T>
typename TNumberVector<T>::TSum TNumberVector<T>::Sum() const {
  return SumFromTo(0, GetCount() - 1);
}

template <class T>
uint32_t TNumberVector<T>::AbsSumFromTo(int32_t FromInd, int32_t ToInd) const {
  if (ToInd < FromInd) return 0;
  this->CheckRange(FromInd, ToInd - FromInd + 1, GetCount());
  uint32_t s = 0;
  Walk(FromInd, ToInd, [&](int32_t, T x) { s += AbsU(x); });
  return s;
}

template <class T>
uint32_t TNumberVector<T>::SqrSum() const {
  uint32_t s = 0;
  auto sq = [](T x) { return static_cast<uint32_t>(AbsU(x) * uint64_t(AbsU(x))); };
  for (int32_t k = 0; k < this->FCount; ++k) s += sq(Items()[k]);
  // Unstored positions are added in one step: default 1, length 4 and one stored 3 give 9 + 3 * 1
  // = 12.
  if (FSparseVector) s += static_cast<uint32_t>(FSparseCount - this->FCount) * sq(FDefaultValue);
  return s;
}

template <class T>
typename TNumberVector<T>::TSum TNumberVector<T>::DotProduct(const TNumberVector& V) const {
  uint32_t s = 0;
  // This vector sets the length, so extra items in V do not count. Unsigned products wrap and
  // still give the right signed bits: -2 times 3 comes back as -6.
  Walk(0, GetCount() - 1, [&](int32_t p, T x) {
    s += static_cast<uint32_t>(x) * static_cast<uint32_t>(V.ItemOrDefault(p));
  });
  return static_cast<TSum>(s);
}

template <class T>
uint32_t TNumberVector<T>::ScrEuclidianMetric(const TNumberVector& V) const {
  uint32_t s = 0;
  Walk(0, GetCount() - 1, [&](int32_t p, T x) {
    // The sign is lost harmlessly, as squaring modulo 2^32 gives 9 for both 3 and -3. No root is
    // taken.
    uint32_t d = static_cast<uint32_t>(Diff32(x, V.ItemOrDefault(p)));
    s += d * d;
  });
  return s;
}

template <class T>
uint32_t TNumberVector<T>::RectangularMetric(const TNumberVector& V) const {
  uint32_t s = 0;
  Walk(0, GetCount() - 1, [&](int32_t p, T x) { s += AbsU(Diff32(x, V.ItemOrDefault(p))); });
  return s;
}

template <class T>
int32_t TNumberVector<T>::Filling() const {
  if (GetCount() == 0) return 0;
  if (!FSparseVector) return 100;
  // The percentage of positions stored, rounded down: 1 of 3 gives 33. The product is formed in 64
  // bits because FCount * 100 could overflow, and the length is not zero at this point.
  return static_cast<int32_t>(int64_t(this->FCount) * 100 / FSparseCount);
}

template <class T>
bool TNumberVector<T>::Valid() const {
  // Compares the bytes in use with those of a dense array of the same logical length plus a fixed
  // allowance.
  return SizeInBytes() < int64_t(GetCount()) * int32_t(sizeof(T)) + 27;
}

template <class T>
void TNumberVector<T>::DebugWrite() const {
  DebugWrite(std::cout);
}

template <class T>
void TNumberVector<T>::DebugWrite(std::ostream& Out) const {
  const int32_t n = GetCount();
  if (n == 0) return;
  // The cast makes byte items print as numbers instead of characters.
  Walk(0, n - 1,
       [&](int32_t p, T x) { Out << static_cast<int64_t>(x) << (p + 1 < n ? ", " : "\n"); });
}

// ---- stored form ----

template <class T>
void TNumberVector<T>::WriteItems(TBaseStream& S) const {
  S.Write(this->FItems, this->FCount * int32_t(sizeof(T)));
}

template <class T>
void TNumberVector<T>::ReadItems(TBaseStream& S) {
  // Reads as many items as FCount says, so the count and the room for it must be in place before
  // the call.
  S.Read(this->FItems, this->FCount * int32_t(sizeof(T)));
}

template <class T>
T TNumberVector<T>::ReadDefaultValue(TBaseStream& S) {
  // Starting at 0 gives a defined value even if the stream delivers nothing.
  T v = 0;
  S.Read(&v, sizeof v);
  return v;
}

template <class T>
void TNumberVector<T>::WriteDefaultValue(TBaseStream& S) const {
  S.Write(&FDefaultValue, sizeof FDefaultValue);
}

// Writes the base form first, then a chunk of its own with the default, a form byte and, if
// sparse, the logical length and the index. ReadFromStream depends on this order.
template <class T>
void TNumberVector<T>::WriteToStream(TBaseStream& S) const {
  TVector::WriteToStream(S);
  S.StartStoreW(StreamTypeCode());
  WriteDefaultValue(S);
  S.WriteUInt8(FSparseVector ? 1 : 0);
  if (FSparseVector) {
    S.WriteInt32(FSparseCount);
    // The index is left out when nothing is stored; the reader makes the same test with the FCount
    // from the base form.
    if (this->FCount > 0) FIndex->WriteToStream(S);
  }
  S.EndStore();
}

template <class T>
void TNumberVector<T>::ReadFromStream(TBaseStream& S) {
  // The base chunk brings the stored items; until the form is known they are dense.
  FSparseVector = false;
  FSparseCount = 0;
  if (FIndex) FIndex->SetCount(0);
  TVector::ReadFromStream(S);
  uint16_t code;
  S.StartLoadW(code);
  // Closes the chunk before reporting, so that the stream is not left inside it.
  auto fail = [&](uint32_t Msg) {
    S.EndLoad();
    this->Error(Msg);
  };
  if (code != StreamTypeCode()) fail(IDS_VEC_WRONG_STREAM_FORMAT);
  FDefaultValue = ReadDefaultValue(S);
  if (S.ReadUInt8() != 0) {
    const int32_t logical = S.ReadInt32();
    if (!FIndex) FIndex = std::make_unique<TSVIndexVector>(0, this);
    if (this->FCount > 0) FIndex->ReadFromStream(S);
    // Positions strictly ascending below the logical count, one per stored item, and no
    // stored item equal to the default.
    bool ok = S.Valid() && logical >= this->FCount && FIndex->Count() == this->FCount;
    for (int32_t k = 0; ok && k < this->FCount; ++k)
      ok = (*FIndex)[k] >= (k ? (*FIndex)[k - 1] + 1 : 0) && (*FIndex)[k] < logical &&
           Items()[k] != FDefaultValue;
    // Items and index are emptied together, as a mismatched pair could not be read; the vector
    // stays dense and empty.
    if (!ok) {
      FIndex->SetCount(0);
      TVector::SetCount(0);
      fail(IDS_VEC_STREAM_CORRUPTED);
    }
    // The form is switched only after the checks, so a rejected index never comes into use.
    FSparseVector = true;
    FSparseCount = logical;
  }
  if (!S.Valid()) fail(IDS_VEC_STREAM_CORRUPTED); // cut short
  // Spare capacity gets the default that was just read. The offset is in bytes, the length in
  // items.
  ClearRange(this->FCount * int32_t(sizeof(T)), this->FLimit - this->FCount);
  S.EndLoad();
}

// The method bodies live in this source file, so other code can link only against the item types
// listed here.
template class TNumberVector<int32_t>;
template class TNumberVector<uint8_t>;
template class TNumberVector<uint16_t>;
