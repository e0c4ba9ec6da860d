/*
 * Carries out the neutral painting, font, text and bitmap calls on Win32 GDI, turning handles and
 * rectangles into the system's types at the boundary. Painting is a pair: BeginPaintOf fills a
 * TPaintSession that EndPaintOf later hands back to the system. Device contexts, fonts and DIB
 * sections stay with the caller until they are returned through the matching release call. The
 * drawing helpers delete the brushes they create and put back the text colours and background
 * modes they change.
 */
#include <windows.h>

#include <cstring>

#include "platform/gdi.h"
#include "platform/win32/handles_win32.h"

namespace plat {

namespace {
// The neutral session keeps the PAINTSTRUCT as raw bytes, so its buffer must be at least as large,
// or BeginPaint would write past it.
static_assert(sizeof(PAINTSTRUCT) <= sizeof(TPaintSession::Data));
} // namespace

uint32_t SystemColor(int32_t Index) { return GetSysColor(Index); }
// The brush belongs to the system, so the caller must not delete it.
void* SystemColorBrush(int32_t Index) { return GetSysColorBrush(Index); }

TDCHandle BeginPaintOf(TWndHandle Wnd, TPaintSession& S) {
  S.Wnd = Wnd;
  S.DC = BeginPaint(H(Wnd), reinterpret_cast<PAINTSTRUCT*>(S.Data));
  return S.DC;
}

void EndPaintOf(TPaintSession& S) {
  // EndPaint needs the same PAINTSTRUCT that BeginPaint filled, so S.Data must stay unchanged in
  // between.
  if (S.Wnd) EndPaint(H(S.Wnd), reinterpret_cast<PAINTSTRUCT*>(S.Data));
  S.DC = nullptr;
}

TDCHandle WindowDC(TWndHandle Wnd) { return GetDC(H(Wnd)); }
// Serves for the contexts of both WindowDC and WindowFrameDC.
void ReleaseWindowDC(TWndHandle Wnd, TDCHandle DC) { ReleaseDC(H(Wnd), D(DC)); }
TPoint SystemBitmapSize(uint32_t Id) {
  HBITMAP b = LoadBitmapW(nullptr, MAKEINTRESOURCEW(Id));
  if (!b) return {};
  BITMAP bm{};
  TPoint size{};
  if (GetObjectW(b, sizeof bm, &bm)) size = TPoint{bm.bmWidth, bm.bmHeight};
  DeleteObject(b);
  return size;
}

TDCHandle WindowFrameDC(TWndHandle Wnd) { return GetWindowDC(H(Wnd)); }
void ExcludeClipRectOf(TDCHandle DC, const TRect& R) {
  ExcludeClipRect(D(DC), R.Left, R.Top, R.Right, R.Bottom);
}
bool DrawFrameControlOf(TDCHandle DC, const TRect& R, uint32_t Type, uint32_t State) {
  RECT r{R.Left, R.Top, R.Right, R.Bottom};
  return DrawFrameControl(D(DC), &r, Type, State);
}
void InvalidateWindow(TWndHandle Wnd, bool Erase) { InvalidateRect(H(Wnd), nullptr, Erase); }
void InvalidateWindowRect(TWndHandle Wnd, const TRect& R, bool Erase) {
  RECT r{R.Left, R.Top, R.Right, R.Bottom};
  InvalidateRect(H(Wnd), &r, Erase);
}
void UpdateWindowNow(TWndHandle Wnd) { UpdateWindow(H(Wnd)); }

TFontHandle CreateFontOf(const TFontSpec& S) {
  LOGFONTW lf{};
  lf.lfHeight = S.Height;
  lf.lfWeight = S.Bold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = S.Italic;
  lf.lfUnderline = S.Underline;
  lf.lfStrikeOut = S.StrikeOut;
  lf.lfCharSet = S.CharSet;
  // One place is kept for the terminator, which the zeroed lf already supplies: a 40-character
  // name is cut to 31, and element 31 stays zero.
  size_t n = std::min<size_t>(S.Name.size(), LF_FACESIZE - 1);
  std::memcpy(lf.lfFaceName, S.Name.data(), n * sizeof(wchar_t));
  return CreateFontIndirectW(&lf);
}

void DeleteFontOf(TFontHandle Font) {
  if (Font) DeleteObject(static_cast<HFONT>(Font));
}

TFontHandle SelectFontInto(TDCHandle DC, TFontHandle Font) {
  return SelectObject(D(DC), static_cast<HGDIOBJ>(Font));
}

int32_t ScreenPixelsPerInch() {
  HDC dc = GetDC(nullptr);
  int r = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  return r;
}

void FillRectColor(TDCHandle DC, const TRect& R, uint32_t RGB) {
  HBRUSH b = CreateSolidBrush(RGB);
  RECT r = ToRECT(R);
  FillRect(D(DC), &r, b);
  DeleteObject(b);
}

void FrameRectColor(TDCHandle DC, const TRect& R, uint32_t RGB) {
  HBRUSH b = CreateSolidBrush(RGB);
  RECT r = ToRECT(R);
  FrameRect(D(DC), &r, b);
  DeleteObject(b);
}

void DrawTextAt(TDCHandle DC, int32_t X, int32_t Y, const std::u16string& Text, uint32_t RGB) {
  int oldMode = SetBkMode(D(DC), TRANSPARENT);
  COLORREF oldColor = SetTextColor(D(DC), RGB);
  TextOutW(D(DC), X, Y, reinterpret_cast<LPCWSTR>(Text.c_str()), static_cast<int>(Text.size()));
  SetTextColor(D(DC), oldColor);
  SetBkMode(D(DC), oldMode);
}

void DrawTextIn(TDCHandle DC, const std::u16string& Text, TRect& R, uint32_t Flags,
                uint32_t TextRGB, uint32_t BkRGB) {
  RECT r = ToRECT(R);
  int oldMode = SetBkMode(D(DC), OPAQUE);
  COLORREF oldBk = SetBkColor(D(DC), BkRGB), oldColor = SetTextColor(D(DC), TextRGB);
  DrawTextW(D(DC), reinterpret_cast<LPCWSTR>(Text.c_str()), -1, &r, Flags);
  SetTextColor(D(DC), oldColor);
  SetBkColor(D(DC), oldBk);
  SetBkMode(D(DC), oldMode);
  // With DT_CALCRECT in Flags nothing is drawn and DrawTextW resizes r instead, so the result goes
  // back to the caller.
  R = TRect{r.left, r.top, r.right, r.bottom};
}

TPoint TextExtentOf(TDCHandle DC, const std::u16string& Text) {
  SIZE s{};
  GetTextExtentPoint32W(D(DC), reinterpret_cast<LPCWSTR>(Text.c_str()),
                        static_cast<int>(Text.size()), &s);
  return TPoint{s.cx, s.cy};
}

bool CreateDibSection(int32_t Width, int32_t Height, TDibSection& Dib) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = Width;
  // A negative height puts the top row first. Rows of 32-bit pixels need no padding, so with Width
  // 10 the pixel at x 3, y 2 is Bits[2 * 10 + 3], that is Bits[23].
  bi.bmiHeader.biHeight = -Height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bmp) return false;
  HDC dc = CreateCompatibleDC(nullptr);
  Dib.Bitmap = bmp;
  Dib.DC = dc;
  Dib.Bits = static_cast<uint32_t*>(bits);
  Dib.Width = Width;
  Dib.Height = Height;
  Dib.OldBitmap = SelectObject(dc, bmp);
  return true;
}

void FreeDibSection(TDibSection& Dib) {
  if (Dib.DC) {
    // A bitmap can't be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(D(Dib.DC), static_cast<HGDIOBJ>(Dib.OldBitmap));
    DeleteDC(D(Dib.DC));
  }
  if (Dib.Bitmap) DeleteObject(static_cast<HGDIOBJ>(Dib.Bitmap));
  Dib = TDibSection{};
}

bool CopyWindowPixels(TWndHandle Wnd, TDibSection& Dib) {
  HDC dc = GetDC(H(Wnd));
  if (!dc) return false;
  bool ok = BitBlt(D(Dib.DC), 0, 0, Dib.Width, Dib.Height, dc, 0, 0, SRCCOPY);
  ReleaseDC(H(Wnd), dc);
  // GDI may batch its calls; flushing completes the copy before anyone reads Dib.Bits directly.
  GdiFlush();
  return ok;
}

TDCHandle CreateMemoryDCFor(TDCHandle DC) { return CreateCompatibleDC(D(DC)); }
void DeleteMemoryDC(TDCHandle DC) {
  if (DC) DeleteDC(D(DC));
}

} // namespace plat
