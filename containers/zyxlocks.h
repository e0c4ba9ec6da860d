// The system's locks: re-entrant critical sections, the guard of lazily created
// singletons, named locks, and a lock shared between processes through a lock file.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <typeinfo>

#include "containers/rbmaps.h"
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
  int32_t EnterCount() const { return FEnterCount.load(std::memory_order_relaxed); }

private:
  friend class TNamedLocks;
  plat::TOsCriticalSection FSection;
  std::atomic<int32_t> FEnterCount{0}; // changed under the global lock, read anywhere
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

// ---- Per-thread stores of named objects ----
//
// Each thread that asks gets its own map of objects keyed "module.name"; the store owns
// them. Stores of ended threads are swept at most once every 10000 ms, by a store call that
// takes the lock (a new thread's first call always does; a look-up a key remembers does not).

class TThreadStorage : public TBaseObject {
  TBX_CLASS_NAME(TThreadStorage)
public:
  // A store of the calling thread.
  TThreadStorage();
  ~TThreadStorage() override;
  // False only when the thread is known to have ended; a store without a handle of its
  // thread is never judged ended.
  bool ThreadIsActive() const;
  TS2ORBMap* Storage() const { return FStorage.get(); }

private:
  std::unique_ptr<TS2ORBMap> FStorage;
  std::unique_ptr<plat::TThreadLife> FThread;
};

// The object stored under Key for the calling thread; nil when none (or it was freed
// elsewhere), before start-up and after shut-down. The store keeps ownership.
TObject* GetThreadObject(std::u16string_view Key);
// Stores Obj under Key for the calling thread; the store takes ownership. Another object
// stored there is freed when FreeOld is set, else merely dropped. Before start-up and after
// shut-down Obj is freed at once.
void SetThreadObject(std::u16string_view Key, TObject* Obj, bool FreeOld = true);
// The calling thread's map, created on demand; only with the global lock held. The caller
// may change the map: what the keys remember is forgotten.
TS2ORBMap* GetThreadStorage();

// The typed getter of a per-thread parameter object, created on a thread's first call.
template <class T>
T* GetThreadParams(std::u16string_view Key) {
  if (auto* o = dynamic_cast<T*>(GetThreadObject(Key))) return o;
  T* created = new T();
  SetThreadObject(Key, created, true);
  return dynamic_cast<T*>(GetThreadObject(Key)) == created ? created : nullptr;
}

// A key made once (a static of the module that asks), for objects asked often: the calling
// thread remembers what the key last gave it until any store changes (an object stored,
// replaced or freed, a store made or swept, start-up, shut-down), so that a repeated
// look-up makes no string and takes no lock. Only the thread itself changes what its own
// store holds while it runs, so a change made elsewhere merely costs the next look-up.
class TThreadObjectKey {
public:
  // Name is a literal: the key keeps no copy, so that it has nothing to free at exit and
  // stays usable by whatever runs then.
  explicit TThreadObjectKey(std::u16string_view Name);
  TThreadObjectKey(const TThreadObjectKey&) = delete;
  TThreadObjectKey& operator=(const TThreadObjectKey&) = delete;
  std::u16string_view Name() const { return FName; }
  // What the key last gave the calling thread as Kind (the type asked, nil for any), while
  // no store has changed since.
  bool Recall(TObject*& Obj, const std::type_info* Kind) const;
  // Remembers Obj for the calling thread (Obj was just taken from its store as Kind).
  void Remember(TObject* Obj, const std::type_info* Kind) const;

private:
  std::u16string_view FName;
  int32_t FSlot; // the thread's memory of this key; -1: more keys than slots, none kept
};

TObject* GetThreadObject(const TThreadObjectKey& Key);

template <class T>
T* GetThreadParams(const TThreadObjectKey& Key) {
  TObject* known;
  if (Key.Recall(known, &typeid(T)) && known) return static_cast<T*>(known);
  T* o = GetThreadParams<T>(Key.Name());
  if (o) Key.Remember(o, &typeid(T));
  return o;
}

using TThreadIdSource = uint32_t (*)();
// Where the stores take thread ids from; tests replace it. Their sweep reads Clock::Tick.
extern TThreadIdSource ThreadStoreIdSource;
// Number of stores kept (for tests and diagnostics).
int32_t ThreadStoreCount();

// Start-up creates the global lock; shut-down frees the registries and the lock.
void InitZyxLocks();
void DoneZyxLocks();
