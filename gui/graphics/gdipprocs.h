// Antialiased drawing through GDI+ for ports that ask for it: port pens and brushes mapped to
// GDI+ pens and brushes (colours, dash patterns, caps, hatches, gradients), the polyline and
// polygon procedures, ellipse outlines, arcs and text with its own underline and strikeout.
// Each call wraps the DC in a GDI+ graphics object and releases all it made before it
// returns. GDI+ must have been started by the host.
#pragma once
#include <cstdint>
#include <vector>

#include "gui/graphics/gdiprocs.h"
#include "gui/graphics/portfont.h"
#include "platform/gdipcalls.h"

// An opaque GDI+ colour of a colour reference (its high byte dropped).
plat::TGpArgb GdipColor(uint32_t ColorRef, uint8_t Alpha = 255);

// The dash lengths, in pen widths, of a pen style; empty for a solid line.
std::vector<float> GdipDashPattern(uint8_t Style, int32_t Width);
void SetGdipPenDash(plat::TGpPen Pen, uint8_t Style, int32_t Width);
// Round caps; a null pen is fully transparent (the call is still made). Caller deletes.
plat::TGpPen MakeGdipPen(const TGrPenInfo& Pen);
// The far colour of a shade brush: min(Level + 128, 255) grey, so that Level 128 is white as
// in the GDI shade fills.
uint8_t GdipShadeGrey(int32_t Level);
// Bound is the shape's bounding box (for gradients). Caller deletes.
plat::TGpBrush MakeGdipBrush(const TGrBrushInfo& Brush, const TRect& Bound);
int32_t HatchCodeToGdipHatchStyle(uint8_t Pattern);
int32_t GradientCodeToLinearGradientMode(uint8_t Shade);

// Every segment is its own figure with round caps: no joins.
void PolylineAntialiased(plat::TGdiDC DC, const TGrPenInfo& Pen, TPoint* Points, int32_t Count);
void PolygonAntialiased(plat::TGdiDC DC, const TGrBrushInfo& Brush, TPoint* Points,
                        int32_t Count);
void EllipseOutlineAntialiased(plat::TGdiDC DC, const TGrPenInfo& Pen, int32_t X1, int32_t Y1,
                               int32_t X2, int32_t Y2);
// The platform's counterclockwise arc from the ray towards (X3, Y3) to the ray towards
// (X4, Y4), kept inside the rectangle by half the pen width.
void ArcAntialiased(plat::TGdiDC DC, const TGrPenInfo& Pen, int32_t X1, int32_t Y1, int32_t X2,
                    int32_t Y2, int32_t X3, int32_t Y3, int32_t X4, int32_t Y4);
// Answers the GDI+ status of the font: 16 (not TrueType) asks the caller to use GDI's text.
// CharW (Count advances or nil) places each unit; a custom-width font is stretched so that
// its first visible unit takes the given advance.
plat::TGpStatus TextOutAntialiased(plat::TGdiDC DC, TPortFont& Font, int32_t X, int32_t Y,
                                   const char16_t* Text, int32_t Count, const int32_t* CharW);
