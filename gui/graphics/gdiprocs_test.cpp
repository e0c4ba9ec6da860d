/*
 * Checks outlines, fills and shape generators against numbers worked out by hand. Tests of the
 * drawing procedures put a recorder in place of GDI, pass a made-up DC handle and compare the
 * recorded calls: their sizes, points and selected pen. Generators and rotation helpers need no
 * recorder, as their results are plain points and rectangles. On Windows one more test draws
 * dashes into a real bitmap and measures the runs of dark pixels, which ties the recorded strokes
 * to what GDI paints.
 */
#include "gui/graphics/gdiprocs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "platform/testsupport/gdirecorder.h"
#ifdef _WIN32
#include "platform/gdi.h"
#endif

namespace {

const auto GdiDC = reinterpret_cast<plat::TGdiDC>(0x4DC0);

class GdiProcsTest : public testing::Test {
protected:
  // Must stand before Use, which is built from it; members are destroyed in reverse, so the
  // override ends while the recorder still exists.
  plat::TGdiRecorder Gdi;
  plat::TGdiOverride Use{Gdi};
};

// X equals the index, so no two points are equal and a matching first point proves at which index
// a chunk starts.
std::vector<TPoint> Numbered(int32_t N) {
  std::vector<TPoint> pts(N);
  for (int32_t i = 0; i < N; ++i) pts[i] = {i, i % 3};
  return pts;
}

// For 300 points the first chunk takes 0 to 127, the second 127 to 254, and 254 to 299 leaves 46.
// The shared point at each join is why the sizes add up to 302. Fewer than two points must give no
// call.
TEST_F(GdiProcsTest, ChunkedPolylinesJoin) {
  struct Row {
    int32_t Points;
    std::vector<int64_t> Sizes, Starts;
  } rows[] = {{300, {128, 128, 46}, {0, 127, 254}},
              {128, {128}, {0}},
              {129, {128, 2}, {0, 127}},
              {2, {2}, {0}},
              {1, {}, {}},
              {0, {}, {}}};
  for (auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.Points << " points");
    Gdi.Calls.clear();
    auto pts = Numbered(r.Points);
    PolylineChunked(GdiDC, TGrPenInfo{}, pts.data(), r.Points);
    auto calls = Gdi.Of("Polyline");
    ASSERT_EQ(calls.size(), r.Sizes.size());
    for (size_t i = 0; i < calls.size(); ++i) {
      EXPECT_EQ(calls[i].Args[0], r.Sizes[i]);
      EXPECT_EQ(calls[i].Points.front(), pts[r.Starts[i]]);
    }
  }
}

TEST_F(GdiProcsTest, PointwisePolylinePutsThePositionBack) {
  // A position off the polyline, so that finding it again after the call shows a restore and not a
  // leftover end point.
  Gdi.Pos = {7, 8};
  std::vector<TPoint> pts{{0, 0}, {5, 0}, {5, 5}};
  PolylinePointwise(GdiDC, TGrPenInfo{}, pts.data(), 3);
  auto lines = Gdi.Of("LineTo");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].Points, (std::vector<TPoint>{{0, 0}, {5, 0}}));
  EXPECT_EQ(lines[1].Points, (std::vector<TPoint>{{5, 0}, {5, 5}}));
  EXPECT_EQ(Gdi.Pos, (TPoint{7, 8}));
  Gdi.Calls.clear();
  PolylinePointwise(GdiDC, TGrPenInfo{}, pts.data(), 1);
  PolylineNone(GdiDC, TGrPenInfo{}, pts.data(), 3);
  EXPECT_TRUE(Gdi.Calls.empty());
}

// The diagonal row shows the accumulator at work: its step is 0xFFFFF, one short of the overflow
// bit, so the second pixel still has x = 0; from the third on each step carries, and x ends at 4.
TEST(WalkLine, PixelLists) {
  struct Row {
    TPoint A, B;
    std::vector<TPoint> Pixels;
  } rows[] = {
      {{0, 0}, {5, 0}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}},
      {{0, 0}, {0, 0}, {{0, 0}}},
      {{0, 0}, {5, 5}, {{0, 0}, {0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}},
      {{3, 2}, {3, -1}, {{3, 2}, {3, 1}, {3, 0}, {3, -1}}},
      {{5, 0}, {0, 0}, {{5, 0}, {4, 0}, {3, 0}, {2, 0}, {1, 0}, {0, 0}}},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "(" << r.A.X << "," << r.A.Y << ")-(" << r.B.X << ","
                                    << r.B.Y << ")");
    std::vector<TPoint> seen;
    WalkLine(r.A.X, r.A.Y, r.B.X, r.B.Y, [&](int32_t x, int32_t y) { seen.push_back({x, y}); });
    EXPECT_EQ(seen, r.Pixels);
  }
  // A shallow line visits one pixel per column and moves its minor coordinate in steps of 1.
  std::vector<TPoint> seen;
  WalkLine(0, 0, 20, -7, [&](int32_t x, int32_t y) { seen.push_back({x, y}); });
  ASSERT_EQ(seen.size(), 21u);
  for (size_t i = 1; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].X, seen[i - 1].X + 1);
    EXPECT_LE(seen[i - 1].Y - seen[i].Y, 1);
    EXPECT_GE(seen[i - 1].Y - seen[i].Y, 0);
  }
  // The accumulator lags behind the true slope, so the walk may stop short of the end's Y but must
  // not pass it.
  EXPECT_GE(seen.back().Y, -7);
}

// The strokes of a software pattern as (from, to) runs along x on a horizontal polyline.
std::vector<std::pair<int32_t, int32_t>> Strokes(const plat::TGdiRecorder& Gdi) {
  std::vector<std::pair<int32_t, int32_t>> r;
  for (auto& c : Gdi.Of("LineTo"))
    if (c.Points[0] != c.Points[1]) r.emplace_back(c.Points[0].X, c.Points[1].X);
  return r;
}

// With unit 2 the dash-dot period is 6 + 4 + 1 + 4 = 15 steps, so later dashes start at 14 and 29;
// dash-dot-dot has dots of 2 and a period of 22, which puts its second dash at 21. The wide dot
// repeats after 11 steps, one for the dot and 10 for the gap.
TEST_F(GdiProcsTest, SoftwarePatterns) {
  using S = std::vector<std::pair<int32_t, int32_t>>;
  struct Row {
    const char* Name;
    TPolylineProc Proc;
    int32_t Width;
    S Expected; // along (0,0)-(30,0)
  } rows[] = {
      // Unit 2: dashes of 6 steps (the first 5), gaps of 4.
      {"dash, width 1", PolylineDash, 1, {{0, 5}, {9, 15}, {19, 25}, {29, 30}}},
      {"dash, width 2", PolylineDash, 2, {{0, 5}, {9, 15}, {19, 25}, {29, 30}}},
      {"dash, width 5", PolylineDash, 5, {{0, 14}, {24, 30}}},
      {"dot, width 5", PolylineDot, 5, {{10, 11}, {21, 22}}},
      {"dash-dot", PolylineDashDot, 1, {{0, 5}, {9, 10}, {14, 20}, {24, 25}, {29, 30}}},
      {"dash-dot-dot", PolylineDashDotDot, 1, {{0, 5}, {9, 11}, {15, 17}, {21, 27}}},
  };
  std::vector<TPoint> line{{0, 0}, {30, 0}};
  for (auto& r : rows) {
    SCOPED_TRACE(r.Name);
    Gdi.Calls.clear();
    // The style is gpsDash in the dot rows as well: the pattern must come from the procedure
    // called.
    r.Proc(GdiDC, TGrPenInfo{r.Width, gpsDash, 0}, line.data(), 2);
    EXPECT_EQ(Strokes(Gdi), r.Expected);
  }
  Gdi.Calls.clear();
  PolylineDash(GdiDC, TGrPenInfo{1, gpsDash, 0}, line.data(), 1);
  EXPECT_TRUE(Gdi.Calls.empty());
}

TEST_F(GdiProcsTest, PatternRunsRoundCorners) {
  // Two strokes of 3 + 3 steps meet at the corner (10, 0) without a restart of the pattern:
  // the dash reaching the corner goes on after it, the next gap comes after 6 steps in all.
  std::vector<TPoint> pts{{0, 0}, {10, 0}, {10, 10}};
  // The dash begun at x = 9 spends one step up to the corner, one on the corner's repeated pixel
  // and four down to y = 4; the gap of 4 then ends at y = 8.
  PolylineDash(GdiDC, TGrPenInfo{1, gpsDash, 0}, pts.data(), 3);
  std::vector<std::vector<TPoint>> strokes;
  for (auto& c : Gdi.Of("LineTo")) strokes.push_back(c.Points);
  using P = std::vector<TPoint>;
  std::vector<P> expected{P{{0, 0}, {5, 0}}, P{{9, 0}, {10, 0}}, P{{10, 0}, {10, 0}},
                          P{{10, 0}, {10, 4}}, P{{10, 8}, {10, 10}}};
  EXPECT_EQ(strokes, expected);
}

TEST(QuarterGenerator, SampleCounts) {
  // Up to M = 16 the quotient is exactly 1 and the count is M + 1. Beyond that, M * (32 / 2M) is
  // 16 on paper, but at 41 the rounded product falls just below it and truncates to 15, so the
  // count is 16 instead of 17.
  struct Row {
    int32_t M, S;
  } rows[] = {{1, 2}, {8, 9}, {16, 17}, {17, 17}, {41, 16}, {71, 17}};
  for (auto& r : rows) {
    SCOPED_TRACE(r.M);
    EXPECT_EQ(QuarterSampleCount(r.M), r.S);
  }
#if !defined(_WIN32) && (defined(__x86_64__) || defined(__i386__))
  // Here long double is the x87 extended format at full precision: the exact emulation
  // agrees with it everywhere.
  for (int32_t m = 17; m < 20000; ++m) {
    long double q = static_cast<long double>(std::min(2 * m, 32)) / (2 * static_cast<long double>(m));
    volatile long double p = m * q;
    ASSERT_EQ(QuarterSampleCount(m), static_cast<int32_t>(p) + 1) << m;
  }
#endif
}

TEST(ShapeGenerators, Ellipse) {
  auto pts = EllipsePolygon(0, 0, 20, 20);
  // Radius 10 gives M = trunc(7.071) + 1 = 8, hence 9 samples per half quarter, 18 per quarter and
  // 72 in all.
  ASSERT_EQ(pts.size(), 72u); // S = 9, N = 18
  EXPECT_EQ(pts.front(), (TPoint{10, 0}));
  EXPECT_EQ(pts.back(), pts.front());
  // The quarters meet on either side of the right end, then run down to the bottom.
  EXPECT_EQ(pts[17], (TPoint{20, 9}));
  EXPECT_EQ(pts[18], (TPoint{20, 11}));
  EXPECT_EQ(pts[35], (TPoint{10, 20}));
  for (auto& p : pts) {
    double r = std::hypot(p.X - 10.0, p.Y - 10.0);
    EXPECT_NEAR(r, 10, 1) << p.X << "," << p.Y;
  }
  // Clockwise on the screen: the first quarter runs right and down.
  for (int i = 1; i < 18; ++i) {
    EXPECT_GE(pts[i].X, pts[i - 1].X);
    EXPECT_GE(pts[i].Y, pts[i - 1].Y);
  }
  EXPECT_EQ(EllipsePolygon(20, 20, 0, 0), pts); // normalised

  auto thin = EllipsePolygon(5, 0, 5, 30);
  for (auto& p : thin) EXPECT_LE(std::abs(p.X - 5), 1) << p.X << "," << p.Y;
}

TEST(ShapeGenerators, RoundRectAndRect) {
  auto rr = RoundRectPolygon(0, 0, 40, 20, 5, 5);
  EXPECT_EQ(RoundRectPolygon(40, 20, 0, 0, -5, -5), rr);
  ASSERT_EQ(rr.size() % 4, 0u);
  EXPECT_EQ(rr.front(), (TPoint{35, 0})); // the top of the top-right corner
  EXPECT_EQ(rr.back(), rr.front());
  TRect b{9, 9, 9, 9};
  PointsBound(rr.data(), static_cast<int32_t>(rr.size()), b);
  EXPECT_EQ(b, (TRect{0, 0, 40, 20}));
  // The rectangle runs down its left side first, the opposite sense to the ellipse, and its fifth
  // point closes it.
  EXPECT_EQ(RectPolygon(1, 2, 3, 4), (std::vector<TPoint>{{1, 2}, {1, 4}, {3, 4}, {3, 2}, {1, 2}}));
}

TEST(Geometry, BoundsAndRotation) {
  TRect r{1, 2, 3, 4};
  PointsBound(nullptr, 0, r);
  EXPECT_EQ(r, (TRect{1, 2, 3, 4}));
  TRect n{10, 20, 0, 5};
  NormalizeRect(n);
  EXPECT_EQ(n, (TRect{0, 5, 10, 20}));

  // A quarter turn counterclockwise on the screen: right becomes up.
  TPoint out;
  RotatePointAbout({15, 5}, {5, 5}, out, 1, 0);
  EXPECT_EQ(out, (TPoint{5, -5}));
  RotatePointAbout({5, 15}, {5, 5}, out, 1, 0);
  EXPECT_EQ(out, (TPoint{15, 5}));
  TRect t{0, 0, 10, 4};
  RotateRectAboutTopLeft(t, 1, 0);
  EXPECT_EQ(t, (TRect{0, -10, 4, 0}));
}

TEST_F(GdiProcsTest, PlainFillHasNoOutline) {
  auto pen = Gdi.GetCurrentObject(GdiDC, plat::ObjPen);
  auto pts = RectPolygon(0, 0, 5, 5);
  PolygonPlain(GdiDC, TGrBrushInfo{}, pts.data(), 5);
  auto poly = Gdi.Of("Polygon");
  ASSERT_EQ(poly.size(), 1u);
  // Args[2] is the pen selected while Polygon ran; the old pen has to be back afterwards.
  EXPECT_EQ(poly[0].Args[2], reinterpret_cast<intptr_t>(Gdi.GetStockObject(plat::StockNullPen)));
  EXPECT_EQ(Gdi.GetCurrentObject(GdiDC, plat::ObjPen), pen);
  Gdi.Calls.clear();
  PolygonNone(GdiDC, TGrBrushInfo{}, pts.data(), 5);
  EXPECT_TRUE(Gdi.Calls.empty());
}

#ifdef _WIN32
// The runs of non-white pixels along row Y.
std::vector<std::pair<int32_t, int32_t>> Runs(const plat::TDibSection& Dib, int32_t Y) {
  std::vector<std::pair<int32_t, int32_t>> r; // start, length
  for (int32_t x = 0; x < Dib.Width; ++x) {
    bool on = (Dib.Bits[Y * Dib.Width + x] & 0xFFFFFF) != 0xFFFFFF;
    if (on && (r.empty() || r.back().first + r.back().second != x)) r.emplace_back(x, 0);
    if (on) ++r.back().second;
  }
  return r;
}

TEST(GdiProcsDrawn, DashUnitsOnADibSection) {
  plat::TDibSection dib;
  ASSERT_TRUE(plat::CreateDibSection(120, 20, dib));
  auto& gdi = plat::Gdi();
  for (int32_t width : {1, 5}) {
    SCOPED_TRACE(width);
    std::fill(dib.Bits, dib.Bits + 120 * 20, 0xFFFFFFu);
    TPortPen pen(nullptr);
    pen.SetPen(gpsDash, width, 0);
    plat::TLogPen lp;
    pen.GetLogPen(lp);
    auto hpen = gdi.CreatePenIndirect(lp);
    auto old = gdi.SelectObject(dib.DC, hpen);
    std::vector<TPoint> line{{10, 10}, {110, 10}};
    PolylineDash(dib.DC, pen.Style(), line.data(), 2);
    gdi.SelectObject(dib.DC, old);
    gdi.DeleteObject(hpen);
    auto runs = Runs(dib, 10);
    ASSERT_GE(runs.size(), 3u);
    // Run 0 is a step short and the last may be cut by the line's end, so the period is measured
    // on the runs between.
    int32_t dash = 3 * std::max(width, 2), gap = 2 * std::max(width, 2);
    // Each dash starts one period after the one before; a wide pen's caps take from the gap.
    for (size_t i = 2; i < runs.size() - 1; ++i)
      EXPECT_EQ(runs[i].first - runs[i - 1].first, dash + gap);
    // LineTo leaves out its end pixel: the stroke from 0 to 5 paints 5 pixels, and the next dash
    // starts at 10 + 5 + 4 = 19 with 6.
    if (width == 1) {
      EXPECT_EQ(runs[0], std::make_pair(10, dash - 1));
      EXPECT_EQ(runs[1], std::make_pair(10 + dash - 1 + gap, dash));
    } else {
      EXPECT_GE(runs[1].second, dash);
    }
  }
  plat::FreeDibSection(dib);
}
#endif

} // namespace
