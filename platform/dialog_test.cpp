/*
 * Asks for dialogs that have no template, one by name and one by number, and expects Cancel with
 * the check states unchanged.
 */
#include "platform/dialog.h"

#include <gtest/gtest.h>

#include "platform/msgbox.h"

TEST(ModalDialog, WithoutItsTemplateAnswersCancelAndLeavesTheStates) {
  plat::TDialogCheck checks[] = {{100, true}, {101, false}};
  EXPECT_EQ(plat::RunModalDialog(nullptr, u"NoSuchDialogTemplate", checks), plat::id::Cancel);
  EXPECT_TRUE(checks[0].Checked);
  EXPECT_FALSE(checks[1].Checked);
  EXPECT_EQ(plat::RunModalDialog(nullptr, 4711u, checks), plat::id::Cancel);
}
