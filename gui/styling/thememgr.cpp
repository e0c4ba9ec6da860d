/*
 * Decides which window-procedure list a control belongs to by walking a fixed table of class
 * tests, where the first class the control passes settles the answer. Two checks ahead of the
 * table deal with styles being off. A separate test tells from a version number whether the system
 * can have visual styles.
 */
#include "gui/styling/thememgr.h"

namespace {
// Each class test with its option (-1: always) and its list, in the order they are tried.
struct TRow {
  TThemedClass Class;
  int8_t Option;
  TThemedList List;
};
// A class must stand before its ancestors: the system panel precedes tcPanel, and tcWinControl
// comes last because higher up it would claim every windowed control.
constexpr TRow Rows[] = {
    {tcButtonControl, toSubclassButtons, TThemedList::ButtonControl},
    {tcSpeedButton, toSubclassSpeedButtons, TThemedList::SpeedButton},
    {tcGroupBox, toSubclassGroupBox, TThemedList::GroupBox},
    {tcTabSheet, toSubclassTabSheet, TThemedList::TabSheet},
    {tcZYXPanel, toSubclassZYXPanel, TThemedList::ZYXPanel},
    {tcPanel, toSubclassPanel, TThemedList::Panel},
    {tcFrame, toSubclassFrame, TThemedList::Frame},
    {tcListView, toSubclassListView, TThemedList::ListView},
    {tcTrackBar, toSubclassTrackBar, TThemedList::TrackBar},
    {tcCheckListBox, toSubclassCheckListbox, TThemedList::CheckListBox},
    {tcStatusBar, toSubclassStatusBar, TThemedList::StatusBar},
    {tcSplitter, toSubclassSplitter, TThemedList::Splitter},
    {tcAnimate, toSubclassAnimate, TThemedList::Animate},
    {tcForm, -1, TThemedList::Form},
    {tcLabel, toSubclassLabel, TThemedList::Label},
    {tcHidePanelButton, toSubclassZYXHidePanelButton, TThemedList::HidePanelButton},
    {tcStaticText, toSubclassLabel, TThemedList::StaticText},
    {tcPageControl, toSubclassTabControl, TThemedList::TabControl},
    {tcEdit, toSubclassWinControl, TThemedList::Edit},
    {tcWinControl, toSubclassWinControl, TThemedList::WinControl},
};
} // namespace

TThemedList ChooseThemedList(TThemedClasses Classes, TThemeOptions Options, bool ThemesEnabled,
                             bool Subclass) {
  // Testing the sign first keeps -1 from being used as a shift count.
  auto allowed = [&](int8_t Option) { return Option < 0 || (Options & ThemeOption(static_cast<TThemeOption>(Option))); };
  if (!ThemesEnabled && (Classes & ThemedClass(tcListView)))
    return allowed(toSubclassListView) || !Subclass ? TThemedList::ListView : TThemedList::None;
  // Taking out goes on to the table even with styles off, so a control listed while they were on
  // is still found.
  if (!ThemesEnabled && Subclass) return TThemedList::None;
  for (const TRow& r : Rows)
    if (Classes & ThemedClass(r.Class))
      return allowed(r.Option) || !Subclass ? r.List : TThemedList::None;
  return TThemedList::None;
}

// The minor number counts only for major 5: 5.0 gives false, 5.1 and 6.0 true.
bool IsXPOrLater(uint32_t Major, uint32_t Minor) { return Major > 5 || (Major == 5 && Minor > 0); }
