/*
 * Supplies the plain GDI drawing procedures and the point geometry behind them. Polylines are sent
 * in chunks, point by point, or through TDashWalker, which follows the line and switches between
 * drawing and moving to form dashes and dots. Filled polygons are drawn without an outline, using
 * the brush already selected in the DC. Ellipses and rounded rectangles become closed point lists:
 * MakeQuarter samples one quarter and PlaceQuarters mirrors it about four centres. The remaining
 * functions find bounds and rotate points and rectangles.
 */
#include "gui/graphics/gdiprocs.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int32_t ChunkPoints = 128;
}

void PolylineNone(plat::TGdiDC, const TGrPenInfo&, TPoint*, int32_t) {}

void PolylineChunked(plat::TGdiDC DC, const TGrPenInfo&, TPoint* Points, int32_t Count) {
  auto& gdi = plat::Gdi();
  // Neighbouring chunks share one point, so no segment is lost between them: 200 points go out as
  // points 0 to 127 and then 127 to 199. Fewer than two points send nothing.
  for (int32_t start = 0; start + 1 < Count; start += ChunkPoints - 1)
    gdi.Polyline(DC, Points + start, std::min(ChunkPoints, Count - start));
}

void PolylinePointwise(plat::TGdiDC DC, const TGrPenInfo&, TPoint* Points, int32_t Count) {
  if (Count < 2) return;
  auto& gdi = plat::Gdi();
  TPoint old;
  gdi.MoveToEx(DC, Points[0].X, Points[0].Y, &old);
  // Restores the DC's current position, which LineTo moves along, whichever way the function is
  // left.
  struct TPutBack {
    plat::IGdi& G;
    plat::TGdiDC DC;
    TPoint P;
    ~TPutBack() { G.MoveToEx(DC, P.X, P.Y, nullptr); }
  } putBack{gdi, DC, old};
  for (int32_t i = 1; i < Count; ++i) gdi.LineTo(DC, Points[i].X, Points[i].Y);
}

// ---- Software patterns ----

namespace {

enum class TDashKind { Dot, Dash, DashDot, DashDotDot };

// One dashed polyline's walk: the pattern phase carries over from segment to segment.
class TDashWalker {
public:
  // The unit sets the pattern's size in visited points: a dash lasts 3 units and a gap 2. Widths
  // below 3 use unit 2, so a pen 1 wide has dashes of 6 and gaps of 4, and a pen 5 wide has 15 and
  // 10.
  TDashWalker(plat::TGdiDC DC, TDashKind Kind, int32_t Width)
      : FGdi(plat::Gdi()), FDC(DC), FKind(Kind), FUnit(Width < 3 ? 2 : Width) {}

  void Run(const TPoint* Points, int32_t Count) {
    for (int32_t i = 1; i < Count; ++i) {
      FSegEnd = Points[i];
      // Only the first-point flag is reset per segment; phase and counter stay, so a dash can
      // continue round a corner.
      FFirst = true;
      WalkLine(Points[i - 1].X, Points[i - 1].Y, FSegEnd.X, FSegEnd.Y,
               [this](int32_t x, int32_t y) { Visit(x, y); });
    }
  }

private:
  // Odd phases are gaps.
  bool InGap() const { return FPhase & 1; }
  void Draw(int32_t x, int32_t y) { FGdi.LineTo(FDC, x, y); }
  void Move(int32_t x, int32_t y) { FGdi.MoveToEx(FDC, x, y, nullptr); }
  void Next(uint8_t Phase) {
    FPhase = Phase;
    FCounter = 0;
  }

  void Visit(int32_t x, int32_t y) {
    // The start of the polyline or a gap only moves the current position. Inside a dash or dot a
    // line is drawn to the corner, so the next piece sets out from there.
    if (FFirst) {
      if (FStart || InGap())
        Move(x, y);
      else
        Draw(x, y);
      FStart = FFirst = false;
    }
    ++FCounter;
    if (InGap()) {
      if (FCounter < 2 * FUnit) return;
      // The last phase of the cycle, always a gap: dash-dot runs through dash, gap, dot, gap as 0
      // to 3 and then starts again at 0.
      uint8_t last = FKind == TDashKind::Dot || FKind == TDashKind::Dash ? 1
                     : FKind == TDashKind::DashDot                      ? 3
                                                                        : 5;
      Next(FPhase == last ? 0 : FPhase + 1);
      // The next dash or dot is drawn from the current position, so it has to be moved to the end
      // of the gap.
      Move(x, y);
      return;
    }
    if (FPhase == 0 && FKind != TDashKind::Dot) { // the dash
      if (FCounter >= 3 * FUnit) {
        Draw(x, y);
        Next(1);
      } else if (x == FSegEnd.X && y == FSegEnd.Y) {
        // Draws the unfinished dash up to the corner without changing phase; otherwise the line
        // would cut across the corner to the dash's end in the next segment.
        Draw(x, y);
      }
      return;
    }
    // A dot: one step, or two in the dash-dot-dot pattern.
    if (FKind == TDashKind::DashDotDot && FCounter < 2) return;
    Draw(x, y);
    Next(FPhase + 1);
  }

  plat::IGdi& FGdi;
  plat::TGdiDC FDC;
  TDashKind FKind;
  int32_t FUnit;
  uint8_t FPhase = 0;
  int32_t FCounter = 0;
  bool FStart = true, FFirst = false;
  TPoint FSegEnd;
};

void DashedPolyline(plat::TGdiDC DC, TDashKind Kind, const TGrPenInfo& Pen, TPoint* Points,
                    int32_t Count) {
  if (Count < 2) return;
  // Only the width of the pen record is used here; colour comes from the pen selected in the DC.
  TDashWalker(DC, Kind, Pen.Width).Run(Points, Count);
}

} // namespace

void PolylineDot(plat::TGdiDC DC, const TGrPenInfo& Pen, TPoint* Points, int32_t Count) {
  DashedPolyline(DC, TDashKind::Dot, Pen, Points, Count);
}
void PolylineDash(plat::TGdiDC DC, const TGrPenInfo& Pen, TPoint* Points, int32_t Count) {
  DashedPolyline(DC, TDashKind::Dash, Pen, Points, Count);
}
void PolylineDashDot(plat::TGdiDC DC, const TGrPenInfo& Pen, TPoint* Points, int32_t Count) {
  DashedPolyline(DC, TDashKind::DashDot, Pen, Points, Count);
}
void PolylineDashDotDot(plat::TGdiDC DC, const TGrPenInfo& Pen, TPoint* Points, int32_t Count) {
  DashedPolyline(DC, TDashKind::DashDotDot, Pen, Points, Count);
}

// ---- Fills ----

void PolygonNone(plat::TGdiDC, const TGrBrushInfo&, TPoint*, int32_t) {}

void PolygonPlain(plat::TGdiDC DC, const TGrBrushInfo&, TPoint* Points, int32_t Count) {
  auto& gdi = plat::Gdi();
  // The stock null pen suppresses the outline that Polygon would draw with the selected pen. The
  // old pen is selected again afterwards.
  plat::TGdiObject old = gdi.SelectObject(DC, gdi.GetStockObject(plat::StockNullPen));
  gdi.Polygon(DC, Points, Count);
  gdi.SelectObject(DC, old);
}

// ---- Shape generators ----

int32_t QuarterSampleCount(int32_t M) {
  if (M <= 16) return M + 1; // T = 2M: the quotient is exactly 1
  // T / 2M = 16 / M rounded to a 64-bit mantissa m (round to nearest, ties to even), then
  // M * that product rounded again: below 16 it truncates to 15, else to 16. Long division
  // gives m = floor(16 * 2^E / M) with E bits and the remainder r.
  uint64_t r = 16, m = 0;
  int32_t e = 0;
  // Runs until the top bit of m is set, giving a full 64-bit mantissa. For M above 16 the quotient
  // is below 1, so E ends at 64 or more and the shift by E - 61 below is never negative.
  while (!(m >> 63)) {
    r *= 2;
    m = m * 2 + (r >= static_cast<uint64_t>(M));
    if (r >= static_cast<uint64_t>(M)) r -= M;
    ++e;
  }
  // Twice the remainder against M tells which side of half the dropped part lies on; equality is
  // the tie, which goes to the even m. A power of two such as 32 leaves no remainder and ends at
  // 17.
  uint64_t r2 = 2 * r;
  bool roundBit = r2 >= static_cast<uint64_t>(M), sticky = r2 != static_cast<uint64_t>(M);
  if (roundBit && (sticky || (m & 1))) return 17; // rounded up: M * q > 16
  // Rounded down: M * q = 16 - r / 2^E, which rounds below 16 when r / 2^E > 2^-61 (a tie at
  // 2^-61 goes to the even 16).
  return e - 61 < 64 && r > (uint64_t{1} << (e - 61)) ? 16 : 17;
}

namespace {

// The samples of one quarter: offsets from the centre, y measured upwards, from the top
// towards the right.
struct TQuarter {
  int32_t N = 0;
  std::vector<float> X, Y;
};

// The other coordinate of the ellipse point at V along the axis of radius R: Other x the
// root of 1 - (V / R)^2, the square clamped to 1.
float QuarterRoot(float V, float R, float Other) {
  double q = static_cast<double>(V) / R;
  double s = q * q;
  // At or beyond the end of the axis the other coordinate is 0, which also keeps the root's
  // argument positive. With R 10, V 6 and Other 5 the result is 5 * 0.8 = 4.
  if (s >= 1) return 0;
  return static_cast<float>(Other * std::sqrt(1 - s));
}

TQuarter MakeQuarter(float Rx, float Ry) {
  // 0.7071 is the cosine of 45 degrees, where the quarter is split in two. The first half steps
  // evenly in x and the second in y, so the samples do not thin out where the curve gets steep.
  float c = 0.7071f * Rx, d = 0.7071f * Ry;
  int32_t k1 = static_cast<int32_t>(c) + 1, k2 = static_cast<int32_t>(d) + 1;
  // Replaces a zero radius only after c and d are taken, to keep QuarterRoot from dividing by
  // zero.
  if (Rx == 0) Rx = 1;
  if (Ry == 0) Ry = 1;
  int32_t s = QuarterSampleCount(std::max(k1, k2));
  TQuarter q;
  // Both radii 10 give c = 7.07, so M is 8, s is 9 and the quarter has 18 samples. Large radii
  // stop at 34.
  q.N = 2 * s;
  q.X.resize(q.N);
  q.Y.resize(q.N);
  float x = 0, dx = c / s;
  for (int32_t k = 0; k <= s; ++k, x += dx) {
    q.X[k] = x;
    q.Y[k] = QuarterRoot(x, Rx, Ry);
  }
  float dy = d / s, y = (s - 1) * dy;
  // Fills the places after s with falling y, so the samples keep running towards the right. It
  // stops one step short of y = 0; the mirrored quarter goes on from the other side.
  for (int32_t j = s - 1; j >= 1; --j, y -= dy) {
    q.Y[q.N - j] = y;
    q.X[q.N - j] = QuarterRoot(y, Ry, Rx);
  }
  return q;
}

TPoint At(float Cx, float Cy, float X, float Y) {
  // The sum is formed in double, so it is not rounded to float before it is rounded to a whole
  // number.
  return TPoint{TrueRound(static_cast<double>(Cx) + X), TrueRound(static_cast<double>(Cy) + Y)};
}

// Places the quarter's samples about four centres: top-right, bottom-right, bottom-left,
// top-left.
std::vector<TPoint> PlaceQuarters(const TQuarter& Q, const TRPoint (&C)[4]) {
  int32_t n = Q.N;
  std::vector<TPoint> pts(4 * n);
  // The second and fourth quarters are stored backwards, which makes the outline run on clockwise:
  // top, right, bottom, left and back to the top.
  for (int32_t k = 0; k < n; ++k) {
    float x = Q.X[k], y = Q.Y[k];
    pts[k] = At(C[0].X, C[0].Y, x, -y);
    pts[2 * n - 1 - k] = At(C[1].X, C[1].Y, x, y);
    pts[2 * n + k] = At(C[2].X, C[2].Y, -x, y);
    pts[4 * n - 1 - k] = At(C[3].X, C[3].Y, -x, -y);
  }
  // Closes the outline by overwriting the last sample instead of adding one, so the size stays 4 *
  // n.
  pts.back() = pts.front();
  return pts;
}

} // namespace

std::vector<TPoint> RectPolygon(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  // Five points with the first repeated, in the order of the given corners, which are not sorted.
  return {{X1, Y1}, {X1, Y2}, {X2, Y2}, {X2, Y1}, {X1, Y1}};
}

std::vector<TPoint> EllipsePolygon(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  TRect r{X1, Y1, X2, Y2};
  NormalizeRect(r);
  // Subtracting in double avoids integer overflow for rectangles that span much of the coordinate
  // range.
  float rx = static_cast<float>(static_cast<double>(r.Right) - r.Left) / 2;
  float ry = static_cast<float>(static_cast<double>(r.Bottom) - r.Top) / 2;
  TRPoint c{r.Left + rx, r.Top + ry};
  return PlaceQuarters(MakeQuarter(rx, ry), {c, c, c, c});
}

std::vector<TPoint> RoundRectPolygon(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t Rx,
                                     int32_t Ry) {
  TRect r{X1, Y1, X2, Y2};
  NormalizeRect(r);
  float rx = std::fabs(static_cast<float>(Rx)), ry = std::fabs(static_cast<float>(Ry));
  float l = static_cast<float>(r.Left), t = static_cast<float>(r.Top),
        rt = static_cast<float>(r.Right), b = static_cast<float>(r.Bottom);
  // Each centre lies one radius inside its corner: from 0 to 100 with radius 10 the centres are at
  // x = 90 and x = 10. The straight sides arise between the quarters.
  return PlaceQuarters(MakeQuarter(rx, ry),
                       {{rt - rx, t + ry}, {rt - rx, b - ry}, {l + rx, b - ry}, {l + rx, t + ry}});
}

// ---- Geometry ----

void PointsBound(const TPoint* Points, int32_t Count, TRect& R) {
  // No points leave R as the caller passed it. Otherwise Right and Bottom hold the largest
  // coordinates themselves, not one past them.
  if (Count <= 0) return;
  R = TRect{Points[0].X, Points[0].Y, Points[0].X, Points[0].Y};
  for (int32_t i = 1; i < Count; ++i) {
    R.Left = std::min(R.Left, Points[i].X);
    R.Top = std::min(R.Top, Points[i].Y);
    R.Right = std::max(R.Right, Points[i].X);
    R.Bottom = std::max(R.Bottom, Points[i].Y);
  }
}

void NormalizeRect(TRect& R) {
  if (R.Right < R.Left) std::swap(R.Left, R.Right);
  if (R.Bottom < R.Top) std::swap(R.Top, R.Bottom);
}

// S and Co are the sine and cosine of the angle. With y pointing down a positive angle turns
// counterclockwise: S = 1 and Co = 0 take (10, 0) about the origin to (0, -10). P is passed by
// value, so Out may be the same point.
void RotatePointAbout(TPoint P, TPoint C, TPoint& Out, double S, double Co) {
  double dx = static_cast<double>(P.X) - C.X, dy = static_cast<double>(P.Y) - C.Y;
  float x = static_cast<float>(dx * Co + dy * S + C.X);
  float y = static_cast<float>(dy * Co - dx * S + C.Y);
  Out = TPoint{TrueRound(x), TrueRound(y)};
}

void RotateRectBound(TRect& R, TPoint C, double S, double Co) {
  // All four corners are needed, since after a turn any of them can be the outermost. A 10 by 4
  // rectangle at the origin, turned by 90 degrees about it, becomes (0, -10)-(4, 0).
  TPoint corners[4] = {{R.Left, R.Top}, {R.Right, R.Bottom}, {R.Left, R.Bottom}, {R.Right, R.Top}};
  for (auto& p : corners) RotatePointAbout(p, C, p, S, Co);
  PointsBound(corners, 4, R);
}

void RotateRectAboutTopLeft(TRect& R, double S, double Co) {
  // The centre is copied into its own point before R is rewritten, so the turn uses the old corner
  // throughout.
  RotateRectBound(R, TPoint{R.Left, R.Top}, S, Co);
}
