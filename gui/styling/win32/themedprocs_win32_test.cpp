/*
 * Sends window messages to themed controls and checks two records: what the theme recorder painted
 * (Themes.Paints) and what reached a control's own handling (Saw and Find on the TSeen classes).
 * The first three tests probe the tab row's region by points and need no fixture; the others use
 * the form, manager and recorder of ThemedWndProcs, some calling a shared routine with the
 * control's list, others going through WindowProc. Both records grow until cleared, so a test that
 * repeats a step clears them in between, after any call that may itself cause painting. The last
 * test reads pixels from a captured control instead of the recorder.
 */
#include "gui/styling/themedprocs.h"

#include <gtest/gtest.h>

#include "gui/controls/zyxcaptbtn.h"
#include "gui/styling/win32/themedprocs_testutil.h"
#include "gui/styling/win32/themedprocs_win32.h"
#include "gui/vcl/comctrls.h"
#include "gui/vcl/textctrls.h"
#include "platform/gdi.h"
#include "platform/gdicalls.h"
#include "platform/winctl.h"

namespace {

// The region is what the tab outlines leave uncovered around the row. Tab 1 is selected and counts
// as grown by two pixels, so its corner lies at (48, 0) instead of (50, 2). The strip beside the
// last tab, which ends at 150, still holds x = 151 but not 153, although the client area is 200
// wide.
TEST(ThemedProcsWin, TabRowRegionOfThreeTabsWithTheMiddleSelected) {
  const std::vector<TRect> Tabs{{2, 2, 50, 20}, {50, 2, 100, 20}, {100, 2, 150, 20}};
  plat::TRegionGuard g{TabRowRegion(Tabs, 1, false, {0, 0, 200, 100})};
  ASSERT_NE(g.R, nullptr);
  struct Row {
    const char* Name;
    // A tab's right and bottom edges are exclusive: for a tab ending at 20, y = 19 is its lowest
    // row.
    TPoint P;
    bool In;
  } Rows[] = {
      {"corner of a tab outside its outline", {2, 2}, true},
      {"inside a tab", {25, 10}, false},
      {"lower corner: the outline reaches below the tab", {2, 19}, false},
      {"corner of the grown selected tab", {48, 0}, true},
      {"inside the selected tab", {75, 10}, false},
      {"neighbour's corner under the grown selected tab is gone", {49, 2}, false},
      {"strip right of the last tab", {151, 10}, true},
      {"beyond the strip", {153, 10}, false},
      {"below the row", {10, 40}, false},
  };
  for (const Row& r : Rows) {
    // Names the failing row in the test output; the loops below do the same.
    SCOPED_TRACE(r.Name);
    EXPECT_EQ(plat::PointInRegion(g.R, r.P), r.In);
  }
}

// The strip is two pixels wide and starts further right when the last tab is the selected one.
// With that tab ending at 100, a single line has it at 104 and 105, with 106 outside; several
// lines have it at 102 and 103, with 104 outside.
TEST(ThemedProcsWin, TabRowRegionStripOfTheSelectedLastTabMovesFurther) {
  const std::vector<TRect> Tabs{{2, 2, 50, 20}, {50, 2, 100, 20}};
  for (const bool MultiLine : {false, true}) {
    SCOPED_TRACE(MultiLine ? "multi-line" : "single line");
    plat::TRegionGuard g{TabRowRegion(Tabs, 1, MultiLine, {0, 0, 200, 100})};
    const int32_t Shift = MultiLine ? 2 : 4;
    EXPECT_TRUE(plat::PointInRegion(g.R, {100 + Shift, 10}));
    EXPECT_TRUE(plat::PointInRegion(g.R, {100 + Shift + 1, 10}));
    EXPECT_FALSE(plat::PointInRegion(g.R, {100 + Shift + 2, 10}));
  }
}

// An empty list goes with -1 as the selected index. The region is then the whole client rectangle,
// which the tab control's painting test relies on later.
TEST(ThemedProcsWin, TabRowRegionWithoutTabsIsTheClientArea) {
  plat::TRegionGuard g{TabRowRegion({}, -1, false, {0, 0, 120, 30})};
  TRect box;
  ASSERT_TRUE(plat::RegionBox(g.R, box));
  EXPECT_EQ(box, (TRect{0, 0, 120, 30}));
}

using TPaintKind = TThemeRecorder::TPaintKind;
using enum plat::TThemedElement;

// A device context to paint into; freed at the end.
struct TDib {
  plat::TDibSection D;
  // A fatal assertion cannot be used in a constructor, so a failed creation is recorded as a
  // failure and the test goes on.
  TDib(int32_t W = 40, int32_t H = 30) { EXPECT_TRUE(plat::CreateDibSection(W, H, D)); }
  ~TDib() { plat::FreeDibSection(D); }
  // The handle as a number, the form in which messages carry it in wParam.
  uintptr_t DC() const { return reinterpret_cast<uintptr_t>(D.DC); }
};

// The expected answer to the colour messages. Stock objects belong to GDI, so the handle can be
// compared directly and is not freed.
intptr_t NullBrush() {
  return reinterpret_cast<intptr_t>(plat::Gdi().GetStockObject(plat::StockNullBrush));
}

// The return value alone does not tell the two finished cases apart: it is true both when a
// listener took the message and when it went on to the control with styles off. Saw tells which of
// the two happened.
TEST_F(ThemedWndProcs, CommonStartListenersFirstThenOnlyWithStyles) {
  auto* c = Add(new TSeen<TCustomControl>(Form, nullptr));
  // ListOf gives null for a control the manager has not taken, so the control must be added before
  // its list is dereferenced.
  TWindowProcList& list = *Mgr->ListOf(c);
  bool take = true;
  // The listener reads take by reference, so each row switches it without registering another one.
  // Messages other than WM_USER stay unhandled and do not disturb the control.
  Mgr->RegisterListener({this, [&](TThemeManager*, TControl*, TMessage& M, bool& Handled) {
                           Handled = M.Msg == plat::wm::User && take;
                         }});
  struct Row {
    const char* Name;
    bool Take, Styles, Done, Reached;
  } Rows[] = {
      {"a listener takes it: nothing else sees it", true, true, true, false},
      {"styles on: the themed handling goes on", false, true, false, false},
      {"styles off: straight to the control", false, false, true, true},
  };
  for (const Row& r : Rows) {
    SCOPED_TRACE(r.Name);
    take = r.Take;
    Themes.Enabled = r.Styles;
    c->Messages.clear();
    TMessage m{plat::wm::User};
    EXPECT_EQ(ThemedMessageDone(list, c, m), r.Done);
    EXPECT_EQ(c->Saw(plat::wm::User), r.Reached);
  }
}

// Covers both sources of the rectangle: the client area, then the update rectangle. In either case
// the control still gets the message and the result is the null brush, even if nothing was
// painted.
TEST_F(ThemedWndProcs, ParentBackgroundFirstThenTheControlAndTheNullBrush) {
  auto* c = Add(new TSeen<TCustomControl>(Form, nullptr));
  c->SetBounds(10, 10, 40, 30);
  TWindowProcList& list = *Mgr->ListOf(c);
  TDib dib;
  // The client rectangle when the update rectangle is not asked for.
  TMessage m{CN_CTLCOLORSTATIC, dib.DC()};
  PaintParentBackgroundFirst(list, c, m, false);
  EXPECT_EQ(m.Result, NullBrush());
  EXPECT_TRUE(c->Saw(CN_CTLCOLORSTATIC));
  ASSERT_EQ(Themes.Paints.size(), 1u);
  const auto& p = Themes.Paints[0];
  EXPECT_EQ(p.Kind, TPaintKind::ParentBackground);
  EXPECT_EQ(p.Element, teNone);
  EXPECT_EQ(p.Wnd, c->Handle());
  EXPECT_EQ(p.Flags, 0u);
  EXPECT_EQ(p.Rect, (TRect{0, 0, 40, 30}));
  // With the update rectangle: nothing waiting, nothing painted, still passed on.
  Form->Show();
  // Paints what is waiting so that no update rectangle is left. The records are cleared afterwards
  // because this painting may add to them.
  plat::UpdateWindowNow(c->Handle());
  Themes.Paints.clear();
  c->Messages.clear();
  m = TMessage{CN_CTLCOLORSTATIC, dib.DC()};
  PaintParentBackgroundFirst(list, c, m, true);
  EXPECT_TRUE(Themes.Paints.empty());
  EXPECT_TRUE(c->Saw(CN_CTLCOLORSTATIC));
  EXPECT_EQ(m.Result, NullBrush());
  // Invalidating the whole window makes the update rectangle equal to the client area, hence 40 by
  // 30 again below.
  plat::InvalidateWindow(c->Handle(), false);
  PaintParentBackgroundFirst(list, c, m, true);
  ASSERT_EQ(Themes.Paints.size(), 1u);
  EXPECT_EQ(Themes.Paints[0].Rect, (TRect{0, 0, 40, 30}));
}

// Taken is the routine's return value and PassedOn tells whether the control's own handling saw
// the message. They are separate: a key press is both taken and passed on, while erasing with
// ParentColor is taken and stops there.
TEST_F(ThemedWndProcs, CommonWindowProcTable) {
  auto* c = Add(new TSeen<TCustomControl>(Form, nullptr));
  TWindowProcList& list = *Mgr->ListOf(c);
  TDib dib;
  struct Row {
    const char* Name;
    uint32_t Msg;
    uintptr_t WParam;
    bool ParentColor, Taken, PassedOn;
    TPaintKind Paint; // what the theme records, when Painted
    bool Painted;
    // Compared for taken messages other than WM_NCPAINT, so the value in the remaining rows is a
    // filler.
    intptr_t Result;
  } Rows[] = {
      {"erase with ParentColor", plat::wm::EraseBkgnd, dib.DC(), true, true, false,
       TPaintKind::ParentBackground, true, 1},
      {"erase without", plat::wm::EraseBkgnd, dib.DC(), false, false, false,
       TPaintKind::ParentBackground, false, 0},
      {"non-client paint: border after the control", plat::wm::NcPaint, 1, false, true, true,
       TPaintKind::Border, true, 0},
      {"static colour with ParentColor", CN_CTLCOLORSTATIC, dib.DC(), true, true, true,
       TPaintKind::ParentBackground, false, NullBrush()},
      {"static colour without", CN_CTLCOLORSTATIC, dib.DC(), false, false, false,
       TPaintKind::ParentBackground, false, 0},
      {"key down", plat::wm::KeyDown, 'A', false, true, true, TPaintKind::Border, false, 0},
      {"other", plat::wm::User, 0, true, false, false, TPaintKind::Border, false, 0},
  };
  for (const Row& r : Rows) {
    SCOPED_TRACE(r.Name);
    c->SetParentColor(r.ParentColor);
    c->Messages.clear();
    Themes.Paints.clear();
    TMessage m{r.Msg, r.WParam};
    EXPECT_EQ(CommonWindowProc(list, c, m), r.Taken);
    EXPECT_EQ(c->Saw(r.Msg), r.PassedOn);
    if (r.Taken && r.Msg != plat::wm::NcPaint) {
      EXPECT_EQ(m.Result, r.Result);
    }
    // Counts records of the row's kind, so a row with Painted false still needs a meaningful kind:
    // it names the painting that must not happen.
    EXPECT_EQ(Themes.PaintsOf(r.Paint).size(), r.Painted ? 1u : 0u);
    if (r.Painted && r.Paint == TPaintKind::ParentBackground) {
      const auto& p = Themes.Paints[0];
      EXPECT_EQ(p.Element, teNone);
      EXPECT_FALSE(p.Rect.has_value()); // the whole control
    }
    if (r.Painted && r.Paint == TPaintKind::Border) {
      // The border is looked for at the end of the records because it has to be drawn after the
      // control's own non-client painting, which would otherwise cover it.
      EXPECT_EQ(Themes.Paints.back().Wnd, c->Handle());
      EXPECT_EQ(Themes.Paints.back().Flags, 0u); // the corner is not erased
    }
  }
}

// Tab brings back the focus frames and Alt the underlined access keys. In wParam the low word 2
// means clear and the high word says which cue is hidden no longer: 0x10002 is 1 for focus,
// 0x20002 is 2 for access keys. A letter is taken as well but changes no cue.
TEST_F(ThemedWndProcs, KeyboardCuesThroughTheCommonHandling) {
  auto* c = Add(new TSeen<TCustomControl>(Form, nullptr));
  TWindowProcList& list = *Mgr->ListOf(c);
  struct Row {
    uint32_t Msg, Key;
    uintptr_t Sent; // WM_CHANGEUISTATE's wParam; 0: none
  } Rows[] = {
      {plat::wm::KeyDown, plat::vk::Tab, 0x10002},
      {CN_KEYDOWN, plat::vk::Tab, 0x10002},
      {plat::wm::SysKeyDown, plat::vk::Menu, 0x20002},
      {plat::wm::KeyDown, 'A', 0},
  };
  for (const Row& r : Rows) {
    SCOPED_TRACE(r.Key);
    Form->Messages.clear();
    TMessage m{r.Msg, r.Key};
    EXPECT_TRUE(CommonWindowProc(list, c, m));
    // The request is looked for on the form, not on the control that got the key.
    const TMessage* sent = Form->Find(plat::wm::ChangeUIState);
    // Compares presence with expectation in both directions, so an unwanted request fails as well
    // as a missing one.
    ASSERT_EQ(sent != nullptr, r.Sent != 0);
    if (sent) {
      EXPECT_EQ(sent->WParam, r.Sent);
    }
  }
}

// The same call is made twice with only the parent's DoubleBuffered changed. First the theme
// paints with the given element and rectangle, and flag 1 stands for OnlyIfTransparent; then the
// theme records nothing and the form gets WM_ERASEBKGND instead.
TEST_F(ThemedWndProcs, ParentBackgroundOrEraseAsksADoubleBufferedParentToErase) {
  auto* c = Add(new TSeen<TCustomControl>(Form, nullptr));
  c->SetBounds(5, 6, 40, 30);
  TDib dib;
  const TRect r{1, 2, 3, 4};
  DrawParentBackgroundOrErase(c, dib.D.DC, tbGroupBoxNormal, true, &r);
  ASSERT_EQ(Themes.Paints.size(), 1u);
  EXPECT_EQ(Themes.Paints[0].Element, tbGroupBoxNormal);
  EXPECT_EQ(Themes.Paints[0].Flags, 1u);
  EXPECT_EQ(Themes.Paints[0].Rect, r);
  EXPECT_FALSE(Form->Saw(plat::wm::EraseBkgnd));
  Form->DoubleBuffered = true;
  Themes.Paints.clear();
  DrawParentBackgroundOrErase(c, dib.D.DC, tbGroupBoxNormal, true, &r);
  EXPECT_TRUE(Themes.Paints.empty());
  EXPECT_TRUE(Form->Saw(plat::wm::EraseBkgnd));
}

// The text, rectangle and flags must arrive at the theme unchanged; the routine only chooses the
// element.
TEST_F(ThemedWndProcs, DisabledTextInTheStyleOfADisabledCheckBox) {
  TDib dib;
  DrawDisabledThemedText(dib.D.DC, u"Name", {1, 2, 30, 20}, 0x841);
  ASSERT_EQ(Themes.Paints.size(), 1u);
  const auto& p = Themes.Paints[0];
  EXPECT_EQ(p.Kind, TPaintKind::Text);
  EXPECT_EQ(p.Element, tbCheckBoxUncheckedDisabled);
  EXPECT_EQ(p.Text, u"Name");
  EXPECT_EQ(p.Rect, (TRect{1, 2, 30, 20}));
  EXPECT_EQ(p.Flags, 0x841u);
}

// A visible graphic child gets WM_PAINT with the caller's device context in wParam. Hidden
// children are left out, and so are windowed ones, which paint through windows of their own.
TEST_F(ThemedWndProcs, GraphicChildrenPaintThroughTheirWindowProc) {
  auto* g = new TSeen<TGraphicControl>(Form, Form);
  auto* hidden = new TSeen<TGraphicControl>(Form, Form);
  hidden->Hide();
  auto* w = new TSeen<TCustomControl>(Form, Form);
  TDib dib;
  PaintGraphicChildren(Form, dib.D.DC);
  const TMessage* m = g->Find(plat::wm::Paint);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->WParam, dib.DC());
  EXPECT_FALSE(hidden->Saw(plat::wm::Paint));
  EXPECT_FALSE(w->Saw(plat::wm::Paint));
}

// ---- The procedures of forms, frames, list views, splitters, status bars, tab sheets and
// tab controls, hide-panel buttons, edits, windowed controls and animations ----

constexpr uint32_t LvcfText = 0x4, LvcfImage = 0x10;

// The column record a list view receives (LVCOLUMNW) and a notification header (NMHDR).
struct TColumn {
  // The address of the record goes to the control in lParam, so the order and size of the fields
  // must stay those of the platform's structure.
  uint32_t Mask;
  int32_t Fmt, Cx;
  char16_t* Text;
  int32_t TextMax, SubItem, Image, Order;
};
struct TNotifyHeader {
  void* From;
  uintptr_t Id;
  // Notification codes are negative numbers kept in an unsigned field, which is why the tests cast
  // them.
  uint32_t Code;
};
// WM_NCCALCSIZE's record with wParam true (NCCALCSIZE_PARAMS) and room for its WINDOWPOS.
struct TNcCalcSize {
  TRect Rects[3];
  void* Pos;
};

// A control of each procedure that remembers what reached its own handling.
struct TSeenControls {
  TSeen<TCustomFrame>* Frame;
  TSeen<TCustomStatusBar>* Status;
  TSeen<TTabSheet>* Sheet;
  TSeen<TCustomEdit>* Edit;
  TSeen<TAnimate>* Animate;
  TSeen<TCustomListView>* List;
  TSeen<TCustomControl>* Plain;
  TSeen<TPageControl>* Tabs;
  std::vector<std::pair<const char*, TControl*>> All() const {
    return {{"frame", Frame}, {"status bar", Status}, {"tab sheet", Sheet}, {"edit", Edit},
            {"animation", Animate}, {"list view", List}, {"windowed control", Plain},
            {"tab control", Tabs}};
  }
  // The answers come in the order of All(): index 5 is the list view and index 7 the tab control.
  // The expected vectors of eight values depend on this order, so a new kind has to be added to
  // both functions and to those vectors.
  std::vector<bool> Saw(uint32_t Msg) const {
    return {Frame->Saw(Msg), Status->Saw(Msg), Sheet->Saw(Msg), Edit->Saw(Msg),
            Animate->Saw(Msg), List->Saw(Msg), Plain->Saw(Msg), Tabs->Saw(Msg)};
  }
};

// Gives a test one control of each kind in C, all with the same bounds and their parent's colour.
// A test that needs another state changes it on the control itself.
class ThemedWndProcsOfKinds : public ThemedWndProcs {
protected:
  void SetUp() override {
    ThemedWndProcs::SetUp();
    // Set before the controls are added, so that the animation can be given its own list when the
    // manager takes it.
    Mgr->SetOptions(DefaultThemeOptions | ThemeOption(toSubclassAnimate));
    C.Frame = Add(new TSeen<TCustomFrame>(Form, nullptr));
    C.Status = Add(new TSeen<TCustomStatusBar>(Form, nullptr));
    C.Sheet = Add(new TSeen<TTabSheet>(Form, nullptr));
    C.Edit = Add(new TSeen<TCustomEdit>(Form, nullptr));
    C.Animate = Add(new TSeen<TAnimate>(Form, nullptr));
    C.List = Add(new TSeen<TCustomListView>(Form, nullptr));
    C.Plain = Add(new TSeen<TCustomControl>(Form, nullptr));
    C.Tabs = Add(new TSeen<TPageControl>(Form, nullptr));
    for (auto& [name, c] : C.All()) {
      // The 60 by 40 size returns as the expected rectangle in the erasing and tab control tests.
      c->SetBounds(0, 0, 60, 40);
      c->SetParentColor(true);
    }
  }
  TSeenControls C;
};

TEST_F(ThemedWndProcsOfKinds, EachKindHasItsOwnList) {
  const std::pair<TControl*, TThemedList> Rows[] = {
      {C.Frame, TThemedList::Frame},       {C.Status, TThemedList::StatusBar},
      {C.Sheet, TThemedList::TabSheet},    {C.Edit, TThemedList::Edit},
      {C.Animate, TThemedList::Animate},   {C.List, TThemedList::ListView},
      {C.Plain, TThemedList::WinControl},  {C.Tabs, TThemedList::TabControl}};
  for (const auto& [c, kind] : Rows) {
    SCOPED_TRACE(static_cast<int>(kind));
    // Compares addresses: the control must be in the manager's own list of that kind, not in an
    // equal one.
    EXPECT_EQ(Mgr->ListOf(c), &Mgr->List(kind));
  }
}

// The message goes through WindowProc, so this checks that the procedure of each kind begins with
// the listeners, not just that the shared routine does.
TEST_F(ThemedWndProcsOfKinds, AListenersMessageNeverReachesTheControlNorThePainting) {
  TDib dib;
  Mgr->RegisterListener({this, [](TThemeManager*, TControl*, TMessage& M, bool& Handled) {
                           Handled = M.Msg == plat::wm::EraseBkgnd;
                         }});
  for (auto& [name, c] : C.All()) {
    SCOPED_TRACE(name);
    TMessage m{plat::wm::EraseBkgnd, dib.DC()};
    c->WindowProc(m);
  }
  EXPECT_TRUE(Themes.Paints.empty());
  EXPECT_EQ(C.Saw(plat::wm::EraseBkgnd), std::vector<bool>(8, false));
}

// With styles off, erasing must reach all eight controls and nothing may be painted. WM_NCCALCSIZE
// is sent too because the status bar's procedure adds redraw flags to its result when styles are
// on.
TEST_F(ThemedWndProcsOfKinds, WithoutStylesOnlyListViewsAct) {
  TDib dib;
  Themes.Enabled = false;
  for (auto& [name, c] : C.All()) {
    SCOPED_TRACE(name);
    TMessage m{plat::wm::EraseBkgnd, dib.DC()};
    c->WindowProc(m);
    TNcCalcSize calc{};
    m = TMessage{plat::wm::NcCalcSize, 1, reinterpret_cast<intptr_t>(&calc)};
    c->WindowProc(m);
    EXPECT_EQ(m.Result & WvrRedraw, 0);
  }
  EXPECT_TRUE(Themes.Paints.empty());
  EXPECT_EQ(C.Saw(plat::wm::EraseBkgnd), std::vector<bool>(8, true));
  // The list view still mends its column records.
  TColumn col{LvcfText | LvcfImage, 0, 0, nullptr, 0, 0, 0, 0};
  col.Image = -1;
  C.List->Perform(plat::lvm::InsertColumnW, 0, reinterpret_cast<intptr_t>(&col));
  // The image bit is gone although styles are off, so the list view's procedure has to do this
  // repair independently of the styles switch.
  EXPECT_EQ(col.Mask, LvcfText);
}

// Each control gets one WM_ERASEBKGND and leaves at most one record. The tab control is not among
// the rows, so the last false in the expected vector says only that nothing was sent to it.
TEST_F(ThemedWndProcsOfKinds, WhatEachProcedurePaintsOnErasing) {
  TDib dib;
  // Setting a colour ends ParentColor, which the fixture had switched on.
  C.Status->SetColor(clBtnFace); // not ParentColor: the element itself
  struct Row {
    const char* Name;
    TControl* Control;
    bool Painted;            // anything recorded
    TPaintKind Kind;
    plat::TThemedElement Element;
    bool PassedOn;
  } Rows[] = {
      {"frame: the parent's background, also where opaque", C.Frame, true,
       TPaintKind::ParentBackground, tbGroupBoxNormal, false},
      {"status bar: its element over the client area", C.Status, true, TPaintKind::Element,
       tsStatusRoot, false},
      {"tab sheet with its tab: the page body", C.Sheet, true, TPaintKind::Element, ttBody,
       false},
      {"edit: the parent's background", C.Edit, true, TPaintKind::ParentBackground, teNone,
       false},
      {"animation: nothing, not passed on", C.Animate, false, TPaintKind::Element, teNone,
       false},
      {"list view: passed on", C.List, false, TPaintKind::Element, teNone, true},
      {"windowed control: the parent's background", C.Plain, true,
       TPaintKind::ParentBackground, teNone, false},
  };
  for (const Row& r : Rows) {
    SCOPED_TRACE(r.Name);
    Themes.Paints.clear();
    TMessage m{plat::wm::EraseBkgnd, dib.DC()};
    r.Control->WindowProc(m);
    ASSERT_EQ(Themes.Paints.size(), r.Painted ? 1u : 0u);
    if (r.Painted) {
      const auto& p = Themes.Paints[0];
      EXPECT_EQ(p.Kind, r.Kind);
      EXPECT_EQ(p.Element, r.Element);
      EXPECT_EQ(p.Flags, 0u); // never only where transparent
      if (p.Kind == TPaintKind::Element) {
        EXPECT_EQ(p.Rect, (TRect{0, 0, 60, 40}));
      }
      EXPECT_EQ(m.Result, 1);
    }
  }
  const std::vector<bool> passed{false, false, false, false, false, true, false, false};
  EXPECT_EQ(C.Saw(plat::wm::EraseBkgnd), passed);
  // A status bar of its parent's colour shows the parent's background.
  Themes.Paints.clear();
  C.Status->SetParentColor(true);
  TMessage m{plat::wm::EraseBkgnd, dib.DC()};
  C.Status->WindowProc(m);
  ASSERT_EQ(Themes.Paints.size(), 1u);
  EXPECT_EQ(Themes.Paints[0].Kind, TPaintKind::ParentBackground);
  // The kind of painting changes with ParentColor but the element stays the status bar's own.
  EXPECT_EQ(Themes.Paints[0].Element, tsStatusRoot);
}

// A status bar's look depends on its whole size, so a resize must not keep old pixels. The control
// calculates first and the redraw flags are then present in the result.
TEST_F(ThemedWndProcsOfKinds, StatusBarRedrawsWhollyOnSizeChanges) {
  TNcCalcSize calc{};
  calc.Rects[0] = {0, 0, 60, 40};
  TMessage m{plat::wm::NcCalcSize, 1, reinterpret_cast<intptr_t>(&calc)};
  C.Status->WindowProc(m);
  EXPECT_TRUE(C.Status->Saw(plat::wm::NcCalcSize));
  // The mask holds more than one bit, so the result is compared with the whole mask; a test for
  // non-zero would accept a redraw in one direction only.
  EXPECT_EQ(m.Result & WvrRedraw, WvrRedraw);
  // Not when only the rectangle is asked for.
  m = TMessage{plat::wm::NcCalcSize, 0, reinterpret_cast<intptr_t>(&calc.Rects[0])};
  C.Status->WindowProc(m);
  EXPECT_EQ(m.Result & WvrRedraw, 0);
}

// The image bit is dropped only together with index -1. Index 0 is a real image and keeps it, and
// a record without the bit is left as it is. In every row the message still reaches the control.
TEST_F(ThemedWndProcsOfKinds, ListViewColumnsWithoutImageAndHeaderDispInfo) {
  struct Row {
    uint32_t Msg;
    int32_t Image;
    uint32_t Mask, Expected;
  } Rows[] = {
      {plat::lvm::InsertColumnW, -1, LvcfText | LvcfImage, LvcfText},
      {plat::lvm::SetColumnW, -1, LvcfText | LvcfImage, LvcfText},
      {plat::lvm::InsertColumnW, 0, LvcfText | LvcfImage, LvcfText | LvcfImage},
      {plat::lvm::InsertColumnW, 2, LvcfImage, LvcfImage},
      {plat::lvm::InsertColumnW, -1, LvcfText, LvcfText},
  };
  for (const Row& r : Rows) {
    SCOPED_TRACE(testing::Message() << std::hex << r.Msg << " image " << std::dec << r.Image);
    TColumn col{};
    col.Mask = r.Mask;
    col.Image = r.Image;
    C.List->Messages.clear();
    C.List->Perform(r.Msg, 0, reinterpret_cast<intptr_t>(&col));
    EXPECT_EQ(col.Mask, r.Expected);
    EXPECT_TRUE(C.List->Saw(r.Msg));
  }
  // The header's HDN_GETDISPINFOW (-329) is dropped; other notifications go on.
  TNotifyHeader hdr{nullptr, 0, static_cast<uint32_t>(-329)};
  C.List->Messages.clear();
  C.List->Perform(plat::wm::Notify, 0, reinterpret_cast<intptr_t>(&hdr));
  EXPECT_FALSE(C.List->Saw(plat::wm::Notify));
  hdr.Code = static_cast<uint32_t>(-12);
  C.List->Perform(plat::wm::Notify, 0, reinterpret_cast<intptr_t>(&hdr));
  EXPECT_TRUE(C.List->Saw(plat::wm::Notify));
}

TEST_F(ThemedWndProcsOfKinds, TabSheetBodyWithAndWithoutItsTab) {
  TDib dib;
  // Gives the sheet a non-client area for the WM_NCPAINT row to paint.
  C.Sheet->BorderWidth = 3;
  struct Row {
    const char* Name;
    uint32_t Msg;
    bool TabVisible;
    TPaintKind Kind;
    bool Painted, PassedOn;
  } Rows[] = {
      {"erase, tab shown: the body element", plat::wm::EraseBkgnd, true, TPaintKind::Element, true,
       false},
      {"erase, tab hidden: the parent's background", plat::wm::EraseBkgnd, false,
       TPaintKind::ParentBackground, true, false},
      {"print, tab shown: the control's own", plat::wm::PrintClient, true,
       TPaintKind::ParentBackground, false, true},
      {"print, tab hidden: the parent's background", plat::wm::PrintClient, false,
       TPaintKind::ParentBackground, true, false},
      {"non-client area: the parent's background in the border", plat::wm::NcPaint, true,
       TPaintKind::ParentBackground, true, false},
  };
  for (const Row& r : Rows) {
    SCOPED_TRACE(r.Name);
    C.Sheet->TabVisible = r.TabVisible;
    C.Sheet->Messages.clear();
    Themes.Paints.clear();
    // WM_NCPAINT carries a region in wParam, with 1 for the whole frame; the other messages carry
    // the device context.
    TMessage m{r.Msg, r.Msg == plat::wm::NcPaint ? 1 : dib.DC()};
    C.Sheet->WindowProc(m);
    EXPECT_EQ(C.Sheet->Saw(r.Msg), r.PassedOn);
    ASSERT_EQ(Themes.Paints.size(), r.Painted ? 1u : 0u);
    if (!r.Painted) continue;
    EXPECT_EQ(Themes.Paints[0].Kind, r.Kind);
    EXPECT_EQ(Themes.Paints[0].Element, ttBody);
  }
  // Without the alternate drawing the sheet erases as the platform does.
  Mgr->SetOptions(Mgr->Options() & ~ThemeOption(toAlternateTabSheetDraw));
  Themes.Paints.clear();
  C.Sheet->Messages.clear();
  TMessage m{plat::wm::EraseBkgnd, dib.DC()};
  C.Sheet->WindowProc(m);
  EXPECT_TRUE(Themes.Paints.empty());
  EXPECT_TRUE(C.Sheet->Saw(plat::wm::EraseBkgnd));
}

TEST_F(ThemedWndProcsOfKinds, EditColourMessagesWithTheParentsColour) {
  TDib dib;
  for (const uint32_t msg : {CN_CTLCOLOREDIT, CN_CTLCOLORSTATIC}) {
    SCOPED_TRACE(msg);
    Themes.Paints.clear();
    TMessage m{msg, dib.DC()};
    C.Edit->WindowProc(m);
    EXPECT_TRUE(C.Edit->Saw(msg));
    EXPECT_EQ(m.Result, NullBrush());
    // A single-line edit: the whole client area, waiting update or not.
    ASSERT_EQ(Themes.Paints.size(), 1u);
    // Asked from the window instead of written as 60 by 40, since an edit's border may take part
    // of its bounds.
    EXPECT_EQ(Themes.Paints[0].Rect, plat::ClientRectOf(C.Edit->Handle()));
  }
  // An own colour ends ParentColor: the message then simply goes to the control, with nothing
  // painted before it.
  C.Edit->SetColor(clWindow);
  Themes.Paints.clear();
  C.Edit->Messages.clear();
  TMessage m{CN_CTLCOLOREDIT, dib.DC()};
  C.Edit->WindowProc(m);
  EXPECT_TRUE(Themes.Paints.empty());
  EXPECT_TRUE(C.Edit->Saw(CN_CTLCOLOREDIT));
}

// Unlike a single-line edit, a memo has the parent's background painted just over its update
// rectangle. With {2, 3, 20, 15} invalidated, exactly that part is painted; with nothing waiting
// there is no painting, yet the null brush is still the answer.
TEST_F(ThemedWndProcs, AMemoTakesTheParentsBackgroundOnlyWhereItWaitsToBePainted) {
  auto* memo = Add(new TSeen<TMemo>(Form, nullptr));
  memo->SetBounds(0, 0, 80, 60);
  memo->SetParentColor(true);
  Form->Show();
  TDib dib;
  struct Row {
    const char* Name;
    uint32_t Msg;
    bool Pending;
  } Rows[] = {
      {"edit colour, a part waiting", CN_CTLCOLOREDIT, true},
      {"static colour, a part waiting", CN_CTLCOLORSTATIC, true},
      {"nothing waiting: nothing of the parent", CN_CTLCOLOREDIT, false},
  };
  for (const Row& r : Rows) {
    SCOPED_TRACE(r.Name);
    // Each row starts with an empty update region; otherwise the rectangle left by the row before
    // would still be waiting.
    plat::UpdateWindowNow(memo->Handle());
    if (r.Pending) plat::InvalidateWindowRect(memo->Handle(), TRect{2, 3, 20, 15}, false);
    Themes.Paints.clear();
    memo->Messages.clear();
    TMessage m{r.Msg, dib.DC()};
    memo->WindowProc(m);
    EXPECT_TRUE(memo->Saw(r.Msg));
    EXPECT_EQ(m.Result, NullBrush());
    const auto bg = Themes.PaintsOf(TPaintKind::ParentBackground);
    ASSERT_EQ(bg.size(), r.Pending ? 1u : 0u);
    if (r.Pending) {
      EXPECT_EQ(bg[0].Rect, (TRect{2, 3, 20, 15}));
    }
  }
}

TEST_F(ThemedWndProcsOfKinds, TransparentAnimationAnswersItsSystemColourBrush) {
  TDib dib;
  C.Animate->SetColor(clBtnFace);
  TMessage m{CN_CTLCOLORSTATIC, dib.DC()};
  C.Animate->WindowProc(m);
  EXPECT_TRUE(C.Animate->Saw(CN_CTLCOLORSTATIC));
  C.Animate->Transparent = true;
  C.Animate->Messages.clear();
  m = TMessage{CN_CTLCOLORSTATIC, dib.DC()};
  C.Animate->WindowProc(m);
  EXPECT_FALSE(C.Animate->Saw(CN_CTLCOLORSTATIC));
  // 15 is the system colour index of the button face, the colour set above.
  EXPECT_EQ(m.Result, reinterpret_cast<intptr_t>(plat::SystemColorBrush(15)));
}

// Goes through painting, printing and the button style on one control. The steps build on each
// other: the message record is not cleared, so the check that printing was not passed on must come
// before the sheet is added.
TEST_F(ThemedWndProcsOfKinds, TabControlPaintsTheParentWhereTheTabRowLeavesIt) {
  // A window without tabs: the row region is the client area.
  TWndHandle h = C.Tabs->Handle();
  Form->Show();
  plat::UpdateWindowNow(Form->Handle());
  Themes.Paints.clear();
  plat::InvalidateWindow(h, false);
  TMessage m{plat::wm::Paint};
  C.Tabs->WindowProc(m);
  ASSERT_EQ(Themes.PaintsOf(TPaintKind::ParentBackground).size(), 1u);
  EXPECT_EQ(Themes.Paints[0].Rect, (TRect{0, 0, 60, 40}));
  EXPECT_TRUE(C.Tabs->Saw(plat::wm::Paint));
  TRect r;
  // The painting must leave nothing to update, or the platform would keep sending WM_PAINT.
  EXPECT_FALSE(plat::UpdateRectOf(h, r));
  // Nothing waiting: nothing of the parent.
  Themes.Paints.clear();
  C.Tabs->WindowProc(m);
  EXPECT_TRUE(Themes.Paints.empty());
  // Printing: the page body of the parent while no page shows a tab.
  TDib dib;
  m = TMessage{plat::wm::PrintClient, dib.DC()};
  C.Tabs->WindowProc(m);
  ASSERT_EQ(Themes.Paints.size(), 1u);
  EXPECT_EQ(Themes.Paints[0].Element, ttBody);
  EXPECT_FALSE(C.Tabs->Saw(plat::wm::PrintClient));
  auto* sheet = new TTabSheet(Form);
  // A sheet with a visible tab is enough to turn printing over to the control.
  sheet->SetParent(C.Tabs);
  Themes.Paints.clear();
  C.Tabs->WindowProc(m);
  EXPECT_TRUE(Themes.Paints.empty());
  EXPECT_TRUE(C.Tabs->Saw(plat::wm::PrintClient));
  // Buttons rather than tabs: the control's own painting.
  C.Tabs->Style = TTabStyle::tsButtons;
  plat::InvalidateWindow(h, false);
  m = TMessage{plat::wm::Paint};
  C.Tabs->WindowProc(m);
  EXPECT_TRUE(Themes.Paints.empty());
}

// The splitter has no window of its own, so it is painted through its parent's children. Its
// procedure swallows WM_PAINT and has the form erase on the same device context.
TEST_F(ThemedWndProcs, SplitterLetsItsParentEraseUnderIt) {
  auto* s = Add(new TSeen<TSplitter>(Form, nullptr));
  s->SetBounds(10, 0, 4, 100);
  TDib dib;
  PaintGraphicChildren(Form, dib.D.DC);
  EXPECT_FALSE(s->Saw(plat::wm::Paint));
  const TMessage* erase = Form->Find(plat::wm::EraseBkgnd);
  ASSERT_NE(erase, nullptr);
  EXPECT_EQ(erase->WParam, dib.DC());
}

// WM_PAINT ends in the frame's procedure: the graphic child is painted, while the frame's own
// handling, which would otherwise paint its children itself, does not see it.
TEST_F(ThemedWndProcs, FrameOfItsParentsColourPaintsOnlyItsGraphicChildren) {
  auto* frame = Add(new TSeen<TCustomFrame>(Form, nullptr));
  frame->SetBounds(0, 0, 60, 40);
  auto* child = new TSeen<TGraphicControl>(Form, frame);
  Form->Show();
  TMessage m{plat::wm::Paint};
  frame->WindowProc(m);
  EXPECT_TRUE(child->Saw(plat::wm::Paint));
  EXPECT_FALSE(frame->Saw(plat::wm::Paint));
  EXPECT_TRUE(Themes.PaintsOf(TPaintKind::Element).empty());
}

// Once the form is taken, setting a parent is enough to have a control taken, and clearing it
// gives the control up again. With styles off the same edit is put back and stays out, while a
// list view is still accepted.
TEST_F(ThemedWndProcs, InsertedControlsAreThemedAndRemovedOnesGiveUpTheirProcedure) {
  Mgr->CollectForms(Form);
  ASSERT_EQ(Mgr->ListOf(Form), &Mgr->List(TThemedList::Form));
  auto* edit = new TCustomEdit(Form);
  edit->SetParent(Form);
  EXPECT_EQ(Mgr->ListOf(edit), &Mgr->List(TThemedList::Edit));
  // Form options on insertion: a label of its parent's colour goes transparent.
  auto* label = new TCustomLabel(Form);
  label->SetParent(Form);
  EXPECT_TRUE(label->Transparent);
  edit->SetParent(nullptr);
  EXPECT_EQ(Mgr->ListOf(edit), nullptr);
  // Without styles only list views are taken.
  Themes.Enabled = false;
  auto* list = new TCustomListView(Form);
  list->SetParent(Form);
  edit->SetParent(Form);
  EXPECT_EQ(Mgr->ListOf(list), &Mgr->List(TThemedList::ListView));
  EXPECT_EQ(Mgr->ListOf(edit), nullptr);
}

// The button is drawn at its bounds in the parent's coordinates, here (200, 4) to (218, 20), not
// at an origin of its own. Rolling up swaps the minimise element for the maximise one.
TEST_F(ThemedWndProcs, HidePanelButtonDrawsTheCaptionButtonOverItsBounds) {
  auto* b = new TZYXHidePanelButton(Form);
  ASSERT_TRUE(Mgr->SubclassControl(b, true));
  b->SetBounds(200, 4, 18, 16);
  TDib dib;
  for (const bool rolled : {false, true}) {
    SCOPED_TRACE(rolled ? "rolled up" : "shown");
    Themes.Paints.clear();
    // Runs in the second pass only; the first one relies on a new button not being rolled up.
    if (rolled) b->SetRolled(true);
    TMessage m{plat::wm::Paint, dib.DC()};
    b->WindowProc(m);
    ASSERT_EQ(Themes.Paints.size(), 1u);
    EXPECT_EQ(Themes.Paints[0].Element, rolled ? twMaxButtonNormal : twMinButtonNormal);
    EXPECT_EQ(Themes.Paints[0].Rect, b->BoundsRect());
  }
}

TEST_F(ThemedWndProcs, FrameShowsItsParentsBackgroundOnScreen) {
  constexpr uint32_t Green = 0x00FF00, ProcsWhite = 0xFFFFFF;
  // The form itself is white, so a green pixel in the frame can come only from the theme's parent
  // background.
  Themes.ParentColor = Green;
  Form->SetColor(clWhite);
  auto* frame = Add(new TCustomFrame(Form));
  frame->SetBounds(10, 10, 60, 40);
  frame->SetParentColor(true);
  Form->Show();
  TBitmap bmp;
  ASSERT_TRUE(Capture(*frame, bmp));
  // The middle of the 60 by 40 frame, away from any edge.
  EXPECT_EQ(bmp.Pixel(30, 20), Green);
  // Without styles the framework fills it with its colour.
  Themes.Enabled = false;
  // The screen still holds the themed picture, so the frame must be painted again before the
  // second capture.
  frame->Invalidate();
  ASSERT_TRUE(Capture(*frame, bmp));
  EXPECT_EQ(bmp.Pixel(30, 20), ProcsWhite);
}

} // namespace
