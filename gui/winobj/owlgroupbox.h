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

// "BorShade"'s own style bits; its low three bits 1 give the lowered look.
constexpr uint32_t BorShadeBits = 0xE307;
#endif
