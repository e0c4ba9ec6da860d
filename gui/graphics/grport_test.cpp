/*
 * Checks the drawing port's comparison rules, change tracking, platform records, unit conversions,
 * rounding and clip tests, mostly with tables of inputs and expected results. Tests that need
 * platform calls use a fixture which puts a recorder in their place, so they can count the bitmaps
 * made and see which are still alive. The geometry tests draw on a test port that collects the
 * integer calls it receives. The chessboard test leaves its thread without a holder, so no cached
 * handle outlasts its recorder.
 */
#include "gui/graphics/grport.h"

#include <gtest/gtest.h>

#include <thread>

#include "containers/zyxlocks.h"
#include "gui/graphics/grport_testutil.h"
#include "platform/testsupport/gdirecorder.h"
#include "platform/testsupport/scopedset.h"

namespace {

// The override is declared after the recorder it refers to, so it is destroyed first and the
// recorder outlives it.
class GrPortTest : public testing::Test {
protected:
  void SetUp() override { InitZyxLocks(); }
  plat::TGdiRecorder Gdi;
  plat::TGdiOverride Use{Gdi};
};

TEST(GrPortCompare, BrushesPensAndFonts) {
  // Brush values run style, colour, pattern, shade, level; those left out take the record's
  // defaults. Rows expecting true although fields differ show which fields a style ignores.
  struct Row {
    const char* Name;
    TGrBrushInfo A, B;
    bool Same;
  } rows[] = {
      {"null brushes of different colours", {0, 0x0000FF, 1, 0, 5}, {0, 0x00FF00, 3, 4, 9}, true},
      {"solid, other colour", {1, 0xFF}, {1, 0xFE}, false},
      {"solid, other pattern and level", {1, 0xFF, 1, 2, 3}, {1, 0xFF, 4, 5, 6}, true},
      {"hatched, only level differs", {2, 0xFF, 3, 2, 10}, {2, 0xFF, 3, 2, -10}, true},
      {"hatched, pattern differs", {2, 0xFF, 3}, {2, 0xFF, 4}, false},
      {"shade, level differs", {3, 0xFF, 0, 2, 10}, {3, 0xFF, 0, 2, 11}, false},
      {"shade, shade differs", {3, 0xFF, 0, 2, 10}, {3, 0xFF, 0, 3, 10}, false},
      {"shade, pattern differs", {3, 0xFF, 1, 2, 10}, {3, 0xFF, 5, 2, 10}, true},
      {"styles differ", {1, 0xFF}, {2, 0xFF}, false},
      {"unknown style", {9, 1, 2, 3, 4}, {9, 5, 6, 7, 8}, true},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.Name);
    EXPECT_EQ(SameBrushInfo(r.A, r.B), r.Same);
  }
  EXPECT_TRUE(SamePenInfo({3, 2, 0xFF}, {3, 2, 0xFF}));
  EXPECT_FALSE(SamePenInfo({3, 2, 0xFF}, {3, 2, 0xFE}));
  EXPECT_FALSE(SamePenInfo({3, 2, 0xFF}, {4, 2, 0xFF}));

  TGrFontInfo f = DefaultGrFontInfo, red = f, sup = f, sub = f, boldSub = f, lower = f, ru = f;
  red.Color = 0xFF;
  // Sharing the italic bit makes the script bit the only difference between these two; boldSub
  // also differs in a remaining bit and so must not match.
  sup.Style = gfsSuperscript | gfsItalic;
  sub.Style = gfsSubscript | gfsItalic;
  boldSub.Style = gfsSubscript | gfsBold;
  // Font names are compared exactly, so a change of case alone makes a different font.
  lower.Name = u"arial";
  // Charsets are compared by their parsed code, not by their text.
  ru.Charset = u"1";
  EXPECT_FALSE(SameFontInfo(f, red));
  EXPECT_TRUE(SameFontIgnoringColor(f, red));
  EXPECT_TRUE(SameFontIgnoringColor(sup, sub));
  EXPECT_FALSE(SameFontInfo(sup, sub));
  EXPECT_FALSE(SameFontIgnoringColor(sup, boldSub));
  EXPECT_FALSE(SameFontIgnoringColor(f, sub));
  EXPECT_FALSE(SameFontInfo(f, lower));
  EXPECT_TRUE(SameFontInfo(f, ru)); // "" and "1" name the same set
}

TEST(GrPortCompare, CharsetCodes) {
  struct Row {
    std::u16string Text;
    int32_t Code;
  } rows[] = {{u"", 1}, {u"1", 1}, {u"abc", 1}, {u"204", 204}, {u"0", 0}, {u"12x", 1}};
  for (auto& r : rows) {
    // Narrowing unit by unit is enough for the trace because the texts in the table are plain
    // ASCII.
    SCOPED_TRACE(std::string(r.Text.begin(), r.Text.end()));
    EXPECT_EQ(CharsetCode(r.Text), r.Code);
  }
  EXPECT_EQ(CharsetText(204), u"204");
}

TEST_F(GrPortTest, DefaultsOfTheDrawingObjects) {
  TGraphPort port;
  EXPECT_EQ(port.Pen->Port, &port);
  EXPECT_TRUE(port.Pen->Modified && port.Brush->Modified && port.Font->Modified);
  EXPECT_TRUE(SamePenInfo(port.Pen->Style(), {0, gpsSolid, 0}));
  auto& b = port.Brush->Style();
  EXPECT_EQ(b.Style, gbsSolid);
  EXPECT_EQ(b.Color, 0x00FFFFFFu);
  EXPECT_EQ(b.Shade, 2);
  EXPECT_EQ(b.Level, 0);
  EXPECT_TRUE(SameFontInfo(port.Font->Style(), DefaultGrFontInfo));
  // Size counts half points, so the 10-point default is held as 20.
  EXPECT_EQ(port.Font->Style().Size, 20);
  EXPECT_EQ(port.Font->Style().Name, u"Arial");
  EXPECT_TRUE(port.Font->OnlyTTFonts);
  EXPECT_EQ(port.PortType, 0);
  EXPECT_FALSE(port.IsDCPort());
}

TEST_F(GrPortTest, SettersMarkModifiedOnlyOnRealChanges) {
  TGraphPort port;
  TPortPen& pen = *port.Pen;
  // Construction leaves the flag set, so it is cleared first. The six calls that follow repeat the
  // default values of width 0, solid and black through different setters.
  pen.Modified = false;
  pen.SetSolidPen(0, 0);
  pen.SetStyle(gpsSolid);
  pen.SetWidth(0);
  pen.SetColor(0);
  pen.SetPen(gpsSolid, 0, 0);
  pen.SetFrom({0, gpsSolid, 0});
  EXPECT_FALSE(pen.Modified);
  pen.SetSolidPen(2, 0);
  EXPECT_TRUE(pen.Modified);
  pen.Modified = false;
  pen.SetNullPen();
  EXPECT_TRUE(pen.Modified);
  EXPECT_EQ(pen.Style().Style, gpsNull);
  // The first reset brings the pen to its defaults, so the second changes no field and the flag
  // can come only from the reset itself.
  pen.SetDefPen();
  pen.Modified = false;
  pen.SetDefPen();
  EXPECT_TRUE(pen.Modified); // always

  TPortBrush& brush = *port.Brush;
  brush.Modified = false;
  // The brush starts solid white, so these three calls ask for what it already holds.
  brush.SetSolidBrush(0xFFFFFF);
  brush.SetColor(0xFFFFFF);
  brush.SetFrom(TGrBrushInfo{});
  EXPECT_FALSE(brush.Modified);
  brush.SetPatternBrush(3, 0xFF);
  EXPECT_TRUE(brush.Modified);
  brush.Modified = false;
  brush.SetPatternBrush(3, 0xFF);
  EXPECT_FALSE(brush.Modified);
  brush.SetShadeBrush(4, 0xFF, -20);
  EXPECT_TRUE(brush.Modified);
  EXPECT_EQ(brush.Style().Level, -20);
  brush.Modified = false;
  // Repeats the stored shade, then changes only the style to null, which is a real change; the
  // second null call further down is not.
  brush.SetShadeBrush(4, 0xFF, -20);
  brush.SetNullBrush();
  EXPECT_TRUE(brush.Modified);
  brush.Modified = false;
  brush.SetNullBrush();
  EXPECT_FALSE(brush.Modified);
}

TEST(GrPortLog, PenStyles) {
  struct Row {
    int32_t Width;
    uint8_t Style;
    uint32_t Expected;
  } rows[] = {
      {3, gpsDash, plat::PsInsideFrame}, {3, gpsSolid, plat::PsInsideFrame},
      {5, gpsDashDotDot, plat::PsInsideFrame}, {3, gpsNull, plat::PsNull},
      {0, gpsNull, plat::PsNull}, {0, gpsSolid, plat::PsSolid}, {0, gpsDash, plat::PsDash},
      {0, gpsDot, plat::PsDot}, {0, gpsDashDot, plat::PsDashDot},
      {0, gpsDashDotDot, plat::PsDashDotDot}, {0, 9, plat::PsSolid},
  };
  // A pen without a port is enough here, since building the record reads only the pen's own style.
  TPortPen pen(nullptr);
  for (auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "width " << r.Width << " style " << int(r.Style));
    pen.SetPen(r.Style, r.Width, 0x123456);
    plat::TLogPen lp;
    // A leftover value in the unused Y shows that GetLogPen resets the whole record instead of
    // filling in selected fields.
    lp.lopnWidth.Y = 77;
    pen.GetLogPen(lp);
    EXPECT_EQ(lp.lopnStyle, r.Expected);
    EXPECT_EQ(lp.lopnWidth.X, r.Width);
    EXPECT_EQ(lp.lopnWidth.Y, 0);
    EXPECT_EQ(lp.lopnColor, 0x123456u);
  }
}

TEST_F(GrPortTest, BrushStylesAndHatches) {
  // Pattern 9 is neither in the hatch table nor the chessboard, so the style stays hatched and the
  // hatch stays at its reset value, which equals the horizontal one. Style 7 likewise keeps the
  // reset style, which equals solid.
  struct Row {
    uint8_t Style, Pattern;
    uint32_t LbStyle;
    uintptr_t Hatch;
  } rows[] = {
      {gbsNull, 0, plat::BsNull, 0},
      {gbsSolid, 3, plat::BsSolid, 0},
      {gbsHatched, gbpBDiagonal, plat::BsHatched, plat::HsBDiagonal},
      {gbsHatched, gbpCross, plat::BsHatched, plat::HsCross},
      {gbsHatched, gbpDiagCross, plat::BsHatched, plat::HsDiagCross},
      {gbsHatched, gbpFDiagonal, plat::BsHatched, plat::HsFDiagonal},
      {gbsHatched, gbpHorizontal, plat::BsHatched, plat::HsHorizontal},
      {gbsHatched, gbpVertical, plat::BsHatched, plat::HsVertical},
      {gbsHatched, 9, plat::BsHatched, plat::HsHorizontal},
      {gbsShade, 2, plat::BsSolid, 0},
      {7, 0, plat::BsSolid, 0},
  };
  TPortBrush brush(nullptr);
  for (auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "style " << int(r.Style) << " pattern " << int(r.Pattern));
    brush.SetFrom(TGrBrushInfo{r.Style, 0xABCDEF, r.Pattern, 0, 0});
    plat::TLogBrush lb;
    brush.GetLogBrush(lb);
    EXPECT_EQ(lb.lbStyle, r.LbStyle);
    EXPECT_EQ(lb.lbHatch, r.Hatch);
    EXPECT_EQ(lb.lbColor, 0xABCDEFu);
  }
}

TEST_F(GrPortTest, ChessBoardIsOneBitmapPerThread) {
  TPortBrush brush(nullptr);
  brush.SetPatternBrush(gbpChess, 0);
  plat::TLogBrush first, again;
  brush.GetLogBrush(first);
  // The second request must return the cached handle, which the single recorded CreateBitmap call
  // confirms.
  brush.GetLogBrush(again);
  EXPECT_EQ(first.lbStyle, plat::BsPattern);
  ASSERT_NE(first.lbHatch, 0u);
  EXPECT_EQ(again.lbHatch, first.lbHatch);
  auto made = Gdi.Of("CreateBitmap");
  ASSERT_EQ(made.size(), 1u);
  // 8 x 8, one plane, one bit; rows 0x55 and 0xAA, each padded to 16 bits.
  EXPECT_EQ(made[0].Args, (std::vector<int64_t>{8, 8, 1, 1, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0,
                                                0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0}));

  uintptr_t theirs = 0;
  bool deletedWithHolder = false;
  // The brush and the recorder are shared with this thread without a lock; that works because the
  // main thread does nothing but wait in join until it ends.
  std::thread t([&] {
    plat::TLogBrush lb;
    brush.GetLogBrush(lb);
    theirs = lb.lbHatch;
    // The thread's holder deletes its bitmap when it is freed.
    SetThreadObject(u"grport.ChessBoardThreadSafe", nullptr);
    // Looked up while the thread is still running, so the deletion is due to dropping the holder
    // and not to clean-up at thread exit.
    deletedWithHolder = !Gdi.Live.count(reinterpret_cast<void*>(theirs));
  });
  t.join();
  EXPECT_NE(theirs, 0u);
  // The first bitmap is still alive at this point, so a different handle means that the thread
  // made its own.
  EXPECT_NE(theirs, first.lbHatch);
  EXPECT_TRUE(deletedWithHolder);

  // Shut-down deletes the finalising thread's bitmap and clears the handle.
  DoneGrPort();
  EXPECT_FALSE(Gdi.Live.count(reinterpret_cast<void*>(first.lbHatch)));
  // The holder outlives DoneGrPort with an empty handle, so this call makes a new bitmap in it.
  brush.GetLogBrush(again);
  EXPECT_NE(again.lbHatch, 0u);
  // Freeing the main thread's holder deletes the third and last bitmap, after which the recorder
  // must hold no live object.
  SetThreadObject(u"grport.ChessBoardThreadSafe", nullptr);
  EXPECT_TRUE(Gdi.Live.empty());
}

TEST_F(GrPortTest, StartUpReadsTheScreensResolution) {
  plat::test::TScopedSet<int32_t> pixels(ScreenLogPixelsY);
  // Must be set before InitGrPort, which reads the resolution once and stores it.
  Gdi.PixelsY = 120;
  InitGrPort();
  EXPECT_EQ(ScreenLogPixelsY, 120);
}

TEST(GrPortAbstract, UnitsAtThreeHundredPixelsPerInch) {
  TGraphPort port;
  EXPECT_EQ(port.PixelsPerInch(), 300);
  EXPECT_FALSE(port.SupportFloatingPoint());
  EXPECT_FALSE(port.PrivatePalettesEnabled());
  EXPECT_EQ(port.SetRop2(7), 0);
  // One inch is 25.4 mm or 72 points, so each of these comes to 300 pixels. The comparison allows
  // for the small rounding error of float arithmetic.
  EXPECT_FLOAT_EQ(port.Inch2Pix(1), 300);
  EXPECT_FLOAT_EQ(port.Pix2MM(300), 25.4f);
  EXPECT_FLOAT_EQ(port.MM2Pix(25.4f), 300);
  EXPECT_FLOAT_EQ(port.Pix2Inch(150), 0.5f);
  EXPECT_FLOAT_EQ(port.Point2Pix(72), 300);
  EXPECT_FLOAT_EQ(port.Pix2Point(300), 72);
  // The abstract port leaves out-parameters alone.
  TRect r{1, 2, 3, 4};
  port.GetClipRect(r);
  EXPECT_EQ(r, (TRect{1, 2, 3, 4}));
  EXPECT_EQ(port.GetTextMetrics(), &port.Font->Metrics);
}

TEST(GrPortAbstract, RectLinesRunClockwiseFromTopLeft) {
  TTestPort port;
  port.RectLines(0, 0, 10, 5);
  using L = std::array<int32_t, 4>;
  // The end of each line is the start of the next, and the last one returns to (0, 0).
  EXPECT_EQ(port.Lines, (std::vector<L>{{0, 0, 10, 0}, {10, 0, 10, 5}, {10, 5, 0, 5}, {0, 5, 0, 0}}));
}

TEST(GrPortAbstract, RealCoordinatesRoundHalfAwayFromZero) {
  TTestPort port;
  // The ties 2.5, -2.5 and 1.5 go to 3, -3 and 2, where rounding to even would give 2, -2 and 2;
  // 0.49 is no tie and goes to 0.
  port.LineR(2.5f, -2.5f, 0.49f, 1.5f);
  using L = std::array<int32_t, 4>;
  EXPECT_EQ(port.Lines, (std::vector<L>{{3, -3, 0, 2}}));
  std::vector<TRPoint> pts{{0.5f, 1.4f}, {-0.5f, 7.6f}};
  port.PolyLineR(pts);
  port.PolygonR(pts.data(), 2);
  ASSERT_EQ(port.Drawn.size(), 2u);
  EXPECT_EQ(port.Drawn[0], (std::vector<TPoint>{{1, 1}, {-1, 8}}));
  EXPECT_EQ(port.Drawn[1], port.Drawn[0]);
  // Only the second point is out of the 32-bit range, so the first has already been rounded when
  // the error is raised.
  pts[1].X = 1e10f;
  EXPECT_THROW(port.PolygonR(pts.data(), 2), ETrueRound);
  EXPECT_THROW(port.LineR(0, 0, -1e10f, 0), ETrueRound);
  // Still two figures: the failed polygon raised its error during rounding, before the integer
  // Polygon was called.
  EXPECT_EQ(port.Drawn.size(), 2u);
}

TEST(GrPortAbstract, ClipTests) {
  TTestPort port; // clip (0, 0, 100, 50)
  EXPECT_TRUE(port.IsInClip(TPoint{0, 0}));
  // With right and bottom excluded, (99, 49) is the last point inside a clip of 100 by 50.
  EXPECT_TRUE(port.IsInClip(TPoint{99, 49}));
  EXPECT_FALSE(port.IsInClip(TPoint{100, 10}));
  EXPECT_FALSE(port.IsInClip(TPoint{10, 50}));
  EXPECT_TRUE(port.IsInClip(TRect{-10, -10, 1, 1}));
  EXPECT_FALSE(port.IsInClip(TRect{100, 0, 120, 10}));
  // Touches the clip only at its corner: the overlap would run from 0 to 0, which is empty. The
  // rectangle ending at 1 above overlaps by one unit each way and counts.
  EXPECT_FALSE(port.IsInClip(TRect{-10, -10, 0, 0}));
}

} // namespace
