#include "gui/styling/win32/themedprocs_win32.h"

#include "gui/styling/themedprocs.h"
#include "gui/vcl/comctrls.h"
#include "platform/gdi.h"
#include "platform/gdicalls.h"
#include "platform/themecalls.h"
#include "platform/winctl.h"
#include "platform/wndpaint.h"

namespace {

// R |= the parts of Tab outside a rounded outline reaching 3 pixels below it.
void AddTabCorners(plat::TRegion R, const TRect& Tab, int32_t ExtraWidth) {
  constexpr int32_t Corner = 5, Below = 3;
  plat::TRegion piece = plat::CreateRectRegion(Tab);
  plat::TRegion round = plat::CreateRoundRectRegion(
      {Tab.Left, Tab.Top, Tab.Right + ExtraWidth, Tab.Bottom + Below}, Corner, Corner);
  plat::CombineRegions(piece, piece, round, plat::TRegionOp::Diff);
  plat::CombineRegions(R, R, piece, plat::TRegionOp::Or);
  plat::DeleteRegion(round);
  plat::DeleteRegion(piece);
}

void AddRect(plat::TRegion R, const TRect& Rect, plat::TRegionOp Op) {
  plat::TRegion piece = plat::CreateRectRegion(Rect);
  plat::CombineRegions(R, R, piece, Op);
  plat::DeleteRegion(piece);
}

} // namespace

plat::TRegion TabRowRegion(const std::vector<TRect>& Tabs, int32_t Selected, bool MultiLine,
                           const TRect& Client) {
  if (Tabs.empty()) return plat::CreateRectRegion(Client);
  plat::TRegion r = plat::CreateRectRegion({});
  const int32_t lastRight = Tabs.back().Right;
  for (int32_t i = 0; i < static_cast<int32_t>(Tabs.size()); ++i) {
    const TRect& t = Tabs[i];
    const bool selected = i == Selected;
    if (selected) {
      // The selected tab stands out 2 pixels: whatever its neighbours gave there goes.
      const TRect grown{t.Left - 2, t.Top - 2, t.Right + 2, t.Bottom + 2};
      AddRect(r, grown, plat::TRegionOp::Diff);
      AddTabCorners(r, grown, 1);
    } else {
      AddTabCorners(r, t, 0);
    }
    if (t.Right == lastRight) {
      const int32_t shift = selected ? (MultiLine ? 2 : 4) : 0;
      AddRect(r, {t.Right + shift, t.Top, t.Right + shift + 2, t.Bottom}, plat::TRegionOp::Or);
    }
  }
  return r;
}

// ---- Shared routines of the themed procedures ----

bool ListenerTookMessage(TControl* Control, TMessage& Message) {
  TThemeManager* m = MainThemeManager();
  return m && m->DoControlMessage(Control, Message);
}

bool ThemedMessageDone(TWindowProcList& List, TControl* Control, TMessage& Message) {
  if (ListenerTookMessage(Control, Message)) return true;
  if (plat::Themes().ThemesEnabled()) return false;
  List.DispatchMessage(Control, Message);
  return true;
}

TWndHandle PaintWindowOf(TControl* Control) {
  auto* w = dynamic_cast<TWinControl*>(Control);
  if (!w) w = Control ? Control->Parent() : nullptr;
  return w && w->HandleAllocated() ? w->Handle() : nullptr;
}

void DrawParentBackgroundOrErase(TControl* Control, void* DC, plat::TThemedElement E,
                                 bool OnlyIfTransparent, const TRect* R) {
  TWinControl* parent = Control->Parent();
  auto* w = dynamic_cast<TWinControl*>(Control);
  // A double-buffered parent paints into its bitmap: the theme would read the screen.
  if ((parent && parent->DoubleBuffered) || !w || !w->HandleAllocated())
    TThemeManager::PerformEraseBackground(Control, DC);
  else
    plat::Themes().DrawParentBackground(w->Handle(), DC, E, OnlyIfTransparent, R);
}

void PaintParentBackgroundFirst(TWindowProcList& List, TControl* Control, TMessage& Message,
                                bool UseUpdateRect) {
  plat::IGdi& gdi = plat::Gdi();
  void* dc = reinterpret_cast<void*>(Message.WParam);
  gdi.SetBkMode(dc, plat::BkTransparent);
  TWndHandle wnd = PaintWindowOf(Control);
  TRect r;
  bool paint = wnd != nullptr;
  if (paint) {
    if (UseUpdateRect)
      paint = plat::UpdateRectOf(wnd, r);
    else
      r = plat::ClientRectOf(wnd);
  }
  if (paint) {
    int32_t saved = gdi.SaveDC(dc);
    plat::Themes().DrawParentBackground(wnd, dc, plat::TThemedElement::teNone, false, &r);
    gdi.RestoreDC(dc, saved);
  }
  List.DispatchMessage(Control, Message);
  Message.Result = reinterpret_cast<intptr_t>(gdi.GetStockObject(plat::StockNullBrush));
}

bool CommonWindowProc(TWindowProcList& List, TControl* Control, TMessage& Message) {
  using namespace tpmsg;
  switch (Message.Msg) {
  case EraseBkgnd:
    if (!Control->ParentColor()) return false;
    DrawParentBackgroundOrErase(Control, reinterpret_cast<void*>(Message.WParam),
                                plat::TThemedElement::teNone, false, nullptr);
    Message.Result = 1;
    return true;
  case NcPaint:
    List.DispatchMessage(Control, Message);
    if (TWndHandle wnd = PaintWindowOf(Control); wnd && Control->IsWindowed())
      plat::Themes().PaintBorder(wnd, false);
    return true;
  case KeyDown:
  case SysKeyDown:
  case ReflectedKeyDown:
    ShowKeyboardCues(Control, Message);
    List.DispatchMessage(Control, Message);
    return true;
  case CtlColorStatic:
    if (!Control->ParentColor()) return false;
    PaintParentBackgroundFirst(List, Control, Message, true);
    return true;
  default:
    return false;
  }
}

void PaintGraphicChildren(TWinControl* W, void* DC) {
  TCanvas canvas;
  canvas.SetHandle(DC);
  canvas.Font().Assign(W->Font());
  for (int32_t i = 0; i < W->ControlCount(); ++i)
    if (TControl* c = W->Controls(i); !c->IsWindowed() && c->Visible()) c->PaintOn(canvas);
  canvas.SetHandle(nullptr);
}

void DrawDisabledThemedText(void* DC, const std::u16string& Text, const TRect& R,
                            uint32_t Flags) {
  plat::Themes().DrawElementText(DC, plat::TThemedElement::tbCheckBoxUncheckedDisabled, Text,
                                 R, Flags);
}

// ---- The install table ----

namespace {
void Use(TThemedList List, TThemedWndProc Proc) {
  ThemedWndProcs[static_cast<int32_t>(List)] = Proc;
}
} // namespace

void InstallThemedWndProcs() {
  using enum TThemedList;
  Use(ListView, DefaultThemedWndProc);
  Use(TabSheet, DefaultThemedWndProc);
  Use(GroupBox, DefaultThemedWndProc);
  Use(ButtonControl, ButtonControlWindowProc);
  Use(SpeedButton, SpeedButtonWindowProc);
  Use(Splitter, DefaultThemedWndProc);
  Use(TrackBar, DefaultThemedWndProc);
  Use(Animate, DefaultThemedWndProc);
  Use(StatusBar, DefaultThemedWndProc);
  Use(CheckListBox, CheckListBoxWindowProc);
  Use(ZYXPanel, DefaultThemedWndProc);
  Use(Label, DefaultThemedWndProc);
  Use(HidePanelButton, DefaultThemedWndProc);
  Use(StaticText, DefaultThemedWndProc);
  Use(TabControl, DefaultThemedWndProc);
  Use(Form, DefaultThemedWndProc);
  Use(Frame, DefaultThemedWndProc);
  Use(Panel, DefaultThemedWndProc);
  Use(Edit, DefaultThemedWndProc);
  Use(WinControl, DefaultThemedWndProc);
}

void RemoveThemedWndProcs() {
  for (TThemedWndProc& p : ThemedWndProcs) p = DefaultThemedWndProc;
}
