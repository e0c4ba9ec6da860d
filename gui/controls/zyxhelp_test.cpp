/*
 * Checks the help routing with the two help engines and the message box replaced by recorders, so
 * no help window or box opens. The fixture swaps the hooks and clears the records around each
 * routing test. Tests of the deferred box call HelpRouter and then run the thread's messages for
 * longer than the 100 ms delay, because the timer fires only while messages are handled. The COM
 * tests work on the real thread state and balance each start.
 */
#include "gui/controls/zyxhelp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/zyxwinutils.h"
#include "platform/msgbox.h"

namespace {

using namespace plat;

struct TCall {
  std::u16string File;
  // File turns a null pointer into an empty string, so this keeps the two apart; closing all help
  // windows must pass null.
  bool NoFile = false;
  uint32_t Command = 0;
  uintptr_t Data = 0;
};
struct THelpBox {
  std::u16string Text, Caption;
  uint32_t Flags;
};

std::vector<TCall> htmlCalls, winHelpCalls;
std::vector<THelpBox> boxes;
bool htmlAnswers = false;

TWndHandle RecordHtmlHelp(TWndHandle Caller, const char16_t* File, uint32_t Command,
                          uintptr_t Data) {
  EXPECT_EQ(Caller, nullptr);
  htmlCalls.push_back({File ? File : u"", File == nullptr, Command, Data});
  // The router only asks whether the handle is null, so any other value counts as success.
  return htmlAnswers ? reinterpret_cast<TWndHandle>(0x1234) : nullptr;
}
int32_t RecordWinHelp(TWndHandle, const char16_t* File, uint32_t Command, uintptr_t Data) {
  winHelpCalls.push_back({File ? File : u"", File == nullptr, Command, Data});
  // Differs from the -1 of a successful HTML Help call, so the return value shows which engine
  // answered.
  return 1;
}
int32_t RecordHelpBox(TWndHandle, const char16_t* Text, const char16_t* Caption, uint32_t Flags) {
  boxes.push_back({Text, Caption, Flags});
  return id::Ok;
}

class HelpRouting : public ::testing::Test {
protected:
  void SetUp() override {
    htmlCalls.clear();
    winHelpCalls.clear();
    boxes.clear();
    htmlAnswers = false;
    savedHtml = HtmlHelpEngine;
    savedWin = WinHelpEngine;
    savedBox = MessageBoxHook;
    HtmlHelpEngine = RecordHtmlHelp;
    WinHelpEngine = RecordWinHelp;
    MessageBoxHook = RecordHelpBox;
  }
  void TearDown() override {
    // A timer left running could put its box into the next test's record.
    SetMissingDocTimer(false);
    HtmlHelpEngine = savedHtml;
    WinHelpEngine = savedWin;
    MessageBoxHook = savedBox;
  }
  THtmlHelpFunc savedHtml;
  TWinHelpFunc savedWin;
  TMessageBoxFunc savedBox;
};

TEST_F(HelpRouting, WinHelpCommandsBecomeHtmlHelpCommands) {
  htmlAnswers = true;
  static const char16_t keyword[] = u"benzene";
  // For HELP_KEY the data is a pointer to the keyword, and it must arrive unchanged.
  const uintptr_t kw = reinterpret_cast<uintptr_t>(keyword);
  const std::u16string ruz = GetThisModuleDir() + u"RUZ.CHM";
  struct TRow {
    uint32_t Command;
    uintptr_t Data;
    uint32_t HhCommand;
    std::u16string File;
    bool NoFile;
    uintptr_t HhData;
  } rows[] = {
      {1, 42, 0x0F, u"x.chm", false, 42},       // HELP_CONTEXT
      {8, 43, 0x0F, u"x.chm", false, 43},       // HELP_CONTEXTPOPUP
      {2, 44, 0x12, u"", true, 0},              // HELP_QUIT: all windows, no file
      {3, 45, 1, u"x.chm", false, 0},           // HELP_INDEX
      {4, 46, 1, ruz, false, 0},                // HELP_HELPONHELP
      {11, 47, 0, u"x.chm", false, 47},         // HELP_FINDER
      {0x101, kw, 2, u"x.chm", false, kw},      // HELP_KEY
      {0x105, 48, 0, u"x.chm", false, 0},       // HELP_PARTIALKEY: any other
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Command);
    htmlCalls.clear();
    EXPECT_EQ(HelpRouter(nullptr, u"x.chm", r.Command, r.Data), -1);
    ASSERT_EQ(htmlCalls.size(), 1u);
    EXPECT_EQ(htmlCalls[0].Command, r.HhCommand);
    EXPECT_EQ(htmlCalls[0].NoFile, r.NoFile);
    EXPECT_EQ(htmlCalls[0].File, r.File);
    EXPECT_EQ(htmlCalls[0].Data, r.HhData);
  }
  EXPECT_TRUE(winHelpCalls.empty());
  // Longer than the delay, so a box started by mistake would have shown up by now.
  RunThreadMessagesFor(150);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(HelpRouting, HlpFilesGoToWinHelpWhateverTheCommand) {
  for (uint32_t command : {1u, 2u, 3u, 4u, 8u, 11u, 0x101u, 0x105u}) {
    SCOPED_TRACE(command);
    winHelpCalls.clear();
    // The mixed case shows that the extension is compared without regard to case, while the name
    // is passed on as written.
    EXPECT_EQ(HelpRouter(nullptr, u"a.HlP", command, 7), 1);
    ASSERT_EQ(winHelpCalls.size(), 1u);
    EXPECT_EQ(winHelpCalls[0].File, u"a.HlP");
    EXPECT_EQ(winHelpCalls[0].Command, command);
    EXPECT_EQ(winHelpCalls[0].Data, 7u);
  }
  EXPECT_TRUE(htmlCalls.empty());
}

TEST_F(HelpRouting, FailedContextShowsOneBoxAfterTheTimer) {
  EXPECT_EQ(HelpRouter(nullptr, u"x.chm", 1, 42), 0);
  EXPECT_TRUE(boxes.empty()); // not at once: the caller's own box or window comes first
  RunThreadMessagesFor(300);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, u"x.chm (Topic #42)");
  EXPECT_EQ(boxes[0].Caption, u"Documentation Missing");
  EXPECT_EQ(boxes[0].Flags, 0x40u);
  RunThreadMessagesFor(250); // the timer stopped: no second box
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(HelpRouting, TwoFailuresBeforeTheTimerShowTheSecondText) {
  EXPECT_EQ(HelpRouter(nullptr, u"x.chm", 1, 42), 0);
  // Comes while the first timer is still running, so it changes the pending text and adds no
  // second box.
  EXPECT_EQ(HelpRouter(nullptr, u"y.chm", 1, 7), 0);
  RunThreadMessagesFor(300);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, u"y.chm (Topic #7)");
}

TEST_F(HelpRouting, OnlyContextRequestsEndInTheBox) {
  EXPECT_EQ(HelpRouter(nullptr, u"x.chm", 11, 0), 0);
  // A failed popup context stays silent too, although it is translated to the same HTML Help
  // command as a plain context.
  EXPECT_EQ(HelpRouter(nullptr, u"x.chm", 8, 5), 0);
  RunThreadMessagesFor(250);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(HelpRouting, StrayTimerMessagesAreIgnored) {
  EXPECT_EQ(HelpRouter(nullptr, u"x.chm", 1, 42), 0);
  // The first call has the right message but a foreign timer, the second the wrong message and no
  // timer. Neither may show the box or use up the pending text, which still appears once
  // afterwards.
  MissingDocTimerProc(wm::Timer, 0xBEEF);
  MissingDocTimerProc(0x0400, 0);
  EXPECT_TRUE(boxes.empty());
  RunThreadMessagesFor(300);
  EXPECT_EQ(boxes.size(), 1u);
}

TEST(ComStartup, InitialisingTwiceBalances) {
  const bool first = InitializeCom(-1);
  const bool second = InitializeCom(-1);
  EXPECT_TRUE(first);
  EXPECT_TRUE(second); // already initialised in the same mode still counts as usable
  // Each successful start needs its own undo, including the second one that found COM already
  // running.
  UninitializeCom(second);
  UninitializeCom(first);
  // Balanced: the thread can be initialised afresh.
  const bool again = InitializeCom(-1);
  EXPECT_TRUE(again);
  UninitializeCom(again);
  UninitializeCom(false); // a failed start-up leaves COM alone
}

TEST(ComStartup, UnitStartInstallsTheRouterAndShutDownGivesWinHelpBack) {
  InitZyxHelp();
  EXPECT_EQ(WinHelpHook, HelpRouter);
  DoneZyxHelp();
  EXPECT_EQ(WinHelpHook, SystemWinHelpCall);
}

} // namespace
