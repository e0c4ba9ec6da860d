/*
 * Tests how a TDialog comes out of a DIALOG template and how it then behaves as a window. Most
 * tests assemble the template bytes with TTemplateBuilder, wrap them in a TDialogResourceReader
 * and construct the dialog from that reader. Controls exist as objects after construction, but the
 * checks on handles, Z order and tab stops come after OWLCreate. Keyboard and modal tests steer
 * the run through replaceable globals such as the key state hook. These outlast a single test, so
 * they have to be put back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "gui/vcl/testfixture.h"
#include "gui/winobj/dialog.h"
#include "gui/winobj/owlbutton.h"
#include "gui/winobj/owlgroupbox.h"
#include "gui/winobj/owlradio.h"
#include "gui/winobj/owlstatic.h"
#include "platform/testsupport/scopedset.h"
#include "platform/winctl.h"
#include "platform/wndsys.h"

namespace {

// The first value is WS_CHILD with WS_VISIBLE. The button kinds sit in the low bits of a Button's
// style, so they are or-ed onto it to choose radio, group box or default button.
constexpr uint32_t wsChildVisible = 0x50000000, bsAutoRadio = 9, bsGroupBox = 7,
                   bsDefPushButton = 1, wsThickFrame = 0x00040000;

// A DIALOG template in memory, item by item.
class TTemplateBuilder {
public:
  // The field order suits the brace lists in the tests, not the binary layout: Build writes the id
  // after the position and size. X, Y, W and H are dialog units, which scale with the template's
  // font, not pixels.
  struct TItem {
    std::u16string Class;
    uint32_t Style;
    uint16_t Id;
    int16_t X, Y, W, H;
    std::u16string Text;
  };
  // Popup, caption, system menu, font.
  static constexpr uint32_t DefaultStyle = 0x80C80040;
  // Writes the classic DLGTEMPLATE layout: a header, then the items in the given order. Both
  // extended styles are written as 0. A Style passed in place of the default must keep bit 0x40,
  // because the font size and face are written regardless and would otherwise be read as the start
  // of the first item.
  std::vector<uint8_t> Build(const std::vector<TItem>& Items,
                             uint32_t Style = DefaultStyle) const {
    std::vector<uint8_t> b;
    Dword(b, Style);
    Dword(b, 0);
    Word(b, static_cast<uint16_t>(Items.size()));
    for (int16_t v : {10, 10, 200, 150}) Word(b, static_cast<uint16_t>(v));
    Word(b, 0); // no menu
    Word(b, 0); // standard class
    Text(b, u"Test");
    Word(b, 8);
    Text(b, u"MS Shell Dlg");
    // Items must start on a 4-byte boundary counted from the start of the template. The header
    // takes 60 bytes, so the first item needs no padding. A Button captioned "A" takes 18 + 14 + 4
    // + 2 = 38 bytes, so two zero bytes go before the item after it.
    for (const TItem& it : Items) {
      while (b.size() % 4) b.push_back(0);
      Dword(b, it.Style);
      Dword(b, 0);
      for (int16_t v : {it.X, it.Y, it.W, it.H}) Word(b, static_cast<uint16_t>(v));
      Word(b, it.Id);
      Text(b, it.Class);
      Text(b, it.Text);
      // Length of the creation data: none follows.
      Word(b, 0);
    }
    return b;
  }

private:
  // Low byte first, as the template format wants it: 0x1234 becomes 34 12. Dword builds on this
  // and puts the low word first.
  static void Word(std::vector<uint8_t>& B, uint16_t V) {
    B.push_back(V & 0xFF);
    B.push_back(V >> 8);
  }
  static void Dword(std::vector<uint8_t>& B, uint32_t V) {
    Word(B, V & 0xFFFF);
    Word(B, V >> 16);
  }
  // UTF-16 units closed by a zero word. An empty string is therefore just that zero word, the same
  // form the header uses for no menu and the standard class.
  static void Text(std::vector<uint8_t>& B, const std::u16string& S) {
    for (char16_t c : S) Word(B, c);
    Word(B, 0);
  }
};

class Dialog : public TWindowTest {
protected:
  void SetUp() override {
    TWindowTest::SetUp();
    InitActiveResponses();
  }
  void TearDown() override { DoneActiveResponses(); }
  // The reader ends with this call while the dialog lives on. A second call overwrites Bytes, so
  // the tests here let the earlier dialog go first.
  std::unique_ptr<TDialog> FromItems(const std::vector<TTemplateBuilder::TItem>& Items) {
    Bytes = TTemplateBuilder().Build(Items);
    TDialogResourceReader reader{std::span<const uint8_t>(Bytes)};
    return std::make_unique<TDialog>(nullptr, reader);
  }
  // Holds what the readers' spans point at. As a member it outlives the dialogs that are local to
  // a test body.
  std::vector<uint8_t> Bytes;
};

// The third item has a class the dialog does not know. Building ends there, so the fourth item is
// missing too although its own class is known. The failure shows in BuiltFromTemplate, not as an
// exception.
TEST_F(Dialog, TemplateItemsBecomeControlsAndAnUnknownClassStopsQuietly) {
  auto d = FromItems({{u"Static", wsChildVisible, 3, 5, 5, 40, 10, u"&Name:"},
                      {u"Button", wsChildVisible | 0x8000, 5, 5, 20, 20, 20, u""},
                      {u"SysListView32", wsChildVisible, 6, 5, 50, 40, 40, u""},
                      {u"Button", wsChildVisible, 7, 5, 100, 40, 14, u"Later"}});
  EXPECT_FALSE(d->BuiltFromTemplate());
  ASSERT_EQ(d->ControlCount(), 2); // the items before the unknown class stay
  EXPECT_NE(dynamic_cast<TOWLStatic*>(d->Controls(0)), nullptr);
  // The style bit 0x8000 turns this Button into an image. Its item id 5 selects bitmap resource
  // 1005, and the control itself is left with id 0.
  auto* img = dynamic_cast<TOWLImage*>(d->Controls(1));
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->Attr().Id, 0);
  EXPECT_EQ(img->BitmapResourceId, 1005);
  EXPECT_EQ(d->Caption(), u"Test");
}

// A name that cannot be found must not throw from the constructor: the dialog object still exists
// and reports the failure itself.
TEST_F(Dialog, MissingResourceGivesAnEmptyDialog) {
  TDialog d(nullptr, TWinID::FromName(u"NO_SUCH_DIALOG"));
  EXPECT_FALSE(d.BuiltFromTemplate());
  EXPECT_EQ(d.ControlCount(), 0);
}

// Both boxes enclose the radio buttons: Outer spans 5 to 155 across and 5 to 105 down, Inner 10 to
// 110 and 15 to 85, and the last radio button ends at 75 and 67. Only the size of the boxes can
// decide the group. Controls come in template order, so items 2 to 4 are the radio buttons.
TEST_F(Dialog, RadioGroupKeepsOneTabStopAndBoxesGoBehind) {
  auto d = FromItems({{u"Button", wsChildVisible | bsGroupBox, 10, 5, 5, 150, 100, u"Outer"},
                      {u"Button", wsChildVisible | bsGroupBox, 11, 10, 15, 100, 70, u"Inner"},
                      {u"Button", wsChildVisible | bsAutoRadio, 12, 15, 25, 60, 12, u"A"},
                      {u"Button", wsChildVisible | bsAutoRadio, 13, 15, 40, 60, 12, u"B"},
                      {u"Button", wsChildVisible | bsAutoRadio, 14, 15, 55, 60, 12, u"C"},
                      {u"Button", wsChildVisible | bsDefPushButton, 1, 5, 120, 50, 14, u"OK"}});
  ASSERT_TRUE(d->BuiltFromTemplate());
  auto* outer = dynamic_cast<TOWLGroupBox*>(d->Controls(0));
  auto* inner = dynamic_cast<TOWLGroupBox*>(d->Controls(1));
  TOWLRadioButton* r[3];
  for (int i = 0; i < 3; ++i) r[i] = dynamic_cast<TOWLRadioButton*>(d->Controls(2 + i));
  ASSERT_TRUE(outer && inner && r[0] && r[1] && r[2]);
  // Checked before the windows are made, so that OWLCreate finds B checked when the tab stops are
  // settled.
  r[1]->SetChecked(true);
  d->OWLCreate();
  for (auto* x : r) EXPECT_EQ(x->Group(), inner); // the smallest box around them
  EXPECT_FALSE(r[0]->TabStop);
  EXPECT_TRUE(r[1]->TabStop);
  EXPECT_FALSE(r[2]->TabStop);
  // The outer box lies behind the inner one: later in the Z order.
  const std::vector<TWndHandle> z = plat::ChildWindowsInZOrder(d->Handle());
  auto pos = [&](TWinControl* c) { return std::find(z.begin(), z.end(), c->Handle()) - z.begin(); };
  EXPECT_GT(pos(outer), pos(inner));
  // Last among the dialog's child windows, thus behind the other controls and not just behind the
  // inner box.
  EXPECT_EQ(pos(outer), static_cast<std::ptrdiff_t>(z.size()) - 1);
  // An OK button and no cancel: it is the default, and there is no cancel button.
  auto* ok = dynamic_cast<TOWLButton*>(d->Controls(5));
  ASSERT_NE(ok, nullptr);
  EXPECT_TRUE(ok->Default);
  EXPECT_TRUE(d->NoCancelButton());
}

// Tab must still reach a group in which nothing is checked, so its first radio button keeps the
// stop. Index 0 is the group box, which puts the radio buttons at 1 and 2.
TEST_F(Dialog, NoRadioCheckedKeepsTheFirstTabStop) {
  auto d = FromItems({{u"Button", wsChildVisible | bsGroupBox, 10, 5, 5, 150, 100, u"G"},
                      {u"Button", wsChildVisible | bsAutoRadio, 12, 15, 25, 60, 12, u"A"},
                      {u"Button", wsChildVisible | bsAutoRadio, 13, 15, 40, 60, 12, u"B"}});
  d->OWLCreate();
  EXPECT_TRUE(static_cast<TWinControl*>(d->Controls(1))->TabStop);
  EXPECT_FALSE(static_cast<TWinControl*>(d->Controls(2))->TabStop);
}

// Id 9 is the standard IDHELP. The caption "Help" is no number, so the topic stays 0 and
// AlwaysShowHelp alone decides whether the button is seen.
TEST_F(Dialog, HelpButtonWithoutTopicHidesUnlessAlwaysShowHelp) {
  plat::test::TScopedSet<bool> alwaysShowHelp(AlwaysShowHelp);
  for (bool always : {false, true}) {
    SCOPED_TRACE(always);
    AlwaysShowHelp = always;
    auto d = FromItems({{u"Button", wsChildVisible, 1, 5, 5, 50, 14, u"OK"},
                        {u"Button", wsChildVisible, 9, 60, 5, 50, 14, u"Help"}});
    d->OWLCreate();
    EXPECT_EQ(TWinControl::FindControl(d->GetItemHandle(9))->Visible(), always);
    EXPECT_EQ(d->HelpTopic(), 0);
  }
  // The loop ended with true, which would keep the button visible whatever its caption. With
  // false, the topic 42 is the reason it stays.
  AlwaysShowHelp = false;
  // A help button captioned with a number gives the dialog its topic and stays.
  auto d = FromItems({{u"Button", wsChildVisible, 9, 60, 5, 50, 14, u"42"}});
  d->OWLCreate();
  EXPECT_EQ(d->HelpTopic(), 42);
  EXPECT_TRUE(TWinControl::FindControl(d->GetItemHandle(9))->Visible());
  EXPECT_EQ(d->GetItemHandle(77), nullptr);
}

// Records the system commands it is sent.
class TSysCmdDialog : public TDialog {
public:
  using TDialog::TDialog;
  std::vector<uintptr_t> SysCommands;
  // The system uses the low four bits of a WM_SYSCOMMAND parameter for itself, so they are masked
  // off before comparing: 0xF063 would be recorded as 0xF060. Returning without the base class
  // keeps the dialog open for the steps that follow.
  void Dispatch(TMessage& M) override {
    if (M.Msg == plat::wm::SysCommand) {
      SysCommands.push_back(M.WParam & 0xFFF0);
      return;
    }
    TDialog::Dispatch(M);
  }
};

// Shift as FakeKeyState reports it; other keys read as up. The hook is a plain function without
// captures, hence a global. A test that sets it must set it back, because it is shared by the
// tests after it.
bool GShift = false;
bool FakeKeyState(uint32_t Key) { return Key == plat::vk::Shift && GShift; }

// The template gives OK no default style, yet as the lone button with id 1 it becomes the default.
// A result of 1 from CM_DIALOGKEY means the dialog took the key, 0 that it passed it on.
TEST_F(Dialog, LoneOkButtonEscapeAndAltF4) {
  Bytes = TTemplateBuilder().Build({{u"Button", wsChildVisible, 1, 5, 5, 50, 14, u"OK"}});
  TDialogResourceReader reader{std::span<const uint8_t>(Bytes)};
  TSysCmdDialog d(nullptr, reader);
  d.OWLCreate();
  ASSERT_TRUE(d.NoCancelButton());
  EXPECT_TRUE(static_cast<TButton*>(d.Controls(0))->Default);
  plat::test::TScopedSet keys(plat::KeyStateHook, FakeKeyState);
  // Bit 29 of a key message's lParam, set while Alt is down.
  constexpr intptr_t alt = 0x20000000;
  // Escape with Close enabled goes through the system menu.
  EXPECT_EQ(d.Perform(CM_DIALOGKEY, plat::vk::Escape, 0), 1);
  EXPECT_EQ(d.SysCommands, (std::vector<uintptr_t>{0xF060}));
  plat::SetSystemMenuCloseEnabled(d.Handle(), false);
  // Emptied so that the Escape command recorded above cannot pass for one sent by Alt+F4.
  d.SysCommands.clear();
  // Alt+F4 alone goes on to the system (whose close command the dialog refuses, below);
  // Shift+Alt+F4 closes all the same.
  EXPECT_EQ(d.Perform(CM_DIALOGKEY, plat::vk::F4, alt), 0);
  EXPECT_TRUE(d.SysCommands.empty());
  GShift = true;
  EXPECT_EQ(d.Perform(CM_DIALOGKEY, plat::vk::F4, alt), 1);
  GShift = false;
  EXPECT_EQ(d.SysCommands, (std::vector<uintptr_t>{0xF060}));
}

// The close command closes (WM_CLOSE follows) only while the Close item is on; Shift+Alt+F4
// closes also without it.
TEST_F(Dialog, TheCloseCommandFollowsTheCloseItem) {
  class TCloseCounter : public TDialog {
  public:
    using TDialog::TDialog;
    int Closes = 0;
    // Swallows WM_CLOSE after counting it, so one dialog can be asked to close several times. The
    // system command itself still goes to TDialog, whose decision is under test.
    void Dispatch(TMessage& M) override {
      if (M.Msg == plat::wm::Close) {
        ++Closes;
        return;
      }
      TDialog::Dispatch(M);
    }
  };
  Bytes = TTemplateBuilder().Build({{u"Button", wsChildVisible, 1, 5, 5, 50, 14, u"OK"}});
  TDialogResourceReader reader{std::span<const uint8_t>(Bytes)};
  TCloseCounter d(nullptr, reader);
  d.OWLCreate();
  d.Perform(plat::wm::SysCommand, plat::sc::Close, 0);
  // Read without pumping messages: WM_CLOSE has to arrive before Perform returns.
  EXPECT_EQ(d.Closes, 1);
  plat::SetSystemMenuCloseEnabled(d.Handle(), false);
  d.Perform(plat::wm::SysCommand, plat::sc::Close, 0);
  EXPECT_EQ(d.Closes, 1);
  plat::test::TScopedSet keys(plat::KeyStateHook, FakeKeyState);
  GShift = true;
  EXPECT_EQ(d.Perform(CM_DIALOGKEY, plat::vk::F4, 0x20000000), 1);
  GShift = false;
  keys.Restore();
  // One from the first close command and one from Shift+Alt+F4. The command sent while the Close
  // item was off added nothing.
  EXPECT_EQ(d.Closes, 2);
}

// The calls count as a level: 1, 2, 1, 0. Windows change state only on the step from 0 to 1 and on
// the step back to 0, so the first EnableOtherWindows must leave the other form disabled.
TEST_F(Dialog, NestedDisablingActsOnceOnTheOutermostPair) {
  TForm other(nullptr);
  other.SetBounds(0, 0, 100, 100);
  other.Show();
  ASSERT_TRUE(plat::WindowIsEnabled(other.Handle()));
  TDialog d(nullptr, u"Nested");
  d.DisableOtherWindows();
  EXPECT_FALSE(plat::WindowIsEnabled(other.Handle()));
  d.DisableOtherWindows();
  d.EnableOtherWindows();
  EXPECT_FALSE(plat::WindowIsEnabled(other.Handle()));
  d.EnableOtherWindows();
  EXPECT_TRUE(plat::WindowIsEnabled(other.Handle()));
  // Destroying a dialog that still has windows disabled gives them back.
  {
    TDialog d2(nullptr, u"Gone");
    // Two calls with no matching EnableOtherWindows. The destructor must undo them whatever the
    // level, or the other form would stay disabled for good.
    d2.DisableOtherWindows();
    d2.DisableOtherWindows();
    EXPECT_FALSE(plat::WindowIsEnabled(other.Handle()));
  }
  EXPECT_TRUE(plat::WindowIsEnabled(other.Handle()));
}

class TStaysEnabledForm : public TForm {
public:
  using TForm::TForm;
  // DisableOtherWindows asks this and passes over a form that answers false.
  bool CanBeDisabled() override { return false; }
};

TEST_F(Dialog, WindowsThatStayEnabledAreLeftEnabled) {
  TStaysEnabledForm keeper(nullptr);
  TForm other(nullptr);
  // The cast gives both list entries the type TForm*, without which the list's element type could
  // not be deduced.
  for (TForm* f : {static_cast<TForm*>(&keeper), &other}) {
    f->SetBounds(0, 0, 100, 100);
    f->Show();
  }
  TDialog d(nullptr, u"Modal");
  d.DisableOtherWindows();
  EXPECT_FALSE(plat::WindowIsEnabled(other.Handle()));
  EXPECT_TRUE(plat::WindowIsEnabled(keeper.Handle()));
  d.EnableOtherWindows();
  EXPECT_TRUE(plat::WindowIsEnabled(other.Handle()));
  // Enabling again must not disturb the form that was left out of the disabling.
  EXPECT_TRUE(plat::WindowIsEnabled(keeper.Handle()));
}

// The test does not call OWLCreate: Execute is handed a dialog whose windows are not made yet. The
// result is the id of the pressed button, 1 for OK.
TEST_F(Dialog, ExecuteEndsWithTheButtonsResult) {
  Bytes = TTemplateBuilder().Build({{u"Button", wsChildVisible, 1, 5, 5, 50, 14, u"OK"},
                                    {u"Button", wsChildVisible, 2, 60, 5, 50, 14, u"Cancel"}});
  TDialogResourceReader reader{std::span<const uint8_t>(Bytes)};
  TDialog d(nullptr, reader);
  // The unattended modal run presses the default button: OK.
  plat::test::TScopedSet autoClose(AutoCloseModalForms, true);
  EXPECT_EQ(d.Execute(), 1);
  autoClose.Restore();
  // IsModal still holds after the run, while the disable level is back at 0, so Execute has
  // released the windows it disabled. The button with id 2 counts as the cancel button.
  EXPECT_TRUE(d.IsModal());
  EXPECT_EQ(d.DisableLevel(), 0);
  EXPECT_FALSE(d.NoCancelButton());
}

// The distances of a control's window to the right and bottom edges of the dialog's
// window, as the screen shows them.
TPoint WindowGaps(TDialog& D, TWinControl* C) {
  TRect d, c;
  // EXPECT rather than ASSERT, since ASSERT returns without a value and this function has to
  // return one. Both rectangles are in screen coordinates, so they can be subtracted directly.
  EXPECT_TRUE(plat::WindowRect(D.Handle(), d) && plat::WindowRect(C->Handle(), c));
  return TPoint{d.Right - c.Right, d.Bottom - c.Bottom};
}

// Three cases side by side: the buttons hang on the right and bottom edges, the list on all four,
// and the note keeps the default anchors. The anchors are set by item id before the windows exist.
TEST_F(Dialog, AnchoredControlsFollowTheDialogsSize) {
  Bytes = TTemplateBuilder().Build({{u"ListBox", wsChildVisible, 100, 5, 5, 150, 100, u""},
                                    {u"Static", wsChildVisible, 101, 5, 110, 40, 10, u"Note"},
                                    {u"Button", wsChildVisible | bsDefPushButton, 1, 90, 125,
                                     50, 14, u"OK"},
                                    {u"Button", wsChildVisible, 2, 145, 125, 50, 14, u"Cancel"}},
                                   TTemplateBuilder::DefaultStyle | wsThickFrame);
  TDialogResourceReader reader{std::span<const uint8_t>(Bytes)};
  TDialog d(nullptr, reader);
  ASSERT_TRUE(d.BuiltFromTemplate());
  EXPECT_EQ(d.BorderStyle, TFormBorderStyle::bsSizeable);
  // 999 names no control: passed over without a word, the others set all the same.
  d.SetAnchorsById({akRight, akBottom}, {999, 1, 2});
  d.SetAnchorsById({akLeft, akTop, akRight, akBottom}, {100});
  d.OWLCreate();
  d.Show();
  // Goes from id to window to control, so it works only after OWLCreate has made the handles.
  auto item = [&](int32_t Id) { return TWinControl::FindControl(d.GetItemHandle(Id)); };
  TWinControl *list = item(100), *note = item(101), *ok = item(1), *cancel = item(2);
  ASSERT_TRUE(list && note && ok && cancel);
  EXPECT_EQ(ok->Anchors(), (TAnchors{akRight, akBottom}));
  EXPECT_EQ(note->Anchors(), DefaultAnchors);
  // The distances before the resize. For a control anchored right and bottom they must stay
  // constant however the dialog grows.
  const TPoint okGap = WindowGaps(d, ok), cancelGap = WindowGaps(d, cancel);
  const TRect listBounds = list->BoundsRect(), noteBounds = note->BoundsRect();
  const TRect client = plat::ClientRectOf(d.Handle());
  const int32_t w = d.Width(), h = d.Height();

  d.SetBounds(d.Left(), d.Top(), w + 80, h + 60);
  Pump();
  const TRect grown = plat::ClientRectOf(d.Handle());
  // Makes sure the client area grew by the full 80 and 60. If the system had limited the size, the
  // comparisons below would measure something else.
  ASSERT_EQ(grown.Width() - client.Width(), 80);
  ASSERT_EQ(grown.Height() - client.Height(), 60);
  EXPECT_EQ(WindowGaps(d, ok), okGap);
  EXPECT_EQ(WindowGaps(d, cancel), cancelGap);
  // Left and top stay while right and bottom move along, so the list grows by 80 by 60 instead of
  // moving.
  EXPECT_EQ(list->BoundsRect(),
            (TRect{listBounds.Left, listBounds.Top, listBounds.Right + 80, listBounds.Bottom + 60}));
  EXPECT_EQ(note->BoundsRect(), noteBounds);

  // Back to the first size, everything is where the template put it.
  d.SetBounds(d.Left(), d.Top(), w, h);
  Pump();
  // Exact equality: a round trip must not leave rounding drift in the bounds.
  EXPECT_EQ(list->BoundsRect(), listBounds);
  EXPECT_EQ(WindowGaps(d, ok), okGap);
}

TEST_F(Dialog, TheDialogCannotBeMadeSmallerThanItsMinimum) {
  Bytes = TTemplateBuilder().Build({{u"Button", wsChildVisible, 1, 90, 125, 50, 14, u"OK"}},
                                   TTemplateBuilder::DefaultStyle | wsThickFrame);
  TDialogResourceReader reader{std::span<const uint8_t>(Bytes)};
  TDialog d(nullptr, reader);
  d.OWLCreate();
  d.Show();
  const int32_t w = d.Width(), h = d.Height();
  d.SetMinConstraintsByCurrent();
  // The present size becomes the minimum. The zeros for the maximum mean no limit, which is why
  // growing works below.
  EXPECT_EQ(d.Constraints(), (TSizeConstraints{w, h, 0, 0}));
  d.SetBounds(d.Left(), d.Top(), w - 50, h - 40);
  EXPECT_EQ(d.Width(), w);
  EXPECT_EQ(d.Height(), h);
  // Growing stays free.
  d.SetBounds(d.Left(), d.Top(), w + 10, h);
  EXPECT_EQ(d.Width(), w + 10);

  // The system asks the form how far the user may drag its frame.
  plat::TMinMaxInfo info{};
  // A minimum far below the dialog's own, so an answer of w by h can only come from the
  // constraints. The maximum must come back untouched, as none is set.
  info.MinTrackSize = {10, 10};
  info.MaxTrackSize = {4000, 3000};
  plat::SendWindowMsg(d.Handle(), plat::wm::GetMinMaxInfo, 0, reinterpret_cast<intptr_t>(&info));
  EXPECT_EQ(info.MinTrackSize, (TPoint{w, h}));
  EXPECT_EQ(info.MaxTrackSize, (TPoint{4000, 3000}));
  // Sized behind the framework's back, the window keeps its minimum too.
  plat::SetWindowBounds(d.Handle(), TRect{d.Left(), d.Top(), d.Left() + 60, d.Top() + 50}, true);
  TRect r;
  ASSERT_TRUE(plat::WindowRect(d.Handle(), r));
  EXPECT_EQ(r.Width(), w);
  EXPECT_EQ(r.Height(), h);
}

} // namespace
