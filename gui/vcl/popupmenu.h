// A minimal pop-up menu of the window framework: items with a caption, an enabled state
// and a click handler, shown by the system at a screen point.
#pragma once
#include <vector>

#include "gui/vcl/controls.h"

class TMenuItem : public TComponent {
  TBX_CLASS_NAME(TMenuItem)
public:
  using TComponent::TComponent;
  std::u16string Caption;
  bool Enabled = true;
  TNotifyEvent OnClick;
  void Click() {
    if (OnClick) OnClick(this);
  }
};

class TPopupMenu : public TComponent {
  TBX_CLASS_NAME(TPopupMenu)
public:
  using TComponent::TComponent;
  // Items are not owned by the menu (their owner frees them); a freed item leaves it.
  void Add(TMenuItem* Item) {
    FItems.push_back(Item);
    Item->FreeNotification(this);
  }
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TMenuItem* Items(int32_t Index) const { return FItems.at(Index); }
  // Runs before the menu shows.
  TNotifyEvent OnPopup;
  void DoPopup() {
    if (OnPopup) OnPopup(this);
  }
  // Shows the menu over Owner's window at a screen point and clicks the chosen item.
  void Popup(TWndHandle OwnerWnd, TPoint At);

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  std::vector<TMenuItem*> FItems;
};
