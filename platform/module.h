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

// The full file name of the module that holds this code (the library, or the program it
// is linked into).
std::u16string ThisModuleFileName();
// The separator of folders in file names.
#ifdef _WIN32
inline constexpr char16_t PathDelim = u'\\';
#else
inline constexpr char16_t PathDelim = u'/';
#endif

} // namespace plat
