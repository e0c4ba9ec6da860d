/*
 * Number parsing, rectangle storage, integer bounds and the plane geometry for placing points
 * around a centre. OrientedVertexAngle and RotatePointAbout share one sense of turning, clockwise
 * when Y points up, so an angle measured by the first can be fed to the second. FreeDirections
 * depends on this: it measures the neighbours' angles, sorts them, and rotates a point into the
 * middle of each gap it picks. Coordinates are stored as singles, but the angle and placement
 * steps compute in doubles.
 */
#include "core/rgeom.h"

#include <string>

#include "core/basestream.h"
#include "core/strnum.h"

namespace {

// The 0-based index of the first character that cannot continue a decimal number (sign,
// digits, "." and digits, exponent); the length when the text ends first.
size_t OffendingChar(std::u16string_view T) {
  const auto digits = [&](size_t& i) {
    const size_t from = i;
    while (i < T.size() && T[i] >= u'0' && T[i] <= u'9') ++i;
    return i > from;
  };
  size_t i = 0;
  if (i < T.size() && (T[i] == u'+' || T[i] == u'-')) ++i;
  bool mantissa = digits(i);
  if (i < T.size() && T[i] == u'.') {
    ++i;
    // The call to digits stands first because it also moves i; with the operands swapped, "1.5x"
    // would stop at the 5.
    mantissa = digits(i) || mantissa;
  }
  if (!mantissa || i == T.size()) return i;
  if (T[i] != u'e' && T[i] != u'E') return i;
  ++i;
  if (i < T.size() && (T[i] == u'+' || T[i] == u'-')) ++i;
  // The result is not needed: for "1e" the index stays at 2, the length, which is where the
  // missing digit belongs.
  digits(i);
  return i;
}

} // namespace

bool ValSingle(std::u16string_view S, float& V) {
  while (!S.empty() && S.front() < 33) S.remove_prefix(1);
  while (!S.empty() && S.back() < 33) S.remove_suffix(1);
  if (TryParseSingle(S, V)) return true;
  // V carries a position now and no value: for "1,5" the index is 1 and V becomes 2.
  V = float(OffendingChar(S) + 1);
  return false;
}

void ReadRRect(TBaseStream& S, TRRect& R) {
  // The order of the calls is the stored format, so it must match WriteRRect.
  R.Left = S.ReadSingle();
  R.Top = S.ReadSingle();
  R.Right = S.ReadSingle();
  R.Bottom = S.ReadSingle();
}

void WriteRRect(TBaseStream& S, const TRRect& R) {
  S.WriteSingle(R.Left);
  S.WriteSingle(R.Top);
  S.WriteSingle(R.Right);
  S.WriteSingle(R.Bottom);
}

void CopyMRealArray(const TDynMRealArray& Source, TDynMRealArray& Dest) { Dest = Source; }

void ResetBoundsRect(TRect& R) {
  R.Left = R.Top = 2147483647;
  // Until a point is added the width and height wrap to 2, so they cannot serve as a test for
  // emptiness.
  R.Right = R.Bottom = -2147483647;
}

void ExtendRectByPoint(TRect& R, int32_t X, int32_t Y) {
  // These are four separate tests because the first point after a reset has to move both edges of
  // each axis.
  if (X > R.Right) R.Right = X;
  if (X < R.Left) R.Left = X;
  if (Y > R.Bottom) R.Bottom = Y;
  if (Y < R.Top) R.Top = Y;
}

namespace {
int32_t WrappingDiff(int32_t A, int32_t B) {
  // Unsigned subtraction wraps by definition, while signed overflow would be undefined.
  return static_cast<int32_t>(static_cast<uint32_t>(A) - static_cast<uint32_t>(B));
}
} // namespace

int32_t GetRectWidth(const TRect& R) { return WrappingDiff(R.Right, R.Left); }
int32_t GetRectHeight(const TRect& R) { return WrappingDiff(R.Bottom, R.Top); }

TPoint PointXY(int32_t X, int32_t Y) { return {X, Y}; }

TPoint MidPointOf(TPoint P1, TPoint P2) {
  // The sum is formed in 64 bits, since two large coordinates overflow 32.
  return {static_cast<int32_t>((int64_t(P1.X) + P2.X) / 2),
          static_cast<int32_t>((int64_t(P1.Y) + P2.Y) / 2)};
}

double PointDistance(double X1, double Y1, double X2, double Y2) {
  return std::sqrt((X2 - X1) * (X2 - X1) + (Y2 - Y1) * (Y2 - Y1));
}

float DistanceS(float X1, float Y1, float X2, float Y2) {
  const float dx = X2 - X1, dy = Y2 - Y1;
  return std::sqrt(dx * dx + dy * dy);
}

int32_t MaxFloatIndex(const TDynMRealArray& A) {
  int32_t best = 0;
  for (size_t i = 1; i < A.size(); ++i)
    if (A[i] > A[best]) best = int32_t(i);
  return best;
}

void SortFloats(TDynMRealArray& A, int32_t Mode) {
  if (Mode != SortAscending && Mode != SortDescending) return;
  // Each pass carries the largest remaining value, or the smallest when descending, to the end, so
  // the next pass can stop one place earlier.
  for (size_t n = A.size(); n > 1; --n)
    for (size_t i = 0; i + 1 < n; ++i)
      if (Mode == SortAscending ? A[i] > A[i + 1] : A[i] < A[i + 1]) std::swap(A[i], A[i + 1]);
}

int32_t RelDiffSign(double Tol, double A, double B) {
  // Two zeros would make the division below 0 / 0.
  if (A == 0 && B == 0) return 0;
  // The difference is relative to the sizes of both values: 1 and 1.00000001 give about 5e-9, but
  // 0 against 1e-30 gives 1, so no tolerance below 1 equates them.
  const double d = (B - A) / (std::abs(A) + std::abs(B));
  if (std::abs(d) < Tol) return 0;
  return d >= 0 ? 1 : -1;
}

int32_t SignWithTolerance(double X) {
  if (std::abs(X) < RZero) return 0;
  return X > 0 ? 1 : -1;
}

int32_t SideOfLine(float X1, float Y1, float X2, float Y2, float X, float Y) {
  const double cross = (double(X2) - X1) * (double(Y) - Y1) - (double(Y2) - Y1) * (double(X) - X1);
  return cross >= 0 ? 1 : -1;
}

bool PointsOnOppositeSides(TRPoint L1, TRPoint L2, TRPoint P, TRPoint Q) {
  // A point on the line counts as left of it, so it is opposite only to points on the right.
  return SideOfLine(L1.X, L1.Y, L2.X, L2.Y, P.X, P.Y) !=
         SideOfLine(L1.X, L1.Y, L2.X, L2.Y, Q.X, Q.Y);
}

float OrientedVertexAngle(float X1, float Y1, float X2, float Y2, float X3, float Y3) {
  const double ux = double(X1) - X2, uy = double(Y1) - Y2;
  const double vx = double(X3) - X2, vy = double(Y3) - Y2;
  const double lu = std::sqrt(ux * ux + uy * uy), lv = std::sqrt(vx * vx + vy * vy);
  if (lu < RZero || lv < RZero) return 0;
  const double c = (ux * vx + uy * vy) / (lu * lv);
  // Rounding can push c * c slightly above 1; abs keeps the root real.
  const double root = std::sqrt(std::abs(1 - c * c));
  const double arcSin = root < RZero ? RQuarterTurn : std::atan(c / root);
  double theta = RQuarterTurn - arcSin;
  // The arc sine above cannot tell the two straight cases apart: rays pointing away from
  // each other (negative cosine) are a half turn, not none.
  if (theta < RZero && c < 0) theta = RHalfTurn;
  // A positive cross product means the angle runs the long way round: from (1, 0) to (0, 1) theta
  // is -1.570795, which NormalizeAngle turns into about 4.71238.
  if (ux * vy - uy * vx > 0) theta = -theta;
  float result = float(theta);
  NormalizeAngle(result);
  return result;
}

void PointAtDistance(float& X, float& Y, float TargetX, float TargetY, float StartX, float StartY,
                     float Dist) {
  const double dx = double(TargetX) - StartX, dy = double(TargetY) - StartY;
  const double len = std::sqrt(dx * dx + dy * dy);
  if (len < RZero) {
    X = TargetX;
    Y = TargetY;
    return;
  }
  X = float(StartX + dx * Dist / len);
  Y = float(StartY + dy * Dist / len);
}

void RotatePointAbout(float& X, float& Y, float CX, float CY, double Cos, double Sin) {
  // Both offsets are taken before X is overwritten, because X and Y are input and output at once.
  const double dx = double(X) - CX, dy = double(Y) - CY;
  X = float(CX + dx * Cos + dy * Sin);
  Y = float(CY - dx * Sin + dy * Cos);
}

void PointAtDistanceRotated(float& X, float& Y, float TargetX, float TargetY, float StartX,
                            float StartY, double Angle, float Dist) {
  PointAtDistance(X, Y, TargetX, TargetY, StartX, StartY, Dist);
  RotatePointAbout(X, Y, StartX, StartY, std::cos(Angle), std::sin(Angle));
}

void PlaceThirdNeighbour(TRPoint Atom, TRPoint Neighbour, TRPoint Other, int32_t NeighbourCount,
                         float Dist, bool CheckSide, bool Opposite, TRPoint& Result) {
  const auto place = [&](double Angle) {
    PointAtDistanceRotated(Result.X, Result.Y, Neighbour.X, Neighbour.Y, Atom.X, Atom.Y, Angle,
                           Dist);
  };
  if (Opposite) {
    place(RHalfTurn);
    return;
  }
  // The 120 degree point is placed first because the test below compares its side with that of
  // Other.
  place(RAngle120);
  if (CheckSide && NeighbourCount == 2 &&
      SideOfLine(Atom.X, Atom.Y, Neighbour.X, Neighbour.Y, Result.X, Result.Y) ==
          SideOfLine(Atom.X, Atom.Y, Neighbour.X, Neighbour.Y, Other.X, Other.Y))
    place(RAngle240);
}

void FreeDirections(const TDynRPointArray& Neighbours, TDynRPointArray& Points, int32_t MaxCount,
                    float CX, float CY, float Dist, TDynMRealArray& Angles) {
  Points.clear();
  Angles.clear();
  if (Neighbours.empty()) {
    Angles.push_back(float(RQuarterTurn));
    Points.push_back({CX, CY + Dist});
    return;
  }
  const TRPoint first = Neighbours[0];
  // The 0 stands for the first neighbour, and the full turn added below for the same one reached
  // again, so n neighbours bound n gaps that close the circle.
  TDynMRealArray bounds{0};
  for (size_t i = 1; i < Neighbours.size(); ++i)
    bounds.push_back(
        OrientedVertexAngle(first.X, first.Y, CX, CY, Neighbours[i].X, Neighbours[i].Y));
  bounds.push_back(float(RFullTurn));
  SortFloats(bounds, SortAscending);
  // gaps[i] is the free angle from bounds[i - 1] to bounds[i]; gaps[0] stays 0.
  TDynMRealArray gaps(bounds.size(), 0);
  for (size_t i = 1; i < bounds.size(); ++i) gaps[i] = bounds[i] - bounds[i - 1];

  const int32_t n = int32_t(Neighbours.size());
  const int32_t count = MaxCount > 0 && MaxCount <= n ? MaxCount : n;
  for (int32_t k = 0; k < count; ++k) {
    // Once all gaps are 0 the index is 0, which has no bound before it; the angle is then 0, the
    // direction of the first neighbour.
    const int32_t g = MaxFloatIndex(gaps);
    // A gap starts where its bounding neighbour lies, also after earlier gaps were used up.
    const double start = g > 0 ? double(bounds[g - 1]) : 0;
    const double angle = start + double(gaps[g]) / 2;
    TRPoint p;
    PointAtDistanceRotated(p.X, p.Y, first.X, first.Y, CX, CY, angle, Dist);
    Angles.push_back(float(angle));
    Points.push_back(p);
    // Clearing the gap lets the next round find the next largest.
    gaps[g] = 0;
  }
}
