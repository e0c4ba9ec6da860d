// The size of one check-box glyph of the system: the system's check-box bitmap holds four
// columns and three rows of them, and the system draws them larger on denser screens.
#pragma once
#include <algorithm>
#include <cstdint>

#include "platform/muldiv.h"

// One glyph of a bitmap of the system's check boxes.
constexpr int32_t CheckBoxGlyphOf(int32_t BitmapWidth) { return BitmapWidth / 4; }
constexpr int32_t CheckBoxGlyphRowOf(int32_t BitmapHeight) { return BitmapHeight / 3; }

// The classic glyph's side at 96 pixels per inch; the system grows it with the pixels per
// inch (the themed glyphs are as large), while its bitmap keeps the size it has at 96.
inline constexpr int32_t ClassicCheckBoxGlyph = 13;
inline constexpr int32_t DesignPixelsPerInch = 96;

// A side of the glyph the system draws on a screen of PixelsPerInch: the bitmap's cell,
// and no less than the classic glyph grown to that screen.
inline int32_t CheckBoxGlyphAt(int32_t BitmapCell, int32_t PixelsPerInch) {
  if (PixelsPerInch <= 0) PixelsPerInch = DesignPixelsPerInch;
  return std::max(BitmapCell,
                  plat::MulDiv(ClassicCheckBoxGlyph, PixelsPerInch, DesignPixelsPerInch));
}

#ifdef _WIN32
// The glyph at the screen's pixels per inch, which the process's windows share (the bitmap's
// cell counts as 0 when it cannot be had). Found on first use and kept.
int32_t CheckBoxGlyphWidth();
int32_t CheckBoxGlyphHeight();
#endif
