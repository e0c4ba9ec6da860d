/*
 * Checks the group box through what can be seen from outside: pixels painted on a bitmap, commands
 * received by the form, and where the focus lands. PaintBox fills the bitmap with a known colour
 * first, so an untouched pixel can be told from a painted one. Other tests build boxes from
 * template items and cover a replaced or freed focus control and the errors for unsuitable
 * parents.
 */
#ifdef _WIN32
#include "gui/winobj/owlgroupbox.h"

#include <gtest/gtest.h>

#include "gui/winobj/owlradio.h"
#include "gui/winobj/owltestutil.h"
#include "platform/gdi.h"

namespace {
namespace ws = plat::ws;

// A bitmap pixel (0x00RRGGBB) of a system colour (a colour reference, red low).
uint32_t PixelOf(int32_t SysIndex) { return plat::SwapRedBlue(plat::SystemColor(SysIndex)); }
constexpr int32_t ColorWindowFrame = 6, ColorBtnShadow = 16, ColorBtnHighlight = 20;
// The fill colour of PaintBox as a bitmap pixel. The brush takes 0x00030201 with red in the low
// byte; the pixel has red on top, so the outer bytes change places.
constexpr uint32_t Background = 0x00010203;

class GroupBox : public TOwlTest {
protected:
  // The box painted on a bitmap of its size over a known background.
  void PaintBox(TOWLGroupBox& B, TBitmap& Bmp) {
    // A failed assertion leaves only this helper, and the calling test carries on.
    ASSERT_TRUE(Bmp.SetSize(B.Width(), B.Height()));
    Bmp.Canvas().Brush().Color = 0x00030201;
    Bmp.Canvas().FillRect(TRect{0, 0, B.Width(), B.Height()});
    B.Paint(Bmp.Canvas());
  }
};

TEST_F(GroupBox, BorShadeTemplateItemsGiveTheNormalOrTheLoweredLook) {
  auto* normal = FromTemplate(new TOWLGroupBox(Form.get()), 10);
  // Exact equality shows that the class's own style bits were removed and did not reach the window
  // style.
  EXPECT_EQ(normal->WindowStyle(), ws::Child | ws::Visible);
  EXPECT_FALSE(normal->Lowered());
  EXPECT_EQ(normal->Caption(), u"Shade");
  EXPECT_TRUE(normal->NotifyParent());
  auto* lowered = FromTemplate(new TOWLGroupBox(Form.get()), 11);
  EXPECT_TRUE(lowered->Lowered());
  EXPECT_EQ(lowered->WindowStyle(), ws::Child | ws::Visible);
}

TEST_F(GroupBox, SelectionChangedSendsTheBoxIdAndTheMemberIdToTheParent) {
  // An ID of 65535 fills the low word completely, so a member ID placed wrongly would show. 201 is
  // 0xC9 in the high word.
  auto* box = TOWLGroupBox::CreateByData(Form.get(), 65535, u"G", 0, 0, 100, 50);
  box->SelectionChanged(201);
  ASSERT_EQ(Form->Commands.size(), 1u);
  EXPECT_EQ(Form->Commands[0].WParam, 0x00C9FFFFu);
  box->SetNotifyParent(false);
  box->SelectionChanged(201);
  EXPECT_EQ(Form->Commands.size(), 1u);
}

TEST_F(GroupBox, FramePixels) {
  // With no caption the frame starts at row 0 and encloses the whole box.
  auto* box = TOWLGroupBox::CreateByData(Form.get(), 5, u"", 0, 0, 100, 60);
  box->HandleNeeded();
  const uint32_t shadow = PixelOf(ColorBtnShadow), light = PixelOf(ColorBtnHighlight),
                 frame = PixelOf(ColorWindowFrame);
  TBitmap bmp;
  // Ctl3D: the highlight line one pixel right of and below the shadow line.
  PaintBox(*box, bmp);
  // In a 100 by 60 box the shadow runs from 0,0 to 98,58 and the highlight from 1,1 to 99,59, so
  // these four corners pin down both frames.
  EXPECT_EQ(bmp.Pixel(0, 0), shadow);
  EXPECT_EQ(bmp.Pixel(98, 58), shadow);
  EXPECT_EQ(bmp.Pixel(1, 1), light);
  EXPECT_EQ(bmp.Pixel(99, 59), light);
  EXPECT_EQ(bmp.Pixel(50, 30), Background);
  // Without Ctl3D one line in the window-frame colour round the whole box.
  box->Ctl3D = false;
  PaintBox(*box, bmp);
  EXPECT_EQ(bmp.Pixel(0, 0), frame);
  EXPECT_EQ(bmp.Pixel(99, 59), frame);
  EXPECT_EQ(bmp.Pixel(1, 1), Background);
  // A caption moves the top edge down to the middle of its text and covers the line on
  // the box's colour.
  box->SetCaption(u"Options");
  // Pure green reads the same in both byte orders, so the pixel can be compared below without
  // swapping.
  box->SetColor(0x0000FF00);
  PaintBox(*box, bmp);
  // The text height depends on the font, so the top line is searched for down column 90, away from
  // the caption's start. The limit of 30 ends the loop if no line was drawn.
  int32_t top = 0;
  while (top < 30 && bmp.Pixel(90, top) != frame) ++top;
  EXPECT_GT(top, 0);
  EXPECT_LT(top, 30);
  EXPECT_EQ(bmp.Pixel(0, top), frame);
  // The caption starts at column 8 with a blank, so column 9 shows the box's colour and no part of
  // a letter.
  EXPECT_EQ(bmp.Pixel(9, top), 0x0000FF00u);
  // NotDrawFrame: no frame in the normal look.
  box->NotDrawFrame = true;
  PaintBox(*box, bmp);
  // Row top still holds the place where the line was found before, so the background there proves
  // that the line is gone.
  EXPECT_EQ(bmp.Pixel(90, top), Background);
  EXPECT_EQ(bmp.Pixel(0, 59), Background);
}

TEST_F(GroupBox, TheLoweredLookKeepsItsSunkenFrame) {
  auto* box = FromTemplate(new TOWLGroupBox(Form.get()), 11);
  // Without a caption the sunken frame is not moved down and begins at row 0.
  box->SetCaption(u"");
  box->SetBounds(0, 0, 100, 60);
  box->NotDrawFrame = true; // asked only by the normal look
  box->HandleNeeded();
  TBitmap bmp;
  PaintBox(*box, bmp);
  EXPECT_EQ(bmp.Pixel(0, 0), PixelOf(ColorBtnShadow));
  EXPECT_EQ(bmp.Pixel(50, 0), PixelOf(ColorBtnShadow));
  EXPECT_EQ(bmp.Pixel(99, 59), PixelOf(ColorBtnHighlight));
  EXPECT_EQ(bmp.Pixel(50, 59), PixelOf(ColorBtnHighlight));
  EXPECT_EQ(bmp.Pixel(50, 30), Background);
}

TEST_F(GroupBox, ATinyBoxGetsOnlyItsFrame) {
  // A height of 3 is the largest that takes the short path. The lines then lie at rows 0 and 2,
  // and the caption is neither drawn nor allowed to shift the top line.
  auto* box = TOWLGroupBox::CreateByData(Form.get(), 5, u"Caption", 0, 0, 40, 3);
  box->Ctl3D = false;
  box->HandleNeeded();
  TBitmap bmp;
  PaintBox(*box, bmp);
  EXPECT_EQ(bmp.Pixel(20, 0), PixelOf(ColorWindowFrame));
  EXPECT_EQ(bmp.Pixel(20, 2), PixelOf(ColorWindowFrame));
}

TEST_F(GroupBox, FocusControlLetsGoWhenFreedAndFollowsAReplacement) {
  auto* box = TOWLGroupBox::CreateByData(Form.get(), 5, u"&Group", 0, 0, 100, 50);
  auto* target = TOWLRadioButton::CreateByData(Form.get(), 6, u"A", 0, 0, 50, 20, box);
  box->SetFocusControl(target);
  // Creating a radio button for ID 6, which is already taken, replaces the existing one, and the
  // box is told of the change.
  auto* replacement = TOWLRadioButton::CreateResource(Form.get(), 6);
  EXPECT_EQ(box->FocusControl(), replacement); // the old one is freed by now
  delete replacement;
  EXPECT_EQ(box->FocusControl(), nullptr);
}

TEST_F(GroupBox, AcceleratorFocusesTheCheckedRadioButtonOfTheGroup) {
  auto* box = TOWLGroupBox::CreateByData(Form.get(), 5, u"&Group", 0, 0, 200, 100);
  auto* a = TOWLRadioButton::CreateByData(Form.get(), 6, u"A", 10, 20, 50, 20, box);
  auto* b = TOWLRadioButton::CreateByData(Form.get(), 7, u"B", 10, 40, 50, 20, box);
  box->SetFocusControl(a);
  // The form is shown first because a control can take the focus only in a visible window.
  Form->Show();
  b->SetChecked(true);
  // The focus control is a, but b is the checked member of the same group and gets the focus. The
  // result of 1 marks the key as handled.
  EXPECT_EQ(box->Perform(CM_DIALOGCHAR, u'g', 0), 1);
  EXPECT_TRUE(b->Focused());
  // With no member checked, the focus control itself is the target. The capital G shows that the
  // accelerator ignores case.
  b->SetChecked(false);
  EXPECT_EQ(box->Perform(CM_DIALOGCHAR, u'G', 0), 1);
  EXPECT_TRUE(a->Focused());
  // A disabled box leaves the key unanswered, and the focus stays on b.
  box->SetEnabled(false);
  b->SetFocus();
  EXPECT_EQ(box->Perform(CM_DIALOGCHAR, u'g', 0), 0);
  EXPECT_TRUE(b->Focused());
}

TEST_F(GroupBox, ParentsThatAreNoWindowObjectsAreRefused) {
  TForm plain(nullptr);
  // The message names the class and the ID, then the parent's class chain, or nil for a null
  // parent.
  struct TRow {
    TWinControl* Parent;
    const char* Message;
  } rows[] = {{nullptr, "AParent for TOWLGroupBox [ID: 3] is not an OWL-like window [nil]"},
              {&plain, "AParent for TOWLGroupBox [ID: 3] is not an OWL-like window "
                       "[TForm => TCustomForm => TWinControl => TControl]"}};
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Message);
    try {
      TOWLGroupBox::CreateByData(r.Parent, 3, u"x", 0, 0, 10, 10);
      // Reached only when creation did not throw, which would otherwise pass unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const EOWLError& e) {
      EXPECT_STREQ(e.what(), r.Message);
    }
  }
}

} // namespace
#endif
