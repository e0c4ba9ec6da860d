/*
 * Works out the check box glyph's size for the screen's resolution on first use and keeps it; -1
 * marks a size that has not been loaded yet.
 */
#include "gui/winobj/checkbox_size.h"
#include "platform/dlgres.h"
#include "platform/gdi.h"

namespace {
int32_t GWidth = -1, GHeight = -1;

void Load() {
  int32_t w = 0, h = 0;
  if (!plat::SystemCheckBoxesSize(w, h)) w = h = 0;
  const int32_t ppi = plat::ScreenPixelsPerInch();
  GWidth = CheckBoxGlyphAt(CheckBoxGlyphOf(w), ppi);
  GHeight = CheckBoxGlyphAt(CheckBoxGlyphRowOf(h), ppi);
}
} // namespace

int32_t CheckBoxGlyphWidth() {
  if (GWidth < 0) Load();
  return GWidth;
}

int32_t CheckBoxGlyphHeight() {
  if (GHeight < 0) Load();
  return GHeight;
}
