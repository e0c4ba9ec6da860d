// Single-precision plane geometry shared by the chemistry, layout and drawing code: points
// and rectangles, integer bounding rectangles, angle arithmetic with fixed tolerances and
// the placement of new bonded neighbours around an atom.
//
// Angles are radians measured with the turn constants below, not with an exact pi: stored
// drawings and layouts were made with them, so results depend on these exact values.
#pragma once
#include <cmath>
#include <concepts>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/rect.h"

class TBaseStream;

inline constexpr double RFullTurn = 6.28318;
inline constexpr double RHalfTurn = 3.14159;
inline constexpr double RQuarterTurn = 1.570795;
inline constexpr double RAngle120 = 2.0943933;
inline constexpr double RAngle240 = 4.1887865;
// Lengths and angles below this count as zero.
inline constexpr double RZero = 1e-6;

struct TRPoint {
  float X = 0;
  float Y = 0;
  friend bool operator==(const TRPoint&, const TRPoint&) = default;
};

struct TRRect {
  float Left = 0;
  float Top = 0;
  float Right = 0;
  float Bottom = 0;

  TRPoint TopLeft() const { return {Left, Top}; }
  TRPoint BottomRight() const { return {Right, Bottom}; }
  void SetTopLeft(TRPoint P) { Left = P.X, Top = P.Y; }
  void SetBottomRight(TRPoint P) { Right = P.X, Bottom = P.Y; }
  friend bool operator==(const TRRect&, const TRRect&) = default;
};

// Runs of points owned elsewhere, handed over with their count.
using TRPointArray = std::span<TRPoint>;
using TPointArray = std::span<TPoint>;
using TDynRPointArray = std::vector<TRPoint>;
using TDynMRealArray = std::vector<float>;
using TDynRRectArray = std::vector<TRRect>;

// Reads S (trimmed of characters below 33) as a decimal number: optional sign, digits,
// optional "." and digits, optional exponent. On failure the result is False and V holds
// the 1-based position of the offending character in the trimmed text (the length + 1 when
// the text ends too early or its value does not fit in a single).
bool ValSingle(std::u16string_view S, float& V);

// The stored form of a rectangle: Left, Top, Right, Bottom as little-endian IEEE singles,
// 16 bytes.
void ReadRRect(TBaseStream& S, TRRect& R);
void WriteRRect(TBaseStream& S, const TRRect& R);

void CopyMRealArray(const TDynMRealArray& Source, TDynMRealArray& Dest);

// An empty bounds rectangle: the first ExtendRectByPoint makes it that point.
void ResetBoundsRect(TRect& R);
void ExtendRectByPoint(TRect& R, int32_t X, int32_t Y);
// Right - Left and Bottom - Top, wrapping at 32 bits like the integers of the drawing code.
int32_t GetRectWidth(const TRect& R);
int32_t GetRectHeight(const TRect& R);
TPoint PointXY(int32_t X, int32_t Y);
// Each coordinate (P1 + P2) div 2, rounded toward zero.
TPoint MidPointOf(TPoint P1, TPoint P2);

double PointDistance(double X1, double Y1, double X2, double Y2);
float DistanceS(float X1, float Y1, float X2, float Y2);

// Index of the largest value, the first on ties; 0 for fewer than two items.
int32_t MaxFloatIndex(const TDynMRealArray& A);
inline constexpr int32_t SortAscending = 1, SortDescending = 2;
// Bubble sort in place; other modes change nothing.
void SortFloats(TDynMRealArray& A, int32_t Mode);

// 0 when A and B are equal within the relative tolerance Tol, else the sign of B - A.
int32_t RelDiffSign(double Tol, double A, double B);
int32_t SignWithTolerance(double X);

// Brings A into [0, RFullTurn); what lies within a hair of either end becomes 0.
// Infinities and NaN are left as they are.
template <std::floating_point T>
void NormalizeAngle(T& A) {
  const T full = T(RFullTurn);
  if (!std::isfinite(A)) return;
  // Far out, one turn at a time would take long or no longer change A.
  if (std::abs(A) > 1024 * full) A = std::fmod(A, full);
  while (A < 0) A += full;
  while (A >= full) A -= full;
  if (std::abs(A) < RZero || RelDiffSign(1e-7, RFullTurn, A) == 0) A = 0;
}

// Brings A into (-RHalfTurn, RHalfTurn]; the half turn itself stays.
template <std::floating_point T>
void NormalizeAnglePi(T& A) {
  const T half = T(RHalfTurn), full = T(RFullTurn);
  if (A == half || !std::isfinite(A)) return;
  if (std::abs(A) > 1024 * full) A = std::fmod(A, full);
  while (A > half) A -= full;
  while (A <= -half) A += full;
}

template <std::floating_point T>
T AngleToDegrees(T A) {
  NormalizeAnglePi(A);
  return A * T(180) / T(RHalfTurn);
}

// 1 when (X, Y) lies on the left of or on the line from (X1, Y1) to (X2, Y2), else -1.
int32_t SideOfLine(float X1, float Y1, float X2, float Y2, float X, float Y);
bool PointsOnOppositeSides(TRPoint L1, TRPoint L2, TRPoint P, TRPoint Q);

// The angle at the vertex (X2, Y2) from the ray to (X1, Y1) to the ray to (X3, Y3), in
// [0, RFullTurn); 0 when either ray has no length.
float OrientedVertexAngle(float X1, float Y1, float X2, float Y2, float X3, float Y3);

// The point at Dist from the start towards the target; the target itself when the two
// nearly coincide.
void PointAtDistance(float& X, float& Y, float TargetX, float TargetY, float StartX, float StartY,
                     float Dist);
void RotatePointAbout(float& X, float& Y, float CX, float CY, double Cos, double Sin);
void PointAtDistanceRotated(float& X, float& Y, float TargetX, float TargetY, float StartX,
                            float StartY, double Angle, float Dist);

// A new neighbour of Atom at Dist, 120 degrees from Neighbour (240 when CheckSide is set,
// the atom has two neighbours and 120 would put it on Other's side), or opposite to it.
void PlaceThirdNeighbour(TRPoint Atom, TRPoint Neighbour, TRPoint Other, int32_t NeighbourCount,
                         float Dist, bool CheckSide, bool Opposite, TRPoint& Result);

// Directions around the centre that bisect the largest free gaps between the neighbours,
// largest first: one per neighbour, or MaxCount when 0 < MaxCount <= that. Angles are
// measured from the first neighbour as OrientedVertexAngle measures them.
void FreeDirections(const TDynRPointArray& Neighbours, TDynRPointArray& Points, int32_t MaxCount,
                    float CX, float CY, float Dist, TDynMRealArray& Angles);
