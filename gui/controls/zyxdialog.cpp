/*
 * Runs a dialog from the binding of its buttons to the storing of its window placement. ShowModal
 * places the form, binds the buttons, loads the controls and disables the other windows before it
 * enters the base class's modal run. Keys and button commands reach Dispatch and pass through DoOk
 * or DoCancel to CloseModal, which on the OK path takes values back only after ValidateData
 * succeeds. With SavePosition set, showing the form restores its placement and hiding it stores
 * the placement. Help, the panel button and the step before a modal run go through replaceable
 * function pointers.
 */
#include "gui/controls/zyxdialog.h"

#include "core/rgeom.h"
#include "core/strnum.h"
#include "core/zyxreg.h"
#include "core/zyxwinutils.h"
#include "platform/gdicalls.h"
#include "platform/msgbox.h"
#include "platform/muldiv.h"
#include "platform/winctl.h"

namespace {
// The stubs let callers use the hooks without a null test. With this one in place
// SetCanBePanel(true) gets no button, so CanBePanel stays false.
TZYXPanelButton* NoPanelButton(TZYXCustomDialog*) { return nullptr; }
bool NoHelpTopic(TControl*, int32_t, const char16_t*) { return false; }
bool NoHelpTopicInFile(TCustomForm*, const std::u16string&, int32_t, const char16_t*) { return false; }
void NothingBeforeModal(void*) {}
} // namespace

void AssignDialogFont(TFont& Font, int32_t PixelsPerInch) {
  constexpr int32_t DesignPixelsPerInch = 96, DesignHeight = 11;
  if (PixelsPerInch <= 0) PixelsPerInch = DesignPixelsPerInch;
  plat::TNonClientMetrics ncm{};
  if (GetNonClientMetricsRec(ncm, PixelsPerInch) && ncm.lfMessageFont.lfFaceName[0] &&
      ncm.lfMessageFont.lfHeight != 0) {
    Font.AssignLogFont(plat::LogFontOf(ncm.lfMessageFont));
    return;
  }
  Font.Name = u"Tahoma";
  Font.Style = 0;
  // The negative sign asks for a character height instead of a cell height. At 192 pixels per inch
  // the result is -(11 * 192 / 96) = -22.
  Font.SetHeight(-plat::MulDiv(DesignHeight, PixelsPerInch, DesignPixelsPerInch));
}

TZYXPanelButton* (*CreateHidePanelButton)(TZYXCustomDialog* Dialog) = NoPanelButton;
bool (*ShowHelpTopic)(TControl* Control, int32_t HelpContext,
                      const char16_t* HelpWindow) = NoHelpTopic;
bool (*ShowHelpTopicInFile)(TCustomForm* Form, const std::u16string& HelpFile, int32_t HelpContext,
                            const char16_t* HelpWindow) = NoHelpTopicInFile;
void (*BeforeModalHook)(void* Dialog) = NothingBeforeModal;

TZYXCustomDialog::TZYXCustomDialog(TComponent* AOwner) : TZYXStyleForm(AOwner) {}

TZYXCustomDialog::TZYXCustomDialog(TInDll, TWndHandle ParentWnd) : TZYXStyleForm(nullptr) {
  fCreatedInDll = true;
  FParentWindow = ParentWnd;
}

TZYXCustomDialog::~TZYXCustomDialog() {
  // The components must go while this class's fields and its Notification override still exist;
  // from a base destructor a virtual call would no longer reach them.
  DestroyComponents();
  FDisabler.reset();
}

void TZYXCustomDialog::CreateParams(TCreateParams& P) {
  TZYXStyleForm::CreateParams(P);
  // Cleared after the base call, so that a child style set there does not survive.
  if (fCreatedInDll) P.Style &= ~plat::ws::Child;
}

void TZYXCustomDialog::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == TOperation::opRemove) {
    if (AComponent == fOkBtn) fOkBtn = nullptr;
    if (AComponent == fCancelBtn) fCancelBtn = nullptr;
    // TZYXPanelButton is not itself a TComponent, so the pointer taken from PanelComponent is
    // compared. Both pointers are cleared together; otherwise SetCanBePanel or ShowModal would
    // delete a button that is already gone.
    if (AComponent == FPanelComp) FPanelBtn = nullptr, FPanelComp = nullptr;
  }
  TZYXStyleForm::Notification(AComponent, Operation);
}

void TZYXCustomDialog::SetCanBePanel(bool Value) {
  if (Value == CanBePanel()) return;
  if (Value) {
    FPanelBtn = CreateHidePanelButton(this);
    FPanelComp = FPanelBtn ? FPanelBtn->PanelComponent() : nullptr;
  } else {
    delete FPanelBtn;
    FPanelBtn = nullptr;
    FPanelComp = nullptr;
  }
}

void TZYXCustomDialog::SetRolledPanel(bool Value) {
  if (FPanelBtn) FPanelBtn->SetRolled(Value);
}

// Follows ownership, not parentage, and descends into windowed components that are not dialog
// buttons. If several buttons share a modal result, the last one found is kept.
void TZYXCustomDialog::BindIn(TComponent* Owner) {
  for (int32_t i = 0; i < Owner->ComponentCount(); ++i) {
    TComponent* c = Owner->Components(i);
    auto* button = dynamic_cast<TCustomBitBtn*>(c);
    if (!button || !dynamic_cast<IZYXDialogButton*>(c)) {
      if (dynamic_cast<TWinControl*>(c)) BindIn(c);
      continue;
    }
    if (button->ModalResult == mrCancel) {
      fCancelBtn = button;
      // A handler that is already set stays, so binding again on a later Show or ShowModal changes
      // nothing here.
      if (!button->OnClick) button->OnClick = [this](TObject*) { DoCancel(); };
    } else if (button->ModalResult == mrOk) {
      fOkBtn = button;
      if (!button->OnClick) button->OnClick = [this](TObject*) { DoOk(); };
    } else if (button->Kind() == TBitBtnKind::bkHelp && HelpContext == 0 && HelpFile.empty()) {
      button->Hide();
    }
  }
}

void TZYXCustomDialog::BindOkCancelButtons() {
  if (IgnoreOkCancel) return;
  BindIn(this);
}

void TZYXCustomDialog::Show() {
  BindOkCancelButtons();
  TZYXStyleForm::Show();
}

// Does nothing outside a modal run, whereas DoCancel sets its result in either case.
void TZYXCustomDialog::DoOk() {
  if (InModalRun()) CloseModal(mrOk, true);
}

void TZYXCustomDialog::DoCancel() { CloseModal(mrCancel, false); }

// The order matters: a failed validation resets the result to mrNone, which keeps the modal run
// going, and neither history nor data is touched. After a successful one the histories are saved
// first and DataExchange(false) comes last. Only components owned directly by the dialog are asked
// for a history.
void TZYXCustomDialog::CloseModal(int32_t Result, bool Validate) {
  if (!Validate) {
    SetModalResult(Result);
    return;
  }
  if (!ValidateData()) {
    SetModalResult(mrNone);
    return;
  }
  SetModalResult(Result);
  for (int32_t i = 0; i < ComponentCount(); ++i)
    if (auto* h = dynamic_cast<IZYXHistoryOwner*>(Components(i))) h->SaveItemToHistory();
  DataExchange(false);
}

// The same message object travels through the whole tree, so its Result must be zero on entry and
// the first non-zero answer ends every level of the recursion. A control without a window, or one
// whose class name contains TZYX, gets the message itself and is not searched further here.
void BroadcastToControls(TWinControl* Control, TMessage& Message) {
  for (int32_t i = 0; i < Control->ControlCount() && Message.Result == 0; ++i) {
    TControl* child = Control->Controls(i);
    auto* windowed = dynamic_cast<TWinControl*>(child);
    if (!windowed || std::u16string_view(child->ClassName()).find(u"TZYX") != std::u16string_view::npos)
      child->WindowProc(Message);
    else
      BroadcastToControls(windowed, Message);
  }
}

bool TZYXCustomDialog::ValidateData() {
  TMessage m{ValidateMessage, 0, 0, 0};
  BroadcastToControls(this, m);
  if (m.Result == 0) return true;
  plat::Beep(plat::mb::IconError);
  std::u16string text = u"Invalid value";
  // Relies on the refusing control having taken the focus: its text is then quoted, so an entry of
  // 12x is reported as Invalid value "12x". Without an edit in focus the plain text stays.
  if (auto* edit = dynamic_cast<IZYXEditText*>(ActiveControl()))
    text = FormatPercentArgs(u"Invalid value \"%1\"", {TVarValue(edit->EditText())});
  std::u16string caption = Caption();
  MessageBoxHook(Handle(), text.c_str(), caption.c_str(), plat::mb::IconError);
  return false;
}

std::u16string TZYXCustomDialog::GetSavePosKeyName() {
  // All instances of a class share one key and so one stored placement; an override can separate
  // them.
  return std::u16string(u"Common Settings\\Dialogs\\") + ClassName();
}

void TZYXCustomDialog::DisableOtherWindows() {
  // Created on first use with the parent window of that moment, then reused by later runs.
  if (!FDisabler) FDisabler = std::make_unique<TAppWndDisabler>(ParentWindow());
  FDisabler->DisableWindows();
}

void TZYXCustomDialog::EnableOtherWindows() {
  if (FDisabler) FDisabler->EnableWindows();
}

int32_t TZYXCustomDialog::ShowModal() {
  BeforeModalHook(this);
  TWndHandle focus = nullptr;
  // The destructor runs on each way out, exceptions included. It enables the windows before it
  // sets the focus, because a disabled window cannot take it. Focus is held by reference since it
  // is read only later; until then it is null and no focus is restored.
  struct TAfter {
    TZYXCustomDialog* D;
    TWndHandle& Focus;
    ~TAfter() {
      D->EnableOtherWindows();
      if (Focus && plat::IsWindowHandle(Focus)) plat::SetFocusWindow(Focus);
    }
  } after{this, focus};
  PlaceFormOnParentMonitor(this);
  BindOkCancelButtons();
  DataExchange(true);
  delete FPanelBtn; // a dialog run modally has no hide-panel button
  FPanelBtn = nullptr;
  FPanelComp = nullptr;
  // Read before the other windows are disabled, so that it names the window which had the focus
  // until then.
  focus = plat::FocusWindow();
  DisableOtherWindows();
  return TZYXStyleForm::ShowModal();
}

// The search for a help context starts at the control itself and climbs through the parents. If
// none has one, the original control is used with context 0. A help file counts only when the
// chosen target is a form.
void ShowControlHelp(TControl* Control) {
  if (!Control) return;
  TControl* target = Control;
  for (TControl* c = Control; c; c = c->Parent())
    if (c->HelpContext != 0) {
      target = c;
      break;
    }
  auto* form = dynamic_cast<TCustomForm*>(target);
  if (form && !form->HelpFile.empty())
    ShowHelpTopicInFile(form, form->HelpFile, form->HelpContext, nullptr);
  else
    ShowHelpTopic(target, target->HelpContext, nullptr);
}

void TZYXCustomDialog::Dispatch(TMessage& M) {
  using namespace plat;
  switch (M.Msg) {
  case CM_DIALOGKEY:
    // With KeyPreview set, Enter and Escape are left to the base class.
    if (KeyPreview) break;
    if (M.WParam == vk::Return) {
      // Enter presses the button that acts as the default now; another push button with the
      // focus takes it itself.
      if (fOkBtn && fOkBtn->ActsAsDefault() && (fOkBtn->Focused() || fOkBtn->CanFocus())) {
        // Moving the focus first makes the control being edited lose it before the values are
        // validated.
        if (!fOkBtn->Focused()) fOkBtn->SetFocus();
        DoOk();
      } else if (fCancelBtn && fCancelBtn->ActsAsDefault()) {
        DoCancel();
      } else {
        break;
      }
      M.Result = 1;
      return;
    }
    if (M.WParam == vk::Escape) {
      DoCancel();
      M.Result = 1;
      return;
    }
    break;
  case CM_DIALOGCHAR:
    // While rolled up, the dialog reports accelerator characters as handled, so they do not reach
    // its controls.
    if (FPanelBtn && FPanelBtn->Rolled()) {
      M.Result = 1;
      return;
    }
    break;
  case CM_SHOWINGCHANGED:
    // Runs ahead of the base class's handling of the message, so the stored bounds are in place
    // before that handling goes on.
    if (SavePosition) {
      if (Showing())
        RestorePosition();
      else
        StorePosition();
    }
    break;
  case wm::Command:
    // LParam carries the window of the sending control and is zero for menus and accelerators.
    // HandleAllocated is asked first because Handle would create a missing window.
    if (M.LParam) {
      auto wnd = reinterpret_cast<TWndHandle>(M.LParam);
      if (fOkBtn && fOkBtn->HandleAllocated() && wnd == fOkBtn->Handle()) {
        DoOk();
        return;
      }
      if (fCancelBtn && fCancelBtn->HandleAllocated() && wnd == fCancelBtn->Handle()) {
        DoCancel();
        return;
      }
    }
    break;
  case wm::Help:
    ShowControlHelp(this);
    M.Result = 1;
    return;
  default:
    break;
  }
  TZYXStyleForm::Dispatch(M);
}

void TZYXCustomDialog::StorePosition() {
  if (!HandleAllocated()) return;
  // The bounds of a rolled-up dialog are not its full size, so they are stored only if the rolled
  // state is stored with them.
  if (RolledPanel() && !(FPanelBtn && SaveRolledState)) return;
  TWndHandle h = Handle();
  bool minimized = plat::WindowIsMinimized(h), maximized = plat::WindowIsMaximized(h);
  std::u16string key = GetSavePosKeyName();
  MakerRegWriteInt(key, u"WindowState", minimized ? 1 : maximized ? 2 : 0);
  TRect r;
  // A minimised or maximised window stores its normal rectangle, so that its ordinary size is not
  // lost.
  if (!(minimized || maximized ? plat::NormalWindowRect(h, r) : plat::WindowRect(h, r))) return;
  MakerRegWritePoint(key, u"Position", TPoint{r.Left, r.Top});
  MakerRegWriteRect(key, u"Bounds", r);
  if (FPanelBtn && SaveRolledState) FPanelBtn->StoreState(key);
}

// The size never changes. Right and bottom are corrected first, so an oversized rectangle ends at
// the left and top edge: in a work area from 0 to 1000, 200..1400 moves to -200..1000 and then to
// 0..1200.
TRect ClampRectToWorkArea(TRect R) {
  TRect wa = GetWorkAreaFromPoint(MidPointOf(TPoint{R.Left, R.Top}, TPoint{R.Right, R.Bottom}));
  auto shift = [&](int32_t dx, int32_t dy) {
    R.Left += dx;
    R.Right += dx;
    R.Top += dy;
    R.Bottom += dy;
  };
  if (R.Right > wa.Right) shift(wa.Right - R.Right, 0);
  if (R.Bottom > wa.Bottom) shift(0, wa.Bottom - R.Bottom);
  if (R.Left < wa.Left) shift(wa.Left - R.Left, 0);
  if (R.Top < wa.Top) shift(0, wa.Top - R.Top);
  return R;
}

void TZYXCustomDialog::RestorePosition() {
  if (!HandleAllocated()) return;
  std::u16string key = GetSavePosKeyName();
  TRect r;
  // Bounds is preferred, with swapped edges put in order; Position alone supplies a corner for the
  // current size. With neither, the form stays where it is and the window state is not read.
  if (MakerRegReadRect(key, u"Bounds", r)) {
    if (r.Left > r.Right) std::swap(r.Left, r.Right);
    if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
  } else if (TPoint p; MakerRegReadPoint(key, u"Position", p)) {
    r = TRect{p.X, p.Y, p.X + Width(), p.Y + Height()};
  } else {
    return;
  }
  r = ClampRectToWorkArea(r);
  // A form the user cannot resize takes only the stored corner and keeps its current size.
  if (BorderStyle != TFormBorderStyle::bsSizeable && BorderStyle != TFormBorderStyle::bsSizeToolWin) {
    r.Right = r.Left + Width();
    r.Bottom = r.Top + Height();
  }
  TWndHandle h = Handle();
  bool panel = FPanelBtn && SaveRolledState;
  plat::SetWindowBounds(h, r, !panel);
  if (panel) {
    FPanelBtn->RestoreState(key);
    Invalidate();
  }
  int32_t state = 0;
  if (MakerRegReadInt(key, u"WindowState", state)) {
    TWindowState ws = state == 1   ? TWindowState::wsMinimized
                      : state == 2 ? TWindowState::wsMaximized
                                   : TWindowState::wsNormal;
    // A modal run cannot live minimised.
    if (ws == TWindowState::wsMinimized && InModalRun()) ws = TWindowState::wsNormal;
    SetWindowState(ws);
    // Gives the minimised or maximised window the stored bounds as its normal placement, to which
    // it returns when restored.
    if (ws != TWindowState::wsNormal) plat::SetNormalPlacement(h, r, !plat::WindowIsVisible(h));
  }
}

namespace {

// Climbs through parents and owners and returns the last window reached; null gives null.
TWndHandle RootWindowOf(TWndHandle Wnd) {
  for (TWndHandle p = Wnd; p; p = plat::ParentOrOwnerOf(p)) Wnd = p;
  return Wnd;
}

TWndHandle ActiveRootWindow(TCustomForm* Form) {
  TWndHandle active = plat::ThreadActiveWindow();
  // When the form itself is active it says nothing about where the user was working, so the root
  // of the focused window is used; without a focus the result is null.
  if (active && Form->HandleAllocated() && active == Form->Handle()) {
    TWndHandle focus = plat::FocusWindow();
    return focus ? RootWindowOf(focus) : nullptr;
  }
  return active;
}

TRect CenteredOn(const TRect& Area, int32_t W, int32_t H) {
  int32_t left = Area.Left + (Area.Width() - W) / 2, top = Area.Top + (Area.Height() - H) / 2;
  return TRect{left, top, left + W, top + H};
}

} // namespace

// A false result means the form was left untouched. That covers a form with a parent control, an
// invalid parent window, and a DefaultMonitor other than the two handled here. The final rectangle
// is applied once, at the end.
bool PlaceFormOnParentMonitor(TCustomForm* Form) {
  if (!Form || Form->Parent() || !plat::IsWindowHandle(Form->ParentWindow())) return false;
  TWndHandle parent = Form->ParentWindow();
  plat::TMonitorHandle target = nullptr;
  if (Form->DefaultMonitor == TDefaultMonitor::dmMainForm) {
    target = plat::MonitorNearestWindow(RootWindowOf(parent));
  } else if (Form->DefaultMonitor == TDefaultMonitor::dmActiveForm) {
    TWndHandle active = ActiveRootWindow(Form);
    target = active ? plat::MonitorNearestWindow(active) : nullptr;
  }
  TRect mon, work;
  bool primary;
  if (!target || !plat::MonitorRects(target, mon, work, primary)) return false;
  const int32_t w = Form->Width(), h = Form->Height();
  TRect r = Form->BoundsRect();
  bool moved = false;
  if (Form->Position == TPosition::poScreenCenter) {
    r = CenteredOn(work, w, h);
    moved = true;
  } else {
    plat::TMonitorHandle current = plat::MonitorNearestRect(r);
    if (current != target) {
      if (Form->Position == TPosition::poMainFormCenter) {
        r = CenteredOn(mon, w, h);
      } else {
        TRect cmon, cwork;
        bool cp;
        plat::MonitorRects(current, cmon, cwork, cp);
        // Keeps the offset from the monitor's corner: a form at 100 on a monitor starting at 0
        // goes to 2020 on one starting at 1920. The next two lines pull it back if it crosses the
        // right or bottom edge.
        int32_t dx = mon.Left - cmon.Left, dy = mon.Top - cmon.Top;
        r = TRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
        if (r.Right > mon.Right) r = TRect{mon.Right - w, r.Top, mon.Right, r.Bottom};
        if (r.Bottom > mon.Bottom) r = TRect{r.Left, mon.Bottom - h, r.Right, mon.Bottom};
      }
      moved = true;
    }
    TRect desk = plat::VirtualDesktopRect();
    // Centring on a window replaces any shift made above. The owner variant uses the direct
    // parent, the main form variant its root window.
    if (Form->Position == TPosition::poMainFormCenter || Form->Position == TPosition::poOwnerFormCenter) {
      TRect ref;
      TWndHandle refWnd = Form->Position == TPosition::poOwnerFormCenter ? parent : RootWindowOf(parent);
      if (plat::WindowRect(refWnd, ref) && ref.Width() > 0 && ref.Height() > 0) {
        r = CenteredOn(ref, w, h);
        if (r.Left < desk.Left) r = TRect{desk.Left + (r.Left - ref.Left), r.Top, 0, r.Bottom};
        if (r.Top < desk.Top) r = TRect{r.Left, desk.Top + (r.Top - ref.Top), r.Right, 0};
        // Only the corner chosen above counts; the right and bottom edges, including the zeros
        // used as fillers, are rebuilt from the form's size.
        r.Right = r.Left + w;
        r.Bottom = r.Top + h;
      }
      moved = true;
    } else if (Form->Position == TPosition::poDesktopCenter) {
      // A form wider than the desktop starts at its left edge: with a desktop of 0..1920 and a
      // width of 2000, 960 - 1000 = -40 becomes 0.
      int32_t left = std::max(desk.Width() / 2 + desk.Left - w / 2, desk.Left);
      int32_t top = std::max(desk.Height() / 2 + desk.Top - h / 2, desk.Top);
      r = TRect{left, top, left + w, top + h};
      moved = true;
    }
  }
  if (moved) {
    Form->SetBoundsRect(r);
    // Stops the base class from positioning the form again by the old setting when it is shown.
    Form->Position = TPosition::poDesigned;
  }
  return moved;
}
