/*
 * Draws themed controls through uxtheme.dll, which is loaded at run time so that the program still
 * starts where the library or one of its entries is absent. TUxTheme holds the entries, and
 * TWinThemes checks each one before calling it. The drawing methods turn an element into a class
 * list, part and state, get the class's handle from a cache, and do nothing when there is none.
 * UpdateThemes has to run after a change of style, because it drops the cached handles and asks
 * again whether themes are active.
 */
#include <windows.h>

#include <map>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/themecalls.h"
#include "platform/win32/handles_win32.h"

namespace plat {

namespace {

// The theme library's entries, resolved once; each may be missing (before XP, or a
// library of an older system).
struct TUxTheme {
  using TBoolVoid = BOOL(WINAPI*)();
  using TGetProps = DWORD(WINAPI*)();
  using TSetProps = void(WINAPI*)(DWORD);
  using TEnableTexture = HRESULT(WINAPI*)(HWND, DWORD);
  using TSetTheme = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
  using TParentBg = HRESULT(WINAPI*)(HWND, HDC, const RECT*);
  using TOpen = HANDLE(WINAPI*)(HWND, LPCWSTR);
  using TClose = HRESULT(WINAPI*)(HANDLE);
  using TDrawBg = HRESULT(WINAPI*)(HANDLE, HDC, int, int, const RECT*, const RECT*);
  using TDrawText = HRESULT(WINAPI*)(HANDLE, HDC, int, int, LPCWSTR, int, DWORD, DWORD,
                                     const RECT*);
  using TContent = HRESULT(WINAPI*)(HANDLE, HDC, int, int, const RECT*, RECT*);
  using TPartlyTransparent = BOOL(WINAPI*)(HANDLE, int, int);
  // Each pointer stays null when the library or the entry is missing, so a caller has to test it
  // first.
  TBoolVoid IsThemeActive = nullptr, IsAppThemed = nullptr;
  TGetProps GetThemeAppProperties = nullptr;
  TSetProps SetThemeAppProperties = nullptr;
  TEnableTexture EnableThemeDialogTexture = nullptr;
  TSetTheme SetWindowTheme = nullptr;
  TParentBg DrawThemeParentBackground = nullptr;
  TOpen OpenThemeData = nullptr;
  TClose CloseThemeData = nullptr;
  TDrawBg DrawThemeBackground = nullptr;
  TDrawText DrawThemeText = nullptr;
  TContent GetThemeBackgroundContentRect = nullptr;
  TPartlyTransparent IsThemeBackgroundPartiallyTransparent = nullptr;

  TUxTheme() {
    // The library is not freed again: the pointers taken from it are used until the process ends.
    HMODULE m = LoadLibraryW(L"uxtheme.dll");
    if (!m) return;
    // Casts the address to the type of the slot it fills, so the slot's declared signature must
    // match the system's function exactly; the compiler cannot check it.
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
    get(OpenThemeData, "OpenThemeData");
    get(CloseThemeData, "CloseThemeData");
    get(DrawThemeBackground, "DrawThemeBackground");
    get(DrawThemeText, "DrawThemeText");
    get(GetThemeBackgroundContentRect, "GetThemeBackgroundContentRect");
    get(IsThemeBackgroundPartiallyTransparent, "IsThemeBackgroundPartiallyTransparent");
  }
};

const TUxTheme& UxTheme() {
  static const TUxTheme ux;
  return ux;
}

// Reinterprets instead of copying, so a null rectangle stays null, which the theme calls take as
// no clipping or the whole area.
const RECT* R(const TRect* Rect) {
  static_assert(sizeof(TRect) == sizeof(RECT));
  return reinterpret_cast<const RECT*>(Rect);
}

class TWinThemes final : public IThemes {
public:
  TWinThemes() { UpdateThemes(); }
  bool ThemesAvailable() override { return FAvailable; }
  bool ThemesEnabled() override {
    const TUxTheme& ux = UxTheme();
    // The unqualified GetThemeAppProperties is the method below, which gives 0 when the entry is
    // missing; themes then count as not enabled.
    return FAvailable && ux.IsAppThemed && ux.IsAppThemed() &&
           (GetThemeAppProperties() & StapAllowControls) != 0;
  }
  void UpdateThemes() override {
    const TUxTheme& ux = UxTheme();
    // Handles of the old style are no good after a change.
    CloseThemes();
    // Set after the cache is emptied; while it is false, Theme hands out no handles and the
    // element drawing calls do nothing.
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
           SUCCEEDED(ux.DrawThemeParentBackground(H(Wnd), static_cast<HDC>(DC), R(Rect)));
  }

  void DrawElement(TGdiDC DC, TThemedElement E, const TRect& Rect, const TRect* Clip) override {
    const TUxTheme& ux = UxTheme();
    TThemeElementPart p = ThemeElementPart(E);
    // Theme gives null without an active style or for an element with no class list, and then
    // nothing is drawn; a plain look is up to the caller.
    if (HANDLE t = Theme(p.ClassList); t && ux.DrawThemeBackground)
      ux.DrawThemeBackground(t, static_cast<HDC>(DC), p.Part, p.State, R(&Rect), R(Clip));
  }
  void DrawElementText(TGdiDC DC, TThemedElement E, const std::u16string& Text,
                       const TRect& Rect, uint32_t Flags) override {
    const TUxTheme& ux = UxTheme();
    TThemeElementPart p = ThemeElementPart(E);
    if (HANDLE t = Theme(p.ClassList); t && ux.DrawThemeText)
      ux.DrawThemeText(t, static_cast<HDC>(DC), p.Part, p.State,
                       reinterpret_cast<LPCWSTR>(Text.c_str()), static_cast<int>(Text.size()),
                       Flags, 0, R(&Rect));
  }
  TRect ContentRect(TGdiDC DC, TThemedElement E, const TRect& Rect) override {
    const TUxTheme& ux = UxTheme();
    TThemeElementPart p = ThemeElementPart(E);
    RECT out;
    if (HANDLE t = Theme(p.ClassList); t && ux.GetThemeBackgroundContentRect &&
        SUCCEEDED(ux.GetThemeBackgroundContentRect(t, static_cast<HDC>(DC), p.Part, p.State,
                                                   R(&Rect), &out)))
      return TRect{out.left, out.top, out.right, out.bottom};
    // Without a theme the whole rectangle counts as content, so a caller can use the result either
    // way.
    return Rect;
  }
  void PaintBorder(TWndHandle Wnd, bool EraseLRCorner) override {
    // Only a client edge is themed: the edit box's frame in its outer two pixels.
    constexpr int EpEditText = 1, EtsNormal = 1, Edge = 2;
    HWND h = H(Wnd);
    if (!(GetWindowLongPtrW(h, GWL_EXSTYLE) & WS_EX_CLIENTEDGE)) return;
    HANDLE t = Theme(u"EDIT");
    if (!t) return;
    RECT r;
    GetWindowRect(h, &r);
    // A window DC has its origin at the window's own corner, not the screen's: a window at
    // (100,50)-(300,150) becomes (0,0)-(200,100).
    OffsetRect(&r, -r.left, -r.top);
    HDC dc = GetWindowDC(h);
    if (!dc) return;
    if (EraseLRCorner) {
      LONG_PTR style = GetWindowLongPtrW(h, GWL_STYLE);
      // The square between two scroll bars belongs to neither, so it is filled here. With a 200 by
      // 100 window and bars 17 wide, inner is (2,2)-(198,98) and the corner (181,81)-(198,98).
      if ((style & WS_HSCROLL) && (style & WS_VSCROLL)) {
        RECT inner = r;
        InflateRect(&inner, -Edge, -Edge);
        RECT corner{inner.right - GetSystemMetrics(SM_CXVSCROLL),
                    inner.bottom - GetSystemMetrics(SM_CYHSCROLL), inner.right, inner.bottom};
        FillRect(dc, &corner, GetSysColorBrush(COLOR_BTNFACE));
      }
    }
    // Cuts the inside out of the clip region, so the background drawn next reaches only the
    // two-pixel frame and leaves client area and scroll bars alone. The corner has to be filled
    // before this, as it lies inside the excluded part.
    ExcludeClipRect(dc, r.left + Edge, r.top + Edge, r.right - Edge, r.bottom - Edge);
    if (const TUxTheme& ux = UxTheme(); ux.DrawThemeBackground)
      ux.DrawThemeBackground(t, dc, EpEditText, EtsNormal, &r, nullptr);
    ReleaseDC(h, dc);
  }
  void DrawParentBackground(TWndHandle Wnd, TGdiDC DC, TThemedElement E, bool OnlyIfTransparent,
                            const TRect* Rect) override {
    // An opaque element covers its parent, so drawing the parent would be wasted. teNone has no
    // part to ask about and always gets the parent's background.
    if (OnlyIfTransparent && E != TThemedElement::teNone) {
      const TUxTheme& ux = UxTheme();
      TThemeElementPart p = ThemeElementPart(E);
      HANDLE t = Theme(p.ClassList);
      if (!t || !ux.IsThemeBackgroundPartiallyTransparent ||
          !ux.IsThemeBackgroundPartiallyTransparent(t, p.Part, p.State))
        return;
    }
    DrawThemeParentBackground(Wnd, DC, Rect);
  }

private:
  // The style's data of a class, opened once per style.
  HANDLE Theme(const char16_t* ClassList) {
    // Finds the handle for a class list or opens it. A failed open is stored as null too, so it is
    // not tried again on each paint; UpdateThemes clears it. The handles belong to the cache, and
    // callers must not close them.
    const TUxTheme& ux = UxTheme();
    if (!ClassList || !FAvailable || !ux.OpenThemeData) return nullptr;
    auto it = FThemes.find(std::u16string_view(ClassList));
    if (it != FThemes.end()) return it->second;
    HANDLE t = ux.OpenThemeData(nullptr, reinterpret_cast<LPCWSTR>(ClassList));
    FThemes.emplace(ClassList, t);
    return t;
  }
  void CloseThemes() {
    const TUxTheme& ux = UxTheme();
    // Failed opens are in the map as null and have nothing to close.
    for (auto& [name, t] : FThemes)
      if (t && ux.CloseThemeData) ux.CloseThemeData(t);
    FThemes.clear();
  }
  bool FAvailable = false;
  // Looked up by view: no string is made on every paint.
  std::map<std::u16string, HANDLE, std::less<>> FThemes;
};

} // namespace

IThemes& Themes() {
  // Built on the first call, which also loads the theme library and reads whether themes are
  // active.
  static TWinThemes system;
  return CallsInUse<IThemes>(system);
}

} // namespace plat
