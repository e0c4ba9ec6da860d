#include "gui/winobj/owlradio.h"
#ifdef _WIN32
#include "gui/winobj/owlgroupbox.h"

namespace {
namespace ws = plat::ws;
constexpr uint32_t VK_SHIFT = 0x10, VK_MENU = 0x12, VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39,
                   VK_DOWN = 40;
} // namespace

TOWLRadioButton::TOWLRadioButton(TComponent* AOwner) : TOWLControl<TRadioButton>(AOwner) {}

TOWLRadioButton::~TOWLRadioButton() { RemoveFreeNotifications(); }

TOWLRadioButton* TOWLRadioButton::CreateByData(TWinControl* AParent, int32_t AnID,
                                               const std::u16string& ATitle, int32_t X, int32_t Y,
                                               int32_t W, int32_t H, TOWLGroupBox* AGroup) {
  auto* b = new TOWLRadioButton(AParent);
  try {
    b->InitByData(AParent, AnID, X, Y, W, H);
  } catch (...) {
    delete b;
    throw;
  }
  b->SetWindowStyle(ws::Child | ws::Visible);
  b->SetCaption(ATitle);
  b->SetGroup(AGroup);
  return b;
}

TOWLRadioButton* TOWLRadioButton::CreateResource(TWinControl* AParent, int32_t ID) {
  auto* b = new TOWLRadioButton(AParent);
  TControl* old = b->InitResource(AParent, ID);
  if (auto* o = dynamic_cast<TOWLRadioButton*>(old)) {
    b->SetCaption(o->Caption());
    b->SetChecked(o->Checked());
    b->SetGroup(o->Group());
    b->SetWindowStyle(o->WindowStyle());
  }
  b->FinishResource(old);
  return b;
}

TOWLRadioButton* TOWLRadioButton::InitForCommonDialog(TComponent* AOwner, int32_t ID) {
  auto* b = new TOWLRadioButton(AOwner);
  b->InitCommonDialog(ID);
  return b;
}

void TOWLRadioButton::SetGroup(TOWLGroupBox* Value) {
  if (FGroup == Value) return;
  if (FGroup) FGroup->RemoveFreeNotification(this);
  FGroup = Value;
  if (Value) Value->FreeNotification(this);
}

void TOWLRadioButton::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == TOperation::opRemove && AComponent == FGroup) FGroup = nullptr;
  TOWLControl<TRadioButton>::Notification(AComponent, Operation);
}

void TOWLRadioButton::SetChecked(bool Value) {
  if (Value == FChecked) return;
  TabStop = Value;
  ShowState(Value);
  if (!Value) return;
  if (FGroup && Parent())
    for (int32_t i = 0; i < Parent()->ControlCount(); ++i) {
      auto* other = dynamic_cast<TOWLRadioButton*>(Parent()->Controls(i));
      if (other && other != this && other->FGroup == FGroup) other->SetChecked(false);
    }
  Perform(CM_CHANGED);
  Click();
}

void TOWLRadioButton::SetCheck(uint16_t CheckFlag) {
  if (CheckFlag <= 1) SetChecked(CheckFlag == 1);
}

uint16_t TOWLRadioButton::Transfer(void* DataPtr, uint16_t TransferFlag) {
  if (!DataPtr) return 0;
  auto* p = static_cast<uint16_t*>(DataPtr);
  if (TransferFlag == tdGetData) *p = GetCheck();
  if (TransferFlag == tdSetData) SetCheck(*p);
  return sizeof(uint16_t);
}

bool TOWLRadioButton::IsMember(TControl* C) const {
  auto* r = dynamic_cast<TOWLRadioButton*>(C);
  return r && r->FGroup == FGroup && r->Visible() && r->Enabled();
}

int32_t TOWLRadioButton::OwnIndex() const {
  for (int32_t i = 0; Parent() && i < Parent()->ControlCount(); ++i)
    if (Parent()->Controls(i) == this) return i;
  return -1;
}

TOWLRadioButton* TOWLRadioButton::FindNextInGroup(int32_t OwnIndex, int32_t* FoundIndex) {
  if (FoundIndex) *FoundIndex = -1;
  if (!Parent()) return nullptr;
  const int32_t n = Parent()->ControlCount();
  auto found = [&](int32_t i) {
    if (FoundIndex) *FoundIndex = i;
    return static_cast<TOWLRadioButton*>(Parent()->Controls(i));
  };
  for (int32_t i = OwnIndex + 1; i < n; ++i)
    if (IsMember(Parent()->Controls(i))) return found(i);
  for (int32_t i = 0; i < OwnIndex && i < n; ++i)
    if (IsMember(Parent()->Controls(i))) return found(i);
  return nullptr;
}

TOWLRadioButton* TOWLRadioButton::FindPrevInGroup(int32_t OwnIndex, int32_t* FoundIndex) {
  if (FoundIndex) *FoundIndex = -1;
  if (!Parent()) return nullptr;
  const int32_t n = Parent()->ControlCount();
  auto found = [&](int32_t i) {
    if (FoundIndex) *FoundIndex = i;
    return static_cast<TOWLRadioButton*>(Parent()->Controls(i));
  };
  for (int32_t i = std::min(OwnIndex - 1, n - 1); i >= 0; --i)
    if (IsMember(Parent()->Controls(i))) return found(i);
  for (int32_t i = n - 1; i > OwnIndex; --i)
    if (IsMember(Parent()->Controls(i))) return found(i);
  return nullptr;
}

void TOWLRadioButton::ApplyTemplateStyle(uint32_t Style, const std::u16string& ClassName) {
  SetWindowStyle(IsClass(ClassName, u"BorRadio") ? Style & ~0x3000u : Style);
}

void TOWLRadioButton::ApplyTemplateText(uint32_t, const std::u16string&, const std::u16string& Text) {
  SetCaption(Text);
  SetChecked(false);
  SetGroup(nullptr);
  EnableTransfer();
}

void TOWLRadioButton::CreateWnd() {
  ++FIgnoreSetCheck;
  try {
    TOWLControl<TRadioButton>::CreateWnd();
  } catch (...) {
    --FIgnoreSetCheck;
    throw;
  }
  --FIgnoreSetCheck;
  plat::SendWindowMsg(FHandle, plat::bm::SetCheck, FChecked, 0);
}

void TOWLRadioButton::DoDefaultProcessing(TMessage& M) {
  if (M.Msg == plat::wm::Command && FHandle && M.LParam == reinterpret_cast<intptr_t>(FHandle)) {
    TMessage reflected{CN_COMMAND, M.WParam, M.LParam, 0};
    TRadioButton::Dispatch(reflected);
    return;
  }
  TOWLControl<TRadioButton>::DoDefaultProcessing(M);
}

const TOWLRadioButton::TTable& TOWLRadioButton::Responses() const {
  static TTable table(&TOWLControl<TRadioButton>::Responses());
  static const bool filled = [] {
    auto self = [](TResponder<TMessage>& S) -> TOWLRadioButton& {
      return static_cast<TOWLRadioButton&>(static_cast<TOWLObject&>(S));
    };
    table.On(MessageResponse(plat::bm::SetCheck), [self](TResponder<TMessage>& S, TMessage& M) {
      TOWLRadioButton& b = self(S);
      if (b.FIgnoreSetCheck > 0) return;
      if (M.WParam <= 1) b.SetChecked(M.WParam == 1);
      if (b.IsFlagSet(woCustomControl))
        M.Result = plat::SendWindowMsg(b.Handle(), plat::wm::User + 1, M.WParam, M.LParam);
      else
        b.OWLDefWndProc(M);
    });
    table.On(MessageResponse(plat::bm::GetCheck), [self](TResponder<TMessage>& S, TMessage& M) {
      TOWLRadioButton& b = self(S);
      if (b.IsFlagSet(woCustomControl))
        M.Result = plat::SendWindowMsg(b.Handle(), plat::wm::User, M.WParam, M.LParam);
      else
        b.OWLDefWndProc(M);
    });
    table.On(MessageResponse(plat::wm::KeyDown), [self](TResponder<TMessage>& S, TMessage& M) {
      TOWLRadioButton& b = self(S);
      const auto key = static_cast<uint32_t>(M.WParam);
      const bool arrow = key >= VK_LEFT && key <= VK_DOWN;
      if (!arrow || plat::KeyIsDown(VK_SHIFT) || plat::KeyIsDown(plat::vk::Control) ||
          plat::KeyIsDown(VK_MENU)) {
        b.TRadioButton::Dispatch(M);
        return;
      }
      const int32_t own = b.OwnIndex();
      TOWLRadioButton* to = key == VK_LEFT || key == VK_UP ? b.FindPrevInGroup(own, nullptr)
                                                           : b.FindNextInGroup(own, nullptr);
      if (to && to->CanFocus()) to->SetFocus();
      M.Result = 0;
    });
    table.On(NotificationResponse(plat::bm::Clicked), [self](TResponder<TMessage>& S, TMessage& M) {
      TOWLRadioButton& b = self(S);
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
