/*
 * Runs dialogs built on TZYXDialog in real windows and checks their modal results, validation,
 * help, stored positions and placement. Small test controls and dialog subclasses report what the
 * dialog does with them, and a hooked message box records its text instead of stopping the run. A
 * modal run ends either through keys posted before ShowModal or through AutoCloseModalForms. The
 * recorded boxes and the hooks are globals: the Dialog fixture resets the box hook and its record,
 * while the help test saves and restores its own two hooks. The position tests write real registry
 * values under keys named after their dialog classes.
 */
#include "gui/controls/zyxdialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/zyxreg.h"
#include "core/zyxwinutils.h"
#include "gui/vcl/testfixture.h"
#include "platform/msgbox.h"

namespace {

struct TBox {
  std::u16string Text, Caption;
  uint32_t Flags;
};
std::vector<TBox> Boxes;
// Stands in for the message box through MessageBoxHook. It returns Ok at once, so the caller goes
// on as if the user had pressed OK.
int32_t RecordDialogBox(plat::TWndHandle, const char16_t* Text, const char16_t* Caption,
                        uint32_t Flags) {
  Boxes.push_back({Text, Caption, Flags});
  return plat::id::Ok;
}

// BindOkCancelButtons picks up buttons that carry IZYXDialogButton; a bare TCustomBitBtn of the
// same kind is passed over, as the end of the binding test shows.
class TZYXTestButton : public TCustomBitBtn, public IZYXDialogButton {
  TBX_CLASS_NAME(TZYXTestButton)
public:
  TZYXTestButton(TComponent* Owner, TWinControl* Parent, TBitBtnKind Kind) : TCustomBitBtn(Owner) {
    SetParent(Parent);
    SetKind(Kind);
  }
};

// An edit-like control that refuses its value until told otherwise.
class TZYXTestEdit : public TCustomControl, public IZYXEditText {
  TBX_CLASS_NAME(TZYXTestEdit)
public:
  TZYXTestEdit(TComponent* Owner, TWinControl* Parent) : TCustomControl(Owner) {
    SetParent(Parent);
    SetBounds(10, 10, 100, 22);
    TabStop = true;
  }
  bool Valid = true;
  std::u16string EditText() override { return u"x"; }
  // Takes the focus before refusing, so that the dialog finds an active edit and can quote its
  // EditText in the box: "x" gives Invalid value "x". A Result of 1 means refused; with Valid true
  // the message takes the inherited path.
  void Dispatch(TMessage& M) override {
    if (M.Msg == ValidateMessage && !Valid) {
      SetFocus();
      M.Result = 1;
      return;
    }
    TCustomControl::Dispatch(M);
  }
};

// Logs the order of the dialog's steps. A "save" after "ok" shows that the values were taken back;
// "ok" without "save" means that validation stopped the run from closing.
class TTestDialog : public TZYXDialog {
  TBX_CLASS_NAME(TTestDialog)
public:
  using TZYXDialog::TZYXDialog;
  std::vector<std::u16string> Log;
  void DataExchange(bool Load) override { Log.push_back(Load ? u"load" : u"save"); }
  std::function<void()> OnDoOk;
  // OnDoOk runs first, while the modal run is still in force, so a test can look at the state
  // inside the run. "ok" is logged before the inherited call because that call leads to
  // DataExchange, which logs "save".
  void DoOk() override {
    if (OnDoOk) OnDoOk();
    Log.push_back(u"ok");
    TZYXDialog::DoOk();
  }
  void DoCancel() override {
    Log.push_back(u"cancel");
    TZYXDialog::DoCancel();
  }
};

// The dialogs take the font of the system's message boxes, at the density of their window.
TEST(DialogFont, IsTheSystemsMessageFontAtTheWindowsDensity) {
  plat::TNonClientMetrics ncm;
  ASSERT_TRUE(GetNonClientMetricsRec(ncm));
  const int32_t ppi = plat::WindowPixelsPerInch(nullptr);
  SCOPED_TRACE(ppi);
  TFont f;
  AssignDialogFont(f, ppi);
  EXPECT_EQ(f.Name, std::u16string(ncm.lfMessageFont.lfFaceName));
  EXPECT_EQ(f.Height(), ncm.lfMessageFont.lfHeight);
  TFont twice;
  AssignDialogFont(twice, 2 * ppi);
  EXPECT_EQ(twice.Name, f.Name);
  // Heights are whole numbers, so scaling to twice the density may round: a height of -12 may
  // become -23, -24 or -25.
  EXPECT_NEAR(twice.Height(), 2 * f.Height(), 1);
}

class Dialog : public TWindowTest {
protected:
  void SetUp() override {
    TWindowTest::SetUp();
    Boxes.clear();
    Saved = MessageBoxHook;
    MessageBoxHook = RecordDialogBox;
  }
  void TearDown() override {
    MessageBoxHook = Saved;
    // Tests switch this on and leave it on; without the reset a later test's ShowModal would close
    // by itself.
    AutoCloseModalForms = false;
  }
  TMessageBoxFunc Saved = nullptr;
};

// Each row gives the focused control, the default button and one key, then the expected modal
// result and log. In the Retry row neither DoOk nor DoCancel runs, so the log stops at "load" and
// nothing is saved.
TEST_F(Dialog, EnterAndEscapeTable) {
  enum TFocus { fOk, fCancel, fEdit, fOther };
  struct TRow {
    const char* Name;
    TFocus Focus;
    bool OkDefault, CancelDefault;
    uint32_t Key;
    int32_t Result;
    std::vector<std::u16string> Log;
  };
  const TRow rows[] = {
      {"enter on OK", fOk, false, false, plat::vk::Return, mrOk, {u"load", u"ok", u"save"}},
      {"enter on Cancel", fCancel, false, false, plat::vk::Return, mrCancel, {u"load", u"cancel"}},
      // Another button has the focus and the default frame: Enter presses it, not OK.
      {"enter on another button", fOther, true, false, plat::vk::Return, mrRetry, {u"load"}},
      {"enter, OK default", fEdit, true, false, plat::vk::Return, mrOk, {u"load", u"ok", u"save"}},
      {"enter, Cancel default", fEdit, false, true, plat::vk::Return, mrCancel, {u"load", u"cancel"}},
      // Not handled: the run goes on until the Escape that follows.
      {"enter, no default", fEdit, false, false, plat::vk::Return, mrCancel, {u"load", u"cancel"}},
      {"escape", fEdit, true, false, plat::vk::Escape, mrCancel, {u"load", u"cancel"}},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    TTestDialog dlg(nullptr);
    dlg.SetBounds(100, 100, 300, 200);
    // The edit exists in every row, even when a button has the focus, because the closing Escape
    // is posted to its window. The dialog owns the controls, so they are not deleted here.
    auto* edit = new TZYXTestEdit(&dlg, &dlg);
    auto* ok = new TZYXTestButton(&dlg, &dlg, TBitBtnKind::bkOK);
    ok->SetBounds(10, 100, 75, 25);
    // Set after the constructor's SetKind, so that the row's value is the one that stands.
    ok->Default = row.OkDefault;
    auto* cancel = new TZYXTestButton(&dlg, &dlg, TBitBtnKind::bkCancel);
    cancel->SetBounds(100, 100, 75, 25);
    cancel->Default = row.CancelDefault;
    auto* other = new TZYXTestButton(&dlg, &dlg, TBitBtnKind::bkRetry);
    other->SetBounds(190, 100, 75, 25);
    TWinControl* focus = row.Focus == fOk       ? static_cast<TWinControl*>(ok)
                         : row.Focus == fCancel ? static_cast<TWinControl*>(cancel)
                         : row.Focus == fOther  ? static_cast<TWinControl*>(other)
                                                : edit;
    dlg.SetActiveControl(focus);
    // Both keys are posted before ShowModal and wait in the queue until the modal loop reads them.
    // The Escape behind the row's key makes sure that the run ends: in "enter, no default" the
    // Return does nothing and the Escape yields mrCancel.
    plat::PostWindowMsg(focus->Handle(), plat::wm::KeyDown, row.Key, 0);
    plat::PostWindowMsg(edit->Handle(), plat::wm::KeyDown, plat::vk::Escape, 0);
    EXPECT_EQ(dlg.ShowModal(), row.Result);
    EXPECT_EQ(dlg.Log, row.Log);
    // When the first key already ended the run, the second Escape may still be queued; it is
    // drained here, before the next row's dialog.
    Pump();
  }
}

TEST_F(Dialog, EscapeWithoutCancelButtonCancelsWithoutTakingValuesBack) {
  TTestDialog dlg(nullptr);
  auto* edit = new TZYXTestEdit(&dlg, &dlg);
  plat::PostWindowMsg(edit->Handle(), plat::wm::KeyDown, plat::vk::Escape, 0);
  EXPECT_EQ(dlg.ShowModal(), mrCancel);
  std::vector<std::u16string> expected{u"load", u"cancel"};
  EXPECT_EQ(dlg.Log, expected);
  // The cancel came from the key alone, since there is no button it could have been passed to.
  EXPECT_EQ(dlg.CancelButton(), nullptr);
}

// The first OK button sits directly on the dialog and the second inside the group box. The later
// one in the search wins, so OkButton must be the nested one.
TEST_F(Dialog, BindingTakesTheLastOkButtonAndHidesHelpWithoutHelp) {
  TTestDialog dlg(nullptr);
  new TZYXTestButton(&dlg, &dlg, TBitBtnKind::bkOK);
  auto* group = new TGroupBox(&dlg);
  group->SetParent(&dlg);
  auto* help = new TZYXTestButton(&dlg, &dlg, TBitBtnKind::bkHelp);
  // Owned by the group box: found by going into it.
  auto* second = new TZYXTestButton(group, group, TBitBtnKind::bkOK);
  dlg.BindOkCancelButtons();
  EXPECT_EQ(dlg.OkButton(), second);
  EXPECT_FALSE(help->Visible());
  TTestDialog withHelp(nullptr);
  // Any context other than 0 keeps the help button visible; the dialog above left it at its
  // default and had the button hidden.
  withHelp.HelpContext = 12;
  auto* shown = new TZYXTestButton(&withHelp, &withHelp, TBitBtnKind::bkHelp);
  withHelp.BindOkCancelButtons();
  EXPECT_TRUE(shown->Visible());
  // Plain bitmap buttons are not the dialog's.
  TTestDialog plain(nullptr);
  auto* b = new TCustomBitBtn(&plain);
  b->SetKind(TBitBtnKind::bkOK);
  plain.BindOkCancelButtons();
  EXPECT_EQ(plain.OkButton(), nullptr);
}

// With nobody at the screen the dialog presses its own OK. The edit refuses each time, so the run
// must end in an exception instead of trying for ever.
TEST_F(Dialog, UnattendedRunWithInvalidDataGivesUpWithBothBoxes) {
  TForm other(nullptr);
  other.SetBounds(10, 10, 100, 80);
  other.Show();
  TTestDialog dlg(nullptr);
  dlg.SetCaption(u"Check");
  auto* edit = new TZYXTestEdit(&dlg, &dlg);
  edit->Valid = false;
  new TZYXTestButton(&dlg, &dlg, TBitBtnKind::bkOK);
  dlg.SetActiveControl(edit);
  AutoCloseModalForms = true;
  try {
    dlg.ShowModal();
    // Reached only if ShowModal returns, which would mean that the invalid data was accepted or
    // dropped silently.
    ADD_FAILURE() << "no exception";
  } catch (const ECannotCloseForm& e) {
    EXPECT_EQ(e.Message(), u"Cannot auto close form. Class: \"TTestDialog\". Title: \"Check\".");
  }
  ASSERT_EQ(Boxes.size(), 2u);
  EXPECT_EQ(Boxes[0].Text, u"Invalid value \"x\"");
  EXPECT_EQ(Boxes[0].Caption, u"Check");
  EXPECT_EQ(Boxes[0].Flags, plat::mb::IconError);
  // Two attempts at OK and no "save": the refused value never reaches DataExchange.
  std::vector<std::u16string> expected{u"load", u"ok", u"ok"};
  EXPECT_EQ(dlg.Log, expected);
  // The modal run disables the other windows; they must be enabled again even when ShowModal is
  // left by an exception.
  EXPECT_TRUE(plat::WindowIsEnabled(other.Handle()));
}

// A control that refuses its value without being an edit.
class TZYXTestCheck : public TCustomControl {
  TBX_CLASS_NAME(TZYXTestCheck)
public:
  using TCustomControl::TCustomControl;
  void Dispatch(TMessage& M) override {
    if (M.Msg == ValidateMessage) {
      M.Result = 1;
      return;
    }
    TCustomControl::Dispatch(M);
  }
};

TEST_F(Dialog, ValidationWithoutAnActiveEditSaysInvalidValue) {
  TTestDialog dlg(nullptr);
  dlg.SetCaption(u"Check");
  // Inside a plain group box the check is still reached; the edit is valid.
  auto* group = new TGroupBox(&dlg);
  group->SetParent(&dlg);
  new TZYXTestEdit(&dlg, group);
  auto* check = new TZYXTestCheck(&dlg);
  check->SetParent(group);
  EXPECT_FALSE(dlg.ValidateData());
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Text, u"Invalid value");
  EXPECT_EQ(Boxes[0].Caption, u"Check");
  // The check still belongs to the dialog as its owner but has no parent now. Since it refuses
  // whenever it is asked, a true answer below shows that validation follows parents, not owners.
  check->SetParent(nullptr);
  Boxes.clear();
  EXPECT_TRUE(dlg.ValidateData());
  EXPECT_TRUE(Boxes.empty());
}

// A class of its own, because the registry key ends in the class name and another dialog's stored
// position would otherwise mix in.
class TPosDialog : public TZYXDialog {
  TBX_CLASS_NAME(TPosDialog)
public:
  using TZYXDialog::TZYXDialog;
};

TEST_F(Dialog, PositionRoundTripThroughTheRegistry) {
  std::u16string key = u"Common Settings\\Dialogs\\TPosDialog";
  // Values left by an earlier run would move the first dialog, so they are removed before it is
  // shown.
  for (const char16_t* v : {u"Bounds", u"Position", u"WindowState"}) MakerRegDeleteValue(key, v);
  {
    TPosDialog dlg(nullptr);
    EXPECT_EQ(dlg.SavePosKeyName(), key);
    dlg.SavePosition = true;
    dlg.SetBounds(10, 20, 300, 200);
    dlg.Show();
    dlg.Hide();
  }
  std::u16string pos, bounds;
  ASSERT_TRUE(MakerRegReadString(key, u"Position", pos));
  ASSERT_TRUE(MakerRegReadString(key, u"Bounds", bounds));
  EXPECT_EQ(pos, u"10 20");
  // Bounds holds left, top, right and bottom, not a size: 10 + 300 = 310 and 20 + 200 = 220.
  EXPECT_EQ(bounds, u"10 20 310 220");
  int32_t state = -1;
  EXPECT_TRUE(MakerRegReadInt(key, u"WindowState", state));
  EXPECT_EQ(state, 0);
  {
    TPosDialog dlg(nullptr);
    dlg.SavePosition = true;
    // Differs from the stored rectangle in place and size, so the result below can come only from
    // the registry.
    dlg.SetBounds(400, 300, 100, 100);
    dlg.Show();
    TRect r;
    ASSERT_TRUE(plat::WindowRect(dlg.Handle(), r));
    EXPECT_EQ(r, (TRect{10, 20, 310, 220}));
  }
  {
    // A fixed border keeps its designed size.
    TPosDialog dlg(nullptr);
    dlg.SavePosition = true;
    dlg.BorderStyle = TFormBorderStyle::bsDialog;
    dlg.SetBounds(400, 300, 150, 120);
    dlg.Show();
    TRect r;
    ASSERT_TRUE(plat::WindowRect(dlg.Handle(), r));
    // Only the corner 10, 20 is taken from the registry; the size stays 150 by 120, giving 10 +
    // 150 = 160 and 20 + 120 = 140.
    EXPECT_EQ(r, (TRect{10, 20, 160, 140}));
    dlg.Hide();
  }
  // Only "Position": the size stays.
  MakerRegDeleteValue(key, u"Bounds");
  // A new point, so that a leftover 10 20 cannot pass for it. With the designed 120 by 90 the
  // window ends at 30 + 120 = 150 and 40 + 90 = 130.
  MakerRegWritePoint(key, u"Position", TPoint{30, 40});
  TPosDialog dlg(nullptr);
  dlg.SavePosition = true;
  dlg.SetBounds(400, 300, 120, 90);
  dlg.Show();
  TRect r;
  ASSERT_TRUE(plat::WindowRect(dlg.Handle(), r));
  EXPECT_EQ(r, (TRect{30, 40, 150, 130}));
}

// The rectangle is shifted and keeps its size. When it is larger than the work area, left and top
// are aligned and the excess hangs over on the right and bottom.
TEST(ClampRect, ShiftsIntoTheWorkAreaLeftAndTopWinning) {
  TRect wa = GetWorkAreaFromPoint(TPoint{100, 100});
  struct TRow {
    const char* Name;
    TRect In, Out;
  };
  // The rows are offsets from the real work area, so they hold on any screen large enough. "past
  // the right" is 100 wide and sticks out by 50, so it moves 50 to the left.
  const TRow rows[] = {
      {"inside", {wa.Left + 10, wa.Top + 10, wa.Left + 110, wa.Top + 60},
       {wa.Left + 10, wa.Top + 10, wa.Left + 110, wa.Top + 60}},
      {"past the right", {wa.Right - 50, wa.Top + 10, wa.Right + 50, wa.Top + 60},
       {wa.Right - 100, wa.Top + 10, wa.Right, wa.Top + 60}},
      {"past the bottom", {wa.Left + 10, wa.Bottom - 20, wa.Left + 110, wa.Bottom + 30},
       {wa.Left + 10, wa.Bottom - 50, wa.Left + 110, wa.Bottom}},
      {"left of and above", {wa.Left - 30, wa.Top - 40, wa.Left + 70, wa.Top + 60},
       {wa.Left, wa.Top, wa.Left + 100, wa.Top + 100}},
      {"larger", {wa.Left - 10, wa.Top - 10, wa.Right + 100, wa.Bottom + 100},
       {wa.Left, wa.Top, wa.Left + wa.Width() + 110, wa.Top + wa.Height() + 110}},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(ClampRectToWorkArea(row.In), row.Out);
  }
}

TEST_F(Dialog, CreateInDllGivesAWindowOwnedByTheHost) {
  TForm host(nullptr);
  host.SetBounds(100, 100, 400, 300);
  host.Show();
  TTestDialog dlg(TZYXCustomDialog::TInDll{}, host.Handle());
  EXPECT_TRUE(dlg.CreatedInDll());
  TWndHandle h = dlg.Handle();
  EXPECT_FALSE(plat::WindowStyle(h) & plat::ws::Child);
  // Together with the next check this tells an owner from a parent: the host is reported as owner,
  // while the window has no parent and no child style.
  EXPECT_EQ(plat::ParentOrOwnerOf(h), host.Handle());
  EXPECT_EQ(plat::ParentWindowOf(h), nullptr);
}

TEST_F(Dialog, PlacementOnTheParentMonitor) {
  TForm host(nullptr);
  host.SetBounds(100, 100, 400, 300);
  host.Show();
  TRect hostRect;
  ASSERT_TRUE(plat::WindowRect(host.Handle(), hostRect));
  TRect wa = GetWorkAreaOfWindow(host.Handle());
  TRect desk = plat::VirtualDesktopRect();
  struct TRow {
    const char* Name;
    TPosition Pos;
    TDefaultMonitor Mon;
    bool Moved;
    TPoint At;
  };
  // The dialog is moved only for a centring position combined with dmMainForm. It measures 200 by
  // 100, so for "owner centre" a host at 100, 100 of 400 by 300 gives 100 + (400 - 200) / 2 = 200
  // across and 100 + (300 - 100) / 2 = 200 down.
  const TRow rows[] = {
      {"desktop monitor", TPosition::poScreenCenter, TDefaultMonitor::dmDesktop, false, {5, 6}},
      {"primary monitor", TPosition::poScreenCenter, TDefaultMonitor::dmPrimary, false, {5, 6}},
      {"designed", TPosition::poDesigned, TDefaultMonitor::dmMainForm, false, {5, 6}},
      {"screen centre", TPosition::poScreenCenter, TDefaultMonitor::dmMainForm, true,
       {wa.Left + (wa.Width() - 200) / 2, wa.Top + (wa.Height() - 100) / 2}},
      {"owner centre", TPosition::poOwnerFormCenter, TDefaultMonitor::dmMainForm, true,
       {hostRect.Left + (hostRect.Width() - 200) / 2, hostRect.Top + (hostRect.Height() - 100) / 2}},
      {"desktop centre", TPosition::poDesktopCenter, TDefaultMonitor::dmMainForm, true,
       {desk.Width() / 2 + desk.Left - 100, desk.Height() / 2 + desk.Top - 50}},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    TTestDialog dlg(TZYXCustomDialog::TInDll{}, host.Handle());
    dlg.SetBounds(5, 6, 200, 100);
    dlg.Position = row.Pos;
    dlg.DefaultMonitor = row.Mon;
    EXPECT_EQ(PlaceFormOnParentMonitor(&dlg), row.Moved);
    EXPECT_EQ((TPoint{dlg.Left(), dlg.Top()}), row.At);
    // A move turns Position into poDesigned, so that showing the form keeps the computed place;
    // without a move it stays as set.
    EXPECT_EQ(dlg.Position, row.Moved ? TPosition::poDesigned : row.Pos);
  }
  // The settings that moved the dialog above do nothing here, because there is no parent window to
  // take a monitor from.
  TTestDialog noParent(nullptr);
  noParent.Position = TPosition::poScreenCenter;
  noParent.DefaultMonitor = TDefaultMonitor::dmMainForm;
  EXPECT_FALSE(PlaceFormOnParentMonitor(&noParent));
}

TEST_F(Dialog, ModalRunDisablesTheHostWindowsAndGivesThemBack) {
  TForm host(nullptr);
  host.SetBounds(100, 100, 400, 300);
  host.Show();
  TTestDialog dlg(TZYXCustomDialog::TInDll{}, host.Handle());
  new TZYXTestButton(&dlg, &dlg, TBitBtnKind::bkOK);
  // Starts as true, so the false expected below proves both that OnDoOk ran and that the host was
  // disabled at that moment.
  bool hostEnabled = true;
  dlg.OnDoOk = [&] { hostEnabled = plat::WindowIsEnabled(host.Handle()); };
  AutoCloseModalForms = true;
  EXPECT_EQ(dlg.ShowModal(), mrOk);
  EXPECT_FALSE(hostEnabled);
  EXPECT_TRUE(plat::WindowIsEnabled(host.Handle()));
  // The disabler outlives the run, but must no longer hold any windows disabled.
  ASSERT_NE(dlg.Disabler(), nullptr);
  EXPECT_FALSE(dlg.Disabler()->OtherWindowsDisabled());
}

} // namespace

namespace {

struct THelpCall {
  const TControl* Target;
  std::u16string File;
  int32_t Context;
};
std::vector<THelpCall> HelpCalls;
// Answers true, as if the topic had been shown. File stays empty, which sets this route apart from
// the one through a help file.
bool RecordTopic(TControl* C, int32_t Ctx, const char16_t*) {
  HelpCalls.push_back({C, u"", Ctx});
  return true;
}
bool RecordTopicInFile(TCustomForm* F, const std::u16string& File, int32_t Ctx,
                       const char16_t*) {
  HelpCalls.push_back({F, File, Ctx});
  return true;
}

TEST_F(Dialog, ControlHelpGoesToTheNearestHelpContext) {
  // The fixture knows nothing of these two hooks, so the test saves them and puts them back
  // itself.
  auto savedTopic = ShowHelpTopic;
  auto savedInFile = ShowHelpTopicInFile;
  ShowHelpTopic = RecordTopic;
  ShowHelpTopicInFile = RecordTopicInFile;
  TTestDialog dlg(nullptr);
  auto* group = new TGroupBox(&dlg);
  group->SetParent(&dlg);
  auto* check = new TButton(&dlg);
  check->SetParent(group);
  group->HelpContext = 7;
  HelpCalls.clear();
  // The button has no help context of its own, so the search climbs to its parent, the group box,
  // and asks for topic 7 there.
  ShowControlHelp(check);
  ASSERT_EQ(HelpCalls.size(), 1u);
  EXPECT_EQ(HelpCalls[0].Target, group);
  EXPECT_EQ(HelpCalls[0].Context, 7);
  // A form with a help file asks for the topic in that file.
  group->HelpContext = 0;
  dlg.HelpContext = 3;
  dlg.HelpFile = u"RUZ.CHM";
  HelpCalls.clear();
  // The form's own context, 3, is used now, and because HelpFile is set the request goes through
  // ShowHelpTopicInFile.
  plat::SendWindowMsg(dlg.Handle(), plat::wm::Help, 0, 0);
  ASSERT_EQ(HelpCalls.size(), 1u);
  EXPECT_EQ(HelpCalls[0].Target, &dlg);
  EXPECT_EQ(HelpCalls[0].File, u"RUZ.CHM");
  EXPECT_EQ(HelpCalls[0].Context, 3);
  ShowHelpTopic = savedTopic;
  ShowHelpTopicInFile = savedInFile;
}

class TMinDialog : public TZYXDialog {
  TBX_CLASS_NAME(TMinDialog)
public:
  using TZYXDialog::TZYXDialog;
  // Starts as true, so a run that never reaches DoOk fails the test as well.
  bool MinimizedInRun = true;
  void DoOk() override {
    MinimizedInRun = plat::WindowIsMinimized(Handle());
    TZYXDialog::DoOk();
  }
};

TEST_F(Dialog, AStoredMinimisedStateComesBackNormalInAModalRun) {
  std::u16string key = u"Common Settings\\Dialogs\\TMinDialog";
  // The stored state is written directly instead of being produced by minimising a window; 1 is
  // the minimised state and 0 the normal one.
  MakerRegWriteRect(key, u"Bounds", TRect{50, 60, 350, 260});
  MakerRegWriteInt(key, u"WindowState", 1);
  TMinDialog dlg(nullptr);
  dlg.SavePosition = true;
  new TZYXTestButton(&dlg, &dlg, TBitBtnKind::bkOK);
  AutoCloseModalForms = true;
  EXPECT_EQ(dlg.ShowModal(), mrOk);
  EXPECT_FALSE(dlg.MinimizedInRun);
  int32_t state = -1;
  EXPECT_TRUE(MakerRegReadInt(key, u"WindowState", state));
  // The run saved its normal state over the stored 1, so the next start is not minimised either.
  EXPECT_EQ(state, 0);
}

} // namespace
