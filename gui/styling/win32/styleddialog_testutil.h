// Test support for styled dialogs on the screen: the visual styles on (the recording theme,
// whose parent backgrounds the parents paint as the system has them painted), a styler that
// paints its own theme with a dialog background of rows of growing blue, and the theme
// managers with their themed window procedures started for the time of a test, as the
// library starts them, and stopped after it.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gui/styling/themedprocs.h"
#include "gui/styling/thememgr.h"
#include "gui/styling/zyxthememgr.h"
#include "gui/vcl/graphics.h"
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
