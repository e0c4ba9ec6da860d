/*
 * Exercises the item tree without a window: ownership of children, command identifiers, the link
 * to an action, shortcut texts and the way from an item up to its menu. Items made with new are
 * freed by the parent they were added to, unless the test deletes them first, while those on the
 * stack stay outside the trees.
 */
#include "gui/vcl/menus.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(MenuItem, ChildrenGoWithTheirParentAndCommandsAreUnique) {
  auto root = std::make_unique<TMenuItem>(nullptr);
  auto* a = new TMenuItem(nullptr);
  auto* b = new TMenuItem(nullptr);
  root->Add(a);
  root->Insert(0, b);
  EXPECT_EQ(root->Count(), 2);
  EXPECT_EQ(root->Items(0), b);
  // b went in at index 0 and pushed a to index 1.
  EXPECT_EQ(a->MenuIndex(), 1);
  EXPECT_EQ(a->Parent(), root.get());
  EXPECT_NE(a->Command(), b->Command());
  EXPECT_NE(a->Command(), root->Command());
  TMenuItem outside(nullptr);
  // With two children 2 is the last index allowed, and the check comes before the item is touched.
  EXPECT_THROW(root->Insert(3, &outside), Exception);
  EXPECT_EQ(outside.Parent(), nullptr);
  // A freed child leaves its parent; its identifier is free again.
  const uint16_t freed = a->Command();
  delete a;
  EXPECT_EQ(root->Count(), 1);
  TMenuItem again(nullptr);
  EXPECT_EQ(again.Command(), freed);
}

TEST(MenuItem, ALinkedActionGivesCaptionAndStateAndRunsOnClick) {
  TActionList list(nullptr);
  auto* act = new TAction(&list);
  act->SetActionList(&list);
  act->SetCaption(u"&Open");
  int runs = 0;
  act->OnExecute = [&](TObject*) { ++runs; };
  TMenuItem item(nullptr);
  item.SetAction(act);
  EXPECT_EQ(item.Caption(), u"&Open");
  // Each change of the action reaches the item through the callback registered in SetAction.
  act->SetChecked(true);
  act->SetEnabled(false);
  EXPECT_TRUE(item.Checked());
  EXPECT_FALSE(item.Enabled());
  item.Click(); // disabled: not executed
  EXPECT_EQ(runs, 0);
  act->SetEnabled(true);
  item.Click();
  EXPECT_EQ(runs, 1);
  // The list frees its actions; the item forgets its link.
  delete act;
  EXPECT_EQ(item.Action(), nullptr);
  EXPECT_EQ(list.ActionCount(), 0);
}

TEST(MenuItem, ShortCutTexts) {
  struct Row {
    TShortCut key;
    const char16_t* text;
  } rows[] = {{ShortCut('O', scCtrl), u"Ctrl+O"},
              {ShortCut(0x2E, scShift), u"Shift+Del"},
              {ShortCut(0x74, 0), u"F5"},
              {ShortCut('1', scCtrl | scAlt), u"Ctrl+Alt+1"},
              {scNone, u""}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.key);
    EXPECT_EQ(ShortCutToText(r.key), r.text);
  }
}

TEST(Menu, ItemsKnowTheirMenu) {
  TMainMenu menu(nullptr);
  auto* file = new TMenuItem(nullptr);
  auto* open = new TMenuItem(nullptr);
  menu.Items()->Add(file);
  file->Add(open);
  EXPECT_EQ(open->GetParentMenu(), &menu);
  EXPECT_FALSE(open->IsOwnerDraw());
  menu.SetOwnerDraw(true);
  // Nothing is stored in the item: the answer is looked up from the menu at each call.
  EXPECT_TRUE(open->IsOwnerDraw());
  TMenuItem loose(nullptr);
  EXPECT_EQ(loose.GetParentMenu(), nullptr);
}

} // namespace
