/*
 * Runs hydrogen, radical and charge-form edits on small molecules built from atom names and bond
 * triples, then reads atoms, bonds, charges and hydrogen counts back through the getters. The
 * return values checked here say whether an edit changed anything, so several tests repeat an edit
 * or undo it and expect false or the old structure. Atom numbers in calls and bond triples start
 * at 1, while AtomPtr takes an index from 0. The element data is set up once for the suite, and
 * the global correction hook is filled and emptied inside the one test that goes through it.
 */
#include "molecule/molhydro.h"

#include <gtest/gtest.h>

#include "core/workbudget_testutil.h"
#include "molecule/explabels.h"
#include "molecule/molbuild_testutil.h"
#include "molecule/molhooks.h"

namespace {

class MolHydroTest : public testing::Test {
protected:
  static void SetUpTestSuite() { InitElements(); }
};

// Ethane with its six hydrogens drawn: C1-C2, H3..H5 on C1, H6..H8 on C2 (chain singles).
std::unique_ptr<TMolecule> EthaneWithH(int32_t FirstHCode = bcSingle) {
  return MakeMol(
      {u"C ", u"C ", u"H ", u"H ", u"H ", u"H ", u"H ", u"H "},
      {{1, 2, 5}, {3, 1, FirstHCode}, {4, 1, 5}, {5, 1, 5}, {6, 2, 5}, {7, 2, 5}, {8, 2, 5}});
}

} // namespace

TEST_F(MolHydroTest, ExplicitHydrogensFoldIntoTheirAtoms) {
  auto m = EthaneWithH();
  // Each carbon takes in its three drawn hydrogens as a count, so 8 atoms become 2 with 3
  // hydrogens each. The repeated call further down finds nothing left to fold and returns false.
  EXPECT_TRUE(m->DeleteSingleHydr(false));
  ASSERT_EQ(m->AtomsCount(), 2);
  EXPECT_EQ(m->GetNH(1), 3);
  EXPECT_EQ(m->GetNH(2), 3);
  EXPECT_EQ(m->GetBond(1, 2), 5);
  EXPECT_FALSE(m->DeleteSingleHydr(false));

  // A wedge on the hydrogen's bond keeps it until stereo hydrogens go too.
  auto w = EthaneWithH(15);
  // True although one hydrogen stays: five of the six are folded. C1 then counts 2 implicit
  // hydrogens and keeps the third as atom 3, until EasyDeleteHydr folds that one as well and the
  // count reaches 3.
  EXPECT_TRUE(w->DeleteSingleHydr(false));
  ASSERT_EQ(w->AtomsCount(), 3);
  EXPECT_EQ(w->GetName(3), u"H ");
  EXPECT_EQ(w->GetNH(1), 2);
  EXPECT_TRUE(w->EasyDeleteHydr());
  EXPECT_EQ(w->AtomsCount(), 2);
  EXPECT_EQ(w->GetNH(1), 3);
}

TEST_F(MolHydroTest, DeuteriumFoldedOnlyWhenAsked) {
  auto m = MakeMol({u"C ", u"D "}, {{1, 2, 5}});
  EXPECT_FALSE(m->DeleteSingleHydr(false));
  EXPECT_EQ(m->AtomsCount(), 2);
  // The argument decides about deuterium. Once folded it is counted in GetNH like any other
  // hydrogen.
  EXPECT_TRUE(m->DeleteSingleHydr(true));
  EXPECT_EQ(m->AtomsCount(), 1);
  EXPECT_EQ(m->GetNH(1), 1);
  // Hydrogens on a metal or boron stay with SkipMetalAtoms.
  auto fe = MakeMol({u"FE", u"H ", u"B ", u"H "}, {{1, 2, 5}, {3, 4, 5}});
  // The fourth argument is the one that changes between these two calls. When it is true, both
  // hydrogens are protected by their neighbours, so nothing changes and the result is false; when
  // it is false, both go and FE and B remain.
  EXPECT_FALSE(fe->DeleteHydro(false, false, false, true, false));
  EXPECT_TRUE(fe->DeleteHydro(false, false, false, false, false));
  EXPECT_EQ(fe->AtomsCount(), 2);
}

TEST_F(MolHydroTest, ImplicitHydrogenOfAHydrogenAtomDrawn) {
  auto m = MakeMol({u"H "}, {});
  m->SetNh(1, 1);
  // Drawing moves the hydrogen from the count to a real atom: GetNH(1) drops from 1 to 0 and atom
  // 2 appears, 10 to the right.
  EXPECT_TRUE(m->MakeSingleHydr());
  ASSERT_EQ(m->AtomsCount(), 2);
  EXPECT_EQ(m->GetName(2), u"H ");
  EXPECT_EQ(m->GetNH(1), 0);
  EXPECT_EQ(m->GetBond(1, 2), 1);
  EXPECT_EQ(m->GetX(2), m->GetX(1) + 10);

  auto iso = MakeMol({u"H ", u"H ", u"H "}, {});
  iso->SetAtomIsotope(1, 2);
  iso->SetAtomIsotope(2, 3);
  iso->SetAtomIsotope(3, 1);
  // Isotope 2 turns the name into D and isotope 3 into T, while isotope 1 leaves H. The isotope
  // field is cleared in all three cases, so the name alone carries the information afterwards.
  iso->ReplaceHydrogenIsotopesWithDeuteriumAndTritium();
  EXPECT_EQ(iso->GetName(1), u"D ");
  EXPECT_EQ(iso->GetName(2), u"T ");
  EXPECT_EQ(iso->GetName(3), u"H ");
  for (int32_t n = 1; n <= 3; ++n) EXPECT_EQ(iso->AtomIsotope(n), 0);
}

TEST_F(MolHydroTest, HydrogenRadicalTruthTable) {
  struct Row {
    std::vector<TMolAtom> Names;
    bool Expected;
  };
  // One hydrogen counts alone or beside a single R or X, in either order. A second hydrogen, a
  // second R or the lack of a hydrogen makes the answer false.
  const Row rows[] = {{{u"H "}, true},        {{u"H ", u"R "}, true},
                      {{u"X ", u"H "}, true}, {{u"H ", u"H "}, false},
                      {{u"R "}, false},       {{u"H ", u"R ", u"R "}, false}};
  for (const Row& r : rows) {
    auto m = MakeMol(r.Names, {});
    SCOPED_TRACE(static_cast<int>(r.Names.size()));
    EXPECT_EQ(m->Hradical(), r.Expected);
  }
}

TEST_F(MolHydroTest, RadicalsBecomeRAtomsAndGo) {
  auto lone = MakeMol({u"R "}, {});
  lone->ZeroRadicals();
  EXPECT_EQ(lone->AtomsCount(), 0);

  // The charge value that stands for a radical is a global setting, so the test reads it instead
  // of fixing a number.
  const int32_t radical = GlobalMolParams().RadicalCharge;
  auto m = MakeMol({u"C ", u"C ", u"O "}, {{1, 2, 5}, {2, 3, 5}});
  m->SetNh(1, 3);
  m->SetCharge(1, radical);
  m->SetCharge(3, radical);
  // Atoms 1 and 3 both carry the radical charge; the search gives the first, which is index 0.
  EXPECT_EQ(m->SearchRadicalChargedAtom(), m->AtomPtr(0));
  // Each radical charge is replaced by an R atom on a chain single bond. Atom 1 gets atom 4 and
  // atom 3 gets atom 5, so 3 atoms become 5, and the new bond uses up one of the hydrogens of atom
  // 1.
  m->AddRAtoms();
  ASSERT_EQ(m->AtomsCount(), 5);
  EXPECT_EQ(m->SearchRadicalChargedAtom(), nullptr);
  EXPECT_EQ(m->GetName(4), u"R ");
  EXPECT_EQ(m->GetBond(1, 4), 5);
  EXPECT_EQ(m->GetBond(3, 5), 5);
  EXPECT_EQ(m->GetNH(1), 2);
  EXPECT_EQ(m->GetNH(3), 0); // SetNh ignores -1

  // Removing the R atoms also removes their bonds, so atoms 1 and 3 are back to one neighbour
  // each.
  m->ZeroRadicals();
  ASSERT_EQ(m->AtomsCount(), 3);
  EXPECT_EQ(m->GetNeighs(1), 1);
  EXPECT_EQ(m->GetNeighs(3), 1);

  m->SetCharge(2, radical);
  m->ClearRadicalCharges();
  EXPECT_EQ(m->GetCharge(2), 0);
}

TEST_F(MolHydroTest, NOxideChargedOnlyOnChainDoubleBond) {
  // Trimethylamine oxide drawn five-valent: N=O plus three methyls.
  for (int32_t code : {2, 6}) {
    SCOPED_TRACE(code);
    auto m = MakeMol({u"N ", u"O ", u"C ", u"C ", u"C "},
                     {{1, 2, code}, {1, 3, 5}, {1, 4, 5}, {1, 5, 5}});
    EXPECT_FALSE(m->HasNOGroup(true));
    // The argument picks the form: true looks for the charged group, false for the uncharged one.
    // The uncharged search accepts both double-bond codes, while AddChargedO below converts code 6
    // only.
    EXPECT_EQ(m->HasNOGroup(false), true);
    const bool changed = m->AddChargedO();
    EXPECT_EQ(changed, code == 6);
    // The conversion lowers bond 6 to 5 and sets N to +1 and O to -1, so the total charge stays 0.
    // DeleteChargedO reverses each of these steps.
    EXPECT_EQ(m->GetBond(1, 2), code == 6 ? 5 : 2);
    EXPECT_EQ(m->GetCharge(1), code == 6 ? 1 : 0);
    EXPECT_EQ(m->GetCharge(2), code == 6 ? -1 : 0);
    if (code == 6) {
      EXPECT_TRUE(m->HasNOGroup(true));
      EXPECT_TRUE(m->DeleteChargedO());
      EXPECT_EQ(m->GetBond(1, 2), 6);
      EXPECT_EQ(m->GetCharge(1), 0);
      EXPECT_EQ(m->GetCharge(2), 0);
    }
  }
}

TEST_F(MolHydroTest, NitroGroupChargedAndBack) {
  // Nitromethane: C1-N2(=O3)=O4.
  auto m = MakeMol({u"C ", u"N ", u"O ", u"O "}, {{1, 2, 5}, {2, 3, 6}, {2, 4, 6}});
  EXPECT_FALSE(m->IsPartOfChargedNO2(2));
  // One of the two oxygens is charged, here atom 3. Its bond goes from 6 to 5, while the bond to
  // atom 4 stays double.
  EXPECT_TRUE(m->AddChargedNO2());
  EXPECT_EQ(m->GetCharge(2), 1);
  EXPECT_EQ(m->GetCharge(3), -1);
  EXPECT_EQ(m->GetBond(2, 3), 5);
  EXPECT_EQ(m->GetBond(2, 4), 6);
  // The nitrogen and both oxygens count as parts of the group, also the uncharged oxygen; the
  // carbon does not.
  EXPECT_TRUE(m->IsPartOfChargedNO2(2));
  EXPECT_TRUE(m->IsPartOfChargedNO2(3));
  EXPECT_TRUE(m->IsPartOfChargedNO2(4));
  EXPECT_FALSE(m->IsPartOfChargedNO2(1));
  EXPECT_FALSE(m->AddChargedNO2());
  EXPECT_TRUE(m->DeleteChargedNO2());
  EXPECT_EQ(m->GetBond(2, 3), 6);
  EXPECT_EQ(m->GetCharge(2), 0);
  EXPECT_EQ(m->GetCharge(3), 0);
  EXPECT_FALSE(m->DeleteChargedNO2());

  // An explicit hydrogen on an oxygen is no neighbour; a second heavy neighbour is.
  auto h =
      MakeMol({u"C ", u"N ", u"O ", u"O ", u"H "}, {{1, 2, 5}, {2, 3, 6}, {2, 4, 6}, {3, 5, 5}});
  EXPECT_TRUE(h->AddChargedNO2());
  auto c =
      MakeMol({u"C ", u"N ", u"O ", u"O ", u"C "}, {{1, 2, 5}, {2, 3, 6}, {2, 4, 6}, {3, 5, 5}});
  EXPECT_FALSE(c->AddChargedNO2());
}

TEST_F(MolHydroTest, CorrectAtomNhAgainstPublishedValences) {
  struct Row {
    const char* What;
    std::u16string_view Name;
    int32_t Neighbours, Charge, StartNh, ExpectedNh;
    bool Expected;
  };
  // The expected count is the lowest fitting valence minus the bonds. Sulfur with three bonds
  // passes over 2, takes 4 and gets 4 - 3 = 1. A false result does not mean an untouched count:
  // iron with nine bonds falls from 3 to 0, while the unknown symbol keeps its 2.
  const Row rows[] = {
      {"bare carbon", u"C ", 0, 0, 0, 4, true},
      {"carbon, two single bonds", u"C ", 2, 0, 0, 2, true},
      {"oxygen, one single bond", u"O ", 1, 0, 0, 1, true},
      {"nitrogen, one single bond", u"N ", 1, 0, 0, 2, true},
      {"ammonium-like N+, four bonds", u"N ", 4, 1, 0, 0, true},
      {"sulfur, three single bonds (2,4,6)", u"S ", 3, 0, 0, 1, true},
      {"iron, six bonds", u"FE", 6, 0, 3, 0, true},
      {"iron, nine bonds", u"FE", 9, 0, 3, 0, false},
      {"unknown symbol", u"QQ", 0, 0, 2, 2, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.What);
    auto m = MakeMol({r.Name}, {});
    // Each added carbon hangs on a chain single bond, so Neighbours is also the sum of the bond
    // orders. The charge and the starting count are set after the bonds, right before the
    // correction.
    for (int32_t i = 0; i < r.Neighbours; ++i) m->SetBond(1, m->AddAtom(u"C ")->Num, 5, true);
    m->SetCharge(1, r.Charge);
    m->SetNh(1, r.StartNh);
    EXPECT_EQ(m->CorrectAtomNh(1), r.Expected);
    EXPECT_EQ(m->GetNH(1), r.ExpectedNh);
  }
}

TEST_F(MolHydroTest, DeletionRecomputesHydrogensThroughTheSlot) {
  // The deletion reaches the correction through the global hook, so the hook must be filled first.
  InitMolHydro();
  auto m = MakeMol({u"C ", u"C "}, {{1, 2, 5}});
  m->SetNh(1, 3);
  // Number 0 marks the second atom for DeleteZeroAtoms. Without its only bond, C1 goes from 3
  // hydrogens to 4.
  m->AtomPtr(1)->Num = 0;
  EXPECT_EQ(m->DeleteZeroAtoms(TMolecule::dzaCorrectNh), 1);
  EXPECT_EQ(m->GetNH(1), 4);
  // The hook is global, so it is emptied here and does not stay set for later tests.
  DoneMolHydro();
  EXPECT_EQ(CorrectAtomNhHook, nullptr);
}

TEST_F(MolHydroTest, ExpandedLabelGetsItsAttachmentAtom) {
  auto m = MakeMol({u"C "}, {});
  std::unique_ptr<TMolecule> none;
  EXPECT_FALSE(m->AddExpandedLabel(u"Me", none));
  EXPECT_EQ(m->ExpandedLabels(), nullptr);

  auto methyl = MakeMol({u"C "}, {});
  methyl->SetNh(1, 4);
  // The raw pointer is taken before the call, because AddExpandedLabel receives the unique_ptr by
  // reference and the list keeps the molecule. It later proves that GetMol returns this very
  // object and not a copy.
  TMolecule* kept = methyl.get();
  EXPECT_TRUE(m->AddExpandedLabel(u"Me", methyl));
  ASSERT_NE(m->ExpandedLabels(), nullptr);
  EXPECT_EQ(m->ExpandedLabels()->GetMol(u"Me", TCallBudget()), kept);
  // Storing the label adds an R atom as the attachment point on a chain single bond. That bond
  // replaces one hydrogen, so methane with 4 becomes methyl with 3.
  ASSERT_EQ(kept->AtomsCount(), 2);
  EXPECT_EQ(kept->GetName(2), u"R ");
  EXPECT_EQ(kept->GetBond(1, 2), 5);
  EXPECT_EQ(kept->GetNH(1), 3);

  // A known label frees the second molecule.
  auto again = MakeMol({u"O "}, {});
  EXPECT_FALSE(m->AddExpandedLabel(u"Me", again));
  EXPECT_EQ(again, nullptr);
  EXPECT_EQ(m->ExpandedLabels()->Count(), 1);
}
