// The radio button of the window-object framework: a member of a group box, within which
// checking one button unchecks the others, the arrow keys move between the members and a
// click tells the group box which button was chosen. Template items of class "Button" of
// type 4 or 9 and of class "BorRadio".
#pragma once
#ifdef _WIN32
#include "gui/vcl/stdctrls.h"
#include "gui/winobj/owlgroupbox.h"

class TOWLRadioButton : public TOWLGroupMember<TRadioButton> {
  TBX_CLASS_NAME(TOWLRadioButton)
public:
  explicit TOWLRadioButton(TComponent* AOwner);
  static TOWLRadioButton* CreateByData(TWinControl* AParent, int32_t AnID, const std::u16string& ATitle,
                                       int32_t X, int32_t Y, int32_t W, int32_t H,
                                       TOWLGroupBox* AGroup);
  static TOWLRadioButton* CreateResource(TWinControl* AParent, int32_t ID);
  static TOWLRadioButton* InitForCommonDialog(TComponent* AOwner, int32_t ID);

  // Checking unchecks the other members of a (non-nil) group, moves the tab stop to the
  // button and clicks it, unless the platform holds its clicks back just then.
  void SetChecked(bool Value) override;
  // The buttons of the same group box among the parent's controls (none counting as one).
  bool SameGroup(const TRadioButton& Other) const override;
  void Toggle() { SetChecked(!Checked()); }
  // BF_CHECKED (1) or BF_UNCHECKED (0); SetCheck ignores other values.
  uint16_t GetCheck() const override { return Checked() ? 1 : 0; }
  void SetCheck(uint16_t CheckFlag) override;
  // The next (previous) member of the group among the parent's controls from position
  // OwnIndex, wrapping round; nullptr and FoundIndex -1 when there is none.
  TOWLRadioButton* FindNextInGroup(int32_t OwnIndex, int32_t* FoundIndex);
  TOWLRadioButton* FindPrevInGroup(int32_t OwnIndex, int32_t* FoundIndex);

  void ApplyTemplateStyle(uint32_t Style, const std::u16string& ClassName) override;
  void ApplyTemplateText(uint32_t Style, const std::u16string& ClassName,
                         const std::u16string& Text) override;
  void CheckBorClass() override { CheckBorClassName(u"BorRadio"); }
  bool CanClose() override { return true; }
  const TTable& Responses() const override;

protected:
  void CreateWnd() override;

private:
  bool IsMember(TControl* C) const;
  // The first member among the parent's controls from From towards To (not included).
  TOWLRadioButton* ScanGroup(int32_t From, int32_t To, int32_t Step, int32_t* FoundIndex);
  int32_t OwnIndex() const;
  int32_t FIgnoreSetCheck = 0;
};
#endif
