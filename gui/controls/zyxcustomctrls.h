// The system's dialog controls on the window framework: the edit that filters typing,
// pasting and the final value through a validator and can carry a spin button; the panel
// that can draw itself as a group box; the bitmap button whose help kind shows help; the
// combo box with an input history and item lists in the registry; and the group of radio
// buttons or check boxes laid out in columns.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/controls/zyxdialog.h"
#include "gui/controls/zyxvalidators.h"
#include "gui/vcl/stdctrls.h"

// The width of spin buttons: the system's vertical scroll bar width once InitCustomCtrls ran.
extern int32_t ZYXSpinButtonWidth;
void InitCustomCtrls();

// The text height of a font on the screen.
int32_t ScreenTextHeight(TFont& Font);
// The extent of a text in a font on the screen; 0, 0 when it cannot be measured.
TPoint ScreenTextExtent(TFont& Font, const std::u16string& Text);

enum class TZYXValidatorType { vtSimple = 0, vtFilter, vtLongRange, vtRealRange };
using TValidatorErrorEvent = std::function<void(TObject* Sender)>;
// The handler may correct a rejected text.
using TValidatorCorrectEvent = std::function<void(TObject* Sender, std::u16string& Text)>;

class TZYXCustomEdit : public TCustomEdit, public IZYXEditText {
  TBX_CLASS_NAME(TZYXCustomEdit)
public:
  explicit TZYXCustomEdit(TComponent* AOwner);
  ~TZYXCustomEdit() override;

  TZYXValidator& Validator() const { return *FValidator; }
  // Installs V; it takes over the last good text of the one it replaces.
  void SetValidator(std::unique_ptr<TZYXValidator> V);
  TZYXValidatorType ValidatorType() const;
  // A different kind installs a new validator of that kind (CanBeEmpty and SuppressFill
  // carried over); the same kind keeps the validator.
  void SetValidatorType(TZYXValidatorType Value);
  bool Password() const { return PasswordChar() != 0; }
  void SetPassword(bool Value) { SetPasswordChar(Value ? u'*' : 0); }
  std::u16string Text() const { return GetText(); }
  // The writer of Text: validates, then offers the text as the last good one.
  void SetEditText(const std::u16string& Value);
  bool UpDownOnly = false;
  bool UpDownEnabled() const { return FUpDownEnabled; }
  void SetUpDownEnabled(bool Value);
  bool UpDownVisible() const { return FButton != nullptr; }
  void SetUpDownVisible(bool Value);
  TUpDown* SpinButton() const { return FButton.get(); }
  bool IsDragging() const { return FButton && FButton->Pressed(); }
  bool AllowChangeSize = false;
  bool CheckTextChanged = false;
  TValidatorErrorEvent OnValidatorError;
  TValidatorCorrectEvent OnValidatorCorrect;
  TNotifyEvent OnUpClick, OnDownClick, OnAfterUpClick, OnAfterDownClick;

  virtual void UpClick();
  virtual void DownClick();
  // The form-resource property "Validator": "ValidatorType=" and the validator's lines.
  virtual void ReadValidator(const std::u16string& Value);
  virtual std::u16string WriteValidator();
  virtual bool CanClose() { return Validate(GetText()); }

  // Checks (and may correct) the text and writes it; false when it stays refused.
  bool Validate(const std::u16string& Text);
  void SetTextChecked(const std::u16string& Text);
  int32_t GetMinHeight();
  void UpdateEditRect();
  std::u16string EditText() override { return GetText(); }
  void Dispatch(TMessage& Message) override;

protected:
  void DoExit() override;

private:
  // The would-be text passes the typing check, as it is or as corrected.
  bool AcceptsInput(std::u16string& Text);
  void Spin(bool Up);
  std::unique_ptr<TZYXValidator> FValidator;
  std::unique_ptr<TUpDown> FButton;
  bool FUpDownEnabled = false;
};

enum class TZYXPanelStyle { psPanel = 0, psGroupBox };

class TZYXCustomPanel : public TCustomPanel {
  TBX_CLASS_NAME(TZYXCustomPanel)
public:
  explicit TZYXCustomPanel(TComponent* AOwner);
  TZYXPanelStyle PanelStyle() const { return FPanelStyle; }
  void SetPanelStyle(TZYXPanelStyle Value);
  bool DrawDisabled() const { return FDrawDisabled; }
  void SetDrawDisabled(bool Value);
  bool NeverTransparent = false;
  void AdjustClientRect(TRect& R) override;
  void Dispatch(TMessage& Message) override;

protected:
  void PaintWindow(TCanvas& Canvas) override;

private:
  TZYXPanelStyle FPanelStyle = TZYXPanelStyle::psPanel;
  bool FDrawDisabled = false;
};

class TZYXCustomButton : public TCustomBitBtn, public IZYXDialogButton {
  TBX_CLASS_NAME(TZYXCustomButton)
public:
  using TCustomBitBtn::TCustomBitBtn;
  // The help kind shows help for the button.
  void Click() override;
};

class TZYXCustomComboBox : public TCustomComboBox, public IZYXHistoryOwner {
  TBX_CLASS_NAME(TZYXCustomComboBox)
public:
  using TCustomComboBox::TCustomComboBox;
  // The input history's id; empty: none.
  std::u16string HistoryID;
  bool AutoDroppedWidth = false;
  void SaveItemToHistory() override;
  // The items in the registry under SubKey (empty: the form's and the combo box's key),
  // at most Limit values (-1: no limit); the owner-drawn styles keep none.
  void WriteRegItems(const std::u16string& SubKey, int32_t Limit);
  void ReadRegItems(const std::u16string& SubKey);
  void LoadHistoryOnce();
  void SelectMatchingItem(const std::u16string& Text);
  void AdjustDroppedWidth();
  void Dispatch(TMessage& Message) override;

protected:
  void DropDown() override;

private:
  bool FNoFirstRepaint = false;
};

// The key of a combo box's item list: SubKey, or "Common Settings\Dialogs", the form's
// class name (left out when there is none) and the combo box's name, joined by "\".
std::u16string ComboItemsKey(TControl* Combo, const std::u16string& SubKey);
// Writes "Item0" = First (when given), then the entries that differ from it, at most Limit
// values (-1: no limit), then "Count"; a failure writes "Count" = 0.
void WriteStringsToRegistry(const std::u16string* First, const TStringList& List,
                            TControl* Combo, int32_t Limit, const std::u16string& SubKey);
// Appends the non-empty "Item" values up to "Count"; clears the list on a failure. Stops at
// 1000 items or after 16 missing values in a row, whatever "Count" says.
void ReadStringsFromRegistry(TStringList& List, TControl* Combo, const std::u16string& SubKey);

enum class TZYXCheckGroupType { cgtRadioButton = 0, cgtCheckBox };

class TZYXCustomCheckGroup;
// One item of a check group: its button and its own enabled flag.
class TZYXGroupButton {
public:
  explicit TZYXGroupButton(TZYXCustomCheckGroup* Group);
  ~TZYXGroupButton();
  TZYXGroupButton(const TZYXGroupButton&) = delete;
  TZYXGroupButton& operator=(const TZYXGroupButton&) = delete;
  TButtonControl* FControl = nullptr;
  bool FEnabled = true;

private:
  TZYXCustomCheckGroup* FGroup;
};

using TButtonControlClass = std::function<TButtonControl*(TComponent* Owner)>;

class TZYXCustomCheckGroup : public TCustomGroupBox {
  TBX_CLASS_NAME(TZYXCustomCheckGroup)
  friend class TZYXGroupButton;

public:
  explicit TZYXCustomCheckGroup(TComponent* AOwner);
  ~TZYXCustomCheckGroup() override;

  TStringList& Items() { return FItems; }
  void SetItems(const TStringList& Value) { FItems.Assign(Value); }
  int32_t ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int32_t Value);
  int32_t Columns() const { return FColumns; }
  void SetColumns(int32_t Value);
  TZYXCheckGroupType CheckType() const { return FCheckType; }
  void SetCheckType(TZYXCheckGroupType Value);
  bool GetItemChecked(int32_t Index) const;
  void SetItemChecked(int32_t Index, bool Value);
  bool GetItemEnabled(int32_t Index) const;
  void SetItemEnabled(int32_t Index, bool Value);
  int32_t FocusedBtn() const;
  void SetFocusedBtn(int32_t Index);
  int32_t ButtonCount() const { return static_cast<int32_t>(FButtons.size()); }
  TButtonControl* Button(int32_t Index) const { return FButtons.at(Index)->FControl; }
  bool DoNotShowCaption = false;
  bool DoNotDisableChildren = false;
  std::function<void(TObject* Sender, int32_t Index)> OnItemChanged;
  TButtonControlClass CheckBoxClass, RadioButtonClass;

  virtual void ItemChanged(int32_t Index);
  void UpdateButtons();
  void ArrangeButtons();
  void Loaded() override;
  void Dispatch(TMessage& Message) override;

private:
  bool Reading() const { return HasState(csLoading); }
  void SetButtonCount(int32_t Count);
  void ItemsChange();
  void ButtonClick(TObject* Sender);
  std::vector<TZYXGroupButton*> FButtons;
  TStringList FItems;
  int32_t FItemIndex = -1;
  int32_t FColumns = 1;
  TZYXCheckGroupType FCheckType = TZYXCheckGroupType::cgtRadioButton;
  bool FUpdating = false;
};
