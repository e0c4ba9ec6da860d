/*
 * Checks the icon factors and the lengths scaled by them for several icon sizes, and the string
 * lookup with and without regard to case.
 */
#include "gui/winobj/scaledbmp.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class IconFactors : public ::testing::Test {
protected:
  // The factors are globals, so each test puts the system's values back for whatever runs next in
  // the process.
  void TearDown() override { InitScaledBmp(); }
};

TEST_F(IconFactors, ScaleByTheRatioToThirtyTwo) {
  struct TRow {
    int32_t Cx, Cy;
    bool Active;
    int32_t Width16, Width5, Width10, Height16;
  } rows[] = {
      {32, 32, false, 16, 5, 10, 16}, // the size the bitmaps are drawn for
      {48, 48, true, 24, 7, 15, 24},  // 7.5 truncated
      {40, 32, false, 20, 6, 12, 16}, // one factor 1: bitmaps keep their size
      {24, 24, true, 12, 3, 7, 12},
      {0, 0, false, 0, 0, 0, 0},
  };
  // For 24x24 the factor is 0.75: 5 gives 3.75, cut to 3, and 10 gives 7.5, cut to 7.
  for (const TRow& r : rows) {
    SCOPED_TRACE(testing::Message() << r.Cx << "x" << r.Cy);
    SetIconFactors(r.Cx, r.Cy);
    EXPECT_EQ(IconScalingActive, r.Active);
    EXPECT_EQ(ScaleToIconWidth(16), r.Width16);
    EXPECT_EQ(ScaleToIconWidth(5), r.Width5);
    EXPECT_EQ(ScaleToIconWidth(10), r.Width10);
    EXPECT_EQ(ScaleToIconHeight(16), r.Height16);
  }
  SetIconFactors(48, 48);
  EXPECT_FLOAT_EQ(IconFactorX, 1.5f);
  // -5 * 1.5 is -7.5; rounding down would give -8.
  EXPECT_EQ(ScaleToIconWidth(-5), -7); // toward zero
}

TEST(FindStr, ForwardsToTheCoreLookup) {
  const std::vector<std::u16string> texts = {u"Alpha", u"beta", u"Gamma"};
  EXPECT_EQ(FindStrIndex(true, u"BETA", texts), 1);
  EXPECT_EQ(FindStrIndex(false, u"BETA", texts), -1);
  EXPECT_EQ(FindStrIndex(false, u"Gamma", texts), 2);
  EXPECT_EQ(FindStrIndex(true, u"delta", texts), -1);
}

} // namespace
