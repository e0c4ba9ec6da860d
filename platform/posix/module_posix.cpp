#include <dlfcn.h>

#include "platform/module.h"
#include "platform/unicode.h"

namespace plat {

namespace {
// Written where a library fails to open; the shut-down only closes libraries, so it never
// reaches it (the main thread's is destroyed at exit before any library stops).
thread_local std::u16string lastError;
}

TModuleHandle OpenModule(const std::u16string& Path) {
  void* h = dlopen(Utf16ToUtf8(Path).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    const char* e = dlerror();
    lastError = PlainModuleError(Utf8ToUtf16(e ? e : "cannot load module"), Path);
  }
  return h;
}

TModuleHandle OpenModuleAtPath(const std::u16string& FullPath) {
  // A name without a folder would make dlopen search the library path.
  if (FullPath.empty() || FullPath[0] != u'/') return nullptr;
  return OpenModule(FullPath);
}

TModuleHandle OpenModuleSafeSearch(const std::u16string& FileName) {
  // Without a slash dlopen never looks in the current folder (unless the library path says so).
  if (FileName.empty() || FileName.find(u'/') != std::u16string::npos) return nullptr;
  return OpenModule(FileName);
}

bool ModuleLoaded(const std::u16string& Path) {
  void* h = dlopen(Utf16ToUtf8(Path).c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (h) dlclose(h);
  return h != nullptr;
}

TModuleHandle MainModule() {
  static void* self = dlopen(nullptr, RTLD_NOW);
  return self;
}

void* ModuleSymbol(TModuleHandle Module, const char* Name) {
  return Module ? dlsym(Module, Name) : nullptr;
}

void CloseModule(TModuleHandle Module) {
  if (Module) dlclose(Module);
}

std::u16string LastModuleError() { return lastError; }

TDependencyFault LastDependencyFault() { return {}; }

} // namespace plat

namespace plat {

void* ModuleOrdinal(TModuleHandle, uint16_t) { return nullptr; }

bool GuardedCall(void (*Fn)(void*), void* Ctx) {
  // Faults stay faults here: the memory checkers of the native build own the signals.
  try {
    Fn(Ctx);
    return true;
  } catch (...) {
    return false;
  }
}

} // namespace plat
