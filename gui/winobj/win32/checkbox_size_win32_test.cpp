#include <gtest/gtest.h>

#include "gui/winobj/checkbox_size.h"
#include "gui/winobj/checkbox_size_testutil.h"
#include "gui/winobj/owlcheckbox.h"
#include "gui/winobj/owltestutil.h"
#include "platform/dlgres.h"
#include "platform/gdi.h"

namespace {

TEST(CheckBoxSize, TheBitmapsCellOrTheClassicGlyphGrownWithTheScreen) {
  struct Row {
    int32_t Cell, PixelsPerInch, Want;
  } rows[] = {{13, 96, 13},  {14, 96, 14},  {13, 120, 16}, {13, 144, 20},
              {13, 192, 26}, {30, 144, 30}, {0, 96, 13},   {0, 0, 13}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.Cell << " at " << r.PixelsPerInch);
    EXPECT_EQ(CheckBoxGlyphAt(r.Cell, r.PixelsPerInch), r.Want);
  }
}

class CheckBoxGlyph : public TOwlTest {};

// The Windows tests run at 96 and at 120, 144 and 192 pixels per inch: at 96 the glyph is a
// cell of the system's bitmap, and on every screen it holds the glyph the system draws in
// a check box there.
TEST_F(CheckBoxGlyph, HoldsTheGlyphTheSystemDraws) {
  const int32_t ppi = plat::ScreenPixelsPerInch();
  SCOPED_TRACE(testing::Message() << ppi << " pixels per inch");
  int32_t w = 0, h = 0;
  ASSERT_TRUE(plat::SystemCheckBoxesSize(w, h));
  if (ppi == DesignPixelsPerInch) {
    EXPECT_EQ(CheckBoxGlyphWidth(), w / 4);
    EXPECT_EQ(CheckBoxGlyphHeight(), h / 3);
  }
  auto* c = TOWLCheckBox::CreateByData(Form.get(), 5, u"", 0, 0, 80, 18, nullptr);
  const TShownGlyph drawn = FreeCheckGlyph(*c);
  ASSERT_GT(drawn.Glyph.Width(), 0);
  EXPECT_GE(CheckBoxGlyphWidth(), drawn.Glyph.Width());
  EXPECT_GE(CheckBoxGlyphHeight(), drawn.Glyph.Height());
  // And no more than a pixel or two larger: what is sized by it is not loose.
  EXPECT_LE(CheckBoxGlyphWidth(), drawn.Glyph.Width() + 2);
  EXPECT_LE(CheckBoxGlyphHeight(), drawn.Glyph.Height() + 2);
}

} // namespace
