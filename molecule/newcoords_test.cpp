#include "molecule/newcoords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "molecule/molbuild_testutil.h"

namespace {

void Place(TMolecule& M, int32_t N, int32_t X, int32_t Y) {
  M.AtomPtr(N - 1)->X = X;
  M.AtomPtr(N - 1)->Y = Y;
}

// Angle of atom B seen from atom A, in degrees 0..360 (math orientation of the plane).
double DegreesFrom(const TMolecule& M, int32_t A, int32_t B) {
  double d = std::atan2(double(M.GetY(B) - M.GetY(A)), double(M.GetX(B) - M.GetX(A))) * 180 /
             3.14159265358979;
  return d < 0 ? d + 360 : d;
}

double Distance(const TMolecule& M, int32_t A, int32_t B) {
  return std::hypot(double(M.GetX(B) - M.GetX(A)), double(M.GetY(B) - M.GetY(A)));
}

// The angle between the rays A-B and A-C in degrees, 0..180.
double Between(const TMolecule& M, int32_t A, int32_t B, int32_t C) {
  double d = std::abs(DegreesFrom(M, A, B) - DegreesFrom(M, A, C));
  return d > 180 ? 360 - d : d;
}

TEST(NewCoords, ThreeHydrogensAroundALoneAtom) {
  auto m = MakeMol({u"C"}, {});
  Place(*m, 1, 100, 200);
  m->SetNh(1, 4);
  ASSERT_TRUE(AddTerminalAtomsAround(m.get(), 1, 3, u"H"));
  ASSERT_EQ(m->AtomsCount(), 4);
  EXPECT_EQ(m->GetNH(1), 1);
  std::vector<double> degrees;
  for (int32_t h = 2; h <= 4; ++h) {
    EXPECT_EQ(m->GetName(h), u"H ");
    EXPECT_EQ(m->GetBond(1, h), bcSingle);
    EXPECT_NEAR(Distance(*m, 1, h), 50, 1);
    degrees.push_back(DegreesFrom(*m, 1, h));
  }
  EXPECT_EQ(m->GetX(2), 150);
  EXPECT_EQ(m->GetY(2), 200);
  std::sort(degrees.begin(), degrees.end());
  EXPECT_NEAR(degrees[0], 0, 1);
  EXPECT_NEAR(degrees[1], 120, 1);
  EXPECT_NEAR(degrees[2], 240, 1);
}

TEST(NewCoords, OneNeighbourOneNewAtom) {
  struct Row {
    int32_t Code;
    double Angle;
  };
  for (const Row& r : {Row{bcSingle, 120}, Row{bcDouble, 120}, Row{bcTriple, 180}}) {
    SCOPED_TRACE(r.Code);
    auto m = MakeMol({u"C", u"C"}, {{1, 2, r.Code}});
    Place(*m, 1, 0, 0);
    Place(*m, 2, 60, 0);
    ASSERT_TRUE(AddTerminalAtomsAround(m.get(), 2, 1, u"C"));
    EXPECT_NEAR(Between(*m, 2, 1, 3), r.Angle, 1);
    // The local bond length comes from the existing bond.
    EXPECT_NEAR(Distance(*m, 2, 3), 60, 1);
  }
}

TEST(NewCoords, TwoNeighboursTwoNewAtomsUseTwoGaps) {
  // Neighbours at 0 and 120 degrees: the free gap of 240 gets one atom in its middle (240),
  // the other goes into the 120 gap that holds the opposite direction (60).
  auto m = MakeMol({u"C", u"C", u"C"}, {{1, 2, bcSingle}, {1, 3, bcSingle}});
  Place(*m, 1, 0, 0);
  Place(*m, 2, 100, 0);
  Place(*m, 3, -50, 87);
  ASSERT_TRUE(AddTerminalAtomsAround(m.get(), 1, 2, u"H"));
  std::vector<double> between{Between(*m, 1, 2, 4), Between(*m, 1, 3, 4)};
  std::vector<double> between5{Between(*m, 1, 2, 5), Between(*m, 1, 3, 5)};
  std::sort(between.begin(), between.end());
  std::sort(between5.begin(), between5.end());
  // The first new atom halves the large gap: 120 from both neighbours.
  EXPECT_NEAR(between[0], 120, 1.5);
  EXPECT_NEAR(between[1], 120, 1.5);
  // The second halves the small gap: 60 from both.
  EXPECT_NEAR(between5[0], 60, 1.5);
  EXPECT_NEAR(between5[1], 60, 1.5);
}

TEST(NewCoords, BadArgumentsDoNothing) {
  auto m = MakeMol({u"C"}, {});
  EXPECT_FALSE(AddTerminalAtomsAround(nullptr, 1, 1, u"H"));
  EXPECT_FALSE(AddTerminalAtomsAround(m.get(), 2, 1, u"H"));
  EXPECT_FALSE(AddTerminalAtomsAround(m.get(), 1, 0, u"H"));
  EXPECT_EQ(m->AtomsCount(), 1);
}

TEST(NewCoords, BondLengths) {
  auto lone = MakeMol({u"C", u"O"}, {});
  EXPECT_EQ(MeanRealBondLength(lone.get()), 0);
  EXPECT_EQ(BondLengthOr85(lone.get()), 85);
  EXPECT_EQ(LocalBondLength(lone.get(), 1), 50);
  auto m = MakeMol({u"C", u"C", u"C"}, {{1, 2, bcSingle}, {2, 3, bcSingle}});
  m->SetAtomRealCoord(1, {0, 0, 0});
  m->SetAtomRealCoord(2, {3, 4, 0});
  m->SetAtomRealCoord(3, {3, 4, 10});
  EXPECT_DOUBLE_EQ(MeanRealBondLength(m.get()), 7.5);
  EXPECT_DOUBLE_EQ(BondLengthOr85(m.get()), 7.5);
}

TEST(NewCoords, ConnectedAtomsAndMakeCoordsReal) {
  auto m = MakeMol({u"C", u"O", u"N", u"C"}, {{1, 4, bcSingle}, {2, 3, bcSingle}});
  EXPECT_EQ(ConnectedAtoms(m.get(), 4), (TDynInt32Array{1, 4}));
  EXPECT_TRUE(ConnectedAtoms(m.get(), 5).empty());
  Place(*m, 3, 7, -9);
  MakeCoordsReal(m.get());
  EXPECT_TRUE(m->AtomHasRealCoord(3));
  EXPECT_FLOAT_EQ(m->AtomPtr(2)->Xr, 7);
  EXPECT_FLOAT_EQ(m->AtomPtr(2)->Yr, -9);
}

TEST(NewCoords, PlaceFragmentNextToConnectedIsNoOp) {
  auto m = MakeMol({u"C", u"C", u"C"}, {{1, 2, bcSingle}, {2, 3, bcSingle}});
  for (int32_t i = 1; i <= 3; ++i) m->SetAtomRealCoord(i, {float(i * 10), float(i), 0});
  const TMolCoords before = FragmentCoords(m.get(), {1, 2, 3});
  PlaceFragmentNextTo(m.get(), 1, 3);
  const TMolCoords after = FragmentCoords(m.get(), {1, 2, 3});
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(before[i].X, after[i].X);
    EXPECT_EQ(before[i].Y, after[i].Y);
  }
}

TEST(NewCoords, AttachFragmentByBondBringsTheFragmentToTheAtom) {
  // Ethane far away from a lone carbon: the fragment comes to bond length, its atom 3 faces
  // atom 1, and its own bond keeps its length.
  auto m = MakeMol({u"C", u"C", u"C"}, {{2, 3, bcSingle}});
  m->SetAtomRealCoord(1, {0, 0, 0});
  m->SetAtomRealCoord(2, {1000, 500, 0});
  m->SetAtomRealCoord(3, {1085, 500, 0});
  AttachFragmentByBond(m.get(), 1, 3, bcSingle);
  EXPECT_EQ(m->GetBond(1, 3), bcSingle);
  auto dist = [&](int32_t a, int32_t b) {
    return std::hypot(m->AtomXr(a) - m->AtomXr(b), m->AtomYr(a) - m->AtomYr(b));
  };
  EXPECT_NEAR(dist(1, 3), 85, 0.5);
  EXPECT_NEAR(dist(2, 3), 85, 0.5);
  // Atom 2 points away from atom 1 (3 lies between them, not bent back).
  EXPECT_GT(dist(1, 2), 85 * 1.5);
  // Nothing for a zero code.
  auto n = MakeMol({u"C", u"C"}, {});
  AttachFragmentByBond(n.get(), 1, 2, 0);
  EXPECT_EQ(n->GetBond(1, 2), 0);
}

TEST(NewCoords, PlaceFragmentAtPointTurnsTowardTheTarget) {
  auto m = MakeMol({u"C", u"O"}, {{1, 2, bcSingle}});
  m->SetAtomRealCoord(1, {0, 0, 0});
  m->SetAtomRealCoord(2, {10, 0, 0});
  PlaceFragmentAtPoint(m.get(), 1, 50, 100, 50, 0);
  EXPECT_NEAR(m->AtomXr(1), 100, 1e-3);
  EXPECT_NEAR(m->AtomYr(1), 50, 1e-3);
  // Atom 1's free direction (120 degrees off its bond) faces (0, 50); the bond keeps its
  // length.
  const double bx = m->AtomXr(2) - 100, by = m->AtomYr(2) - 50;
  EXPECT_NEAR(std::hypot(bx, by), 10, 1e-3);
  EXPECT_NEAR(std::acos(-bx / 10) * 180 / 3.14159265358979, 120, 0.1);
}

TEST(NewCoords, ScaleMolCoords) {
  auto m = MakeMol({u"C", u"C"}, {{1, 2, bcSingle}});
  Place(*m, 2, 4, 6);
  ScaleMolCoords(m.get(), 0);
  EXPECT_FALSE(m->AtomHasRealCoord(2));
  ScaleMolCoords(m.get(), 2.5f);
  EXPECT_FLOAT_EQ(float(m->AtomXr(2)), 10);
  EXPECT_FLOAT_EQ(float(m->AtomYr(2)), 15);
}

} // namespace
