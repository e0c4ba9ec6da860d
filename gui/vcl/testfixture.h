// What the window tests share: the application objects, a message pump and the pixels of
// a window's client area read through a DIB section.
#pragma once
#include <gtest/gtest.h>

#include <functional>

#include "gui/vcl/forms.h"
#include "gui/vcl/vclprops.h"
#include "platform/testsupport/userinput.h"
#include "platform/testsupport/windowtest.h"
#include "platform/tick.h"

class TWindowTest : public ::testing::Test {
public:
  // A chord of keys as the user types it (see plat::test::KeysDown), pressed and let go,
  // each handled by the framework's message loop before this returns.
  static bool Type(std::initializer_list<uint32_t> Chord) {
    const bool sent = plat::test::KeysDown(Chord);
    Settle();
    plat::test::KeysUp(Chord);
    Settle();
    return sent;
  }
  // Handles the input and what it brings about: rounds of the queue with short pauses, for
  // the timers and posted messages that follow.
  static void Settle() {
    for (int i = 0; i < 10; ++i) {
      Application->ProcessMessages();
      plat::SleepMs(2);
    }
  }
  // Handles messages until Done answers true, as a user waits for what the window shows;
  // false when it has not after LimitMs (a bound for a machine however busy, never a
  // measure of the window's speed).
  static bool WaitUntil(const std::function<bool()>& Done, uint32_t LimitMs = 30000) {
    const uint32_t start = plat::TickCount32();
    while (!Done()) {
      if (plat::TickCount32() - start > LimitMs) return false;
      Application->ProcessMessages();
      plat::SleepMs(10);
    }
    return true;
  }
  // Handles what is queued, a few rounds, so that paints and posted messages arrive.
  static void Pump() {
    for (int i = 0; i < 3; ++i) Application->ProcessMessages();
  }
  // The client area of a window as shown on the screen.
  static bool Capture(TWinControl& Control, TBitmap& Bmp) {
    TRect r = plat::ClientRectOf(Control.Handle());
    if (!Bmp.SetSize(r.Width(), r.Height())) return false;
    plat::UpdateWindowNow(Control.Handle());
    Pump();
    return Bmp.CopyFromWindow(Control.Handle());
  }

protected:
  void SetUp() override {
    InitForms();
    InitVclProps();
  }
};
