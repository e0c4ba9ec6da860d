// Ageing policies of bounded caches: the cache reports every use of a key and every key it
// drops, and asks the policy for the oldest key to give up (or the youngest). Keys are
// opaque pointer-sized values, never dereferenced; 0 is a key like any other.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "core/coll.h"

class TBaseObjectsAge : public TBaseObject {
  TBX_CLASS_NAME(TBaseObjectsAge)
public:
  virtual void Use(void* AnObj) = 0;
  virtual void Delete(void* AnObj) = 0;
  // Neither removes anything; null when no key is known (and for the key 0).
  virtual void* Old() const = 0;
  virtual void* Young() const = 0;
};

// The record a policy keeps for one key.
class TAgeCacheItem : public TBaseObject {
  TBX_CLASS_NAME(TAgeCacheItem)
public:
  explicit TAgeCacheItem(void* AData) : Data(AData) {}
  void* Data;
  double Age = 0;
};

// A sorted collection whose item operations are handlers that its owner may replace. The
// defaults order the keys as unsigned numbers, take an item as its own key and free, copy,
// read and write items as TColl does. Notifications go to OnNotify only, and only while one
// is set.
class TEventsSortedColl : public TSortedColl {
  TBX_COLL_CLASS(TEventsSortedColl)
public:
  using TCompareFunc = std::function<int32_t(void* Key1, void* Key2)>;
  using TKeyOfFunc = std::function<void*(void* Item)>;
  using TFreeItemFunc = std::function<void(void* Item)>;
  using TCopyItemFunc = std::function<void*(void* Item)>;
  using TGetItemFunc = std::function<void*(TBaseStream& S)>;
  using TPutItemFunc = std::function<void(TBaseStream& S, void* Item)>;
  using TNotifyFunc = std::function<void(TCollNotifyCode Code, int32_t Index)>;

  explicit TEventsSortedColl(int32_t ALim = 10, int32_t ADelta = 10);
  // The items go while the handlers that free them are still in place.
  ~TEventsSortedColl() override { FreeAll(); }

  void FreeItem(void* Item) override { fOnFreeItem(Item); }
  void* GetItem(TBaseStream& S) override { return fOnGetItem(S); }
  void PutItem(TBaseStream& S, void* Item) override { fOnPutItem(S, Item); }
  void* CopyItem(void* Item) override { return fOnCopyItem(Item); }
  void* KeyOf(void* Item) const override { return fOnKeyOf(Item); }
  int32_t Compare(void* Key1, void* Key2) const override { return fOnCompare(Key1, Key2); }
  void Notify(TCollNotifyCode Code, int32_t Index) override;

  // Setting an unassigned handler other than OnNotify puts the default back in its place.
  const TCompareFunc& OnCompare() const { return fOnCompare; }
  void SetOnCompare(TCompareFunc Value);
  const TKeyOfFunc& OnKeyOf() const { return fOnKeyOf; }
  void SetOnKeyOf(TKeyOfFunc Value);
  const TFreeItemFunc& OnFreeItem() const { return fOnFreeItem; }
  void SetOnFreeItem(TFreeItemFunc Value);
  const TCopyItemFunc& OnCopyItem() const { return fOnCopyItem; }
  void SetOnCopyItem(TCopyItemFunc Value);
  const TGetItemFunc& OnGetItem() const { return fOnGetItem; }
  void SetOnGetItem(TGetItemFunc Value);
  const TPutItemFunc& OnPutItem() const { return fOnPutItem; }
  void SetOnPutItem(TPutItemFunc Value);
  const TNotifyFunc& OnNotify() const { return fOnNotify; }
  // Also switches the notifications on for a handler and off for none.
  void SetOnNotify(TNotifyFunc Value);

private:
  TCompareFunc fOnCompare;
  TKeyOfFunc fOnKeyOf;
  TFreeItemFunc fOnFreeItem;
  TCopyItemFunc fOnCopyItem;
  TGetItemFunc fOnGetItem;
  TPutItemFunc fOnPutItem;
  TNotifyFunc fOnNotify;
};

// Ages keys by the local time of their last use: the oldest key is the least recently used.
class TAccessTimeAge : public TBaseObjectsAge {
  TBX_CLASS_NAME(TAccessTimeAge)
public:
  explicit TAccessTimeAge(int32_t ALimit = 10, int32_t ADelta = 10);

  void Use(void* AnObj) override;
  // An unknown key is ignored.
  void Delete(void* AnObj) override;
  // Among records of equal age the lowest key wins in both.
  void* Old() const override;
  void* Young() const override;
  // Stamps a record on use.
  virtual void UpdateAge(TAgeCacheItem& Item);

  // The records, one per key, in ascending unsigned key order; they belong to the policy.
  const TEventsSortedColl& Records() const { return *fColl; }

private:
  TAgeCacheItem* Record(int32_t Index) const;
  void* Pick(bool Oldest) const;

  std::unique_ptr<TEventsSortedColl> fColl;
};

// Ages keys by the number of their uses: the oldest key is the least used.
class TUseCountAge : public TAccessTimeAge {
  TBX_CLASS_NAME(TUseCountAge)
public:
  using TAccessTimeAge::TAccessTimeAge;
  void UpdateAge(TAgeCacheItem& Item) override { Item.Age += 1; }
};
