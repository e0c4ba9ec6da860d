/*
 * Window procedures that draw parts of controls through the system's themes, together with the
 * table entries that put them in use. A message arrives with its control and the list of earlier
 * procedures. A listener of the main manager may take it first, and with themes disabled most
 * procedures then pass it straight on. Otherwise the procedure answers the message itself, or
 * hands it once to the previous procedure with painting before or after. The helpers report by
 * their return value whether the message is finished, so a caller must not dispatch it again after
 * true. InstallThemedWndProcs and RemoveThemedWndProcs change the shared ThemedWndProcs table.
 */
#include "gui/styling/win32/themedprocs_win32.h"

#include "gui/controls/zyxcaptbtn.h"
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
  // Pushing the outline 3 pixels lower moves its bottom rounding past the tab's own bottom edge,
  // so what the subtraction leaves is essentially the two top corners. A tab of {0, 0, 50, 20} is
  // compared with an outline of {0, 0, 50, 23}.
  constexpr int32_t Corner = 5, Below = 3;
  plat::TRegion piece = plat::CreateRectRegion(Tab);
  plat::TRegion round = plat::CreateRoundRectRegion(
      {Tab.Left, Tab.Top, Tab.Right + ExtraWidth, Tab.Bottom + Below}, Corner, Corner);
  plat::CombineRegions(piece, piece, round, plat::TRegionOp::Diff);
  plat::CombineRegions(R, R, piece, plat::TRegionOp::Or);
  plat::DeleteRegion(round);
  plat::DeleteRegion(piece);
}

// Combines one rectangle into R in place; the temporary region is deleted here, while R stays the
// caller's.
void AddRect(plat::TRegion R, const TRect& Rect, plat::TRegionOp Op) {
  plat::TRegion piece = plat::CreateRectRegion(Rect);
  plat::CombineRegions(R, R, piece, Op);
  plat::DeleteRegion(piece);
}

} // namespace

// Builds the area of the tab row that the tabs leave uncovered, in client coordinates. The caller
// owns the returned region and must delete it or put it in a guard. Without tabs the whole client
// area counts as uncovered. A Selected of -1 matches no index, so every tab is then treated as
// unselected.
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
      // The subtraction has to come before the corners are added, or it would wipe out the
      // selected tab's own corners again.
      AddRect(r, grown, plat::TRegionOp::Diff);
      AddTabCorners(r, grown, 1);
    } else {
      AddTabCorners(r, t, 0);
    }
    // A tab ending where the last one ends closes its row, which with several rows can happen more
    // than once; the gap to its right joins the region.
    if (t.Right == lastRight) {
      // The strip is 2 pixels wide and starts beyond the selected tab's overhang. For a right edge
      // of 100 it covers 100 to 102 when unselected, 102 to 104 when selected with several rows,
      // and 104 to 106 when selected in a single row.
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

// The opening step of most procedures below. True means the message is finished, either taken by a
// listener or already passed on because themes are off, and the caller must return at once. False
// means themes are on and nothing has been dispatched yet.
bool ThemedMessageDone(TWindowProcList& List, TControl* Control, TMessage& Message) {
  if (ListenerTookMessage(Control, Message)) return true;
  if (plat::Themes().ThemesEnabled()) return false;
  List.DispatchMessage(Control, Message);
  return true;
}

// A control without a window of its own is painted on its parent's, so that handle is returned
// instead. The handle is not created on demand: null comes back for a null control, a missing
// parent or a window that does not exist yet.
TWndHandle PaintWindowOf(TControl* Control) {
  auto* w = dynamic_cast<TWinControl*>(Control);
  if (!w) w = Control ? Control->Parent() : nullptr;
  return w && w->HandleAllocated() ? w->Handle() : nullptr;
}

// Asks the theme to draw the parent's background when the control has a window and its parent is
// not double-buffered. Otherwise the manager's erase routine does the work, and E,
// OnlyIfTransparent and R have no effect.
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

// Answers a colour request, whose WParam is the device context, by painting the parent's
// background under the control's text. UseUpdateRect limits the painting to what waits to be
// repainted; if nothing waits, the background is skipped but the message is still dispatched.
void PaintParentBackgroundFirst(TWindowProcList& List, TControl* Control, TMessage& Message,
                                bool UseUpdateRect) {
  plat::IGdi& gdi = plat::Gdi();
  void* dc = reinterpret_cast<void*>(Message.WParam);
  // Set before SaveDC, so the transparent text mode outlives RestoreDC and is still in force when
  // the control writes its text.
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
    // The theme may change the context while drawing; saving and restoring keeps those changes
    // from the control.
    int32_t saved = gdi.SaveDC(dc);
    plat::Themes().DrawParentBackground(wnd, dc, plat::TThemedElement::teNone, false, &r);
    gdi.RestoreDC(dc, saved);
  }
  List.DispatchMessage(Control, Message);
  // Replaces whatever brush the previous procedure returned. A null brush fills nothing, so the
  // background just painted is not covered.
  Message.Result = reinterpret_cast<intptr_t>(gdi.GetStockObject(plat::StockNullBrush));
}

// Handles messages that several kinds of control treat alike. True means the message is complete,
// including any dispatch it needed; false means nothing was done and the caller still has to pass
// it on. Erasing and static colours are handled just for controls that take their parent's colour.
bool CommonWindowProc(TWindowProcList& List, TControl* Control, TMessage& Message) {
  switch (Message.Msg) {
  case plat::wm::EraseBkgnd:
    if (!Control->ParentColor()) return false;
    DrawParentBackgroundOrErase(Control, reinterpret_cast<void*>(Message.WParam),
                                plat::TThemedElement::teNone, false, nullptr);
    Message.Result = 1;
    return true;
  case plat::wm::NcPaint:
    // The previous procedure draws its frame first, and the themed border then goes over it; the
    // other way round the old frame would cover the new one.
    List.DispatchMessage(Control, Message);
    if (TWndHandle wnd = PaintWindowOf(Control); wnd && Control->IsWindowed())
      plat::Themes().PaintBorder(wnd, false);
    return true;
  case plat::wm::KeyDown:
  case plat::wm::SysKeyDown:
  case CN_KEYDOWN:
    ShowKeyboardCues(Control, Message);
    List.DispatchMessage(Control, Message);
    return true;
  case CN_CTLCOLORSTATIC:
    if (!Control->ParentColor()) return false;
    PaintParentBackgroundFirst(List, Control, Message, true);
    return true;
  default:
    return false;
  }
}

// Paints the controls without windows that sit on W. The context belongs to the caller, so it is
// detached from the canvas before the canvas is destroyed.
void PaintGraphicChildren(TWinControl* W, void* DC) {
  TCanvas canvas;
  canvas.SetHandle(DC);
  canvas.Font().Assign(W->Font());
  W->PaintControls(canvas);
  canvas.SetHandle(nullptr);
}

// Borrows the theme's look for the text of a disabled, unchecked check box, whatever kind of
// control the text belongs to.
void DrawDisabledThemedText(void* DC, const std::u16string& Text, const TRect& R,
                            uint32_t Flags) {
  plat::Themes().DrawElementText(DC, plat::TThemedElement::tbCheckBoxUncheckedDisabled, Text,
                                 R, Flags);
}

// Only bdRightToLeft itself yields flags; any other mode gives 0. Mirrored adds right alignment to
// the reading order.
uint32_t ReadingOrderFlags(const TControl* Control, bool Mirrored) {
  if (Control->BiDiMode != TBiDiMode::bdRightToLeft) return 0;
  return plat::DtRtlReading | (Mirrored ? plat::DtRight : 0u);
}

// ---- Forms, frames, list views, splitters, status bars, tab sheets and controls,
// hide-panel buttons, edits, windowed controls, animations ----

namespace {

using enum plat::TThemedElement;

void* DCOf(const TMessage& M) { return reinterpret_cast<void*>(M.WParam); }

// The common start, then CommonWindowProc, then the previous procedure.
void CommonOrPassOn(TWindowProcList& List, TControl* Control, TMessage& Message) {
  if (!CommonWindowProc(List, Control, Message)) List.DispatchMessage(Control, Message);
}

// The list-view column record (LVCOLUMNW) up to the image index, and the notification
// header (NMHDR); laid out as the system's in both widths.
struct TLvColumn {
  uint32_t Mask;
  int32_t Fmt, Cx;
  char16_t* Text;
  int32_t TextMax, SubItem, Image;
};
struct TNmHdr {
  void* From;
  uintptr_t Id;
  int32_t Code;
};

// A window device context given back also when painting raises.
struct TWindowDCGuard {
  TWndHandle Wnd;
  void* DC;
  TWindowDCGuard(TWndHandle W, void* D) : Wnd(W), DC(D) {}
  ~TWindowDCGuard() {
    if (DC) plat::ReleaseWindowDC(Wnd, DC);
  }
};

bool AlternateTabSheetDraw() {
  TThemeManager* m = MainThemeManager();
  return m && (m->Options() & ThemeOption(toAlternateTabSheetDraw));
}

// Whether any page of the control shows a tab: the sheets of a page control, the tabs of
// another tab control.
bool AnyTabVisible(TCustomTabControl* Tabs) {
  // Sheets can be present while their tabs are hidden, so a page control is asked sheet by sheet;
  // elsewhere the control's item count decides.
  if (dynamic_cast<TPageControl*>(Tabs)) {
    for (int32_t i = 0; i < Tabs->ControlCount(); ++i)
      if (auto* sheet = dynamic_cast<TTabSheet*>(Tabs->Controls(i)); sheet && sheet->TabVisible)
        return true;
    return false;
  }
  return plat::SendWindowMsg(Tabs->Handle(), plat::tcm::GetItemCount, 0, 0) > 0;
}

// The parent's background where the tab row leaves it, within what waits to be painted;
// that part is then validated.
void PaintTabRowBackground(TCustomTabControl* Tabs) {
  // Must run before the control handles Paint, because its own painting uses up the update region
  // read here. The tab rectangles and selection give the row's uncovered area, which is cut down
  // to the part waiting for repaint.
  TWndHandle h = Tabs->Handle();
  const auto count = static_cast<int32_t>(plat::SendWindowMsg(h, plat::tcm::GetItemCount, 0, 0));
  // A count of zero or less leaves the list empty, and TabRowRegion then returns the whole client
  // area.
  std::vector<TRect> rects(count > 0 ? count : 0);
  for (int32_t i = 0; i < count; ++i)
    plat::SendWindowMsg(h, plat::tcm::GetItemRect, i, reinterpret_cast<intptr_t>(&rects[i]));
  const auto selected = static_cast<int32_t>(plat::SendWindowMsg(h, plat::tcm::GetCurSel, 0, 0));
  plat::TRegionGuard row{TabRowRegion(
      rects, selected, (plat::WindowStyle(h) & plat::tcs::MultiLine) != 0, plat::ClientRectOf(h))};
  plat::TRegionGuard update{plat::CreateRectRegion({})};
  if (!plat::UpdateRegionOf(h, update.R)) return;
  plat::CombineRegions(row.R, row.R, update.R, plat::TRegionOp::And);
  TRect box;
  // An empty intersection ends the work here, before a device context is fetched.
  if (!plat::RegionBox(row.R, box)) return;
  {
    TWindowDCGuard dc(h, plat::WindowDC(h));
    if (!dc.DC) return;
    // The clip keeps the drawing to the exact region, since box is merely its bounding rectangle
    // and also spans the tabs between the corners.
    plat::SelectClipRegion(dc.DC, row.R);
    DrawParentBackgroundOrErase(Tabs, dc.DC, teNone, false, &box);
  }
  // Validating takes this part out of the control's coming paint, which would otherwise draw over
  // the background. If no device context was available, the return above leaves the area waiting.
  plat::ValidateRegionOf(h, row.R);
}

} // namespace

// WParam holds the child and a nonzero LParam means it is being inserted. The child is attached or
// detached before listeners and the previous procedure see the message; the form options are
// applied on insertion alone.
void FormWindowProc(TWindowProcList& List, TControl* Control, TMessage& Message) {
  // Whatever the state of the styles: controls coming and going keep their procedures.
  if (Message.Msg == CM_CONTROLLISTCHANGE && Message.WParam)
    if (TThemeManager* m = MainThemeManager()) {
      auto* child = reinterpret_cast<TControl*>(Message.WParam);
      const bool inserting = Message.LParam != 0;
      m->SubclassControl(child, inserting);
      if (inserting) m->ApplyFormOptionsTo(child);
    }
  if (ListenerTookMessage(Control, Message)) return;
  List.DispatchMessage(Control, Message);
}

// A frame that takes its parent's colour answers painting and erasing itself: erasing supplies the
// parent's background, and painting adds just the graphic children. With a colour of its own,
// everything goes to the previous procedure.
void FrameWindowProc(TWindowProcList& List, TControl* Control, TMessage& Message) {
  if (ThemedMessageDone(List, Control, Message)) return;
  auto* w = dynamic_cast<TWinControl*>(Control);
  if (w && Control->ParentColor()) {
    if (Message.Msg == plat::wm::Paint) {
      // No face of its own: the parent's background shows through from erasing.
      plat::TPaintSession s;
      plat::BeginPaintOf(w->Handle(), s);
      PaintGraphicChildren(w, s.DC);
      plat::EndPaintOf(s);
      Message.Result = 0;
      return;
    }
    if (Message.Msg == plat::wm::EraseBkgnd) {
      DrawParentBackgroundOrErase(Control, DCOf(Message), tbGroupBoxNormal, false, nullptr);
      Message.Result = 1;
      return;
    }
  }
  List.DispatchMessage(Control, Message);
}

void ListViewWindowProc(TWindowProcList& List, TControl* Control, TMessage& Message) {
  // Also without styles: the control's own faults, not the style's.
  if (ListenerTookMessage(Control, Message)) return;
  switch (Message.Msg) {
  case plat::lvm::SetColumnW:
  case plat::lvm::InsertColumnW:
    // The mask is corrected in the caller's record before the control reads it, using the image
    // index to decide.
    if (auto* col = reinterpret_cast<TLvColumn*>(Message.LParam))
      col->Mask = ListViewColumnMask(col->Mask, col->Image);
    break;
  case plat::wm::Notify:
    // This header request ends here and does not reach the previous procedure; Result keeps the
    // value it came with.
    if (auto* hdr = reinterpret_cast<const TNmHdr*>(Message.LParam);
        hdr && hdr->Code == HdnGetDispInfoW)
      return;
    break;
  default:
    break;
  }
  List.DispatchMessage(Control, Message);
}

// The splitter is painted as plain background into the context from WParam, and its earlier
// painting is not run.
void SplitterWindowProc(TWindowProcList& List, TControl* Control, TMessage& Message) {
  if (ThemedMessageDone(List, Control, Message)) return;
  if (Message.Msg == plat::wm::Paint) {
    TThemeManager::PerformEraseBackground(Control, DCOf(Message));
    Message.Result = 0;
    return;
  }
  List.DispatchMessage(Control, Message);
}

void StatusBarWindowProc(TWindowProcList& List, TControl* Control, TMessage& Message) {
  if (ThemedMessageDone(List, Control, Message)) return;
  auto* w = dynamic_cast<TWinControl*>(Control);
  if (w && Message.Msg == plat::wm::EraseBkgnd) {
    if (Control->ParentColor())
      DrawParentBackgroundOrErase(Control, DCOf(Message), tsStatusRoot, false, nullptr);
    else
      plat::Themes().DrawElement(DCOf(Message), tsStatusRoot, plat::ClientRectOf(w->Handle()));
    Message.Result = 1;
    return;
  }
  // The result counts as redraw flags only when WParam is nonzero. They are added after the
  // dispatch, so the flags from the previous procedure are kept and a resize repaints the whole
  // bar.
  if (Message.Msg == plat::wm::NcCalcSize && Message.WParam) {
    List.DispatchMessage(Control, Message);
    Message.Result |= WvrRedraw;
    return;
  }
  List.DispatchMessage(Control, Message);
}

void TabSheetWindowProc(TWindowProcList& List, TControl* Control, TMessage& Message) {
  if (ThemedMessageDone(List, Control, Message)) return;
  auto* sheet = dynamic_cast<TTabSheet*>(Control);
  if (!sheet) return List.DispatchMessage(Control, Message);
  switch (Message.Msg) {
  case plat::wm::EraseBkgnd:
    // Without the option, erasing is left to the previous procedure. With it, a sheet with a
    // visible tab gets the theme's page body and one with a hidden tab shows its parent's
    // background.
    if (!AlternateTabSheetDraw()) break;
    if (sheet->TabVisible)
      plat::Themes().DrawElement(DCOf(Message), ttBody, plat::ClientRectOf(sheet->Handle()));
    else
      DrawParentBackgroundOrErase(Control, DCOf(Message), ttBody, false, nullptr);
    Message.Result = 1;
    return;
  case plat::wm::NcPaint: {
    // The border room around the client area takes the page's body.
    TWndHandle h = sheet->Handle();
    TWindowDCGuard dc(h, plat::WindowFrameDC(h));
    if (dc.DC) {
      const int32_t bw = sheet->BorderWidth;
      TRect client = plat::ClientRectOf(h);
      // Client coordinates start at 0, but this context starts at the window's corner, so the
      // rectangle is moved by the border width. With a border of 4 and a client area of 200 by
      // 100, {4, 4, 204, 104} is kept from being painted.
      plat::ExcludeClipRectOf(dc.DC, {client.Left + bw, client.Top + bw, client.Right + bw,
                                      client.Bottom + bw});
      // Moves the origin to the client area's corner, so drawing at 0, 0 lands at 4, 4 for a
      // border of 4. It must follow the exclusion, which would otherwise be shifted twice.
      plat::Gdi().SetWindowOrgEx(dc.DC, -bw, -bw, nullptr);
      DrawParentBackgroundOrErase(Control, dc.DC, ttBody, false, nullptr);
    }
    Message.Result = 0;
    return;
  }
  case plat::wm::PrintClient:
    if (sheet->TabVisible) break;
    DrawParentBackgroundOrErase(Control, DCOf(Message), ttBody, false, nullptr);
    Message.Result = 0;
    return;
  default:
    break;
  }
  List.DispatchMessage(Control, Message);
}

void HideBtnWindowProc(TWindowProcList& List, TControl* Control, TMessage& Message) {
  if (ThemedMessageDone(List, Control, Message)) return;
  auto* button = dynamic_cast<TZYXHidePanelButton*>(Control);
  // Without a context in WParam there is nothing to draw into, so the message goes to the previous
  // procedure.
  if (button && Message.WParam &&
      (Message.Msg == plat::wm::Paint || Message.Msg == plat::wm::PrintClient)) {
    const TZYXCaptionButtonStates s = button->State();
    plat::Themes().DrawElement(
        DCOf(Message),
        HidePanelButtonElement(s & CaptionStateBit(cbsPressed), s & CaptionStateBit(cbsHot),
                               s & CaptionStateBit(cbsInactive), button->Rolled()),
        button->BoundsRect());
    Message.Result = 0;
    return;
  }
  List.DispatchMessage(Control, Message);
}

void TabControlWindowProc(TWindowProcList& List, TControl* Control, TMessage& Message) {
  if (ThemedMessageDone(List, Control, Message)) return;
  auto* tabs = dynamic_cast<TCustomTabControl*>(Control);
  // Button styles and controls without a window yet are passed on, which also means the code below
  // can use the handle without creating it.
  if (!tabs || tabs->Style != TTabStyle::tsTabs || !tabs->HandleAllocated())
    return List.DispatchMessage(Control, Message);
  switch (Message.Msg) {
  case plat::wm::Paint:
    PaintTabRowBackground(tabs);
    List.DispatchMessage(Control, Message);
    return;
  case plat::wm::PrintClient:
    // With a tab showing, the control prints itself; with none, the parent's background stands in
    // for it.
    if (AnyTabVisible(tabs)) break;
    DrawParentBackgroundOrErase(Control, DCOf(Message), ttBody, false, nullptr);
    Message.Result = 0;
    return;
  default:
    return CommonOrPassOn(List, Control, Message);
  }
  List.DispatchMessage(Control, Message);
}

void EditWindowProc(TWindowProcList& List, TControl* Control, TMessage& Message) {
  if (ThemedMessageDone(List, Control, Message)) return;
  auto* w = dynamic_cast<TWinControl*>(Control);
  // Tested before CommonOrPassOn, whose handling of CN_CTLCOLORSTATIC would limit a single-line
  // edit to its update rectangle as well. Read-only and disabled edits send that message instead
  // of CN_CTLCOLOREDIT.
  if (w && Control->ParentColor() &&
      (Message.Msg == CN_CTLCOLOREDIT || Message.Msg == CN_CTLCOLORSTATIC)) {
    // A single-line edit repaints wholly; a memo only where it must.
    const bool multiLine = (plat::WindowStyle(w->Handle()) & plat::es::MultiLine) != 0;
    PaintParentBackgroundFirst(List, Control, Message, multiLine);
    return;
  }
  CommonOrPassOn(List, Control, Message);
}

void WinControlWindowProc(TWindowProcList& List, TControl* Control, TMessage& Message) {
  if (ThemedMessageDone(List, Control, Message)) return;
  CommonOrPassOn(List, Control, Message);
}

void AnimateWindowProc(TWindowProcList& List, TControl* Control, TMessage& Message) {
  if (ThemedMessageDone(List, Control, Message)) return;
  if (Message.Msg == plat::wm::EraseBkgnd) {
    // Reports the background as erased although nothing was drawn, which avoids flicker between
    // frames.
    Message.Result = 1;
    return;
  }
  if (auto* a = dynamic_cast<TAnimate*>(Control);
      a && a->Transparent && Message.Msg == CN_CTLCOLORSTATIC) {
    // A transparent animation gets a solid brush in its own colour, and the previous procedure is
    // not asked. System colour brushes belong to the system and must not be deleted.
    Message.Result =
        reinterpret_cast<intptr_t>(plat::SystemColorBrush(SysColorIndexOf(Control->Color())));
    return;
  }
  List.DispatchMessage(Control, Message);
}

// ---- The install table ----

namespace {
// The enumeration value is the index into the table, so the two must stay in step.
void Use(TThemedList List, TThemedWndProc Proc) {
  ThemedWndProcs[static_cast<int32_t>(List)] = Proc;
}
} // namespace

// Fills the slots named here, replacing what they held; slots not named keep their procedure.
// Calling it again has no further effect.
void InstallThemedWndProcs() {
  using enum TThemedList;
  Use(ListView, ListViewWindowProc);
  Use(TabSheet, TabSheetWindowProc);
  Use(GroupBox, GroupBoxWindowProc);
  Use(ButtonControl, ButtonControlWindowProc);
  Use(SpeedButton, SpeedButtonWindowProc);
  Use(Splitter, SplitterWindowProc);
  Use(TrackBar, TrackBarWindowProc);
  Use(Animate, AnimateWindowProc);
  Use(StatusBar, StatusBarWindowProc);
  Use(CheckListBox, CheckListBoxWindowProc);
  Use(ZYXPanel, ZYXPanelWindowProc);
  Use(Label, LabelWindowProc);
  Use(HidePanelButton, HideBtnWindowProc);
  Use(StaticText, StaticWindowProc);
  Use(TabControl, TabControlWindowProc);
  Use(Form, FormWindowProc);
  Use(Frame, FrameWindowProc);
  Use(Panel, PanelWindowProc);
  Use(Edit, EditWindowProc);
  Use(WinControl, WinControlWindowProc);
}

void RemoveThemedWndProcs() {
  // Resets the whole table, including slots the installer does not set, so no slot is left null.
  for (TThemedWndProc& p : ThemedWndProcs) p = DefaultThemedWndProc;
}
