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

bool InitializeThreadCom() { return SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)); }

void UninitializeThreadCom() { CoUninitialize(); }

} // namespace plat
