/*
 * Implements the standard controls in two families. Buttons, group boxes, panels and the up-down
 * paint themselves in PaintWindow from their fields, whereas edits, check boxes, radio buttons and
 * combo boxes wrap a window class of the system. The wrappers keep their settings in fields, hand
 * them over in CreateParams and CreateWnd, and talk to the window by messages once FHandle is set.
 * What the user does comes back as CN_COMMAND, which Dispatch turns into clicks or events.
 */
#include "gui/vcl/stdctrls.h"

#include <algorithm>
#include <vector>

#include "gui/vcl/forms.h"
#include "platform/gdicalls.h"
#include "platform/menucalls.h"

namespace {
uint32_t NotifyCode(const TMessage& M) { return (M.WParam >> 16) & 0xFFFF; }
} // namespace

TButton::TButton(TComponent* AOwner) : TCustomControl(AOwner) {
  FWidth = 75;
  FHeight = 25;
  TabStop = true;
}

namespace {
// The push button that holds the focus window, or none.
TButton* FocusedPushButton() {
  return dynamic_cast<TButton*>(TWinControl::ControlHolding(plat::FocusWindow()));
}
} // namespace

// A focused button acts as the default whatever its flag. One marked Default does so only while no
// other push button of its form has the focus; focus in an edit, or in a button of another form,
// leaves it the role.
bool TButton::ActsAsDefault() const {
  if (Focused()) return true;
  if (!Default) return false;
  TButton* focused = FocusedPushButton();
  return !focused || GetParentForm(focused) != GetParentForm(const_cast<TButton*>(this));
}

// The default frame depends on where the focus is, so the form's buttons marked Default are
// repainted along with this one.
void TButton::FocusMoved() {
  Invalidate();
  TCustomForm* form = GetParentForm(this);
  if (!form) return;
  std::vector<TWinControl*> controls;
  form->GetTabOrderList(controls);
  for (TWinControl* c : controls)
    if (auto* b = dynamic_cast<TButton*>(c); b && b != this && b->Default) b->Invalidate();
}

void TButton::Click() {
  // The result is set first, so what the inherited click runs finds it in place and can still
  // change it.
  if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(ModalResult);
  TCustomControl::Click();
}

// Doesn't call Click itself: the command sent to the parent comes back as CN_COMMAND, and Dispatch
// clicks then. Without a parent or a window nothing is sent.
void TButton::SendClick() {
  // Clicks reach the button as the system's buttons send them: through the parent.
  if (FParent && FHandle)
    plat::SendWindowMsg(FParent->Handle(), plat::wm::Command,
                        (plat::bm::Clicked << 16) | (plat::WindowId(FHandle) & 0xFFFF),
                        reinterpret_cast<intptr_t>(FHandle));
}

void TButton::Dispatch(TMessage& M) {
  switch (M.Msg) {
  case CN_COMMAND:
    if (((M.WParam >> 16) & 0xFFFF) == plat::bm::Clicked) Click();
    return;
  case plat::wm::LButtonDown:
    SetFocus();
    return;
  case plat::wm::LButtonUp:
  case plat::bm::Click:
    SendClick();
    return;
  case plat::wm::GetDlgCode:
    // As the system's push buttons answer: the default one is the one Enter presses now.
    M.Result = plat::DlgcButton |
               (ActsAsDefault() ? plat::DlgcDefPushButton : plat::DlgcUndefPushButton);
    return;
  case plat::wm::KeyDown:
    // Space presses the focused button, which clicks when the key comes up, as the
    // system's buttons do; a repeat of the held key changes nothing.
    if (M.WParam == plat::vk::Space) {
      FSpacePressed = true;
      return;
    }
    break;
  case plat::wm::KeyUp:
    // A key that went down elsewhere doesn't count: FSpacePressed is set by this button's own
    // key-down and cleared by a change of focus.
    if (M.WParam == plat::vk::Space && FSpacePressed) {
      FSpacePressed = false;
      SendClick();
      return;
    }
    break;
  case plat::wm::SetFocus:
  case plat::wm::KillFocus:
    // The focus shows as a dotted frame inside the face, and the default frame goes with it.
    FSpacePressed = false;
    FocusMoved();
    break;
  case CM_DIALOGKEY: {
    // Enter and Escape call Click directly, without the trip through the parent. Result 1 tells
    // the sender that the key was used; otherwise Result stays as it came.
    uint32_t key = static_cast<uint32_t>(M.WParam);
    if (((key == plat::vk::Return && ActsAsDefault()) || (key == plat::vk::Escape && Cancel)) &&
        CanFocus()) {
      Click();
      M.Result = 1;
    }
    return;
  }
  case CM_DIALOGCHAR:
    if (IsAccel(static_cast<char16_t>(M.WParam), Caption()) && CanFocus()) {
      Click();
      M.Result = 1;
    }
    return;
  default:
    break;
  }
  TCustomControl::Dispatch(M);
}

void TButton::PaintWindow(TCanvas& Canvas) {
  TRect r = plat::ClientRectOf(FHandle);
  Canvas.Brush().Color = clBtnFace;
  Canvas.FillRect(r);
  Canvas.Pen().Color = ActsAsDefault() ? clBlack : clBtnShadow;
  Canvas.FrameRect(r);
  Canvas.Font().Color = FEnabled ? clBtnText : clGrayText;
  Canvas.DrawCaption(FCaption, r);
  PaintFocus(Canvas);
}

// DrawFocusRect inverts pixels, so a second call on the same face takes the frame away: call this
// once after the face is filled. In a client area of 75 by 25 the frame runs from 3 to 72 and from
// 3 to 22.
void TButton::PaintFocus(TCanvas& Canvas) {
  if (!Focused()) return;
  const TRect r = plat::ClientRectOf(FHandle);
  plat::IGdi& gdi = plat::Gdi();
  const uint32_t old = gdi.SetTextColor(Canvas.Handle(), 0);
  gdi.DrawFocusRect(Canvas.Handle(), TRect{r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 3});
  gdi.SetTextColor(Canvas.Handle(), old);
}

// The table is read by the enum's value, so its rows must stay in the order of TBitBtnKind.
// bkCustom keeps the caption, result and flags as they are; another kind overwrites them: bkYes
// gives "&Yes", mrYes, Default on and Cancel off.
void TCustomBitBtn::SetKind(TBitBtnKind Value) {
  struct TKindInfo {
    const char16_t* Caption;
    int32_t Result;
  };
  static const TKindInfo kinds[] = {
      {nullptr, mrNone}, {u"OK", mrOk},        {u"Cancel", mrCancel}, {u"&Help", mrNone},
      {u"&Yes", mrYes},  {u"&No", mrNo},       {u"&Close", mrNone},   {u"Abort", mrAbort},
      {u"&Retry", mrRetry}, {u"&Ignore", mrIgnore}, {u"&All", mrAll}};
  FKind = Value;
  const TKindInfo& k = kinds[static_cast<int>(Value)];
  if (Value == TBitBtnKind::bkCustom) return;
  ModalResult = k.Result;
  Default = Value == TBitBtnKind::bkOK || Value == TBitBtnKind::bkYes;
  Cancel = Value == TBitBtnKind::bkCancel || Value == TBitBtnKind::bkNo;
  SetCaption(k.Caption);
}

// Sends itself a draw-item record, so that painting takes the same road through Dispatch to
// PaintFace as a CN_DRAWITEM from outside.
void TCustomBitBtn::PaintWindow(TCanvas& Canvas) {
  constexpr uint32_t OdtButton = 4, OdaDrawEntire = 1, OdsDisabled = 0x4, OdsFocus = 0x10;
  plat::TDrawItemRec r{};
  r.CtlType = OdtButton;
  r.CtlID = static_cast<uint32_t>(ControlId());
  r.itemAction = OdaDrawEntire;
  r.itemState = (FEnabled ? 0 : OdsDisabled) | (Focused() ? OdsFocus : 0);
  r.hwndItem = FHandle;
  r.hDC = Canvas.Handle();
  r.rcItem = plat::ClientRectOf(FHandle);
  Perform(CN_DRAWITEM, 0, reinterpret_cast<intptr_t>(&r));
}

void TCustomBitBtn::Dispatch(TMessage& M) {
  if (M.Msg != CN_DRAWITEM || !M.LParam) return TButton::Dispatch(M);
  const auto& r = *reinterpret_cast<const plat::TDrawItemRec*>(M.LParam);
  if (FCanvas.Handle() == r.hDC) {
    PaintFace(FCanvas, r.rcItem);
  } else {
    TCanvas c;
    c.SetHandle(r.hDC);
    c.Font().Assign(FFont);
    PaintFace(c, r.rcItem);
    // TCanvas declares no destructor, so the DC is let go by hand before c and its font are
    // destroyed.
    c.SetHandle(nullptr);
  }
  M.Result = 1;
}

// The qualified call matters: the class's own PaintWindow would send CN_DRAWITEM and come back
// here without end.
void TCustomBitBtn::PaintFace(TCanvas& Canvas, const TRect&) { TButton::PaintWindow(Canvas); }

void TBitBtn::PaintFace(TCanvas& Canvas, const TRect& Rect) {
  TButton::PaintWindow(Canvas);
  TBitmap& glyph = Glyph();
  if (glyph.Empty()) return;
  const int32_t spacing = Spacing >= 0 ? Spacing : 4;
  const TRect& r = Rect;
  const std::u16string& text = Caption();
  // The first of the NumGlyphs cells side by side.
  const int32_t cellW = glyph.Width() / std::max<int32_t>(1, NumGlyphs);
  const TPoint textSize = Canvas.CaptionExtent(text);
  const int32_t textW = text.empty() ? 0 : textSize.X + spacing;
  // A negative Margin centres glyph and caption as one group: with a width of 75, a cell of 16, a
  // text of 30 and spacing 4, x is (75 - 16 - 34) / 2 = 12 and the caption starts at 32.
  const int32_t x = Margin >= 0 ? Margin : (r.Width() - cellW - textW) / 2;
  const int32_t y = (r.Height() - glyph.Height()) / 2;
  // Inside the button's frame: the glyph, its transparent colour left out, and the caption
  // beside it.
  Canvas.Brush().Color = clBtnFace;
  // This also wipes the focus frame drawn by TButton::PaintWindow, so the PaintFocus at the end
  // draws it afresh and doesn't invert it away.
  Canvas.FillRect(TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1});
  plat::Gdi().TransparentBlt(Canvas.Handle(), x, y, cellW, glyph.Height(),
                             glyph.Canvas().Handle(), 0, 0, cellW, glyph.Height(),
                             glyph.TransparentColor());
  if (!text.empty()) {
    Canvas.Font().Color = FEnabled ? clBtnText : clGrayText;
    const int32_t tx = x + cellW + spacing, ty = (r.Height() - textSize.Y) / 2;
    Canvas.DrawCaption(text, TRect{tx, ty, tx + textSize.X, ty + textSize.Y});
  }
  PaintFocus(Canvas);
}

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
  FWidth = 185;
  FHeight = 105;
  ControlStyle |= csAcceptsControls;
}

void TCustomGroupBox::AdjustClientRect(TRect& R) {
  TCustomControl::AdjustClientRect(R);
  if (!WithFrameAround()) return;
  int32_t textHeight = 0;
  // The text height needs a DC, and the canvas lets go of it before it is released. Without a
  // window the height counts as 0.
  if (FHandle) {
    plat::TDCHandle dc = plat::WindowDC(FHandle);
    FCanvas.SetHandle(dc);
    FCanvas.Font().Assign(FFont);
    textHeight = FCanvas.TextHeight(u"0");
    FCanvas.SetHandle(nullptr);
    plat::ReleaseWindowDC(FHandle, dc);
  }
  R.Top += textHeight;
  // With a text height of 13 and Ctl3D on, the top moves down by 15 and the other sides in by 2.
  int32_t inset = Ctl3D ? 2 : 1;
  R.Left += inset;
  R.Top += inset;
  R.Right -= inset;
  R.Bottom -= inset;
}

void TCustomGroupBox::PaintWindow(TCanvas& Canvas) {
  if (!WithFrameAround()) return;
  TRect r = plat::ClientRectOf(FHandle);
  Canvas.Brush().Color = Color();
  Canvas.FillRect(r);
  // The frame's top edge runs through the middle of the caption line: a height of 13 puts it at 6.
  int32_t h = Canvas.TextHeight(u"0");
  Canvas.Pen().Color = clBtnShadow;
  Canvas.FrameRect(TRect{r.Left, r.Top + h / 2, r.Right, r.Bottom});
  if (!FCaption.empty()) {
    Canvas.Brush().Color = Color();
    int32_t w = Canvas.CaptionExtent(FCaption).X;
    // Wipes the frame line behind the caption, one pixel wider than the text on each side.
    Canvas.FillRect(TRect{8, 0, 8 + w + 2, h});
    Canvas.DrawCaption(FCaption, TRect{9, 0, 9 + w, h});
  }
}

// ---- TSystemControl ----

TSystemControl::TSystemControl(TComponent* AOwner) : TWinControl(AOwner) { FClassPaints = true; }

// The inherited version fills P first and the derived class then adjusts it; a subclass names the
// system class in WinClassName.
void TSystemControl::CreateParams(TCreateParams& P) {
  TWinControl::CreateParams(P);
  P.SystemClass = true;
}

// ---- TCustomEdit ----

TCustomEdit::TCustomEdit(TComponent* AOwner) : TSystemControl(AOwner) {
  FWidth = 121;
  FHeight = 21;
  TabStop = true;
  // A field to type into keeps the window's colour, whatever its parent's.
  FParentColor = false;
}

void TCustomEdit::CreateParams(TCreateParams& P) {
  TSystemControl::CreateParams(P);
  P.WinClassName = u"EDIT";
  P.Style |= plat::es::AutoHScroll | (FReadOnly ? plat::es::ReadOnly : 0) |
             (FPasswordChar ? plat::es::Password : 0) | (OEMConvert ? plat::es::OemConvert : 0) |
             (HideSelection ? 0 : plat::es::NoHideSel) |
             (CharCase == TEditCharCase::ecUpperCase ? plat::es::UpperCase : 0) |
             (CharCase == TEditCharCase::ecLowerCase ? plat::es::LowerCase : 0);
  P.ExStyle |= plat::ws::ExClientEdge;
}

void TCustomEdit::CreateWnd() {
  TSystemControl::CreateWnd();
  // A new window knows neither the limit nor the modified flag, so both are sent again. A limit of
  // 0 means the system's own maximum.
  plat::SendWindowMsg(FHandle, plat::em::LimitText, FMaxLength, 0);
  if (FModified) plat::SendWindowMsg(FHandle, plat::em::SetModify, 1, 0);
}

void TCustomEdit::SetMaxLength(int32_t Value) {
  FMaxLength = Value;
  if (FHandle) plat::SendWindowMsg(FHandle, plat::em::LimitText, Value, 0);
}

bool TCustomEdit::Modified() {
  // The window's flag counts while there is one, as typing changes it there; the copy in FModified
  // is what CreateWnd gives to the next window.
  if (FHandle) FModified = plat::SendWindowMsg(FHandle, plat::em::GetModify, 0, 0) != 0;
  return FModified;
}

void TCustomEdit::SetModified(bool Value) {
  FModified = Value;
  if (FHandle) plat::SendWindowMsg(FHandle, plat::em::SetModify, Value, 0);
}

void TCustomEdit::SetReadOnly(bool Value) {
  FReadOnly = Value;
  if (FHandle) plat::SendWindowMsg(FHandle, plat::em::SetReadOnly, Value, 0);
}

void TCustomEdit::SetPasswordChar(char16_t Value) {
  if (FPasswordChar == Value) return;
  FPasswordChar = Value;
  if (FHandle) {
    plat::SendWindowMsg(FHandle, plat::em::SetPasswordChar, Value, 0);
    Invalidate();
  }
}

int32_t TCustomEdit::SelStart() {
  if (!FHandle) return 0;
  // The positions come back through 32-bit variables, because the message's return value has room
  // for only 16 bits each.
  uint32_t start = 0, end = 0;
  plat::SendWindowMsg(FHandle, plat::em::GetSel, reinterpret_cast<uintptr_t>(&start),
                      reinterpret_cast<intptr_t>(&end));
  return static_cast<int32_t>(start);
}

int32_t TCustomEdit::SelLength() {
  if (!FHandle) return 0;
  uint32_t start = 0, end = 0;
  plat::SendWindowMsg(FHandle, plat::em::GetSel, reinterpret_cast<uintptr_t>(&start),
                      reinterpret_cast<intptr_t>(&end));
  return static_cast<int32_t>(end - start);
}

// Returns what the text would be and leaves the control alone: "abcdef" with 3 units selected from
// 2 and By "X" gives "abXf". Start and length are limited to the text, so replace can't throw for
// a start beyond its end.
std::u16string TCustomEdit::TextReplacingSelection(const std::u16string& By) {
  std::u16string t = GetText();
  const size_t start = std::min<size_t>(SelStart(), t.size());
  t.replace(start, std::min<size_t>(SelLength(), t.size() - start), By);
  return t;
}

void TCustomEdit::SetSel(int32_t Start, int32_t Length) {
  // The message wants an end, not a length: start 2 and length 3 send 2 and 5. Without a window
  // the selection is not kept.
  if (FHandle) plat::SendWindowMsg(FHandle, plat::em::SetSel, Start, Start + Length);
}

void TCustomEdit::DoExit() {
  if (OnExit) OnExit(this);
}

void TCustomEdit::Dispatch(TMessage& M) {
  switch (M.Msg) {
  case CN_COMMAND:
    if (NotifyCode(M) == plat::em::Change && OnChange) OnChange(this);
    return;
  case plat::wm::KillFocus:
    DoExit();
    break;
  case plat::wm::Char: {
    auto key = static_cast<char16_t>(M.WParam);
    // KeyPress can alter the key: 0 swallows it, and another character is what the edit box
    // receives.
    KeyPress(key);
    if (!key) return;
    M.WParam = key;
    break;
  }
  default:
    break;
  }
  TSystemControl::Dispatch(M);
}

// ---- TCustomPanel ----

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  FWidth = 185;
  FHeight = 41;
  FColor = clBtnFace;
  ControlStyle |= csAcceptsControls | csOpaque;
}

void TCustomPanel::AdjustClientRect(TRect& R) {
  TCustomControl::AdjustClientRect(R);
  // Each bevel that is present takes BevelWidth: both present at a width of 2 move every side in
  // by 4.
  int32_t inset = (BevelOuter == TBevelCut::bvNone ? 0 : BevelWidth) +
                  (BevelInner == TBevelCut::bvNone ? 0 : BevelWidth);
  R.Left += inset;
  R.Top += inset;
  R.Right -= inset;
  R.Bottom -= inset;
}

void TCustomPanel::CreateParams(TCreateParams& P) {
  TCustomControl::CreateParams(P);
  if (BorderStyle == TBorderStyle::bsSingle) P.Style |= plat::ws::Border;
}

// Shrinks R by the drawn width, so that the caller goes on inside the bevel; bvNone leaves R as it
// is. A cut other than bvRaised swaps the two colours and looks sunken.
void DrawPanelBevel(TCanvas& Canvas, TRect& R, TBevelCut Cut, int32_t Width) {
  if (Cut == TBevelCut::bvNone) return;
  const bool raised = Cut == TBevelCut::bvRaised;
  Canvas.Frame3D(R, raised ? clBtnHighlight : clBtnShadow, raised ? clBtnShadow : clBtnHighlight,
                 Width);
  R = TRect{R.Left + Width, R.Top + Width, R.Right - Width, R.Bottom - Width};
}

void TCustomPanel::PaintWindow(TCanvas& Canvas) {
  TRect r = plat::ClientRectOf(FHandle);
  Canvas.Brush().Color = Color();
  Canvas.FillRect(r);
  TRect inner = r;
  DrawPanelBevel(Canvas, inner, BevelOuter, BevelWidth);
  if (!FCaption.empty()) {
    Canvas.Font().Color = FEnabled ? clBtnText : clGrayText;
    Canvas.DrawCaption(FCaption, inner);
  }
}

// ---- TButtonControl, TCheckBox, TRadioButton ----

TButtonControl::TButtonControl(TComponent* AOwner) : TSystemControl(AOwner) {
  FWidth = 97;
  FHeight = 17;
  TabStop = true;
}

void TButtonControl::CreateWnd() {
  TSystemControl::CreateWnd();
  plat::SendWindowMsg(FHandle, plat::bm::SetCheck, FChecked, 0);
}

// Shows a state without a click: FChecked is set first so that CreateWnd can show it later, and
// FClicksDisabled makes Dispatch ignore a clicked notification that arrives during the message.
void TButtonControl::ShowState(bool Value) {
  FChecked = Value;
  if (!FHandle) return;
  TScopedValue<bool> disabled(FClicksDisabled, true);
  plat::SendWindowMsg(FHandle, plat::bm::SetCheck, Value, 0);
  RepaintIfFocused();
}

void TButtonControl::RepaintIfFocused() {
  // The system redraws only the box when the state changes, and some systems draw the
  // focus rectangle again with it, which takes it away (it is inverted, not painted): the
  // focused button is painted whole once more.
  if (FHandle && Focused()) Invalidate();
}

void TButtonControl::Dispatch(TMessage& M) {
  if (M.Msg == CN_COMMAND) {
    if (NotifyCode(M) == plat::bm::Clicked && !FClicksDisabled) ClickedByUser();
    return;
  }
  // The caption's accelerator focuses the button and clicks it: a check box changes, a
  // radio button is chosen.
  if (M.Msg == CM_DIALOGCHAR && IsAccel(static_cast<char16_t>(M.WParam), Caption()) &&
      CanFocus()) {
    SetFocus();
    // A focus change can run other code that moves the focus on, so the click needs the focus to
    // have arrived; the key counts as used either way.
    if (Focused()) ClickedByUser();
    M.Result = 1;
    return;
  }
  TSystemControl::Dispatch(M);
}

void TButtonControl::ClickedByUser() {
  Clicked();
  RepaintIfFocused();
}

void TCheckBox::CreateParams(TCreateParams& P) {
  TButtonControl::CreateParams(P);
  P.WinClassName = u"BUTTON";
  // This style doesn't toggle by itself; the box changes when ShowState sends the new state.
  P.Style |= plat::bs::CheckBox;
}

// Setting a new state from code clicks as well, once that state is in place.
void TCheckBox::SetChecked(bool Value) {
  if (Value == FChecked) return;
  ShowState(Value);
  Click();
}

void TRadioButton::CreateParams(TCreateParams& P) {
  TButtonControl::CreateParams(P);
  P.WinClassName = u"BUTTON";
  P.Style |= plat::bs::RadioButton;
}

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) { TabStop = false; }

void TRadioButton::SetChecked(bool Value) {
  if (Value == FChecked) return;
  // The group's one tab stop is its checked button.
  TabStop = Value;
  ShowState(Value);
  if (!Value) return;
  if (FParent)
    for (int32_t i = 0; i < FParent->ControlCount(); ++i)
      if (auto* other = dynamic_cast<TRadioButton*>(FParent->Controls(i)); other && other != this) {
        // ShowState and not SetChecked, so the buttons that lose the mark raise no click.
        other->ShowState(false);
        other->TabStop = false;
      }
  Click();
}

// With three unchecked buttons of which the first is disabled, the second is the stop. Once one is
// checked or has TabStop set, the others answer false.
bool TRadioButton::IsTabStop() const {
  if (TabStop) return true;
  if (!FParent) return false;
  // No button of the group checked or a stop already: the first visible and enabled one is
  // (the group's buttons share their parent, and with it whether the parent can be reached).
  const TRadioButton* first = nullptr;
  for (int32_t i = 0; i < FParent->ControlCount(); ++i) {
    auto* r = dynamic_cast<const TRadioButton*>(FParent->Controls(i));
    if (!r || !SameGroup(*r)) continue;
    if (r->Checked() || r->TabStop) return false;
    if (!first && r->Visible() && r->Enabled()) first = r;
  }
  return first == this;
}

// ---- TCustomComboBox ----

TCustomComboBox::TCustomComboBox(TComponent* AOwner) : TSystemControl(AOwner) {
  FWidth = 145;
  FHeight = 21;
  TabStop = true;
  FParentColor = false;
  FItems.OnChange = [this](TStringList&) { FillWindow(); };
}

// The dropped-down list gets 16 pixels a row: a height of 21 and 8 rows ask for 21 + 128 + 2 =
// 151.
void TCustomComboBox::CreateParams(TCreateParams& P) {
  TSystemControl::CreateParams(P);
  P.WinClassName = u"COMBOBOX";
  // Read by the value of FStyle, so the order must follow TComboBoxStyle.
  static const uint32_t styles[] = {
      plat::cbs::DropDown | plat::cbs::AutoHScroll, plat::cbs::Simple | plat::cbs::AutoHScroll,
      plat::cbs::DropDownList,
      plat::cbs::DropDownList | plat::cbs::OwnerDrawFixed | plat::cbs::HasStrings,
      plat::cbs::DropDownList | plat::cbs::OwnerDrawVariable | plat::cbs::HasStrings};
  P.Style |= styles[static_cast<int>(FStyle)] | plat::ws::VScroll |
             (CharCase == TCustomEdit::TEditCharCase::ecUpperCase ? plat::cbs::UpperCase : 0) |
             (CharCase == TCustomEdit::TEditCharCase::ecLowerCase ? plat::cbs::LowerCase : 0);
  // The window's height takes in the dropped-down list.
  if (FStyle != TComboBoxStyle::csSimple) P.Height = FHeight + DropDownCount * 16 + 2;
}

void TCustomComboBox::CreateWnd() {
  TSystemControl::CreateWnd();
  if (FMaxLength) plat::SendWindowMsg(FHandle, plat::cb::LimitText, FMaxLength, 0);
  FillWindow();
}

// Emptying the box also clears its edit field, so the typed text is read before and put back at
// the end, unless an item is selected, whose text then shows. An index beyond the new count
// becomes -1, which selects nothing.
void TCustomComboBox::FillWindow() {
  if (!FHandle) return;
  std::u16string text = FStyle == TComboBoxStyle::csDropDown || FStyle == TComboBoxStyle::csSimple
                            ? GetText() : std::u16string();
  plat::SendWindowMsg(FHandle, plat::cb::ResetContent, 0, 0);
  for (const std::u16string& s : FItems.Items())
    plat::SendWindowMsg(FHandle, plat::cb::AddString, 0, reinterpret_cast<intptr_t>(s.c_str()));
  if (FItemIndex >= FItems.Count()) FItemIndex = -1;
  plat::SendWindowMsg(FHandle, plat::cb::SetCurSel, static_cast<uintptr_t>(FItemIndex), 0);
  if (FItemIndex < 0 && !text.empty()) plat::SetWindowTextOf(FHandle, text);
}

int32_t TCustomComboBox::AddItem(const std::u16string& S) {
  if (FSorted) return FItems.InsertSorted(S);
  FItems.Add(S);
  return FItems.Count() - 1;
}

void TCustomComboBox::SetSorted(bool Value) {
  if (FSorted == Value) return;
  FSorted = Value;
  // The list itself is sorted and the window gets no sort style, so an index means the same row in
  // both. Turning sorting off keeps the order.
  if (Value) FItems.Sort();
}

void TCustomComboBox::SetMaxLength(int32_t Value) {
  FMaxLength = Value;
  if (FHandle) plat::SendWindowMsg(FHandle, plat::cb::LimitText, Value, 0);
}

int32_t TCustomComboBox::SelStart() {
  uint32_t start = 0, end = 0;
  if (FHandle)
    plat::SendWindowMsg(FHandle, plat::cb::GetEditSel, reinterpret_cast<uintptr_t>(&start),
                        reinterpret_cast<intptr_t>(&end));
  return static_cast<int32_t>(start);
}

int32_t TCustomComboBox::SelLength() {
  uint32_t start = 0, end = 0;
  if (FHandle)
    plat::SendWindowMsg(FHandle, plat::cb::GetEditSel, reinterpret_cast<uintptr_t>(&start),
                        reinterpret_cast<intptr_t>(&end));
  return static_cast<int32_t>(end - start);
}

// Both ends travel in one parameter, start in the low word and end in the high: start 2 and length
// 3 give 0x00050002. Each is cut to 16 bits.
void TCustomComboBox::SetEditSel(int32_t Start, int32_t Length) {
  if (FHandle)
    plat::SendWindowMsg(
        FHandle, plat::cb::SetEditSel, 0,
        static_cast<intptr_t>((Start & 0xFFFF) | ((Start + Length) & 0xFFFF) << 16));
}

void TCustomComboBox::SetStyle(TComboBoxStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  // The list type is fixed when the window is made, so a new window is needed.
  RecreateWnd();
}

int32_t TCustomComboBox::ItemIndex() {
  // The user may have picked another row, so the window is asked while it exists; -1 means no
  // choice.
  if (FHandle) FItemIndex = static_cast<int32_t>(plat::SendWindowMsg(FHandle, plat::cb::GetCurSel, 0, 0));
  return FItemIndex;
}

void TCustomComboBox::SetItemIndex(int32_t Value) {
  FItemIndex = Value < 0 || Value >= FItems.Count() ? -1 : Value;
  if (FHandle) plat::SendWindowMsg(FHandle, plat::cb::SetCurSel, static_cast<uintptr_t>(FItemIndex), 0);
}

bool TCustomComboBox::DroppedDown() {
  return FHandle && plat::SendWindowMsg(FHandle, plat::cb::GetDroppedState, 0, 0) != 0;
}

void TCustomComboBox::DropDown() {
  if (OnDropDown) OnDropDown(this);
}

void TCustomComboBox::Dispatch(TMessage& M) {
  if (M.Msg == CN_COMMAND) {
    if (NotifyCode(M) == plat::cb::DropDown) DropDown();
    return;
  }
  TSystemControl::Dispatch(M);
}

// ---- TUpDown ----

TUpDown::TUpDown(TComponent* AOwner) : TCustomControl(AOwner) {
  FWidth = 15;
  FHeight = 21;
  FColor = clBtnFace;
}

void TUpDown::Dispatch(TMessage& M) {
  switch (M.Msg) {
  case plat::wm::LButtonDown: {
    // The cast keeps the sign of the 16-bit coordinate. With a height of 21, y up to 9 presses the
    // upper half and from 10 the lower.
    int32_t y = static_cast<int16_t>((M.LParam >> 16) & 0xFFFF);
    FPressed = y < FHeight / 2 ? 1 : 2;
    Invalidate();
    if (FocusControl && FocusControl->CanFocus()) FocusControl->SetFocus();
    if (FPressed == 1 && OnUpClick) OnUpClick(this);
    if (FPressed == 2 && OnDownClick) OnDownClick(this);
    return;
  }
  case plat::wm::LButtonUp:
    FPressed = 0;
    Invalidate();
    return;
  default:
    TCustomControl::Dispatch(M);
  }
}

void TUpDown::PaintWindow(TCanvas& Canvas) {
  TRect r = plat::ClientRectOf(FHandle);
  Canvas.Brush().Color = clBtnFace;
  Canvas.FillRect(r);
  int32_t mid = r.Height() / 2;
  const TRect halves[] = {{r.Left, r.Top, r.Right, mid}, {r.Left, mid, r.Right, r.Bottom}};
  for (int half = 0; half < 2; ++half) {
    const TRect& h = halves[half];
    // FPressed is 1 for the upper half, 2 for the lower and 0 for none, hence half + 1.
    Canvas.Pen().Color = FPressed == half + 1 ? clBlack : clBtnShadow;
    Canvas.FrameRect(h);
    // A small arrow of shrinking lines.
    Canvas.Brush().Color = FEnabled ? clBtnText : clGrayText;
    int32_t cx = (h.Left + h.Right) / 2, cy = (h.Top + h.Bottom) / 2;
    for (int32_t i = 0; i < 3; ++i) {
      int32_t y = half == 0 ? cy - 1 + i : cy + 1 - i;
      Canvas.FillRect(TRect{cx - i, y, cx + i + 1, y + 1});
    }
    Canvas.Brush().Color = clBtnFace;
  }
}
