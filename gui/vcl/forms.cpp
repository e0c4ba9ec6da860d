/*
 * Implements forms, the list of forms and monitors, and the application object with its hidden
 * window and message pump. Queued keys are offered first to the control holding the target window;
 * what reaches a form goes through WndProc and then Dispatch. A modal run disables the thread's
 * other windows, pumps messages until a result is set, and undoes its changes in a destructor, so
 * an exception restores them too; message boxes follow the same pattern. InitForms has to come
 * before the first form, since a form enters the screen's list only when it is constructed.
 */
#include "gui/vcl/forms.h"

#include <algorithm>

#include "gui/vcl/menus.h"
#include "gui/vcl/stdctrls.h"
#include "gui/vcl/vclprops.h"
#include "platform/excdisplay.h"
#include "platform/msgbox.h"

// Both are null before InitForms and again after DoneForms, which is why much of the code below
// tests them before use.
TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {
constexpr uint32_t MB_RTLREADING = 0x00100000;
} // namespace

// ---- TCustomForm ----

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
  FVisible = false;
  FColor = clBtnFace;
  FParentColor = false;
  FWidth = 320;
  FHeight = 240;
  if (Screen) Screen->AddForm(this);
}

// Only stores the foreign window; CreateParams turns it into a child style when the form has no
// framework parent.
TCustomForm::TCustomForm(TParented, TWndHandle ParentWindow) : TCustomForm(nullptr) {
  FParentWindow = ParentWindow;
}

TCustomForm::~TCustomForm() {
  // Done here and not left to a base destructor: while the components go, their removal notices
  // still reach this class's Notification, which clears FActiveControl and FMenu.
  DestroyComponents();
  if (Screen) Screen->RemoveForm(this);
}

// Keeps the two stored pointers from outliving their objects. SetMenu, SetActiveControl and
// FocusedControlIs ask for these notices through FreeNotification.
void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == TOperation::opRemove && AComponent == FActiveControl) FActiveControl = nullptr;
  if (Operation == TOperation::opRemove && AComponent == FMenu) FMenu = nullptr;
  TWinControl::Notification(AComponent, Operation);
}

// The old menu is detached before the new one is stored, so that two menus do not claim the same
// window. A menu set before the window exists is attached later, by CreateWnd.
void TCustomForm::SetMenu(TMainMenu* Value) {
  if (FMenu == Value) return;
  if (FMenu) {
    FMenu->SetWindowHandle(nullptr);
    FMenu->RemoveFreeNotification(this);
  }
  FMenu = Value;
  if (!FMenu) return;
  FMenu->FreeNotification(this);
  if (HandleAllocated()) FMenu->SetWindowHandle(Handle());
}

void TCustomForm::CreateWnd() {
  TWinControl::CreateWnd();
  if (FMenu) FMenu->SetWindowHandle(Handle());
}

void TCustomForm::DestroyWnd() {
  // The menu outlives the window, which would take its Windows menu along.
  if (FMenu) FMenu->SetWindowHandle(nullptr);
  TWinControl::DestroyWnd();
}

// Starts from the control's parameters, strips what makes it a child window, then adds the frame
// that BorderStyle and BorderIcons ask for.
void TCustomForm::CreateParams(TCreateParams& P) {
  TWinControl::CreateParams(P);
  P.WinClassName = ClassName();
  P.Style &= ~(plat::ws::Child | plat::ws::Visible | plat::ws::ClipSiblings);
  P.ExStyle = 0;
  if (!FParent && FParentWindow) {
    // A form inside a foreign window is its child.
    P.Style |= plat::ws::Child | plat::ws::ClipSiblings;
  } else {
    // For a top-level window this is the owner, not a parent: the form stays in front of the
    // application window and is destroyed with it. Handle() makes that window if need be.
    P.WndParent = Application ? Application->Handle() : nullptr;
  }
  namespace ws = plat::ws;
  // A top-level window's group and tab-stop bits are its minimise and maximise boxes.
  if (!(P.Style & ws::Child)) P.Style &= ~(ws::Group | ws::TabStop);
  const uint32_t sysMenu = (BorderIcons & biSystemMenu) ? ws::SysMenu : 0;
  // Used by bsSingle and bsSizeable only. The dialog and tool window styles take sysMenu alone, so
  // biMinimize and biMaximize have no effect on them.
  const uint32_t boxes = sysMenu | ((BorderIcons & biMinimize) ? ws::MinimizeBox : 0) |
                         ((BorderIcons & biMaximize) ? ws::MaximizeBox : 0);
  switch (BorderStyle) {
  case TFormBorderStyle::bsNone: P.Style |= ws::Popup; break;
  case TFormBorderStyle::bsSingle: P.Style |= ws::Caption | boxes; break;
  case TFormBorderStyle::bsSizeable: P.Style |= ws::Caption | ws::ThickFrame | boxes; break;
  case TFormBorderStyle::bsDialog:
    P.Style |= ws::Caption | sysMenu | ws::DlgFrame;
    P.ExStyle |= ws::ExDlgModalFrame | ws::ExWindowEdge;
    break;
  case TFormBorderStyle::bsToolWindow: P.Style |= ws::Caption | sysMenu; P.ExStyle |= ws::ExToolWindow; break;
  case TFormBorderStyle::bsSizeToolWin:
    P.Style |= ws::Caption | sysMenu | ws::ThickFrame;
    P.ExStyle |= ws::ExToolWindow;
    break;
  }
}

// Applies the state stored while the form was hidden, then moves the focus, which has to wait
// until there is a shown window to hold it.
void TCustomForm::ShowWindowNow(bool Show) {
  if (!Show) {
    plat::ShowWindowCmd(FHandle, plat::TShowCmd::Hide);
    return;
  }
  plat::ShowWindowCmd(FHandle, FWindowState == TWindowState::wsMaximized   ? plat::TShowCmd::Maximized
                               : FWindowState == TWindowState::wsMinimized ? plat::TShowCmd::Minimized
                                                                           : plat::TShowCmd::Normal);
  FocusActiveControl();
}

// Prefers the active control, unless it cannot take the focus or now sits on another form; then
// the search starts at the form's first tab stop. Null when nothing on the form can take it.
TWinControl* TCustomForm::FocusTarget() {
  TWinControl* c = FActiveControl;
  if (c && (!c->CanFocus() || GetParentForm(c) != this)) c = nullptr;
  // A control that holds tab stops of its own (a group of choices) hands the focus on.
  if (c)
    if (TWinControl* inner = c->FindNextControl(nullptr, true, true, false)) c = inner;
  return c ? c : FindNextControl(nullptr, true, true, false);
}

void TCustomForm::FocusActiveControl() {
  if (!FHandle || !FShowing) return;
  // A control whose window is not made yet is left alone: asking for the focus would make
  // its window before its turn.
  if (TWinControl* c = FocusTarget(); c && c->HandleAllocated()) c->SetFocus();
}

namespace {
// A 320 by 240 form in an area of 1920 by 1040 at the origin gets left 800 and top 400. A form
// larger than the area sticks out on both sides: width 400 in 300 gives left -50.
TRect CentredIn(const TRect& Area, int32_t W, int32_t H) {
  const int32_t left = Area.Left + (Area.Width() - W) / 2, top = Area.Top + (Area.Height() - H) / 2;
  return TRect{left, top, left + W, top + H};
}
} // namespace

// Centres the form over the desktop, its owner form or a monitor's work area, as Position asks. An
// owner that is not a form, has no window or is hidden does not count, and the monitor is used
// instead.
void TCustomForm::PlaceByPosition() {
  if (!FHandle || FParent || (plat::WindowStyle(FHandle) & plat::ws::Child)) return;
  if (Position != TPosition::poScreenCenter && Position != TPosition::poDesktopCenter &&
      Position != TPosition::poMainFormCenter && Position != TPosition::poOwnerFormCenter)
    return;
  TRect area{};
  if (Position == TPosition::poDesktopCenter) {
    area = plat::VirtualDesktopRect();
  } else if (auto* owner = dynamic_cast<TCustomForm*>(Owner());
             owner && Position == TPosition::poOwnerFormCenter && owner->HandleAllocated() &&
             owner->Visible()) {
    area = owner->BoundsRect();
  } else {
    // The screen: the primary monitor is the one at the desktop's origin.
    TWndHandle active = DefaultMonitor == TDefaultMonitor::dmActiveForm ? plat::ThreadActiveWindow()
                                                                        : nullptr;
    // On its first showing the form may itself be the active window, which says nothing about
    // where the user was working; the primary monitor is used then.
    if (active == FHandle) active = nullptr;
    plat::TMonitorHandle mon =
        active ? plat::MonitorNearestWindow(active) : plat::MonitorNearestPoint(TPoint{0, 0});
    TRect bounds;
    bool primary = false;
    if (!plat::MonitorRects(mon, bounds, area, primary)) return;
  }
  if (area.Width() <= 0 || area.Height() <= 0) return;
  SetBoundsRect(CentredIn(area, Width(), Height()));
  // Centring happens once. Later showings return at the test above and leave the form where the
  // user moved it.
  Position = TPosition::poDesigned;
}

// While the form is shown the window itself is asked, since the user can minimise or maximise it
// without FWindowState being updated. A hidden form reports the stored wish.
TWindowState TCustomForm::WindowState() const {
  if (FHandle && FShowing) {
    if (plat::WindowIsMinimized(FHandle)) return TWindowState::wsMinimized;
    if (plat::WindowIsMaximized(FHandle)) return TWindowState::wsMaximized;
    return TWindowState::wsNormal;
  }
  return FWindowState;
}

void TCustomForm::SetWindowState(TWindowState Value) {
  FWindowState = Value;
  if (FHandle && FShowing)
    plat::ShowWindowCmd(FHandle, Value == TWindowState::wsMaximized   ? plat::TShowCmd::Maximized
                                 : Value == TWindowState::wsMinimized ? plat::TShowCmd::Minimized
                                                                      : plat::TShowCmd::Normal);
}

// Before the form is shown this only records the control; FocusActiveControl gives it the focus
// later.
void TCustomForm::SetActiveControl(TWinControl* Control) {
  FActiveControl = Control;
  if (Control) Control->FreeNotification(this);
  if (Control && FShowing && Control->CanFocus()) Control->SetFocus();
}

// Records where the focus went without calling SetFocus, as the focus has already moved.
void TCustomForm::FocusedControlIs(TWinControl* Control) {
  if (FActiveControl == Control) return;
  FActiveControl = Control;
  if (Control) Control->FreeNotification(this);
}

// Returns true when the key is used up. Tab moves through the form's tab stops, backwards with
// Shift; with Ctrl it is left to others. Arrows move within the focused control's parent.
bool TCustomForm::NavigationKey(TMessage& M) {
  using namespace plat;
  // Keys with Alt are the system's.
  if (static_cast<uint32_t>(M.LParam) & KeyDataAlt) return false;
  const auto key = static_cast<uint32_t>(M.WParam);
  // The control holding the focus: after a click into a system window inside a control
  // (a combo box's edit) that control, which the form was not told of.
  TWinControl* focused = TWinControl::ControlHolding(FocusWindow());
  if (focused && GetParentForm(focused) != this) focused = nullptr;
  if (!focused) focused = FActiveControl;
  if (key == vk::Tab) {
    if (KeyIsDown(vk::Control)) return false;
    SelectNext(focused, !KeyIsDown(vk::Shift), true);
    return true;
  }
  // Relies on the codes for Left, Up, Right and Down following one another in that order.
  if (key < vk::Left || key > vk::Down) return false;
  if (!focused || !focused->Parent()) return false;
  // Within the focused control's own group, as the system's dialogs step through the
  // buttons of a group; a radio button reached so is checked.
  TWinControl* next = focused->Parent()->FindNextControl(
      focused, key == vk::Right || key == vk::Down, false, true);
  if (next && next != focused) {
    next->SetFocus();
    if (auto* radio = dynamic_cast<TRadioButton*>(next); radio && !radio->Checked())
      radio->SetChecked(true);
  }
  // The arrow is used up even when the group has no other control to go to.
  return true;
}

bool TCustomForm::CloseQuery() { return !OnCloseQuery || OnCloseQuery(this); }

// In a modal run this sets only the result. The loop in ShowModal then asks CloseQuery itself and
// drops the result if refused, so asking here too would put the question twice. Hiding is left to
// ShowModal's cleanup.
void TCustomForm::Close() {
  if (InModalRun())
    FModalResult = mrCancel;
  else if (CloseQuery())
    Hide();
}

bool TCustomForm::AutoCloseModal() { return AutoCloseModalForms; }
bool TCustomForm::CanBeDisabled() { return true; }

// The hook comes first and can take over any message by returning true.
void TCustomForm::WndProc(TMessage& M) {
  if (FormWndProcHook && FormWndProcHook(this, M)) return;
  // Placed before the form's own handling of its showing, which may put it back where it
  // was last (a dialog remembering its position).
  if (M.Msg == CM_SHOWINGCHANGED && FShowing) PlaceByPosition();
  // The first test matters while the message number is still zero: without it the ordinary message
  // 0 would be taken for this question.
  if (ZYX_ALWAYSENABLED && M.Msg == ZYX_ALWAYSENABLED) {
    // A form that raises while answering may be disabled; its error is not shown, since
    // showing it would ask the windows again.
    try {
      M.Result = CanBeDisabled() ? 0 : 1;
    } catch (...) {
      M.Result = 0;
    }
    return;
  }
  TWinControl::WndProc(M);
}

void TCustomForm::Dispatch(TMessage& M) {
  switch (M.Msg) {
  // Not passed on, because the system's default handling would destroy the window even after
  // CloseQuery refused.
  case plat::wm::Close:
    Close();
    return;
  case CM_DIALOGKEY:
    if (NavigationKey(M)) {
      M.Result = 1;
      return;
    }
    TWinControl::Dispatch(M);
    return;
  case plat::wm::SetFocus:
    // The form's window passes the focus on to its active control, as a dialog does.
    TWinControl::Dispatch(M);
    FocusActiveControl();
    return;
  case plat::wm::GetMinMaxInfo:
    // Runs first, so the limits are applied to the sizes the default handling leaves in the
    // structure.
    TWinControl::Dispatch(M);
    // The limits hold while the user drags the frame too.
    if (auto* info = reinterpret_cast<plat::TMinMaxInfo*>(M.LParam))
      ConstrainTrackSizes(Constraints(), info->MinTrackSize, info->MaxTrackSize);
    return;
  default:
    TWinControl::Dispatch(M);
  }
}

namespace {

// The top-level window of class "TApplication" of the process owning Wnd, when that is
// another process.
TWndHandle ForeignApplicationWindow(TWndHandle Wnd) {
  uint32_t pid = plat::WindowProcessId(Wnd);
  if (!pid || pid == plat::CurrentProcessId()) return nullptr;
  for (TWndHandle w : plat::ProcessTopWindows(pid))
    if (plat::WindowClassName(w) == u"TApplication") return w;
  return nullptr;
}

// Picks the window to activate once the modal form closes: the one active now or, if that is none
// or the form itself, the application window. A form inside another process's window uses that
// process's application window. A disabled window gives null, so this must run before
// DisableTaskWindows.
TWndHandle GetWindowToReactivate(TCustomForm* Form) {
  // Called for its effect: the application window exists from here on.
  if (Application) Application->Handle();
  TWndHandle active = plat::ThreadActiveWindow();
  TWndHandle result = active;
  if (!active || active == Form->Handle()) {
    result = Application ? Application->Handle() : nullptr;
    if (Form->ParentWindow() && plat::IsWindowHandle(Form->ParentWindow()) &&
        plat::WindowProcessId(Form->ParentWindow()) != plat::CurrentProcessId())
      result = ForeignApplicationWindow(Form->ParentWindow());
  }
  return result && plat::WindowIsEnabled(result) ? result : nullptr;
}

// Looks at the form's direct children only; a default button inside a panel is not found.
TButton* FirstDefaultButton(TCustomForm* Form) {
  for (int32_t i = 0; i < Form->ControlCount(); ++i)
    if (auto* b = dynamic_cast<TButton*>(Form->Controls(i)); b && b->Default) return b;
  return nullptr;
}

} // namespace

// Returns just the windows this call disabled, so nested runs undo only their own work. If form A
// has disabled the main window, a form B opened from it finds only A enabled and lists only A;
// closing B leaves the main window disabled until A ends.
std::vector<TWndHandle> DisableTaskWindows(TWndHandle ActiveWindow) {
  std::vector<TWndHandle> list;
  for (TWndHandle w : plat::ThreadTopWindows(plat::CurrentThreadId())) {
    if (w == ActiveWindow || !plat::WindowIsVisible(w) || !plat::WindowIsEnabled(w)) continue;
    if (!CanDisableWindow(w)) continue;
    list.push_back(w);
  }
  // Disabling waits until every window has been asked, so the answers are given while nothing has
  // changed yet.
  for (TWndHandle w : list) plat::SetWindowEnabled(w, false);
  return list;
}

// Windows may have been destroyed during the modal run, so each handle is tested first.
void EnableTaskWindows(const std::vector<TWndHandle>& List) {
  for (TWndHandle w : List)
    if (plat::IsWindowHandle(w)) plat::SetWindowEnabled(w, true);
}

// Shows the form and does not return until FModalResult is non-zero, or an exception ends the run.
int32_t TCustomForm::ShowModal() {
  if (Visible() || !Enabled() || InModalRun())
    throw EInvalidOperation(u"Cannot make a visible window modal");
  if (Application) Application->ModalStarted();
  FFormState |= fsModal;
  const bool autoClose = AutoCloseModal();
  int32_t step = 1;
  TWndHandle reactivate = nullptr;
  std::vector<TWndHandle> disabled;
  bool haveList = false;
  // Holds references, so it sees values assigned after its construction and can cover the steps
  // that follow. Its order counts: the other windows are enabled before one is activated, as a
  // disabled window cannot take input. An exception from Hide is swallowed because one leaving a
  // destructor would end the program.
  struct TCleanup {
    TCustomForm* F;
    std::vector<TWndHandle>& Disabled;
    bool& HaveList;
    TWndHandle& Reactivate;
    ~TCleanup() {
      try {
        F->Hide();
      } catch (...) {
      }
      if (HaveList) EnableTaskWindows(Disabled);
      if (Reactivate && plat::IsWindowHandle(Reactivate)) plat::ActivateWindow(Reactivate);
      F->FFormState &= ~fsModal;
      if (Application) Application->ModalFinished();
    }
  } cleanup{this, disabled, haveList, reactivate};
  reactivate = GetWindowToReactivate(this);
  // Handle() makes the form's window here, before it is shown, and keeps it out of the list.
  disabled = DisableTaskWindows(Handle());
  haveList = true;
  Show();
  plat::ActivateWindow(Handle());
  Perform(CM_ACTIVATE);
  // Set after Show, so a result from an earlier run does not count. Where dialogs cannot be shown
  // it is mrOk at once, but the loop still takes one turn, in which CloseQuery may refuse and put
  // it back to 0.
  FModalResult = CanShowDialogs() ? 0 : mrOk;
  do {
    // An automatic run presses buttons and reads no messages here: first the default button, next
    // turn one with mrOk, and if the result is still 0 on the third turn it throws.
    if (autoClose && FModalResult == 0) {
      int32_t s = step++;
      if (s == 1) {
        if (TButton* b = FirstDefaultButton(this)) PressControl(this, b);
      } else if (s == 2) {
        PressButtonWithModalResult(this, mrOk);
      } else {
        throw ECannotCloseForm(ClassName(), Caption());
      }
    } else {
      if (Application) {
        // Waits only when the queue was empty and no result is set; with a result set, waiting
        // would hold the form open until some later message came.
        if (!Application->ProcessMessage() && FModalResult == 0) Application->HandleMessage();
        // Termination cancels the form without asking CloseQuery.
        if (Application->Terminated)
          FModalResult = mrCancel;
        else if (FModalResult != 0 && !CloseQuery())
          FModalResult = 0;
      }
    }
  } while (FModalResult == 0);
  Perform(CM_DEACTIVATE);
  return FModalResult;
}

// ---- TMonitor and TScreen ----

TRect TMonitor::BoundsRect() const {
  TRect b, w;
  bool p;
  plat::MonitorRects(FHandle, b, w, p);
  return b;
}

TRect TMonitor::WorkareaRect() const {
  TRect b, w;
  bool p;
  plat::MonitorRects(FHandle, b, w, p);
  return w;
}

bool TMonitor::Primary() const {
  TRect b, w;
  bool p = false;
  plat::MonitorRects(FHandle, b, w, p);
  return p;
}

TScreen::~TScreen() {
  for (TMonitor* m : FMonitors) delete m;
}

void TScreen::RemoveForm(TCustomForm* F) {
  FForms.erase(std::remove(FForms.begin(), FForms.end(), F), FForms.end());
}

// Forms without a window are skipped before Handle() is called, so that searching does not create
// windows.
TCustomForm* TScreen::ActiveForm() const {
  TWndHandle active = plat::ThreadActiveWindow();
  for (TCustomForm* f : FForms)
    if (f->HandleAllocated() && f->Handle() == active) return f;
  return nullptr;
}

TWinControl* TScreen::ActiveControl() const {
  TCustomForm* f = ActiveForm();
  return f ? f->ActiveControl() : nullptr;
}

// Makes one TMonitor per handle and hands out the same object each time. The screen owns them and
// frees them in its destructor, so callers must not delete them.
TMonitor* TScreen::MonitorOf(plat::TMonitorHandle H) {
  if (!H) return nullptr;
  for (TMonitor* m : FMonitors)
    if (m->Handle() == H) return m;
  FMonitors.push_back(new TMonitor(H));
  return FMonitors.back();
}

TMonitor* TScreen::MonitorFromWindow(TWndHandle Wnd) { return MonitorOf(plat::MonitorNearestWindow(Wnd)); }
TMonitor* TScreen::MonitorFromPoint(TPoint P) { return MonitorOf(plat::MonitorNearestPoint(P)); }
TMonitor* TScreen::MonitorFromRect(const TRect& R) { return MonitorOf(plat::MonitorNearestRect(R)); }

// ---- TApplication ----

class TApplication::TAppWindow final : public plat::TWindowTarget {
public:
  explicit TAppWindow(TApplication* App) : FApp(App) {}
  intptr_t WindowMessage(TWndHandle Wnd, uint32_t Msg, uintptr_t WParam, intptr_t LParam) override {
    TMessage m{Msg, WParam, LParam, 0};
    try {
      // Runs over a copy, because a hook may add or remove hooks while it is called. Hooks run
      // oldest first, and the first to return true supplies the result and ends the handling.
      for (auto& hook : std::vector(FApp->FHooks))
        if (hook.second(m)) return m.Result;
    } catch (...) {
      FApp->HandleException(FApp);
      return 0;
    }
    // This is the last message a window gets. Forgetting the handle lets Handle() make a new
    // window and keeps the destructor from destroying this one again.
    if (Msg == plat::wm::NcDestroy) FApp->FHandle = nullptr;
    return plat::DefaultWindowMsg(Wnd, Msg, WParam, LParam);
  }

private:
  TApplication* FApp;
};

TApplication::~TApplication() {
  // The window goes before its target, since destroying it still sends messages to FWindow.
  if (FHandle) plat::DestroyTargetWindow(FHandle);
  delete FWindow;
}

// Makes the window on first use, and again if it was destroyed; the target object is kept and
// reused. Its size is zero because it serves as owner and message receiver, not for display.
TWndHandle TApplication::Handle() {
  if (!FHandle) {
    if (!FWindow) FWindow = new TAppWindow(this);
    plat::TWindowCreateParams p;
    p.WinClassName = u"TApplication";
    p.Caption = Title;
    p.Style = plat::ws::Popup | plat::ws::Caption | plat::ws::ClipSiblings | plat::ws::SysMenu |
              plat::ws::MinimizeBox;
    p.Width = 0;
    p.Height = 0;
    FHandle = plat::CreateTargetWindow(p, FWindow);
  }
  return FHandle;
}

void TApplication::HookMainWindow(TWindowHook Hook, const void* Key) {
  FHooks.emplace_back(Key, std::move(Hook));
}
// Takes off the hook added last, whatever its key.
void TApplication::UnhookMainWindow() {
  if (!FHooks.empty()) FHooks.pop_back();
}
void TApplication::UnhookMainWindow(const void* Key) {
  for (auto it = FHooks.rbegin(); it != FHooks.rend(); ++it)
    if (it->first == Key) {
      // Removes the newest hook with this key: of keys A, B, A the third goes. A reverse
      // iterator's base() is one past its element, so the step with next is needed to erase the
      // element itself.
      FHooks.erase(std::next(it).base());
      return;
    }
}

int32_t TApplication::MessageBox(const std::u16string& Text, const std::u16string& Caption,
                                 uint32_t Flags) {
  if (BiDiMode == TBiDiMode::bdRightToLeft) Flags |= MB_RTLREADING;
  TCustomForm* active = Screen ? Screen->ActiveForm() : nullptr;
  TWndHandle owner = active ? active->Handle() : Handle();
  // The application window goes to the owner's monitor for the time of the box.
  TWndHandle app = Handle();
  TRect appRect{};
  bool movedApp = false;
  if (owner != app && plat::WindowRect(app, appRect) &&
      plat::MonitorNearestWindow(owner) != plat::MonitorNearestWindow(app)) {
    TRect mon, work;
    bool primary;
    if (plat::MonitorRects(plat::MonitorNearestWindow(owner), mon, work, primary))
      movedApp = plat::MoveWindowTopLeft(app, work.Left, work.Top);
  }
  std::vector<TWndHandle> list = DisableTaskWindows(owner);
  // Runs when MessageBoxHook throws as well. The application window goes back only if the move
  // succeeded, to the corner read before it.
  struct TRestore {
    std::vector<TWndHandle>& L;
    TWndHandle App;
    bool Moved;
    TRect R;
    ~TRestore() {
      EnableTaskWindows(L);
      if (Moved) plat::MoveWindowTopLeft(App, R.Left, R.Top);
    }
  } restore{list, app, movedApp, appRect};
  return MessageBoxHook(owner, Text.c_str(), Caption.c_str(), Flags);
}

namespace {
// The innermost exception of a nested chain, and the last non-empty message on the way.
const std::exception* InnermostOf(const std::exception& E, std::u16string& Msg,
                                  std::exception_ptr& Keep) {
  // Follows the chain by rethrowing each nested exception. One that is not a std::exception ends
  // the walk at the exception around it. For a chain with the messages "Load failed" and then an
  // empty one, the result is the second exception with the text "Load failed".
  const std::exception* cur = &E;
  Msg = ExceptionMessage(E);
  for (;;) {
    auto* nested = dynamic_cast<const std::nested_exception*>(cur);
    if (!nested || !nested->nested_ptr()) return cur;
    Keep = nested->nested_ptr();
    try {
      std::rethrow_exception(Keep);
    } catch (const std::exception& inner) {
      cur = &inner;
    } catch (...) {
      return cur;
    }
    if (std::u16string m = ExceptionMessage(*cur); !m.empty()) Msg = m;
  }
}

// Compares addresses, not types or texts: the answer is yes only for the very object the current
// handler caught.
bool IsExceptionBeingHandled(const std::exception* E) {
  std::exception_ptr cur = std::current_exception();
  if (!cur) return false;
  try {
    std::rethrow_exception(cur);
  } catch (const std::exception& handled) {
    return &handled == E;
  } catch (...) {
  }
  return false;
}
} // namespace

// An innermost exception that is the one being handled goes to DisplayException. Any other, such
// as one nested deeper, passes the filter and is shown in a message box.
void TApplication::ShowException(const std::exception& E) {
  std::u16string msg;
  std::exception_ptr keep;
  const std::exception* last = InnermostOf(E, msg, keep);
  if (IsExceptionBeingHandled(last)) {
    DisplayException(last, nullptr);
    return;
  }
  if (ExceptionShowFilter && !ExceptionShowFilter(last, nullptr)) return;
  // Ends the text with a full stop if its last character sorts after one, as letters and digits
  // do: "Disk full" gets one, "Stop!" does not.
  if (!msg.empty() && msg.back() > u'.') msg += u'.';
  try {
    MessageBox(msg, Title, plat::mb::IconError);
  } catch (...) {
    if (ExceptionShownProc) ExceptionShownProc();
    throw;
  }
  if (ExceptionShownProc) ExceptionShownProc();
}

// Has to be called from inside a catch block, since it fetches the exception from there; elsewhere
// it releases the mouse capture and returns.
void TApplication::HandleException(TObject* Sender) {
  plat::ReleaseMouseCapture();
  std::exception_ptr cur = std::current_exception();
  if (!cur) return;
  try {
    std::rethrow_exception(cur);
  } catch (const EAbort&) {
  } catch (const Exception& e) {
    if (OnException)
      OnException(Sender, e);
    else
      ShowException(e);
  } catch (const std::exception& e) {
    DisplayException(&e, nullptr);
  } catch (...) {
  }
}

// Calls nest: only the outermost one gathers the windows and takes their topmost state away. Each
// needs its own RestoreTopMosts.
void TApplication::NormalizeTopMosts() {
  if (FTopMostLevel++ > 0) return;
  FTopMostList.clear();
  TWndHandle app = Handle();
  for (TWndHandle w : plat::ThreadTopWindows(plat::CurrentThreadId())) {
    if (w == app || !plat::WindowIsVisible(w)) continue;
    if (!(plat::WindowExStyle(w) & plat::ws::ExTopMost)) continue;
    if (!CanDisableWindow(w)) continue; // it keeps its place
    FTopMostList.push_back(w);
  }
  // Goes from the end of the list, as RestoreTopMosts does, so the window listed first is changed
  // last.
  for (auto it = FTopMostList.rbegin(); it != FTopMostList.rend(); ++it) plat::SetTopMost(*it, false);
}

void TApplication::RestoreTopMosts() {
  // After two calls of NormalizeTopMosts the first restore only lowers the level to 1, and the
  // second does the work. A restore without a matching call does nothing.
  if (FTopMostLevel == 0 || --FTopMostLevel > 0) return;
  for (auto it = FTopMostList.rbegin(); it != FTopMostList.rend(); ++it)
    if (plat::IsWindowHandle(*it)) plat::SetTopMost(*it, true);
  FTopMostList.clear();
}

// Offers a key message to the control before normal handling; a non-zero answer means the control
// used it. Other messages are declined at once.
bool TApplication::PreTranslate(const plat::TQueuedMsg& Msg) {
  using namespace plat;
  uint32_t reflected = 0;
  switch (Msg.Msg) {
  case wm::KeyDown:
  case wm::SysKeyDown: reflected = CN_KEYDOWN; break;
  case wm::Char: reflected = CN_CHAR; break;
  case wm::SysChar: reflected = CN_SYSCHAR; break;
  default: return false;
  }
  // The key goes to the framework's control that holds the window: a system window inside
  // a control (the edit of a combo box) counts as that control.
  TWinControl* c = TWinControl::ControlHolding(Msg.Wnd);
  if (!c) return false;
  return c->Perform(reflected, Msg.WParam, Msg.LParam) != 0;
}

// Returns whether a message was there, not whether anyone used it. A quit message sets Terminated,
// which the loop in ShowModal checks after each turn.
bool TApplication::ProcessMessage() {
  bool quit = false;
  bool had = plat::ProcessOneMessage([this](const plat::TQueuedMsg& m) { return PreTranslate(m); },
                                     quit);
  if (quit) Terminated = true;
  return had;
}

void TApplication::HandleMessage() {
  // Returns after the wait without handling the message that ended it; the next call picks that
  // up.
  if (!ProcessMessage()) plat::WaitForMessage();
}

void TApplication::ProcessMessages() {
  // Empties the queue without waiting, including messages that arrive meanwhile.
  while (ProcessMessage()) {
  }
}

// May be called again: objects that already exist are kept.
void InitForms() {
  if (!Application) Application = new TApplication(nullptr);
  if (!Screen) Screen = new TScreen(nullptr);
}

// The application's destructor destroys its window first, because a window class cannot be
// unregistered while a window of it exists. The pointers are cleared so that a form destroyed
// later does not call a deleted screen.
void DoneForms() {
  delete Application;
  Application = nullptr;
  delete Screen;
  Screen = nullptr;
  plat::UnregisterTargetClasses();
}
