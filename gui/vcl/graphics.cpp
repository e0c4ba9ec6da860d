/*
 * Draws text, rectangles and bevels on a device context and keeps fonts and bitmaps for it.
 * TCanvas borrows the context given to SetHandle and does nothing without one; its text methods
 * first select the font, which TFont creates on demand. TBitmap owns a pixel section and lends its
 * context to its own canvas, so the canvas has to be detached before the section is freed.
 */
#include "gui/vcl/graphics.h"

#include <algorithm>

#include "gui/vcl/vclprops.h"
#include "platform/gdicalls.h"

uint32_t ColorToRGB(TColor Color) {
  // A negative value is a system colour with its index in the low byte: 0xFF00000F asks for index
  // 15. The hook, when set, answers instead of the system.
  if (Color >= 0) return static_cast<uint32_t>(Color);
  int32_t index = Color & 0xFF;
  if (SysColorToRGBHook) return SysColorToRGBHook(index);
  return plat::SystemColor(index);
}

TFont::TFont() = default;
TFont::~TFont() { plat::DeleteFontOf(FHandle); }

// Leaves the handle out: both fonts would delete the same one. Handle makes a new one when the
// description differs.
void TFont::Assign(const TFont& Other) {
  Name = Other.Name;
  Color = Other.Color;
  Style = Other.Style;
  FHeight = Other.FHeight;
}

void TFont::AssignLogFont(const plat::TLogFontW& Log) {
  constexpr int32_t BoldWeight = 700;
  // The face name may fill the whole array without a terminator, so the array size bounds the
  // search.
  size_t n = 0;
  while (n < plat::LfFaceSize && Log.lfFaceName[n]) ++n;
  Name.assign(Log.lfFaceName, n);
  if (Log.lfHeight) FHeight = Log.lfHeight;
  Style = (Log.lfWeight >= BoldWeight ? fsBold : 0) | (Log.lfItalic ? fsItalic : 0) |
          (Log.lfUnderline ? fsUnderline : 0) | (Log.lfStrikeOut ? fsStrikeOut : 0);
}

void TFont::SetHeight(int32_t Value) { FHeight = Value; }

int32_t TFont::Size() const {
  int32_t ppi = plat::ScreenPixelsPerInch();
  // Rounds to the nearest point: at 96 pixels per inch a height of -11 gives (792 + 48) / 96 = 8.
  // A positive height gives a negative size.
  return ppi ? -(FHeight * 72 - (FHeight < 0 ? ppi / 2 : -ppi / 2)) / ppi : 0;
}

// The 36 is half of 72 and rounds: 8 points at 96 pixels per inch give -804 / 72 = -11.
void TFont::SetSize(int32_t Points) { FHeight = -(Points * plat::ScreenPixelsPerInch() + 36) / 72; }

plat::TFontHandle TFont::Handle() {
  plat::TFontSpec spec;
  spec.Name = Name;
  spec.Height = FHeight;
  spec.Bold = Style & fsBold;
  spec.Italic = Style & fsItalic;
  spec.Underline = Style & fsUnderline;
  spec.StrikeOut = Style & fsStrikeOut;
  // Compared on request, because name and style can change without a setter call. Colour is not
  // compared: it is passed when drawing and needs no new font.
  if (FHandle && (spec.Name != FMade.Name || spec.Height != FMade.Height ||
                  spec.Bold != FMade.Bold || spec.Italic != FMade.Italic ||
                  spec.Underline != FMade.Underline || spec.StrikeOut != FMade.StrikeOut)) {
    plat::DeleteFontOf(FHandle);
    FHandle = nullptr;
  }
  if (!FHandle) {
    FHandle = plat::CreateFontOf(spec);
    FMade = spec;
  }
  return FHandle;
}

void TCanvas::SetHandle(plat::TDCHandle DC) {
  // The context gets its original font back before it is let go, so this must run while the old
  // context still exists.
  if (FHandle && FOldFont) plat::SelectFontInto(FHandle, FOldFont);
  FOldFont = nullptr;
  FHandle = DC;
}

void TCanvas::SelectFont() {
  plat::TFontHandle old = plat::SelectFontInto(FHandle, FFont.Handle());
  // Only the first selection yields the context's original font; later ones return a font of this
  // canvas.
  if (!FOldFont) FOldFont = old;
}

void TCanvas::FillRect(const TRect& R) {
  if (FHandle) plat::FillRectColor(FHandle, R, ColorToRGB(FBrush.Color));
}

void TCanvas::FrameRect(const TRect& R) {
  if (FHandle) plat::FrameRectColor(FHandle, R, ColorToRGB(FPen.Color));
}

void TCanvas::TextOut(int32_t X, int32_t Y, const std::u16string& Text) {
  if (!FHandle) return;
  SelectFont();
  plat::DrawTextAt(FHandle, X, Y, Text, ColorToRGB(FFont.Color));
}

int32_t TCanvas::TextWidth(const std::u16string& Text) {
  if (!FHandle) return 0;
  SelectFont();
  return plat::TextExtentOf(FHandle, Text).X;
}

int32_t TCanvas::TextHeight(const std::u16string& Text) {
  if (!FHandle) return 0;
  SelectFont();
  return plat::TextExtentOf(FHandle, Text).Y;
}

void TCanvas::DrawText(const std::u16string& Text, TRect& R, uint32_t Flags) {
  if (!FHandle) return;
  SelectFont();
  plat::DrawTextIn(FHandle, Text, R, Flags, ColorToRGB(FFont.Color), ColorToRGB(FBrush.Color));
}

TPoint TCanvas::CaptionExtent(const std::u16string& Caption) {
  if (!FHandle || Caption.empty()) return TPoint{0, 0};
  TRect r{0, 0, 0, 0};
  // With DtCalcRect nothing is drawn; the rectangle receives the size of the text.
  DrawText(Caption, r, uint32_t{plat::DtSingleLine} | plat::DtCalcRect);
  return TPoint{r.Width(), r.Height()};
}

void TCanvas::DrawCaption(const std::u16string& Caption, const TRect& R) {
  if (!FHandle || Caption.empty()) return;
  SelectFont();
  plat::IGdi& gdi = plat::Gdi();
  const uint32_t oldColor = gdi.SetTextColor(FHandle, ColorToRGB(FFont.Color));
  const int32_t oldMode = gdi.SetBkMode(FHandle, plat::BkTransparent);
  TRect r = R;
  gdi.DrawTextW(FHandle, Caption.c_str(), static_cast<int32_t>(Caption.size()), r,
                plat::DtSingleLine | plat::DtCenter | plat::DtVCenter | plat::DtNoClip);
  gdi.SetBkMode(FHandle, oldMode);
  gdi.SetTextColor(FHandle, oldColor);
}

void TCanvas::Frame3D(const TRect& R, TColor TopLeft, TColor BottomRight, int32_t Width) {
  if (!FHandle) return;
  const uint32_t tl = ColorToRGB(TopLeft), br = ColorToRGB(BottomRight);
  // One ring per step, moving inwards. The bottom and right edges are drawn last and so take the
  // two corners they share with the top and left ones.
  for (int32_t i = 0; i < Width; ++i) {
    const TRect b{R.Left + i, R.Top + i, R.Right - i, R.Bottom - i};
    plat::FillRectColor(FHandle, TRect{b.Left, b.Top, b.Right, b.Top + 1}, tl);
    plat::FillRectColor(FHandle, TRect{b.Left, b.Top, b.Left + 1, b.Bottom}, tl);
    plat::FillRectColor(FHandle, TRect{b.Left, b.Bottom - 1, b.Right, b.Bottom}, br);
    plat::FillRectColor(FHandle, TRect{b.Right - 1, b.Top, b.Right, b.Bottom}, br);
  }
}

TBitmap::~TBitmap() {
  FCanvas.SetHandle(nullptr);
  plat::FreeDibSection(FDib);
}

bool TBitmap::SetSize(int32_t Width, int32_t Height) {
  // The old pixels go first, so a failed creation leaves the bitmap empty.
  FCanvas.SetHandle(nullptr);
  plat::FreeDibSection(FDib);
  if (!plat::CreateDibSection(Width, Height, FDib)) return false;
  FCanvas.SetHandle(FDib.DC);
  return true;
}

bool TBitmap::Assign(const TBitmap& Source) {
  // Without this, SetSize would free the very pixels about to be copied.
  if (&Source == this) return true;
  if (Source.Empty()) {
    FCanvas.SetHandle(nullptr);
    plat::FreeDibSection(FDib);
    return true;
  }
  if (!SetSize(Source.Width(), Source.Height())) return false;
  std::copy_n(Source.FDib.Bits, static_cast<size_t>(Source.Width()) * Source.Height(), FDib.Bits);
  return true;
}

uint32_t TBitmap::Pixel(int32_t X, int32_t Y) const {
  // Outside the bitmap the answer is 0, the same as for a black pixel.
  if (!FDib.Bits || X < 0 || Y < 0 || X >= FDib.Width || Y >= FDib.Height) return 0;
  return FDib.Bits[Y * FDib.Width + X] & 0xFFFFFF;
}

uint32_t TBitmap::TransparentColor() const {
  // Taken from the bottom left pixel; an empty bitmap asks for row -1 and gets 0.
  return plat::SwapRedBlue(Pixel(0, Height() - 1));
}

bool TBitmap::CopyFromWindow(plat::TWndHandle Wnd) {
  return FDib.Bits && plat::CopyWindowPixels(Wnd, FDib);
}
