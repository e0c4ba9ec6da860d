/*
 * Runs the shade fills against a recording GDI and checks the calls they leave behind, then, on
 * Windows, draws into a real bitmap and compares pixels. In the recorded tests Fill empties the
 * log and runs one procedure, after which counts, call lists and BandColours are read from that
 * log. The recorder also plays the DC: origins, mix mode, mapping mode and clip box set on it
 * before Fill are what the procedure finds.
 */
#include "gui/graphics/shadefill.h"

#include <gtest/gtest.h>

#include "platform/testsupport/gdirecorder.h"
#ifdef _WIN32
#include "platform/gdi.h"
#endif

namespace {

const auto ShadeDC = reinterpret_cast<plat::TGdiDC>(0x4DC0);

// Steps is the largest single change, capped at 64: from (250, 250, 240) to white the changes are
// 5, 5 and 15, so 15 steps; at level -64 each component halves, and 100 to 50 gives 50.
TEST(ShiftColor, Levels) {
  struct Row {
    uint8_t R, G, B;
    int32_t Level;
    uint8_t R2, G2, B2;
    int32_t Steps;
  } rows[] = {
      {10, 20, 30, 0, 10, 20, 30, 0},
      {200, 100, 50, -128, 0, 0, 0, 64},
      {0, 0, 0, 128, 255, 255, 255, 64},
      {0, 0, 0, 300, 255, 255, 255, 64},     // clamped to 128
      {0, 0, 0, 64, 128, 128, 128, 64},      // 127.5 rounds up
      {250, 250, 240, 128, 255, 255, 255, 15},
      {100, 40, 0, -64, 50, 20, 0, 50},
      {100, 40, 0, -1, 99, 40, 0, 1},        // 99.22 and 39.69
      {255, 255, 255, 50, 255, 255, 255, 0},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(testing::Message() << int(r.R) << "," << int(r.G) << "," << int(r.B) << " level "
                                    << r.Level);
    // ShiftColor changes its arguments in place, so it works on a copy and the row keeps the
    // input.
    uint8_t c[3] = {r.R, r.G, r.B};
    EXPECT_EQ(ShiftColor(c[0], c[1], c[2], r.Level), r.Steps);
    EXPECT_EQ(c[0], r.R2);
    EXPECT_EQ(c[1], r.G2);
    EXPECT_EQ(c[2], r.B2);
  }
}

class ShadeFillTest : public testing::Test {
protected:
  // Use holds on to Gdi, so Gdi must be declared first: it is then built before Use and destroyed
  // after it.
  plat::TGdiRecorder Gdi;
  plat::TGdiOverride Use{Gdi};

  void Fill(uint8_t Shade, uint32_t Color, int32_t Level, std::vector<TPoint> Pts) {
    Gdi.Calls.clear();
    ShadeFill[Shade](ShadeDC, TGrBrushInfo{gbsShade, Color, 0, Shade, Level}, Pts.data(),
                     static_cast<int32_t>(Pts.size()));
  }
  // The colours of the brushes made for the bands of the first pass, in order.
  std::vector<int64_t> BandColours(std::string_view BandOp) {
    // Pairs every band with the brush created most recently before it. A -1 in the result would
    // mean a band drawn before any brush was made.
    std::vector<int64_t> r;
    int64_t last = -1;
    for (auto& c : Gdi.Calls) {
      if (c.Op == "CreateSolidBrush") last = c.Args[0];
      // For diagonal shades the mask is logged as a Polygon too; the copy-pen mix mode in its
      // second argument tells it from the bands.
      if (c.Op == BandOp && c.Args.size() > 1 && !(BandOp == "Polygon" && c.Args[1] == plat::R2CopyPen))
        r.push_back(last);
      // The second pass repeats the bands after the mask. Without this stop a fill 10 wide would
      // give 22 colours instead of 11.
      if (c.Op == "Polygon" && c.Args[1] == plat::R2CopyPen) break; // the mask
    }
    return r;
  }
};

// Each pass draws the strips plus one beyond the edge, so 100 rows at 64 steps make 65 strips and
// 130 blits. Diagonal fills have no extra band but need the mask: 2 * 64 + 1 = 129. A colour that
// cannot change still gets two strips or bands per pass.
TEST_F(ShadeFillTest, BandCounts) {
  struct Row {
    const char* Name;
    uint8_t Shade;
    int32_t Level;
    TRect Shape;
    size_t PatBlts, Polygons;
    uint32_t Color = 0;
  } rows[] = {
      // 64 steps, but a bound 10 wide: 10 strips and one beyond the edge, twice.
      {"vertical, 10 wide", 0, 128, {0, 0, 10, 20}, 22, 1},
      {"vertical, level 0", 1, 0, {0, 0, 10, 20}, 4, 1},
      {"horizontal, 5 high", 2, 128, {0, 0, 30, 5}, 12, 1},
      {"horizontal, 100 high", 3, -128, {0, 0, 30, 100}, 130, 1, 0xFFFFFF},
      {"black cannot darken", 3, -128, {0, 0, 30, 100}, 4, 1},
      // sqrt(18) = 4.24: 4 bands, twice, and the mask.
      {"diagonal, 3 by 3", 4, 128, {0, 0, 3, 3}, 0, 9},
      {"diagonal, level 0", 7, 0, {0, 0, 30, 30}, 0, 5},
      {"diagonal, 64 steps", 5, 128, {0, 0, 100, 100}, 0, 129},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.Name);
    auto& s = r.Shape;
    Fill(r.Shade, r.Color, r.Level, RectPolygon(s.Left, s.Top, s.Right, s.Bottom));
    EXPECT_EQ(Gdi.Count("PatBlt"), r.PatBlts);
    EXPECT_EQ(Gdi.Count("Polygon"), r.Polygons);
  }
}

TEST_F(ShadeFillTest, StripsOfOnePixelFromBlackToWhite) {
  Fill(0, 0, 128, RectPolygon(0, 0, 10, 20));
  auto blits = Gdi.Of("PatBlt");
  ASSERT_EQ(blits.size(), 22u);
  for (int32_t i = 0; i <= 10; ++i) {
    SCOPED_TRACE(i);
    // The brush handle differs from run to run, so the last argument is compared with itself and
    // only position, size and raster operation count.
    EXPECT_EQ(blits[i].Args, (std::vector<int64_t>{i, 0, 1, 20, plat::RopPatInvert, blits[i].Args[5]}));
  }
  auto colours = BandColours("PatBlt");
  ASSERT_EQ(colours.size(), 11u);
  EXPECT_EQ(colours.front(), 0);
  EXPECT_EQ(colours[1], 0x1A1A1A); // 25.5 rounds up
  EXPECT_EQ(colours[10], 0xFFFFFF);
}

// Shade 1 runs the gradient of shade 0 backwards, so band i of one must match band n - 1 - i of
// the other.
TEST_F(ShadeFillTest, MirrorImagesAndTheHighByte) {
  Fill(0, 0x02405060, 64, RectPolygon(0, 0, 8, 8));
  auto forward = BandColours("PatBlt");
  Fill(1, 0x02405060, 64, RectPolygon(0, 0, 8, 8));
  auto backward = BandColours("PatBlt");
  ASSERT_EQ(forward.size(), backward.size());
  for (size_t i = 0; i < forward.size(); ++i) {
    SCOPED_TRACE(i);
    auto a = forward[i], b = backward[forward.size() - 1 - i];
    // Interpolating from the opposite end can round a half the other way, hence the tolerance of 1
    // per component.
    for (int shift : {0, 8, 16}) EXPECT_NEAR((a >> shift) & 0xFF, (b >> shift) & 0xFF, 1);
    EXPECT_EQ(a >> 24, 0); // strips drop the high byte
  }
  EXPECT_EQ(forward.front(), 0x405060);

  Fill(4, 0x02405060, 64, RectPolygon(0, 0, 8, 8));
  auto bands = BandColours("Polygon");
  ASSERT_FALSE(bands.empty());
  for (auto c : bands) EXPECT_EQ(c >> 24, 2); // diagonal bands keep it
  EXPECT_EQ(bands.front(), 0x02405060);
}

TEST_F(ShadeFillTest, DiagonalBandsCoverTheBound) {
  Fill(6, 0, 128, RectPolygon(0, 0, 4, 4)); // from the bottom-left corner
  auto polys = Gdi.Of("Polygon");
  ASSERT_EQ(polys.size(), 13u); // n = min(64, sqrt(32)) = 6 bands, twice, and the mask
  // Entries 0 to 5 are the first pass, 6 is the mask and 7 to 12 the second pass. Point 0 of the
  // first band is the starting corner and point 2 of the last is the corner opposite.
  EXPECT_EQ(polys[0].Points[0], (TPoint{0, 4}));
  EXPECT_EQ(polys[5].Points[2], (TPoint{4, 0}));
  // With exclusive-or an overlap would mix two colours on the same pixel, and a gap would leave
  // the shape black there.
  for (int i = 0; i < 5; ++i) { // each band starts where the one before ended
    EXPECT_EQ(polys[i + 1].Points[0], polys[i].Points[3]);
    EXPECT_EQ(polys[i + 1].Points[1], polys[i].Points[2]);
  }
  Fill(4, 0, 128, RectPolygon(0, 0, 4, 4)); // from the top-left corner
  polys = Gdi.Of("Polygon");
  EXPECT_EQ(polys[0].Points[0], (TPoint{0, 0}));
  EXPECT_EQ(polys[5].Points[2], (TPoint{4, 4}));
}

TEST_F(ShadeFillTest, TheDcComesBackAsItWas) {
  // The starting state is deliberately unusual, so a fill that merely reset the DC to common
  // defaults would be noticed.
  Gdi.WindowOrg = {10, 3};
  Gdi.ViewportOrg = {1, 1};
  Gdi.Rop = 4;
  Gdi.MapMode = 8;
  auto pen = Gdi.GetCurrentObject(ShadeDC, plat::ObjPen);
  auto brush = Gdi.GetCurrentObject(ShadeDC, plat::ObjBrush);
  for (uint8_t shade = 0; shade < 8; ++shade) {
    SCOPED_TRACE(int(shade));
    Fill(shade, 0x00336699, -40, {{10, 3}, {30, 3}, {20, 23}});
    EXPECT_EQ(Gdi.Rop, 4);
    EXPECT_EQ(Gdi.MapMode, 8);
    EXPECT_EQ(Gdi.WindowOrg, (TPoint{10, 3}));
    EXPECT_EQ(Gdi.ViewportOrg, (TPoint{1, 1}));
    EXPECT_EQ(Gdi.GetCurrentObject(ShadeDC, plat::ObjPen), pen);
    EXPECT_EQ(Gdi.GetCurrentObject(ShadeDC, plat::ObjBrush), brush);
    EXPECT_EQ(Gdi.SaveLevel, 0);
    EXPECT_TRUE(Gdi.Live.empty()); // every brush made was deleted
    // GDI does not delete a brush while it is selected into a DC, so each must be deselected
    // before its deletion.
    EXPECT_EQ(Gdi.SelectedDeletes, 0);
    // Drawn in device units with the text mapping at origin 0: (10, 3) is (1, 1).
    auto mask = Gdi.Of("Polygon");
    // The mask is looked up by its mix mode because its place in the list depends on the shade:
    // diagonal bands are polygons as well.
    auto it = std::find_if(mask.begin(), mask.end(),
                           [](auto& c) { return c.Args[1] == plat::R2CopyPen; });
    ASSERT_NE(it, mask.end());
    EXPECT_EQ(it->Points[0], (TPoint{1, 1}));
    EXPECT_EQ(Gdi.Of("SetMapMode").front().Args[0], plat::MmText);
  }
}

TEST_F(ShadeFillTest, OutsideTheClipNothingIsDrawn) {
  Gdi.ClipBox = {100, 100, 200, 200};
  Fill(0, 0, 128, RectPolygon(0, 0, 10, 10));
  EXPECT_EQ(Gdi.Count("PatBlt"), 0u);
  EXPECT_EQ(Gdi.Count("Polygon"), 0u);
  EXPECT_EQ(Gdi.Count("CreateSolidBrush"), 0u);
  // The early way out must leave no saved DC state behind either.
  EXPECT_EQ(Gdi.SaveLevel, 0);
  // Strips outside the clip are skipped.
  Gdi.ClipBox = {0, 0, 5, 100};
  Fill(0, 0, 128, RectPolygon(0, 0, 10, 10));
  // The clip ends before x = 5, so strips 0 to 4 remain, drawn in both passes.
  EXPECT_EQ(Gdi.Count("PatBlt"), 10u);
}

#ifdef _WIN32
TEST(ShadeFillDrawn, OnlyTheShapeChanges) {
  plat::TDibSection dib;
  ASSERT_TRUE(plat::CreateDibSection(40, 40, dib));
  auto& gdi = plat::Gdi();
  // Green and blue are equal at both ends of the gradient used below but differ here, so a filled
  // pixel cannot match the background by chance.
  const uint32_t background = 0x123456;
  for (uint8_t shade : {0, 3, 4, 6}) {
    SCOPED_TRACE(int(shade));
    std::fill(dib.Bits, dib.Bits + 40 * 40, background);
    gdi.SetWindowOrgEx(dib.DC, -2, 0, nullptr); // logical (8, 5) is pixel (10, 5)
    int32_t rop = gdi.GetROP2(dib.DC), mode = gdi.GetMapMode(dib.DC);
    auto pen = gdi.GetCurrentObject(dib.DC, plat::ObjPen);
    auto brush = gdi.GetCurrentObject(dib.DC, plat::ObjBrush);
    std::vector<TPoint> tri{{8, 5}, {33, 5}, {8, 30}};
    ShadeFill[shade](dib.DC, TGrBrushInfo{gbsShade, 0x0000C0, 0, shade, 100}, tri.data(), 3);
    EXPECT_EQ(gdi.GetROP2(dib.DC), rop);
    EXPECT_EQ(gdi.GetMapMode(dib.DC), mode);
    EXPECT_EQ(gdi.GetCurrentObject(dib.DC, plat::ObjPen), pen);
    EXPECT_EQ(gdi.GetCurrentObject(dib.DC, plat::ObjBrush), brush);
    TPoint org;
    gdi.GetWindowOrgEx(dib.DC, org);
    EXPECT_EQ(org, (TPoint{-2, 0}));
    gdi.GetViewportOrgEx(dib.DC, org);
    EXPECT_EQ(org, (TPoint{0, 0}));
    gdi.SetWindowOrgEx(dib.DC, 0, 0, nullptr);
    int changedOutside = 0, unchangedInside = 0;
    for (int32_t y = 0; y < 40; ++y)
      for (int32_t x = 0; x < 40; ++x) {
        bool changed = dib.Bits[y * 40 + x] != background;
        // The triangle (10, 5), (35, 5), (10, 30) in pixels. Well inside: x > 11, y > 6 and
        // x + y < 38; well outside: beyond the bound or the hypotenuse by two pixels.
        bool inside = x > 11 && y > 6 && x + y < 38;
        bool outside = x < 9 || y < 4 || x > 36 || y > 31 || x + y > 42;
        changedOutside += outside && changed;
        unchangedInside += inside && !changed;
      }
    EXPECT_EQ(changedOutside, 0);
    EXPECT_EQ(unchangedInside, 0);
  }
  plat::FreeDibSection(dib);
}
#endif

} // namespace
