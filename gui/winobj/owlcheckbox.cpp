#include "gui/winobj/owlcheckbox.h"
#ifdef _WIN32
#include "gui/winobj/owlgroupbox.h"

namespace {
namespace ws = plat::ws;
constexpr uint32_t BS_AUTOCHECKBOX = 0x3, BS_3STATE = 0x5, BS_TYPEMASK = 0xF;
} // namespace

TOWLCheckBox::TOWLCheckBox(TComponent* AOwner) : TOWLControl<TCheckBox>(AOwner) {}

TOWLCheckBox::~TOWLCheckBox() { RemoveFreeNotifications(); }

TOWLCheckBox* TOWLCheckBox::CreateByData(TWinControl* AParent, int32_t AnID,
                                         const std::u16string& ATitle, int32_t X, int32_t Y,
                                         int32_t W, int32_t H, TOWLGroupBox* AGroup) {
  auto* b = new TOWLCheckBox(AParent);
  try {
    b->InitByData(AParent, AnID, X, Y, W, H);
  } catch (...) {
    delete b;
    throw;
  }
  b->AddStyle(ws::Child | ws::Visible | ws::TabStop);
  b->SetCaption(ATitle);
  b->SetGroup(AGroup);
  return b;
}

TOWLCheckBox* TOWLCheckBox::CreateResource(TWinControl* AParent, int32_t ID) {
  auto* b = new TOWLCheckBox(AParent);
  TControl* old = b->InitResource(AParent, ID);
  if (auto* o = dynamic_cast<TOWLCheckBox*>(old)) {
    b->SetCaption(o->Caption());
    b->SetState(o->State());
    b->SetGroup(o->Group());
    b->SetWindowStyle(o->WindowStyle());
  }
  b->FinishResource(old);
  return b;
}

TOWLCheckBox* TOWLCheckBox::InitForCommonDialog(TComponent* AOwner, int32_t ID) {
  auto* b = new TOWLCheckBox(AOwner);
  b->InitCommonDialog(ID);
  return b;
}

void TOWLCheckBox::SetGroup(TOWLGroupBox* Value) {
  if (FGroup == Value) return;
  if (FGroup) FGroup->RemoveFreeNotification(this);
  FGroup = Value;
  if (Value) Value->FreeNotification(this);
}

void TOWLCheckBox::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == TOperation::opRemove && AComponent == FGroup) FGroup = nullptr;
  TOWLControl<TCheckBox>::Notification(AComponent, Operation);
}

void TOWLCheckBox::SetState(TCheckBoxState Value) {
  if (FState == Value) return;
  FState = Value;
  FChecked = Value == TCheckBoxState::cbChecked;
  if (FHandle) plat::SendWindowMsg(FHandle, plat::bm::SetCheck, static_cast<uintptr_t>(Value), 0);
  Click();
}

void TOWLCheckBox::SetChecked(bool Value) {
  SetState(Value ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked);
}

void TOWLCheckBox::Clicked() {
  SetState(FState == TCheckBoxState::cbUnchecked ? TCheckBoxState::cbChecked
                                                 : TCheckBoxState::cbUnchecked);
}

void TOWLCheckBox::SetCheck(uint16_t CheckFlag) {
  if (CheckFlag <= 2) SetState(static_cast<TCheckBoxState>(CheckFlag));
}

void TOWLCheckBox::CreateParams(TCreateParams& P) {
  TOWLControl<TCheckBox>::CreateParams(P);
  // Three states shown by the window; the clicks stay the framework's.
  P.Style = (P.Style & ~BS_TYPEMASK) | BS_3STATE;
}

void TOWLCheckBox::CreateWnd() {
  TOWLControl<TCheckBox>::CreateWnd();
  plat::SendWindowMsg(FHandle, plat::bm::SetCheck, static_cast<uintptr_t>(FState), 0);
}

uint16_t TOWLCheckBox::Transfer(void* DataPtr, uint16_t TransferFlag) {
  if (!DataPtr) return 0;
  auto* p = static_cast<uint16_t*>(DataPtr);
  if (TransferFlag == tdGetData) *p = GetCheck();
  if (TransferFlag == tdSetData) SetCheck(*p);
  return sizeof(uint16_t);
}

void TOWLCheckBox::ApplyTemplateStyle(uint32_t Style, const std::u16string& ClassName) {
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
      if (Focused())
        if (TWinControl* owner = OWLParent())
          SendToControl(owner, plat::wm::Command, static_cast<uint32_t>(FAttr.Id) & 0xFFFF,
                        reinterpret_cast<intptr_t>(Handle()));
      M.Result = 1;
      return;
    }
  }
  TOWLControl<TCheckBox>::Dispatch(M);
}

void TOWLCheckBox::DoDefaultProcessing(TMessage& M) {
  if (M.Msg == plat::wm::Command && FHandle && M.LParam == reinterpret_cast<intptr_t>(FHandle)) {
    TMessage reflected{CN_COMMAND, M.WParam, M.LParam, 0};
    TCheckBox::Dispatch(reflected);
    return;
  }
  TOWLControl<TCheckBox>::DoDefaultProcessing(M);
}

const TOWLCheckBox::TTable& TOWLCheckBox::Responses() const {
  static TTable table(&TOWLControl<TCheckBox>::Responses());
  static const bool filled = [] {
    auto self = [](TResponder<TMessage>& S) -> TOWLCheckBox& {
      return static_cast<TOWLCheckBox&>(static_cast<TOWLObject&>(S));
    };
    table.On(MessageResponse(plat::bm::SetCheck), [self](TResponder<TMessage>& S, TMessage& M) {
      TOWLCheckBox& b = self(S);
      if (M.WParam <= 2) b.SetCheck(static_cast<uint16_t>(M.WParam));
      if (b.IsFlagSet(woCustomControl))
        M.Result = plat::SendWindowMsg(b.Handle(), plat::wm::User + 1, M.WParam, M.LParam);
      else
        b.OWLDefWndProc(M);
    });
    table.On(MessageResponse(plat::bm::GetCheck), [self](TResponder<TMessage>& S, TMessage& M) {
      TOWLCheckBox& b = self(S);
      if (b.IsFlagSet(woCustomControl))
        M.Result = plat::SendWindowMsg(b.Handle(), plat::wm::User, M.WParam, M.LParam);
      else
        b.OWLDefWndProc(M);
    });
    table.On(NotificationResponse(plat::bm::Clicked), [self](TResponder<TMessage>& S, TMessage& M) {
      TOWLCheckBox& b = self(S);
      b.OWLDefWndProc(M);
      if (b.FGroup) b.FGroup->SelectionChanged(b.FAttr.Id);
      b.DefNotificationProc(M);
    });
    return true;
  }();
  (void)filled;
  return table;
}
#endif
