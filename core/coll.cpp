/*
 * Keeps an ordered array of untyped pointers that grows on demand, and derives from it a
 * collection searched by halving on a key. Operations that shift slots first correct the stack of
 * running safe walks where items are removed, and report to Notify while FNotifyOn is set. The
 * Delete methods just take items out, while the Free methods also destroy them, in general
 * depending on FShouldFreeItem. The sorted searches need the items in the order of Compare; calls
 * that place items by index do not check it, and Sort restores it.
 */
#include "core/coll.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

// ---- The safe walks' nodes ----

// Pushes a node on the collection's stack for the length of one safe walk, also when an
// exception leaves the callback.
class TColl::TSafeWalk {
public:
  // NextIndex names the item to visit next. On an empty collection a reverse walk starts at -1,
  // which Next takes as the end.
  TSafeWalk(TColl& C, bool Reverse) : FColl(C), FNode(std::make_unique<TCollIndexNode>()) {
    FNode->ReverseOrder = Reverse;
    FNode->NextIndex = Reverse ? C.FCount - 1 : 0;
    FNode->PrevNode = C.FLastIndexNode;
    C.FLastIndexNode = FNode.get();
  }
  ~TSafeWalk() {
    // Nested walks end first, so this node is on top again.
    FColl.FLastIndexNode = FNode->PrevNode;
  }
  TSafeWalk(const TSafeWalk&) = delete;
  TSafeWalk& operator=(const TSafeWalk&) = delete;

  // The next item to visit; False at the end.
  bool Next(void*& Item) {
    int32_t i = FNode->NextIndex;
    if (i < 0 || i >= FColl.FCount) return false;
    Item = FColl.FItems[i];
    // Moved on before the callback sees the item, so removing that item cannot make the walk skip
    // or repeat a neighbour. The count is read afresh on each call, so a forward walk also reaches
    // items appended meanwhile.
    FNode->NextIndex = FNode->ReverseOrder ? i - 1 : i + 1;
    return true;
  }

private:
  TColl& FColl;
  std::unique_ptr<TCollIndexNode> FNode;
};

// Keeps a walk heading for the same item: with NextIndex 3, an insertion at 3 pushes that item to
// 4 and the index follows.
void TColl::AdjustInserted(int32_t At, int32_t N) {
  for (TCollIndexNode* n = FLastIndexNode; n; n = n->PrevNode)
    if (n->NextIndex >= At) n->NextIndex += N;
}

// Removing three items at 2 turns a next index of 6 into 3. If the next item is itself removed,
// say index 3, a forward walk goes on at 2, the first item after the gap, and a reverse one at 1.
void TColl::AdjustRemoved(int32_t At, int32_t N) {
  for (TCollIndexNode* n = FLastIndexNode; n; n = n->PrevNode) {
    if (n->NextIndex >= At + N)
      n->NextIndex -= N;
    else if (n->NextIndex >= At)
      n->NextIndex = n->ReverseOrder ? At - 1 : At;
  }
}

// ---- Construction ----

// The capacity is only noted: many collections stay empty (a molecule's rings, a table's
// property lines), and the array is made with the first item.
TColl::TColl(int32_t aLimit, int32_t aDelta)
    : FLimit(std::clamp(aLimit, 0, MaxCollSize)), FDelta(aDelta) {}

// Virtual calls made from here reach TColl's own versions, so a derived class with its own
// FreeItem or Notify has to empty the collection in its own destructor.
TColl::~TColl() {
  FreeAll();
  FLastIndexNode = nullptr;
}

// ---- Capacity ----

void TColl::ReallocItems(int32_t NewLimit) {
  NewLimit = std::clamp(NewLimit, FCount, MaxCollSize);
  // An equal limit is no reason to return while the array has not been made yet, since the
  // constructor just notes the capacity.
  if (NewLimit == FLimit && (FItems || NewLimit == 0)) return;
  std::unique_ptr<void*[]> items;
  if (NewLimit > 0) {
    items.reset(new void*[NewLimit]());
    if (FCount > 0) std::memcpy(items.get(), FItems.get(), sizeof(void*) * FCount);
  }
  FItems = std::move(items);
  FLimit = NewLimit;
}

// The first five growths add FDelta, or 64 when it is below 1. Later ones add at least a quarter
// of the count, which keeps copying cheap in large collections: 1000 items with a delta of 10 then
// grow to 1250. False means that MaxCollSize is reached.
bool TColl::Grow() {
  ++FGrowCount;
  int64_t step;
  if (FGrowCount <= 5)
    step = FDelta < 1 ? 64 : FDelta;
  else
    step = std::max<int64_t>(FDelta, FCount / 4);
  int64_t want = std::clamp<int64_t>(FCount + step, FCount, MaxCollSize);
  ReallocItems(static_cast<int32_t>(want));
  return FCount < FLimit;
}

void TColl::SetLimit(int32_t Value) {
  if (Value < FCount) return;
  // Growth starts again with the small fixed steps after the capacity is set explicitly.
  FGrowCount = 0;
  if (Value != FLimit) ReallocItems(Value);
}

void TColl::ExpandLimit(int32_t ALimit) {
  if (FLimit < ALimit) ReallocItems(ALimit);
}

// The increase counts from the items held, not from the present limit, so capacity already spare
// is used first.
void TColl::ExpandLimitBy(int32_t ALimitInc) {
  if (ALimitInc > 0)
    ExpandLimit(static_cast<int32_t>(std::min<int64_t>(int64_t{FCount} + ALimitInc, MaxCollSize)));
}

// ---- Errors and defaults ----

void TColl::Error(int32_t Code, int32_t Info) {
  // May return when exceptions are off and the code is above EcAlwaysRaise, so callers must leave
  // on their own after calling it.
  if (FExceptOnError || Code <= EcAlwaysRaise) throw EColl(this, Code, Info);
}

// Treats the item as a TObject. A collection of anything else needs its own FreeItem; null is
// harmless here.
void TColl::FreeItem(void* Item) { delete static_cast<TObject*>(Item); }

void TColl::LoadExtra(TBaseStream&, uint8_t) {}
void TColl::StoreExtra(TBaseStream&, uint8_t) {}
void TColl::AddStoreFlags(uint8_t&) {}
void TColl::Notify(TCollNotifyCode, int32_t) {}

// ---- Access and lookup ----

void* TColl::At(int32_t Index) {
  if (ValidIndex(Index)) return FItems[Index];
  Error(EcIndex, Index);
  return nullptr;
}

bool TColl::TryAt(int32_t Index, void*& Item) const {
  Item = ValidIndex(Index) ? FItems[Index] : nullptr;
  return ValidIndex(Index);
}

void* TColl::KeyAt(int32_t Index) {
  if (ValidIndex(Index)) return SlotKey(Index);
  Error(EcIndex, Index);
  return nullptr;
}

void TColl::SetFirst(void* Item) {
  if (FCount == 0)
    AtInsert(0, Item);
  else if (Item != FItems[0])
    AtReplace(0, Item);
}

void TColl::SetLast(void* Item) {
  if (FCount == 0)
    AtInsert(0, Item);
  else if (Item != FItems[FCount - 1])
    AtReplace(FCount - 1, Item);
}

// Compares addresses and scans from the front, so it works even where the items are out of key
// order.
int32_t TColl::SimpleIndexOf(void* Item) const {
  for (int32_t i = 0; i < FCount; ++i)
    if (FItems[i] == Item) return i;
  return -1;
}

bool TColl::SearchIndexOf(void* Item, int32_t& Index) const {
  Index = IndexOf(Item);
  return Index >= 0;
}

bool TColl::IsEqualTo(const TColl* Coll) const {
  if (Coll == this) return true;
  if (!Coll || typeid(*Coll) != typeid(*this) || Coll->FCount != FCount) return false;
  for (int32_t i = 0; i < FCount; ++i)
    if (!IsEqualItem(FItems[i], Coll->FItems[i])) return false;
  return true;
}

// ---- Insertion and replacement ----

void TColl::MoveItems(int32_t From, int32_t To, int32_t N) {
  if (N > 0) std::memmove(&FItems[To], &FItems[From], sizeof(void*) * N);
}

// The base of single insertions. Index may equal the count, which appends. Walks are corrected and
// the count raised before Notify, so a callback already sees the finished state.
bool TColl::InsertAt(int32_t Index, void* Item) {
  if (Index < 0 || Index > FCount) {
    Error(EcIndex, Index);
    return false;
  }
  if (FCount == FLimit && !Grow()) {
    Error(EcOverflow, FLimit);
    return false;
  }
  // The limit can be above the count with no array behind it, in which case Grow was not called.
  if (!FItems) ReallocItems(FLimit);
  MoveItems(Index, Index + 1, FCount - Index);
  FItems[Index] = Item;
  ++FCount;
  AdjustInserted(Index, 1);
  if (FNotifyOn) Notify(TCollNotifyCode::cncInsertItem, Index);
  return true;
}

void TColl::AtInsert(int32_t Index, void* Item) { InsertAt(Index, Item); }

int32_t TColl::Insert(void* Item) {
  int32_t i = FCount;
  return InsertAt(i, Item) ? i : -1;
}

// Replaces without freeing the old item, which stays with the caller. True means that the contents
// changed; putting the same pointer again gives false.
bool TColl::AtPut(int32_t Index, void* Item) {
  if (Index == FCount) return InsertAt(Index, Item);
  if (!ValidIndex(Index)) {
    Error(EcIndex, Index);
    return false;
  }
  if (FItems[Index] == Item) return false;
  if (FNotifyOn) Notify(TCollNotifyCode::cncRemoveItem, Index);
  FItems[Index] = Item;
  if (FNotifyOn) Notify(TCollNotifyCode::cncInsertItem, Index);
  return true;
}

void TColl::AtReplace(int32_t Index, void* Item) {
  if (Index == FCount) {
    InsertAt(Index, Item);
    return;
  }
  if (!ValidIndex(Index)) {
    Error(EcIndex, Index);
    return;
  }
  // Freeing the item already in the slot would leave the slot dangling.
  if (FItems[Index] == Item) return;
  if (FNotifyOn) Notify(TCollNotifyCode::cncRemoveItem, Index);
  if (FShouldFreeItem) {
    void* old = FItems[Index];
    // Cleared first, so that code run by the item's destruction finds null in the slot and not a
    // pointer to a dying item.
    FItems[Index] = nullptr;
    FreeItem(old);
  }
  FItems[Index] = Item;
  if (FNotifyOn) Notify(TCollNotifyCode::cncInsertItem, Index);
}

void* TColl::CreateItemCopy(void* Item, bool DoInsert) {
  void* copy = CopyItem(Item);
  if (DoInsert && copy) Insert(copy);
  return copy;
}

void TColl::AssignUniquePointers(TColl* FromColl) {
  if (!FromColl) return;
  for (int32_t i = 0; i < FromColl->FCount; ++i) InsertIfUnique(FromColl->FItems[i]);
}

// Appends the pointers themselves, so both collections then refer to the same items. Freeing is
// switched off here, also for items already held, because two owners would free them twice.
void TColl::AssignPointers(TColl* Source) {
  FShouldFreeItem = false;
  if (!Source) return;
  int32_t n = Source->FCount;
  int64_t need = int64_t{FCount} + n;
  if (need > MaxCollSize) {
    Error(EcOverflow, FLimit);
    return;
  }
  // Also gives back spare room beyond FDelta: taking 3 items into an empty collection with limit
  // 100 and delta 10 cuts the limit to 3.
  if (need > FLimit || FLimit - need > FDelta)
    ReallocItems(static_cast<int32_t>(need));
  else if (!FItems && n > 0)
    ReallocItems(FLimit);
  int32_t from = FCount;
  // Source may be this collection: its items are read from the array as it is now.
  if (n > 0) std::memmove(&FItems[from], Source->FItems.get(), sizeof(void*) * n);
  AdjustInserted(from, n);
  FCount += n;
  if (FNotifyOn)
    for (int32_t i = from; i < from + n; ++i) Notify(TCollNotifyCode::cncInsertItem, i);
}

// Replaces the contents with copies. Without a copy function the source must be of a fitting
// class, since its own CopyItem is used. Null slots are kept as null, so the positions match the
// source.
bool TColl::Assign(TColl* Source, const TCollCopyItemFunc& AGetItemCopy) {
  if (!Source) return false;
  if (!AGetItemCopy && !IsOfMyClass(Source)) return false;
  // Freeing the own items first would leave nothing to copy.
  if (Source == this) return true;
  FreeAll();
  // On now, so that copies made before an exception are not lost.
  FShouldFreeItem = true;
  if (FLimit < Source->FLimit) ReallocItems(Source->FLimit);
  for (int32_t i = 0; i < Source->FCount; ++i) {
    void* item = Source->FItems[i];
    void* copy = !item ? nullptr : AGetItemCopy ? AGetItemCopy(item) : Source->CopyItem(item);
    // Placed by index at the end, which keeps the order of the source and bypasses the key search
    // of a sorted Insert.
    AtInsert(FCount, copy);
  }
  return true;
}

// ---- Removal ----

void TColl::AtDelete(int32_t Index) {
  if (!ValidIndex(Index)) {
    Error(EcIndex, Index);
    return;
  }
  AdjustRemoved(Index, 1);
  // Notified before the slots close up, so the callback can still read the item at Index and the
  // count still includes it.
  if (FNotifyOn) Notify(TCollNotifyCode::cncRemoveItem, Index);
  MoveItems(Index + 1, Index, FCount - Index - 1);
  --FCount;
}

void TColl::AtFree(int32_t Index) {
  if (!ValidIndex(Index)) {
    Error(EcIndex, Index);
    return;
  }
  void* item = FItems[Index];
  // Taken out before it is freed, so nothing reached from the item's destruction finds it in the
  // collection.
  AtDelete(Index);
  if (FShouldFreeItem) FreeItem(item);
}

bool TColl::AtFreeSafe(int32_t Index) {
  if (!ValidIndex(Index)) return false;
  AtFree(Index);
  return true;
}

bool TColl::Delete(void* Item) {
  int32_t i = IndexOf(Item);
  if (i < 0) return false;
  AtDelete(i);
  return true;
}

// Frees the item even if Delete did not find it here, unlike SimpleFree, which leaves a stranger
// alone.
void TColl::Free(void* Item) {
  Delete(Item);
  if (FShouldFreeItem) FreeItem(Item);
}

bool TColl::SimpleFree(void* Item) {
  int32_t i = SimpleIndexOf(Item);
  if (i < 0) return false;
  AtDelete(i);
  if (FShouldFreeItem) FreeItem(Item);
  return true;
}

// Takes items First..Last out, ascending, each notified while still in its slot and freed
// when asked; the later items then move down.
void TColl::RemoveRange(int32_t AFirst, int32_t ALast, bool FreeItems) {
  if (AFirst < 0 || ALast >= FCount) {
    Error(EcIndex, AFirst);
    return;
  }
  if (ALast < AFirst) return;
  int32_t n = ALast - AFirst + 1;
  // One correction for the whole range, made before the callbacks. While they run, the count is
  // still the old one and slots already handled hold null.
  AdjustRemoved(AFirst, n);
  if (FNotifyOn || FreeItems)
    for (int32_t i = AFirst; i <= ALast; ++i) {
      if (FNotifyOn) Notify(TCollNotifyCode::cncRemoveItem, i);
      void* item = FItems[i];
      FItems[i] = nullptr;
      if (FreeItems) FreeItem(item);
    }
  MoveItems(ALast + 1, AFirst, FCount - ALast - 1);
  FCount -= n;
}

void TColl::DeleteRange(int32_t AFirst, int32_t ALast) { RemoveRange(AFirst, ALast, false); }

void TColl::FreeRange(int32_t AFirst, int32_t ALast) {
  RemoveRange(AFirst, ALast, FShouldFreeItem);
}

// Without notification just the count drops. With it the items go from the last to the first, so
// no slot has to move. The array is kept either way.
void TColl::DeleteAll() {
  if (!FNotifyOn) {
    AdjustRemoved(0, FCount);
    FCount = 0;
    return;
  }
  while (FCount > 0) {
    AdjustRemoved(FCount - 1, 1);
    Notify(TCollNotifyCode::cncRemoveItem, FCount - 1);
    --FCount;
  }
}

void TColl::FreeAll() {
  while (FCount > 0) {
    AdjustRemoved(FCount - 1, 1);
    if (FNotifyOn) Notify(TCollNotifyCode::cncRemoveItem, FCount - 1);
    // The count drops before the item is freed, so a destructor that looks at the collection no
    // longer sees it.
    void* item = FItems[--FCount];
    if (FShouldFreeItem) FreeItem(item);
  }
}

void TColl::DeletePointers(TColl* Coll) {
  if (!Coll) return;
  // Runs backwards and checks the count again because Coll may be this collection, or shrink while
  // items are deleted.
  for (int32_t i = Coll->FCount - 1; i >= 0; --i)
    if (i < Coll->FCount) Delete(Coll->FItems[i]);
}

void* TColl::Pop() {
  if (FCount == 0) {
    Error(EcEmpty, 0);
    return nullptr;
  }
  void* item = FItems[FCount - 1];
  AtDelete(FCount - 1);
  return item;
}

void TColl::PopAndFree() {
  if (FCount == 0) {
    Error(EcEmpty, 0);
    return;
  }
  AtFree(FCount - 1);
}

// Drops the null slots in one pass, keeping the order; each dropped slot counts as the
// removal of one item at its place in the collection as the pass sees it (the kept items,
// then the unread ones).
void TColl::Compact(bool WithNotify) {
  int32_t w = 0;
  for (int32_t r = 0; r < FCount; ++r) {
    void* item = FItems[r];
    if (!item) {
      // In a, null, b, null the first gap is reported at 1; b then moves to 1 and the second gap
      // is reported at 2, leaving two items.
      AdjustRemoved(w, 1);
      if (WithNotify) Notify(TCollNotifyCode::cncRemoveItem, w);
      continue;
    }
    if (r != w) {
      FItems[w] = item;
      FItems[r] = nullptr;
    }
    ++w;
  }
  FCount = w;
}

void TColl::Pack() { Compact(FNotifyOn); }

// ---- Order ----

void TColl::Exchange(int32_t Index1, int32_t Index2) {
  if (Index1 == Index2) return;
  if (!ValidIndex(Index1) || !ValidIndex(Index2)) {
    Error(EcIndex, ValidIndex(Index1) ? Index2 : Index1);
    return;
  }
  std::swap(FItems[Index1], FItems[Index2]);
}

// Moves one item and shifts those between by one place, without notifying: moving 1 to 3 in a, b,
// c, d gives a, c, d, b. Given which index is larger, two bounds checks cover both indexes.
void TColl::ChangeIndex(int32_t OldIndex, int32_t NewIndex) {
  if (OldIndex == NewIndex) return;
  if (NewIndex < OldIndex) {
    if (OldIndex >= FCount) return Error(EcIndex, OldIndex);
    if (NewIndex < 0) return Error(EcIndex, NewIndex);
    void* item = FItems[OldIndex];
    MoveItems(NewIndex, NewIndex + 1, OldIndex - NewIndex);
    FItems[NewIndex] = item;
  } else {
    if (OldIndex < 0) return Error(EcIndex, OldIndex);
    if (NewIndex >= FCount) return Error(EcIndex, NewIndex);
    void* item = FItems[OldIndex];
    MoveItems(OldIndex + 1, OldIndex, NewIndex - OldIndex);
    FItems[NewIndex] = item;
  }
}

// Sorts in place and may change the order of equal keys. It recurses into the left part and loops
// over the right one. The middle is computed unsigned so that the sum of two large indexes cannot
// overflow.
void TColl::QuickSortKeys(int32_t L, int32_t R, const TCollCompareNestedFunc& Cmp) {
  int32_t i, j;
  do {
    i = L;
    j = R;
    int32_t p = static_cast<int32_t>((static_cast<uint32_t>(L) + static_cast<uint32_t>(R)) >> 1);
    do {
      void* pivot = SlotKey(p);
      // The bounds only matter for a comparison that contradicts itself.
      while (i < R && Cmp(SlotKey(i), pivot) < 0) ++i;
      while (j > L && Cmp(SlotKey(j), pivot) > 0) --j;
      if (i <= j) {
        // The swap may move the pivot item, so p follows it and the next pass compares with the
        // same key.
        std::swap(FItems[i], FItems[j]);
        if (p == i)
          p = j;
        else if (p == j)
          p = i;
        ++i;
        --j;
      }
    } while (i <= j);
    if (L < j) QuickSortKeys(L, j, Cmp);
    L = i;
  } while (i < R);
}

void TColl::SortCollNested(const TCollCompareNestedFunc& OnCompare, int32_t aLow, int32_t aHigh) {
  if (FCount < 2 || !OnCompare) return;
  // A bound outside the items, such as -1, stands for that end of the collection.
  if (!ValidIndex(aLow)) aLow = 0;
  if (!ValidIndex(aHigh)) aHigh = FCount - 1;
  if (aLow < aHigh) QuickSortKeys(aLow, aHigh, OnCompare);
}

void TColl::SortColl(const TCollCompareFunc& OnCompare, TObject* DataObj, int32_t aLow,
                     int32_t aHigh) {
  if (!OnCompare) return;
  SortCollNested([&](void* K1, void* K2) { return OnCompare(this, K1, K2, DataObj); }, aLow, aHigh);
}

// ---- Walks ----

void TColl::ForEach(const TCollForEachProc& Action) {
  // Fixed at the start, so items appended by the callback are not visited.
  int32_t n = FCount;
  // Also bounded by the current count, so that a callback that removes items despite the
  // rule makes the walk end early instead of reading stale slots.
  for (int32_t i = 0; i < n && i < FCount; ++i) Action(FItems[i]);
}

void* TColl::FirstThat(const TCollFirstThatProc& Test) {
  int32_t n = FCount;
  for (int32_t i = 0; i < n && i < FCount; ++i)
    if (Test(FItems[i])) return FItems[i];
  return nullptr;
}

void* TColl::LastThat(const TCollFirstThatProc& Test) {
  for (int32_t i = FCount - 1; i >= 0; --i)
    if (i < FCount && Test(FItems[i])) return FItems[i];
  return nullptr;
}

// Matching slots are set to null during the pass, so indexes stay put while Test runs. Compact
// then closes the gaps in one go, silently because each removal was already reported. Slots that
// were null before are dropped too, provided something matched.
bool TColl::DeleteEachThat(const TCollFirstThatProc& Test) {
  int32_t n = FCount;
  bool any = false;
  for (int32_t i = 0; i < n && i < FCount; ++i) {
    void* item = FItems[i];
    if (!Test(item)) continue;
    if (FNotifyOn) Notify(TCollNotifyCode::cncRemoveItem, i);
    FItems[i] = nullptr;
    if (FShouldFreeItem) FreeItem(item);
    any = true;
  }
  if (any) Compact(false);
  return any;
}

void* TColl::SafeWalk(bool Reverse, const TCollFirstThatProc& Test) {
  TSafeWalk walk(*this, Reverse);
  void* item;
  while (walk.Next(item))
    if (Test(item)) return item;
  return nullptr;
}

void TColl::ForEachSafe(const TCollForEachProc& Action) {
  SafeWalk(false, [&](void* Item) {
    Action(Item);
    return false;
  });
}

void* TColl::FirstThatSafe(const TCollFirstThatProc& Test) { return SafeWalk(false, Test); }
void* TColl::LastThatSafe(const TCollFirstThatProc& Test) { return SafeWalk(true, Test); }

// ---- Sorted collections ----

int32_t TSortedColl::Compare(void* Key1, void* Key2) const {
  if (FCompareFunc) return FCompareFunc(Key1, Key2);
  return ComparePointers(Key1, Key2);
}

// Halves the range and leaves in Index the match or the place to insert. With duplicates it goes
// on to the left after a hit: for key 3 in 1, 3, 3, 5 it hits 1, tries 0 and ends with Index 1.
// For key 4 it ends with 3 and false.
bool TSortedColl::SearchInRange(int32_t Lo, int32_t Hi, void* Key, int32_t& Index) const {
  // A range reaching outside the items is cut to them.
  Lo = std::max(Lo, 0);
  Hi = std::min(Hi, Count() - 1);
  bool found = false;
  while (Lo <= Hi) {
    int32_t mid =
        static_cast<int32_t>((static_cast<uint32_t>(Lo) + static_cast<uint32_t>(Hi)) >> 1);
    int32_t c = Compare(SlotKey(mid), Key);
    if (c < 0) {
      Lo = mid + 1;
      continue;
    }
    if (c == 0) {
      if (!FDuplicates) {
        Index = mid;
        return true;
      }
      found = true;
    }
    Hi = mid - 1;
  }
  Index = Lo;
  return found;
}

bool TSortedColl::Search(void* Key, int32_t& Index) const {
  return SearchInRange(0, Count() - 1, Key, Index);
}

// With duplicates allowed, Search already gives the first match. The step back serves equal keys
// that got in while duplicates are off, for example through AtInsert.
bool TSortedColl::SearchFirst(void* Key, int32_t& Index) const {
  if (!Search(Key, Index)) return false;
  while (Index > 0 && Compare(Key, SlotKey(Index - 1)) == 0) --Index;
  return true;
}

bool TSortedColl::SearchLast(void* Key, int32_t& Index) const {
  if (!Search(Key, Index)) return false;
  while (Index < Count() - 1 && Compare(Key, SlotKey(Index + 1)) == 0) ++Index;
  return true;
}

void* TSortedColl::SearchKey(void* Key) const {
  int32_t i;
  return Search(Key, i) ? Slot(i) : nullptr;
}

// Returns -1 for a refused duplicate and also when AtInsert failed without raising, seen by the
// unchanged count. An allowed duplicate goes before its equals, as Search gives the first of them.
int32_t TSortedColl::Insert(void* Item) {
  int32_t i;
  if (Search(KeyOf(Item), i) && !FDuplicates) return -1;
  int32_t n = Count();
  AtInsert(i, Item);
  return Count() > n ? i : -1;
}

// The item may be gone afterwards: on -1 it is freed whatever FShouldFreeItem says.
int32_t TSortedColl::InsertOrFree(void* Item) {
  int32_t i = Insert(Item);
  if (i == -1) FreeItem(Item);
  return i;
}

// Finds the key first and then looks for this very pointer among the neighbours with an equal key,
// in both directions. The item must still have the key it was sorted under.
int32_t TSortedColl::IndexOf(void* Item) const {
  void* key = KeyOf(Item);
  int32_t found;
  if (!Search(key, found)) return -1;
  if (Slot(found) == Item) return found;
  if (!FDuplicates) return -1;
  for (int32_t i = found - 1; i >= 0; --i) {
    if (Slot(i) == Item) return i;
    if (Compare(SlotKey(i), key) != 0) break;
  }
  for (int32_t i = found + 1; i < Count(); ++i) {
    if (Slot(i) == Item) return i;
    if (Compare(SlotKey(i), key) != 0) break;
  }
  return -1;
}

bool TSortedColl::Delete(void* Item) {
  if (TColl::Delete(Item)) return true;
  // The key may have changed since the item went in.
  int32_t i = SimpleIndexOf(Item);
  if (i < 0) return false;
  AtDelete(i);
  return true;
}

void TSortedColl::ForEachKey(void* Key, const TCollForEachProc& Action) {
  int32_t i;
  // The result can be ignored: without a match i is the insertion place, where the key differs or
  // the items end, so the loop does not run.
  SearchFirst(Key, i);
  for (; i < Count() && Compare(Key, SlotKey(i)) == 0; ++i) Action(Slot(i));
}

void* TSortedColl::FirstThatKey(void* Key, const TCollFirstThatProc& Test) {
  int32_t i;
  SearchFirst(Key, i);
  for (; i < Count() && Compare(Key, SlotKey(i)) == 0; ++i)
    if (Test(Slot(i))) return Slot(i);
  return nullptr;
}

void* TSortedColl::LastThatKey(void* Key, const TCollFirstThatProc& Test) {
  int32_t i;
  SearchLast(Key, i);
  // Without a match i may equal the count, so it is cut to the last item before the comparison.
  for (i = std::min(i, Count() - 1); i >= 0 && Compare(Key, SlotKey(i)) == 0; --i)
    if (Test(Slot(i))) return Slot(i);
  return nullptr;
}

void TSortedColl::Sort() {
  if (Count() < 2) return;
  QuickSortKeys(0, Count() - 1, [this](void* K1, void* K2) { return Compare(K1, K2); });
}

bool TSortedColl::Assign(TColl* Source, const TCollCopyItemFunc& AGetItemCopy) {
  if (!TColl::Assign(Source, AGetItemCopy)) return false;
  // Taken over after the copying, and just from a sorted source; another source leaves the setting
  // as it was.
  if (auto* s = dynamic_cast<TSortedColl*>(Source)) FDuplicates = s->FDuplicates;
  return true;
}

void TSortedColl::AssignPointers(TColl* Source, bool ShouldCheck) {
  // Appended pointers are not merged by key, so the check allows just an empty target and a source
  // of the same exact type. Without the check the caller answers for the order.
  if (ShouldCheck && !(IsEmpty() && (!Source || typeid(*Source) == typeid(*this)))) return;
  TColl::AssignPointers(Source);
}

int32_t TSortedCollWithPStringKey::Compare(void* Key1, void* Key2) const {
  auto* a = static_cast<const std::u16string*>(Key1);
  auto* b = static_cast<const std::u16string*>(Key2);
  // Null sorts after every string: null against a string gives 1, the reverse -1, and two nulls
  // are equal.
  if (!a || !b) return (a == nullptr) - (b == nullptr);
  int r = a->compare(*b);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}
