#include <windows.h>

#include <vector>

#include "platform/testsupport/userinput.h"

namespace plat::test {

namespace {

bool Extended(uint32_t Vk) { return Vk == VK_INSERT || (Vk >= VK_LEFT && Vk <= VK_DOWN); }

// The key data of a key message: repeat count 1, the scan code, the extended and Alt bits,
// and for a key going up the previous-state and transition bits.
LPARAM KeyData(uint32_t Vk, bool Alt, bool Up) {
  LPARAM l = 1 | static_cast<LPARAM>(MapVirtualKeyW(Vk, MAPVK_VK_TO_VSC) & 0xFF) << 16;
  if (Extended(Vk)) l |= LPARAM{1} << 24;
  if (Alt) l |= LPARAM{1} << 29;
  if (Up) l |= LPARAM{3} << 30;
  return l;
}

HWND Receiver() {
  HWND w = GetFocus();
  return w ? w : GetActiveWindow();
}

void SetKeyState(uint32_t Vk, bool Down) {
  BYTE state[256];
  if (!GetKeyboardState(state)) return;
  state[Vk & 0xFF] = Down ? 0x80 : 0;
  // The generic Alt, Shift and Ctrl have left-hand keys beside them.
  if (Vk == VK_MENU) state[VK_LMENU] = state[Vk];
  if (Vk == VK_SHIFT) state[VK_LSHIFT] = state[Vk];
  if (Vk == VK_CONTROL) state[VK_LCONTROL] = state[Vk];
  SetKeyboardState(state);
}

bool AltDown() { return GetKeyState(VK_MENU) < 0; }

} // namespace

bool KeysDown(std::initializer_list<uint32_t> Chord) {
  HWND to = Receiver();
  if (!to) return false;
  for (uint32_t vk : Chord) {
    SetKeyState(vk, true);
    // With Alt held (Alt itself included) a key is a system key; Ctrl+Alt is not.
    const bool alt = AltDown();
    const bool sys = alt && GetKeyState(VK_CONTROL) >= 0;
    PostMessageW(to, sys ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, KeyData(vk, alt, false));
  }
  return true;
}

void KeysUp(std::initializer_list<uint32_t> Chord) {
  HWND to = Receiver();
  for (auto it = std::rbegin(Chord); it != std::rend(Chord); ++it) {
    const uint32_t vk = *it;
    const bool alt = AltDown();
    const bool sys = alt && GetKeyState(VK_CONTROL) >= 0;
    if (to) PostMessageW(to, sys ? WM_SYSKEYUP : WM_KEYUP, vk, KeyData(vk, alt && vk != VK_MENU, true));
    SetKeyState(vk, false);
  }
}

bool TypeSystemKeys(std::initializer_list<uint32_t> Chord, bool FirstUpFirst) {
  std::vector<INPUT> in;
  auto add = [&](uint32_t Vk, bool Up) {
    INPUT i{};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = static_cast<WORD>(Vk);
    i.ki.wScan = static_cast<WORD>(MapVirtualKeyW(Vk, MAPVK_VK_TO_VSC));
    i.ki.dwFlags = (Up ? KEYEVENTF_KEYUP : 0) | (Extended(Vk) ? KEYEVENTF_EXTENDEDKEY : 0);
    in.push_back(i);
  };
  for (uint32_t vk : Chord) add(vk, false);
  if (FirstUpFirst)
    for (uint32_t vk : Chord) add(vk, true);
  else
    for (auto it = std::rbegin(Chord); it != std::rend(Chord); ++it) add(*it, true);
  return SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT)) != 0;
}

void ClickWindow(TWndHandle Wnd, TPoint At) {
  const LPARAM pos = MAKELPARAM(At.X, At.Y);
  PostMessageW(static_cast<HWND>(Wnd), WM_LBUTTONDOWN, MK_LBUTTON, pos);
  PostMessageW(static_cast<HWND>(Wnd), WM_LBUTTONUP, 0, pos);
}

} // namespace plat::test
