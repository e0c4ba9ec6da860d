// The maker's drawing program's view preferences (ruler, palette, grid, units, highlight
// colour, folders), read once at start-up from its registry mirror or "DIREDID32.INI".
// The molecule model keeps its user files in PrivateDir.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/rgeom.h"

struct TViewPref {
  uint8_t Border = 3;
  bool Ruller = true;
  bool RullerMarks = false;
  bool Palette = true;
  uint8_t Units = 2;
  bool ShowGrid = false;
  bool SnapGrid = false;
  uint8_t GridMode = 3;
  TRPoint GridSize{2.0f, 2.0f};
  bool KeepToolActive = true;
  bool InfoCursor = true;
  uint32_t HilightColor = 0x7F7F7F;
  std::u16string PrivateDir;
  std::u16string DefaultDir;
  bool RSSLine = false;
  bool UseAntialiasing = false;
  bool UseDefDir = false;
};

// The process's preferences; none until LoadViewPref.
extern std::unique_ptr<TViewPref> ViewPref;

inline constexpr char16_t ViewPrefSection[] = u"QUORLE";
// The settings file: a bare name, found by the private-profile search. Tests point it
// elsewhere; its name without folder and extension names the registry mirror.
extern std::u16string ViewPrefIniFile;

// Creates and fills ViewPref unless it exists. Missing or unreadable values take their
// defaults; PrivateDir comes from the registry only and defaults to the created folder
// "Zyxcorp\QUORLE" of the user's application data; DefaultDir defaults to the documents
// folder with a trailing separator.
void LoadViewPref();
// Registry mirror first, then the INI file's section "QUORLE", else Default.
int32_t ReadViewPrefInt(std::u16string_view Key, int32_t Default);
// The same for texts, at most 1024 characters.
std::u16string ReadViewPrefStr(std::u16string_view Key, std::u16string_view Default);
// The registry text only (decimal, or hexadecimal after "$"); Default when it is missing
// or not a number.
uint32_t ReadViewPrefColor(std::u16string_view Key, uint32_t Default);
// A string-table entry of this module, at most 1024 characters.
std::u16string LoadResText(uint32_t Id);
// "x,y" as two singles; a coordinate that does not convert is 2.0.
TRPoint ParseGridSize(std::u16string_view Text);

// Start-up: LoadViewPref, and the molecule model's private folder answered from it.
void InitViewPref();
void DoneViewPref();
