/*
 * Creates the group box, paints it, and answers its accelerator and its members' clicks. The
 * lowered flag picks one of two looks and also decides where the client area begins. The focus
 * control is a borrowed pointer, kept valid by free notifications and by the message that
 * announces a replaced control. Member buttons report through SelectionChanged, which turns the
 * click into a command for the parent.
 */
#include "gui/winobj/owlgroupbox.h"
#ifdef _WIN32
#include "gui/winobj/owlradio.h"
#include "platform/gdicalls.h"

namespace ws = plat::ws;

TOWLGroupBox::TOWLGroupBox(TComponent* AOwner) : TOWLControl<TGroupBox>(AOwner) {}

// Has to happen in this destructor: once the base destructors run, the Notification override and
// FFocusControl no longer exist.
TOWLGroupBox::~TOWLGroupBox() { RemoveFreeNotifications(); }

TOWLGroupBox* TOWLGroupBox::CreateByData(TWinControl* AParent, int32_t AnID,
                                         const std::u16string& ATitle, int32_t X, int32_t Y,
                                         int32_t W, int32_t H) {
  auto* b = NewByData<TOWLGroupBox>(AParent, AnID, X, Y, W, H);
  b->AddStyle(ws::Child | ws::Visible | ws::Group);
  b->SetCaption(ATitle);
  b->FNotifyParent = true;
  b->FLowered = false;
  return b;
}

TOWLGroupBox* TOWLGroupBox::CreateResource(TWinControl* AParent, int32_t ID) {
  // The second callback carries the caption, style and two flags from O to B. A new property that
  // should be carried over as well needs its own line there.
  return NewResource<TOWLGroupBox>(
      AParent, ID, [](TOWLGroupBox& B) { B.FNotifyParent = true; },
      [](TOWLGroupBox& B, TOWLGroupBox& O) {
        B.SetCaption(O.Caption());
        B.SetWindowStyle(O.WindowStyle());
        B.FNotifyParent = O.FNotifyParent;
        B.FLowered = O.FLowered;
      });
}

TOWLGroupBox* TOWLGroupBox::InitForCommonDialog(TComponent* AOwner, int32_t ID) {
  return NewForCommonDialog<TOWLGroupBox>(AOwner, ID);
}

void TOWLGroupBox::SetFocusControl(TWinControl* Value) {
  // The early return keeps the existing registration when the same control is set again.
  if (FFocusControl == Value) return;
  if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
  FFocusControl = Value;
  if (Value) Value->FreeNotification(this);
}

void TOWLGroupBox::Notification(TComponent* AComponent, TOperation Operation) {
  // Without this the accelerator code would use a pointer to a freed control.
  if (Operation == TOperation::opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
  TOWLControl<TGroupBox>::Notification(AComponent, Operation);
}

void TOWLGroupBox::SelectionChanged(int32_t ControlId) {
  if (!FNotifyParent || !Parent()) return;
  // Both numbers are cut to 16 bits so that neither spills into the other's place: box 5 and
  // member 201 (0xC9) give 0x00C90005.
  const uintptr_t w = (static_cast<uintptr_t>(FAttr.Id) & 0xFFFF) |
                      ((static_cast<uintptr_t>(ControlId) & 0xFFFF) << 16);
  const intptr_t l = reinterpret_cast<intptr_t>(HandleAllocated() ? Handle() : nullptr);
  // A parent without a window gets the same message through Perform, so the notice is not lost
  // before windows exist.
  if (Parent()->HandleAllocated())
    plat::SendWindowMsg(Parent()->Handle(), plat::wm::Command, w, l);
  else
    Parent()->Perform(plat::wm::Command, w, l);
}

void TOWLGroupBox::ApplyTemplateStyle(uint32_t Style, const std::u16string& ClassName) {
  if (IsClass(ClassName, u"BorShade")) {
    // The look must be read before the class's own bits are stripped, since the mask covers these
    // three bits. For example, 0x50000001 gives the lowered look and leaves 0x50000000 as the
    // window style.
    FLowered = (Style & 7) == 1;
    Style &= ~BorShadeBits;
  }
  SetWindowStyle(Style);
}

void TOWLGroupBox::ApplyTemplateText(uint32_t, const std::u16string&, const std::u16string& Text) {
  SetCaption(Text);
  FNotifyParent = true;
}

void TOWLGroupBox::AdjustClientRect(TRect& R) {
  if (!FLowered) {
    TGroupBox::AdjustClientRect(R);
    return;
  }
  // Leaves the same strip that Paint uses for a caption: a text height of 13 moves the top down by
  // 15. Without a window the text is not measured and only the 2 pixels count.
  R.Top += 2 + (FHandle ? FCanvas.TextHeight(u"W") : 0);
}

void TOWLGroupBox::FrameRect(TCanvas& Canvas, TRect R) {
  if (!WithFrameAround()) return;
  // For a 100 by 60 box the highlight frame covers 1,1 to 99,59 and the shadow frame 0,0 to 98,58.
  // The shadow is drawn second, so it wins where the two cross.
  if (Ctl3D) {
    ++R.Left;
    ++R.Top;
    Canvas.Pen().Color = clBtnHighlight;
    Canvas.FrameRect(R);
    R = TRect{R.Left - 1, R.Top - 1, R.Right - 1, R.Bottom - 1};
    Canvas.Pen().Color = clBtnShadow;
    Canvas.FrameRect(R);
  } else {
    Canvas.Pen().Color = clWindowFrame;
    Canvas.FrameRect(R);
  }
}

void TOWLGroupBox::Paint(TCanvas& Canvas) {
  const int32_t W = Width(), H = Height();
  const std::u16string caption = Caption();
  // Comes before the choice of look, so a tiny lowered box gets the plain frame too.
  if (H <= 3 || W <= 3) {
    FrameRect(Canvas, TRect{0, 0, W, H});
    return;
  }
  if (FLowered) {
    Canvas.Brush().Color = clBtnFace;
    TRect frame{0, 0, W, H};
    if (!caption.empty()) {
      Canvas.Font().Assign(Font());
      const int32_t h = 2 + Canvas.TextHeight(u"W");
      TRect t{0, 0, W, h};
      Canvas.DrawText(caption, t, plat::DtSingleLine);
      frame.Top = h;
    }
    // Shadow at the top left and highlight at the bottom right make the frame look sunken.
    // NotDrawFrame is not consulted on this path.
    Canvas.Frame3D(frame, clBtnShadow, clBtnHighlight);
    return;
  }
  if (caption.empty()) {
    FrameRect(Canvas, TRect{0, 0, W, H});
    return;
  }
  Canvas.Font().Assign(Font());
  const int32_t h = Canvas.TextHeight(u"0");
  // Puts the top line near the middle of the caption: a text height of 13 gives 13 / 2 - 1 = 5.
  TRect frame{0, h / 2 - 1, W, H};
  FrameRect(Canvas, frame);
  const std::u16string text = u" " + caption + u" ";
  const bool rtl = BiDiMode == TBiDiMode::bdRightToLeft;
  // The frame procedure moved the rectangle's right edge back by one with Ctl3D.
  const int32_t right = WithFrameAround() && Ctl3D ? W - 1 : W;
  // The caption starts 8 pixels from its side. Right to left, with a width of 100, Ctl3D and a
  // text 40 wide, it starts at 99 - 40 - 8 = 51.
  TRect r = rtl ? TRect{right - Canvas.TextWidth(text) - 8, 0, 0, h} : TRect{8, 0, 0, h};
  const uint32_t flags = plat::DtSingleLine | (rtl ? uint32_t{plat::DtRtlReading} : 0u);
  // This call only measures and fills in the rectangle's right and bottom; the second call draws.
  // The caption must follow the frame, because its background hides the line behind it.
  Canvas.DrawText(text, r, flags | plat::DtCalcRect);
  Canvas.Brush().Color = Color();
  Canvas.DrawText(text, r, flags);
}

void TOWLGroupBox::Dispatch(TMessage& M) {
  if (M.Msg == WOM_CONTROLREPLACED) {
    // WParam is the old control and LParam the new one. The old one must still be alive here,
    // since SetFocusControl calls it to drop the notification. A replacement that is no window
    // control leaves the pointer null.
    if (reinterpret_cast<TControl*>(M.WParam) == FFocusControl)
      SetFocusControl(dynamic_cast<TWinControl*>(reinterpret_cast<TControl*>(M.LParam)));
    return;
  }
  if (M.Msg == CM_DIALOGCHAR && FFocusControl && Enabled() &&
      IsAccel(static_cast<char16_t>(M.WParam), Caption())) {
    TWinControl* target = FFocusControl;
    // A radio button's group is entered at its checked member.
    if (auto* radio = dynamic_cast<TOWLRadioButton*>(FFocusControl); radio && Parent()) {
      for (int32_t i = 0; i < Parent()->ControlCount(); ++i) {
        auto* r = dynamic_cast<TOWLRadioButton*>(Parent()->Controls(i));
        if (r && r->Group() == radio->Group() && r->Checked()) {
          target = r;
          break;
        }
      }
    }
    // If the target cannot take the focus, the message goes on to the inherited handling with its
    // result unset.
    if (target->CanFocus()) {
      target->SetFocus();
      M.Result = 1;
      return;
    }
  }
  TOWLControl<TGroupBox>::Dispatch(M);
  // The caption and frame depend on the whole size.
  if (M.Msg == plat::wm::Size) Invalidate();
}
#endif
