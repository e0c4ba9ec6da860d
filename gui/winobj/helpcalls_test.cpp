/*
 * Checks which command, data and path reach the help hook, without opening help. The fixture swaps
 * the recording hook in for each test, and the tests read back what it stored. The recorded list
 * and the hook are global, so the list is emptied before each test and the hook put back after it.
 */
#include "gui/winobj/helpcalls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/zyxwinutils.h"
#include "gui/controls/zyxhelp.h"
#include "gui/winobj/helprecorder.h"

namespace {

// Bound to the recorder's own list, so clearing it here clears what the hook appends to.
std::vector<THelpHookCall>& calls = HelpHookCalls();

class HelpCalls : public ::testing::Test {
protected:
  void SetUp() override {
    calls.clear();
    saved = WinHelpHook;
    WinHelpHook = RecordHelpHook;
  }
  // Also undoes a hook that a test body installed itself, as AnswerIsTheHooks does.
  void TearDown() override { WinHelpHook = saved; }
  plat::TWinHelpFunc saved;
};

TEST_F(HelpCalls, TopicsChooseTheCommand) {
  // A made-up handle: the recorder only stores it for comparison.
  const auto owner = reinterpret_cast<plat::TWndHandle>(0x10);
  const std::u16string dir = GetThisModuleDir();
  EXPECT_TRUE(ShowHelpTopicForWindow(owner, u"name.chm", 0, u"w"));
  EXPECT_TRUE(ShowHelpTopicForWindow(owner, u"name.chm", -1, nullptr));
  EXPECT_TRUE(ShowHelpTopicForWindow(owner, u"name.chm", 1234, u""));
  // Stops the test here on a wrong count, before the indexing below could run past the end.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].Owner, owner);
  EXPECT_EQ(calls[0].Command, 11u); // HELP_FINDER
  EXPECT_EQ(calls[0].Data, 0u);
  // The module folder, the name, ">" and the window (the native folder ends in "/", to
  // which the path rules add their "\\").
  EXPECT_EQ(calls[0].Path.substr(0, dir.size()), dir);
  EXPECT_TRUE(calls[0].Path.ends_with(u"name.chm>w"));
  // 8 characters of name, 2 for ">w" and at most 1 added separator make 11.
  EXPECT_LE(calls[0].Path.size(), dir.size() + 11);
  EXPECT_EQ(calls[1].Command, 0x101u); // HELP_KEY with an empty keyword
  EXPECT_NE(calls[1].Data, 0u);
  EXPECT_EQ(calls[1].Keyword, u"");
  EXPECT_TRUE(calls[1].Path.ends_with(u"name.chm"));
  EXPECT_EQ(calls[2].Command, 1u); // HELP_CONTEXT
  EXPECT_EQ(calls[2].Data, 1234u);
}

TEST_F(HelpCalls, PathsWithADriveStay) {
  EXPECT_EQ(HelpPath(u"C:\\help\\x.chm", u"main"), u"C:\\help\\x.chm>main");
  EXPECT_EQ(HelpPath(u"\\\\server\\share\\x.chm", nullptr), u"\\\\server\\share\\x.chm");
  EXPECT_EQ(HelpPath(u"", u"main"), u"");
}

TEST_F(HelpCalls, NoFileCallsNothingButQuit) {
  EXPECT_FALSE(ShowHelpTopicForWindow(nullptr, u"", 5, nullptr));
  EXPECT_FALSE(ShowHelpTopicForWindow(nullptr, u"", 0, nullptr));
  EXPECT_TRUE(calls.empty());
  // True because the recorder answers 1; the empty path still reaches it.
  EXPECT_TRUE(HelpCall(nullptr, u"", plat::helpcmd::Quit, 0, nullptr));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Path, u"");
}

TEST_F(HelpCalls, AnswerIsTheHooks) {
  WinHelpHook = [](plat::TWndHandle, const char16_t*, uint32_t, uintptr_t) { return 0; };
  EXPECT_FALSE(ShowHelpTopicForWindow(nullptr, u"x.chm", 3, nullptr));
}

TEST_F(HelpCalls, AppHelpFileKeepsTheLastName) {
  const std::u16string before = AppHelpFile();
  SetAppHelpFile(u"a.chm");
  EXPECT_EQ(AppHelpFile(), u"a.chm");
  // The name outlives the test in a static, so the earlier one is put back.
  SetAppHelpFile(before);
  EXPECT_EQ(AppHelpFile(), before);
}

} // namespace
