// The themed procedures of containers and texts: group boxes (and system panels in
// group-box style), panels, track bars' custom draw, labels and static texts.
#include <cstddef>

#include "gui/controls/zyxcustomctrls.h"
#include "gui/styling/themedprocs.h"
#include "gui/styling/win32/themedprocs_win32.h"
#include "gui/vcl/comctrls.h"
#include "platform/gdi.h"
#include "platform/gdicalls.h"
#include "platform/themecalls.h"
#include "platform/winctl.h"
#include "platform/wndpaint.h"

namespace {

using plat::TThemedElement;

// The common-controls notification records as the reflected WM_NOTIFY carries them.
struct TNotifyHeader {
  // Read straight through a cast of LParam, so the order and widths of the fields must stay those
  // of the native notification header.
  void* From;
  uintptr_t IdFrom;
  int32_t Code;
};
// Begins with the same header, so one LParam can be viewed as either record; what follows the
// header may be read only when Code is NmCustomDraw.
struct TCustomDrawRecord {
  TNotifyHeader Header;
  uint32_t DrawStage;
  void* DC;
  TRect Rect;
  // The part of the track bar being drawn: 1 the tics, 2 the thumb, 3 the channel.
  uintptr_t ItemSpec;
  uint32_t ItemState;
  intptr_t ItemParam;
};

void* PanelDCOf(const TMessage& M) { return reinterpret_cast<void*>(M.WParam); }

uint32_t ReadingFlags(const TControl* C) { return ReadingOrderFlags(C, false); }

TWndHandle HandleOf(TControl* C) {
  auto* w = dynamic_cast<TWinControl*>(C);
  return w && w->HandleAllocated() ? w->Handle() : nullptr;
}

// Selects the control's font into a device context for the scope.
class TFontInDC {
public:
  // Selecting hands back the font that was there before; it is kept so that the destructor can put
  // it back on every way out of the scope, exceptions included.
  TFontInDC(void* DC, TControl* C) : FDC(DC), FOld(plat::SelectFontInto(DC, C->Font().Handle())) {}
  ~TFontInDC() { plat::SelectFontInto(FDC, FOld); }
  TFontInDC(const TFontInDC&) = delete;
  TFontInDC& operator=(const TFontInDC&) = delete;

private:
  void* FDC;
  plat::TFontHandle FOld;
};

// A canvas bound to a device context for the scope, unbound also when painting throws.
class TBoundCanvas {
public:
  TBoundCanvas(void* DC, TControl* C) {
    FCanvas.SetHandle(DC);
    FCanvas.Font().Assign(C->Font());
  }
  ~TBoundCanvas() { FCanvas.SetHandle(nullptr); }
  TBoundCanvas(const TBoundCanvas&) = delete;
  TBoundCanvas& operator=(const TBoundCanvas&) = delete;
  TCanvas& operator*() { return FCanvas; }
  TCanvas* operator->() { return &FCanvas; }

private:
  TCanvas FCanvas;
};

// The control's own painting between BeginPaint and EndPaint (WM_PAINT), or on the
// context in wParam (WM_PRINTCLIENT); then its graphic children.
template <class Paint>
void PaintWindowWith(TWinControl* W, TMessage& M, Paint&& PaintOn) {
  // Here the context belongs to the sender, so no paint session is opened and the update region
  // stays as it is.
  if (M.Msg == plat::wm::PrintClient) {
    PaintOn(PanelDCOf(M));
    PaintGraphicChildren(W, PanelDCOf(M));
  } else {
    plat::TPaintSession s;
    plat::BeginPaintOf(W->Handle(), s);
    // BeginPaint and EndPaint must pair up whatever happens in between, so a throw from the
    // painting or from a child ends the session first and then travels on.
    try {
      PaintOn(s.DC);
      PaintGraphicChildren(W, s.DC);
    } catch (...) {
      plat::EndPaintOf(s);
      throw;
    }
    plat::EndPaintOf(s);
  }
  M.Result = 0;
}

// ---- Group boxes ----

bool IsOWLGroupBox(const TControl* C) {
  return std::u16string_view(C->ClassName()) == u"TOWLGroupBox";
}

// The caption's rectangle, measured with the font selected in DC.
TRect CaptionRectOf(TControl* C, void* DC) {
  const std::u16string caption = C->Caption();
  const TPoint size = caption.empty() ? TPoint{} : plat::TextExtentOf(DC, caption);
  // An empty caption has no height of its own, so that of "0" takes its place and can still set
  // where the frame begins.
  const int32_t zeroHeight = caption.empty() ? plat::TextExtentOf(DC, u"0").Y : 0;
  return GroupBoxCaptionRect(caption.empty(), size, zeroHeight,
                             C->BiDiMode == TBiDiMode::bdRightToLeft, C->Width());
}

void PaintThemedGroupBox(TWinControl* W, void* DC) {
  if (auto* box = dynamic_cast<TCustomGroupBox*>(W); box && !box->WithFrameAround()) return;
  plat::IGdi& gdi = plat::Gdi();
  // Must come before CaptionRectOf, which measures with whatever font the context holds.
  TFontInDC font(DC, W);
  const std::u16string caption = W->Caption();
  const TRect cap = CaptionRectOf(W, DC);
  if (!caption.empty()) gdi.SetTextColor(DC, ColorToRGB(W->Font().Color));
  // The frame starts at half the caption's height: a caption 13 high in a 200 by 100 client area
  // gives (0, 6, 200, 100). With no caption it is half the height of "0", and 0 for a
  // TOWLGroupBox.
  const TRect frame =
      GroupBoxFrameRect(plat::ClientRectOf(W->Handle()), cap, caption.empty(), IsOWLGroupBox(W));
  const TThemedElement e =
      W->Enabled() ? TThemedElement::tbGroupBoxNormal : TThemedElement::tbGroupBoxDisabled;
  // The caption is kept out of the frame's clipping, and drawn with the clipping as it was.
  const int32_t saved = gdi.SaveDC(DC);
  if (!caption.empty()) plat::ExcludeClipRectOf(DC, cap);
  plat::Themes().DrawElement(DC, e, frame);
  // The font and text colour were set before SaveDC, so this takes back the clipping and leaves
  // both in place for the caption.
  gdi.RestoreDC(DC, saved);
  if (!caption.empty()) plat::Themes().DrawElementText(DC, e, caption, cap, 0);
}

// Cases that return have answered the message in full; those that break may add something and
// still pass it to List at the end.
void GroupBoxMessage(TWindowProcList& List, TWinControl* W, TMessage& M) {
  switch (M.Msg) {
  case plat::wm::Paint:
  case plat::wm::PrintClient:
    PaintWindowWith(W, M, [W](void* DC) { PaintThemedGroupBox(W, DC); });
    return;
  case plat::wm::EraseBkgnd:
    DrawParentBackgroundOrErase(W, PanelDCOf(M), TThemedElement::tbGroupBoxNormal, true, nullptr);
    M.Result = 1;
    return;
  case plat::wm::KeyDown:
  case plat::wm::SysKeyDown:
  case CN_KEYDOWN:
    ShowKeyboardCues(W, M);
    break;
  case CM_TEXTCHANGED:
    if (W->HandleAllocated()) {
      void* dc = plat::WindowDC(W->Handle());
      TRect r;
      {
        TFontInDC font(dc, W);
        r = CaptionRectOf(W, dc);
      }
      plat::ReleaseWindowDC(W->Handle(), dc);
      // The old caption may have been longer than the new one and its extent is no longer known,
      // so the row is invalidated over the full width.
      r.Left = 0;
      r.Right = W->Width();
      plat::InvalidateWindowRect(W->Handle(), r, true);
    }
    break;
  default:
    break;
  }
  List.DispatchMessage(W, M);
}

// ---- Panels ----

bool IsTransparentPanel(TCustomPanel* P) {
  // A panel counts as transparent when it takes its parent's colour or has the same one, unless it
  // is a TZYXCustomPanel with NeverTransparent set. A panel without a parent is compared with
  // clNone.
  auto* zyx = dynamic_cast<TZYXCustomPanel*>(P);
  const TColor parentColor = P->Parent() ? P->Parent()->Color() : clNone;
  return PanelIsTransparent(P->ParentColor(), static_cast<uint32_t>(P->Color()),
                            static_cast<uint32_t>(parentColor), zyx && zyx->NeverTransparent);
}

void PaintPanelFace(TCustomPanel* P, void* DC, bool Transparent) {
  TBoundCanvas canvas(DC, P);
  // r shrinks from the outside in, each DrawPanelBevel call taking its bevel off it. With bevels
  // of 2 and a border of 3, a 100 by 50 panel leaves (7, 7, 93, 43) for the background and
  // caption; the border strip itself is not painted.
  TRect r = plat::ClientRectOf(P->Handle());
  DrawPanelBevel(*canvas, r, P->BevelOuter, P->BevelWidth);
  r = TRect{r.Left + P->BorderWidth, r.Top + P->BorderWidth, r.Right - P->BorderWidth,
            r.Bottom - P->BorderWidth};
  DrawPanelBevel(*canvas, r, P->BevelInner, P->BevelWidth);
  if (Transparent) {
    DrawParentBackgroundOrErase(P, DC, TThemedElement::tbGroupBoxNormal, false, &r);
  } else {
    canvas->Brush().Color = P->Color();
    canvas->FillRect(r);
  }
  const std::u16string caption = P->Caption();
  if (caption.empty()) return;
  plat::IGdi& gdi = plat::Gdi();
  TFontInDC font(DC, P);
  const int32_t h = plat::TextExtentOf(DC, u"W").Y;
  // The height of "W" stands for the line, whatever the caption holds: at 13 high in a face of 50
  // the text runs from 18 to 31.
  const int32_t top = PanelCaptionTop(r, h);
  TRect text{r.Left, top, r.Right, top + h};
  gdi.SetBkMode(DC, plat::BkTransparent);
  gdi.SetTextColor(DC, ColorToRGB(P->Font().Color));
  gdi.DrawTextW(DC, caption.c_str(), static_cast<int32_t>(caption.size()), text,
                PanelCaptionFlags(P->Alignment, ReadingFlags(P)));
}

void PanelMessage(TWindowProcList& List, TCustomPanel* P, TMessage& M) {
  // Asked anew for each message, so a change of colour or parent takes effect with the next one.
  if (!IsTransparentPanel(P)) {
    List.DispatchMessage(P, M);
    return;
  }
  switch (M.Msg) {
  case plat::wm::Paint:
  case plat::wm::PrintClient:
    PaintWindowWith(P, M, [P](void* DC) { PaintPanelFace(P, DC, true); });
    return;
  case plat::wm::EraseBkgnd:
    DrawParentBackgroundOrErase(P, PanelDCOf(M), TThemedElement::tbGroupBoxNormal, false, nullptr);
    M.Result = 1;
    return;
  case plat::wm::NcPaint:
    List.DispatchMessage(P, M);
    if (P->BorderStyle == TBorderStyle::bsSingle && P->HandleAllocated())
      plat::Themes().PaintBorder(P->Handle(), false);
    M.Result = 0;
    return;
  default:
    List.DispatchMessage(P, M);
  }
}

// ---- Labels and static texts ----

void PaintGreyedLabel(TCustomLabel* L, void* DC) {
  plat::IGdi& gdi = plat::Gdi();
  TFontInDC font(DC, L);
  gdi.SetBkMode(DC, plat::BkTransparent);
  const uint32_t flags =
      LabelTextFlags(L->Alignment, L->WordWrap, L->ShowAccelChar, L->Layout, ReadingFlags(L));
  const std::u16string text = L->Caption();
  TRect r = L->ClientRect();
  if (L->Layout != TTextLayout::tlTop) {
    // DtCalcRect writes the measured size into the rectangle it is given, so a copy is passed and
    // r keeps the full client area.
    TRect measured = r;
    gdi.DrawTextW(DC, text.c_str(), static_cast<int32_t>(text.size()), measured,
                  flags | plat::DtCalcRect);
    // The client area starts at 0, so measured.Bottom is the text's height. With 13 in a label 40
    // high, the shift is 27 at the bottom and 13 in the centre; the rectangle moves whole and
    // keeps its size.
    const int32_t shift = LabelTextShift(L->Layout, r.Height(), measured.Bottom);
    r.Top += shift;
    r.Bottom += shift;
  }
  DrawDisabledThemedText(DC, text, r, flags);
}

void InvalidateOnParent(TControl* C) {
  if (TWinControl* p = C->Parent(); p && p->HandleAllocated())
    plat::InvalidateWindowRect(p->Handle(), C->BoundsRect(), true);
}

void PaintGreyedStatic(TWinControl* W, void* DC) {
  auto* st = dynamic_cast<TCustomStaticText*>(W);
  const uint32_t flags =
      StaticTextFlags(st ? st->Alignment : TAlignment::taLeftJustify,
                      st ? st->ShowAccelChar : true, ReadingFlags(W));
  TFontInDC font(DC, W);
  plat::Gdi().SetBkMode(DC, plat::BkTransparent);
  DrawDisabledThemedText(DC, W->Caption(), plat::ClientRectOf(W->Handle()), flags);
}

} // namespace

void GroupBoxWindowProc(TWindowProcList& List, TControl* Control, TMessage& Message) {
  if (ThemedMessageDone(List, Control, Message)) return;
  if (auto* w = dynamic_cast<TWinControl*>(Control); w && w->HandleAllocated())
    GroupBoxMessage(List, w, Message);
  else
    List.DispatchMessage(Control, Message);
}

void PanelWindowProc(TWindowProcList& List, TControl* Control, TMessage& Message) {
  if (ThemedMessageDone(List, Control, Message)) return;
  if (auto* p = dynamic_cast<TCustomPanel*>(Control); p && p->HandleAllocated())
    PanelMessage(List, p, Message);
  else
    List.DispatchMessage(Control, Message);
}

// Both branches begin with ThemedMessageDone themselves, so it is not called here and runs once
// for a message.
void ZYXPanelWindowProc(TWindowProcList& List, TControl* Control, TMessage& Message) {
  auto* p = dynamic_cast<TZYXCustomPanel*>(Control);
  if (p && p->PanelStyle() == TZYXPanelStyle::psGroupBox)
    GroupBoxWindowProc(List, Control, Message);
  else
    PanelWindowProc(List, Control, Message);
}

void TrackBarWindowProc(TWindowProcList& List, TControl* Control, TMessage& Message) {
  if (ThemedMessageDone(List, Control, Message)) return;
  auto* bar = dynamic_cast<TTrackBar*>(Control);
  // LParam is dereferenced below, so a null one is turned away here along with the messages that
  // are not notifications.
  if (Message.Msg != CN_NOTIFY || !bar || !bar->HandleAllocated() || !Message.LParam) {
    List.DispatchMessage(Control, Message);
    return;
  }
  const auto* header = reinterpret_cast<const TNotifyHeader*>(Message.LParam);
  const auto* cd = reinterpret_cast<const TCustomDrawRecord*>(Message.LParam);
  const bool customDraw = header->Code == NmCustomDraw;
  // Other notifications need not carry more than the header, so stage and item are read for custom
  // draw alone and passed as 0 otherwise.
  const TTrackBarDraw step =
      TrackBarDrawStep(header->Code, customDraw ? cd->DrawStage : 0,
                       customDraw ? static_cast<uint32_t>(cd->ItemSpec) : 0);
  const TWndHandle wnd = bar->Handle();
  const TPoint focusBorder = plat::FocusBorderSize();
  switch (step) {
  case TTrackBarDraw::Swallow:
    return;
  case TTrackBarDraw::NotifyItemDraw:
    // Asks the track bar for a notification for each item; without it the tics and channel steps
    // would not arrive.
    Message.Result = CdrfNotifyItemDraw;
    return;
  case TTrackBarDraw::Tics: {
    TRect r = plat::ClientRectOf(wnd);
    if (bar->Focused() && !plat::FocusRectsHidden(wnd))
      r = TRect{r.Left + focusBorder.X, r.Top + focusBorder.Y, r.Right - focusBorder.X,
                r.Bottom - focusBorder.Y};
    DrawParentBackgroundOrErase(bar, cd->DC, TThemedElement::teNone, false, &r);
    break;
  }
  case TTrackBarDraw::Channel: {
    TRect thumb{};
    plat::SendWindowMsg(wnd, plat::tbm::GetThumbRect, 0, reinterpret_cast<intptr_t>(&thumb));
    const bool horizontal = bar->Orientation == TTrackBarOrientation::trHorizontal;
    const int32_t margin = bar->Focused() ? (horizontal ? focusBorder.X : focusBorder.Y) : 0;
    // Stretches the thumb's rectangle along the bar: a thumb at (10, 5, 20, 25) in a 200 by 40
    // window gives (0, 5, 200, 25) horizontally and (10, 0, 20, 40) vertically, less the focus
    // margin at both ends.
    const TRect r = TrackBarChannelRect(thumb, plat::ClientRectOf(wnd), horizontal, margin);
    plat::IGdi& gdi = plat::Gdi();
    const int32_t saved = gdi.SaveDC(cd->DC);
    plat::IntersectClipRectOf(cd->DC, r);
    DrawParentBackgroundOrErase(bar, cd->DC, TThemedElement::ttbThumbTics, false, &r);
    gdi.RestoreDC(cd->DC, saved);
    break;
  }
  case TTrackBarDraw::Nothing:
    break;
  }
  // Zero lets the track bar go on with its default drawing, over any background just painted.
  Message.Result = 0;
}

void LabelWindowProc(TWindowProcList& List, TControl* Control, TMessage& Message) {
  if (ThemedMessageDone(List, Control, Message)) return;
  auto* label = dynamic_cast<TCustomLabel*>(Control);
  if (!label) {
    List.DispatchMessage(Control, Message);
    return;
  }
  switch (Message.Msg) {
  case plat::wm::Paint:
  case plat::wm::PrintClient:
    // The parent's background goes in first, under the greyed text or under what the label then
    // paints itself.
    if (label->Transparent) TThemeManager::PerformEraseBackground(label, PanelDCOf(Message));
    if (!label->Enabled()) {
      PaintGreyedLabel(label, PanelDCOf(Message));
      Message.Result = 0;
      return;
    }
    break;
  case CM_VISIBLECHANGED:
    if (label->Transparent && !label->Visible()) InvalidateOnParent(label);
    break;
  case CM_TEXTCHANGED:
    if (label->Transparent && label->Visible()) InvalidateOnParent(label);
    break;
  default:
    break;
  }
  List.DispatchMessage(Control, Message);
}

void StaticWindowProc(TWindowProcList& List, TControl* Control, TMessage& Message) {
  if (ThemedMessageDone(List, Control, Message)) return;
  auto* w = dynamic_cast<TWinControl*>(Control);
  const TWndHandle wnd = HandleOf(Control);
  if (!w || !wnd) {
    List.DispatchMessage(Control, Message);
    return;
  }
  switch (Message.Msg) {
  case plat::wm::Enable:
    plat::InvalidateWindow(wnd, Message.WParam == 0);
    break;
  case plat::wm::Paint:
    if (w->Enabled()) break;
    PaintWindowWith(w, Message, [w](void* DC) { PaintGreyedStatic(w, DC); });
    return;
  case CM_TEXTCHANGED:
    plat::InvalidateWindow(wnd, true);
    break;
  case CN_CTLCOLORSTATIC:
    if (!w->ParentColor()) break;
    // This also passes the message to List, so it must not be dispatched again below.
    PaintParentBackgroundFirst(List, w, Message, true);
    // Whatever the static still draws in this context then misses the client area, where the
    // greyed text goes.
    if (!w->Enabled()) plat::ExcludeClipRectOf(PanelDCOf(Message), plat::ClientRectOf(wnd));
    return;
  default:
    if (CommonWindowProc(List, Control, Message)) return;
    break;
  }
  List.DispatchMessage(Control, Message);
}
