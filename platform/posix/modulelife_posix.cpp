#include "platform/modulelife.h"

#include <cstdint>
#include <cstring>

// The bounds of the initialiser array of the module this code is linked into, which the
// linker (lld) defines for each module.
extern "C" {
extern char __init_array_start[] __attribute__((visibility("hidden")));
extern char __init_array_end[] __attribute__((visibility("hidden")));
}

namespace plat {

bool IsLastModuleInitializer(void (*Initializer)()) {
  const auto begin = reinterpret_cast<uintptr_t>(__init_array_start);
  const auto end = reinterpret_cast<uintptr_t>(__init_array_end);
  void (*last)() = nullptr;
  if (end < begin + sizeof last) return false;
  std::memcpy(&last, reinterpret_cast<const void*>(end - sizeof last), sizeof last);
  return last == Initializer;
}

} // namespace plat
