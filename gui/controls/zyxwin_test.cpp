#include "gui/controls/zyxwin.h"

#include <gtest/gtest.h>

#include "gui/vcl/testfixture.h"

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

} // namespace
