// The GDI outline and fill procedures the device-context port chooses among when its pen or
// brush changes: plain polylines, the software dash patterns GDI cannot draw with wide pens,
// the plain fills, the generators that turn rectangles, rounded rectangles and ellipses into
// polygons, and the small geometry the port's text uses to turn bounds by an escapement.
// Every working state lives in the call, so any thread may draw.
#pragma once
#include <cstdint>
#include <vector>

#include "gui/graphics/grport.h"

using TPolylineProc = void (*)(plat::TGdiDC DC, const TGrPenInfo& Pen, TPoint* Points,
                               int32_t Count);
using TPolygonProc = void (*)(plat::TGdiDC DC, const TGrBrushInfo& Brush, TPoint* Points,
                              int32_t Count);

void PolylineNone(plat::TGdiDC DC, const TGrPenInfo& Pen, TPoint* Points, int32_t Count);
// Platform polylines of at most 128 points; each chunk starts on the last point of the one
// before, so they join.
void PolylineChunked(plat::TGdiDC DC, const TGrPenInfo& Pen, TPoint* Points, int32_t Count);
// Line by line from the first point; the DC's current position is put back afterwards.
void PolylinePointwise(plat::TGdiDC DC, const TGrPenInfo& Pen, TPoint* Points, int32_t Count);
// Software patterns for pens wider than 0 (the DC holds an inside-frame solid pen of that
// width): a dash covers 3 units, a gap 2, where the unit is the width, at least 2.
void PolylineDot(plat::TGdiDC DC, const TGrPenInfo& Pen, TPoint* Points, int32_t Count);
void PolylineDash(plat::TGdiDC DC, const TGrPenInfo& Pen, TPoint* Points, int32_t Count);
void PolylineDashDot(plat::TGdiDC DC, const TGrPenInfo& Pen, TPoint* Points, int32_t Count);
void PolylineDashDotDot(plat::TGdiDC DC, const TGrPenInfo& Pen, TPoint* Points, int32_t Count);

void PolygonNone(plat::TGdiDC DC, const TGrBrushInfo& Brush, TPoint* Points, int32_t Count);
// Fills with the DC's brush and no outline.
void PolygonPlain(plat::TGdiDC DC, const TGrBrushInfo& Brush, TPoint* Points, int32_t Count);

// Every pixel of a segment: Bresenham-like with a 20-bit accumulator, so the minor coordinate
// moves on the pixel after the accumulator passes 2^20 (a 45-degree segment starts with two
// pixels in one column and (0,0)-(5,5) ends at (4,5)). Both ends are visited only for
// segments parallel to an axis.
template <class F>
void WalkLine(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, F&& Action) {
  constexpr int32_t Overflow = 0xF00000, Low = 0xFFFFF;
  constexpr double Scale = 1048575; // 2^20 - 1
  if (X1 == X2 && Y1 == Y2) {
    Action(X1, Y1);
    return;
  }
  int32_t dx = X2 > X1 ? X2 - X1 : X1 - X2, dy = Y2 > Y1 ? Y2 - Y1 : Y1 - Y2;
  int32_t sx = X2 < X1 ? -1 : 1, sy = Y2 < Y1 ? -1 : 1;
  int32_t x = X1, y = Y1, a = 0;
  if (dx > dy) {
    int32_t e = TrueRound(static_cast<float>(static_cast<double>(dy) / dx * Scale));
    for (int32_t i = 0; i <= dx; ++i, x += sx) {
      if (a & Overflow) y += sy, a &= Low;
      Action(x, y);
      a += e;
    }
  } else {
    int32_t e = TrueRound(static_cast<float>(static_cast<double>(dx) / dy * Scale));
    for (int32_t i = 0; i <= dy; ++i, y += sy) {
      if (a & Overflow) x += sx, a &= Low;
      Action(x, y);
      a += e;
    }
  }
}

// Shape generators: new point blocks, owned by the caller.
std::vector<TPoint> RectPolygon(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
// Starts at the top, runs clockwise on the screen and ends on its first point.
std::vector<TPoint> EllipsePolygon(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
// Radii are taken as absolute values and not reduced to fit the rectangle.
std::vector<TPoint> RoundRectPolygon(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t Rx,
                                     int32_t Ry);
// Samples per half quarter of the generator for M = the larger of trunc(0.7071 r) + 1 of the
// radii: Trunc(M * (T / 2M)) + 1 with T = min(2M, 32) in extended precision, computed exactly
// so that every build and floating-point setting agrees (16 for M = 41, 17 for M = 71).
int32_t QuarterSampleCount(int32_t M);

// Leaves R untouched for no points.
void PointsBound(const TPoint* Points, int32_t Count, TRect& R);
void NormalizeRect(TRect& R);
// Turns P about C counterclockwise on the screen (y down) by the angle of sine S, cosine Co.
void RotatePointAbout(TPoint P, TPoint C, TPoint& Out, double S, double Co);
void RotateRectBound(TRect& R, TPoint C, double S, double Co);
void RotateRectAboutTopLeft(TRect& R, double S, double Co);
