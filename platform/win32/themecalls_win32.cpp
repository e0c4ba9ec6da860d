#include <windows.h>

#include <type_traits>

#include "platform/themecalls.h"

namespace plat {

namespace {

HWND H(TWndHandle Wnd) { return static_cast<HWND>(Wnd); }

// The theme library's entries, resolved once; each may be missing (before XP, or a
// library of an older system).
struct TUxTheme {
  using TBoolVoid = BOOL(WINAPI*)();
  using TGetProps = DWORD(WINAPI*)();
  using TSetProps = void(WINAPI*)(DWORD);
  using TEnableTexture = HRESULT(WINAPI*)(HWND, DWORD);
  using TSetTheme = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
  using TParentBg = HRESULT(WINAPI*)(HWND, HDC, const RECT*);
  TBoolVoid IsThemeActive = nullptr, IsAppThemed = nullptr;
  TGetProps GetThemeAppProperties = nullptr;
  TSetProps SetThemeAppProperties = nullptr;
  TEnableTexture EnableThemeDialogTexture = nullptr;
  TSetTheme SetWindowTheme = nullptr;
  TParentBg DrawThemeParentBackground = nullptr;

  TUxTheme() {
    HMODULE m = LoadLibraryW(L"uxtheme.dll");
    if (!m) return;
    auto get = [m](auto& Slot, const char* Name) {
      Slot = reinterpret_cast<std::remove_reference_t<decltype(Slot)>>(
          reinterpret_cast<void*>(GetProcAddress(m, Name)));
    };
    get(IsThemeActive, "IsThemeActive");
    get(IsAppThemed, "IsAppThemed");
    get(GetThemeAppProperties, "GetThemeAppProperties");
    get(SetThemeAppProperties, "SetThemeAppProperties");
    get(EnableThemeDialogTexture, "EnableThemeDialogTexture");
    get(SetWindowTheme, "SetWindowTheme");
    get(DrawThemeParentBackground, "DrawThemeParentBackground");
  }
};

const TUxTheme& UxTheme() {
  static const TUxTheme ux;
  return ux;
}

class TWinThemes final : public IThemes {
public:
  TWinThemes() { UpdateThemes(); }
  bool ThemesAvailable() override { return FAvailable; }
  bool ThemesEnabled() override {
    const TUxTheme& ux = UxTheme();
    return FAvailable && ux.IsAppThemed && ux.IsAppThemed() &&
           (GetThemeAppProperties() & StapAllowControls) != 0;
  }
  void UpdateThemes() override {
    const TUxTheme& ux = UxTheme();
    FAvailable = ux.IsThemeActive && ux.IsThemeActive();
  }
  uint32_t GetThemeAppProperties() override {
    const TUxTheme& ux = UxTheme();
    return ux.GetThemeAppProperties ? ux.GetThemeAppProperties() : 0;
  }
  void SetThemeAppProperties(uint32_t Flags) override {
    if (const TUxTheme& ux = UxTheme(); ux.SetThemeAppProperties) ux.SetThemeAppProperties(Flags);
  }
  bool EnableThemeDialogTexture(TWndHandle Wnd, uint32_t Flags) override {
    const TUxTheme& ux = UxTheme();
    return ux.EnableThemeDialogTexture && SUCCEEDED(ux.EnableThemeDialogTexture(H(Wnd), Flags));
  }
  bool SetWindowTheme(TWndHandle Wnd, const char16_t* SubAppName,
                      const char16_t* IdList) override {
    const TUxTheme& ux = UxTheme();
    return ux.SetWindowTheme &&
           SUCCEEDED(ux.SetWindowTheme(H(Wnd), reinterpret_cast<LPCWSTR>(SubAppName),
                                       reinterpret_cast<LPCWSTR>(IdList)));
  }
  bool DrawThemeParentBackground(TWndHandle Wnd, TGdiDC DC, const TRect* Rect) override {
    const TUxTheme& ux = UxTheme();
    static_assert(sizeof(TRect) == sizeof(RECT));
    return ux.DrawThemeParentBackground &&
           SUCCEEDED(ux.DrawThemeParentBackground(H(Wnd), static_cast<HDC>(DC),
                                                  reinterpret_cast<const RECT*>(Rect)));
  }

private:
  bool FAvailable = false;
};

} // namespace

IThemes& Themes() {
  static TWinThemes system;
  return CallsInUse<IThemes>(system);
}

} // namespace plat
