/*
 * Draws antialiased lines, fills, ellipse outlines, arcs and text on a GDI device context by way
 * of GDI+. A drawing call builds a TGpScope, which holds the graphics object and takes over the
 * pens, brushes, path and font made for that call, so an early return releases them as well. The
 * pen and brush makers translate port records with the small table functions and leave ownership
 * of the result to their caller. Text goes further: it reads metrics from the font selected in the
 * DC, sets up a world transform and draws underline and strikeout as separate lines.
 */
#include "gui/graphics/gdipprocs.h"

#include <algorithm>
#include <numbers>

#include "core/rgeom.h"

using namespace plat;

namespace {

// The GDI+ objects of one call, released in any case.
class TGpScope {
public:
  explicit TGpScope(TGdiDC DC) : G(GdiPlus()) {
    G.CreateFromHDC(DC, &Graphics);
    G.SetSmoothingMode(Graphics, GpSmoothingAntiAlias);
  }
  ~TGpScope() {
    // What was used for drawing goes first and the graphics object last. A path or font that was
    // not needed is still null and is skipped.
    if (Path) G.DeletePath(Path);
    if (Font) G.DeleteFont(Font);
    for (auto b : Brushes) G.DeleteBrush(b);
    for (auto p : Pens) G.DeletePen(p);
    if (Graphics) G.DeleteGraphics(Graphics);
  }
  TGpScope(const TGpScope&) = delete;
  TGpScope& operator=(const TGpScope&) = delete;
  // Takes over deletion and returns the same pen, so a pen can be made, registered and used in one
  // expression.
  TGpPen Own(TGpPen P) { return Pens.push_back(P), P; }
  TGpBrush OwnBrush(TGpBrush B) { return Brushes.push_back(B), B; }

  IGdiPlus& G;
  TGpGraphics Graphics = nullptr;
  TGpPath Path = nullptr;
  TGpFont Font = nullptr;

private:
  std::vector<TGpPen> Pens;
  std::vector<TGpBrush> Brushes;
};

constexpr TGpArgb Transparent = 0;

} // namespace

TGpArgb GdipColor(uint32_t ColorRef, uint8_t Alpha) {
  // A colour reference keeps red in its low byte while GDI+ keeps blue there, so the two change
  // places: 0x0000FF with alpha 255 becomes 0xFFFF0000.
  uint32_t r = ColorRef & 0xFF, g = (ColorRef >> 8) & 0xFF, b = (ColorRef >> 16) & 0xFF;
  return (static_cast<uint32_t>(Alpha) << 24) | (r << 16) | (g << 8) | b;
}

std::vector<float> GdipDashPattern(uint8_t Style, int32_t Width) {
  // Entries alternate between drawn and skipped lengths, which GDI+ multiplies by the pen width: a
  // dash pen 3 wide draws 12 units and skips 3. Only width 0 takes the longer thin patterns; width
  // 1 already uses the others.
  bool thin = Width == 0;
  switch (Style) {
  case gpsDash: return thin ? std::vector<float>{18, 6} : std::vector<float>{4, 1};
  case gpsDot: return thin ? std::vector<float>{3, 3} : std::vector<float>{1.1f, 1.05f};
  case gpsDashDot:
    return thin ? std::vector<float>{9, 6, 3, 6} : std::vector<float>{4, 1, 1.1f, 1};
  case gpsDashDotDot:
    return thin ? std::vector<float>{9, 3, 3, 3, 3, 3}
                : std::vector<float>{4, 1, 1.1f, 1.13f, 1.1f, 1.13f};
  default: return {};
  }
}

void SetGdipPenDash(TGpPen Pen, uint8_t Style, int32_t Width) {
  auto dashes = GdipDashPattern(Style, Width);
  // An empty pattern means solid and is set as a style, so the array call never gets a count of
  // zero.
  if (dashes.empty())
    GdiPlus().SetPenDashStyle(Pen, GpDashSolid);
  else
    GdiPlus().SetPenDashArray(Pen, dashes.data(), static_cast<int32_t>(dashes.size()));
}

TGpPen MakeGdipPen(const TGrPenInfo& Pen) {
  auto& g = GdiPlus();
  TGpPen pen = nullptr;
  g.CreatePen1(GdipColor(Pen.Color, Pen.Style == gpsNull ? 0 : 255), static_cast<float>(Pen.Width),
               GpUnitWorld, &pen);
  if (!pen) return nullptr;
  SetGdipPenDash(pen, Pen.Style, Pen.Width);
  g.SetPenLineCap197819(pen, GpLineCapRound, GpLineCapRound, GpDashCapRound);
  return pen;
}

uint8_t GdipShadeGrey(int32_t Level) {
  // Clamping comes before the cast because the cast alone would wrap: Level 500 gives 628, which
  // must end as 255 and not as 116.
  return static_cast<uint8_t>(std::clamp(Level + 128, 0, 255));
}

int32_t HatchCodeToGdipHatchStyle(uint8_t Pattern) {
  static constexpr int32_t styles[] = {3, 4, 5, 2, 0, 1, 49};
  constexpr int32_t ZigZag = 36;
  // Patterns 0 to 6 index the table; 7 and above fall back to the zigzag, so no pattern byte reads
  // past its end.
  return Pattern < std::size(styles) ? styles[Pattern] : ZigZag;
}

int32_t GradientCodeToLinearGradientMode(uint8_t Shade) {
  switch (Shade) {
  case 2: case 3: return 1; // vertical
  case 4: case 7: return 2; // forward diagonal
  case 5: case 6: return 3; // backward diagonal
  default: return 0;        // horizontal
  }
}

TGpBrush MakeGdipBrush(const TGrBrushInfo& Brush, const TRect& Bound) {
  auto& g = GdiPlus();
  TGpBrush b = nullptr;
  TGpArgb color = GdipColor(Brush.Color);
  switch (Brush.Style) {
  case gbsSolid: g.CreateSolidFill(color, &b); break;
  case gbsHatched:
    // The transparent background lets what is already on the DC show between the hatch lines.
    g.CreateHatchBrush(HatchCodeToGdipHatchStyle(Brush.Pattern), color, Transparent, &b);
    break;
  case gbsShade: {
    uint8_t v = GdipShadeGrey(Brush.Level);
    // The same value fills all three channels, so the exchange of red and blue in GdipColor leaves
    // the grey unchanged.
    TGpArgb grey = GdipColor(v | (v << 8) | (v << 16));
    // The mode gives only the axis; these shades run along it from grey to the brush colour, the
    // others from the colour to grey. Shades 2 and 3 are both vertical and differ only in this
    // order.
    bool greyFirst = Brush.Shade == 1 || Brush.Shade == 3 || Brush.Shade == 6 || Brush.Shade == 7;
    TGpRectF r{static_cast<float>(Bound.Left), static_cast<float>(Bound.Top),
               static_cast<float>(Bound.Width()), static_cast<float>(Bound.Height())};
    g.CreateLineBrushFromRect(r, greyFirst ? grey : color, greyFirst ? color : grey,
                              GradientCodeToLinearGradientMode(Brush.Shade), GpWrapTile, &b);
    break;
  }
  // Null and unknown styles still yield a brush, one that paints nothing, so callers need no
  // separate case.
  default: g.CreateSolidFill(Transparent, &b); break;
  }
  return b;
}

void PolylineAntialiased(TGdiDC DC, const TGrPenInfo& Pen, TPoint* Points, int32_t Count) {
  TGpScope s(DC);
  TGpPen pen = s.Own(MakeGdipPen(Pen));
  if (Count == 2) {
    s.G.DrawLineI(s.Graphics, pen, Points[0].X, Points[0].Y, Points[1].X, Points[1].Y);
    return;
  }
  // The path is stored in the scope, which deletes it. With fewer than two points the loop adds
  // nothing and an empty path is drawn.
  s.G.CreatePath(GpFillAlternate, &s.Path);
  for (int32_t i = 0; i + 1 < Count; ++i) {
    s.G.StartPathFigure(s.Path);
    s.G.AddPathLineI(s.Path, Points[i].X, Points[i].Y, Points[i + 1].X, Points[i + 1].Y);
  }
  s.G.DrawPath(s.Graphics, pen, s.Path);
}

void PolygonAntialiased(TGdiDC DC, const TGrBrushInfo& Brush, TPoint* Points, int32_t Count) {
  TRect bound;
  // The box matters only to a shade brush, whose gradient is laid across it, so it has to be known
  // before the brush is made.
  PointsBound(Points, Count, bound);
  TGpScope s(DC);
  TGpBrush b = s.OwnBrush(MakeGdipBrush(Brush, bound));
  s.G.FillPolygonI(s.Graphics, b, Points, Count, GpFillAlternate);
}

void EllipseOutlineAntialiased(TGdiDC DC, const TGrPenInfo& Pen, int32_t X1, int32_t Y1,
                               int32_t X2, int32_t Y2) {
  TGpScope s(DC);
  s.G.DrawEllipseI(s.Graphics, s.Own(MakeGdipPen(Pen)), X1, Y1, X2 - X1, Y2 - Y1);
}

void ArcAntialiased(TGdiDC DC, const TGrPenInfo& Pen, int32_t X1, int32_t Y1, int32_t X2,
                    int32_t Y2, int32_t X3, int32_t Y3, int32_t X4, int32_t Y4) {
  // Half the pen width, rounded to a whole number with ties to even: width 4 gives 2, width 5
  // gives 2.5 and so 2 as well.
  float h = static_cast<float>(RoundHalfEven(Pen.Width / 2.0));
  float l = X1 + h, t = Y1 + h, r = X2 - h, b = Y2 - h;
  float cx = (X1 + X2) / 2.0f, cy = (Y1 + Y2) / 2.0f;
  // The first angle runs from the ray pointing right to the start ray, the second from the start
  // ray to the end ray. Both are taken about the centre of the full rectangle, not of the inset
  // one.
  float a1 = OrientedVertexAngle(static_cast<float>(X2), cy, cx, cy, static_cast<float>(X3),
                                 static_cast<float>(Y3));
  float a2 = OrientedVertexAngle(static_cast<float>(X3), static_cast<float>(Y3), cx, cy,
                                 static_cast<float>(X4), static_cast<float>(Y4));
  constexpr double Degrees = 180 / std::numbers::pi;
  TGpScope s(DC);
  // The signs are flipped because GDI+ counts angles clockwise: a quarter turn from the right to
  // the top is a sweep of -90.
  s.G.DrawArc(s.Graphics, s.Own(MakeGdipPen(Pen)), l, t, r - l, b - t,
              static_cast<float>(-a1 * Degrees), static_cast<float>(-a2 * Degrees));
}

namespace {

// An underline or strikeout: flat caps, as thick as the font's line.
void DrawTextLine(TGpScope& S, uint32_t Color, float Size, float Y, float X0, float Length) {
  TGpPen pen = nullptr;
  S.G.CreatePen1(GdipColor(Color), Size, GpUnitWorld, &pen);
  if (!pen) return;
  S.Own(pen);
  // Flat caps end the line exactly at X0 and X0 + Length; other caps would reach beyond the text.
  S.G.SetPenLineCap197819(pen, GpLineCapFlat, GpLineCapFlat, GpDashCapFlat);
  S.G.DrawLine(S.Graphics, pen, X0, Y, X0 + Length, Y);
}

} // namespace

TGpStatus TextOutAntialiased(TGdiDC DC, TPortFont& Font, int32_t X, int32_t Y,
                             const char16_t* Text, int32_t Count, const int32_t* CharW) {
  TLogFontW lf;
  Font.GetLogFont(lf);
  // Both are cleared so that the GDI+ font carries no lines of its own; decorate draws them from
  // the outline metrics instead.
  lf.lfUnderline = 0;
  lf.lfStrikeOut = 0;
  int32_t first = 0; // the first visible unit
  while (first < Count && Text[first] <= 32) ++first;
  // Text that is empty or all blanks has no visible unit, so measuring falls back to the first
  // one.
  if (first == Count) first = 0;

  TGpScope s(DC);
  s.G.SetTextRenderingHint(s.Graphics, GpTextHintAntiAlias);
  TGpStatus status = s.G.CreateFontFromLogfontW(DC, lf, &s.Font);
  // Returning here, before anything is drawn, lets the caller output the same text another way
  // without drawing it twice.
  if (status != GpOk) return status;
  TGpBrush brush = nullptr;
  s.G.CreateSolidFill(GdipColor(Font.Style().Color), &brush);
  s.OwnBrush(brush);
  TTextMetricW tm;
  TOutlineLines lines;
  // These describe the font currently selected in the DC, so the caller must have selected it
  // beforehand.
  Gdi().GetTextMetricsW(DC, tm);
  Gdi().GetOutlineLines(DC, lines);

  float y0 = static_cast<float>(tm.tmHeight - tm.tmDescent);
  std::vector<TGpPointF> pos(Count > 0 ? Count : 0);
  float x = 0, total = 0;
  for (int32_t j = 0; j < Count; ++j) {
    // Each unit starts at the sum of the advances before it: widths 4, 15, 9 give 0, 4, 19 and a
    // total of 28. Without widths everything stays 0.
    pos[j] = TGpPointF{x, y0};
    if (CharW) x += CharW[j], total += CharW[j];
  }
  s.G.TranslateWorldTransform(s.Graphics, static_cast<float>(X), static_cast<float>(Y),
                              GpMatrixPrepend);
  // Prepending makes the rotation act before the translation, so the text turns about (X, Y).
  // Escape is in tenths of a degree counterclockwise, hence the division and the sign: 900 becomes
  // -90.
  s.G.RotateWorldTransform(s.Graphics, -Font.Escape / 10.0f, GpMatrixPrepend);

  uint16_t style = Font.Style().Style;
  // The metrics give an edge of the line measured upwards from the baseline, while a pen is
  // centred on its path, so half the thickness is added.
  auto decorate = [&](float X0) {
    if (style & gfsUnderline)
      DrawTextLine(s, Font.Style().Color, static_cast<float>(lines.UnderscoreSize),
                   y0 - lines.UnderscorePosition + lines.UnderscoreSize / 2.0f, X0, total);
    if (style & gfsStrikeOut)
      DrawTextLine(s, Font.Style().Color, static_cast<float>(lines.StrikeoutSize),
                   y0 - lines.StrikeoutPosition + lines.StrikeoutSize / 2.0f, X0, total);
  };
  float x0 = Count > 0 ? pos[0].X : 0;
  if (!CharW) {
    decorate(x0);
    // With realized advances GDI+ spaces the units itself and needs only the first position.
    if (Count > 0)
      s.G.DrawDriverString(s.Graphics, Text, Count, s.Font, brush, pos.data(),
                           GpDriverStringCmapLookup | GpDriverStringRealizedAdvance);
    return GpOk;
  }
  float scale = 1;
  if (lf.lfWidth != 0 && Count > 0) {
    TGpRectF box;
    s.G.MeasureDriverString(s.Graphics, Text + first, 1, s.Font, &pos[first],
                            GpDriverStringCmapLookup, box);
    // An advance of 15 over a measured width of 10 stretches by 1.5. A zero measured width leaves
    // the scale at 1 and avoids the division.
    if (box.Width != 0) scale = CharW[first] / box.Width;
  }
  // The lines are drawn before the stretch is applied, because total is already in final units and
  // would otherwise be scaled twice.
  if (scale != 0) decorate(x0);
  if (scale != 1) s.G.ScaleWorldTransform(s.Graphics, scale, 1, GpMatrixPrepend);
  for (int32_t j = 0; j < Count; ++j) {
    // Dividing by the scale cancels the world transform for the position, so only the glyph is
    // stretched: 4 / 1.5 lands at 4 again. The test keeps a zero scale out of the division.
    TGpPointF p{scale != 0 ? pos[j].X / scale : 0, y0};
    s.G.DrawDriverString(s.Graphics, Text + j, 1, s.Font, brush, &p, GpDriverStringCmapLookup);
  }
  return GpOk;
}
