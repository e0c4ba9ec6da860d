#include "gui/vcl/forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "gui/vcl/comctrls.h"
#include "gui/vcl/stdctrls.h"
#include "gui/vcl/testfixture.h"
#include "gui/vcl/vclprops.h"
#include "platform/excdisplay.h"
#include "platform/msgbox.h"
#include "platform/testsupport/scopedset.h"

namespace {

struct TBoxRecord {
  std::u16string Text, Caption;
  uint32_t Flags;
  plat::TWndHandle Owner;
};
std::vector<TBoxRecord> Boxes;
int32_t RecordBox(plat::TWndHandle Owner, const char16_t* Text, const char16_t* Caption,
                  uint32_t Flags) {
  Boxes.push_back({Text, Caption, Flags, Owner});
  return plat::id::Ok;
}

class Forms : public TWindowTest {
protected:
  void SetUp() override {
    TWindowTest::SetUp();
    Boxes.clear();
    SavedBox = MessageBoxHook;
    MessageBoxHook = RecordBox;
  }
  void TearDown() override {
    MessageBoxHook = SavedBox;
    AutoCloseModalForms = false;
    DialogsSuppressed = 0;
  }
  TMessageBoxFunc SavedBox = nullptr;
};

int ShownCalls = 0;
void CountShown() { ++ShownCalls; }

TEST_F(Forms, ShowExceptionAddsAFullStopAfterALetterOrDigitOnly) {
  struct TRow {
    std::u16string Msg, Shown;
  };
  const TRow rows[] = {{u"Abc", u"Abc."}, {u"Abc1", u"Abc1."}, {u"Abc.", u"Abc."},
                       {u"Abc!", u"Abc!"}, {u"", u""}};
  Application->Title = u"Host";
  ShownCalls = 0;
  plat::test::TScopedSet shown(ExceptionShownProc, CountShown);
  for (const TRow& row : rows) {
    SCOPED_TRACE(std::string(row.Msg.begin(), row.Msg.end()));
    Boxes.clear();
    Application->ShowException(Exception(row.Msg));
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, row.Shown);
    EXPECT_EQ(Boxes[0].Caption, u"Host");
    EXPECT_EQ(Boxes[0].Flags, plat::mb::IconError);
  }
  EXPECT_EQ(ShownCalls, 5);
}

TEST_F(Forms, ShowExceptionTakesTheLastNonEmptyMessageOfTheInnerChain) {
  std::exception_ptr chain;
  try {
    try {
      throw Exception(u"Inner");
    } catch (...) {
      std::throw_with_nested(Exception(u"Outer"));
    }
  } catch (...) {
    chain = std::current_exception();
  }
  try {
    std::rethrow_exception(chain);
  } catch (const std::exception& e) {
    Boxes.clear();
    // Inside the handler the innermost exception is not the one being handled: it is
    // shown as the application's box.
    Application->ShowException(e);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, u"Inner.");
  }
  std::exception_ptr emptyInner;
  try {
    try {
      throw Exception(u"");
    } catch (...) {
      std::throw_with_nested(Exception(u"Outer"));
    }
  } catch (...) {
    emptyInner = std::current_exception();
  }
  try {
    std::rethrow_exception(emptyInner);
  } catch (const std::exception& e) {
    Boxes.clear();
    Application->ShowException(e);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, u"Outer.");
  }
}

bool RefuseAll(const std::exception*, const void*) { return false; }

TEST_F(Forms, ShowExceptionShowsNothingWhenTheFilterRefuses) {
  plat::test::TScopedSet filter(ExceptionShowFilter, RefuseAll);
  ShownCalls = 0;
  plat::test::TScopedSet shown(ExceptionShownProc, CountShown);
  Application->ShowException(Exception(u"Abc"));
  EXPECT_TRUE(Boxes.empty());
  EXPECT_EQ(ShownCalls, 0);
}

TEST_F(Forms, ColorConversionTable) {
  static uint32_t hookCalls = 0;
  auto hook = [](int32_t Index) -> uint32_t {
    ++hookCalls;
    return 0x00ABCD00u | static_cast<uint32_t>(Index);
  };
  plat::test::TScopedSet colors(SysColorToRGBHook, nullptr);
  EXPECT_EQ(ColorToRGB(0x00123456), 0x00123456u);
  EXPECT_EQ(ColorToRGB(static_cast<TColor>(0x8000000F)), plat::SystemColor(15));
  SysColorToRGBHook = hook;
  EXPECT_EQ(ColorToRGB(0x00123456), 0x00123456u);
  EXPECT_EQ(ColorToRGB(static_cast<TColor>(0x8000000F)), 0x00ABCD0Fu);
  EXPECT_EQ(hookCalls, 1u);
}

// A form whose OK button never closes it.
class TStubbornForm : public TForm {
public:
  explicit TStubbornForm(TComponent* Owner) : TForm(Owner) {
    Caption_ = u"Stubborn";
    SetCaption(Caption_);
    SetBounds(100, 100, 300, 200);
    Def = new TButton(this);
    Def->SetParent(this);
    Def->Default = true;
    Def->OnClick = [this](TObject*) { Pressed.push_back(u"default"); };
    Ok = new TButton(this);
    Ok->SetParent(this);
    Ok->ModalResult = mrOk;
    Ok->OnClick = [this](TObject*) {
      Pressed.push_back(u"ok");
      SetModalResult(mrNone); // as when the data do not validate
    };
  }
  std::u16string Caption_;
  TButton* Def;
  TButton* Ok;
  std::vector<std::u16string> Pressed;
};

TEST_F(Forms, UnattendedRunPressesDefaultThenOkThenGivesUp) {
  TForm other(nullptr);
  other.SetBounds(10, 10, 100, 100);
  other.Show();
  ASSERT_TRUE(plat::WindowIsVisible(other.Handle())) << "no window shown";
  AutoCloseModalForms = true;
  TStubbornForm form(nullptr);
  try {
    form.ShowModal();
    ADD_FAILURE() << "no exception";
  } catch (const ECannotCloseForm& e) {
    EXPECT_EQ(e.Message(), u"Cannot auto close form. Class: \"TForm\". Title: \"Stubborn\".");
  }
  std::vector<std::u16string> expected{u"default", u"ok"};
  EXPECT_EQ(form.Pressed, expected);
  EXPECT_TRUE(plat::WindowIsEnabled(other.Handle()));
  EXPECT_FALSE(form.Visible());
  EXPECT_FALSE(form.InModalRun());
}

class TAlwaysEnabledForm : public TForm {
public:
  using TForm::TForm;
  bool CanBeDisabled() override { return false; }
};

class TRaisingForm : public TForm {
public:
  using TForm::TForm;
  bool CanBeDisabled() override { throw Exception(u"no answer"); }
};

TEST_F(Forms, AlwaysEnabledWindowsStayEnabledDuringAModalRun) {
  TAlwaysEnabledForm keeper(nullptr);
  TForm plain(nullptr);
  TRaisingForm raising(nullptr);
  for (TForm* f : {static_cast<TForm*>(&keeper), &plain, static_cast<TForm*>(&raising)}) {
    f->SetBounds(20, 20, 120, 80);
    f->Show();
  }
  EXPECT_EQ(plat::SendWindowMsg(keeper.Handle(), ZYX_ALWAYSENABLED, 0, 0), 1);
  EXPECT_EQ(plat::SendWindowMsg(plain.Handle(), ZYX_ALWAYSENABLED, 0, 0), 0);
  TForm modal(nullptr);
  modal.SetBounds(200, 200, 200, 100);
  auto* ok = new TButton(&modal);
  ok->SetParent(&modal);
  ok->Default = true;
  ok->ModalResult = mrOk;
  bool keeperEnabled = false, plainEnabled = true, raisingEnabled = true;
  ok->OnClick = [&](TObject*) {
    keeperEnabled = plat::WindowIsEnabled(keeper.Handle());
    plainEnabled = plat::WindowIsEnabled(plain.Handle());
    raisingEnabled = plat::WindowIsEnabled(raising.Handle());
  };
  AutoCloseModalForms = true;
  EXPECT_EQ(modal.ShowModal(), mrOk);
  EXPECT_TRUE(keeperEnabled);
  EXPECT_FALSE(plainEnabled);
  EXPECT_FALSE(raisingEnabled);
  EXPECT_TRUE(plat::WindowIsEnabled(plain.Handle()));
  EXPECT_TRUE(plat::WindowIsEnabled(raising.Handle()));
}

TEST_F(Forms, NormalizeTopMostsLeavesAlwaysEnabledWindowsInTheTopMostBand) {
  TAlwaysEnabledForm keeper(nullptr);
  TForm plain(nullptr);
  for (TForm* f : {static_cast<TForm*>(&keeper), &plain}) {
    f->SetBounds(30, 30, 120, 80);
    f->Show();
    plat::SetTopMost(f->Handle(), true);
  }
  Application->NormalizeTopMosts();
  // Wine keeps the top-most flag of a window taken out of the band, so the moved windows
  // are read from the application.
  const auto& moved = Application->NormalizedTopMosts();
  EXPECT_EQ(std::count(moved.begin(), moved.end(), keeper.Handle()), 0);
  EXPECT_EQ(std::count(moved.begin(), moved.end(), plain.Handle()), 1);
  EXPECT_TRUE(plat::WindowExStyle(keeper.Handle()) & plat::ws::ExTopMost);
  Application->RestoreTopMosts();
  EXPECT_TRUE(plat::WindowExStyle(plain.Handle()) & plat::ws::ExTopMost);
  EXPECT_TRUE(Application->NormalizedTopMosts().empty());
}

class TTurnCountingForm : public TForm {
public:
  using TForm::TForm;
  int Seen = 0;
  void WndProc(TMessage& M) override {
    if (M.Msg == plat::wm::User + 7) ++Seen;
    TForm::WndProc(M);
  }
};

TEST_F(Forms, SuppressedDialogsEndWithOkAfterOneTurn) {
  TTurnCountingForm form(nullptr);
  form.SetBounds(50, 50, 200, 100);
  plat::PostWindowMsg(form.Handle(), plat::wm::User + 7, 0, 0);
  DialogsSuppressed = 1;
  EXPECT_FALSE(CanShowDialogs());
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_EQ(form.Seen, 1);
}

TEST_F(Forms, FormWndProcHookSeesMessagesFirst) {
  static int hooked = 0;
  plat::test::TScopedSet formHook(FormWndProcHook, [](TCustomForm*, TMessage& M) {
    if (M.Msg != plat::wm::User + 9) return false;
    ++hooked;
    M.Result = 42;
    return true;
  });
  TForm form(nullptr);
  EXPECT_EQ(plat::SendWindowMsg(form.Handle(), plat::wm::User + 9, 0, 0), 42);
  EXPECT_EQ(hooked, 1);
}

TEST_F(Forms, ApplicationWindowHasItsClassName) {
  EXPECT_EQ(plat::WindowClassName(Application->Handle()), u"TApplication");
  EXPECT_EQ(plat::WindowClassName(TForm(nullptr).Handle()), u"TForm");
}

} // namespace

namespace {

TEST_F(Forms, MessageBoxGoesThroughTheHookOwnedByTheActiveForm) {
  TForm form(nullptr);
  form.SetBounds(70, 70, 200, 100);
  form.Show();
  plat::ActivateWindow(form.Handle());
  Application->BiDiMode = TBiDiMode::bdLeftToRight;
  EXPECT_EQ(Application->MessageBox(u"Text", u"Caption", plat::mb::YesNo), plat::id::Ok);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Owner, form.Handle());
  EXPECT_EQ(Boxes[0].Text, u"Text");
  EXPECT_EQ(Boxes[0].Caption, u"Caption");
  EXPECT_EQ(Boxes[0].Flags, plat::mb::YesNo);
  Application->BiDiMode = TBiDiMode::bdRightToLeft;
  Application->MessageBox(u"Text", u"Caption", 0);
  EXPECT_EQ(Boxes[1].Flags, 0x00100000u);
  Application->BiDiMode = TBiDiMode::bdLeftToRight;
}

TEST_F(Forms, HandleExceptionShowsFrameworkExceptionsButNotTheSilentAbort) {
  try {
    throw EAbort(u"quiet");
  } catch (...) {
    Application->HandleException(Application);
  }
  EXPECT_TRUE(Boxes.empty());
  const std::exception* seen = nullptr;
  Application->OnException = [&](TObject*, const std::exception& E) { seen = &E; };
  try {
    throw Exception(u"loud");
  } catch (...) {
    Application->HandleException(Application);
  }
  Application->OnException = nullptr;
  ASSERT_NE(seen, nullptr);
  EXPECT_TRUE(Boxes.empty());
}

TEST_F(Forms, RecreateWndGivesNewWindowsThatKeepCaptionBoundsAndParent) {
  TForm form(nullptr);
  form.SetBounds(20, 20, 300, 200);
  auto* box = new TGroupBox(&form);
  box->SetParent(&form);
  box->SetBounds(10, 15, 120, 80);
  box->SetCaption(u"Abc");
  form.Show();
  const plat::TWndHandle oldForm = form.Handle(), oldBox = box->Handle();
  TRect before;
  ASSERT_TRUE(plat::WindowRect(oldBox, before));

  form.RecreateWnd();
  EXPECT_FALSE(plat::IsWindowHandle(oldForm));
  EXPECT_FALSE(plat::IsWindowHandle(oldBox));
  ASSERT_TRUE(box->HandleAllocated());
  EXPECT_EQ(plat::ParentWindowOf(box->Handle()), form.Handle());
  EXPECT_EQ(plat::GetWindowTextOf(box->Handle()), u"Abc");
  TRect after;
  ASSERT_TRUE(plat::WindowRect(box->Handle(), after));
  EXPECT_EQ(after, before);
  EXPECT_TRUE(plat::WindowIsVisible(form.Handle()));
  EXPECT_TRUE(plat::WindowIsVisible(box->Handle()));
}

TEST_F(Forms, AnchoredChildrenKeepTheirPlaceBeforeAndAfterTheWindowExists) {
  TForm form(nullptr);
  form.SetBounds(20, 20, 300, 200);
  auto* button = new TButton(&form);
  button->SetParent(&form);
  button->SetBounds(200, 150, 60, 20);
  button->SetAnchors({akRight, akBottom});
  auto* glyph = new TSpeedButton(&form); // drawn on the form, anchored all the same
  glyph->SetParent(&form);
  glyph->SetBounds(10, 10, 200, 30);
  glyph->SetAnchors({akLeft, akTop, akRight});
  // Without a window the distances are kept to the form's bounds.
  form.SetBounds(20, 20, 340, 220);
  EXPECT_EQ(button->BoundsRect(), (TRect{240, 170, 300, 190}));
  EXPECT_EQ(glyph->BoundsRect(), (TRect{10, 10, 250, 40}));
  // The window's client area is smaller than the bounds: the distances are taken again in
  // it when the window is made, and nothing moves.
  form.Show();
  EXPECT_EQ(button->BoundsRect(), (TRect{240, 170, 300, 190}));
  form.SetBounds(20, 20, 400, 260);
  EXPECT_EQ(button->BoundsRect(), (TRect{300, 210, 360, 230}));
  EXPECT_EQ(glyph->BoundsRect(), (TRect{10, 10, 310, 40}));
  // A minimized form has no client area; its children stay where they are.
  form.SetWindowState(TWindowState::wsMinimized);
  Pump();
  EXPECT_EQ(button->BoundsRect(), (TRect{300, 210, 360, 230}));
  form.SetWindowState(TWindowState::wsNormal);
  Pump();
  EXPECT_EQ(button->BoundsRect(), (TRect{300, 210, 360, 230}));
  // Constraints hold the child's own size too.
  button->SetConstraints({0, 0, 50, 0});
  EXPECT_EQ(button->Width(), 50);
}

// ---- The keyboard in a form, as the system's dialogs take it ----

// A form as a dialog: an edit, three radio buttons in a group box (the second checked), a
// check box and a push button, in that tab order.
class DialogKeys : public TWindowTest {
protected:
  void SetUp() override {
    TWindowTest::SetUp();
    F = std::make_unique<TForm>(nullptr);
    F->SetBounds(80, 80, 320, 240);
    F->SetCaption(u"Dialog keys");
    Edit = Add(new TEdit(F.get()), F.get(), {10, 10, 200, 31});
    Group = Add(new TGroupBox(F.get()), F.get(), {10, 40, 200, 140});
    const char16_t* captions[] = {u"&Red", u"&Green", u"&Blue"};
    for (int i = 0; i < 3; ++i) {
      Radio[i] = Add(new TRadioButton(F.get()), Group, {8, 20 + 24 * i, 180, 40 + 24 * i});
      Radio[i]->SetCaption(captions[i]);
    }
    Radio[1]->SetChecked(true);
    Check = Add(new TCheckBox(F.get()), F.get(), {10, 150, 200, 170});
    Check->SetCaption(u"&Keep");
    Go = Add(new TButton(F.get()), F.get(), {220, 180, 300, 205});
    Go->SetCaption(u"&Do");
    Go->OnClick = [this](TObject*) { ++Clicks; };
  }
  void TearDown() override { F.reset(); }
  template <class T>
  static T* Add(T* C, TWinControl* Parent, TRect R) {
    C->SetParent(Parent);
    C->SetBoundsRect(R);
    return C;
  }
  // Shows the form in front, as a dialog comes up.
  void ShowInFront() {
    F->Show();
    plat::BringWindowToTop(F->Handle());
    plat::ActivateWindow(F->Handle());
    Settle();
  }
  static TWinControl* Focus() { return TWinControl::FindControl(plat::FocusWindow()); }

  std::unique_ptr<TForm> F;
  TEdit* Edit = nullptr;
  TGroupBox* Group = nullptr;
  TRadioButton* Radio[3] = {};
  TCheckBox* Check = nullptr;
  TButton* Go = nullptr;
  int Clicks = 0;
};

using plat::test::key::Alt;
using plat::test::key::Shift;
using plat::test::key::Tab;

TEST_F(DialogKeys, TabAndShiftTabVisitTheTabStopsInOrder) {
  ShowInFront();
  // Opening gives the focus to the first tab stop.
  ASSERT_EQ(Focus(), Edit);
  // The group's one stop is its checked button; the group box itself is none.
  const std::vector<TWinControl*> forward = {Radio[1], Check, Go, Edit};
  for (TWinControl* want : forward) {
    ASSERT_TRUE(Type({Tab}));
    EXPECT_EQ(Focus(), want);
  }
  const std::vector<TWinControl*> backward = {Go, Check, Radio[1], Edit};
  for (TWinControl* want : backward) {
    Type({Shift, Tab});
    EXPECT_EQ(Focus(), want);
  }
  EXPECT_EQ(F->ActiveControl(), Edit);
}

TEST_F(DialogKeys, ArrowsMoveWithinTheGroupAndCheckTheRadioButtons) {
  ShowInFront();
  Radio[1]->SetFocus();
  Type({plat::test::key::Down});
  EXPECT_EQ(Focus(), Radio[2]);
  EXPECT_TRUE(Radio[2]->Checked());
  EXPECT_FALSE(Radio[1]->Checked());
  Type({plat::test::key::Down}); // round to the first
  EXPECT_EQ(Focus(), Radio[0]);
  EXPECT_TRUE(Radio[0]->Checked());
  Type({plat::test::key::Up});
  EXPECT_EQ(Focus(), Radio[2]);
  EXPECT_TRUE(Radio[2]->Checked());
  // The checked button is the group's tab stop now.
  EXPECT_TRUE(Radio[2]->TabStop);
  EXPECT_FALSE(Radio[0]->TabStop);
  Type({Shift, Tab});
  EXPECT_EQ(Focus(), Edit);
  Type({Tab});
  EXPECT_EQ(Focus(), Radio[2]);
  // In an edit the arrows are the edit's.
  Edit->SetFocus();
  Type({plat::test::key::Down});
  EXPECT_EQ(Focus(), Edit);
}

TEST_F(DialogKeys, AcceleratorsAndSpaceWorkTheControls) {
  ShowInFront();
  // Alt with a letter: the control whose caption has it, also from within the edit.
  ASSERT_EQ(Focus(), Edit);
  Type({Alt, 'B'});
  EXPECT_TRUE(Radio[2]->Checked());
  EXPECT_EQ(Focus(), Radio[2]);
  Type({Alt, 'K'});
  EXPECT_TRUE(Check->Checked());
  EXPECT_EQ(Focus(), Check);
  // A plain letter where the focused control takes no characters.
  Type({'K'});
  EXPECT_FALSE(Check->Checked());
  Type({'R'});
  EXPECT_TRUE(Radio[0]->Checked());
  Type({'D'});
  EXPECT_EQ(Clicks, 1);
  // Space presses the focused button and toggles the focused check box.
  Go->SetFocus();
  Type({plat::test::key::Space});
  EXPECT_EQ(Clicks, 2);
  Check->SetFocus();
  Type({plat::test::key::Space});
  EXPECT_TRUE(Check->Checked());
  // In the edit a letter is typed, not an accelerator.
  Edit->SetFocus();
  Type({'D'});
  EXPECT_EQ(Clicks, 2);
  EXPECT_EQ(Edit->Caption(), u"d");
}

TEST_F(DialogKeys, TabLeavesTheEditOfAComboBox) {
  auto* combo = Add(new TComboBox(F.get()), F.get(), {220, 10, 300, 31});
  F->SetControlIndex(combo, 0);
  ShowInFront();
  // The focus is in the combo box's own edit window, which the framework does not hold.
  ASSERT_NE(plat::FocusWindow(), combo->Handle());
  ASSERT_EQ(plat::ParentWindowOf(plat::FocusWindow()), combo->Handle());
  Type({Tab});
  EXPECT_EQ(Focus(), Edit);
}

TEST_F(DialogKeys, OpeningFocusesTheActiveControl) {
  F->SetActiveControl(Check);
  ShowInFront();
  EXPECT_EQ(Focus(), Check);
  // A control that holds tab stops hands the focus on to them.
  F->Hide();
  F->SetActiveControl(Group);
  ShowInFront();
  EXPECT_EQ(Focus(), Radio[1]);
}

TEST_F(DialogKeys, ARadioGroupWithNothingChosenIsOneTabStopAtItsFirstButton) {
  Radio[1]->SetChecked(false);
  ShowInFront();
  ASSERT_EQ(Focus(), Edit);
  Type({Tab});
  EXPECT_EQ(Focus(), Radio[0]);
  Type({Tab});
  EXPECT_EQ(Focus(), Check);
  // A first button that cannot take the focus hands the stop to the next one.
  Radio[0]->SetEnabled(false);
  Edit->SetFocus();
  Type({Tab});
  EXPECT_EQ(Focus(), Radio[1]);
  EXPECT_FALSE(Radio[1]->Checked()); // reaching the group by Tab chooses nothing
  // An arrow chooses, and the choice is the group's stop from then on.
  Type({plat::test::key::Down});
  EXPECT_EQ(Focus(), Radio[2]);
  EXPECT_TRUE(Radio[2]->Checked());
  Edit->SetFocus();
  Type({Tab});
  EXPECT_EQ(Focus(), Radio[2]);
}

TEST_F(DialogKeys, TheDefaultFrameFollowsTheFocusAndEnterPressesTheFramedButton) {
  Go->Default = true;
  int others = 0;
  auto* other = Add(new TButton(F.get()), F.get(), {130, 180, 210, 205});
  other->SetCaption(u"Other");
  other->OnClick = [&](TObject*) { ++others; };
  ShowInFront();
  ASSERT_EQ(Focus(), Edit);
  // A pixel of the frame: black for the button Enter presses, the shadow colour otherwise.
  const uint32_t framed = 0, plain = plat::SwapRedBlue(ColorToRGB(clBtnShadow));
  auto frameOf = [](TButton* B) {
    TBitmap bmp;
    return Capture(*B, bmp) ? bmp.Pixel(0, 0) : 0xFFFFFFFFu;
  };
  EXPECT_TRUE(Go->ActsAsDefault());
  EXPECT_FALSE(other->ActsAsDefault());
  EXPECT_EQ(frameOf(Go), framed);
  EXPECT_EQ(frameOf(other), plain);
  // Tab to the other button: the frame goes with the focus, and Enter presses that button.
  for (int i = 0; i < 4; ++i) Type({Tab});
  ASSERT_EQ(Focus(), other);
  EXPECT_TRUE(other->ActsAsDefault());
  EXPECT_FALSE(Go->ActsAsDefault());
  EXPECT_EQ(frameOf(other), framed);
  EXPECT_EQ(frameOf(Go), plain);
  EXPECT_NE(other->DialogCode() & plat::DlgcDefPushButton, 0);
  EXPECT_EQ(Go->DialogCode() & plat::DlgcDefPushButton, 0);
  Type({plat::test::key::Return});
  EXPECT_EQ(others, 1);
  EXPECT_EQ(Clicks, 0);
  // Away from the push buttons the default button has the frame back.
  Type({Tab});
  ASSERT_EQ(Focus(), Edit);
  EXPECT_EQ(frameOf(Go), framed);
  EXPECT_EQ(frameOf(other), plain);
  Type({plat::test::key::Return});
  EXPECT_EQ(Clicks, 1);
  EXPECT_EQ(others, 1);
}

TEST_F(DialogKeys, TabGoesOnFromAComboBoxClickedInto) {
  auto* combo = Add(new TComboBox(F.get()), F.get(), {220, 10, 300, 31});
  F->SetControlIndex(combo, F->ControlIndex(Go)); // between the check box and the button
  ShowInFront();
  ASSERT_EQ(Focus(), Edit);
  plat::TWndHandle inner = nullptr;
  for (plat::TWndHandle w : plat::ChildWindowsInZOrder(combo->Handle()))
    if (plat::WindowClassName(w) == u"Edit") inner = w;
  ASSERT_NE(inner, nullptr);
  // A click puts the focus straight into the edit: the combo box itself never has it.
  plat::test::ClickWindow(inner, {3, 3});
  Settle();
  ASSERT_EQ(plat::FocusWindow(), inner);
  Type({Tab});
  EXPECT_EQ(Focus(), Go);
  plat::test::ClickWindow(inner, {3, 3});
  Settle();
  ASSERT_EQ(plat::FocusWindow(), inner);
  Type({Shift, Tab});
  EXPECT_EQ(Focus(), Check);
}

TEST_F(Forms, ATopLevelFormComingToShowGoesWherePositionSays) {
  TRect mon, work;
  bool primary = false;
  ASSERT_TRUE(plat::MonitorRects(plat::MonitorNearestPoint({0, 0}), mon, work, primary));
  ASSERT_TRUE(primary);
  TForm owner(nullptr);
  owner.SetBounds(100, 120, 500, 400);
  owner.Show();
  auto centreOf = [](const TRect& R) { return TPoint{R.Left + R.Width() / 2, R.Top + R.Height() / 2}; };
  struct Row {
    const char* Name;
    TPosition Position;
    bool Owned;
    TPoint WantCentre; // {-1, -1}: left where it was designed
  } rows[] = {
      {"the screen", TPosition::poScreenCenter, false, centreOf(work)},
      {"the main form, of which there is none: the screen", TPosition::poMainFormCenter, false,
       centreOf(work)},
      {"its owner form", TPosition::poOwnerFormCenter, true, centreOf(owner.BoundsRect())},
      {"an owner that is no form: the screen", TPosition::poOwnerFormCenter, false, centreOf(work)},
      {"as designed", TPosition::poDesigned, false, {-1, -1}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    TForm form(r.Owned ? &owner : nullptr);
    form.SetBounds(30, 40, 200, 100);
    form.Position = r.Position;
    form.Show();
    Pump();
    TRect shown;
    ASSERT_TRUE(plat::WindowRect(form.Handle(), shown));
    if (r.WantCentre.X < 0) {
      EXPECT_EQ(shown.Left, 30);
      EXPECT_EQ(shown.Top, 40);
      continue;
    }
    EXPECT_NEAR(centreOf(shown).X, r.WantCentre.X, 1);
    EXPECT_NEAR(centreOf(shown).Y, r.WantCentre.Y, 1);
    // Placed once: moved by the user and shown again, it stays where it was put.
    EXPECT_EQ(form.Position, TPosition::poDesigned);
    form.Hide();
    form.SetBounds(50, 60, 200, 100);
    form.Show();
    Pump();
    ASSERT_TRUE(plat::WindowRect(form.Handle(), shown));
    EXPECT_EQ(shown.Left, 50);
    EXPECT_EQ(shown.Top, 60);
  }
}

TEST_F(Forms, AChildAskingForItsWindowFirstGetsOneWindow) {
  // The child's window needs its parent's, whose making makes the children's windows too.
  TForm form(nullptr);
  auto* button = new TButton(&form);
  button->SetParent(&form);
  button->HandleNeeded();
  ASSERT_TRUE(form.HandleAllocated());
  EXPECT_EQ(plat::ChildWindowsInZOrder(form.Handle()),
            std::vector<plat::TWndHandle>{button->Handle()});
}

TEST_F(Forms, BorderIconsReachTheWindowAsFarAsTheBorderHasThem) {
  namespace ws = plat::ws;
  struct Row {
    const char* Name;
    TFormBorderStyle Border;
    uint8_t Icons;
    uint32_t Want; // of SysMenu, MinimizeBox, MaximizeBox
  } rows[] = {
      {"sizeable, all", TFormBorderStyle::bsSizeable, AllBorderIcons,
       ws::SysMenu | ws::MinimizeBox | ws::MaximizeBox},
      {"sizeable, menu only", TFormBorderStyle::bsSizeable, biSystemMenu, ws::SysMenu},
      {"single, minimise", TFormBorderStyle::bsSingle, biSystemMenu | biMinimize,
       ws::SysMenu | ws::MinimizeBox},
      {"dialog, all", TFormBorderStyle::bsDialog, AllBorderIcons, ws::SysMenu},
      {"dialog, none", TFormBorderStyle::bsDialog, 0, 0},
      {"tool window, all", TFormBorderStyle::bsToolWindow, AllBorderIcons, ws::SysMenu},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    TForm form(nullptr);
    form.BorderStyle = r.Border;
    form.BorderIcons = r.Icons;
    form.TabStop = true; // no maximise box of its own
    EXPECT_EQ(plat::WindowStyle(form.Handle()) & (ws::SysMenu | ws::MinimizeBox | ws::MaximizeBox),
              r.Want);
  }
}

} // namespace
