// The edit controls of the window-object framework: the single-line edit with its owned
// validator and keystroke filtering, and the memo with its line operations. Both address
// characters by 0-based positions, search forward (folding only a to z when asked) and
// move their text through a transfer item of MaxLength + 1 wide characters. Template items
// of class "Edit" (with ES_MULTILINE: the memo).
#pragma once
#ifdef _WIN32
#include <memory>

#include "gui/vcl/textctrls.h"
#include "gui/winobj/owlcontrol.h"
#include "gui/winobj/owlvalidator.h"

constexpr uint16_t EditTransferSize(int32_t MaxLength) {
  return static_cast<uint16_t>(2 * (MaxLength + 1));
}

// What the edit and the memo share: text, selection, transfer and construction.
template <class Base>
class TOWLTextControl : public TOWLControl<Base> {
public:
  using TOWLControl<Base>::TOWLControl;
  // The first MaxChars characters and a NUL into a buffer of MaxChars + 1; answers the
  // characters copied.
  int32_t GetText(char16_t* ATextString, int32_t MaxChars) {
    return CopyTextInto(ATextString, this->Caption(), MaxChars);
  }
  int32_t GetTextLen() { return static_cast<int32_t>(this->Caption().size()); }
  // The characters from StartPos up to EndPos (clamped to the text) and a NUL, cut to fit a
  // buffer of BufSize characters; answers the characters copied.
  int32_t GetSubText(char16_t* ATextString, int32_t BufSize, int32_t StartPos, int32_t EndPos);
  bool DeleteSubText(int32_t StartPos, int32_t EndPos);
  void ClearModify() { this->SetModified(false); }
  void GetSelection(int32_t& StartPos, int32_t& EndPos) {
    StartPos = this->SelStart();
    EndPos = StartPos + this->SelLength();
  }
  bool SetSelection(int32_t StartPos, int32_t EndPos) {
    this->SetSel(StartPos, EndPos - StartPos);
    return true;
  }
  // The text as MaxLength + 1 wide characters; 2 × (MaxLength + 1) bytes.
  uint16_t Transfer(void* DataPtr, uint16_t TransferFlag) override;
  void ApplyTemplateStyle(uint32_t Style, const std::u16string& ClassName) override {
    // New-style controls: the window's client edge stands for the border.
    this->SetWindowStyle(Style & ~plat::ws::Border);
  }
  void ApplyTemplateText(uint32_t, const std::u16string&, const std::u16string& Text) override {
    this->SetCaption(Text);
    this->SetMaxLength(0);
    this->EnableTransfer();
  }

protected:
  // The steps of CreateByData after the parent check: style bits, text and MaxLength.
  void InitText(uint32_t StyleBits, const std::u16string& ATitle, int32_t ATextLen) {
    this->AddStyle(StyleBits);
    this->SetCaption(ATitle);
    this->SetMaxLength(ATextLen);
  }
  // Selects Length characters at P and answers P.
  int32_t Found(int32_t P, size_t Length) {
    SetSelection(P, P + static_cast<int32_t>(Length));
    return P;
  }
  void ReadProps(TMirrorProps& P) override;
  void WriteProps(const TMirrorProps& P) override;
};

// The first position at or after From where Pattern occurs in Text, exactly or with only a
// to z folded to A to Z; -1 when none.
int32_t FindInText(const std::u16string& Text, int32_t From, const std::u16string& Pattern,
                   bool CaseSensitive);

class TOWLEdit : public TOWLTextControl<TEdit> {
  TBX_CLASS_NAME(TOWLEdit)
public:
  explicit TOWLEdit(TComponent* AOwner);
  ~TOWLEdit() override;
  static TOWLEdit* CreateByData(TWinControl* AParent, int32_t AnId, const std::u16string& ATitle,
                                int32_t X, int32_t Y, int32_t W, int32_t H, int32_t ATextLen,
                                bool Multiline);
  static TOWLEdit* CreateResource(TWinControl* AParent, int32_t ID, int32_t ATextLen);
  static TOWLEdit* InitForCommonDialog(TComponent* AOwner, int32_t ID);
  // The owner's child with the ID as the family's GetResource finds it, with MaxLength set
  // to ATextLen; nil for an owner that is not a window control.
  static TOWLEdit* GetResource(TComponent* AOwner, int32_t ID, int32_t ATextLen);

  // The validator, owned: a new one frees the one before; the one held already is kept.
  TValidator* Validator() const { return FValidator.get(); }
  void SetValidator(TValidator* AValidator) {
    if (AValidator != FValidator.get()) FValidator.reset(AValidator);
  }
  bool WantTabs = false;
  // True without validator; else the validator's Valid (ReportError) or IsValid.
  bool IsValid(bool ReportError);
  // A disabled edit may close; else a refusing one takes the focus.
  bool CanClose() override;
  // Finds AText at or after StartPos (-1: the selection start), selects it and answers its
  // position; -1 for an empty pattern, a start at or past the end, or no match.
  int32_t Search(int32_t StartPos, const std::u16string& AText, bool CaseSensitive);
  void Dispatch(TMessage& M) override;

protected:
  TMirrorClass MirrorClass() const override { return TMirrorClass::Edit; }
  void KeyPress(char16_t& Key) override;

private:
  std::unique_ptr<TValidator> FValidator;
};

class TOWLMemo : public TOWLTextControl<TMemo> {
  TBX_CLASS_NAME(TOWLMemo)
public:
  explicit TOWLMemo(TComponent* AOwner);
  static TOWLMemo* CreateByData(TWinControl* AParent, int32_t AnId, const std::u16string& ATitle,
                                int32_t X, int32_t Y, int32_t W, int32_t H, int32_t ATextLen,
                                bool Multiline);
  static TOWLMemo* CreateResource(TWinControl* AParent, int32_t ID, int32_t ATextLen);
  static TOWLMemo* InitForCommonDialog(TComponent* AOwner, int32_t ID);
  // The owner's child with the ID as the family's GetResource finds it; its MaxLength stays
  // as it is (ATextLen is not used).
  static TOWLMemo* GetResource(TComponent* AOwner, int32_t ID, int32_t ATextLen);

  // Line LineNumber and a NUL into a buffer of StrSize + 1; false (nothing copied) for no
  // such line or a line longer than StrSize.
  bool GetLine(char16_t* ATextString, int32_t StrSize, int32_t LineNumber);
  int32_t GetLineFromPos(int32_t CharPos) { return LineFromChar(CharPos); }
  int32_t GetLineIndex(int32_t LineNumber) { return LineIndex(LineNumber); }
  // As the edit's, line by line: a match never spans two lines.
  int32_t Search(int32_t StartPos, const std::u16string& AText, bool CaseSensitive);
  bool CanClose() override { return true; }

protected:
  TMirrorClass MirrorClass() const override { return TMirrorClass::Memo; }
  void ReadProps(TMirrorProps& P) override;
  void WriteProps(const TMirrorProps& P) override;
};
#endif
