/*
 * Runs theme managers against forms and controls while a recorder takes the theme calls and, in
 * one test, another takes the GDI calls. The fixture calls InitThemeMgr and installs the theme
 * recorder; a test then builds its managers, fills their lists mostly through CollectForms, and
 * asks ListOf where a control ended up. TSeen controls remember the messages that got through to
 * them, which shows whether a listener or a manager stood in between. Work that a manager defers
 * is run by pumping the message queue.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "gui/controls/zyxcaptbtn.h"
#include "gui/controls/zyxstdcontrols.h"
#include "gui/styling/thememgr.h"
#include "gui/styling/zyxthememgr.h"
#include "gui/vcl/comctrls.h"
#include "gui/vcl/testfixture.h"
#include "platform/testsupport/gdirecorder.h"
#include "gui/styling/win32/themedprocs_testutil.h"
#include "platform/testsupport/themerecorder.h"
#include "platform/winctl.h"

namespace {

// A control that asks not to be themed.
class TUnthemed : public TCustomControl {
  TBX_CLASS_NAME(TUnthemed)
public:
  using TCustomControl::TCustomControl;
  void Dispatch(TMessage& M) override {
    // Any result but 0 makes SubclassControl refuse the control. Other messages go on to the base
    // class.
    if (M.Msg == ThemeControlQuery) {
      M.Result = 1;
      return;
    }
    TCustomControl::Dispatch(M);
  }
};

class ThemeManager : public TWindowTest {
protected:
  void SetUp() override {
    TWindowTest::SetUp();
    InitThemeMgr();
    ASSERT_TRUE(ThemesPossible()) << "the system must report Windows XP or later";
  }
  // The managers are locals of the tests or deleted by them, so none is left when the lock is
  // deleted here.
  void TearDown() override { DoneThemeMgr(); }
  // Declared before UseThemes, which is built from it and has to be destroyed first.
  TThemeRecorder Themes;
  plat::TThemesOverride UseThemes{Themes};
};

// Puts one control of each kind on a form and compares the lists with a table, so that a change to
// the options or to ChooseThemedList shows up by the row's name.
TEST_F(ThemeManager, WhichControlsTheSystemsOptionsSubclass) {
  TThemeManager mgr(nullptr);
  ASSERT_TRUE(mgr.IsMainManager());
  mgr.SetOptions(DefaultThemeOptions & ~ZYXNeverSubclassedOptions);
  EXPECT_EQ(mgr.Options(), 0xF24DC7u);
  TForm form(nullptr);
  form.SetBounds(0, 0, 400, 300);
  struct Row {
    const char* Name;
    TControl* Control;
    bool Subclassed;
  };
  auto* sheet = new TTabSheet(&form);
  sheet->SetParent(&form);
  // The sheet is refused but the edit inside it is not, which proves that CollectControls also
  // enters controls it could not subclass.
  auto* inSheet = new TCustomEdit(&form);
  inSheet->SetParent(sheet);
  auto make = [&](auto* C) {
    C->SetParent(&form);
    return C;
  };
  Row rows[] = {
      {"button", make(new TButton(&form)), false},
      {"check box", make(new TCheckBox(&form)), false},
      {"tab sheet", sheet, false},
      {"edit in a tab sheet", inSheet, true},
      {"label", make(new TCustomLabel(&form)), false},
      {"static text", make(new TCustomStaticText(&form)), false},
      {"page control", make(new TPageControl(&form)), false},
      {"speed button", make(new TSpeedButton(&form)), false},
      {"status bar", make(new TCustomStatusBar(&form)), false},
      {"track bar", make(new TTrackBar(&form)), false},
      {"check list box", make(new TCheckListBox(&form)), false},
      {"list view", make(new TCustomListView(&form)), false},
      {"animation", make(new TAnimate(&form)), false},
      {"panel", make(new TCustomPanel(&form)), true},
      {"system panel", make(new TZYXPanel(&form)), true},
      {"group box", make(new TGroupBox(&form)), true},
      {"frame", make(new TCustomFrame(&form)), true},
      {"splitter", make(new TSplitter(&form)), true},
      {"hide-panel button", new TZYXHidePanelButton(&form), true},
      {"edit", make(new TZYXEdit(&form)), true},
      {"windowed control", make(new TCustomControl(&form)), true},
  };
  form.HandleNeeded();
  mgr.CollectForms(&form);
  EXPECT_NE(mgr.ListOf(&form), nullptr);
  EXPECT_EQ(mgr.ListOf(&form), &mgr.List(TThemedList::Form));
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    EXPECT_EQ(mgr.ListOf(r.Control) != nullptr, r.Subclassed);
  }
  // Counted from 0, row 14 is the system panel. It must be in its own list and not just in some
  // list; a row inserted above it shifts this index.
  EXPECT_EQ(mgr.ListOf(rows[14].Control), &mgr.List(TThemedList::ZYXPanel));
}

TEST_F(ThemeManager, FormsAlwaysQueryAndRefusalDecide) {
  TThemeManager mgr(nullptr);
  // With no option set the edit is refused, while the form is still taken because CollectForms
  // adds it directly.
  mgr.SetOptions(0);
  TForm form(nullptr);
  auto* edit = new TCustomEdit(&form);
  edit->SetParent(&form);
  auto* unthemed = new TUnthemed(&form);
  unthemed->SetParent(&form);
  mgr.CollectForms(&form);
  EXPECT_NE(mgr.ListOf(&form), nullptr); // with every option off
  EXPECT_EQ(mgr.ListOf(edit), nullptr);
  mgr.SetOptions(DefaultThemeOptions);
  EXPECT_TRUE(mgr.SubclassControl(edit, true));
  EXPECT_FALSE(mgr.SubclassControl(unthemed, true));
  EXPECT_EQ(mgr.ListOf(unthemed), nullptr);
  // One that OnAllowSubclassing refuses is given its procedure back.
  mgr.OnAllowSubclassing = [&](TThemeManager*, TControl* C, bool& Allow) { Allow = C != edit; };
  // Subclass is true, yet the refusal leads to Remove and the edit leaves the list it was in.
  EXPECT_FALSE(mgr.SubclassControl(edit, true));
  EXPECT_EQ(mgr.ListOf(edit), nullptr);
  int seen = 0;
  mgr.RegisterListener({&seen, [&](TThemeManager*, TControl*, TMessage&, bool&) { ++seen; }});
  // The edit's messages no longer pass through the manager, so the listener hears nothing; the
  // form is still subclassed and its message counts.
  edit->Perform(plat::wm::User);
  EXPECT_EQ(seen, 0);
  form.Perform(plat::wm::User);
  EXPECT_EQ(seen, 1);
}

TEST_F(ThemeManager, ListenersOncePerCodeAndARaisingOneIsDropped) {
  TThemeManager mgr(nullptr);
  TSeen<TForm> form(nullptr, nullptr);
  mgr.CollectForms(&form);
  std::vector<std::string> log;
  // Only the addresses are used, as the three listeners' Codes.
  const char a = 0, b = 0, c = 0;
  TControlMessageEvent first{&a, [&](TThemeManager*, TControl*, TMessage& M, bool&) {
                               if (M.Msg == plat::wm::User) log.push_back("a");
                             }};
  mgr.RegisterListener(first);
  mgr.RegisterListener(first);
  EXPECT_EQ(mgr.ListenerCount(), 1);
  mgr.RegisterListener({&b, [&](TThemeManager*, TControl*, TMessage& M, bool&) {
                          // Raised for the test message alone, so the listener stays registered
                          // until the first Perform below.
                          if (M.Msg == plat::wm::User) throw std::runtime_error("listener");
                        }});
  mgr.RegisterListener({&c, [&](TThemeManager*, TControl*, TMessage& M, bool& Handled) {
                          if (M.Msg != plat::wm::User) return;
                          log.push_back("c");
                          // Only WParam 1 is taken; the first Perform passes 0 and so still
                          // reaches the form.
                          Handled = M.WParam == 1;
                        }});
  form.Perform(plat::wm::User, 0);
  // The second listener raised and was dropped, and the third, now in its place, was called all
  // the same. Two of the three remain.
  EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(mgr.ListenerCount(), 2);
  EXPECT_TRUE(form.Saw(plat::wm::User));
  // A listener that takes the message keeps it from the form.
  form.Messages.clear();
  form.Perform(plat::wm::User, 1);
  EXPECT_FALSE(form.Saw(plat::wm::User));
  mgr.UnregisterListener(first);
  EXPECT_EQ(mgr.ListenerCount(), 1);
}

// Follows a panel and the edit inside it through a recreation of the panel's window: the panel
// stays in its list as pending, the edit drops out and is collected again later.
TEST_F(ThemeManager, RecreatedWindowKeepsItsPlaceAndChildrenComeBack) {
  TThemeManager mgr(nullptr);
  // Without the hook window the posted message would have no receiver and Pump could not trigger
  // the deferred work.
  ASSERT_NE(mgr.HookWindow(), nullptr);
  TForm form(nullptr);
  auto* panel = new TCustomPanel(&form);
  panel->SetParent(&form);
  auto* edit = new TCustomEdit(&form);
  edit->SetParent(panel);
  form.Show();
  mgr.CollectForms(&form);
  ASSERT_NE(mgr.ListOf(panel), nullptr);
  ASSERT_NE(mgr.ListOf(edit), nullptr);
  plat::TWndHandle old = panel->Handle();
  // The recreation is noted before the old window is destroyed, so WM_DESTROY does not take the
  // panel out of its list.
  panel->RecreateWnd();
  EXPECT_NE(panel->Handle(), old);
  EXPECT_NE(mgr.ListOf(panel), nullptr);
  EXPECT_TRUE(mgr.IsPendingRecreation(panel));
  EXPECT_EQ(mgr.ListOf(edit), nullptr); // its window went without coming back on its own
  // Delivers the posted empty message, which runs DoDeferredWork and collects the panel's
  // children.
  Pump();
  EXPECT_FALSE(mgr.IsPendingRecreation(panel));
  EXPECT_NE(mgr.ListOf(edit), nullptr);
  // A window destroyed for good leaves the list.
  panel->DestroyHandle();
  EXPECT_EQ(mgr.ListOf(panel), nullptr);
}

// The manager goes while its wake-up message is still in the queue. Pumping afterwards must do no
// harm, and the panel must keep its new window.
TEST_F(ThemeManager, AManagerFreedWithRecreationStillPending) {
  TForm form(nullptr);
  auto* panel = new TCustomPanel(&form);
  panel->SetParent(&form);
  form.Show();
  {
    TThemeManager mgr(nullptr);
    mgr.CollectForms(&form);
    panel->RecreateWnd();
    ASSERT_TRUE(mgr.IsPendingRecreation(panel));
  }
  Pump();
  EXPECT_TRUE(panel->HandleAllocated());
}

// Covers both ways out of a list: a freed control is merely forgotten, while a control that
// outlives the manager gets its own procedure back.
TEST_F(ThemeManager, FreedControlsLeaveTheListsAndProceduresComeBack) {
  TForm form(nullptr);
  auto* edit = new TSeen<TCustomEdit>(&form, &form);
  auto* gone = new TCustomEdit(&form);
  gone->SetParent(&form);
  int seen = 0;
  {
    TThemeManager mgr(nullptr);
    mgr.RegisterListener({&seen, [&](TThemeManager*, TControl*, TMessage& M, bool&) {
                            if (M.Msg == plat::wm::User) ++seen;
                          }});
    mgr.CollectForms(&form);
    ASSERT_NE(mgr.ListOf(gone), nullptr);
    // The manager learns of this through the free notification asked for in Add, leaving only the
    // other edit in the list.
    delete gone;
    EXPECT_EQ(mgr.List(TThemedList::Edit).Count(), 1);
    edit->Perform(plat::wm::User);
    EXPECT_EQ(seen, 1);
  }
  // The manager is gone, so the listener's count stays at 1, but the edit still receives the
  // message.
  edit->Perform(plat::wm::User);
  EXPECT_EQ(seen, 1);
  EXPECT_TRUE(edit->Saw(plat::wm::User));
}

TEST_F(ThemeManager, ASecondManagerForwardsOptionsAndTakesOver) {
  TForm form(nullptr);
  auto* edit = new TCustomEdit(&form);
  edit->SetParent(&form);
  form.HandleNeeded();
  // On the heap, so that it can be deleted while the second manager lives on.
  auto* first = new TThemeManager(nullptr);
  TThemeManager second(nullptr);
  EXPECT_TRUE(first->IsMainManager());
  EXPECT_FALSE(second.IsMainManager());
  EXPECT_TRUE(second.SubclassingDisabled());
  // Asked of the second manager but stored in the first, since SetOptions forwards to the main
  // one.
  second.SetOptions(DefaultThemeOptions & ~ThemeOption(toSubclassPanel));
  EXPECT_EQ(first->Options(), DefaultThemeOptions & ~ThemeOption(toSubclassPanel));
  // Returns at once because subclassing is disabled in the second manager, so even the form is not
  // added.
  second.CollectForms(&form);
  EXPECT_EQ(second.ListOf(&form), nullptr);
  first->CollectForms(&form);
  EXPECT_NE(first->ListOf(edit), nullptr);
  // The destructor sends the take-over message to the application window, and the second manager's
  // AppHook collects all the screen's forms before the delete returns.
  delete first; // its procedures come back, and the second one takes over
  EXPECT_TRUE(second.IsMainManager());
  EXPECT_FALSE(second.SubclassingDisabled());
  EXPECT_NE(second.ListOf(&form), nullptr);
  EXPECT_NE(second.ListOf(edit), nullptr);
}

// A manager that lost the main role can still hold a form. Freeing the form must empty that list
// as well, or the destructor of the former manager would reach into freed memory.
TEST_F(ThemeManager, AFormerMainManagerForgetsAFreedForm) {
  auto* form = new TForm(nullptr);
  auto* first = new TThemeManager(nullptr);
  first->CollectForms(form);
  ASSERT_NE(first->ListOf(form), nullptr);
  TThemeManager second(nullptr);
  // Without styles only the list views' list of the former main manager is cleared.
  Themes.Enabled = false;
  // ClearLists on the first manager stops after the list views here, so the form remains in its
  // list, as the check below confirms.
  second.BecomeMainManager();
  EXPECT_TRUE(second.IsMainManager());
  ASSERT_NE(first->ListOf(form), nullptr);
  delete form;
  EXPECT_EQ(first->List(TThemedList::Form).Count(), 0);
  EXPECT_EQ(second.List(TThemedList::Form).Count(), 0);
  delete first; // touches nothing of the freed form
}

TEST_F(ThemeManager, OptionsReachTheSystemAndThemeChangesReadThemBack) {
  TThemeManager mgr(nullptr);
  int changes = 0;
  mgr.OnThemeChange = [&](TObject* Sender) {
    EXPECT_EQ(Sender, &mgr);
    ++changes;
  };
  TSeen<TForm> form(nullptr, nullptr);
  auto* panel = new TSeen<TCustomPanel>(&form, &form);
  form.HandleNeeded();
  mgr.SetOptions(DefaultThemeOptions & ~ThemeOption(toAllowWebContent));
  // Of the three property bits 1, 2 and 4 the one for web content is off, which leaves 1 + 2 = 3.
  // The single entry shows that the system was told once.
  EXPECT_EQ(Themes.SetProps, (std::vector<uint32_t>{3}));
  EXPECT_TRUE(form.Saw(plat::wm::ThemeChanged));
  EXPECT_TRUE(panel->Saw(plat::wm::ThemeChanged));
  EXPECT_EQ(changes, 1); // the application window was told too
  // The system's theme changed: the application properties are read into the options.
  Themes.Props = plat::StapAllowNonClient;
  // Goes through AppHook, which reads the recorder's properties back before it raises
  // OnThemeChange: of the three low option bits only 1 remains.
  plat::SendWindowMsg(Application->Handle(), plat::wm::ThemeChanged, 0, 0);
  EXPECT_EQ(mgr.Options() & ThemeAppPropertyOptions, 1u);
  EXPECT_EQ(changes, 2);
}

TEST_F(ThemeManager, FormOptionsTextureAndTransparentLabels) {
  TThemeManager mgr(nullptr);
  TForm form(nullptr);
  auto* panel = new TCustomPanel(&form);
  panel->SetParent(&form);
  auto* inPanel = new TCustomEdit(&form);
  inPanel->SetParent(panel);
  // Has no children, so it must be missing from the recorded textures.
  auto* lonely = new TCustomPanel(&form);
  lonely->SetParent(&form);
  auto* label = new TCustomLabel(&form);
  label->SetParent(&form);
  auto* colored = new TCustomLabel(&form);
  colored->SetParent(&form);
  // With a colour of its own the label no longer follows its parent and has to stay opaque.
  colored->SetColor(0x123456);
  form.HandleNeeded();
  mgr.CollectForms(&form);
  // The form and the windowed controls that have children.
  EXPECT_EQ(Themes.Textures, (std::vector<std::pair<plat::TWndHandle, uint32_t>>{
                                 {form.Handle(), 6}, {panel->Handle(), 6}}));
  EXPECT_TRUE(label->Transparent);
  EXPECT_FALSE(colored->Transparent);
}

TEST_F(ThemeManager, EraseBackgroundOfTheParentUnderTheControl) {
  TSeen<TForm> form(nullptr, nullptr);
  auto* edit = new TCustomEdit(&form);
  edit->SetParent(&form);
  edit->SetBounds(30, 40, 50, 20);
  plat::TGdiRecorder rec;
  rec.WindowOrg = TPoint{5, 6};
  {
    plat::TGdiOverride use(rec);
    TThemeManager::PerformEraseBackground(edit, reinterpret_cast<void*>(0x1234));
  }
  EXPECT_TRUE(form.Saw(plat::wm::EraseBkgnd));
  auto orgs = rec.Of("SetWindowOrgEx");
  ASSERT_EQ(orgs.size(), 2u);
  // The origin (5, 6) moved by the edit's position (30, 40) gives (35, 46); the second call puts
  // (5, 6) back.
  EXPECT_EQ(orgs[0].Args, (std::vector<int64_t>{35, 46}));
  EXPECT_EQ(orgs[1].Args, (std::vector<int64_t>{5, 6}));
}

TEST_F(ThemeManager, KeyboardCuesForTabArrowsAndAlt) {
  TSeen<TForm> form(nullptr, nullptr);
  auto* edit = new TCustomEdit(&form);
  edit->SetParent(&form);
  struct Row {
    uint32_t Key;
    // The low word 2 is the action that clears a state; the high word says which one, 1 for the
    // hidden focus and 2 for the hidden accelerators. Tab and the arrow keys therefore give
    // 0x10002 and Alt gives 0x20002.
    intptr_t WParam; // of WM_CHANGEUISTATE; 0: none sent
  } rows[] = {{9, 0x10002}, {37, 0x10002}, {40, 0x10002}, {18, 0x20002}, {65, 0}, {13, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Key);
    form.Messages.clear();
    ShowKeyboardCues(edit, TMessage{plat::wm::KeyDown, r.Key, 0, 0});
    // Null when no such message came, which the next line turns into the 0 that the table uses for
    // ordinary keys.
    const TMessage* m = form.Find(plat::wm::ChangeUIState);
    EXPECT_EQ(m ? static_cast<intptr_t>(m->WParam) : 0, r.WParam);
  }
}

} // namespace
