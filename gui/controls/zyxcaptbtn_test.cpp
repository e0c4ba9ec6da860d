#include "gui/controls/zyxcaptbtn.h"

#include <gtest/gtest.h>

#include "platform/winctl.h"

namespace {

// Window style bits, checked against the system's by the Windows build.
using plat::ws::ExContextHelp, plat::ws::MaximizeBox, plat::ws::MinimizeBox, plat::ws::SysMenu;

// Metrics of a classic desktop, distinct enough that a mixed-up metric shows.
TCaptionMetrics Classic() {
  TCaptionMetrics m;
  m.CxSize = 18, m.CySize = 20, m.CxSmSize = 12, m.CySmSize = 14;
  m.CxDlgFrame = 3, m.CyDlgFrame = 5, m.CxFrame = 4, m.CyFrame = 6;
  m.CyBorder = 1, m.CyCaption = 19, m.CySmCaption = 15;
  return m;
}

TEST(CaptionButtonIds, CountFrom666AndTheLiveSetGoesWithTheLastOne) {
  EXPECT_FALSE(CaptionButtonIDSetExists());
  uint16_t a = NewCaptionButtonID(), b = NewCaptionButtonID();
#ifndef _WIN32
  // The first identifiers of the process: natively no other test makes caption buttons.
  EXPECT_EQ(a, 666);
#endif
  EXPECT_GE(a, FirstCaptionButtonID);
  EXPECT_EQ(b, a + 1);
  EXPECT_TRUE(IsCaptionButtonID(a));
  EXPECT_TRUE(IsCaptionButtonID(b));
  EXPECT_FALSE(IsCaptionButtonID(b + 1));
  ReleaseCaptionButtonID(a);
  EXPECT_FALSE(IsCaptionButtonID(a));
  EXPECT_TRUE(CaptionButtonIDSetExists());
  ReleaseCaptionButtonID(a); // twice: nothing
  ReleaseCaptionButtonID(b);
  EXPECT_FALSE(CaptionButtonIDSetExists());
  EXPECT_FALSE(IsCaptionButtonID(b));
  // Identifiers are not reused.
  uint16_t c = NewCaptionButtonID();
  EXPECT_EQ(c, b + 1);
  ReleaseCaptionButtonID(c);
  EXPECT_FALSE(CaptionButtonIDSetExists());
}

TEST(CaptionButtonLook, PressedWinsOverHotOverInactive) {
  const auto P = CaptionStateBit(cbsPressed), H = CaptionStateBit(cbsHot),
             I = CaptionStateBit(cbsInactive);
  EXPECT_EQ(P, 1);
  EXPECT_EQ(H, 2);
  EXPECT_EQ(I, 4);
  struct Row { TZYXCaptionButtonStates States; int32_t Look; } rows[] = {
      {0, 0}, {H, 1}, {I, 2}, {P, 3}, {static_cast<uint8_t>(P | H | I), 3},
      {static_cast<uint8_t>(H | I), 1}, {static_cast<uint8_t>(P | I), 3}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.States);
    EXPECT_EQ(CaptionButtonLook(r.States), r.Look);
  }
}

TEST(CaptionButtonBounds, ByBorderStyleAndCaptionButtons) {
  const TCaptionMetrics m = Classic();
  using enum TCaptionBorderStyle;
  // Window 300 wide. Width w = cx - 4, height cy - 4, top = fy + 2, right end at
  // 300 - fx - 2; each system button to the right moves it by w + 2.
  struct Row {
    const char* Name;
    TCaptionBorderStyle Border;
    uint32_t Style, ExStyle;
    TRect Expected;
  } rows[] = {
      // bsDialog: (18, 20) and the dialog frame (3, 5): w 14; left 300-3-18+2 = 281.
      {"dialog, no buttons", bsDialog, 0, 0, {281, 7, 295, 23}},
      {"dialog, system menu", bsDialog, SysMenu, 0, {265, 7, 279, 23}},
      {"dialog, system menu and help", bsDialog, SysMenu, ExContextHelp, {249, 7, 263, 23}},
      {"single, system menu and minimise box", bsSingle, SysMenu | MinimizeBox, 0,
       {233, 7, 247, 23}},
      {"single, all boxes and help", bsSingle, SysMenu | MinimizeBox | MaximizeBox,
       ExContextHelp, {217, 7, 231, 23}},
      // bsSizeable: the sizing frame (4, 6): left 300-4-18+2 = 280, top 8.
      {"sizeable, system menu", bsSizeable, SysMenu, 0, {264, 8, 278, 24}},
      {"none", bsNone, 0, 0, {280, 8, 294, 24}},
      // Tool windows: the small size (12, 14), w 8.
      {"tool window, system menu", bsToolWindow, SysMenu, 0, {277, 7, 285, 17}},
      {"sizeable tool window, system menu", bsSizeToolWin, SysMenu, 0, {276, 8, 284, 18}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    EXPECT_EQ(CaptionButtonBounds(r.Border, 300, r.Style, r.ExStyle, m), r.Expected);
  }
}

TEST(CaptionButtonBounds, HelpButtonOfADialogMovesItOneButtonFurther) {
  const TCaptionMetrics m = Classic();
  TRect close = CaptionButtonBounds(TCaptionBorderStyle::bsDialog, 400, SysMenu, 0, m);
  TRect help = CaptionButtonBounds(TCaptionBorderStyle::bsDialog, 400, SysMenu, ExContextHelp, m);
  TRect bare = CaptionButtonBounds(TCaptionBorderStyle::bsDialog, 400, 0, 0, m);
  int32_t w = help.Width();
  EXPECT_EQ(bare.Left - help.Left, 2 * (w + 2));
  EXPECT_EQ(close.Left - help.Left, w + 2);
}

TEST(RolledCaptionHeight, ByBorderStyle) {
  const TCaptionMetrics m = Classic();
  using enum TCaptionBorderStyle;
  struct Row { TCaptionBorderStyle Border; int32_t Height; } rows[] = {
      {bsSingle, 2 * 5 + 19}, {bsDialog, 2 * 5 + 19}, {bsToolWindow, 2 * 1 + 15},
      {bsSizeToolWin, 2 * 6 + 15}, {bsSizeable, 2 * 6 + 19}, {bsNone, 2 * 6 + 19}};
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.Border));
    EXPECT_EQ(RolledCaptionHeight(r.Border, m), r.Height);
  }
}

} // namespace
