/*
 * Checks how controls without a window of their own are painted and how enter and leave messages
 * reach controls as the mouse moves. The tests build real forms, send mouse messages straight to
 * the window handles and compare a shared log with the expected entries. That log, the recorded
 * leave requests and the current mouse control are global, so the fixture resets them around the
 * tests and the tables clear the log before each step. In the tables of mouse steps each step
 * starts from the control the previous one left, so their order matters.
 */
#include "gui/vcl/controls.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/vcl/comctrls.h"
#include "gui/vcl/testfixture.h"
#include "platform/wndpaint.h"

namespace {

// Fills its own top-left 4 by 4 pixels.
class TCornerMark : public TGraphicControl {
public:
  using TGraphicControl::TGraphicControl;

protected:
  void Paint(TCanvas& Canvas) override {
    Canvas.Brush().Color = clRed;
    Canvas.FillRect(TRect{0, 0, 4, 4});
  }
};

using GraphicControls = TWindowTest;

TEST_F(GraphicControls, PaintFromTheirCornerClippedToTheirBounds) {
  TForm form(nullptr);
  form.SetBounds(40, 40, 200, 150);
  form.SetColor(clWhite);
  auto* mark = new TCornerMark(&form);
  mark->SetParent(&form);
  // Smaller than the 4 by 4 fill, so the clipping shows: the control covers x 30 to 31 and y 20 to
  // 22, and pixels at x 32 or y 23 are the first ones outside.
  mark->SetBounds(30, 20, 2, 3);
  form.Show();
  TBitmap bmp;
  ASSERT_TRUE(Capture(form, bmp));
  // Captured pixels hold red in bits 16 to 23, so clRed reads back as 0x00FF0000.
  EXPECT_EQ(bmp.Pixel(30, 20), 0x00FF0000u);
  EXPECT_EQ(bmp.Pixel(31, 22), 0x00FF0000u);
  EXPECT_EQ(bmp.Pixel(32, 20), 0x00FFFFFFu) << "clipped to the control's width";
  EXPECT_EQ(bmp.Pixel(30, 23), 0x00FFFFFFu) << "clipped to the control's height";
  EXPECT_EQ(bmp.Pixel(0, 0), 0x00FFFFFFu) << "not at the parent's corner";
}

// Mouse enters and leaves in the order the controls got them, by control name.
std::vector<std::string> MouseLog;

template <class Base>
class TMouseSeen : public Base {
public:
  // A form passes a null Parent and stays top-level. Tag is set before SetParent runs, so a
  // message arriving during that call would already be logged with the right name.
  TMouseSeen(TComponent* Owner, TWinControl* Parent, const char* Name) : Base(Owner), Tag(Name) {
    if (Parent) this->SetParent(Parent);
  }
  // Logs before handing the message on, so the log keeps the order of arrival even if the base
  // class sends further messages while handling this one.
  void Dispatch(TMessage& M) override {
    if (M.Msg == CM_MOUSEENTER || M.Msg == CM_MOUSELEAVE)
      MouseLog.push_back((M.Msg == CM_MOUSEENTER ? "enter " : "leave ") + Tag);
    Base::Dispatch(M);
  }
  std::string Tag;
};

// The windows that asked for the leave message, instead of asking the system (whose answer
// hangs on where the real cursor is).
std::vector<TWndHandle> LeaveRequests;
bool RecordLeaveRequest(TWndHandle Wnd) {
  LeaveRequests.push_back(Wnd);
  return true;
}

class MouseTracking : public TWindowTest {
protected:
  // The hook is replaced before the test body runs, so no move in a test reaches the system's own
  // tracking.
  void SetUp() override {
    TWindowTest::SetUp();
    MouseLog.clear();
    LeaveRequests.clear();
    SetMouseControl(nullptr);
    plat::TrackMouseLeaveHook = RecordLeaveRequest;
  }
  void TearDown() override {
    plat::TrackMouseLeaveHook = Saved;
    SetMouseControl(nullptr);
  }
  // Packs the position as the system does: X in the low word, Y in the high one, so (20, 100)
  // becomes 0x00640014. Going through uint16_t keeps the sign bits of a negative X out of Y's
  // half. The message is sent, not queued, so its effects can be checked as soon as this returns.
  static intptr_t MoveTo(TWinControl& C, int16_t X, int16_t Y) {
    const auto pos = static_cast<intptr_t>(static_cast<uint16_t>(X) |
                                           (static_cast<uint32_t>(static_cast<uint16_t>(Y)) << 16));
    return plat::SendWindowMsg(C.Handle(), plat::wm::MouseMove, 0, pos);
  }
  static void LeaveWindow(TWinControl& C) {
    plat::SendWindowMsg(C.Handle(), plat::wm::MouseLeave, 0, 0);
  }
  // A child owned by its parent, at Left, Top with the size given.
  template <class T>
  static TMouseSeen<T>* Child(TWinControl& Parent, const char* Name, TRect Bounds) {
    // The parent is also the owner and frees the child, so tests delete one only when its early
    // end is what they check.
    auto* c = new TMouseSeen<T>(&Parent, &Parent, Name);
    c->SetBoundsRect(Bounds);
    return c;
  }
  // Read when the fixture object is constructed, which is before SetUp puts the recorder in, so it
  // holds the earlier hook.
  bool (*Saved)(TWndHandle) = plat::TrackMouseLeaveHook;
};

TEST_F(MouseTracking, TheGraphicChildUnderAPointIsTheTopmostVisibleOne) {
  TForm form(nullptr);
  form.SetBounds(40, 40, 300, 200);
  auto* lower = Child<TSpeedButton>(form, "lower", {10, 10, 60, 50});
  // lower covers x 10 to 59 and y 10 to 49, upper x 40 to 89 and y 30 to 69. Both (45, 35) and
  // (59, 49) lie in the shared part, so upper is expected there, while (60, 20) is right of lower
  // and still above upper.
  auto* upper = Child<TSpeedButton>(form, "upper", {40, 30, 90, 70}); // painted over lower's corner
  Child<TSpeedButton>(form, "hidden", {100, 10, 130, 40})->Hide();
  Child<TButton>(form, "windowed", {150, 10, 190, 40});
  struct Row {
    const char* Name;
    TPoint P;
    TControl* Expected;
  } rows[] = {
      {"top-left corner", {10, 10}, lower},
      {"last pixel inside", {59, 49}, upper},
      {"just right of the lower button", {60, 20}, nullptr},
      {"just below the lower button", {20, 50}, nullptr},
      {"overlap: the one painted last", {45, 35}, upper},
      {"hidden button", {110, 20}, nullptr},
      {"windowed child: its own window sees the mouse", {160, 20}, nullptr},
      {"left of the client area", {-5, 20}, nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    EXPECT_EQ(form.GraphicControlAt(r.P), r.Expected);
  }
}

TEST_F(MouseTracking, AChangeOfControlSendsLeaveThenEnter) {
  TForm form(nullptr);
  auto* a = Child<TSpeedButton>(form, "a", {0, 0, 10, 10});
  auto* b = Child<TSpeedButton>(form, "b", {10, 0, 20, 10});
  struct Step {
    const char* Name;
    TControl* Control;
    std::vector<std::string> Log;
  } steps[] = {
      {"first enter", a, {"enter a"}},
      {"same control again", a, {}},
      {"on to another", b, {"leave a", "enter b"}},
      {"away from all", nullptr, {"leave b"}},
      {"none again", nullptr, {}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.Name);
    MouseLog.clear();
    // Called directly, so neither the buttons' positions nor a window play a part in this test.
    SetMouseControl(s.Control);
    EXPECT_EQ(MouseLog, s.Log);
    EXPECT_EQ(MouseControl(), s.Control);
  }
}

TEST_F(MouseTracking, MovesOverAFormGiveOneEnterAndOneLeaveInOrder) {
  TMouseSeen<TForm> form(nullptr, nullptr, "form");
  form.SetBounds(40, 40, 300, 200);
  auto* speed = Child<TSpeedButton>(form, "speed", {10, 10, 50, 40});
  auto* bit = Child<TBitBtn>(form, "bit", {100, 10, 160, 35});
  // Makes the window without showing the form; sent messages need only a handle.
  form.HandleNeeded();
  // Points are relative to the window that gets the message: (20, 20) and (45, 35) fall inside
  // speed on the form, while (5, 5) is inside bit's own window. The form's late leave comes when
  // bit already has the mouse, and must not take it away from bit.
  struct Step {
    const char* Name;
    std::function<void()> Act;
    std::vector<std::string> Log;
    TControl* Has;
    bool SpeedMouseIn;
  } steps[] = {
      {"onto the speed button", [&] { MoveTo(form, 20, 20); }, {"enter speed"}, speed, true},
      {"within the speed button", [&] { MoveTo(form, 45, 35); }, {}, speed, true},
      {"off it onto the form", [&] { MoveTo(form, 20, 100); }, {"leave speed", "enter form"}, &form, false},
      {"onto the bit button's window", [&] { MoveTo(*bit, 5, 5); }, {"leave form", "enter bit"}, bit, false},
      {"the form's late leave", [&] { LeaveWindow(form); }, {}, bit, false},
      {"out of the bit button", [&] { LeaveWindow(*bit); }, {"leave bit"}, nullptr, false},
      {"back onto the speed button", [&] { MoveTo(form, 30, 30); }, {"enter speed"}, speed, true},
      {"out of the form", [&] { LeaveWindow(form); }, {"leave speed"}, nullptr, false},
      {"a second leave", [&] { LeaveWindow(form); }, {}, nullptr, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.Name);
    MouseLog.clear();
    s.Act();
    EXPECT_EQ(MouseLog, s.Log);
    EXPECT_EQ(MouseControl(), s.Has);
    EXPECT_EQ(speed->MouseInControl(), s.SpeedMouseIn);
  }
  Pump();
  EXPECT_EQ(MouseControl(), nullptr) << "nothing queued brings the mouse back";
}

TEST_F(MouseTracking, AMoveAsksForTheLeaveOfItsOwnWindow) {
  TForm form(nullptr);
  form.SetBounds(40, 40, 300, 200);
  auto* bit = Child<TBitBtn>(form, "bit", {100, 10, 160, 35});
  form.HandleNeeded();
  MoveTo(form, 20, 20);
  MoveTo(form, 30, 25); // still in the window: its request holds
  MoveTo(*bit, 5, 5);
  // Three moves but two entries: the second move over the form adds none.
  EXPECT_EQ(LeaveRequests, (std::vector<TWndHandle>{form.Handle(), bit->Handle()}));
}

TEST_F(MouseTracking, AFlatSpeedButtonRedrawsOnEnterAndLeave) {
  TForm form(nullptr);
  form.SetBounds(40, 40, 300, 200);
  auto* speed = Child<TSpeedButton>(form, "speed", {10, 10, 50, 40});
  form.Show();
  struct Row {
    const char* Name;
    bool Flat, Enabled, Invalidated;
  } rows[] = {
      {"flat", true, true, true},
      {"flat and disabled", true, false, false},
      {"raised: its face does not follow the mouse", false, true, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    speed->Flat = r.Flat;
    speed->SetEnabled(r.Enabled);
    for (const uint32_t msg : {CM_MOUSEENTER, CM_MOUSELEAVE}) {
      // Paints what setting Flat and Enabled left pending. Without an empty update area to start
      // from, that would be mistaken for the redraw the message asks for.
      plat::UpdateWindowNow(form.Handle());
      TRect update;
      ASSERT_FALSE(plat::UpdateRectOf(form.Handle(), update));
      speed->Perform(msg);
      EXPECT_EQ(plat::UpdateRectOf(form.Handle(), update), r.Invalidated);
      // Holds in all rows: the control keeps track of the mouse even where it does not redraw.
      EXPECT_EQ(speed->MouseInControl(), msg == CM_MOUSEENTER);
    }
  }
}

TEST_F(MouseTracking, AControlGoingAwayWithTheMouseIsForgotten) {
  struct Row {
    const char* Name;
    bool Windowed;
  } rows[] = {{"graphic control", false}, {"windowed control", true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    auto form = std::make_unique<TMouseSeen<TForm>>(nullptr, nullptr, "form");
    form->SetBounds(40, 40, 300, 200);
    const TRect bounds{10, 10, 50, 40};
    TControl* c = r.Windowed ? static_cast<TControl*>(Child<TBitBtn>(*form, "gone", bounds))
                             : Child<TSpeedButton>(*form, "gone", bounds);
    form->HandleNeeded();
    // A windowed control gets the move through its own window, a graphic one through the form's,
    // where (20, 20) lies inside its bounds.
    if (auto* w = dynamic_cast<TWinControl*>(c))
      MoveTo(*w, 5, 5);
    else
      MoveTo(*form, 20, 20);
    ASSERT_EQ(MouseControl(), c);
    // Deleted ahead of its owner while it still has the mouse.
    delete c;
    EXPECT_EQ(MouseControl(), nullptr);
    MouseLog.clear();
    // Outside the old bounds. If the deleted control were still remembered, this change would send
    // it a leave.
    MoveTo(*form, 200, 150);
    LeaveWindow(*form);
    EXPECT_EQ(MouseLog, (std::vector<std::string>{"enter form", "leave form"}))
        << "nothing reaches the freed control";
    // Gives the mouse to the form again, so that the form is destroyed while holding it.
    MoveTo(*form, 200, 150);
    form.reset();
    EXPECT_EQ(MouseControl(), nullptr) << "the form itself";
  }
}

} // namespace
