/*
 * Checks the dialog decisions that need no window by calling the plain functions with literal
 * inputs and comparing what they return. The larger sets are tables: a row holds the input and the
 * wanted result, and a loop puts the row's name or class into the failure trace. No test leaves
 * anything for another, and no window or message loop is needed. Only the switch test touches
 * process state, through InitDialog and the global AlwaysShowHelp.
 */
#include "gui/winobj/dialog.h"

#include <gtest/gtest.h>

#include "platform/process.h"
#include "platform/winctl.h"

namespace {

// Class names match without regard to case, then the style decides. For "Button" the bit 0x8000
// gives an image button only with the push button kinds: 0x8000 and 0x8001 become ButtonImage,
// while 0x8002 stays a check box. For "Edit" the bit 4 separates the memo (0x50810004) from the
// single-line edit (0x50810080).
TEST(DialogItems, ClassAndStyleChooseTheControl) {
  using K = TItemControl;
  struct Row {
    const char16_t* Class;
    uint32_t Style;
    K Want;
  } rows[] = {
      {u"Static", 0x50000003, K::IconImage},   {u"borstatic", 0x0E, K::BitmapImage},
      {u"STATIC", 0x50000000, K::Static},      {u"Static", 0x0B, K::Static},
      {u"Button", 0x50010002, K::CheckBox},    {u"Button", 3, K::CheckBox},
      {u"Button", 4, K::RadioButton},          {u"button", 9, K::RadioButton},
      {u"Button", 7, K::GroupBox},             {u"Button", 0x8000, K::ButtonImage},
      {u"Button", 0x8001, K::ButtonImage},     {u"Button", 1, K::Button},
      {u"Button", 5, K::Button},               {u"Button", 6, K::Button},
      {u"Button", 0x8002, K::CheckBox},        {u"Edit", 0x50810004, K::Memo},
      {u"Edit", 0x50810080, K::Edit},          {u"BorCheck", 0, K::CheckBox},
      {u"BorRadio", 0, K::RadioButton},        {u"BorShade", 0, K::GroupBox},
      {u"BorBtn", 0x8000, K::ButtonImage},     {u"BorBtn", 1, K::Button},
      {u"Listbox", 0, K::ListBox},             {u"Combobox", 0, K::ComboBox},
      {u"Scrollbar", 0, K::ScrollBar},         {u"SysListView32", 0, K::Invalid},
      {u"", 0, K::Invalid},
  };
  for (const Row& r : rows) {
    // The string constructor narrows each UTF-16 unit to a char, which keeps these class names
    // readable because they are plain ASCII.
    SCOPED_TRACE(std::string(r.Class, r.Class + std::char_traits<char16_t>::length(r.Class)) +
                 " " + std::to_string(r.Style));
    EXPECT_EQ(ControlForItem(r.Class, r.Style), r.Want);
  }
  EXPECT_EQ(ButtonImageBitmapId(5), 1005);
}

TEST(DialogItems, InvalidClassNameMessage) {
  EXPECT_EQ(InvalidClassNameText(u"Foo"),
            u"Foo: is invalid Class Name. Cannot define standard class.");
}

TEST(DialogSwitch, AlwaysShowHelpInAnyCase) {
  EXPECT_TRUE(HasAlwaysShowHelp({u"prog.exe", u"-alwaysSHOWhelp"}));
  EXPECT_TRUE(HasAlwaysShowHelp({u"-AlwaysShowHelp"}));
  // The whole argument must match: a trailing X or a missing dash is enough to fail.
  EXPECT_FALSE(HasAlwaysShowHelp({u"prog.exe", u"-AlwaysShowHelpX", u"AlwaysShowHelp"}));
  EXPECT_FALSE(HasAlwaysShowHelp({}));
  // The test program is run without the switch.
  InitDialog();
  EXPECT_FALSE(AlwaysShowHelp);
}

TEST(DialogArrange, SmallestIntersectingGroupBox) {
  // The areas are 40000, 8100 and 5000, and the last box lies apart from the other two.
  const std::vector<TRect> boxes = {{0, 0, 200, 200}, {10, 10, 100, 100}, {300, 0, 400, 50}};
  EXPECT_EQ(SmallestIntersectingBox({20, 20, 40, 30}, boxes), 1); // inside both: the inner
  EXPECT_EQ(SmallestIntersectingBox({150, 150, 160, 160}, boxes), 0);
  // This rectangle spans the gap: it overlaps box 0 from 195 to 200 and box 2 from 300 to 320. Box
  // 2 wins by area, 5000 against 40000, although box 0 comes first in the list.
  EXPECT_EQ(SmallestIntersectingBox({195, 20, 320, 30}, boxes), 2);
  EXPECT_EQ(SmallestIntersectingBox({500, 500, 510, 510}, boxes), -1);
  // Touching edges do not intersect.
  EXPECT_EQ(SmallestIntersectingBox({200, 0, 210, 10}, {{0, 0, 200, 200}}), -1);
  EXPECT_EQ(SmallestIntersectingBox({0, 0, 10, 10}, {}), -1);
}

TEST(DialogArrange, OuterGroupBoxesGoBehindInnerOnes) {
  // Sent to the back one by one: the last sent ends up rearmost, so inner boxes go first.
  const std::vector<TRect> nested = {{0, 0, 300, 300}, {10, 10, 200, 200}, {20, 20, 100, 100}};
  // The result lists indexes in the order of sending: 2 goes to the back first, then 1, then 0,
  // which leaves 0 rearmost.
  EXPECT_EQ(GroupBoxBackOrder(nested), (std::vector<int32_t>{2, 1, 0}));
  const std::vector<TRect> innerFirst = {{20, 20, 100, 100}, {0, 0, 300, 300}};
  EXPECT_EQ(GroupBoxBackOrder(innerFirst), (std::vector<int32_t>{0, 1}));
  // Borders count as inside; side by side boxes keep their order.
  EXPECT_EQ(GroupBoxBackOrder({{0, 0, 100, 100}, {0, 0, 100, 50}}), (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(GroupBoxBackOrder({{0, 0, 10, 10}, {20, 0, 30, 10}}), (std::vector<int32_t>{0, 1}));
  EXPECT_TRUE(GroupBoxBackOrder({}).empty());
}

TEST(DialogTabOrder, RadioGroupKeepsOneStop) {
  // Only the addresses of these two serve, as group identities; their values are never read.
  int g1 = 0, g2 = 0;
  struct Case {
    const char* Name;
    std::vector<TTabEntry> In;
    std::vector<bool> Keep;
  } cases[] = {
      {"second of three checked",
       {{true, &g1, false}, {true, &g1, true}, {true, &g1, false}},
       {false, true, false}},
      {"none checked keeps the first",
       {{true, &g1, false}, {true, &g1, false}, {true, &g1, false}},
       {true, false, false}},
      {"first checked", {{true, &g1, true}, {true, &g1, false}}, {true, false}},
      {"groups apart and other controls stay",
       {{false, nullptr, false}, {true, &g1, false}, {true, &g2, true}, {true, &g1, true},
        {true, &g2, false}, {false, nullptr, false}},
       {true, false, true, true, false, true}},
      {"radios without group are one group",
       {{true, nullptr, false}, {true, nullptr, true}}, {false, true}},
  };
  // The interleaved row shows that a group need not be contiguous. Entries 1 and 3 belong to g1
  // and entries 2 and 4 to g2; the checked ones, 3 and 2, keep their stops, and entry 1 loses its
  // stop to a button that comes later in the list.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(FilterRadioTabStops(c.In), c.Keep);
  }
}

TEST(DialogArrange, DefaultAndCancelCandidates) {
  // The first four are the standard Windows button results; 107 stands for a result that has no
  // part of its own.
  constexpr int32_t ok = 1, cancel = 2, yes = 6, no = 7, other = 107;
  struct Row {
    const char* Name;
    std::vector<TButtonWeight> Buttons;
    // Wanted indexes into Buttons, with -1 for no such button.
    int32_t Default, Cancel;
  } rows[] = {
      {"a lone OK: default, no cancel button", {{ok}}, 0, -1},
      {"OK and Cancel", {{ok}, {cancel}}, 0, 1},
      {"Yes and No", {{yes}, {no}}, 0, 1},
      {"OK wins over an earlier Yes", {{yes}, {ok}}, 1, -1},
      {"Yes does not displace OK", {{ok}, {yes}}, 0, -1},
      {"the last of two OK buttons", {{ok}, {ok}}, 1, -1},
      {"OK does not displace a marked default", {{other, true}, {ok}}, 0, -1},
      {"Cancel does not displace a marked cancel", {{other, false, true}, {cancel}}, -1, 0},
      // Yes, No, Cancel with Cancel as the default: Escape still answers Cancel, not No.
      {"Cancel marked default is the cancel button too",
       {{yes}, {no}, {cancel, true}}, 2, 2},
      {"OK marked cancel is the default too", {{ok, false, true}}, 0, 0},
      {"a marked default always wins", {{ok, true}, {other, true}}, 1, -1},
      {"other results count only when marked", {{other}, {other}}, -1, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    // The two choices are compared separately, since one button may hold both parts. With Yes, No
    // and a Cancel marked default, index 2 is the default by its mark and the cancel button by its
    // result, ahead of No at index 1.
    const TButtonChoice c = ChooseDefaultAndCancel(r.Buttons);
    EXPECT_EQ(c.Default, r.Default);
    EXPECT_EQ(c.Cancel, r.Cancel);
  }
}

TEST(DialogKeys, EscapeAndAltF4) {
  using A = TDialogKeyAction;
  namespace vk = plat::vk;
  struct Row {
    const char* Name;
    // The braces below fill Key, Shift, Alt and Ctrl in that order, so {vk::F4, true, true} is
    // Shift+Alt+F4 without Ctrl.
    TDialogKey K;
    bool NoCancel, CloseEnabled;
    A Want;
  } rows[] = {
      {"Escape, no cancel button", {vk::Escape}, true, true, A::SysClose},
      {"Escape, no cancel, Close disabled", {vk::Escape}, true, false, A::PassOn},
      {"Escape with a cancel button", {vk::Escape}, false, true, A::PassOn},
      {"Shift+Escape", {vk::Escape, true}, true, true, A::PassOn},
      {"Alt+F4, Close enabled", {vk::F4, false, true}, false, true, A::PassOn},
      // The system's close command that follows is refused by the dialog.
      {"Alt+F4, Close disabled", {vk::F4, false, true}, false, false, A::PassOn},
      {"Shift+Alt+F4, Close disabled", {vk::F4, true, true}, false, false, A::SysClose},
      {"Ctrl+Shift+Alt+F4, Close disabled", {vk::F4, true, true, true}, false, false, A::PassOn},
      {"F4 alone", {vk::F4}, true, false, A::PassOn},
  };
  // Escape closes only when unshifted, without a cancel button and with Close enabled.
  // Shift+Alt+F4 closes even with Close disabled, but adding Ctrl makes it an ordinary key again.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    EXPECT_EQ(DialogKeyAction(r.K, r.NoCancel, r.CloseEnabled), r.Want);
  }
}

} // namespace
