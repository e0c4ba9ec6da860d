/*
 * Keeps a tree of menu items and builds Windows menus from it on demand. Setters and tree edits
 * end in MenuChanged, which climbs to the root: a tree held by a TMenu goes through TreeChanged,
 * which replaces the bar of its window at once, while a loose tree just drops its handles and
 * Handle builds them anew when next asked. FOwnsHandle tells which item must destroy its Windows
 * menu; a popup appended to its parent's menu is destroyed along with that one.
 */
#include "gui/vcl/menus.h"

#include <algorithm>
#include <set>

#include "platform/exception.h"

namespace {

// The framework's command identifiers: the lowest free one from 1 up.
std::set<uint16_t>& UsedCommands() {
  // Natively the library makes no menu, so the shut-down never reaches it; the Windows run
  // time destroys it after the detach, when the menus are gone.
  static std::set<uint16_t> used;
  return used;
}

// The set is sorted, so the walk stops at the first gap: with 1, 2 and 4 in use, c climbs to 3,
// meets 4 and stays 3.
uint16_t UniqueCommand() {
  auto& used = UsedCommands();
  uint16_t c = 1;
  for (uint16_t u : used) {
    if (u < c) continue;
    if (u != c) break;
    ++c;
  }
  used.insert(c);
  return c;
}

struct TKeyName {
  uint16_t Key;
  const char16_t* Name;
};
constexpr TKeyName KeyNames[] = {
    {0x08, u"BkSp"}, {0x09, u"Tab"},   {0x0D, u"Enter"}, {0x1B, u"Esc"},  {0x20, u"Space"},
    {0x21, u"PgUp"}, {0x22, u"PgDn"},  {0x23, u"End"},   {0x24, u"Home"}, {0x25, u"Left"},
    {0x26, u"Up"},   {0x27, u"Right"}, {0x28, u"Down"},  {0x2D, u"Ins"},  {0x2E, u"Del"},
};

} // namespace

// A key without a name gives an empty text even when modifiers are set. The modifiers come in the
// order Shift, Ctrl, Alt; key 0x74 gives 0x74 - 0x6F = 5, hence F5.
std::u16string ShortCutToText(TShortCut Key) {
  const uint16_t vk = Key & 0xFF;
  std::u16string name;
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) {
    name = std::u16string(1, static_cast<char16_t>(vk));
  } else if (vk >= 0x70 && vk <= 0x87) { // F1..F24
    name = u"F";
    for (char c : std::to_string(vk - 0x6F)) name += static_cast<char16_t>(c);
  } else {
    for (const TKeyName& k : KeyNames)
      if (k.Key == vk) name = k.Name;
  }
  if (name.empty()) return {};
  std::u16string text;
  if (Key & scShift) text += u"Shift+";
  if (Key & scCtrl) text += u"Ctrl+";
  if (Key & scAlt) text += u"Alt+";
  return text + name;
}

// ---- TMenuItem ----

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), FCommand(UniqueCommand()) {}

TMenuItem::~TMenuItem() {
  RemoveFreeNotifications();
  if (FAction) FAction->UnRegisterChanges(this);
  // Remove clears FHandle, so the next line destroys a menu only for an item without a parent.
  if (FParent) FParent->Remove(this);
  if (FHandle && FOwnsHandle) plat::DestroyMenuHandle(FHandle);
  while (!FItems.empty()) {
    TMenuItem* child = FItems.back();
    FItems.pop_back();
    // Without a parent the child's destructor doesn't call Remove on the list being emptied here.
    child->FParent = nullptr;
    if (!child->FOwnsHandle) child->FHandle = nullptr; // went with this item's handle
    delete child;
  }
  UsedCommands().erase(FCommand);
}

void TMenuItem::SetCaption(const std::u16string& Value) {
  if (ChangeField(FCaption, Value)) MenuChanged();
}
void TMenuItem::SetEnabled(bool Value) {
  if (ChangeField(FEnabled, Value)) MenuChanged();
}
void TMenuItem::SetVisible(bool Value) {
  if (ChangeField(FVisible, Value)) MenuChanged();
}
void TMenuItem::SetChecked(bool Value) {
  if (ChangeField(FChecked, Value)) MenuChanged();
}
void TMenuItem::SetDefault(bool Value) {
  if (ChangeField(FDefault, Value)) MenuChanged();
}
void TMenuItem::SetBreak(TMenuBreak Value) {
  if (ChangeField(FBreak, Value)) MenuChanged();
}
void TMenuItem::SetShortCut(TShortCut Value) {
  if (ChangeField(FShortCut, Value)) MenuChanged();
}

void TMenuItem::SetAction(TBasicAction* Value) {
  if (FAction == Value) return;
  if (FAction) {
    FAction->UnRegisterChanges(this);
    FAction->RemoveFreeNotification(this);
  }
  FAction = Value;
  if (FAction) {
    // The notification clears FAction when the action is freed; the callback registered next
    // copies later changes.
    FAction->FreeNotification(this);
    FAction->RegisterChanges(this, [this] { ActionChanged(); });
    ActionChanged();
  }
}

void TMenuItem::ActionChanged() {
  auto* a = dynamic_cast<TCustomAction*>(FAction);
  if (!a) return;
  // The fields are written directly, so the menus are rebuilt once and not for each property.
  FCaption = a->Caption();
  FEnabled = a->Enabled();
  FVisible = a->Visible();
  FChecked = a->Checked();
  FHelpContext = a->HelpContext();
  MenuChanged();
}

void TMenuItem::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == TOperation::opRemove && AComponent == FAction) FAction = nullptr;
  TComponent::Notification(AComponent, Operation);
}

int32_t TMenuItem::MenuIndex() const { return FParent ? FParent->IndexOf(this) : -1; }

int32_t TMenuItem::IndexOf(const TMenuItem* Item) const {
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  return it == FItems.end() ? -1 : static_cast<int32_t>(it - FItems.begin());
}

void TMenuItem::Add(TMenuItem* Item) { Insert(Count(), Item); }

void TMenuItem::Insert(int32_t Index, TMenuItem* Item) {
  if (!Item) throw Exception(u"Menu inserted twice");
  if (Index < 0 || Index > Count()) throw Exception(u"Menu index out of range");
  // Taking the item out of this same parent shortens the list, which is why the index is limited
  // again below: moving the first of three items to index 3 ends at 2.
  if (Item->FParent) Item->FParent->Remove(Item);
  Item->DropHandles();
  FItems.insert(FItems.begin() + std::min(Index, Count()), Item);
  Item->FParent = this;
  MenuChanged();
}

void TMenuItem::Remove(TMenuItem* Item) {
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  if (it == FItems.end()) return;
  // The child's Windows popup goes with this item's menu.
  MenuChanged();
  Item->FHandle = nullptr;
  FItems.erase(it);
  Item->FParent = nullptr;
  // Called again now that the item is out, so a bar shown by a window is built without it.
  MenuChanged();
}

TMenuItem* TMenuItem::Root() {
  TMenuItem* r = this;
  while (r->FParent) r = r->FParent;
  return r;
}

TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* r = this;
  while (r->FParent) r = r->FParent;
  return r->FMenu;
}

bool TMenuItem::IsOwnerDraw() const {
  TMenu* m = GetParentMenu();
  return m && m->OwnerDraw();
}

void TMenuItem::DropHandles() {
  // Submenus belong to the Windows menu of their parent, which destroys them.
  if (FHandle && FOwnsHandle) plat::DestroyMenuHandle(FHandle);
  FHandle = nullptr;
  for (TMenuItem* c : FItems) c->DropHandles();
}

void TMenuItem::MenuChanged() {
  TMenuItem* r = Root();
  if (r->FMenu) {
    r->FMenu->TreeChanged();
    return;
  }
  r->DropHandles();
}

plat::TMenuHandle TMenuItem::Handle() {
  if (FHandle) return FHandle;
  // Only the root of a menu whose IsMenuBar is true becomes a bar; the rest are popups.
  const bool bar = !FParent && FMenu && FMenu->IsMenuBar();
  FHandle = bar ? plat::CreateMenuBarHandle() : plat::CreatePopupMenuHandle();
  if (!FHandle) return nullptr;
  FOwnsHandle = true;
  for (TMenuItem* c : FItems) {
    if (!c->FVisible) continue;
    plat::TMenuEntry e;
    if (c->IsOwnerDraw()) e.Type |= plat::mf::OwnerDraw;
    if (c->IsLine()) e.Type |= plat::mf::Separator;
    if (c->FBreak == TMenuBreak::mbBreak) e.Type |= plat::mf::MenuBreak;
    if (c->FBreak == TMenuBreak::mbBarBreak) e.Type |= plat::mf::MenuBarBreak;
    if (!c->FEnabled) e.State |= plat::mf::Grayed;
    if (c->FChecked) e.State |= plat::mf::Checked;
    if (c->FDefault) e.State |= plat::mf::Default;
    e.Id = c->FCommand;
    if (!c->FItems.empty()) e.SubMenu = c->Handle();
    e.Text = c->FCaption;
    // A tab sets the shortcut off from the caption, as in "&Open", tab, "Ctrl+O".
    if (c->FShortCut) e.Text += u"\t" + ShortCutToText(c->FShortCut);
    e.Data = reinterpret_cast<uintptr_t>(c);
    // Only a successful append hands the popup over; after a failure the child still owns it and
    // DropHandles destroys it.
    if (plat::AppendMenuEntry(FHandle, e) && e.SubMenu) c->FOwnsHandle = false;
  }
  return FHandle;
}

void TMenuItem::Click() {
  // A linked action takes the click alone: when it is disabled nothing runs, not even OnClick.
  if (auto* a = dynamic_cast<TCustomAction*>(FAction)) {
    if (a->Enabled()) a->Execute();
    return;
  }
  if (FAction) {
    FAction->Execute();
    return;
  }
  if (OnClick) OnClick(this);
}

// ---- TMenu ----

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), FItems(new TMenuItem(this)) {
  FItems->FMenu = this;
}

TMenu::~TMenu() {
  // The items no longer lead to this menu while they are destroyed.
  FItems->FMenu = nullptr;
  delete FItems; // also leaves this menu's components
}

void TMenu::SetOwnerDraw(bool Value) {
  if (FOwnerDraw == Value) return;
  FOwnerDraw = Value;
  TreeChanged();
}

void TMenu::SetWindowHandle(plat::TWndHandle Wnd) {
  // A window destroys the menu bar it still holds.
  if (FWindowHandle && FWindowHandle != Wnd && IsMenuBar())
    plat::SetWindowMenuBar(FWindowHandle, nullptr);
  FWindowHandle = Wnd;
  TreeChanged();
}

void TMenu::TreeChanged() {
  // The shown bar goes only once its successor is in place.
  plat::TMenuHandle old = FItems->FOwnsHandle ? FItems->FHandle : nullptr;
  FItems->FHandle = nullptr;
  for (TMenuItem* c : FItems->FItems) c->DropHandles();
  // Handle builds a new bar here because FHandle was cleared above; a popup menu waits until its
  // handle is next asked for.
  if (FWindowHandle && IsMenuBar()) plat::SetWindowMenuBar(FWindowHandle, Handle());
  if (old) plat::DestroyMenuHandle(old);
}
