#include "gui/vcl/controls.h"

#include <gtest/gtest.h>

#include "gui/vcl/testfixture.h"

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
  mark->SetBounds(30, 20, 2, 3);
  form.Show();
  TBitmap bmp;
  ASSERT_TRUE(Capture(form, bmp));
  EXPECT_EQ(bmp.Pixel(30, 20), 0x00FF0000u);
  EXPECT_EQ(bmp.Pixel(31, 22), 0x00FF0000u);
  EXPECT_EQ(bmp.Pixel(32, 20), 0x00FFFFFFu) << "clipped to the control's width";
  EXPECT_EQ(bmp.Pixel(30, 23), 0x00FFFFFFu) << "clipped to the control's height";
  EXPECT_EQ(bmp.Pixel(0, 0), 0x00FFFFFFu) << "not at the parent's corner";
}

} // namespace
