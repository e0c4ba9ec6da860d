#include <windows.h>

#include "platform/gdicalls.h"

namespace plat {

namespace {

static_assert(sizeof(TLogPen) == sizeof(LOGPEN));
static_assert(sizeof(TLogBrush) == sizeof(LOGBRUSH));
static_assert(sizeof(TLogFontW) == sizeof(LOGFONTW));
static_assert(sizeof(TTextMetricW) == sizeof(TEXTMETRICW));
static_assert(sizeof(TPoint) == sizeof(POINT) && sizeof(TRect) == sizeof(RECT));
static_assert(LfFaceSize == LF_FACESIZE);

HDC D(TGdiDC DC) { return static_cast<HDC>(DC); }
HGDIOBJ O(TGdiObject Obj) { return static_cast<HGDIOBJ>(Obj); }
POINT* P(TPoint* Pt) { return reinterpret_cast<POINT*>(Pt); }
const POINT* P(const TPoint* Pt) { return reinterpret_cast<const POINT*>(Pt); }
const wchar_t* W(const char16_t* S) { return reinterpret_cast<const wchar_t*>(S); }

class TWinGdi final : public IGdi {
public:
  int32_t ScreenDeviceCaps(int32_t Index) override {
    HDC dc = ::GetDC(nullptr);
    int32_t r = ::GetDeviceCaps(dc, Index);
    ::ReleaseDC(nullptr, dc);
    return r;
  }
  TGdiObject GetStockObject(int32_t Index) override { return ::GetStockObject(Index); }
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
  TGdiObject CreateBitmap(int32_t Width, int32_t Height, uint32_t Planes, uint32_t Bpp,
                          const void* Bits) override {
    return ::CreateBitmap(Width, Height, Planes, Bpp, Bits);
  }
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
  int32_t GetClipBox(TGdiDC DC, TRect& Box) override {
    return ::GetClipBox(D(DC), reinterpret_cast<RECT*>(&Box));
  }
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
    if (!::GetOutlineTextMetricsW(D(DC), sizeof(m), &m)) return false;
    Lines.UnderscoreSize = static_cast<int32_t>(m.otmsUnderscoreSize);
    Lines.UnderscorePosition = m.otmsUnderscorePosition;
    Lines.StrikeoutSize = static_cast<int32_t>(m.otmsStrikeoutSize);
    Lines.StrikeoutPosition = m.otmsStrikeoutPosition;
    return true;
  }
  bool GetCharWidth32W(TGdiDC DC, uint32_t First, uint32_t Last, int32_t* Widths) override {
    static_assert(sizeof(INT) == sizeof(int32_t));
    return ::GetCharWidth32W(D(DC), First, Last, reinterpret_cast<INT*>(Widths));
  }
  bool GetTextExtentPoint32W(TGdiDC DC, const char16_t* Text, int32_t Count,
                             TPoint& Size) override {
    SIZE s{};
    bool ok = ::GetTextExtentPoint32W(D(DC), W(Text), Count, &s);
    Size = TPoint{s.cx, s.cy};
    return ok;
  }
  uint32_t GetGlyphIndicesW(TGdiDC DC, const char16_t* Text, int32_t Count, uint16_t* Indices,
                            uint32_t Flags) override {
    return ::GetGlyphIndicesW(D(DC), W(Text), Count, reinterpret_cast<WORD*>(Indices), Flags);
  }
  bool IsCharAlphaNumericW(char16_t Ch) override { return ::IsCharAlphaNumericW(Ch); }
};

} // namespace

IGdi& SystemGdi() {
  static TWinGdi g;
  return g;
}

} // namespace plat
