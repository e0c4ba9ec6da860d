// The GDI+ calls of the antialiased drawing code, shaped like the flat API of gdiplus.dll and
// replaceable as the GDI calls are (GdiPlus(), TGdiPlusOverride). The library never starts
// GDI+: the host does; tests start it themselves (GdiplusStart). The native build has no
// GDI+: every call answers the status 'not implemented' (6) or 'generic error' (1).
#pragma once
#include <cstdint>

#include "platform/gdicalls.h"

namespace plat {

using TGpStatus = int32_t; // 0 Ok, 16 font is not TrueType
using TGpGraphics = void*;
using TGpPen = void*;
using TGpBrush = void*;
using TGpPath = void*;
using TGpFont = void*;
using TGpArgb = uint32_t;

enum : TGpStatus { GpOk = 0, GpGenericError = 1, GpNotImplemented = 6, GpNotTrueTypeFont = 16 };

struct TGpPointF {
  float X = 0, Y = 0;
};
struct TGpRectF {
  float X = 0, Y = 0, Width = 0, Height = 0;
};

// Values of the flat API's enumerations used here.
enum : int32_t { GpUnitWorld = 0, GpUnitPixel = 2 };
enum : int32_t { GpSmoothingAntiAlias = 4 };
enum : int32_t { GpTextHintAntiAlias = 4 };
enum : int32_t { GpLineCapFlat = 0, GpLineCapRound = 2 };
enum : int32_t { GpDashCapFlat = 0, GpDashCapRound = 2 };
enum : int32_t { GpDashSolid = 0, GpDashCustom = 5 };
enum : int32_t { GpFillAlternate = 0 };
enum : int32_t { GpWrapTile = 0 };
enum : int32_t { GpMatrixPrepend = 0, GpMatrixAppend = 1 };
enum : int32_t { GpDriverStringCmapLookup = 1, GpDriverStringRealizedAdvance = 4 };

class IGdiPlus {
public:
  virtual ~IGdiPlus() = default;

  virtual TGpStatus CreateFromHDC(TGdiDC DC, TGpGraphics* Graphics) = 0;
  virtual TGpStatus DeleteGraphics(TGpGraphics Graphics) = 0;
  virtual TGpStatus SetSmoothingMode(TGpGraphics Graphics, int32_t Mode) = 0;
  virtual TGpStatus SetTextRenderingHint(TGpGraphics Graphics, int32_t Hint) = 0;
  virtual TGpStatus TranslateWorldTransform(TGpGraphics G, float Dx, float Dy,
                                            int32_t Order) = 0;
  virtual TGpStatus RotateWorldTransform(TGpGraphics G, float Angle, int32_t Order) = 0;
  virtual TGpStatus ScaleWorldTransform(TGpGraphics G, float Sx, float Sy, int32_t Order) = 0;

  virtual TGpStatus CreatePen1(TGpArgb Color, float Width, int32_t Unit, TGpPen* Pen) = 0;
  virtual TGpStatus DeletePen(TGpPen Pen) = 0;
  virtual TGpStatus SetPenDashStyle(TGpPen Pen, int32_t Style) = 0;
  virtual TGpStatus SetPenDashArray(TGpPen Pen, const float* Dashes, int32_t Count) = 0;
  virtual TGpStatus SetPenLineCap197819(TGpPen Pen, int32_t Start, int32_t End,
                                        int32_t Dash) = 0;

  virtual TGpStatus CreateSolidFill(TGpArgb Color, TGpBrush* Brush) = 0;
  virtual TGpStatus CreateHatchBrush(int32_t Style, TGpArgb Fore, TGpArgb Back,
                                     TGpBrush* Brush) = 0;
  virtual TGpStatus CreateLineBrushFromRect(const TGpRectF& Rect, TGpArgb Color1,
                                            TGpArgb Color2, int32_t Mode, int32_t Wrap,
                                            TGpBrush* Brush) = 0;
  virtual TGpStatus DeleteBrush(TGpBrush Brush) = 0;

  virtual TGpStatus CreatePath(int32_t FillMode, TGpPath* Path) = 0;
  virtual TGpStatus DeletePath(TGpPath Path) = 0;
  virtual TGpStatus StartPathFigure(TGpPath Path) = 0;
  virtual TGpStatus AddPathLineI(TGpPath Path, int32_t X1, int32_t Y1, int32_t X2,
                                 int32_t Y2) = 0;

  virtual TGpStatus DrawLineI(TGpGraphics G, TGpPen Pen, int32_t X1, int32_t Y1, int32_t X2,
                              int32_t Y2) = 0;
  virtual TGpStatus DrawLine(TGpGraphics G, TGpPen Pen, float X1, float Y1, float X2,
                             float Y2) = 0;
  virtual TGpStatus DrawPath(TGpGraphics G, TGpPen Pen, TGpPath Path) = 0;
  virtual TGpStatus FillPolygonI(TGpGraphics G, TGpBrush Brush, const TPoint* Points,
                                 int32_t Count, int32_t FillMode) = 0;
  virtual TGpStatus DrawEllipseI(TGpGraphics G, TGpPen Pen, int32_t X, int32_t Y, int32_t W,
                                 int32_t H) = 0;
  virtual TGpStatus DrawArc(TGpGraphics G, TGpPen Pen, float X, float Y, float W, float H,
                            float Start, float Sweep) = 0;

  virtual TGpStatus CreateFontFromLogfontW(TGdiDC DC, const TLogFontW& Font, TGpFont* Out) = 0;
  virtual TGpStatus DeleteFont(TGpFont Font) = 0;
  virtual TGpStatus MeasureDriverString(TGpGraphics G, const char16_t* Text, int32_t Count,
                                        TGpFont Font, const TGpPointF* Positions,
                                        int32_t Flags, TGpRectF& Box) = 0;
  virtual TGpStatus DrawDriverString(TGpGraphics G, const char16_t* Text, int32_t Count,
                                     TGpFont Font, TGpBrush Brush,
                                     const TGpPointF* Positions, int32_t Flags) = 0;
};

// The calls in use: gdiplus.dll, loaded on first use (never started here), or a test's
// replacement.
IGdiPlus& GdiPlus();

using TGdiPlusOverride = TCallsOverride<IGdiPlus>;

// Starting and stopping GDI+ in the process, as a host does (tests only: the library relies
// on its host). False when GDI+ is not there.
bool GdiplusStart(uintptr_t& Token);
void GdiplusStop(uintptr_t Token);

} // namespace plat
