// The check box of the window-object framework: the Windows check states over the
// platform's three, the older messages of the custom class "BorCheck", a 16-bit transfer
// item, the group box told of clicks, and an accelerator that reports a click to the
// owner. Template items of class "Button" of type 2 or 3 and of class "BorCheck".
#pragma once
#ifdef _WIN32
#include "gui/vcl/stdctrls.h"
#include "gui/winobj/owlgroupbox.h"

class TOWLCheckBox : public TOWLGroupMember<TCheckBox> {
  TBX_CLASS_NAME(TOWLCheckBox)
public:
  explicit TOWLCheckBox(TComponent* AOwner);
  static TOWLCheckBox* CreateByData(TWinControl* AParent, int32_t AnID, const std::u16string& ATitle,
                                    int32_t X, int32_t Y, int32_t W, int32_t H, TOWLGroupBox* AGroup);
  static TOWLCheckBox* CreateResource(TWinControl* AParent, int32_t ID);
  static TOWLCheckBox* InitForCommonDialog(TComponent* AOwner, int32_t ID);

  TCheckBoxState State() const { return FState; }
  void SetState(TCheckBoxState Value);
  void SetChecked(bool Value) override;
  // BST_UNCHECKED 0, BST_CHECKED 1, BST_INDETERMINATE 2; SetCheck ignores other values.
  uint16_t GetCheck() const override { return static_cast<uint16_t>(FState); }
  void SetCheck(uint16_t CheckFlag) override;

  void ApplyTemplateStyle(uint32_t Style, const std::u16string& ClassName) override;
  void ApplyTemplateText(uint32_t Style, const std::u16string& ClassName,
                         const std::u16string& Text) override;
  void CheckBorClass() override { CheckBorClassName(u"BorCheck"); }
  bool CanClose() override { return true; }
  void Dispatch(TMessage& M) override;
  const TTable& Responses() const override;

protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  // A click of the user, as the system's check box takes it: checked becomes unchecked,
  // unchecked and grayed become checked.
  void Clicked() override;

private:
  TCheckBoxState FState = TCheckBoxState::cbUnchecked;
};
#endif
