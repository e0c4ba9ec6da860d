/*
 * Checks the default answers for several flag combinations and the hook's initial value.
 */
#include "platform/msgbox.h"

#include <gtest/gtest.h>

TEST(MessageBox, DefaultButtons) {
  using namespace plat;
  // IconStop's 0x10 lies outside both fields that are read, so the answer stays Ok.
  EXPECT_EQ(DefaultButtonOf(mb::Ok | mb::IconStop), id::Ok);
  EXPECT_EQ(DefaultButtonOf(mb::YesNo), id::Yes);
  EXPECT_EQ(DefaultButtonOf(mb::YesNo | mb::DefButton2), id::No);
  EXPECT_EQ(DefaultButtonOf(mb::YesNoCancel | mb::DefButton3), id::Cancel);
  EXPECT_EQ(DefaultButtonOf(mb::AbortRetryIgnore | mb::DefButton2), id::Retry);
}

TEST(MessageBox, HookStartsAsTheSystemBox) { EXPECT_EQ(MessageBoxHook, &plat::SystemMessageBox); }
