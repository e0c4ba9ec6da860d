/*
 * Checks the font's sizes, its platform description both ways, change tracking, metrics and text
 * widths against a recorded GDI, and on Windows against a real device context as well. A
 * refreshing query goes through the test port's FontChanged, which selects the font, sets up its
 * metrics and clears Modified. Tests therefore set the recorder's widths and metrics before the
 * query that reads them, and clear Modified by hand where they watch it.
 */
#include "gui/graphics/portfont.h"

#include <gtest/gtest.h>

#include "gui/graphics/grport_testutil.h"
#include "platform/testsupport/gdirecorder.h"
#ifdef _WIN32
#include "platform/gdi.h"
#include "platform/testsupport/scopedset.h"
#endif

namespace {

// The override precedes the port, so the port is built on the recorder and, members being
// destroyed in reverse order, released on it too.
class PortFontTest : public testing::Test {
protected:
  plat::TGdiRecorder Gdi;
  plat::TGdiOverride Use{Gdi};
  TTestPort Port; // 96 pixels per inch
  TPortFont& Font = *Port.Font;
};

TEST_F(PortFontTest, CellHeights) {
  struct Row {
    int32_t Ppi, Size;
    uint16_t Style;
    int32_t Cell;
  } rows[] = {
      {96, 20, 0, 13},               // 13.33
      {96, 20, gfsSuperscript, 8},   // TrueRound(13 x 0.65 = 8.45)
      {96, 20, gfsSubscript, 8},
      {96, 0, 0, 1},
      {96, 0, gfsSubscript, 1},      // 0.65 rounds to 1
      {96, 30, 0, 20},
      {72, 5, 0, 2},                 // 2.5: ties go to even
      {72, 7, 0, 4},                 // 3.5
      {300, 20, 0, 42},              // 41.67
      {96, -20, 0, 1},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.Ppi << " ppi, size " << r.Size << " style " << r.Style);
    Port.Ppi = r.Ppi;
    Font.SetSize(r.Size);
    Font.SetStyleSet(r.Style);
    EXPECT_EQ(Font.CellHeight(), r.Cell);
  }
  // With no port there is no resolution, and the cell falls to its minimum.
  TPortFont alone(nullptr);
  EXPECT_EQ(alone.CellHeight(), 1);
}

TEST_F(PortFontTest, LogFontOfBoldItalicUnderlined) {
  Font.SetFont(u"Tahoma", 20, gfsBold | gfsItalic | gfsUnderline, 0xFF);
  // SetFont leaves the charset alone, so it goes in with a whole record. SetFrom drops a custom
  // width, so SetAveWidth has to come later.
  Font.SetFrom([&] {
    TGrFontInfo f = Font.Style();
    f.Charset = u"204"; // the platform font always asks for the default set
    return f;
  }());
  Font.UseAllFonts();
  Font.SetAveWidth(6);
  Font.SetTextEscape(900);
  plat::TLogFontW lf;
  // Stale values that must be gone afterwards, since GetLogFont starts from an empty record.
  lf.lfOrientation = 5;
  lf.lfPitchAndFamily = 9;
  Font.GetLogFont(lf);
  EXPECT_EQ(lf.lfHeight, -13);
  EXPECT_EQ(lf.lfWidth, 6);
  EXPECT_EQ(lf.lfEscapement, 900);
  EXPECT_EQ(lf.lfOrientation, 0);
  EXPECT_EQ(lf.lfWeight, 700);
  EXPECT_EQ(lf.lfItalic, 1);
  EXPECT_EQ(lf.lfUnderline, 1);
  EXPECT_EQ(lf.lfStrikeOut, 0);
  EXPECT_EQ(lf.lfCharSet, 1);
  EXPECT_EQ(lf.lfOutPrecision, 4);
  EXPECT_EQ(lf.lfClipPrecision, 0);
  EXPECT_EQ(lf.lfQuality, 1);
  EXPECT_EQ(lf.lfPitchAndFamily, 0);
  EXPECT_EQ(std::u16string(lf.lfFaceName), u"Tahoma");

  Font.UseOnlyTTFonts();
  Font.SetStyleSet(gfsStrikeOut);
  // Longer than a face name may be: 31 units and the terminating null remain.
  Font.SetName(std::u16string(40, u'x'));
  Font.GetLogFont(lf);
  EXPECT_EQ(lf.lfOutPrecision, 7);
  EXPECT_EQ(lf.lfWeight, 400);
  EXPECT_EQ(lf.lfStrikeOut, 1);
  EXPECT_EQ(std::u16string(lf.lfFaceName), std::u16string(31, u'x'));
}

// Sizes are half points made from whole points: 13 pixels are 9.75 points, rounded to 10, size 20;
// 64 are 48, size 96. Height 0 gives the minimum of 1, and bold starts at weight 600.
TEST_F(PortFontTest, SetLogFontMeasuresAtTheScreensResolution) {
  plat::test::TScopedSet pixels(ScreenLogPixelsY, 96);
  Port.Ppi = 300; // whatever the port
  struct Row {
    int32_t Height, Weight;
    int32_t Size;
    uint16_t Style;
  } rows[] = {{-13, 600, 20, gfsBold}, {-13, 599, 20, 0}, {13, 400, 20, 0},
              {-1, 400, 2, 0},         {0, 400, 1, 0},    {-64, 700, 96, gfsBold}};
  for (auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "height " << r.Height << " weight " << r.Weight);
    plat::TLogFontW lf;
    lf.lfHeight = r.Height;
    lf.lfWeight = r.Weight;
    lf.lfCharSet = 204;
    lf.lfWidth = 4;
    lf.lfEscapement = 450;
    std::copy_n(u"Courier New", 11, lf.lfFaceName);
    Font.SetColor(0xFF00);
    Font.SetLogFont(lf);
    EXPECT_EQ(Font.Style().Size, r.Size);
    EXPECT_EQ(Font.Style().Style, r.Style);
    EXPECT_EQ(Font.Style().Name, u"Courier New");
    EXPECT_EQ(Font.Style().Charset, u"204");
    EXPECT_EQ(Font.Style().Color, 0xFF00u); // kept
    EXPECT_EQ(Font.CustWidth, 4);
    EXPECT_EQ(Font.Escape, 450);
  }
  plat::TLogFontW lf;
  lf.lfItalic = lf.lfUnderline = lf.lfStrikeOut = 1;
  lf.lfHeight = -13;
  Font.SetLogFont(lf);
  EXPECT_EQ(Font.Style().Style, gfsItalic | gfsUnderline | gfsStrikeOut);
  TPortFont alone(nullptr);
  // Without a port the size is 1 even though the screen's resolution is known.
  alone.SetLogFont(lf);
  EXPECT_EQ(alone.Style().Size, 1);
}

TEST_F(PortFontTest, StyleBitsAndModified) {
  Font.SetStyleSet(gfsBold);
  // Cleared by hand, as no query here realises the font; the flag then shows whether the next call
  // counts as a change.
  Font.Modified = false;
  Font.StyleOn(gfsBold | gfsItalic); // one of them is set: nothing at all
  EXPECT_EQ(Font.Style().Style, gfsBold);
  EXPECT_FALSE(Font.Modified);
  Font.SetStyleSet(gfsSubscript);
  Font.StyleOn(gfsSuperscript);
  EXPECT_EQ(Font.Style().Style, gfsSuperscript);
  Font.StyleOn(gfsSubscript);
  EXPECT_EQ(Font.Style().Style, gfsSubscript);
  Font.StyleOff(gfsBold);
  Font.Modified = false;
  Font.StyleOff(gfsBold | gfsItalic);
  Font.SetStyleSet(gfsSubscript);
  EXPECT_FALSE(Font.Modified);
  Font.SetAveWidth(5);
  EXPECT_TRUE(Font.Modified);
  // Taking off a bit that is set drops the custom width.
  Font.StyleOff(gfsSubscript);
  EXPECT_EQ(Font.CustWidth, 0);

  // The colour is no part of the platform font: the port hears of it, Modified stays.
  Font.Modified = false;
  // Counted from here, because building the font has already reported a colour.
  int32_t heard = Port.FontColorChanges;
  Font.SetColor(0xFF);
  Font.SetColor(0xFF);
  EXPECT_EQ(Port.FontColorChanges, heard + 1);
  TGrFontInfo f = Font.Style();
  f.Color = 0xFF00;
  Font.SetFrom(f);
  Font.SetFrom(f); // told again, even for the same colour
  // One for the first SetColor and one for each SetFrom.
  EXPECT_EQ(Port.FontColorChanges, heard + 3);
  EXPECT_FALSE(Font.Modified);
  // Setters given the values already held leave the flag alone.
  Font.SetFont(f.Name, f.Size, f.Style, f.Color);
  Font.SetName(f.Name);
  Font.SetSize(f.Size);
  Font.UseOnlyTTFonts();
  EXPECT_FALSE(Font.Modified);
  Font.SetAveWidth(7);
  // Only the custom width now differs from f, so it alone must raise the flag.
  Font.Modified = false;
  Font.SetFrom(f); // a custom width is dropped
  EXPECT_TRUE(Font.Modified);
  EXPECT_EQ(Font.CustWidth, 0);
  Font.Modified = false;
  Font.UseAllFonts();
  EXPECT_TRUE(Font.Modified);
}

TEST_F(PortFontTest, MetricsOfSuperscriptKeepRoomForTheBaseFont) {
  Font.SetSize(20); // cell 13 at 96 ppi
  // This query realises the font through the port, which is what clears Modified below.
  EXPECT_EQ(Font.Height(), 13);
  EXPECT_EQ(Font.Ascent(), 10);
  EXPECT_EQ(Font.Descent(), 3);
  EXPECT_FALSE(Font.Modified);
  // Reduced font 8 high (ascent 6, descent 2), base 13 (ascent 10, descent 3); d = 1.
  Font.StyleOn(gfsSuperscript);
  // Twice the reduced height of 8. The superscript's ascent is d + 10 and its descent d + 3.
  EXPECT_EQ(Font.Height(), 16);
  EXPECT_EQ(Font.CharHeight(), 8);
  EXPECT_EQ(Font.Ascent(), 11);
  EXPECT_EQ(Font.Descent(), 4);
  Font.StyleOn(gfsSubscript);
  // The reduced height 8 less the base descent 3 and d.
  EXPECT_EQ(Font.Ascent(), 4);
  EXPECT_EQ(Font.Descent(), 4);
  EXPECT_EQ(Font.Height(), 16);
  // The base font was made with a positive cell height and released again.
  auto made = Gdi.Of("CreateFontIndirectW");
  // GetLogFont asks for negative heights, here -13 and -8, so a 13 can come only from the base
  // font.
  EXPECT_TRUE(std::any_of(made.begin(), made.end(), [](auto& c) { return c.Args[0] == 13; }));
}

TEST_F(PortFontTest, WidthsComeFromTheTableForAsciiText) {
  // Set before the first query, because the ASCII table is filled when the font is realised.
  Gdi.Widths[u'W'] = 17;
  Gdi.Metrics.tmAveCharWidth = 6;
  EXPECT_EQ(Font.MaxWidth(), 17);
  EXPECT_EQ(Font.AveWidth(), 6);
  EXPECT_EQ(Font.CharWidth[0], 0);
  EXPECT_EQ(Font.CharWidth[u'a'], Gdi.CharWidth(u'a'));
  TASCIICharWidths copy{};
  Font.GetASCIICharWidths(copy);
  EXPECT_EQ(copy, Font.CharWidth);

  // The font is realised by now, so ASCII text is answered from the table alone.
  size_t calls = Gdi.Calls.size();
  EXPECT_EQ(Font.TextWidth(u"abc"), Gdi.CharWidth(u'a') + Gdi.CharWidth(u'b') + Gdi.CharWidth(u'c'));
  EXPECT_EQ(Font.TextWidth(u""), 0);
  // Longer than the text and filled with other values, to show that Widths is resized and
  // overwritten.
  std::vector<int32_t> w{9, 9, 9, 9};
  EXPECT_EQ(Font.ExtTextWidth(u"Wa", w), 17 + Gdi.CharWidth(u'a'));
  EXPECT_EQ(w, (std::vector<int32_t>{17, Gdi.CharWidth(u'a')}));
  EXPECT_EQ(Gdi.Calls.size(), calls); // no device context touched

  // One unit outside ASCII sends the whole text to the measuring context in a single call.
  EXPECT_EQ(Font.TextWidth(u"a\u00E9"), Gdi.CharWidth(u'a') + Gdi.CharWidth(u'\u00E9'));
  EXPECT_EQ(Gdi.Count("GetTextExtentPoint32W"), 1u);
}

TEST_F(PortFontTest, SurrogatePairsAndMissingGlyphs) {
  Gdi.Metrics.tmAveCharWidth = 6;
  const std::u16string text = u"a\U0001F600\u00E9";
  // The character beyond U+FFFF takes two UTF-16 units, so there are four in all.
  ASSERT_EQ(text.size(), 4u);
  std::vector<int32_t> w;
  // This also realises the font, giving GetCharWidth below a context to measure on.
  int32_t total = Font.ExtTextWidth(text, w);
  int32_t pair = Gdi.CharWidth(text[1]) + Gdi.CharWidth(text[2]);
  EXPECT_EQ(w, (std::vector<int32_t>{Gdi.CharWidth(u'a'), pair, 0, Gdi.CharWidth(u'\u00E9')}));
  EXPECT_EQ(total, Gdi.CharWidth(u'a') + pair + Gdi.CharWidth(u'\u00E9'));

  // A narrow letter without a glyph takes the average width; with a glyph it keeps its own.
  Gdi.Widths[u'\u4E00'] = 1;
  Gdi.Widths[u'\u0301'] = 0;
  Gdi.MissingGlyphFrom = 0x4E00;
  EXPECT_EQ(Font.GetCharWidth(u'\u4E00'), 6);
  Gdi.MissingGlyphFrom = 0xFFFF;
  EXPECT_EQ(Font.GetCharWidth(u'\u4E00'), 1);
  EXPECT_EQ(Font.GetCharWidth(u'\u0301'), 0);
}

TEST_F(PortFontTest, FitHeightToRect) {
  Font.SetSize(30); // 20 pixels high at 96 ppi
  ASSERT_EQ(Font.Height(), 20);
  const TRect r{0, 0, 50, 100};
  Font.FitHeightToRect(r, 4); // 100 / 20 = 5 is not below 4
  Font.FitHeightToRect(r, 0);
  EXPECT_EQ(Font.Style().Size, 30);
  // The ratio 5 is below 10, so the height becomes 100 / 10 = 10.
  Font.FitHeightToRect(r, 10);
  EXPECT_EQ(Font.Style().Size, 15); // height 10: TrueRound(10 / 96 x 144)
  EXPECT_EQ(Font.Height(), 10);
}

TEST_F(PortFontTest, TrueTypeCheckAndTheMeasuringContext) {
  // Either the TrueType or the vector bit will do; 0x01 has neither and passes only when all fonts
  // are allowed.
  struct Row {
    uint8_t Pitch;
    bool Only, Correct;
  } rows[] = {{plat::TmpfTrueType, true, true}, {plat::TmpfVector, true, true},
              {0x01, true, false}, {0x01, false, true}};
  for (auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "pitch " << int(r.Pitch) << " only " << r.Only);
    Gdi.Metrics.tmPitchAndFamily = r.Pitch;
    Font.OnlyTTFonts = r.Only;
    EXPECT_EQ(Font.IsTTFontCorrectSelected(Port.DC), r.Correct);
  }
  Font.Height(); // realised: a measuring context with a font of its own
  ASSERT_NE(Font.LastDC, nullptr);
  Font.SetSize(40);
  Font.Height(); // the old context goes
  // The first realisation had no context to release, so the second accounts for the one deletion.
  EXPECT_EQ(Gdi.Count("DeleteDC"), 1u);
  Font.DeleteLastDC();
  EXPECT_EQ(Font.LastDC, nullptr);
  EXPECT_TRUE(Gdi.Live.empty());
}

TEST_F(PortFontTest, EscapementInRadians) {
  // 900 tenths of a degree are 90 degrees.
  Font.SetTextEscape(900);
  EXPECT_DOUBLE_EQ(Font.EscapeInRad(), 3.14159265358979323846 / 2);
}

#ifdef _WIN32
// Metrics of a real face (Arial resolves to a metric-compatible TrueType face under Wine),
// compared with what the platform measures on the same context.
TEST(PortFontOnADC, MetricsAgreeWithThePlatform) {
  plat::TDibSection dib;
  ASSERT_TRUE(plat::CreateDibSection(10, 10, dib));
  auto& gdi = plat::Gdi();
  {
    // The inner block ends the port's life before the bitmap's context is freed.
    TTestPort port;
    port.DC = dib.DC;
    TPortFont& font = *port.Font;
    font.SetFont(u"Arial", 24, 0, 0);
    ASSERT_GT(font.Height(), 0);
    EXPECT_NE(font.LastDC, nullptr);

    // The same description is selected into the test's own context, to measure independently of
    // the font's table and LastDC.
    plat::TLogFontW lf;
    font.GetLogFont(lf);
    auto hf = gdi.CreateFontIndirectW(lf);
    auto old = gdi.SelectObject(dib.DC, hf);
    EXPECT_TRUE(font.IsTTFontCorrectSelected(dib.DC));
    auto extent = [&](std::u16string_view t) {
      TPoint s;
      gdi.GetTextExtentPoint32W(dib.DC, t.data(), static_cast<int32_t>(t.size()), s);
      return s.X;
    };
    EXPECT_EQ(font.TextWidth(u"abc"), extent(u"abc"));
    EXPECT_EQ(font.MaxWidth(), extent(u"W"));
    EXPECT_GT(font.MaxWidth(), font.GetCharWidth(u'i'));
    EXPECT_EQ(font.TextWidth(u"\u00C5ngstr\u00F6m"), extent(u"\u00C5ngstr\u00F6m"));
    EXPECT_EQ(font.GetCharWidth(u'\u00E9'), extent(u"\u00E9"));
    std::vector<int32_t> w;
    const std::u16string pair = u"x\U0001D400y";
    EXPECT_EQ(font.ExtTextWidth(pair, w), extent(pair));
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[0], extent(u"x"));
    // Units 1 and 2 are one character, and its width stands at the lead unit.
    EXPECT_EQ(w[1], extent(pair.substr(1, 2)));
    EXPECT_EQ(w[2], 0);
    gdi.SelectObject(dib.DC, old);
    gdi.DeleteObject(hf);
  }
  plat::FreeDibSection(dib);
}
#endif

} // namespace
