// The push button of the window-object framework: the standard dialog IDs give the
// platform kind and a fixed caption (a numeric help caption becomes a help topic), the
// custom class "BorBtn" has a minimum size and a glyph, and clicks by keyboard reach the
// owner as one WM_COMMAND while a click never ends a modal form by itself.
#pragma once
#ifdef _WIN32
#include "gui/vcl/stdctrls.h"
#include "gui/winobj/owlcontrol.h"

class TOWLButton : public TOWLControl<TBitBtn> {
  TBX_CLASS_NAME(TOWLButton)
public:
  explicit TOWLButton(TComponent* AOwner);
  static TOWLButton* CreateByData(TWinControl* AParent, int32_t AnId, const std::u16string& ATitle,
                                  int32_t X, int32_t Y, int32_t W, int32_t H, bool IsDefault);
  static TOWLButton* CreateResource(TWinControl* AParent, int32_t ID);
  static TOWLButton* InitForCommonDialog(TComponent* AOwner, int32_t ID);

  void ApplyTemplateStyle(uint32_t Style, const std::u16string& ClassName) override;
  void ApplyTemplateText(uint32_t Style, const std::u16string& ClassName,
                         const std::u16string& Text) override;
  void CheckBorClass() override { CheckBorClassName(u"BorBtn"); }
  uint16_t Transfer(void*, uint16_t) override { return 0; }
  bool CanClose() override { return true; }
  void Click() override;
  void Dispatch(TMessage& M) override;
  const TTable& Responses() const override;

private:
  void DialogChar(TMessage& M);
  void LoadBorGlyph();
  bool FClickedByKeyboard = false;
};

// The platform kind and caption of a standard control ID (998 counts as 9); false for
// other IDs.
bool StandardButton(int32_t Id, TBitBtnKind& Kind, std::u16string& Caption);
// Time between two looks at a held accelerator key.
constexpr uint32_t AccelPollMs = 50;
#endif
