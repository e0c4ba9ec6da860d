/*
 * Tests the formatted text with fonts of fixed widths, so that line breaks, bounds and stretched
 * blanks can be worked out by hand. The usual path is Append, EndText, perhaps HorFit, and then a
 * look at the lines through the public queries. The last test swaps in a real port font over the
 * GDI recorder to check that widths and heights come from it.
 */
#include "gui/graphics/formtext.h"

#include <gtest/gtest.h>

#include <string>

#include "gui/graphics/grport_testutil.h"
#include "gui/graphics/portfont.h"
#include "platform/testsupport/gdirecorder.h"

namespace {

// Fixed widths: every character Width, a blank BlankWidth.
class TFixedFont : public TFormTextFont {
public:
  // The name and size fill the style record; fonts whose records are equal share one style in the
  // text, so tests that need separate runs give different names.
  explicit TFixedFont(std::u16string Name, int32_t AWidth = 10, int32_t ABlank = 5,
                      int32_t AHeight = 13)
      : FWidth(AWidth), FBlank(ABlank), FHeight(AHeight) {
    FInfo.Name = std::move(Name);
    FInfo.Size = 20;
  }
  const TGrFontInfo& Style() override { return FInfo; }
  int32_t Ascent() override { return FHeight - 3; }
  int32_t Descent() override { return 3; }
  int32_t Height() override { return FHeight; }
  int32_t CellHeight() override { return FHeight; }
  void ExtTextWidth(std::u16string_view Text, std::vector<int32_t>& Widths) override {
    Widths.clear();
    for (char16_t c : Text) Widths.push_back(c == u' ' ? FBlank : FWidth);
  }

private:
  TGrFontInfo FInfo;
  int32_t FWidth, FBlank, FHeight;
};

// N must name an existing line, because a null from GetLine would be dereferenced. The same holds
// for LineWidths.
std::u16string LineText(const TFormText& T, int32_t N) {
  std::u16string s;
  for (const TCharCell& c : T.GetLine(N)->Cells) s += c.Ch;
  return s;
}

std::vector<int32_t> LineWidths(const TFormText& T, int32_t N) {
  std::vector<int32_t> w;
  for (const TCharCell& c : T.GetLine(N)->Cells) w.push_back(c.CurW);
  return w;
}

class FormTextTest : public testing::Test {
protected:
  TFixedFont Arial{u"Arial"};
  // Ascent is 20 - 3 = 17, against 10 for Arial, so mixed lines show which font decides.
  TFixedFont Times{u"Times", 7, 4, 20};
  TFormText T;
};

TEST_F(FormTextTest, AppendsFillLinesOfAtMost255) {
  // 600 splits into 255, 255 and 90.
  T.Append(std::u16string(600, u'x'), Arial);
  ASSERT_EQ(T.Count(), 1);
  EXPECT_EQ(T.LinesCount(), 0); // build mode
  T.EndText();
  ASSERT_EQ(T.LinesCount(), 3);
  EXPECT_EQ(T.GetLine(0)->Count(), 255);
  EXPECT_EQ(T.GetLine(1)->Count(), 255);
  EXPECT_EQ(T.GetLine(2)->Count(), 90);
  EXPECT_EQ(T.GetLine(3), nullptr);
  EXPECT_EQ(T.GetLine(-1), nullptr);

  TFormText two;
  two.Append(u"abc", Arial);
  two.Append(u"def", Arial);
  // Neither adds a cell nor opens a paragraph; the two texts before it share one line.
  two.Append(u"", Arial);
  two.EndText();
  ASSERT_EQ(two.LinesCount(), 1);
  EXPECT_EQ(LineText(two, 0), u"abcdef");

  TFormText none;
  none.Append(u"", Arial);
  EXPECT_EQ(none.Count(), 0);
  none.EndText();
  none.Append(u"late", Arial); // outside build mode
  EXPECT_EQ(none.Count(), 0);
}

TEST_F(FormTextTest, ParagraphBreaks) {
  T.ParBreak(Arial);
  T.ParBreak(Times);
  T.EndText();
  ASSERT_EQ(T.Count(), 2);
  ASSERT_EQ(T.LinesCount(), 2);
  TTextLineMetrics lm;
  T.GetLineMetrics(0, lm);
  // The empty line takes the height of its font plus one, 13 + 1, so the second paragraph starts
  // at 14.
  EXPECT_EQ(lm.Height, 14);
  EXPECT_EQ(lm.Width, 0);
  T.GetLineMetrics(1, lm);
  EXPECT_EQ(lm.Height, 21);
  EXPECT_EQ(lm.Org, (TPoint{0, 14}));
  EXPECT_EQ(lm.MaxAsc, 17);

  // Text after a break starts a new paragraph.
  TFormText u;
  u.Append(u"ab", Arial);
  // Only closes the paragraph that holds "ab"; without text before it, as above, a break makes an
  // empty paragraph.
  u.ParBreak(Arial);
  u.Append(u"cd", Arial);
  u.EndText();
  EXPECT_EQ(u.Count(), 2);
  EXPECT_EQ(LineText(u, 1), u"cd");
  // Both texts and the break found the same style.
  EXPECT_EQ(u.StyleList.size(), 1u);
}

TEST_F(FormTextTest, RunsOfStyles) {
  T.Append(u"ab", Arial);
  T.Append(u"cde", Times);
  T.Append(u"f", Arial);
  T.EndText();
  // Three runs but only two styles: the last run goes back to the first style, yet is not joined
  // with the first run.
  ASSERT_EQ(T.SubStrCount(0), 3);
  EXPECT_EQ(T.StyleList.size(), 2u);
  auto r1 = T.GetSubStr(0, 1);
  ASSERT_TRUE(r1);
  EXPECT_EQ(r1->S, u"cde");
  EXPECT_EQ(r1->Count, 3);
  EXPECT_EQ(r1->CharW, (std::vector<int32_t>{7, 7, 7}));
  EXPECT_EQ(r1->W, 21);
  EXPECT_EQ(r1->H, 20);
  EXPECT_EQ(r1->Style.Name, u"Times");
  EXPECT_EQ(T.GetSubStr(0, 3), nullptr);
  EXPECT_EQ(T.GetSubStr(1, 0), nullptr);
  EXPECT_EQ(T.SubStrCount(5), 0);
  TTextLineMetrics lm;
  T.GetLineMetrics(0, lm);
  EXPECT_EQ(lm.Width, 20 + 21 + 10);
  EXPECT_EQ(lm.Height, 20); // the taller font; the line's own style adds 1 to 13 only
}

TEST_F(FormTextTest, InlinePictures) {
  TDib pic(12, 30, 2);
  T.Append(u"a", Arial);
  T.AppendBitmap(pic);
  T.EndText();
  ASSERT_EQ(T.SubStrCount(0), 2);
  EXPECT_EQ(T.GetLine(0)->Cells[1].Ch, PictureChar);
  auto r = T.GetSubStr(0, 1);
  ASSERT_TRUE(r && r->DibInfo);
  EXPECT_NE(r->DibInfo, &pic); // the text keeps its own copy
  EXPECT_EQ(r->DibInfo->Width(), 12);
  EXPECT_EQ(r->W, 12);
  EXPECT_EQ(r->H, 30);
  EXPECT_EQ(r->Descent, 0);
  TRect b;
  T.GetBound(b);
  // The right edge is 10 + 12 - 1, and the bottom comes from the picture, 30 - 1, as it is taller
  // than the font's 14.
  EXPECT_EQ(b, (TRect{0, 0, 21, 29}));
}

TEST_F(FormTextTest, Bounds) {
  TRect b{1, 2, 3, 4};
  T.Append(u"abcde", Arial);
  T.GetBound(b);
  EXPECT_EQ(b, (TRect{0, 0, 0, 0}));
  T.EndText();
  T.GetBound(b);
  EXPECT_EQ(b, (TRect{0, 0, 49, 13}));
  T.GetLineBound(0, b);
  EXPECT_EQ(b, (TRect{0, 0, 49, 13}));
  T.GetLineBound(1, b);
  EXPECT_EQ(b, (TRect{0, 0, 0, 0}));
  // Filled with sevens to show that asking for a missing line leaves the record alone.
  TTextLineMetrics lm{7, 7, {7, 7}, 7, 7};
  T.GetLineMetrics(1, lm);
  EXPECT_EQ(lm.Height, 7);
  T.Clear();
  EXPECT_TRUE(T.BuildMode);
  EXPECT_EQ(T.Count(), 0);
  EXPECT_EQ(T.LinesCount(), 0);
}

TEST_F(FormTextTest, FullJustification) {
  // "aaaa bbb c " is 90 wide without its trailing blank; the long word goes on.
  T.Append(u"aaaa bbb c dddddddddd", Arial);
  T.EndText();
  // The first three words take 95 with their blanks, and the next needs 100, so it starts a new
  // line. Without the trailing blank the line is 90; the two inner blanks share the missing 10 and
  // grow from 5 to 10, while the trailing one stays at 5.
  T.HorFit(JustFull, 100, u"");
  ASSERT_EQ(T.LinesCount(), 2);
  EXPECT_EQ(LineText(T, 0), u"aaaa bbb c ");
  EXPECT_EQ(LineWidths(T, 0),
            (std::vector<int32_t>{10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 5}));
  EXPECT_EQ(T.GetLine(0)->Bound.Right, 100);
  // The last line of the paragraph stays left.
  EXPECT_EQ(T.GetLine(1)->Bound.Left, 0);
  EXPECT_EQ(T.GetLine(1)->Bound.Right, 100);
  EXPECT_EQ(LineWidths(T, 1), std::vector<int32_t>(10, 10));

  // Three blanks share 10 pixels with a carry: 8, 9, 8 (from the right), summing to the width.
  TFormText c;
  c.Append(u"aa b c d eeeeeeeeee", Arial);
  c.EndText();
  c.HorFit(JustFull, 75, u"");
  ASSERT_GE(c.LinesCount(), 2);
  EXPECT_EQ(LineText(c, 0), u"aa b c d ");
  std::vector<int32_t> w = LineWidths(c, 0);
  EXPECT_EQ(w[2], 8);
  EXPECT_EQ(w[4], 9);
  EXPECT_EQ(w[6], 8);
  // The trailing blank takes no part in the stretching.
  EXPECT_EQ(w[8], 5);

  // Re-fitting starts from the natural widths.
  T.HorFit(JustLeft, 100, u"");
  // The blank that full justification had widened to 10 is back at 5.
  EXPECT_EQ(LineWidths(T, 0)[4], 5);
}

TEST_F(FormTextTest, OtherJustifications) {
  T.Append(u"abc def", Arial); // 65 wide
  T.EndText();
  // With 35 pixels to spare, right starts at 35 and centre at 35 / 2 = 17. Full stays at 0 to 65
  // because the only line is also the last.
  struct Row {
    uint8_t Just;
    int32_t Left, Right;
  } rows[] = {{JustLeft, 0, 65}, {JustRight, 35, 100}, {JustCenter, 17, 82}, {JustFull, 0, 65}};
  for (const Row& r : rows) {
    SCOPED_TRACE(int(r.Just));
    T.HorFit(r.Just, 100, u"");
    EXPECT_EQ(T.GetLine(0)->Bound.Left, r.Left);
    EXPECT_EQ(T.GetLine(0)->Bound.Right, r.Right);
    EXPECT_EQ(T.Pars[0]->Bound.Left, r.Left);
  }
}

TEST_F(FormTextTest, HorFitBreaks) {
  T.Append(u"aa bbbbbbbbbbbb cc", Arial);
  T.EndText();
  // "aa " takes 25, and the long word with its blank 125, so it moves to the next line. As nothing
  // fits behind it, "cc" moves on as well.
  T.HorFit(JustLeft, 50, u"");
  ASSERT_EQ(T.LinesCount(), 3);
  EXPECT_EQ(LineText(T, 0), u"aa ");
  EXPECT_EQ(LineText(T, 1), u"bbbbbbbbbbbb "); // wider than 50, alone
  EXPECT_EQ(LineText(T, 2), u"cc");
  EXPECT_EQ(T.GetLine(1)->Bound.Top, 14);

  TFormText h;
  h.Append(u"ab-cd ef", Arial);
  h.EndText();
  // "ab-" is exactly 30 and fits; "cd " would bring the line to 55. The hyphen stays at the end of
  // its line.
  h.HorFit(JustLeft, 30, u"-");
  ASSERT_EQ(h.LinesCount(), 3);
  EXPECT_EQ(LineText(h, 0), u"ab-");
  EXPECT_EQ(LineText(h, 1), u"cd ");
  // The pieces are 30, 25 and 20. With no break characters the whole text counts as one piece, 7 x
  // 10 + 5 = 75, although it now lies on three lines.
  EXPECT_EQ(h.Pars[0]->CalcMinWidth(u"- "), 30);
  EXPECT_EQ(h.Pars[0]->CalcMinWidth(u""), 75);

  TFormText build;
  build.Append(u"a b", Arial);
  build.HorFit(JustLeft, 1, u""); // nothing in build mode
  EXPECT_EQ(build.Pars[0]->Count(), 1);
}

TEST(FormTextPortFont, WidthsComeFromThePortFont) {
  plat::TGdiRecorder gdi;
  // In place before the port is built, so the port's font is measured through the recorder.
  plat::TGdiOverride use{gdi};
  TTestPort port;
  TFormText t;
  t.Append(u"Wi", *port.Font);
  t.ParBreak(*port.Font);
  t.EndText();
  std::vector<int32_t> expected;
  port.Font->ExtTextWidth(u"Wi", expected);
  EXPECT_EQ(LineWidths(t, 0), expected);
  // The line's default style comes from the same font, hence its height plus one.
  EXPECT_EQ(t.GetLine(0)->LHeight, port.Font->Height() + 1);
  // The recorder's own character widths serve as the independent check here.
  EXPECT_EQ(TextExtentWidth(port.DC, u"Wi", 2), gdi.CharWidth(u'W') + gdi.CharWidth(u'i'));
}

} // namespace
