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
#include "platform/wndsys.h"

namespace plat::test {

// Virtual keys with the system's values.
namespace key {
constexpr uint32_t Tab = 0x09, Return = 0x0D, Shift = 0x10, Control = 0x11, Alt = 0x12,
                   Escape = 0x1B, Space = 0x20, Left = 0x25, Up = 0x26, Right = 0x27,
                   Down = 0x28, Insert = 0x2D, F4 = 0x73;
} // namespace key

// The keys of a chord go down in order ({Alt, 'I'} is Alt+I, {Shift, Tab} is Shift+Tab;
// letters as their upper-case virtual keys): their messages are queued and the key state
// holds them down until KeysUp. False when no window of the thread can take keys.
bool KeysDown(std::initializer_list<uint32_t> Chord);
// The keys go up again in the reverse order: their messages are queued and the key state
// lets them go.
void KeysUp(std::initializer_list<uint32_t> Chord);
// A click of the left mouse button at a point of a window's client area, queued for it.
void ClickWindow(TWndHandle Wnd, TPoint At);

} // namespace plat::test
