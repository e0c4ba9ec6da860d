// The stylers and image strips on the system's image lists, windows and pixels.
#include <gtest/gtest.h>

#include <vector>

#include "gui/graphics/dcport.h"
#include "gui/styling/grofficestyler.h"
#include "gui/styling/grstyler.h"
#include "gui/styling/styler_testutil.h"
#include "gui/styling/zyximglist.h"
#include "gui/vcl/testfixture.h"
#include "gui/winobj/scaledbmp.h"

namespace {

// Both values read the same with red and blue swapped, so they can be compared with pixels in
// either byte order.
constexpr uint32_t Silver = 0xC0C0C0, Black = 0x000000;

// The glyph's rows as the pixel maps draw them: "#" black, "." silver.
const char* const UpRows[] = {"....#....", "...###...", "..#####..", ".#######.", "........."};

// Runs each test with the built-in style as the source of parameters, a replaced menu-animation
// setting that starts switched on, and the shared styler freed before and after, so that no test
// inherits the styler of another.
struct StylerWindows : TWindowTest {
  styler_test::TFileMenuAnimation Animation;
  plat::TMenuAnimationOverride UseAnimation{Animation};
  void SetUp() override {
    TWindowTest::SetUp();
    InitColors();
    SetIconFactors(32, 32);
    OfficeStyleParamsSource = styler_test::BuiltinStyle;
    Animation.Set(true);
    TConcreteStyler::FreeStyler();
  }
  void TearDown() override {
    TConcreteStyler::FreeStyler();
    DoneZyxImgList();
    OfficeStyleParamsSource = nullptr;
    InitScaledBmp();
    DoneColors();
  }
  // Pixel gives 0x00RRGGBB; the swap makes it 0x00BBGGRR, the order of the system colours the
  // tests compare it with.
  static uint32_t Rgb(const TBitmap& B, int32_t X, int32_t Y) {
    return plat::SwapRedBlue(B.Pixel(X, Y));
  }
};

TEST_F(StylerWindows, SpinGlyphsAreTheDocumentedPixelMaps) {
  TZYXImageListItem* up = UpSpinGlyph();
  TZYXImageListItem* down = DownSpinGlyph();
  ASSERT_NE(up, nullptr);
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(up->ImageWidth(), 9);
  EXPECT_EQ(up->ImageHeight(), 5);
  EXPECT_EQ(up->MaskColor(), Silver); // the top-left pixel
  EXPECT_EQ(up->FList, down->FList);  // same size and ground: one strip
  // Room for one glyph of 9 by 5 pixels, stored row by row.
  std::vector<uint32_t> u(45), d(45);
  ASSERT_TRUE(plat::ImageLists().GetImage(up->ListHandle(), up->fIndex, Silver, u.data()));
  ASSERT_TRUE(plat::ImageLists().GetImage(down->ListHandle(), down->fIndex, Silver, d.data()));
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 9; ++x) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      uint32_t want = UpRows[y][x] == '#' ? Black : Silver;
      EXPECT_EQ(u[y * 9 + x], want);
      // The tip of the up glyph at (4, 0) must appear at (4, 4) in the down glyph, which is index
      // 40.
      EXPECT_EQ(d[(4 - y) * 9 + x], want); // upside down
    }
}

TEST_F(StylerWindows, SpinButtonDrawsItsArrowGreyWhenDisabled) {
  struct TRow {
    bool Enabled;
    uint32_t Arrow;
  };
  for (TRow row : {TRow{true, Black}, TRow{false, 0x808080}}) {
    SCOPED_TRACE(row.Enabled);
    TBitmap bmp;
    ASSERT_TRUE(bmp.SetSize(15, 11));
    TDCPort port;
    port.BeginDraw(bmp.Canvas().Handle());
    DrawStdSpinButton(&port, TRect{0, 0, 15, 11}, true, row.Enabled, false);
    port.EndDraw();
    // The glyph is centred in the rectangle grown by one: at (3, 3); its tip at (7, 3).
    EXPECT_EQ(Rgb(bmp, 7, 3), row.Arrow);
    // Row 3 of the map has its first black pixel in column 1, so it lands at x 3 + 1 = 4 and y 3 +
    // 3 = 6; column 0 of that row, at (3, 6), is masked and lets the face show.
    EXPECT_EQ(Rgb(bmp, 4, 6), row.Arrow);  // the row of 7
    EXPECT_EQ(Rgb(bmp, 6, 3), plat::SystemColor(15)); // beside the tip: the face
    EXPECT_EQ(Rgb(bmp, 3, 6), plat::SystemColor(15));
    // The raised frame: light top-left, shadow bottom-right.
    EXPECT_EQ(Rgb(bmp, 5, 0), StyledLightColor());
    EXPECT_EQ(Rgb(bmp, 14, 5), StyledShadowColor());
  }
}

TEST_F(StylerWindows, DisabledSubmenuArrowPaintsSixteenGreyTextPixels) {
  TBitmap bmp;
  ASSERT_TRUE(bmp.SetSize(30, 20));
  // The white ground lets the count below tell the arrow's pixels from untouched ones.
  bmp.Canvas().Brush().Color = clWhite;
  bmp.Canvas().FillRect(TRect{0, 0, 30, 20});
  TGROffice2007Styler s;
  s.DrawMenuTriangle(bmp.Canvas().Handle(), TRect{0, 0, 30, 20}, false);
  int grey = 0, other = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) {
      uint32_t p = Rgb(bmp, x, y);
      if (p == plat::SystemColor(17)) ++grey;
      else if (p != 0xFFFFFF) ++other;
    }
  EXPECT_EQ(grey, 16);
  EXPECT_EQ(other, 0);
  s.DrawMenuTriangle(bmp.Canvas().Handle(), TRect{0, 0, 30, 20}, true);
  // The second arrow is drawn over the grey one, and the colour expected is the complement of that
  // grey, not of the white ground: a grey of 0x6D6D6D would give 0x929292. The mask drops the top
  // byte, which the complement sets.
  uint32_t inverted = ~plat::SystemColor(17) & 0xFFFFFF;
  EXPECT_EQ(Rgb(bmp, 22, 6), inverted);
  EXPECT_EQ(Rgb(bmp, 25, 9), inverted);
}

// A form that counts the system-colour changes and paints it receives.
class TCountingForm : public TForm {
public:
  using TForm::TForm;
  int ColorChanges = 0, Paints = 0;
  // Counts and then passes every message on; a paint message that nobody handled would leave the
  // window invalid, and the system would send it again and again.
  void WndProc(TMessage& M) override {
    if (M.Msg == plat::wm::SysColorChange) ++ColorChanges;
    if (M.Msg == plat::wm::Paint) ++Paints;
    TForm::WndProc(M);
  }
};

TEST_F(StylerWindows, StylingChangesReachEveryTopLevelFormAndRedrawOnlyOnChange) {
  TCountingForm a(nullptr), b(nullptr);
  a.Show();
  b.Show();
  // Lets the forms finish the painting caused by showing them before anything is counted.
  Pump();
  styler_test::TStylerFixture::StoreStylerBytes({0x00});
  // Besides checking the type, this makes sure a styler exists before the first ParamsChanged,
  // which must then find nothing changed.
  ASSERT_NE(dynamic_cast<TUsualStyler*>(TConcreteStyler::Instance()), nullptr);

  a.Paints = b.Paints = 0;
  EXPECT_FALSE(TConcreteStyler::ParamsChanged(false));
  // The forms are told of the colour change even when the style stayed the same; only the
  // repainting is left out.
  EXPECT_EQ(a.ColorChanges, 1);
  EXPECT_EQ(b.ColorChanges, 1);
  EXPECT_EQ(a.Paints + b.Paints, 0);

  styler_test::TStylerFixture::StoreStylerBytes({0x01, 0x01});
  EXPECT_TRUE(TConcreteStyler::ParamsChanged(false));
  EXPECT_EQ(a.ColorChanges, 2);
  EXPECT_EQ(b.ColorChanges, 2);
  // A lower bound, since the number of paint messages for one redraw is up to the system.
  EXPECT_GE(a.Paints, 1);
  EXPECT_GE(b.Paints, 1);
  // Must be checked before Instance(), which makes a new styler.
  EXPECT_EQ(TConcreteStyler::Current(), nullptr);
  EXPECT_NE(dynamic_cast<TGROffice2007Styler*>(TConcreteStyler::Instance()), nullptr);
}

TEST_F(StylerWindows, ButtonFaceFollowsTheStyleWhileThemesAreOn) {
  styler_test::TStylerFixture::StoreStylerBytes({0x01, 0x01});
  InitGrStyler();
  {
    // The enclosing block ends this theme setting before the one with themes off is made.
    styler_test::TThemes themes(true);
    EXPECT_EQ(ColorToRGB(clBtnFace), TConcreteStyler::GetBkColor());
  }
  styler_test::TThemes themes(false);
  EXPECT_EQ(ColorToRGB(clBtnFace), plat::SystemColor(15));
  DoneGrStyler();
  // The animation switched on in SetUp must be on after the styler unit has been started and shut
  // down.
  EXPECT_TRUE(Animation.IsOn());
}

} // namespace

#include "platform/testsupport/gdirecorder.h"
#include "platform/testsupport/menubar.h"

namespace {

TEST_F(StylerWindows, TheLastUnselectedMenuBarItemIsPaintedToTheBarsEnd) {
  plat::test::TMenuBarWindow win({u"&File", u"&Edit"});
  if (!win.Handle()) TBX_NO_WINDOW_SYSTEM();
  // Each gradient gets a single part from black to white, so the first recorded fill shows both
  // ends of the painted area.
  OfficeStyleParamsSource = [] {
    auto p = styler_test::BuiltinStyle();
    for (TGradientKind k : {gkMenu, gkActiveMenuItem}) {
      p->Gradient[k].Count = 1;
      p->Gradient[k].Params[0] = {gdHorizontal, gradLinear, {0x000000, 0xFFFFFF}};
    }
    return p;
  };
  TGROffice2007Styler s;
  TRect first = win.ItemRectInWindow(0), last = win.ItemRectInWindow(1);
  ASSERT_LT(first.Right, last.Right);
  TRect w;
  ASSERT_TRUE(plat::WindowRect(win.Handle(), w));
  int32_t cx = 0, cy = 0;
  ASSERT_TRUE(plat::WindowBorders(win.Handle(), cx, cy));
  struct TRow {
    const char* Name;
    TRect Item;
    TMenuHL Highlight;
    int32_t PaintedRight;
  };
  // The right edge is relative to the window: one reaching from 100 to 500 with a border of 4
  // gives 396. Only the last item without highlight is stretched that far; the other two rows stop
  // at the item's own edge.
  const TRow rows[] = {{"last", last, mhl_None, w.Right - w.Left - cx},
                       {"first", first, mhl_None, first.Right},
                       {"last, open", last, mhl_TopLevelSelected, last.Right}};
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    plat::TGdiRecorder gdi;
    plat::TGdiOverride use(gdi);
    // The device context is a made-up number, so this call depends on the recorder taking the GDI
    // calls.
    s.DrawMenuItem(win.Handle(), nullptr, reinterpret_cast<plat::TGdiDC>(0x100), row.Item, true,
                   true, row.Highlight);
    auto fills = gdi.Of("GradientFill");
    ASSERT_FALSE(fills.empty());
    // The fill runs between its two vertices (after the mode and the clip box).
    EXPECT_EQ(fills[0].Args[5], row.Item.Left);
    EXPECT_EQ(fills[0].Args[11], row.PaintedRight);
  }
}

} // namespace

namespace {

TEST_F(StylerWindows, APopupMenuWindowIsSubclassedUntilItHides) {
  plat::test::TMenuBarWindow win({u"&File"});
  if (!win.Handle()) TBX_NO_WINDOW_SYSTEM();
  plat::TWndHandle w = win.Handle();
  // Read before the border is drawn, because drawing it replaces the procedure.
  plat::TWndProcPtr original = plat::WindowProcOf(w);
  TRect before;
  ASSERT_TRUE(plat::WindowRect(w, before));
  TGROffice2007Styler s;
  EXPECT_TRUE(s.DrawMenuBorder(w));
  EXPECT_EQ(plat::WindowProcOf(w), &PopupMenuWndProc);
  EXPECT_EQ(plat::WindowUserData(w), reinterpret_cast<intptr_t>(original));
  TRect after, region;
  ASSERT_TRUE(plat::WindowRect(w, after));
  EXPECT_EQ(after.Left, before.Left - 1); // one pixel wider to the left
  EXPECT_EQ(after.Right - after.Left, before.Right - before.Left + 1);
  ASSERT_TRUE(plat::WindowRegionBox(w, region));
  // Borders wider than 2 pixels are cut off down to 2.
  int32_t cx = 0, cy = 0;
  plat::WindowBorders(w, cx, cy);
  // With a border of 4 the region starts at 2, which leaves 2 pixels of it visible; if neither
  // border is wider than 2 the box starts at 0.
  EXPECT_EQ(region.Left, cx > 2 || cy > 2 ? cx - 2 : 0);
  // A second border paints through the same procedure and keeps the region.
  TRect again;
  SubclassPopupMenu(w, again);
  EXPECT_EQ(again, region);
  // Had the second call saved the current procedure, PopupMenuWndProc would have itself as its
  // predecessor and pass messages to itself without end.
  EXPECT_EQ(plat::WindowUserData(w), reinterpret_cast<intptr_t>(original));
  // Hiding puts the window back as it was.
  plat::SendWindowMsg(w, plat::wm::ShowWindow, 0, 0);
  // A ShowWindow message with a first parameter of 0 announces hiding; the message alone is enough
  // to undo the subclassing.
  EXPECT_EQ(plat::WindowProcOf(w), original);
  EXPECT_EQ(plat::WindowUserData(w), 0);
  EXPECT_FALSE(plat::WindowRegionBox(w, region));
  // Answered without a saved procedure, which the window no longer has; 1 tells the system that
  // the background needs no erasing.
  EXPECT_EQ(PopupMenuWndProc(w, plat::wm::EraseBkgnd, 0, 0), 1);
}

} // namespace
