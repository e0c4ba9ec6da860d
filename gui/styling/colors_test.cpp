/*
 * Checks the colour conversions as plain arithmetic and the rest against a recording GDI. The
 * fixture installs the recorder, runs InitColors and DoneColors around each of its tests and
 * empties the styler hook, so both the caches and the global hook start fresh. Tests set hook
 * functions to play a styler, call the routine and read the created objects, selections and lines
 * from the log. One test needs a recorder that fails, so it does the set-up by hand.
 */
#include "gui/styling/colors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/gdi.h"
#include "platform/testsupport/gdirecorder.h"

namespace {

struct ColorsTest : testing::Test {
  plat::TGdiRecorder Gdi;
  plat::TGdiOverride Use{Gdi};
  // The recorder is already in force here because members are built before SetUp, so the start-up
  // pens are logged as well. TearDown likewise runs before the override ends.
  void SetUp() override { InitColors(); }
  void TearDown() override {
    DoneColors();
    // The hook is global, and a slot left filled would change the colours seen by later tests.
    StyledColorsHook = {};
  }
};

struct THsl {
  double H, S, L;
};

THsl HslOf(uint32_t C) {
  THsl r{};
  RGBToHSL(C, r.H, r.S, r.L);
  return r;
}

// Needs no fixture, since the conversions touch neither GDI nor the caches. Olive also covers a
// tie: red and green are both the maximum, red is tested first, and (g - b) / d = 1 gives a hue of
// 1/6.
TEST(ColorsHsl, PublishedValues) {
  struct {
    uint32_t Color;
    THsl Hsl;
  } rows[] = {
      {0x0000FF, {0, 1, 0.5}},               // red
      {0x00FF00, {1.0 / 3, 1, 0.5}},         // lime
      {0xFF0000, {2.0 / 3, 1, 0.5}},         // blue
      {0x808080, {2.0 / 3, 0, 128.0 / 255}}, // grey: the hue of blue
      {0x000000, {2.0 / 3, 0, 0}},
      {0xFFFFFF, {2.0 / 3, 0, 1}},
      {0xFF00FF, {5.0 / 6, 1, 0.5}},         // fuchsia: the hue wraps below 0
      {0x008080, {1.0 / 6, 1, 0.5 * 128 / 255}}, // olive
  };
  for (auto& r : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << r.Color);
    THsl h = HslOf(r.Color);
    EXPECT_NEAR(h.H, r.Hsl.H, 1e-12);
    EXPECT_NEAR(h.S, r.Hsl.S, 1e-12);
    EXPECT_NEAR(h.L, r.Hsl.L, 1e-12);
  }
  // With a saturation of 0 the hue must not matter.
  for (double hue : {0.0, 0.3, 2.0 / 3})
    EXPECT_EQ(HSLToRGB(hue, 0, 128.0 / 255), 0x808080u);
  EXPECT_EQ(HSLToRGB(0, 1, 0.5), 0x0000FFu);
  EXPECT_EQ(HSLToRGB(2.0 / 3, 1, 0.5), 0xFF0000u);
  // 0.5 × 255 = 127.5: halves go to the even byte.
  EXPECT_EQ(HSLToRGB(0, 0, 0.5), 0x808080u);
}

TEST(ColorsHsl, RoundTripWithinOne) {
  // Steps of 15 reach both 0 and 255, giving 18 values per channel and 5832 colours in all.
  for (uint32_t r = 0; r < 256; r += 15)
    for (uint32_t g = 0; g < 256; g += 15)
      for (uint32_t b = 0; b < 256; b += 15) {
        uint32_t c = r | g << 8 | b << 16;
        THsl h = HslOf(c);
        uint32_t back = HSLToRGB(h.H, h.S, h.L);
        for (int shift = 0; shift < 24; shift += 8) {
          // Both bytes become int before the subtraction, which would wrap round in unsigned
          // arithmetic.
          int d = int((c >> shift) & 0xFF) - int((back >> shift) & 0xFF);
          // An assertion that stops at the first bad colour, so a broken formula does not report
          // thousands.
          ASSERT_LE(std::abs(d), 1) << std::hex << c << " came back as " << back;
        }
      }
}

// The amount is a fixed 0x40, a quarter of the byte's range and not of its value: 0xFF becomes
// 0xBF, while 0x30 and 0x40 both end at 0.
TEST_F(ColorsTest, DarkerColorTakesAQuarterOffEachByte) {
  struct {
    uint32_t In, Out;
  } rows[] = {{0xFFFFFF, 0xBFBFBF}, {0xC0C0C0, 0x808080}, {0x808080, 0x404040},
              {0x404040, 0x000000}, {0x102030, 0x000000}, {0x41C040, 0x018000}};
  for (auto& r : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << r.In);
    EXPECT_EQ(DarkerColor(static_cast<int32_t>(r.In)), r.Out);
  }
  // A system colour is taken by its value.
  uint32_t hl = plat::SystemColor(sciHighlight);
  EXPECT_EQ(DarkerColor(static_cast<int32_t>(0x80000000u | sciHighlight)),
            DarkerColor(static_cast<int32_t>(hl)));
  // The styler's background darkens to its shadow colour.
  StyledColorsHook.BkColor = [] { return 0x123456u; };
  // Plain darkening of 0x123456 would give 0x001600, so the expected value can only come from this
  // hook.
  StyledColorsHook.ShadowColor = [] { return 0xABCDEFu; };
  EXPECT_EQ(DarkerColor(0x123456), 0xABCDEFu);
}

TEST_F(ColorsTest, DerivedColoursKeepTheHighlightHue) {
  THsl hl = HslOf(plat::SystemColor(sciHighlight));
  // PressedButtonColor picks its saturation and lightness by this limit. The last row below
  // expects the strong pair, so the test stops if the system's highlight is weaker.
  ASSERT_GT(hl.S, 0.75);
  struct {
    const char* Name;
    uint32_t Color;
    double S, L;
  } rows[] = {
      {"menu highlight", MenuHighlightColor(), 0.5, hl.L * 0.25 + 0.75},
      {"highlight pressed", HighlightPressedButtonColor(), 0.3, hl.L * 0.35 + 0.65},
      {"pressed", PressedButtonColor(), 0.1, 0.85},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.Name);
    THsl h = HslOf(r.Color);
    // Rounding to bytes blurs pale colours: at saturation 0.1 and lightness 0.85 the channels span
    // only about 8 steps, which leaves hue and saturation coarse. Lightness survives better and
    // gets the tighter limit.
    EXPECT_NEAR(h.H, hl.H, 0.02);
    EXPECT_NEAR(h.S, r.S, 0.05);
    EXPECT_NEAR(h.L, r.L, 0.005);
  }
  EXPECT_EQ(HighlightFrameColor(), plat::SystemColor(sciHighlight));
  // The image shadow follows the button face unless highlights are coloured.
  THsl face = HslOf(plat::SystemColor(sciBtnFace));
  EXPECT_NEAR(HslOf(ImageShadowColor()).L, face.L * 0.85, 0.005);
  // From here the lightness is the fixed 0.7, whatever the button face is.
  StyledColorsHook.OldColoredHighlight = [] { return true; };
  EXPECT_NEAR(HslOf(ImageShadowColor()).L, 0.7, 0.005);
}

// Without coloured highlight a single combination creates a brush: enabled and pressed but not
// highlighted, in white. With it, any enabled item that is highlighted or pressed gets one.
TEST_F(ColorsTest, ToolbarControlBrushTruthTable) {
  struct {
    bool Colored, Enabled, Hilighted, Pressed;
    bool Created;
    uint32_t Color; // of a created brush
  } rows[] = {
      {false, false, false, false, false, 0}, {false, false, true, true, false, 0},
      {true, false, true, false, false, 0},   {true, false, false, true, false, 0},
      {false, true, false, false, false, 0},  {false, true, true, false, false, 0},
      {false, true, true, true, false, 0},    {false, true, false, true, true, 0xFFFFFF},
      {true, true, false, false, false, 0},
      {true, true, true, true, true, HighlightPressedButtonColor()},
      {true, true, true, false, true, MenuHighlightColor()},
      {true, true, false, true, true, PressedButtonColor()},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.Colored << r.Enabled << r.Hilighted << r.Pressed);
    // The plus turns the lambda into a function pointer, so both branches of the conditional have
    // a common type.
    StyledColorsHook.OldColoredHighlight = r.Colored ? +[] { return true; } : nullptr;
    Gdi.Calls.clear();
    plat::TGdiObject brush = nullptr;
    EXPECT_EQ(GetToolbarControlBrush(r.Enabled, r.Hilighted, r.Pressed, brush), r.Created);
    if (r.Created) {
      auto made = Gdi.Of("CreateSolidBrush");
      ASSERT_EQ(made.size(), 1u);
      EXPECT_EQ(made[0].Args[0], r.Color);
      EXPECT_TRUE(Gdi.Live.count(brush));
    } else {
      // The shared system brush must come back itself, with nothing created that a caller would
      // have to delete.
      EXPECT_EQ(brush, plat::SystemColorBrush(sciBtnFace));
      EXPECT_EQ(Gdi.Count("CreateSolidBrush"), 0u);
    }
  }
}

// A highlight wins over the top-level flag, but a disabled item ignores it and gets its plain
// background, which the flag then selects.
TEST_F(ColorsTest, MenuItemBrushColours) {
  struct {
    bool Enabled;
    TMenuHL Highlight;
    bool TopLevel;
    uint32_t Color;
  } rows[] = {
      {true, mhl_Ordinary, false, MenuHighlightColor()},
      {true, mhl_Caption, true, MenuHighlightColor()},
      {true, mhl_None, true, plat::SystemColor(sciBtnFace)},
      {false, mhl_Ordinary, false, plat::SystemColor(sciMenu)},
  };
  for (auto& r : rows) {
    Gdi.Calls.clear();
    CreateMenuItemBrush(r.Enabled, r.Highlight, r.TopLevel);
    auto made = Gdi.Of("CreateSolidBrush");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].Args[0], r.Color);
  }
}

TEST_F(ColorsTest, CachesMakeEachObjectOnce) {
  plat::TGdiObject pen = GetColorPen(0x123456);
  ASSERT_NE(pen, nullptr);
  EXPECT_EQ(GetColorPen(0x123456), pen);
  EXPECT_EQ(Gdi.Count("CreatePenIndirect"), 4u); // the three start-up pens and this one
  auto made = Gdi.Of("CreatePenIndirect").back();
  EXPECT_EQ(made.Args, (std::vector<int64_t>{plat::PsSolid, 1, 0x123456}));
  // Colours with the top bit set sort after all others (unsigned order).
  plat::TGdiObject sys = GetColorBrush(0x80000005u), low = GetColorBrush(5), high = GetColorBrush(0xFFFFFF);
  // The brushes were added in the order 0x80000005, 5, 0xFFFFFF but sort as 5, 0xFFFFFF,
  // 0x80000005. Finding each again shows that insertion and search agree on the order.
  EXPECT_EQ(GetColorBrush(0x80000005u), sys);
  EXPECT_EQ(GetColorBrush(5), low);
  EXPECT_EQ(GetColorBrush(0xFFFFFF), high);
  EXPECT_EQ(Gdi.Count("CreateSolidBrush"), 3u);
  // Pens and brushes have separate caches, so one colour may be in both without the brush request
  // finding the pen.
  EXPECT_NE(GetColorBrush(0x123456), pen);
}

// Answers null for as many pen creations as Failures says, still logging them, and then behaves as
// the plain recorder.
struct FailingGdi : plat::TGdiRecorder {
  int Failures = 1;
  plat::TGdiObject CreatePenIndirect(const plat::TLogPen& P) override {
    if (Failures > 0) {
      --Failures;
      Log("CreatePenIndirect", {0});
      return nullptr;
    }
    return TGdiRecorder::CreatePenIndirect(P);
  }
};

TEST(ColorsCache, FailedCreationIsTriedAgain) {
  FailingGdi gdi;
  plat::TGdiOverride use(gdi);
  InitColors();
  // The initial failure was already used up by the first start-up pen in InitColors, so it is set
  // again for the cached pen. DoneColors later has to skip that null start-up pen.
  gdi.Failures = 1;
  EXPECT_EQ(GetColorPen(0x42), nullptr);
  plat::TGdiObject pen = GetColorPen(0x42);
  EXPECT_NE(pen, nullptr);
  EXPECT_EQ(GetColorPen(0x42), pen);
  // Called by hand, and before the override goes out of scope, because no fixture does it here.
  DoneColors();
}

TEST_F(ColorsTest, ShutDownDeletesWhatWasMadeButNoStockObject) {
  GetColorPen(1);
  GetColorBrush(2);
  EXPECT_NE(StockWhiteBrush, nullptr);
  DoneColors();
  EXPECT_TRUE(Gdi.Live.empty());
  // One cached pen, one cached brush and the three start-up pens; a deleted stock object would
  // raise the count.
  EXPECT_EQ(Gdi.Count("DeleteObject"), 5u);
  EXPECT_EQ(GrayPen, nullptr);
  EXPECT_EQ(StockWhiteBrush, nullptr);
  // Nothing is cached after shut-down.
  EXPECT_EQ(GetColorPen(1), nullptr);
  // Restores the started state, so the fixture's DoneColors has its matching start.
  InitColors();
}

TEST_F(ColorsTest, FramesDrawTheirSidesAndPutThePenBack) {
  plat::TGdiDC dc = reinterpret_cast<plat::TGdiDC>(0x77);
  plat::TGdiObject before = Gdi.GetCurrentObject(dc, plat::ObjPen);
  StyledColorsHook.LightColor = [] { return 0xEEEEEEu; };
  StyledColorsHook.ShadowColor = [] { return 0x333333u; };
  TRect r{10, 20, 50, 60};
  for (int kind : {0, 1}) {
    SCOPED_TRACE(kind);
    Gdi.Calls.clear();
    Draw3DFrame(dc, r, kind);
    auto lines = Gdi.Of("LineTo");
    ASSERT_EQ(lines.size(), 4u);
    // Points[0] is where a line starts and Points[1] where it ends. The left side starts one above
    // the bottom, at 60 - 1 = 59.
    EXPECT_EQ(lines[0].Points[0], (TPoint{10, 59}));
    EXPECT_EQ(lines[1].Points[1], (TPoint{50, 20}));
    EXPECT_EQ(lines[2].Points[0], (TPoint{50, 20}));
    EXPECT_EQ(lines[3].Points[1], (TPoint{10, 60}));
    auto sel = Gdi.Of("SelectObject");
    ASSERT_EQ(sel.size(), 3u);
    // These requests find the pens the frame has just cached, so comparing handles also compares
    // colours.
    plat::TGdiObject light = GetColorPen(0xEEEEEE), shadow = GetColorPen(0x333333);
    EXPECT_EQ(sel[0].Args[0], int64_t(uintptr_t(kind == 0 ? light : shadow)));
    EXPECT_EQ(sel[1].Args[0], int64_t(uintptr_t(kind == 0 ? shadow : light)));
    EXPECT_EQ(Gdi.GetCurrentObject(dc, plat::ObjPen), before);
  }
  Gdi.Calls.clear();
  Draw3DFrame(dc, r, 2);
  // An unknown kind must return before any pen is even selected.
  EXPECT_TRUE(Gdi.Calls.empty());

  // The second round repeats the first colour, so the same pen must draw all four sides and only
  // one is created.
  for (uint32_t second : {0x0000FFu, 0x00FF00u}) {
    Gdi.Calls.clear();
    DrawTwoColorFrame(dc, r, 0x00FF00, second, 3);
    auto pens = Gdi.Of("CreatePenIndirect");
    ASSERT_EQ(pens.size(), second == 0x00FF00 ? 1u : 2u);
    EXPECT_EQ(pens[0].Args, (std::vector<int64_t>{plat::PsSolid, 3, 0x00FF00}));
    EXPECT_EQ(pens.back().Args[2], second);
    EXPECT_EQ(Gdi.Count("LineTo"), 4u);
    EXPECT_EQ(Gdi.SelectedDeletes, 0);
    EXPECT_EQ(Gdi.GetCurrentObject(dc, plat::ObjPen), before);
  }
  TPoint p{5, 7};
  ShiftPoint(p, -1);
  EXPECT_EQ(p, (TPoint{4, 6}));
}

} // namespace
