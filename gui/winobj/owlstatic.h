// The static text of the window-object framework: a fixed size, a text item of its own
// length in the transfer buffer, the static-control style bits as alignment, colour and
// accelerator display, and a focus control that follows the framework's replacements.
// Template items of class "Static" or "BorStatic" other than icons and bitmaps.
#pragma once
#ifdef _WIN32
#include "gui/vcl/textctrls.h"
#include "gui/winobj/owlcontrol.h"

class TOWLStatic : public TOWLControl<TStaticText> {
  TBX_CLASS_NAME(TOWLStatic)
public:
  explicit TOWLStatic(TComponent* AOwner);
  static TOWLStatic* CreateByData(TWinControl* AParent, int32_t AnId, const std::u16string& ATitle,
                                  int32_t X, int32_t Y, int32_t W, int32_t H, int32_t ATextLen);
  static TOWLStatic* CreateResource(TWinControl* AParent, int32_t ID, int32_t ATextLen);
  static TOWLStatic* InitForCommonDialog(TComponent* AOwner, int32_t ID);
  // The owner's child with the ID as the family's GetResource finds it, with TextLen set to
  // ATextLen; nil for an owner that is not a window control.
  static TOWLStatic* GetResource(TComponent* AOwner, int32_t ID, int32_t ATextLen);

  // Characters of the transfer item besides its terminator.
  int32_t TextLen() const { return FTextLen; }
  void SetTextLen(int32_t Value) { FTextLen = Value; }
  // The first MaxChars characters of the caption and a NUL into a buffer of MaxChars + 1;
  // answers the characters copied (0 for a null buffer). A negative MaxChars raises
  // EPCharError.
  int32_t GetText(char16_t* ATextString, int32_t MaxChars);
  int32_t GetTextLen() { return static_cast<int32_t>(Caption().size()); }

  void ApplyTemplateStyle(uint32_t Style, const std::u16string& ClassName) override;
  void ApplyTemplateText(uint32_t Style, const std::u16string& ClassName,
                         const std::u16string& Text) override;
  void CheckBorClass() override { CheckBorClassName(u"BorStatic"); }
  // The caption as TextLen + 1 wide characters; 2 × (TextLen + 1) bytes.
  uint16_t Transfer(void* DataPtr, uint16_t TransferFlag) override;
  bool CanClose() override { return true; }
  void Dispatch(TMessage& M) override;

protected:
  TMirrorClass MirrorClass() const override { return TMirrorClass::Static; }
  void ReadProps(TMirrorProps& P) override;
  void WriteProps(const TMirrorProps& P) override;

private:
  int32_t FTextLen = 0;
};

constexpr uint16_t StaticTransferSize(int32_t TextLen) {
  return static_cast<uint16_t>(2 * (TextLen + 1));
}
#endif
