#include "gui/vcl/popupmenu.h"

#include <algorithm>

void TPopupMenu::Popup(TWndHandle OwnerWnd, TPoint At) {
  DoPopup();
  std::vector<plat::TPopupItem> items;
  for (TMenuItem* i : FItems) items.push_back({i->Caption, i->Enabled});
  int32_t chosen = plat::TrackPopupItems(OwnerWnd, items, At);
  if (chosen >= 0 && chosen < Count()) FItems[chosen]->Click();
}

void TPopupMenu::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == TOperation::opRemove)
    FItems.erase(std::remove(FItems.begin(), FItems.end(), AComponent), FItems.end());
  TComponent::Notification(AComponent, Operation);
}
