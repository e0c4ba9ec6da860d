// The GDI calls of the drawing code as one replaceable interface shaped like the Win32 API:
// the ports, drawing procedures and shade fills reach GDI only through Gdi(), so that tests
// can record the calls (TGdiOverride) and the native build, which has no GDI, draws nothing.
#pragma once
#include <cstdint>

#include "platform/rect.h"
#include "platform/wndsys.h"

namespace plat {

using TGdiDC = void*;     // HDC
using TGdiObject = void*; // HGDIOBJ: pen, brush, font, bitmap

// The system's records, laid out as LOGPEN, LOGBRUSH, LOGFONTW and TEXTMETRICW.
struct TLogPen {
  uint32_t lopnStyle = 0;
  TPoint lopnWidth;
  uint32_t lopnColor = 0;
};

struct TLogBrush {
  uint32_t lbStyle = 0;
  uint32_t lbColor = 0;
  uintptr_t lbHatch = 0;
};

constexpr int LfFaceSize = 32;
struct TLogFontW {
  int32_t lfHeight = 0, lfWidth = 0, lfEscapement = 0, lfOrientation = 0, lfWeight = 0;
  uint8_t lfItalic = 0, lfUnderline = 0, lfStrikeOut = 0, lfCharSet = 0, lfOutPrecision = 0,
          lfClipPrecision = 0, lfQuality = 0, lfPitchAndFamily = 0;
  char16_t lfFaceName[LfFaceSize]{};
};

// The same record as the system's metrics hand it out.
inline TLogFontW LogFontOf(const TLogFontRec& F) {
  TLogFontW r;
  r.lfHeight = F.lfHeight;
  r.lfWidth = F.lfWidth;
  r.lfEscapement = F.lfEscapement;
  r.lfOrientation = F.lfOrientation;
  r.lfWeight = F.lfWeight;
  r.lfItalic = F.lfItalic;
  r.lfUnderline = F.lfUnderline;
  r.lfStrikeOut = F.lfStrikeOut;
  r.lfCharSet = F.lfCharSet;
  r.lfOutPrecision = F.lfOutPrecision;
  r.lfClipPrecision = F.lfClipPrecision;
  r.lfQuality = F.lfQuality;
  r.lfPitchAndFamily = F.lfPitchAndFamily;
  for (int i = 0; i < LfFaceSize; ++i) r.lfFaceName[i] = F.lfFaceName[i];
  return r;
}

struct TTextMetricW {
  int32_t tmHeight = 0, tmAscent = 0, tmDescent = 0, tmInternalLeading = 0,
          tmExternalLeading = 0, tmAveCharWidth = 0, tmMaxCharWidth = 0, tmWeight = 0,
          tmOverhang = 0, tmDigitizedAspectX = 0, tmDigitizedAspectY = 0;
  char16_t tmFirstChar = 0, tmLastChar = 0, tmDefaultChar = 0, tmBreakChar = 0;
  uint8_t tmItalic = 0, tmUnderlined = 0, tmStruckOut = 0, tmPitchAndFamily = 0,
          tmCharSet = 0;
};

// A vertex of the gradient fill (TRIVERTEX): channels 0..0xFF00; and a rectangle of two
// vertex indexes (GRADIENT_RECT).
struct TTriVertex {
  int32_t x = 0, y = 0;
  uint16_t Red = 0, Green = 0, Blue = 0, Alpha = 0;
};
struct TGradientRect {
  uint32_t UpperLeft = 0, LowerRight = 0;
};
enum : uint32_t { GradientFillRectH = 0, GradientFillRectV = 1 };

// The underline and strikeout lines of the outline text metrics (OUTLINETEXTMETRICW).
struct TOutlineLines {
  int32_t UnderscoreSize = 0, UnderscorePosition = 0, StrikeoutSize = 0,
          StrikeoutPosition = 0;
};

// Pen styles (PS_*), brush styles (BS_*) and hatches (HS_*).
enum : uint32_t { PsSolid = 0, PsDash = 1, PsDot = 2, PsDashDot = 3, PsDashDotDot = 4,
                  PsNull = 5, PsInsideFrame = 6 };
enum : uint32_t { BsSolid = 0, BsNull = 1, BsHatched = 2, BsPattern = 3 };
enum : uint32_t { HsHorizontal = 0, HsVertical = 1, HsFDiagonal = 2, HsBDiagonal = 3,
                  HsCross = 4, HsDiagCross = 5 };
// Mix modes (R2_*), the text mapping mode, stock objects, object kinds, device caps.
enum : int32_t { R2XorPen = 7, R2CopyPen = 13 };
enum : int32_t { MmText = 1 };
enum : int32_t { StockBlackBrush = 4, StockNullBrush = 5, StockNullPen = 8 };
enum : uint32_t { ObjPen = 1, ObjBrush = 2, ObjFont = 6 };
enum : int32_t { CapTechnology = 2, CapBitsPixel = 12, CapLogPixelsX = 88, CapLogPixelsY = 90 };
enum : int32_t { DtMetafile = 5 };
// DrawText formats (DT_*).
enum : uint32_t { DtWordBreak = 0x10, DtNoClip = 0x100, DtCalcRect = 0x400 };
enum : uint32_t { DtLeft = 0, DtTop = 0, DtCenter = 1, DtRight = 2, DtVCenter = 4, DtBottom = 8,
                  DtSingleLine = 0x20, DtExpandTabs = 0x40, DtNoPrefix = 0x800,
                  DtRtlReading = 0x20000 };
enum : int32_t { BkTransparent = 1 };
enum : int32_t { StretchColorOnColor = 3, StretchHalftone = 4 };
enum : int32_t { StockSystemFont = 13 };
constexpr uint32_t RopSrcCopy = 0x00CC0020, RopSrcInvert = 0x00660046, RopPatCopy = 0x00F00021;
constexpr uint32_t RopPatInvert = 0x005A0049;
constexpr uint32_t GgiMarkNonexistingGlyphs = 1;
constexpr uint32_t GdiError = 0xFFFFFFFF;
// Bits of tmPitchAndFamily.
enum : uint8_t { TmpfVector = 0x02, TmpfTrueType = 0x04 };

class IGdi {
public:
  virtual ~IGdi() = default;

  // GetDeviceCaps of the screen's context, released at once.
  virtual int32_t ScreenDeviceCaps(int32_t Index) = 0;

  virtual TGdiObject GetStockObject(int32_t Index) = 0;
  virtual TGdiObject SelectObject(TGdiDC DC, TGdiObject Obj) = 0;
  virtual TGdiObject GetCurrentObject(TGdiDC DC, uint32_t Kind) = 0;
  virtual bool DeleteObject(TGdiObject Obj) = 0;
  virtual TGdiObject CreateSolidBrush(uint32_t Color) = 0;
  virtual TGdiObject CreatePenIndirect(const TLogPen& Pen) = 0;
  virtual TGdiObject CreateBrushIndirect(const TLogBrush& Brush) = 0;
  // The description of a brush; false when it cannot be read.
  virtual bool GetBrushInfo(TGdiObject Brush, TLogBrush& Out) { return false; }
  virtual TGdiObject CreateBitmap(int32_t Width, int32_t Height, uint32_t Planes,
                                  uint32_t BitsPerPixel, const void* Bits) = 0;

  virtual bool MoveToEx(TGdiDC DC, int32_t X, int32_t Y, TPoint* Old) = 0;
  virtual bool LineTo(TGdiDC DC, int32_t X, int32_t Y) = 0;
  virtual bool Polyline(TGdiDC DC, const TPoint* Points, int32_t Count) = 0;
  virtual bool Polygon(TGdiDC DC, const TPoint* Points, int32_t Count) = 0;
  virtual bool PatBlt(TGdiDC DC, int32_t X, int32_t Y, int32_t W, int32_t H, uint32_t Rop) = 0;

  virtual int32_t SaveDC(TGdiDC DC) = 0;
  virtual bool RestoreDC(TGdiDC DC, int32_t Saved) = 0;
  virtual int32_t SetROP2(TGdiDC DC, int32_t Mode) = 0; // answers the previous mode
  virtual int32_t GetROP2(TGdiDC DC) = 0;
  virtual int32_t SetMapMode(TGdiDC DC, int32_t Mode) = 0;
  virtual int32_t GetMapMode(TGdiDC DC) = 0;
  virtual bool SetWindowOrgEx(TGdiDC DC, int32_t X, int32_t Y, TPoint* Old) = 0;
  virtual bool SetViewportOrgEx(TGdiDC DC, int32_t X, int32_t Y, TPoint* Old) = 0;
  virtual bool GetWindowOrgEx(TGdiDC DC, TPoint& Org) = 0;
  virtual bool GetViewportOrgEx(TGdiDC DC, TPoint& Org) = 0;
  // Answers the region kind; 0 on failure.
  virtual int32_t GetClipBox(TGdiDC DC, TRect& Box) = 0;
  virtual bool LPtoDP(TGdiDC DC, TPoint* Points, int32_t Count) = 0;

  virtual TGdiDC CreateCompatibleDC(TGdiDC DC) = 0;
  virtual bool DeleteDC(TGdiDC DC) = 0;
  virtual TGdiObject CreateFontIndirectW(const TLogFontW& Font) = 0;
  virtual bool GetTextMetricsW(TGdiDC DC, TTextMetricW& Metrics) = 0;
  virtual bool GetOutlineLines(TGdiDC DC, TOutlineLines& Lines) = 0;
  virtual bool GetCharWidth32W(TGdiDC DC, uint32_t First, uint32_t Last, int32_t* Widths) = 0;
  virtual bool GetTextExtentPoint32W(TGdiDC DC, const char16_t* Text, int32_t Count,
                                     TPoint& Size) = 0;
  // Answers the number of indices written, GdiError on failure.
  virtual uint32_t GetGlyphIndicesW(TGdiDC DC, const char16_t* Text, int32_t Count,
                                    uint16_t* Indices, uint32_t Flags) = 0;
  virtual bool IsCharAlphaNumericW(char16_t Ch) = 0;

  // Calls of the device-context port. Defaults answer zero and draw nothing (the native
  // build has no GDI).
  virtual int32_t GetDeviceCaps(TGdiDC, int32_t) { return 0; }
  virtual uint32_t SetTextAlign(TGdiDC, uint32_t) { return 0; }
  virtual uint32_t SetTextColor(TGdiDC, uint32_t) { return 0; }
  virtual int32_t SetBkMode(TGdiDC, int32_t) { return 0; }
  virtual TGdiObject CreateRectRgn(int32_t, int32_t, int32_t, int32_t) { return nullptr; }
  virtual int32_t SelectClipRgn(TGdiDC, TGdiObject) { return 0; }
  virtual bool GetWindowExtEx(TGdiDC, TPoint&) { return false; }
  virtual bool GetViewportExtEx(TGdiDC, TPoint&) { return false; }
  virtual bool SetWindowExtEx(TGdiDC, int32_t, int32_t) { return false; }
  virtual bool SetViewportExtEx(TGdiDC, int32_t, int32_t) { return false; }
  virtual bool DPtoLP(TGdiDC, TPoint*, int32_t) { return false; }
  virtual bool Rectangle(TGdiDC, int32_t, int32_t, int32_t, int32_t) { return false; }
  virtual bool RoundRect(TGdiDC, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
    return false;
  }
  virtual bool Ellipse(TGdiDC, int32_t, int32_t, int32_t, int32_t) { return false; }
  virtual bool Arc(TGdiDC, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                   int32_t) {
    return false;
  }
  virtual bool FillRect(TGdiDC, const TRect&, TGdiObject) { return false; }
  virtual uint32_t SetPixel(TGdiDC, int32_t, int32_t, uint32_t) { return 0; }
  virtual bool PaintRgn(TGdiDC, TGdiObject) { return false; }
  virtual TGdiObject CreateCompatibleBitmap(TGdiDC, int32_t, int32_t) { return nullptr; }
  // The width and height of a bitmap; false when it is none.
  virtual bool GetBitmapSize(TGdiObject, TPoint&) { return false; }
  virtual bool BitBlt(TGdiDC, int32_t, int32_t, int32_t, int32_t, TGdiDC, int32_t, int32_t,
                      uint32_t) {
    return false;
  }
  virtual TGdiObject SelectPalette(TGdiDC, TGdiObject, bool) { return nullptr; }
  virtual uint32_t RealizePalette(TGdiDC) { return 0; }
  virtual int32_t SetStretchBltMode(TGdiDC, int32_t) { return 0; }
  virtual bool GetBrushOrgEx(TGdiDC, TPoint&) { return false; }
  virtual bool SetBrushOrgEx(TGdiDC, int32_t, int32_t) { return false; }
  // Info is a packed BITMAPINFO; colours as RGB values.
  virtual int32_t StretchDIBits(TGdiDC, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                int32_t, int32_t, const void*, const void*, uint32_t) {
    return 0;
  }
  // msimg32: source-over with per-pixel alpha and the constant alpha given.
  virtual bool AlphaBlend(TGdiDC, int32_t, int32_t, int32_t, int32_t, TGdiDC, int32_t, int32_t,
                          int32_t, int32_t, uint8_t) {
    return false;
  }
  virtual bool TransparentBlt(TGdiDC, int32_t, int32_t, int32_t, int32_t, TGdiDC, int32_t,
                              int32_t, int32_t, int32_t, uint32_t) {
    return false;
  }
  // msimg32: rectangles shaded between two vertices each, across (GradientFillRectH) or
  // down (GradientFillRectV).
  virtual bool GradientFill(TGdiDC, const TTriVertex*, uint32_t, const TGradientRect*, uint32_t,
                            uint32_t) {
    return false;
  }
  // Narrows the clip region to the logical rectangle; answers the region kind, 0 on failure.
  virtual int32_t IntersectClipRect(TGdiDC, int32_t, int32_t, int32_t, int32_t) { return 0; }
  virtual bool ExtTextOutW(TGdiDC, int32_t, int32_t, uint32_t, const TRect*, const char16_t*,
                           int32_t, const int32_t*) {
    return false;
  }
  // Answers the text's height; with DtCalcRect R receives the extent instead of drawing.
  virtual int32_t DrawTextW(TGdiDC, const char16_t*, int32_t, TRect&, uint32_t) { return 0; }

  // Calls of the styling (image lists, stylers).
  virtual uint32_t SetBkColor(TGdiDC, uint32_t) { return 0; }
  virtual bool InvertRect(TGdiDC, const TRect&) { return false; }
  // The dotted frame of the focus (XOR: drawn twice it is gone).
  virtual bool DrawFocusRect(TGdiDC, const TRect&) { return false; }
  // Info is a packed BITMAPINFO (colours as RGB values); answers the lines read, 0 on failure.
  virtual int32_t GetDIBits(TGdiDC, TGdiObject, uint32_t, uint32_t, void*, void*) { return 0; }
};

// A test's replacement of a call interface, in place for its lifetime; not thread-safe.
template <class I>
I*& CallsOverrideOf() {
  static I* current = nullptr;
  return current;
}
template <class I>
class TCallsOverride {
public:
  explicit TCallsOverride(I& With) : FSaved(CallsOverrideOf<I>()) { CallsOverrideOf<I>() = &With; }
  ~TCallsOverride() { CallsOverrideOf<I>() = FSaved; }
  TCallsOverride(const TCallsOverride&) = delete;
  TCallsOverride& operator=(const TCallsOverride&) = delete;

private:
  I* FSaved;
};

// A test's replacement when there is one, else the system's calls.
template <class I>
I& CallsInUse(I& System) {
  I* replaced = CallsOverrideOf<I>();
  return replaced ? *replaced : System;
}

// The calls in use: the system's GDI (in the native build a stand-in that draws nothing
// and answers zeros, with a screen of 96 pixels per inch), or a test's replacement.
IGdi& Gdi();
using TGdiOverride = TCallsOverride<IGdi>;

} // namespace plat
