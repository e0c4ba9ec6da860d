#include "gui/vcl/stdctrls.h"

#include "gui/vcl/forms.h"

namespace {
constexpr uint32_t BN_CLICKED = 0;
} // namespace

TButton::TButton(TComponent* AOwner) : TCustomControl(AOwner) {
  FWidth = 75;
  FHeight = 25;
  TabStop = true;
}

void TButton::Click() {
  if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(ModalResult);
  TCustomControl::Click();
}

void TButton::Dispatch(TMessage& M) {
  switch (M.Msg) {
  case CN_COMMAND:
    if (((M.WParam >> 16) & 0xFFFF) == BN_CLICKED) Click();
    return;
  case plat::wm::LButtonDown:
    SetFocus();
    return;
  case plat::wm::LButtonUp:
    // Clicks reach the button as the system's buttons send them: through the parent.
    if (FParent && FHandle)
      plat::SendWindowMsg(FParent->Handle(), plat::wm::Command,
                          (BN_CLICKED << 16) | (plat::WindowId(FHandle) & 0xFFFF),
                          reinterpret_cast<intptr_t>(FHandle));
    return;
  case CM_DIALOGKEY: {
    uint32_t key = static_cast<uint32_t>(M.WParam);
    TWinControl* focused = FindControl(plat::FocusWindow());
    bool active = Focused() || (Default && !dynamic_cast<TButton*>(focused));
    if (((key == plat::vk::Return && active) || (key == plat::vk::Escape && Cancel)) && CanFocus()) {
      Click();
      M.Result = 1;
    }
    return;
  }
  default:
    TCustomControl::Dispatch(M);
  }
}

void TButton::PaintWindow(TCanvas& Canvas) {
  TRect r = plat::ClientRectOf(FHandle);
  Canvas.Brush().Color = clBtnFace;
  Canvas.FillRect(r);
  Canvas.Pen().Color = Default ? clBlack : clBtnShadow;
  Canvas.FrameRect(r);
  std::u16string text = FCaption;
  Canvas.Font().Color = FEnabled ? clBtnText : clGrayText;
  int32_t w = Canvas.TextWidth(text), h = Canvas.TextHeight(text);
  Canvas.TextOut((r.Width() - w) / 2, (r.Height() - h) / 2, text);
}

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

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
  FWidth = 185;
  FHeight = 105;
  ControlStyle |= csAcceptsControls;
}

void TCustomGroupBox::AdjustClientRect(TRect& R) {
  TCustomControl::AdjustClientRect(R);
  if (!WithFrameAround()) return;
  int32_t textHeight = 0;
  if (FHandle) {
    plat::TDCHandle dc = plat::WindowDC(FHandle);
    FCanvas.SetHandle(dc);
    FCanvas.Font().Assign(FFont);
    textHeight = FCanvas.TextHeight(u"0");
    FCanvas.SetHandle(nullptr);
    plat::ReleaseWindowDC(FHandle, dc);
  }
  R.Top += textHeight;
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
  int32_t h = Canvas.TextHeight(u"0");
  Canvas.Pen().Color = clBtnShadow;
  Canvas.FrameRect(TRect{r.Left, r.Top + h / 2, r.Right, r.Bottom});
  if (!FCaption.empty()) {
    Canvas.Brush().Color = Color();
    int32_t w = Canvas.TextWidth(FCaption);
    Canvas.FillRect(TRect{8, 0, 8 + w + 2, h});
    Canvas.TextOut(9, 0, FCaption);
  }
}
