#include "gui/vcl/stdctrls.h"

#include <gtest/gtest.h>

#include "gui/vcl/testfixture.h"
#include "gui/vcl/textctrls.h"
#include "gui/vcl/vclprops.h"
#include "platform/testsupport/scopedset.h"

namespace {

class TPlainGroupBox : public TGroupBox {
public:
  using TGroupBox::TGroupBox;
  bool Frame = true;
  bool WithFrameAround() override { return Frame; }
  void PaintOnto(TCanvas& C) { PaintWindow(C); }
};

using GroupBox = TWindowTest;

TEST_F(GroupBox, WithoutFrameItDrawsNothingAndItsChildSitsAtTheCorner) {
  TForm form(nullptr);
  form.SetBounds(40, 40, 300, 200);
  auto* box = new TPlainGroupBox(&form);
  box->SetParent(&form);
  box->SetBounds(10, 10, 150, 100);
  box->SetCaption(u"Group");
  auto* child = new TButton(&form);
  child->SetParent(box);
  child->SetAlign(TAlign::alClient);
  box->HandleNeeded();
  for (bool frame : {true, false}) {
    SCOPED_TRACE(frame ? "frame" : "no frame");
    box->Frame = frame;
    box->Realign();
    TBitmap bmp;
    ASSERT_TRUE(bmp.SetSize(150, 100));
    bmp.Canvas().Brush().Color = 0x00010203;
    bmp.Canvas().FillRect(TRect{0, 0, 150, 100});
    box->PaintOnto(bmp.Canvas());
    int changed = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 150; ++x) changed += bmp.Pixel(x, y) != 0x00030201u;
    if (frame) {
      EXPECT_GT(changed, 0);
      EXPECT_GT(child->Top(), 2);
      EXPECT_EQ(child->Left(), 2);
    } else {
      EXPECT_EQ(changed, 0);
      EXPECT_EQ(child->BoundsRect(), (TRect{0, 0, 150, 100}));
    }
  }
}

TEST_F(GroupBox, AFramedBoxShowsItsFrameOnTheScreen) {
  TForm form(nullptr);
  form.SetBounds(60, 60, 300, 200);
  form.SetColor(0x00FFFFFF);
  auto* box = new TGroupBox(&form);
  box->SetParent(&form);
  box->SetBounds(10, 10, 150, 100);
  box->SetColor(0x0000FF00);
  form.Show();
  TBitmap bmp;
  ASSERT_TRUE(Capture(*box, bmp));
  EXPECT_EQ(bmp.Pixel(75, 60), 0x0000FF00u);
}

TEST(BitBtn, KindGivesModalResultCaptionAndKeys) {
  TCustomBitBtn b(nullptr);
  b.SetKind(TBitBtnKind::bkOK);
  EXPECT_EQ(b.ModalResult, mrOk);
  EXPECT_TRUE(b.Default);
  b.SetKind(TBitBtnKind::bkCancel);
  EXPECT_EQ(b.ModalResult, mrCancel);
  EXPECT_TRUE(b.Cancel);
  b.SetKind(TBitBtnKind::bkHelp);
  EXPECT_EQ(b.ModalResult, mrNone);
  EXPECT_EQ(b.Caption(), u"&Help");
}

// ---- Captions, colours and glyphs as they show ----

using ControlFaces = TWindowTest;

// The pixels of a control's client area as the screen shows them.
std::vector<uint32_t> PixelsOf(TWinControl& C, TBitmap& Bmp) {
  std::vector<uint32_t> px;
  if (!TWindowTest::Capture(C, Bmp)) return px;
  for (int32_t y = 0; y < Bmp.Height(); ++y)
    for (int32_t x = 0; x < Bmp.Width(); ++x) px.push_back(Bmp.Pixel(x, y));
  return px;
}

TEST_F(ControlFaces, AnAcceleratorIsAnUnderlineBelowItsLetterNotAnAmpersand) {
  TForm form(nullptr);
  form.SetBounds(50, 50, 300, 120);
  // The same button with and without the prefix: the only pixels that differ must be an
  // underline below the "Y", so no "&" is drawn and the text does not move.
  auto* marked = new TButton(&form);
  auto* plain = new TButton(&form);
  for (TButton* b : {marked, plain}) {
    b->SetParent(&form);
    b->Font().Name = u"Tahoma";
    b->Font().SetHeight(-13);
  }
  marked->SetBounds(10, 10, 100, 30);
  plain->SetBounds(120, 10, 100, 30);
  marked->SetCaption(u"&Yes");
  plain->SetCaption(u"Yes");
  form.Show();
  TBitmap a, b;
  const std::vector<uint32_t> pa = PixelsOf(*marked, a), pb = PixelsOf(*plain, b);
  ASSERT_EQ(pa.size(), pb.size());
  ASSERT_FALSE(pa.empty());
  // Where the "Y" stands: the caption is centred as a whole.
  TCanvas& c = a.Canvas();
  c.Font().Assign(marked->Font());
  const TPoint whole = c.CaptionExtent(u"Yes");
  const int32_t yWidth = c.TextWidth(u"Y");
  const int32_t left = (100 - whole.X) / 2, top = (30 - whole.Y) / 2;
  // Within the caption's cell (the focused button's focus frame lies around it).
  int32_t differing = 0, minY = 1000, maxY = -1;
  for (int32_t y = top - 1; y <= top + whole.Y + 1; ++y)
    for (int32_t x = left - 2; x <= left + whole.X + 2; ++x) {
      if (a.Pixel(x, y) == b.Pixel(x, y)) continue;
      ++differing;
      EXPECT_GE(x, left - 1) << "at " << x << "," << y;
      EXPECT_LE(x, left + yWidth) << "at " << x << "," << y;
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
  EXPECT_GE(differing, yWidth / 2) << "no underline";
  // One line, in the lower part of the text's cell.
  EXPECT_LE(maxY - minY, 1);
  EXPECT_GT(minY, top + whole.Y / 2);
  EXPECT_EQ(marked->Caption(), u"&Yes");
}

TEST_F(ControlFaces, ADoubleAmpersandShowsOneAmpersand) {
  TBitmap bmp;
  ASSERT_TRUE(bmp.SetSize(10, 10));
  bmp.Canvas().Font().Name = u"Tahoma";
  EXPECT_EQ(bmp.Canvas().CaptionExtent(u"A&&B").X, bmp.Canvas().TextWidth(u"A&B"));
  EXPECT_EQ(bmp.Canvas().CaptionExtent(u"&AB").X, bmp.Canvas().TextWidth(u"AB"));
}

// Controls in a dialog paint the dialog's colour as the styling gives it, not the system's
// button face: the system's controls ask their parent for the colour (WM_CTLCOLOR*), which
// the framework hands to the control itself.
uint32_t StyledFace(int32_t Index) {
  return Index == 15 ? 0x00336699u : plat::SystemColor(Index);
}

TEST_F(ControlFaces, StaticTextsAndCheckBoxesPaintTheStyledDialogColour) {
  plat::test::TScopedSet styled(SysColorToRGBHook, StyledFace);
  TForm form(nullptr);
  form.SetBounds(50, 50, 320, 160);
  auto* text = new TStaticText(&form);
  text->SetParent(&form);
  text->SetAutoSize(false);
  text->SetBounds(10, 10, 200, 20);
  text->SetCaption(u"Time left: 00:10");
  auto* check = new TCheckBox(&form);
  check->SetParent(&form);
  check->SetBounds(10, 40, 200, 20);
  check->SetCaption(u"Don't ask me again");
  form.Show();
  const uint32_t want = 0x00996633; // as the pixels read it (0x00RRGGBB)
  TBitmap f, t, k;
  ASSERT_TRUE(Capture(form, f));
  EXPECT_EQ(f.Pixel(f.Width() - 5, f.Height() - 5), want) << "the form's own face";
  ASSERT_TRUE(Capture(*text, t));
  EXPECT_EQ(t.Pixel(t.Width() - 2, t.Height() / 2), want) << "beside the text";
  ASSERT_TRUE(Capture(*check, k));
  EXPECT_EQ(k.Pixel(k.Width() - 2, k.Height() / 2), want) << "beside the caption";
}

TEST_F(ControlFaces, AGlyphsTransparentColourShowsTheButtonFace) {
  TForm form(nullptr);
  form.SetBounds(50, 50, 200, 100);
  auto* b = new TBitBtn(&form);
  b->SetParent(&form);
  b->SetBounds(10, 10, 120, 40);
  b->SetCaption(u"Y&es All");
  // A glyph on magenta, its lower-left pixel, with a black square in the middle.
  TBitmap& g = b->Glyph();
  ASSERT_TRUE(g.SetSize(16, 16));
  g.Canvas().Brush().Color = 0x00FF00FF;
  g.Canvas().FillRect(TRect{0, 0, 16, 16});
  g.Canvas().Brush().Color = clBlack;
  g.Canvas().FillRect(TRect{6, 6, 10, 10});
  b->Margin = 4;
  form.Show();
  TBitmap bmp;
  ASSERT_TRUE(Capture(*b, bmp));
  const int32_t gy = (40 - 16) / 2;
  int32_t magenta = 0, black = 0;
  for (int32_t y = gy; y < gy + 16; ++y)
    for (int32_t x = 4; x < 20; ++x) {
      magenta += bmp.Pixel(x, y) == 0x00FF00FFu;
      black += bmp.Pixel(x, y) == 0u;
    }
  EXPECT_EQ(magenta, 0);
  EXPECT_EQ(black, 16);
  const uint32_t face = ColorToRGB(clBtnFace);
  const uint32_t facePixel = plat::SwapRedBlue(face);
  EXPECT_EQ(bmp.Pixel(5, gy + 1), facePixel);
}

} // namespace
