/*
 * Checks the GDI+ drawing procedures at three levels. The table tests compare pure conversions
 * with listed values. The GdipProcsTest cases run the procedures against recorders and inspect the
 * calls, their arguments and, through Gp.Live, whether each created object was released. On
 * Windows the GdipDrawn cases draw into a real 60 by 40 bitmap and look at its pixels, and they
 * are skipped when GDI+ cannot be started.
 */
#include "gui/graphics/gdipprocs.h"

#include <gtest/gtest.h>

#include "gui/graphics/grport_testutil.h"
#include "platform/testsupport/gdirecorder.h"
#ifdef _WIN32
#include "platform/gdi.h"
#endif

namespace {

// A made-up handle for the recorder tests, which never reach a real device; the pixel tests use
// the DC of their bitmap.
const auto DC = reinterpret_cast<plat::TGdiDC>(0x4DC0);

TEST(GdipTables, DashPatterns) {
  using V = std::vector<float>;
  // Each style is paired with width 0 and with a nonzero width, because only zero selects the thin
  // pattern. Solid, null and the unknown style 8 must all give the empty list that stands for a
  // solid line.
  struct Row {
    uint8_t Style;
    int32_t Width;
    V Dashes;
  } rows[] = {
      {gpsDash, 3, {4, 1}},
      {gpsDash, 0, {18, 6}},
      {gpsDot, 0, {3, 3}},
      {gpsDot, 2, {1.1f, 1.05f}},
      {gpsDashDot, 0, {9, 6, 3, 6}},
      {gpsDashDot, 1, {4, 1, 1.1f, 1}},
      {gpsDashDotDot, 0, {9, 3, 3, 3, 3, 3}},
      {gpsDashDotDot, 7, {4, 1, 1.1f, 1.13f, 1.1f, 1.13f}},
      {gpsSolid, 3, {}},
      {gpsNull, 0, {}},
      {8, 0, {}},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "style " << int(r.Style) << " width " << r.Width);
    EXPECT_EQ(GdipDashPattern(r.Style, r.Width), r.Dashes);
  }
}

TEST(GdipTables, HatchesGradientsAndGreys) {
  // The last three entries and the 255 below lie past the seven-entry table and must all reach the
  // zigzag fallback.
  const int32_t hatch[] = {3, 4, 5, 2, 0, 1, 49, 36, 36, 36};
  for (uint8_t p = 0; p < std::size(hatch); ++p) {
    SCOPED_TRACE(int(p));
    EXPECT_EQ(HatchCodeToGdipHatchStyle(p), hatch[p]);
  }
  EXPECT_EQ(HatchCodeToGdipHatchStyle(255), 36);
  // Shades 0, 1, 8 and 9 share the default mode 0; of these 8 and 9 have no case of their own
  // anywhere.
  const int32_t mode[] = {0, 0, 1, 1, 2, 3, 3, 2, 0, 0};
  for (uint8_t s = 0; s < std::size(mode); ++s) {
    SCOPED_TRACE(int(s));
    EXPECT_EQ(GradientCodeToLinearGradientMode(s), mode[s]);
  }
  // The rows cover both ends of the clamp: -128 is the last level that maps exactly to 0, 127 the
  // first to give 255, and -300 and 500 lie outside.
  struct Row {
    int32_t Level;
    uint8_t Grey;
  } greys[] = {{0, 128}, {127, 255}, {128, 255}, {-128, 0}, {-1, 127}, {-300, 0}, {500, 255}};
  for (auto& g : greys) {
    SCOPED_TRACE(g.Level);
    EXPECT_EQ(GdipShadeGrey(g.Level), g.Grey);
  }
  EXPECT_EQ(GdipColor(0x11223344), 0xFF443322u); // blue in the high byte dropped
  // Alpha 0 still keeps the colour channels, which is what a null pen is made with.
  EXPECT_EQ(GdipColor(0x0000FF, 0), 0x00FF0000u);
}

// Puts recorders in place of the GDI and GDI+ interfaces for one test. Each override is declared
// after its recorder, so it is destroyed first and never refers to a recorder that is gone.
class GdipProcsTest : public testing::Test {
protected:
  plat::TGdiRecorder Gdi;
  plat::TGdiOverride Use{Gdi};
  plat::TGdiPlusRecorder Gp;
  plat::TGdiPlusOverride UseGp{Gp};
};

TEST_F(GdipProcsTest, PensAndBrushes) {
  auto pen = MakeGdipPen({3, gpsDash, 0x0000FF});
  auto made = Gp.Of("CreatePen1");
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].Args[0], 0xFFFF0000);
  EXPECT_EQ(made[0].Floats, (std::vector<float>{3}));
  EXPECT_EQ(Gp.Of("SetPenDashArray").at(0).Floats, (std::vector<float>{4, 1}));
  EXPECT_EQ(Gp.Of("SetPenLineCap197819").at(0).Args,
            (std::vector<int64_t>{plat::GpLineCapRound, plat::GpLineCapRound, plat::GpDashCapRound}));
  // MakeGdipPen leaves deletion to its caller; without this the final check on Gp.Live would fail.
  Gp.DeletePen(pen);
  Gp.Calls.clear();
  Gp.DeletePen(MakeGdipPen({0, gpsNull, 0x0000FF})); // transparent, but made
  EXPECT_EQ(Gp.Of("CreatePen1").at(0).Args[0], 0x00FF0000);
  EXPECT_EQ(Gp.Of("SetPenDashStyle").at(0).Args[0], plat::GpDashSolid);

  // For the gradient rows the arguments are first colour, second colour, mode and wrap. Shade 3 at
  // level 127 has grey 255 first and then red, in mode 1; shade 5 is diagonal and starts with the
  // brush colour.
  struct Row {
    const char* Name;
    TGrBrushInfo Brush;
    const char* Op;
    std::vector<int64_t> Args;
  } rows[] = {
      {"solid", {gbsSolid, 0x0000FF}, "CreateSolidFill", {0xFFFF0000}},
      {"null", {gbsNull, 0x0000FF}, "CreateSolidFill", {0}},
      {"unknown", {9, 0x0000FF}, "CreateSolidFill", {0}},
      {"vertical hatch", {gbsHatched, 0x0000FF, 5}, "CreateHatchBrush", {1, 0xFFFF0000, 0}},
      {"zigzag", {gbsHatched, 0x0000FF, 9}, "CreateHatchBrush", {36, 0xFFFF0000, 0}},
      {"shade 0, level 0", {gbsShade, 0x0000FF, 0, 0, 0}, "CreateLineBrushFromRect",
       {0xFFFF0000, 0xFF808080, 0, 0}},
      {"shade 3, level 127", {gbsShade, 0x0000FF, 0, 3, 127}, "CreateLineBrushFromRect",
       {0xFFFFFFFF, 0xFFFF0000, 1, 0}},
      {"shade 5, level 128", {gbsShade, 0x0000FF, 0, 5, 128}, "CreateLineBrushFromRect",
       {0xFFFF0000, 0xFFFFFFFF, 3, 0}},
      {"shade 6, level -128", {gbsShade, 0x0000FF, 0, 6, -128}, "CreateLineBrushFromRect",
       {0xFF000000, 0xFFFF0000, 3, 0}},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.Name);
    // Cleared for each row so that the count of one below refers to this brush alone.
    Gp.Calls.clear();
    Gp.DeleteBrush(MakeGdipBrush(r.Brush, TRect{2, 3, 12, 23}));
    auto c = Gp.Of(r.Op);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].Args, r.Args);
    if (r.Brush.Style == gbsShade) {
      // The rectangle (2, 3)-(12, 23) is handed over as origin and size, so 12 and 23 become 10
      // and 20.
      EXPECT_EQ(c[0].Floats, (std::vector<float>{2, 3, 10, 20}));
    }
  }
  EXPECT_TRUE(Gp.Live.empty());
}

TEST_F(GdipProcsTest, PolylinesAreFiguresOfOneSegment) {
  std::vector<TPoint> pts{{0, 0}, {10, 0}, {10, 10}};
  PolylineAntialiased(DC, {4, gpsSolid, 0}, pts.data(), 3);
  EXPECT_EQ(Gp.Of("SetSmoothingMode").at(0).Args[0], plat::GpSmoothingAntiAlias);
  // Three points make two segments, and each must open a figure of its own so that no join appears
  // at (10, 0).
  EXPECT_EQ(Gp.Count("StartPathFigure"), 2u);
  auto lines = Gp.Of("AddPathLineI");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].Args, (std::vector<int64_t>{0, 0, 10, 0}));
  EXPECT_EQ(lines[1].Args, (std::vector<int64_t>{10, 0, 10, 10}));
  EXPECT_EQ(Gp.Count("DrawPath"), 1u);
  EXPECT_TRUE(Gp.Live.empty());

  Gp.Calls.clear();
  PolylineAntialiased(DC, {1, gpsSolid, 0}, pts.data(), 2);
  EXPECT_EQ(Gp.Of("DrawLineI").at(0).Args, (std::vector<int64_t>{0, 0, 10, 0}));
  // Two points take the direct line call, so no path may be created.
  EXPECT_EQ(Gp.Count("CreatePath"), 0u);
  Gp.Calls.clear();
  PolylineAntialiased(DC, {1, gpsSolid, 0}, pts.data(), 1); // an empty path
  EXPECT_EQ(Gp.Count("AddPathLineI"), 0u);
  EXPECT_EQ(Gp.Count("DrawPath"), 1u);
  EXPECT_TRUE(Gp.Live.empty());
}

TEST_F(GdipProcsTest, PolygonsEllipsesAndArcs) {
  std::vector<TPoint> pts{{5, 1}, {15, 9}, {2, 7}};
  PolygonAntialiased(DC, {gbsShade, 0xFF, 0, 2, 0}, pts.data(), 3);
  // The corners span x from 2 to 15 and y from 1 to 9, which gives origin (2, 1) and size 13 by 8.
  EXPECT_EQ(Gp.Of("CreateLineBrushFromRect").at(0).Floats, (std::vector<float>{2, 1, 13, 8}));
  auto fill = Gp.Of("FillPolygonI");
  ASSERT_EQ(fill.size(), 1u);
  EXPECT_EQ(fill[0].Points, pts);
  EXPECT_EQ(fill[0].Args[1], plat::GpFillAlternate);

  EllipseOutlineAntialiased(DC, {1, gpsSolid, 0}, 30, 20, 10, 0); // not normalised
  // The corners come in reverse order and the differences are passed on with their negative sign.
  EXPECT_EQ(Gp.Of("DrawEllipseI").at(0).Args, (std::vector<int64_t>{30, 20, -20, -20}));

  // From the right (100, 50) counterclockwise to the top (50, 0): a quarter; GDI+ turns
  // the other way. The stroke of a 4-wide pen stays inside the rectangle.
  ArcAntialiased(DC, {4, gpsSolid, 0}, 0, 0, 100, 100, 100, 50, 50, 0);
  auto arc = Gp.Of("DrawArc");
  ASSERT_EQ(arc.size(), 1u);
  // Only the first four numbers are compared exactly; the two angles after them come from
  // floating-point geometry and get a tolerance.
  EXPECT_EQ(std::vector<float>(arc[0].Floats.begin(), arc[0].Floats.begin() + 4),
            (std::vector<float>{2, 2, 96, 96}));
  EXPECT_FLOAT_EQ(arc[0].Floats[4], 0);
  EXPECT_NEAR(arc[0].Floats[5], -90, 1e-3);
  Gp.Calls.clear();
  // The rays are exchanged: the arc now starts at the top, 90 degrees from the right, and goes the
  // long way round to the right, which is 270 degrees.
  ArcAntialiased(DC, {5, gpsSolid, 0}, 0, 0, 100, 100, 50, 0, 100, 50); // 2.5: h = 2
  EXPECT_EQ(Gp.Of("DrawArc").at(0).Floats[0], 2);
  EXPECT_NEAR(Gp.Of("DrawArc").at(0).Floats[4], -90, 1e-3);
  EXPECT_NEAR(Gp.Of("DrawArc").at(0).Floats[5], -270, 1e-3);
  EXPECT_TRUE(Gp.Live.empty());
}

TEST_F(GdipProcsTest, TextWithAndWithoutWidths) {
  TTestPort port;
  TPortFont& font = *port.Font;
  font.SetFont(u"Arial", 20, gfsUnderline | gfsStrikeOut, 0x0000FF);
  font.SetTextEscape(900);
  // The leading blank makes the first visible unit index 1, so the measuring step has something to
  // skip.
  const std::u16string text = u" Ab";

  // Not TrueType: the status asks for GDI's own output; nothing is drawn or left.
  Gp.FontStatus = plat::GpNotTrueTypeFont;
  EXPECT_EQ(TextOutAntialiased(DC, font, 5, 6, text.data(), 3, nullptr), 16);
  EXPECT_EQ(Gp.Count("DrawDriverString"), 0u);
  EXPECT_TRUE(Gp.Live.empty());
  Gp.FontStatus = plat::GpOk;

  Gp.Calls.clear();
  EXPECT_EQ(TextOutAntialiased(DC, font, 5, 6, text.data(), 3, nullptr), 0);
  auto made = Gp.Of("CreateFontFromLogfontW");
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].Args[1], 0); // underline and strikeout are drawn apart
  EXPECT_EQ(made[0].Args[2], 0);
  EXPECT_EQ(Gp.Of("SetTextRenderingHint").at(0).Args[0], plat::GpTextHintAntiAlias);
  EXPECT_EQ(Gp.Of("TranslateWorldTransform").at(0).Floats, (std::vector<float>{5, 6}));
  EXPECT_EQ(Gp.Of("RotateWorldTransform").at(0).Floats, (std::vector<float>{-90}));
  auto drawn = Gp.Of("DrawDriverString");
  ASSERT_EQ(drawn.size(), 1u);
  // The arguments are the unit count and the flags; 5 combines character lookup with realized
  // advances, as expected when no widths are given.
  EXPECT_EQ(drawn[0].Args[0], 3);
  EXPECT_EQ(drawn[0].Args[1], 5);
  // The baseline: text height less descent of the DC's metrics (16 - 3).
  EXPECT_EQ(drawn[0].Floats[1], 13);
  auto lines = Gp.Of("DrawLine"); // underline and strikeout, of length 0
  ASSERT_EQ(lines.size(), 2u);
  // Start and end x are equal because the length is the sum of the given widths, and none were
  // given.
  EXPECT_EQ(lines[0].Floats[0], lines[0].Floats[2]);
  EXPECT_TRUE(Gp.Live.empty());

  // With widths on a font of custom width: the first visible unit ("A") is measured
  // (10 wide here) and the text stretched so that it takes its advance of 15.
  font.SetAveWidth(4);
  Gp.Calls.clear();
  const int32_t widths[] = {4, 15, 9};
  EXPECT_EQ(TextOutAntialiased(DC, font, 0, 0, text.data(), 3, widths), 0);
  auto measured = Gp.Of("MeasureDriverString");
  ASSERT_EQ(measured.size(), 1u);
  EXPECT_EQ(measured[0].Args[2], u'A');
  EXPECT_EQ(Gp.Of("ScaleWorldTransform").at(0).Floats, (std::vector<float>{1.5f, 1}));
  drawn = Gp.Of("DrawDriverString");
  ASSERT_EQ(drawn.size(), 3u);
  // Positions are divided by the scale that the transform applies again: the advances before the
  // second and third unit sum to 4 and 19.
  EXPECT_FLOAT_EQ(drawn[1].Floats[0], 4 / 1.5f);
  EXPECT_FLOAT_EQ(drawn[2].Floats[0], 19 / 1.5f);
  // The realized-advance flag must be missing here, since the given widths and not the font decide
  // the positions.
  EXPECT_EQ(drawn[2].Args[1], plat::GpDriverStringCmapLookup);
  lines = Gp.Of("DrawLine");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_FLOAT_EQ(lines[0].Floats[2] - lines[0].Floats[0], 28); // the sum of the widths
  EXPECT_TRUE(Gp.Live.empty());
}

#ifdef _WIN32
// Draws into a white bitmap with the real GDI+. Pixels are addressed as row * 60 + column.
class GdipDrawn : public testing::Test {
protected:
  void SetUp() override {
    if (!plat::GdiplusStart(Token)) GTEST_SKIP() << "no GDI+";
    ASSERT_TRUE(plat::CreateDibSection(60, 40, Dib));
    std::fill(Dib.Bits, Dib.Bits + 60 * 40, 0xFFFFFFu);
  }
  // GoogleTest runs this after a skipped or failed SetUp too, so GDI+ is stopped only if a token
  // was obtained.
  void TearDown() override {
    plat::FreeDibSection(Dib);
    if (Token) plat::GdiplusStop(Token);
  }
  // Compares whole pixel values, high byte included, while the single-pixel checks mask that byte
  // out.
  int32_t Count(uint32_t Rgb) {
    return static_cast<int32_t>(std::count(Dib.Bits, Dib.Bits + 60 * 40, Rgb));
  }
  uintptr_t Token = 0;
  plat::TDibSection Dib;
};

TEST_F(GdipDrawn, LinesAndFills) {
  std::vector<TPoint> line{{5, 20}, {30, 20}, {55, 20}};
  // A null pen goes through all the drawing calls with alpha 0, so every pixel must keep its white
  // value.
  PolylineAntialiased(Dib.DC, {0, gpsNull, 0}, line.data(), 3);
  EXPECT_EQ(Count(0xFFFFFF), 60 * 40); // nothing visible
  PolylineAntialiased(Dib.DC, {3, gpsSolid, 0x0000FF}, line.data(), 3);
  // Column 30 of row 20 is the point where the two segments meet; row 5 is far enough from the
  // 3-wide line to stay white.
  EXPECT_EQ(Dib.Bits[20 * 60 + 30] & 0xFFFFFF, 0xFF0000u); // red in the DIB's 0xRRGGBB
  EXPECT_EQ(Dib.Bits[5 * 60 + 30] & 0xFFFFFF, 0xFFFFFFu);

  std::fill(Dib.Bits, Dib.Bits + 60 * 40, 0xFFFFFFu);
  // The closed rectangle has five points, the last equal to the first. Row 20 lies inside it and
  // row 2 above it.
  auto rect = RectPolygon(10, 5, 50, 35);
  PolygonAntialiased(Dib.DC, {gbsSolid, 0x00FF00}, rect.data(), 5);
  EXPECT_EQ(Dib.Bits[20 * 60 + 30] & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(Dib.Bits[2 * 60 + 30] & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(GdipDrawn, TextOfATrueTypeFont) {
  TTestPort port;
  port.DC = Dib.DC;
  TPortFont& font = *port.Font;
  font.SetFont(u"Arial", 30, 0, 0);
  plat::TLogFontW lf;
  font.GetLogFont(lf);
  auto& gdi = plat::Gdi();
  auto hf = gdi.CreateFontIndirectW(lf);
  // TextOutAntialiased takes its metrics from the font selected in the DC, so the matching GDI
  // font has to be selected first.
  auto old = gdi.SelectObject(Dib.DC, hf);
  const std::u16string text = u"Wi";
  EXPECT_EQ(TextOutAntialiased(Dib.DC, font, 2, 2, text.data(), 2, nullptr), 0);
  // The previous font goes back before the deletion, because GDI must not delete a font that is
  // still selected.
  gdi.SelectObject(Dib.DC, old);
  gdi.DeleteObject(hf);
  // Glyph shapes depend on the installed fonts, so the test asks only that some pixel is no longer
  // white.
  EXPECT_LT(Count(0xFFFFFF), 60 * 40);
}
#endif

} // namespace
