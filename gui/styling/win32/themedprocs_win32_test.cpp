#include "gui/styling/themedprocs.h"

#include <gtest/gtest.h>

#include "gui/styling/win32/themedprocs_testutil.h"
#include "gui/styling/win32/themedprocs_win32.h"
#include "gui/vcl/comctrls.h"
#include "platform/gdi.h"
#include "platform/gdicalls.h"
#include "platform/winctl.h"

namespace {

struct TRegionGuard {
  plat::TRegion R;
  ~TRegionGuard() { plat::DeleteRegion(R); }
};

TEST(ThemedProcsWin, TabRowRegionOfThreeTabsWithTheMiddleSelected) {
  const std::vector<TRect> Tabs{{2, 2, 50, 20}, {50, 2, 100, 20}, {100, 2, 150, 20}};
  TRegionGuard g{TabRowRegion(Tabs, 1, false, {0, 0, 200, 100})};
  ASSERT_NE(g.R, nullptr);
  struct Row {
    const char* Name;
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
    SCOPED_TRACE(r.Name);
    EXPECT_EQ(plat::PointInRegion(g.R, r.P), r.In);
  }
}

TEST(ThemedProcsWin, TabRowRegionStripOfTheSelectedLastTabMovesFurther) {
  const std::vector<TRect> Tabs{{2, 2, 50, 20}, {50, 2, 100, 20}};
  for (const bool MultiLine : {false, true}) {
    SCOPED_TRACE(MultiLine ? "multi-line" : "single line");
    TRegionGuard g{TabRowRegion(Tabs, 1, MultiLine, {0, 0, 200, 100})};
    const int32_t Shift = MultiLine ? 2 : 4;
    EXPECT_TRUE(plat::PointInRegion(g.R, {100 + Shift, 10}));
    EXPECT_TRUE(plat::PointInRegion(g.R, {100 + Shift + 1, 10}));
    EXPECT_FALSE(plat::PointInRegion(g.R, {100 + Shift + 2, 10}));
  }
}

TEST(ThemedProcsWin, TabRowRegionWithoutTabsIsTheClientArea) {
  TRegionGuard g{TabRowRegion({}, -1, false, {0, 0, 120, 30})};
  TRect box;
  ASSERT_TRUE(plat::RegionBox(g.R, box));
  EXPECT_EQ(box, (TRect{0, 0, 120, 30}));
}

using TPaintKind = TThemeRecorder::TPaintKind;
using enum plat::TThemedElement;
constexpr uint32_t WmUser = 0x0400, WmChangeUIState = 0x0127, VkTab = 9, VkMenu = 18;

// A device context to paint into; freed at the end.
struct TDib {
  plat::TDibSection D;
  TDib(int32_t W = 40, int32_t H = 30) { EXPECT_TRUE(plat::CreateDibSection(W, H, D)); }
  ~TDib() { plat::FreeDibSection(D); }
  uintptr_t DC() const { return reinterpret_cast<uintptr_t>(D.DC); }
};

intptr_t NullBrush() {
  return reinterpret_cast<intptr_t>(plat::Gdi().GetStockObject(plat::StockNullBrush));
}

TEST_F(ThemedWndProcs, CommonStartListenersFirstThenOnlyWithStyles) {
  auto* c = Add(new TSeen<TCustomControl>(Form, nullptr));
  TWindowProcList& list = *Mgr->ListOf(c);
  bool take = true;
  Mgr->RegisterListener({this, [&](TThemeManager*, TControl*, TMessage& M, bool& Handled) {
                           Handled = M.Msg == WmUser && take;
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
    TMessage m{WmUser};
    EXPECT_EQ(ThemedMessageDone(list, c, m), r.Done);
    EXPECT_EQ(c->Saw(WmUser), r.Reached);
  }
}

TEST_F(ThemedWndProcs, ParentBackgroundFirstThenTheControlAndTheNullBrush) {
  auto* c = Add(new TSeen<TCustomControl>(Form, nullptr));
  c->SetBounds(10, 10, 40, 30);
  TWindowProcList& list = *Mgr->ListOf(c);
  TDib dib;
  // The client rectangle when the update rectangle is not asked for.
  TMessage m{tpmsg::CtlColorStatic, dib.DC()};
  PaintParentBackgroundFirst(list, c, m, false);
  EXPECT_EQ(m.Result, NullBrush());
  EXPECT_TRUE(c->Saw(tpmsg::CtlColorStatic));
  ASSERT_EQ(Themes.Paints.size(), 1u);
  const auto& p = Themes.Paints[0];
  EXPECT_EQ(p.Kind, TPaintKind::ParentBackground);
  EXPECT_EQ(p.Element, teNone);
  EXPECT_EQ(p.Wnd, c->Handle());
  EXPECT_EQ(p.Flags, 0u);
  EXPECT_EQ(p.Rect, (TRect{0, 0, 40, 30}));
  // With the update rectangle: nothing waiting, nothing painted, still passed on.
  Form->Show();
  plat::UpdateWindowNow(c->Handle());
  Themes.Paints.clear();
  c->Messages.clear();
  m = TMessage{tpmsg::CtlColorStatic, dib.DC()};
  PaintParentBackgroundFirst(list, c, m, true);
  EXPECT_TRUE(Themes.Paints.empty());
  EXPECT_TRUE(c->Saw(tpmsg::CtlColorStatic));
  EXPECT_EQ(m.Result, NullBrush());
  plat::InvalidateWindow(c->Handle(), false);
  PaintParentBackgroundFirst(list, c, m, true);
  ASSERT_EQ(Themes.Paints.size(), 1u);
  EXPECT_EQ(Themes.Paints[0].Rect, (TRect{0, 0, 40, 30}));
}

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
    intptr_t Result;
  } Rows[] = {
      {"erase with ParentColor", tpmsg::EraseBkgnd, dib.DC(), true, true, false,
       TPaintKind::ParentBackground, true, 1},
      {"erase without", tpmsg::EraseBkgnd, dib.DC(), false, false, false,
       TPaintKind::ParentBackground, false, 0},
      {"non-client paint: border after the control", tpmsg::NcPaint, 1, false, true, true,
       TPaintKind::Border, true, 0},
      {"static colour with ParentColor", tpmsg::CtlColorStatic, dib.DC(), true, true, true,
       TPaintKind::ParentBackground, false, NullBrush()},
      {"static colour without", tpmsg::CtlColorStatic, dib.DC(), false, false, false,
       TPaintKind::ParentBackground, false, 0},
      {"key down", tpmsg::KeyDown, 'A', false, true, true, TPaintKind::Border, false, 0},
      {"other", WmUser, 0, true, false, false, TPaintKind::Border, false, 0},
  };
  for (const Row& r : Rows) {
    SCOPED_TRACE(r.Name);
    c->SetParentColor(r.ParentColor);
    c->Messages.clear();
    Themes.Paints.clear();
    TMessage m{r.Msg, r.WParam};
    EXPECT_EQ(CommonWindowProc(list, c, m), r.Taken);
    EXPECT_EQ(c->Saw(r.Msg), r.PassedOn);
    if (r.Taken && r.Msg != tpmsg::NcPaint) EXPECT_EQ(m.Result, r.Result);
    EXPECT_EQ(Themes.PaintsOf(r.Paint).size(), r.Painted ? 1u : 0u);
    if (r.Painted && r.Paint == TPaintKind::ParentBackground) {
      const auto& p = Themes.Paints[0];
      EXPECT_EQ(p.Element, teNone);
      EXPECT_FALSE(p.Rect.has_value()); // the whole control
    }
    if (r.Painted && r.Paint == TPaintKind::Border) {
      EXPECT_EQ(Themes.Paints.back().Wnd, c->Handle());
      EXPECT_EQ(Themes.Paints.back().Flags, 0u); // the corner is not erased
    }
  }
}

TEST_F(ThemedWndProcs, KeyboardCuesThroughTheCommonHandling) {
  auto* c = Add(new TSeen<TCustomControl>(Form, nullptr));
  TWindowProcList& list = *Mgr->ListOf(c);
  struct Row {
    uint32_t Msg, Key;
    uintptr_t Sent; // WM_CHANGEUISTATE's wParam; 0: none
  } Rows[] = {
      {tpmsg::KeyDown, VkTab, 0x10002},
      {tpmsg::ReflectedKeyDown, VkTab, 0x10002},
      {tpmsg::SysKeyDown, VkMenu, 0x20002},
      {tpmsg::KeyDown, 'A', 0},
  };
  for (const Row& r : Rows) {
    SCOPED_TRACE(r.Key);
    Form->Messages.clear();
    TMessage m{r.Msg, r.Key};
    EXPECT_TRUE(CommonWindowProc(list, c, m));
    const TMessage* sent = Form->Find(WmChangeUIState);
    ASSERT_EQ(sent != nullptr, r.Sent != 0);
    if (sent) EXPECT_EQ(sent->WParam, r.Sent);
  }
}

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
  EXPECT_FALSE(Form->Saw(tpmsg::EraseBkgnd));
  Form->DoubleBuffered = true;
  Themes.Paints.clear();
  DrawParentBackgroundOrErase(c, dib.D.DC, tbGroupBoxNormal, true, &r);
  EXPECT_TRUE(Themes.Paints.empty());
  EXPECT_TRUE(Form->Saw(tpmsg::EraseBkgnd));
}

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

TEST_F(ThemedWndProcs, GraphicChildrenPaintThroughTheirWindowProc) {
  auto* g = new TSeen<TGraphicControl>(Form, Form);
  auto* hidden = new TSeen<TGraphicControl>(Form, Form);
  hidden->Hide();
  auto* w = new TSeen<TCustomControl>(Form, Form);
  TDib dib;
  PaintGraphicChildren(Form, dib.D.DC);
  const TMessage* m = g->Find(tpmsg::Paint);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->WParam, dib.DC());
  EXPECT_FALSE(hidden->Saw(tpmsg::Paint));
  EXPECT_FALSE(w->Saw(tpmsg::Paint));
}

} // namespace
