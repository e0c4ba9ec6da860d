// The stored forms of collections and the stream defaults of their items.
#include <algorithm>

#include "core/basestream.h"
#include "core/coll.h"
#include "core/memstreams.h"

namespace {

// The old form caps each header number at this value and holds at most this many items.
constexpr int32_t kOldFormMax = 16380;
// Slots allocated beyond the stored count, whatever larger limit the header claims.
constexpr int32_t kLoadReserve = kOldFormMax;

enum : uint8_t {
  kFlagExceptOnError = 1,
  kFlagShouldFreeItem = 2,
  kFlagExtendedGetPut = 4,
};

int16_t OldFormNumber(int32_t V) { return static_cast<int16_t>(std::min(V, kOldFormMax)); }

} // namespace

void* TColl::GetItem(TBaseStream& S) { return S.Get(); }

void TColl::PutItem(TBaseStream& S, void* Item) {
  auto* obj = static_cast<TObject*>(Item);
  auto* base = dynamic_cast<TBaseObject*>(obj);
  if (obj && !base)
    S.Error(EsPutUnregistered, 1); // not an object the stream can store
  else
    S.Put(base);
}

void* TColl::CopyItem(void* Item) {
  if (!Item) return nullptr;
  TMemStream s;
  PutItem(s, Item);
  s.Seek(0);
  return GetItem(s);
}

void TColl::Store(TBaseStream& S) { StoreColl(S, false); }

void TColl::StoreColl(TBaseStream& S, bool ForceNewFormat) {
  int16_t count = OldFormNumber(FCount), limit = OldFormNumber(FLimit),
          delta = OldFormNumber(FDelta);
  // Six zero bytes would read as the marker of the new form.
  bool allZero = count == 0 && limit == 0 && delta == 0;
  if (!ForceNewFormat && FStoreOldFormat && FCount <= kOldFormMax && !allZero) {
    S.WriteInt16(count);
    S.WriteInt16(limit);
    S.WriteInt16(delta);
    for (int32_t i = 0; i < FCount; ++i) PutItem(S, FItems[i]);
    return;
  }
  FStoreOldFormat = false;
  uint8_t flags = (FExceptOnError ? kFlagExceptOnError : 0) |
                  (FShouldFreeItem ? kFlagShouldFreeItem : 0) |
                  (FExtendedGetPut ? kFlagExtendedGetPut : 0);
  AddStoreFlags(flags);
  S.WriteZeroes(6);
  S.StartStore(flags);
  S.WriteInt32(FCount);
  S.WriteInt32(FLimit);
  S.WriteInt32(FDelta);
  for (int32_t i = 0; i < FCount; ++i) {
    if (FExtendedGetPut) {
      S.StartStore(0);
      PutItem(S, FItems[i]);
      S.EndStore();
    } else {
      PutItem(S, FItems[i]);
    }
  }
  StoreExtra(S, flags);
  S.EndStore();
}

void TColl::LoadColl(TBaseStream& S) {
  if (FLimit > 0) {
    FItems.reset(); // frees the slots only: the items, if any, are not this reader's
    FLimit = 0;
    FCount = 0;
  }
  FGrowCount = 0;
  int32_t count = S.ReadInt16(), limit = S.ReadInt16(), delta = S.ReadInt16();
  bool newForm = count == 0 && limit == 0 && delta == 0 && S.Valid();
  uint8_t flags = 0;
  FShouldFreeItem = true;
  if (!newForm) {
    FExceptOnError = true;
    FExtendedGetPut = false;
    FStoreOldFormat = true;
  } else {
    S.StartLoad(flags);
    count = S.ReadInt32();
    limit = S.ReadInt32();
    delta = S.ReadInt32();
    FExceptOnError = (flags & kFlagExceptOnError) != 0;
    FExtendedGetPut = (flags & kFlagExtendedGetPut) != 0;
    FStoreOldFormat = false;
  }
  bool badHeader = count < 0 || limit < count || delta < 0 || count > MaxCollSize;
  // Every item takes at least one byte (a framed one five): a larger count is damage.
  if (!badHeader && S.Valid() && count > 0) {
    int64_t size = S.GetSize(), pos = S.GetPos();
    int64_t need = int64_t{count} * (newForm && FExtendedGetPut ? 5 : 1);
    if (size >= 0 && pos >= 0 && need > size - pos) S.Error(EsReadBeyondEnd, count);
  }
  if (badHeader || !S.Valid()) {
    if (newForm) S.EndLoad(); // leaves the chunk, or only pops it on a failed stream
    FLimit = 0;
    FItems.reset();
    FDelta = 10;
    bool streamValid = S.Valid();
    Error(EcCannotLoad, -1);
    if (streamValid) S.Error(EsCannotLoadColl, 0);
    return;
  }
  FDelta = delta;
  if (limit > 0) {
    ReallocItems(static_cast<int32_t>(std::min<int64_t>(limit, int64_t{count} + kLoadReserve)));
    for (int32_t i = 0; i < count; ++i) {
      void* item;
      if (newForm && FExtendedGetPut) {
        S.StartLoad();
        item = GetItem(S);
        S.EndLoad();
      } else {
        item = GetItem(S);
      }
      FItems[FCount] = item;
      ++FCount;
      if (FNotifyOn) Notify(TCollNotifyCode::cncInsertItem, FCount - 1);
    }
  }
  if (newForm) {
    LoadExtra(S, flags);
    S.EndLoad();
  }
}

void TSortedColl::Store(TBaseStream& S) { StoreExt(S, true, false); }

void TSortedColl::StoreExt(TBaseStream& S, bool WithDuplicates, bool ForceNewFormat) {
  StoreColl(S, ForceNewFormat);
  if (WithDuplicates) S.WriteBoolean(FDuplicates);
}

void TSortedColl::LoadSortedColl(TBaseStream& S, bool WithDuplicates) {
  LoadColl(S);
  FDuplicates = WithDuplicates ? S.ReadBoolean() : false;
}
