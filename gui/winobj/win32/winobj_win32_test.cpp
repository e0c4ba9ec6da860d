#include "gui/winobj/winobj.h"

#include <gtest/gtest.h>

#include "gui/controls/zyxdialog.h"

namespace {

void* GModalDialog = nullptr;
void RecordModal(void* Dialog) { GModalDialog = Dialog; }

TEST(WinObjStartupWin32, BeforeModalHookGetsItsDefault) {
  BeforeModalHook = RecordModal;
  InitWinObj();
  EXPECT_NE(BeforeModalHook, RecordModal);
  int dialog = 0;
  BeforeModalHook(&dialog); // the default does nothing
  EXPECT_EQ(GModalDialog, nullptr);
  DoneWinObj();
}

} // namespace
