/*
 * Checks the actions and their list without a real window: PostActionCommand is pointed at a
 * recorder that appends each call to the global posted, and the tests compare that vector with
 * what they expect. The fixture builds the owner chain that a message action climbs, from list to
 * menu item to menu, and puts the real function back afterwards. The remaining tests use a list
 * with no owner, since lookup, creation, switching and deletion need no menu.
 */
#include "gui/styling/zyxactn.h"

#include <gtest/gtest.h>

#include <vector>

#include "gui/vcl/menus.h"

namespace {

// Compared whole, so a call with one wrong field fails the vector comparison.
struct TPosted {
  plat::TWndHandle Wnd;
  uint32_t Msg;
  uintptr_t WParam;
  intptr_t LParam;
  friend bool operator==(const TPosted&, const TPosted&) = default;
};
std::vector<TPosted> posted;
bool RecordPost(plat::TWndHandle Wnd, uint32_t Msg, uintptr_t WParam, intptr_t LParam) {
  posted.push_back({Wnd, Msg, WParam, LParam});
  return true;
}

// The number is only compared here; RecordPost calls nothing on it.
plat::TWndHandle const FakeWnd = reinterpret_cast<plat::TWndHandle>(0x1234);

// A menu showing in a (fake) window, owning the action list through one of its items.
class MessageActionTest : public testing::Test {
protected:
  void SetUp() override {
    // posted is global and outlives the fixture, so calls left by an earlier test are dropped
    // here.
    posted.clear();
    PostActionCommand = RecordPost;
    menu.SetWindowHandle(FakeWnd);
    item = new TMenuItem(nullptr);
    // The item must sit in the menu, or GetParentMenu would not lead from the list's owner to the
    // window.
    menu.Items()->Add(item);
    list = new TZYXActionList(item);
  }
  void TearDown() override { PostActionCommand = plat::PostMenuCommand; }
  TMenu menu{nullptr};
  TMenuItem* item = nullptr;
  TZYXActionList* list = nullptr;
};

TEST_F(MessageActionTest, PostsTheCommandOnlyWhenEnabledVisibleAndNonZero) {
  struct Row {
    const char* name;
    uint16_t command;
    bool enabled, visible;
    bool posts;
  } rows[] = {{"enabled and visible", 0x0123, true, true, true},
              {"disabled", 0x0123, false, true, false},
              {"invisible", 0x0123, true, false, false},
              {"identifier 0", 0, true, true, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    posted.clear();
    auto* a = list->CreateMessageAction(nullptr, r.command, u"Run", u"");
    a->SetEnabled(r.enabled);
    a->SetVisible(r.visible);
    int runs = 0;
    a->OnExecute = [&](TObject*) {
      ++runs;
      EXPECT_TRUE(posted.empty()); // posted after the handler, never sent
    };
    // The handler runs in all four rows; the flags and the number decide only about the post.
    EXPECT_TRUE(a->Execute());
    EXPECT_EQ(runs, 1);
    if (r.posts)
      EXPECT_EQ(posted, (std::vector<TPosted>{{FakeWnd, 0x6123, 0, 0}}));
    else
      EXPECT_TRUE(posted.empty());
    // The handler refers to this row's runs, so the action must go before the row ends; the next
    // row then gets a new action instead of this one.
    list->DeleteAction(r.command);
  }
}

TEST_F(MessageActionTest, TheSumStaysIn32Bits) {
  // No OnExecute is set, and the command is posted all the same.
  list->CreateMessageAction(nullptr, 0xFFFE, u"Auto", u"")->Execute();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].Msg, 0x15FFEu);
}

TEST_F(MessageActionTest, NoMenuOrNoWindowPostsNothing) {
  // A list nobody owns.
  TZYXActionList loose(nullptr);
  int runs = 0;
  auto* a = loose.CreateMessageAction(nullptr, 7, u"Seven", u"");
  a->OnExecute = [&](TObject*) { ++runs; };
  // The list has no owner, so Execute returns before it looks for a window.
  a->Execute();
  // A menu without a window.
  menu.SetWindowHandle(nullptr);
  list->CreateMessageAction(nullptr, 8, u"Eight", u"")->Execute();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(posted.empty());
  // A list owned by the menu itself reaches its window.
  menu.SetWindowHandle(FakeWnd);
  // Here the list's owner is the menu itself, which takes the second cast in Execute.
  auto* own = new TZYXActionList(&menu);
  own->CreateMessageAction(nullptr, 9, u"Nine", u"")->Execute();
  EXPECT_EQ(posted, (std::vector<TPosted>{{FakeWnd, 0x6009, 0, 0}}));
}

TEST(ZYXActionList, IdentifierZeroAndTheTwoCreators) {
  TZYXActionList list(nullptr);
  TZYXAction* first = list.CreateAction(0, u"A");
  TZYXAction* second = list.CreateAction(0, u"B");
  EXPECT_NE(first, second); // identifier 0 always makes a new one
  EXPECT_EQ(list.ActionCount(), 2);
  EXPECT_EQ(list.CreateAction(0, u"C", u"hint"), first); // the hint overload finds it
  EXPECT_EQ(list.GetAction(0), first);
  list.CheckAction(0, true);
  EXPECT_TRUE(first->Checked());
  EXPECT_FALSE(second->Checked());

  TZYXAction* five = list.CreateAction(5, u"Five", u"Hint five");
  EXPECT_EQ(five->Hint(), u"Hint five");
  EXPECT_EQ(five->Caption(), u"Five");
  EXPECT_EQ(five->ActionList(), &list);
  EXPECT_EQ(list.CreateAction(5, u"Other"), five);
  // The plain action made above comes back, not a TMessageAction.
  EXPECT_EQ(list.CreateMessageAction(nullptr, 5, u"Other", u""), five);
  EXPECT_TRUE(list.ActionExist(5));
  EXPECT_FALSE(list.ActionExist(6));
}

TEST(ZYXActionList, SwitchesLinksAndDeletion) {
  TZYXActionList list(nullptr);
  TZYXAction* a = list.CreateAction(10, u"Copy");
  TZYXAction* b = list.CreateAction(11, u"Copy");
  int updates = 0, runs = 0;
  // Set before LinkToProc, which calls Update once itself.
  a->OnUpdate = [&](TObject*) { ++updates; };
  list.LinkToProc(10, [&](TObject*) { ++runs; }, 77);
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(a->HelpContext(), 77);
  a->Execute();
  EXPECT_EQ(runs, 1);
  list.LinkToHelp(u"Copy", 5);
  EXPECT_EQ(a->HelpContext(), 5); // the first of the two captions
  EXPECT_EQ(b->HelpContext(), 0);
  list.LinkToHelp(u"copy", 9); // case-sensitive: nothing
  EXPECT_EQ(a->HelpContext(), 5);
  list.LinkToHelp(11, 6);
  EXPECT_EQ(b->HelpContext(), 6);
  list.EnableAction(11, false);
  list.VisibleAction(11, false);
  EXPECT_FALSE(b->Enabled());
  EXPECT_FALSE(b->Visible());
  // Unknown identifiers change nothing.
  list.EnableAction(99, false);
  list.DeleteAction(99);
  EXPECT_EQ(list.ActionCount(), 2);
  list.DeleteAction(10);
  EXPECT_EQ(list.ActionCount(), 1);
  EXPECT_EQ(list.GetAction(10), nullptr);
}

TEST(ZYXAction, AutoCheckInvertsBeforeTheHandler) {
  TZYXActionList list(nullptr);
  TZYXAction* a = list.CreateAction(3, u"Grid");
  EXPECT_TRUE(a->HandlesTarget(nullptr));
  EXPECT_FALSE(a->FAutoCheck);
  a->FAutoCheck = true;
  bool seen = false;
  a->OnExecute = [&](TObject*) { seen = a->Checked(); };
  EXPECT_TRUE(a->Execute());
  // Checked went from false to true before the handler; the second run turns it back.
  EXPECT_TRUE(seen);
  a->Execute();
  EXPECT_FALSE(a->Checked());
}

} // namespace
