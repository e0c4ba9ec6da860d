// No window system: no menus, windows or device contexts.
#include "platform/menucalls.h"

namespace plat {

TMenuHandle CreateMenuBarHandle() { return nullptr; }
TMenuHandle CreatePopupMenuHandle() { return nullptr; }
// Both creators above return null, so there is nothing to free.
void DestroyMenuHandle(TMenuHandle) {}
bool AppendMenuEntry(TMenuHandle, const TMenuEntry&) { return false; }
int32_t MenuEntryCount(TMenuHandle) { return 0; }
// The type argument is left unwritten, so it may be read only after true.
bool MenuEntryType(TMenuHandle, int32_t, uint32_t&) { return false; }
bool SetWindowMenuBar(TWndHandle, TMenuHandle) { return false; }
bool PostMenuCommand(TWndHandle, uint32_t, uintptr_t, intptr_t) { return false; }
TWndHandle WindowOfDC(TMenuDC) { return nullptr; }
// Pairs with the empty RestoreDCState: no state is kept.
int32_t SaveDCState(TMenuDC) { return 0; }
void RestoreDCState(TMenuDC, int32_t) {}

} // namespace plat
