// Owner-drawn menus: items measured and painted by the system itself (the styler paints
// backgrounds, highlights, separators and borders; a device-context port the text), and
// Win32-style menu building for code that thinks in AppendMenu terms: items carry 16-bit
// command identifiers handed out from 0xFFFE down and recycled, and creation takes the
// system's MF_* flags. The calculation wrappers build their properties menu with
// CreatePopupMenuItem and AppendMenuItem.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "core/coll.h"
#include "gui/styling/colors.h"
#include "gui/styling/zyxactn.h"
#include "gui/vcl/menus.h"
#include "platform/gdicalls.h"

class TGraphPort;
class TDCPort;

// ---- The styler's part (a seam) ----

// What the menus ask of the styler. The base gives the plain look of the system colours;
// the styler of the styling unit takes over through SetMenuStyler.
class TMenuStylerSeam {
public:
  virtual ~TMenuStylerSeam() = default;
  virtual void DrawMenuItem(plat::TWndHandle AWnd, plat::TMenuHandle AMenu, plat::TGdiDC ADC,
                            const TRect& ARect, bool ATopLevel, bool AEnabled,
                            TMenuHL AHighlight);
  virtual void DrawMenuSeparator(TDCPort* APort, const TRect& ARect);
  // Paints the border of the popup window; true when it did.
  virtual bool DrawMenuBorder(plat::TWndHandle Wnd) { return false; }
  virtual int32_t GetMenuCutOffWidth() { return 0; }
  virtual uint32_t GetMenuTextColor(bool aMainMenu, bool aEnabled, bool aActive);
  virtual uint32_t GetMenuHighlightedFrameColor() { return HighlightFrameColor(); }
  virtual uint32_t GetHighlightedFrameColor() { return HighlightFrameColor(); }
  bool GetIsZYXmenusOwnerDraw() const { return FOwnerDraw; }
  void SetIsZYXmenusOwnerDraw(bool aFlag) { FOwnerDraw = aFlag; }

private:
  bool FOwnerDraw = true;
};
// The styler in use; the plain one until another is set.
TMenuStylerSeam& MenuStyler();
// A new styler takes over (a styling change); the "STDMENU" switch applies to it too.
void SetMenuStyler(std::unique_ptr<TMenuStylerSeam> Styler);

// Draws the check mark into R (the image list's item in the styled build); the default
// draws the "CHMRK" bitmap centred, its grey transparent.
using TMenuCheckMarkProc = void (*)(TDCPort& Port, const TRect& R, bool Enabled);
extern TMenuCheckMarkProc DrawMenuCheckMark;

// ---- Items ----

// Win32 menu flags understood by the creation calls.
namespace mf = plat::mf;

// A framework item drawn by the system's look; the two handlers are bound to it.
class TZYXLookMenuItem : public TMenuItem {
  TBX_CLASS_NAME(TZYXLookMenuItem)
public:
  explicit TZYXLookMenuItem(TComponent* aOwner);
};

class TZYXMenuItem : public TZYXLookMenuItem {
  TBX_CLASS_NAME(TZYXMenuItem)
public:
  // Refused: items of this class have no owner (raises the abstract-call error).
  explicit TZYXMenuItem(TComponent* aOwner);
  // aCommand 0, -1 or 0xFFFF with MF_POPUP takes an automatic identifier, any other the
  // low 16 bits of aCommand. The flags are applied; an item that is not a separator links
  // to the action the list makes for its identifier and caption.
  TZYXMenuItem(const std::u16string& aCaption, int32_t aCommand, uint32_t Flags,
               TZYXActionList* ActionList);
  // An empty item with an automatic identifier, for submenus.
  TZYXMenuItem();
  // A copy keeping From's identifier, with caption, action, Enabled, Visible, Checked,
  // Break, OnClick and copies of the children; not the default flag, shortcut or images.
  static TZYXMenuItem* CopyFrom(const TZYXMenuItem& From);
  // Gives the framework back its own identifier; an automatic one goes to the free pool.
  ~TZYXMenuItem() override;
  // The styler's choice, whatever the menu's OwnerDraw says.
  bool IsOwnerDraw() const override;
  uint16_t FVCLCommand = 0;

private:
  struct TCopyTag {};
  TZYXMenuItem(TCopyTag, const TZYXMenuItem& From);
  void Join(uint16_t Command);
};

// The live TZYXMenuItem objects keyed by command identifier (unsigned 16-bit order), with
// duplicates; owns nothing.
class TLiveMenuItems : public TSortedColl {
  TBX_COLL_CLASS(TLiveMenuItems)
public:
  TLiveMenuItems(int32_t aLimit = 50, int32_t aDelta = 20);
  ~TLiveMenuItems() override { DeleteAll(); }
  void FreeItem(void*) override {}
  void* KeyOf(void* Item) const override;
  int32_t Compare(void* Key1, void* Key2) const override;
  bool ContainsID(uint16_t ID) const;
};

// ---- Unit operations ----

// The next automatic identifier: from the free pool, oldest first, while it holds more than
// 50 (skipping identifiers a live item still carries), else the counter counting down.
uint16_t AllocMenuCommandID();
// Whether ID was handed out by the counter (greater than its current value).
bool IsAutoMenuCommandID(uint16_t ID);
// The counter, the pool and the live set; tests read them.
uint16_t NextMenuCommandID();
int32_t FreeMenuCommandCount();
TLiveMenuItems* LiveMenuItems();

// Enabled, Checked, Break and the separator caption from MF_* flags; nothing for nil.
void ApplyMenuFlags(TMenuItem* Item, uint32_t Flags);
bool IsMenuSeparator(const TMenuItem* Item);
// A new empty TZYXMenuItem (automatic identifier) to fill as a submenu.
TZYXMenuItem* CreatePopupMenuItem();
// The AppendMenu counterpart: InsertOrModifyMenuItem with position 0 and mode 0.
bool AppendMenuItem(TObject* Target, uint32_t Flags, uintptr_t IDOrItem,
                    const std::u16string& Caption, TZYXActionList* ActionList);
enum TMenuInsertMode : int32_t { mimAppend = 0, mimInsert = 1, mimReplace = 2 };
// Target is a TMenu (its Items) or a TMenuItem. Position: a child index with
// MF_BYPOSITION (unsigned), else a command identifier. IDOrItem: the new identifier, or
// with MF_POPUP the submenu item (a TMenuItem*) to insert. False for every refusal
// (MF_BITMAP or MF_OWNERDRAW after the not-implemented box, a bad target, no reference
// item, a nil submenu, a submenu that would go into itself or below itself, an identifier
// already under the parent outside the replaced item); true when inserted. A refused call
// changes nothing. Replacing an item by a submenu it holds (or by itself) keeps that submenu.
bool InsertOrModifyMenuItem(TObject* Target, int32_t Position, uint32_t Flags,
                            uintptr_t IDOrItem, const std::u16string& Caption,
                            TMenuInsertMode Mode, TZYXActionList* ActionList);
// The item carrying the identifier: Start itself when it is a TZYXMenuItem that does,
// else depth first among the TZYXMenuItem descendants (of Items for a TMenu); other items
// are skipped with their subtrees. None when absent.
TZYXMenuItem* FindMenuItemByCommand(TObject* Start, uint32_t ID);
// Binds the two handlers to every menu item in the component tree and makes every menu
// owner-drawn.
void SetupOwnerDrawMenusOf(TComponent* Component);
void BindOwnerDrawHandlers(TMenuItem* Item);

// ---- Measuring and drawing ----

struct TMenuCaptionParts {
  std::u16string Before, Accel, After, ShortCut;
  // The text measured: all four without any "&".
  std::u16string MeasuredText() const { return Before + Accel + After + ShortCut; }
  // The text drawn: "&" before the accelerator, other ampersands doubled.
  std::u16string DisplayText() const;
};
// The shortcut text after the first tab (else the item's ShortCut as text); the rest split
// at its first single "&".
TMenuCaptionParts SplitMenuCaption(const TMenuItem& Item);
// Whether the item sits on a menu bar (its parent is a main menu's root).
bool IsOnMenuBar(const TMenuItem& Item);
// The height of an item: 9 for a separator, else the system's menu height of start-up.
int32_t MenuItemHeight(const TMenuItem& Item);
// The width of an item whose measured text is TextWidth.
int32_t MenuItemWidth(const TMenuItem& Item, const TMenuCaptionParts& Parts, int32_t TextWidth);
// The font of the measured and drawn items (the system's menu font of start-up).
const plat::TLogFontW& MenuFont();

// Measures and draws on a device context (natively nothing is drawn).
void MeasureMenuItemOn(TMenuItem& Item, plat::TGdiDC DC, int32_t& Width, int32_t& Height);
void DrawMenuItemOn(TMenuItem& Item, plat::TGdiDC DC, TRect ARect, TOwnerDrawState State);
// The handlers bound to items: they draw and measure on the canvas's device context.
void SelfDrawItem(TMenuItem* Self, TObject* Sender, TCanvas* ACanvas, const TRect& ARect,
                  TOwnerDrawState State);
void SelfMeasureItem(TMenuItem* Self, TObject* Sender, TCanvas* ACanvas, int32_t& Width,
                     int32_t& Height);

// Windows builds: installed as the forms' FormWndProcHook. Answers WM_DRAWITEM and
// WM_MEASUREITEM of menu items found by identifier in the form's main menu whose handler
// is assigned; false for anything else and when anything raises.
struct TMessage;
class TCustomForm;
bool MenuOwnerDrawHook(TCustomForm* Form, TMessage& Message);

// ---- The "STDMENU" switch ----

// True when params.ini's [Common] asks for "STDMENU" or a parameter, in upper case, is
// "/STDMENU" or "-STDMENU".
bool StdMenuRequested(std::span<const std::u16string> Params);
// Set at start-up; every styler set later gets it too.
void SetStdMenuSwitch(bool On);
bool StdMenuSwitch();

// ---- The properties menu of the property library ----

// Builds it from TZYXMenuItem items; installed at start-up.
void InstallPropsMenuBuilder();

// Start-up: the form hook (Windows), the menu font and height, the pool and live set, the
// "STDMENU" switch from the process's parameters, the properties-menu builder.
void InitZYXMenu();
void DoneZYXMenu();
// For tests: a fresh counter, pool and live set (the live set must be empty).
void ResetMenuCommandIDs();
