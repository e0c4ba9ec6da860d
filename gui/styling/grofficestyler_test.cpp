/*
 * Checks the office styler from two sides. The first tests make and destroy stylers and read the
 * menu animation setting after each step: a styler turns it off under a shared lock, and the last
 * one to go puts back the value it found. The painting tests replace GDI with a recorder and
 * compare the recorded rectangles, points and colours. A test with its own style sets
 * OfficeStyleParamsSource before making the styler, which reads its parameters while being built.
 */
#include "gui/styling/grofficestyler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "containers/zyxlocks.h"
#include "gui/graphics/dcport.h"
#include "gui/styling/styler_testutil.h"
#include "platform/gdi.h"
#include "platform/testsupport/gdirecorder.h"
#ifndef _WIN32
#include "platform/testsupport/childprocess.h"
#endif

namespace {

using styler_test::TStylerFixture;
using TOffice = TGROffice2007Styler;

// ---- Menu animation ----

TEST_F(TStylerFixture, ASingleStylerSwitchesTheAnimationOffAndBackOn) {
  auto s = std::make_unique<TOffice>();
  EXPECT_TRUE(s->SwitchedMenuAnimationOff());
  EXPECT_FALSE(Animation.IsOn());
  s.reset();
  EXPECT_TRUE(Animation.IsOn());
}

// Each styler keeps the value it found itself. The first found "on" but is not the last to go, so
// that value is dropped; the second found "off", so "off" stays.
TEST_F(TStylerFixture, TheLastStylerRestoresWhatItSaved) {
  auto first = std::make_unique<TOffice>();
  EXPECT_FALSE(Animation.IsOn());
  auto second = std::make_unique<TOffice>(); // saves "off"
  first.reset();
  EXPECT_FALSE(Animation.IsOn()); // the second still holds the lock
  second.reset();
  EXPECT_FALSE(Animation.IsOn()); // what the second saved
}

TEST_F(TStylerFixture, AStylerWithoutTheSharedLockLeavesTheSettingAlone) {
  // The exclusive writer keeps the styler from getting its shared lock, and without that lock the
  // constructor does not touch the setting.
  TMRSWFileBased writer(MenuOptionsLockName);
  ASSERT_TRUE(writer.BeginWrite());
  auto s = std::make_unique<TOffice>();
  EXPECT_FALSE(s->SwitchedMenuAnimationOff());
  EXPECT_TRUE(Animation.IsOn());
  writer.EndWrite();
  s.reset(); // its exclusive open would now succeed; it restores nothing all the same
  EXPECT_TRUE(Animation.IsOn());
}

// A constructor that throws leaves no object whose destructor could run, so the setting and the
// lock have to be released on the failing path itself.
TEST_F(TStylerFixture, AFailedCreationAfterTheSwitchRestoresTheSetting) {
  OfficeStyleParamsSource = []() -> std::unique_ptr<TOffice2007StyleParams> {
    throw std::runtime_error("style sheet unreadable");
  };
  EXPECT_THROW(TOffice(), std::runtime_error);
  EXPECT_TRUE(Animation.IsOn());
  // Through the access point: no styler is left, and the lock is free again.
  StoreStylerBytes({0x01, 0x01});
  EXPECT_THROW(TConcreteStyler::Instance(), std::runtime_error);
  EXPECT_EQ(TConcreteStyler::Current(), nullptr);
  EXPECT_TRUE(Animation.IsOn());
  // Exclusive access is granted only when no styler still holds its share, so success here shows
  // that the failed attempts let go.
  EXPECT_TRUE(TMRSWFileBased(MenuOptionsLockName).BeginWrite());
}

TEST_F(TStylerFixture, UnloadFreesTheStylerAndRestoresTheSetting) {
  StoreStylerBytes({0x01, 0x01});
  InitGrStyler();
  // InitGrStyler installs hooks but makes no styler; this call makes it and thereby switches the
  // animation off.
  TConcreteStyler::Instance();
  EXPECT_FALSE(Animation.IsOn());
  DoneGrStyler();
  EXPECT_TRUE(Animation.IsOn());
}

#ifndef _WIN32
TEST_F(TStylerFixture, StylersOfTwoProcessesShareTheLockFile) {
  auto mine = std::make_unique<TOffice>();
  ASSERT_FALSE(Animation.IsOn());
  // Another process's styler comes and goes while this one lives: it saved "off" and,
  // not being the last, restores nothing.
  EXPECT_TRUE(plat::test::RunInChildProcess([] {
    styler_test::TFileMenuAnimation anim;
    plat::TMenuAnimationOverride use(anim);
    auto other = std::make_unique<TOffice>();
    bool switched = other->SwitchedMenuAnimationOff();
    other.reset();
    return switched && !anim.IsOn();
  }));
  EXPECT_FALSE(Animation.IsOn());
  mine.reset(); // the last one: back to what it saved
  EXPECT_TRUE(Animation.IsOn());

  // The other way round: the child's styler is the last and restores "on".
  EXPECT_TRUE(plat::test::RunInChildProcess([] {
    styler_test::TFileMenuAnimation anim;
    plat::TMenuAnimationOverride use(anim);
    // Made and destroyed in one statement. The parent has no styler left by now, so this one is
    // the last holder.
    std::make_unique<TOffice>().reset();
    return anim.IsOn();
  }));
}
#endif

// ---- Painting ----

struct OfficePaint : TStylerFixture {
  // Gdi stands before UseGdi because members are built in this order and UseGdi refers to it; on
  // destruction the override goes first.
  plat::TGdiRecorder Gdi;
  plat::TGdiOverride UseGdi{Gdi};
  plat::TGdiDC DC = reinterpret_cast<plat::TGdiDC>(0x100);
};

// The arrow is four columns, each one pixel wide and 7, 5, 3 and 1 high, 16 pixels together. A
// disabled arrow is filled with grey; an enabled one inverts the same columns.
TEST_F(OfficePaint, DisabledSubmenuArrowIsSixteenGreyPixels) {
  TOffice s;
  s.DrawMenuTriangle(DC, TRect{0, 0, 30, 20}, false);
  auto fills = Gdi.Of("FillRect");
  ASSERT_EQ(fills.size(), 4u);
  int64_t pixels = 0;
  const int64_t heights[] = {7, 5, 3, 1};
  for (size_t i = 0; i < fills.size(); ++i) {
    const auto& a = fills[i].Args;
    SCOPED_TRACE(i);
    EXPECT_EQ(a[0], 22 + int64_t(i)); // right - 8, one column further each time
    EXPECT_EQ(a[2] - a[0], 1);
    EXPECT_EQ(a[3] - a[1], heights[i]);
    EXPECT_EQ(a[1], 6 + int64_t(i)); // (0 + 20 - 7) div 2, one lower each time
    EXPECT_EQ(a[4], reinterpret_cast<int64_t>(plat::SystemColorBrush(plat::ColorGrayText)));
    pixels += (a[2] - a[0]) * (a[3] - a[1]);
  }
  EXPECT_EQ(pixels, 16);
  EXPECT_EQ(Gdi.Count("InvertRect"), 0u);

  Gdi.Calls.clear();
  s.DrawMenuTriangle(DC, TRect{0, 0, 30, 20}, true);
  auto inverted = Gdi.Of("InvertRect");
  ASSERT_EQ(inverted.size(), 4u);
  EXPECT_EQ(inverted[0].Args, (std::vector<int64_t>{22, 6, 23, 13}));
  EXPECT_EQ(inverted[3].Args, (std::vector<int64_t>{25, 9, 26, 10}));
  EXPECT_EQ(Gdi.Count("FillRect"), 0u);
}

TEST_F(OfficePaint, TabEdgeLineIsOnePixelShorterAtBothEndsInTheStartColour) {
  OfficeStyleParamsSource = [] {
    auto p = styler_test::BuiltinStyle();
    TGradientParamRec& e = p->Gradient[gkTabActive];
    e.Count = 2;
    e.Params[0] = {gdVertical, gradLinear, {0x112233, 0x445566}};
    e.Params[1] = {gdVertical, gradLinear, {0x778899, 0xAABBCC}};
    return p;
  };
  TOffice s;
  struct TRow {
    bool Up;
    std::vector<int64_t> Line;
    uint32_t Color;
  };
  // For {10, 20, 40, 30} the line runs from x 11 to 39. With Up set it is the top row, y 20, in
  // the first part's start colour; otherwise it is the bottom row, y 29.
  const TRow rows[] = {{true, {11, 20, 39, 21}, 0x112233},
                       {false, {11, 29, 39, 30}, 0xAABBCC}}; // the second part's end
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Up);
    Gdi.Calls.clear();
    s.DrawTab(DC, TRect{10, 20, 40, 30}, row.Up, false, true, false);
    auto fills = Gdi.Of("FillRect");
    ASSERT_FALSE(fills.empty());
    std::vector<int64_t> line(fills[0].Args.begin(), fills[0].Args.begin() + 4);
    EXPECT_EQ(line, row.Line);
    auto brushes = Gdi.Of("CreateSolidBrush");
    bool made = false;
    // FillRect records a brush handle and not a colour, so the colour is looked for among all
    // solid brushes made during the call.
    for (auto& b : brushes) made = made || b.Args[0] == row.Color;
    EXPECT_TRUE(made);
  }
}

TEST_F(OfficePaint, SlotsFollowTheStyleParameters) {
  TOffice s;
  const TOffice2007StyleParams& p = s.Params();
  EXPECT_EQ(s.GetColor(ckMainMenuText), p.Color[ckMainMenuText]);
  EXPECT_EQ(s.GetMenuTextColor(true, true, true), p.Color[ckMainMenuActiveText]);
  EXPECT_EQ(s.GetMenuTextColor(false, true, false), p.Color[ckSubMenuText]);
  EXPECT_EQ(s.GetMenuTextColor(true, false, true), plat::SystemColor(plat::ColorGrayText));
  EXPECT_EQ(s.GetGradientRec(gkHints), p.Gradient[gkHints]);
  EXPECT_TRUE(s.IsZYXThemeEnabled());
  EXPECT_TRUE(s.GetIsZYXmenusOwnerDraw());
  EXPECT_EQ(s.GetOldTBParams(), TOldTBPaintParams{});
  EXPECT_TRUE(s.DrawDialogBackground(DC, TRect{0, 0, 4, 4}));
  EXPECT_EQ(s.GetMenuCutOffWidth(), 0);
}

TEST_F(OfficePaint, MenuSeparatorIsTheDarkerOfTheSubmenuColours) {
  OfficeStyleParamsSource = [] {
    auto p = styler_test::BuiltinStyle();
    // Each colour is the smaller one in some byte, so neither alone gives the expected result: F0
    // and 60 give 60, A0 and F0 give A0, 60 and A0 give 60.
    p->Gradient[gkSubMenu].Params[0].Color = {0xF0A060, 0x60F0A0};
    return p;
  };
  TOffice s;
  TDCPort port;
  port.BeginDraw(DC);
  s.DrawMenuSeparator(&port, TRect{0, 10, 50, 15});
  port.EndDraw();
  auto lines = Gdi.Of("Polyline");
  ASSERT_EQ(lines.size(), 1u);
  // The height is (10 + 15) div 2 = 12, and the ends lie two pixels in, at 0 + 2 and 50 - 2.
  EXPECT_EQ(lines[0].Points, (std::vector<TPoint>{{2, 12}, {48, 12}}));
  auto pens = Gdi.Of("CreatePenIndirect");
  ASSERT_FALSE(pens.empty());
  // min per byte 0x60A060, each byte 0x40 darker.
  bool found = false;
  for (auto& p : pens) found = found || std::find(p.Args.begin(), p.Args.end(), 0x206020) != p.Args.end();
  EXPECT_TRUE(found);
}

} // namespace

namespace {

// Both kinds get a single horizontal part, so a control paints one gradient fill and a direction
// replaced by the caller shows up in the record.
struct OfficeGradients : OfficePaint {
  void SetUp() override {
    OfficePaint::SetUp();
    OfficeStyleParamsSource = [] {
      auto p = styler_test::BuiltinStyle();
      for (TGradientKind k : {gkToolbar, gkHLTBBtn}) {
        TGradientParamRec& e = p->Gradient[k];
        e.Count = 1;
        e.Params[0] = {gdHorizontal, gradLinear, {0x000000, 0xFFFFFF}};
      }
      return p;
    };
  }
  // The clip box and the vertices' rectangle of the one gradient fill.
  static std::pair<TRect, TRect> Fill(const plat::TGdiRecorder& G) {
    auto f = G.Of("GradientFill");
    EXPECT_EQ(f.size(), 1u);
    // EXPECT_EQ does not leave the helper, so an empty record has to be caught before f[0] is
    // read.
    if (f.empty()) return {};
    // Argument 0 is the direction and 1 to 4 are the clip box. A vertex takes six values starting
    // with x and y, so the second one begins at 5 + 6 = 11.
    const auto& a = f[0].Args;
    return {TRect{int32_t(a[1]), int32_t(a[2]), int32_t(a[3]), int32_t(a[4])},
            TRect{int32_t(a[5]), int32_t(a[6]), int32_t(a[11]), int32_t(a[12])}};
  }
};

TEST_F(OfficeGradients, ToolbarControlsPaintTheirPieceOfTheToolbarsGradient) {
  TOffice s;
  const TRect bar{0, 0, 200, 24}, button{50, 2, 70, 22};
  // The tool bar's own kind: laid out over the bar, painted over the button; the direction
  // given replaces the entry's.
  s.DrawBGTbControl(DC, bar, button, true, false, false, gdVertical, gkToolbar);
  auto [clip, layout] = Fill(Gdi);
  EXPECT_EQ(clip, button);
  EXPECT_EQ(layout, bar);
  EXPECT_EQ(Gdi.Of("GradientFill")[0].Args[0], 1); // vertical
  // Another kind: its own gradient over the button.
  Gdi.Calls.clear();
  s.DrawBGTbControl(DC, bar, button, true, true, false, gdHorizontal, gkHLTBBtn);
  std::tie(clip, layout) = Fill(Gdi);
  EXPECT_EQ(layout, button);
  EXPECT_EQ(Gdi.Of("GradientFill")[0].Args[0], 0);
}

TEST_F(OfficeGradients, AnEntryWithoutABackEndPaintsNothing) {
  OfficeStyleParamsSource = styler_test::BuiltinStyle; // gkHLPressedWFBTabs_Btn has Count 0
  TOffice s;
  ASSERT_EQ(s.GetGradientRec(gkHLPressedWFBTabs_Btn).Count, 0);
  s.DrawGradientKind(DC, TRect{0, 0, 10, 10}, gkHLPressedWFBTabs_Btn);
  EXPECT_EQ(Gdi.Count("GradientFill") + Gdi.Count("FillRect"), 0u);
}

} // namespace

namespace {

TEST(PopupMenus, RegionRectangleIsInWindowCoordinates) {
  // Without window borders over 2 pixels the rectangle only moves to the window's origin.
  EXPECT_EQ(MakePopupRegionRect(nullptr, TRect{10, 20, 110, 220}), (TRect{0, 0, 100, 200}));
}

} // namespace
