/*
 * Gives menu code its access to windows: system animation and theme settings, geometry, regions,
 * window procedures, user data and painting. Most functions turn a portable handle into the native
 * one and make a single system call. The two settings objects are made on first use and live until
 * the process ends. Device contexts and replaced window procedures must be given back by the
 * caller.
 */
#include <windows.h>

#include "platform/menuwin.h"
#include "platform/win32/handles_win32.h"

namespace plat {

namespace {

class TWinMenuAnimation final : public IMenuAnimation {
public:
  bool Get(bool& On) override {
    BOOL v = FALSE;
    // On failure On keeps the caller's value.
    if (!::SystemParametersInfoW(SPI_GETMENUANIMATION, 0, &v, 0)) return false;
    On = v != FALSE;
    return true;
  }
  // This setting takes the flag itself in the pointer argument, not the address of one. Other
  // programs are told of the change, but it is not written to the user's profile.
  bool Set(bool On) override {
    return ::SystemParametersInfoW(SPI_SETMENUANIMATION, 0,
                                   reinterpret_cast<void*>(static_cast<uintptr_t>(On)),
                                   SPIF_SENDCHANGE) != FALSE;
  }
};

} // namespace

IMenuAnimation& SystemMenuAnimation() {
  static TWinMenuAnimation a;
  return a;
}

namespace {

class TWinVisualThemes final : public IVisualThemes {
public:
  bool Active() override {
    // The theme library may be absent (older systems): no themes then.
    using TQuery = BOOL(WINAPI*)();
    // Loaded once and not freed, so the function pointers cached below stay valid.
    static HMODULE lib = ::LoadLibraryW(L"uxtheme.dll");
    if (!lib) return false;
    static auto active = reinterpret_cast<TQuery>(
        reinterpret_cast<void*>(::GetProcAddress(lib, "IsThemeActive")));
    static auto themed = reinterpret_cast<TQuery>(
        reinterpret_cast<void*>(::GetProcAddress(lib, "IsAppThemed")));
    // Both must hold: the first asks whether the system has a theme on, the second whether this
    // application uses it.
    return active && themed && active() && themed();
  }
};

} // namespace

IVisualThemes& SystemVisualThemes() {
  static TWinVisualThemes t;
  return t;
}

TMenuHandle MenuOfWindow(TWndHandle Wnd) { return ::GetMenu(H(Wnd)); }

// The point is in screen coordinates; -1 means no item there, as well as no menu.
int32_t MenuItemAtPoint(TWndHandle Wnd, TMenuHandle Menu, TPoint ScreenPoint) {
  if (!Menu) return -1;
  return ::MenuItemFromPoint(H(Wnd), static_cast<HMENU>(Menu), POINT{ScreenPoint.X, ScreenPoint.Y});
}

bool WindowBorders(TWndHandle Wnd, int32_t& Cx, int32_t& Cy) {
  WINDOWINFO wi{};
  wi.cbSize = sizeof(wi);
  // Cleared first, so that a failure leaves zero borders rather than old values.
  Cx = Cy = 0;
  if (!::GetWindowInfo(H(Wnd), &wi)) return false;
  Cx = static_cast<int32_t>(wi.cxWindowBorders);
  Cy = static_cast<int32_t>(wi.cyWindowBorders);
  return true;
}

TRect ClientRectOfWindow(TWndHandle Wnd) {
  RECT r{};
  if (!::GetClientRect(H(Wnd), &r)) return {};
  return {r.left, r.top, r.right, r.bottom};
}

// The context covers the frame and title too; it must be released with the same window.
TGdiDC WholeWindowDC(TWndHandle Wnd) { return ::GetWindowDC(H(Wnd)); }
void ReleaseWholeWindowDC(TWndHandle Wnd, TGdiDC DC) {
  if (DC) ::ReleaseDC(H(Wnd), static_cast<HDC>(DC));
}

TWndHandle NextWindowBelow(TWndHandle Wnd) { return ::GetWindow(H(Wnd), GW_HWNDNEXT); }

std::u16string ClassNameOfWindow(TWndHandle Wnd) {
  wchar_t buf[256];
  int n = ::GetClassNameW(H(Wnd), buf, 256);
  return std::u16string(reinterpret_cast<const char16_t*>(buf), n > 0 ? static_cast<size_t>(n) : 0);
}

void MoveWindowTo(TWndHandle Wnd, int32_t X, int32_t Y, int32_t Width, int32_t Height) {
  ::MoveWindow(H(Wnd), X, Y, Width, Height, TRUE);
}

// False also means the window has no region set, in which case Box stays empty. The box is
// relative to the window's upper left corner, not the screen's.
bool WindowRegionBox(TWndHandle Wnd, TRect& Box) {
  Box = {};
  // The system copies the window's region into one that exists already, so an empty one is made
  // first; the copy is ours to delete.
  HRGN rgn = ::CreateRectRgn(0, 0, 0, 0);
  bool ok = ::GetWindowRgn(H(Wnd), rgn) != ERROR;
  RECT r{};
  if (ok) ok = ::GetRgnBox(rgn, &r) != ERROR;
  ::DeleteObject(rgn);
  if (ok) Box = {r.left, r.top, r.right, r.bottom};
  return ok;
}

void SetWindowRegionRect(TWndHandle Wnd, const TRect* R) {
  // The window owns the region once it is set.
  HRGN rgn = R ? ::CreateRectRgn(R->Left, R->Top, R->Right, R->Bottom) : nullptr;
  ::SetWindowRgn(H(Wnd), rgn, TRUE);
}

// The value may be a special handle instead of a code address, so call it through
// CallWindowProcOf, not directly.
TWndProcPtr WindowProcOf(TWndHandle Wnd) {
  return reinterpret_cast<TWndProcPtr>(::GetWindowLongPtrW(H(Wnd), GWLP_WNDPROC));
}

void SetWindowProcOf(TWndHandle Wnd, TWndProcPtr Proc) {
  ::SetWindowLongPtrW(H(Wnd), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Proc));
}

intptr_t WindowUserData(TWndHandle Wnd) { return ::GetWindowLongPtrW(H(Wnd), GWLP_USERDATA); }
void SetWindowUserData(TWndHandle Wnd, intptr_t Value) {
  ::SetWindowLongPtrW(H(Wnd), GWLP_USERDATA, Value);
}

// With no earlier procedure the message gets the system's default handling.
intptr_t CallWindowProcOf(intptr_t Proc, TWndHandle Wnd, uint32_t Msg, uintptr_t WParam,
                          intptr_t LParam) {
  if (!Proc) return ::DefWindowProcW(H(Wnd), Msg, WParam, LParam);
  return ::CallWindowProcW(reinterpret_cast<WNDPROC>(Proc), H(Wnd), Msg, WParam, LParam);
}

// Frame and child windows are included, and painting is done before the call returns.
void RedrawWholeWindow(TWndHandle Wnd) {
  ::RedrawWindow(H(Wnd), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// The system's wait cursor is shared and must not be destroyed; the former cursor is kept for the
// destructor to put back.
TWaitCursor::TWaitCursor() : FOld(::SetCursor(::LoadCursorW(nullptr, IDC_WAIT))) {}
TWaitCursor::~TWaitCursor() { ::SetCursor(static_cast<HCURSOR>(FOld)); }

} // namespace plat
