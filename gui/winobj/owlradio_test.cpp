/*
 * Checks the radio button on the fixture's form: exclusive choice, clicks, arrow keys, tab stops,
 * the notice to the group box, transfer and the forwarding of check messages. Membership comes
 * from the group box handed to Radio and not from the layout, so the boxes can be tiny and the
 * buttons lie outside them. Keys and commands are mostly sent by Perform, and Form->Commands shows
 * which commands reached the form and in what order.
 */
#ifdef _WIN32
#include "gui/winobj/owlradio.h"

#include <gtest/gtest.h>

#include <vector>

#include "gui/winobj/owlgroupbox.h"
#include "gui/winobj/owltestutil.h"

namespace {

class RadioButton : public TOwlTest {
protected:
  // The id also sets the place: id 3 lies at 60 and is 18 high, so it ends before id 4 at 80.
  TOWLRadioButton* Radio(int32_t Id, TOWLGroupBox* Group) {
    return TOWLRadioButton::CreateByData(Form.get(), Id, u"R", 10, 20 * Id, 80, 18, Group);
  }
};

TEST_F(RadioButton, CheckingOneUnchecksTheOthersOfItsGroupOnly) {
  auto* g1 = TOWLGroupBox::CreateByData(Form.get(), 1, u"One", 0, 0, 10, 10);
  auto* g2 = TOWLGroupBox::CreateByData(Form.get(), 2, u"Two", 0, 0, 10, 10);
  TOWLRadioButton* a[] = {Radio(3, g1), Radio(4, g1), Radio(5, g1)};
  auto* other = Radio(6, g2);
  // Checked first, so that the checks in the other group have something they could wrongly undo.
  other->SetChecked(true);
  a[0]->SetChecked(true);
  a[1]->SetChecked(true);
  EXPECT_FALSE(a[0]->Checked());
  EXPECT_TRUE(a[1]->Checked());
  EXPECT_FALSE(a[2]->Checked());
  EXPECT_TRUE(other->Checked());
  // The tab stop follows the check.
  EXPECT_TRUE(a[1]->TabStop);
  EXPECT_FALSE(a[0]->TabStop);
  // Without group, nobody else is touched.
  auto* loose = Radio(7, nullptr);
  loose->SetChecked(true);
  EXPECT_TRUE(a[1]->Checked());
  EXPECT_TRUE(other->Checked());
  // SetCheck takes 0 and 1 only.
  a[1]->SetCheck(2);
  EXPECT_TRUE(a[1]->Checked());
  // Unchecking by code is allowed and leaves the group with no choice at all.
  a[1]->SetCheck(0);
  EXPECT_FALSE(a[1]->Checked());
}

TEST_F(RadioButton, CheckingRunsTheClickUnlessThePlatformHoldsClicksBack) {
  // Derived to reach the protected FClicksDisabled, which SetChecked consults before it clicks.
  struct THeldBack : TOWLRadioButton {
    using TOWLRadioButton::TOWLRadioButton;
    void SetCheckedHeldBack(bool Value) {
      FClicksDisabled = true;
      SetChecked(Value);
      FClicksDisabled = false;
    }
  };
  auto* r = new THeldBack(Form.get());
  Form->AddChild(r);
  int clicks = 0;
  r->OnClick = [&](TObject*) { ++clicks; };
  r->SetCheckedHeldBack(true);
  EXPECT_TRUE(r->Checked());
  EXPECT_EQ(clicks, 0);
  // The button must be unchecked first, as checking a checked one returns at once. Unchecking runs
  // no click, so the count ends at 1.
  r->SetChecked(false);
  r->SetChecked(true);
  EXPECT_EQ(clicks, 1);
}

TEST_F(RadioButton, DownSkipsDisabledMembersAndWraps) {
  auto* g = TOWLGroupBox::CreateByData(Form.get(), 1, u"G", 0, 0, 10, 10);
  auto* r1 = Radio(2, g);
  auto* r2 = Radio(3, g);
  auto* r3 = Radio(4, g);
  // The disabled button lies between the other two, so Down from the first has to pass over it.
  r2->SetEnabled(false);
  Form->Show();
  r1->SetFocus();
  EXPECT_EQ(r1->Perform(plat::wm::KeyDown, plat::vk::Down, 0), 0);
  EXPECT_TRUE(r3->Focused());
  // No member follows the third button, so the search starts again at the front, passes the group
  // box, which is no radio button, and reaches the first.
  r3->Perform(plat::wm::KeyDown, plat::vk::Down, 0);
  EXPECT_TRUE(r1->Focused());
  // The only member of a group has no previous one.
  auto* alone = Radio(5, TOWLGroupBox::CreateByData(Form.get(), 9, u"H", 0, 0, 10, 10));
  // Starts at 7 so that the -1 below must have been written by the search.
  int32_t found = 7;
  // The button was made last, so the last position is its own. The search runs over all the other
  // controls and finds buttons of another group only.
  EXPECT_EQ(alone->FindPrevInGroup(Form->ControlCount() - 1, &found), nullptr);
  EXPECT_EQ(found, -1);
}

TEST_F(RadioButton, AnArrowChoosesTheButtonItReachesAsAClickWould) {
  auto* g = TOWLGroupBox::CreateByData(Form.get(), 100, u"G", 0, 0, 10, 10);
  auto* r1 = Radio(2, g);
  auto* r2 = Radio(3, g);
  r1->SetChecked(true);
  Form->Show();
  r1->SetFocus();
  // Drops what the check and the showing of the form may have sent, leaving the commands of the
  // arrow alone.
  Form->Commands.clear();
  r1->Perform(plat::wm::KeyDown, plat::vk::Down, 0);
  EXPECT_TRUE(r2->Focused());
  EXPECT_TRUE(r2->Checked());
  EXPECT_FALSE(r1->Checked());
  // The button's click reached the dialog, and the group box told it of the choice.
  std::vector<uintptr_t> got;
  for (const auto& c : Form->Commands) got.push_back(c.WParam);
  // First comes the button's own click, id 3 with the notification code 0. Then comes the group
  // box's notice with the button's id in the high word and its own in the low: 3 * 65536 + 100 =
  // 196708.
  EXPECT_EQ(got, (std::vector<uintptr_t>{3u, (3u << 16) | 100u}));
  // The same from the keyboard: the dialog leaves the arrow to the button.
  plat::ActivateWindow(Form->Handle());
  // Typed instead of performed, so the key passes through the dialog's own keyboard handling,
  // which could have taken it.
  Type({plat::test::key::Up});
  EXPECT_TRUE(r1->Focused());
  EXPECT_TRUE(r1->Checked());
  EXPECT_FALSE(r2->Checked());
}

TEST_F(RadioButton, AGroupWithNothingCheckedIsATabStopAtItsFirstMember) {
  auto* g = TOWLGroupBox::CreateByData(Form.get(), 1, u"G", 0, 0, 10, 10);
  auto* other = Radio(9, TOWLGroupBox::CreateByData(Form.get(), 8, u"H", 0, 0, 10, 10));
  other->SetChecked(true); // another group's choice counts for nothing here
  TOWLRadioButton* r[] = {Radio(2, g), Radio(3, g), Radio(4, g)};
  // Asks all three buttons anew at each call, as the answer depends on the state of the whole
  // group.
  auto stops = [&] {
    return std::vector<bool>{r[0]->IsTabStop(), r[1]->IsTabStop(), r[2]->IsTabStop()};
  };
  EXPECT_EQ(stops(), (std::vector<bool>{true, false, false}));
  // With the first member disabled, the tab stop passes to the next one that can take it.
  r[0]->SetEnabled(false);
  EXPECT_EQ(stops(), (std::vector<bool>{false, true, false}));
  // A checked member takes the tab stop from the first one, wherever it stands in the group.
  r[2]->SetChecked(true);
  EXPECT_EQ(stops(), (std::vector<bool>{false, false, true}));
  r[2]->SetChecked(false); // unchecked in code: the first member again
  EXPECT_EQ(stops(), (std::vector<bool>{false, true, false}));
  EXPECT_TRUE(other->IsTabStop());
}

TEST_F(RadioButton, AClickTellsTheGroupBoxWhichCallsItsParent) {
  auto* g = TOWLGroupBox::CreateByData(Form.get(), 100, u"G", 0, 0, 10, 10);
  auto* r = Radio(7, g);
  r->HandleNeeded();
  // Plays the command a click sends to the parent: id 7 in the low word, code 0 in the high word
  // and the button's window as the sender. The window must exist by then.
  Form->Perform(plat::wm::Command, 7, reinterpret_cast<intptr_t>(r->Handle()));
  ASSERT_EQ(Form->Commands.size(), 2u);
  // Entry 0 is the button's own command; entry 1 is the group box's, 7 * 65536 + 100 = 458852.
  EXPECT_EQ(Form->Commands[1].WParam, (7u << 16) | 100u);
  EXPECT_TRUE(r->Checked()); // the platform's click ran first
}

TEST_F(RadioButton, HoldsItsGroupBoxOnlyWhileItLives) {
  auto* g = TOWLGroupBox::CreateByData(Form.get(), 1, u"G", 0, 0, 10, 10);
  auto* r = Radio(2, g);
  // The button must forget the deleted box, or the click below would follow a dangling pointer.
  delete g;
  EXPECT_EQ(r->Group(), nullptr);
  r->HandleNeeded();
  Form->Perform(plat::wm::Command, 2, reinterpret_cast<intptr_t>(r->Handle())); // no group: fine
}

TEST_F(RadioButton, TransferAndTheCheckAfterCreation) {
  auto* r = Radio(2, nullptr);
  // Both bytes are filled beforehand, so reading back exactly 1 shows that the whole 16-bit item
  // was written.
  uint16_t item = 0xCCCC;
  EXPECT_EQ(r->Transfer(nullptr, tdGetData), 0);
  r->SetChecked(true);
  EXPECT_EQ(r->Transfer(&item, tdGetData), 2);
  EXPECT_EQ(item, 1);
  item = 0;
  EXPECT_EQ(r->Transfer(&item, tdSetData), 2);
  EXPECT_FALSE(r->Checked());
  EXPECT_EQ(r->Transfer(&item, tdGetSize), 2);
  // The state set before the window exists is the window's own afterwards.
  r->SetChecked(true);
  r->HandleNeeded();
  // Asks the window by message instead of reading the property, since the state was set before the
  // window existed.
  EXPECT_EQ(plat::SendWindowMsg(r->Handle(), plat::bm::GetCheck, 0, 0), 1);
}

TEST_F(RadioButton, BorRadioForwardsTheCheckMessages) {
  // Plays the custom window: WM_USER answers 40 and WM_USER + 1 answers 41, so the result tells
  // which message was forwarded.
  struct TBorRadio : TOWLRadioButton {
    using TOWLRadioButton::TOWLRadioButton;
    void Dispatch(TMessage& M) override {
      if (M.Msg == plat::wm::User || M.Msg == plat::wm::User + 1) {
        M.Result = static_cast<intptr_t>(M.Msg - plat::wm::User + 40);
        return;
      }
      TOWLRadioButton::Dispatch(M);
    }
  };
  auto* r = new TBorRadio(Form.get());
  Form->AddChild(r);
  r->SetWindowStyle(plat::ws::Child | plat::ws::Visible);
  r->HandleNeeded();
  // Set only now, so the window was created as an ordinary button and the forwarding starts with
  // the messages below.
  r->SetFlags(woCustomControl, true);
  EXPECT_EQ(plat::SendWindowMsg(r->Handle(), plat::bm::GetCheck, 0, 0), 40);
  // Setting the check does both: it changes the button's state and brings back the custom window's
  // answer.
  EXPECT_EQ(plat::SendWindowMsg(r->Handle(), plat::bm::SetCheck, 1, 0), 41);
  EXPECT_TRUE(r->Checked());
  // BorRadio's own style bits 0x3000 go.
  r->ApplyTemplateStyle(plat::ws::Child | plat::ws::Visible | 0x3009, u"borradio");
  // 0x3009 loses 0x3000 and keeps 9. The class name is given in lower case, so the comparison must
  // ignore case.
  EXPECT_EQ(r->WindowStyle(), plat::ws::Child | plat::ws::Visible | 9u);
}

} // namespace
#endif
