/*
 * Shows a top-level window with a menu bar built from the given items and tells where each item
 * lies, measured from the window's top-left corner.
 */
#include <windows.h>

#include "platform/testsupport/menubar.h"

namespace plat::test {

TMenuBarWindow::TMenuBarWindow(const std::vector<std::u16string>& Items) {
  HMENU bar = ::CreateMenu();
  UINT id = 100;
  for (const std::u16string& t : Items)
    ::AppendMenuW(bar, MF_STRING, id++, reinterpret_cast<const wchar_t*>(t.c_str()));
  HWND w = ::CreateWindowExW(0, L"STATIC", L"menu bar", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                             400, 200, nullptr, bar, ::GetModuleHandleW(nullptr), nullptr);
  // A menu belongs to the window only once that exists, so here it must be destroyed separately.
  if (!w) {
    ::DestroyMenu(bar);
    return;
  }
  ::DrawMenuBar(w);
  ::UpdateWindow(w);
  FWnd = w;
}

TMenuBarWindow::~TMenuBarWindow() {
  if (FWnd) ::DestroyWindow(static_cast<HWND>(FWnd)); // the menu goes with it
}

TRect TMenuBarWindow::ItemRectInWindow(int Index) const {
  RECT item{}, win{};
  HWND w = static_cast<HWND>(FWnd);
  if (!::GetMenuItemRect(w, ::GetMenu(w), static_cast<UINT>(Index), &item) ||
      !::GetWindowRect(w, &win))
    return {};
  // Both rectangles are in screen coordinates: item.left 48 with win.left 40 gives 8.
  return {item.left - win.left, item.top - win.top, item.right - win.left, item.bottom - win.top};
}

} // namespace plat::test
