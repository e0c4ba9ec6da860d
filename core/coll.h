// Collections: an array of untyped item pointers with its own capacity management, numbered
// errors, change notifications, keyed lookup, callback walks (also walks that survive
// insertions and removals made by their own callbacks) and stored forms.
//
// Ownership: an owning collection frees its items through the virtual FreeItem; by default
// an item is a TObject (a TBaseObject descendant) and is deleted as one. C++ does not
// dispatch to overrides from a destructor, so a class that overrides FreeItem or Notify calls
// FreeAll in its own destructor; the typed layer TCollOf does that for its item type.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>

#include "core/zyxsys.h"

class TBaseStream;
class TColl;

// Collection error codes: the code of EColl. Codes down to EcCannotLoad raise only when the
// collection raises on errors; from EcAlwaysRaise down they always raise.
enum TCollError : int32_t {
  EcIndex = -1,      // an index outside the collection
  EcOverflow = -2,   // the item array cannot grow
  EcCannotLoad = -3, // a stored collection that cannot be read
  EcTooBig = -4,     // too many items for the old stored form
  EcEmpty = -7,      // Pop of an empty collection (its message is the unknown error's)
};
inline constexpr int32_t EcAlwaysRaise = EcTooBig;

enum class TCollNotifyCode : uint8_t { cncInsertItem = 0, cncRemoveItem = 1 };

using TCollFirstThatProc = std::function<bool(void* Item)>;
using TCollForEachProc = std::function<void(void* Item)>;
using TCollCompareFunc =
    std::function<int32_t(TColl* Coll, void* Key1, void* Key2, TObject* DataObj)>;
using TCollCompareNestedFunc = std::function<int32_t(void* Key1, void* Key2)>;
using TCollCopyItemFunc = std::function<void*(void* SourceItem)>;
using TSortedCollCompareFunc = std::function<int32_t(void* Key1, void* Key2)>;

// The largest capacity of a collection.
inline constexpr int32_t MaxCollSize = 0x10000000;

// One safe walk under way. The nodes belong to the walking calls and form a stack through
// PrevNode; every change of the item count moves their NextIndex.
struct TCollIndexNode {
  int32_t NextIndex = 0;
  bool ReverseOrder = false;
  TCollIndexNode* PrevNode = nullptr;
};

// Declares the class name of a collection class and the class test that Assign uses
// ("Source is of my class or a descendant of it"); every collection class declares it.
#define TBX_COLL_CLASS(N)                                                                          \
  TBX_CLASS_NAME(N)                                                                                \
  bool IsOfMyClass(const TColl* Coll) const override {                                             \
    return dynamic_cast<const N*>(Coll) != nullptr;                                                \
  }

class TColl : public TBaseObject {
  TBX_CLASS_NAME(TColl)
public:
  using PCollItemList = void**;

  // Create: empty; the capacity is aLimit (0 when negative), its array made with the first
  // item.
  explicit TColl(int32_t aLimit = 10, int32_t aDelta = 10);
  TColl(const TColl&) = delete;
  TColl& operator=(const TColl&) = delete;
  ~TColl() override;

  // CreateCopy: an empty T(10, 10) for no source, else T(Source's Count, Source's Delta)
  // given copies of Source's items (Assign).
  template <class T = TColl>
  static std::unique_ptr<T> CreateCopy(TColl* Source, const TCollCopyItemFunc& AGetItemCopy = {}) {
    if (!Source) return std::make_unique<T>(10, 10);
    auto c = std::make_unique<T>(Source->Count(), Source->Delta());
    c->Assign(Source, AGetItemCopy);
    return c;
  }
  // Load: a new collection read from the stream.
  template <class T = TColl>
  static std::unique_ptr<T> Load(TBaseStream& S) {
    auto c = std::make_unique<T>(0, 10);
    c->LoadColl(S);
    return c;
  }

  // ---- Virtual operations ----
  uint16_t GetStreamTypeID() const override { return 50; }
  // Sets the capacity: raised to Count, lowered to MaxCollSize.
  virtual void ReallocItems(int32_t NewLimit);
  // Raises EColl when ExceptOnError is on, and for every Code from EcAlwaysRaise down.
  virtual void Error(int32_t Code, int32_t Info);
  virtual void FreeItem(void* Item);
  virtual void* GetItem(TBaseStream& S);
  virtual void PutItem(TBaseStream& S, void* Item);
  virtual bool IsEqualItem(void* Item1, void* Item2) const { return Item1 == Item2; }
  virtual void LoadExtra(TBaseStream& S, uint8_t Flags);
  virtual void StoreExtra(TBaseStream& S, uint8_t Flags);
  virtual void AddStoreFlags(uint8_t& Flags);
  virtual void* CopyItem(void* Item);
  virtual void Notify(TCollNotifyCode Code, int32_t Index);
  // Removes the item found by IndexOf without freeing it; whether it was found.
  virtual bool Delete(void* Item);
  virtual int32_t IndexOf(void* Item) const { return SimpleIndexOf(Item); }
  // Appends; the new index, -1 when nothing was inserted.
  virtual int32_t Insert(void* Item);
  // Shares Source's items after the own ones; ownership goes off.
  virtual void AssignPointers(TColl* Source);
  // Replaces the items by copies of Source's (AGetItemCopy, else Source's CopyItem).
  virtual bool Assign(TColl* Source, const TCollCopyItemFunc& AGetItemCopy = {});
  virtual void* KeyOf(void* Item) const { return Item; }
  // Whether Coll is of this object's class or of a descendant (TBX_COLL_CLASS).
  virtual bool IsOfMyClass(const TColl* Coll) const { return Coll != nullptr; }

  // ---- Properties ----
  int32_t Count() const { return FCount; }
  int32_t Limit() const { return FLimit; }
  // A value below Count is ignored; otherwise the growth count restarts.
  void SetLimit(int32_t Value);
  int32_t Delta() const { return FDelta; }
  void SetDelta(int32_t Value) { FDelta = Value; }
  int32_t GrowCount() const { return FGrowCount; }
  void* First() const { return FCount > 0 ? FItems[0] : nullptr; }
  void* Last() const { return FCount > 0 ? FItems[FCount - 1] : nullptr; }
  void* GetTop() const { return Last(); }
  void SetFirst(void* Item);
  void SetLast(void* Item);
  bool ExceptOnError() const { return FExceptOnError; }
  void SetExceptOnError(bool Value) { FExceptOnError = Value; }
  bool ShouldFreeItem() const { return FShouldFreeItem; }
  void SetShouldFreeItem(bool Value) { FShouldFreeItem = Value; }
  bool ExtendedGetPut() const { return FExtendedGetPut; }
  void SetExtendedGetPut(bool Value) { FExtendedGetPut = Value; }
  bool StoreOldFormat() const { return FStoreOldFormat; }
  void SetStoreOldFormat(bool Value) { FStoreOldFormat = Value; }
  bool DontNotify() const { return !FNotifyOn; }
  void SetDontNotify(bool Value) { FNotifyOn = !Value; }
  void* const* ItemList() const { return FItems.get(); }

  // ---- Access and lookup ----
  void* At(int32_t Index);
  bool TryAt(int32_t Index, void*& Item) const;
  bool ValidIndex(int32_t Index) const { return Index >= 0 && Index < FCount; }
  // The key of the item at Index; a bad index is reported like At's.
  void* KeyAt(int32_t Index);
  static int32_t GetCount(const TColl* AColl) { return AColl ? AColl->FCount : 0; }
  static bool IsEmpty(const TColl* AColl) { return !AColl || AColl->FCount < 1; }
  bool IsEmpty() const { return FCount < 1; }
  bool HasItem(void* Item) const { return IndexOf(Item) >= 0; }
  static bool HasItem(const TColl* AColl, void* Item) { return AColl && AColl->HasItem(Item); }
  int32_t SimpleIndexOf(void* Item) const;
  bool SearchIndexOf(void* Item, int32_t& Index) const;
  bool IsEqualTo(const TColl* Coll) const;

  // ---- Insertion and replacement ----
  void AtInsert(int32_t Index, void* Item);
  void Push(void* Item) { AtInsert(FCount, Item); }
  int32_t InsertIfNotNull(void* Item) { return Item ? Insert(Item) : -1; }
  int32_t InsertIfUnique(void* Item) { return HasItem(Item) ? -1 : Insert(Item); }
  // Replaces without freeing; False when nothing changed.
  bool AtPut(int32_t Index, void* Item);
  // Replaces, freeing the old item when owning; the item already in the slot stays.
  void AtReplace(int32_t Index, void* Item);
  void* CreateItemCopy(void* Item, bool DoInsert);
  // InsertIfUnique for every item of FromColl; none: nothing.
  void AssignUniquePointers(TColl* FromColl);

  // ---- Removal ----
  void AtDelete(int32_t Index);
  void AtFree(int32_t Index);
  bool AtFreeSafe(int32_t Index);
  // Removes the item and frees it when owning, also when it was not held.
  void Free(void* Item);
  bool SimpleFree(void* Item);
  void DeleteRange(int32_t AFirst, int32_t ALast);
  void FreeRange(int32_t AFirst, int32_t ALast);
  void DeleteAll();
  void FreeAll();
  void DeletePointers(TColl* Coll);
  // The last item, removed; an empty collection always raises.
  void* Pop();
  void PopAndFree();
  // Removes the null items, keeping the order.
  void Pack();

  // ---- Order and capacity ----
  void Exchange(int32_t Index1, int32_t Index2);
  void ChangeIndex(int32_t OldIndex, int32_t NewIndex);
  void SortColl(const TCollCompareFunc& OnCompare, TObject* DataObj = nullptr, int32_t aLow = -1,
                int32_t aHigh = -1);
  void SortCollNested(const TCollCompareNestedFunc& OnCompare, int32_t aLow = -1,
                      int32_t aHigh = -1);
  void ExpandLimit(int32_t ALimit);
  void ExpandLimitBy(int32_t ALimitInc);

  // ---- Stored forms ----
  void Store(TBaseStream& S);
  void StoreColl(TBaseStream& S, bool ForceNewFormat);
  void LoadColl(TBaseStream& S);

  // ---- Walks ----
  // The plain walks take Count once; their callbacks must not insert or remove items.
  void ForEach(const TCollForEachProc& Action);
  void* FirstThat(const TCollFirstThatProc& Test);
  void* LastThat(const TCollFirstThatProc& Test);
  // Frees (when owning) every item the test accepts, then drops the null slots.
  bool DeleteEachThat(const TCollFirstThatProc& Test);
  // The safe walks visit every item present at their start that is not removed before its
  // turn, whatever their callbacks insert or remove.
  void ForEachSafe(const TCollForEachProc& Action);
  void* FirstThatSafe(const TCollFirstThatProc& Test);
  void* LastThatSafe(const TCollFirstThatProc& Test);

protected:
  // The key of a slot known to be valid.
  void* SlotKey(int32_t Index) const { return KeyOf(FItems[Index]); }
  void* Slot(int32_t Index) const { return FItems[Index]; }
  bool Notifying() const { return FNotifyOn; }
  void QuickSortKeys(int32_t L, int32_t R, const TCollCompareNestedFunc& Cmp);

private:
  class TSafeWalk;
  bool InsertAt(int32_t Index, void* Item);
  bool Grow();
  void MoveItems(int32_t From, int32_t To, int32_t N);
  void AdjustInserted(int32_t At, int32_t N);
  void AdjustRemoved(int32_t At, int32_t N);
  void* SafeWalk(bool Reverse, const TCollFirstThatProc& Test);
  void Compact(bool WithNotify);
  void RemoveRange(int32_t AFirst, int32_t ALast, bool FreeItems);

  std::unique_ptr<void*[]> FItems;
  int32_t FCount = 0;
  int32_t FLimit = 0;
  int32_t FDelta = 0;
  bool FExceptOnError = true;
  bool FShouldFreeItem = true;
  bool FExtendedGetPut = true;
  bool FStoreOldFormat = true;
  int32_t FGrowCount = 0;
  bool FNotifyOn = true;
  TCollIndexNode* FLastIndexNode = nullptr;
};

// An integer as a sorted collection's key, and back; their order.
inline void* IntKey(int32_t V) { return reinterpret_cast<void*>(static_cast<intptr_t>(V)); }
inline int32_t KeyInt(void* K) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(K)); }
inline int32_t CompareIntKeys(void* Key1, void* Key2) {
  const int32_t a = KeyInt(Key1), b = KeyInt(Key2);
  return a < b ? -1 : (a > b ? 1 : 0);
}

// Keeps its items ordered by key (KeyOf, Compare) and finds them by binary search.
class TSortedColl : public TColl {
  TBX_COLL_CLASS(TSortedColl)
public:
  explicit TSortedColl(int32_t aLimit = 10, int32_t aDelta = 10) : TColl(aLimit, aDelta) {}

  // Load: a new collection and its duplicates byte read from the stream.
  template <class T = TSortedColl>
  static std::unique_ptr<T> Load(TBaseStream& S) {
    return LoadExt<T>(S, true);
  }
  template <class T = TSortedColl>
  static std::unique_ptr<T> LoadExt(TBaseStream& S, bool WithDuplicates) {
    auto c = std::make_unique<T>(0, 10);
    c->LoadSortedColl(S, WithDuplicates);
    return c;
  }

  bool Delete(void* Item) override;
  int32_t IndexOf(void* Item) const override;
  // At the key's place; -1 (and nothing inserted or freed) for an equal key without duplicates.
  int32_t Insert(void* Item) override;
  void AssignPointers(TColl* Source) override { AssignPointers(Source, true); }
  bool Assign(TColl* Source, const TCollCopyItemFunc& AGetItemCopy = {}) override;
  // OnCompare when set, else the keys as unsigned numbers.
  virtual int32_t Compare(void* Key1, void* Key2) const;
  // An equal key's index, else False and the insert position.
  virtual bool Search(void* Key, int32_t& Index) const;
  virtual void Sort();

  bool Duplicates() const { return FDuplicates; }
  void SetDuplicates(bool Value) { FDuplicates = Value; }
  const TSortedCollCompareFunc& OnCompare() const { return FCompareFunc; }
  void SetOnCompare(TSortedCollCompareFunc Value) { FCompareFunc = std::move(Value); }

  // With duplicates the first index of the run of equal keys.
  bool SearchInRange(int32_t Lo, int32_t Hi, void* Key, int32_t& Index) const;
  bool SearchFirst(void* Key, int32_t& Index) const;
  bool SearchLast(void* Key, int32_t& Index) const;
  void* SearchKey(void* Key) const;
  // Insert; an item refused is freed.
  int32_t InsertOrFree(void* Item);
  void ForEachKey(void* Key, const TCollForEachProc& Action);
  void* FirstThatKey(void* Key, const TCollFirstThatProc& Test);
  void* LastThatKey(void* Key, const TCollFirstThatProc& Test);
  // With the check only into an empty collection from one of exactly this class.
  void AssignPointers(TColl* Source, bool ShouldCheck);

  void Store(TBaseStream& S);
  void StoreExt(TBaseStream& S, bool WithDuplicates, bool ForceNewFormat);
  void LoadSortedColl(TBaseStream& S, bool WithDuplicates);

private:
  bool FDuplicates = false;
  TSortedCollCompareFunc FCompareFunc;
};

// Never frees its items, whatever ShouldFreeItem says.
class TNotOwnerColl : public TColl {
  TBX_COLL_CLASS(TNotOwnerColl)
public:
  explicit TNotOwnerColl(int32_t aLimit = 10, int32_t aDelta = 10) : TColl(aLimit, aDelta) {
    SetShouldFreeItem(false);
  }
  // The base destructor would free the items with its own FreeItem.
  ~TNotOwnerColl() override { DeleteAll(); }
  void FreeItem(void*) override {}
};

// Keys are heap text cells (std::u16string*, null for the empty text), in ordinal order with
// the null keys last.
class TSortedCollWithPStringKey : public TSortedColl {
  TBX_COLL_CLASS(TSortedCollWithPStringKey)
public:
  using TSortedColl::TSortedColl;
  int32_t Compare(void* Key1, void* Key2) const override;
};

// A typed face of a collection class whose items are T: typed access and walks, and items
// freed as T. TCollOf<TAtom> owns TAtom objects; TCollOf<T, TSortedColl> is a sorted one.
// The typed Insert, IndexOf and kin stand in for the untyped ones on purpose.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Woverloaded-virtual"
#endif
template <class T, class Base = TColl>
class TCollOf : public Base {
public:
  using Base::Base;
  ~TCollOf() override { this->FreeAll(); }

  static void* ToItem(T* P) {
    if constexpr (std::is_base_of_v<TObject, T>)
      return static_cast<TObject*>(P);
    else
      return P;
  }
  static T* FromItem(void* P) {
    if constexpr (std::is_base_of_v<TObject, T>)
      return static_cast<T*>(static_cast<TObject*>(P));
    else
      return static_cast<T*>(P);
  }

  bool IsOfMyClass(const TColl* Coll) const override {
    return dynamic_cast<const TCollOf*>(Coll) != nullptr;
  }
  // A callback on T* as one on the untyped item.
  template <class F>
  static auto Untyped(F& Callback) {
    return [&Callback](void* P) { return Callback(FromItem(P)); };
  }

  void FreeItem(void* Item) override {
    if constexpr (!std::is_base_of_v<TNotOwnerColl, Base>) delete FromItem(Item);
  }

  T* At(int32_t Index) { return FromItem(Base::At(Index)); }
  T* First() const { return FromItem(Base::First()); }
  T* Last() const { return FromItem(Base::Last()); }
  T* Pop() { return FromItem(Base::Pop()); }
  int32_t Insert(T* Item) { return Base::Insert(ToItem(Item)); }
  void Push(T* Item) { Base::Push(ToItem(Item)); }
  void AtInsert(int32_t Index, T* Item) { Base::AtInsert(Index, ToItem(Item)); }
  int32_t IndexOf(T* Item) const { return Base::IndexOf(ToItem(Item)); }
  bool HasItem(T* Item) const { return Base::HasItem(ToItem(Item)); }
  void Free(T* Item) { Base::Free(ToItem(Item)); }

  // The walks with callbacks taking T*.
  template <class F>
  void ForEach(F&& Action) {
    Base::ForEach(Untyped(Action));
  }
  template <class F>
  T* FirstThat(F&& Test) {
    return FromItem(Base::FirstThat(Untyped(Test)));
  }
  template <class F>
  T* LastThat(F&& Test) {
    return FromItem(Base::LastThat(Untyped(Test)));
  }
  template <class F>
  void ForEachSafe(F&& Action) {
    Base::ForEachSafe(Untyped(Action));
  }
  template <class F>
  T* FirstThatSafe(F&& Test) {
    return FromItem(Base::FirstThatSafe(Untyped(Test)));
  }
  template <class F>
  T* LastThatSafe(F&& Test) {
    return FromItem(Base::LastThatSafe(Untyped(Test)));
  }
  template <class F>
  bool DeleteEachThat(F&& Test) {
    return Base::DeleteEachThat(Untyped(Test));
  }

  // Range-for over the items; the loop body must not insert or remove items.
  class iterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T*;
    using difference_type = std::ptrdiff_t;
    using pointer = T* const*;
    using reference = T*;
    iterator() = default;
    explicit iterator(void* const* P) : FP(P) {}
    T* operator*() const { return FromItem(*FP); }
    iterator& operator++() {
      ++FP;
      return *this;
    }
    iterator operator++(int) {
      iterator r = *this;
      ++FP;
      return r;
    }
    bool operator==(const iterator& O) const { return FP == O.FP; }

  private:
    void* const* FP = nullptr;
  };
  iterator begin() const { return iterator(this->ItemList()); }
  iterator end() const { return iterator(this->ItemList() + this->Count()); }
};
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
