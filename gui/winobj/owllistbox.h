// The list box of the window-object framework: string and selection operations, the
// transfer item of a strings collection with an index (single selection) or a selection
// block (multiple selection), and the default copy menu on the first context-menu request.
// Template items of class "ListBox".
#pragma once
#ifdef _WIN32
#include "core/coll.h"
#include "gui/vcl/textctrls.h"
#include "gui/winobj/owlcontrol.h"

// The transfer item: the strings (items are zero-terminated wide strings; read on set,
// never changed) and the selection. Pointer-wide fields: 8 bytes in the 32-bit product.
struct TListBoxTransferRec {
  TColl* Strings;
  union {
    int32_t Index;   // single selection; -1 for none
    int32_t* Block;  // multiple selection: [N, index 1 .. index N], nil when none selected
  } Selection;
};

// Frees a selection block that a list box left in a transfer item; nil does nothing.
void FreeSelectionBlock(int32_t* Block);

class TOWLListBox : public TOWLControl<TListBox> {
  TBX_CLASS_NAME(TOWLListBox)
public:
  // DefaultPopup: the default copy menu on the first context-menu request (false for the
  // list boxes of windows and templates and of common dialogs).
  explicit TOWLListBox(TComponent* AOwner, bool DefaultPopup = true);
  static TOWLListBox* CreateByData(TWinControl* AParent, int32_t AnId, int32_t X, int32_t Y,
                                   int32_t W, int32_t H);
  static TOWLListBox* CreateResource(TWinControl* AParent, int32_t ID);
  static TOWLListBox* InitForCommonDialog(TComponent* AOwner, int32_t ID);

  bool UseDefaultPopupMenu = false;
  // -1 for nil, else the index of the added text (an empty text is added).
  int32_t AddString(const char16_t* AString);
  // -1 for an empty text; at Index when it is not -1 and not above the count, else at the end.
  int32_t InsertString(const std::u16string& AString, int32_t Index);
  // The item and a NUL into a buffer of 256; answers its length. An item of 256 characters
  // or more raises EPCharError.
  int32_t GetString(char16_t* AString, int32_t Index);
  // The selected item's first MaxChars characters and a NUL; -1 without selection.
  int32_t GetSelString(char16_t* AString, int32_t MaxChars);
  // LB_SELECTSTRING: the window's answer.
  int32_t SetSelString(const std::u16string& AString, int32_t Index);
  void ClearList() { Clear(); }

  // Only the ways in from a window or a template item come here: they get no default menu.
  void ApplyTemplateStyle(uint32_t Style, const std::u16string& ClassName) override;
  void ApplyTemplateText(uint32_t Style, const std::u16string& ClassName,
                         const std::u16string& Text) override;
  uint16_t Transfer(void* DataPtr, uint16_t TransferFlag) override;
  bool CanClose() override { return true; }

protected:
  TMirrorClass MirrorClass() const override { return TMirrorClass::ListBox; }
  void ReadProps(TMirrorProps& P) override;
  void WriteProps(const TMirrorProps& P) override;

private:
  void ContextPopup(TObject* Sender, TPoint MousePos, bool& Handled);
};

// Characters of GetString's buffer, terminator included.
constexpr int32_t ListBoxStringBuffer = 256;
#endif
