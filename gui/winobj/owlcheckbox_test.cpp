/*
 * Tests the check box in a form that records the WM_COMMAND messages it receives. The cases follow
 * the state through transfer items, window messages, clicks and the takeover of an existing
 * control. Those that pass a window handle or send to it create the window first, by HandleNeeded
 * or by showing the form.
 */
#ifdef _WIN32
#include "gui/winobj/owlcheckbox.h"

#include <gtest/gtest.h>

#include "gui/winobj/owlgroupbox.h"
#include "gui/winobj/owltestutil.h"

namespace {

class CheckBox : public TOwlTest {};

TEST_F(CheckBox, TransferOfTheCheckState) {
  auto* c = TOWLCheckBox::CreateByData(Form.get(), 5, u"C", 0, 0, 80, 18, nullptr);
  // The rows share one box, so each state builds on the rows before it: 7 leaves the gray of the
  // first row, and the last two leave the check of the third.
  struct TRow {
    uint16_t Flag, In;
    TCheckBoxState After;
  } rows[] = {{tdSetData, 2, TCheckBoxState::cbGrayed},
              {tdSetData, 7, TCheckBoxState::cbGrayed}, // not a state: unchanged
              {tdSetData, 1, TCheckBoxState::cbChecked},
              {tdGetSize, 0, TCheckBoxState::cbChecked},
              {9, 0, TCheckBoxState::cbChecked}};
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.In);
    uint16_t item = r.In;
    // Null gives 0 and must change nothing; with an item the answer is its size of 2 bytes, even
    // for the unknown flag 9.
    EXPECT_EQ(c->Transfer(nullptr, r.Flag), 0);
    EXPECT_EQ(c->Transfer(&item, r.Flag), 2);
    EXPECT_EQ(c->State(), r.After);
  }
  // The filler is no check state, so a 2 afterwards proves that the item was written.
  uint16_t out = 0xCCCC;
  c->SetCheck(2);
  c->Transfer(&out, tdGetData);
  EXPECT_EQ(out, 2);
}

TEST_F(CheckBox, BorCheckAnswersFromItsWindow) {
  struct TBorCheck : TOWLCheckBox {
    using TOWLCheckBox::TOWLCheckBox;
    // Plays the custom window: WM_USER answers 40 and WM_USER + 1 answers 41. Neither is a check
    // state, so the result tells which message was sent.
    void Dispatch(TMessage& M) override {
      if (M.Msg == plat::wm::User || M.Msg == plat::wm::User + 1) {
        M.Result = static_cast<intptr_t>(M.Msg - plat::wm::User + 40);
        return;
      }
      TOWLCheckBox::Dispatch(M);
    }
  };
  auto* c = new TBorCheck(Form.get());
  Form->AddChild(c);
  c->SetWindowStyle(plat::ws::Child | plat::ws::Visible);
  c->HandleNeeded();
  // A window of the system's class keeps the state itself.
  plat::SendWindowMsg(c->Handle(), plat::bm::SetCheck, 2, 0);
  EXPECT_EQ(c->State(), TCheckBoxState::cbGrayed);
  EXPECT_EQ(plat::SendWindowMsg(c->Handle(), plat::bm::GetCheck, 0, 0), 2);
  // From here the same query that gave 2 goes to the custom messages, while BM_SETCHECK still
  // updates State.
  c->SetFlags(woCustomControl, true);
  EXPECT_EQ(plat::SendWindowMsg(c->Handle(), plat::bm::GetCheck, 0, 0), 40);
  EXPECT_EQ(plat::SendWindowMsg(c->Handle(), plat::bm::SetCheck, 1, 0), 41);
  EXPECT_EQ(c->State(), TCheckBoxState::cbChecked);
}

TEST_F(CheckBox, AClickNotifiesTheGroupBoxWhileItLives) {
  auto* g = TOWLGroupBox::CreateByData(Form.get(), 100, u"G", 0, 0, 10, 10);
  auto* c = TOWLCheckBox::CreateByData(Form.get(), 7, u"C", 0, 0, 80, 18, g);
  c->HandleNeeded();
  // The high word of 7 is 0, as in a BN_CLICKED from control 7.
  const auto click = [&] { Form->Perform(plat::wm::Command, 7, reinterpret_cast<intptr_t>(c->Handle())); };
  click();
  // One command is the click, the other the group box's notice: its ID 100 in the low word and the
  // box's 7 in the high word, 0x70064.
  ASSERT_EQ(Form->Commands.size(), 2u);
  EXPECT_EQ(Form->Commands[1].WParam, (7u << 16) | 100u);
  EXPECT_EQ(c->State(), TCheckBoxState::cbChecked);
  // The box must forget a group that dies first; the next click then adds a single command, 2 + 1
  // = 3.
  delete g;
  EXPECT_EQ(c->Group(), nullptr);
  click();
  EXPECT_EQ(Form->Commands.size(), 3u);
  EXPECT_EQ(c->State(), TCheckBoxState::cbUnchecked);
  // A grayed box is checked by a click, as the system's check box does it.
  c->SetCheck(2);
  click();
  EXPECT_EQ(c->State(), TCheckBoxState::cbChecked);
}

TEST_F(CheckBox, TheAcceleratorReportsOneClickToTheOwner) {
  auto* c = TOWLCheckBox::CreateByData(Form.get(), 7, u"&Check", 10, 10, 80, 18, nullptr);
  Form->Show();
  EXPECT_EQ(c->Perform(CM_DIALOGCHAR, u'c', 0), 1);
  EXPECT_TRUE(c->Focused());
  ASSERT_EQ(Form->Commands.size(), 1u);
  EXPECT_EQ(Form->Commands[0].WParam, 7u);
  EXPECT_EQ(Form->Commands[0].LParam, reinterpret_cast<intptr_t>(c->Handle()));
  // No accelerator of "&Check": the key goes to the inherited handling, which leaves the result 0.
  EXPECT_EQ(c->Perform(CM_DIALOGCHAR, u'x', 0), 0);
  EXPECT_EQ(Form->Commands.size(), 1u);
}

TEST_F(CheckBox, TemplateItemsAndTakingOver) {
  auto* t = new TOWLCheckBox(Form.get());
  t->ApplyTemplateText(0, u"BorCheck", u"Text");
  EXPECT_EQ(t->Group(), nullptr);
  EXPECT_TRUE(t->IsFlagSet(woTransfer));
  // The capitals show that the class name is compared without regard to case.
  t->ApplyTemplateStyle(plat::ws::Visible | 0xB003, u"BORCHECK");
  EXPECT_EQ(t->WindowStyle(), plat::ws::Visible | 3u);
  auto* old = TOWLCheckBox::CreateByData(Form.get(), 8, u"Old", 0, 0, 80, 18, nullptr);
  old->SetCheck(2);
  auto* taken = TOWLCheckBox::CreateResource(Form.get(), 8);
  // A fresh box would be unchecked, so gray proves that the state was copied.
  EXPECT_EQ(taken->State(), TCheckBoxState::cbGrayed);
  EXPECT_EQ(taken->Caption(), u"Old");
  EXPECT_EQ(Form->ChildWithID(8), taken);
}

} // namespace
#endif
