// The base of the system's dialogs: creation inside a host window, OK and Cancel found by
// their modal result, validation of every control before OK, Enter and Escape, a modal run
// on the parent's monitor with the host's windows disabled, and a remembered position.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "gui/controls/zyxstyleform.h"
#include "gui/controls/zyxwin.h"
#include "gui/vcl/stdctrls.h"

// Asks every control whether its value is valid; a refusing control answers 1 and takes
// the focus.
constexpr uint32_t ValidateMessage = 0xAF80;

// What the dialog needs of the dialog controls, which derive from these: the marker of
// the bitmap buttons it binds, the text of an edit, the history of a combo box.
class IZYXDialogButton {
public:
  virtual ~IZYXDialogButton() = default;
};
class IZYXEditText {
public:
  virtual ~IZYXEditText() = default;
  virtual std::u16string EditText() = 0;
};
class IZYXHistoryOwner {
public:
  virtual ~IZYXHistoryOwner() = default;
  virtual void SaveItemToHistory() = 0;
};

// The caption button that rolls a dialog up to its caption: a component owned by the
// dialog, which learns of its destruction through PanelComponent.
class TZYXPanelButton {
public:
  virtual ~TZYXPanelButton() = default;
  virtual TComponent* PanelComponent() = 0;
  virtual bool Rolled() const = 0;
  virtual void SetRolled(bool Value) = 0;
  virtual void StoreState(const std::u16string& KeyName) = 0;
  virtual void RestoreState(const std::u16string& KeyName) = 0;
};

class TZYXCustomDialog;
// Hooks filled by later units; the defaults find nothing, show no help and do nothing.
extern TZYXPanelButton* (*CreateHidePanelButton)(TZYXCustomDialog* Dialog);
// HelpWindow names the help window (none: nullptr or empty).
extern bool (*ShowHelpTopic)(TControl* Control, int32_t HelpContext, const char16_t* HelpWindow);
extern bool (*ShowHelpTopicInFile)(TCustomForm* Form, const std::u16string& HelpFile,
                                   int32_t HelpContext, const char16_t* HelpWindow);
// Called before every modal run of a dialog.
extern void (*BeforeModalHook)(void* Dialog);

class TZYXCustomDialog : public TZYXStyleForm {
  TBX_CLASS_NAME(TZYXCustomDialog)
public:
  explicit TZYXCustomDialog(TComponent* AOwner);
  // A dialog owned by a window of the host: a top-level window, not a child inside it.
  struct TInDll {};
  TZYXCustomDialog(TInDll, TWndHandle ParentWnd);
  ~TZYXCustomDialog() override;

  int32_t ShowModal() override;
  void Show();
  bool CreatedInDll() const { return fCreatedInDll; }
  bool IgnoreOkCancel = false;
  bool SavePosition = false;
  bool SaveRolledState = false;
  std::u16string SavePosKeyName() { return GetSavePosKeyName(); }
  bool CanBePanel() const { return FPanelBtn != nullptr; }
  void SetCanBePanel(bool Value);
  bool RolledPanel() const { return FPanelBtn && FPanelBtn->Rolled(); }
  void SetRolledPanel(bool Value);
  TButton* OkButton() const { return fOkBtn; }
  TButton* CancelButton() const { return fCancelBtn; }
  TAppWndDisabler* Disabler() const { return FDisabler.get(); }

  virtual bool ValidateData();
  // True: load the controls; False: take their values back.
  virtual void DataExchange(bool Load) {}
  virtual void DoOk();
  virtual void DoCancel();
  virtual void CloseModal(int32_t Result, bool Validate);
  virtual std::u16string GetSavePosKeyName();
  virtual void StorePosition();
  virtual void RestorePosition();
  void BindOkCancelButtons();
  void DisableOtherWindows();
  void EnableOtherWindows();
  void Dispatch(TMessage& Message) override;

protected:
  void CreateParams(TCreateParams& Params) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void BindIn(TComponent* Owner);
  bool fCreatedInDll = false;
  TButton* fOkBtn = nullptr;
  TButton* fCancelBtn = nullptr;
  TZYXPanelButton* FPanelBtn = nullptr;
  TComponent* FPanelComp = nullptr;
  std::unique_ptr<TAppWndDisabler> FDisabler;
};

class TZYXDialog : public TZYXCustomDialog {
  TBX_CLASS_NAME(TZYXDialog)
public:
  using TZYXCustomDialog::TZYXCustomDialog;
};

// The font of the system's dialogs and message boxes, one rule for all: the system's message
// font (that of its own message boxes, from the non-client metrics) for a window drawn at
// PixelsPerInch; where the system names none, Tahoma with a character height of 11 pixels at
// 96 pixels per inch, grown with PixelsPerInch.
void AssignDialogFont(TFont& Font, int32_t PixelsPerInch);

// Sends the message to the dialog controls below Control (the framework's containers
// are searched instead) until one answers non-zero.
void BroadcastToControls(TWinControl* Control, TMessage& Message);
// Help for the control or the nearest parent that has a help context.
void ShowControlHelp(TControl* Control);
// Moves a form without parent control onto the monitor of its parent window, as its
// Position and DefaultMonitor say; whether it moved.
bool PlaceFormOnParentMonitor(TCustomForm* Form);
// Shifts R into the work area of the monitor nearest to its centre; left and top win.
TRect ClampRectToWorkArea(TRect R);
