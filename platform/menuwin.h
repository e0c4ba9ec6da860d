// What the stylers need of the window system: menu bars and popup menu windows (item at a
// point, borders, regions, window procedures put in front), visual themes, redrawing, and
// the system-wide menu-animation setting behind a replaceable interface (tests use a
// file-backed stand-in and never touch the user's setting). The native build has no
// windows: queries fail or answer empty, and the menu animation is a stand-in that is off.
#pragma once
#include <cstdint>
#include <string>

#include "platform/export.h"
#include "platform/gdicalls.h"
#include "platform/rect.h"
#include "platform/winctl.h"
#include "platform/wndsys.h"

namespace plat {

using TMenuHandle = void*;
using TWndProcPtr = intptr_t(TBX_STDCALL*)(TWndHandle, uint32_t, uintptr_t, intptr_t);

// The class of the system's popup menu windows.
inline constexpr char16_t PopupMenuClassName[] = u"#32768";
// The system colours of grey text.
constexpr int32_t ColorGrayText = 17;

// Whether visual themes are active for this process (a test may replace the answer).
class IVisualThemes {
public:
  virtual ~IVisualThemes() = default;
  virtual bool Active() = 0;
};
IVisualThemes& VisualThemes();
using TVisualThemesOverride = TCallsOverride<IVisualThemes>;
inline bool VisualThemesActive() { return VisualThemes().Active(); }

TMenuHandle MenuOfWindow(TWndHandle Wnd);
// The position of the menu item of Menu at the screen point; -1 when none lies there.
int32_t MenuItemAtPoint(TWndHandle Wnd, TMenuHandle Menu, TPoint ScreenPoint);
// The width and height of the window's border (the window information record).
bool WindowBorders(TWndHandle Wnd, int32_t& Cx, int32_t& Cy);
// The client rectangle, at 0, 0; empty when there is no window.
TRect ClientRectOfWindow(TWndHandle Wnd);
// A context of the whole window, frame included; released with ReleaseWholeWindowDC.
TGdiDC WholeWindowDC(TWndHandle Wnd);
void ReleaseWholeWindowDC(TWndHandle Wnd, TGdiDC DC);
// The next window below in Z order; none at the bottom.
TWndHandle NextWindowBelow(TWndHandle Wnd);
// The class name, read into a buffer of 256 characters.
std::u16string ClassNameOfWindow(TWndHandle Wnd);
// Moves and sizes the window, repainting it.
void MoveWindowTo(TWndHandle Wnd, int32_t X, int32_t Y, int32_t Width, int32_t Height);
// The bounding box of the window's region; false when it has none.
bool WindowRegionBox(TWndHandle Wnd, TRect& Box);
// Sets the window's region to the rectangle (window coordinates), or removes it for none.
void SetWindowRegionRect(TWndHandle Wnd, const TRect* R);
TWndProcPtr WindowProcOf(TWndHandle Wnd);
void SetWindowProcOf(TWndHandle Wnd, TWndProcPtr Proc);
intptr_t WindowUserData(TWndHandle Wnd);
void SetWindowUserData(TWndHandle Wnd, intptr_t Value);
intptr_t CallWindowProcOf(intptr_t Proc, TWndHandle Wnd, uint32_t Msg, uintptr_t WParam,
                          intptr_t LParam);
// Invalidates, erases and repaints the window with its frame and children now.
void RedrawWholeWindow(TWndHandle Wnd);
// The system's hourglass cursor while an object of this class lives.
class TWaitCursor {
public:
  TWaitCursor();
  ~TWaitCursor();
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;

private:
  [[maybe_unused]] void* FOld = nullptr; // the cursor to put back (Windows)
};

// The system-wide menu animation (SPI_GETMENUANIMATION / SPI_SETMENUANIMATION, the change
// broadcast).
class IMenuAnimation {
public:
  virtual ~IMenuAnimation() = default;
  virtual bool Get(bool& On) = 0;
  virtual bool Set(bool On) = 0;
};
IMenuAnimation& MenuAnimation();
using TMenuAnimationOverride = TCallsOverride<IMenuAnimation>;

} // namespace plat
