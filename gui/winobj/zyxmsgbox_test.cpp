/*
 * Checks the message box library from its pure conversions up to its registry memory. Table-driven
 * tests feed codes, type flags and texts straight into the converters. The entry-point tests swap
 * the dialog hook for a recorder, so the path from caller to hook and back runs without a window.
 * The remembered-choice tests write real values under the current user's registry, passing date
 * and session stamp as arguments so that no result depends on the clock. Hook, recorder fields and
 * registry outlive a single test, so the fixtures save and restore what they touch.
 */
#include "gui/winobj/zyxmsgbox.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/zyxreg.h"
#include "platform/testsupport/scopedset.h"

namespace {

using Codes = std::vector<int32_t>;

// Buttons with a system counterpart use its identifier; the others are shifted by 100, so YesToAll
// 7 becomes 107 and Details 13 becomes 113. Without the shift, YesToAll would be taken for IDNO,
// which is also 7.
TEST(MsgBoxIds, CodesAndWindowsIdentifiersMapBothWays) {
  // code, Windows identifier (IDOK 1, IDCANCEL 2, IDABORT 3, IDRETRY 4, IDIGNORE 5,
  // IDYES 6, IDNO 7, IDHELP 9)
  const int32_t table[][2] = {{1, 1},    {2, 6},    {3, 7},    {4, 3},   {5, 4},
                              {6, 5},    {7, 107},  {8, 108},  {9, 109}, {10, 2},
                              {11, 9},   {12, 112}, {13, 113}};
  for (const auto& row : table) {
    SCOPED_TRACE(row[0]);
    EXPECT_EQ(MsgBoxIdToWinId(row[0]), row[1]);
    EXPECT_EQ(WinIdToMsgBoxId(row[1]), row[0]);
  }
  // An icon code (21) and an option code (100) are no buttons, so they give 0 just like numbers
  // outside the table.
  for (int32_t other : {0, 14, 21, 100, -1}) EXPECT_EQ(MsgBoxIdToWinId(other), 0) << other;
  EXPECT_EQ(WinIdToMsgBoxId(100), 0);
  // One-way case: OK goes out as 1, yet 101 also comes back as 1, because the way back accepts the
  // whole shifted range 101 to 113. 100 and 114 mark its two ends.
  EXPECT_EQ(WinIdToMsgBoxId(101), 1);
  for (int32_t other : {0, 8, 10, 99, 114}) EXPECT_EQ(WinIdToMsgBoxId(other), 0) << other;
}

// Vectors are compared element by element, so order counts: buttons first, then the icon, then the
// top-most element. The default button carries 0x100 on top of its code. Type 0x103 means Yes, No,
// Cancel with the second as default, which gives 2, 3 + 0x100 = 0x103, 10. A default position past
// the last button marks none.
TEST(MsgBoxTypes, SystemBoxFlagsBecomeCodes) {
  struct Row {
    uint32_t Type;
    Codes Expected;
  };
  const Row rows[] = {
      {0x0, {0x101}},                      // MB_OK: one OK, the default
      {0x1, {0x101, 10}},                  // MB_OKCANCEL
      {0x2, {0x104, 5, 6}},                // MB_ABORTRETRYIGNORE
      {0x3, {0x102, 3, 10}},               // MB_YESNOCANCEL: Yes is the default
      {0x3 | 0x100, {2, 0x103, 10}},       // with MB_DEFBUTTON2: No
      {0x3 | 0x200, {2, 3, 0x10A}},        // MB_DEFBUTTON3: Cancel
      {0x4 | 0x300, {2, 3}},               // MB_DEFBUTTON4 beyond the buttons: none
      {0x5, {0x105, 10}},                  // MB_RETRYCANCEL
      {0x6, {}},                           // MB_CANCELTRYCONTINUE: the dialog's own Cancel
      {0x10, {0x101, 23}},                 // MB_ICONHAND
      {0x20, {0x101, 24}},                 // MB_ICONQUESTION
      {0x30, {0x101, 21}},                 // MB_ICONEXCLAMATION
      {0x40, {0x101, 22}},                 // MB_ICONASTERISK
      {0x40000, {0x101, 0x400}},           // MB_TOPMOST
      {0x1000, {0x101, 0x400}},            // MB_SYSTEMMODAL
      {0x2000, {0x101}},                   // MB_TASKMODAL: no effect
      {0x4000 | 0x80000 | 0x10000, {0x101}}, // help, right-to-left, set-foreground
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Type);
    EXPECT_EQ(MessageBoxTypeToCodes(r.Type), r.Expected);
  }
}

// Elements are code plus flags: 0x20A is Cancel (10) with the Escape flag 0x200. Set 32 makes
// Retry the default and Abort the Escape button, unlike the system type 0x2 above, where Abort is
// the default. The last value, 0x11F, is 31 with the default flag: a set code is recognised only
// without its flags.
TEST(MsgBoxTypes, ButtonSetsCarryTheirDefaultAndEscapeButtons) {
  EXPECT_EQ(ButtonSetElements(31), (Codes{0x101, 0x20A}));
  EXPECT_EQ(ButtonSetElements(32), (Codes{0x204, 0x105, 6}));
  EXPECT_EQ(ButtonSetElements(33), (Codes{0x102, 3, 0x20A}));
  EXPECT_EQ(ButtonSetElements(34), (Codes{0x102, 0x203}));
  EXPECT_EQ(ButtonSetElements(35), (Codes{0x105, 0x20A}));
  for (int32_t other : {1, 30, 36, 0x11F}) EXPECT_TRUE(ButtonSetElements(other).empty()) << other;
}

// Flags are masked off before an icon is looked for: 0x318 is 24 with 0x300 above it, so it
// replaces the earlier 21. The element after 100 or 109 is skipped for both the icon and the
// top-most test, otherwise a time-out of 22 seconds would turn into an information icon.
TEST(MsgBoxTypes, IconCaptionAndTopMostFromTheCodes) {
  struct Row {
    const char* Name;
    Codes In;
    int32_t Icon;
    std::u16string Caption;
    bool TopMost;
  };
  const Row rows[] = {
      {"no icon", {1}, 0, u"Information", false},
      {"error icon", {23, 1}, 23, u"Error", false},
      {"warning", {21}, 21, u"Warning", false},
      {"information", {22}, 22, u"Information", false},
      {"the last icon counts", {21, 0x318}, 24, u"Question", false},
      {"an argument of 109 is no icon", {13, 109, 23}, 0, u"Information", false},
      {"an argument of 100 is no icon", {100, 22, 1}, 0, u"Information", false},
      {"a flag-only element", {1, 0x400}, 0, u"Information", true},
      {"top-most on a button", {0x401}, 0, u"Information", true},
      {"an argument is not tested for top-most", {100, 0x400}, 0, u"Information", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    const TMsgBoxLook l = MsgBoxLookOf(r.In);
    EXPECT_EQ(l.IconCode, r.Icon);
    EXPECT_EQ(l.DefaultCaption, r.Caption);
    EXPECT_EQ(l.TopMost, r.TopMost);
  }
}

// The CR LF at the split belongs to neither part. With 109, 2 the text is cut after "Second",
// leaving "Third" as details; a count of 0 acts as 1. A count of 3 finds just two breaks, so the
// text stays whole and 13 is dropped, while 109 and its argument remain.
TEST(MsgBoxDetails, SplitAtTheNthLineBreak) {
  const std::u16string three = u"First\r\nSecond\r\nThird";
  struct Row {
    std::u16string Text;
    Codes In;
    std::u16string Message, Details;
    Codes Out;
  };
  const Row rows[] = {
      {three, {2, 3, 13}, u"First", u"Second\r\nThird", {2, 3, 13}},
      {three, {2, 3, 13, 109, 2}, u"First\r\nSecond", u"Third", {2, 3, 13, 109, 2}},
      {three, {2, 3, 13, 109, 0}, u"First", u"Second\r\nThird", {2, 3, 13, 109, 0}},
      {three, {2, 3, 13, 109, 3}, three, u"", {2, 3, 109, 3}},
      {u"One line", {1, 13}, u"One line", u"", {1}},
      {u"Ends here\r\n", {1, 13}, u"Ends here", u"", {1}}, // nothing after the break
      {three, {2, 3}, three, u"", {2, 3}},                     // no Details button: untouched
      // A time-out of 13 seconds is an argument, not the Details button.
      {three, {1, 100, 13}, three, u"", {1, 100, 13}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::PrintToString(r.In));
    // A new object for each row, since the call rewrites text, details and codes in place.
    TZYXMsgBoxParams p(nullptr, r.Text, u"Caption", r.In);
    p.ExtractDetailsIfNeeded();
    EXPECT_EQ(p.Text, r.Message);
    EXPECT_EQ(p.Details, r.Details);
    EXPECT_EQ(p.ButtonsAndFlags, r.Out);
  }
}

// Records what reaches the message dialog and answers a fixed code.
struct TShowRecorder {
  // Static because the hook is a plain function pointer and cannot carry an object. The values
  // therefore survive from test to test; a test sets the answer it relies on before calling.
  static inline int32_t Answer = 0;
  static inline bool Throw = false;
  static inline Codes Seen;
  static inline std::u16string Text, Caption, Details;
  static inline int32_t ListIndexOut = 0;
  static int32_t Show(TZYXMsgBoxParams& P, plat::TWndHandle) {
    // Leaves before anything is recorded, so the fields still show the previous call.
    if (Throw) throw std::runtime_error("no window");
    Seen = P.ButtonsAndFlags;
    Text = P.Text;
    Caption = P.Caption;
    Details = P.Details;
    // Stands for the user's selection; MsgBoxList hands it on through its reference parameter.
    P.InListIndex = ListIndexOut;
    return Answer;
  }
};

class MsgBoxEntry : public testing::Test {
protected:
  void SetUp() override {
    // Kept for TearDown: the fallback test further down requires the hook to be null again.
    FSaved = MsgBoxShowHook;
    MsgBoxShowHook = TShowRecorder::Show;
    // The replacement test ends with this set, so without the reset the next test's box would
    // throw.
    TShowRecorder::Throw = false;
  }
  void TearDown() override { MsgBoxShowHook = FSaved; }
  TMsgBoxShowFunc FSaved = nullptr;
};

// Follows one call through: type 0x23 becomes the codes 0x102, 3, 10, 24, the hook answers No (3),
// and that is translated to IDNO (7).
TEST_F(MsgBoxEntry, ReplacementAnswersWindowsIdentifiers) {
  TShowRecorder::Answer = mbc::No;
  EXPECT_EQ(MessageBoxReplacement(nullptr, u"Save?", u"Question", 0x3 | 0x20), 7); // IDNO
  EXPECT_EQ(TShowRecorder::Seen, (Codes{0x102, 3, 10, 24}));
  EXPECT_EQ(TShowRecorder::Text, u"Save?");
  // Failure has to bypass the translation, as MsgBoxIdToWinId(-1) would turn it into 0.
  TShowRecorder::Answer = -1;
  EXPECT_EQ(MessageBoxReplacement(nullptr, u"x", u"y", 0), -1);
  // An exception from the dialog must end as -1 here, because callers of a system-style function
  // do not expect one to reach them.
  TShowRecorder::Throw = true;
  EXPECT_EQ(MessageBoxReplacement(nullptr, u"x", u"y", 0), -1);
}

// The returned index 5 lies beyond the three items, which shows that it is passed back as the hook
// left it. Without code 109 the text is split at its first line break.
TEST_F(MsgBoxEntry, ListIndexTravelsBothWaysAndDetailsAreSplitFirst) {
  TShowRecorder::Answer = mbc::Ok;
  TShowRecorder::ListIndexOut = 5;
  int32_t index = 2;
  EXPECT_EQ(MsgBoxList(nullptr, u"Pick\r\nmore", u"", {1, 13, 108}, 0, {}, {u"a", u"b", u"c"},
                       index),
            mbc::Ok);
  EXPECT_EQ(index, 5);
  EXPECT_EQ(TShowRecorder::Text, u"Pick");
  EXPECT_EQ(TShowRecorder::Details, u"more");
}

#ifndef _WIN32
TEST(MsgBoxFallback, SystemBoxStandsInUntilTheDialogExists) {
  // The native system box answers its default button without showing anything.
  ASSERT_EQ(MsgBoxShowHook, nullptr);
  EXPECT_EQ(MsgBox(nullptr, u"Cannot Generate INCHI", u"Error", {23, 1}), mbc::Ok);
  // The set code expands to buttons whose default is Yes, and that default is what the native box
  // answers.
  EXPECT_EQ(MsgBox(nullptr, u"Go on?", u"", {mbc::SetYesNoCancel}), mbc::Yes);
  EXPECT_EQ(MsgBox(nullptr, u"Go on?", u"", {2, 0x103}), mbc::No);
  // Set 32 has Retry as its default, so the second button must be passed on as the default; the
  // system's own default would have been Abort.
  EXPECT_EQ(MsgBox(nullptr, u"Failed", u"", {mbc::SetAbortRetryIgnore}), mbc::Retry);
  // MB_CANCELTRYCONTINUE: a lone Cancel, IDCANCEL back.
  EXPECT_EQ(MessageBoxReplacement(nullptr, u"Try?", u"Caption", 0x6), 2);
}
#endif

// ---- Remembered choices over the registry of the current user ----

class MsgBoxMemory : public testing::Test {
protected:
  const std::u16string Key = u"Tarbenix test box";
  // Remembers whether the mode existed at all as well as its value, so that TearDown can delete it
  // again where there was none. Values left by an aborted run are cleared too, since an old entry
  // for the same button would keep its date and change the results.
  void SetUp() override {
    FHadMode = MakerRegReadInt(AutoMsgBoxesKey, u"Showing mode", FMode);
    Clean();
  }
  void TearDown() override {
    Clean();
    if (FHadMode) MakerRegWriteInt(AutoMsgBoxesKey, u"Showing mode", FMode);
    else MakerRegDeleteValue(AutoMsgBoxesKey, u"Showing mode");
    // Has to follow the restore; read any earlier, it would still see the test's mode.
    ReadShowingMode();
  }
  void Clean() {
    MakerRegDeleteValue(DefaultChoicesKey, Key);
    MakerRegDeleteValue(InListIndexKey, Key);
  }
  // Writing the registry is enough: ReadDefaultChoiceOn follows the new mode with no further call.
  static void SetMode(int32_t Mode) { MakerRegWriteInt(AutoMsgBoxesKey, u"Showing mode", Mode); }
  std::u16string Stored() const { return MakerRegReadStringDef(DefaultChoicesKey, Key, u"<none>"); }

  bool FHadMode = false;
  int32_t FMode = 0;
};

// A choice is stored as the Windows identifier, a blank and the date, so Yes is kept as 6 and
// answered as code 2. Reading succeeds in each row, even where the box is shown: the result tells
// that a choice was found, Show whether it may answer. Mode 2 holds back a choice dated today and
// lets it answer on the next day.
TEST_F(MsgBoxMemory, ShowingModesDecideWhetherAChoiceAnswers) {
  StoreDefaultChoiceOn(Key, 6, false, u"13-Dec-2026", u"0000ABCD");
  EXPECT_EQ(Stored(), u"6 13-Dec-2026");
  struct Row {
    int32_t Mode;
    std::u16string Today;
    bool Show;
  };
  const Row rows[] = {
      {0, u"13-Dec-2026", false}, {1, u"13-Dec-2026", true}, {2, u"13-Dec-2026", true},
      {2, u"14-Dec-2026", false}, {7, u"13-Dec-2026", false}, // unknown mode counts as 0
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Mode);
    SetMode(r.Mode);
    TDsmaParams p;
    ASSERT_TRUE(ReadDefaultChoiceOn(Key, p, false, r.Today, u"0000ABCD"));
    EXPECT_TRUE(p.Checked);
    EXPECT_EQ(p.PressedID, 6);
    EXPECT_EQ(p.PressedDate, u"13-Dec-2026");
    EXPECT_EQ(p.Show, r.Show);
    EXPECT_EQ(RememberedAnswer(p, {}), r.Show ? -1 : mbc::Yes);
  }
}

TEST_F(MsgBoxMemory, CancelNoAndMissingButtonsNeverAnswer) {
  SetMode(0);
  TDsmaParams p;
  StoreDefaultChoiceOn(Key, 2, false, u"13-Dec-2026", u"S");
  ASSERT_TRUE(ReadDefaultChoiceOn(Key, p, false, u"20-Dec-2026", u"S"));
  EXPECT_TRUE(p.Show); // a remembered Cancel: shown, the check box ticked
  EXPECT_TRUE(p.Checked);

  StoreDefaultChoiceOn(Key, 7, false, u"13-Dec-2026", u"S");
  // The Cancel case left Show true in p, so this read must set it to false, or no answer would
  // follow.
  ASSERT_TRUE(ReadDefaultChoiceOn(Key, p, false, u"13-Dec-2026", u"S"));
  EXPECT_EQ(RememberedAnswer(p, {}), mbc::No);
  EXPECT_EQ(RememberedAnswer(p, {.NeverRememberedNo = true}), -1); // code 110

  // Yes to all remembered, the box now offers OK only: shown, not answered with code 7.
  StoreDefaultChoiceOn(Key, 107, false, u"13-Dec-2026", u"S");
  ASSERT_TRUE(ReadDefaultChoiceOn(Key, p, false, u"13-Dec-2026", u"S"));
  // The button is looked up in the present box, because callers may not handle the code of a
  // button they did not offer.
  EXPECT_EQ(RememberedAnswer(p, {.OffersPressed = false}), -1);
  EXPECT_EQ(RememberedAnswer(p, {}), mbc::YesToAll);
  // A list box answers only when its remembered list choice was applied.
  EXPECT_EQ(RememberedAnswer(p, {.HasList = true}), -1);
  EXPECT_EQ(RememberedAnswer(p, {.HasList = true, .ListRestored = true}), mbc::YesToAll);
}

// A session-bound value carries the stamp as a third part. In mode 0 the differing dates do not
// matter: an equal stamp lets the choice answer, another one shows the box with the choice still
// read.
TEST_F(MsgBoxMemory, SessionBoundChoicesFollowTheStamp) {
  SetMode(0);
  StoreDefaultChoiceOn(Key, 6, true, u"10-Dec-2026", u"11111111");
  EXPECT_EQ(Stored(), u"6 10-Dec-2026 11111111");
  TDsmaParams p;
  ASSERT_TRUE(ReadDefaultChoiceOn(Key, p, true, u"13-Dec-2026", u"11111111"));
  EXPECT_FALSE(p.Show);
  ASSERT_TRUE(ReadDefaultChoiceOn(Key, p, true, u"13-Dec-2026", u"22222222"));
  EXPECT_TRUE(p.Show); // an earlier load of the module
  // The same button in the new session: the first date stays, the stamp is new.
  StoreDefaultChoiceOn(Key, 6, true, u"13-Dec-2026", u"22222222");
  EXPECT_EQ(Stored(), u"6 10-Dec-2026 22222222");
  // Another button starts a new date.
  StoreDefaultChoiceOn(Key, 7, true, u"13-Dec-2026", u"22222222");
  EXPECT_EQ(Stored(), u"7 13-Dec-2026 22222222");
}

// Storing the same button again leaves the first date in place. Mode 2 compares that date with
// today, so confirming a choice of 10 December on the 13th does not hold it back for that day.
TEST_F(MsgBoxMemory, SameButtonKeepsItsDateAndDeleteForgets) {
  StoreDefaultChoiceOn(Key, 6, false, u"10-Dec-2026", u"S");
  StoreDefaultChoiceOn(Key, 6, false, u"13-Dec-2026", u"S");
  EXPECT_EQ(Stored(), u"6 10-Dec-2026");
  DeleteDefaultChoice(Key);
  EXPECT_EQ(Stored(), u"<none>");
  TDsmaParams p;
  EXPECT_FALSE(ReadDefaultChoiceOn(Key, p, false, u"13-Dec-2026", u"S"));
  EXPECT_TRUE(p.Show);
  EXPECT_FALSE(p.Checked);
  EXPECT_EQ(p.PressedID, -1);
}

// A usable value needs a number at its start, then a blank and a date. Anything less is treated as
// no choice: the parameters keep their defaults and the box is shown.
TEST_F(MsgBoxMemory, MalformedValuesAreNotUsed) {
  for (const char16_t* bad : {u"x 13-Dec-2026", u"6", u"", u" 6"}) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(bad)));
    MakerRegWriteString(DefaultChoicesKey, Key, bad);
    TDsmaParams p;
    EXPECT_FALSE(ReadDefaultChoiceOn(Key, p, false, u"13-Dec-2026", u"S"));
    EXPECT_TRUE(p.Show);
    EXPECT_EQ(p.PressedID, -1);
  }
}

TEST_F(MsgBoxMemory, ListChoiceKeptOnlyAboveZero) {
  // Starts at a value that no step stores, so the 0 seen after a failed read must have been
  // written by ReadListIndex.
  int32_t v = -5;
  StoreListIndex(Key, 3);
  EXPECT_TRUE(ReadListIndex(Key, v));
  EXPECT_EQ(v, 3);
  // Storing 0 also removes the 3 kept before. With no list choice to restore, RememberedAnswer
  // then gives -1 for a list box.
  StoreListIndex(Key, 0); // the first radio item: nothing kept, the box is shown again
  EXPECT_FALSE(ReadListIndex(Key, v));
  EXPECT_EQ(v, 0);
  // An empty key means a box without memory: nothing can be read back under it.
  StoreListIndex(u"", 4);
  EXPECT_FALSE(ReadListIndex(u"", v));
  MakerRegWriteString(InListIndexKey, Key, u"two");
  EXPECT_FALSE(ReadListIndex(Key, v));
  EXPECT_EQ(v, 0);
}

// Day and month are padded and abbreviated to a fixed form, since stored dates are compared as
// text.
TEST(MsgBoxDates, RememberedDatesAndStamps) {
  EXPECT_EQ(MsgBoxDateText(3, 1, 2027), u"03-Jan-2027");
  EXPECT_EQ(MsgBoxDateText(31, 12, 1999), u"31-Dec-1999");
  // Declared before msgBox and so destroyed after it: MessageBoxHook, which start-up replaces in
  // Windows builds, is put back once the library has shut down.
  plat::test::TScopedSet<TMessageBoxFunc> boxes(MessageBoxHook);
  plat::test::TScopedStart msgBox(InitZYXMsgBox, DoneZYXMsgBox);
  const std::u16string& stamp = MsgBoxSessionStamp();
  ASSERT_EQ(stamp.size(), 8u);
  for (char16_t c : stamp) EXPECT_TRUE((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'));
}

} // namespace
