// Test support for code that uses the visual-style services: a replacement whose state the
// test sets (styles available and enabled, the application properties) and which records
// the calls and paints the parent background in a colour of the test's choice. Install
// with plat::TThemesOverride.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/gdi.h"
#include "platform/themecalls.h"

class TThemeRecorder : public plat::IThemes {
public:
  bool Available = true, Enabled = true;
  uint32_t Props = plat::StapAllowNonClient | plat::StapAllowControls | plat::StapAllowWebContent;
  std::vector<uint32_t> SetProps;
  std::vector<std::pair<plat::TWndHandle, uint32_t>> Textures;
  struct TSetTheme {
    plat::TWndHandle Wnd;
    std::u16string SubAppName, IdList;
  };
  std::vector<TSetTheme> SetThemes;
  std::vector<plat::TWndHandle> ParentBackgrounds;
  // The colour DrawThemeParentBackground fills the DC's clip box with (none: 0xFFFFFFFF).
  uint32_t ParentColor = 0xFFFFFFFF;

  bool ThemesAvailable() override { return Available; }
  bool ThemesEnabled() override { return Available && Enabled; }
  uint32_t GetThemeAppProperties() override { return Props; }
  void SetThemeAppProperties(uint32_t Flags) override {
    SetProps.push_back(Flags);
    Props = Flags;
  }
  bool EnableThemeDialogTexture(plat::TWndHandle Wnd, uint32_t Flags) override {
    Textures.emplace_back(Wnd, Flags);
    return true;
  }
  bool SetWindowTheme(plat::TWndHandle Wnd, const char16_t* SubAppName,
                      const char16_t* IdList) override {
    SetThemes.push_back({Wnd, SubAppName ? SubAppName : u"", IdList ? IdList : u""});
    return true;
  }
  bool DrawThemeParentBackground(plat::TWndHandle Wnd, plat::TGdiDC DC, const TRect*) override {
    ParentBackgrounds.push_back(Wnd);
    if (ParentColor != 0xFFFFFFFF) plat::FillRectColor(DC, TRect{-10000, -10000, 10000, 10000}, ParentColor);
    return true;
  }
};
