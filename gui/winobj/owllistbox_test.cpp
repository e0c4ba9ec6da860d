/*
 * Exercises the list box on the fixture's form: what the string operations answer, how the
 * transfer item goes out and comes back, and when the copy menu offers its two commands. Make
 * builds a box by CreateByData and fills it by AddString, while the template cases go through
 * FromTemplate and CreateFromTemplate. One menu test calls the menu's methods directly; the other
 * shows the form, clicks with the mouse and lets a driver answer the menu. Both read the outcome
 * from the clipboard, which is shared by the whole desktop.
 */
#ifdef _WIN32
#include "gui/winobj/owllistbox.h"

#include <gtest/gtest.h>

#include "core/strbuf.h"
#include "gui/winobj/listbox_default_popupmenu.h"
#include "gui/winobj/owltestutil.h"
#include "platform/testsupport/popupdriver.h"

namespace {

class ListBox : public TOwlTest {
protected:
  // The form is the parent and the caller gets a plain pointer that it does not delete. The id is
  // 5 for each box, so two boxes of one test share it.
  TOWLListBox* Make(std::initializer_list<const char16_t*> Items) {
    auto* b = TOWLListBox::CreateByData(Form.get(), 5, 0, 0, 100, 100);
    for (const char16_t* s : Items) b->AddString(s);
    return b;
  }
};

TEST_F(ListBox, StringsInAndOut) {
  auto* b = Make({u"a", u"b"});
  // A nil text is refused and adds nothing, so the empty text on the next line still lands at
  // index 2, after "a" and "b".
  EXPECT_EQ(b->AddString(nullptr), -1);
  EXPECT_EQ(b->AddString(u""), 2); // an empty text is an item
  // InsertString refuses the empty text that AddString accepts. The count stays 3, which makes
  // index 3 on the next line exactly the end.
  EXPECT_EQ(b->InsertString(u"", 0), -1);
  EXPECT_EQ(b->InsertString(u"end", 3), 3);
  // 99 is above the count of 4, so the text is appended and the answer is its real index, not the
  // one asked for.
  EXPECT_EQ(b->InsertString(u"far", 99), 4);
  // The insertion at the front moves "a" from index 0 to 1, where GetString looks for it below.
  EXPECT_EQ(b->InsertString(u"first", 0), 0);
  char16_t buf[ListBoxStringBuffer];
  EXPECT_EQ(b->GetString(buf, 1), 1);
  EXPECT_EQ(std::u16string(buf), u"a");
  // 256 characters and the NUL need 257 places, one more than the buffer has, so GetString must
  // raise instead of cutting the text.
  b->AddString(std::u16string(256, u'x').c_str());
  EXPECT_THROW(b->GetString(buf, b->Items().Count() - 1), EPCharError);
  EXPECT_EQ(b->GetSelString(buf, 5), -1);
  b->SetItemIndex(0);
  // "first" has five characters, but the answer is the 3 copied. MaxChars leaves out the NUL, so
  // the buffer needs MaxChars + 1 places.
  EXPECT_EQ(b->GetSelString(buf, 3), 3);
  EXPECT_EQ(std::u16string(buf), u"fir");
  b->ClearList();
  EXPECT_EQ(b->Items().Count(), 0);
}

TEST_F(ListBox, TransferOfSingleAndMultipleSelection) {
  TColl strings(4, 4);
  // The items are string literals, so the collection must not free them when it goes.
  strings.SetShouldFreeItem(false);
  const char16_t* texts[] = {u"zero", u"one", u"two", u"three"};
  for (const char16_t* t : texts) strings.Push(const_cast<char16_t*>(t));
  auto* b = Make({});
  TListBoxTransferRec rec{&strings, {}};
  rec.Selection.Index = 2;
  EXPECT_EQ(b->Transfer(nullptr, tdGetData), 0);
  EXPECT_EQ(b->Transfer(&rec, tdGetSize), sizeof(TListBoxTransferRec));
  b->Transfer(&rec, tdSetData);
  EXPECT_EQ(b->Items().Count(), 4);
  EXPECT_EQ(b->ItemIndex(), 2);
  // Overwritten so that the 2 expected below can come only from the box.
  rec.Selection.Index = 0;
  b->Transfer(&rec, tdGetData);
  EXPECT_EQ(rec.Selection.Index, 2);

  auto* m = Make({});
  // The mode is set before the window is asked for, so the window is in multiple selection when
  // the block is applied.
  m->SetMultiSelect(true);
  m->HandleNeeded();
  int32_t foreign[3] = {1, 0, 0}; // a block no list box handed out: never freed here
  // From here the union holds a block instead of an index. The count 1 followed by index 0 selects
  // "zero".
  rec.Selection.Block = foreign;
  m->Transfer(&rec, tdSetData);
  EXPECT_TRUE(m->Selected(0));
  m->SetSelected(0, false);
  m->SetSelected(1, true);
  m->SetSelected(3, true);
  // The box puts a block of its own into the field: [2, 1, 3], the count and then the selected
  // indexes in ascending order.
  m->Transfer(&rec, tdGetData);
  ASSERT_NE(rec.Selection.Block, nullptr);
  EXPECT_EQ(rec.Selection.Block[0], 2);
  EXPECT_EQ(rec.Selection.Block[1], 1);
  EXPECT_EQ(rec.Selection.Block[2], 3);
  // Nothing selected: the block it made is freed and the field is nil.
  m->SetSelected(1, false);
  m->SetSelected(3, false);
  m->Transfer(&rec, tdGetData);
  EXPECT_EQ(rec.Selection.Block, nullptr);
  m->SetSelected(2, true);
  m->Transfer(&rec, tdGetData);
  ASSERT_NE(rec.Selection.Block, nullptr);
  // A block still in the record after the last read belongs to the caller, who gives it back here.
  FreeSelectionBlock(rec.Selection.Block);
}

TEST_F(ListBox, DefaultPopupMenuEnablingAndCopying) {
  auto* b = Make({});
  bool handled = false;
  ASSERT_TRUE(b->OnContextPopup);
  // Calling the handler stands for the first context-menu request, which is when PopupMenu gets
  // its menu.
  b->OnContextPopup(b, TPoint{0, 0}, handled);
  auto* menu = dynamic_cast<TZYXListBoxDefaultPopup*>(b->PopupMenu);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->CopyMenu()->Caption(), u"Copy Item to Clipboard");
  EXPECT_EQ(menu->CopyAllMenu()->Caption(), u"Copy All Items to Clipboard");
  // DoPopup works out the enabling, so it is called again after each change of the items or the
  // selection.
  menu->DoPopup();
  EXPECT_FALSE(menu->CopyMenu()->Enabled());
  EXPECT_FALSE(menu->CopyAllMenu()->Enabled());
  b->AddString(u"a");
  b->AddString(u"b");
  menu->DoPopup();
  // Copying one item needs a selection; copying all needs only items.
  EXPECT_FALSE(menu->CopyMenu()->Enabled());
  EXPECT_TRUE(menu->CopyAllMenu()->Enabled());
  b->SetItemIndex(1);
  menu->DoPopup();
  EXPECT_TRUE(menu->CopyMenu()->Enabled());
  menu->CopyAllMenu()->Click();
  // Copying all ends each item with CR LF, the last one too, while copying one item adds no line
  // end.
  EXPECT_EQ(plat::ClipboardText(), u"a\r\nb\r\n");
  menu->CopyMenu()->Click();
  EXPECT_EQ(plat::ClipboardText(), u"b");
  // Template list boxes get no menu.
  auto* t = FromTemplate(new TOWLListBox(Form.get(), false), 50);
  EXPECT_FALSE(t->OnContextPopup);
  EXPECT_FALSE(t->UseDefaultPopupMenu);
  EXPECT_TRUE(t->Sorted()); // LBS_NOTIFY | LBS_SORT
  EXPECT_FALSE(t->MultiSelect());
  // A pop-up whose owner is no list box refuses.
  TZYXListBoxDefaultPopup stray(Form.get());
  EXPECT_THROW(stray.DoPopup(), EInvalidCast);
}

// The menu as a user meets it: a right click shows it over the list box; the driver reads
// what it shows and picks an item with the keyboard, or closes it with Escape.
TEST_F(ListBox, ARightClickShowsTheDefaultMenuWhoseCommandsCopy) {
  // Pick is the position in the menu: 0 copies the selected item, 1 copies all. A row that expects
  // "before" copies nothing, and the last row has text outside ASCII that must arrive unchanged.
  struct TRow {
    std::vector<const char16_t*> Items;
    int32_t Selected;
    bool CopyOn, CopyAllOn;
    int32_t Pick; // -1: closed without a choice
    const char16_t* Clipboard;
  } const rows[] = {{{}, -1, false, false, -1, u"before"},
                    {{u"a", u"b"}, -1, false, true, 1, u"a\r\nb\r\n"},
                    {{u"a", u"b"}, 1, true, true, 0, u"b"},
                    {{u"a", u"b"}, 0, true, true, -1, u"before"},
                    {{u"a", u"\u00E9\u03B1"}, 1, true, true, 0, u"\u00E9\u03B1"}};
  Form->Show();
  // One list box: the menu made at the first request shows again, enabled anew each time.
  auto* b = Make({});
  b->HandleNeeded();
  for (const TRow& r : rows) {
    SCOPED_TRACE(testing::Message() << r.Items.size() << " items, selected " << r.Selected
                                    << ", pick " << r.Pick);
    b->ClearList();
    for (const char16_t* s : r.Items) b->AddString(s);
    b->SetItemIndex(r.Selected);
    ASSERT_TRUE(plat::SetClipboardText(u"before"));
    std::vector<plat::test::TShownMenuItem> shown;
    // Set up before the click, because a pop-up menu runs its own message loop until it closes.
    // The callback writes to shown, which is declared earlier and so outlives the driver.
    plat::test::TPopupMenuDriver driver([&](const std::vector<plat::test::TShownMenuItem>& Items) {
      shown = Items;
      return r.Pick;
    });
    plat::test::RightClick(b->Handle(), TPoint{10, 10});
    ASSERT_TRUE(driver.Acted());
    // Stops the row here if the menu is not as expected, since the lines below index shown.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].Caption, u"Copy Item to Clipboard");
    EXPECT_EQ(shown[0].Enabled, r.CopyOn);
    EXPECT_EQ(shown[1].Caption, u"Copy All Items to Clipboard");
    EXPECT_EQ(shown[1].Enabled, r.CopyAllOn);
    EXPECT_EQ(plat::ClipboardText(), r.Clipboard);
  }
  EXPECT_NE(dynamic_cast<TZYXListBoxDefaultPopup*>(b->PopupMenu), nullptr);
  // A list box built from a template item shows no menu.
  auto* t = CreateFromTemplate<TOWLListBox>(Form.get(), Item(50), Template());
  EXPECT_FALSE(t->UseDefaultPopupMenu);
  t->AddString(u"a");
  t->HandleNeeded();
  // Closes a menu if one should appear after all, so that a failure does not leave the test
  // waiting in the menu's loop.
  plat::test::TPopupMenuDriver driver([](const std::vector<plat::test::TShownMenuItem>&) { return -1; });
  plat::test::RightClick(t->Handle(), TPoint{5, 5});
  // Lets waiting messages run first; otherwise a menu still to come would be missed by the check.
  Pump();
  EXPECT_FALSE(driver.Acted());
  EXPECT_EQ(t->PopupMenu, nullptr);
}

} // namespace
#endif
