#include "gui/vcl/anchors.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Show(const TRect& R) {
  return std::to_string(R.Left) + "," + std::to_string(R.Top) + " " + std::to_string(R.Width()) +
         "x" + std::to_string(R.Height());
}

// A control at 20,30 of 50 by 10 in a client area of 200 by 100: 130 px to the right
// edge, 60 px to the bottom, its centre at 45,35.
constexpr TRect Placed{20, 30, 70, 40};
constexpr TPoint Before{200, 100};

TEST(Anchors, ParentGrowingBy100And50) {
  struct TRow {
    const char* Name;
    TAnchors Anchors;
    TRect Want;
  };
  const TRow rows[] = {
      {"left top stays", {akLeft, akTop}, {20, 30, 70, 40}},
      {"right bottom keeps 130 and 60", {akRight, akBottom}, {120, 80, 170, 90}},
      {"right top", {akRight, akTop}, {120, 30, 170, 40}},
      {"left bottom", {akLeft, akBottom}, {20, 80, 70, 90}},
      {"all four stretch", {akLeft, akTop, akRight, akBottom}, {20, 30, 170, 90}},
      // Centre 35 of 100 becomes 52.5 of 150, rounded to 53; minus half the height 5.
      {"left right, vertical centre", {akLeft, akRight}, {20, 48, 170, 58}},
      // Centre 45 of 200 becomes 67.5 of 300, rounded to 68; minus half the width 25.
      {"none keeps both centres", {}, {43, 48, 93, 58}},
      {"top bottom, horizontal centre", {akTop, akBottom}, {43, 30, 93, 90}},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    const TAnchorRules rules = MakeAnchorRules(row.Anchors, Placed, Before);
    EXPECT_EQ(Show(AnchoredBounds(row.Anchors, rules, Placed, {300, 150})), Show(row.Want));
    // Back to the first size, the edges come back to where they were.
    EXPECT_EQ(Show(AnchoredBounds(row.Anchors, rules, row.Want, Before)), Show(Placed));
  }
}

TEST(Anchors, StretchedControlNeverGetsANegativeSize) {
  const TAnchors all{akLeft, akTop, akRight, akBottom};
  const TAnchorRules rules = MakeAnchorRules(all, Placed, Before);
  EXPECT_EQ(Show(AnchoredBounds(all, rules, Placed, {60, 40})), Show({20, 30, 20, 30}));
  // Shrinking by less than the extent takes it off the extent alone.
  EXPECT_EQ(Show(AnchoredBounds(all, rules, Placed, {180, 95})), Show({20, 30, 50, 35}));
}

TEST(Anchors, NoRulesForDefaultAnchorsOrAParentWithoutArea) {
  EXPECT_FALSE(MakeAnchorRules(DefaultAnchors, Placed, Before).Active());
  for (TPoint parent : {TPoint{0, 100}, TPoint{200, 0}}) {
    const TAnchorRules rules = MakeAnchorRules({akRight, akBottom}, Placed, parent);
    EXPECT_FALSE(rules.Active());
    EXPECT_EQ(Show(AnchoredBounds({akRight, akBottom}, rules, Placed, {300, 150})), Show(Placed));
  }
  EXPECT_TRUE((TAnchors{akRight} == TAnchors{akRight, akRight}));
  EXPECT_FALSE(TAnchors{}.Contains(akLeft));
}

TEST(SizeConstraints, SizeHeldWithinTheLimits) {
  struct TRow {
    TSizeConstraints C;
    int32_t W, H;
  };
  const TRow rows[] = {
      {{}, 50, 10},               // no limits
      {{100, 20, 0, 0}, 100, 20}, // raised to the minimum
      {{0, 0, 40, 5}, 40, 5},     // cut to the maximum
      {{30, 0, 0, 8}, 50, 8},     // each limit on its own
      {{60, 0, 40, 0}, 60, 10},   // a minimum above the maximum wins
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(testing::Message() << row.C.MinWidth << "/" << row.C.MinHeight << "/"
                                    << row.C.MaxWidth << "/" << row.C.MaxHeight);
    int32_t w = 50, h = 10;
    ConstrainSize(row.C, w, h);
    EXPECT_EQ(w, row.W);
    EXPECT_EQ(h, row.H);
  }
  EXPECT_EQ(ValidConstraints({-1, 5, -100, 7}), (TSizeConstraints{0, 5, 0, 7}));
}

TEST(SizeConstraints, TrackingSizesTakeTheLimitsThatAreSet) {
  struct TRow {
    TSizeConstraints C;
    TPoint Min, Max;
  };
  const TRow rows[] = {
      {{}, {112, 27}, {1044, 788}},
      {{300, 200, 0, 0}, {300, 200}, {1044, 788}},
      {{0, 0, 500, 400}, {112, 27}, {500, 400}},
      {{600, 0, 500, 0}, {600, 27}, {600, 788}}, // the maximum never below the minimum
  };
  for (const TRow& row : rows) {
    TPoint mn{112, 27}, mx{1044, 788};
    ConstrainTrackSizes(row.C, mn, mx);
    EXPECT_EQ(mn, row.Min);
    EXPECT_EQ(mx, row.Max);
  }
}

} // namespace
