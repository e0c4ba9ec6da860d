// Forms, the application object, the screen and its monitors.
#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gui/vcl/controls.h"

enum class TPosition {
  poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
  poMainFormCenter, poOwnerFormCenter
};
enum class TDefaultMonitor { dmDesktop, dmPrimary, dmMainForm, dmActiveForm };
enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
// The icons of a form's title bar (a set of bits).
enum TBorderIcon : uint8_t { biSystemMenu = 0x1, biMinimize = 0x2, biMaximize = 0x4 };
constexpr uint8_t AllBorderIcons = biSystemMenu | biMinimize | biMaximize;
constexpr uint32_t fsModal = 0x1;

class TMainMenu;

class TCustomForm : public TWinControl {
  TBX_CLASS_NAME(TCustomForm)
public:
  explicit TCustomForm(TComponent* AOwner);
  // A form living in a foreign window.
  struct TParented {};
  TCustomForm(TParented, TWndHandle ParentWindow);
  ~TCustomForm() override;

  // The menu bar the form's window shows; none by default.
  TMainMenu* Menu() const { return FMenu; }
  void SetMenu(TMainMenu* Value);

  // Shows the form and runs it until its ModalResult is set; answers that result.
  virtual int32_t ShowModal();
  int32_t ModalResult() const { return FModalResult; }
  void SetModalResult(int32_t Value) { FModalResult = Value; }
  bool InModalRun() const { return FFormState & fsModal; }
  void Close();
  TPosition Position = TPosition::poDesigned;
  TDefaultMonitor DefaultMonitor = TDefaultMonitor::dmActiveForm;
  TFormBorderStyle BorderStyle = TFormBorderStyle::bsSizeable;
  // Which title-bar icons the window gets, as far as its border style has them: the
  // minimise and maximise boxes only the single and sizeable borders, the system menu
  // every border with a caption. Taken when the window is made.
  uint8_t BorderIcons = AllBorderIcons;
  TWindowState WindowState() const;
  void SetWindowState(TWindowState Value);
  bool KeyPreview = false;
  std::u16string HelpFile;
  std::function<bool(TCustomForm*)> OnCloseQuery;
  std::function<void(TCustomForm*, uint32_t Key, bool& Handled)> OnKeyDown;
  TWinControl* ActiveControl() const { return FActiveControl; }
  void SetActiveControl(TWinControl* Control);
  // The control that has just got the focus.
  void FocusedControlIs(TWinControl* Control);
  virtual bool CloseQuery();

  // Whether the unattended modal run presses the form's buttons by itself.
  virtual bool AutoCloseModal();
  // False keeps the form enabled while other forms run modally.
  virtual bool CanBeDisabled();

  void WndProc(TMessage& Message) override;
  void Dispatch(TMessage& Message) override;

protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void ShowWindowNow(bool Show) override;
  // The form's background comes with its erasing (by its own colour, or by whoever paints
  // it in its place); painting adds only the graphic controls.
  void PaintWindow(TCanvas&) override {}
  // Tab and Shift+Tab move the focus through the tab stops; an arrow moves it to the next
  // or previous control of the focused control's parent. True when the key was taken.
  bool NavigationKey(TMessage& Message);
  // Where the focus goes when the form shows or its window gets it: the active control
  // (a control holding tab stops hands on to its first), else the first tab stop; none
  // when no control can take it.
  TWinControl* FocusTarget();
  void FocusActiveControl();
  // A top-level form coming to show goes where its Position says: centred on its owner form
  // (poOwnerFormCenter), on the desktop (poDesktopCenter), else, for the centring positions,
  // on the work area of the screen (the active window's monitor with dmActiveForm, else the
  // primary one; the library has no main form). Placed so, it keeps its place from then on
  // (Position becomes poDesigned); designed and default positions are left alone.
  void PlaceByPosition();
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TMainMenu* FMenu = nullptr;
  int32_t FModalResult = 0;
  uint32_t FFormState = 0;
  TWindowState FWindowState = TWindowState::wsNormal;
  TWinControl* FActiveControl = nullptr;
};

class TForm : public TCustomForm {
  TBX_CLASS_NAME(TForm)
public:
  using TCustomForm::TCustomForm;
};

class TMonitor : public TObject {
  TBX_CLASS_NAME(TMonitor)
public:
  explicit TMonitor(plat::TMonitorHandle H) : FHandle(H) {}
  plat::TMonitorHandle Handle() const { return FHandle; }
  TRect BoundsRect() const;
  TRect WorkareaRect() const;
  bool Primary() const;

private:
  plat::TMonitorHandle FHandle;
};

class TScreen : public TComponent {
  TBX_CLASS_NAME(TScreen)
public:
  using TComponent::TComponent;
  ~TScreen() override;
  int32_t FormCount() const { return static_cast<int32_t>(FForms.size()); }
  TCustomForm* Forms(int32_t Index) const { return FForms.at(Index); }
  // The form of the thread's active window, or none.
  TCustomForm* ActiveForm() const;
  TWinControl* ActiveControl() const;
  // The monitor nearest to a window, a point or a rectangle; never none.
  TMonitor* MonitorFromWindow(TWndHandle Wnd);
  TMonitor* MonitorFromPoint(TPoint P);
  TMonitor* MonitorFromRect(const TRect& R);
  TRect DesktopRect() const { return plat::VirtualDesktopRect(); }
  void AddForm(TCustomForm* F) { FForms.push_back(F); }
  void RemoveForm(TCustomForm* F);

private:
  TMonitor* MonitorOf(plat::TMonitorHandle H);
  std::vector<TCustomForm*> FForms;
  std::vector<TMonitor*> FMonitors;
};

using TWindowHook = std::function<bool(TMessage& Message)>;

class TApplication : public TComponent {
  TBX_CLASS_NAME(TApplication)
public:
  using TComponent::TComponent;
  ~TApplication() override;
  // The hidden window of class "TApplication", made on demand.
  TWndHandle Handle();
  bool HandleAllocated() const { return FHandle != nullptr; }
  std::u16string Title = u"";
  std::u16string HelpFile;
  bool Terminated = false;
  TBiDiMode BiDiMode = TBiDiMode::bdLeftToRight;
  std::function<void(TObject* Sender, const std::exception& E)> OnException;

  int32_t MessageBox(const std::u16string& Text, const std::u16string& Caption, uint32_t Flags);
  void ShowException(const std::exception& E);
  // Shows the exception being handled (call it inside a catch block).
  void HandleException(TObject* Sender);
  void NormalizeTopMosts();
  void RestoreTopMosts();
  // The windows the outermost NormalizeTopMosts took out of the top-most band.
  const std::vector<TWndHandle>& NormalizedTopMosts() const { return FTopMostList; }
  // Hooks see the application window's messages first; true ends the message.
  void HookMainWindow(TWindowHook Hook, const void* Key = nullptr);
  // Removes the last hook, or the last one hooked with Key.
  void UnhookMainWindow();
  void UnhookMainWindow(const void* Key);
  // Handles one message of the queue; false when there was none.
  bool ProcessMessage();
  // Handles one message, waiting for one when the queue is empty.
  void HandleMessage();
  void ProcessMessages();
  void ModalStarted() { ++FModalLevel; }
  void ModalFinished() { --FModalLevel; }
  int32_t ModalLevel() const { return FModalLevel; }

private:
  bool PreTranslate(const plat::TQueuedMsg& Msg);
  class TAppWindow;
  TAppWindow* FWindow = nullptr;
  TWndHandle FHandle = nullptr;
  std::vector<std::pair<const void*, TWindowHook>> FHooks;
  std::vector<TWndHandle> FTopMostList;
  int32_t FTopMostLevel = 0;
  int32_t FModalLevel = 0;
};

extern TApplication* Application;
extern TScreen* Screen;

// The windows disabled for a modal run or a box, given back by EnableTaskWindows.
std::vector<TWndHandle> DisableTaskWindows(TWndHandle ActiveWindow);
void EnableTaskWindows(const std::vector<TWndHandle>& List);

// Start-up and shut-down of the form unit: the application and screen objects.
void InitForms();
void DoneForms();
