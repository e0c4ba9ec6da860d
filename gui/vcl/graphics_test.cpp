/*
 * Checks, row by row, how TFont takes over a system font record: face, height and style, including
 * a height of 0 and a face name without a terminator.
 */
#include "gui/vcl/graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

plat::TLogFontW LogFont(std::u16string_view Face, int32_t Height, int32_t Weight, bool Italic) {
  plat::TLogFontW lf;
  // Copies at most LfFaceSize units and writes no terminator, so the 32-unit face of the last row
  // fills the field completely.
  std::copy_n(Face.data(), std::min<size_t>(Face.size(), plat::LfFaceSize), lf.lfFaceName);
  lf.lfHeight = Height;
  lf.lfWeight = Weight;
  lf.lfItalic = Italic;
  return lf;
}

TEST(Font, TakesTheSystemsFontRecord) {
  struct Row {
    const char* Name;
    plat::TLogFontW Log;
    std::u16string WantName;
    int32_t WantHeight;
    uint8_t WantStyle;
  } rows[] = {
      {"message font", LogFont(u"Segoe UI", -12, 400, false), u"Segoe UI", -12, 0},
      {"a cell height", LogFont(u"Tahoma", 16, 400, false), u"Tahoma", 16, 0},
      {"semi-bold stays plain", LogFont(u"Tahoma", -11, 600, false), u"Tahoma", -11, 0},
      {"bold and italic", LogFont(u"Arial", -22, 700, true), u"Arial", -22, fsBold | fsItalic},
      {"the default height keeps the font's", LogFont(u"Arial", 0, 0, false), u"Arial", -30, 0},
      // A record that fills its face name to the last unit has no NUL.
      {"a full face name", LogFont(std::u16string(32, u'x'), -11, 400, false),
       std::u16string(32, u'x'), -11, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    TFont f;
    // The start values show what AssignLogFont replaces: -30 survives only in the row whose record
    // height is 0, and the underline survives in none.
    f.SetHeight(-30);
    f.Style = fsUnderline;
    f.AssignLogFont(r.Log);
    EXPECT_EQ(f.Name, r.WantName);
    EXPECT_EQ(f.Height(), r.WantHeight);
    EXPECT_EQ(f.Style, r.WantStyle);
  }
}

} // namespace
