#include "core/zyxrootdir.h"

#include <filesystem>
#include <system_error>

#include "core/settingstext.h"
#include "platform/module.h"

namespace fs = std::filesystem;

namespace {

bool IsDelim(char16_t c) { return c == u'\\' || c == u'/'; }

std::u16string WithDelim(std::u16string_view Dir) {
  std::u16string r(Dir);
  if (!r.empty() && !IsDelim(r.back())) r += plat::PathDelim;
  return r;
}

// The folder above Dir with a trailing separator; empty above a drive root or "/".
std::u16string ParentDir(std::u16string_view Dir) {
  while (!Dir.empty() && IsDelim(Dir.back())) Dir.remove_suffix(1);
  if (Dir.empty() || (Dir.size() == 2 && Dir[1] == u':')) return {};
  size_t at = Dir.find_last_of(u"\\/");
  if (at == Dir.npos) return {};
#ifdef _WIN32
  if (at == 0) return {}; // "\name": no folder to go up to
#endif
  return std::u16string(Dir.substr(0, at + 1));
}

fs::path PathOf(std::u16string_view Dir, std::u16string_view Name) {
  return fs::path(std::u16string(Dir)) / fs::path(std::u16string(Name));
}

} // namespace

bool IsRootFolder(std::u16string_view Dir) {
  std::error_code ec;
  if (Dir.empty() || !fs::is_directory(fs::path(std::u16string(Dir)), ec)) return false;
  for (auto name : RootMarkerFiles)
    if (fs::exists(PathOf(Dir, name), ec)) return true;
  for (auto name : RootMarkerFolders)
    if (fs::is_directory(PathOf(Dir, name), ec)) return true;
  return false;
}

std::u16string ThisModuleDir() {
  std::u16string name = plat::ThisModuleFileName();
  size_t at = name.find_last_of(u"\\/");
  return at == name.npos ? std::u16string() : name.substr(0, at + 1);
}

std::u16string GetRootDir(std::u16string_view StartDir) {
  std::u16string dir = WithDelim(settingstext::TrimView(StartDir));
  if (dir.empty()) dir = ThisModuleDir();
  while (!dir.empty() && !IsRootFolder(dir)) dir = ParentDir(dir);
  return dir;
}

TZYXParamsIni::TZYXParamsIni() : TIniFile(GetRootDir() + u"params.ini") {}

bool TZYXParamsIni::HasParameter(std::u16string_view ParamName) {
  TZYXParamsIni ini;
  return settingstext::StrToBoolean(ini.ReadString(u"Common", ParamName, u"0"));
}
