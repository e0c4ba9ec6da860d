/*
 * Builds and queries native menus behind opaque handles, and carries the few window and device
 * context calls that menu drawing needs. The caller creates a menu, appends entries in display
 * order and then attaches it to a window or to a parent entry. The compile-time checks keep the
 * portable draw and measure records in step with the system's structures.
 */
#include <windows.h>

#include <cstddef>

#include "platform/menucalls.h"

namespace plat {

// Equal size and offsets let a pointer to the system's structure be read as the portable record; a
// field added to one side stops the build here.
static_assert(sizeof(TDrawItemRec) == sizeof(DRAWITEMSTRUCT) &&
              offsetof(TDrawItemRec, hDC) == offsetof(DRAWITEMSTRUCT, hDC) &&
              offsetof(TDrawItemRec, rcItem) == offsetof(DRAWITEMSTRUCT, rcItem) &&
              offsetof(TDrawItemRec, itemData) == offsetof(DRAWITEMSTRUCT, itemData));
static_assert(sizeof(TMeasureItemRec) == sizeof(MEASUREITEMSTRUCT) &&
              offsetof(TMeasureItemRec, itemData) == offsetof(MEASUREITEMSTRUCT, itemData));
static_assert(OdtMenu == ODT_MENU);

namespace {
HMENU M(TMenuHandle Menu) { return static_cast<HMENU>(Menu); }
} // namespace

TMenuHandle CreateMenuBarHandle() { return CreateMenu(); }
TMenuHandle CreatePopupMenuHandle() { return CreatePopupMenu(); }
// Submenus still attached go with their parent, so they must not be destroyed again.
void DestroyMenuHandle(TMenuHandle Menu) {
  if (Menu) DestroyMenu(M(Menu));
}

bool AppendMenuEntry(TMenuHandle Menu, const TMenuEntry& Entry) {
  MENUITEMINFOW mi{};
  mi.cbSize = sizeof(mi);
  mi.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_DATA | MIIM_SUBMENU;
  mi.fType = Entry.Type;
  mi.fState = Entry.State;
  mi.wID = Entry.Id;
  mi.hSubMenu = M(Entry.SubMenu);
  mi.dwItemData = Entry.Data;
  // The structure wants a writable pointer, so the text is copied; the copy must live until the
  // insert call.
  std::u16string text = Entry.Text;
  // Owner-drawn entries and separators carry no string; an owner-drawn one is known by its Data.
  if (!(Entry.Type & (MFT_OWNERDRAW | MFT_SEPARATOR))) {
    mi.fMask |= MIIM_STRING;
    mi.dwTypeData = reinterpret_cast<LPWSTR>(text.data());
    mi.cch = static_cast<UINT>(text.size());
  }
  // TRUE makes the count a position: in a menu of three entries the new one goes to index 3, the
  // end.
  return InsertMenuItemW(M(Menu), GetMenuItemCount(M(Menu)), TRUE, &mi);
}

int32_t MenuEntryCount(TMenuHandle Menu) { return GetMenuItemCount(M(Menu)); }

bool MenuEntryType(TMenuHandle Menu, int32_t Index, uint32_t& Type) {
  MENUITEMINFOW mi{};
  mi.cbSize = sizeof(mi);
  mi.fMask = MIIM_FTYPE;
  if (!GetMenuItemInfoW(M(Menu), static_cast<UINT>(Index), TRUE, &mi)) return false;
  Type = mi.fType;
  return true;
}

bool SetWindowMenuBar(TWndHandle Wnd, TMenuHandle Menu) {
  HWND w = static_cast<HWND>(Wnd);
  if (!SetMenu(w, M(Menu))) return false;
  // A change of menu is not sure to show until the bar is redrawn. The menu replaced is not
  // destroyed here and stays with the caller.
  DrawMenuBar(w);
  return true;
}

bool PostMenuCommand(TWndHandle Wnd, uint32_t Msg, uintptr_t WParam, intptr_t LParam) {
  return PostMessageW(static_cast<HWND>(Wnd), Msg, WParam, LParam);
}

TWndHandle WindowOfDC(TMenuDC DC) { return WindowFromDC(static_cast<HDC>(DC)); }
int32_t SaveDCState(TMenuDC DC) { return SaveDC(static_cast<HDC>(DC)); }
// Zero is what a failed save returns, so there is nothing to restore then.
void RestoreDCState(TMenuDC DC, int32_t Level) {
  if (Level) RestoreDC(static_cast<HDC>(DC), Level);
}

} // namespace plat
