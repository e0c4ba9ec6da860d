// The calling thread's parameter objects, one per key ("module.name"), created on the
// thread's first call.
#pragma once
#include <memory>
#include <string_view>

#include "platform/object.h"

// Keeps Obj until the module unloads.
void KeepThreadObject(std::unique_ptr<TObject> Obj);

// Held through a thread-local pointer until the named per-thread stores of the containers
// library can hold them; the key names the object there. The objects are freed at unload,
// not at thread exit: a thread-local object with a destructor is not torn down safely by
// every Windows run time.
template <class T>
T& ThreadParamObject(std::u16string_view /*Key*/) {
  thread_local T* obj = nullptr;
  if (!obj) {
    auto p = std::make_unique<T>();
    obj = p.get();
    KeepThreadObject(std::move(p));
  }
  return *obj;
}
