#include "core/zyxrootdir.h"

#include "core/strnum.h"
#include "core/zyxstr.h"
#include "core/zyxwinutils.h"
#include "platform/files.h"

namespace {

// The folder above Dir with a trailing separator; empty above a drive root or "/".
std::u16string ParentDir(std::u16string_view Dir) {
  while (!Dir.empty() && IsDirSeparator(Dir.back())) Dir.remove_suffix(1);
  if (Dir.empty() || (Dir.size() == 2 && Dir[1] == u':')) return {};
  size_t at = Dir.find_last_of(u"\\/");
  if (at == Dir.npos) return {};
  // "\name" has no folder to go up to on Windows; "/name" lies in the root "/".
  if (at == 0 && plat::PathDelim == u'\\') return {};
  return std::u16string(Dir.substr(0, at + 1));
}

} // namespace

bool IsRootFolder(std::u16string_view Dir) {
  std::u16string dir = WithTrailingDirSeparator(std::u16string(Dir));
  if (dir.empty() || !plat::DirExistsAt(dir)) return false;
  for (auto name : RootMarkerFiles)
    if (plat::FileExistsAt(dir + std::u16string(name))) return true;
  for (auto name : RootMarkerFolders)
    if (plat::DirExistsAt(dir + std::u16string(name))) return true;
  return false;
}

std::u16string GetRootDir(std::u16string_view StartDir) {
  std::u16string dir = WithTrailingDirSeparator(TrimStr(StartDir));
  if (dir.empty()) dir = RootWalkStart.empty() ? GetThisModuleDir() : WithTrailingDirSeparator(RootWalkStart);
  while (!dir.empty() && !IsRootFolder(dir)) dir = ParentDir(dir);
  return dir;
}

TZYXParamsIni::TZYXParamsIni() : TIniFile(GetRootDir() + u"params.ini") {}

bool TZYXParamsIni::HasParameter(std::u16string_view ParamName) {
  TZYXParamsIni ini;
  return StrToBoolean(ini.ReadString(u"Common", ParamName, u"0"));
}
