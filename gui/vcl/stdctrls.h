// Standard controls of the window framework: the push button, the bitmap button base, the
// group box and panel, and the system's edit, check box, radio button and combo box with
// the spin button.
#pragma once
#include "gui/vcl/classes.h"
#include "gui/vcl/controls.h"
#include "gui/vcl/ctrlenums.h"

// A push button drawn by the framework; a click sets its form's ModalResult.
class TButton : public TCustomControl {
  TBX_CLASS_NAME(TButton)
public:
  explicit TButton(TComponent* AOwner);
  int32_t ModalResult = mrNone;
  bool Default = false; // Enter presses it while no other push button has the focus
  bool Cancel = false;  // Escape presses it
  // Whether the button is the one Enter presses now, drawn with the default frame: the push
  // button with the focus, else the form's default button, as the system's dialogs move the
  // default frame with the focus.
  bool ActsAsDefault() const;
  void Click() override;
  // A click of the mouse, of Space on the focused button or of BM_CLICK reaches the
  // button as the system's buttons report one (WM_COMMAND to the parent); Enter and
  // Escape (dialog keys) and the caption's accelerator (a dialog character) click at once.
  void Dispatch(TMessage& Message) override;

protected:
  void PaintWindow(TCanvas& Canvas) override;
  // The dotted focus frame, when the button has the focus.
  void PaintFocus(TCanvas& Canvas);

private:
  void SendClick();
  // The focus came or went: this button and the default buttons of its form show the
  // default frame anew.
  void FocusMoved();
  bool FSpacePressed = false;
};

enum class TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry,
                         bkIgnore, bkAll };

// The base of bitmap buttons: a kind gives the caption, the modal result and the keys.
class TCustomBitBtn : public TButton {
  TBX_CLASS_NAME(TCustomBitBtn)
public:
  using TButton::TButton;
  TBitBtnKind Kind() const { return FKind; }
  void SetKind(TBitBtnKind Value);
  TBitmap& Glyph() { return FGlyph; }
  // CN_DRAWITEM (the system's owner-draw record in lParam): the framework's face.
  void Dispatch(TMessage& Message) override;

protected:
  // Painted as the system paints an owner-drawn button: through the reflected draw-item
  // message, which a replaced procedure can take over.
  void PaintWindow(TCanvas& Canvas) override;
  // The face when no replaced procedure takes the draw-item message.
  virtual void PaintFace(TCanvas& Canvas, const TRect& Rect);

private:
  TBitBtnKind FKind = TBitBtnKind::bkCustom;
  TBitmap FGlyph;
};

class TBitBtn : public TCustomBitBtn {
  TBX_CLASS_NAME(TBitBtn)
public:
  using TCustomBitBtn::TCustomBitBtn;
  // The glyph's distance from the edge; -1 centres it.
  int32_t Margin = -1;
  // The glyph holds NumGlyphs cells side by side: up, disabled, down.
  int32_t NumGlyphs = 1;
  TButtonLayout Layout = TButtonLayout::blGlyphLeft;
  // Between glyph and caption; -1 spreads the free room.
  int32_t Spacing = 4;

protected:
  // The glyph Margin pixels from the left (with -1 glyph and caption centred together) and
  // centred down, the caption beside it; without a glyph the plain button.
  void PaintFace(TCanvas& Canvas, const TRect& Rect) override;
};

class TCustomGroupBox : public TCustomControl {
  TBX_CLASS_NAME(TCustomGroupBox)
public:
  explicit TCustomGroupBox(TComponent* AOwner);
  bool Ctl3D = true;
  // False: no frame and no caption, and the client area is the whole box.
  virtual bool WithFrameAround() { return true; }
  void AdjustClientRect(TRect& R) override;

protected:
  void PaintWindow(TCanvas& Canvas) override;
};

class TGroupBox : public TCustomGroupBox {
  TBX_CLASS_NAME(TGroupBox)
public:
  using TCustomGroupBox::TCustomGroupBox;
};

// A control that is a window of one of the system's control classes; the class paints it.
class TSystemControl : public TWinControl {
  TBX_CLASS_NAME(TSystemControl)
public:
  explicit TSystemControl(TComponent* AOwner);

protected:
  void CreateParams(TCreateParams& Params) override;
};

// The system's edit: one line of text.
class TCustomEdit : public TSystemControl {
  TBX_CLASS_NAME(TCustomEdit)
public:
  explicit TCustomEdit(TComponent* AOwner);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  char16_t PasswordChar() const { return FPasswordChar; }
  void SetPasswordChar(char16_t Value);
  // The selection as character positions.
  int32_t SelStart();
  int32_t SelLength();
  void SetSel(int32_t Start, int32_t Length);
  void SetSelStart(int32_t Value) { SetSel(Value, 0); }
  void SetSelLength(int32_t Value) { SetSel(SelStart(), Value); }
  // The text with the selection replaced by By: what typing or pasting By would make.
  std::u16string TextReplacingSelection(const std::u16string& By);
  // The most characters the user may type; 0: no limit.
  int32_t MaxLength() const { return FMaxLength; }
  void SetMaxLength(int32_t Value);
  // Whether the user changed the text since the flag was last cleared.
  bool Modified();
  void SetModified(bool Value);
  // Kept for the style mirror; the window takes them when it is made.
  bool OEMConvert = false, HideSelection = true;
  enum class TEditCharCase { ecNormal, ecUpperCase, ecLowerCase } CharCase = TEditCharCase::ecNormal;
  TNotifyEvent OnChange;
  TNotifyEvent OnExit;
  void Dispatch(TMessage& Message) override;

protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  // The focus left the edit.
  virtual void DoExit();
  // A typed character before the window takes it; a Key of 0 keeps it out.
  virtual void KeyPress(char16_t& Key) {}

private:
  bool FReadOnly = false;
  char16_t FPasswordChar = 0;
  int32_t FMaxLength = 0;
  bool FModified = false;
};

// The single-line edit.
class TEdit : public TCustomEdit {
  TBX_CLASS_NAME(TEdit)
public:
  using TCustomEdit::TCustomEdit;
};

enum class TBevelCut { bvNone, bvLowered, bvRaised };
enum class TBorderStyle : uint8_t { bsNone, bsSingle };
// A panel's bevel as a 3D frame of Width around R (raised: light top-left, shadow
// bottom-right; lowered: the reverse); R shrinks by Width. No bevel leaves R as it is.
void DrawPanelBevel(TCanvas& Canvas, TRect& R, TBevelCut Cut, int32_t Width);

// A container with a bevelled edge and a centred caption.
class TCustomPanel : public TCustomControl {
  TBX_CLASS_NAME(TCustomPanel)
public:
  explicit TCustomPanel(TComponent* AOwner);
  TBevelCut BevelOuter = TBevelCut::bvRaised;
  int32_t BevelWidth = 1;
  bool Ctl3D = true;
  void AdjustClientRect(TRect& R) override;
  // The inner bevel, inside the window's BorderWidth within the outer one.
  TBevelCut BevelInner = TBevelCut::bvNone;
  // Single: a window border around the panel.
  TBorderStyle BorderStyle = TBorderStyle::bsNone;
  TAlignment Alignment = TAlignment::taCenter;

protected:
  void PaintWindow(TCanvas& Canvas) override;
  void CreateParams(TCreateParams& Params) override;
};

// The system's check box and radio button: a click changes the state and runs Click.
class TButtonControl : public TSystemControl {
  TBX_CLASS_NAME(TButtonControl)
public:
  explicit TButtonControl(TComponent* AOwner);
  bool Checked() const { return FChecked; }
  virtual void SetChecked(bool Value) = 0;
  void Dispatch(TMessage& Message) override;
  // While the state is being shown in code: a click the window reports then is none of
  // the user's and is ignored.
  bool ClicksDisabled() const { return FClicksDisabled; }

protected:
  void CreateWnd() override;
  // Shows the state without running Click.
  void ShowState(bool Value);
  bool FClicksDisabled = false;
  // What a click of the user does.
  virtual void Clicked() = 0;
  bool FChecked = false;

private:
  // Clicked (by the user's click or the caption's accelerator), then RepaintIfFocused.
  void ClickedByUser();
  // A focused button is painted whole after its state changed.
  void RepaintIfFocused();
};

class TCheckBox : public TButtonControl {
  TBX_CLASS_NAME(TCheckBox)
public:
  using TButtonControl::TButtonControl;
  void SetChecked(bool Value) override;

protected:
  void CreateParams(TCreateParams& Params) override;
  void Clicked() override { SetChecked(!FChecked); }
};

// Checking one turns the other radio buttons of its parent off; the checked one is the
// group's tab stop, and while none is checked the first that can take the focus is.
class TRadioButton : public TButtonControl {
  TBX_CLASS_NAME(TRadioButton)
public:
  explicit TRadioButton(TComponent* AOwner);
  void SetChecked(bool Value) override;
  bool IsTabStop() const override;
  // Whether Other belongs to this button's group: the radio buttons of one parent.
  virtual bool SameGroup(const TRadioButton& Other) const { return Other.Parent() == Parent(); }

protected:
  void CreateParams(TCreateParams& Params) override;
  void Clicked() override { SetChecked(true); }
};

enum class TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

// The system's combo box over a list of texts.
class TCustomComboBox : public TSystemControl {
  TBX_CLASS_NAME(TCustomComboBox)
public:
  explicit TCustomComboBox(TComponent* AOwner);
  TComboBoxStyle Style() const { return FStyle; }
  void SetStyle(TComboBoxStyle Value);
  TStringList& Items() { return FItems; }
  int32_t ItemIndex();
  void SetItemIndex(int32_t Value);
  bool DroppedDown();
  int32_t DropDownCount = 8;
  // Adds a text in order, or at its sorted place when Sorted; answers its index.
  int32_t AddItem(const std::u16string& S);
  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  // The most characters of the edit field; 0: no limit.
  int32_t MaxLength() const { return FMaxLength; }
  void SetMaxLength(int32_t Value);
  // The selection of the edit field.
  int32_t SelStart();
  int32_t SelLength();
  void SetEditSel(int32_t Start, int32_t Length);
  // Kept for the style mirror.
  TCustomEdit::TEditCharCase CharCase = TCustomEdit::TEditCharCase::ecNormal;
  TNotifyEvent OnDropDown;
  void Dispatch(TMessage& Message) override;

protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  virtual void DropDown();

private:
  void FillWindow();
  bool FSorted = false;
  int32_t FMaxLength = 0;
  TComboBoxStyle FStyle = TComboBoxStyle::csDropDown;
  TStringList FItems;
  int32_t FItemIndex = -1;
};

class TComboBox : public TCustomComboBox {
  TBX_CLASS_NAME(TComboBox)
public:
  using TCustomComboBox::TCustomComboBox;
};

// Two arrow buttons above each other; a press runs OnUpClick or OnDownClick and puts the
// focus on FocusControl.
class TUpDown : public TCustomControl {
  TBX_CLASS_NAME(TUpDown)
public:
  explicit TUpDown(TComponent* AOwner);
  TWinControl* FocusControl = nullptr;
  TNotifyEvent OnUpClick, OnDownClick;
  // While one half is held down.
  bool Pressed() const { return FPressed != 0; }
  void Dispatch(TMessage& Message) override;

protected:
  void PaintWindow(TCanvas& Canvas) override;

private:
  int32_t FPressed = 0; // 1 up, 2 down
};
