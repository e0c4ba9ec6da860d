// The pop-up menu of the window framework: a menu tree shown by the system at a screen
// point, with an event that runs before it shows.
#pragma once
#include "gui/vcl/controls.h"
#include "gui/vcl/menus.h"

class TPopupMenu : public TMenu {
  TBX_CLASS_NAME(TPopupMenu)
public:
  using TMenu::TMenu;
  // Runs before the menu shows.
  TNotifyEvent OnPopup;
  void DoPopup() {
    if (OnPopup) OnPopup(this);
  }
  // Shows the menu's top items over Owner's window at a screen point and clicks the
  // chosen one.
  void Popup(TWndHandle OwnerWnd, TPoint At);
};
