// The visual-style services of the system (the theme library, from Windows XP on) as one
// replaceable interface: the theme manager asks them whether styles are in use, sets the
// application's theme properties and paints parent backgrounds through them, so that tests
// can record the calls and set the state (TThemesOverride). The library is loaded on first
// use; without it (and in the native build) styles are unavailable and nothing is drawn.
#pragma once
#include <cstdint>
#include <string>

#include "platform/gdicalls.h"
#include "platform/rect.h"
#include "platform/themeelements.h"
#include "platform/wndsys.h"

namespace plat {

// Bits of the application's theme properties (STAP_ALLOW_*).
constexpr uint32_t StapAllowNonClient = 1, StapAllowControls = 2, StapAllowWebContent = 4;
// Flags of EnableThemeDialogTexture; 6 is ETDT_ENABLETAB.
constexpr uint32_t EtdtEnableTab = 6;

class IThemes {
public:
  virtual ~IThemes() = default;
  // The theme library is there and a visual style is active.
  virtual bool ThemesAvailable() = 0;
  // Available, the application is themed and its controls may be.
  virtual bool ThemesEnabled() = 0;
  // Reads the state again after the system's theme changed.
  virtual void UpdateThemes() {}
  virtual uint32_t GetThemeAppProperties() = 0;
  virtual void SetThemeAppProperties(uint32_t Flags) = 0;
  virtual bool EnableThemeDialogTexture(TWndHandle Wnd, uint32_t Flags) = 0;
  // SubAppName and IdList may be null.
  virtual bool SetWindowTheme(TWndHandle Wnd, const char16_t* SubAppName,
                              const char16_t* IdList) = 0;
  // Paints the parent's background under the window into DC; Rect null: all of it.
  virtual bool DrawThemeParentBackground(TWndHandle Wnd, TGdiDC DC, const TRect* Rect) = 0;

  // Painting of the themed controls; without styles (and natively) nothing is drawn.
  // The element's background over R, clipped to Clip when given.
  virtual void DrawElement(TGdiDC DC, TThemedElement E, const TRect& R,
                           const TRect* Clip = nullptr) {}
  // Text in the element's style in R with the DrawText flags (DT_*).
  virtual void DrawElementText(TGdiDC DC, TThemedElement E, const std::u16string& Text,
                               const TRect& R, uint32_t Flags) {}
  // The part of R inside the element's frame, where its content goes; R itself without
  // styles.
  virtual TRect ContentRect(TGdiDC DC, TThemedElement E, const TRect& R) { return R; }
  // The themed border of a window with a client edge, in its non-client area;
  // EraseLRCorner fills the corner between two scroll bars.
  virtual void PaintBorder(TWndHandle Wnd, bool EraseLRCorner) {}
  // The parent's background under Wnd into DC over R (null: all of it). With an element
  // and OnlyIfTransparent, only when the element is partly transparent.
  virtual void DrawParentBackground(TWndHandle Wnd, TGdiDC DC, TThemedElement E,
                                    bool OnlyIfTransparent, const TRect* R) {}
};

IThemes& Themes();
using TThemesOverride = TCallsOverride<IThemes>;

} // namespace plat
