/*
 * Answers every window, menu and theme request with a fixed "nothing there" result and ignores
 * requests to change a window. The one thing that keeps state is the menu animation setting, which
 * lives in a single object for the whole process.
 */
#include "platform/menuwin.h"

namespace plat {

// No window system: no windows, no menus, no themes.
IVisualThemes& SystemVisualThemes() {
  struct TNone final : IVisualThemes {
    bool Active() override { return false; }
  };
  static TNone none;
  return none;
}
TMenuHandle MenuOfWindow(TWndHandle) { return nullptr; }
int32_t MenuItemAtPoint(TWndHandle, TMenuHandle, TPoint) { return -1; }
// The sizes are zeroed even though the call fails, so a caller that ignores the result still
// computes with defined numbers.
bool WindowBorders(TWndHandle, int32_t& Cx, int32_t& Cy) {
  Cx = Cy = 0;
  return false;
}
TRect ClientRectOfWindow(TWndHandle) { return {}; }
TGdiDC WholeWindowDC(TWndHandle) { return nullptr; }
void ReleaseWholeWindowDC(TWndHandle, TGdiDC) {}
TWndHandle NextWindowBelow(TWndHandle) { return nullptr; }
std::u16string ClassNameOfWindow(TWndHandle) { return {}; }
void MoveWindowTo(TWndHandle, int32_t, int32_t, int32_t, int32_t) {}
// Clears the box on failure for the same reason as WindowBorders.
bool WindowRegionBox(TWndHandle, TRect& Box) {
  Box = {};
  return false;
}
void SetWindowRegionRect(TWndHandle, const TRect*) {}
TWndProcPtr WindowProcOf(TWndHandle) { return nullptr; }
void SetWindowProcOf(TWndHandle, TWndProcPtr) {}
intptr_t WindowUserData(TWndHandle) { return 0; }
void SetWindowUserData(TWndHandle, intptr_t) {}
intptr_t CallWindowProcOf(intptr_t, TWndHandle, uint32_t, uintptr_t, intptr_t) { return 0; }
void RedrawWholeWindow(TWndHandle) {}
TWaitCursor::TWaitCursor() = default;
TWaitCursor::~TWaitCursor() = default;

namespace {

// The setting of a system without menus: off, and it stays as set.
class TStandInMenuAnimation final : public IMenuAnimation {
public:
  bool Get(bool& On) override {
    On = FOn;
    return true;
  }
  bool Set(bool On) override {
    FOn = On;
    return true;
  }

private:
  bool FOn = false;
};

} // namespace

// The static object carries a value from Set to later Get calls, whoever asks.
IMenuAnimation& SystemMenuAnimation() {
  static TStandInMenuAnimation a;
  return a;
}

} // namespace plat
