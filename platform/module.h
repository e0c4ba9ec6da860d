// Loading libraries at run time.
#pragma once
#include <string>

namespace plat {

using TModuleHandle = void*;

// Loads a library by path or name; none when it cannot be loaded.
TModuleHandle OpenModule(const std::u16string& Path);
void* ModuleSymbol(TModuleHandle Module, const char* Name);
void CloseModule(TModuleHandle Module);
// The text of the last loading error of this thread.
std::u16string LastModuleError();

} // namespace plat
