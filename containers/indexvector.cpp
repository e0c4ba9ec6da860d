/*
 * Keeps int32 entries ascending by sorting lazily: a write that may break the order only sets
 * FNotSorted, and the next lookup or GetAt sorts before it uses the entries. Gaps and exchanges go
 * through virtual methods, so the source-aware class can repeat each structural change in its
 * second vector.
 */
#include "containers/indexvector.h"

TIndexVector::TIndexVector(int32_t ALimit) : TBase32Vector(ALimit, 0) {}

void TIndexVector::SetCount(int32_t V) {
  if (V > FCount) FNotSorted = true;
  TBase32Vector::SetCount(V);
}

int32_t TIndexVector::Compare(int32_t I, const void* V) const {
  int32_t b;
  std::memcpy(&b, V, sizeof b);
  return Order(Entries()[I], b);
}

void TIndexVector::Exchange(int32_t I, int32_t J) { std::swap(Entries()[I], Entries()[J]); }

void TIndexVector::EnsureSorted() {
  if (!FNotSorted) return;
  Sort();
  FNotSorted = false;
}

int32_t TIndexVector::GetAt(int32_t I) {
  EnsureSorted();
  CheckIndex(I);
  return Entries()[I];
}

void TIndexVector::PutAt(int32_t I, int32_t Value) {
  CheckIndex(I);
  int32_t* e = Entries();
  e[I] = Value;
  // Only the two neighbours matter while the rest is sorted, and equal ones are allowed; 9 written
  // at index 0 of {2, 5, 7} exceeds 5 and sets the mark.
  if (!FNotSorted && ((I > 0 && Value < e[I - 1]) || (I < FCount - 1 && Value > e[I + 1])))
    FNotSorted = true;
}

void TIndexVector::AtInsert(int32_t I, int32_t Value) {
  InsertGap(I);
  PutAt(I, Value);
}

bool TIndexVector::FindValue(int32_t Value, int32_t& Index) {
  EnsureSorted();
  const int32_t* e = Entries();
  return BinarySearchFirst(
      0, FCount - 1, [&](int32_t m) { return Order(e[m], Value); }, Index);
}

int32_t TIndexVector::IndexOf(int32_t Value) {
  int32_t i;
  return FindValue(Value, i) ? i : -1;
}

int32_t TIndexVector::IndexOfLastLessThen(int32_t Value) {
  int32_t i;
  FindValue(Value, i);
  return i;
}

int32_t TIndexVector::DecreaseGreater(int32_t Value) {
  int32_t i;
  bool found = FindValue(Value, i);
  int32_t* e = Entries();
  // The entry found equal to Value is skipped and the later ones drop by one: 5 on {2, 5, 7} gives
  // {2, 5, 6}.
  for (int32_t k = found ? i + 1 : i; k < FCount; ++k) --e[k];
  return found ? i : -1;
}

int32_t TIndexVector::IncreaseGreaterEqual(int32_t Value) {
  int32_t i;
  FindValue(Value, i);
  int32_t* e = Entries();
  // Leaves no entry equal to Value: 5 on {2, 5, 7} gives {2, 6, 8}, so Value could go in at the
  // returned index.
  for (int32_t k = i; k < FCount; ++k) ++e[k];
  return i;
}

int32_t TIndexVector::FindOrAdd(int32_t Value) {
  int32_t i;
  if (!FindValue(Value, i)) {
    InsertGap(i);
    // InsertGap may move the storage, so the entry pointer is taken only afterwards.
    Entries()[i] = Value;
  }
  return i;
}

int32_t TIndexVector::Add(int32_t Value) {
  int32_t i;
  if (FindValue(Value, i)) Error(IDS_VEC_DUPLICATE_VALUES);
  InsertGap(i);
  Entries()[i] = Value;
  return i;
}

void TSVIndexVector::InsertGap(int32_t I) {
  TIndexVector::InsertGap(I);
  if (FSrcVector) FSrcVector->ExpandHelper(I);
}

void TSVIndexVector::Exchange(int32_t I, int32_t J) {
  TIndexVector::Exchange(I, J);
  if (FSrcVector) FSrcVector->SortHelper(I, J);
}

void TSVIndexVector::InsertWithoutReallocate(int32_t Value) {
  // The caller reserved the room; growing here only guards against a miscount.
  if (FCount >= FLimit) EnsureLimit(FCount + 1);
  Entries()[FCount++] = Value;
}
