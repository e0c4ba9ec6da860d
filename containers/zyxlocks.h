// The system's locks: re-entrant critical sections, the guard of lazily created
// singletons, named locks, and a lock shared between processes through a lock file.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/zyxsys.h"
#include "platform/filelock.h"
#include "platform/threads.h"

class TZYXCriticalSection : public TZYXAbstractCriticalSection {
  TBX_CLASS_NAME(TZYXCriticalSection)
public:
  TZYXCriticalSection() = default;
  void Enter() override { FSection.Enter(); }
  void Leave() override { FSection.Leave(); }
  // Holders plus waiters; kept by the named-lock registry only.
  int32_t EnterCount() const { return FEnterCount; }

private:
  friend class TNamedLocks;
  plat::TOsCriticalSection FSection;
  int32_t FEnterCount = 0;
};

// Guards the lazy creation of the object behind one pointer variable.
class TZYXProtectPointerCriticalSection : public TZYXCriticalSection {
  TBX_CLASS_NAME(TZYXProtectPointerCriticalSection)
public:
  // Raises EFail for no address.
  explicit TZYXProtectPointerCriticalSection(const std::atomic<void*>* AddrOfPointer);
  // True: the pointer was nil and the lock is held; the caller creates the object, stores
  // it (with release order) and calls Leave. False: the object exists; no lock is held.
  bool EnterIfNil();

private:
  const std::atomic<void*>* FPtrAddr;
};

// Lazily created singleton: creates the object into Var once, under Guard.
template <class T, class Create>
T* GetGuardedSingleton(std::atomic<void*>& Var, TZYXProtectPointerCriticalSection* Guard,
                       Create&& Make) {
  if (Guard && Guard->EnterIfNil()) {
    struct Leaver {
      TZYXProtectPointerCriticalSection* G;
      ~Leaver() { G->Leave(); }
    } leaver{Guard};
    Var.store(Make(), std::memory_order_release);
  }
  return static_cast<T*>(Var.load(std::memory_order_acquire));
}

// Named locks: created on first use of a name, kept until shut-down unless a caller asks
// for removal at use count 0.
void EnterNamedLock(std::u16string_view Name);
void LeaveNamedLock(std::u16string_view Name, bool Remove = false);
TZYXCriticalSection* GetNamedLock(std::u16string_view Name, bool Increment, bool Decrement);
// Whether a lock is registered under the name (it is not created by asking).
bool IsNamedLockRegistered(std::u16string_view Name);

// Holds a named lock for a scope.
class TNamedLockGuard {
public:
  explicit TNamedLockGuard(std::u16string_view Name) : FName(Name) { EnterNamedLock(FName); }
  ~TNamedLockGuard() { LeaveNamedLock(FName, false); }
  TNamedLockGuard(const TNamedLockGuard&) = delete;
  TNamedLockGuard& operator=(const TNamedLockGuard&) = delete;

private:
  std::u16string FName;
};

// The process-wide lock that guards the registries of this module; none before start-up
// and after shut-down.
TZYXCriticalSection* GlobalLock();

// Non-blocking shared (read) and exclusive (write) locks between processes over a lock
// file in a folder private to the user; the file disappears with its last holder.
class TMRSWFileBased : public TBaseObject {
  TBX_CLASS_NAME(TMRSWFileBased)
public:
  explicit TMRSWFileBased(std::u16string_view AFileName);
  ~TMRSWFileBased() override;
  TMRSWFileBased(const TMRSWFileBased&) = delete;
  TMRSWFileBased& operator=(const TMRSWFileBased&) = delete;

  bool BeginRead();
  bool BeginWrite();
  void EndRead() { Release(); }
  void EndWrite() { Release(); }
  const std::u16string& FileName() const { return fFileName; }
  bool Holds() const { return fHandle != nullptr; }

private:
  bool Take(plat::TFileLockMode Mode);
  void Release();
  std::u16string fFileName;
  plat::TFileLockHandle fHandle = nullptr;
};

// Start-up creates the global lock; shut-down frees the registries and the lock.
void InitZyxLocks();
void DoneZyxLocks();
