#include <windows.h>

#include "platform/testsupport/popupdriver.h"

namespace plat::test {

namespace {

constexpr UINT TickMs = 50;
// How long the driver waits for a menu, and how long a menu may stay open after the test
// acted: 100 ticks, five seconds.
constexpr int TicksBeforeEnd = 100;

} // namespace

struct TPopupMenuDriver::TState {
  std::function<int32_t(const std::vector<TShownMenuItem>&)> Act;
  UINT_PTR Timer = 0;
  bool Acted = false;
  int Ticks = 0; // since the driver started, or since it acted
};

namespace {

// The driver of this thread; a thread timer carries no data of its own.
thread_local TPopupMenuDriver::TState* Current = nullptr;

BOOL CALLBACK FindMenuWindow(HWND Wnd, LPARAM LParam) {
  wchar_t cls[16];
  if (!IsWindowVisible(Wnd) || !GetClassNameW(Wnd, cls, 16) || lstrcmpW(cls, L"#32768") != 0)
    return TRUE;
  *reinterpret_cast<HWND*>(LParam) = Wnd;
  return FALSE;
}

std::vector<TShownMenuItem> ItemsOf(HMENU Menu) {
  std::vector<TShownMenuItem> items;
  const int n = GetMenuItemCount(Menu);
  for (int i = 0; i < n; ++i) {
    wchar_t text[256] = {};
    GetMenuStringW(Menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
    const UINT state = GetMenuState(Menu, static_cast<UINT>(i), MF_BYPOSITION);
    items.push_back({reinterpret_cast<const char16_t*>(text), !(state & (MF_GRAYED | MF_DISABLED))});
  }
  return items;
}

// A key press as the keyboard posts it, with the key's scan code, so that the menu loop
// also gets the character it stands for.
void PostKey(HWND Wnd, UINT Vk) {
  const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(Vk, MAPVK_VK_TO_VSC)) << 16;
  PostMessageW(Wnd, WM_KEYDOWN, Vk, scan | 1);
  PostMessageW(Wnd, WM_KEYUP, Vk, scan | 1 | (LPARAM{3} << 30));
}

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
  TPopupMenuDriver::TState* s = Current;
  if (!s) return;
  HWND wnd = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindMenuWindow, reinterpret_cast<LPARAM>(&wnd));
  if (wnd && !s->Acted) {
    s->Acted = true;
    s->Ticks = 0;
    auto menu = reinterpret_cast<HMENU>(SendMessageW(wnd, MN_GETHMENU, 0, 0));
    const int32_t pick = s->Act(menu ? ItemsOf(menu) : std::vector<TShownMenuItem>{});
    if (pick < 0) {
      PostKey(wnd, VK_ESCAPE);
      return;
    }
    // The first Down selects the first item.
    for (int32_t i = 0; i <= pick; ++i) PostKey(wnd, VK_DOWN);
    PostKey(wnd, VK_RETURN);
    return;
  }
  // The menu waited for never came, or it is still open.
  if (++s->Ticks >= TicksBeforeEnd && wnd) EndMenu();
}

} // namespace

TPopupMenuDriver::TPopupMenuDriver(std::function<int32_t(const std::vector<TShownMenuItem>&)> Act)
    : FState(std::make_unique<TState>()) {
  FState->Act = std::move(Act);
  Current = FState.get();
  FState->Timer = SetTimer(nullptr, 0, TickMs, Tick);
}

TPopupMenuDriver::~TPopupMenuDriver() {
  if (FState->Timer) KillTimer(nullptr, FState->Timer);
  if (Current == FState.get()) Current = nullptr;
}

bool TPopupMenuDriver::Acted() const { return FState->Acted; }

void RightClick(TWndHandle Wnd, TPoint At) {
  const LPARAM pos = MAKELPARAM(At.X, At.Y);
  SendMessageW(static_cast<HWND>(Wnd), WM_RBUTTONDOWN, MK_RBUTTON, pos);
  SendMessageW(static_cast<HWND>(Wnd), WM_RBUTTONUP, 0, pos);
}

} // namespace plat::test
