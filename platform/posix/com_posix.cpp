#include "platform/com.h"

namespace plat {

TModuleHandle ComLoadLibrary(const std::u16string& Path) { return OpenModule(Path); }
void ComFreeLibrary(TModuleHandle Module) { CloseModule(Module); }

} // namespace plat
