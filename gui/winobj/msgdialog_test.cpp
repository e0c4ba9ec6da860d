#include "gui/winobj/msgdialog.h"

#include <gtest/gtest.h>

#include "gui/winobj/dlgtemplate.h"

namespace {

TMessageDialogMetrics Screen1024() {
  TMessageDialogMetrics m;
  m.Init(1024, 768, 32, 32, 13, 13);
  return m;
}

TEST(MessageDialogMetrics, LimitsFromTheScreenAndScalingOnce) {
  TMessageDialogMetrics m = Screen1024();
  EXPECT_EQ(m.MinW, 170);
  EXPECT_EQ(m.MaxW, 682);
  EXPECT_EQ(m.MinH, 76);
  EXPECT_EQ(m.MaxH, 307);
  EXPECT_EQ(m.M, 12);
  EXPECT_EQ(m.TL, 56);
  m.Scale(16); // a larger font: MulDiv(75, 16, 13) and kin, rounded
  EXPECT_EQ(m.BW, 92);
  EXPECT_EQ(m.BH, 31);
  EXPECT_EQ(m.G, 10);
  EXPECT_EQ(m.M, 15);
  EXPECT_EQ(m.TL, 62);
  m.Scale(26); // only the first dialog scales
  EXPECT_EQ(m.BW, 92);
  TMessageDialogMetrics same = Screen1024();
  same.Scale(13);
  EXPECT_EQ(same.BW, 75);
  EXPECT_FALSE(same.Pending);
}

TEST(MessageDialogTexts, CaptionsTimesAndCheckBox) {
  EXPECT_EQ(MessageButtonCaption(1), u"OK");
  EXPECT_EQ(MessageButtonCaption(7), u"Y&es All");
  EXPECT_EQ(MessageButtonCaption(13), u"Details>>>");
  EXPECT_EQ(MessageButtonCaption(14), u"");
  const int32_t times[][2] = {{3600, 3599}, {7322, 3599}, {3599, 3599}, {90, 90}, {1, 1}, {0, 0},
                              {256 * 3600, 3599}, {-5, 0}};
  for (const auto& t : times) EXPECT_EQ(TimeoutInterval(t[0]), t[1]) << t[0];
  EXPECT_EQ(TimeLeftText(3599), u"59:59");
  EXPECT_EQ(TimeLeftCaption(65), u"Time left: 01:05");
  EXPECT_EQ(DontShowAgainCaption(true, false), u"Don't show me again");
  EXPECT_EQ(DontShowAgainCaption(false, false), u"Don't ask me again");
  EXPECT_EQ(DontShowAgainCaption(false, true), u"Don't ask me again in this session");
}

TEST(MessageDialogLists, ChoicesOutsideTheListBecomeZero) {
  EXPECT_EQ(MaxListChoice(3, false), 2);
  EXPECT_EQ(MaxListChoice(3, true), 7);
  EXPECT_EQ(MaxListChoice(40, true), 0x7FFFFFFF); // check boxes: the first 31 items only
  EXPECT_EQ(ClampListChoice(2, 3, false), 2);
  EXPECT_EQ(ClampListChoice(3, 3, false), 0);
  EXPECT_EQ(ClampListChoice(-1, 3, true), 0);
  EXPECT_EQ(ClampListChoice(8, 3, true), 0);
  EXPECT_EQ(ClampListChoice(5, 3, true), 5);
}

// Text of fixed-width characters wrapped at the width, 13 pixels a line.
TTextExtent FixedWidthText(int32_t TextWidth, std::u16string_view, int32_t W) {
  int32_t lines = (TextWidth + W - 1) / W;
  return {std::min(TextWidth, W), lines * 13};
}

TEST(MessageDialogFit, WiderBeforeTaller) {
  const TMessageDialogMetrics m = Screen1024();
  struct Row {
    int32_t TextWidth, WIn;
    int32_t W, H, TW, TH;
  };
  const Row rows[] = {
      // A short text keeps the minimum width and its own height.
      {100, 0, 170, 13, 100, 13},
      // A long line: 554, 566, 578 are too low for 11 lines; at 590 the limit is 145.
      {6000, 0, 590, 143, 590, 143},
      // Too tall at the widest: whole lines below two fifths of the screen, the text scrolls.
      {100000, 0, 674, 299, 674, 1937},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.TextWidth);
    int32_t w = r.WIn, h = 0, tw = 0, th = 0;
    FitMessageText([&](std::u16string_view t, int32_t W) { return FixedWidthText(r.TextWidth, t, W); },
                   m, u"text", 0, false, 13, 0, w, h, tw, th);
    EXPECT_EQ(w, r.W);
    EXPECT_EQ(h, r.H);
    EXPECT_EQ(tw, r.TW);
    EXPECT_EQ(th, r.TH);
  }
}

TEST(MessageDialogFit, StartsFromTheControlsWidthAndCountsMargins) {
  const TMessageDialogMetrics m = Screen1024();
  std::vector<int32_t> widths;
  auto measure = [&](std::u16string_view, int32_t W) {
    widths.push_back(W);
    return TTextExtent{W, 1000};
  };
  int32_t w = 600, h = 0, tw = 0, th = 0;
  FitMessageText(measure, m, u"x", 0x00030002, false, 13, 2, w, h, tw, th);
  // 600 lies in the fourth step above 554; then steps of 12 up to 682.
  ASSERT_FALSE(widths.empty());
  EXPECT_EQ(widths.front(), 602);
  EXPECT_EQ(widths.back(), 674);
  EXPECT_EQ(tw, 674 + 5); // both margins added
  EXPECT_EQ(h, 300);      // 20 lines of 15, and 300 + 13 passes 307
}

TEST(MessageDialogFit, TextsAsMeasuredAndTinyScreens) {
  EXPECT_EQ(TextToFit(u"", false), u" ");
  EXPECT_EQ(TextToFit(u"Line", true), u"Line\r\nA\r\nA");
  TMessageDialogMetrics tiny;
  tiny.Init(5, 5, 1, 1, 1, 1);
  int calls = 0;
  int32_t w = 0, h = 0, tw = 0, th = 0;
  FitMessageText([&](std::u16string_view, int32_t) { ++calls; return TTextExtent{1, 100}; }, tiny,
                 u"x", 0, false, 0, 0, w, h, tw, th);
  EXPECT_LE(calls, 5); // the search ends with one-pixel steps
  EXPECT_GE(h, 0);
}

// Ten pixels a character, blanks and tabs as well: the lines a text takes are easy to count.
int32_t TenPixelsEach(std::u16string_view Piece) { return 10 * static_cast<int32_t>(Piece.size()); }

TEST(MessageDialogFit, LinesWrapAtBlanksOnly) {
  struct Row {
    const char* Name;
    std::u16string Text;
    int32_t Width;
    int32_t Right, Lines;
  } rows[] = {
      // "aaa bbb " is 80 with its blank; the last line ends with no blank.
      {"words", u"aaa bbb ccc", 75, 70, 2},
      {"words that fit", u"aaa bbb ccc", 110, 110, 1},
      // The path (120 with its blank) does not fit after "see ": it goes whole to the next
      // line, never cut at a backslash.
      {"a path", u"see C:\\ab\\c.mol now", 130, 120, 3},
      {"a path that fits", u"see C:\\ab\\c.mol now", 160, 160, 2},
      // A word wider than the line is cut where the line ends.
      {"a word too wide", u"abcdefghij", 45, 40, 3},
      {"a run of blanks", u"ab    cd", 60, 60, 2},
      {"paragraphs", u"ab\r\n\r\ncd", 100, 20, 3},
      {"a blank", u" ", 100, 10, 1},
      {"nothing", u"", 100, 0, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    const TTextExtent e = WrapAtBlanks(r.Text, r.Width, 13, TenPixelsEach);
    EXPECT_EQ(e.Right, r.Right);
    EXPECT_EQ(e.Bottom, 13 * r.Lines);
  }
  // The widest word counts the blanks after it, as its line does.
  EXPECT_EQ(WidestWord(u"ab  cde\r\nf", TenPixelsEach), 40);
  EXPECT_EQ(WidestWord(u"see C:\\ab\\c.mol now", TenPixelsEach), 120);
  EXPECT_EQ(WidestWord(u" \r\n ", TenPixelsEach), 0);
}

// Each line costs a search over its words, not a measure of every word.
TEST(MessageDialogFit, WrappingMeasuresEachLineAFewTimes) {
  std::u16string text;
  for (int i = 0; i < 2000; ++i) text += u"word ";
  int32_t measures = 0;
  const TTextExtent e = WrapAtBlanks(text, 200, 13, [&](std::u16string_view P) {
    ++measures;
    return TenPixelsEach(P);
  });
  EXPECT_EQ(e.Bottom, 13 * 500); // four words of 50 a line
  EXPECT_LE(measures, 500 * 12);
}

TEST(MessageDialogLayout, ButtonRowIsCentred) {
  const TMessageDialogMetrics m = Screen1024();
  // Two buttons: rowWidth = 2 BW + G + 2m = 182 in a client of 300.
  const int32_t row = 2 * m.BW + m.G + 2 * m.M;
  const int32_t x1 = ButtonRowStart(300, row, m.M);
  EXPECT_EQ(x1, 71);
  EXPECT_EQ(x1 + m.BW + m.G, 154);
}

TEST(MessageDialogLists, ItemSizes) {
  // Seven quarters of the larger of text and glyph, rounded as MulDiv rounds.
  EXPECT_EQ(MessageListItemHeight(13, 13), 23); // 22.75
  EXPECT_EQ(MessageListItemHeight(16, 13), 28);
  EXPECT_EQ(MessageListItemHeight(13, 16), 28);
  EXPECT_EQ(MessageListItemHeight(8, 0), 14);
  // The widest text and two and a half glyphs; nothing without items.
  EXPECT_EQ(MessageListOptimalWidth(100, 3, 13), 133); // 32.5 rounds up
  EXPECT_EQ(MessageListOptimalWidth(0, 1, 16), 40);
  EXPECT_EQ(MessageListOptimalWidth(100, 0, 13), 0);
  // Whole rows.
  EXPECT_EQ(MessageListOptimalHeight(5, 1, 23), 115);
  EXPECT_EQ(MessageListOptimalHeight(10, 3, 23), 92);
  EXPECT_EQ(MessageListOptimalHeight(9, 3, 23), 69);
  EXPECT_EQ(MessageListOptimalHeight(0, 1, 23), 0);
}

TEST(MessageDialogLayout, RowAndCaptionSetTheStartWidth) {
  const TMessageDialogMetrics m = Screen1024();
  EXPECT_EQ(ButtonRowWidth(m, {75}), 99);
  EXPECT_EQ(ButtonRowWidth(m, {75, 75, 75}), 3 * 75 + 2 * 8 + 24);
  EXPECT_EQ(ButtonRowWidth(m, {}), 24);
  EXPECT_EQ(CaptionRowWidth(60, 16), 108);
  EXPECT_EQ(MessageTextStartWidth(m, 99, 108), 40);  // the caption is wider
  EXPECT_EQ(MessageTextStartWidth(m, 257, 108), 189); // the row is wider
}

TRect R(int32_t L, int32_t T, int32_t Rt, int32_t B) { return TRect{L, T, Rt, B}; }

// A short one-line text as the size search answers it: the minimum area, 100 pixels wide.
TMessageLayoutInput ShortText(std::vector<int32_t> Buttons) {
  TMessageLayoutInput in;
  in.W = 170, in.H = 13, in.TW = 100, in.TH = 13;
  in.ButtonHeights.assign(Buttons.size(), 25);
  in.ButtonWidths = std::move(Buttons);
  return in;
}

TEST(MessageDialogLayout, ShortTextSitsBesideTheIconAndInTheMiddle) {
  const TMessageLayout l = LayOutMessageDialog(Screen1024(), ShortText({75}));
  // Lower than the icon: top 12 + (32 - 13) div 2; its own width, centred in 238.
  EXPECT_EQ(l.Text, R(69, 21, 169, 34));
  EXPECT_FALSE(l.TextVScroll);
  EXPECT_EQ(l.ClientWidth, 238);  // 170 + TL + m
  EXPECT_EQ(l.ClientHeight, 93);  // m + IH + m, then BH + m
  ASSERT_EQ(l.Buttons.size(), 1u);
  EXPECT_EQ(l.Buttons[0], R(81, 56, 156, 81));
}

TEST(MessageDialogLayout, ManyItemsInColumnsFewInOneCutTo500) {
  const TMessageDialogMetrics m = Screen1024();
  {
    SCOPED_TRACE("12 items in columns under a wide text");
    TMessageLayoutInput in = ShortText({75, 75});
    in.W = 554, in.H = 76, in.TW = 554, in.TH = 60;
    in.ListCount = 12, in.ListOptimalWidth = 133, in.ListItemHeight = 23;
    const TMessageLayout l = LayOutMessageDialog(m, in);
    EXPECT_EQ(l.Columns, 4); // 554 div 133
    EXPECT_EQ(l.List, R(56, 99, 610, 168)); // three rows, half an item under the text
    EXPECT_EQ(l.ClientWidth, 622);
    EXPECT_EQ(l.ClientHeight, 217);
    EXPECT_EQ(l.Buttons[0].Left, 232);
    EXPECT_EQ(l.Buttons[1].Left, 315);
  }
  {
    SCOPED_TRACE("one column (code 103) under a tall text: cut to 500, centred");
    TMessageLayoutInput in = ShortText({75});
    in.W = 300, in.H = 300, in.TW = 300, in.TH = 400;
    in.ListCount = 30, in.ListOptimalWidth = 133, in.ListItemHeight = 23, in.ListOneColumn = true;
    const TMessageLayout l = LayOutMessageDialog(m, in);
    EXPECT_TRUE(l.TextVScroll);
    EXPECT_EQ(l.Columns, 1);
    EXPECT_EQ(l.List, R(117, 323, 250, 523)); // 500 - 300 high; (368 - 133) div 2
    EXPECT_EQ(l.ClientHeight, 572);
  }
  {
    SCOPED_TRACE("never below two items");
    TMessageLayoutInput in = ShortText({75});
    in.W = 300, in.H = 490, in.TW = 300, in.TH = 490;
    in.ListCount = 30, in.ListOptimalWidth = 133, in.ListItemHeight = 23;
    EXPECT_EQ(LayOutMessageDialog(m, in).List.Height(), 46);
  }
  {
    SCOPED_TRACE("a list wider than the text widens it");
    TMessageLayoutInput in = ShortText({75});
    in.ListCount = 3, in.ListOptimalWidth = 400, in.ListItemHeight = 23;
    const TMessageLayout l = LayOutMessageDialog(m, in);
    EXPECT_EQ(l.List, R(56, 45, 456, 114));
    EXPECT_EQ(l.Text, R(56, 21, 456, 34)); // widened, so not shrunk to its own width
    EXPECT_EQ(l.ClientWidth, 468);
    EXPECT_EQ(l.ClientHeight, 163);
  }
}

TEST(MessageDialogLayout, CheckBoxAndTimeLeftShareTheBottomRow) {
  struct Row {
    const char* Name;
    bool Time, TimeMeasured, Check, CheckMeasured;
    int32_t Glyph, CheckCy;
    TRect WantTime, WantCheck;
    int32_t WantW, WantH;
  } rows[] = {
      // 26 + 110 wide, the glyph and a pixel above and below it high; row 136 + 24 + 80 + 12 =
      // 252 widens the dialog; time right-aligned, a pixel down to the check box's middle.
      {"both", true, true, true, true, 13, 13, R(160, 94, 240, 107), R(12, 93, 148, 108), 252, 120},
      // The lower time text moves down by half the difference.
      {"taller check box", true, true, true, true, 13, 20, R(160, 96, 240, 109),
       R(12, 93, 148, 113), 252, 125},
      // A denser screen's glyph (25 pixels at 192 per inch) under a caption of 13: the glyph
      // decides, whole.
      {"glyph taller than the caption", false, false, true, true, 25, 13, TRect{},
       R(12, 93, 172, 120), 238, 132},
      // Unmeasured: half the client width less two margins, the glyph's height with its room.
      {"time text unmeasured", true, false, false, false, 13, 0, R(71, 93, 166, 106), TRect{}, 238,
       118},
      {"check box unmeasured", false, false, true, false, 13, 0, TRect{}, R(12, 93, 107, 108), 238,
       120},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    TMessageDialogMetrics m;
    m.Init(1024, 768, 32, 32, r.Glyph, r.Glyph);
    TMessageLayoutInput in = ShortText({75});
    in.HasTimeText = r.Time, in.TimeMeasured = r.TimeMeasured, in.TimeCx = 80, in.TimeCy = 13;
    in.HasCheckBox = r.Check, in.CheckMeasured = r.CheckMeasured, in.CheckCx = 110,
    in.CheckCy = r.CheckCy;
    const TMessageLayout l = LayOutMessageDialog(m, in);
    if (r.Time) {
      EXPECT_EQ(l.TimeText, r.WantTime);
    }
    if (r.Check) {
      EXPECT_EQ(l.CheckBox, r.WantCheck);
    }
    EXPECT_EQ(l.ClientWidth, r.WantW);
    EXPECT_EQ(l.ClientHeight, r.WantH);
    EXPECT_EQ(l.Buttons[0].Left, (r.WantW - 75) / 2);
  }
}

TEST(MessageDialogResources, PreferencesTemplateHoldsItsTextsAndIds) {
  TDialogResourceReader r(TWinID::FromName(u"MSGBOXSHOWING"));
  ASSERT_TRUE(r.Valid());
  EXPECT_EQ(r.Title(), u"Message Box Preferences");
  ASSERT_TRUE(r.HasDialogClass());
  // The resource compiler writes class names in capitals; window classes ignore case.
  EXPECT_EQ(std::u16string(r.DialogClassName()), u"BORDLG");
  EXPECT_EQ(r.FontName(), u"Helv");
  EXPECT_EQ(r.FontSize(), 8);
  struct Item {
    uint16_t Id;
    std::u16string Text;
  };
  const Item items[] = {
      {0xFFFF, u"Consider \"Don't show me again\" Status"},
      {200, u"&Yes"},
      {202, u"Yes, &Except for Today's Choices"},
      {201, u"&No (Show All Message Boxes)"},
      {0xFFFF, u"Clear \"Don't show me again\" Check Boxes"},
      {203, u"&Today's Choices"},
      {204, u"&All"},
      {1, u"Ok"},
      {2, u"Cancel"},
      {9, u"1000"},
  };
  ASSERT_EQ(r.Count(), 10);
  for (int32_t i = 0; i < r.Count(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(r.Item(i)->Template.id, items[i].Id);
    ASSERT_NE(r.Item(i)->InitialText(), nullptr);
    EXPECT_EQ(std::u16string(r.Item(i)->InitialText()), items[i].Text);
    EXPECT_EQ(r.Item(i)->WindowClassName(), u"BUTTON");
  }
}

TEST(MessageDialogDetails, ButtonCaptionTurnsItsArrows) {
  EXPECT_EQ(DetailsButtonCaption(MessageButtonCaption(13), true), u"Details<<<");
  EXPECT_EQ(DetailsButtonCaption(u"Details<<<", false), u"Details>>>");
  EXPECT_EQ(DetailsButtonCaption(u"<a>", true), u"<a<");
  EXPECT_EQ(DetailsButtonCaption(u"<a>", false), u">a>");
}

TEST(MessageDialogDetails, HeightAndScrollBars) {
  struct Row {
    const char* Name;
    int32_t H, TH, ClientW, TW;
    TDetailsLayout Want;
  } rows[] = {
      {"fits", 100, 80, 300, 250, {100, false, false}},
      {"too high", 100, 150, 300, 250, {100, false, true}},
      {"too wide: room for a bar", 100, 80, 300, 350, {134, true, false}},
      {"too wide, still too high", 100, 150, 300, 350, {134, true, true}},
      {"the bar's room makes it fit", 100, 120, 300, 350, {134, true, false}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    const TDetailsLayout l = LayOutDetails(r.H, r.TH, r.ClientW, r.TW, 17);
    EXPECT_EQ(l.Height, r.Want.Height);
    EXPECT_EQ(l.HScroll, r.Want.HScroll);
    EXPECT_EQ(l.VScroll, r.Want.VScroll);
  }
}

} // namespace
