/*
 * Creates, numbers, measures and paints owner-drawn menu items, and edits menu trees through
 * Win32-style flags and identifiers. Each item registers itself in a live set when it is built;
 * its destructor takes it out and may pass its identifier to a free pool, from which later
 * allocations draw. Measuring and drawing split the caption the same way and ask one replaceable
 * styler for colours, backgrounds and the cut-off width. Counter, pool, live set, menu font, item
 * height and styler are file-wide state without locking. InitZYXMenu fills the pool, live set and
 * font, so it belongs before the first item is created.
 */
#include "gui/styling/zyxmenu.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "chemcalc/propsdll.h"
#include "core/zyxrootdir.h"
#include "core/zyxstr.h"
#include "core/zyxsys.h"
#include "core/zyxwinutils.h"
#include "gui/graphics/dcport.h"
#include "gui/graphics/grdib.h"
#include "gui/winobj/scaledbmp.h"
#include "platform/gdi.h"
#include "platform/process.h"
#include "platform/resources.h"

namespace {

// One below 0xFFFF, which the item constructor accepts as a request for an automatic identifier
// when MF_POPUP is set.
constexpr uint16_t FirstAutoCommandID = 0xFFFE;
// The pool is drawn from only while it holds more than this many identifiers.
constexpr int32_t PoolReserve = 50;
// Pixels, used as they are: unlike the widths below, this height does not go through the icon
// scaling.
constexpr int32_t SeparatorHeight = 9;
// An item is a separator purely through this caption; no other mark is kept on it.
constexpr char16_t Separator[] = u"-";
constexpr uint32_t BitmapResourceType = 2;

// The identifier the next draw from the counter returns, so the values above it up to 0xFFFE have
// been given out already.
uint16_t nextID = FirstAutoCommandID;
// Holds identifiers disguised as pointers, so the collection must not own or free its entries.
// Null before start-up and after shutdown, which the users of the pool check for.
std::unique_ptr<TNotOwnerColl> freePool;
std::unique_ptr<TLiveMenuItems> liveItems;
plat::TLogFontW menuFont;
int32_t itemHeight = 0;
// Kept apart from the styler so that a replacement styler can be given the same setting.
bool stdMenu = false;
std::unique_ptr<TMenuStylerSeam> styler;

// The identifier itself becomes the pointer value; such a pointer is a key to compare and must not
// be dereferenced.
void* IDKey(uint16_t ID) { return reinterpret_cast<void*>(static_cast<uintptr_t>(ID)); }
uint16_t KeyID(void* Key) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(Key)); }

void CreateCommandPools() {
  // Replacing the live set forgets the items registered in the old one, and their identifiers
  // would then no longer be skipped when the pool is drawn from.
  freePool = std::make_unique<TNotOwnerColl>(10, 10);
  liveItems = std::make_unique<TLiveMenuItems>(50, 20);
}

} // namespace

// ---- The styler's part ----

void TMenuStylerSeam::DrawMenuItem(plat::TWndHandle, plat::TMenuHandle, plat::TGdiDC ADC,
                                   const TRect& ARect, bool ATopLevel, bool AEnabled,
                                   TMenuHL AHighlight) {
  // The brush is created for this one fill and deleted right after it. Without a brush the
  // background stays unpainted.
  plat::TGdiObject brush = CreateMenuItemBrush(AEnabled, AHighlight, ATopLevel);
  if (!brush) return;
  plat::Gdi().FillRect(ADC, ARect, brush);
  plat::Gdi().DeleteObject(brush);
}

void TMenuStylerSeam::DrawMenuSeparator(TDCPort* APort, const TRect& ARect) {
  if (!APort) return;
  // The line runs through the middle: with Top 20 and a height of 9, y is 20 + 4 = 24.
  const int32_t y = ARect.Top + ARect.Height() / 2;
  APort->Pen->SetSolidPen(1, StyledShadowColor());
  APort->Line(ARect.Left + 1, y, ARect.Right - 1, y);
}

uint32_t TMenuStylerSeam::GetMenuTextColor(bool, bool aEnabled, bool) {
  constexpr int32_t ColorMenuText = 7, ColorGrayText = 17;
  return plat::SystemColor(aEnabled ? ColorMenuText : ColorGrayText);
}

TMenuStylerSeam& MenuStyler() {
  // Goes through SetMenuStyler instead of assigning directly, so that a styler created on demand
  // also has its owner drawing turned off when the switch is on.
  if (!styler) SetMenuStyler(std::make_unique<TMenuStylerSeam>());
  return *styler;
}

void SetMenuStyler(std::unique_ptr<TMenuStylerSeam> Styler) {
  styler = std::move(Styler);
  // The switch can only turn owner drawing off; when it is off itself, the new styler keeps its
  // own setting. A null styler is accepted, and the next MenuStyler call then creates the plain
  // one.
  if (styler && stdMenu) styler->SetIsZYXmenusOwnerDraw(false);
}

namespace {
// The colour table of the check mark for a disabled item: the black mark in the colour of a
// disabled item's text, the grey around it (which that colour may equal) a key of its own.
constexpr uint32_t DisabledMarkKey = 0x00FF00FF;
// Table entries are stored blue first while colour values keep red in the low byte, so each entry
// is swapped on reading and swapped back on writing. The entry FF 00 00 (pure blue) reads as
// 0xFF0000. The table is changed in place, so the caller must pass a writable copy.
void RecolourDisabledCheckMark(uint8_t* Table, uint32_t Colours) {
  const uint32_t mark = MenuStyler().GetMenuTextColor(false, false, false);
  for (uint32_t i = 0; i < Colours; ++i) {
    uint8_t* q = Table + 4 * i; // blue, green, red, reserved
    const uint32_t ref = q[2] | q[1] << 8 | q[0] << 16;
    // Grey moves to the key so that a mark colour equal to grey is not made transparent along with
    // the background. Entries that are neither grey nor black keep their colour.
    const uint32_t to = ref == stdcolor::Gray ? DisabledMarkKey : ref == 0 ? mark : ref;
    q[0] = static_cast<uint8_t>(to >> 16);
    q[1] = static_cast<uint8_t>(to >> 8);
    q[2] = static_cast<uint8_t>(to);
  }
}

// The resource is a packed bitmap: header, colour table, then pixels, without a file header. The
// mark is scaled to the icon size and centred in R. When the resource is absent or shorter than a
// header nothing is drawn, and the item merely lacks its mark.
void DrawResourceCheckMark(TDCPort& Port, const TRect& R, bool Enabled) {
  auto bytes = plat::FindModuleResource(BitmapResourceType, u"CHMRK");
  if (!bytes || bytes->size() < sizeof(TBitmapInfoHeader)) return;
  TBitmapInfoHeader hdr;
  std::memcpy(&hdr, bytes->data(), sizeof(hdr));
  // A zero biClrUsed means a full table for the bit depth: 16 entries at 4 bits, 256 at 8 bits.
  // Above 8 bits no table is assumed.
  const uint32_t colours = hdr.biClrUsed ? hdr.biClrUsed
                                         : (hdr.biBitCount <= 8 ? 1u << hdr.biBitCount : 0u);
  // Where the pixels start. A 40-byte header with 16 colours gives 40 + 16 * 4 = 104.
  const size_t offset = hdr.biSize + colours * 4;
  if (offset >= bytes->size()) return;
  // A negative biHeight marks a bitmap stored top row first, so the size on screen needs the
  // absolute value.
  const int32_t w = ScaleToIconWidth(hdr.biWidth), h = ScaleToIconHeight(std::abs(hdr.biHeight));
  const int32_t x = R.Left + (R.Width() - w) / 2, y = R.Top + (R.Height() - h) / 2;
  // The resource bytes are read-only; the port only reads them. A disabled item's mark is
  // drawn through a recoloured copy of the header and colour table.
  void* info = const_cast<uint8_t*>(bytes->data());
  uint32_t transparent = stdcolor::Gray;
  // Declared outside the branch because info points into it until the drawing call below has
  // finished.
  std::vector<uint8_t> disabled;
  if (!Enabled) {
    disabled.assign(bytes->begin(), bytes->begin() + static_cast<std::ptrdiff_t>(offset));
    RecolourDisabledCheckMark(disabled.data() + hdr.biSize, colours);
    info = disabled.data();
    transparent = DisabledMarkKey;
  }
  Port.TransparentStretchDIB(TRect{x, y, x + w, y + h}, bytes->data() + offset, info, nullptr,
                             transparent);
}
} // namespace

TMenuCheckMarkProc DrawMenuCheckMark = DrawResourceCheckMark;

// ---- Identifiers ----

uint16_t AllocMenuCommandID() {
  // Draws from the front of the pool. An identifier still carried by a live copy is dropped and
  // the next one tried, as long as the count stays above the reserve: with 52 pooled and the first
  // one live, the second is returned and 50 remain. A dropped identifier is not lost, since the
  // destructor of the item carrying it offers it to the pool again.
  while (freePool && freePool->Count() > PoolReserve) {
    uint16_t id = KeyID(freePool->At(0));
    freePool->AtDelete(0);
    if (!liveItems || !liveItems->ContainsID(id)) return id;
  }
  // No lower bound: the application's own identifiers lie far below.
  return nextID--;
}

// Judges by range alone. After three draws the counter stands at 0xFFFB, so 0xFFFC and above count
// as automatic, including an identifier given explicitly in that range.
bool IsAutoMenuCommandID(uint16_t ID) { return ID > nextID; }
uint16_t NextMenuCommandID() { return nextID; }
int32_t FreeMenuCommandCount() { return freePool ? freePool->Count() : 0; }
TLiveMenuItems* LiveMenuItems() { return liveItems.get(); }

void ResetMenuCommandIDs() {
  nextID = FirstAutoCommandID;
  CreateCommandPools();
}

TLiveMenuItems::TLiveMenuItems(int32_t aLimit, int32_t aDelta) : TSortedColl(aLimit, aDelta) {
  // The items belong to their menus or creators; the set just refers to them.
  SetShouldFreeItem(false);
  // A copied item keeps its original's identifier, so two live items may share one key.
  SetDuplicates(true);
}

void* TLiveMenuItems::KeyOf(void* Item) const {
  // The key is read from the item at each call, so a command must not change while the item is in
  // the set or the sorted order breaks. Join therefore sets the command before inserting, and the
  // destructor takes the item out before changing it.
  return IDKey(static_cast<TZYXMenuItem*>(Item)->Command());
}

int32_t TLiveMenuItems::Compare(void* Key1, void* Key2) const {
  // Comparing as unsigned puts 0xFFFE after 10; as signed 16-bit values it would sort before it.
  const uint16_t a = KeyID(Key1), b = KeyID(Key2);
  return a < b ? -1 : (a > b ? 1 : 0);
}

bool TLiveMenuItems::ContainsID(uint16_t ID) const {
  int32_t i;
  return Search(IDKey(ID), i);
}

// ---- Items ----

void BindOwnerDrawHandlers(TMenuItem* Item) {
  // The handlers capture the bare item pointer and are stored in that same item, so they do not
  // outlive what they point to. Handlers assigned earlier are replaced.
  Item->OnAdvancedDrawItem = [Item](TObject* Sender, TCanvas* C, const TRect& R,
                                    TOwnerDrawState S) { SelfDrawItem(Item, Sender, C, R, S); };
  Item->OnMeasureItem = [Item](TObject* Sender, TCanvas* C, int32_t& W, int32_t& H) {
    SelfMeasureItem(Item, Sender, C, W, H);
  };
}

TZYXLookMenuItem::TZYXLookMenuItem(TComponent* aOwner) : TMenuItem(aOwner) {
  BindOwnerDrawHandlers(this);
}

TZYXMenuItem::TZYXMenuItem(TComponent* aOwner) : TZYXLookMenuItem(nullptr) {
  // The error leaves the constructor by exception, so the destructor of this class does not run
  // and neither the live set nor the pool is touched.
  RaiseAbstractCall();
}

void TZYXMenuItem::Join(uint16_t Command) {
  SetCommand(Command);
  if (liveItems) liveItems->Insert(this);
}

// FVCLCommand takes the identifier the framework assigned in the base constructor, before
// SetCommand replaces it; the destructor needs it back.
TZYXMenuItem::TZYXMenuItem(const std::u16string& aCaption, int32_t aCommand, uint32_t Flags,
                           TZYXActionList* ActionList)
    : TZYXLookMenuItem(nullptr), FVCLCommand(Command()) {
  // Without MF_POPUP these values are ordinary identifiers: 0 stays 0 and -1 becomes 0xFFFF.
  const bool automatic =
      (aCommand == 0 || aCommand == -1 || aCommand == 0xFFFF) && (Flags & mf::Popup);
  SetCommand(automatic ? AllocMenuCommandID() : static_cast<uint16_t>(aCommand & 0xFFFF));
  SetCaption(aCaption);
  // Comes after the caption, since the separator flag overwrites it with "-", and before the
  // separator test, which reads the caption.
  ApplyMenuFlags(this, Flags);
  if (!IsMenuSeparator(this) && ActionList)
    SetAction(ActionList->CreateAction(Command(), aCaption));
  Join(Command());
}

TZYXMenuItem::TZYXMenuItem() : TZYXLookMenuItem(nullptr), FVCLCommand(Command()) {
  Join(AllocMenuCommandID());
}

// Copies children recursively, but children that are not TZYXMenuItem are left out. Both items are
// then live under one identifier.
TZYXMenuItem::TZYXMenuItem(TCopyTag, const TZYXMenuItem& From)
    : TZYXLookMenuItem(nullptr), FVCLCommand(Command()) {
  SetCommand(From.Command());
  SetCaption(From.Caption());
  // Linked before the states below are set, so that From's own Enabled, Visible and Checked are
  // the values written last.
  SetAction(From.Action());
  SetEnabled(From.Enabled());
  SetVisible(From.Visible());
  SetChecked(From.Checked());
  SetBreak(From.Break());
  OnClick = From.OnClick;
  for (int32_t i = 0; i < From.Count(); ++i)
    if (auto* child = dynamic_cast<TZYXMenuItem*>(From.Items(i))) Add(CopyFrom(*child));
  Join(Command());
}

TZYXMenuItem* TZYXMenuItem::CopyFrom(const TZYXMenuItem& From) {
  return new TZYXMenuItem(TCopyTag{}, From);
}

// The order matters: the item leaves the live set while its key is still valid, its identifier is
// saved, and then the framework's own one is restored for the base destructor to release.
TZYXMenuItem::~TZYXMenuItem() {
  if (liveItems) liveItems->Delete(this);
  const uint16_t id = Command();
  SetCommand(FVCLCommand);
  // Copies share an identifier, so the pool is searched first to hold it just once. It may enter
  // while another copy lives; AllocMenuCommandID checks for that.
  if (IsAutoMenuCommandID(id) && freePool && freePool->IndexOf(IDKey(id)) < 0)
    freePool->Insert(IDKey(id));
}

// Asks the styler at each call, so a new styler or a changed switch also affects items that
// already exist.
bool TZYXMenuItem::IsOwnerDraw() const { return MenuStyler().GetIsZYXmenusOwnerDraw(); }

// ---- Flags and insertion ----

void ApplyMenuFlags(TMenuItem* Item, uint32_t Flags) {
  if (!Item) return;
  Item->SetEnabled(!(Flags & (mf::Grayed | mf::Disabled)));
  Item->SetChecked(Flags & mf::Checked);
  // MF_MENUBREAK wins when both break flags are given.
  if (Flags & mf::MenuBreak)
    Item->SetBreak(TMenuBreak::mbBreak);
  else if (Flags & mf::MenuBarBreak)
    Item->SetBreak(TMenuBreak::mbBarBreak);
  else
    Item->SetBreak(TMenuBreak::mbNone);
  // With MF_POPUP the separator flag is ignored and the caption stays.
  if ((Flags & mf::Separator) && !(Flags & mf::Popup)) Item->SetCaption(Separator);
}

bool IsMenuSeparator(const TMenuItem* Item) { return Item && Item->Caption() == Separator; }

TZYXMenuItem* CreatePopupMenuItem() { return new TZYXMenuItem(); }

bool AppendMenuItem(TObject* Target, uint32_t Flags, uintptr_t IDOrItem,
                    const std::u16string& Caption, TZYXActionList* ActionList) {
  return InsertOrModifyMenuItem(Target, 0, Flags, IDOrItem, Caption, mimAppend, ActionList);
}

namespace {
// The search by command, leaving out the subtree of Skip (none: nothing left out).
TZYXMenuItem* FindCommandOutside(TObject* Start, uint32_t ID, const TMenuItem* Skip) {
  TMenuItem* root = dynamic_cast<TMenuItem*>(Start);
  // Tested before the command, so that the skipped item itself cannot be the match either.
  if (Skip && root == Skip) return nullptr;
  // Compares all 32 bits of ID, so 0x1FFFE does not find an item with 0xFFFE.
  if (auto* z = dynamic_cast<TZYXMenuItem*>(Start); z && z->Command() == ID) return z;
  if (auto* menu = dynamic_cast<TMenu*>(Start)) root = menu->Items();
  if (!root) return nullptr;
  for (int32_t i = 0; i < root->Count(); ++i) {
    auto* child = dynamic_cast<TZYXMenuItem*>(root->Items(i));
    if (!child) continue;
    if (TZYXMenuItem* found = FindCommandOutside(child, ID, Skip)) return found;
  }
  return nullptr;
}
} // namespace

TZYXMenuItem* FindMenuItemByCommand(TObject* Start, uint32_t ID) {
  return FindCommandOutside(Start, ID, nullptr);
}

namespace {
// Whether Outer is Item or one of its ancestors.
bool Encloses(const TMenuItem* Outer, const TMenuItem* Item) {
  // Walks up the parents from Item, which counts as enclosed by itself.
  for (; Item; Item = Item->Parent())
    if (Item == Outer) return true;
  return false;
}
} // namespace

bool InsertOrModifyMenuItem(TObject* Target, int32_t Position, uint32_t Flags,
                            uintptr_t IDOrItem, const std::u16string& Caption,
                            TMenuInsertMode Mode, TZYXActionList* ActionList) {
  if (Flags & (mf::Bitmap | mf::OwnerDraw)) {
    // The box may answer No, which aborts; either way nothing is inserted.
    try {
      WarnNotImplemented();
    } catch (const EAbort&) {
    }
    return false;
  }
  // Works in three stages: find parent, index and reference item; make every remaining refusal;
  // only then delete, create and insert. A new check belongs in the second stage, before anything
  // in the tree changes.
  TMenuItem* container = dynamic_cast<TMenuItem*>(Target);
  if (auto* menu = dynamic_cast<TMenu*>(Target)) container = menu->Items();
  if (!container) return false;

  TMenuItem* parent = container;
  int32_t index = container->Count();
  TMenuItem* ref = nullptr;
  // In insert mode a Position equal to the child count means the end, even without MF_BYPOSITION:
  // with three children, 3 appends and is not looked up as a command.
  if (!(Mode == mimAppend || (Mode == mimInsert && Position == container->Count()))) {
    if (Flags & mf::ByPosition) {
      // The unsigned comparison also rejects negative positions, as -1 becomes 4294967295.
      if (static_cast<uint32_t>(Position) < static_cast<uint32_t>(container->Count()))
        ref = container->Items(Position);
    } else {
      // Searches the whole subtree, so the reference item may lie in a nested submenu; the new
      // item then goes beside it there. The search can also return the container itself, which is
      // refused if it has no parent.
      ref = FindMenuItemByCommand(container, static_cast<uint32_t>(Position));
    }
    if (!ref || !ref->Parent()) return false;
    parent = ref->Parent();
    index = ref->MenuIndex();
  }
  // With MF_POPUP the integer is a pointer to an existing TMenuItem, which the caller must
  // guarantee.
  TMenuItem* popup = (Flags & mf::Popup) ? reinterpret_cast<TMenuItem*>(IDOrItem) : nullptr;
  // A submenu put into itself or below itself would make the tree loop.
  if (popup && Encloses(popup, parent)) return false;
  // Refusals come before a replaced item goes, so that a refused call changes nothing; the
  // identifiers of the replaced item and its children do not count.
  const TMenuItem* leaving = Mode == mimReplace ? ref : nullptr;
  // Submenus and separators are exempt from the duplicate test. For other items it covers the
  // parent and everything below it, except the item being replaced.
  if (Flags & mf::Popup) {
    if (!popup) return false;
  } else if (!(Flags & mf::Separator) &&
             FindCommandOutside(parent, static_cast<uint32_t>(IDOrItem), leaving)) {
    return false;
  }
  if (leaving) {
    // A submenu replacing the item it lives in leaves it first; replacing an item by
    // itself keeps it.
    if (popup && popup != ref && Encloses(ref, popup)) popup->Parent()->Remove(popup);
    // Deleting an item takes its children with it, which is why a submenu held inside was detached
    // just before.
    if (popup != ref) delete ref;
  }

  TMenuItem* item = nullptr;
  if (popup) {
    item = popup;
    item->SetCaption(Caption);
  } else {
    item = new TZYXMenuItem(Caption, static_cast<int32_t>(IDOrItem), Flags, ActionList);
  }
  // The index was taken before the replaced item went, so it is capped at the present number of
  // children.
  parent->Insert(std::min(index, parent->Count()), item);
  return true;
}

void SetupOwnerDrawMenusOf(TComponent* Component) {
  if (!Component) return;
  // Child items are reached through their parent item or menu, not through component ownership, so
  // each kind needs its own way down.
  if (auto* item = dynamic_cast<TMenuItem*>(Component)) {
    BindOwnerDrawHandlers(item);
    for (int32_t i = 0; i < item->Count(); ++i) SetupOwnerDrawMenusOf(item->Items(i));
  } else if (auto* menu = dynamic_cast<TMenu*>(Component)) {
    SetupOwnerDrawMenusOf(menu->Items());
    menu->SetOwnerDraw(true);
  } else {
    for (int32_t i = 0; i < Component->ComponentCount(); ++i)
      SetupOwnerDrawMenusOf(Component->Components(i));
  }
}

// ---- Measuring ----

std::u16string TMenuCaptionParts::DisplayText() const {
  // Ampersands in the text are doubled to be drawn literally, and the single one marks the
  // accelerator: "A&B ", "C" and "" give "A&&B &C".
  std::u16string s = EscapeAmpersands(Before);
  if (!Accel.empty()) s += u"&" + Accel;
  return s + EscapeAmpersands(After);
}

TMenuCaptionParts SplitMenuCaption(const TMenuItem& Item) {
  TMenuCaptionParts p;
  std::u16string caption = Item.Caption();
  // The tab is cut off before the accelerator is looked for, so an ampersand in the shortcut text
  // is not taken for one. Text after a tab wins over the item's ShortCut.
  if (auto tab = caption.find(u'\t'); tab != std::u16string::npos) {
    p.ShortCut = caption.substr(tab + 1);
    caption.resize(tab);
  } else {
    p.ShortCut = ShortCutToText(Item.GetShortCut());
  }
  SplitAccelCaption(caption, p.Before, p.Accel, p.After);
  return p;
}

bool IsOnMenuBar(const TMenuItem& Item) {
  const TMenuItem* parent = Item.Parent();
  // The root of a menu has no parent itself, so a parent with a parent means the item is in a
  // submenu.
  if (!parent || parent->Parent()) return false;
  TMenu* menu = parent->GetParentMenu();
  return menu && menu->IsMenuBar() && menu->Items() == parent;
}

int32_t MenuItemHeight(const TMenuItem& Item) {
  return IsMenuSeparator(&Item) ? SeparatorHeight : itemHeight;
}

// At an icon scale of 1.5 and a cut-off of 3, a text of 100 with a shortcut needs 100 + 42 + 15 +
// 3 = 160. The 20 extra units depend on the identifier being automatic, not on the item having
// children.
int32_t MenuItemWidth(const TMenuItem& Item, const TMenuCaptionParts& Parts, int32_t TextWidth) {
  if (IsOnMenuBar(Item)) return TextWidth;
  int32_t w = TextWidth + ScaleToIconWidth(28);
  if (!Parts.ShortCut.empty()) w += ScaleToIconWidth(10);
  if (IsAutoMenuCommandID(Item.Command())) w += ScaleToIconWidth(20);
  return w + MenuStyler().GetMenuCutOffWidth();
}

const plat::TLogFontW& MenuFont() { return menuFont; }

namespace {
// The port's font: the menu font, bold for a default item.
void TakeMenuFont(TDCPort& Port, const TMenuItem& Item) {
  Port.Font->UseAllFonts();
  Port.Font->SetLogFont(menuFont);
  if (Item.Default()) Port.Font->StyleOn(gfsBold);
}
} // namespace

void MeasureMenuItemOn(TMenuItem& Item, plat::TGdiDC DC, int32_t& Width, int32_t& Height) {
  TDCPort port;
  port.BeginDraw(DC);
  Height = MenuItemHeight(Item);
  // The font must be in place before the text is measured, because the bold of a default item
  // changes its width.
  TakeMenuFont(port, Item);
  const TMenuCaptionParts parts = SplitMenuCaption(Item);
  Width = MenuItemWidth(Item, parts, port.CalcTextWidth(parts.MeasuredText()));
  port.EndDraw();
}

// ---- Drawing ----

void DrawMenuItemOn(TMenuItem& Item, plat::TGdiDC DC, TRect ARect, TOwnerDrawState State) {
  TMenuStylerSeam& st = MenuStyler();
  const bool onBar = IsOnMenuBar(Item);
  if (!onBar) {
    if (plat::TWndHandle wnd = plat::WindowOfDC(DC)) st.DrawMenuBorder(wnd);
    // Narrowed before anything is painted, so that background, shortcut and frame all stop short
    // of the cut-off.
    ARect.Right -= st.GetMenuCutOffWidth();
  }
  TDCPort port;
  port.BeginDraw(DC);
  TMenuHL hl = mhl_None;
  // On the bar hot-tracking wins over selection; in a popup just selection highlights.
  if (onBar)
    hl = (State & odHotLight) ? mhl_Ordinary : (State & odSelected) ? mhl_TopLevelSelected : mhl_None;
  else if (State & odSelected)
    hl = mhl_Ordinary;
  TMenu* menu = Item.GetParentMenu();
  st.DrawMenuItem(onBar && menu ? menu->WindowHandle() : nullptr, Item.Handle(), port.DC, ARect,
                  onBar, Item.Enabled(), hl);
  if (IsMenuSeparator(&Item)) {
    st.DrawMenuSeparator(&port, ARect);
    port.EndDraw();
    return;
  }
  TakeMenuFont(port, Item);
  const TMenuCaptionParts parts = SplitMenuCaption(Item);
  TRect text = ARect;
  int32_t x;
  if (onBar) {
    // Centred by the width without ampersands: a text of 30 in an item of 60 starts 15 from the
    // left.
    x = ARect.Left + (ARect.Width() - port.CalcTextWidth(parts.Before + parts.Accel + parts.After)) / 2;
  } else {
    if (Item.Checked())
      DrawMenuCheckMark(port, {ARect.Left + 1, ARect.Top, ARect.Left + ScaleToIconWidth(17), ARect.Bottom},
                        Item.Enabled());
    text.Left = ARect.Left + ScaleToIconWidth(18);
    x = text.Left;
  }
  const uint32_t colour = st.GetMenuTextColor(onBar, Item.Enabled(), hl != mhl_None);
  // The font applies a colour only when it changes: force it onto the DC.
  port.Font->SetColor(colour ^ 0xFFFFFF);
  port.Font->SetColor(colour);
  const int32_t y = text.Top + (text.Height() - port.Font->Height()) / 2;
  port.TypeSimpleText(x, y, parts.DisplayText(), false, false);
  // Right-aligned, ending 16 scaled units before the right edge.
  if (!parts.ShortCut.empty())
    port.TypeSimpleText(text.Right - port.CalcTextWidth(parts.ShortCut) - ScaleToIconWidth(16), y,
                        parts.ShortCut, false, false);
  if (Item.Default()) port.Font->StyleOff(gfsBold);
  if (Item.Enabled() && (hl == mhl_Ordinary || hl == mhl_TopLevelSelected)) {
    port.Pen->SetSolidPen(1, onBar ? st.GetMenuHighlightedFrameColor()
                                   : st.GetHighlightedFrameColor());
    // Right and Bottom lie just outside the rectangle, so the last column and row are one less.
    // The fifth point returns to the first to close the outline.
    const int32_t l = ARect.Left, t = ARect.Top, r = ARect.Right - 1, b = ARect.Bottom - 1;
    TPoint frame[] = {{l, b}, {l, t}, {r, t}, {r, b}, {l, b}};
    port.PolyLine(frame, 5);
  }
  port.EndDraw();
}

// ---- The "STDMENU" switch ----

bool StdMenuRequested(std::span<const std::u16string> Params) {
  if (TZYXParamsIni::HasParameter(u"STDMENU")) return true;
  for (const std::u16string& p : Params) {
    // The whole parameter must match, so "/STDMENUS" does not count.
    const std::u16string u = AsciiUpperCase(p);
    if (u == u"/STDMENU" || u == u"-STDMENU") return true;
  }
  return false;
}

void SetStdMenuSwitch(bool On) {
  stdMenu = On;
  // Turning the switch off does not turn owner drawing back on in the current styler; that takes a
  // new styler.
  if (On) MenuStyler().SetIsZYXmenusOwnerDraw(false);
}

bool StdMenuSwitch() { return stdMenu; }

// ---- The properties menu ----

namespace {
class TZYXPropsMenuBuilder : public TPropsMenuBuilder {
public:
  std::unique_ptr<TObject> NewPopup() override {
    return std::unique_ptr<TObject>(CreatePopupMenuItem());
  }
  void Append(TObject* Popup, std::u16string_view Caption, int32_t Command) override {
    // The result is dropped: a command already present in the popup is refused and simply adds no
    // second item.
    AppendMenuItem(Popup, 0, static_cast<uint32_t>(Command), std::u16string(Caption), nullptr);
  }
};
TZYXPropsMenuBuilder propsMenuBuilder;
} // namespace

void InstallPropsMenuBuilder() { PropsMenuBuilder = &propsMenuBuilder; }

// ---- Start-up ----

void InstallMenuOwnerDrawHook();

void InitZYXMenu() {
  InstallMenuOwnerDrawHook();
  plat::TNonClientMetrics ncm{};
  ncm.cbSize = sizeof(ncm);
  // If the metrics cannot be read, the font and the height keep their earlier values, at first a
  // default font record and 0.
  if (GetNonClientMetricsRec(ncm)) {
    menuFont = plat::LogFontOf(ncm.lfMenuFont);
    itemHeight = ncm.iMenuHeight;
  }
  CreateCommandPools();
  SetStdMenuSwitch(StdMenuRequested(plat::ProcessParams()));
  InstallPropsMenuBuilder();
}

void DoneZYXMenu() {
  // Cleared only while it still points to this builder, so one installed by other code stays.
  if (PropsMenuBuilder == &propsMenuBuilder) PropsMenuBuilder = nullptr;
  // Items destroyed after this find neither pool nor live set and skip both.
  freePool.reset();
  liveItems.reset();
  styler.reset();
  stdMenu = false;
}
