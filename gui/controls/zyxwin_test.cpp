#include "gui/controls/zyxwin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <thread>

#include "core/zyxwinutils.h"
#include "gui/vcl/testfixture.h"
#include "platform/winctl.h"

namespace {

using Disabler = TWindowTest;

TEST_F(Disabler, NestsAndDestructionGivesTheWindowsBack) {
  TForm a(nullptr), b(nullptr);
  a.SetBounds(10, 10, 100, 80);
  b.SetBounds(200, 10, 100, 80);
  a.Show();
  b.Show();
  {
    TAppWndDisabler d(a.Handle());
    d.DisableWindows();
    d.DisableWindows();
    EXPECT_TRUE(d.OtherWindowsDisabled());
    EXPECT_FALSE(plat::WindowIsEnabled(a.Handle()));
    EXPECT_FALSE(plat::WindowIsEnabled(b.Handle()));
    d.EnableWindows();
    EXPECT_FALSE(plat::WindowIsEnabled(b.Handle()));
    d.EnableWindows();
    EXPECT_TRUE(plat::WindowIsEnabled(a.Handle()));
    EXPECT_TRUE(plat::WindowIsEnabled(b.Handle()));
    EXPECT_FALSE(d.OtherWindowsDisabled());
    d.EnableWindows(); // below level 0 nothing happens
    d.DisableWindows();
    d.DisableWindows();
  }
  EXPECT_TRUE(plat::WindowIsEnabled(a.Handle()));
  EXPECT_TRUE(plat::WindowIsEnabled(b.Handle()));
}

TEST_F(Disabler, AWindowAlreadyDisabledStaysDisabled) {
  TForm a(nullptr), b(nullptr);
  a.Show();
  b.Show();
  plat::SetWindowEnabled(b.Handle(), false);
  {
    TAppWndDisabler d(a.Handle());
    d.DisableWindows();
    d.EnableWindows();
  }
  EXPECT_TRUE(plat::WindowIsEnabled(a.Handle()));
  EXPECT_FALSE(plat::WindowIsEnabled(b.Handle()));
}

TEST_F(Disabler, AWindowThatDoesNotAnswerIsDisabledHere) {
  // The window's thread holds the first message until the sender has given up on it: the
  // sender then disables the window, whose first step sends this thread a message of its own
  // (or, where it sends none, the window is disabled). No clock decides the order. The answer
  // would say the window takes care of itself; no answer in time counts as 0, so it is
  // disabled here.
  const uint32_t msg = EnableDisableMessage();
  std::promise<plat::TWndHandle> made;
  std::atomic<bool> quit{false}, held{false};
  plat::TWndHandle self = nullptr;
  std::thread owner([&] {
    plat::TWndHandle w = plat::CreateHandlerWindow(
        [msg, &held, &self](uint32_t Msg, uintptr_t, intptr_t) -> std::optional<intptr_t> {
          if (Msg != msg) return std::nullopt;
          if (!held.exchange(true))
            while (plat::WindowIsEnabled(self) && !plat::SentMessageWaiting())
              std::this_thread::sleep_for(std::chrono::milliseconds(1));
          return 0x12345;
        });
    self = w;
    made.set_value(w);
    bool q = false;
    while (!quit)
      if (!plat::ProcessOneMessage([](const plat::TQueuedMsg&) { return false; }, q))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    plat::DestroyWindowHandle(w);
  });
  const plat::TWndHandle w = made.get_future().get();
  ASSERT_TRUE(w);
  EXPECT_EQ(DisableWindowByMessage(w), 1u);
  EXPECT_FALSE(plat::WindowIsEnabled(w));
  // Answering now, the same window is left to itself.
  EXPECT_EQ(DisableWindowByMessage(w), 0x2345u);
  quit = true;
  owner.join();
}

} // namespace
