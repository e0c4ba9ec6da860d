#include <windows.h>

#include <objbase.h>

#include <cstring>

#include "platform/guid.h"

namespace plat {

bool CreateGuid(TGuid& G) {
  GUID g;
  if (FAILED(CoCreateGuid(&g))) return false;
  static_assert(sizeof(g) == sizeof(G));
  std::memcpy(static_cast<void*>(&G), &g, sizeof(G)); // same layout, checked above
  return true;
}

// The thread's COM as every other caller starts it (apartment-threaded by default).
bool InitializeThreadCom() { return ComSucceeded(ComInitialize(-1)); }

void UninitializeThreadCom() { ComUninitialize(); }

} // namespace plat
