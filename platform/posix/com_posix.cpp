/*
 * Passes COM library loading to the module functions and counts initialisations per thread: the
 * first returns HrOk, nested ones HrFalse until the count is back at zero.
 */
#include "platform/com.h"

namespace plat {

TModuleHandle ComLoadLibrary(const std::u16string& Path) { return OpenModule(Path); }
void ComFreeLibrary(TModuleHandle Module) { CloseModule(Module); }

} // namespace plat

namespace plat {

int32_t ComInitFlags = -1;

namespace {
thread_local int32_t comInits = 0;
}

THResult ComInitialize(int32_t) { return comInits++ == 0 ? HrOk : HrFalse; }
void ComUninitialize() {
  if (comInits > 0) --comInits;
}

} // namespace plat
