// Loading libraries at run time.
#pragma once
#include <string>

namespace plat {

using TModuleHandle = void*;

// Loads a library by path or name; none when it cannot be loaded.
TModuleHandle OpenModule(const std::u16string& Path);
// Loads a library by its full path only, with the system's critical-error dialogs off;
// its own dependencies are looked for in its folder first.
TModuleHandle OpenModuleAtPath(const std::u16string& FullPath);
// Loads a library by its bare file name from the system's safe places only: on Windows the
// application's folder and the system folder, never the current folder; natively the
// loader's library path. A name with a folder in it is refused. The critical-error dialogs
// are off.
TModuleHandle OpenModuleSafeSearch(const std::u16string& FileName);
// The process's executable (not to be closed).
TModuleHandle MainModule();
void* ModuleSymbol(TModuleHandle Module, const char* Name);
void CloseModule(TModuleHandle Module);
// The text of the last loading error of this thread.
std::u16string LastModuleError();

} // namespace plat
