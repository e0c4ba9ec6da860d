/*
 * Checks the choice of a window-procedure list, the option masks and the XP flag as plain
 * functions, without making a control or a window. Each kind of control is modelled as the set of
 * class bits it would pass. The tests feed these sets to ChooseThemedList with different options,
 * with styles on and off, for adding and for taking out.
 */
#include "gui/styling/thememgr.h"

#include <gtest/gtest.h>

#include "gui/styling/zyxthememgr.h"

namespace {

// An empty list gives 0, the set that matches no row of the table.
TThemedClasses Of(std::initializer_list<TThemedClass> Classes) {
  TThemedClasses r = 0;
  for (TThemedClass c : Classes) r |= ThemedClass(c);
  return r;
}

// The classes each kind of control passes: its own and its ancestors'.
struct TKind {
  const char* Name;
  TThemedClasses Classes;
};
const TKind Button{"button", Of({tcButtonControl, tcWinControl})};
// The same bits as Button, so the choice cannot tell the two apart.
const TKind CheckBox{"check box", Of({tcButtonControl, tcWinControl})};
const TKind TabSheet{"tab sheet", Of({tcTabSheet, tcWinControl})};
// Without tcWinControl, like the speed button, the splitter and the hide-panel button, so the
// table's last row cannot catch it.
const TKind Label{"label", Of({tcLabel})};
const TKind StaticText{"static text", Of({tcStaticText, tcWinControl})};
const TKind PageControl{"page control", Of({tcPageControl, tcWinControl})};
const TKind SpeedButton{"speed button", Of({tcSpeedButton})};
const TKind StatusBar{"status bar", Of({tcStatusBar, tcWinControl})};
const TKind TrackBar{"track bar", Of({tcTrackBar, tcWinControl})};
const TKind CheckList{"check list box", Of({tcCheckListBox, tcWinControl})};
const TKind ListView{"list view", Of({tcListView, tcWinControl})};
const TKind Animate{"animation", Of({tcAnimate, tcWinControl})};
const TKind Form{"form", Of({tcForm, tcWinControl})};
const TKind Panel{"panel", Of({tcPanel, tcWinControl})};
// Three rows match these bits; the order of the table alone makes the system panel's own row win.
const TKind ZYXPanel{"system panel", Of({tcZYXPanel, tcPanel, tcWinControl})};
const TKind GroupBox{"group box", Of({tcGroupBox, tcWinControl})};
const TKind Frame{"frame", Of({tcFrame, tcWinControl})};
const TKind Splitter{"splitter", Of({tcSplitter})};
const TKind HideButton{"hide-panel button", Of({tcHidePanelButton})};
const TKind Edit{"edit", Of({tcEdit, tcWinControl})};
const TKind WinControl{"windowed control", Of({tcWinControl})};

TEST(ThemeOptions, DefaultAndTheSystemsMask) {
  // toSubclassAnimate is bit 3, so 0xFFFFFF loses 0x8 and becomes 0xFFFFF7.
  EXPECT_EQ(DefaultThemeOptions, 0xFFFFFFu & ~ThemeOption(toSubclassAnimate));
  const TThemeOptions never = ThemeOption(toSubclassAnimate) | ThemeOption(toSubclassButtons) |
                              ThemeOption(toSubclassCheckListbox) | ThemeOption(toSubclassListView) |
                              ThemeOption(toSubclassTabSheet) | ThemeOption(toSubclassSpeedButtons) |
                              ThemeOption(toSubclassStatusBar) | ThemeOption(toSubclassTrackBar) |
                              ThemeOption(toSubclassLabel) | ThemeOption(toSubclassTabControl);
  EXPECT_EQ(never, ZYXNeverSubclassedOptions);
  // The ten options are bits 3, 4, 5, 9, 12, 13, 15, 16, 18 and 19, together 0xDB238; taken from
  // 0xFFFFFF that leaves 0xF24DC7.
  EXPECT_EQ(DefaultThemeOptions & ~ZYXNeverSubclassedOptions, 0xF24DC7u);
}

TEST(ChooseThemedList, WithTheSystemsOptions) {
  const TThemeOptions options = 0xF24DC7;
  struct Row {
    TKind Kind;
    TThemedList List;
  } rows[] = {
      {Button, TThemedList::None},       {CheckBox, TThemedList::None},
      {TabSheet, TThemedList::None},     {Label, TThemedList::None},
      {StaticText, TThemedList::None},   {PageControl, TThemedList::None},
      {SpeedButton, TThemedList::None},  {StatusBar, TThemedList::None},
      {TrackBar, TThemedList::None},     {CheckList, TThemedList::None},
      {ListView, TThemedList::None},     {Animate, TThemedList::None},
      {Form, TThemedList::Form},         {Panel, TThemedList::Panel},
      {ZYXPanel, TThemedList::ZYXPanel}, {GroupBox, TThemedList::GroupBox},
      {Frame, TThemedList::Frame},       {Splitter, TThemedList::Splitter},
      {HideButton, TThemedList::HidePanelButton}, {Edit, TThemedList::Edit},
      {WinControl, TThemedList::WinControl},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Kind.Name);
    // The kinds that end at None show that a refused row stops the search: a tab sheet also passes
    // tcWinControl, whose option (bit 17) is set in this mask, yet it does not fall through to
    // that list.
    EXPECT_EQ(ChooseThemedList(r.Kind.Classes, options, true, true), r.List);
  }
}

TEST(ChooseThemedList, TakingOutFindsTheListWhateverTheOptions) {
  // A control is taken out of the list its first matching row names.
  struct Row {
    TKind Kind;
    TThemedList List;
  } rows[] = {{Button, TThemedList::ButtonControl}, {Label, TThemedList::Label},
              {PageControl, TThemedList::TabControl}, {ZYXPanel, TThemedList::ZYXPanel},
              {CheckList, TThemedList::CheckListBox}, {WinControl, TThemedList::WinControl}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Kind.Name);
    // With options 0 only a form could be added, but for taking out a cleared option does not
    // refuse the row.
    EXPECT_EQ(ChooseThemedList(r.Kind.Classes, 0, true, false), r.List);
    // Styles being off must not change the answer either, or controls listed earlier could not be
    // taken out.
    EXPECT_EQ(ChooseThemedList(r.Kind.Classes, 0, false, false),
              r.Kind.Classes & ThemedClass(tcListView) ? TThemedList::ListView : r.List);
  }
}

TEST(ChooseThemedList, FormsAlwaysAndNoSecondRowForButtons) {
  // The form's row has no option to clear, so even options 0 give its list.
  EXPECT_EQ(ChooseThemedList(Form.Classes, 0, true, true), TThemedList::Form);
  // Buttons are windowed controls too, but their own row decides.
  EXPECT_EQ(ChooseThemedList(Button.Classes, DefaultThemeOptions & ~ThemeOption(toSubclassButtons),
                             true, true),
            TThemedList::None);
  EXPECT_EQ(ChooseThemedList(Button.Classes, DefaultThemeOptions, true, true),
            TThemedList::ButtonControl);
  // A system panel is a panel: with its own option off it is not taken as one.
  EXPECT_EQ(ChooseThemedList(ZYXPanel.Classes, DefaultThemeOptions & ~ThemeOption(toSubclassZYXPanel),
                             true, true),
            TThemedList::None);
  // No class bit matches no row, and the search runs off the end of the table.
  EXPECT_EQ(ChooseThemedList(Of({}), DefaultThemeOptions, true, true), TThemedList::None);
}

TEST(ChooseThemedList, WithoutVisualStylesOnlyListViews) {
  // The form's row needs no option, but with styles off an added control that is not a list view
  // is refused before the table is reached.
  EXPECT_EQ(ChooseThemedList(Form.Classes, DefaultThemeOptions, false, true), TThemedList::None);
  EXPECT_EQ(ChooseThemedList(Edit.Classes, DefaultThemeOptions, false, true), TThemedList::None);
  EXPECT_EQ(ChooseThemedList(ListView.Classes, DefaultThemeOptions, false, true),
            TThemedList::ListView);
  // The list view's option still counts with styles off.
  EXPECT_EQ(ChooseThemedList(ListView.Classes, DefaultThemeOptions & ~ThemeOption(toSubclassListView),
                             false, true),
            TThemedList::None);
}

TEST(XPFlag, FromTheSystemVersion) {
  struct Row {
    uint32_t Major, Minor;
    // 4.90 has a high minor number under a major below 5, and 6.0 and 10.0 have minor 0, so a test
    // of the minor number alone would fail here.
    bool XP;
  } rows[] = {{4, 90, false}, {5, 0, false}, {5, 1, true}, {5, 2, true}, {6, 0, true}, {10, 0, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.Major << "." << r.Minor);
    EXPECT_EQ(IsXPOrLater(r.Major, r.Minor), r.XP);
  }
}

} // namespace
