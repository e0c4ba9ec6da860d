// The combo box of the window-object framework: string and edit-field operations, the
// transfer item of a strings collection and a text of MaxLength wide characters, and the
// dialog-code rule of a simple combo box with its list dropped down. Template items of
// class "ComboBox".
#pragma once
#ifdef _WIN32
#include "core/coll.h"
#include "gui/vcl/stdctrls.h"
#include "gui/winobj/owlcontrol.h"

// The transfer item: the strings (items are zero-terminated wide strings; read on set,
// never changed), then MaxLength wide characters of edit-field text.
struct TComboBoxTransferHead {
  TColl* Strings;
};
constexpr uint16_t ComboTransferSize(int32_t MaxLength) {
  return static_cast<uint16_t>(sizeof(TComboBoxTransferHead) + 2 * MaxLength);
}

class TOWLComboBox : public TOWLControl<TComboBox> {
  TBX_CLASS_NAME(TOWLComboBox)
public:
  explicit TOWLComboBox(TComponent* AOwner);
  // Always sorted: CBS_SORT and CBS_AUTOHSCROLL join AStyle's bits.
  static TOWLComboBox* CreateByData(TWinControl* AParent, int32_t AnID, int32_t X, int32_t Y,
                                    int32_t W, int32_t H, uint16_t AStyle, int32_t ATextLen);
  static TOWLComboBox* CreateResource(TWinControl* AParent, int32_t ID, int32_t ATextLen);
  static TOWLComboBox* InitForCommonDialog(TComponent* AOwner, int32_t ID);
  // The owner's child with the ID as the family's GetResource finds it, with MaxLength set
  // to ATextLen; nil for an owner that is not a window control.
  static TOWLComboBox* GetResource(TComponent* AOwner, int32_t ID, int32_t ATextLen);

  // -1 for an empty text; else the index of the added text.
  int32_t AddString(const std::u16string& AString);
  int32_t InsertString(const std::u16string& AString, int32_t Index);
  std::u16string GetString(int32_t Index) { return Items()[Index]; }
  void ClearList() { Items().Clear(); }
  // The selected item; empty without selection.
  std::u16string GetSelString();
  // CB_SELECTSTRING: the window's answer (-1 without a window).
  int32_t SetSelString(const std::u16string& AString, int32_t Index);
  std::u16string GetText() { return Caption(); }
  int32_t GetTextLen() { return static_cast<int32_t>(Caption().size()); }
  // Selects an item by the text, shows the text and selects all of it. (A view, so that it
  // stays apart from the platform's text setter, which SetCaption calls.)
  void SetText(std::u16string_view Str);
  int32_t SetEditSel(int32_t StartPos, int32_t EndPos);
  bool GetEditSel(int32_t& StartPos, int32_t& EndPos);

  void ApplyTemplateText(uint32_t Style, const std::u16string& ClassName,
                         const std::u16string& Text) override;
  uint16_t Transfer(void* DataPtr, uint16_t TransferFlag) override;
  bool CanClose() override { return true; }
  void Dispatch(TMessage& M) override;

protected:
  TMirrorClass MirrorClass() const override { return TMirrorClass::ComboBox; }
  void ReadProps(TMirrorProps& P) override;
  void WriteProps(const TMirrorProps& P) override;
};
#endif
