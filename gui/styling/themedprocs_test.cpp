/*
 * Checks the plain decision functions behind themed painting against values worked out by hand,
 * with no window or theme needed. Tests with many cases loop over a local table of rows, and
 * SCOPED_TRACE tells which row failed; the rest state single expectations. Many expectations use
 * literal numbers instead of the header's names, so they also pin the constants and enumerator
 * values. One test goes past these functions to the platform's table that maps elements to style
 * classes, since the chosen elements mean nothing without it.
 */
#include "gui/styling/themedprocs.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using plat::TThemedElement;
using enum TButtonLayout;

// Spells a rectangle as (Left,Top,Right,Bottom) for the message of a failed caption check.
std::string Str(const TRect& R) {
  return "(" + std::to_string(R.Left) + "," + std::to_string(R.Top) + "," +
         std::to_string(R.Right) + "," + std::to_string(R.Bottom) + ")";
}

TEST(ThemedProcs, ButtonLayoutSpreadsFreeRoomByMarginAndSpacing) {
  // A 16 by 16 glyph cell and a 40 by 13 caption; every expected position worked out by
  // hand from the layout rules (divisions round toward zero).
  const TRect Wide{0, 0, 100, 30}, Tall{0, 0, 60, 80};
  // Reading 2 is DT_RIGHT. In Wide the cross positions are (30 - 16 + 1) / 2 = 7 for the glyph and
  // (30 - 13 + 1) / 2 = 9 for the caption. The first row has margin and spacing 14, so the caption
  // starts at 14 + 16 + 14 = 44. In Tall the stacked row gets 51 / 3 = 17, and the caption top is
  // 17 + 16 + 17 = 50. An empty caption still gets a position, an empty rectangle after the glyph.
  struct Row {
    const char* Name;
    TRect Content;
    TPoint Glyph, Caption;
    TButtonLayout Layout;
    int32_t Margin, Spacing;
    uint32_t Reading;
    TPoint GlyphPos;
    TRect CaptionRect;
  } Rows[] = {
      // free = 100 - 16 - 40 = 44
      {"both -1: free div 3", Wide, {16, 16}, {40, 13}, blGlyphLeft, -1, -1, 0, {14, 7}, {44, 9, 84, 22}},
      {"margin -1: (free - spacing + 1) div 2", Wide, {16, 16}, {40, 13}, blGlyphLeft, -1, 4, 0, {20, 7}, {40, 9, 80, 22}},
      {"spacing -1: (free - margin) div 2", Wide, {16, 16}, {40, 13}, blGlyphLeft, 5, -1, 0, {5, 7}, {40, 9, 80, 22}},
      {"fixed margin and spacing", Wide, {16, 16}, {40, 13}, blGlyphLeft, 2, 3, 0, {2, 7}, {21, 9, 61, 22}},
      {"glyph right", Wide, {16, 16}, {40, 13}, blGlyphRight, 2, 3, 0, {82, 7}, {39, 9, 79, 22}},
      {"DT_RIGHT makes left right", Wide, {16, 16}, {40, 13}, blGlyphLeft, 2, 3, 2, {82, 7}, {39, 9, 79, 22}},
      {"DT_RIGHT makes right left", Wide, {16, 16}, {40, 13}, blGlyphRight, 2, 3, 2, {2, 7}, {21, 9, 61, 22}},
      {"content offset", {3, 4, 103, 34}, {16, 16}, {40, 13}, blGlyphLeft, 2, 3, 0, {5, 11}, {24, 13, 64, 26}},
      // free = 80 - 16 - 13 = 51
      {"glyph top, both -1", Tall, {16, 16}, {30, 13}, blGlyphTop, -1, -1, 0, {22, 17}, {15, 50, 45, 63}},
      {"glyph bottom", Tall, {16, 16}, {30, 13}, blGlyphBottom, 4, 2, 0, {22, 60}, {15, 45, 45, 58}},
      {"no caption: spacing 0, margin centres", Wide, {16, 16}, {0, 0}, blGlyphLeft, -1, -1, 0, {42, 7}, {58, 15, 58, 15}},
      {"no caption: fixed spacing dropped", Wide, {16, 16}, {0, 0}, blGlyphLeft, 3, 10, 0, {3, 7}, {19, 15, 19, 15}},
      {"no glyph: fixed spacing dropped", Wide, {0, 0}, {40, 13}, blGlyphLeft, 3, 10, 0, {3, 15}, {3, 9, 43, 22}},
      // free = 40 - 16 - 40 = -16: -16 div 3 = -5, not -6
      {"too narrow rounds toward zero", {0, 0, 40, 30}, {16, 16}, {40, 13}, blGlyphLeft, -1, -1, 0, {-5, 7}, {6, 9, 46, 22}},
  };
  // The expectations in the loop do not stop it, so one run reports every wrong row.
  for (const Row& r : Rows) {
    SCOPED_TRACE(r.Name);
    const TButtonContentLayout L =
        LayoutButtonContent(r.Content, r.Glyph, r.Caption, r.Layout, r.Margin, r.Spacing, r.Reading);
    EXPECT_EQ(L.GlyphPos, r.GlyphPos);
    EXPECT_EQ(L.CaptionRect, r.CaptionRect) << Str(L.CaptionRect);
  }
}

TEST(ThemedProcs, GlyphCellByStateAndNumberOfCells) {
  using enum TGlyphButtonKind;
  // The rows sit on both sides of each cell limit: disabled needs two cells, pressed three and
  // exclusive four. Two cells and pressed give 0, three give 2; an exclusive speed button gets 3
  // of four cells but 0 of three. The disabled row with Pressed set shows that disabled is decided
  // first.
  struct Row {
    TGlyphButtonKind Kind;
    int32_t NumGlyphs;
    bool Enabled, Pressed, Exclusive;
    int32_t Cell;
  } Rows[] = {
      {BitButton, 1, false, false, false, 0}, {BitButton, 2, false, false, false, 1},
      {BitButton, 4, true, false, false, 0},  {BitButton, 3, true, true, false, 2},
      {BitButton, 2, true, true, false, 0},   {SpeedButton, 3, true, true, false, 2},
      {SpeedButton, 4, true, false, true, 3}, {SpeedButton, 3, true, false, true, 0},
      {SpeedButton, 4, false, true, false, 1}, {SpeedButton, 1, true, true, false, 0},
  };
  for (const Row& r : Rows) {
    // These rows carry no name, so the trace spells out their inputs.
    SCOPED_TRACE(testing::Message() << (r.Kind == BitButton ? "bit" : "speed") << " cells "
                                    << r.NumGlyphs << " enabled " << r.Enabled << " pressed "
                                    << r.Pressed << " exclusive " << r.Exclusive);
    EXPECT_EQ(GlyphCellIndex(r.Kind, r.NumGlyphs, r.Enabled, r.Pressed, r.Exclusive), r.Cell);
  }
}

TEST(ThemedProcs, ButtonPartsByState) {
  // The rows named "wins over" set two competing states at once; they fail if the tests in
  // BitBtnPart change order. Part is a plain number, so renumbering TThemedButtonPart fails here
  // too; those numbers feed the offsets of ButtonFaceElement.
  struct Row {
    const char* Name;
    bool Enabled;
    uint32_t ItemState;
    bool IsDefault;
    int Part;
  } Rows[] = {
      {"disabled", false, 0, false, 5},           {"disabled wins over pressed", false, OdsSelected, true, 5},
      {"pressed", true, OdsSelected, false, 4},   {"pressed wins over hot", true, OdsSelected | OdsHot, false, 4},
      {"hot", true, OdsHot, false, 3},            {"hot wins over focus", true, OdsHot | OdsFocus, true, 3},
      {"default button", true, 0, true, 6},       {"focused", true, OdsFocus, false, 6},
      {"normal", true, 0, false, 2},
  };
  for (const Row& r : Rows) {
    SCOPED_TRACE(r.Name);
    EXPECT_EQ(BitBtnPart(r.Enabled, r.ItemState, r.IsDefault), r.Part);
  }
  // Hot stays true in the first three calls, which shows that disabled and pressed each outrank
  // it.
  EXPECT_EQ(SpeedButtonPart(false, true, true), tbpDisabled);
  EXPECT_EQ(SpeedButtonPart(true, true, true), tbpPressed);
  EXPECT_EQ(SpeedButtonPart(true, false, true), tbpHot);
  EXPECT_EQ(SpeedButtonPart(true, false, false), tbpNormal);
}

// These expectations guard the enumerator order behind the offset arithmetic. Defaulted is part 6,
// so it must lie 4 after the normal push button, and disabled, part 5, must lie 3 after the normal
// tool-bar button. Inserting or moving an element inside such a run breaks them.
TEST(ThemedProcs, FlatSpeedButtonsUseToolBarParts) {
  EXPECT_EQ(ButtonFaceElement(tbpNormal, false), TThemedElement::tbPushButtonNormal);
  EXPECT_EQ(ButtonFaceElement(tbpDefaulted, false), TThemedElement::tbPushButtonDefaulted);
  EXPECT_EQ(ButtonFaceElement(tbpHot, true), TThemedElement::ttbButtonHot);
  EXPECT_EQ(ButtonFaceElement(tbpDisabled, true), TThemedElement::ttbButtonDisabled);
  EXPECT_EQ(SpinElement(false, true, false, false), TThemedElement::tsUpNormal);
  EXPECT_EQ(SpinElement(true, true, false, true), TThemedElement::tsDownHot);
  // Pressed and hot are both set, and pressed decides; the next call adds disabled, which outranks
  // both.
  EXPECT_EQ(SpinElement(true, true, true, true), TThemedElement::tsDownPressed);
  EXPECT_EQ(SpinElement(false, false, true, true), TThemedElement::tsUpDisabled);
}

// Pins entries of plat::ThemeElementPart, which gives the class list, part and state used to draw
// an element. The sampled elements come from different classes, and several are the last or a
// middle state of their run, where a shifted entry would show.
TEST(ThemedProcs, ElementsMapToTheStyleClassPartAndState) {
  // Class names and numbers of the visual-style definitions (vsstyle.h).
  struct Row {
    TThemedElement E;
    std::u16string Class;
    int32_t Part, State;
  } Rows[] = {
      {TThemedElement::tbPushButtonNormal, u"BUTTON", 1, 1},
      {TThemedElement::tbPushButtonDefaulted, u"BUTTON", 1, 5},
      {TThemedElement::tbGroupBoxDisabled, u"BUTTON", 4, 2},
      {TThemedElement::tbCheckBoxUncheckedDisabled, u"BUTTON", 3, 4},
      {TThemedElement::tbCheckBoxCheckedNormal, u"BUTTON", 3, 5},
      {TThemedElement::tbCheckBoxMixedDisabled, u"BUTTON", 3, 12},
      {TThemedElement::ttbButtonDisabled, u"TOOLBAR", 1, 4},
      {TThemedElement::tsDownPressed, u"SPIN", 2, 3},
      {TThemedElement::ttBody, u"TAB", 10, 0},
      {TThemedElement::tsStatusRoot, u"STATUS", 0, 0},
      {TThemedElement::ttbThumbTics, u"TRACKBAR", 9, 1},
      {TThemedElement::twMinButtonHot, u"WINDOW", 15, 2},
      {TThemedElement::twMaxButtonPushed, u"WINDOW", 17, 3},
  };
  for (const Row& r : Rows) {
    SCOPED_TRACE(static_cast<int>(r.E));
    const plat::TThemeElementPart P = plat::ThemeElementPart(r.E);
    // An assertion that ends the test is needed here, because building a string from a null class
    // pointer on the next line would be undefined behaviour.
    ASSERT_NE(P.ClassList, nullptr);
    EXPECT_EQ(std::u16string(P.ClassList), r.Class);
    EXPECT_EQ(P.Part, r.Part);
    EXPECT_EQ(P.State, r.State);
  }
  // teNone has no class, so a null ClassList is how a caller recognises an element that draws
  // nothing.
  EXPECT_EQ(plat::ThemeElementPart(TThemedElement::teNone).ClassList, nullptr);
}

TEST(ThemedProcs, CheckBoxAndHideButtonElements) {
  using enum TThemedElement;
  // All six pairs of check state and enabled flag are covered, as each has its own return value.
  EXPECT_EQ(CheckBoxElement(TCheckBoxState::cbUnchecked, true), tbCheckBoxUncheckedNormal);
  EXPECT_EQ(CheckBoxElement(TCheckBoxState::cbChecked, true), tbCheckBoxCheckedNormal);
  EXPECT_EQ(CheckBoxElement(TCheckBoxState::cbGrayed, true), tbCheckBoxMixedNormal);
  EXPECT_EQ(CheckBoxElement(TCheckBoxState::cbUnchecked, false), tbCheckBoxUncheckedDisabled);
  EXPECT_EQ(CheckBoxElement(TCheckBoxState::cbChecked, false), tbCheckBoxCheckedDisabled);
  EXPECT_EQ(CheckBoxElement(TCheckBoxState::cbGrayed, false), tbCheckBoxMixedDisabled);

  // The first row of the pressed, hot and inactive pairs also sets the flags of lower rank, so it
  // proves the precedence, while Rolled switches between the min and max elements.
  struct Row {
    bool Pressed, Hot, Inactive, Rolled;
    TThemedElement E;
  } Rows[] = {
      {true, true, true, false, twMinButtonPushed}, {true, false, false, true, twMaxButtonPushed},
      {false, true, true, false, twMinButtonHot},   {false, true, false, true, twMaxButtonHot},
      {false, false, true, false, twMinButtonInactive}, {false, false, true, true, twMaxButtonInactive},
      {false, false, false, false, twMinButtonNormal},  {false, false, false, true, twMaxButtonNormal},
  };
  for (const Row& r : Rows) {
    SCOPED_TRACE(testing::Message() << r.Pressed << r.Hot << r.Inactive << r.Rolled);
    EXPECT_EQ(HidePanelButtonElement(r.Pressed, r.Hot, r.Inactive, r.Rolled), r.E);
  }
}

TEST(ThemedProcs, TextFlagTables) {
  // DrawText's DT_* values.
  EXPECT_EQ(AlignmentTextFlag(TAlignment::taLeftJustify), 0u);
  // The alignment values are not in enumeration order: right is 2 and centre 1, while left is 0
  // and so adds no bit.
  EXPECT_EQ(AlignmentTextFlag(TAlignment::taRightJustify), 2u);
  EXPECT_EQ(AlignmentTextFlag(TAlignment::taCenter), 1u);
  EXPECT_EQ(WordWrapTextFlag(false), 0u);
  EXPECT_EQ(WordWrapTextFlag(true), 0x10u);
  // The sense is inverted: DT_NOPREFIX is set when accelerator characters are not shown, so that
  // an ampersand is drawn as it is.
  EXPECT_EQ(AccelCharTextFlag(false), 0x800u);
  EXPECT_EQ(AccelCharTextFlag(true), 0u);
  EXPECT_EQ(LayoutTextFlag(TTextLayout::tlTop), 0u);
  EXPECT_EQ(LayoutTextFlag(TTextLayout::tlCenter), 4u);
  EXPECT_EQ(LayoutTextFlag(TTextLayout::tlBottom), 8u);
  // Word break | expand tabs | right | no prefix | bottom | right-to-left reading.
  EXPECT_EQ(LabelTextFlags(TAlignment::taRightJustify, true, false, TTextLayout::tlBottom, 0x20000),
            0x10u | 0x40 | 2 | 0x800 | 8 | 0x20000);
  // Showing accelerators adds nothing, so only centre and expand tabs remain.
  EXPECT_EQ(StaticTextFlags(TAlignment::taCenter, true, 0), 1u | 0x40);
  // Panel captions carry DT_VCENTER whatever the alignment.
  EXPECT_EQ(PanelCaptionFlags(TAlignment::taLeftJustify, 0), 0x40u | 4);

  EXPECT_EQ(LabelTextShift(TTextLayout::tlTop, 50, 13), 0);
  EXPECT_EQ(LabelTextShift(TTextLayout::tlBottom, 50, 13), 37);
  // The free height is 50 - 13 = 37, and half of it is cut to 18.
  EXPECT_EQ(LabelTextShift(TTextLayout::tlCenter, 50, 13), 18);
}

TEST(ThemedProcs, GroupBoxCaptionAndFrame) {
  const TRect Client{0, 0, 200, 100};
  const TRect Caption = GroupBoxCaptionRect(false, {50, 14}, 13, false, 200);
  // The left edge is the indent of 8 and the right edge 8 + 50 = 58.
  EXPECT_EQ(Caption, (TRect{8, 0, 58, 14}));
  // Mirrored, the right edge is 200 - 8 = 192 and the left 192 - 50 = 142; the height stays the
  // same.
  EXPECT_EQ(GroupBoxCaptionRect(false, {50, 14}, 13, true, 200), (TRect{142, 0, 192, 14}));
  // The rectangle has no width, but takes its height from ZeroHeight because the text itself
  // measures 0.
  const TRect Empty = GroupBoxCaptionRect(true, {0, 0}, 13, false, 200);
  EXPECT_EQ(Empty, (TRect{0, 0, 0, 13}));

  EXPECT_EQ(GroupBoxFrameRect(Client, Caption, false, false).Top, 7);
  // The window-object flag changes nothing while there is a caption, so the frame still starts at
  // 14 / 2 = 7.
  EXPECT_EQ(GroupBoxFrameRect(Client, Caption, false, true).Top, 7);
  // An empty caption still keeps half a line free, except in a window-object group box.
  EXPECT_EQ(GroupBoxFrameRect(Client, Empty, true, false).Top, 6);
  // The whole rectangle is compared here, as the frame must equal the client area on every side.
  EXPECT_EQ(GroupBoxFrameRect(Client, Empty, true, true), Client);
}

TEST(ThemedProcs, PanelTransparencyAndCaption) {
  // ParentColor is enough by itself, even though the two colours differ.
  EXPECT_TRUE(PanelIsTransparent(true, 0x123456, 0xFFFFFF, false));
  EXPECT_TRUE(PanelIsTransparent(false, 0x8000000F, 0x8000000F, false));
  EXPECT_FALSE(PanelIsTransparent(false, 0x123456, 0xFFFFFF, false));
  // NeverTransparent overrides both other reasons, which are true together here.
  EXPECT_FALSE(PanelIsTransparent(true, 0x8000000F, 0x8000000F, true));
  // A top other than 0 shows that the offset is kept: (10 + 41 - 13) / 2 = 19.
  EXPECT_EQ(PanelCaptionTop({0, 10, 100, 41}, 13), 19);
}

TEST(ThemedProcs, CheckListGeometry) {
  // The least height for a 13 high cell is 15; the three requests lie below it, on it and above
  // it.
  EXPECT_EQ(CheckListItemHeight(10, 13), 15);
  EXPECT_EQ(CheckListItemHeight(15, 13), 15);
  EXPECT_EQ(CheckListItemHeight(20, 13), 20);
  const TRect Item{0, 16, 120, 32};
  EXPECT_EQ(CheckListTextRect(Item, 15, false), (TRect{15, 16, 120, 32}));
  EXPECT_EQ(CheckListTextRect(Item, 15, true), (TRect{0, 16, 105, 32}));
  // Across, 15 - 13 leaves one pixel on each side. Down, 16 - 13 = 3 is cut to 1, so the spare
  // pixel goes below the cell: it ends at 30 in an item that ends at 32.
  EXPECT_EQ(CheckListCellRect(Item, 15, {13, 13}, false), (TRect{1, 17, 14, 30}));
  // The strip now starts at 120 - 15 = 105, one pixel before the cell.
  EXPECT_EQ(CheckListCellRect(Item, 15, {13, 13}, true), (TRect{106, 17, 119, 30}));
}

TEST(ThemedProcs, TrackBarCustomDrawSteps) {
  // The stage is a valid pre-paint value, so this shows that the notification code is tested
  // first.
  EXPECT_EQ(TrackBarDrawStep(-2 /* NM_CLICK */, CddsPrePaint, 0), TTrackBarDraw::Swallow);
  EXPECT_EQ(TrackBarDrawStep(NmCustomDraw, 1, 0), TTrackBarDraw::NotifyItemDraw);
  EXPECT_EQ(CdrfNotifyItemDraw, 0x20u);
  EXPECT_EQ(TrackBarDrawStep(NmCustomDraw, 0x10001, 1), TTrackBarDraw::Tics);
  EXPECT_EQ(TrackBarDrawStep(NmCustomDraw, 0x10001, 3), TTrackBarDraw::Channel);
  // Item 2 is the thumb; result 0 leaves its drawing to the control.
  EXPECT_EQ(TrackBarDrawStep(NmCustomDraw, 0x10001, 2), TTrackBarDraw::Nothing);
  EXPECT_EQ(TrackBarDrawStep(NmCustomDraw, 2 /* post-paint */, 0), TTrackBarDraw::Nothing);

  const TRect Thumb{40, 8, 51, 28}, Client{0, 0, 150, 40};
  // The length comes from the client, 0 + 1 to 150 - 1, while 8 and 28 are the thumb's own top and
  // bottom.
  EXPECT_EQ(TrackBarChannelRect(Thumb, Client, true, 1), (TRect{1, 8, 149, 28}));
  // The upright bar swaps the roles: 40 and 51 stay from the thumb, and the client gives 0 + 2 to
  // 40 - 2.
  EXPECT_EQ(TrackBarChannelRect(Thumb, Client, false, 2), (TRect{40, 2, 51, 38}));
}

TEST(ThemedProcs, ListViewColumnLosesImageBitForNoImage) {
  constexpr uint32_t LvcfFmt = 1, LvcfWidth = 2, LvcfText = 4;
  // The mask 0x16 becomes 6: the image bit goes and the text and width bits stay.
  EXPECT_EQ(ListViewColumnMask(LvcfText | LvcfImage | LvcfWidth, -1), LvcfText | LvcfWidth);
  EXPECT_EQ(ListViewColumnMask(LvcfText | LvcfImage, 0), LvcfText | LvcfImage);
  // Clearing a bit that is not set leaves the mask as it was.
  EXPECT_EQ(ListViewColumnMask(LvcfFmt, -1), LvcfFmt);
  // Dropping the top bit of 0x8000000F leaves index 15, the button face colour.
  EXPECT_EQ(SysColorIndexOf(0x8000000F), 15);
}

} // namespace
