// Test support for styled dialogs on the screen: the visual styles on (the recording theme,
// whose parent backgrounds the parents paint as the system has them painted), a styler that
// paints its own theme with a dialog background of rows of growing blue, and the theme
// managers with their themed window procedures started for the time of a test, as the
// library starts them, and stopped after it.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gui/styling/themedprocs.h"
#include "gui/styling/thememgr.h"
#include "gui/styling/zyxthememgr.h"
#include "gui/vcl/graphics.h"
#include "gui/vcl/testfixture.h"
#include "gui/winobj/checkbox_size.h"
#include "platform/gdi.h"
#include "platform/testsupport/themerecorder.h"
#include "platform/winctl.h"

// A styler as the theme manager sees it: paints a dialog background as a vertical gradient
// from black to blue, one band of colour per row.
struct TFakeStyler {
  static inline bool OwnTheme = true, Paints = true;
  static inline std::vector<TRect> Backgrounds;
  static inline std::vector<bool> ParamsChanges;
  static bool IsZYXThemeEnabled() { return OwnTheme; }
  static bool DrawDialogBackground(void* DC, const TRect& R) {
    Backgrounds.push_back(R);
    if (!Paints) return false;
    for (int32_t y = R.Top; y < R.Bottom; ++y)
      plat::FillRectColor(DC, TRect{R.Left, y, R.Right, y + 1}, Blue(y - R.Top));
    return true;
  }
  // 0x00BBGGRR: a blue that grows with the row.
  static uint32_t Blue(int32_t Row) { return static_cast<uint32_t>(Row & 0xFF) << 16; }
  // The same as a pixel read back (0x00RRGGBB).
  static uint32_t BluePixel(int32_t Row) { return plat::SwapRedBlue(Blue(Row)); }
  static void ParamsChanged(bool Recreate) { ParamsChanges.push_back(Recreate); }
  static void Reset() {
    OwnTheme = true;
    Paints = true;
    Backgrounds.clear();
    ParamsChanges.clear();
  }
};

// The theme managers started over the recording theme and the fake styler while it lives;
// the styler calls and the theme services as they were afterwards.
class TStyledDialogs {
public:
  TStyledDialogs() {
    Themes.AskParent = true;
    InitThemeMgr();
    InstallThemedWndProcs();
    TFakeStyler::Reset();
    FSaved = ThemeStylerCalls;
    ThemeStylerCalls = {TFakeStyler::IsZYXThemeEnabled, TFakeStyler::DrawDialogBackground,
                        TFakeStyler::ParamsChanged};
    InitZYXThemeMgr();
  }
  ~TStyledDialogs() {
    DoneZYXThemeMgr();
    ThemeStylerCalls = FSaved;
    RemoveThemedWndProcs();
    DoneThemeMgr();
  }
  TStyledDialogs(const TStyledDialogs&) = delete;
  TStyledDialogs& operator=(const TStyledDialogs&) = delete;

  TThemeRecorder Themes;

private:
  plat::TThemesOverride FUse{Themes};
  TThemeStylerCalls FSaved{};
};

// A pixel read back behind a control of a dialog (At, in the dialog's client area) and, in the
// same row, the dialog's own background left of every control.
struct TBackgroundSpot {
  std::string Name;
  TPoint At;
  uint32_t Pixel, Beside;
};
// The spot at a point of Control's client area on Shot, the dialog's client area captured.
inline TBackgroundSpot SpotBehind(std::string Name, const TBitmap& Shot, plat::TWndHandle Dialog,
                                  plat::TWndHandle Control, TPoint At) {
  const TPoint p = plat::ClientToScreenOf(Control, At), o = plat::ClientToScreenOf(Dialog, {0, 0});
  const TPoint at{p.X - o.X, p.Y - o.Y};
  return {std::move(Name), at, Shot.Pixel(at.X, at.Y), Shot.Pixel(2, at.Y)};
}
// Each spot shows the dialog's background: the same as beside it, the styler's row colour.
inline void ExpectDialogBackground(const std::vector<TBackgroundSpot>& Spots) {
  for (const TBackgroundSpot& s : Spots) {
    SCOPED_TRACE(s.Name);
    EXPECT_EQ(s.Pixel, s.Beside);
    EXPECT_EQ(s.Pixel, TFakeStyler::BluePixel(s.At.Y));
  }
}

// What a check box or radio button shows of itself on the screen, read from its client area
// row by row against the row's background (the control's right end, beyond its caption):
// pixels far from it left of the caption (the box), pixels darker than it in the caption (the
// text), and a focus rectangle: a row where the background and its inverse alternate, as the system's
// dotted rectangle leaves them.
struct TChoiceLook {
  int32_t BoxPixels = 0, TextPixels = 0;
  bool FocusRect = false;
};
inline TChoiceLook LookAtChoice(plat::TWndHandle Control) {
  TChoiceLook look;
  const TRect r = plat::ClientRectOf(Control);
  TBitmap shot;
  if (!shot.SetSize(r.Width(), r.Height()) || !shot.CopyFromWindow(Control)) return look;
  auto brightness = [](uint32_t P) { return (P & 0xFF) + (P >> 8 & 0xFF) + (P >> 16 & 0xFF); };
  // Darker by more than antialiasing against a close background leaves.
  constexpr uint32_t Darker = 24;
  constexpr int32_t DotsOfAFocusRect = 8;
  const int32_t box = CheckBoxGlyphWidth();
  for (int32_t y = 0; y < r.Height(); ++y) {
    const uint32_t bg = shot.Pixel(r.Width() - 1, y), inverse = bg ^ 0xFFFFFF;
    int32_t dots = 0;
    for (int32_t x = 0; x < r.Width(); ++x) {
      const uint32_t p = shot.Pixel(x, y);
      if (p == inverse && x + 1 < r.Width() && shot.Pixel(x + 1, y) == bg)
        ++dots;
      else if (x < box &&
               (brightness(p) + Darker < brightness(bg) || brightness(bg) + Darker < brightness(p)))
        ++look.BoxPixels;
      else if (x >= box && brightness(p) + Darker < brightness(bg))
        ++look.TextPixels;
    }
    if (dots >= DotsOfAFocusRect) look.FocusRect = true;
  }
  return look;
}

// A step of the user's that brings the focus to a choice or changes it (Tab, Shift+Tab, an
// arrow, a click, Space), and the choice as the screen shows it afterwards.
struct TChoiceStep {
  std::string Name;
  std::function<void()> Do;
};
struct TChoiceSeen {
  std::string Step;
  bool Focused = false;
  TChoiceLook Look;
};
// The steps onto a choice that has the focus, each leaving it and coming back: Shift+Tab then
// Tab, Tab then Shift+Tab, the arrow Away then the arrow Back, Tab then a click on the
// caption, and Space; and Tab then Alt with the caption's letter where it has one.
inline std::vector<TChoiceStep> StepsOntoChoice(plat::TWndHandle Choice, uint32_t Away,
                                                uint32_t Back, uint32_t Letter = 0) {
  using namespace plat::test::key;
  using W = TWindowTest;
  const TPoint caption{CheckBoxGlyphWidth() + 8, plat::ClientRectOf(Choice).Height() / 2};
  std::vector<TChoiceStep> steps = {{"Tab",
                                     [] {
                                       W::Type({Shift, Tab});
                                       W::Type({Tab});
                                     }},
                                    {"Shift+Tab",
                                     [] {
                                       W::Type({Tab});
                                       W::Type({Shift, Tab});
                                     }},
                                    {"arrow",
                                     [=] {
                                       W::Type({Away});
                                       W::Type({Back});
                                     }},
                                    {"click",
                                     [=] {
                                       W::Type({Tab});
                                       plat::test::ClickWindow(Choice, caption);
                                       W::Settle();
                                     }},
                                    {"Space", [] { W::Type({Space}); }}};
  if (Letter)
    steps.push_back({"Alt+letter", [=] {
                       W::Type({Tab});
                       W::Type({Alt, Letter});
                     }});
  return steps;
}
// Runs the steps in order, looking at Choice after each.
inline std::vector<TChoiceSeen> WatchChoice(plat::TWndHandle Choice,
                                            const std::vector<TChoiceStep>& Steps) {
  std::vector<TChoiceSeen> seen;
  for (const TChoiceStep& s : Steps) {
    s.Do();
    seen.push_back({s.Name, plat::FocusWindow() == Choice, LookAtChoice(Choice)});
  }
  return seen;
}
// After every step the choice has the focus and shows its box, its caption and its focus
// rectangle.
inline void ExpectChoiceShown(const std::vector<TChoiceSeen>& Seen, size_t Steps) {
  EXPECT_EQ(Seen.size(), Steps);
  constexpr int32_t SomeText = 10, SomeBox = 4;
  for (const TChoiceSeen& s : Seen) {
    SCOPED_TRACE(s.Step);
    EXPECT_TRUE(s.Focused);
    EXPECT_GE(s.Look.BoxPixels, SomeBox);
    EXPECT_GE(s.Look.TextPixels, SomeText);
    EXPECT_TRUE(s.Look.FocusRect);
  }
}
