// Menus of the window framework: the menu item tree with its commands, captions, states,
// shortcuts and linked actions, the menu that holds a tree, and the main menu of a form.
// The Windows menus are built from the tree on demand and rebuilt after every change; an
// item asks IsOwnerDraw when it is put into a Windows menu.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gui/vcl/actnlist.h"
#include "platform/exception.h"
#include "platform/menucalls.h"
#include "platform/rect.h"

class TCanvas;
class TMenu;

enum class TMenuBreak { mbNone, mbBreak, mbBarBreak };

// The system's owner-draw state bits (ODS_*), one set.
using TOwnerDrawState = uint32_t;
constexpr TOwnerDrawState odSelected = 0x1, odGrayed = 0x2, odDisabled = 0x4, odChecked = 0x8,
                          odFocused = 0x10, odDefault = 0x20, odHotLight = 0x40,
                          odInactive = 0x80, odNoAccel = 0x100, odNoFocusRect = 0x200,
                          odComboBoxEdit = 0x1000;

// A key with its modifiers: the virtual key in the low byte.
using TShortCut = uint16_t;
constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000, scNone = 0;
constexpr TShortCut ShortCut(uint16_t Key, TShortCut Shift) {
  return static_cast<TShortCut>((Key & 0xFF) | Shift);
}
// "Ctrl+O", "Shift+Del", "F5"; empty for none or a key without a name.
std::u16string ShortCutToText(TShortCut Key);

using TAdvancedMenuDrawItemEvent = std::function<void(
    TObject* Sender, TCanvas* ACanvas, const TRect& ARect, TOwnerDrawState State)>;
using TMenuMeasureItemEvent =
    std::function<void(TObject* Sender, TCanvas* ACanvas, int32_t& Width, int32_t& Height)>;

class TMenuItem : public TComponent {
  TBX_CLASS_NAME(TMenuItem)
  friend class TMenu;

public:
  // Takes a framework command identifier, unique among the live items.
  explicit TMenuItem(TComponent* AOwner);
  // Frees the children, leaves the parent and gives the command identifier back.
  ~TMenuItem() override;

  uint16_t Command() const { return FCommand; }
  const std::u16string& Caption() const { return FCaption; }
  void SetCaption(const std::u16string& Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  bool Checked() const { return FChecked; }
  void SetChecked(bool Value);
  bool Default() const { return FDefault; }
  void SetDefault(bool Value);
  TMenuBreak Break() const { return FBreak; }
  void SetBreak(TMenuBreak Value);
  TShortCut GetShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut Value);
  int32_t HelpContext() const { return FHelpContext; }
  // The action whose caption and state the item shows and which a click executes.
  TBasicAction* Action() const { return FAction; }
  void SetAction(TBasicAction* Value);
  bool IsLine() const { return FCaption == u"-"; }

  TNotifyEvent OnClick;
  TAdvancedMenuDrawItemEvent OnAdvancedDrawItem;
  TMenuMeasureItemEvent OnMeasureItem;

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TMenuItem* Items(int32_t Index) const { return FItems.at(Index); }
  TMenuItem* Parent() const { return FParent; }
  int32_t MenuIndex() const;
  int32_t IndexOf(const TMenuItem* Item) const;
  // Item leaves its former parent first; Exception for a nil item or an index
  // beyond the count.
  void Add(TMenuItem* Item);
  void Insert(int32_t Index, TMenuItem* Item);
  // Takes the item out without freeing it.
  void Remove(TMenuItem* Item);
  // The menu whose tree holds the item, else none.
  TMenu* GetParentMenu() const;
  // Asked when the item is put into a Windows menu: true makes it owner-drawn. The base
  // answers the parent menu's OwnerDraw.
  virtual bool IsOwnerDraw() const;
  // The Windows popup of the item's children (a menu bar for a main menu's root), made on
  // demand; none in the native build.
  plat::TMenuHandle Handle();
  // Executes the action when there is one (enabled), else OnClick.
  void Click();

protected:
  void SetCommand(uint16_t Value) { FCommand = Value; }
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // The Windows menus of the tree are rebuilt.
  void MenuChanged();

private:
  void ActionChanged();
  void DropHandles();
  TMenuItem* Root();
  uint16_t FCommand = 0;
  std::u16string FCaption;
  bool FEnabled = true, FVisible = true, FChecked = false, FDefault = false;
  TMenuBreak FBreak = TMenuBreak::mbNone;
  TShortCut FShortCut = 0;
  int32_t FHelpContext = 0;
  TBasicAction* FAction = nullptr;
  std::vector<TMenuItem*> FItems;
  TMenuItem* FParent = nullptr;
  TMenu* FMenu = nullptr; // set on a menu's root item
  plat::TMenuHandle FHandle = nullptr;
  // False once the handle became a submenu of the parent's, which destroys it.
  bool FOwnsHandle = false;
};

class TMenu : public TComponent {
  TBX_CLASS_NAME(TMenu)
  friend class TMenuItem;

public:
  explicit TMenu(TComponent* AOwner);
  ~TMenu() override;
  TMenuItem* Items() const { return FItems; }
  bool OwnerDraw() const { return FOwnerDraw; }
  void SetOwnerDraw(bool Value);
  // The window that shows the menu and receives its commands; none until set.
  plat::TWndHandle WindowHandle() const { return FWindowHandle; }
  void SetWindowHandle(plat::TWndHandle Wnd);
  plat::TMenuHandle Handle() { return FItems->Handle(); }
  virtual bool IsMenuBar() const { return false; }

private:
  // The tree changed: a menu shown by a window gets its new Windows menu at once.
  void TreeChanged();
  TMenuItem* FItems;
  bool FOwnerDraw = false;
  plat::TWndHandle FWindowHandle = nullptr;
};

// The menu bar of a form.
class TMainMenu : public TMenu {
  TBX_CLASS_NAME(TMainMenu)
public:
  using TMenu::TMenu;
  // The window lets go of the bar before its Windows menu goes.
  ~TMainMenu() override { SetWindowHandle(nullptr); }
  bool IsMenuBar() const override { return true; }
};
