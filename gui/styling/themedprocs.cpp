/*
 * Computes what themed painting needs to know from plain values: text flags, style elements and
 * rectangles, without drawing or touching a window. No function keeps state, so calls depend on
 * each other only through the values passed on. A button's state becomes a part in BitBtnPart or
 * SpeedButtonPart, and ButtonFaceElement turns that part into an element; likewise the group box
 * caption rectangle is an input of the frame rectangle. Several element choices add an offset to a
 * first enumerator, so they rely on the order of TThemedElement.
 */
#include "gui/styling/themedprocs.h"

#include <algorithm>

#include "platform/gdicalls.h"

using plat::TThemedElement;

uint32_t AlignmentTextFlag(TAlignment A) {
  switch (A) {
  case TAlignment::taRightJustify: return plat::DtRight;
  case TAlignment::taCenter: return plat::DtCenter;
  case TAlignment::taLeftJustify: break;
  }
  return plat::DtLeft;
}

uint32_t WordWrapTextFlag(bool WordWrap) { return WordWrap ? uint32_t{plat::DtWordBreak} : 0u; }

uint32_t AccelCharTextFlag(bool ShowAccelChar) { return ShowAccelChar ? 0u : uint32_t{plat::DtNoPrefix}; }

// DrawText honours DT_VCENTER and DT_BOTTOM only for single-line text, so wrapped labels depend on
// the offset from LabelTextShift instead.
uint32_t LayoutTextFlag(TTextLayout L) {
  switch (L) {
  case TTextLayout::tlCenter: return plat::DtVCenter;
  case TTextLayout::tlBottom: return plat::DtBottom;
  case TTextLayout::tlTop: break;
  }
  return plat::DtTop;
}

uint32_t LabelTextFlags(TAlignment A, bool WordWrap, bool ShowAccelChar, TTextLayout L,
                        uint32_t Reading) {
  return WordWrapTextFlag(WordWrap) | plat::DtExpandTabs | AlignmentTextFlag(A) |
         AccelCharTextFlag(ShowAccelChar) | LayoutTextFlag(L) | Reading;
}

uint32_t StaticTextFlags(TAlignment A, bool ShowAccelChar, uint32_t Reading) {
  return AlignmentTextFlag(A) | plat::DtExpandTabs | AccelCharTextFlag(ShowAccelChar) | Reading;
}

uint32_t PanelCaptionFlags(TAlignment A, uint32_t Reading) {
  return AlignmentTextFlag(A) | plat::DtExpandTabs | plat::DtVCenter | Reading;
}

// With a client height of 50 and text measured to 13, bottom gives 37 and centre 37 / 2 = 18. Text
// taller than the client gives a negative shift, which moves it up.
int32_t LabelTextShift(TTextLayout L, int32_t ClientHeight, int32_t MeasuredBottom) {
  switch (L) {
  case TTextLayout::tlBottom: return ClientHeight - MeasuredBottom;
  case TTextLayout::tlCenter: return (ClientHeight - MeasuredBottom) / 2;
  case TTextLayout::tlTop: break;
  }
  return 0;
}

// The order of the tests is the precedence: a default button under the cursor is hot, not
// defaulted.
TThemedButtonPart BitBtnPart(bool Enabled, uint32_t ItemState, bool IsDefault) {
  if (!Enabled) return tbpDisabled;
  if (ItemState & OdsSelected) return tbpPressed;
  if (ItemState & OdsHot) return tbpHot;
  if (IsDefault || (ItemState & OdsFocus)) return tbpDefaulted;
  return tbpNormal;
}

TThemedButtonPart SpeedButtonPart(bool Enabled, bool DownOrExclusive, bool Hot) {
  if (!Enabled) return tbpDisabled;
  if (DownOrExclusive) return tbpPressed;
  return Hot ? tbpHot : tbpNormal;
}

// The part numbers start at 2, so tbpHot gives offset 1 and tbpDefaulted offset 4 from the normal
// element.
TThemedElement ButtonFaceElement(TThemedButtonPart Part, bool FlatSpeedButton) {
  const int32_t i = Part - tbpNormal;
  if (FlatSpeedButton) {
    // The tool-bar states end at disabled, offset 3; offset 4 would run on into an unrelated
    // element.
    if (Part == tbpDefaulted) return TThemedElement::ttbButtonNormal;
    return static_cast<TThemedElement>(static_cast<int32_t>(TThemedElement::ttbButtonNormal) + i);
  }
  return static_cast<TThemedElement>(static_cast<int32_t>(TThemedElement::tbPushButtonNormal) + i);
}

TThemedElement SpinElement(bool DownButton, bool Enabled, bool Pressed, bool Hot) {
  // Normal, hot, pressed, disabled follow one another in both arrows.
  const int32_t State = !Enabled ? 3 : Pressed ? 2 : Hot ? 1 : 0;
  const TThemedElement First = DownButton ? TThemedElement::tsDownNormal : TThemedElement::tsUpNormal;
  return static_cast<TThemedElement>(static_cast<int32_t>(First) + State);
}

TThemedElement CheckBoxElement(TCheckBoxState State, bool Enabled) {
  switch (State) {
  case TCheckBoxState::cbChecked:
    return Enabled ? TThemedElement::tbCheckBoxCheckedNormal : TThemedElement::tbCheckBoxCheckedDisabled;
  case TCheckBoxState::cbGrayed:
    return Enabled ? TThemedElement::tbCheckBoxMixedNormal : TThemedElement::tbCheckBoxMixedDisabled;
  case TCheckBoxState::cbUnchecked: break;
  }
  return Enabled ? TThemedElement::tbCheckBoxUncheckedNormal
                 : TThemedElement::tbCheckBoxUncheckedDisabled;
}

// Rolled only picks the minimise or maximise family; the order of the tests decides the state
// within it.
TThemedElement HidePanelButtonElement(bool Pressed, bool Hot, bool Inactive, bool Rolled) {
  using enum TThemedElement;
  if (Pressed) return Rolled ? twMaxButtonPushed : twMinButtonPushed;
  if (Hot) return Rolled ? twMaxButtonHot : twMinButtonHot;
  if (Inactive) return Rolled ? twMaxButtonInactive : twMinButtonInactive;
  return Rolled ? twMaxButtonNormal : twMinButtonNormal;
}

// A state whose cell the glyph lacks falls back to cell 0, so the index stays below NumGlyphs when
// there is at least one cell.
int32_t GlyphCellIndex(TGlyphButtonKind Kind, int32_t NumGlyphs, bool Enabled, bool Pressed,
                       bool Exclusive) {
  if (!Enabled) return NumGlyphs > 1 ? 1 : 0;
  // An exclusive speed button never uses the pressed cell: with three cells it draws cell 0, not
  // 2.
  if (Kind == TGlyphButtonKind::SpeedButton && Exclusive) return NumGlyphs > 3 ? 3 : 0;
  if (Pressed && NumGlyphs > 2) return 2;
  return 0;
}

TButtonContentLayout LayoutButtonContent(const TRect& Content, TPoint Glyph, TPoint Caption,
                                         TButtonLayout Layout, int32_t Margin, int32_t Spacing,
                                         uint32_t Reading) {
  // The swap comes first because the axis and both positions below depend on Layout; top and
  // bottom layouts are unaffected.
  if (Reading & plat::DtRight) {
    if (Layout == TButtonLayout::blGlyphLeft) Layout = TButtonLayout::blGlyphRight;
    else if (Layout == TButtonLayout::blGlyphRight) Layout = TButtonLayout::blGlyphLeft;
  }
  const bool Horizontal = Layout == TButtonLayout::blGlyphLeft || Layout == TButtonLayout::blGlyphRight;
  const TPoint Size{Content.Width(), Content.Height()};
  TPoint GlyphPos, TextPos;
  // Across the layout axis both are centred.
  if (Horizontal) {
    // The added 1 rounds an odd remainder up: a 13 high caption in 30 leaves 17, which puts it at
    // 9 rather than 8.
    GlyphPos.Y = (Size.Y - Glyph.Y + 1) / 2;
    TextPos.Y = (Size.Y - Caption.Y + 1) / 2;
  } else {
    GlyphPos.X = (Size.X - Glyph.X + 1) / 2;
    TextPos.X = (Size.X - Caption.X + 1) / 2;
  }
  // This must precede the -1 tests: a lone glyph with both values -1 then takes the margin branch
  // and is centred, instead of sitting at a third of the room.
  if (Caption.X == 0 || Glyph.X == 0) Spacing = 0;
  const int32_t Extent = Horizontal ? Size.X : Size.Y;
  const int32_t GlyphLen = Horizontal ? Glyph.X : Glyph.Y;
  const int32_t TextLen = Horizontal ? Caption.X : Caption.Y;
  const int32_t Free = Extent - GlyphLen - TextLen;
  // The branches are exclusive, so a computed value that happens to be -1 is not spread again. For
  // 100 wide, glyph 16 and caption 40, Free is 44 and both become 14.
  if (Margin == -1 && Spacing == -1) {
    Margin = Spacing = Free / 3;
  } else if (Margin == -1) {
    Margin = (Free - Spacing + 1) / 2;
  } else if (Spacing == -1) {
    Spacing = (Free - Margin) / 2;
  }
  int32_t GlyphAt, TextAt;
  if (Layout == TButtonLayout::blGlyphLeft || Layout == TButtonLayout::blGlyphTop) {
    GlyphAt = Margin;
    TextAt = GlyphAt + GlyphLen + Spacing;
  } else {
    // Here Margin counts from the far edge: extent 100, margin 2 and glyph 16 give 82, then
    // spacing 3 and text 40 give 39.
    GlyphAt = Extent - Margin - GlyphLen;
    TextAt = GlyphAt - Spacing - TextLen;
  }
  (Horizontal ? GlyphPos.X : GlyphPos.Y) = GlyphAt;
  (Horizontal ? TextPos.X : TextPos.Y) = TextAt;
  TButtonContentLayout r;
  r.GlyphPos = {Content.Left + GlyphPos.X, Content.Top + GlyphPos.Y};
  r.CaptionRect = {Content.Left + TextPos.X, Content.Top + TextPos.Y,
                   Content.Left + TextPos.X + Caption.X, Content.Top + TextPos.Y + Caption.Y};
  return r;
}

TRect GroupBoxCaptionRect(bool CaptionEmpty, TPoint TextSize, int32_t ZeroHeight,
                          bool RightToLeft, int32_t Width) {
  constexpr int32_t Indent = 8;
  if (CaptionEmpty) return {0, 0, 0, ZeroHeight};
  if (RightToLeft) return {Width - Indent - TextSize.X, 0, Width - Indent, TextSize.Y};
  return {Indent, 0, Indent + TextSize.X, TextSize.Y};
}

// A 14 high caption starts the frame 7 down, so its line runs through the middle of the text.
TRect GroupBoxFrameRect(const TRect& Client, const TRect& Caption, bool CaptionEmpty,
                        bool IsOWLGroupBox) {
  TRect r = Client;
  if (!(CaptionEmpty && IsOWLGroupBox)) r.Top = Client.Top + Caption.Height() / 2;
  return r;
}

// Colours are compared as raw values, so a system colour index does not match the RGB value it
// stands for.
bool PanelIsTransparent(bool ParentColor, uint32_t Color, uint32_t ParentBrushColor,
                        bool NeverTransparent) {
  return !NeverTransparent && (ParentColor || Color == ParentBrushColor);
}

// The sum of top and bottom keeps the rectangle's own offset: from 10 to 41 with text 13 high
// gives 19.
int32_t PanelCaptionTop(const TRect& R, int32_t TextHeight) {
  return (R.Top + R.Bottom - TextHeight) / 2;
}

// The 2 extra pixels leave one above and one below the cell when CheckListCellRect centres it.
int32_t CheckListItemHeight(int32_t Requested, int32_t CellHeight) {
  return std::max(Requested, CellHeight + 2);
}

TRect CheckListTextRect(const TRect& Item, int32_t CheckWidth, bool RightToLeft) {
  TRect r = Item;
  if (RightToLeft) r.Right -= CheckWidth;
  else r.Left += CheckWidth;
  return r;
}

// CheckWidth must be the one given to CheckListTextRect, or the box and the text no longer share
// the same strip edge.
TRect CheckListCellRect(const TRect& Item, int32_t CheckWidth, TPoint Cell, bool RightToLeft) {
  const int32_t StripLeft = RightToLeft ? Item.Right - CheckWidth : Item.Left;
  const int32_t Left = StripLeft + (CheckWidth - Cell.X) / 2;
  const int32_t Top = Item.Top + (Item.Height() - Cell.Y) / 2;
  return {Left, Top, Left + Cell.X, Top + Cell.Y};
}

// Item stages arrive only after the pre-paint stage was answered with CDRF_NOTIFYITEMDRAW, so
// NotifyItemDraw is what makes Tics and Channel possible.
TTrackBarDraw TrackBarDrawStep(int32_t Code, uint32_t Stage, uint32_t ItemSpec) {
  if (Code != NmCustomDraw) return TTrackBarDraw::Swallow;
  if (Stage == CddsPrePaint) return TTrackBarDraw::NotifyItemDraw;
  if (Stage == CddsItemPrePaint) {
    if (ItemSpec == TbcdTics) return TTrackBarDraw::Tics;
    if (ItemSpec == TbcdChannel) return TTrackBarDraw::Channel;
  }
  return TTrackBarDraw::Nothing;
}

// Across the bar the thumb's own extent is kept, so the result covers the band the thumb travels
// in.
TRect TrackBarChannelRect(const TRect& Thumb, const TRect& Client, bool Horizontal,
                          int32_t Margin) {
  TRect r = Thumb;
  if (Horizontal) {
    r.Left = Client.Left + Margin;
    r.Right = Client.Right - Margin;
  } else {
    r.Top = Client.Top + Margin;
    r.Bottom = Client.Bottom - Margin;
  }
  return r;
}

// Only -1 clears the bit; other masks pass unchanged, including those with image 0, a valid index.
uint32_t ListViewColumnMask(uint32_t Mask, int32_t Image) {
  return Image == -1 ? Mask & ~LvcfImage : Mask;
}
