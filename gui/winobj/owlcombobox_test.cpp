/*
 * Drives the combo box through a form: creation from data, lookup by ID, the transfer item, the
 * edit-field selection and the dialog-code answer. TItem supplies the raw bytes that Transfer
 * reads and writes, a collection pointer followed directly by the characters. The dialog-code test
 * compares the control with a plain TComboBox in the same state, so it does not depend on fixed
 * platform values.
 */
#ifdef _WIN32
#include "gui/winobj/owlcombobox.h"

#include <gtest/gtest.h>

#include <vector>

#include "gui/winobj/owltestutil.h"

namespace {

class ComboBox : public TOwlTest {};

// A transfer item with room for MaxLength characters.
struct TItem {
  std::vector<uint8_t> Bytes;
  // The item has no extra place for a NUL. Filling every character therefore leaves the text
  // unterminated, so a set has to stop at MaxLength and a get has to write its own terminator.
  explicit TItem(int32_t MaxLength, char16_t Fill = u'#') : Bytes(ComboTransferSize(MaxLength)) {
    for (int32_t i = 0; i < MaxLength; ++i) Text()[i] = Fill;
    Head().Strings = nullptr;
  }
  TComboBoxTransferHead& Head() { return *reinterpret_cast<TComboBoxTransferHead*>(Bytes.data()); }
  char16_t* Text() { return reinterpret_cast<char16_t*>(Bytes.data() + sizeof(TComboBoxTransferHead)); }
};

TEST_F(ComboBox, CreateByDataIsSorted) {
  auto* c = TOWLComboBox::CreateByData(Form.get(), 5, 0, 0, 100, 20, 0, 10);
  EXPECT_TRUE(c->Sorted());
  EXPECT_EQ(c->WindowStyle() & (plat::cbs::Sort | 0x40u), plat::cbs::Sort | 0x40u);
  EXPECT_EQ(c->Style(), TComboBoxStyle::csDropDown);
  // An empty text is refused with -1 and adds nothing, which is why "b" still lands at index 0
  // below.
  EXPECT_EQ(c->AddString(u""), -1);
  EXPECT_EQ(c->InsertString(u"", 0), -1);
  EXPECT_EQ(c->AddString(u"b"), 0);
  // "a" sorts before "b", so it takes index 0 too and moves "b" to 1.
  EXPECT_EQ(c->AddString(u"a"), 0);
  EXPECT_EQ(c->GetString(1), u"b");
  EXPECT_EQ(c->GetSelString(), u"");
}

TEST_F(ComboBox, GetResourceSetsTheMaxLength) {
  auto* c = TOWLComboBox::CreateByData(Form.get(), 40, 0, 0, 100, 20, 0, 3);
  // The lookup answers the existing object and changes its MaxLength from 3 to 12; the size asked
  // for below follows the new value, the head plus 24 bytes.
  EXPECT_EQ(TOWLComboBox::GetResource(Form.get(), 40, 12), c);
  EXPECT_EQ(c->MaxLength(), 12);
  EXPECT_TRUE(c->IsFlagSet(woFrameworkObject));
  TItem item(12);
  EXPECT_EQ(c->Transfer(item.Bytes.data(), tdGetSize), ComboTransferSize(12));
  TComponent plainOwner(nullptr);
  // With an owner that is no window control the length 1 is applied to nothing, so MaxLength stays
  // 12.
  EXPECT_EQ(TOWLComboBox::GetResource(&plainOwner, 40, 1), nullptr);
  EXPECT_EQ(c->MaxLength(), 12);
}

TEST_F(ComboBox, TransferKeepsToItsItem) {
  auto* c = TOWLComboBox::CreateByData(Form.get(), 5, 0, 0, 100, 20, 0, 10);
  c->HandleNeeded();
  c->SetText(u"abcdefghijklmno");
  TItem item(10);
  EXPECT_EQ(c->Transfer(nullptr, tdGetData), 0);
  EXPECT_EQ(c->Transfer(item.Bytes.data(), tdGetSize), sizeof(TComboBoxTransferHead) + 20);
  c->Transfer(item.Bytes.data(), tdGetData);
  // The field was given 15 characters and the item holds 10, so nine of them and the NUL fill it
  // exactly.
  EXPECT_EQ(std::u16string(item.Text()), u"abcdefghi");
  // A set reads the text within the item: unterminated, it is cut at MaxLength.
  TColl strings(2, 2);
  // The items are string literals, which the collection must not free.
  strings.SetShouldFreeItem(false);
  strings.Push(const_cast<char16_t*>(u"x"));
  // A null entry still takes a place: the list is expected to hold two items after the set.
  strings.Push(nullptr);
  TItem full(10, u'q');
  full.Head().Strings = &strings;
  c->Transfer(full.Bytes.data(), tdSetData);
  EXPECT_EQ(c->GetText(), std::u16string(10, u'q'));
  EXPECT_EQ(c->Items().Count(), 2);
  // MaxLength 0 (a template's) has no room: a get stores nothing.
  auto* t = FromTemplate(new TOWLComboBox(Form.get()), 60);
  EXPECT_EQ(t->MaxLength(), 0);
  TItem none(0);
  // A known pointer in the head shows whether the get wrote over it.
  none.Head().Strings = &strings;
  EXPECT_EQ(t->Transfer(none.Bytes.data(), tdGetData), sizeof(TComboBoxTransferHead));
  EXPECT_EQ(none.Head().Strings, &strings);
}

TEST_F(ComboBox, SetTextSelectsAllOfIt) {
  auto* c = TOWLComboBox::CreateByData(Form.get(), 5, 0, 0, 100, 20, 0, 10);
  c->HandleNeeded();
  c->AddString(u"alpha");
  c->SetText(u"alpha");
  EXPECT_EQ(c->GetSelString(), u"alpha");
  // Starting at -1 keeps untouched results from passing for a selection of 0 to 5.
  int32_t s = -1, e = -1;
  EXPECT_TRUE(c->GetEditSel(s, e));
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 5);
  // No item matches this text, yet the edit field must show it.
  c->SetText(u"none");
  EXPECT_EQ(c->GetText(), u"none");
}

TEST_F(ComboBox, ASimpleComboWithItsListShownWantsNotAllKeys) {
  // The platform's own answer comes from a plain combo box of the same style and state: the
  // framework's differs only by DLGC_WANTALLKEYS, and only for a simple one dropped down.
  struct TRow {
    TComboBoxStyle Style;
    bool Show;
  } const rows[] = {{TComboBoxStyle::csSimple, false},
                    {TComboBoxStyle::csDropDown, true},
                    {TComboBoxStyle::csDropDownList, true}};
  Form->Show();
  for (const TRow& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.Style));
    auto* c = TOWLComboBox::CreateByData(Form.get(), 5, 0, 0, 100, 80, 0, 10);
    auto* plain = new TComboBox(Form.get());
    plain->SetParent(Form.get());
    for (TCustomComboBox* x : {static_cast<TCustomComboBox*>(c), static_cast<TCustomComboBox*>(plain)}) {
      x->SetStyle(r.Style);
      x->HandleNeeded();
      if (r.Show) plat::SendWindowMsg(x->Handle(), plat::cb::ShowDropDown, 1, 0);
    }
    // The state is read back and not presumed, and both boxes must agree on it; otherwise
    // comparing their codes would prove nothing.
    const bool dropped = c->DroppedDown();
    EXPECT_EQ(plain->DroppedDown(), dropped);
    const intptr_t own = plat::SendWindowMsg(plain->Handle(), plat::wm::GetDlgCode, 0, 0);
    const intptr_t code = plat::SendWindowMsg(c->Handle(), plat::wm::GetDlgCode, 0, 0);
    const bool strips = dropped && r.Style == TComboBoxStyle::csSimple;
    EXPECT_EQ(code, strips ? own & ~intptr_t{plat::DlgcWantAllKeys} : own);
    for (TCustomComboBox* x : {static_cast<TCustomComboBox*>(c), static_cast<TCustomComboBox*>(plain)})
      plat::SendWindowMsg(x->Handle(), plat::cb::ShowDropDown, 0, 0);
    // Only the plain box is deleted by hand; the other stays with the form while the next row
    // creates its own.
    delete plain;
  }
}

} // namespace
#endif
