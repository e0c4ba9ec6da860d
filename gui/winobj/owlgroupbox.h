// The group box of the window-object framework: its own painting (the caption set into
// the top edge, or above a sunken frame in the lowered look), selection notices from its
// radio buttons and check boxes passed on to its parent, and a focus control for its
// accelerator. Template items of class "Button" of type 7 and of class "BorShade".
#pragma once
#ifdef _WIN32
#include "gui/vcl/stdctrls.h"
#include "gui/winobj/owlcontrol.h"

class TOWLGroupBox : public TOWLControl<TGroupBox> {
  TBX_CLASS_NAME(TOWLGroupBox)
public:
  explicit TOWLGroupBox(TComponent* AOwner);
  ~TOWLGroupBox() override;
  static TOWLGroupBox* CreateByData(TWinControl* AParent, int32_t AnID, const std::u16string& ATitle,
                                    int32_t X, int32_t Y, int32_t W, int32_t H);
  static TOWLGroupBox* CreateResource(TWinControl* AParent, int32_t ID);
  static TOWLGroupBox* InitForCommonDialog(TComponent* AOwner, int32_t ID);

  bool NotifyParent() const { return FNotifyParent; }
  void SetNotifyParent(bool Value) { FNotifyParent = Value; }
  bool Lowered() const { return FLowered; }
  // The normal look without its frame.
  bool NotDrawFrame = false;
  TWinControl* FocusControl() const { return FFocusControl; }
  void SetFocusControl(TWinControl* Value);

  // Tells the parent's window that the member ControlId of the group was chosen:
  // WM_COMMAND with this box's ID in the low word and ControlId in the high word.
  void SelectionChanged(int32_t ControlId);
  bool WithFrameAround() override { return !NotDrawFrame; }

  void ApplyTemplateStyle(uint32_t Style, const std::u16string& ClassName) override;
  void ApplyTemplateText(uint32_t Style, const std::u16string& ClassName,
                         const std::u16string& Text) override;
  void CheckBorClass() override { CheckBorClassName(u"BorShade"); }
  uint16_t Transfer(void*, uint16_t) override { return 0; }
  bool CanClose() override { return true; }
  void Dispatch(TMessage& M) override;
  // Paints the box on a canvas of its size.
  void Paint(TCanvas& Canvas);

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void PaintWindow(TCanvas& Canvas) override { Paint(Canvas); }
  void AdjustClientRect(TRect& R) override;

private:
  void FrameRect(TCanvas& Canvas, TRect R);
  bool FNotifyParent = true;
  TWinControl* FFocusControl = nullptr;
  bool FLowered = false;
};

// A radio button or check box of a group box: it holds the box without owning it, lets go
// of it when the box is freed, and tells it of its clicks.
template <class Base>
class TOWLGroupMember : public TOWLControl<Base> {
public:
  using TOWLControl<Base>::TOWLControl;
  ~TOWLGroupMember() override { this->RemoveFreeNotifications(); }
  TOWLGroupBox* Group() const { return FGroup; }
  // The check state in its Windows form; SetCheck ignores values it does not know.
  virtual uint16_t GetCheck() const = 0;
  virtual void SetCheck(uint16_t CheckFlag) = 0;
  // The check state as one 16-bit word; 2 bytes.
  uint16_t Transfer(void* DataPtr, uint16_t TransferFlag) override {
    if (!DataPtr) return 0;
    auto* p = static_cast<uint16_t*>(DataPtr);
    if (TransferFlag == tdGetData) *p = GetCheck();
    if (TransferFlag == tdSetData) SetCheck(*p);
    return sizeof(uint16_t);
  }
  void SetGroup(TOWLGroupBox* Value) {
    if (FGroup == Value) return;
    if (FGroup) FGroup->RemoveFreeNotification(this);
    FGroup = Value;
    if (Value) Value->FreeNotification(this);
  }

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    if (Operation == TOperation::opRemove && AComponent == FGroup) FGroup = nullptr;
    TOWLControl<Base>::Notification(AComponent, Operation);
  }
  // The response to the own BN_CLICKED: the platform's click, the group told, then the
  // parent's response for the member's ID.
  void NotifyClick(TMessage& M) {
    this->OWLDefWndProc(M);
    if (FGroup) FGroup->SelectionChanged(this->Attr().Id);
    this->DefNotificationProc(M);
  }
  TOWLGroupBox* FGroup = nullptr;
};

// "BorShade"'s own style bits; its low three bits 1 give the lowered look.
constexpr uint32_t BorShadeBits = 0xE307;
#endif
