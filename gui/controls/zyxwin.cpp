/*
 * Shuts off input to the top-level windows of one process and gives it back later. A level counter
 * makes the calls nest: only the first DisableWindows and the EnableWindows that matches it act.
 * Disabling goes either by message to a TApplication window or window by window, and what is kept
 * from it tells EnableWindows which way to undo.
 */
#include "gui/controls/zyxwin.h"

#include "core/zyxwinutils.h"
#include "gui/vcl/forms.h"
#include "gui/vcl/vclprops.h"
#include "platform/winctl.h"

TAppWndDisabler::TAppWndDisabler(plat::TWndHandle ParentWindow, bool SkipAlwaysEnabled)
    : FParentWindow(ParentWindow), FSkipAlwaysEnabled(SkipAlwaysEnabled) {}

TAppWndDisabler::~TAppWndDisabler() {
  if (FDisableLevel > 0) {
    // Level 1 lets the single call below reach 0 and restore the windows, however many
    // DisableWindows calls are still open.
    FDisableLevel = 1;
    EnableWindows();
  }
}

void TAppWndDisabler::DisableWindows() {
  if (++FDisableLevel != 1) return;
  // Our own application window counts only when it is on the screen (inside the host it
  // is a hidden helper).
  FParentAppWnd = Application && Application->HandleAllocated() &&
                          plat::WindowIsVisible(Application->Handle())
                      ? Application->Handle()
                      : nullptr;
  uint32_t pid = FParentWindow ? plat::WindowProcessId(FParentWindow) : 0;
  if (pid && pid != plat::CurrentProcessId()) {
    FParentAppWnd = nullptr;
    for (plat::TWndHandle w : plat::ProcessTopWindows(pid))
      if (plat::WindowClassName(w) == u"TApplication") {
        FParentAppWnd = w;
        break;
      }
  }
  if (FParentAppWnd) {
    FDisableValue = DisableWindowByMessage(FParentAppWnd);
  } else {
    // The usual case inside the host: its windows one by one.
    FParentAppWnd = nullptr;
    FDisabledWindowsList = std::make_unique<std::vector<plat::TWndHandle>>();
    uint32_t owner = pid ? pid : plat::CurrentProcessId();
    // Only windows enabled at this moment are listed, so one disabled beforehand stays disabled
    // after EnableWindows.
    for (plat::TWndHandle w : plat::ProcessTopWindows(owner))
      if (plat::WindowIsEnabled(w) && plat::WindowIsVisible(w) &&
          (!FSkipAlwaysEnabled || CanDisableWindow(w))) {
        plat::SetWindowEnabled(w, false);
        FDisabledWindowsList->push_back(w);
      }
  }
  FOtherWindowsDisabled = true;
}

void TAppWndDisabler::EnableWindows() {
  if (FDisableLevel <= 0 || --FDisableLevel != 0 || !FOtherWindowsDisabled) return;
  if (FParentAppWnd) {
    EnableWindowByMessage(FParentAppWnd, FDisableValue);
  } else if (FDisabledWindowsList) {
    // A listed window may have been destroyed in the meantime, so each handle is checked first.
    for (auto it = FDisabledWindowsList->rbegin(); it != FDisabledWindowsList->rend(); ++it)
      if (plat::IsWindowHandle(*it)) plat::SetWindowEnabled(*it, true);
    FDisabledWindowsList.reset();
  }
  FOtherWindowsDisabled = false;
}
