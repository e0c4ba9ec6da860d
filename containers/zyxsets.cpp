/*
 * Implements an ordered set of integers as a thin layer over a key-only red-black tree. Bulk
 * operations pull values from an iterator and apply the single-value calls to them. An iterator
 * holds a position, a heap-allocated tree cursor registered with the set, which is created on the
 * first step and released when the walk ends or the iterator goes. Iterators also ask to be told
 * when their set is freed, so either may go first.
 */
#include "containers/zyxsets.h"

void TIntRBTree::WriteItem(TBaseStream& VStream, const int32_t& Item) {
  VStream.WriteInteger(Item);
}
void TIntRBTree::ReadItem(TBaseStream& VStream, int32_t& Item) { Item = VStream.ReadInteger(); }

TIRBTree::TIRBTree() : FTree(std::make_unique<TIntRBTree>()) {}

TIRBTree::~TIRBTree() = default;

void TIRBTree::AddArray(std::initializer_list<int32_t> Values) {
  for (int32_t v : Values) Insert(v);
}

void TIRBTree::AddDynArray(const TDynInt32Array& Arr) {
  for (int32_t v : Arr) Insert(v);
}

TDynInt32Array TIRBTree::GetAsDynArray() {
  TDynInt32Array a;
  a.reserve(Count());
  FTree->ForEachItem([&](int32_t v) { a.push_back(v); });
  return a;
}

// Reads the iterator to its end; values already present are passed over by Insert.
void TIRBTree::Append(const TIntIterator& AIter) {
  if (!AIter) return;
  int32_t v;
  while (AIter->Next(v)) Insert(v);
}

void TIRBTree::Append(TIRBTree* ASource) {
  if (ASource && ASource != this) Append(ASource->GetIter());
}

void TIRBTree::Subtract(const TIntIterator& AIter) {
  if (!AIter) return;
  int32_t v;
  // Delete requires the value to be present, hence the test: {1, 2} less {2, 3} deletes 2 and
  // skips 3. The iterator must not be walking this same set.
  while (AIter->Next(v))
    if (Has(v)) Delete(v);
}

void TIRBTree::Subtract(TIRBTree* ASource) {
  if (!ASource) return;
  // A set less itself is empty; walking it while deleting from it is not possible.
  if (ASource == this)
    Clear();
  else
    Subtract(ASource->GetIter());
}

// No iterator counts as an empty list, so the answer is true. A missing value ends the reading
// early and leaves the iterator part-way.
bool TIRBTree::HasAll(const TIntIterator& AIter) const {
  if (!AIter) return true;
  int32_t v;
  while (AIter->Next(v))
    if (!Has(v)) return false;
  return true;
}

bool TIRBTree::HasAny(const TIRBTree* ASource) const {
  if (!ASource) return false;
  TIntRBTree::TTraverseFunc inOther = [&](const int32_t& v) { return ASource->Has(v); };
  int32_t found;
  // The tree's own FirstThat reports success separately from the value, so a shared 0 counts as a
  // match.
  return FTree->FirstThat(inOther, found);
}

// Values are unique, so equal counts plus one-way containment prove equality: {1, 2, 3} and {1, 2,
// 4} have the same count but fail at 4.
bool TIRBTree::Equal(TIRBTree* ASource) {
  if (!ASource || ASource->Count() != Count()) return false;
  return HasAll(ASource->GetIter());
}

TIRBTree::TIntIterator TIRBTree::GetIter() { return std::make_shared<TISetIterator>(this); }

TIRBTree::TIntIterator TIRBTree::GetReverseIter() {
  return std::make_shared<TISetReverseIterator>(this);
}

// A new cursor already stands on the first value, so only the last needs a move. Registering it
// lets the set release the position later. For an empty set APos is left untouched.
bool TIRBTree::Stand(TMapPosition& APos, bool AtLast, int32_t& AValue) {
  if (IsEmpty()) return false;
  auto cursor = new TCursor(FTree.get());
  if (AtLast) cursor->Last();
  AValue = cursor->Data();
  APos = cursor;
  AddIterPos(APos);
  return true;
}

bool TIRBTree::Step(TMapPosition& APos, bool Forward, int32_t& AValue) {
  // A nil position starts at the end the walk comes from: the first value going forward, the last
  // going back.
  if (!APos) return Stand(APos, !Forward, AValue);
  auto cursor = static_cast<TCursor*>(APos);
  if (Forward ? cursor->Next() : cursor->Prior()) {
    AValue = cursor->Data();
    return true;
  }
  FreeIterPos(APos);
  return false;
}

bool TIRBTree::GetFirstItem(TMapPosition& APos, int32_t& AValue) {
  return Stand(APos, false, AValue);
}
bool TIRBTree::GetLastItem(TMapPosition& APos, int32_t& AValue) {
  return Stand(APos, true, AValue);
}
bool TIRBTree::GetNextItem(TMapPosition& APos, int32_t& AValue) { return Step(APos, true, AValue); }
bool TIRBTree::GetPrevItem(TMapPosition& APos, int32_t& AValue) {
  return Step(APos, false, AValue);
}

namespace {
// The wrapper refers to Action without copying it, so it must not outlive the call it is made for.
// An empty Action becomes an empty tree function, as a wrapper around it would throw when called.
TIntRBTree::TTraverseProc AsProc(const TIRBTree::TProc& Action) {
  if (!Action) return nullptr;
  return [&Action](const int32_t& v) { Action(v); };
}
TIntRBTree::TTraverseFunc AsFunc(const TIRBTree::TPredicate& Test) {
  if (!Test) return nullptr;
  return [&Test](const int32_t& v) { return Test(v); };
}
} // namespace

void TIRBTree::ForEach(const TProc& Action) const { FTree->Traversal(AsProc(Action)); }
void TIRBTree::ForEachUpward(const TProc& Action) const { FTree->UpwardTraversal(AsProc(Action)); }
void TIRBTree::ForEachDownward(const TProc& Action) const {
  FTree->DownwardTraversal(AsProc(Action));
}
// An answer of 0 is ambiguous when 0 itself is in the set and passes the test.
int32_t TIRBTree::FirstThat(const TPredicate& TestFunc) const {
  int32_t v = 0;
  FTree->FirstThat(AsFunc(TestFunc), v);
  return v;
}
int32_t TIRBTree::LastThat(const TPredicate& TestFunc) const {
  int32_t v = 0;
  FTree->LastThat(AsFunc(TestFunc), v);
  return v;
}

TISetIteratorBase::TISetIteratorBase(TIRBTree* ASet, bool AForward)
    : FSet(ASet), FForward(AForward) {
  if (FSet) FSet->FreeNotification(Watcher());
}

// A nil set means it was freed first and took the position with it, so there is nothing to give
// back.
TISetIteratorBase::~TISetIteratorBase() {
  if (!FSet) return;
  FSet->FreeIterPos(FPos);
  FSet->RemoveFreeNotification(Watcher());
}

// Calling again after a false answer restarts the walk, because the finished walk left the
// position nil.
bool TISetIteratorBase::Next(int32_t& AValue) {
  if (!FSet) return false;
  return FForward ? FSet->GetNextItem(FPos, AValue) : FSet->GetPrevItem(FPos, AValue);
}

void TISetIteratorBase::SetNotify(TComponent* AComponent, TOperation Operation) {
  // Notices about other components are ignored; only the removal of the watched set detaches the
  // iterator.
  if (Operation == TOperation::opRemove && TBaseObject::IsObjectNotifier(FSet, AComponent)) {
    // The set frees its positions itself.
    FSet = nullptr;
    FPos = nullptr;
  }
}
