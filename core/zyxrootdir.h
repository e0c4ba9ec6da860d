// The root folder of the program installation, found by walking up from this module's
// folder, and the switches of "params.ini" in it.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "platform/inifile.h"

// Entries that mark a folder as the installation's root: files first, then folders.
inline constexpr std::array<std::u16string_view, 1> RootMarkerFiles = {u"zyxroot.id"};
inline constexpr std::array<std::u16string_view, 1> RootMarkerFolders = {u"setup"};

// The folder exists and holds one of the markers.
bool IsRootFolder(std::u16string_view Dir);
// The root with a trailing separator, walking up from StartDir (empty: RootWalkStart, or
// this module's folder) up to and including the drive root; empty when no folder is marked.
std::u16string GetRootDir(std::u16string_view StartDir = {});
// Where a walk given no folder starts. Empty in the product (this module's folder); tests
// point it at a folder of their own, so that no marker they write lies beside other programs.
inline std::u16string RootWalkStart;

class TZYXParamsIni : public TIniFile {
  TBX_CLASS_NAME(TZYXParamsIni)
public:
  // "params.ini" in the root folder; the bare name when there is no root.
  TZYXParamsIni();
  // The value ParamName of the section "Common" read as a Boolean; a missing file,
  // section or value gives false.
  static bool HasParameter(std::u16string_view ParamName);
};
