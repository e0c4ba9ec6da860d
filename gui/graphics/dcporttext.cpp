// Text of the device-context port: strings at a point, aligned in a rectangle, text boxes,
// exclusive-or text, and typing into the port's formatted text.
#include <algorithm>
#include <cmath>

#include "gui/graphics/dcport.h"
#include "gui/graphics/formtext.h"
#include "gui/graphics/gdipprocs.h"
#include "gui/graphics/grdib.h"

namespace {

// A measured width of this value is taken as a failed measurement; CalcTextWidth turns it into 0.
constexpr int32_t TextWidthError = 2147483647;
// The index GetGlyphIndicesW writes for a character the font lacks when asked to mark such
// characters.
constexpr uint16_t MissingGlyph = 0xFFFF;
constexpr int32_t SmallestFitSize = 16; // half points: 8 points
// The one GDI+ status that sends antialiased text back to plain output.
constexpr plat::TGpStatus GpNotTrueTypeFont = 16;

// True when the overlap has an area; rectangles that merely touch, or an empty one, do not meet.
bool Meets(const TRect& A, const TRect& B) {
  TRect r = Intersection(A, B);
  return r.Left < r.Right && r.Top < r.Bottom;
}

} // namespace

// Applies pending font changes. It has to run before the font is measured or drawn with, which is
// why the text methods call it ahead of Height() or the selected font.
void TDCPort::RefreshFont() {
  if (Font->Modified) FontChanged();
}

// DCInfo mirrors the mode of the context, which saves repeated platform calls. Code that sets the
// mode on DC directly must update the mirror too, or this test will skip a call that is needed.
void TDCPort::EnsureTransparentBk() {
  if (DCInfo.BkMode == plat::BkTransparent) return;
  DCInfo.BkMode = plat::BkTransparent;
  plat::Gdi().SetBkMode(DC, DCInfo.BkMode);
}

// Replaces the upright text box by the one for turned text, so clip tests and collected bounds
// match what is drawn.
void TDCPort::TurnBound(TRect& R) {
  if (Font->Escape != 0) RotateRectAboutTopLeft(R, SinEsc, CosEsc);
}

// ---- Measuring ----

int32_t TDCPort::CalcTextWidth(const std::u16string& AText) {
  RefreshFont();
  if (AText.empty()) return 0;
  auto& gdi = plat::Gdi();
  // Remembers whether the memory context was there already, so that one made just for this
  // measurement is deleted again and a shared one is kept.
  bool made = !MemDC;
  CreateMemDC();
  plat::TLogFontW lf;
  Font->GetLogFont(lf);
  // Measures with a temporary font in the memory context, so a width can be had outside a drawing
  // round, when DC is null.
  plat::TGdiObject font = gdi.CreateFontIndirectW(lf);
  plat::TGdiObject old = gdi.SelectObject(MemDC, font);
  TPoint size;
  gdi.GetTextExtentPoint32W(MemDC, AText.data(), static_cast<int32_t>(AText.size()), size);
  // The old font goes back first: a font must not be deleted while it is selected.
  gdi.SelectObject(MemDC, old);
  gdi.DeleteObject(font);
  if (made) DeleteMemDC();
  // After a failure an unturned box gets no width, and the callers that test it with Meets draw
  // nothing.
  return size.X == TextWidthError ? 0 : size.X;
}

// Gives one flag per UTF-16 unit, false where the font has no glyph. The list is empty for empty
// text and also when the query fails.
std::vector<bool> TDCPort::GetFontSupportedChars(plat::TGdiDC ADC,
                                                 const std::u16string& AText) {
  if (AText.empty()) return {};
  std::vector<uint16_t> idx(AText.size());
  int32_t n = static_cast<int32_t>(AText.size());
  if (plat::Gdi().GetGlyphIndicesW(ADC, AText.data(), n, idx.data(),
                                   plat::GgiMarkNonexistingGlyphs) == plat::GdiError)
    return {};
  std::vector<bool> r(AText.size());
  for (size_t i = 0; i < idx.size(); ++i) r[i] = idx[i] != MissingGlyph;
  return r;
}

// A failed query gives an empty list and therefore counts as no unsupported characters.
bool TDCPort::HasUnsupportedChars(plat::TGdiDC ADC, const std::u16string& AText) {
  auto s = GetFontSupportedChars(ADC, AText);
  return std::find(s.begin(), s.end(), false) != s.end();
}

// ---- Output ----

void TDCPort::TextOutInside(plat::TGdiDC ADC, int32_t X, int32_t Y, const char16_t* AText,
                            int32_t Count, const int32_t* CharW) {
  // Antialiased output is tried when it is on and the font has a glyph for every character; other
  // text goes straight to the platform call.
  if (GetUseAntialiasing() &&
      !HasUnsupportedChars(ADC, std::u16string(AText, static_cast<size_t>(Count)))) {
    // Any status but the not-TrueType one ends the method here, other failures included, so the
    // text is not drawn a second time.
    if (TextOutAntialiased(ADC, *Font, X, Y, AText, Count, CharW) != GpNotTrueTypeFont) return;
  }
  plat::Gdi().ExtTextOutW(ADC, X, Y, 0, nullptr, AText, Count, CharW);
}

void TDCPort::DrawTextAt(int32_t X, int32_t Y, TRect Bound, const std::u16string& AText) {
  // The exclusive-or path takes its position from Bound, already turned by the callers, and
  // ignores X and Y. Without a selected font the text is drawn normally.
  if (DCInfo.Rop2 == plat::R2XorPen && SelDCFont)
    DrawXorText(Bound, SelDCFont->DCFont, Font->Style().Color, AText);
  else
    TextOutInside(DC, X, Y, AText.data(), static_cast<int32_t>(AText.size()), nullptr);
}

void TDCPort::TextOut(int32_t X, int32_t Y, const std::u16string& AText) {
  RefreshFont();
  if (!DC || AText.empty()) return;
  EnsureTransparentBk();
  TRect b{X, Y, X + CalcTextWidth(AText), Y + Font->Height()};
  TurnBound(b);
  // Collected before the clip test and uncut, so text outside the clip still counts; ExtTextOut
  // and DrawText collect the visible part alone.
  if (CollectBounds) UnionBoundRect(b);
  if (!Meets(b, DCInfo.ClipRect)) return;
  DrawTextAt(X, Y, b, AText);
}

void TDCPort::ExtTextOut(int32_t X, int32_t Y, const char16_t* AText, int32_t Count,
                         std::span<const int32_t> CharW) {
  RefreshFont();
  // CharW needs at least Count entries, because both the sum below and the platform call read that
  // many.
  if (!DC || !AText || Count <= 0 || CharW.size() < static_cast<size_t>(Count)) return;
  EnsureTransparentBk();
  int32_t w = 0;
  // The box is as wide as the sum of the advances: 5, 6 and 7 give 18.
  for (int32_t i = 0; i < Count; ++i) w += CharW[static_cast<size_t>(i)];
  TRect b{X, Y, X + w, Y + Font->Height()};
  TurnBound(b);
  if (!Meets(b, DCInfo.ClipRect)) return;
  if (CollectBounds) UnionBoundRect(Intersection(b, DCInfo.ClipRect));
  TextOutInside(DC, X, Y, AText, Count, CharW.data());
}

void TDCPort::ExtTextOutS(int32_t X, int32_t Y, const std::u16string& AText, int32_t Count,
                          std::span<const int32_t> CharW) {
  // Keeps the count within the string; a negative one passes through and is rejected by
  // ExtTextOut.
  Count = std::min(Count, static_cast<int32_t>(AText.size()));
  ExtTextOut(X, Y, AText.data(), Count, CharW);
}

void TDCPort::DrawText(const TRect& ARect, const std::u16string& AText, uint8_t Align) {
  RefreshFont();
  if (!DC || AText.empty()) return;
  EnsureTransparentBk();
  int32_t w = CalcTextWidth(AText), h = Font->Height();
  // The low hex digit of Align places horizontally, the high one vertically: 2 is far, 3 is
  // centred, the rest stay left or top. A text 30 wide in a rectangle from 0 to 50 starts at 20
  // for 2 and at 10 for 3. Text wider than the rectangle, say 70, starts at -10 when centred, as
  // nothing here cuts it to ARect.
  int32_t x = ARect.Left, y = ARect.Top;
  if ((Align & 0x0F) == 2) x = ARect.Right - w;
  if ((Align & 0x0F) == 3) x = ARect.Left + (ARect.Width() - w) / 2;
  if ((Align >> 4) == 2) y = ARect.Bottom - h;
  if ((Align >> 4) == 3) y = ARect.Top + (ARect.Height() - h) / 2;
  TRect b{x, y, x + w, y + h};
  TurnBound(b);
  if (!Meets(b, DCInfo.ClipRect)) return;
  if (CollectBounds) UnionBoundRect(Intersection(b, DCInfo.ClipRect));
  DrawTextAt(x, y, b, AText);
}

void TDCPort::TypeText(const std::u16string& AText) {
  // While typing, text is stored together with the current font and nothing is drawn, so no device
  // context is needed.
  if (TypingMode) {
    if (FormText) FormText->Append(AText, *Font);
    return;
  }
  RefreshFont();
  if (!DC || AText.empty()) return;
  EnsureTransparentBk();
  std::vector<int32_t> adv;
  int32_t w = Font->ExtTextWidth(AText, adv);
  int32_t asc = Font->Ascent();
  // CurrPos.Y is the baseline. With an ascent of 15 and a baseline at 100 the cell begins at 85,
  // which is also the y handed to the output call.
  TRect b{CurrPos.X, CurrPos.Y - asc, CurrPos.X + w, CurrPos.Y + Font->Descent()};
  TurnBound(b);
  if (Meets(b, DCInfo.ClipRect)) {
    if (CollectBounds) UnionBoundRect(Intersection(b, DCInfo.ClipRect));
    TextOutInside(DC, CurrPos.X, CurrPos.Y - asc, AText.data(),
                  static_cast<int32_t>(AText.size()), adv.data());
  }
  // Advances even when the text was clipped away, so the next piece lands in the right place.
  CurrPos.X += w;
}

void TDCPort::NewTextLine() {
  if (TypingMode) {
    if (FormText) FormText->ParBreak(*Font);
    return;
  }
  CurrPos.X = 0;
  CurrPos.Y += Font->Height();
}

// Draws the text on a black bitmap and combines that with the target by exclusive or. Black leaves
// the target as it is, and drawing the same text a second time restores the old pixels.
void TDCPort::DrawXorText(TRect& ARect, plat::TGdiObject AFont, uint32_t AColor,
                          const std::u16string& AText) {
  if (!DC || AText.empty()) return;
  auto& gdi = plat::Gdi();
  TRect box;
  gdi.GetClipBox(DC, box);
  TRect r = Intersection(box, ARect);
  if (r.Left >= r.Right || r.Top >= r.Bottom) return;
  // Grown after the emptiness test, since an empty overlap would otherwise pass as one pixel.
  ++r.Right, ++r.Bottom;
  plat::TGdiObject bmp = gdi.CreateCompatibleBitmap(DC, r.Width(), r.Height());
  plat::TGdiDC mem = gdi.CreateCompatibleDC(DC);
  if (!bmp || !mem) {
    if (bmp) gdi.DeleteObject(bmp);
    if (mem) gdi.DeleteDC(mem);
    return;
  }
  plat::TGdiObject oldBmp = gdi.SelectObject(mem, bmp);
  plat::TGdiObject oldBrush = gdi.SelectObject(mem, gdi.GetStockObject(plat::StockBlackBrush));
  plat::TGdiObject oldPen = gdi.SelectObject(mem, gdi.GetStockObject(plat::StockNullPen));
  // AFont is borrowed: it is selected out again below and not deleted.
  plat::TGdiObject oldFont = gdi.SelectObject(mem, AFont);
  gdi.SetROP2(mem, plat::R2CopyPen);
  gdi.SetTextColor(mem, AColor);
  gdi.SetWindowOrgEx(mem, 0, 0, nullptr);
  gdi.SetViewportOrgEx(mem, 0, 0, nullptr);
  // The null pen leaves the right and bottom edge out: one more covers the bitmap.
  gdi.Rectangle(mem, 0, 0, r.Width() + 1, r.Height() + 1);
  gdi.SetBkMode(mem, plat::BkTransparent);
  // The offset is zero or negative. If the text starts at 5 and the visible part at 20, it is
  // drawn at -15, which puts the right section into the bitmap.
  TextOutInside(mem, ARect.Left - r.Left, ARect.Top - r.Top, AText.data(),
                static_cast<int32_t>(AText.size()), nullptr);
  gdi.BitBlt(DC, r.Left, r.Top, r.Width(), r.Height(), mem, 0, 0, plat::RopSrcInvert);
  // The old objects return before the bitmap is deleted, as a selected bitmap cannot be.
  gdi.SelectObject(mem, oldFont);
  gdi.SelectObject(mem, oldPen);
  gdi.SelectObject(mem, oldBrush);
  gdi.SelectObject(mem, oldBmp);
  gdi.DeleteObject(bmp);
  gdi.DeleteDC(mem);
}

// ---- Text boxes ----

void TDCPort::TypeTextInRect(const std::u16string& AText, TRect R, int32_t Mode,
                             bool ABordered, bool AFilled, bool AAllowExpand) {
  // Mode 0 does not wrap and sizes the box to the text, mode 1 wraps at the given width, and any
  // other value wraps and shrinks the font until the text fits the height.
  if (!DC || AText.empty()) return;
  RefreshFont();
  EnsureTransparentBk();
  if (R.Left > R.Right) std::swap(R.Left, R.Right);
  if (R.Top > R.Bottom) std::swap(R.Top, R.Bottom);
  std::u16string text;
  // Tabs become two spaces because the format flags below do not ask DrawTextW to expand them.
  for (char16_t c : AText)
    if (c == u'\t')
      text += u"  ";
    else
      text += c;
  auto& gdi = plat::Gdi();
  uint32_t format = Mode == 0 ? plat::DtNoClip : plat::DtWordBreak;
  int32_t n = static_cast<int32_t>(text.size());
  // Starts from a fresh copy of R each time and refreshes the font first, so a size changed in the
  // loop below is measured. DtCalcRect makes the call compute the rectangle without drawing.
  auto measure = [&] {
    RefreshFont();
    TRect m = R;
    gdi.DrawTextW(DC, text.data(), n, m, format | plat::DtCalcRect);
    return m;
  };
  TRect m = measure();
  int32_t oldSize = Font->HPtSize();
  if (Mode == 0) {
    R.Right = m.Right, R.Bottom = m.Bottom;
  } else if (Mode == 1) {
    if (AAllowExpand) R.Bottom = m.Bottom;
  } else {
    // Goes down by half a point per round and stops at the smallest size, so a text that cannot
    // fit ends the loop at 16 half points. A font already that small is not reduced.
    while (m.Bottom - m.Top > R.Height() && Font->HPtSize() > SmallestFitSize) {
      Font->SetSize(Font->HPtSize() - 1);
      m = measure();
    }
    if (Font->HPtSize() <= SmallestFitSize && AAllowExpand) R.Bottom = m.Bottom;
  }
  if (ABordered || AFilled) {
    // Both styles are saved because a missing border or filling is got by a null pen or brush for
    // this one rectangle; the caller's settings return right after it.
    TGrPenInfo pen = Pen->Style();
    TGrBrushInfo brush = Brush->Style();
    if (!ABordered) Pen->SetNullPen();
    if (!AFilled) Brush->SetNullBrush();
    Rectangle(R.Left - 2, R.Top - 2, R.Right + 2, R.Bottom + 2);
    Pen->SetFrom(pen);
    Brush->SetFrom(brush);
  }
  gdi.DrawTextW(DC, text.data(), n, R, format);
  // Undoes the shrinking, which happens in mode 2 alone.
  if (Mode == 2) Font->SetSize(oldSize);
}

void TDCPort::TypeSimpleText(int32_t X, int32_t Y, const std::u16string& AText, bool ABordered,
                             bool AFilled) {
  // The rectangle starts with no size; mode 0 takes its right and bottom from the measurement.
  TypeTextInRect(AText, {X, Y, X, Y}, 0, ABordered, AFilled, false);
}

void TDCPort::TypeWrappedText(const std::u16string& AText, TRect ARect, bool ABordered,
                              bool AFilled, bool AAllowExpand) {
  TypeTextInRect(AText, ARect, 1, ABordered, AFilled, AAllowExpand);
}

void TDCPort::TypeFitText(const std::u16string& AText, TRect ARect, bool ABordered,
                          bool AFilled, bool AAllowExpand) {
  TypeTextInRect(AText, ARect, 2, ABordered, AFilled, AAllowExpand);
}

// ---- Typing ----

void TDCPort::BeginTyping() {
  // A second call while typing does nothing, so the saved font and the text typed so far survive.
  if (TypingMode || !FormText) return;
  TypingMode = true;
  // Restored by EndTyping, and again by TypingOut and DrawTyping after they have switched through
  // the styles of the pieces.
  OldGrFont = Font->Style();
  FormText->Clear();
}

void TDCPort::EndTyping() {
  if (!TypingMode) return;
  TypingMode = false;
  Font->SetFrom(OldGrFont);
  if (FormText) FormText->EndText();
}

void TDCPort::ClearTyping() {
  // Ends the typing first, so the caller's font comes back even though the text is thrown away.
  if (TypingMode) EndTyping();
  if (FormText) FormText->Clear();
}

void TDCPort::TypeBitmap(const TDib& ADib) {
  if (TypingMode && FormText) FormText->AppendBitmap(ADib);
}

void TDCPort::TextHorFit(uint8_t AJust, int32_t AWidth, const char16_t* BreakChars) {
  // Works on finished text: during typing the call is ignored. A null BreakChars is passed on as
  // an empty view.
  if (TypingMode || !FormText) return;
  FormText->HorFit(AJust, AWidth, BreakChars ? std::u16string_view(BreakChars) : u"");
}

void TDCPort::GetTypingBound(TRect& ABound) {
  ABound = {};
  if (FormText) FormText->GetBound(ABound);
}

// Draws one line from left to right. The callers must have checked DC and FormText, and must
// restore Font, which is left with the style of the last text piece.
void TDCPort::DrawSubStrings(int32_t Line, TPoint Origin, int32_t MaxAsc) {
  auto& gdi = plat::Gdi();
  int32_t x = Origin.X;
  for (int32_t i = 0, n = FormText->SubStrCount(Line); i < n; ++i) {
    auto s = FormText->GetSubStr(Line, i);
    // Puts all pieces on one baseline: with a line ascent of 20, a piece of ascent 12 starts 8
    // lower than the line's top.
    int32_t y = Origin.Y + MaxAsc - s->Ascent;
    if (s->DibInfo) {
      const TDib& d = *s->DibInfo;
      int32_t h = d.Height();
      gdi.StretchDIBits(DC, x, y, d.Width(), h, 0, 0, d.Width(), h, d.GetBits(), d.GetInfo(),
                        plat::RopSrcCopy);
    } else {
      Font->SetFrom(s->Style);
      ExtTextOutS(x, y, s->S, s->Count, s->CharW);
    }
    x += s->W;
  }
}

void TDCPort::TypingOut(int32_t X, int32_t Y) {
  if (TypingMode || !DC || !FormText || FormText->Count() == 0) return;
  for (int32_t l = 0, n = FormText->LinesCount(); l < n; ++l) {
    TTextLineMetrics lm;
    FormText->GetLineMetrics(l, lm);
    DrawSubStrings(l, {X + lm.Org.X, Y + lm.Org.Y}, lm.MaxAsc);
  }
  Font->SetFrom(OldGrFont);
}

void TDCPort::DrawTyping(TRect& ARect, uint8_t Align) {
  if (TypingMode || !DC || !FormText || FormText->Count() == 0) return;
  const TRect& R = ARect;
  // R's right and bottom edges count as inside here, hence the added 1; the result is widened once
  // more after it has proved non-empty.
  TRect v = Intersection({R.Left, R.Top, R.Right + 1, R.Bottom + 1}, DCInfo.ClipRect);
  if (v.Left >= v.Right || v.Top >= v.Bottom) return;
  ++v.Right, ++v.Bottom;
  EnsureTransparentBk();
  TRect b;
  FormText->GetBound(b);
  auto& gdi = plat::Gdi();
  // RestoreDC at the end uses this level to bring back the clip region that is replaced next.
  int32_t saved = gdi.SaveDC(DC);
  plat::TGdiObject clip = gdi.CreateRectRgn(R.Left - 1, R.Top - 1, R.Right + 1, R.Bottom + 1);
  gdi.SelectClipRgn(DC, clip);
  // SelectClipRgn works with a copy, so the region can go at once.
  gdi.DeleteObject(clip);
  int32_t m = std::min(R.Width(), R.Height());
  // The turning centre lies half the shorter side in from the left and bottom edges: for a 100 by
  // 40 rectangle at 0, 0 it is 20, 20.
  TPoint c{R.Left + m / 2, R.Bottom - m / 2};
  bool turned = Font->Escape != 0;
  double s = SinEsc, co = CosEsc;
  TRect r2 = R;
  // Turns the rectangle backwards, so alignment can be worked out for upright text; each line is
  // then turned forwards about the same centre.
  if (turned) RotateRectBound(r2, c, -s, co);
  int32_t x0 = r2.Left, y0 = r2.Top;
  // The text's own bound b is placed inside r2. With r2 from 0 to 100 and b from 0 to 40, x0 is 60
  // for far and 30 for centred.
  if ((Align & 0x0F) == 2) x0 = r2.Right + b.Left - b.Right;
  if ((Align & 0x0F) == 3) x0 = (r2.Right + b.Left - r2.Left - b.Right) / 2 + r2.Left;
  if ((Align >> 4) == 2) y0 = r2.Bottom + b.Top - b.Bottom;
  if ((Align >> 4) == 3) y0 = (r2.Bottom + b.Top - r2.Top - b.Bottom) / 2 + r2.Top;
  for (int32_t l = 0, n = FormText->LinesCount(); l < n; ++l) {
    TRect lb;
    FormText->GetLineBound(l, lb);
    lb = {lb.Left + x0, lb.Top + y0, lb.Right + x0, lb.Bottom + y0};
    // Taken before lb is replaced by its turned bound, which serves for the visibility test and
    // not as a starting point.
    TPoint org{lb.Left, lb.Top};
    if (turned) {
      RotatePointAbout({lb.Left, lb.Top}, c, org, s, co);
      RotateRectBound(lb, c, s, co);
    }
    if (!Meets(lb, v)) continue;
    TTextLineMetrics lm;
    FormText->GetLineMetrics(l, lm);
    DrawSubStrings(l, org, lm.MaxAsc);
  }
  gdi.RestoreDC(DC, saved);
  Font->SetFrom(OldGrFont);
}
