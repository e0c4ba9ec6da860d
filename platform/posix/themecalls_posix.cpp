/*
 * Answers every theme query with no or zero and ignores the settings. Themes() passes one
 * stateless object through CallsInUse and returns what comes back, so callers cannot count on
 * holding a TNoThemes.
 */
#include "platform/themecalls.h"

namespace plat {

namespace {
// No window system, so no visual styles.
class TNoThemes final : public IThemes {
public:
  bool ThemesAvailable() override { return false; }
  bool ThemesEnabled() override { return false; }
  uint32_t GetThemeAppProperties() override { return 0; }
  void SetThemeAppProperties(uint32_t) override {}
  bool EnableThemeDialogTexture(TWndHandle, uint32_t) override { return false; }
  bool SetWindowTheme(TWndHandle, const char16_t*, const char16_t*) override { return false; }
  bool DrawThemeParentBackground(TWndHandle, TGdiDC, const TRect*) override { return false; }
};
} // namespace

IThemes& Themes() {
  static TNoThemes none;
  return CallsInUse<IThemes>(none);
}

} // namespace plat
