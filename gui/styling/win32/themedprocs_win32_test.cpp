#include "gui/styling/themedprocs.h"

#include <gtest/gtest.h>

namespace {

struct TRegionGuard {
  plat::TRegion R;
  ~TRegionGuard() { plat::DeleteRegion(R); }
};

TEST(ThemedProcsWin, TabRowRegionOfThreeTabsWithTheMiddleSelected) {
  const std::vector<TRect> Tabs{{2, 2, 50, 20}, {50, 2, 100, 20}, {100, 2, 150, 20}};
  TRegionGuard g{TabRowRegion(Tabs, 1, false, {0, 0, 200, 100})};
  ASSERT_NE(g.R, nullptr);
  struct Row {
    const char* Name;
    TPoint P;
    bool In;
  } Rows[] = {
      {"corner of a tab outside its outline", {2, 2}, true},
      {"inside a tab", {25, 10}, false},
      {"lower corner: the outline reaches below the tab", {2, 19}, false},
      {"corner of the grown selected tab", {48, 0}, true},
      {"inside the selected tab", {75, 10}, false},
      {"neighbour's corner under the grown selected tab is gone", {49, 2}, false},
      {"strip right of the last tab", {151, 10}, true},
      {"beyond the strip", {153, 10}, false},
      {"below the row", {10, 40}, false},
  };
  for (const Row& r : Rows) {
    SCOPED_TRACE(r.Name);
    EXPECT_EQ(plat::PointInRegion(g.R, r.P), r.In);
  }
}

TEST(ThemedProcsWin, TabRowRegionStripOfTheSelectedLastTabMovesFurther) {
  const std::vector<TRect> Tabs{{2, 2, 50, 20}, {50, 2, 100, 20}};
  for (const bool MultiLine : {false, true}) {
    SCOPED_TRACE(MultiLine ? "multi-line" : "single line");
    TRegionGuard g{TabRowRegion(Tabs, 1, MultiLine, {0, 0, 200, 100})};
    const int32_t Shift = MultiLine ? 2 : 4;
    EXPECT_TRUE(plat::PointInRegion(g.R, {100 + Shift, 10}));
    EXPECT_TRUE(plat::PointInRegion(g.R, {100 + Shift + 1, 10}));
    EXPECT_FALSE(plat::PointInRegion(g.R, {100 + Shift + 2, 10}));
  }
}

TEST(ThemedProcsWin, TabRowRegionWithoutTabsIsTheClientArea) {
  TRegionGuard g{TabRowRegion({}, -1, false, {0, 0, 120, 30})};
  TRect box;
  ASSERT_TRUE(plat::RegionBox(g.R, box));
  EXPECT_EQ(box, (TRect{0, 0, 120, 30}));
}

} // namespace
