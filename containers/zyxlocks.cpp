#include "containers/zyxlocks.h"

#include <map>
#include <memory>

// ---- Guard of lazily created singletons ----

TZYXProtectPointerCriticalSection::TZYXProtectPointerCriticalSection(
    const std::atomic<void*>* AddrOfPointer)
    : FPtrAddr(AddrOfPointer) {
  if (!AddrOfPointer) RaiseFail();
}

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

  static void Count(TZYXCriticalSection* L, int32_t Delta) { L->FEnterCount += Delta; }
};

namespace {
TNamedLocks* namedLocks = nullptr;
} // namespace

TZYXCriticalSection* GlobalLock() { return globalLock; }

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
  TZYXCriticalSection* lock = GetNamedLock(Name, false, true);
  if (!lock) return;
  lock->Leave();
  if (lock->EnterCount() <= 0) {
    auto it = namedLocks->Locks.find(Name);
    if (it != namedLocks->Locks.end()) namedLocks->Locks.erase(it);
  }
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
}

void DoneZyxLocks() {
  shutDown = true;
  delete namedLocks;
  namedLocks = nullptr;
  delete globalLock;
  globalLock = nullptr;
}
