// The calling thread's parameter objects, one per key ("module.name"), created on the
// thread's first call and kept in the thread's store of named objects.
#pragma once
#include <memory>
#include <string_view>

#include "containers/zyxlocks.h"
#include "platform/object.h"

// Keeps Obj until the module unloads.
void KeepThreadObject(std::unique_ptr<TObject> Obj);

// Before start-up and after shut-down there are no stores: one object per thread, freed at
// unload (a thread-local object with a destructor is not torn down safely at thread exit by
// every Windows run time).
template <class T>
T& ThreadParamObjectWithoutStore() {
  thread_local T* obj = nullptr;
  if (!obj) {
    auto p = std::make_unique<T>();
    obj = p.get();
    KeepThreadObject(std::move(p));
  }
  return *obj;
}

template <class T>
T& ThreadParamObject(std::u16string_view Key) {
  if (T* o = GetThreadParams<T>(Key)) return *o;
  return ThreadParamObjectWithoutStore<T>();
}

// The same through a key made once: a repeated look-up makes no string and takes no lock.
template <class T>
T& ThreadParamObject(const TThreadObjectKey& Key) {
  if (T* o = GetThreadParams<T>(Key)) return *o;
  return ThreadParamObjectWithoutStore<T>();
}
