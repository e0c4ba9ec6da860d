/*
 * Checks the matrix builders, the product, the list transforms and the writing of coordinates into
 * a molecule. Most geometric cases send a point through Apply and compare it within Tol, while
 * matrices and results that must be exact are compared with EXPECT_EQ. The aliasing cases pass one
 * object as input and output.
 */
#include "molecule/molcoords.h"

#include <gtest/gtest.h>

#include <numbers>

#include "molecule/molbuild_testutil.h"

namespace {

// Needed because the cosine of the double nearest pi/2 is about 6e-17, not 0, so quarter turns
// miss their exact targets slightly.
constexpr float Tol = 1e-6f;

void ExpectPoint(const T3DRPoint& P, float X, float Y, float Z) {
  EXPECT_NEAR(P.X, X, Tol);
  EXPECT_NEAR(P.Y, Y, Tol);
  EXPECT_NEAR(P.Z, Z, Tol);
}

T3DRPoint Apply(const TMatrix4x4& M, const T3DRPoint& P) {
  TMolCoords out;
  TransformCoords(M, {P}, out);
  EXPECT_EQ(out.size(), 1u);
  // EXPECT_EQ doesn't stop the test, so an empty list must still give a point here.
  return out.empty() ? T3DRPoint{} : out[0];
}

TEST(MolCoords, BuiltMatricesAreIdentityWithTheirElements) {
  struct Row {
    const char* Name;
    void (*Build)(TMatrix4x4&);
    // Flat indices, 4r + c: 12 and 13 are (3, 0) and (3, 1), 0 and 5 are (0, 0) and (1, 1).
    int32_t I1, I2; // the elements that differ from the identity
    float V1, V2;
  } rows[] = {
      {"translation", [](TMatrix4x4& M) { TranslationMatrix(M, 2, 3); }, 12, 13, 2, 3},
      {"scale", [](TMatrix4x4& M) { ScaleMatrix(M, 4, 5); }, 0, 5, 4, 5},
      {"rotation by 0", [](TMatrix4x4& M) { RotationZMatrix(M, 0); }, 0, 5, 1, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    TMatrix4x4 m;
    // Filled with a value that no expected matrix holds, so an element the builder leaves
    // unwritten shows up.
    m.fill(7);
    r.Build(m);
    TMatrix4x4 expected = IdentityMatrix4x4;
    expected[r.I1] = r.V1;
    expected[r.I2] = r.V2;
    EXPECT_EQ(m, expected);
  }
}

TEST(MolCoords, QuarterTurnAboutZ) {
  TMatrix4x4 r;
  RotationZMatrix(r, std::numbers::pi / 2);
  ExpectPoint(Apply(r, Point3(1, 0, 0)), 0, 1, 0);
  // Counter-clockwise: the y axis turns into -x; z stays.
  ExpectPoint(Apply(r, Point3(0, 1, 7)), -1, 0, 7);
}

TEST(MolCoords, TranslateAndScaleLists) {
  TMolCoords out;
  TranslateCoords({Point3(1, 1, 5)}, out, 2, 3);
  ASSERT_EQ(out.size(), 1u);
  ExpectPoint(out[0], 3, 4, 5);

  ScaleCoords({Point3(1, 2, 3)}, out, 2);
  ASSERT_EQ(out.size(), 1u);
  ExpectPoint(out[0], 2, 4, 3);

  // Starts with a point in the list, so the empty input must clear it and not merely add nothing.
  out = {Point3(9, 9, 9)};
  TransformCoords(IdentityMatrix4x4, {}, out);
  EXPECT_TRUE(out.empty());
}

TEST(MolCoords, OutMayBeTheInputList) {
  TMolCoords c = {Point3(1, 1, 5), Point3(0, 0, 0)};
  TranslateCoords(c, c, 2, 3);
  ASSERT_EQ(c.size(), 2u);
  ExpectPoint(c[0], 3, 4, 5);
  ExpectPoint(c[1], 2, 3, 0);
}

TEST(MolCoords, ProductTranslatesFirstThenRotates) {
  TMatrix4x4 t, r, p;
  TranslationMatrix(t, 1, 0);
  RotationZMatrix(r, std::numbers::pi / 2);
  // The left factor acts first on a row vector: the origin moves to (1, 0, 0), then turns to (0,
  // 1, 0).
  MatrixProduct4x4(t, r, p);
  ExpectPoint(Apply(p, Point3(0, 0, 0)), 0, 1, 0);
  // The other order rotates the origin onto itself, then moves it.
  MatrixProduct4x4(r, t, p);
  ExpectPoint(Apply(p, Point3(0, 0, 0)), 1, 0, 0);
}

TEST(MolCoords, ProductResultMayAliasAnOperand) {
  TMatrix4x4 t, r, expected;
  TranslationMatrix(t, 1, 2);
  RotationZMatrix(r, 0.3);
  MatrixProduct4x4(t, r, expected);

  // First the left operand is overwritten, then the right one; each destroys different elements
  // that later sums need.
  TMatrix4x4 a = t;
  MatrixProduct4x4(a, r, a);
  EXPECT_EQ(a, expected);
  TMatrix4x4 b = r;
  MatrixProduct4x4(t, b, b);
  EXPECT_EQ(b, expected);

  // Squaring in place: two quarter turns are a half turn.
  TMatrix4x4 q;
  RotationZMatrix(q, std::numbers::pi / 2);
  MatrixProduct4x4(q, q, q);
  ExpectPoint(Apply(q, Point3(1, 0, 0)), -1, 0, 0);
}

TEST(MolCoords, ProductSumsInExtendedPrecision) {
  // 1e8 + 1 - 1e8 loses the 1 when every partial sum is rounded to single.
  TMatrix4x4 a{}, b{};
  // Row 0 of a meets column 0 of b (elements 0, 4 and 8), so c[0] is 1e8 + 1 - 1e8. Neighbouring
  // singles near 1e8 are 8 apart, which is why the 1 would vanish.
  a[0] = 1e8f;
  a[1] = 1;
  a[2] = -1e8f;
  b[0] = 1;
  b[4] = 1;
  b[8] = 1;
  TMatrix4x4 c;
  MatrixProduct4x4(a, b, c);
  EXPECT_EQ(c[0], 1.0f);
}

TEST(MolCoords, TransformPointUsesTheFourthComponent) {
  TMatrix4x4 t;
  TranslationMatrix(t, 2, 3);
  TPoint4 q;
  TransformPoint4({1, 1, 1, 0}, t, q); // a direction is not moved
  EXPECT_EQ(q, (TPoint4{1, 1, 1, 0}));
  // A fourth component of 2 applies the translation twice: 1 + 2*2 = 5 and 1 + 2*3 = 7.
  TransformPoint4({1, 1, 1, 2}, t, q);
  EXPECT_EQ(q, (TPoint4{5, 7, 1, 2}));
}

TEST(MolCoords, ApplyCoordsSetsTheAtomsBothArraysReach) {
  auto m = MakeMol({u"C", u"C", u"C", u"O"}, {});
  // Atom 3 takes the first point and atom 1 the second; the number 2 has no point to go with it,
  // so atom 2 stays without real coordinates.
  EXPECT_TRUE(ApplyCoordsToMolecule(m.get(), {Point3(1, 2, 3), Point3(4, 5, 6)}, {3, 1, 2}));
  EXPECT_TRUE(m->AtomHasRealCoord(3));
  EXPECT_TRUE(m->AtomHasRealCoord(1));
  EXPECT_FALSE(m->AtomHasRealCoord(2));
  EXPECT_FALSE(m->AtomHasRealCoord(4));
  EXPECT_DOUBLE_EQ(m->AtomXr(3), 1);
  EXPECT_DOUBLE_EQ(m->AtomYr(3), 2);
  EXPECT_DOUBLE_EQ(m->AtomZr(3), 3);
  EXPECT_DOUBLE_EQ(m->AtomZr(1), 6);

  // Numbers outside the molecule are skipped.
  EXPECT_TRUE(ApplyCoordsToMolecule(m.get(), {Point3(7, 7, 7), Point3(8, 8, 8)}, {0, 9}));
  EXPECT_FALSE(m->AtomHasRealCoord(2));
  EXPECT_FALSE(m->AtomHasRealCoord(4));

  EXPECT_FALSE(ApplyCoordsToMolecule(nullptr, {Point3(1, 2, 3)}, {1}));
}

} // namespace
