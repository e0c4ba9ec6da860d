#include "gui/graphics/dcport.h"

#include <gtest/gtest.h>

#include "gui/graphics/gdipprocs.h"
#include "gui/graphics/grdib.h"
#include "platform/testsupport/gdirecorder.h"
#ifdef _WIN32
#include "platform/gdi.h"
#endif

namespace {

// Made-up handle value that identifies one context in the recorder's state; no real device context
// stands behind it.
const auto TestDC = reinterpret_cast<plat::TGdiDC>(0x4DC0);

class DCPortTest : public testing::Test {
protected:
  plat::TGdiRecorder Gdi;
  // Must stay declared after Gdi: it is built from a reference to the recorder, and members are
  // destroyed in reverse order, so the override ends while the recorder still exists.
  plat::TGdiOverride Use{Gdi};

  // Gives the context a 200 by 100 clip. The clip tests rely on it: a shape at 300, 300 lies
  // outside, and removing a clip rectangle must bring exactly this box back.
  void SetUp() override { Gdi.ClipBox = {0, 0, 200, 100}; }
  // Calls made from now on.
  size_t Mark() const { return Gdi.Calls.size(); }
  // Adds the result of each comparison as 0 or 1, starting at an index taken earlier with Mark(),
  // so set-up calls such as those of BeginDraw stay out of the count.
  size_t CountSince(size_t From, std::string_view Op) const {
    size_t n = 0;
    for (size_t i = From; i < Gdi.Calls.size(); ++i) n += Gdi.Calls[i].Op == Op;
    return n;
  }
  // Returns copies, so the result stays valid when later drawing makes the recorder's list grow.
  std::vector<plat::TGdiCall> Since(size_t From, std::string_view Op) const {
    std::vector<plat::TGdiCall> r;
    for (size_t i = From; i < Gdi.Calls.size(); ++i)
      if (Gdi.Calls[i].Op == Op) r.push_back(Gdi.Calls[i]);
    return r;
  }
};

TEST_F(DCPortTest, FontStyleKeyIgnoresSuperSubAndColour) {
  TDCPort port;
  port.Font->SetFont(u"Arial", 20, gfsBold, 0x0000FF);
  // The key is a snapshot: a keeps the values of this moment while the font is changed below.
  TDCFontStyle a(*port.Font);
  port.Font->SetColor(0x00FF00);
  port.Font->StyleOn(gfsSuperscript);
  port.Font->SetSize(20);
  TDCFontStyle b(*port.Font);
  b.Height = a.Height; // superscript cells are smaller; the style bits alone are ignored
  EXPECT_TRUE(a.IsEqual(b));
  b.Style |= gfsItalic;
  EXPECT_FALSE(a.IsEqual(b));
  TDCFontStyle c(*port.Font);
  c.Name = u"arial";
  EXPECT_FALSE(a.IsEqual(c)); // names compare exactly
}

// Pen, brush and font are all changed inside the round, so that EndDraw has something to undo. The
// handle count is compared after the scope closes, because the port may hold on to objects until
// it is destroyed.
TEST_F(DCPortTest, EndDrawRestoresTheDCAndDeletesWhatItMade) {
  auto before = Gdi.Current(TestDC);
  size_t live = Gdi.Live.size();
  {
    TDCPort port;
    port.BeginDraw(TestDC);
    EXPECT_EQ(Gdi.SaveLevel, 1);
    EXPECT_EQ(Gdi.BkMode, plat::BkTransparent);
    EXPECT_EQ(Gdi.Rop, plat::R2CopyPen);
    port.Pen->SetSolidPen(3, 0xFF);
    port.Brush->SetPatternBrush(gbpCross, 0xFF00);
    port.Font->SetFont(u"Times New Roman", 24, gfsItalic, 0);
    port.Rectangle(10, 10, 50, 50);
    port.TextOut(5, 5, u"abc");
    port.EndDraw();
    EXPECT_EQ(Gdi.Current(TestDC), before);
    EXPECT_EQ(Gdi.SaveLevel, 0);
    // GDI objects must be selected out of a context before they are deleted; the recorder counts
    // breaches of that order.
    EXPECT_EQ(Gdi.SelectedDeletes, 0);
  }
  EXPECT_EQ(Gdi.Live.size(), live);
}

// Leaves the round open on purpose: the destructor must do the work of EndDraw, with a non-default
// pen and font in use at that moment.
TEST_F(DCPortTest, DestroyWithoutEndDrawRestoresTheDC) {
  auto before = Gdi.Current(TestDC);
  size_t live = Gdi.Live.size();
  {
    TDCPort port;
    port.BeginDraw(TestDC);
    port.Pen->SetSolidPen(2, 0xFF);
    port.Font->SetSize(30);
    port.Line(0, 0, 20, 20);
    port.TextOut(0, 0, u"x");
  }
  EXPECT_EQ(Gdi.Current(TestDC), before);
  EXPECT_EQ(Gdi.SaveLevel, 0);
  EXPECT_EQ(Gdi.SelectedDeletes, 0);
  EXPECT_EQ(Gdi.Live.size(), live);
}

TEST_F(DCPortTest, NothingIsDrawnOutsideADrawingRound) {
  TDCPort port;
  auto drawAll = [&] {
    port.Line(0, 0, 10, 10);
    port.Rectangle(0, 0, 10, 10);
    port.Ellipse(0, 0, 10, 10);
    port.RoundRect(0, 0, 10, 10, 2, 2);
    TPoint pts[3] = {{0, 0}, {5, 5}, {0, 5}};
    port.Polygon(pts, 3);
    port.PolyLine(pts, 3);
    port.FillRect({0, 0, 10, 10});
    port.PatBlt({0, 0, 10, 10});
    port.SetPixel(1, 1);
    port.TextOut(0, 0, u"abc");
    port.DrawText({0, 0, 50, 20}, u"abc", 0x33);
    port.TypeText(u"abc");
  };
  // The first pass runs on a port that has had no context; the BeginDraw and EndDraw at its end
  // prepare the second, which checks that the port has let go of the context again.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "before BeginDraw" : "after EndDraw");
    // Taken anew in each pass, so what BeginDraw and EndDraw recorded in between is not counted.
    size_t m = Mark();
    drawAll();
    for (auto op : {"Polyline", "Polygon", "Rectangle", "Ellipse", "RoundRect", "FillRect",
                    "PatBlt", "SetPixel", "ExtTextOutW", "LineTo"})
      EXPECT_EQ(CountSince(m, op), 0u) << op;
    port.BeginDraw(TestDC);
    port.EndDraw();
  }
}

TEST_F(DCPortTest, WideDashedPenDrawsTheRectangleAsPolygonWithSoftwareDashes) {
  TDCPort port;
  port.BeginDraw(TestDC);
  port.Pen->SetPen(gpsDash, 4, 0);
  size_t m = Mark();
  port.Rectangle(10, 10, 90, 60);
  EXPECT_FALSE(port.UseDefDCFunc);
  EXPECT_EQ(CountSince(m, "Rectangle"), 0u);
  auto polys = Since(m, "Polygon");
  ASSERT_EQ(polys.size(), 1u);
  // Five points where a rectangle has four corners.
  EXPECT_EQ(polys[0].Args[0], 5);
  EXPECT_GT(CountSince(m, "LineTo") + CountSince(m, "Polyline"), 4u); // dashes, not 4 sides

  port.Pen->SetWidth(0); // cosmetic: the platform dashes it
  m = Mark();
  port.Rectangle(10, 10, 90, 60);
  // The flag is read after drawing: the pen was changed without a call to PenChanged, so Rectangle
  // itself has to notice the new width and choose again.
  EXPECT_TRUE(port.UseDefDCFunc);
  auto rects = Since(m, "Rectangle");
  ASSERT_EQ(rects.size(), 1u);
  // Inclusive: the platform's exclusive edges cover the given right and bottom pixels.
  EXPECT_EQ(rects[0].Args[0], 10);
  EXPECT_EQ(rects[0].Args[1], 10);
  EXPECT_EQ(rects[0].Args[2], 91);
  EXPECT_EQ(rects[0].Args[3], 61);
  EXPECT_EQ(CountSince(m, "Polygon"), 0u);
}

// The recorder's fifth Rectangle argument must equal the brush colour while the shape is drawn,
// yet the context's text colour must be the same before and after, so the port has to put it back.
TEST_F(DCPortTest, HatchedRectangleDrawsWithTheBrushColourAsTextColour) {
  TDCPort port;
  port.BeginDraw(TestDC);
  uint32_t textColor = Gdi.TextColor;
  port.Brush->SetPatternBrush(gbpCross, 0x123456);
  port.Rectangle(0, 0, 10, 10);
  auto rects = Gdi.Of("Rectangle");
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].Args[4], 0x123456);
  EXPECT_EQ(Gdi.TextColor, textColor);
}

TEST_F(DCPortTest, ShadeBrushUsesTheProceduresAndTheArcIsNotDrawn) {
  TDCPort port;
  port.BeginDraw(TestDC);
  port.Brush->SetShadeBrush(2, 0x808080, 64);
  size_t m = Mark();
  port.Rectangle(10, 10, 60, 40);
  EXPECT_FALSE(port.UseDefDCFunc);
  EXPECT_EQ(CountSince(m, "Rectangle"), 0u);
  EXPECT_GT(CountSince(m, "Polygon"), 0u);
  m = Mark();
  port.Arc(10, 10, 60, 40, 60, 25, 10, 25);
  EXPECT_EQ(CountSince(m, "Arc"), 0u);
  EXPECT_EQ(CountSince(m, "Polyline") + CountSince(m, "LineTo"), 0u);
  // The mark is not renewed here, so the single Arc counted below covers both calls and shows
  // again that the first one added none.
  port.SetRop2(plat::R2XorPen); // the exclusive-or mix still draws the platform arc
  port.Arc(10, 10, 60, 40, 60, 25, 10, 25);
  EXPECT_EQ(CountSince(m, "Arc"), 1u);
}

TEST_F(DCPortTest, OutlineAndFillProcedureChoice) {
  // With width 0 the style does not matter, and even a null pen gets the chunked procedure. At
  // width 3 the null style draws nothing and each dash style has a procedure of its own.
  struct Row {
    int32_t Width;
    uint8_t Style;
    TPolylineProc Proc;
  } rows[] = {{0, gpsDash, PolylineChunked},   {0, gpsNull, PolylineChunked},
              {3, gpsNull, PolylineNone},      {3, gpsSolid, PolylineChunked},
              {3, gpsDash, PolylineDash},      {3, gpsDot, PolylineDot},
              {3, gpsDashDot, PolylineDashDot}, {3, gpsDashDotDot, PolylineDashDotDot}};
  TDCPort port;
  for (auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "width " << r.Width << " style " << int(r.Style));
    port.Pen->SetPen(r.Style, r.Width, 0);
    // Called directly because no drawing call follows that would pick up the change; the choice
    // needs no device context.
    port.PenChanged();
    EXPECT_EQ(port.DrawPolyLine, r.Proc);
  }
  // The port type alone changes the choice here: a solid pen of width 3 got the chunked procedure
  // above, while this solid pen of width 2 gets the pointwise one and keeps the platform functions
  // in use.
  port.PortType |= ptPointwise;
  port.Pen->SetPen(gpsSolid, 2, 1);
  port.PenChanged();
  EXPECT_EQ(port.DrawPolyLine, PolylinePointwise);
  EXPECT_TRUE(port.UseDefDCFunc);

  port.Brush->SetShadeBrush(9, 0, 0); // no such shade: plain
  port.BrushChanged();
  EXPECT_EQ(port.DrawPolygon, PolygonPlain);
  port.Brush->SetNullBrush();
  port.BrushChanged();
  EXPECT_EQ(port.DrawPolygon, PolygonNone);
  port.UseAntialiasing = true; // takes effect at the next change
  EXPECT_EQ(port.DrawPolygon, PolygonNone);
  port.Brush->SetSolidBrush(5);
  port.BrushChanged();
  EXPECT_EQ(port.DrawPolygon, PolygonAntialiased);
  EXPECT_FALSE(port.UseDefDCFunc);
}

TEST_F(DCPortTest, FontCacheKeepsFourAndEvictsTheOldest) {
  TDCPort port;
  port.BeginDraw(TestDC);
  plat::TGdiObject first = port.DCFontList.front()->DCFont; // selected by BeginDraw
  ASSERT_EQ(port.DCFontList.size(), 1u);
  // With the font selected by BeginDraw these three sizes make four entries, which fills the cache
  // without evicting any.
  for (int32_t size : {22, 24, 26}) {
    port.Font->SetSize(size);
    port.FontChanged();
  }
  EXPECT_EQ(port.DCFontList.size(), 4u);
  EXPECT_TRUE(Gdi.Live.count(first));
  // A hit does not move the entry.
  port.Font->SetSize(20);
  port.FontChanged();
  EXPECT_EQ(port.DCFontList.front()->DCFont, first);
  EXPECT_EQ(port.SelectedFont, first);
  // A fifth size turns 20, 22, 24, 26 into 22, 24, 26, 28. The evicted font is the one selected
  // just before, so the port must select the new font before it deletes the old one;
  // SelectedDeletes staying 0 proves that order.
  port.Font->SetSize(28);
  port.FontChanged();
  EXPECT_EQ(port.DCFontList.size(), 4u);
  EXPECT_FALSE(Gdi.Live.count(first));
  EXPECT_EQ(Gdi.SelectedDeletes, 0);
  port.EndDraw();
}

TEST_F(DCPortTest, ClipRectangleGrowsByTwoUnlessPrecise) {
  // The growth applies to the right and bottom edges alone: 10 becomes 12 there, while left and
  // top stay 0.
  struct Row {
    bool Precise;
    TRect Region;
  } rows[] = {{false, {0, 0, 12, 12}}, {true, {0, 0, 10, 10}}};
  for (auto& r : rows) {
    SCOPED_TRACE(r.Precise);
    TDCPort port;
    port.UsePreciseClipRect = r.Precise;
    port.BeginDraw(TestDC);
    size_t m = Mark();
    TRect clip{0, 0, 10, 10};
    port.SetClipRect(&clip);
    auto rgn = Since(m, "CreateRectRgn");
    ASSERT_EQ(rgn.size(), 1u);
    EXPECT_EQ((TRect{int32_t(rgn[0].Args[0]), int32_t(rgn[0].Args[1]), int32_t(rgn[0].Args[2]),
                     int32_t(rgn[0].Args[3])}),
              r.Region);
    TRect got;
    port.GetClipRect(got);
    EXPECT_EQ(got, r.Region);
    // A null pointer removes the clip, and the port must then report the context's own box from
    // SetUp.
    port.SetClipRect(nullptr);
    port.GetClipRect(got);
    EXPECT_EQ(got, (TRect{0, 0, 200, 100}));
    port.EndDraw();
  }
}

TEST_F(DCPortTest, ShapesOutsideTheClipAreSkippedAndBoundsCollected) {
  TDCPort port;
  port.BeginDraw(TestDC);
  port.CollectBounds = true;
  size_t m = Mark();
  // Lies wholly outside the 200 by 100 clip, so it must neither reach the platform nor enter the
  // collected bounds.
  port.Rectangle(300, 300, 400, 400);
  EXPECT_EQ(CountSince(m, "Rectangle"), 0u);
  TRect b;
  port.GetSavedBound(b);
  EXPECT_EQ(b, TRect{});
  port.Pen->SetSolidPen(4, 0);
  port.Line(10, 20, 30, 40); // widened by 4 div 2 + 1 = 3
  port.GetSavedBound(b);
  // Near edges: 10 - 3 = 7 and 20 - 3 = 17. Far edges: 30 + 3 + 1 = 34 and 40 + 3 + 1 = 44, one
  // beyond the widening.
  EXPECT_EQ(b, (TRect{7, 17, 34, 44}));
  port.ClearSavedBound();
  port.GetSavedBound(b);
  EXPECT_EQ(b, TRect{});
}

TEST_F(DCPortTest, SetRop2SkipsRedundantCalls) {
  TDCPort port;
  EXPECT_EQ(port.SetRop2(plat::R2XorPen), 0); // no DC
  port.BeginDraw(TestDC);
  size_t m = Mark();
  // The return value is the mix in force before the call. BeginDraw has already set R2CopyPen, so
  // asking for it again must report it without a platform call.
  EXPECT_EQ(port.SetRop2(plat::R2CopyPen), plat::R2CopyPen);
  EXPECT_EQ(CountSince(m, "SetROP2"), 0u);
  EXPECT_EQ(port.SetRop2(plat::R2XorPen), plat::R2CopyPen);
  EXPECT_EQ(Gdi.Rop, plat::R2XorPen);
  port.EndDraw();
}

TEST_F(DCPortTest, PaletteByColourDepth) {
  TDCPort port;
  EXPECT_FALSE(port.PrivatePalettesEnabled());
  port.BeginDraw(TestDC);
  // Set after BeginDraw, so the port has to look up the depth when the palette is asked for and
  // cannot rely on a value from the start of the round.
  Gdi.BitsPixelOf[TestDC] = 24;
  size_t m = Mark();
  port.EnablePaletteOp();
  EXPECT_EQ(CountSince(m, "SelectPalette"), 0u);
  EXPECT_TRUE(port.PrivatePalettesEnabled());
#ifdef _WIN32 // the native build makes no palettes
  Gdi.BitsPixelOf[TestDC] = 8;
  m = Mark();
  port.EnablePaletteOp();
  EXPECT_EQ(CountSince(m, "SelectPalette"), 1u);
  EXPECT_EQ(CountSince(m, "RealizePalette"), 1u);
  EXPECT_FALSE(port.PrivatePalettesEnabled());
  EXPECT_EQ(port.CurPalette, port.StandardPal);
#endif
  port.EndDraw();
}

TEST_F(DCPortTest, BitmapAlignment) {
  // The low hex digit places horizontally and the high one vertically: 1 is near, 2 far, 3
  // centred, and 0, 4 and 7 act as near. In the 100 by 50 area a 20 by 10 bitmap goes to 110 - 20
  // = 90 and 70 - 10 = 60 for 0x22, and to 10 + 80 / 2 = 50 and 20 + 40 / 2 = 40 for 0x33.
  struct Row {
    uint8_t Align;
    TPoint At;
  } rows[] = {{0x11, {10, 20}}, {0x22, {90, 60}},  {0x33, {50, 40}},
              {0x00, {10, 20}}, {0x47, {10, 20}}, {0x31, {10, 40}}};
  TDCPort port;
  port.BeginDraw(TestDC);
  plat::TGdiObject bmp = Gdi.MakeBitmap(20, 10);
  for (auto& r : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << int(r.Align));
    // Declared inside the loop because DrawBitMap overwrites it with the rectangle it actually
    // used.
    TRect area{10, 20, 110, 70};
    size_t m = Mark();
    port.DrawBitMap(area, bmp, r.Align);
    EXPECT_EQ(area, (TRect{r.At.X, r.At.Y, r.At.X + 20, r.At.Y + 10}));
    auto blt = Since(m, "BitBlt");
    ASSERT_EQ(blt.size(), 1u);
    EXPECT_EQ(blt[0].Args[0], r.At.X);
    EXPECT_EQ(blt[0].Args[1], r.At.Y);
    EXPECT_EQ(blt[0].Args[6], plat::RopSrcCopy);
  }
  // The bitmap is 20 by 10, so the source shrinks to 15..20 by 5..10, and the area follows to 5 by
  // 5 at its near corner.
  TRect area{0, 0, 100, 100}, src{15, 5, 40, 40}; // clipped to the bitmap
  port.DrawBitMap(area, src, bmp, 0x11);
  EXPECT_EQ(src, (TRect{15, 5, 20, 10}));
  EXPECT_EQ(area, (TRect{0, 0, 5, 5}));
  port.EndDraw();
}

TEST_F(DCPortTest, DibTransferSizesAndTransparency) {
  TDCPort port;
  port.BeginDraw(TestDC);
  TBitmapInfoHeader hdr;
  hdr.biWidth = 4;
  hdr.biHeight = 3;
  uint32_t bits[12]{};
  port.StretchDIB({10, 10, 20, 20}, bits, &hdr, nullptr);
  auto s = Gdi.Of("StretchDIBits");
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].Args[2], 11); // one more than right - left
  EXPECT_EQ(s[0].Args[6], 4);
  EXPECT_EQ(s[0].Args[7], 3);
  size_t live = Gdi.Live.size();
  // The last argument selects the route: the alpha marker must lead to AlphaBlend, a colour value
  // to TransparentBlt with that colour as key. Each must be recorded once.
  port.TransparentStretchDIB({10, 10, 20, 20}, bits, &hdr, nullptr, TranspAlphaChannel);
  port.TransparentStretchDIB({10, 10, 20, 20}, bits, &hdr, nullptr, 0x00FF00FF);
  auto a = Gdi.Of("AlphaBlend");
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].Args[2], 10); // no extra pixel
  EXPECT_EQ(a[0].Args[8], 255);
  auto t = Gdi.Of("TransparentBlt");
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].Args[8], 0x00FF00FF);
  EXPECT_EQ(Gdi.Live.size(), live); // the temporary bitmap is gone
  port.EndDraw();
}

#ifdef _WIN32
// A 2 x 1 top-down 32-bit DIB: a magenta pixel and an opaque red one (alpha 255), or a
// transparent one (alpha 0) for the alpha case.
TEST(DCPortDrawn, TransparentDibOnADibSection) {
  struct Row {
    uint32_t Transp;
    uint32_t Left; // source pixel 0, as 0xAARRGGBB
  } rows[] = {{0x00FF00FF, 0x00FF00FF}, {TranspAlphaChannel, 0x00000000}};
  for (auto& r : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << r.Transp);
    plat::TDibSection dib;
    ASSERT_TRUE(plat::CreateDibSection(10, 10, dib));
    // White everywhere, so an untouched pixel differs from both the magenta and the red of the
    // source.
    std::fill(dib.Bits, dib.Bits + 100, 0x00FFFFFFu);
    struct {
      TBitmapInfoHeader H;
    } info;
    info.H.biWidth = 2;
    // A negative height marks the rows as stored from the top down.
    info.H.biHeight = -1;
    info.H.biBitCount = 32;
    uint32_t px[2] = {r.Left, 0xFFFF0000u};
    {
      // The inner scope destroys the port before the DIB section and its context are freed.
      TDCPort port;
      port.BeginDraw(dib.DC);
      port.TransparentStretchDIB({0, 0, 2, 1}, px, &info.H, nullptr, r.Transp);
      port.EndDraw();
    }
    EXPECT_EQ(dib.Bits[0] & 0xFFFFFF, 0xFFFFFFu); // destination kept
    EXPECT_EQ(dib.Bits[1] & 0xFFFFFF, 0xFF0000u); // red drawn
    EXPECT_EQ(dib.Bits[2] & 0xFFFFFF, 0xFFFFFFu); // no extra pixel
    plat::FreeDibSection(dib);
  }
}
#endif

} // namespace
