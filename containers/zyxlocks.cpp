/*
 * Locks shared across the process and objects kept per thread. One global lock guards two lazily
 * built maps: named locks, and object stores by thread id. Lookups through a TThreadObjectKey
 * first try a thread-local memory that needs no lock and holds until storeChanges moves. A
 * separate reader/writer lock rests on locked files. InitZyxLocks must run first and DoneZyxLocks
 * after other threads have finished, since globalLock and shutDown are plain variables read
 * without a lock.
 */
#include "containers/zyxlocks.h"

#include <map>
#include <memory>
#include <vector>

#include "core/clock.h"

// ---- Guard of lazily created singletons ----

TZYXProtectPointerCriticalSection::TZYXProtectPointerCriticalSection(
    const std::atomic<void*>* AddrOfPointer)
    : FPtrAddr(AddrOfPointer) {
  if (!AddrOfPointer) RaiseFail();
}

// True means the pointer was nil and this lock is now held: the caller creates the object,
// publishes it and calls Leave. False means the object exists and nothing is held.
bool TZYXProtectPointerCriticalSection::EnterIfNil() {
  if (FPtrAddr->load(std::memory_order_acquire)) return false;
  Enter();
  if (!FPtrAddr->load(std::memory_order_acquire)) return true;
  Leave(); // another thread created the object meanwhile
  return false;
}

// ---- Module state ----

namespace {

TZYXCriticalSection* globalLock = nullptr;
bool shutDown = false;

struct TGlobalHold {
  TZYXCriticalSection* L;
  explicit TGlobalHold(TZYXCriticalSection* AL) : L(AL) { L->Enter(); }
  ~TGlobalHold() { L->Leave(); }
  TGlobalHold(const TGlobalHold&) = delete;
  TGlobalHold& operator=(const TGlobalHold&) = delete;
};

} // namespace

// The named-lock registry: name -> lock, owned. Case-sensitive by UTF-16 code unit.
class TNamedLocks {
public:
  std::map<std::u16string, std::unique_ptr<TZYXCriticalSection>, std::less<>> Locks;

  static void Count(TZYXCriticalSection* L, int32_t Delta) { L->FEnterCount.fetch_add(Delta); }
};

namespace {
TNamedLocks* namedLocks = nullptr;
} // namespace

TZYXCriticalSection* GlobalLock() { return globalLock; }

// Registers an unknown name whatever the flags say. The returned pointer is used after the global
// lock is released; a count raised here is what keeps LeaveNamedLock from erasing the lock.
TZYXCriticalSection* GetNamedLock(std::u16string_view Name, bool Increment, bool Decrement) {
  if (!globalLock) return nullptr;
  TGlobalHold hold(globalLock);
  if (!namedLocks) namedLocks = new TNamedLocks;
  auto it = namedLocks->Locks.find(Name);
  if (it == namedLocks->Locks.end())
    it = namedLocks->Locks.emplace(std::u16string(Name), std::make_unique<TZYXCriticalSection>())
             .first;
  TZYXCriticalSection* lock = it->second.get();
  if (Increment)
    TNamedLocks::Count(lock, 1);
  else if (Decrement)
    TNamedLocks::Count(lock, -1);
  return lock;
}

bool IsNamedLockRegistered(std::u16string_view Name) {
  if (!globalLock) return false;
  TGlobalHold hold(globalLock);
  return namedLocks && namedLocks->Locks.find(Name) != namedLocks->Locks.end();
}

// The wait happens after GetNamedLock has let go of the global lock; were it still held, the owner
// could not get through LeaveNamedLock to release the named one.
void EnterNamedLock(std::u16string_view Name) {
  // The count is raised before waiting, so it covers waiters as well as the holder.
  if (TZYXCriticalSection* lock = GetNamedLock(Name, true, false)) lock->Enter();
}

void LeaveNamedLock(std::u16string_view Name, bool Remove) {
  if (!globalLock) return;
  if (!Remove) {
    if (TZYXCriticalSection* lock = GetNamedLock(Name, false, true)) lock->Leave();
    return;
  }
  // Held from the count to the removal: nobody can find the lock in between.
  TGlobalHold hold(globalLock);
  // Enters the global lock a second time on this thread, which the lock has to allow.
  TZYXCriticalSection* lock = GetNamedLock(Name, false, true);
  if (!lock) return;
  lock->Leave();
  // The erase below destroys the lock, hence the Leave first. With one owner and one waiter the
  // count falls from 2 to 1 and the lock stays; the last one out brings it to 0.
  if (lock->EnterCount() <= 0) {
    auto it = namedLocks->Locks.find(Name);
    if (it != namedLocks->Locks.end()) namedLocks->Locks.erase(it);
  }
}

// ---- Per-thread stores ----

TThreadIdSource ThreadStoreIdSource = &plat::CurrentThreadId;

namespace {

// Counts the changes of any store; what a key remembers holds while the count stands. Never 0,
// which marks a slot that remembers nothing.
std::atomic<uint32_t> storeChanges{1};

void StoresChanged() {
  if (storeChanges.fetch_add(1, std::memory_order_acq_rel) + 1 == 0)
    storeChanges.fetch_add(1, std::memory_order_acq_rel);
}

// What each key last gave the thread, by the key's slot.
constexpr int32_t KeySlots = 32;
struct TKeyMemory {
  uint32_t Changes; // storeChanges when taken; 0: nothing
  const std::type_info* Kind;
  TObject* Obj;
};
// Starts zeroed in each thread, so a slot matches nothing until Remember fills it; being
// thread-local, it is read without a lock.
thread_local TKeyMemory keyMemory[KeySlots];
std::atomic<int32_t> keySlotsTaken{0};

// The map of a thread's store: an object of it freed elsewhere changes the store.
class TThreadObjectMap : public TS2ORBMap {
  TBX_CLASS_NAME(TThreadObjectMap)
public:
  void HandleNotification(TComponent* AComponent, TOperation Operation) override {
    TS2ORBMap::HandleNotification(AComponent, Operation);
    if (Operation == TOperation::opRemove) StoresChanged();
  }
};

} // namespace

TThreadObjectKey::TThreadObjectKey(std::u16string_view Name) : FName(Name) {
  // Slots are not given back: the first 32 keys get slots 0 to 31, and later ones get -1 and go
  // through the locked lookup each time.
  const int32_t slot = keySlotsTaken.fetch_add(1, std::memory_order_relaxed);
  FSlot = slot < KeySlots ? slot : -1;
}

bool TThreadObjectKey::Recall(TObject*& Obj, const std::type_info* Kind) const {
  if (FSlot < 0) return false;
  const TKeyMemory& m = keyMemory[FSlot];
  if (m.Changes != storeChanges.load(std::memory_order_acquire) || m.Kind != Kind) return false;
  Obj = m.Obj;
  return true;
}

void TThreadObjectKey::Remember(TObject* Obj, const std::type_info* Kind) const {
  if (FSlot < 0) return;
  keyMemory[FSlot] = {storeChanges.load(std::memory_order_acquire), Kind, Obj};
}

TThreadStorage::TThreadStorage()
    : FStorage(std::make_unique<TThreadObjectMap>()), FThread(plat::CurrentThreadLife()) {
  FStorage->SetAutoNilItem(true);
}

TThreadStorage::~TThreadStorage() {
  FStorage.reset(); // the stored objects go before the thread's handle
  FThread.reset();
}

// A thread that cannot be observed counts as active, so its store is kept rather than freed under
// it.
bool TThreadStorage::ThreadIsActive() const {
  return !FThread || !FThread->HasHandle() || FThread->IsActive();
}

namespace {

TI2ORBMap* threadStores = nullptr;
uint32_t lastSweepTick = 0;
bool sweeping = false;

void SweepThreadStorages() {
  // Freeing a store destroys its objects, and a destructor that asks for thread data would come
  // back here through ThreadStorage; the flag stops that nested sweep.
  if (sweeping) return;
  sweeping = true;
  struct Clear {
    ~Clear() { sweeping = false; }
  } clear;
  // Unsigned subtraction survives the tick count wrapping: from 0xFFFFFF00 to 0x100 is 512.
  if (static_cast<uint32_t>(Clock::Tick() - lastSweepTick) <= 10000) return;
  // The ids are collected first, since removing keys inside ForEach would change the map being
  // walked.
  std::vector<int32_t> ended;
  threadStores->ForEach([&](const int32_t& id, TObject* const& store) {
    auto* ts = static_cast<TThreadStorage*>(store);
    if (ts && !ts->ThreadIsActive()) ended.push_back(id);
  });
  for (int32_t id : ended) threadStores->FreeKey(id);
  if (!ended.empty()) StoresChanged();
  lastSweepTick = Clock::Tick();
}

TS2ORBMap* ThreadStorage() {
  if (!threadStores) {
    if (shutDown) return nullptr;
    threadStores = new TI2ORBMap;
    lastSweepTick = Clock::Tick();
  }
  const auto id = static_cast<int32_t>(ThreadStoreIdSource());
  auto* store = static_cast<TThreadStorage*>(threadStores->GetValue(id));
  if (store && !store->ThreadIsActive()) {
    // The system gave an ended thread's id to this thread: its store is not ours.
    threadStores->FreeKey(id);
    store = nullptr;
  }
  if (!store) {
    store = new TThreadStorage;
    threadStores->SetValue(id, store);
    StoresChanged();
  }
  SweepThreadStorages();
  return store->Storage();
}

} // namespace

// Takes no lock itself: the caller must hold GlobalLock() for the call and for its work on the
// map.
TS2ORBMap* GetThreadStorage() {
  TS2ORBMap* map = ThreadStorage();
  StoresChanged(); // the caller may change it
  return map;
}

TObject* GetThreadObject(std::u16string_view Key) {
  if (!globalLock) return nullptr;
  TGlobalHold hold(globalLock);
  if (shutDown) return nullptr;
  TS2ORBMap* map = ThreadStorage();
  return map ? map->GetValue(std::u16string(Key)) : nullptr;
}

TObject* GetThreadObject(const TThreadObjectKey& Key) {
  TObject* known;
  if (Key.Recall(known, nullptr)) return known;
  if (!globalLock) return nullptr;
  TGlobalHold hold(globalLock);
  if (shutDown) return nullptr;
  TS2ORBMap* map = ThreadStorage();
  if (!map) return nullptr;
  known = map->GetValue(std::u16string(Key.Name()));
  // Done under the lock and after ThreadStorage, which may itself raise storeChanges; an answer
  // stamped before that would already be stale.
  Key.Remember(known, nullptr);
  return known;
}

// Takes ownership of Obj, deleting it when no store can hold it. With FreeOld false the replaced
// object is left to the caller.
void SetThreadObject(std::u16string_view Key, TObject* Obj, bool FreeOld) {
  if (!globalLock || shutDown) {
    delete Obj;
    return;
  }
  TGlobalHold hold(globalLock);
  TS2ORBMap* map = ThreadStorage();
  if (!map) {
    delete Obj;
    return;
  }
  const std::u16string key(Key);
  if (map->GetValue(key) == Obj) return;
  StoresChanged();
  map->SetShouldFreeItem(FreeOld);
  struct Restore {
    TS2ORBMap* M;
    ~Restore() { M->SetShouldFreeItem(true); }
  } restore{map};
  map->SetValue(key, Obj);
}

int32_t ThreadStoreCount() {
  if (!globalLock) return 0;
  TGlobalHold hold(globalLock);
  return threadStores ? threadStores->Count() : 0;
}

// ---- File-based reader/writer lock ----

TMRSWFileBased::TMRSWFileBased(std::u16string_view AFileName)
    : fFileName(plat::PrivateLockDir() + std::u16string(AFileName)) {}

TMRSWFileBased::~TMRSWFileBased() { Release(); }

bool TMRSWFileBased::Take(plat::TFileLockMode Mode) {
  if (fHandle) return false; // one lock per object
  fHandle = plat::TryLockFile(fFileName, Mode);
  return fHandle != nullptr;
}

bool TMRSWFileBased::BeginRead() { return Take(plat::TFileLockMode::Shared); }
bool TMRSWFileBased::BeginWrite() { return Take(plat::TFileLockMode::Exclusive); }

void TMRSWFileBased::Release() {
  if (!fHandle) return;
  plat::UnlockFile(fHandle);
  fHandle = nullptr;
}

// ---- Start-up and shut-down ----

void InitZyxLocks() {
  if (!globalLock) globalLock = new TZYXCriticalSection;
  shutDown = false;
  StoresChanged();
}

void DoneZyxLocks() {
  // Set first so that, while the stored objects are destroyed, lookups return null and
  // SetThreadObject deletes what it is given. The locks go last because those destructors may
  // still use them.
  shutDown = true;
  StoresChanged();
  delete threadStores;
  threadStores = nullptr;
  delete namedLocks;
  namedLocks = nullptr;
  delete globalLock;
  globalLock = nullptr;
}
