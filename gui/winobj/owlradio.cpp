/*
 * Keeps radio buttons exclusive by group box: the members are the controls of one parent whose
 * FGroup is the same, looked up anew in the parent's list each time. SetCheck and the BM_SETCHECK
 * message both end in SetChecked, which unchecks the others before it announces the change and
 * clicks. Responses turns window messages and the click notification into these calls, and arrow
 * keys into a search through ScanGroup. While the window is being created FIgnoreSetCheck closes
 * the BM_SETCHECK way in, and CreateWnd then sends the state itself.
 */
#include "gui/winobj/owlradio.h"
#ifdef _WIN32
#include "gui/winobj/owlgroupbox.h"

namespace {
namespace ws = plat::ws;
} // namespace

TOWLRadioButton::TOWLRadioButton(TComponent* AOwner) : TOWLGroupMember<TRadioButton>(AOwner) {}

TOWLRadioButton* TOWLRadioButton::CreateByData(TWinControl* AParent, int32_t AnID,
                                               const std::u16string& ATitle, int32_t X, int32_t Y,
                                               int32_t W, int32_t H, TOWLGroupBox* AGroup) {
  auto* b = NewByData<TOWLRadioButton>(AParent, AnID, X, Y, W, H);
  b->SetWindowStyle(ws::Child | ws::Visible);
  b->SetCaption(ATitle);
  b->SetGroup(AGroup);
  return b;
}

TOWLRadioButton* TOWLRadioButton::CreateResource(TWinControl* AParent, int32_t ID) {
  return NewResource<TOWLRadioButton>(
      AParent, ID, [](TOWLRadioButton&) {},
      [](TOWLRadioButton& B, TOWLRadioButton& O) {
        // The check is copied before the group, so SetChecked runs against the group B has at that
        // moment, not against O's.
        B.SetCaption(O.Caption());
        B.SetChecked(O.Checked());
        B.SetGroup(O.Group());
        B.SetWindowStyle(O.WindowStyle());
      });
}

TOWLRadioButton* TOWLRadioButton::InitForCommonDialog(TComponent* AOwner, int32_t ID) {
  return NewForCommonDialog<TOWLRadioButton>(AOwner, ID);
}

void TOWLRadioButton::SetChecked(bool Value) {
  // Setting the present value again does nothing, so a repeated check causes no second click.
  if (Value == FChecked) return;
  TabStop = Value;
  ShowState(Value);
  // Unchecking ends here without CM_CHANGED or a click, so the calls for the siblings below stay
  // silent and go no deeper.
  if (!Value) return;
  // Without this test, all siblings that have no group box would match each other's nil FGroup and
  // be unchecked.
  if (FGroup && Parent())
    for (int32_t i = 0; i < Parent()->ControlCount(); ++i) {
      auto* other = dynamic_cast<TOWLRadioButton*>(Parent()->Controls(i));
      if (other && other != this && other->FGroup == FGroup) other->SetChecked(false);
    }
  // Comes after the siblings are unchecked, so whoever handles the change or the click no longer
  // finds the old choice checked.
  Perform(CM_CHANGED);
  if (!ClicksDisabled()) Click();
}

bool TOWLRadioButton::SameGroup(const TRadioButton& Other) const {
  auto* o = dynamic_cast<const TOWLRadioButton*>(&Other);
  return o && o->Parent() == Parent() && o->FGroup == FGroup;
}

void TOWLRadioButton::SetCheck(uint16_t CheckFlag) {
  if (CheckFlag <= 1) SetChecked(CheckFlag == 1);
}

// Hidden and disabled buttons are no members here, so the arrows skip them, while SetChecked still
// unchecks them. Buttons without a group box match each other, and nil answers false.
bool TOWLRadioButton::IsMember(TControl* C) const {
  auto* r = dynamic_cast<TOWLRadioButton*>(C);
  return r && r->FGroup == FGroup && r->Visible() && r->Enabled();
}

int32_t TOWLRadioButton::OwnIndex() const {
  for (int32_t i = 0; Parent() && i < Parent()->ControlCount(); ++i)
    if (Parent()->Controls(i) == this) return i;
  return -1;
}

// Needs a parent. From may lie outside the list, since such positions are passed over, and
// FoundIndex is written only on a hit, so the callers set it to -1 beforehand.
TOWLRadioButton* TOWLRadioButton::ScanGroup(int32_t From, int32_t To, int32_t Step,
                                            int32_t* FoundIndex) {
  const int32_t n = Parent()->ControlCount();
  for (int32_t i = From; Step > 0 ? i < To : i > To; i += Step)
    if (i >= 0 && i < n && IsMember(Parent()->Controls(i))) {
      if (FoundIndex) *FoundIndex = i;
      return static_cast<TOWLRadioButton*>(Parent()->Controls(i));
    }
  return nullptr;
}

TOWLRadioButton* TOWLRadioButton::FindNextInGroup(int32_t OwnIndex, int32_t* FoundIndex) {
  if (FoundIndex) *FoundIndex = -1;
  if (!Parent()) return nullptr;
  const int32_t n = Parent()->ControlCount();
  // With 5 controls and OwnIndex 3 this tries 4, then 0, 1 and 2. The own position is left out, so
  // a lone member finds nothing.
  TOWLRadioButton* r = ScanGroup(OwnIndex + 1, n, 1, FoundIndex);
  return r ? r : ScanGroup(0, OwnIndex, 1, FoundIndex);
}

TOWLRadioButton* TOWLRadioButton::FindPrevInGroup(int32_t OwnIndex, int32_t* FoundIndex) {
  if (FoundIndex) *FoundIndex = -1;
  if (!Parent()) return nullptr;
  const int32_t n = Parent()->ControlCount();
  // With 5 controls and OwnIndex 1 this tries 0, then 4, 3 and 2.
  TOWLRadioButton* r = ScanGroup(OwnIndex - 1, -1, -1, FoundIndex);
  return r ? r : ScanGroup(n - 1, OwnIndex, -1, FoundIndex);
}

void TOWLRadioButton::ApplyTemplateStyle(uint32_t Style, const std::u16string& ClassName) {
  // For BorRadio 0x3009 becomes 0x0009; other classes keep their style whole.
  SetWindowStyle(IsClass(ClassName, u"BorRadio") ? Style & ~0x3000u : Style);
}

void TOWLRadioButton::ApplyTemplateText(uint32_t, const std::u16string&, const std::u16string& Text) {
  SetCaption(Text);
  SetChecked(false);
  // Until SetGroup gives it a group box, checking this button leaves its siblings alone.
  SetGroup(nullptr);
  EnableTransfer();
}

void TOWLRadioButton::CreateWnd() {
  // A BM_SETCHECK sent during creation would otherwise reach SetChecked and could change FChecked
  // or run a click. The count must come down on the exception path too, or the button would ignore
  // the message from then on.
  ++FIgnoreSetCheck;
  try {
    TOWLGroupMember<TRadioButton>::CreateWnd();
  } catch (...) {
    --FIgnoreSetCheck;
    throw;
  }
  --FIgnoreSetCheck;
  // Sent once the count is down again, so the handler lets it through. SetChecked finds the value
  // unchanged and returns without a click.
  plat::SendWindowMsg(FHandle, plat::bm::SetCheck, FChecked, 0);
}

const TOWLRadioButton::TTable& TOWLRadioButton::Responses() const {
  // One table serves all the buttons, so the handlers keep no button of their own and take it from
  // S.
  static TTable table(&TOWLGroupMember<TRadioButton>::Responses());
  static const bool filled = [] {
    auto self = [](TResponder<TMessage>& S) -> TOWLRadioButton& {
      return static_cast<TOWLRadioButton&>(static_cast<TOWLObject&>(S));
    };
    table.On(MessageResponse(plat::bm::SetCheck), [self](TResponder<TMessage>& S, TMessage& M) {
      TOWLRadioButton& b = self(S);
      if (b.FIgnoreSetCheck > 0) return;
      // A value above 1 leaves the state alone, but the message is still answered below.
      if (M.WParam <= 1) b.SetChecked(M.WParam == 1);
      b.AnswerFromCustomWindow(M, plat::wm::User + 1);
    });
    table.On(MessageResponse(plat::bm::GetCheck), [self](TResponder<TMessage>& S, TMessage& M) {
      self(S).AnswerFromCustomWindow(M, plat::wm::User);
    });
    table.On(MessageResponse(plat::wm::KeyDown), [self](TResponder<TMessage>& S, TMessage& M) {
      TOWLRadioButton& b = self(S);
      const auto key = static_cast<uint32_t>(M.WParam);
      // The codes of Left, Up, Right and Down follow one another, so the range covers just the
      // four arrows.
      const bool arrow = key >= plat::vk::Left && key <= plat::vk::Down;
      if (!arrow || plat::KeyIsDown(plat::vk::Shift) || plat::KeyIsDown(plat::vk::Control) ||
          plat::KeyIsDown(plat::vk::Menu)) {
        // The qualified call goes straight to the base; a virtual Dispatch would lead back into
        // this handler.
        b.TRadioButton::Dispatch(M);
        return;
      }
      const int32_t own = b.OwnIndex();
      TOWLRadioButton* to = key == plat::vk::Left || key == plat::vk::Up
                                ? b.FindPrevInGroup(own, nullptr)
                                : b.FindNextInGroup(own, nullptr);
      if (to && to->CanFocus()) {
        to->SetFocus();
        // The button reached is chosen as by a click of it, as the system's dialogs choose
        // it: the group box and the parent hear of it.
        if (!to->Checked() && to->HandleAllocated())
          plat::SendWindowMsg(to->Handle(), plat::bm::Click, 0, 0);
      }
      // The arrow counts as handled even when there was no other member to go to.
      M.Result = 0;
    });
    table.On(NotificationResponse(plat::bm::Clicked),
             [self](TResponder<TMessage>& S, TMessage& M) { self(S).NotifyClick(M); });
    return true;
  }();
  (void)filled;
  return table;
}
#endif
