/*
 * Runs the dialog driver against system message boxes. SystemMessageBox blocks until its box
 * closes, so each test must construct the driver before that call. The callback then acts while
 * the box is open and passes what it saw out through captured locals.
 */
#include "platform/dialogdriver.h"

#include <gtest/gtest.h>

#include "platform/msgbox.h"
#ifdef _WIN32
#include "platform/testsupport/userinput.h"
#endif

namespace {
constexpr char16_t Caption[] = u"Dialog driver test";
}

#ifdef _WIN32

TEST(DialogDriver, PressesTheButtonsOfTheDialogItWaitsFor) {
  std::u16string text;
  plat::TDialogDriver driver(Caption, [&](plat::TDialogControls& D) {
    text = D.Text(plat::id::Cancel);
    D.Click(plat::id::Cancel);
  });
  EXPECT_EQ(plat::SystemMessageBox(nullptr, u"Press Cancel", Caption, plat::mb::OkCancel),
            plat::id::Cancel);
  EXPECT_TRUE(driver.Acted());
  EXPECT_EQ(text, u"Cancel");
}

TEST(DialogDriver, SeesTheFocusAndTypesIntoTheDialog) {
  // These start values are the opposite of the expected ones, so a callback that never ran fails
  // the checks below.
  int32_t focused = 0;
  bool visible = false, hidden = true;
  plat::TDialogDriver driver(Caption, [&](plat::TDialogControls& D) {
    focused = D.FocusedId();
    visible = D.IsVisible(plat::id::Cancel);
    hidden = D.IsVisible(12345);
    // The keys reach the system's dialog through its queue: Enter presses OK (a dialog
    // the driver closes answers Cancel).
    EXPECT_TRUE(plat::test::KeysDown({plat::test::key::Return}));
    plat::test::KeysUp({plat::test::key::Return});
  });
  EXPECT_EQ(plat::SystemMessageBox(nullptr, u"Press Enter", Caption, plat::mb::OkCancel),
            plat::id::Ok);
  EXPECT_TRUE(driver.Acted());
  EXPECT_EQ(focused, plat::id::Ok);
  EXPECT_TRUE(visible);
  EXPECT_FALSE(hidden);
}

TEST(DialogDriver, ClosesADialogItDoesNotWaitFor) {
  // The caption differs from the box's, so the callback is never called. The driver's time limit
  // closes the box as its close box would, which answers Cancel, so this test takes some seconds.
  plat::TDialogDriver driver(u"Another caption", [](plat::TDialogControls&) {});
  EXPECT_EQ(plat::SystemMessageBox(nullptr, u"Closed by the driver", Caption, plat::mb::OkCancel),
            plat::id::Cancel);
  EXPECT_FALSE(driver.Acted());
}

#else

TEST(DialogDriver, NeverActsWithoutAWindowSystem) {
  plat::TDialogDriver driver(Caption, [](plat::TDialogControls&) { FAIL(); });
  EXPECT_EQ(plat::SystemMessageBox(nullptr, u"text", Caption, plat::mb::OkCancel), plat::id::Ok);
  EXPECT_FALSE(driver.Acted());
}

#endif
