// The size of one check-box glyph of the system: the system's check-box bitmap holds four
// columns and three rows of them.
#pragma once
#include <cstdint>

// One glyph of a bitmap of the system's check boxes.
constexpr int32_t CheckBoxGlyphOf(int32_t BitmapWidth) { return BitmapWidth / 4; }
constexpr int32_t CheckBoxGlyphRowOf(int32_t BitmapHeight) { return BitmapHeight / 3; }

#ifdef _WIN32
// Loaded on first use and kept; 0 when the bitmap cannot be had.
int32_t CheckBoxGlyphWidth();
int32_t CheckBoxGlyphHeight();
#endif
