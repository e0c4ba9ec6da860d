// The calling thread's parameter objects, one per key ("module.name"), created on the
// thread's first call and freed with the thread.
#pragma once
#include <memory>
#include <string_view>

// Held in a thread-local slot per object type until the named per-thread stores of the
// containers library can hold them; the key names the object there.
template <class T>
T& ThreadParamObject(std::u16string_view /*Key*/) {
  thread_local std::unique_ptr<T> obj;
  if (!obj) obj = std::make_unique<T>();
  return *obj;
}
