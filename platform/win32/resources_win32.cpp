/*
 * Looks up resources in the module that contains this code and returns views of them, so a caller
 * gets bytes straight from the loaded image without a copy.
 */
#include <windows.h>

#include "platform/resources.h"
#include "platform/win32/handles_win32.h"

namespace plat {

namespace {

// The module that holds this code: the DLL in the product, the test executable in tests.
HMODULE ResourceModule() {
  // A static local, so the lookup runs once, on the first call.
  static HMODULE h = [] {
    HMODULE m = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ResourceModule), &m);
    return m;
  }();
  return h;
}

} // namespace

void* ThisModuleInstance() { return ResourceModule(); }

std::optional<std::span<const uint8_t>> FindModuleResource(const TResName& Type,
                                                           const TResName& Name) {
  HMODULE m = ResourceModule();
  HRSRC r = FindResourceW(m, AsResName(Name), AsResName(Type));
  if (!r) return std::nullopt;
  DWORD size = SizeofResource(m, r);
  HGLOBAL g = LoadResource(m, r);
  if (!g || size == 0) return std::nullopt;
  auto* p = static_cast<const uint8_t*>(LockResource(g));
  if (!p) return std::nullopt;
  // The bytes belong to the loaded module: there is nothing to free, and the span ends with the
  // module.
  return std::span<const uint8_t>(p, size);
}

} // namespace plat
