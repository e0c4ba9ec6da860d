/*
 * Runs the handlers of actions, tells registered clients about property changes, and keeps the
 * link between an action and its list. A property setter calls Change only when ChangeField
 * returns true, and Change then runs the clients' callbacks. SetActionList edits both ends of the
 * link, so the destructors of action and list go through it.
 */
#include "gui/vcl/actnlist.h"

#include <algorithm>

TBasicAction::~TBasicAction() { RemoveFreeNotifications(); }

bool TBasicAction::Execute() {
  if (!OnExecute) return false;
  OnExecute(this);
  return true;
}

bool TBasicAction::Update() {
  if (!OnUpdate) return false;
  OnUpdate(this);
  return true;
}

void TBasicAction::RegisterChanges(const void* Client, std::function<void()> OnChange) {
  // Dropping the former entry first keeps one callback per client; registering again replaces it
  // and moves the client to the end.
  UnRegisterChanges(Client);
  FClients.emplace_back(Client, std::move(OnChange));
}

void TBasicAction::UnRegisterChanges(const void* Client) {
  std::erase_if(FClients, [Client](const auto& c) { return c.first == Client; });
}

void TBasicAction::Change() {
  // A client may unregister while it follows the change.
  auto clients = FClients;
  // Registrations made or undone inside a callback count from the next Change on.
  for (auto& c : clients) c.second();
}

TContainedAction::~TContainedAction() { SetActionList(nullptr); }

void TContainedAction::SetActionList(TActionList* AList) {
  // Setting the same list again keeps the action's position in it.
  if (FActionList == AList) return;
  if (FActionList) std::erase(FActionList->FActions, this);
  FActionList = AList;
  if (AList) AList->FActions.push_back(this);
}

int32_t TContainedAction::Index() const {
  if (!FActionList) return -1;
  auto& a = FActionList->FActions;
  auto it = std::find(a.begin(), a.end(), this);
  return it == a.end() ? -1 : static_cast<int32_t>(it - a.begin());
}

void TCustomAction::SetCaption(const std::u16string& Value) {
  if (ChangeField(FCaption, Value)) Change();
}
void TCustomAction::SetHint(const std::u16string& Value) {
  if (ChangeField(FHint, Value)) Change();
}
void TCustomAction::SetChecked(bool Value) {
  if (ChangeField(FChecked, Value)) Change();
}
void TCustomAction::SetEnabled(bool Value) {
  if (ChangeField(FEnabled, Value)) Change();
}
void TCustomAction::SetVisible(bool Value) {
  if (ChangeField(FVisible, Value)) Change();
}
void TCustomAction::SetHelpContext(int32_t Value) {
  if (ChangeField(FHelpContext, Value)) Change();
}

TActionList::~TActionList() {
  // The actions leave the list before its vector goes.
  for (TContainedAction* a : std::vector<TContainedAction*>(FActions)) a->SetActionList(nullptr);
  // Actions destroyed here have no list any more, so their own SetActionList(nullptr) returns at
  // once.
  DestroyComponents();
}
