#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/module.h"
#include "platform/unicode.h"

namespace plat {

namespace {
thread_local std::u16string lastError;
}

TModuleHandle OpenModule(const std::u16string& Path) {
  void* h = dlopen(Utf16ToUtf8(Path).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    const char* e = dlerror();
    lastError = Utf8ToUtf16(e ? e : "cannot load module");
  }
  return h;
}

void* ModuleSymbol(TModuleHandle Module, const char* Name) {
  return Module ? dlsym(Module, Name) : nullptr;
}

void CloseModule(TModuleHandle Module) {
  if (Module) dlclose(Module);
}

std::u16string LastModuleError() { return lastError; }

std::u16string ThisModuleFileName() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ThisModuleFileName), &info) && info.dli_fname &&
      std::string(info.dli_fname).find('/') != std::string::npos) {
    char full[PATH_MAX];
    if (realpath(info.dli_fname, full)) return Utf8ToUtf16(full);
  }
  // The program itself, named as it was started.
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  return n > 0 ? Utf8ToUtf16(std::string(exe, size_t(n))) : std::u16string();
}

} // namespace plat
