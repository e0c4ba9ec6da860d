/*
 * Checks the theme manager with real windows, a recorder in place of the system's theme calls and
 * a fake styler that notes what it is asked to paint. Messages go to the windows, and the tests
 * look at the result, at what the fake and the recorder saw, and at whether the form's own
 * handling ran. Further tests cover the registry of pseudo dialogs, controls taken out of theming,
 * the life of child brushes and the broadcast, also from a second process. The last group opens
 * message boxes on the screen, drives them with the keyboard and mouse and compares what is seen
 * behind their controls.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/controls/zyxstdcontrols.h"
#include "gui/controls/zyxstyleform.h"
#include "gui/styling/win32/styleddialog_testutil.h"
#include "gui/styling/zyxthememgr.h"
#include "gui/vcl/testfixture.h"
#include "gui/winobj/msgdialog.h"
#include "gui/winobj/owlcheckbox.h"
#include "gui/winobj/zyxmsgbox.h"
#include "platform/dialogdriver.h"
#include "platform/gdi.h"
#include "platform/testsupport/childprocess.h"
#include "platform/testsupport/themerecorder.h"
#include "platform/testsupport/userinput.h"
#include "platform/winctl.h"
#include "platform/wndsys.h"

namespace {

constexpr uintptr_t SizeRestored = 0, SizeMinimized = 1;

// Notes each message that reaches the control's own Dispatch. One that the theme listener has
// taken does not get this far, so its absence from the list shows that it was handled.
template <class Base>
class TSeen : public Base {
public:
  using Base::Base;
  std::vector<uint32_t> Messages;
  void Dispatch(TMessage& M) override {
    Messages.push_back(M.Msg);
    Base::Dispatch(M);
  }
  bool Saw(uint32_t Msg) const {
    return std::find(Messages.begin(), Messages.end(), Msg) != Messages.end();
  }
};

class TStyleDialog : public TSeen<TZYXStyleForm> {
  TBX_CLASS_NAME(TStyleDialog)
public:
  using TSeen::TSeen;
};
class TPseudoForm : public TForm {
  TBX_CLASS_NAME(TPseudoForm)
public:
  using TForm::TForm;
};
// Never registered itself; it stands for a form that is found through its registered base class.
class TDerivedPseudoForm : public TPseudoForm {
  TBX_CLASS_NAME(TDerivedPseudoForm)
public:
  using TPseudoForm::TPseudoForm;
};

class ZYXThemeMgrTest : public TWindowTest {
protected:
  // The styler's calls are saved before the fakes replace them, and the fakes are in place before
  // the theme manager starts, so nothing reaches the real styler. The theme library itself comes
  // up first, because the manager builds its own instance on it.
  void SetUp() override {
    TWindowTest::SetUp();
    InitThemeMgr();
    FSaved = ThemeStylerCalls;
    ThemeStylerCalls = {TFakeStyler::IsZYXThemeEnabled, TFakeStyler::DrawDialogBackground,
                        TFakeStyler::ParamsChanged};
    TFakeStyler::Reset();
    InitZYXThemeMgr();
    ASSERT_NE(ZYXThemeMgr(), nullptr);
    ASSERT_NE(ZYXThemeMgr()->WinTheme(), nullptr);
  }
  // Undoes SetUp backwards: the manager goes while the fake calls are still there, and the library
  // it rests on goes last.
  void TearDown() override {
    DoneZYXThemeMgr();
    ThemeStylerCalls = FSaved;
    DoneThemeMgr();
  }
  static intptr_t Send(TWinControl& C, uint32_t Msg, uintptr_t W = 0, intptr_t L = 0) {
    return plat::SendWindowMsg(C.Handle(), Msg, W, L);
  }
  // The recorder is declared before the override that refers to it, so it is built first and
  // destroyed last.
  TThemeRecorder Themes;
  plat::TThemesOverride UseThemes{Themes};
  TThemeStylerCalls FSaved{};
};

// The options are the library's defaults without those the manager's constructor masks out. The
// single listener is the one that constructor registers.
TEST_F(ZYXThemeMgrTest, ItsThemeManagerListensWithTheSystemsOptions) {
  TThemeManager* tm = ZYXThemeMgr()->WinTheme();
  EXPECT_EQ(tm->Options(), 0xF24DC7u);
  EXPECT_EQ(tm->ListenerCount(), 1);
  EXPECT_TRUE(tm->IsMainManager());
  // A form of the system registers itself once its window exists.
  TStyleDialog dlg(nullptr);
  dlg.HandleNeeded();
  EXPECT_TRUE(dlg.TMRegistered());
  EXPECT_NE(tm->ListOf(&dlg), nullptr);
}

TEST_F(ZYXThemeMgrTest, PseudoDialogsThroughTheDialogsSlots) {
  TPseudoForm dlg(nullptr);
  TDerivedPseudoForm derived(nullptr);
  // Registering the same class twice counts to 2 and keeps the first call's parent flag, so the
  // later false changes nothing. The null dialog is dropped before it is counted, or the count
  // would be 3.
  RegisterThemedDialog(&dlg, ClassRefOf<TPseudoForm>(), true);
  RegisterThemedDialog(&dlg, ClassRefOf<TPseudoForm>(), false);
  RegisterThemedDialog(nullptr, ClassRefOf<TPseudoForm>(), false); // nothing
  const TPseudoDlgColl* reg = ZYXThemeMgr()->PseudoDlg();
  ASSERT_NE(reg, nullptr);
  // The lookup is made with the derived form though only its base is registered.
  TPseudoDlgInfo* info = FindPseudoDlg(reg, &derived);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->RefCount, 2);
  EXPECT_TRUE(info->fUseParentBckgnd);
  EXPECT_NE(ZYXThemeMgr()->WinTheme()->ListOf(&dlg), nullptr); // collected
  // The first removal takes the count from 2 to 1 and the registry stays; the second takes it to
  // 0, and the empty registry is freed and reads as null.
  UnregisterThemedDialog(&dlg, ClassRefOf<TPseudoForm>());
  EXPECT_NE(ZYXThemeMgr()->PseudoDlg(), nullptr);
  UnregisterThemedDialog(&dlg, ClassRefOf<TPseudoForm>());
  EXPECT_EQ(ZYXThemeMgr()->PseudoDlg(), nullptr);
}

TEST_F(ZYXThemeMgrTest, NothingIsTakenWithoutBothThemes) {
  TStyleDialog dlg(nullptr);
  dlg.SetBounds(50, 50, 200, 150);
  dlg.HandleNeeded();
  struct Row {
    const char* Name;
    // Each row switches off one of the two conditions that the listener needs together, and leaves
    // the other one on.
    bool Styles, OwnTheme;
  } rows[] = {{"visual styles off", false, true}, {"styler without its own theme", true, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    Themes.Enabled = r.Styles;
    TFakeStyler::OwnTheme = r.OwnTheme;
    TFakeStyler::Backgrounds.clear();
    plat::TDCHandle dc = plat::WindowDC(dlg.Handle());
    Send(dlg, plat::wm::EraseBkgnd, reinterpret_cast<uintptr_t>(dc));
    Send(dlg, plat::wm::PrintClient, reinterpret_cast<uintptr_t>(dc));
    plat::ReleaseWindowDC(dlg.Handle(), dc);
    EXPECT_TRUE(TFakeStyler::Backgrounds.empty());
    EXPECT_TRUE(dlg.Saw(plat::wm::EraseBkgnd)); // the form's own handling ran
  }
}

TEST_F(ZYXThemeMgrTest, EraseAndPrintClientPaintTheDialogBackground) {
  TStyleDialog dlg(nullptr);
  dlg.BorderStyle = TFormBorderStyle::bsDialog;
  dlg.SetBounds(50, 50, 240, 180);
  dlg.Show();
  Pump();
  TRect client = plat::ClientRectOf(dlg.Handle());
  plat::TDCHandle dc = plat::WindowDC(dlg.Handle());
  // Showing the dialog has already erased and painted it, so both records are emptied to leave
  // only what the next messages cause.
  dlg.Messages.clear();
  TFakeStyler::Backgrounds.clear();
  EXPECT_EQ(Send(dlg, plat::wm::EraseBkgnd, reinterpret_cast<uintptr_t>(dc)), 1);
  EXPECT_FALSE(dlg.Saw(plat::wm::EraseBkgnd)); // taken by the listener
  ASSERT_EQ(TFakeStyler::Backgrounds.size(), 1u);
  EXPECT_EQ(TFakeStyler::Backgrounds[0], (TRect{0, 0, client.Width(), client.Height()}));
  // The two messages answer the opposite way round: erasing gives 1 when painted and 0 when not,
  // printing the client area gives 0 when painted and 1 when not.
  EXPECT_EQ(Send(dlg, plat::wm::PrintClient, reinterpret_cast<uintptr_t>(dc)), 0);
  TFakeStyler::Paints = false;
  EXPECT_EQ(Send(dlg, plat::wm::EraseBkgnd, reinterpret_cast<uintptr_t>(dc)), 0);
  EXPECT_EQ(Send(dlg, plat::wm::PrintClient, reinterpret_cast<uintptr_t>(dc)), 1);
  plat::ReleaseWindowDC(dlg.Handle(), dc);
  EXPECT_TRUE(Themes.ParentBackgrounds.empty());

  // On the screen the client area shows the styler's gradient once painted: the form's own
  // painting adds nothing over it.
  TFakeStyler::Paints = true;
  plat::InvalidateWindow(dlg.Handle(), true);
  plat::UpdateWindowNow(dlg.Handle());
  TBitmap shot;
  ASSERT_TRUE(shot.SetSize(client.Width(), client.Height()));
  ASSERT_TRUE(shot.CopyFromWindow(dlg.Handle()));
  // The gradient runs downwards, so one column is enough; the rows take in the first, the last and
  // two between.
  for (int32_t y : {0, 1, 17, client.Height() - 1}) {
    SCOPED_TRACE(y);
    EXPECT_EQ(shot.Pixel(client.Width() / 2, y), TFakeStyler::BluePixel(y));
  }
}

// A window with the child style and without the popup style gets its parent's background, provided
// the form can be transparent. The erase still answers 1, but the recorder sees the request and
// the styler is never asked.
TEST_F(ZYXThemeMgrTest, ChildWindowsShowTheirParentsBackground) {
  TForm host(nullptr);
  host.SetBounds(0, 0, 300, 200);
  host.HandleNeeded();
  TStyleDialog child(TCustomForm::TParented{}, host.Handle());
  child.SetBounds(10, 10, 100, 80);
  child.HandleNeeded();
  ASSERT_TRUE(plat::WindowStyle(child.Handle()) & plat::ws::Child);
  ZYXThemeMgr()->WinTheme()->CollectForms(&child);
  plat::TDCHandle dc = plat::WindowDC(child.Handle());
  EXPECT_EQ(Send(child, plat::wm::EraseBkgnd, reinterpret_cast<uintptr_t>(dc)), 1);
  plat::ReleaseWindowDC(child.Handle(), dc);
  EXPECT_EQ(Themes.ParentBackgrounds, (std::vector<plat::TWndHandle>{child.Handle()}));
  EXPECT_TRUE(TFakeStyler::Backgrounds.empty());
}

TEST_F(ZYXThemeMgrTest, OnlyDialogsAndPseudoDialogsAreTaken) {
  TSeen<TForm> plain(nullptr);
  plain.HandleNeeded();
  ZYXThemeMgr()->WinTheme()->CollectForms(&plain);
  plat::TDCHandle dc = plat::WindowDC(plain.Handle());
  Send(plain, plat::wm::EraseBkgnd, reinterpret_cast<uintptr_t>(dc));
  EXPECT_TRUE(plain.Saw(plat::wm::EraseBkgnd));
  EXPECT_TRUE(TFakeStyler::Backgrounds.empty());
  plat::ReleaseWindowDC(plain.Handle(), dc);

  // Registered without the parent's background, so the styler must paint it. The plain form before
  // it sent the same message and left no background, which makes the count of 1 this form's own.
  TDerivedPseudoForm pseudo(nullptr);
  TZYXThemeMgr::RegisterPseudoDlg(ClassRefOf<TPseudoForm>(), false);
  pseudo.HandleNeeded();
  ZYXThemeMgr()->WinTheme()->CollectForms(&pseudo);
  dc = plat::WindowDC(pseudo.Handle());
  EXPECT_EQ(Send(pseudo, plat::wm::EraseBkgnd, reinterpret_cast<uintptr_t>(dc)), 1);
  plat::ReleaseWindowDC(pseudo.Handle(), dc);
  EXPECT_EQ(TFakeStyler::Backgrounds.size(), 1u);
  TZYXThemeMgr::UnregisterPseudoDlg(ClassRefOf<TPseudoForm>());
}

TEST_F(ZYXThemeMgrTest, AMinimisedDialogIsNotInvalidated) {
  TStyleDialog dlg(nullptr);
  dlg.SetBounds(50, 50, 200, 150);
  dlg.Show();
  Pump();
  plat::UpdateWindowNow(dlg.Handle());
  // Emptied after the first painting is done, so that a paint message seen from here on comes from
  // the size messages below.
  dlg.Messages.clear();
  Send(dlg, plat::wm::Size, SizeMinimized, 0);
  Pump();
  EXPECT_TRUE(dlg.Saw(plat::wm::Size)); // the form's own handling still runs
  EXPECT_FALSE(dlg.Saw(plat::wm::Paint));
  // A size message that is not the minimising one invalidates the whole window, and the paint
  // follows once the queue is pumped.
  Send(dlg, plat::wm::Size, SizeRestored, 0);
  Pump();
  EXPECT_TRUE(dlg.Saw(plat::wm::Paint));
}

TEST_F(ZYXThemeMgrTest, ControlsWithoutVisualStyles) {
  TForm form(nullptr);
  auto* edit = new TZYXEdit(&form);
  edit->SetParent(&form);
  form.HandleNeeded();
  TThemeManager* tm = ZYXThemeMgr()->WinTheme();
  tm->CollectForms(&form);
  ASSERT_NE(tm->ListOf(edit), nullptr);
  TZYXThemeMgr::DisableThemeForControl(edit);
  // The second call sets the window theme again, because that comes before the test for a control
  // already listed; hence two records. The control itself is listed only once.
  TZYXThemeMgr::DisableThemeForControl(edit);
  ASSERT_EQ(Themes.SetThemes.size(), 2u);
  EXPECT_EQ(Themes.SetThemes[0].Wnd, edit->Handle());
  EXPECT_EQ(Themes.SetThemes[0].SubAppName, u" ");
  EXPECT_EQ(Themes.SetThemes[0].IdList, u" ");
  EXPECT_TRUE(ZYXThemeMgr()->IsNotThemed(edit));
  EXPECT_EQ(tm->ListOf(edit), nullptr);
  // Collecting the form again would normally take the edit back in, but the manager's subclassing
  // callback refuses listed controls.
  tm->CollectForms(&form);
  EXPECT_EQ(tm->ListOf(edit), nullptr); // refused from now on
  // Deleting the edit must take its address off the list. Otherwise a later control that happened
  // to get the same address would be left without theming.
  TControl* gone = edit;
  delete edit;
  EXPECT_FALSE(ZYXThemeMgr()->IsNotThemed(gone)); // compared by address only
}

TEST_F(ZYXThemeMgrTest, TheStylingChangeReachesTheSendersHookWindow) {
  EXPECT_EQ(StylingChangeMessage(), plat::RegisterWindowMsg(u"{214A41E5-E013-4b5b-BFDB-DC637C9EE151}"));
  // The message is posted, not sent, so it arrives only while the queue is pumped. Pumping between
  // the two calls lets each be handled by itself, with the flag carried as 1 or 0.
  TZYXThemeMgr::NotifyChangedParams(true);
  Pump();
  TZYXThemeMgr::NotifyChangedParams(false);
  Pump();
  EXPECT_EQ(TFakeStyler::ParamsChanges, (std::vector<bool>{true, false}));
  // Only the hook window answers it; another window's default handling ignores it.
  TForm other(nullptr);
  other.HandleNeeded();
  Send(other, StylingChangeMessage(), 1, 0);
  EXPECT_EQ(TFakeStyler::ParamsChanges.size(), 2u);
}

// The brushes handed to children live until the child asks again or its window is gone.
TEST_F(ZYXThemeMgrTest, ChildBrushesAreFreedWhenReplacedOrTheirWindowIsGone) {
  plat::IGdi& gdi = plat::Gdi();
  // A brush counts as alive while the system can still describe it; a deleted handle makes the
  // query fail.
  auto alive = [&](void* Brush) {
    plat::TLogBrush lb;
    return gdi.GetBrushInfo(Brush, lb);
  };
  TForm form(nullptr);
  form.HandleNeeded();
  TForm gone(nullptr);
  gone.HandleNeeded();
  const plat::TWndHandle goneWnd = gone.Handle();
  TChildBrushes brushes;
  void* first = gdi.CreateSolidBrush(0x0000FF);
  void* second = gdi.CreateSolidBrush(0x00FF00);
  void* other = gdi.CreateSolidBrush(0xFF0000);
  brushes.Keep(form.Handle(), first);
  brushes.Keep(goneWnd, other);
  EXPECT_EQ(brushes.Count(), 2u);
  gone.DestroyHandle();
  ASSERT_FALSE(plat::IsWindowHandle(goneWnd));
  // One call clears both cases: the first brush goes because the same window gets a new one, the
  // other because its window no longer exists. Only the second brush is left, so the count drops
  // from 2 to 1.
  brushes.Keep(form.Handle(), second);
  EXPECT_EQ(brushes.Count(), 1u);
  EXPECT_FALSE(alive(first));
  EXPECT_FALSE(alive(other));
  EXPECT_TRUE(alive(second));
  brushes.Clear();
  EXPECT_FALSE(alive(second));
}

// ---- A styled dialog on the screen: one background behind its controls ----

class StyledDialog : public TWindowTest {
protected:
  // The styled set-up comes last and TearDown drops it first, so it lives wholly within the
  // message box's own start and end.
  void SetUp() override {
    TWindowTest::SetUp();
    InitActiveResponses();
    InitZYXMsgBox();
    FStyled = std::make_unique<TStyledDialogs>();
  }
  void TearDown() override {
    FStyled.reset();
    DoneZYXMsgBox();
    DoneActiveResponses();
  }
  // Halfway down a control, near its right or its left end.
  static TPoint RightEnd(TWinControl& C) { return {C.ClientRect().Width() - 3, C.ClientRect().Height() / 2}; }
  // Points near the ends keep clear of a caption or box in the middle of the control: with a
  // client area of 100 x 20, the right end is (97, 10) and this one is (2, 10).
  static TPoint LeftEnd(TWinControl& C) { return {2, C.ClientRect().Height() / 2}; }
  std::unique_ptr<TStyledDialogs> FStyled;
};

TEST_F(StyledDialog, AMessageBoxShowsItsBackgroundBehindTheTextTheChoicesAndTheCheckBox) {
  const std::u16string key = u"Tarbenix styled box test";
  // The key is cleared before and after the box, so a choice left by an earlier run cannot change
  // this one, nor this one a later run.
  DeleteDefaultChoice(key);
  int32_t index = 0;
  TMessageDialog d(nullptr, u"Save the changes?", u"Styled box", {u"Red", u"Green"}, &index, {},
                   u"");
  d.InsertButton(mbc::Ok | mbc::FlagDefault);
  d.AddDontShowAgain(key);
  std::vector<TBackgroundSpot> spots;
  // Execute does not return while the box is open, so the driver's callback does the work inside
  // it and ends with Escape, which closes the box.
  plat::TDialogDriver driver(u"Styled box", [&](plat::TDialogControls&) {
    TBitmap shot;
    ASSERT_TRUE(Capture(d, shot));
    // A failed assertion in here leaves only this lambda, and the callback goes on to close the
    // box. The check for four spots after Execute notices the missing one.
    auto look = [&](const char* Name, TWinControl* C, TPoint (*Where)(TWinControl&)) {
      ASSERT_NE(C, nullptr) << Name;
      spots.push_back(SpotBehind(Name, shot, d.Handle(), C->Handle(), Where(*C)));
    };
    look("the message text", d.Memo(), RightEnd);
    look("a choice", d.ListBox()->Button(1), RightEnd);
    look("the list beside its choices", d.ListBox(), LeftEnd);
    look("the check box", d.CheckBox(), RightEnd);
    Type({plat::test::key::Escape});
  });
  d.Execute();
  DeleteDefaultChoice(key);
  ASSERT_TRUE(driver.Acted());
  ASSERT_EQ(spots.size(), 4u);
  ExpectDialogBackground(spots);
}

// The choice that takes the focus keeps its caption, its box and its focus rectangle, styled
// and plain: the dialog's check box, a radio button of its list and a check box of its
// check list, after Tab, Shift+Tab, an arrow, a click and Space. (The system's buttons ask
// their colour also when they redraw only their focus rectangle or their box.)
TEST_F(StyledDialog, TheFocusedChoiceOfAMessageBoxKeepsItsCaption) {
  using namespace plat::test::key;
  const std::u16string key = u"Tarbenix focused choice test";
  enum class TTarget { CheckBox, ListItem, CheckListItem };
  struct Row {
    const char* Name;
    TTarget Target;
    bool Styled;
    // Chosen by where the choice stands: the list item watched is the middle one of three, so Down
    // goes to the next and Up comes back. The check box is left with Up and reached again with
    // Down.
    uint32_t Away, Back; // the arrows that leave the choice and come back
  } rows[] = {
      {"check box, styled", TTarget::CheckBox, true, Up, Down},
      {"list item, styled", TTarget::ListItem, true, Down, Up},
      {"check-list item, styled", TTarget::CheckListItem, true, Down, Up},
      {"check box, plain", TTarget::CheckBox, false, Up, Down},
      {"list item, plain", TTarget::ListItem, false, Down, Up},
      {"check-list item, plain", TTarget::CheckListItem, false, Down, Up},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    // The plain rows follow the styled ones, so the styling is dropped once and stays off; a
    // styled row after a plain one would build it again.
    if (!r.Styled)
      FStyled.reset();
    else if (!FStyled)
      FStyled = std::make_unique<TStyledDialogs>();
    DeleteDefaultChoice(key);
    int32_t index = 1; // the radio list opens on the second item
    std::vector<int32_t> codes;
    // The same dialog shows radio buttons without this code and check boxes with it.
    if (r.Target == TTarget::CheckListItem) codes.push_back(mbc::ListCheckBoxes);
    TMessageDialog d(nullptr, u"Pick one", u"Focus box", {u"Red", u"Green", u"Blue"}, &index, codes,
                     u"");
    d.InsertButton(mbc::Ok | mbc::FlagDefault);
    d.InsertButton(mbc::Cancel);
    d.AddDontShowAgain(key);
    std::vector<TChoiceSeen> seen;
    plat::TDialogDriver driver(u"Focus box", [&](plat::TDialogControls&) {
      TWinControl* choice = r.Target == TTarget::CheckBox ? static_cast<TWinControl*>(d.CheckBox())
                                                          : d.ListBox()->Button(1);
      ASSERT_NE(choice, nullptr);
      const plat::TWndHandle h = choice->Handle();
      // The focus is set and the dialog left to settle first, so that the steps start from a
      // choice that is already focused and drawn.
      plat::SetFocusWindow(h);
      Settle();
      seen = WatchChoice(h, StepsOntoChoice(h, r.Away, r.Back));
      Type({Escape});
    });
    d.Execute();
    DeleteDefaultChoice(key);
    ASSERT_TRUE(driver.Acted());
    ExpectChoiceShown(seen, 5);
  }
}

// Run by the test below in a second process: it sends the broadcast and its own hook window
// answers it.
TEST_F(ZYXThemeMgrTest, DISABLED_SendsTheStylingChange) {
  TZYXThemeMgr::NotifyChangedParams(true);
  // Stops as soon as the change arrives and gives up after 50 rounds, so a lost broadcast fails
  // the test instead of hanging it.
  for (int i = 0; i < 50 && TFakeStyler::ParamsChanges.empty(); ++i) Pump();
  EXPECT_EQ(TFakeStyler::ParamsChanges, (std::vector<bool>{true}));
}

// The second process runs just the disabled test above, with a fixture of its own. Its broadcast
// also goes to this process, where the message waits in the queue until it is pumped below.
TEST_F(ZYXThemeMgrTest, TheStylingChangeReachesAnotherProcess) {
  int code = plat::test::RunSelfWithArgs(
      u"--gtest_also_run_disabled_tests --gtest_brief=1 "
      u"--gtest_filter=ZYXThemeMgrTest.DISABLED_SendsTheStylingChange",
      60000);
  // A test program ends with a code other than 0 when a test fails, so this separates a failure to
  // send from a failure to receive.
  ASSERT_EQ(code, 0) << "the sending process failed";
  for (int i = 0; i < 50 && TFakeStyler::ParamsChanges.empty(); ++i) Pump();
  EXPECT_EQ(TFakeStyler::ParamsChanges, (std::vector<bool>{true}));
}

} // namespace
