/*
 * Implements a sorted collection that forwards its item operations to replaceable handlers, and an
 * ageing policy built on it. The policy keeps one record per key, sorted by key: Use finds or
 * inserts the record and stamps it, Delete frees it, and Pick scans all records for the extreme
 * age. The collection owns the records but not what the keys point to.
 */
#include "core/cacheage.h"

#include "core/zyxdates.h"

// ---- TEventsSortedColl ----

TEventsSortedColl::TEventsSortedColl(int32_t ALim, int32_t ADelta) : TSortedColl(ALim, ADelta) {
  // Null installs the defaults. The overrides call these handlers unchecked, and an empty
  // std::function would throw.
  SetOnCompare(nullptr);
  SetOnKeyOf(nullptr);
  SetOnFreeItem(nullptr);
  SetOnCopyItem(nullptr);
  SetOnGetItem(nullptr);
  SetOnPutItem(nullptr);
  SetDontNotify(true);
}

// The defaults call TColl's own operations directly: the virtual ones lead back here.

void TEventsSortedColl::SetOnCompare(TCompareFunc Value) {
  if (!Value)
    Value = [](void* Key1, void* Key2) -> int32_t {
      // Returns a sign, not a difference, which might not fit 32 bits: keys 3 and 7 give -1.
      const auto a = reinterpret_cast<uintptr_t>(Key1), b = reinterpret_cast<uintptr_t>(Key2);
      return a > b ? 1 : (a < b ? -1 : 0);
    };
  fOnCompare = std::move(Value);
}

void TEventsSortedColl::SetOnKeyOf(TKeyOfFunc Value) {
  if (!Value) Value = [](void* Item) { return Item; };
  fOnKeyOf = std::move(Value);
}

void TEventsSortedColl::SetOnFreeItem(TFreeItemFunc Value) {
  // The default is bound to this collection, so a copy of it set on another one would still act
  // here.
  if (!Value) Value = [this](void* Item) { TColl::FreeItem(Item); };
  fOnFreeItem = std::move(Value);
}

void TEventsSortedColl::SetOnCopyItem(TCopyItemFunc Value) {
  if (!Value) Value = [this](void* Item) { return TColl::CopyItem(Item); };
  fOnCopyItem = std::move(Value);
}

void TEventsSortedColl::SetOnGetItem(TGetItemFunc Value) {
  if (!Value) Value = [this](TBaseStream& S) { return TColl::GetItem(S); };
  fOnGetItem = std::move(Value);
}

void TEventsSortedColl::SetOnPutItem(TPutItemFunc Value) {
  if (!Value) Value = [this](TBaseStream& S, void* Item) { TColl::PutItem(S, Item); };
  fOnPutItem = std::move(Value);
}

void TEventsSortedColl::SetOnNotify(TNotifyFunc Value) {
  // Must test Value before the next line moves it away.
  SetDontNotify(!Value);
  fOnNotify = std::move(Value);
}

void TEventsSortedColl::Notify(TCollNotifyCode Code, int32_t Index) {
  TSortedColl::Notify(Code, Index);
  if (fOnNotify) fOnNotify(Code, Index);
}

// ---- TAccessTimeAge ----

namespace {
void* AsItem(TAgeCacheItem* Rec) { return static_cast<TObject*>(Rec); }
TAgeCacheItem* AsRecord(void* Item) {
  // Goes back through TObject*, the type AsItem stored, because a void* carries no base-class
  // offset.
  return static_cast<TAgeCacheItem*>(static_cast<TObject*>(Item));
}
} // namespace

TAccessTimeAge::TAccessTimeAge(int32_t ALimit, int32_t ADelta)
    : fColl(std::make_unique<TEventsSortedColl>(ALimit, ADelta)) {
  // Without this, searches would compare keys with record addresses.
  fColl->SetOnKeyOf([](void* Item) { return AsRecord(Item)->Data; });
}

TAgeCacheItem* TAccessTimeAge::Record(int32_t Index) const {
  return AsRecord(fColl->ItemList()[Index]);
}

void TAccessTimeAge::Use(void* AnObj) {
  int32_t i;
  TAgeCacheItem* rec;
  if (fColl->Search(AnObj, i)) {
    rec = Record(i);
  } else {
    auto fresh = std::make_unique<TAgeCacheItem>(AnObj);
    const int32_t before = fColl->Count();
    // Inserting where the failed search stopped keeps the order without sorting.
    fColl->AtInsert(i, AsItem(fresh.get()));
    if (fColl->Count() == before) return; // not taken: the collection is full
    // Ownership passes only once the count has grown; until then the unique_ptr frees a refused
    // record.
    rec = fresh.release();
  }
  UpdateAge(*rec);
}

void TAccessTimeAge::Delete(void* AnObj) {
  int32_t i;
  if (fColl->Search(AnObj, i)) fColl->AtFree(i);
}

void* TAccessTimeAge::Pick(bool Oldest) const {
  if (fColl->Count() == 0) return nullptr;
  const TAgeCacheItem* cur = Record(0);
  for (int32_t i = 0; i < fColl->Count(); ++i) {
    const TAgeCacheItem* rec = Record(i);
    // Strict comparisons keep the first of equals. With ages 2, 1, 1 for keys 3, 5, 9 the oldest
    // is 5 and the youngest 3.
    if (Oldest ? rec->Age < cur->Age : cur->Age < rec->Age) cur = rec;
  }
  return cur->Data;
}

void* TAccessTimeAge::Old() const { return Pick(true); }
void* TAccessTimeAge::Young() const { return Pick(false); }

void TAccessTimeAge::UpdateAge(TAgeCacheItem& Item) { Item.Age = NowDateTime(); }
