/*
 * Checks on small drawings that a wanted descriptor becomes visible and can be read back by the
 * independent routines CIPLetter and DetectDoubleBondEZ. Centres are ranked through atom mark 3
 * with DetectSugarStereoFlag switched on; a test that leaves the flag on relies on the fixture's
 * TearDown to restore it. The double bond tests also compare bond lengths and coordinates, so that
 * a flip may not distort the drawing or move a correct one.
 */
#include "chemcalc/stereodescr.h"

#include <gtest/gtest.h>

#include <cmath>

#include "chemcalc/stereo_fixtures.h"
#include "chemcalc/stereo_testutil.h"
#include "core/workbudget_testutil.h"

namespace stereotest {
namespace {

class StereoDescr : public StereoTest {};

// The caller's protocol: neighbours ranked by their place in the descriptor (mark 3), a
// centre made, its stereo states marked and its wedge set.
void ApplyCentre(TMolecule* M, int32_t Centre, std::initializer_list<int32_t> Order,
                 TStereoDescriptor D) {
  // The ranks are taken when the centre is constructed, so the flag and the marks must be in place
  // before that. Both are taken back at the end, so that the CIPLetter calls in the tests rank
  // without them.
  GetGlobalStereoParams().DetectSugarStereoFlag = true;
  M->ClearAtomMarks(3);
  int32_t k = 0;
  for (int32_t a : Order) M->SetAtomMark(a, 3, ++k);
  {
    TRSStereoCenter c(M, D, Centre);
    MarkStereoStates(M, Centre, TCallBudget());
    c.SetWedges(DescriptorWedgeSign(D), 0);
  }
  GetGlobalStereoParams().DetectSugarStereoFlag = false;
  M->ClearAtomMarks(3);
}

TEST_F(StereoDescr, DescriptorsAndSigns) {
  // DescriptorWedgeSign takes plain numbers, so a shift in the enum would silently change which
  // descriptors give a sign.
  EXPECT_EQ(int(sdS), 1);
  EXPECT_EQ(int(sdZ), 4);
  EXPECT_EQ(int(sdCis), 20);
  EXPECT_EQ(int(sdL), 28);
  for (int32_t c : {1, 31, 37, 39}) EXPECT_EQ(DescriptorWedgeSign(c), 1) << c;
  for (int32_t c : {2, 30, 36, 38}) EXPECT_EQ(DescriptorWedgeSign(c), -1) << c;
  for (int32_t c : {0, 3, 4, 28, 32, 56}) EXPECT_EQ(DescriptorWedgeSign(c), 0) << c;
  EXPECT_EQ(RealSign(-0.5), -1);
  EXPECT_EQ(RealSign(0), 0);
  // Both limits are exclusive: exactly 95 is not wide and exactly 175 is not straight.
  EXPECT_TRUE(IsWideAngle(95.5) && !IsWideAngle(95));
  EXPECT_TRUE(IsStraightAngle(175.5) && !IsStraightAngle(175));
  auto m = ReadMol(k_e_but_2_ene);
  // C1-C2=C3 of the drawing is 120 degrees.
  EXPECT_NEAR(VertexAngleDeg(m.get(), 2, 1, 3), 120, 0.5);
  // The same angle with its arms exchanged: the order must not matter.
  EXPECT_NEAR(VertexAngleDeg(m.get(), 2, 3, 1), 120, 0.5);
}

TEST_F(StereoDescr, WedgeFromDescriptorReadsBack) {
  for (TStereoDescriptor d : {sdS, sdR}) {
    SCOPED_TRACE(int(d));
    auto m = ReadMol(k_l_alanine);
    m->SetBond(2, 1, bcSingle, true); // no wedge left
    // Without a wedge no letter can be read, so the letter found later stems from ApplyCentre.
    ASSERT_EQ(CIPLetter(m.get(), 2), 0);
    // The list runs from the highest rank down; the implicit hydrogen of atom 2 is not listed.
    ApplyCentre(m.get(), 2, {6, 3, 1}, d);
    EXPECT_EQ(Letter(CIPLetter(m.get(), 2)), d == sdS ? "S" : "R");
    // The methyl: a plain terminal chain bond; the up wedge stays or turns down.
    const int32_t code = m->GetBond(2, 1);
    EXPECT_TRUE(code == 25 || code == 15) << code;
    // C2 of alanine is a stereocentre.
    EXPECT_EQ(m->GetAtomMark(2, 5), StereoStatePotential);
    EXPECT_EQ(m->GetAtomMark(6, 5), StereoStateNone);
  }
  // One sense needs the up wedge, the other ends down on the same bond.
  auto s = ReadMol(k_l_alanine), r = ReadMol(k_l_alanine);
  s->SetBond(2, 1, bcSingle, true);
  r->SetBond(2, 1, bcSingle, true);
  ApplyCentre(s.get(), 2, {6, 3, 1}, sdS);
  ApplyCentre(r.get(), 2, {6, 3, 1}, sdR);
  // With 25 and 15 as the two possible codes, a sum of 40 proves one of each; equal wedges would
  // give 50 or 30.
  EXPECT_EQ(s->GetBond(2, 1) + r->GetBond(2, 1), 40);
}

TEST_F(StereoDescr, ExistingRightWedgeStays) {
  auto m = ReadMol(k_l_alanine);
  const int32_t before = m->GetBond(2, 1);
  // The drawing already shows S, so SetWedges returns before it touches a bond.
  ApplyCentre(m.get(), 2, {6, 3, 1}, sdS);
  EXPECT_EQ(m->GetBond(2, 1), before);
  // The wrong sense moves the usable wedge.
  ApplyCentre(m.get(), 2, {6, 3, 1}, sdR);
  EXPECT_EQ(Letter(CIPLetter(m.get(), 2)), "R");
}

TEST_F(StereoDescr, ChainBondToTerminalAtomBeatsRingBonds) {
  auto m = ReadMol(k_methylcyclopentane);
  GetGlobalStereoParams().DetectSugarStereoFlag = true;
  // The ring neighbours 3 and 6 rank above the methyl 1, so the methyl starts in slot 2 and
  // reaches slot 0 by the drawing criteria alone.
  m->SetAtomMark(3, 3, 1);
  m->SetAtomMark(6, 3, 2);
  m->SetAtomMark(1, 3, 3);
  TRSStereoCenter c(m.get(), sdS, 2);
  EXPECT_EQ(c.Lig[0].N, 3);
  c.SortNeighbours();
  EXPECT_EQ(c.Lig[0].N, 1);
  EXPECT_EQ(c.Lig[0].C6, 1);
  EXPECT_EQ(c.Lig[0].C7, 1);
  // The hydrogen slot is empty and last.
  EXPECT_EQ(c.Lig[3].N, 0);
  c.SetWedges(1, 0);
  EXPECT_TRUE(ConnHasStereoMark(m->GetBond(2, 1)));
  EXPECT_FALSE(ConnHasStereoMark(m->GetBond(2, 3)) || ConnHasStereoMark(m->GetBond(2, 6)));
  EXPECT_EQ(c.AtomWedgeSign(), 1);
}

TEST_F(StereoDescr, FailedConstructions) {
  auto propanol = ReadMol(k_propan_2_ol);
  try {
    TRSStereoCenter c(propanol.get(), sdS, 4); // the oxygen: two ligands
    FAIL();
  } catch (const EFail& e) {
    EXPECT_EQ(e.Message(), u"TRSStereoCenter: fail creating object");
  }
  struct TCase {
    const char* Name;
    std::string_view Mol;
    int32_t N1;
  } cases[] = {
      {"no double bond", k_propan_2_ol, 2},
      {"allene centre", k_penta_2_3_diene, 3},
      {"two methyls", k_methylbutene, 2},
      {"terminal CH3", k_e_but_2_ene, 1},
  };
  // The reasons differ: atom 2 of propanol and the CH3 have no double bond, the allene centre has
  // two, and two equal methyls cannot be ranked.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = ReadMol(c.Mol);
    EXPECT_THROW(TSGStereoBond(m.get(), sdE, c.N1), EFail);
  }
}

double Length(const TMolecule* M, int32_t A, int32_t B) {
  return std::hypot(double(M->GetX(A) - M->GetX(B)), double(M->GetY(A) - M->GetY(B)));
}

// Mark 4 is cleared first because DetectDoubleBondEZ leaves it alone when it cannot decide; an old
// result would pass for a new one.
int32_t DrawnEZ(TMolecule* M, int32_t N1, int32_t N2) {
  M->ClearAtomMarks(4);
  DetectDoubleBondEZ(M, N1, N2);
  return M->GetAtomMark(N1, 4);
}

TEST_F(StereoDescr, WrongDoubleBondIsMirrored) {
  struct TCase {
    const char* Name;
    std::string_view Mol;
    int32_t N1, N2;
    TStereoDescriptor D;
    int32_t Want;
  } cases[] = {
      {"E drawn, Z wanted", k_e_but_2_ene, 2, 3, sdZ, StereoMarkZ},
      {"Z drawn, E wanted", k_z_but_2_ene, 2, 3, sdE, StereoMarkE},
      {"cis counts as Z", k_e_but_2_ene, 2, 3, sdCis, StereoMarkZ},
      {"trans counts as E", k_z_but_2_ene, 2, 3, sdTrans, StereoMarkE},
      {"tiglic acid made angelic", k_tiglic_acid, 2, 3, sdZ, StereoMarkZ},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = ReadMol(c.Mol);
    // Lengths are stored in the order of the pairs a < b, and the loop after the flip walks the
    // same order with k.
    std::vector<double> lengths;
    for (int32_t a = 1; a <= m->AtomsCount(); ++a)
      for (int32_t b = a + 1; b <= m->AtomsCount(); ++b)
        if (m->GetBond(a, b)) lengths.push_back(Length(m.get(), a, b));
    {
      TSGStereoBond b(m.get(), c.D, c.N1);
      b.FlipNeighbours();
    }
    EXPECT_EQ(DrawnEZ(m.get(), c.N1, c.N2), c.Want);
    size_t k = 0;
    for (int32_t a = 1; a <= m->AtomsCount(); ++a)
      for (int32_t b = a + 1; b <= m->AtomsCount(); ++b)
        if (m->GetBond(a, b)) {
          // Rounding by up to half a unit in X and Y shifts an atom by at most 0.71, and two ends
          // by 1.42, hence 1.5.
          EXPECT_NEAR(Length(m.get(), a, b), lengths[k++], 1.5);
        }
    // Already right: nothing moves.
    std::vector<int32_t> xy;
    for (int32_t a = 1; a <= m->AtomsCount(); ++a) xy.insert(xy.end(), {m->GetX(a), m->GetY(a)});
    {
      TSGStereoBond b(m.get(), c.D, c.N1);
      b.FlipNeighbours();
    }
    for (int32_t a = 1; a <= m->AtomsCount(); ++a) {
      // Atom numbers start at 1 and each atom takes two entries: atom 3 is at 4 and 5.
      EXPECT_EQ(m->GetX(a), xy[2 * a - 2]);
      EXPECT_EQ(m->GetY(a), xy[2 * a - 1]);
    }
  }
}

TEST_F(StereoDescr, RingDoubleBondReflectsItsEnd) {
  // trans-Cyclodecene wanted Z: C7 (one ring ligand and a hydrogen) is reflected across the
  // line from C6 to its ring neighbour C8; no other atom moves.
  auto m = ReadMol(k_trans_cyclodecene);
  ASSERT_EQ(DrawnEZ(m.get(), 6, 7), StereoMarkE);
  std::vector<std::pair<int32_t, int32_t>> xy;
  for (int32_t a = 1; a <= m->AtomsCount(); ++a) xy.emplace_back(m->GetX(a), m->GetY(a));
  const double l67 = Length(m.get(), 6, 7), l78 = Length(m.get(), 7, 8);
  {
    TSGStereoBond b(m.get(), sdZ, 6);
    // Neither end has a substituent outside the ring, so the constructor does not swap them.
    EXPECT_EQ(b.N2, 7);
    b.FlipNeighbours();
  }
  for (int32_t a = 1; a <= m->AtomsCount(); ++a) {
    SCOPED_TRACE(a);
    // The comparison is with a == 7, so it fails both when another atom moves and when C7 stays.
    EXPECT_EQ(m->GetX(a) != xy[a - 1].first || m->GetY(a) != xy[a - 1].second, a == 7);
  }
  EXPECT_NEAR(Length(m.get(), 6, 7), l67, 1.5);
  EXPECT_NEAR(Length(m.get(), 7, 8), l78, 1.5);
}

} // namespace
} // namespace stereotest
