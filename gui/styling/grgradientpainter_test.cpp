/*
 * Checks gradient painting at four levels: band geometry and colours from the painters alone, the
 * GDI calls of the back ends, the eviction rules of the brush cache, and on Windows the pixels of
 * a real bitmap. The middle levels run on a recording GDI that the fixture puts in force. It notes
 * each call with its arguments and each brush's colour, and TRaster replays the recorded fills
 * into pixels so that two paintings can be compared. Tests that draw several times clear the
 * recorded calls in between, while brushes and their colours carry over.
 */
#include "gui/styling/grgradientpainter.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/testsupport/gdirecorder.h"

namespace {

// A made-up handle with no device behind it, for use only while a recording GDI is in force.
const plat::TGdiDC DC = reinterpret_cast<plat::TGdiDC>(0xDC0);

TSimpleGradRec Part(TGRGradientDirection D, TGradientType M, uint32_t From, uint32_t To) {
  return {D, M, {From, To}};
}

// The part is stored twice just to fill the array; with a count of 1 the second copy is not drawn.
TGradientParamRec Entry(uint16_t Steps, TSimpleGradRec P1) { return {Steps, 1, {P1, P1}}; }
TGradientParamRec Entry(uint16_t Steps, TSimpleGradRec P1, TSimpleGradRec P2) {
  return {Steps, 2, {P1, P2}};
}

// A recording GDI that knows the colour of each brush it made.
struct TBrushGdi : plat::TGdiRecorder {
  // A recorded FillRect names its brush only by handle. The map is kept apart from the calls, so
  // brushes made before Calls.clear() can still be resolved when a later drawing takes them from
  // the cache.
  std::map<plat::TGdiObject, uint32_t> ColorOf;
  plat::TGdiObject CreateSolidBrush(uint32_t C) override {
    plat::TGdiObject h = TGdiRecorder::CreateSolidBrush(C);
    ColorOf[h] = C;
    return h;
  }
};

// The pixels of a small surface after the recorded band fills (the last fill wins); -1
// where nothing was painted.
struct TRaster {
  int32_t W, H;
  // Wider than a colour, so that -1 for "not painted" differs from every 32-bit colour, black
  // included.
  std::vector<int64_t> Px;
  TRaster(const TBrushGdi& G, int32_t AW, int32_t AH) : W(AW), H(AH), Px(size_t(AW * AH), -1) {
    // Replayed in recorded order, which is what lets a later band cover the overlap pixel of an
    // earlier one. Arguments 0 to 3 are the rectangle and 4 is the brush.
    for (auto& c : G.Of("FillRect")) {
      // at() throws for a handle this recorder did not make, so a fill with a null or foreign
      // brush fails the test.
      auto color = G.ColorOf.at(reinterpret_cast<plat::TGdiObject>(c.Args[4]));
      for (int64_t y = std::max<int64_t>(c.Args[1], 0); y < std::min<int64_t>(c.Args[3], H); ++y)
        for (int64_t x = std::max<int64_t>(c.Args[0], 0); x < std::min<int64_t>(c.Args[2], W); ++x)
          Px[size_t(y * W + x)] = color;
    }
  }
  int64_t At(int32_t X, int32_t Y) const { return Px[size_t(Y * W + X)]; }
};

std::vector<TRect> BandRects(const TGradientPainter& P) {
  std::vector<TRect> r;
  for (uint16_t i = 0; i < P.GetBandCount(); ++i) {
    TRect b;
    // A band clipped to nothing is left out, so the list can be shorter than the band count.
    if (P.GetRect(i, b)) r.push_back(b);
  }
  return r;
}

// ---- banded painters ----

TEST(GradientPainter, BandCountFollowsStepsAndExtent) {
  // The bands are limited by the extent plus one: 10 pixels allow 11 however many steps are asked
  // for, and a zero extent allows 1. Exponential parts go up to five even then. The vertical
  // linear row is 500 wide to show that only the extent along the direction counts.
  struct {
    const char* Name;
    TSimpleGradRec Part;
    uint16_t Steps;
    TRect Rect;
    uint16_t Bands;
  } rows[] = {
      {"linear 255 over 10 px", Part(gdHorizontal, gradLinear, 0, 0xFFFFFF), 255, {0, 0, 10, 5}, 11},
      {"linear vertical 255 over 10 px", Part(gdVertical, gradLinear, 0, 0xFFFFFF), 255, {0, 0, 500, 10}, 11},
      {"linear 0 steps", Part(gdHorizontal, gradLinear, 0x123456, 0xFFFFFF), 0, {0, 0, 100, 5}, 1},
      {"linear zero extent", Part(gdHorizontal, gradLinear, 0, 0xFFFFFF), 64, {7, 0, 7, 5}, 1},
      {"exponential 3 steps", Part(gdHorizontal, gradExp, 0, 0xFF), 3, {0, 0, 100, 5}, 5},
      {"exponential zero extent", Part(gdVertical, gradExp, 0, 0xFF), 64, {0, 3, 9, 3}, 5},
      {"exponential 40 steps", Part(gdHorizontal, gradExp, 0, 0xFF), 40, {0, 0, 100, 5}, 40},
      // A reversed rectangle has no extent to paint: no bands, not 65535 of them.
      {"linear reversed", Part(gdHorizontal, gradLinear, 0, 0xFF), 10, {10, 0, 5, 5}, 0},
      {"exponential reversed", Part(gdVertical, gradExp, 0, 0xFF), 10, {0, 10, 5, 2}, 0},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.Name);
    auto p = TGradientPainter::CreateGradient(r.Part, r.Steps, r.Rect);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetBandCount(), r.Bands);
  }
}

// A band has the colour at its beginning, start + i * (end - start) / n, so the last of five bands
// from 0 to 255 has 204 (0xCC) and not 255.
TEST(GradientPainter, ColoursRunFromTheStartToOneStepShortOfTheEnd) {
  // 0 steps: the one band has the start colour.
  auto one = TGradientPainter::CreateGradient(Part(gdHorizontal, gradLinear, 0x123456, 0xFFFFFF),
                                              0, TRect{0, 0, 100, 5});
  EXPECT_EQ(one->GetBandColor(0), 0x123456u);

  // Red 0 to 255 in 5 bands: 51 per band (blue stays).
  auto lin = TGradientPainter::CreateGradient(Part(gdHorizontal, gradLinear, 0x7F0000, 0x7F00FF),
                                              5, TRect{0, 0, 100, 5});
  std::vector<uint32_t> got;
  for (uint16_t i = 0; i < lin->GetBandCount(); ++i) got.push_back(lin->GetBandColor(i));
  EXPECT_EQ(got, (std::vector<uint32_t>{0x7F0000, 0x7F0033, 0x7F0066, 0x7F0099, 0x7F00CC}));

  // Halves go to the even neighbour: 0 to 5 in 2 bands is 0, then 2.5 -> 2.
  auto half = TGradientPainter::CreateGradient(Part(gdHorizontal, gradLinear, 0, 5), 2,
                                               TRect{0, 0, 100, 5});
  EXPECT_EQ(half->GetBandColor(1), 2u);
}

// Three steps are asked for and the minimum of five applies, which makes the ratio of neighbouring
// widths (5 - 4) / 5. An extent of 99 gives a span of 100, so the widths can be read as
// percentages.
TEST(GradientPainter, ExponentialThreeStepsPaintsFiveShrinkingBandsInFifths) {
  for (auto dir : {gdHorizontal, gdVertical}) {
    SCOPED_TRACE(dir == gdHorizontal ? "horizontal" : "vertical");
    TRect rect = dir == gdHorizontal ? TRect{20, 0, 119, 6} : TRect{0, 20, 6, 119}; // E = 99
    auto p = TGradientPainter::CreateGradient(Part(dir, gradExp, 0x000000, 0x0000FF), 3, rect);
    // GetBandBounds is not part of the TGradientPainter interface, so the concrete type is needed
    // to see the bounds before they are grown and clipped.
    auto* e = dynamic_cast<TExpGradient*>(p.get());
    ASSERT_TRUE(e);
    ASSERT_EQ(e->GetBandCount(), 5);
    std::vector<int32_t> widths;
    int32_t prevEnd = 20;
    for (uint16_t i = 0; i < 5; ++i) {
      EXPECT_EQ(e->GetBandColor(i), 51u * i) << i; // red in fifths of 255
      int32_t s = 0, t = 0;
      e->GetBandBounds(i, 20, s, t);
      EXPECT_EQ(s, prevEnd) << "bands follow one another, band " << i;
      widths.push_back(t - s);
      prevEnd = t;
    }
    EXPECT_EQ(prevEnd, 20 + 99 + 1); // together they cover E + 1
    // Each band a fifth of the one before: 80, 16, 3.2, 0.64 ... rounded at the bounds.
    EXPECT_EQ(widths, (std::vector<int32_t>{80, 16, 3, 1, 0}));
  }
}

TEST(GradientPainter, BandRectanglesOverlapByAPixelAndRoundHalvesToEven) {
  // Span 10 in 3 bands of 3.33 px: bounds 0-3, 3-6, 7-10, each grown by a pixel.
  auto p = TGradientPainter::CreateGradient(Part(gdHorizontal, gradLinear, 0, 0xFF), 3,
                                            TRect{0, 0, 9, 4});
  // The last band is 7 to 10, grown to 11 and then cut at the layout's right edge, 9. The heights
  // show the same: grown to 5 and cut back to 4.
  EXPECT_EQ(BandRects(*p), (std::vector<TRect>{{0, 0, 4, 4}, {3, 0, 7, 4}, {7, 0, 9, 4}}));

  // Span 5 in 2 bands of 2.5 px: 2.5 rounds to 2, 4.5 to 4.
  auto even = TGradientPainter::CreateGradient(Part(gdVertical, gradLinear, 0, 0xFF), 2,
                                               TRect{0, 0, 3, 4});
  // The second band starts at 2 because its position 2.5 rounds to even. Its end of 4 is grown to
  // 5 and cut at the bottom edge.
  EXPECT_EQ(BandRects(*even), (std::vector<TRect>{{0, 0, 3, 3}, {0, 2, 3, 4}}));
}

TEST(GradientPainter, DrawRectangleLimitsTheBands) {
  auto p = TGradientPainter::CreateGradient(Part(gdHorizontal, gradLinear, 0, 0xFF), 10,
                                            TRect{0, 0, 99, 10}); // bands of 10 px
  // The left edge gives 35 / 10 = 3.5, band 3, and the right edge 52 / 10 = 5.2, band 5. From here
  // on index 0 means band 3 of the layout.
  p->SetDrawRect(TRect{35, 2, 52, 8});
  EXPECT_EQ(p->GetBandCount(), 3); // bands 3, 4 and 5
  EXPECT_EQ(p->GetBandColor(0), 76u); // band 3: 3 x 25.5 = 76.5, to even
  TRect r;
  ASSERT_TRUE(p->GetRect(0, r));
  // Band 3 covers 30 to 40, grown to 41. The draw rectangle cuts its left side to 35 and its
  // height to 2 to 8.
  EXPECT_EQ(r, (TRect{35, 2, 41, 8}));

  // The last two only share an edge with the layout, which is no overlap since right and bottom
  // are exclusive. The painter is reused on purpose: each call starts again from the layout
  // rectangle.
  for (TRect outside : {TRect{100, 0, 200, 10}, TRect{0, 10, 99, 20}, TRect{-50, 0, 0, 10}}) {
    p->SetDrawRect(outside);
    EXPECT_EQ(p->GetBandCount(), 0);
  }
}

TEST(GradientPainter, TwoPartsShareTheStepsAcrossTheHalves) {
  auto p = TGradientPainter::CreateGradient(
      Entry(10, Part(gdHorizontal, gradLinear, 0x000000, 0x0000FF),
            Part(gdVertical, gradLinear, 0x00FF00, 0xFFFFFF)),
      TRect{0, 0, 100, 10});
  ASSERT_TRUE(dynamic_cast<TDoubleGradient*>(p.get()));
  // Ten steps make five bands for each half, so index 5 is band 0 of the second part.
  ASSERT_EQ(p->GetBandCount(), 10);
  EXPECT_EQ(p->GetBandColor(0), 0x000000u);
  EXPECT_EQ(p->GetBandColor(5), 0x00FF00u); // the second part starts over
  TRect first, second;
  ASSERT_TRUE(p->GetRect(0, first));
  ASSERT_TRUE(p->GetRect(5, second));
  EXPECT_EQ(first.Left, 0);
  EXPECT_EQ(second.Left, 50); // the second half begins at the middle
  // The halves are cut across the first part's direction; the second part's own direction
  // runs inside its half (vertical bands 10 px tall over y 0..10 -> 5 bands of 2.2 px).
  EXPECT_EQ(second, (TRect{50, 0, 100, 3}));
}

// The first half ends exactly where the second begins, also when the length is odd: 1 to 4 is cut
// at 5 / 2 = 2, leaving widths of 1 and 2.
TEST(GradientPainter, SplitRectAtMiddleRoundsDown) {
  struct {
    TRect Rect;
    TGRGradientDirection Dir;
    TRect First, Second;
  } rows[] = {
      {{0, 0, 10, 4}, gdHorizontal, {0, 0, 5, 4}, {5, 0, 10, 4}},
      {{1, 0, 4, 4}, gdHorizontal, {1, 0, 2, 4}, {2, 0, 4, 4}},
      {{0, 3, 8, 10}, gdVertical, {0, 3, 8, 6}, {0, 6, 8, 10}},
      // Negative coordinates stay in place: -15 / 2 rounds down to -8.
      {{-11, 0, -4, 10}, gdHorizontal, {-11, 0, -8, 10}, {-8, 0, -4, 10}},
      {{0, -9, 5, 0}, gdVertical, {0, -9, 5, -5}, {0, -5, 5, 0}},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.Rect.Left << "," << r.Rect.Top << "," << r.Rect.Right
                                    << "," << r.Rect.Bottom);
    TRect a, b;
    SplitRectAtMiddle(r.Rect, r.Dir, a, b);
    EXPECT_EQ(a, r.First);
    EXPECT_EQ(b, r.Second);
  }
}

// Covers both factories of the banded painters. A valid first part does not save an entry whose
// second part has an unknown method, because the double painter needs both.
TEST(GradientPainter, FactoriesAnswerNilForUnknownCountsAndMethods) {
  TRect rect{0, 0, 50, 50};
  auto bad = Part(gdHorizontal, static_cast<TGradientType>(7), 0, 0xFF);
  EXPECT_FALSE(TGradientPainter::CreateGradient(bad, 5, rect));
  auto lin = Part(gdHorizontal, gradLinear, 0, 0xFF);
  for (uint8_t count : {0, 3, 255}) {
    SCOPED_TRACE(int(count));
    TGradientParamRec e = Entry(5, lin);
    e.Count = count;
    EXPECT_FALSE(TGradientPainter::CreateGradient(e, rect));
  }
  EXPECT_FALSE(TGradientPainter::CreateGradient(Entry(5, lin, bad), rect));
}

// ---- back ends ----

struct BackEndTest : testing::Test {
  // The order of these members matters. They are destroyed in reverse, so the cache deletes its
  // brushes while the recorder is still in force and still exists.
  TBrushGdi Gdi;
  plat::TGdiOverride Use{Gdi};
  TGRBrushCache Cache;
};

TEST_F(BackEndTest, FactoryChoosesTheBackEnd) {
  auto lin = Part(gdHorizontal, gradLinear, 0, 0xFF), exp = Part(gdVertical, gradExp, 0, 0xFF);
  // Names the class of the back end chosen for an entry. Nothing is drawn; the back end is freed
  // when the lambda returns.
  auto is = [&](const TGradientParamRec& E) -> std::u16string {
    auto g = TConjugatedGradient::CreateGradient(E, Cache);
    return g ? g->ClassName() : u"nil";
  };
  EXPECT_EQ(is(Entry(9, lin)), u"TSysLinearGradient");
  EXPECT_EQ(is(Entry(9, exp)), u"TOwnGradient");
  EXPECT_EQ(is(Entry(9, lin, lin)), u"TSysLinearGradient");
  // A mix of methods needs two halves in either order, while two linear parts fit into one system
  // fill.
  EXPECT_EQ(is(Entry(9, lin, exp)), u"TParaGradient");
  EXPECT_EQ(is(Entry(9, exp, lin)), u"TParaGradient");
  EXPECT_EQ(is(Entry(9, Part(gdHorizontal, static_cast<TGradientType>(2), 0, 0))), u"nil");
  TGradientParamRec none = Entry(9, lin);
  none.Count = 0;
  EXPECT_EQ(is(none), u"nil");
}

TEST_F(BackEndTest, BuiltInEntryWithCountZeroPaintsNothing) {
  TOffice2007StyleParams builtin{TOffice2007StyleParams::TBuiltinOnly{}};
  const auto& e = builtin.Gradient[gkHLPressedWFBTabs_Btn];
  ASSERT_EQ(e.Count, 0);
  EXPECT_FALSE(DrawGradient(DC, {0, 0, 40, 20}, {0, 0, 40, 20}, e, Cache));
  EXPECT_FALSE(TGradientPainter::CreateGradient(e, TRect{0, 0, 40, 20}));
  // Stricter than counting fills: not even a clip query or a saved state may reach the GDI.
  EXPECT_TRUE(Gdi.Calls.empty());
}

TEST_F(BackEndTest, SystemFillGetsTheVerticesOfEachPart) {
  const uint32_t a = 0x563412, b = 0xFFEEDD, c = 0x010203, d = 0x808080;
  // The expected record of one vertex: position, red, green and blue each shifted into the high
  // byte of 16 bits, and a zero alpha. The low byte of the colour is red, so 0x563412 starts with
  // 0x1200.
  auto v = [](int64_t X, int64_t Y, uint32_t C) {
    return std::vector<int64_t>{X, Y, (C & 0xFF) << 8, (C >> 8 & 0xFF) << 8, (C >> 16 & 0xFF) << 8, 0};
  };
  // The two-part rows give the second part the other direction, to show that the first part alone
  // decides both the cut and the fill mode. The cuts are at (10 + 110) / 2 = 60 across and (20 +
  // 70) / 2 = 45 down.
  struct {
    const char* Name;
    TGradientParamRec Entry;
    int64_t Mode;
    std::vector<std::vector<int64_t>> Vertices;
    std::vector<int64_t> Mesh;
  } rows[] = {
      {"one part across", Entry(64, Part(gdHorizontal, gradLinear, a, b)), plat::GradientFillRectH,
       {v(10, 20, a), v(110, 70, b)}, {0, 1}},
      {"one part down", Entry(64, Part(gdVertical, gradLinear, a, b)), plat::GradientFillRectV,
       {v(10, 20, a), v(110, 70, b)}, {0, 1}},
      {"two parts across", Entry(64, Part(gdHorizontal, gradLinear, a, b), Part(gdVertical, gradLinear, c, d)),
       plat::GradientFillRectH, {v(10, 20, a), v(60, 70, b), v(60, 20, c), v(110, 70, d)}, {0, 1, 2, 3}},
      {"two parts down", Entry(64, Part(gdVertical, gradLinear, a, b), Part(gdHorizontal, gradLinear, c, d)),
       plat::GradientFillRectV, {v(10, 20, a), v(110, 45, b), v(10, 45, c), v(110, 70, d)}, {0, 1, 2, 3}},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.Name);
    Gdi.Calls.clear();
    ASSERT_TRUE(DrawGradient(DC, {10, 20, 110, 70}, {0, 0, 200, 200}, r.Entry, Cache));
    ASSERT_EQ(Gdi.Count("GradientFill"), 1u);
    EXPECT_EQ(Gdi.Count("IntersectClipRect"), 0u); // the whole layout is drawn: no clipping
    auto args = Gdi.Of("GradientFill")[0].Args;
    // Argument 0 of a recorded gradient fill is the mode, 1 to 4 are the clip box at that moment,
    // and from 5 on come the vertices with six numbers each, then the mesh indexes.
    EXPECT_EQ(args[0], r.Mode);
    std::vector<int64_t> want;
    for (auto& vx : r.Vertices) want.insert(want.end(), vx.begin(), vx.end());
    want.insert(want.end(), r.Mesh.begin(), r.Mesh.end());
    EXPECT_EQ(std::vector<int64_t>(args.begin() + 5, args.end()), want);
  }
}

TEST_F(BackEndTest, SystemFillIsClippedToTheDrawRectangleAndTheClipComesBack) {
  auto e = Entry(64, Part(gdHorizontal, gradLinear, 0, 0xFFFFFF));
  // The first clip is wide enough to have no effect. The second ends at x 30, inside the draw
  // rectangle, and shows that drawing narrows an existing clip and does not replace it.
  for (TRect before : {TRect{-1000000, -1000000, 1000000, 1000000}, TRect{0, 0, 30, 100}}) {
    SCOPED_TRACE(before.Right);
    Gdi.Calls.clear();
    Gdi.ClipBox = before;
    DrawGradient(DC, {0, 0, 100, 50}, {20, -5, 60, 50}, e, Cache);
    auto fills = Gdi.Of("GradientFill");
    ASSERT_EQ(fills.size(), 1u);
    TRect during{int32_t(fills[0].Args[1]), int32_t(fills[0].Args[2]), int32_t(fills[0].Args[3]),
                 int32_t(fills[0].Args[4])};
    // The clip during the fill is where the earlier clip, the layout and the draw rectangle meet.
    // The draw rectangle starts at y -5, but the layout begins at 0. On the right it is 60, or 30
    // under the narrower clip.
    EXPECT_EQ(during, (TRect{20, std::max(0, before.Top), std::min(60, before.Right), 50}));
    EXPECT_EQ(fills[0].Args[5], 0);   // the vertices still span the layout rectangle
    // The x of the second vertex: six numbers after the first at index 5.
    EXPECT_EQ(fills[0].Args[11], 100);
    EXPECT_EQ(Gdi.ClipBox, before);
    // Each saved state has been restored, so repeated drawing does not pile up states on the DC.
    EXPECT_EQ(Gdi.SaveLevel, 0);
  }
}

TEST_F(BackEndTest, NothingIsDrawnForEmptyOrDisjointRectangles) {
  auto lin = Entry(64, Part(gdHorizontal, gradLinear, 0, 0xFF));
  auto exp = Entry(64, Part(gdHorizontal, gradExp, 0, 0xFF));
  auto para = Entry(64, Part(gdHorizontal, gradLinear, 0, 0xFF), Part(gdHorizontal, gradExp, 0, 0xFF));
  struct {
    TRect Layout, Draw;
  } rects[] = {{{10, 10, 10, 50}, {0, 0, 100, 100}},   // no width
               {{10, 50, 60, 50}, {0, 0, 100, 100}},   // no height
               {{60, 10, 10, 50}, {0, 0, 100, 100}},   // reversed
               {{0, 0, 50, 50}, {60, 0, 100, 50}}};    // draw rectangle outside
  for (auto* e : {&lin, &exp, &para})
    for (auto& r : rects) {
      SCOPED_TRACE(testing::Message() << "method " << int(e->Params[0].Method) << " count "
                                      << int(e->Count) << " layout left " << r.Layout.Left);
      Gdi.Calls.clear();
      // True even though nothing is painted, because the result only tells whether the entry has a
      // back end.
      EXPECT_TRUE(DrawGradient(DC, r.Layout, r.Draw, *e, Cache));
      // Brushes count too: a band that will not be painted must not cost a brush or push another
      // out of the cache.
      EXPECT_EQ(Gdi.Count("GradientFill") + Gdi.Count("FillRect") + Gdi.Count("CreateSolidBrush"), 0u);
    }
}

// Repainting a piece must give the same pixels as painting everything, or seams would show after a
// partial update. TOwnGradient is built directly so that linear entries go through the bands as
// well; the factory would hand them to the system fill.
TEST_F(BackEndTest, BandedFillOfPartEqualsTheWholePaintingThere) {
  const TRect layout{0, 0, 60, 8};
  struct {
    const char* Name;
    TGradientParamRec Entry;
    TRect Draw;
  } rows[] = {
      {"linear, left half", Entry(255, Part(gdHorizontal, gradLinear, 0x000000, 0x0000FF)), {0, 0, 30, 8}},
      {"linear 7 bands, middle", Entry(7, Part(gdHorizontal, gradLinear, 0x102030, 0xF0E0D0)), {13, 2, 41, 6}},
      {"exponential, left half", Entry(20, Part(gdHorizontal, gradExp, 0x00FF00, 0xFF0000)), {0, 0, 30, 8}},
      {"exponential down, lower part", Entry(9, Part(gdVertical, gradExp, 0x00FF00, 0xFF0000)), {0, 3, 60, 8}},
      {"two halves, across the middle",
       Entry(12, Part(gdHorizontal, gradExp, 0x0000FF, 0x00FF00), Part(gdHorizontal, gradExp, 0x00FF00, 0xFF0000)),
       {21, 0, 44, 8}},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.Name);
    Gdi.Calls.clear();
    TOwnGradient(r.Entry, Cache).Draw(DC, layout, layout);
    TRaster whole(Gdi, 60, 8);
    Gdi.Calls.clear();
    TOwnGradient(r.Entry, Cache).Draw(DC, layout, r.Draw);
    TRaster part(Gdi, 60, 8);
    for (int32_t y = 0; y < 8; ++y)
      for (int32_t x = 0; x < 60; ++x) {
        bool inside = x >= r.Draw.Left && x < r.Draw.Right && y >= r.Draw.Top && y < r.Draw.Bottom;
        // The whole painting may leave no pixel untouched, which is what the one-pixel overlap of
        // the bands is for.
        ASSERT_NE(whole.At(x, y), -1) << "gap at " << x << "," << y;
        ASSERT_EQ(part.At(x, y), inside ? whole.At(x, y) : -1) << x << "," << y;
      }
  }
}

TEST_F(BackEndTest, BandedFillKeepsInsideTheClipBox) {
  // The draw rectangle is the whole layout here, so only the clip box can limit the bands.
  Gdi.ClipBox = {0, 0, 10, 100};
  TOwnGradient(Entry(50, Part(gdHorizontal, gradLinear, 0, 0xFF)), Cache)
      .Draw(DC, {0, 0, 100, 10}, {0, 0, 100, 10});
  auto fills = Gdi.Of("FillRect");
  ASSERT_FALSE(fills.empty());
  // The span of 101 in 50 bands gives 2.02 pixels each, and x 10 falls in band 4, so five bands
  // are expected, within this limit.
  EXPECT_LE(fills.size(), 6u); // the bands of 2 px over x 0..10
  for (auto& f : fills) EXPECT_LE(f.Args[2], 10);
}

TEST_F(BackEndTest, HalvesWithOwnBackEndsDrawOnlyWhatTouchesTheDrawRectangle) {
  auto e = Entry(16, Part(gdHorizontal, gradLinear, 0x0000FF, 0x00FF00),
                 Part(gdHorizontal, gradExp, 0x00FF00, 0xFF0000));
  DrawGradient(DC, {0, 0, 100, 10}, {0, 0, 100, 10}, e, Cache);
  auto fills = Gdi.Of("GradientFill");
  ASSERT_EQ(fills.size(), 1u);
  // The linear half by the system fill, over x 0..50 with the whole StepsNumber.
  EXPECT_EQ(std::vector<int64_t>(fills[0].Args.begin() + 5, fills[0].Args.begin() + 7),
            (std::vector<int64_t>{0, 0}));
  // The second vertex, the lower right corner of the linear half, lies at the middle of the
  // layout.
  EXPECT_EQ(std::vector<int64_t>(fills[0].Args.begin() + 11, fills[0].Args.begin() + 13),
            (std::vector<int64_t>{50, 10}));
  // The exponential half in bands of the brush cache, all inside x 50..100.
  auto bands = Gdi.Of("FillRect");
  // More than 8 fills show that this half got all 16 steps and not half of them. There can be
  // fewer than 16, since the narrowest bands shrink below a pixel and may have nothing to paint.
  EXPECT_GT(bands.size(), 8u);
  EXPECT_LE(bands.size(), 16u);
  for (auto& b : bands) EXPECT_GE(b.Args[0], 50);

  Gdi.Calls.clear();
  // The draw rectangle starts right of the middle at 50, so the linear half must be skipped
  // altogether and not just clipped away.
  DrawGradient(DC, {0, 0, 100, 10}, {60, 0, 100, 10}, e, Cache);
  EXPECT_EQ(Gdi.Count("GradientFill"), 0u);
  EXPECT_GT(Gdi.Count("FillRect"), 0u);
}

// Runs the real style sheets through the painter with a draw rectangle much smaller than the
// layout, as when a control paints its piece of a bar.
TEST_F(BackEndTest, EveryEntryOfTheShippedSheetsPaintsInsideItsRectangle) {
  for (auto name : {u"DEFGUISTYLE", u"BLUEGUISTYLE", u"GREYGUISTYLE"}) {
    TOffice2007StyleParams sheet{TOffice2007StyleParams::TBuiltinOnly{}};
    ASSERT_TRUE(sheet.ReadStyleFromRC(name));
    for (int32_t k = 0; k < GradientKindCount; ++k) {
      SCOPED_TRACE(testing::Message() << (name[0] == u'D' ? "default " : name[0] == u'B' ? "blue " : "grey ")
                                      << GradientKindNames[size_t(k)]);
      const auto& e = sheet.Gradient[size_t(k)];
      Gdi.Calls.clear();
      // A tool-bar control's piece of a 300 x 24 bar.
      EXPECT_EQ(DrawGradient(DC, {0, 0, 300, 24}, {40, 0, 64, 24}, e, Cache), e.Count != 0);
      // Only band fills can be checked by their coordinates. The vertices of a system fill span
      // the whole layout, and the clip is what keeps that fill inside.
      for (auto& f : Gdi.Of("FillRect")) {
        EXPECT_GE(f.Args[0], 40);
        EXPECT_LE(f.Args[2], 64);
      }
      EXPECT_EQ(Gdi.ClipBox, (TRect{-1000000, -1000000, 1000000, 1000000}));
      // The one cache serves all entries of the three sheets, so its limit is tested over a long
      // run of colours.
      EXPECT_LE(Cache.Count(), TGRBrushCache::MaxBrushes);
    }
  }
}

// ---- brush cache ----

TEST_F(BackEndTest, CacheMakesABrushOncePerColour) {
  plat::TGdiObject first = Cache.Get(0x123456);
  ASSERT_TRUE(first);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Cache.Get(0x123456), first);
  EXPECT_EQ(Gdi.Count("CreateSolidBrush"), 1u);
  EXPECT_EQ(Gdi.ColorOf[first], 0x123456u);
}

// After colours 0 to 20 the cache is full and each has been asked for once. The extra requests
// raise some counts, so the colour to go is known when a new one arrives.
TEST_F(BackEndTest, TwentySecondColourEvictsTheLeastUsed) {
  struct {
    const char* Name;
    std::vector<uint32_t> Extra; // asked again after colours 0..20 were asked once each
    uint32_t Evicted;
  } rows[] = {
      {"ties go to the lowest colour", {0, 1}, 2},
      {"black can be the one", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, 0},
      {"the least used", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 20}, 19},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.Name);
    TGRBrushCache cache;
    std::map<uint32_t, plat::TGdiObject> brush;
    for (uint32_t c = 0; c <= 20; ++c) brush[c] = cache.Get(c);
    for (uint32_t c : r.Extra) cache.Get(c);
    EXPECT_EQ(cache.Count(), 21);
    Gdi.Calls.clear();
    cache.Get(0xABCDEF);
    EXPECT_EQ(cache.Count(), 21);
    auto deleted = Gdi.Of("DeleteObject");
    ASSERT_EQ(deleted.size(), 1u);
    // Compared by handle, so the test sees which brush was deleted and not just that one was.
    EXPECT_EQ(deleted[0].Args[0], reinterpret_cast<int64_t>(brush[r.Evicted]));
    Gdi.Calls.clear();
    for (uint32_t c = 0; c <= 20; ++c) {
      // Asking for the evicted colour would make a new brush and push out another, which would
      // spoil the checks that follow.
      if (c == r.Evicted) continue;
      EXPECT_EQ(cache.Get(c), brush[c]) << c;
    }
    EXPECT_EQ(Gdi.Count("CreateSolidBrush"), 0u); // no brush made for a cached colour
  }
}

TEST_F(BackEndTest, OftenUsedColourSurvivesARunOfNewOnes) {
  plat::TGdiObject often = nullptr;
  for (int i = 0; i < 10; ++i) often = Cache.Get(0x00C0FF);
  // The first 20 colours fill the cache beside the frequent one and the 21st forces an eviction.
  // The ten uses protect the old brush from newcomers with one use each.
  for (uint32_t c = 1; c <= 21; ++c) Cache.Get(0x100000 + c);
  Gdi.Calls.clear();
  EXPECT_EQ(Cache.Get(0x00C0FF), often);
  EXPECT_EQ(Gdi.Count("CreateSolidBrush"), 0u);
}

// Of 30 different colours, 9 brushes go by eviction and the remaining 21 with the cache. The
// second half checks that a failed creation leaves no entry behind.
TEST_F(BackEndTest, CacheDeletesItsBrushesAndKeepsNoFailedOne) {
  {
    // The inner scope ends the cache's life before the recorder is asked for brushes that are
    // still alive.
    TGRBrushCache cache;
    for (uint32_t c = 0; c < 30; ++c) cache.Get(c * 0x010101);
  }
  EXPECT_EQ(Gdi.Count("CreateSolidBrush"), 30u);
  EXPECT_TRUE(Gdi.Live.empty());

  struct TNoBrushGdi : plat::TGdiRecorder {
    plat::TGdiObject CreateSolidBrush(uint32_t C) override {
      // The base is called only to record the attempt; its handle is dropped and the cache sees a
      // failure.
      TGdiRecorder::CreateSolidBrush(C);
      return nullptr;
    }
  } failing;
  // Takes over from the fixture's recorder, and has to come before the cache so that it outlives
  // it.
  plat::TGdiOverride use{failing};
  TGRBrushCache cache;
  EXPECT_EQ(cache.Get(0xFF), nullptr);
  EXPECT_EQ(cache.Count(), 0);
  cache.Get(0xFF);
  EXPECT_EQ(failing.Count("CreateSolidBrush"), 2u); // tried again
}

#ifdef _WIN32
// On a real bitmap (pixels 0x00RRGGBB): only the draw rectangle changes, the colours run
// from the start towards the end colour, and the DC's clipping is as before.
TEST(GradientDrawn, OnlyTheDrawRectangleChanges) {
  plat::TDibSection dib;
  ASSERT_TRUE(plat::CreateDibSection(100, 10, dib));
  // Has green and blue in it, unlike the entries below, which run only in red. A pixel left
  // unpainted inside the draw rectangle therefore fails the red check.
  const uint32_t background = 0x123456;
  auto& gdi = plat::Gdi();
  TGRBrushCache cache;
  // One entry for each kind of back end. GDI colours have red in the low byte while the bitmap has
  // it in bits 16 to 23, so 0x0000FF here is read back as 0xFF0000. In the last row the second
  // part begins one shade above the end of the first, so red can keep rising across the middle.
  struct {
    const char* Name;
    TGradientParamRec Entry;
  } rows[] = {
      {"system fill", Entry(64, Part(gdHorizontal, gradLinear, 0x000000, 0x0000FF))},
      {"banded fill", Entry(64, Part(gdHorizontal, gradExp, 0x000000, 0x0000FF))},
      {"halves", Entry(64, Part(gdHorizontal, gradLinear, 0x000000, 0x00007F),
                       Part(gdHorizontal, gradExp, 0x000080, 0x0000FF))},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.Name);
    std::fill(dib.Bits, dib.Bits + 100 * 10, background);
    TRect before;
    gdi.GetClipBox(dib.DC, before);
    ASSERT_TRUE(DrawGradient(dib.DC, {0, 0, 100, 10}, {20, 2, 70, 8}, r.Entry, cache));
    TRect after;
    gdi.GetClipBox(dib.DC, after);
    EXPECT_EQ(after, before);
    uint32_t lastRed = 0;
    for (int32_t y = 0; y < 10; ++y)
      for (int32_t x = 0; x < 100; ++x) {
        uint32_t px = dib.Bits[y * 100 + x];
        bool inside = x >= 20 && x < 70 && y >= 2 && y < 8;
        if (!inside) {
          ASSERT_EQ(px, background) << x << "," << y;
          continue;
        }
        ASSERT_EQ(px & 0x00FFFF, 0u) << x << "," << y; // only red
        // One row is enough for the colour run, since the gradients are horizontal. Red may stay
        // level within a band but must not fall from left to right.
        if (y == 2) {
          EXPECT_GE(px >> 16, lastRed) << x;
          lastRed = px >> 16;
        }
      }
    // A flat fill in the start colour would pass the checks above; this one requires that red has
    // really risen.
    EXPECT_GT(lastRed, 0x20u);
  }
  plat::FreeDibSection(dib);
}
#endif

} // namespace
