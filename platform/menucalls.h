// Windows menus: menu bars and popup menus built item by item, their items' types read
// back, a window's menu bar, and the calls the owner-drawn menus need around a device
// context. The native build has no menus: handles are none and every call answers false.
#pragma once
#include <cstdint>
#include <string>

#include "platform/rect.h"
#include "platform/winctl.h"
#include "platform/wndsys.h"

namespace plat {

using TMenuHandle = void*;
using TMenuDC = void*;

// Menu flags and item types with the system's values.
namespace mf {
constexpr uint32_t Grayed = 0x1, Disabled = 0x2, Bitmap = 0x4, Checked = 0x8, Popup = 0x10,
                   MenuBarBreak = 0x20, MenuBreak = 0x40, OwnerDraw = 0x100,
                   ByPosition = 0x400, Separator = 0x800, Default = 0x1000;
} // namespace mf

// One item put into a Windows menu.
struct TMenuEntry {
  uint32_t Type = 0;  // mf::OwnerDraw, mf::Separator, mf::MenuBreak, mf::MenuBarBreak
  uint32_t State = 0; // mf::Grayed, mf::Checked, mf::Default
  uint16_t Id = 0;
  TMenuHandle SubMenu = nullptr;
  std::u16string Text;  // shown unless owner-drawn
  uintptr_t Data = 0;   // handed back with the owner-draw messages
};

// The records of the owner-draw messages of menus and controls (wm::DrawItem,
// wm::MeasureItem, wm::DeleteItem, wm::CompareItem), in the system's layout.
constexpr uint32_t OdtMenu = 1;
struct TDrawItemRec {
  uint32_t CtlType, CtlID, itemID, itemAction, itemState;
  TWndHandle hwndItem;
  TMenuDC hDC;
  TRect rcItem;
  uintptr_t itemData;
};
struct TMeasureItemRec {
  uint32_t CtlType, CtlID, itemID, itemWidth, itemHeight;
  uintptr_t itemData;
};
struct TCompareItemRec {
  uint32_t CtlType, CtlID;
  TWndHandle hwndItem;
  uint32_t itemID1;
  uintptr_t itemData1;
  uint32_t itemID2;
  uintptr_t itemData2;
  uint32_t dwLocaleId;
};
struct TDeleteItemRec {
  uint32_t CtlType, CtlID, itemID;
  TWndHandle hwndItem;
  uintptr_t itemData;
};

TMenuHandle CreateMenuBarHandle();
TMenuHandle CreatePopupMenuHandle();
void DestroyMenuHandle(TMenuHandle Menu);
bool AppendMenuEntry(TMenuHandle Menu, const TMenuEntry& Entry);
int32_t MenuEntryCount(TMenuHandle Menu);
// The type bits (mf::OwnerDraw, mf::Separator ...) of the entry at Index; false when none.
bool MenuEntryType(TMenuHandle Menu, int32_t Index, uint32_t& Type);
// Gives the window its menu bar (none takes it away) and redraws the bar.
bool SetWindowMenuBar(TWndHandle Wnd, TMenuHandle Menu);
// A message posted to a window's queue.
bool PostMenuCommand(TWndHandle Wnd, uint32_t Msg, uintptr_t WParam, intptr_t LParam);
// The window a device context draws on; none for memory contexts.
TWndHandle WindowOfDC(TMenuDC DC);
// Saves the context's state; answers the level RestoreDCState takes (0 on failure).
int32_t SaveDCState(TMenuDC DC);
void RestoreDCState(TMenuDC DC, int32_t Level);

} // namespace plat
