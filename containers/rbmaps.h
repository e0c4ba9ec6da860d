// The ordered maps: one red-black-tree dictionary per map, with ownership of object
// values, step-by-step walks through positions, reference-counted iterators over keys,
// values and pairs, callback walks and bulk deletion. One template holds what all seven
// kinds share; the kinds add their own few operations.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "containers/dics.h"
#include "containers/iterator.h"
#include "containers/itercontainer.h"

class TBaseStream;

// One stored object value: the stream's object by type id.
TObject* GetStoredObject(TBaseStream& S);
void PutStoredObject(TBaseStream& S, TObject* AItem);

class TRBMap : public TIteratorsContainer {
  TBX_CLASS_NAME(TRBMap)
};

template <class Map>
class TMapKeysIterator;
template <class Map>
class TMapValuesIterator;
template <class Map>
class TMapIterator;

template <class Dic>
class TRBMapT : public TRBMap {
public:
  using TKey = typename Dic::TKey;
  using TValue = typename Dic::TValue;
  using TItem = typename Dic::TItem;
  static constexpr bool kObjects = std::is_pointer_v<TValue>;
  using TProc = std::function<void(const TKey&, const TValue&)>;
  using TFunc = std::function<bool(const TKey&, const TValue&)>;
  using TKeys = std::vector<TKey>;

  ~TRBMapT() override {
    if (!fDictionary) return;
    if constexpr (kObjects) {
      if (fShouldFreeItem) fDictionary->FreeItems();
    }
    fDictionary.reset();
  }

  // The value; 0, empty text or nil for an absent key.
  TValue GetValue(const TKey& AKey) const {
    auto p = D().PData(AKey);
    return p ? *p : TValue{};
  }
  // Stores the value under the key. An owning map frees the object it replaces; storing
  // the object the key holds already changes nothing.
  void SetValue(const TKey& AKey, const TValue& AValue) {
    bool isNew;
    TValue* slot = D().FindOrAdd(AKey, isNew);
    if constexpr (kObjects) {
      if (!isNew) {
        if (*slot == AValue) return;
        if (fShouldFreeItem) {
          TValue old = *slot;
          delete old;
        }
      }
      *slot = AValue;
      WatchItem(AValue);
    } else {
      *slot = AValue;
    }
  }
  void Insert(const TKey& AKey, const TValue& AValue) { SetValue(AKey, AValue); }
  bool Search(const TKey& AKey, TValue& AValue) const {
    auto p = D().PData(AKey);
    AValue = p ? *p : TValue{};
    return p != nullptr;
  }
  bool ContainsKey(const TKey& AKey) const { return D().Find(AKey); }
  // The address of the key's value slot; with ACanAdd an absent key is added with
  // ADefaultValue. Writing through it bypasses ownership and notification.
  TValue* Locate(const TKey& AKey, bool ACanAdd, const TValue& ADefaultValue) {
    if (!ACanAdd) return D().PData(AKey);
    bool isNew;
    TValue* slot = D().FindOrAdd(AKey, isNew);
    if (isNew) *slot = ADefaultValue;
    return slot;
  }
  // Removes the entry; an owning map frees its object.
  bool FreeKey(const TKey& AKey) {
    if constexpr (kObjects) {
      if (!fShouldFreeItem) return DeleteKey(AKey);
      TValue* slot = D().PData(AKey);
      if (!slot) return false;
      TValue obj = *slot;
      delete obj; // a watching map sets the slot to nil meanwhile
      D().DeleteFoundData(slot);
      return true;
    } else {
      return D().DeleteIfExists(AKey);
    }
  }
  void FreeKeys(const TKeys& AKeys) {
    for (const TKey& k : AKeys) FreeKey(k);
  }
  // Removes the entry without freeing its object.
  bool DeleteKey(const TKey& AKey) requires kObjects {
    TValue* slot = D().PData(AKey);
    if (!slot) return false;
    UnwatchItem(*slot);
    D().DeleteFoundData(slot);
    return true;
  }
  void Clear() {
    if constexpr (kObjects) {
      if (fShouldFreeItem) D().FreeItems();
    }
    D().Clear();
  }
  int32_t Count() const { return D().Count(); }
  static bool IsEmpty(const TRBMapT* Map) { return !Map || Map->Count() == 0; }
  TKey GetMinKey() const { return D().IsEmpty() ? TKey{} : D().Min().Key; }
  TKey GetMaxKey() const { return D().IsEmpty() ? TKey{} : D().Max().Key; }

  bool ShouldFreeItem() const requires kObjects { return fShouldFreeItem; }
  void SetShouldFreeItem(bool AValue) requires kObjects { fShouldFreeItem = AValue; }

  // Keys in ascending order.
  TKeys GetKeys() const {
    TKeys keys;
    keys.reserve(Count());
    D().ForEachItem([&](const TItem& I) { keys.push_back(I.Key); });
    return keys;
  }
  TIteratorRef<TKey> GetKeysIter() { return std::make_shared<TMapKeysIterator<TRBMapT>>(this); }
  TIteratorRef<TValue> GetValuesIter() {
    return std::make_shared<TMapValuesIterator<TRBMapT>>(this);
  }
  TKeyValueIteratorRef<TKey, TValue> GetIter() {
    return std::make_shared<TMapIterator<TRBMapT>>(this);
  }

  // Step-by-step walk in ascending key order; the end closes the position.
  bool GetFirstItem(TMapPosition& APos, TKey& AKey, TValue& AValue) {
    ClearOut(AKey, AValue);
    auto cursor = std::make_unique<TCursor>(&D());
    if (cursor->EOF_()) {
      APos = nullptr;
      return false;
    }
    Copy(*cursor, AKey, AValue);
    APos = cursor.release();
    AddIterPos(APos);
    return true;
  }
  bool GetNextItem(TMapPosition& APos, TKey& AKey, TValue& AValue) {
    ClearOut(AKey, AValue);
    auto cursor = static_cast<TCursor*>(APos);
    if (cursor && cursor->Next()) {
      Copy(*cursor, AKey, AValue);
      return true;
    }
    FreeIterPos(APos);
    return false;
  }

  // ForEach visits in the tree's pre-order, not in key order. FirstThat answers the least
  // passing key, LastThat the greatest; 0 or empty text when none passes.
  void ForEach(const TProc& Action) const {
    if (Action) D().Traversal([&](const TItem& I) { Action(I.Key, I.Data); });
  }
  TKey FirstThat(const TFunc& TestAction) const {
    TKey k{};
    FindFirst(TestAction, k);
    return k;
  }
  bool FindFirst(const TFunc& TestAction, TKey& AKey) const {
    TItem found{};
    if (!TestAction ||
        !D().FirstThat([&](const TItem& I) { return TestAction(I.Key, I.Data); }, found))
      return false;
    AKey = found.Key;
    return true;
  }
  TKey LastThat(const TFunc& TestAction) const {
    TItem found{};
    if (TestAction) D().LastThat([&](const TItem& I) { return TestAction(I.Key, I.Data); }, found);
    return found.Key;
  }
  // FreeKey for every entry that passes; the test sees the map as it was.
  bool DeleteEachThat(const TFunc& TestAction) {
    if (!TestAction) return false;
    TKeys keys;
    D().ForEachItem([&](const TItem& I) {
      if (TestAction(I.Key, I.Data)) keys.push_back(I.Key);
    });
    FreeKeys(keys);
    return !keys.empty();
  }

  // The dictionary behind the map.
  Dic& Dictionary() const { return D(); }

protected:
  using TCursor = TRBTreeIterator<Dic>;

  virtual std::unique_ptr<Dic> CreateDictionary() = 0;
  // Object maps that watch their objects override these.
  virtual void WatchItem(TValue) {}
  virtual void UnwatchItem(TValue) {}

  // The dictionary is made on first use so that a descendant's CreateDictionary counts.
  Dic& D() const {
    if (!fDictionary) fDictionary = const_cast<TRBMapT*>(this)->CreateDictionary();
    return *fDictionary;
  }
  // A node-for-node copy of another map's dictionary.
  void AssignDictionary(const TRBMapT& ASource) { D().Assign(&ASource.D()); }
  // Values equal key by key (absent keys read as 0 or empty).
  bool EqualValues(const TRBMapT* aMap) const {
    if (!aMap || aMap->Count() != Count()) return false;
    bool equal = true;
    D().ForEachItem([&](const TItem& I) {
      if (equal && !(aMap->GetValue(I.Key) == I.Data)) equal = false;
    });
    return equal;
  }

  bool fShouldFreeItem = true;

private:
  static void ClearOut(TKey& AKey, TValue& AValue) {
    if constexpr (std::is_same_v<TKey, std::u16string>) AKey.clear();
    if constexpr (std::is_same_v<TValue, std::u16string>) AValue.clear();
  }
  static void Copy(const TCursor& C, TKey& AKey, TValue& AValue) {
    AKey = C.Data().Key;
    AValue = C.Data().Data;
  }

  mutable std::unique_ptr<Dic> fDictionary;
};

// What the three iterator kinds share: the map they walk, watched so that its
// destruction ends the walk cleanly, and the position of the walk.
template <class Map>
class TMapWalk {
public:
  using TKey = typename Map::TKey;
  using TValue = typename Map::TValue;

  explicit TMapWalk(Map* AMap) : FMap(AMap) {
    if (FMap) FMap->FreeNotification(Watcher());
  }
  TMapWalk(const TMapWalk&) = delete;
  TMapWalk& operator=(const TMapWalk&) = delete;
  ~TMapWalk() {
    if (!FMap) return;
    FMap->FreeIterPos(FPos);
    FMap->RemoveFreeNotification(Watcher());
  }
  bool Next(TKey& AKey, TValue& AValue) {
    if (!FMap) return false;
    if (FStarted) return FMap->GetNextItem(FPos, AKey, AValue);
    FStarted = true;
    return FMap->GetFirstItem(FPos, AKey, AValue);
  }

private:
  TNotifyMethod Watcher() { return TNotifyMethod::Of<&TMapWalk::MapNotify>(this); }
  void MapNotify(TComponent* AComponent, TOperation Operation) {
    if (Operation == TOperation::opRemove && TBaseObject::IsObjectNotifier(FMap, AComponent)) {
      FMap = nullptr; // the map frees its positions itself
      FPos = nullptr;
    }
  }

  Map* FMap;
  TMapPosition FPos = nullptr;
  bool FStarted = false;
};

template <class Map>
class TMapKeysIterator : public TIterator<typename Map::TKey> {
  TBX_CLASS_NAME(TMapKeysIterator)
public:
  explicit TMapKeysIterator(Map* AMap) : FWalk(AMap) {}
  bool Next(typename Map::TKey& AValue) override {
    typename Map::TValue scratch{};
    return FWalk.Next(AValue, scratch);
  }

private:
  TMapWalk<Map> FWalk;
};

template <class Map>
class TMapValuesIterator : public TIterator<typename Map::TValue> {
  TBX_CLASS_NAME(TMapValuesIterator)
public:
  explicit TMapValuesIterator(Map* AMap) : FWalk(AMap) {}
  bool Next(typename Map::TValue& AValue) override {
    typename Map::TKey scratch{};
    return FWalk.Next(scratch, AValue);
  }

private:
  TMapWalk<Map> FWalk;
};

template <class Map>
class TMapIterator : public IKeyValueIterator<typename Map::TKey, typename Map::TValue>,
                     public TObject {
  TBX_CLASS_NAME(TMapIterator)
public:
  explicit TMapIterator(Map* AMap) : FWalk(AMap) {}
  bool Next(typename Map::TKey& AKey, typename Map::TValue& AValue) override {
    return FWalk.Next(AKey, AValue);
  }

private:
  TMapWalk<Map> FWalk;
};

// ---- The seven kinds ----

class TI2IRBMap : public TRBMapT<TIntIntDic> {
  TBX_CLASS_NAME(TI2IRBMap)
public:
  TI2IRBMap() = default;
  static std::unique_ptr<TI2IRBMap> CreateCopy(const TI2IRBMap& ASource);
  // An exact copy of the source's entries.
  void Assign(const TI2IRBMap& ASource) { AssignDictionary(ASource); }
  bool EqualTo(const TI2IRBMap* aMap) const { return EqualValues(aMap); }
  // Every key with the same value.
  void AddKeys(const TKeys& AKeys, int32_t AValue);
  // Deletes the entry whose value slot Locate answered; nil does nothing.
  void DeleteLocated(int32_t* ALocatedValue) { D().DeleteFoundData(ALocatedValue); }

protected:
  std::unique_ptr<TIntIntDic> CreateDictionary() override;
};

class TI2SRBMap : public TRBMapT<TIntStrDic> {
  TBX_CLASS_NAME(TI2SRBMap)
public:
  TI2SRBMap() = default;
  static std::unique_ptr<TI2SRBMap> CreateCopy(const TI2SRBMap& ASource);
  void Assign(const TI2SRBMap& ASource) { AssignDictionary(ASource); }

protected:
  std::unique_ptr<TIntStrDic> CreateDictionary() override;
};

class TPtrUI2PtrUIRBMap : public TRBMapT<TPtrUIntPtrUIntDic> {
  TBX_CLASS_NAME(TPtrUI2PtrUIRBMap)
public:
  TPtrUI2PtrUIRBMap() = default;
  static std::unique_ptr<TPtrUI2PtrUIRBMap> CreateCopy(const TPtrUI2PtrUIRBMap& ASource);
  void Assign(const TPtrUI2PtrUIRBMap& ASource) { AssignDictionary(ASource); }

protected:
  std::unique_ptr<TPtrUIntPtrUIntDic> CreateDictionary() override;
};

// Integer keys to objects, owned while ShouldFreeItem is on.
class TI2ORBMap : public TRBMapT<TIntPtrDic> {
  TBX_CLASS_NAME(TI2ORBMap)
public:
  using TI2OMapValEqualFunc = std::function<bool(TObject* Item1, TObject* Item2)>;

  TI2ORBMap() = default;
  // Shares the source's objects: at most one of the two maps may own them.
  static std::unique_ptr<TI2ORBMap> CreateCopy(const TI2ORBMap& ASource);
  void Assign(const TI2ORBMap& ASource);
  void Append(const TI2ORBMap* ASource);
  // Replaces the entries by copies of the source's objects (through their stored form).
  void CopyFrom(const TI2ORBMap* Source);
  // Removes every entry whose value is nil.
  void Pack();
  void DeleteKeys(const TKeys& AKeys);
  void FreeItems(const TKeys& AKeys) { FreeKeys(AKeys); }
  // False when aMap is nil or the counts differ; otherwise every entry must match: two
  // objects by EqualFunc, a nil value only a nil value under the same key.
  bool EqualTo(const TI2ORBMap* aMap, const TI2OMapValEqualFunc& EqualFunc) const;

  virtual TObject* GetItem(TBaseStream& S);
  virtual void PutItem(TBaseStream& S, TObject* AItem);
  virtual TObject* CopyItem(TObject* AItem);

protected:
  std::unique_ptr<TIntPtrDic> CreateDictionary() override;
};

// Text keys to integers, with the dictionary chosen by the descendant.
class TS2IBaseMap : public TRBMapT<TStrIntDicAbstract> {
  TBX_CLASS_NAME(TS2IBaseMap)
public:
  bool EqualTo(const TS2IBaseMap* aMap) const { return EqualValues(aMap); }
  // Key, comma, decimal value and CR LF for every entry in ascending key order.
  std::u16string ToString() const { return D().ToString(u","); }
};

class TS2IRBMap : public TS2IBaseMap {
  TBX_CLASS_NAME(TS2IRBMap)
public:
  TS2IRBMap() = default;
  static std::unique_ptr<TS2IRBMap> CreateCopy(const TS2IRBMap& ASource);
  void Assign(const TS2IRBMap& ASource) { AssignDictionary(ASource); }

protected:
  std::unique_ptr<TStrIntDicAbstract> CreateDictionary() override;
};

class TS2SBaseMap : public TRBMapT<TStrStrDicAbstract> {
  TBX_CLASS_NAME(TS2SBaseMap)
};

class TS2SRBMap : public TS2SBaseMap {
  TBX_CLASS_NAME(TS2SRBMap)
public:
  TS2SRBMap() = default;
  static std::unique_ptr<TS2SRBMap> CreateCopy(const TS2SRBMap& ASource);
  void Assign(const TS2SRBMap& ASource) { AssignDictionary(ASource); }

protected:
  std::unique_ptr<TStrStrDicAbstract> CreateDictionary() override;
};

// Text keys to objects, owned while ShouldFreeItem is on; with AutoNilItem on, an object
// freed elsewhere leaves its key with the value nil.
class TS2OBaseMap : public TRBMapT<TStrPtrDicAbstract> {
  TBX_CLASS_NAME(TS2OBaseMap)
public:
  ~TS2OBaseMap() override;

  bool AutoNilItem() const { return fAutoNilItem; }
  void SetAutoNilItem(bool AValue);
  void HandleNotification(TComponent* AComponent, TOperation Operation) override;

  virtual TObject* GetItem(TBaseStream& S);
  virtual void PutItem(TBaseStream& S, TObject* AItem);

protected:
  void WatchItem(TObject* AItem) override;
  void UnwatchItem(TObject* AItem) override;

private:
  bool fAutoNilItem = false;
};

class TS2ORBMap : public TS2OBaseMap {
  TBX_CLASS_NAME(TS2ORBMap)
public:
  TS2ORBMap() = default;

protected:
  std::unique_ptr<TStrPtrDicAbstract> CreateDictionary() override;
};

// The iterator classes of each kind.
using TI2IMapKeysIterator = TMapKeysIterator<TRBMapT<TIntIntDic>>;
using TI2IMapValuesIterator = TMapValuesIterator<TRBMapT<TIntIntDic>>;
using TI2IMapIterator = TMapIterator<TRBMapT<TIntIntDic>>;
using TI2OMapKeysIterator = TMapKeysIterator<TRBMapT<TIntPtrDic>>;
using TI2OMapValuesIterator = TMapValuesIterator<TRBMapT<TIntPtrDic>>;
using TI2OMapIterator = TMapIterator<TRBMapT<TIntPtrDic>>;
using TI2SMapKeysIterator = TMapKeysIterator<TRBMapT<TIntStrDic>>;
using TI2SMapValuesIterator = TMapValuesIterator<TRBMapT<TIntStrDic>>;
using TI2SMapIterator = TMapIterator<TRBMapT<TIntStrDic>>;
using TS2IMapKeysIterator = TMapKeysIterator<TRBMapT<TStrIntDicAbstract>>;
using TS2IMapValuesIterator = TMapValuesIterator<TRBMapT<TStrIntDicAbstract>>;
using TS2IMapIterator = TMapIterator<TRBMapT<TStrIntDicAbstract>>;
using TS2OMapKeysIterator = TMapKeysIterator<TRBMapT<TStrPtrDicAbstract>>;
using TS2OMapValuesIterator = TMapValuesIterator<TRBMapT<TStrPtrDicAbstract>>;
using TS2OMapIterator = TMapIterator<TRBMapT<TStrPtrDicAbstract>>;
using TS2SMapKeysIterator = TMapKeysIterator<TRBMapT<TStrStrDicAbstract>>;
using TS2SMapValuesIterator = TMapValuesIterator<TRBMapT<TStrStrDicAbstract>>;
using TS2SMapIterator = TMapIterator<TRBMapT<TStrStrDicAbstract>>;

// The key-and-value iterator interfaces.
using IInteger2IntegerIterator = IKeyValueIterator<int32_t, int32_t>;
using IInteger2GenericIterator = IKeyValueIterator<int32_t, TObject*>;
using IInteger2StringIterator = IKeyValueIterator<int32_t, std::u16string>;
using IString2IntegerIterator = IKeyValueIterator<std::u16string, int32_t>;
using IString2GenericIterator = IKeyValueIterator<std::u16string, TObject*>;
using IString2StringIterator = IKeyValueIterator<std::u16string, std::u16string>;
