#include "gui/vcl/stdctrls.h"

#include <gtest/gtest.h>

#include "gui/vcl/testfixture.h"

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

} // namespace
