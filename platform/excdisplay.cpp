/*
 * Shows an exception to the user through three global hooks. The filter is asked first and can end
 * the call; otherwise the display hook or, when it is empty, the default error box runs.
 */
#include "platform/excdisplay.h"

#include "platform/exception.h"
#include "platform/msgbox.h"

TExceptionShowFilter ExceptionShowFilter = nullptr;
TExceptionShownProc ExceptionShownProc = nullptr;
TExceptionDisplayProc ExceptionDisplayProc = nullptr;

std::u16string DefaultErrorBoxText(const std::exception* ExceptObject, const void*) {
  return ExceptObject ? ExceptionMessage(*ExceptObject) : std::u16string();
}

void ShowDefaultErrorBox(const std::exception* ExceptObject, const void* ExceptAddr) {
  std::u16string text = DefaultErrorBoxText(ExceptObject, ExceptAddr);
  plat::SystemMessageBox(nullptr, text.c_str(), u"Error", plat::mb::Ok | plat::mb::IconStop);
}

void DisplayException(const std::exception* ExceptObject, const void* ExceptAddr) {
  if (ExceptionShowFilter && !ExceptionShowFilter(ExceptObject, ExceptAddr)) return;
  // A destructor makes the call so that it also happens when the display throws. The guard is
  // built after the filter, so a suppressed exception never reaches the hook.
  struct ShownGuard {
    ~ShownGuard() {
      if (ExceptionShownProc) ExceptionShownProc();
    }
  } guard;
  if (ExceptionDisplayProc)
    ExceptionDisplayProc(ExceptObject, ExceptAddr);
  else
    ShowDefaultErrorBox(ExceptObject, ExceptAddr);
}
