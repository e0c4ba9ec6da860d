/*
 * Keeps a font record and turns it into a platform font on demand. Setters change the record and
 * raise Modified, while colour changes go straight to the port. A refreshing query hands a
 * modified font to the port's FontChanged, which is expected to select the font from GetLogFont
 * into a device context and call SetUpMetrics. That fills the metrics, the width table and LastDC,
 * a private context for measuring characters outside the table, and the queries then answer from
 * these.
 */
#include "gui/graphics/portfont.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "core/zyxstr.h"

namespace {
constexpr double SubSizeFactor = 0.65;
}

// The port is stored before SetDefFont, which reports the colour through it, and may be null.
// Modified starts true so that the first refreshing query realises the font.
TPortFont::TPortFont(TGraphPort* APort) {
  Port = APort;
  Modified = true;
  SetDefFont();
}

TPortFont::~TPortFont() { DeleteLastDC(); }

void TPortFont::SetDefFont() {
  CustWidth = 0;
  Escape = 0;
  OnlyTTFonts = true;
  SetFrom(DefaultGrFontInfo);
}

// LastDCFont is the font the context came with. Selecting it back returns ours, which can be
// deleted once no context holds it. The nulls at the end make a second call do nothing.
void TPortFont::DeleteLastDC() {
  if (LastDC) {
    auto& gdi = plat::Gdi();
    plat::TGdiObject ours = gdi.SelectObject(LastDC, LastDCFont);
    if (ours) gdi.DeleteObject(ours);
    gdi.DeleteDC(LastDC);
  }
  LastDC = nullptr;
  LastDCFont = nullptr;
}

int32_t TPortFont::PortPixelsPerInch() const { return Port ? Port->PixelsPerInch() : 0; }

void TPortFont::ColorChanged() {
  if (Port) Port->FontColorChanged();
}

// Modified is not cleared here but left to the port's FontChanged. Without a port the metrics stay
// as they are.
void TPortFont::Refresh() {
  if (Modified && Port) Port->FontChanged();
}

// ---- Setters ----

void TPortFont::SetFrom(const TGrFontInfo& Info) {
  // The comparison needs the old record and width, so it comes before both are overwritten. The OR
  // keeps an earlier change that still waits to be realised.
  Modified = Modified || !SameFontIgnoringColor(FStyle, Info) || CustWidth != 0;
  CustWidth = 0;
  FStyle = Info;
  ColorChanged();
}

void TPortFont::SetFont(const std::u16string& AName, int32_t ASize, uint16_t AStyle,
                        uint32_t AColor) {
  if (CustWidth != 0 || FStyle.Name != AName || FStyle.Size != ASize || FStyle.Style != AStyle) {
    FStyle.Name = AName;
    FStyle.Size = ASize;
    FStyle.Style = AStyle;
    Modified = true;
    CustWidth = 0;
  }
  SetColor(AColor);
}

void TPortFont::SetColor(uint32_t AColor) {
  if (FStyle.Color == AColor) return;
  FStyle.Color = AColor;
  ColorChanged();
}

void TPortFont::SetName(const std::u16string& AName) { Change(FStyle.Name, AName); }

void TPortFont::SetSize(int32_t ASize) {
  if (FStyle.Size == ASize) return;
  CustWidth = 0;
  FStyle.Size = ASize;
  Modified = true;
}

void TPortFont::SetHeight(int32_t AHeight) {
  if (AHeight == Height()) return;
  int32_t p = PortPixelsPerInch();
  // Sizes are in half points, 144 to the inch: height 10 at 96 pixels per inch gives 15. A
  // resolution of 0 gives size 0, which CellHeight raises to one pixel.
  FStyle.Size = p != 0 ? TrueRound(static_cast<double>(AHeight) / p * 144) : 0;
  CustWidth = 0;
  Modified = true;
}

void TPortFont::SetAveWidth(int32_t AWidth) {
  Modified = Modified || AWidth != CustWidth;
  CustWidth = AWidth;
}

void TPortFont::SetTextEscape(int32_t AEscape) {
  Modified = Modified || AEscape != Escape;
  Escape = AEscape;
}

void TPortFont::StyleOn(uint16_t Bits) {
  if (FStyle.Style & Bits) return;
  FStyle.Style |= Bits;
  if ((Bits & gfsSuperscript) && !(Bits & gfsSubscript)) StyleOff(gfsSubscript);
  if ((Bits & gfsSubscript) && !(Bits & gfsSuperscript)) StyleOff(gfsSuperscript);
  CustWidth = 0;
  Modified = true;
}

void TPortFont::StyleOff(uint16_t Bits) {
  if (!(FStyle.Style & Bits)) return;
  FStyle.Style &= ~Bits;
  CustWidth = 0;
  Modified = true;
}

void TPortFont::SetStyleSet(uint16_t Bits) {
  if (FStyle.Style == Bits) return;
  FStyle.Style = Bits;
  CustWidth = 0;
  Modified = true;
}

void TPortFont::UseAllFonts() {
  Modified = Modified || OnlyTTFonts;
  OnlyTTFonts = false;
}

void TPortFont::UseOnlyTTFonts() {
  Modified = Modified || !OnlyTTFonts;
  OnlyTTFonts = true;
}

// ---- Platform description ----

namespace {
constexpr int32_t FwNormal = 400, FwBold = 700, FwBoldFrom = 600;
constexpr uint8_t DefaultCharset = 1, OutTTPrecis = 4, OutTTOnlyPrecis = 7, DraftQuality = 1;
} // namespace

void TPortFont::GetLogFont(plat::TLogFontW& Log) const {
  Log = plat::TLogFontW{};
  int32_t h = CellHeight();
  // GDI reads a negative height as the character height without internal leading, and 0 as a
  // request for its default size.
  Log.lfHeight = h != 0 ? -h : -1;
  Log.lfWidth = CustWidth;
  Log.lfEscapement = Escape;
  Log.lfWeight = (FStyle.Style & gfsBold) ? FwBold : FwNormal;
  Log.lfItalic = (FStyle.Style & gfsItalic) ? 1 : 0;
  Log.lfUnderline = (FStyle.Style & gfsUnderline) ? 1 : 0;
  Log.lfStrikeOut = (FStyle.Style & gfsStrikeOut) ? 1 : 0;
  Log.lfCharSet = DefaultCharset;
  Log.lfOutPrecision = OnlyTTFonts ? OutTTOnlyPrecis : OutTTPrecis;
  Log.lfQuality = DraftQuality;
  size_t n = std::min<size_t>(FStyle.Name.size(), plat::LfFaceSize - 1);
  std::copy_n(FStyle.Name.data(), n, Log.lfFaceName);
}

// The height becomes whole points and is then doubled into half points: 13 pixels on a screen of
// 96 per inch are 9.75, rounded to 10, size 20.
void TPortFont::SetLogFont(const plat::TLogFontW& Log) {
  TGrFontInfo f;
  size_t n = 0;
  while (n < plat::LfFaceSize && Log.lfFaceName[n]) ++n;
  f.Name.assign(Log.lfFaceName, n);
  f.Color = FStyle.Color;
  f.Style = Log.lfWeight >= FwBoldFrom ? gfsBold : 0;
  if (Log.lfItalic) f.Style |= gfsItalic;
  if (Log.lfUnderline) f.Style |= gfsUnderline;
  if (Log.lfStrikeOut) f.Style |= gfsStrikeOut;
  // Before start-up the screen's resolution is unknown: the size then falls to its minimum.
  f.Size = Port && ScreenLogPixelsY > 0
               ? TrueRound(std::abs(static_cast<double>(Log.lfHeight)) * 72 / ScreenLogPixelsY) * 2
               : 0;
  if (f.Size <= 0) f.Size = 1;
  f.Charset = CharsetText(Log.lfCharSet);
  // SetFrom resets the custom width, so SetAveWidth has to follow it.
  SetFrom(f);
  SetAveWidth(Log.lfWidth);
  SetTextEscape(Log.lfEscapement);
}

// ---- Metrics ----

int32_t TPortFont::CellHeight() const {
  // Half points to pixels, ties to even: size 5 at 72 pixels per inch is 2.5 and gives 2. Zero and
  // negative results become 1.
  int32_t r = Port ? RoundHalfEven(PortPixelsPerInch() / 144.0 * FStyle.Size) : 0;
  if (r <= 0) r = 1;
  if (FStyle.Style & gfsSuperSub) {
    r = TrueRound(r * SubSizeFactor);
    if (r == 0) r = 1;
  }
  return r;
}

// A super- or subscript reports twice its reduced height, which leaves room for the base font: 8
// gives 16.
int32_t TPortFont::Height() {
  Refresh();
  int32_t h = std::abs(Metrics.tmHeight);
  return (FStyle.Style & gfsSuperSub) ? 2 * h : h;
}

int32_t TPortFont::CharHeight() {
  Refresh();
  return std::abs(Metrics.tmHeight);
}

int32_t TPortFont::AveWidth() {
  Refresh();
  return Metrics.tmAveCharWidth;
}

int32_t TPortFont::MaxWidth() {
  Refresh();
  return CharWidth[u'W'];
}

int32_t TPortFont::Ascent() {
  Refresh();
  const auto &m = Metrics, &b = BMetrics;
  // Half of what the doubled reduced height leaves over the base height. With a reduced font 8
  // high and a base of 13 with ascent 10 and descent 3, d is 1: ascent 11 for superscript, 4 for
  // subscript.
  int32_t d = (2 * m.tmHeight - b.tmHeight) / 2;
  if (FStyle.Style & gfsSubscript) return m.tmHeight - b.tmDescent - d;
  if (FStyle.Style & gfsSuperscript) return d + b.tmAscent;
  return m.tmAscent;
}

int32_t TPortFont::Descent() {
  Refresh();
  if (FStyle.Style & gfsSuperSub) return (2 * Metrics.tmHeight - BMetrics.tmHeight) / 2 + BMetrics.tmDescent;
  return Metrics.tmDescent;
}

double TPortFont::EscapeInRad() const { return Escape / 1800.0 * std::numbers::pi; }

// ---- Widths ----

int32_t TPortFont::GetCharWidth(char16_t Ch) {
  // Nothing is refreshed before the lookup: the table and LastDC serve as the last realisation
  // left them, so a caller realises the font first.
  if (Ch < CharWidth.size()) return CharWidth[Ch];
  auto& gdi = plat::Gdi();
  TPoint size;
  int32_t w = gdi.GetTextExtentPoint32W(LastDC, &Ch, 1, size) ? size.X : MaxWidth();
  // A letter or digit this narrow may just lack a glyph. If the lookup fails or marks it missing,
  // the average width stands in; otherwise the measured width is kept.
  if ((w == 0 || w == 1) && gdi.IsCharAlphaNumericW(Ch)) {
    uint16_t glyph = 0;
    if (gdi.GetGlyphIndicesW(LastDC, &Ch, 1, &glyph, plat::GgiMarkNonexistingGlyphs) ==
            plat::GdiError ||
        glyph == 0xFFFF)
      w = AveWidth();
  }
  return w;
}

int32_t TPortFont::TextWidth(std::u16string_view Text) {
  Refresh();
  if (Text.empty()) return 0;
  if (TextHasNonAscii(Text)) {
    TPoint size;
    plat::Gdi().GetTextExtentPoint32W(LastDC, Text.data(), static_cast<int32_t>(Text.size()),
                                      size);
    return size.X;
  }
  int32_t sum = 0;
  for (char16_t c : Text) sum += CharWidth[c];
  return sum;
}

int32_t TPortFont::ExtTextWidth(std::u16string_view Text, std::vector<int32_t>& Widths) {
  Refresh();
  Widths.assign(Text.size(), 0);
  if (Text.empty()) return 0;
  if (!TextHasNonAscii(Text)) {
    int32_t sum = 0;
    for (size_t i = 0; i < Text.size(); ++i) sum += Widths[i] = CharWidth[Text[i]];
    return sum;
  }
  auto& gdi = plat::Gdi();
  TPoint size;
  // The returned total is measured over the whole text at once, not summed from Widths.
  gdi.GetTextExtentPoint32W(LastDC, Text.data(), static_cast<int32_t>(Text.size()), size);
  for (size_t i = 0; i < Text.size(); ++i) {
    char16_t c = Text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < Text.size()) {
      TPoint pair;
      Widths[i] = gdi.GetTextExtentPoint32W(LastDC, &Text[i], 2, pair) ? pair.X : 0;
      Widths[++i] = 0;
    } else {
      Widths[i] = GetCharWidth(c);
    }
  }
  return size.X;
}

void TPortFont::FitHeightToRect(const TRect& R, double FitFactor) {
  if (CompareDoubleEps(FitFactor, 0) == 0) return;
  int32_t h = Height();
  if (h == 0) return;
  // The font shrinks when the rectangle holds fewer than FitFactor times its height, and is
  // otherwise left alone. It never grows.
  if (static_cast<double>(R.Height()) / h < FitFactor)
    SetHeight(RoundHalfEven(R.Height() / FitFactor));
}

// ---- Realisation ----

bool TPortFont::IsTTFontCorrectSelected(plat::TGdiDC DC) {
  // Overwrites Metrics with those of the font now selected in DC, whatever the result.
  plat::Gdi().GetTextMetricsW(DC, Metrics);
  return !OnlyTTFonts || (Metrics.tmPitchAndFamily & (plat::TmpfTrueType | plat::TmpfVector));
}

// The port must have this font selected in DC, since the widths and metrics are read from there.
void TPortFont::SetUpMetrics(plat::TGdiDC DC) {
  auto& gdi = plat::Gdi();
  if (!gdi.GetCharWidth32W(DC, 0, 127, CharWidth.data())) CharWidth.fill(0);
  CharWidth[0] = 0;
  // The previous context and its font go before LastDC is overwritten, or they would leak.
  DeleteLastDC();
  plat::TLogFontW lf;
  GetLogFont(lf);
  LastDC = gdi.CreateCompatibleDC(DC);
  if (LastDC) {
    plat::TGdiObject font = gdi.CreateFontIndirectW(lf);
    LastDCFont = gdi.SelectObject(LastDC, font);
  }
  gdi.GetTextMetricsW(DC, Metrics);
  BMetrics = Metrics;
  if (FStyle.Style & gfsSuperSub) {
    int32_t h = TrueRound(PortPixelsPerInch() / 144.0 * FStyle.Size);
    // A positive height is matched by GDI against the whole cell, unlike the negative one from
    // GetLogFont. The base font is selected just long enough to read its metrics.
    lf.lfHeight = h != 0 ? h : 1;
    plat::TGdiObject base = gdi.CreateFontIndirectW(lf);
    plat::TGdiObject old = gdi.SelectObject(DC, base);
    gdi.GetTextMetricsW(DC, BMetrics);
    gdi.SelectObject(DC, old);
    gdi.DeleteObject(base);
  }
}
