/*
 * Tests the menu unit through its public functions: identifier allocation and reuse, item creation
 * from flags, tree editing with its refusals, caption splitting, width arithmetic, the
 * standard-menu switch and the properties menu. The fixture restarts the identifier counter before
 * each test, so expected automatic identifiers can be written as fixed offsets from 0xFFFE. That
 * requires each test to destroy its items before it ends, through the owning menu, a smart pointer
 * or delete. Painting is not exercised here.
 */
#include "gui/styling/zyxmenu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "chemcalc/propsdll.h"
#include "gui/winobj/scaledbmp.h"
#include "platform/export.h"
#include "platform/msgbox.h"
#include "platform/testsupport/scopedset.h"

namespace {

// A styler with a cut-off width, to see it added.
class TCutOffStyler : public TMenuStylerSeam {
public:
  int32_t GetMenuCutOffWidth() override { return 3; }
};

class ZYXMenuTest : public testing::Test {
protected:
  // The switch is cleared before the styler is set; in the other order a switch left on would turn
  // owner drawing off in the new styler.
  void SetUp() override {
    ResetMenuCommandIDs();
    SetStdMenuSwitch(false);
    SetMenuStyler(std::make_unique<TMenuStylerSeam>());
  }
  // Leaves a plain styler and a cleared switch behind, so a cut-off styler set by one test does
  // not affect later code.
  void TearDown() override {
    SetStdMenuSwitch(false);
    SetMenuStyler(std::make_unique<TMenuStylerSeam>());
  }
};

// The direct children's identifiers in menu order, which lets one comparison check content and
// position together.
std::vector<uint16_t> Commands(const TMenuItem& Parent) {
  std::vector<uint16_t> c;
  for (int32_t i = 0; i < Parent.Count(); ++i) c.push_back(Parent.Items(i)->Command());
  return c;
}

TEST_F(ZYXMenuTest, AutomaticIdentifiersCountDownAndComeBackOnlyFromAFullPool) {
  std::vector<TZYXMenuItem*> items;
  // Takes 0xFFFE down to 0xFFFE - 50, leaving the counter at 0xFFFE - 51.
  for (int i = 0; i < 51; ++i) items.push_back(CreatePopupMenuItem());
  EXPECT_EQ(items[0]->Command(), 0xFFFE);
  EXPECT_EQ(items[1]->Command(), 0xFFFD);
  EXPECT_EQ(items[2]->Command(), 0xFFFC);
  // Freed identifiers wait in the pool until it holds more than 50.
  for (int i = 0; i < 50; ++i) delete items[i];
  // Exactly 50 does not exceed the reserve, so the next item still takes its identifier from the
  // counter.
  EXPECT_EQ(FreeMenuCommandCount(), 50);
  TZYXMenuItem* fresh = CreatePopupMenuItem();
  EXPECT_EQ(fresh->Command(), 0xFFFE - 51);
  // The 51st freed identifier: the next allocation takes the first one freed.
  delete items[50];
  EXPECT_EQ(FreeMenuCommandCount(), 51);
  // With 51 pooled the oldest entry is taken, which brings the pool back to 50 and sends the
  // following allocation to the counter again.
  TZYXMenuItem* reused = CreatePopupMenuItem();
  EXPECT_EQ(reused->Command(), 0xFFFE);
  EXPECT_EQ(FreeMenuCommandCount(), 50);
  TZYXMenuItem* next = CreatePopupMenuItem();
  EXPECT_EQ(next->Command(), 0xFFFE - 52);
  delete fresh;
  delete reused;
  delete next;
}

TEST_F(ZYXMenuTest, APooledIdentifierALiveCopyCarriesIsSkipped) {
  std::vector<TZYXMenuItem*> items;
  // Two more than the reserve: one entry can be dropped and the pool still holds enough for a
  // second try.
  for (int i = 0; i < 52; ++i) items.push_back(CreatePopupMenuItem());
  // The copy carries 0xFFFE as well, and keeps it live after the original is deleted.
  TZYXMenuItem* copy = TZYXMenuItem::CopyFrom(*items[0]);
  EXPECT_EQ(copy->Command(), 0xFFFE);
  EXPECT_TRUE(LiveMenuItems()->ContainsID(0xFFFE));
  // The first deletion pools 0xFFFE although the copy still uses it; the check comes at
  // allocation, not here.
  for (TZYXMenuItem* i : items) delete i;
  EXPECT_EQ(FreeMenuCommandCount(), 52);
  TZYXMenuItem* next = CreatePopupMenuItem();
  EXPECT_EQ(next->Command(), 0xFFFD);
  EXPECT_EQ(FreeMenuCommandCount(), 50); // 0xFFFE dropped, 0xFFFD taken
  // Both deletions pool their identifiers again, the copy's 0xFFFE included, as it was dropped
  // from the pool before.
  delete next;
  delete copy;
}

TEST_F(ZYXMenuTest, ExplicitIdentifiersAreNeverPooled) {
  // 10 lies far below the counter, so the destructor does not treat it as automatic and the pool
  // stays empty.
  auto* item = new TZYXMenuItem(u"Ten", 10, 0, nullptr);
  EXPECT_EQ(item->Command(), 10);
  EXPECT_FALSE(IsAutoMenuCommandID(10));
  EXPECT_TRUE(LiveMenuItems()->ContainsID(10));
  delete item;
  EXPECT_EQ(FreeMenuCommandCount(), 0);
  EXPECT_FALSE(LiveMenuItems()->ContainsID(10));
  TZYXLookMenuItem owner(nullptr);
  // The constructor with an owner raises, whatever the owner is.
  EXPECT_ANY_THROW(TZYXMenuItem refused(&owner));
}

TEST_F(ZYXMenuTest, TheFrameworkGetsItsOwnIdentifierBack) {
  TZYXMenuItem* item = CreatePopupMenuItem();
  // Saved now because the item is gone by the time the value is compared.
  const uint16_t framework = item->FVCLCommand;
  EXPECT_NE(item->Command(), framework);
  delete item;
  // The framework's lowest free identifier is the one the item held.
  TMenuItem plain(nullptr);
  EXPECT_EQ(plain.Command(), framework);
}

TEST_F(ZYXMenuTest, CreationTakesFlagsIdentifiersAndActions) {
  TZYXActionList list(nullptr);
  // Each row gives the constructor's input and the state expected afterwards. The order matters
  // for the automatic identifiers: the first popup row gets 0xFFFE and the second 0xFFFD. The
  // first one is pooled when its item dies, but one entry is below the reserve and so is not
  // reused.
  struct Row {
    const char* name;
    const char16_t* caption;
    int32_t command;
    uint32_t flags;
    uint16_t id;
    bool action, enabled, checked;
    TMenuBreak brk;
    const char16_t* shown;
  } rows[] = {
      {"separator", u"-", 0, mf::Separator, 0, false, true, false, TMenuBreak::mbNone, u"-"},
      {"separator flag", u"x", 7, mf::Separator, 7, false, true, false, TMenuBreak::mbNone, u"-"},
      {"popup -1", u"Sub", -1, mf::Popup, 0xFFFE, true, true, false, TMenuBreak::mbNone, u"Sub"},
      {"popup 0xFFFF", u"Sub", 0xFFFF, mf::Popup | mf::Separator, 0xFFFD, true, true, false,
       TMenuBreak::mbNone, u"Sub"},
      {"popup 5", u"Five", 5, mf::Popup, 5, true, true, false, TMenuBreak::mbNone, u"Five"},
      {"low 16 bits", u"Wide", 0x12345, 0, 0x2345, true, true, false, TMenuBreak::mbNone, u"Wide"},
      // Without an action list: a linked action would give its own state.
      {"grayed checked", u"G", 20, mf::Grayed | mf::Checked, 20, false, false, true,
       TMenuBreak::mbNone, u"G"},
      {"disabled break", u"D", 21, mf::Disabled | mf::MenuBreak | mf::MenuBarBreak, 21, false,
       false, false, TMenuBreak::mbBreak, u"D"},
      {"bar break", u"B", 22, mf::MenuBarBreak, 22, false, true, false, TMenuBreak::mbBarBreak,
       u"B"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Separators are given the list as well, to check that no action is linked even though one
    // could be made.
    const bool separator = r.flags & mf::Separator && !(r.flags & mf::Popup);
    TZYXMenuItem item(r.caption, r.command, r.flags, r.action || separator ? &list : nullptr);
    EXPECT_EQ(item.Command(), r.id);
    EXPECT_EQ(item.Caption(), r.shown);
    EXPECT_EQ(item.Enabled(), r.enabled);
    EXPECT_EQ(item.Checked(), r.checked);
    EXPECT_EQ(item.Break(), r.brk);
    if (r.action) {
      // An assertion that ends the test, since the next line dereferences the action.
      ASSERT_NE(item.Action(), nullptr);
      EXPECT_EQ(static_cast<TZYXAction*>(item.Action())->FCommand, r.id);
    } else {
      EXPECT_EQ(item.Action(), nullptr);
    }
  }
}

TEST_F(ZYXMenuTest, InsertionModesAndRefusals) {
  int32_t boxes = 0;
  // The hook's lambda captures nothing, so it reaches the local count through this static pointer,
  // set again on each run.
  static int32_t* counter;
  counter = &boxes;
  plat::test::TScopedSet noBoxes(MessageBoxHook,
                                 [](plat::TWndHandle, const char16_t*, const char16_t*, uint32_t) {
                                   ++*counter;
                                   // Answering No takes the abort path, whose exception
                                   // InsertOrModifyMenuItem must catch and turn into a plain
                                   // false.
                                   return int32_t(plat::id::No);
                                 });
  std::unique_ptr<TZYXMenuItem> popup(CreatePopupMenuItem());
  TMenuItem* p = popup.get();
  ASSERT_TRUE(AppendMenuItem(p, 0, 10, u"Ten", nullptr));
  ASSERT_TRUE(AppendMenuItem(p, 0, 20, u"Twenty", nullptr));
  // The rows build on one another: each starts from the list the previous one left, so inserting
  // or reordering rows changes the expectations after it. For example "mode 1 by command" finds 20
  // at index 2 of {40, 10, 20, 10, 30} and puts 50 before it.
  struct Row {
    const char* name;
    int32_t position;
    uint32_t flags;
    uintptr_t id;
    TMenuInsertMode mode;
    bool result;
    std::vector<uint16_t> after;
  } rows[] = {
      {"duplicate", 0, 0, 10, mimAppend, false, {10, 20}},
      {"separator always", 0, mf::Separator, 10, mimAppend, true, {10, 20, 10}},
      {"mode 1 at the count", 3, 0, 30, mimInsert, true, {10, 20, 10, 30}},
      {"mode 1 by position", 0, mf::ByPosition, 40, mimInsert, true, {40, 10, 20, 10, 30}},
      {"negative position", -1, mf::ByPosition, 50, mimInsert, false, {40, 10, 20, 10, 30}},
      {"position past the end", 9, mf::ByPosition, 50, mimInsert, false, {40, 10, 20, 10, 30}},
      {"mode 1 by command", 20, 0, 50, mimInsert, true, {40, 10, 50, 20, 10, 30}},
      {"mode 2 by command", 20, 0, 60, mimReplace, true, {40, 10, 50, 60, 10, 30}},
      // A refused replacement keeps the item it would have replaced.
      {"mode 2 to a present identifier", 60, 0, 50, mimReplace, false, {40, 10, 50, 60, 10, 30}},
      {"mode 2 to a nil submenu", 60, mf::Popup, 0, mimReplace, false, {40, 10, 50, 60, 10, 30}},
      {"mode 2 keeping its identifier", 60, 0, 60, mimReplace, true, {40, 10, 50, 60, 10, 30}},
      {"missing command", 99, 0, 70, mimInsert, false, {40, 10, 50, 60, 10, 30}},
      {"bitmap", 0, mf::Bitmap, 80, mimAppend, false, {40, 10, 50, 60, 10, 30}},
      {"owner-draw", 0, mf::OwnerDraw, 80, mimAppend, false, {40, 10, 50, 60, 10, 30}},
      {"nil submenu", 0, mf::Popup, 0, mimAppend, false, {40, 10, 50, 60, 10, 30}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(InsertOrModifyMenuItem(p, r.position, r.flags, r.id, u"New", r.mode, nullptr),
              r.result);
    // Compared for refused calls too, which shows that they leave the list as it was.
    EXPECT_EQ(Commands(*p), r.after);
  }
  EXPECT_EQ(boxes, 2); // the not-implemented box for the bitmap and the owner-draw rows
  // The counting hook goes back here, after the last row that opens a box.
  noBoxes.Restore();

  TZYXMenuItem* sub = CreatePopupMenuItem();
  // From here on the popup owns the submenu, so the test does not delete it.
  ASSERT_TRUE(AppendMenuItem(p, mf::Popup, reinterpret_cast<uintptr_t>(sub), u"&More", nullptr));
  EXPECT_EQ(p->Items(p->Count() - 1), sub);
  EXPECT_EQ(sub->Caption(), u"&More");
  // An identifier inside a submenu counts as present under the parent.
  ASSERT_TRUE(AppendMenuItem(sub, 0, 77, u"Deep", nullptr));
  EXPECT_FALSE(AppendMenuItem(p, 0, 77, u"Again", nullptr));

  // An object that is neither a menu nor a menu item, to reach the refusal of a bad target.
  TZYXActionList notAMenu(nullptr);
  EXPECT_FALSE(AppendMenuItem(&notAMenu, 0, 1, u"x", nullptr));
  EXPECT_FALSE(AppendMenuItem(nullptr, 0, 1, u"x", nullptr));
  TMainMenu menu(nullptr);
  EXPECT_TRUE(AppendMenuItem(&menu, 0, 1, u"&File", nullptr));
  EXPECT_EQ(Commands(*menu.Items()), std::vector<uint16_t>{1});
}

TEST_F(ZYXMenuTest, ASubmenuNeverGoesBelowItselfAndReplacingItByItselfKeepsIt) {
  // Builds root > sub > deep > 30, three levels, so that a loop can be tried at different depths.
  std::unique_ptr<TZYXMenuItem> root(CreatePopupMenuItem());
  TZYXMenuItem* sub = CreatePopupMenuItem();
  ASSERT_TRUE(AppendMenuItem(root.get(), 0, 10, u"Ten", nullptr));
  ASSERT_TRUE(AppendMenuItem(root.get(), mf::Popup, reinterpret_cast<uintptr_t>(sub), u"&More",
                             nullptr));
  TZYXMenuItem* deep = CreatePopupMenuItem();
  ASSERT_TRUE(AppendMenuItem(sub, mf::Popup, reinterpret_cast<uintptr_t>(deep), u"Deep", nullptr));
  ASSERT_TRUE(AppendMenuItem(deep, 0, 30, u"Thirty", nullptr));

  // The tree would loop: refused, nothing moves.
  struct Row {
    const char* name;
    TMenuItem* target;
    TMenuItem* submenu;
  } loops[] = {{"into itself", sub, sub}, {"below itself", deep, sub}, {"the root", sub, root.get()}};
  for (const Row& r : loops) {
    SCOPED_TRACE(r.name);
    EXPECT_FALSE(AppendMenuItem(r.target, mf::Popup, reinterpret_cast<uintptr_t>(r.submenu),
                                u"Loop", nullptr));
    // The three parent links are checked after each refusal, so a half-done move would show.
    EXPECT_EQ(root->Parent(), nullptr);
    EXPECT_EQ(sub->Parent(), root.get());
    EXPECT_EQ(deep->Parent(), sub);
  }

  // Replacing a submenu by itself renames it in place.
  EXPECT_TRUE(InsertOrModifyMenuItem(root.get(), sub->Command(), mf::Popup,
                                     reinterpret_cast<uintptr_t>(sub), u"&Less", mimReplace,
                                     nullptr));
  // The submenu keeps its place after 10, its identifier and its children; the caption alone
  // changes.
  EXPECT_EQ(Commands(*root), (std::vector<uint16_t>{10, sub->Command()}));
  EXPECT_EQ(sub->Caption(), u"&Less");
  EXPECT_EQ(sub->Items(0), deep);
  // Replacing a submenu by one of its own children keeps the child.
  EXPECT_TRUE(InsertOrModifyMenuItem(root.get(), sub->Command(), mf::Popup,
                                     reinterpret_cast<uintptr_t>(deep), u"Up", mimReplace,
                                     nullptr));
  // The old submenu has been deleted by now, so sub must not be used from here on. Its child
  // survives because it was detached first, and it takes the freed place with its own child 30
  // still inside.
  EXPECT_EQ(Commands(*root), (std::vector<uint16_t>{10, deep->Command()}));
  EXPECT_EQ(deep->Caption(), u"Up");
  EXPECT_EQ(Commands(*deep), std::vector<uint16_t>{30});
}

TEST_F(ZYXMenuTest, SearchByCommandSkipsForeignItemsWithTheirSubtrees) {
  TMainMenu menu(nullptr);
  // A plain framework item: the search does not look below it, so the 5 added under it stays
  // hidden.
  auto* plain = new TMenuItem(nullptr);
  menu.Items()->Add(plain);
  plain->Add(new TZYXMenuItem(u"Hidden", 5, 0, nullptr));
  auto* file = new TZYXMenuItem(u"File", 1, 0, nullptr);
  menu.Items()->Add(file);
  // An explicit identifier with the top bit set, to check that it is compared as unsigned.
  auto* open = new TZYXMenuItem(u"Open", 0xFFFE, 0, nullptr);
  file->Add(open);
  EXPECT_EQ(FindMenuItemByCommand(&menu, 0xFFFE), open);
  EXPECT_EQ(FindMenuItemByCommand(file, 1), file); // the start counts
  EXPECT_EQ(FindMenuItemByCommand(&menu, 5), nullptr);
  // The low 16 bits are 0xFFFE, so a comparison cut to 16 bits would find the Open item by
  // mistake.
  EXPECT_EQ(FindMenuItemByCommand(&menu, 0x1FFFE), nullptr); // full 32-bit comparison
  EXPECT_EQ(FindMenuItemByCommand(nullptr, 1), nullptr);
}

TEST_F(ZYXMenuTest, CaptionsSplitIntoTextAcceleratorAndShortcut) {
  // The columns are the caption, a shortcut set on the item, then the expected parts and the
  // measured and drawn texts. In "R&&D" the doubled ampersand is literal, so no accelerator
  // results; it is measured as one character but drawn from the doubled form.
  struct Row {
    const char16_t* caption;
    TShortCut shortcut;
    const char16_t *before, *accel, *after, *shortText, *measured, *display;
  } rows[] = {
      {u"Open\tCtrl+O", 0, u"Open", u"", u"", u"Ctrl+O", u"OpenCtrl+O", u"Open"},
      {u"Save &As", 0, u"Save ", u"A", u"s", u"", u"Save As", u"Save &As"},
      {u"R&&D", 0, u"R&D", u"", u"", u"", u"R&D", u"R&&D"},
      {u"&Print", ShortCut('P', scCtrl), u"", u"P", u"rint", u"Ctrl+P", u"PrintCtrl+P",
       u"&Print"},
      {u"A&&B &C\tF5", 0, u"A&B ", u"C", u"", u"F5", u"A&B CF5", u"A&&B &C"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.caption, r.caption + std::char_traits<char16_t>::length(r.caption)));
    TZYXMenuItem item(r.caption, 1, 0, nullptr);
    // Set after construction; the one row with a shortcut has no tab in its caption, so the text
    // must come from here.
    item.SetShortCut(r.shortcut);
    TMenuCaptionParts p = SplitMenuCaption(item);
    EXPECT_EQ(p.Before, r.before);
    EXPECT_EQ(p.Accel, r.accel);
    EXPECT_EQ(p.After, r.after);
    EXPECT_EQ(p.ShortCut, r.shortText);
    EXPECT_EQ(p.MeasuredText(), r.measured);
    EXPECT_EQ(p.DisplayText(), r.display);
  }
}

TEST_F(ZYXMenuTest, MeasuringArithmetic) {
  // The scale factors are global, so they are saved here and restored when the test ends.
  plat::test::TScopedSet<float> fx(IconFactorX), fy(IconFactorY);
  // Icons of 48 give a factor of 1.5, hence 28 becomes 42, 10 becomes 15 and 20 becomes 30.
  SetIconFactors(48, 48);
  EXPECT_EQ(ScaleToIconWidth(28), 42);
  SetMenuStyler(std::make_unique<TCutOffStyler>());
  TMainMenu menu(nullptr);
  auto* bar = new TZYXMenuItem(u"&File", 1, 0, nullptr);
  menu.Items()->Add(bar);
  auto* open = new TZYXMenuItem(u"Open\tCtrl+O", 2, 0, nullptr);
  bar->Add(open);
  // Its identifier is automatic, which is what earns the extra width below; it has no children.
  TZYXMenuItem* sub = CreatePopupMenuItem();
  bar->Add(sub);
  auto* line = new TZYXMenuItem(u"-", 0, mf::Separator, nullptr);
  bar->Add(line);
  EXPECT_TRUE(IsOnMenuBar(*bar));
  EXPECT_FALSE(IsOnMenuBar(*open));
  // An item on the bar gets the bare text width: neither the margins nor the cut-off of 3 are
  // added.
  EXPECT_EQ(MenuItemWidth(*bar, SplitMenuCaption(*bar), 30), 30);
  // 28 and 10 (shortcut) scaled by 1.5, plus the cut-off.
  EXPECT_EQ(MenuItemWidth(*open, SplitMenuCaption(*open), 100), 100 + 42 + 15 + 3);
  // An automatic identifier adds 20 scaled.
  EXPECT_EQ(MenuItemWidth(*sub, SplitMenuCaption(*sub), 0), 42 + 30 + 3);
  EXPECT_EQ(MenuItemHeight(*line), 9);
  // A larger scale must leave the separator height at 9.
  SetIconFactors(96, 96);
  EXPECT_EQ(MenuItemHeight(*line), 9);
}

TEST_F(ZYXMenuTest, TheStdMenuSwitchSurvivesAStylingChange) {
  // Letter case does not matter, but the prefix and the whole word do: "stdmenu" without a slash
  // or dash and "/STDMENUS" are not requests.
  struct Row {
    std::vector<std::u16string> params;
    bool requested;
  } rows[] = {{{u"/stdmenu"}, true},
              {{u"x", u"-StdMenu"}, true},
              {{u"/STDMENU"}, true},
              {{u"stdmenu"}, false},
              {{u"/STDMENUS"}, false},
              {{}, false}};
  for (const Row& r : rows) EXPECT_EQ(StdMenuRequested(r.params), r.requested);

  TZYXMenuItem item(u"Item", 1, 0, nullptr);
  EXPECT_TRUE(item.IsOwnerDraw());
  SetStdMenuSwitch(StdMenuRequested(std::vector<std::u16string>{u"/stdmenu"}));
  EXPECT_FALSE(item.IsOwnerDraw());
  // The new styler starts with owner drawing on; SetMenuStyler has to turn it off because the
  // switch is still set.
  SetMenuStyler(std::make_unique<TCutOffStyler>()); // a styling change
  EXPECT_FALSE(item.IsOwnerDraw());
  // Menus made owner-drawn keep their look items styled.
  TMainMenu menu(nullptr);
  // This class does not override IsOwnerDraw, so it follows the framework's rule and not the
  // styler's flag, which is off at this point.
  auto* look = new TZYXLookMenuItem(nullptr);
  menu.Items()->Add(look);
  SetupOwnerDrawMenusOf(&menu);
  EXPECT_TRUE(look->IsOwnerDraw());
}

TEST_F(ZYXMenuTest, SetupBindsEveryItemOfAComponentTree) {
  TComponent form(nullptr);
  // Owned by the form, so it is found through the form's component list; the items have no owner
  // and are found through the menu.
  auto* menu = new TMainMenu(&form);
  auto* top = new TMenuItem(nullptr);
  auto* child = new TMenuItem(nullptr);
  menu->Items()->Add(top);
  top->Add(child);
  SetupOwnerDrawMenusOf(&form);
  EXPECT_TRUE(menu->OwnerDraw());
  EXPECT_TRUE(bool(top->OnAdvancedDrawItem));
  EXPECT_TRUE(bool(child->OnMeasureItem));
  // Null is accepted and does nothing.
  SetupOwnerDrawMenusOf(nullptr);
}

// Entries are a caption and a name split by a slash and separated by semicolons. The empty entry
// in the middle is there on purpose.
const char* propsList = "logP/lp;Average Mass/am;;pKa/pk;";
// Without a buffer it returns the length needed. With one it copies at most Size bytes, including
// the terminator when that fits, and returns the length without it.
int32_t TBX_STDCALL PropsInfo(char* Buf, int32_t Size) {
  const int32_t n = int32_t(std::strlen(propsList));
  if (!Buf) return n;
  std::memcpy(Buf, propsList, size_t(std::min(n + 1, Size)));
  return n;
}

TEST_F(ZYXMenuTest, ThePropertiesMenuIsBuiltFromAppendedItems) {
  // Puts the earlier builder back at the end, since installing one changes a global pointer.
  plat::test::TScopedSet<decltype(PropsMenuBuilder)> builder(PropsMenuBuilder);
  InstallPropsMenuBuilder();
  TPropsEntries e;
  e.GetPropertiesInfo = &PropsInfo;
  TMolvanePropsDLL dll(e);
  std::unique_ptr<TObject> menu = dll.CreatePropertiesMenu(100);
  auto* popup = dynamic_cast<TZYXMenuItem*>(menu.get());
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(IsAutoMenuCommandID(popup->Command()));
  // Identifiers run on from 100 without a gap: the empty entry produces no item and uses up no
  // number.
  EXPECT_EQ(Commands(*popup), (std::vector<uint16_t>{100, 101, 102}));
  EXPECT_EQ(popup->Items(1)->Caption(), u"Average Mass");
  // The builder passes no action list, so its items have no linked action.
  EXPECT_EQ(popup->Items(1)->Action(), nullptr);
}

} // namespace
