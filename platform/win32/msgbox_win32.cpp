/*
 * Shows the system's message box and blocks until it is answered, returning the chosen button's id
 * or 0 on failure.
 */
#include <windows.h>

#include "platform/msgbox.h"

namespace plat {

int32_t SystemMessageBox(TWndHandle Owner, const char16_t* Text, const char16_t* Caption,
                         uint32_t Flags) {
  return MessageBoxW(static_cast<HWND>(Owner), reinterpret_cast<LPCWSTR>(Text),
                     reinterpret_cast<LPCWSTR>(Caption), Flags);
}

} // namespace plat
