/*
 * Checks the 2D layouts made by TCleanDLL. Most tests build a molecule from a bond list, a molfile
 * or an InChI, run CleanMolecule or OptimizeToCoords, and then measure the new coordinates. Shape
 * tests compare bond lengths and angles, while stereo tests read the CIP letters, E/Z marks or
 * InChI before and after. The second argument of CleanMolecule switches the stereo keeper: the
 * shape tests and the butene test pass false, the other stereo tests true. Stereo is mostly
 * asserted before the clean-up as well, so that a later difference comes from the layout.
 */
#include "chemcalc/cleanstandin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "chemcalc/clean_testutil.h"
#include "chemcalc/inchi_dll.h"
#include "chemcalc/stereo_fixtures.h"
#include "chemcalc/stereogeom.h"
#include "chemcalc/stereokeeper.h"
#include "core/workbudget_testutil.h"
#include "molecule/coordmol.h"

namespace {

using cleantest::AngleDeg;
using cleantest::CleanTest;
using cleantest::Dist;
using stereotest::DrawnEZ;

using CleanStandIn = CleanTest;

// Lengths of every bond, and whether every pair of atoms keeps half a bond apart.
void ExpectEvenBonds(const TMolecule& M, double Tolerance) {
  // A molecule without bonds has no mean, and the division below would be by zero. ASSERT leaves
  // only this helper, so the calling test goes on after a failure here.
  const auto bonds = cleantest::Bonds(M);
  ASSERT_FALSE(bonds.empty());
  double sum = 0;
  for (auto [a, b] : bonds) sum += Dist(M, a, b);
  const double mean = sum / double(bonds.size());
  // If all atoms fell on one point, each length would equal the mean of 0 and the checks below
  // would pass, so a zero mean is refused first.
  ASSERT_GT(mean, 0);
  for (auto [a, b] : bonds) {
    SCOPED_TRACE(testing::Message() << a << "-" << b);
    // Tolerance is a fraction of the mean, not a length: with a mean of 50 and 0.01, bonds from
    // 49.5 to 50.5 pass.
    EXPECT_NEAR(Dist(M, a, b), mean, mean * Tolerance);
  }
  // Atoms count from 1, and j starts above i so that a pair is measured once. Unbonded pairs count
  // too, which catches atoms laid over each other although their bonds are fine.
  for (int32_t i = 1; i <= M.AtomsCount(); ++i)
    for (int32_t j = i + 1; j <= M.AtomsCount(); ++j) {
      SCOPED_TRACE(testing::Message() << i << ", " << j);
      EXPECT_GE(Dist(M, i, j), mean / 2);
    }
}

TEST_F(CleanStandIn, BenzeneIsARegularHexagon) {
  auto m = MakeMol({u"C ", u"C ", u"C ", u"C ", u"C ", u"C "}, {{1, 2, bcRingDouble},
                                                                {2, 3, bcRingSingle},
                                                                {3, 4, bcRingDouble},
                                                                {4, 5, bcRingSingle},
                                                                {5, 6, bcRingDouble},
                                                                {6, 1, bcRingSingle}});
  TCleanDLL dll;
  // A library that did not load is reported here, apart from a layout that failed.
  ASSERT_TRUE(dll.Loaded());
  ASSERT_TRUE(dll.CleanMolecule(m.get(), false, nullptr));
  ExpectEvenBonds(*m, 0.01);
  for (int32_t i = 1; i <= 6; ++i) {
    SCOPED_TRACE(i);
    // The two neighbours of atom i wrap round the ring: i = 1 gives 6 and 2, i = 6 gives 5 and 1.
    // Equal bonds alone would also allow a squashed hexagon, so the angles are needed as well.
    EXPECT_NEAR(AngleDeg(*m, (i + 4) % 6 + 1, i, i % 6 + 1), 120, 2);
  }
}

TEST_F(CleanStandIn, NaphthaleneAndDecaneHaveEvenBonds) {
  // Atoms 4 and 5 are the fusion atoms: 1 to 6 form one ring, and 4, 5, 7, 8, 9 and 10 the other.
  // Each carbon has exactly one double bond.
  auto naphthalene = MakeMol(std::vector<TMolAtom>(10, u"C "), {{1, 2, bcRingDouble},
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
  std::vector<TBondSpec> chain;
  // Nine bonds join the ten atoms, 1-2 up to 9-10.
  for (int32_t i = 1; i < 10; ++i) chain.push_back({i, i + 1, bcSingle});
  auto decane = MakeMol(std::vector<TMolAtom>(10, u"C "), chain);
  for (TMolecule* m : {naphthalene.get(), decane.get()}) {
    TCleanDLL dll;
    ASSERT_TRUE(dll.CleanMolecule(m, false, nullptr));
    // The tolerance is 5% here against 1% for benzene.
    ExpectEvenBonds(*m, 0.05);
  }
}

TEST_F(CleanStandIn, StandardBondLengthScalesTheAnswer) {
  auto m = MakeMol({u"C ", u"O "}, {{1, 2, bcSingle}});
  auto copy = T3DCoordMolecule::CopyMolecule(m.get());
  TCleanDLL dll;
  TCleanParams p;
  p.StdBondLen = 100;
  std::unique_ptr<TCleanCoord> c;
  // The result goes to c, and the length is measured there rather than in the molecule. The second
  // call passes no parameters and so has to fall back to CoordgenBondLength, even though the same
  // dll object was just given 100.
  ASSERT_TRUE(dll.OptimizeToCoords(copy.get(), c, &p));
  EXPECT_NEAR(std::hypot(c->GetX(1) - c->GetX(2), c->GetY(1) - c->GetY(2)), 100, 1);
  ASSERT_TRUE(dll.OptimizeToCoords(copy.get(), c, nullptr));
  EXPECT_NEAR(std::hypot(c->GetX(1) - c->GetX(2), c->GetY(1) - c->GetY(2)),
              CoordgenBondLength, 0.5);
}

TEST_F(CleanStandIn, EButeneStaysE) {
  auto m = ReadMol(stereotest::k_e_but_2_ene);
  TCleanDLL dll;
  // The keeper is off, so the layout itself has to respect the drawn double bond.
  ASSERT_TRUE(dll.CleanMolecule(m.get(), false, nullptr));
  // The mark is determined again for bond 2-3 after the clean-up, before it is read.
  DetectDoubleBondEZ(m.get(), 2, 3);
  EXPECT_EQ(m->GetAtomMark(2, 4), StereoMarkE);
  // The Z isomer stays Z as well.
  auto z = ReadMol(stereotest::k_z_but_2_ene);
  ASSERT_TRUE(dll.CleanMolecule(z.get(), false, nullptr));
  DetectDoubleBondEZ(z.get(), 2, 3);
  EXPECT_EQ(z->GetAtomMark(2, 4), StereoMarkZ);
}

TEST_F(CleanStandIn, LAlanineKeepsSThroughTheKeeper) {
  // Both enantiomers are tried, since a layout that forced one sense on the centre would still
  // pass with a single one.
  for (auto [text, letter] : {std::pair{stereotest::k_l_alanine, u'S'},
                              std::pair{stereotest::k_d_alanine, u'R'}}) {
    auto m = ReadMol(text);
    // Atom 2 must carry the expected letter in the drawing as read; otherwise the check after the
    // clean-up would prove nothing.
    ASSERT_EQ(CIPLetter(m.get(), 2), letter);
    TCleanDLL dll;
    ASSERT_TRUE(dll.CleanMolecule(m.get(), true, nullptr));
    EXPECT_EQ(CIPLetter(m.get(), 2), letter);
  }
}

// Every CIP letter of the drawing after a new layout with the keeper.
void ExpectLettersKept(TMolecule* M) {
  // One character is stored per atom, with '-' where CIPLetter returns 0. Three atoms with S on
  // the second give "-S-". Comparing the whole row also catches a centre that appears where there
  // was none.
  std::u16string before;
  for (int32_t a = 1; a <= M->AtomsCount(); ++a) before += CIPLetter(M, a) ? CIPLetter(M, a) : u'-';
  // A molecule without any letter would pass unchanged and test nothing, so at least one is
  // required.
  ASSERT_NE(before.find_first_not_of(u'-'), std::u16string::npos);
  TCleanDLL dll;
  ASSERT_TRUE(dll.CleanMolecule(M, true, nullptr));
  for (int32_t a = 1; a <= M->AtomsCount(); ++a) {
    SCOPED_TRACE(a);
    // Atoms count from 1 and the string from 0, hence a - 1.
    EXPECT_EQ(CIPLetter(M, a) ? CIPLetter(M, a) : u'-', before[a - 1]);
  }
}

TEST_F(CleanStandIn, WedgeEndingAtARingAtomKeepsItsCentre) {
  // Both senses, each with the ring drawn both ways round: the layout is the same for all
  // four, so in one of them the ring atom at the wide end would have turned the wedge.
  for (int32_t code : {25, 15})
    for (bool reflected : {false, true}) {
      SCOPED_TRACE(testing::Message() << code << (reflected ? " reflected" : ""));
      // For the reflected case the Y of atoms 4 to 9 is negated and the other atoms stay put.
      // AtomPtr counts from 0, so these are its indexes 3 to 8.
      auto m = cleantest::CyclohexylEthanol(code);
      if (reflected)
        for (int32_t a = 4; a <= 9; ++a) m->AtomPtr(a - 1)->Y = -m->AtomPtr(a - 1)->Y;
      ExpectLettersKept(m.get());
    }
  // A steroid, whose hashed bond from C17 ends at C20.
  auto m = ReadMol(stereotest::k_cholesterol);
  ExpectLettersKept(m.get());
}

// Drawings of ring double bonds in rings of ten and sixteen atoms: (Z)-cyclodecene as a
// regular decagon, and (12Z)- and (12E)-oxacyclohexadec-12-en-2-one.
constexpr std::string_view k_z_cyclodecene = R"MOL(z_cyclodecene
     RDKit          2D

 10 10  0  0  0  0  0  0  0  0999 V2000
    2.4271    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.9635   -1.4266    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.7500   -2.3083    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -0.7500   -2.3083    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.9635   -1.4266    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -2.4271    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.9635    1.4266    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -0.7500    2.3083    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.7500    2.3083    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.9635    1.4266    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0
  2  3  1  0
  3  4  1  0
  4  5  1  0
  5  6  1  0
  6  7  2  0
  7  8  1  0
  8  9  1  0
  9 10  1  0
 10  1  1  0
M  END
)MOL";

// Atom 3 is the carbonyl oxygen; the other sixteen atoms form the ring. Double bond 13-14 has the
// ring neighbours 12 and 15, which lie on the same side of its line, hence Z.
constexpr std::string_view k_z_oxacyclohexadecenone = R"MOL(z_oxacyclohexadec_12_en_2_one
     RDKit          2D

 17 17  0  0  0  0  0  0  0  0999 V2000
   -3.2374   -1.4712    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
   -3.5300   -0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -5.0300   -0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
   -3.2374    1.4712    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -2.4040    2.7184    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.1568    3.5517    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.3144    3.8444    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.7856    3.5517    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    3.0328    2.7184    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    3.8661    1.4712    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    4.1587    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    3.8661   -1.4712    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    3.0328   -2.7184    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.7856   -3.5517    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.3144   -3.8444    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.1568   -3.5517    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -2.4040   -2.7184    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0
  2  3  2  0
  2  4  1  0
  4  5  1  0
  5  6  1  0
  6  7  1  0
  7  8  1  0
  8  9  1  0
  9 10  1  0
 10 11  1  0
 11 12  1  0
 12 13  1  0
 13 14  2  0
 14 15  1  0
 15 16  1  0
 16 17  1  0
 17  1  1  0
M  END
)MOL";

// The numbering is that of the Z drawing. Bond 13-14 stands almost upright at x = -1.38, with atom
// 12 to its right at x = -0.51 and atom 15 to its left at x = -2.24, hence E.
constexpr std::string_view k_e_oxacyclohexadecenone = R"MOL(e_oxacyclohexadec_12_en_2_one
     RDKit          2D

 17 17  0  0  0  0  0  0  0  0999 V2000
   -0.5051    1.5307    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    0.3623    2.0283    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.3651    3.0283    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    1.2269    1.5259    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2241    0.5259    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.0887    0.0235    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.0859   -0.9765    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2185   -1.4739    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2157   -2.4739    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.3483   -2.9715    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -0.5163   -2.4691    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -0.5135   -1.4691    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.3781   -0.9667    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.3753    0.0333    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -2.2399    0.5357    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -2.2371    1.5355    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.3697    2.0331    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0
  2  3  2  0
  2  4  1  0
  4  5  1  0
  5  6  1  0
  6  7  1  0
  7  8  1  0
  8  9  1  0
  9 10  1  0
 10 11  1  0
 11 12  1  0
 12 13  1  0
 13 14  2  0
 14 15  1  0
 15 16  1  0
 16 17  1  0
 17  1  1  0
M  END
)MOL";

// Geometry is checked in two independent ways, from the drawing by DrawnEZ and through the InChI,
// so an error in one reader does not hide a turned bond.
TEST_F(CleanStandIn, RingDoubleBondsKeepTheirGeometry) {
  struct TCase {
    const char* Name;
    std::string_view Mol;
    // A and B are the atoms of the double bond, counted from 1, and Mark is what DrawnEZ must
    // return for them.
    int32_t A, B, Mark;
    char16_t Sign; // of the InChI's /b layer: "-" ring neighbours cis, "+" trans
  };
  const TCase cases[] = {
      {"(Z)-cyclodecene", k_z_cyclodecene, 6, 7, StereoMarkZ, u'-'},
      {"(E)-cyclodecene", stereotest::k_trans_cyclodecene, 6, 7, StereoMarkE, u'+'},
      {"(12Z)-oxacyclohexadec-12-en-2-one", k_z_oxacyclohexadecenone, 13, 14, StereoMarkZ, u'-'},
      {"(12E)-oxacyclohexadec-12-en-2-one", k_e_oxacyclohexadecenone, 13, 14, StereoMarkE, u'+'},
  };
  TInchiHandler inchi(u"", true);
  TInchi_DllOptions standard;
  standard.UseDefault = true;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = ReadMol(c.Mol);
    const std::u16string before = inchi.GetInchi(m.get(), &standard, TCallBudget());
    const size_t layer = before.find(u"/b");
    ASSERT_NE(layer, std::u16string::npos);
    // The search starts behind the slash of "/b" itself. With no later layer the last character of
    // the InChI is the sign of the double bond, as in ".../b2-1-", which the next check relies on.
    ASSERT_EQ(before.find(u'/', layer + 1), std::u16string::npos);
    ASSERT_EQ(before.back(), c.Sign);
    ASSERT_EQ(DrawnEZ(m.get(), c.A, c.B), c.Mark);
    TCleanDLL dll;
    ASSERT_TRUE(dll.CleanMolecule(m.get(), true, nullptr));
    EXPECT_EQ(DrawnEZ(m.get(), c.A, c.B), c.Mark);
    // The whole string is compared, so a change in any other layer fails too.
    EXPECT_EQ(inchi.GetInchi(m.get(), &standard, TCallBudget()), before);
  }
}

// Structures made from published InChIs of ring double bonds and cumulenes: a clean-up
// that keeps the stereo keeps every E/Z (the /b layer), or keeps the old layout.
TEST_F(CleanStandIn, KeptDoubleBondsSurviveTheCleanUp) {
  // The list holds rings of eight to eleven atoms, one of them with two double bonds, and open
  // chains with three double bonds in a row. For such a chain /b names the outer atoms: "b4-3+"
  // refers to atoms 4 and 3, although 5 and 6 lie between them.
  const char16_t* inchis[] = {
      u"InChI=1S/C8H14/c1-2-4-6-8-7-5-3-1/h1-2H,3-8H2/b2-1+", // (E)-cyclooctene
      u"InChI=1S/C9H16/c1-2-4-6-8-9-7-5-3-1/h1-2H,3-9H2/b2-1-",
      u"InChI=1S/C9H16/c1-2-4-6-8-9-7-5-3-1/h1-2H,3-9H2/b2-1+",
      u"InChI=1S/C10H18/c1-2-4-6-8-10-9-7-5-3-1/h1-2H,3-10H2/b2-1-",
      u"InChI=1S/C10H18/c1-2-4-6-8-10-9-7-5-3-1/h1-2H,3-10H2/b2-1+",
      u"InChI=1S/C11H20/c1-2-4-6-8-10-11-9-7-5-3-1/h1-2H,3-11H2/b2-1-",
      u"InChI=1S/C11H20/c1-2-4-6-8-10-11-9-7-5-3-1/h1-2H,3-11H2/b2-1+",
      u"InChI=1S/C10H16/c1-2-4-6-8-10-9-7-5-3-1/h1-2,7,9H,3-6,8,10H2/b2-1-,9-7-",
      u"InChI=1S/C6H8/c1-3-5-6-4-2/h3-4H,1-2H3/b4-3+",
      u"InChI=1S/C6H8/c1-3-5-6-4-2/h3-4H,1-2H3/b4-3-",
      u"InChI=1S/C6H6O2/c1-2-3-4-5-6(7)8/h2,5H,1H3,(H,7,8)/b5-2+",
      u"InChI=1S/C6H6O2/c1-2-3-4-5-6(7)8/h2,5H,1H3,(H,7,8)/b5-2-",
  };
  TInchiHandler inchi(u"", true);
  TInchi_DllOptions standard;
  standard.UseDefault = true;
  for (const char16_t* text : inchis) {
    const std::u16string given = text;
    // InChI text is ASCII, so narrowing it character by character loses nothing.
    SCOPED_TRACE(std::string(given.begin(), given.end()));
    auto m = inchi.DLL->StructForInchi(given);
    ASSERT_TRUE(m);
    // The built structure has to give back its own InChI before the clean-up; otherwise a
    // difference afterwards could come from the conversion.
    ASSERT_EQ(inchi.GetInchi(m.get(), &standard, TCallBudget()), given);
    TCleanDLL dll;
    // A refusal is a valid answer here. It must come with CleanStereoLostText, and the InChI check
    // below still applies, because the old layout has to be intact.
    const bool laidOut = dll.CleanMolecule(m.get(), true, nullptr);
    EXPECT_EQ(dll.LastError(), laidOut ? u"" : CleanStereoLostText);
    const std::u16string after = inchi.GetInchi(m.get(), &standard, TCallBudget());
    EXPECT_EQ(after, given) << std::string(after.begin(), after.end());
  }
}

} // namespace
