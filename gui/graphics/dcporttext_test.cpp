/*
 * Checks the text output of TDCPort on two levels. The recorder tests put a recorder in place of
 * the platform's GDI and compare the recorded calls with positions worked out from known character
 * widths. The Windows-only tests draw into a pixel buffer and compare whole pictures. The recorder
 * fixture opens a drawing round before each test and closes it afterwards, so a test body only
 * changes the port's state and reads what was recorded.
 */
#include <gtest/gtest.h>

#include "gui/graphics/dcport.h"
#include "platform/testsupport/gdirecorder.h"
#ifdef _WIN32
#include <algorithm>

#include "platform/gdi.h"
#endif

namespace {

const auto TextTestDC = reinterpret_cast<plat::TGdiDC>(0x4DC0);

// Recorder widths: 5 + code % 7, so "abc" is 11 + 5 + 6 = 22 pixels; the default 10-point
// font at 96 pixels per inch is 13 pixels high (ascent 10, descent 3).
class DCPortText : public testing::Test {
protected:
  // Members are built in this order and destroyed in reverse, so the recorder is in place before
  // the port exists and outlives it.
  plat::TGdiRecorder Gdi;
  plat::TGdiOverride Use{Gdi};
  TDCPort Port;

  void SetUp() override {
    Gdi.ClipBox = {0, 0, 200, 100};
    Port.BeginDraw(TextTestDC);
  }
  void TearDown() override { Port.EndDraw(); }
};

// The low four bits of Align place the text across the box and the high four bits down it: 3
// centres, 2 goes to the far edge. For 22 x 13 text in 100 x 50, centring gives (100 - 22) / 2 =
// 39 and (50 - 13) / 2 = 18, the far edge 78 and 37.
TEST_F(DCPortText, DrawTextAlignment) {
  struct Row {
    uint8_t Align;
    TPoint At;
  } rows[] = {{0x33, {39, 18}}, {0x00, {0, 0}}, {0x22, {78, 37}}, {0x11, {0, 0}},
              {0x03, {39, 0}}};
  for (auto& r : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << int(r.Align));
    Gdi.Texts.clear();
    Port.DrawText({0, 0, 100, 50}, u"abc", r.Align);
    ASSERT_EQ(Gdi.Texts.size(), 1u);
    EXPECT_EQ(Gdi.Texts[0].At, r.At);
    EXPECT_EQ(Gdi.Texts[0].Text, u"abc");
  }
}

TEST_F(DCPortText, TextOutOutsideTheClipCollectsButDrawsNothing) {
  Port.CollectBounds = true;
  // An empty text must add nothing, or the saved bound would start at 0, 0.
  Port.TextOut(0, 0, u"");
  Port.TextOut(300, 10, u"abc");
  EXPECT_TRUE(Gdi.Texts.empty());
  TRect b;
  Port.GetSavedBound(b);
  EXPECT_EQ(b, (TRect{300, 10, 323, 24})); // the whole bound, one more right and below
}

TEST_F(DCPortText, EscapementTurnsTheBound) {
  Port.CollectBounds = true;
  // Escapement counts tenths of a degree, so 900 is a quarter turn.
  Port.Font->SetTextEscape(900);
  Port.TextOut(10, 50, u"abc");
  TRect b;
  Port.GetSavedBound(b);
  // 22 x 13 turned a quarter counterclockwise about its top-left corner.
  EXPECT_EQ(b, (TRect{10, 28, 24, 51}));
}

TEST_F(DCPortText, TypeTextRunsOnOneBaseline) {
  Port.SetCurrentPos(10, 40);
  Port.TypeText(u"abc");
  Port.TypeText(u"ab");
  ASSERT_EQ(Gdi.Texts.size(), 2u);
  EXPECT_EQ(Gdi.Texts[0].At, (TPoint{10, 30})); // baseline 40 less the ascent
  // The first text moved the position by its 22 pixels; the 16 of "ab" then bring it to 48.
  EXPECT_EQ(Gdi.Texts[1].At, (TPoint{32, 30}));
  EXPECT_EQ(Gdi.Texts[0].Widths, (std::vector<int32_t>{11, 5, 6}));
  int32_t x, y;
  Port.GetCurrentPos(x, y);
  EXPECT_EQ(x, 48);
  Port.NewTextLine();
  Port.GetCurrentPos(x, y);
  EXPECT_EQ(x, 0);
  // A new line returns to x = 0 and goes one font height down, 40 + 13.
  EXPECT_EQ(y, 53);
}

TEST_F(DCPortText, ShortWidthArrayIsRefused) {
  // Two widths for three characters make the call draw nothing; with a third added, the text goes
  // out with exactly these widths.
  std::vector<int32_t> w{5, 5};
  Port.ExtTextOut(0, 0, u"abc", 3, w);
  EXPECT_TRUE(Gdi.Texts.empty());
  w.push_back(7);
  Port.ExtTextOutS(0, 0, u"abc", 3, w);
  ASSERT_EQ(Gdi.Texts.size(), 1u);
  EXPECT_EQ(Gdi.Texts[0].Widths, w);
}

TEST_F(DCPortText, FitTextShrinksToEightPointsAndRestores) {
  Port.Font->SetSize(20);
  std::u16string text(200, u'w'); // wider than the box at any size: always too high
  Port.TypeFitText(text, {0, 0, 50, 20}, false, false, false);
  // A negative height asks GDI for a character height instead of a cell height. Sizes count half
  // points, so 16 is 8 points: 8 x 96 / 72 = 10.67, rounded to 11.
  std::vector<int64_t> heights;
  for (auto& c : Gdi.Of("CreateFontIndirectW")) heights.push_back(c.Args[0]);
  // 20 half points are 13 pixels, 16 are 11, 15 would be 10.
  ASSERT_FALSE(heights.empty());
  EXPECT_EQ(heights.back(), -11);
  EXPECT_EQ(std::count(heights.begin(), heights.end(), -10), 0);
  ASSERT_EQ(Gdi.Texts.size(), 1u);
  EXPECT_EQ(Port.Font->HPtSize(), 20);
}

TEST_F(DCPortText, SimpleTextKeepsTheMnemonicForThePlatform) {
  Port.TypeSimpleText(5, 5, u"S&ave\tx", false, false);
  auto d = Gdi.Of("DrawTextW");
  ASSERT_EQ(d.size(), 2u); // measure, then draw
  EXPECT_EQ(d[1].Args[4], plat::DtNoClip); // no no-prefix flag: "&" underlines the next
  ASSERT_EQ(Gdi.Texts.size(), 1u);
  // The tab goes out as two blanks, while the ampersand stays in the text.
  EXPECT_EQ(Gdi.Texts[0].Text, u"S&ave  x");
}

TEST_F(DCPortText, XorTextTwiceInvertsTheSameArea) {
  Port.CalcTextWidth(u"a"); // realises the font, whose measuring context lives with it
  size_t live = Gdi.Live.size();
  Port.SetRop2(plat::R2XorPen);
  Port.TextOut(10, 10, u"abc");
  Port.TextOut(10, 10, u"abc");
  auto b = Gdi.Of("BitBlt");
  ASSERT_EQ(b.size(), 2u);
  // Inverting the same pixels with the same source twice restores them, so both copies must agree
  // in every argument.
  EXPECT_EQ(b[0].Args, b[1].Args);
  EXPECT_EQ(b[0].Args[6], plat::RopSrcInvert);
  // Temporary objects made for the drawing must be gone again, which brings the count back to its
  // earlier value.
  EXPECT_EQ(Gdi.Live.size(), live);
}

TEST_F(DCPortText, MissingGlyphFallsBackToThePlatform) {
  // The recorder now has a glyph for "a" but none for U+4E00. The string must still go out as one
  // platform text although antialiasing is on.
  Gdi.MissingGlyphFrom = 0x4000;
  Port.UseAntialiasing = true;
  Port.TextOut(0, 0, u"a\u4E00");
  ASSERT_EQ(Gdi.Texts.size(), 1u);
  EXPECT_TRUE(TDCPort::HasUnsupportedChars(TextTestDC, u"a\u4E00"));
  EXPECT_EQ(TDCPort::GetFontSupportedChars(TextTestDC, u"a\u4E00"),
            (std::vector<bool>{true, false}));
  EXPECT_TRUE(TDCPort::GetFontSupportedChars(TextTestDC, u"").empty());
}

TEST_F(DCPortText, TypingCollectsAndDrawsAfterwards) {
  Port.BeginTyping();
  Port.Font->SetSize(30);
  Port.TypeText(u"abc");
  Port.NewTextLine();
  Port.TypeText(u"de");
  // Typing is still open here, so this call may not draw yet.
  Port.TypingOut(0, 0);
  EXPECT_TRUE(Gdi.Texts.empty());
  Port.EndTyping();
  // The size 30 set while typing belongs to the collected text; the port's font returns to the 20
  // it had before.
  EXPECT_EQ(Port.Font->HPtSize(), 20);
  Port.TypingOut(5, 5);
  ASSERT_EQ(Gdi.Texts.size(), 2u);
  EXPECT_EQ(Gdi.Texts[0].Text, u"abc");
  EXPECT_EQ(Gdi.Texts[1].Text, u"de");
  EXPECT_EQ(Gdi.Texts[0].At.X, 5);
  EXPECT_GT(Gdi.Texts[1].At.Y, Gdi.Texts[0].At.Y);
  EXPECT_EQ(Port.Font->HPtSize(), 20);
}

TEST_F(DCPortText, CalcTextWidthWithoutADrawingRound) {
  // This port never begins a drawing round, so measuring must work without one and leave MemDC
  // null.
  TDCPort idle;
  EXPECT_EQ(idle.CalcTextWidth(u"abc"), 22);
  EXPECT_EQ(idle.CalcTextWidth(u""), 0);
  EXPECT_EQ(idle.MemDC, nullptr);
}

#ifdef _WIN32
class DCPortTextDrawn : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(plat::CreateDibSection(W, H, Dib)); }
  void TearDown() override { plat::FreeDibSection(Dib); }
  void Clear(uint32_t Rgb) { std::fill(Dib.Bits, Dib.Bits + W * H, Rgb); }
  std::vector<uint32_t> Pixels() const { return {Dib.Bits, Dib.Bits + W * H}; }
  static constexpr int32_t W = 120, H = 40;
  plat::TDibSection Dib;
};

TEST_F(DCPortTextDrawn, XorTextTwiceRestoresTheBackground) {
  // The background varies from pixel to pixel, so filling the area with one colour could not pass
  // for restoring it.
  for (int32_t i = 0; i < W * H; ++i) Dib.Bits[i] = 0x102030u * (i % 5) + 0x0A0B0Cu;
  auto before = Pixels();
  TDCPort port;
  port.BeginDraw(Dib.DC);
  port.SetRop2(plat::R2XorPen);
  port.Font->SetColor(0x0000FF);
  port.TextOut(5, 5, u"Xor text");
  // Without this check the test would also pass if neither call drew.
  EXPECT_NE(Pixels(), before);
  port.TextOut(5, 5, u"Xor text");
  port.EndDraw();
  EXPECT_EQ(Pixels(), before);
}

TEST_F(DCPortTextDrawn, AmpersandUnderlinesTheNextLetter) {
  // Each text gets a fresh port on a white picture, so only the text can make the results differ.
  auto draw = [&](const std::u16string& Text) {
    Clear(0xFFFFFFu);
    TDCPort port;
    port.BeginDraw(Dib.DC);
    port.TypeSimpleText(2, 2, Text, false, false);
    port.EndDraw();
    return Pixels();
  };
  auto plain = draw(u"Save"), marked = draw(u"S&ave");
  TDCPort measure;
  measure.BeginDraw(Dib.DC);
  // The DC's selected font is the port's: the platform measures "S" and "Sa" in it.
  int32_t s = measure.CalcTextWidth(u"S"), sa = measure.CalcTextWidth(u"Sa");
  measure.EndDraw();
  int32_t differing = 0, outside = 0;
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x)
      if (plain[y * W + x] != marked[y * W + x]) {
        ++differing;
        // The "a" spans s to sa from the text's start at 2, with one pixel of slack on each side.
        if (x < 2 + s - 1 || x > 2 + sa + 1) ++outside;
      }
  EXPECT_GT(differing, 0);  // the underline
  EXPECT_EQ(outside, 0);    // below "a" only: no "&" drawn, nothing moved
}
#endif

} // namespace
