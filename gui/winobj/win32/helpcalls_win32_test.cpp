/*
 * Checks that help requests made through the ShowHelpTopic pointers reach WinHelpHook with the
 * right owner, path, command and data. The hook is replaced by a recorder, so no help window
 * opens.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/zyxwinutils.h"
#include "gui/controls/zyxdialog.h"
#include "gui/controls/zyxhelp.h"
#include "gui/winobj/helprecorder.h"
#include "gui/vcl/testfixture.h"
#include "gui/winobj/helpcalls.h"

namespace {

std::vector<THelpHookCall>& helpCalls = HelpHookCalls();

class FormHelp : public TWindowTest {
protected:
  // The recorder's list is shared between tests and is emptied first. The hook is replaced before
  // InitHelpCalls makes the seams live.
  void SetUp() override {
    TWindowTest::SetUp();
    helpCalls.clear();
    saved = WinHelpHook;
    WinHelpHook = RecordHelpHook;
    InitHelpCalls();
  }
  void TearDown() override {
    DoneHelpCalls();
    WinHelpHook = saved;
  }
  plat::TWinHelpFunc saved;
};

TEST_F(FormHelp, TheDialogSeamsOpenTopicsOfTheOwnersWindow) {
  TForm form(nullptr);
  EXPECT_TRUE(ShowHelpTopicInFile(&form, u"name.chm", 0, u"w"));
  ASSERT_EQ(helpCalls.size(), 1u);
  EXPECT_EQ(helpCalls[0].Owner, form.Handle());
  EXPECT_EQ(helpCalls[0].Command, 11u); // HELP_FINDER
  EXPECT_EQ(helpCalls[0].Data, 0u);
  // A bare name is looked for beside the module, and the help window's name follows after ">".
  EXPECT_EQ(helpCalls[0].Path, GetThisModuleDir() + u"name.chm>w");
}

TEST_F(FormHelp, WithoutAHelpFileNothingIsCalled) {
  TForm form(nullptr);
  SetAppHelpFile(u"");
  EXPECT_FALSE(ShowHelpTopic(&form, 12, nullptr));
  EXPECT_TRUE(helpCalls.empty());
  EXPECT_FALSE(form.HandleAllocated()); // no window made for a request that helpCalls nothing
  SetAppHelpFile(u"C:\\doc\\app.chm");
  EXPECT_TRUE(ShowHelpTopic(&form, 12, nullptr));
  ASSERT_EQ(helpCalls.size(), 1u);
  EXPECT_EQ(helpCalls[0].Path, u"C:\\doc\\app.chm");
  // HELP_CONTEXT, with the topic number as its data. The full path is passed on unchanged.
  EXPECT_EQ(helpCalls[0].Command, 1u);
  EXPECT_EQ(helpCalls[0].Data, 12u);
}

TEST_F(FormHelp, TheSameNameLeavesTheApplicationAlone) {
  SetAppHelpFile(u"one.chm");
  EXPECT_EQ(Application->HelpFile, u"one.chm");
  // A marker: it survives only if setting the same name again does not write to the application.
  Application->HelpFile = u"changed elsewhere";
  SetAppHelpFile(u"one.chm");
  EXPECT_EQ(Application->HelpFile, u"changed elsewhere");
  SetAppHelpFile(u"two.chm");
  EXPECT_EQ(Application->HelpFile, u"two.chm");
}

TEST_F(FormHelp, ShutDownClearsTheFileAndTheSeams) {
  SetAppHelpFile(u"one.chm");
  DoneHelpCalls();
  EXPECT_EQ(AppHelpFile(), u"");
  TForm form(nullptr);
  EXPECT_FALSE(ShowHelpTopicInFile(&form, u"name.chm", 3, nullptr)); // the dialog's default
  EXPECT_TRUE(helpCalls.empty());
  // Installs the seams again, so that the DoneHelpCalls in TearDown has its matching call.
  InitHelpCalls();
}

} // namespace
