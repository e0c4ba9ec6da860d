// The font value record of the graphics code and its default, as far as the molecule model
// needs them before the window layer exists.
#pragma once
#include <cstdint>
#include <string>

struct TGrFontInfo {
  int32_t Size = 0;   // half points: 20 is a 10-point font
  uint16_t Style = 0; // bold 0x0001, italic 0x0004, underline 0x0010, strikeout 0x0040, ...
  uint32_t Color = 0; // colour reference
  std::u16string Name;
  std::u16string Charset; // decimal character-set code; empty: the default set
  friend bool operator==(const TGrFontInfo&, const TGrFontInfo&) = default;
};

// 10-point black Arial.
inline const TGrFontInfo DefaultGrFontInfo{20, 0, 0, u"Arial", u""};
