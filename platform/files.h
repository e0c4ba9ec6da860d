// Files, folders and the places the system keeps them. The native stand-in works on the
// POSIX file system: it takes "\" in paths as the folder separator and gives back paths
// with "/".
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace plat {

using TWndHandle = void*;

#ifdef _WIN32
inline constexpr char16_t PathDelim = u'\\';
#else
inline constexpr char16_t PathDelim = u'/';
#endif

bool FileExistsAt(const std::u16string& Path);
bool DirExistsAt(const std::u16string& Path);
// Creates one folder; its parent must exist.
bool MakeDir(const std::u16string& Path);
// Removes an empty folder.
bool RemoveDir(const std::u16string& Path);
bool DeleteFileAt(const std::u16string& Path);
bool CopyFileTo(const std::u16string& Source, const std::u16string& Target, bool FailIfExists);

enum class TCreateNew { Created, Exists, Failed };
// Creates an empty file only when no file or folder of that name exists (in one step, so
// no other process can slip in between), readable and writable by its owner.
TCreateNew CreateNewFile(const std::u16string& Path);

// The absolute form of the path; empty on failure.
std::u16string FullPathName(const std::u16string& Path);
// The network (UNC) form of a path on a mapped network drive; empty for any other path.
std::u16string UniversalPathName(const std::u16string& Path);
// The long form of a path whose parts may be short (8.3) names: none when the system
// offers no such conversion, empty when it fails.
std::optional<std::u16string> LongPathName(const std::u16string& Path);
// The system's temporary folder as the system gives it; empty when it gives none.
std::u16string TempFolder();

// Folder identifiers of the shell (CSIDL values); CsidlFlagCreate creates a missing folder.
namespace csidl {
constexpr int32_t Desktop = 0x00, Personal = 0x05, AppData = 0x1A, LocalAppData = 0x1C,
                  CommonAppData = 0x23, FlagCreate = 0x8000;
} // namespace csidl
// The shell folder without a trailing separator; empty when unknown or on failure. The
// native stand-in knows the XDG folders: AppData and LocalAppData are the data home,
// CommonAppData the first of the data folders, Personal the documents folder, Desktop
// the desktop folder.
std::u16string SpecialFolder(TWndHandle Owner, int32_t Csidl);

// The full file name of the module (library or executable) that holds this code.
std::u16string ThisModuleFileName();
// Whether that module is the process's executable.
bool ThisModuleIsExecutable();
// The full image name of the process's executable; empty on failure.
std::u16string ProcessImageName();

} // namespace plat
