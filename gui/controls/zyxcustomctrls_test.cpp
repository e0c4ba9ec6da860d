/*
 * Checks the dialog controls against real windows: messages such as a typed character, a paste or
 * a mouse press are sent to the control's handle, and the text, bounds, focus or registry values
 * that result are compared. A shared fixture shows a form for the controls to live on, and two
 * fixtures derived from it add a combo box with known items and a check group of known size.
 * Layout expectations are computed from measured text heights and system metrics, so they follow
 * the machine's fonts. Histories and item lists go through the registry, which outlives a run, so
 * those tests also delete the values they use.
 */
#include "gui/controls/zyxcustomctrls.h"

#include <gtest/gtest.h>

#include "core/zyxreg.h"
#include "gui/controls/zyx_input_hist.h"
#include "gui/controls/zyxstdcontrols.h"
#include "gui/vcl/classes.h"
#include "gui/vcl/testfixture.h"
#include "platform/msgbox.h"
#include "platform/testsupport/scopedset.h"

namespace {

// Gives each test a shown form of 400 by 300. Controls are created with the form as owner and are
// not deleted by most tests, so they go when TearDown resets FForm; pointers to them must not be
// used after that.
class DialogControls : public TWindowTest {
protected:
  void SetUp() override {
    TWindowTest::SetUp();
    // Has to run before a test shows a spin button, because it sets ZYXSpinButtonWidth, which the
    // edit's layout depends on.
    InitCustomCtrls();
    FForm = std::make_unique<TForm>(nullptr);
    FForm->SetBounds(100, 100, 400, 300);
    FForm->Show();
  }
  void TearDown() override { FForm.reset(); }
  template <class T>
  T* Add(T* Control, TRect R) {
    // Place is not a template, so its body can stand outside the class; Add wraps it to hand back
    // the control with its own type, which lets a test create, place and keep a control in one
    // expression.
    Place(Control, R);
    return Control;
  }
  void Place(TControl* Control, const TRect& R);
  // An edit that accepts integers. The validator type must be set first: it installs the filter
  // validator that the cast on the following line takes for granted.
  TZYXEdit* IntegerEdit() {
    auto* e = Add(new TZYXEdit(FForm.get()), TRect{10, 10, 110, 31});
    e->SetValidatorType(TZYXValidatorType::vtFilter);
    static_cast<TZYXFilterValidator&>(e->Validator()).SetDefType(TZYXVFilterType::vftInteger);
    return e;
  }
  // Sends the character straight to the window procedure instead of posting it, so the edit has
  // handled it by the time this returns. The last argument is the message's repeat count of 1.
  static void Type(TWinControl& C, char16_t Ch) { plat::SendWindowMsg(C.Handle(), plat::wm::Char, Ch, 1); }
  std::unique_ptr<TForm> FForm;
};

void DialogControls::Place(TControl* Control, const TRect& R) {
  // The bounds are set before the parent, so the control already has its final place when it joins
  // the form.
  Control->SetBoundsRect(R);
  Control->SetParent(FForm.get());
}

// ---- Edit ----

TEST_F(DialogControls, TypingThroughAnIntegerFilter) {
  // SelStart and SelLength describe the caret or selection before the key. The check is made on
  // the text that would result, not on the character alone: a point typed between 1 and 2 would
  // give "1.2", which is no integer, while a minus over the selected "12" gives "-", which is
  // accepted as the start of a number.
  struct Row {
    const char16_t* Before;
    int32_t SelStart, SelLength;
    char16_t Typed;
    const char16_t* After;
    bool Refused;
  } rows[] = {
      {u"12", 2, 0, u'3', u"123", false},
      {u"12", 2, 0, u'a', u"12", true},
      {u"12", 0, 2, u'-', u"-", false}, // the selection goes
      {u"12", 1, 0, u'.', u"12", true},
      {u"12", 2, 0, u'\b', u"1", false}, // control characters pass
      {u"", 0, 0, u' ', u" ", false},
  };
  TZYXEdit* e = IntegerEdit();
  int refused = 0;
  e->OnValidatorError = [&](TObject* Sender) {
    EXPECT_EQ(Sender, e);
    ++refused;
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.Typed));
    e->SetTextChecked(r.Before);
    e->SetSel(r.SelStart, r.SelLength);
    // Reset after the text is written, so that the count covers the typed character alone.
    refused = 0;
    Type(*e, r.Typed);
    EXPECT_EQ(e->Text(), r.After);
    EXPECT_EQ(refused, r.Refused ? 1 : 0);
  }
  // A correcting handler that makes the would-be text acceptable lets the letter in as typed.
  e->OnValidatorCorrect = [](TObject*, std::u16string& T) { T.erase(std::remove(T.begin(), T.end(), u'a'), T.end()); };
  // The would-be text "12a" is corrected to "12" and passes, but the correction serves the check
  // only: the original key then goes through and gives "12a". Pasting differs, as it writes the
  // corrected text itself.
  e->SetTextChecked(u"12");
  e->SetSel(2, 0);
  Type(*e, u'a');
  EXPECT_EQ(e->Text(), u"12a");
}

// Follows one edit through a refused paste, a corrected one and one over a selection. Without a
// correcting handler "127x" is refused as a whole, leaving "12" and one error; no part of the
// clipboard text gets in.
TEST_F(DialogControls, PasteWritesTheCorrectedText) {
  TZYXEdit* e = IntegerEdit();
  int refused = 0;
  e->OnValidatorError = [&](TObject*) { ++refused; };
  ASSERT_TRUE(plat::SetClipboardText(u"7x"));
  e->SetTextChecked(u"12");
  e->SetSel(2, 0);
  plat::SendWindowMsg(e->Handle(), plat::wm::Paste, 0, 0);
  EXPECT_EQ(e->Text(), u"12");
  EXPECT_EQ(refused, 1);
  e->OnValidatorCorrect = [](TObject*, std::u16string& T) { T.erase(std::remove(T.begin(), T.end(), u'x'), T.end()); };
  // The caret still stands after "12", so the would-be text is again "127x". The handler makes it
  // "127", which is written, and the caret ends behind it at 3.
  plat::SendWindowMsg(e->Handle(), plat::wm::Paste, 0, 0);
  EXPECT_EQ(e->Text(), u"127");
  EXPECT_EQ(e->SelStart(), 3);
  ASSERT_TRUE(plat::SetClipboardText(u"45"));
  // Selects the "1" of "127". Pasting "45" replaces it and gives "4527", with the caret after the
  // pasted part at 2 and not at the end of the text.
  e->SetSel(0, 1);
  plat::SendWindowMsg(e->Handle(), plat::wm::Paste, 0, 0);
  EXPECT_EQ(e->Text(), u"4527");
  EXPECT_EQ(e->SelStart(), 2);
}

TEST_F(DialogControls, UpDownOnlyLeavesOnlyTheSpin) {
  auto* e = Add(new TZYXEdit(FForm.get()), TRect{10, 10, 110, 31});
  e->SetUpDownVisible(true);
  // No validator was chosen here: showing the spin button is what brings in the long range
  // validator. The cast below relies on it.
  ASSERT_EQ(e->ValidatorType(), TZYXValidatorType::vtLongRange);
  auto& v = static_cast<TZYXLongRangeValidator&>(e->Validator());
  v.SetMinValue(1);
  v.SetMaxValue(10);
  e->UpDownOnly = true;
  e->SetTextChecked(u"5");
  ASSERT_TRUE(plat::SetClipboardText(u"9"));
  // With the "5" selected, a key, a paste or a cut that got through would change the text to "7",
  // "9" or nothing, so the unchanged "5" shows that all three were held back.
  e->SetSel(0, 1);
  Type(*e, u'7');
  plat::SendWindowMsg(e->Handle(), plat::wm::Paste, 0, 0);
  plat::SendWindowMsg(e->Handle(), plat::wm::Cut, 0, 0);
  EXPECT_EQ(e->Text(), u"5");
  // The arrow keys count as spinning and still work: one step up from 5 gives 6, then two steps
  // down give 4.
  plat::SendWindowMsg(e->Handle(), plat::wm::KeyDown, plat::vk::Up, 0);
  EXPECT_EQ(e->Text(), u"6");
  plat::SendWindowMsg(e->Handle(), plat::wm::KeyDown, plat::vk::Down, 0);
  plat::SendWindowMsg(e->Handle(), plat::wm::KeyDown, plat::vk::Down, 0);
  EXPECT_EQ(e->Text(), u"4");
  // The spin button's upper half steps up, its lower half down.
  TUpDown* spin = e->SpinButton();
  ASSERT_TRUE(spin);
  // The high word of the last argument is the y position, so 2 << 16 means x = 0, y = 2, near the
  // top of the button. The step takes the text from 4 to 5.
  plat::SendWindowMsg(spin->Handle(), plat::wm::LButtonDown, 0, 2 << 16);
  EXPECT_TRUE(e->IsDragging());
  plat::SendWindowMsg(spin->Handle(), plat::wm::LButtonUp, 0, 2 << 16);
  EXPECT_FALSE(e->IsDragging());
  EXPECT_EQ(e->Text(), u"5");
  // No release is sent before the text is read, so the change to 4 shows that the step happens on
  // the press.
  plat::SendWindowMsg(spin->Handle(), plat::wm::LButtonDown, 0, (spin->Height() - 2) << 16);
  EXPECT_EQ(e->Text(), u"4");
  // Read-only: the spin only beeps.
  e->SetReadOnly(true);
  plat::SendWindowMsg(e->Handle(), plat::wm::KeyDown, plat::vk::Up, 0);
  EXPECT_EQ(e->Text(), u"4");
}

// The minimum height is built from the border width, a quarter of the screen font's height and the
// full height of the edit's own font. With a border of 1, s = 13 and f = 29 it would be 4 + 3 + 29
// + 2 = 38, the quarter being rounded down. The assertion makes sure that the edit's font is the
// taller one, the case this sum is written for.
TEST_F(DialogControls, MinimumHeightAndEditRectangle) {
  auto* e = Add(new TZYXEdit(FForm.get()), TRect{10, 10, 110, 31});
  e->Font().SetHeight(-24);
  TFont screenFont;
  const int32_t s = ScreenTextHeight(screenFont), f = ScreenTextHeight(e->Font());
  ASSERT_GT(f, s);
  const int32_t expected = 4 * plat::SystemMetric(plat::SmCyBorder) + s / 4 + f + 2;
  EXPECT_EQ(e->GetMinHeight(), expected);
  // A height of 5 is below the minimum, so the edit corrects the bounds it is given; the width is
  // accepted as it is.
  e->SetBounds(10, 10, 100, 5);
  EXPECT_EQ(e->Height(), expected);
  e->AllowChangeSize = true;
  EXPECT_EQ(e->GetMinHeight(), 0);

  // The spin button fills the right end of the client area. (The system keeps formatting
  // rectangles of multi-line edits only, so the one sent is not read back here.)
  e->SetUpDownVisible(true);
  // The button's bounds are relative to the edit's client area, which excludes the border, so the
  // expected right edge comes from the client rectangle and not from the edit's width.
  TRect client = plat::ClientRectOf(e->Handle());
  EXPECT_EQ(e->SpinButton()->BoundsRect(),
            (TRect{client.Width() - ZYXSpinButtonWidth, 0, client.Width(), client.Height()}));
  EXPECT_EQ(ZYXSpinButtonWidth, plat::SystemMetric(plat::SmCxVScroll));
  e->SetUpDownVisible(false);
  EXPECT_FALSE(e->SpinButton());
}

TEST_F(DialogControls, ValidatorProperty) {
  auto* e = Add(new TZYXEdit(FForm.get()), TRect{10, 10, 110, 31});
  e->SetValidatorType(TZYXValidatorType::vtLongRange);
  auto& l = static_cast<TZYXLongRangeValidator&>(e->Validator());
  l.SetMinValue(1);
  l.SetMaxValue(10);
  // The kind is written first as its enum value, 2 for vtLongRange, followed by the validator's
  // own lines, joined by line breaks with none at the end.
  EXPECT_EQ(e->WriteValidator(), u"ValidatorType=2\r\nSuppressFill=TRUE\r\nCanBeEmpty=TRUE\r\nDefType=1\r\n"
                                 u"MaxValue=10\r\nMinValue=1\r\nDefStep=1");
  // The address is compared because a new validator of the same kind would lose the limits 1 and
  // 10 set above.
  TZYXValidator* same = &e->Validator();
  e->SetValidatorType(TZYXValidatorType::vtLongRange);
  EXPECT_EQ(&e->Validator(), same);

  // Reading accepts bare line feeds as well as the pairs that writing produces. It installs a
  // validator of another kind, so the reference l and the pointer same must not be used from here
  // on.
  e->ReadValidator(u"ValidatorType=3\nSuppressFill=FALSE\nCanBeEmpty=TRUE\nDefType=2\nMaxValue=5.5\nMinValue=0");
  ASSERT_EQ(e->ValidatorType(), TZYXValidatorType::vtRealRange);
  EXPECT_EQ(static_cast<TZYXRealRangeValidator&>(e->Validator()).MaxValue(), 5.5);
  EXPECT_FALSE(e->Validator().SuppressFill());
  // A text that cannot be read in full leaves the simple validator, not a half-filled one. Among
  // the rows are a kind that is no number, the kind 9, beyond the last enum value 3, and a maximum
  // that does not fit 32 bits.
  for (const char16_t* bad : {u"ValidatorType=2\nSuppressFill=TRUE\nCanBeEmpty=TRUE\nDefType=7\nMaxValue=1\nMinValue=0\nDefStep=1",
                              u"ValidatorType=x", u"ValidatorType=9", u"", u"ValidatorType=2\nMaxValue=99999999999"}) {
    SCOPED_TRACE(std::string(bad, bad + std::char_traits<char16_t>::length(bad)));
    // Starts each row from another kind, so that vtSimple must come from the read and cannot be
    // left over from the row before.
    e->SetValidatorType(TZYXValidatorType::vtFilter);
    e->ReadValidator(bad);
    EXPECT_EQ(e->ValidatorType(), TZYXValidatorType::vtSimple);
  }
}

// The answer to ValidateMessage is 1 when the edit refuses its text, in which case it also takes
// the focus back, and 0 when the dialog may go on. SuppressFill decides what becomes of a bad
// value: when false it is refused and stays, when true it is replaced by an acceptable one.
TEST_F(DialogControls, ValidateMessageAndExit) {
  auto* e = Add(new TZYXEdit(FForm.get()), TRect{10, 10, 110, 31});
  auto* other = Add(new TZYXEdit(FForm.get()), TRect{10, 40, 110, 61});
  e->SetValidator(std::make_unique<TZYXLongRangeValidator>(e, 1, 10));
  e->Validator().SetSuppressFill(false);
  // SetTextChecked lets 50 stand although the range is 1 to 10; the range is applied when the
  // message asks for it.
  e->SetTextChecked(u"50");
  other->SetFocus();
  EXPECT_EQ(e->Perform(ValidateMessage), 1);
  EXPECT_TRUE(e->Focused());
  e->SetEnabled(false); // an edit that cannot take the focus never blocks
  EXPECT_EQ(e->Perform(ValidateMessage), 0);
  e->SetEnabled(true);
  // Writing the text validates it and offers it as the last good one.
  e->Validator().SetSuppressFill(true);
  e->SetEditText(u"7");
  EXPECT_EQ(e->Text(), u"7");
  EXPECT_EQ(e->Validator().LastGoodText(), u"7");
  // "x" is replaced by the last good text "7", and it does not become the last good text itself.
  e->SetEditText(u"x");
  EXPECT_EQ(e->Text(), u"7");
  EXPECT_EQ(e->Validator().LastGoodText(), u"7");
  e->SetTextChecked(u"50"); // out of range is clamped on the way out
  // The edit must have the focus before it can lose it: the clamping from 50 to 10 happens when
  // the focus moves on to the other edit.
  e->SetFocus();
  other->SetFocus();
  EXPECT_EQ(e->Text(), u"10");
  EXPECT_EQ(e->Perform(ValidateMessage), 0);
}

// Kept outside the test because the hook function captures nothing and has no other place to leave
// the texts. A test must clear it before use.
std::vector<std::u16string> BoxTexts;
// Stands in for the message box: it notes the text and returns at once, so no box waits for a
// user.
int32_t RecordBox(plat::TWndHandle, const char16_t* Text, const char16_t*, uint32_t) {
  BoxTexts.push_back(Text);
  return 1;
}

// Takes a whole dialog through its checks and its closing: a refused value nested in a panel, the
// same value in a hidden edit, then a modal run that ends with OK and stores the combo box's text
// in the history.
TEST_F(DialogControls, TheDialogAsksTheControlsAndSavesTheHistories) {
  const std::u16string id = u"TbxDialogHistory";
  // Removes what an interrupted earlier run may have left, since a stored "hello" would let the
  // last check succeed for the wrong reason.
  MakerRegDeleteValue(TZYXInputHistory::SubKey, id);
  plat::test::TScopedSet boxes(MessageBoxHook, RecordBox);
  BoxTexts.clear();
  {
    TZYXDialog dlg(nullptr);
    dlg.SetBounds(50, 50, 300, 200);
    auto* panel = new TZYXPanel(&dlg);
    panel->SetBoundsRect(TRect{5, 5, 200, 100});
    panel->SetPanelStyle(TZYXPanelStyle::psGroupBox);
    panel->SetParent(&dlg);
    auto* e = new TZYXEdit(&dlg);
    e->SetBoundsRect(TRect{10, 30, 100, 51});
    e->SetParent(panel);
    e->SetValidator(std::make_unique<TZYXLongRangeValidator>(e, 1, 10));
    // Makes the edit refuse 50; otherwise the value would be clamped to 10 and there would be
    // nothing to report.
    e->Validator().SetSuppressFill(false);
    e->SetTextChecked(u"50");
    auto* ok = new TZYXButton(&dlg);
    ok->SetKind(TBitBtnKind::bkOK);
    ok->SetBoundsRect(TRect{10, 120, 85, 145});
    ok->SetParent(&dlg);
    auto* combo = new TZYXComboBox(&dlg);
    combo->HistoryID = id;
    combo->SetBoundsRect(TRect{100, 120, 250, 141});
    combo->SetParent(&dlg);
    dlg.Show();
    // Sets the text through the window, as typing would, without adding it to the combo box's
    // items.
    plat::SetWindowTextOf(combo->Handle(), u"hello");
    // The edit inside the panel refuses its value and takes the focus.
    EXPECT_FALSE(dlg.ValidateData());
    EXPECT_TRUE(e->Focused());
    ASSERT_EQ(BoxTexts.size(), 1u);
    EXPECT_EQ(BoxTexts[0], u"Invalid value \"50\"");
    // An edit that cannot take the focus never blocks OK.
    e->Hide();
    EXPECT_TRUE(dlg.ValidateData());
    dlg.Hide();
    {
      // Lets ShowModal return without a user. The flag is scoped to this block, so later modal
      // forms are not affected.
      plat::test::TScopedSet autoClose(AutoCloseModalForms, true);
      EXPECT_EQ(dlg.ShowModal(), mrOk);
    }
    EXPECT_EQ(dlg.OkButton(), ok);
  }
  boxes.Restore();
  EXPECT_EQ(TZYXInputHistory::LoadHistoryItem(id), u"hello");
  MakerRegDeleteValue(TZYXInputHistory::SubKey, id);
}

// ---- Panel and button ----

TEST_F(DialogControls, GroupBoxPanelClientAndMnemonic) {
  auto* p = Add(new TZYXPanel(FForm.get()), TRect{10, 10, 210, 110});
  auto* inner = new TZYXEdit(FForm.get());
  inner->SetAlign(TAlign::alClient);
  inner->SetParent(p);
  TRect plain = inner->BoundsRect();
  // The panel is 200 by 100 and the inset is 2 on each side, which leaves 2, 2, 198, 98 for the
  // aligned edit.
  EXPECT_EQ(plain, (TRect{2, 2, 198, 98})); // the lowered bevel, taken twice
  // The style and caption change after the edit is in place, so the new bounds also show that the
  // panel lays its children out again. The inset becomes 3, and the top also makes room for the
  // caption: with a text height of 13 the edit would start at 16.
  p->SetPanelStyle(TZYXPanelStyle::psGroupBox);
  p->SetCaption(u"&Group");
  const int32_t h = ScreenTextHeight(p->Font());
  EXPECT_EQ(inner->BoundsRect(), (TRect{3, 3 + h, 197, 97}));
  // The letter after the ampersand is matched without regard to case. A match returns 1 and moves
  // the focus into the panel; a letter that does not match returns 0, leaving it for other
  // controls.
  EXPECT_EQ(p->Perform(CM_DIALOGCHAR, u'g'), 1);
  EXPECT_TRUE(inner->Focused());
  EXPECT_EQ(p->Perform(CM_DIALOGCHAR, u'x'), 0);
}

TEST_F(DialogControls, ADisabledGroupBoxCaptionIsEmbossed) {
  auto* p = Add(new TZYXPanel(FForm.get()), TRect{10, 10, 210, 110});
  p->SetPanelStyle(TZYXPanelStyle::psGroupBox);
  p->SetCaption(u"Caption text");
  const uint32_t light = ColorToRGB(clBtnHighlight);
  // A color value holds red in its low byte while a bitmap pixel holds blue there, so the two must
  // be swapped before they can be compared.
  const uint32_t lightPixel = plat::SwapRedBlue(light);
  const int32_t h = ScreenTextHeight(p->Font());
  // Highlight pixels in the caption's place (the frame runs below it, hidden by the caption).
  auto highlights = [&] {
    TBitmap bmp;
    EXPECT_TRUE(Capture(*p, bmp));
    int n = 0;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 10; x < 60; ++x) n += bmp.Pixel(x, y) == lightPixel;
    return n;
  };
  EXPECT_EQ(highlights(), 0);
  p->SetEnabled(false);
  EXPECT_EQ(highlights(), 0); // without DrawDisabled: drawn plainly
  p->SetDrawDisabled(true);
  EXPECT_GT(highlights(), 10);
}

TEST_F(DialogControls, HelpButtonShowsHelp) {
  TControl* asked = nullptr;
  auto old = ShowHelpTopic;
  // The replacement handler captures nothing, so it reaches the local variable through this static
  // pointer. The pointer outlives the test and is therefore set again on each run.
  static TControl** target;
  target = &asked;
  ShowHelpTopic = [](TControl* C, int32_t, const char16_t*) {
    *target = C;
    return true;
  };
  auto* b = Add(new TZYXButton(FForm.get()), TRect{10, 10, 85, 35});
  b->SetKind(TBitBtnKind::bkHelp);
  b->HelpContext = 7;
  b->Click();
  // Puts the old handler back before the check, so a failed expectation cannot leave the
  // replacement in place.
  ShowHelpTopic = old;
  EXPECT_EQ(asked, b);
}

// ---- Combo box ----

const std::u16string TestKey = u"Common Settings\\TbxComboTest";

// Adds a combo box with known items and clears the test key afterwards. The names are built from
// one digit, so an index must stay below 10, and a test that writes Item8 or higher would have to
// extend the cleanup.
class ComboLists : public DialogControls {
protected:
  void TearDown() override {
    for (int i = 0; i < 8; ++i) MakerRegDeleteValue(TestKey, u"Item" + std::u16string(1, u'0' + i));
    MakerRegDeleteValue(TestKey, u"Count");
    DialogControls::TearDown();
  }
  TZYXComboBox* Combo(TComboBoxStyle Style) {
    auto* c = Add(new TZYXComboBox(FForm.get()), TRect{10, 10, 160, 31});
    c->SetName(u"Combo1");
    c->SetStyle(Style);
    // "a" and "A" are both present to show where case matters: the written list keeps both, while
    // the lookup of a history entry ignores case.
    c->Items().Assign(std::vector<std::u16string>{u"a", u"b", u"A", u"c"});
    return c;
  }
  // Reads back as many items as Count tells. Items left from a longer earlier write are thus not
  // seen, just as they do not count for the list. Starting at -1 makes a missing Count end the
  // loop at once.
  static std::vector<std::u16string> Stored() {
    std::vector<std::u16string> out;
    int32_t count = -1;
    EXPECT_TRUE(MakerRegReadInt(TestKey, u"Count", count));
    for (int32_t i = 0; i < count; ++i) {
      std::u16string s;
      EXPECT_TRUE(MakerRegReadString(TestKey, u"Item" + std::u16string(1, u'0' + i), s));
      out.push_back(s);
    }
    return out;
  }
};

TEST_F(ComboLists, WritesTheTextFirstSkipsItAndHonoursTheLimit) {
  TZYXComboBox* c = Combo(TComboBoxStyle::csDropDown);
  // The text "b" is written first and its copy in the list is left out, giving b, a, A, c. The
  // limit includes that first value, so 2 leaves b and a.
  plat::SetWindowTextOf(c->Handle(), u"b");
  c->WriteRegItems(TestKey, -1);
  EXPECT_EQ(Stored(), (std::vector<std::u16string>{u"b", u"a", u"A", u"c"}));
  c->WriteRegItems(TestKey, 2);
  EXPECT_EQ(Stored(), (std::vector<std::u16string>{u"b", u"a"}));
  c->WriteRegItems(TestKey, 0);
  EXPECT_EQ(Stored(), std::vector<std::u16string>{});

  // A drop-down list has no free text to put first, so its items are written in their own order.
  TZYXComboBox* list = Combo(TComboBoxStyle::csDropDownList);
  list->WriteRegItems(TestKey, -1);
  EXPECT_EQ(Stored(), (std::vector<std::u16string>{u"a", u"b", u"A", u"c"}));
  TZYXComboBox* back = Combo(TComboBoxStyle::csDropDown);
  back->Items().Clear();
  back->ReadRegItems(TestKey);
  EXPECT_EQ(back->Items().Items(), (std::vector<std::u16string>{u"a", u"b", u"A", u"c"}));

  // The owner-drawn styles keep no list.
  ASSERT_TRUE(MakerRegWriteInt(TestKey, u"Count", 9));
  Combo(TComboBoxStyle::csOwnerDrawFixed)->WriteRegItems(TestKey, -1);
  int32_t count = 0;
  EXPECT_TRUE(MakerRegReadInt(TestKey, u"Count", count));
  EXPECT_EQ(count, 9);
  EXPECT_EQ(ComboItemsKey(c, u""), u"Common Settings\\Dialogs\\TForm\\Combo1");
}

TEST_F(ComboLists, AHugeCountLoadsInBoundedTime) {
  ASSERT_TRUE(MakerRegWriteString(TestKey, u"Item0", u"x"));
  ASSERT_TRUE(MakerRegWriteString(TestKey, u"Item1", u""));
  ASSERT_TRUE(MakerRegWriteString(TestKey, u"Item3", u"y"));
  // The largest 32-bit count would mean over two billion lookups. The empty Item1 and the missing
  // Item2 are passed over and Item3 is still found; the run of missing values from Item4 on then
  // ends the reading after Item19, the sixteenth in a row.
  ASSERT_TRUE(MakerRegWriteInt(TestKey, u"Count", 0x7FFFFFFF));
  TStringList l;
  ReadStringsFromRegistry(l, nullptr, TestKey);
  EXPECT_EQ(l.Items(), (std::vector<std::u16string>{u"x", u"y"}));
}

TEST_F(ComboLists, HistoryAndMatchingItems) {
  const std::u16string id = u"TbxComboHistory";
  MakerRegDeleteValue(TZYXInputHistory::SubKey, id);
  // The order matters: "C" is added last and so is the newest entry, the one the drop-down list
  // selects.
  TZYXInputHistory::AddToHistoryString(id, u"Z");
  TZYXInputHistory::AddToHistoryString(id, u"C");
  TZYXComboBox* list = Combo(TComboBoxStyle::csDropDownList);
  list->HistoryID = id;
  TZYXComboBox* edit = Combo(TComboBoxStyle::csDropDown);
  edit->HistoryID = id;
  // Nothing has called LoadHistoryOnce yet: painting the boxes and handling their messages is what
  // brings the history in, so both windows are made to paint here.
  FForm->Invalidate();
  plat::InvalidateWindow(list->Handle(), true);
  plat::InvalidateWindow(edit->Handle(), true);
  plat::UpdateWindowNow(list->Handle());
  plat::UpdateWindowNow(edit->Handle());
  Pump();
  EXPECT_EQ(list->ItemIndex(), 3); // the newest entry, found without regard to case
  // "Z" is appended, but "C" is not, because the list already holds "c".
  EXPECT_EQ(edit->Items().Items(), (std::vector<std::u16string>{u"a", u"b", u"A", u"c", u"Z"}));
  // Loaded once only.
  edit->LoadHistoryOnce();
  EXPECT_EQ(edit->Items().Count(), 5);
  // Setting the window text of a drop-down list selects the matching item, so "B" finds "b" at 1.
  plat::SetWindowTextOf(list->Handle(), u"B");
  EXPECT_EQ(list->ItemIndex(), 1);
  plat::SetWindowTextOf(edit->Handle(), u"new");
  edit->SaveItemToHistory();
  EXPECT_EQ(TZYXInputHistory::LoadHistoryItem(id), u"new");
  MakerRegDeleteValue(TZYXInputHistory::SubKey, id);
}

TEST_F(ComboLists, DroppedWidthFitsTheWidestItem) {
  TZYXComboBox* c = Combo(TComboBoxStyle::csDropDownList);
  c->AutoDroppedWidth = true;
  c->Items().Add(u"a rather long item text that is wider than the box");
  // Starts from a small width, so that a wide list must come from the adjustment. The system does
  // not report less than the box's own width, which is why the check asks for strictly more.
  plat::SendWindowMsg(c->Handle(), plat::cb::SetDroppedWidth, 10, 0);
  c->AdjustDroppedWidth();
  const intptr_t w = plat::SendWindowMsg(c->Handle(), plat::cb::GetDroppedWidth, 0, 0);
  EXPECT_GT(w, c->Width());
}

// ---- Check group ----

class CheckGroup : public DialogControls {
protected:
  TZYXCheckGroup* Group(int32_t Items, TRect R = TRect{8, 8, 8 + 217, 8 + 73}) {
    auto* g = Add(new TZYXCheckGroup(FForm.get()), R);
    g->Font().Name = u"Tahoma";
    g->Font().SetHeight(-11);
    g->SetCaption(u"Search for");
    std::vector<std::u16string> items;
    for (int32_t i = 0; i < Items; ++i) items.push_back(u"Item " + std::u16string(1, u'A' + i));
    g->Items().Assign(items);
    return g;
  }
};

TEST_F(CheckGroup, LaysTheOptionsGroupOutInColumns) {
  TZYXCheckGroup* g = Group(3);
  ASSERT_EQ(g->ButtonCount(), 3);
  const int32_t h = ScreenTextHeight(g->Font());
  // The space below the caption is shared by the rows, and half of what the division leaves over
  // goes on top. With h = 13, a is 73 - 13 - 5 = 55, r is 18 and t is 0 + 14, so the buttons start
  // at 14, 32 and 50.
  const int32_t a = 73 - h - 5, r = a / 3, t = (a % 3) / 2 + h + 1;
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(g->Button(i)->BoundsRect(), (TRect{8, t + i * r, 8 + 207, t + (i + 1) * r}));
    TRect wr, gr;
    ASSERT_TRUE(plat::WindowRect(g->Button(i)->Handle(), wr) && plat::WindowRect(g->Handle(), gr));
    EXPECT_EQ(wr.Top - gr.Top, t + i * r); // the windows moved as well
    EXPECT_TRUE(plat::WindowIsVisible(g->Button(i)->Handle()));
  }
  g->SetColumns(2);
  // Three items in two columns need two rows, and a column is filled before the next begins: item
  // 1 sits below item 0, and item 2 heads the second column. Each column is (217 - 10) / 2 = 103
  // wide.
  const int32_t r2 = a / 2, t2 = (a % 2) / 2 + h + 1, w2 = (217 - 10) / 2;
  EXPECT_EQ(g->Button(1)->BoundsRect(), (TRect{8, t2 + r2, 8 + w2, t2 + 2 * r2}));
  EXPECT_EQ(g->Button(2)->BoundsRect(), (TRect{8 + w2, t2, 8 + 2 * w2, t2 + r2}));
  // The column count is kept within 1 to 16; values outside are moved to the nearer end, not
  // refused.
  for (auto [set, got] : {std::pair{0, 1}, {-3, 1}, {17, 16}, {16, 16}, {5, 5}}) {
    g->SetColumns(set);
    EXPECT_EQ(g->Columns(), got) << set;
  }
  g->DoNotShowCaption = true;
  g->SetColumns(1);
  // Without a caption a fixed 2 replaces the text height: 73 - 2 - 5 = 66 divides evenly by 3, so
  // the first button starts at 3.
  const int32_t a3 = 73 - 2 - 5;
  EXPECT_EQ(g->Button(0)->Top(), (a3 % 3) / 2 + 3);
}

TEST_F(CheckGroup, ItemIndexIsClampedAndFollowsTheItems) {
  TZYXCheckGroup* g = Group(3);
  // With three items the index ranges from -1, meaning none, to 2, so 5 becomes 2 and -7 becomes
  // -1.
  g->SetItemIndex(5);
  EXPECT_EQ(g->ItemIndex(), 2);
  EXPECT_TRUE(g->GetItemChecked(2));
  g->SetItemIndex(-7);
  EXPECT_EQ(g->ItemIndex(), -1);
  EXPECT_FALSE(g->GetItemChecked(2));
  g->SetItemIndex(2);
  // Deleting the chosen last item moves the index to the new last one and checks its button, so
  // the index does not point past the end.
  g->Items().Delete(2);
  EXPECT_EQ(g->ItemIndex(), 1);
  EXPECT_EQ(g->ButtonCount(), 2);
  EXPECT_TRUE(g->GetItemChecked(1));
}

TEST_F(CheckGroup, UserClicksAndTheGroupsOwnChecks) {
  TZYXCheckGroup* g = Group(3);
  std::vector<int32_t> changed;
  int clicks = 0;
  g->OnItemChanged = [&](TObject* Sender, int32_t Index) {
    EXPECT_EQ(Sender, g);
    changed.push_back(Index);
  };
  g->OnClick = [&](TObject*) { ++clicks; };
  // The click message makes the button behave as if the user had pressed it, which is what raises
  // OnItemChanged and OnClick; checks set by the group itself do not.
  plat::SendWindowMsg(g->Button(1)->Handle(), plat::bm::Click, 0, 0);
  EXPECT_EQ(g->ItemIndex(), 1);
  EXPECT_EQ(changed, std::vector<int32_t>{1});
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(g->GetItemChecked(0));
  // New buttons of the other kind: the group checks the chosen one itself, and that is no
  // user choice.
  g->SetCheckType(TZYXCheckGroupType::cgtCheckBox);
  EXPECT_TRUE(g->GetItemChecked(1));
  EXPECT_EQ(changed.size(), 1u);
  plat::SendWindowMsg(g->Button(2)->Handle(), plat::bm::Click, 0, 0);
  // Check boxes do not exclude each other, so item 1 stays checked and the index alone cannot tell
  // which boxes are checked.
  EXPECT_EQ(g->ItemIndex(), 2); // the last box clicked
  EXPECT_TRUE(g->GetItemChecked(1));
  EXPECT_TRUE(g->GetItemChecked(2));
}

// While a component is being read, the index is kept as stored, because clamping it against zero
// buttons would lose it. Once reading ends the buttons are created and the index is applied: 1
// stays 1, and 7 becomes 2 with three items.
TEST_F(CheckGroup, ReadingAppliesTheIndexOnceTheButtonsExist) {
  for (auto [stored, applied] : {std::pair{1, 1}, {7, 2}}) {
    SCOPED_TRACE(stored);
    auto* g = new TZYXCheckGroup(FForm.get());
    BuildComponent<TZYXCheckGroup>(g, [&](TZYXCheckGroup& G) {
      G.SetItemIndex(stored); // read before the items
      EXPECT_EQ(G.ItemIndex(), stored);
      G.Items().Assign(std::vector<std::u16string>{u"a", u"b", u"c"});
      EXPECT_EQ(G.ButtonCount(), 0);
    });
    EXPECT_EQ(g->ButtonCount(), 3);
    EXPECT_EQ(g->ItemIndex(), applied);
    EXPECT_TRUE(g->GetItemChecked(applied));
    delete g;
  }
}

// An item's own flag is kept apart from the state of its window. Disabling the group disables the
// three windows, and enabling it again restores those whose flag is set, so item 1 stays disabled.
TEST_F(CheckGroup, ADisabledItemStaysDisabled) {
  TZYXCheckGroup* g = Group(3);
  g->SetItemEnabled(1, false);
  EXPECT_FALSE(g->GetItemEnabled(1));
  g->SetEnabled(false);
  for (int32_t i = 0; i < 3; ++i) EXPECT_FALSE(plat::WindowIsEnabled(g->Button(i)->Handle())) << i;
  g->SetEnabled(true);
  EXPECT_TRUE(g->GetItemEnabled(0));
  EXPECT_FALSE(g->GetItemEnabled(1));
  EXPECT_FALSE(plat::WindowIsEnabled(g->Button(1)->Handle()));
  EXPECT_TRUE(plat::WindowIsEnabled(g->Button(2)->Handle()));
  // Set while the group is enabled, so that the next disabling is the one it affects: the group
  // itself is disabled but the window of button 0 is left enabled.
  g->DoNotDisableChildren = true;
  g->SetEnabled(false);
  EXPECT_TRUE(plat::WindowIsEnabled(g->Button(0)->Handle()));
}

} // namespace
