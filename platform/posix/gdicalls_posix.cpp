/*
 * Supplies the drawing interface where there is no GDI, so that callers run without a screen.
 * SystemGdi hands out one shared object whose calls report failure in the manner of the real
 * functions: null objects, false, zero or GdiError. The screen resolution is the one query with a
 * usable answer. The object has no fields, so no call affects a later one and their order does not
 * matter.
 */
#include "platform/gdicalls.h"

namespace plat {

namespace {

// No GDI here: nothing is drawn, every query fails or answers zeros.
class TNoGdi final : public IGdi {
public:
  // 96 dots per inch is the usual Windows default, and a nonzero value lets callers scale font
  // sizes or divide by it. Other capabilities read as 0.
  int32_t ScreenDeviceCaps(int32_t Index) override {
    return Index == CapLogPixelsY || Index == CapLogPixelsX ? 96 : 0;
  }
  TGdiObject GetStockObject(int32_t) override { return nullptr; }
  // Null means that nothing was selected, so there is no previous object to put back afterwards.
  TGdiObject SelectObject(TGdiDC, TGdiObject) override { return nullptr; }
  TGdiObject GetCurrentObject(TGdiDC, uint32_t) override { return nullptr; }
  bool DeleteObject(TGdiObject) override { return false; }
  TGdiObject CreateSolidBrush(uint32_t) override { return nullptr; }
  TGdiObject CreatePenIndirect(const TLogPen&) override { return nullptr; }
  TGdiObject CreateBrushIndirect(const TLogBrush&) override { return nullptr; }
  TGdiObject CreateBitmap(int32_t, int32_t, uint32_t, uint32_t, const void*) override {
    return nullptr;
  }
  bool MoveToEx(TGdiDC, int32_t, int32_t, TPoint*) override { return false; }
  bool LineTo(TGdiDC, int32_t, int32_t) override { return false; }
  bool Polyline(TGdiDC, const TPoint*, int32_t) override { return false; }
  bool Polygon(TGdiDC, const TPoint*, int32_t) override { return false; }
  bool PatBlt(TGdiDC, int32_t, int32_t, int32_t, int32_t, uint32_t) override { return false; }
  int32_t SaveDC(TGdiDC) override { return 0; }
  bool RestoreDC(TGdiDC, int32_t) override { return false; }
  int32_t SetROP2(TGdiDC, int32_t) override { return 0; }
  int32_t GetROP2(TGdiDC) override { return 0; }
  int32_t SetMapMode(TGdiDC, int32_t) override { return 0; }
  int32_t GetMapMode(TGdiDC) override { return 0; }
  bool SetWindowOrgEx(TGdiDC, int32_t, int32_t, TPoint*) override { return false; }
  bool SetViewportOrgEx(TGdiDC, int32_t, int32_t, TPoint*) override { return false; }
  // The output arguments of the failing queries are not written, so a caller must look at the
  // result before using them.
  bool GetWindowOrgEx(TGdiDC, TPoint&) override { return false; }
  bool GetViewportOrgEx(TGdiDC, TPoint&) override { return false; }
  int32_t GetClipBox(TGdiDC, TRect&) override { return 0; }
  bool LPtoDP(TGdiDC, TPoint*, int32_t) override { return false; }
  TGdiDC CreateCompatibleDC(TGdiDC) override { return nullptr; }
  bool DeleteDC(TGdiDC) override { return false; }
  TGdiObject CreateFontIndirectW(const TLogFontW&) override { return nullptr; }
  bool GetTextMetricsW(TGdiDC, TTextMetricW&) override { return false; }
  bool GetOutlineLines(TGdiDC, TOutlineLines&) override { return false; }
  bool GetCharWidth32W(TGdiDC, uint32_t, uint32_t, int32_t*) override { return false; }
  bool GetTextExtentPoint32W(TGdiDC, const char16_t*, int32_t, TPoint&) override {
    return false;
  }
  // GdiError rather than 0 marks the failure, since 0 is a possible count of converted glyphs.
  uint32_t GetGlyphIndicesW(TGdiDC, const char16_t*, int32_t, uint16_t*, uint32_t) override {
    return GdiError;
  }
  bool IsCharAlphaNumericW(char16_t) override { return false; }
};

} // namespace

IGdi& SystemGdi() {
  static TNoGdi g;
  return g;
}

} // namespace plat
