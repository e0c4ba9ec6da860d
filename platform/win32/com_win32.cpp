/*
 * Loads and frees COM libraries and starts or ends COM on the calling thread.
 */
#include <windows.h>

#include <objbase.h>

#include "platform/com.h"

namespace plat {

static_assert(sizeof(GUID) == sizeof(TGuid));

TModuleHandle ComLoadLibrary(const std::u16string& Path) {
  std::wstring path(Path.begin(), Path.end());
  // The error mode is changed just for the load and then restored, so a missing library brings up
  // no system message box.
  UINT old = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HINSTANCE h = CoLoadLibrary(path.data(), FALSE);
  SetErrorMode(old);
  return h;
}

void ComFreeLibrary(TModuleHandle Module) {
  if (Module) CoFreeLibrary(static_cast<HINSTANCE>(Module));
}

} // namespace plat

namespace plat {

int32_t ComInitFlags = -1;

THResult ComInitialize(int32_t Flags) {
  // -1 means "not chosen": first the global default is tried, then plain CoInitialize, which gives
  // a single-threaded apartment.
  if (Flags == -1) Flags = ComInitFlags;
  if (Flags == -1) return CoInitialize(nullptr);
  return CoInitializeEx(nullptr, static_cast<DWORD>(Flags));
}

void ComUninitialize() { CoUninitialize(); }

} // namespace plat
