/*
 * Keeps the check state in FState and passes it on to the window. Changes by code, by BM_SETCHECK
 * and by Clicked meet in SetState, which ignores an equal value, updates an existing window and
 * then runs Click. CreateWnd sends the stored state to a new window. The accelerator changes no
 * state itself: it sends WM_COMMAND to the owner.
 */
#include "gui/winobj/owlcheckbox.h"
#ifdef _WIN32
#include "gui/winobj/owlgroupbox.h"

namespace {
namespace ws = plat::ws;
} // namespace

TOWLCheckBox::TOWLCheckBox(TComponent* AOwner) : TOWLGroupMember<TCheckBox>(AOwner) {}

TOWLCheckBox* TOWLCheckBox::CreateByData(TWinControl* AParent, int32_t AnID,
                                         const std::u16string& ATitle, int32_t X, int32_t Y,
                                         int32_t W, int32_t H, TOWLGroupBox* AGroup) {
  auto* b = NewByData<TOWLCheckBox>(AParent, AnID, X, Y, W, H);
  b->AddStyle(ws::Child | ws::Visible | ws::TabStop);
  b->SetCaption(ATitle);
  b->SetGroup(AGroup);
  return b;
}

TOWLCheckBox* TOWLCheckBox::CreateResource(TWinControl* AParent, int32_t ID) {
  return NewResource<TOWLCheckBox>(
      AParent, ID, [](TOWLCheckBox&) {},
      [](TOWLCheckBox& B, TOWLCheckBox& O) {
        B.SetCaption(O.Caption());
        // The new box starts unchecked, so a checked or grayed old box makes SetState run Click
        // here.
        B.SetState(O.State());
        B.SetGroup(O.Group());
        B.SetWindowStyle(O.WindowStyle());
      });
}

TOWLCheckBox* TOWLCheckBox::InitForCommonDialog(TComponent* AOwner, int32_t ID) {
  return NewForCommonDialog<TOWLCheckBox>(AOwner, ID);
}

void TOWLCheckBox::SetState(TCheckBoxState Value) {
  if (FState == Value) return;
  // Stored before the message is sent: BM_SETCHECK comes back through Responses and SetCheck to
  // this method, where the equal value ends the round. Otherwise it would recurse.
  FState = Value;
  FChecked = Value == TCheckBoxState::cbChecked;
  if (FHandle) plat::SendWindowMsg(FHandle, plat::bm::SetCheck, static_cast<uintptr_t>(Value), 0);
  // Runs for a change made by code as well as for a user's click.
  Click();
}

void TOWLCheckBox::SetChecked(bool Value) {
  SetState(Value ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked);
}

void TOWLCheckBox::Clicked() {
  SetState(FState == TCheckBoxState::cbChecked ? TCheckBoxState::cbUnchecked
                                               : TCheckBoxState::cbChecked);
}

void TOWLCheckBox::SetCheck(uint16_t CheckFlag) {
  if (CheckFlag <= 2) SetState(static_cast<TCheckBoxState>(CheckFlag));
}

void TOWLCheckBox::CreateParams(TCreateParams& P) {
  TOWLGroupMember<TCheckBox>::CreateParams(P);
  // Three states shown by the window; the clicks stay the framework's.
  P.Style = (P.Style & ~plat::bs::TypeMask) | plat::bs::ThreeState;
}

void TOWLCheckBox::CreateWnd() {
  TOWLGroupMember<TCheckBox>::CreateWnd();
  // The state may have been set while there was no window, when SetState sends nothing. The
  // message returns with an equal value, so no Click follows.
  plat::SendWindowMsg(FHandle, plat::bm::SetCheck, static_cast<uintptr_t>(FState), 0);
}

void TOWLCheckBox::ApplyTemplateStyle(uint32_t Style, const std::u16string& ClassName) {
  // The button type in the low bits survives: 0xB003 becomes 3.
  SetWindowStyle(IsClass(ClassName, u"BorCheck") ? Style & ~BorClassBits : Style);
}

void TOWLCheckBox::ApplyTemplateText(uint32_t, const std::u16string&, const std::u16string& Text) {
  SetCaption(Text);
  SetGroup(nullptr);
  EnableTransfer();
}

void TOWLCheckBox::Dispatch(TMessage& M) {
  if (M.Msg == CM_DIALOGCHAR) {
    if (IsAccel(static_cast<char16_t>(M.WParam), Caption()) && CanFocus()) {
      SetFocus();
      // Focus handlers may move the focus elsewhere; the owner hears of the click only if the
      // focus arrived. The key counts as handled either way.
      if (Focused())
        if (TWinControl* owner = OWLParent())
          SendToControl(owner, plat::wm::Command, static_cast<uint32_t>(FAttr.Id) & 0xFFFF,
                        reinterpret_cast<intptr_t>(Handle()));
      M.Result = 1;
      return;
    }
  }
  TOWLGroupMember<TCheckBox>::Dispatch(M);
  if (M.Msg == plat::wm::Size) Invalidate();
}

const TOWLCheckBox::TTable& TOWLCheckBox::Responses() const {
  static TTable table(&TOWLGroupMember<TCheckBox>::Responses());
  static const bool filled = [] {
    auto self = [](TResponder<TMessage>& S) -> TOWLCheckBox& {
      // The cast goes down through TOWLObject and holds only because this table serves check boxes
      // and their descendants.
      return static_cast<TOWLCheckBox&>(static_cast<TOWLObject&>(S));
    };
    table.On(MessageResponse(plat::bm::SetCheck), [self](TResponder<TMessage>& S, TMessage& M) {
      TOWLCheckBox& b = self(S);
      // Tested at full width before the cast: 0x10001 would otherwise pass as 1.
      if (M.WParam <= 2) b.SetCheck(static_cast<uint16_t>(M.WParam));
      b.AnswerFromCustomWindow(M, plat::wm::User + 1);
    });
    table.On(MessageResponse(plat::bm::GetCheck), [self](TResponder<TMessage>& S, TMessage& M) {
      // The window gives the answer, not FState; a custom one is asked by WM_USER.
      self(S).AnswerFromCustomWindow(M, plat::wm::User);
    });
    table.On(NotificationResponse(plat::bm::Clicked),
             [self](TResponder<TMessage>& S, TMessage& M) { self(S).NotifyClick(M); });
    return true;
  }();
  (void)filled;
  return table;
}
#endif
