#include <gtest/gtest.h>

#include "gui/winobj/checkbox_size.h"
#include "platform/dlgres.h"

TEST(CheckBoxSize, OneGlyphOfTheSystemBitmap) {
  int32_t w = 0, h = 0;
  ASSERT_TRUE(plat::SystemCheckBoxesSize(w, h));
  EXPECT_EQ(CheckBoxGlyphWidth(), w / 4);
  EXPECT_EQ(CheckBoxGlyphHeight(), h / 3);
  EXPECT_GT(CheckBoxGlyphWidth(), 0);
  EXPECT_GT(CheckBoxGlyphHeight(), 0);
}
