/*
 * Puts the system's GDI behind the IGdi interface, so that callers use neutral handles and
 * structures instead of Windows types. A call passes through one stateless object, handed out by
 * SystemGdi, which casts the arguments, calls the GDI function and returns its result. Structures
 * are mostly reinterpreted in place rather than copied, which works only while the neutral layouts
 * match the system's; the assertions below guard their sizes. What a Create method returns belongs
 * to the caller and goes back through DeleteObject or DeleteDC.
 */
#include <windows.h>

#include "platform/gdicalls.h"
#include "platform/win32/handles_win32.h"

namespace plat {

namespace {

// The methods below cast pointers between these pairs, so a size mismatch would make GDI read or
// write past the neutral structure. The checks cover size only: the order and types of the fields
// must be kept in step by hand when either side is edited.
static_assert(sizeof(TLogPen) == sizeof(LOGPEN));
static_assert(sizeof(TLogBrush) == sizeof(LOGBRUSH));
static_assert(sizeof(TLogFontW) == sizeof(LOGFONTW));
static_assert(sizeof(TTextMetricW) == sizeof(TEXTMETRICW));
static_assert(sizeof(TPoint) == sizeof(POINT) && sizeof(TRect) == sizeof(RECT));
static_assert(LfFaceSize == LF_FACESIZE);
static_assert(sizeof(TTriVertex) == sizeof(TRIVERTEX) && sizeof(TGradientRect) == sizeof(GRADIENT_RECT));
// The mode is handed to GradientFill without translation, so the neutral constants must equal the
// system's.
static_assert(GradientFillRectH == GRADIENT_FILL_RECT_H && GradientFillRectV == GRADIENT_FILL_RECT_V);

HGDIOBJ O(TGdiObject Obj) { return static_cast<HGDIOBJ>(Obj); }
POINT* P(TPoint* Pt) { return reinterpret_cast<POINT*>(Pt); }
const POINT* P(const TPoint* Pt) { return reinterpret_cast<const POINT*>(Pt); }

// The methods share their names with the GDI functions they call. The leading :: is what reaches
// the system function; without it the name would resolve to the member itself, and the call would
// recurse or fail to compile.
class TWinGdi final : public IGdi {
public:
  int32_t ScreenDeviceCaps(int32_t Index) override {
    // A null window gives the context of the whole screen, borrowed just for this query.
    HDC dc = ::GetDC(nullptr);
    int32_t r = ::GetDeviceCaps(dc, Index);
    ::ReleaseDC(nullptr, dc);
    return r;
  }
  TGdiObject GetStockObject(int32_t Index) override { return ::GetStockObject(Index); }
  // Returns the object that was selected before. Keep it and select it back before deleting Obj,
  // because GDI won't properly delete a pen, brush, font or bitmap that is still in use by a
  // context.
  TGdiObject SelectObject(TGdiDC DC, TGdiObject Obj) override {
    return ::SelectObject(D(DC), O(Obj));
  }
  TGdiObject GetCurrentObject(TGdiDC DC, uint32_t Kind) override {
    return ::GetCurrentObject(D(DC), Kind);
  }
  bool DeleteObject(TGdiObject Obj) override { return ::DeleteObject(O(Obj)); }
  TGdiObject CreateSolidBrush(uint32_t Color) override { return ::CreateSolidBrush(Color); }
  TGdiObject CreatePenIndirect(const TLogPen& Pen) override {
    return ::CreatePenIndirect(reinterpret_cast<const LOGPEN*>(&Pen));
  }
  TGdiObject CreateBrushIndirect(const TLogBrush& Brush) override {
    return ::CreateBrushIndirect(reinterpret_cast<const LOGBRUSH*>(&Brush));
  }
  bool GetBrushInfo(TGdiObject Brush, TLogBrush& Out) override {
    LOGBRUSH lb{};
    // The type is checked first because GetObjectW also accepts pens, fonts and bitmaps and would
    // fill lb with their data. Out is written only after both checks pass, so on failure the
    // caller's value is untouched.
    if (::GetObjectType(static_cast<HGDIOBJ>(Brush)) != OBJ_BRUSH ||
        ::GetObjectW(static_cast<HGDIOBJ>(Brush), sizeof lb, &lb) != sizeof lb)
      return false;
    Out = TLogBrush{lb.lbStyle, lb.lbColor, static_cast<uintptr_t>(lb.lbHatch)};
    return true;
  }
  TGdiObject CreateBitmap(int32_t Width, int32_t Height, uint32_t Planes, uint32_t Bpp,
                          const void* Bits) override {
    return ::CreateBitmap(Width, Height, Planes, Bpp, Bits);
  }
  // Old receives the previous position and may be null when the caller has no use for it.
  bool MoveToEx(TGdiDC DC, int32_t X, int32_t Y, TPoint* Old) override {
    return ::MoveToEx(D(DC), X, Y, P(Old));
  }
  bool LineTo(TGdiDC DC, int32_t X, int32_t Y) override { return ::LineTo(D(DC), X, Y); }
  bool Polyline(TGdiDC DC, const TPoint* Points, int32_t Count) override {
    return ::Polyline(D(DC), P(Points), Count);
  }
  bool Polygon(TGdiDC DC, const TPoint* Points, int32_t Count) override {
    return ::Polygon(D(DC), P(Points), Count);
  }
  bool PatBlt(TGdiDC DC, int32_t X, int32_t Y, int32_t W, int32_t H, uint32_t Rop) override {
    return ::PatBlt(D(DC), X, Y, W, H, Rop);
  }
  int32_t SaveDC(TGdiDC DC) override { return ::SaveDC(D(DC)); }
  // A positive Saved is a value returned by SaveDC; a negative one counts back from the newest
  // state, so -1 restores the most recent save. States saved after the restored one are discarded.
  bool RestoreDC(TGdiDC DC, int32_t Saved) override { return ::RestoreDC(D(DC), Saved); }
  int32_t SetROP2(TGdiDC DC, int32_t Mode) override { return ::SetROP2(D(DC), Mode); }
  int32_t GetROP2(TGdiDC DC) override { return ::GetROP2(D(DC)); }
  int32_t SetMapMode(TGdiDC DC, int32_t Mode) override { return ::SetMapMode(D(DC), Mode); }
  int32_t GetMapMode(TGdiDC DC) override { return ::GetMapMode(D(DC)); }
  bool SetWindowOrgEx(TGdiDC DC, int32_t X, int32_t Y, TPoint* Old) override {
    return ::SetWindowOrgEx(D(DC), X, Y, P(Old));
  }
  bool SetViewportOrgEx(TGdiDC DC, int32_t X, int32_t Y, TPoint* Old) override {
    return ::SetViewportOrgEx(D(DC), X, Y, P(Old));
  }
  bool GetWindowOrgEx(TGdiDC DC, TPoint& Org) override {
    return ::GetWindowOrgEx(D(DC), P(&Org));
  }
  bool GetViewportOrgEx(TGdiDC DC, TPoint& Org) override {
    return ::GetViewportOrgEx(D(DC), P(&Org));
  }
  // The result is the kind of region, not a plain success flag: NULLREGION means that nothing is
  // visible, and ERROR, which is 0, means failure.
  int32_t GetClipBox(TGdiDC DC, TRect& Box) override {
    return ::GetClipBox(D(DC), reinterpret_cast<RECT*>(&Box));
  }
  // Converts the points in place, so the caller's logical coordinates are overwritten.
  bool LPtoDP(TGdiDC DC, TPoint* Points, int32_t Count) override {
    return ::LPtoDP(D(DC), P(Points), Count);
  }
  TGdiDC CreateCompatibleDC(TGdiDC DC) override { return ::CreateCompatibleDC(D(DC)); }
  bool DeleteDC(TGdiDC DC) override { return ::DeleteDC(D(DC)); }
  TGdiObject CreateFontIndirectW(const TLogFontW& Font) override {
    return ::CreateFontIndirectW(reinterpret_cast<const LOGFONTW*>(&Font));
  }
  bool GetTextMetricsW(TGdiDC DC, TTextMetricW& Metrics) override {
    return ::GetTextMetricsW(D(DC), reinterpret_cast<TEXTMETRICW*>(&Metrics));
  }
  bool GetOutlineLines(TGdiDC DC, TOutlineLines& Lines) override {
    OUTLINETEXTMETRICW m{};
    m.otmSize = sizeof(m);
    // Only the fixed part of the metrics is asked for, not the name strings that can follow it.
    // The call fails when the selected font is not an outline font, such as an old raster font,
    // and Lines then keeps its former values, so callers need their own fallback.
    if (!::GetOutlineTextMetricsW(D(DC), sizeof(m), &m)) return false;
    Lines.UnderscoreSize = static_cast<int32_t>(m.otmsUnderscoreSize);
    Lines.UnderscorePosition = m.otmsUnderscorePosition;
    Lines.StrikeoutSize = static_cast<int32_t>(m.otmsStrikeoutSize);
    Lines.StrikeoutPosition = m.otmsStrikeoutPosition;
    return true;
  }
  // Both ends of the range count, so Widths must have room for Last - First + 1 entries: 65 to 90
  // fills 26.
  bool GetCharWidth32W(TGdiDC DC, uint32_t First, uint32_t Last, int32_t* Widths) override {
    static_assert(sizeof(INT) == sizeof(int32_t));
    return ::GetCharWidth32W(D(DC), First, Last, reinterpret_cast<INT*>(Widths));
  }
  bool GetTextExtentPoint32W(TGdiDC DC, const char16_t* Text, int32_t Count,
                             TPoint& Size) override {
    SIZE s{};
    bool ok = ::GetTextExtentPoint32W(D(DC), W(Text), Count, &s);
    // Size is written even when the call fails; it is then normally zero by zero because s starts
    // out cleared.
    Size = TPoint{s.cx, s.cy};
    return ok;
  }
  // Returns the number of glyphs converted, or GDI_ERROR on failure. Indices needs room for Count
  // entries.
  uint32_t GetGlyphIndicesW(TGdiDC DC, const char16_t* Text, int32_t Count, uint16_t* Indices,
                            uint32_t Flags) override {
    return ::GetGlyphIndicesW(D(DC), W(Text), Count, reinterpret_cast<WORD*>(Indices), Flags);
  }
  bool IsCharAlphaNumericW(char16_t Ch) override { return ::IsCharAlphaNumericW(Ch); }

  int32_t GetDeviceCaps(TGdiDC DC, int32_t Index) override {
    return ::GetDeviceCaps(D(DC), Index);
  }
  uint32_t SetTextAlign(TGdiDC DC, uint32_t Align) override {
    return ::SetTextAlign(D(DC), Align);
  }
  uint32_t SetTextColor(TGdiDC DC, uint32_t Color) override {
    return ::SetTextColor(D(DC), Color);
  }
  int32_t SetBkMode(TGdiDC DC, int32_t Mode) override { return ::SetBkMode(D(DC), Mode); }
  TGdiObject CreateRectRgn(int32_t L, int32_t T, int32_t R, int32_t B) override {
    return ::CreateRectRgn(L, T, R, B);
  }
  // GDI uses a copy of the region, so the caller still owns Rgn and may delete it right away. A
  // null Rgn removes the clipping.
  int32_t SelectClipRgn(TGdiDC DC, TGdiObject Rgn) override {
    return ::SelectClipRgn(D(DC), static_cast<HRGN>(Rgn));
  }
  // The extent comes back through a TPoint: its first field takes the SIZE's cx and its second the
  // cy.
  bool GetWindowExtEx(TGdiDC DC, TPoint& E) override {
    return ::GetWindowExtEx(D(DC), reinterpret_cast<SIZE*>(&E));
  }
  bool GetViewportExtEx(TGdiDC DC, TPoint& E) override {
    return ::GetViewportExtEx(D(DC), reinterpret_cast<SIZE*>(&E));
  }
  // Extents take effect only in the isotropic and anisotropic mapping modes; the fixed modes
  // ignore them, so SetMapMode must come first.
  bool SetWindowExtEx(TGdiDC DC, int32_t X, int32_t Y) override {
    return ::SetWindowExtEx(D(DC), X, Y, nullptr);
  }
  bool SetViewportExtEx(TGdiDC DC, int32_t X, int32_t Y) override {
    return ::SetViewportExtEx(D(DC), X, Y, nullptr);
  }
  bool DPtoLP(TGdiDC DC, TPoint* Pt, int32_t N) override { return ::DPtoLP(D(DC), P(Pt), N); }
  bool Rectangle(TGdiDC DC, int32_t L, int32_t T, int32_t R, int32_t B) override {
    return ::Rectangle(D(DC), L, T, R, B);
  }
  bool RoundRect(TGdiDC DC, int32_t L, int32_t T, int32_t R, int32_t B, int32_t W,
                 int32_t H) override {
    return ::RoundRect(D(DC), L, T, R, B, W, H);
  }
  bool Ellipse(TGdiDC DC, int32_t L, int32_t T, int32_t R, int32_t B) override {
    return ::Ellipse(D(DC), L, T, R, B);
  }
  bool Arc(TGdiDC DC, int32_t L, int32_t T, int32_t R, int32_t B, int32_t X3, int32_t Y3,
           int32_t X4, int32_t Y4) override {
    return ::Arc(D(DC), L, T, R, B, X3, Y3, X4, Y4);
  }
  // The right and bottom edges are not painted: a rectangle from 0 to 10 covers pixels 0 to 9.
  bool FillRect(TGdiDC DC, const TRect& R, TGdiObject Brush) override {
    return ::FillRect(D(DC), reinterpret_cast<const RECT*>(&R), static_cast<HBRUSH>(Brush));
  }
  uint32_t SetPixel(TGdiDC DC, int32_t X, int32_t Y, uint32_t Color) override {
    return ::SetPixel(D(DC), X, Y, Color);
  }
  bool PaintRgn(TGdiDC DC, TGdiObject Rgn) override {
    return ::PaintRgn(D(DC), static_cast<HRGN>(Rgn));
  }
  // Pass a screen or window context to get a colour bitmap. A fresh memory context holds a
  // one-pixel monochrome bitmap, and a bitmap made compatible with it is monochrome too.
  TGdiObject CreateCompatibleBitmap(TGdiDC DC, int32_t W, int32_t H) override {
    return ::CreateCompatibleBitmap(D(DC), W, H);
  }
  bool GetBitmapSize(TGdiObject Bmp, TPoint& Size) override {
    BITMAP bm{};
    // GetObjectW returns the number of bytes it stored, so a null or foreign handle fails this
    // comparison and Size is left alone.
    if (::GetObjectW(O(Bmp), sizeof bm, &bm) != sizeof bm) return false;
    Size = {bm.bmWidth, bm.bmHeight};
    return true;
  }
  bool BitBlt(TGdiDC DC, int32_t X, int32_t Y, int32_t W, int32_t H, TGdiDC Src, int32_t SX,
              int32_t SY, uint32_t Rop) override {
    return ::BitBlt(D(DC), X, Y, W, H, D(Src), SX, SY, Rop);
  }
  TGdiObject SelectPalette(TGdiDC DC, TGdiObject Pal, bool Background) override {
    return ::SelectPalette(D(DC), static_cast<HPALETTE>(Pal), Background);
  }
  // Works on the palette currently selected into the context, so SelectPalette must come first.
  uint32_t RealizePalette(TGdiDC DC) override { return ::RealizePalette(D(DC)); }
  // After choosing HALFTONE, set the brush origin again with SetBrushOrgEx, as GDI requires, or
  // brush patterns may be misaligned.
  int32_t SetStretchBltMode(TGdiDC DC, int32_t Mode) override {
    return ::SetStretchBltMode(D(DC), Mode);
  }
  bool GetBrushOrgEx(TGdiDC DC, TPoint& Org) override { return ::GetBrushOrgEx(D(DC), P(&Org)); }
  bool SetBrushOrgEx(TGdiDC DC, int32_t X, int32_t Y) override {
    return ::SetBrushOrgEx(D(DC), X, Y, nullptr);
  }
  int32_t StretchDIBits(TGdiDC DC, int32_t X, int32_t Y, int32_t W, int32_t H, int32_t SX,
                        int32_t SY, int32_t SW, int32_t SH, const void* Bits, const void* Info,
                        uint32_t Rop) override {
    // DIB_RGB_COLORS means that a colour table in Info holds actual colours, not palette indices.
    // The result is a count of scan lines, not a success flag.
    return ::StretchDIBits(D(DC), X, Y, W, H, SX, SY, SW, SH, Bits,
                           static_cast<const BITMAPINFO*>(Info), DIB_RGB_COLORS, Rop);
  }
  bool AlphaBlend(TGdiDC DC, int32_t X, int32_t Y, int32_t W, int32_t H, TGdiDC Src, int32_t SX,
                  int32_t SY, int32_t SW, int32_t SH, uint8_t Alpha) override {
    // AC_SRC_ALPHA uses the source's own alpha channel, so Src must hold a 32-bit bitmap with
    // colours already multiplied by their alpha. Alpha then scales the whole image on top of that:
    // with Alpha 128, a fully opaque source pixel covers about half of the destination, while
    // Alpha 255 leaves the per-pixel values as they are.
    BLENDFUNCTION bf{AC_SRC_OVER, 0, Alpha, AC_SRC_ALPHA};
    return ::AlphaBlend(D(DC), X, Y, W, H, D(Src), SX, SY, SW, SH, bf);
  }
  bool TransparentBlt(TGdiDC DC, int32_t X, int32_t Y, int32_t W, int32_t H, TGdiDC Src,
                      int32_t SX, int32_t SY, int32_t SW, int32_t SH, uint32_t Color) override {
    return ::TransparentBlt(D(DC), X, Y, W, H, D(Src), SX, SY, SW, SH, Color);
  }
  bool GradientFill(TGdiDC DC, const TTriVertex* V, uint32_t NV, const TGradientRect* Mesh,
                    uint32_t NMesh, uint32_t Mode) override {
    // The system function takes pointers to non-const data although it only reads the vertices and
    // the mesh, hence the casts.
    return ::GradientFill(D(DC), const_cast<TRIVERTEX*>(reinterpret_cast<const TRIVERTEX*>(V)),
                          NV, const_cast<TGradientRect*>(Mesh), NMesh, Mode);
  }
  // Can only shrink the clipping area; wrap it in SaveDC and RestoreDC to get the former one back.
  int32_t IntersectClipRect(TGdiDC DC, int32_t L, int32_t T, int32_t R, int32_t B) override {
    return ::IntersectClipRect(D(DC), L, T, R, B);
  }
  bool ExtTextOutW(TGdiDC DC, int32_t X, int32_t Y, uint32_t Options, const TRect* R,
                   const char16_t* Text, int32_t Count, const int32_t* Dx) override {
    // Dx holds one advance per character, or is null for the font's own spacing. R may be null
    // when Options asks for neither clipping nor an opaque background.
    return ::ExtTextOutW(D(DC), X, Y, Options, reinterpret_cast<const RECT*>(R), W(Text),
                         static_cast<UINT>(Count), reinterpret_cast<const INT*>(Dx));
  }
  // With DT_CALCRECT in Format the text is measured instead of drawn, and R is changed to fit it.
  int32_t DrawTextW(TGdiDC DC, const char16_t* Text, int32_t Count, TRect& R,
                    uint32_t Format) override {
    return ::DrawTextW(D(DC), W(Text), Count, reinterpret_cast<RECT*>(&R), Format);
  }
  uint32_t SetBkColor(TGdiDC DC, uint32_t Color) override { return ::SetBkColor(D(DC), Color); }
  bool InvertRect(TGdiDC DC, const TRect& R) override {
    return ::InvertRect(D(DC), reinterpret_cast<const RECT*>(&R));
  }
  // Drawn by XOR, so a second call with the same rectangle erases the first.
  bool DrawFocusRect(TGdiDC DC, const TRect& R) override {
    return ::DrawFocusRect(D(DC), reinterpret_cast<const RECT*>(&R));
  }
  int32_t GetDIBits(TGdiDC DC, TGdiObject Bitmap, uint32_t Start, uint32_t Lines, void* Bits,
                    void* Info) override {
    // Info is both input and output. With null Bits the call only fills in the header, which lets
    // a caller learn the format and size before allocating the buffer. The bitmap must not be
    // selected into a context during the call.
    return ::GetDIBits(D(DC), static_cast<HBITMAP>(Bitmap), Start, Lines, Bits,
                       static_cast<BITMAPINFO*>(Info), DIB_RGB_COLORS);
  }
};

} // namespace

IGdi& SystemGdi() {
  // Built on first use, with initialization that is thread-safe in C++. The object has no fields,
  // so sharing it adds no state.
  static TWinGdi g;
  return g;
}

} // namespace plat
