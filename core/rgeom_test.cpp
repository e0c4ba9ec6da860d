/*
 * These tests check the geometry against values worked out with the header's own turn constants,
 * so 6.28318 is exactly one turn. Angles count clockwise when Y points up, which is why a point at
 * 120 degrees from the X axis has a negative Y here. Most tests walk a table of cases and print an
 * input on failure to identify the row. The last one sends rectangles through the memory streams
 * to fix their stored bytes.
 */
#include "core/rgeom.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "core/memstreams.h"

TEST(RGeom, NormalizeAngle) {
  // 6.2831795 lies 5e-7 short of a full turn, a relative difference of about 4e-8, so it becomes
  // 0. The -13 needs three turns added.
  struct Case {
    double In, Out;
  } cases[] = {
      {-0.5, 5.78318},
      {6.28318, 0},
      {6.2831795, 0},
      {7.0, 7.0 - 6.28318},
      {-13.0, -13.0 + 3 * 6.28318},
      {5e-7, 0},
      {3.14159, 3.14159},
      {-6.28318, 0},
  };
  for (const auto& c : cases) {
    double d = c.In;
    NormalizeAngle(d);
    EXPECT_NEAR(d, c.Out, 1e-9) << c.In;
    float f = float(c.In);
    NormalizeAngle(f);
    // Singles near 6 are about 5e-7 apart, so this tolerance is wider than the one for doubles.
    EXPECT_NEAR(f, c.Out, 2e-6) << c.In;
  }
  // Far-out and non-finite values end in finite time.
  float big = 1e30f;
  // At this size subtracting one turn would not change the single at all, so only the fmod step
  // lets the loop end.
  NormalizeAngle(big);
  EXPECT_TRUE(big >= 0 && big < 6.28318f);
  double inf = std::numeric_limits<double>::infinity();
  NormalizeAngle(inf);
  EXPECT_TRUE(std::isinf(inf));
  double minusInf = -inf;
  NormalizeAnglePi(minusInf);
  EXPECT_TRUE(std::isinf(minusInf));
}

TEST(RGeom, AngleToDegrees) {
  EXPECT_EQ(AngleToDegrees(3.14159), 180);
  EXPECT_FLOAT_EQ(AngleToDegrees(3.14159f), 180);
  EXPECT_NEAR(AngleToDegrees(4.71238), -90, 1e-3); // -1.5708 by the constants
  // The range excludes minus a half turn, so it comes out as plus 180.
  EXPECT_NEAR(AngleToDegrees(-3.14159), 180, 1e-9);
  EXPECT_NEAR(AngleToDegrees(1.570795), 90, 1e-9);
  EXPECT_NEAR(AngleToDegrees(-1.570795 - 6.28318), -90, 1e-9);
}

TEST(RGeom, OrientedVertexAngle) {
  // The expected values are rounded; the perpendicular case computes about 4.712385, which the
  // tolerance of 2e-5 covers.
  struct Case {
    float X1, Y1, X2, Y2, X3, Y3;
    double Expected;
  } cases[] = {
      {1, 0, 0, 0, -1, 0, 3.14159},               // opposite rays
      {1, 0, 0, 0, 0, 1, 4.71238},                // perpendicular, cross product positive
      {0, 1, 0, 0, 1, 0, 1.570795},               // perpendicular the other way round
      {1, 0, 0, 0, 2, 0, 0},                      // the same direction
      {0, 0, 0, 0, 1, 0, 0},                      // a ray of no length
      {5, 5, 5, 5, 5, 5, 0},                      // both of no length
      {2, 3, 1, 3, 1, 2, 1.570795},               // an offset vertex
      {1000, 1e-4f, 0, 0, -1000, 1e-4f, 3.14159}, // nearly opposite, vertex off the range
  };
  for (const auto& c : cases)
    EXPECT_NEAR(OrientedVertexAngle(c.X1, c.Y1, c.X2, c.Y2, c.X3, c.Y3), c.Expected, 2e-5)
        << c.X1 << "," << c.Y1 << " " << c.X3 << "," << c.Y3;
  // For exactly opposite rays the half turn is assigned and not computed, so an exact comparison
  // holds.
  EXPECT_EQ(OrientedVertexAngle(1, 0, 0, 0, -1, 0), 3.14159f);
}

namespace {
// The angle of P around C as the directions measure it, from the ray to (C.X + 1, C.Y).
double AngleAround(TRPoint C, TRPoint P) {
  // This agrees with the angles of FreeDirections only while the first neighbour lies in the
  // positive X direction from the centre, as it does in the test that uses it.
  return OrientedVertexAngle(C.X + 1, C.Y, C.X, C.Y, P.X, P.Y);
}
} // namespace

TEST(RGeom, FreeDirectionsWithoutAndWithOneNeighbour) {
  TDynRPointArray points;
  TDynMRealArray angles;
  FreeDirections({}, points, 0, 10, 20, 1.5f, angles);
  ASSERT_EQ(angles.size(), 1u);
  EXPECT_EQ(angles[0], 1.570795f);
  // With no neighbour to measure from, the point is simply Dist above the centre in Y: 20 + 1.5.
  EXPECT_EQ(points, (TDynRPointArray{{10, 21.5f}}));

  // A single neighbour leaves one gap of a full turn, whose middle lies opposite to it.
  FreeDirections({{1, 0}}, points, 1, 0, 0, 2, angles);
  ASSERT_EQ(angles.size(), 1u);
  EXPECT_FLOAT_EQ(angles[0], 3.14159f);
  EXPECT_NEAR(points[0].X, -2, 1e-5);
  EXPECT_NEAR(points[0].Y, 0, 1e-5);

  // A MaxCount of 0 means one direction per neighbour, and the centre is moved to show that
  // offsets are taken from it.
  FreeDirections({{11, 20}}, points, 0, 10, 20, 1, angles);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_NEAR(points[0].X, 9, 1e-5);
  EXPECT_NEAR(points[0].Y, 20, 1e-5);
}

TEST(RGeom, FreeDirectionsTakeTheLargestGapsFirst) {
  // Around the centre the neighbours lie at 0, 225 and 270 degrees as the directions
  // count them, leaving gaps of 225, 45 and 90 degrees.
  const TRPoint centre{0, 0};
  const TDynRPointArray neighbours{{1, 0}, {-1, 1}, {0, 1}};
  // The expected angles below rest on these two, so the test stops here if they do not hold.
  ASSERT_NEAR(AngleAround(centre, neighbours[1]), 3.92699, 1e-5);
  ASSERT_NEAR(AngleAround(centre, neighbours[2]), 4.71238, 1e-5);

  TDynRPointArray points;
  TDynMRealArray angles;
  FreeDirections(neighbours, points, 0, 0, 0, 1, angles);
  // The gap from 0 to 3.92699 comes first, then the one from 4.71238 to the full turn, then the
  // narrow one between: about 1.963, 5.498 and 4.320.
  const double expected[] = {3.92699 / 2, (4.71238 + 6.28318) / 2, (3.92699 + 4.71238) / 2};
  ASSERT_EQ(angles.size(), 3u);
  ASSERT_EQ(points.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(angles[i], expected[i], 1e-5) << i;
    EXPECT_NEAR(AngleAround(centre, points[i]), expected[i], 1e-5) << i;
    EXPECT_NEAR(DistanceS(0, 0, points[i].X, points[i].Y), 1, 1e-6) << i;
  }

  FreeDirections(neighbours, points, 2, 0, 0, 1, angles);
  EXPECT_EQ(angles.size(), 2u);
  // A MaxCount above the number of neighbours does not add directions; the count falls back to
  // three.
  FreeDirections(neighbours, points, 4, 0, 0, 1, angles);
  EXPECT_EQ(angles.size(), 3u);
  // Neighbours in one direction leave one gap; the others get the empty ones.
  FreeDirections({{1, 0}, {2, 0}}, points, 0, 0, 0, 1, angles);
  // The bounds are 0, 0 and a full turn. The first pick halves the only real gap; the second finds
  // nothing left and gets angle 0.
  ASSERT_EQ(angles.size(), 2u);
  EXPECT_FLOAT_EQ(angles[0], 3.14159f);
}

TEST(RGeom, PlaceThirdNeighbour) {
  const TRPoint atom{0, 0}, neighbour{2, 0};
  const TRPoint at120{-0.5f, -0.8660254f}, at240{-0.5f, 0.8660254f};
  struct Case {
    TRPoint Other;
    int32_t Count;
    bool CheckSide, Opposite;
    TRPoint Expected;
  } cases[] = {
      {{0, 0}, 1, false, true, {-1, 0}},
      {{0, 0}, 1, false, false, at120},
      {{0, -1}, 2, true, false, at240}, // 120 degrees would join Other's side
      {{0, 1}, 2, true, false, at120},
      {{0, -1}, 1, true, false, at120}, // the side counts only with two neighbours
      {{0, -1}, 2, false, false, at120},
  };
  for (const auto& c : cases) {
    TRPoint r;
    // The distance is 1 although the neighbour lies 2 away, so the neighbour sets only the
    // direction.
    PlaceThirdNeighbour(atom, neighbour, c.Other, c.Count, 1, c.CheckSide, c.Opposite, r);
    EXPECT_NEAR(r.X, c.Expected.X, 1e-5) << c.Other.Y << " " << c.Count << c.CheckSide;
    EXPECT_NEAR(r.Y, c.Expected.Y, 1e-5) << c.Other.Y << " " << c.Count << c.CheckSide;
  }
}

TEST(RGeom, SignsAndSides) {
  struct Case {
    double Tol, A, B;
    int32_t Expected;
  } cases[] = {{1e-7, 0, 0, 0},  {1e-7, 1, 1.00000001, 0}, {1e-7, 1, 2, 1},
               {1e-7, 2, 1, -1}, {0.1, -1, 1, 1},          {1e-7, 0, 1e-30, 1}};
  // The pair -1 and 1 gives 2 / 2 = 1, far above even the tolerance of 0.1.
  for (const auto& c : cases) EXPECT_EQ(RelDiffSign(c.Tol, c.A, c.B), c.Expected) << c.A;
  // 5e-7 lies below RZero and counts as zero, while -2e-6 lies outside it and keeps its sign.
  EXPECT_EQ(SignWithTolerance(5e-7), 0);
  EXPECT_EQ(SignWithTolerance(-2e-6), -1);
  EXPECT_EQ(SignWithTolerance(3), 1);

  EXPECT_EQ(SideOfLine(0, 0, 1, 0, 0, 1), 1);
  EXPECT_EQ(SideOfLine(0, 0, 1, 0, 0, -1), -1);
  // The line has no ends here: a point on it beyond the second point still gives 1.
  EXPECT_EQ(SideOfLine(0, 0, 1, 0, 5, 0), 1);
  EXPECT_TRUE(PointsOnOppositeSides({0, 0}, {1, 0}, {0, 1}, {3, -1}));
  // (3, 0) lies on the line and counts with the left side, where (0, 1) is too.
  EXPECT_FALSE(PointsOnOppositeSides({0, 0}, {1, 0}, {0, 1}, {3, 0}));
}

TEST(RGeom, SortAndMaxOfFloats) {
  TDynMRealArray a{3, 1, 2, 1};
  // 3 and 0 are neither of the two sort modes, so the list must keep its order.
  SortFloats(a, 3);
  EXPECT_EQ(a, (TDynMRealArray{3, 1, 2, 1}));
  SortFloats(a, 0);
  EXPECT_EQ(a, (TDynMRealArray{3, 1, 2, 1}));
  SortFloats(a, SortAscending);
  EXPECT_EQ(a, (TDynMRealArray{1, 1, 2, 3}));
  SortFloats(a, SortDescending);
  EXPECT_EQ(a, (TDynMRealArray{3, 2, 1, 1}));

  EXPECT_EQ(MaxFloatIndex({1, 5, 2, 5}), 1);
  EXPECT_EQ(MaxFloatIndex({-1, -5}), 0);
  EXPECT_EQ(MaxFloatIndex({7}), 0);
  EXPECT_EQ(MaxFloatIndex({}), 0);
  TDynMRealArray copy{9};
  CopyMRealArray(a, copy);
  EXPECT_EQ(copy, a);
}

TEST(RGeom, ValSingle) {
  // Too large a value fails with the length plus one, as "1e50" gives 5, while one too small
  // becomes 0 and succeeds. Digits on one side of the point are enough, as "+.5" and "5." show.
  struct Case {
    const char16_t* Text;
    bool Ok;
    float Value; // the value, or the position of the offending character
  } cases[] = {
      {u"1.5", true, 1.5f},    {u" \t1.5\r\n", true, 1.5f},
      {u"1,5", false, 2},      {u"-2.5e3", true, -2500},
      {u"+.5", true, 0.5f},    {u"5.", true, 5},
      {u"", false, 1},         {u"  ", false, 1},
      {u"abc", false, 1},      {u"12x", false, 3},
      {u"-", false, 2},        {u"inf", false, 1},
      {u"1e50", false, 5},     {u"1e-50", true, 0},
      {u"1\u00b75", false, 2},
  };
  for (const auto& c : cases) {
    // No row expects -99, so a call that left V unwritten would be noticed.
    float v = -99;
    EXPECT_EQ(ValSingle(c.Text, v), c.Ok) << c.Value;
    EXPECT_EQ(v, c.Value) << c.Value;
  }
}

TEST(RGeom, BoundsAndDistances) {
  TRect r;
  ResetBoundsRect(r);
  EXPECT_EQ(r, (TRect{2147483647, 2147483647, -2147483647, -2147483647}));
  // After a reset the first point becomes all four edges.
  ExtendRectByPoint(r, 3, -4);
  EXPECT_EQ(r, (TRect{3, -4, 3, -4}));
  ExtendRectByPoint(r, -1, 10);
  EXPECT_EQ(r, (TRect{-1, -4, 3, 10}));
  EXPECT_EQ(GetRectWidth(r), 4);
  EXPECT_EQ(GetRectHeight(r), 14);

  // (1 + 4) / 2 gives 2 and (1 - 4) / 2 gives -1: both halves are cut toward zero.
  EXPECT_EQ(MidPointOf(PointXY(1, 1), PointXY(4, -4)), PointXY(2, -1));
  // The X values add up to 4294967294, which does not fit in 32 bits.
  EXPECT_EQ(MidPointOf(PointXY(2147483647, -2147483647), PointXY(2147483647, -2147483647)),
            PointXY(2147483647, -2147483647));
  EXPECT_EQ(PointDistance(0, 0, 3, 4), 5);
  EXPECT_EQ(DistanceS(1, 1, 4, 5), 5);

  float x = 0, y = 0;
  PointAtDistance(x, y, 3, 4, 0, 0, 10);
  EXPECT_FLOAT_EQ(x, 6);
  EXPECT_FLOAT_EQ(y, 8);
  // The two points are about 1.2e-7 apart, below RZero, so the target is returned and the distance
  // of 10 is ignored.
  PointAtDistance(x, y, 1, 1, 1, 1.0000001f, 10);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 1);

  TRRect rr{1, 2, 3, 4};
  EXPECT_EQ(rr.TopLeft(), (TRPoint{1, 2}));
  EXPECT_EQ(rr.BottomRight(), (TRPoint{3, 4}));
}

TEST(RGeom, StoredRectangleIs16LittleEndianBytes) {
  TMemStream s;
  WriteRRect(s, TRRect{1.5f, -2, 3.25f, 0.1f});
  ASSERT_EQ(s.GetSize(), 16);
  TDynUInt8Array bytes = s.ByteArray();
  // ByteArray copies the whole capacity, here a full granule, so it is cut to the 16 bytes of
  // data.
  bytes.resize(16);
  // 1.5 is 0x3FC00000 as a single, stored with the low byte first.
  EXPECT_EQ(bytes, (TDynUInt8Array{0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x50,
                                   0x40, 0xCD, 0xCC, 0xCC, 0x3D}));
  s.Seek(0);
  TRRect r;
  ReadRRect(s, r);
  EXPECT_EQ(r, (TRRect{1.5f, -2, 3.25f, 0.1f}));
  EXPECT_EQ(s.Status(), 0);

  // A truncated form leaves the stream in error and the missing fields zero.
  const TDynUInt8Array part{0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00};
  TFixedMemStream cut(part);
  // Ten bytes hold two whole singles and half of a third. The read of Right fails and gives 0, and
  // Bottom gets 0 because the stream is already in error; r held 3.25 and 0.1 before, so the zeros
  // are newly written.
  ReadRRect(cut, r);
  EXPECT_NE(cut.Status(), 0);
  EXPECT_EQ(r, (TRRect{1.5f, -2, 0, 0}));
  TFixedMemStream strict(part);
  // With this flag set, the same short read throws instead of only leaving a status behind.
  strict.SetExceptOnError(true);
  EXPECT_THROW(ReadRRect(strict, r), EBaseStream);
}
