/*
 * Shows a menu's visible top items and clicks the one chosen.
 */
#include "gui/vcl/popupmenu.h"

void TPopupMenu::Popup(TWndHandle OwnerWnd, TPoint At) {
  DoPopup();
  std::vector<plat::TPopupItem> items;
  std::vector<TMenuItem*> shown;
  for (int32_t i = 0; i < Items()->Count(); ++i) {
    TMenuItem* m = Items()->Items(i);
    if (!m->Visible()) continue;
    items.push_back({m->Caption(), m->Enabled()});
    // Keeps the rows in step with their items, since hidden entries shift the positions.
    shown.push_back(m);
  }
  const int32_t chosen = plat::TrackPopupItems(OwnerWnd, items, At);
  if (chosen >= 0 && chosen < static_cast<int32_t>(shown.size())) shown[chosen]->Click();
}
