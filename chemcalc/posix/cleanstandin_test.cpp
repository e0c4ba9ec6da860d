#include "chemcalc/cleanstandin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "chemcalc/clean_testutil.h"
#include "chemcalc/stereo_fixtures.h"
#include "chemcalc/stereogeom.h"
#include "chemcalc/stereokeeper.h"
#include "molecule/coordmol.h"

namespace {

using cleantest::AngleDeg;
using cleantest::BuildCleanMol;
using cleantest::CleanTest;
using cleantest::Dist;

using CleanStandIn = CleanTest;

// Lengths of every bond, and whether every pair of atoms keeps half a bond apart.
void ExpectEvenBonds(const TMolecule& M, double Tolerance) {
  const auto bonds = cleantest::Bonds(M);
  ASSERT_FALSE(bonds.empty());
  double sum = 0;
  for (auto [a, b] : bonds) sum += Dist(M, a, b);
  const double mean = sum / double(bonds.size());
  ASSERT_GT(mean, 0);
  for (auto [a, b] : bonds) {
    SCOPED_TRACE(testing::Message() << a << "-" << b);
    EXPECT_NEAR(Dist(M, a, b), mean, mean * Tolerance);
  }
  for (int32_t i = 1; i <= M.AtomsCount(); ++i)
    for (int32_t j = i + 1; j <= M.AtomsCount(); ++j) {
      SCOPED_TRACE(testing::Message() << i << ", " << j);
      EXPECT_GE(Dist(M, i, j), mean / 2);
    }
}

TEST_F(CleanStandIn, BenzeneIsARegularHexagon) {
  auto m = BuildCleanMol({u"C ", u"C ", u"C ", u"C ", u"C ", u"C "}, {{1, 2, bcRingDouble},
                                                                      {2, 3, bcRingSingle},
                                                                      {3, 4, bcRingDouble},
                                                                      {4, 5, bcRingSingle},
                                                                      {5, 6, bcRingDouble},
                                                                      {6, 1, bcRingSingle}});
  TCleanDLL dll;
  ASSERT_TRUE(dll.Loaded());
  ASSERT_TRUE(dll.CleanMolecule(m.get(), false, nullptr));
  ExpectEvenBonds(*m, 0.01);
  for (int32_t i = 1; i <= 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(AngleDeg(*m, (i + 4) % 6 + 1, i, i % 6 + 1), 120, 2);
  }
}

TEST_F(CleanStandIn, NaphthaleneAndDecaneHaveEvenBonds) {
  auto naphthalene =
      BuildCleanMol(std::vector<std::u16string_view>(10, u"C "), {{1, 2, bcRingDouble},
                                                                  {2, 3, bcRingSingle},
                                                                  {3, 4, bcRingDouble},
                                                                  {4, 5, bcRingSingle},
                                                                  {5, 6, bcRingDouble},
                                                                  {6, 1, bcRingSingle},
                                                                  {5, 7, bcRingSingle},
                                                                  {7, 8, bcRingDouble},
                                                                  {8, 9, bcRingSingle},
                                                                  {9, 10, bcRingDouble},
                                                                  {10, 4, bcRingSingle}});
  std::vector<cleantest::TBondSpec> chain;
  for (int32_t i = 1; i < 10; ++i) chain.push_back({i, i + 1, bcSingle});
  auto decane = BuildCleanMol(std::vector<std::u16string_view>(10, u"C "), chain);
  for (TMolecule* m : {naphthalene.get(), decane.get()}) {
    TCleanDLL dll;
    ASSERT_TRUE(dll.CleanMolecule(m, false, nullptr));
    ExpectEvenBonds(*m, 0.05);
  }
}

TEST_F(CleanStandIn, StandardBondLengthScalesTheAnswer) {
  auto m = BuildCleanMol({u"C ", u"O "}, {{1, 2, bcSingle}});
  auto copy = T3DCoordMolecule::CopyMolecule(m.get());
  TCleanDLL dll;
  TCleanParams p;
  p.StdBondLen = 100;
  std::unique_ptr<TCleanCoord> c;
  ASSERT_TRUE(dll.OptimizeToCoords(copy.get(), c, &p));
  EXPECT_NEAR(std::hypot(c->GetX(1) - c->GetX(2), c->GetY(1) - c->GetY(2)), 100, 1);
  ASSERT_TRUE(dll.OptimizeToCoords(copy.get(), c, nullptr));
  EXPECT_NEAR(std::hypot(c->GetX(1) - c->GetX(2), c->GetY(1) - c->GetY(2)),
              CoordgenBondLength, 0.5);
}

TEST_F(CleanStandIn, EButeneStaysE) {
  auto m = ReadMol(stereotest::k_e_but_2_ene);
  TCleanDLL dll;
  ASSERT_TRUE(dll.CleanMolecule(m.get(), false, nullptr));
  DetectDoubleBondEZ(m.get(), 2, 3);
  EXPECT_EQ(m->GetAtomMark(2, 4), StereoMarkE);
  // The Z isomer stays Z as well.
  auto z = ReadMol(stereotest::k_z_but_2_ene);
  ASSERT_TRUE(dll.CleanMolecule(z.get(), false, nullptr));
  DetectDoubleBondEZ(z.get(), 2, 3);
  EXPECT_EQ(z->GetAtomMark(2, 4), StereoMarkZ);
}

TEST_F(CleanStandIn, LAlanineKeepsSThroughTheKeeper) {
  for (auto [text, letter] : {std::pair{stereotest::k_l_alanine, u'S'},
                              std::pair{stereotest::k_d_alanine, u'R'}}) {
    auto m = ReadMol(text);
    ASSERT_EQ(CIPLetter(m.get(), 2), letter);
    TCleanDLL dll;
    ASSERT_TRUE(dll.CleanMolecule(m.get(), true, nullptr));
    EXPECT_EQ(CIPLetter(m.get(), 2), letter);
  }
}

// Every CIP letter of the drawing after a new layout with the keeper.
void ExpectLettersKept(TMolecule* M) {
  std::u16string before;
  for (int32_t a = 1; a <= M->AtomsCount(); ++a) before += CIPLetter(M, a) ? CIPLetter(M, a) : u'-';
  ASSERT_NE(before.find_first_not_of(u'-'), std::u16string::npos);
  TCleanDLL dll;
  ASSERT_TRUE(dll.CleanMolecule(M, true, nullptr));
  for (int32_t a = 1; a <= M->AtomsCount(); ++a) {
    SCOPED_TRACE(a);
    EXPECT_EQ(CIPLetter(M, a) ? CIPLetter(M, a) : u'-', before[a - 1]);
  }
}

TEST_F(CleanStandIn, WedgeEndingAtARingAtomKeepsItsCentre) {
  // Both senses, each with the ring drawn both ways round: the layout is the same for all
  // four, so in one of them the ring atom at the wide end would have turned the wedge.
  for (int32_t code : {25, 15})
    for (bool reflected : {false, true}) {
      SCOPED_TRACE(testing::Message() << code << (reflected ? " reflected" : ""));
      auto m = cleantest::CyclohexylEthanol(code);
      if (reflected)
        for (int32_t a = 4; a <= 9; ++a) m->AtomPtr(a - 1)->Y = -m->AtomPtr(a - 1)->Y;
      ExpectLettersKept(m.get());
    }
  // A steroid, whose hashed bond from C17 ends at C20.
  auto m = ReadMol(stereotest::k_cholesterol);
  ExpectLettersKept(m.get());
}

} // namespace
