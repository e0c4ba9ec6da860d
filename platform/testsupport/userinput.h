// Test support, Windows builds: plays the user's keyboard and mouse on the windows of the
// calling thread. The input arrives as the system delivers it to the window with the focus
// (the thread's active window when no window has it): key down and key up messages in the
// queue, WM_SYS* ones while Alt is held (with the Alt bit of the key data), the characters
// the keyboard layout makes of them when the queue's reader translates them, and the key
// state that GetKeyState reports meanwhile. Being messages of the thread, not of the whole
// desktop, it reaches its windows also while other programs' windows are in front.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "platform/rect.h"
#include "platform/winctl.h"
#include "platform/wndsys.h"

namespace plat::test {

// Virtual keys: the system's (plat::vk), Alt by its everyday name, and keys only tests press.
namespace key {
using namespace ::plat::vk;
constexpr uint32_t Alt = vk::Menu, Insert = 0x2D;
} // namespace key

// The keys of a chord go down in order ({Alt, 'I'} is Alt+I, {Shift, Tab} is Shift+Tab;
// letters as their upper-case virtual keys): their messages are queued and the key state
// holds them down until KeysUp. False when no window of the thread can take keys.
bool KeysDown(std::initializer_list<uint32_t> Chord);
// The keys go up again in the reverse order: their messages are queued and the key state
// lets them go.
void KeysUp(std::initializer_list<uint32_t> Chord);
// The chord through the system's own input queue, as a keyboard types it: down in order,
// up in reverse (or, with FirstUpFirst, in order: the user lets Alt go before F4), to the
// window with the focus of the foreground window. The system's key handling (Alt alone
// entering menu mode, Alt+F4 closing) sees it as the user's. False when the system took
// none of it.
bool TypeSystemKeys(std::initializer_list<uint32_t> Chord, bool FirstUpFirst = false);
// A click of the left mouse button at a point of a window's client area, queued for it.
void ClickWindow(TWndHandle Wnd, TPoint At);

} // namespace plat::test
