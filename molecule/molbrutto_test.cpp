/*
 * Builds small molecules by hand and compares their formulas, mass texts and sequence groups with
 * exact expected values. The fixture replaces the global weighing hooks with a table of four
 * elements, so the masses do not depend on the real mass routines, and puts the old hooks back
 * after each test. Bond strings such as "1-2 2=3" number the atoms from 1, and the number beside
 * an element is its implicit hydrogen count. The last test stands outside the fixture because
 * finding groups needs no masses.
 */
#include "molecule/molbrutto.h"

#include <gtest/gtest.h>

#include "molecule/atomsubmol.h"
#include "molecule/elements.h"
#include "molecule/mol_datamonomer.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/molchem_testutil.h"

// Named, so that the using-directive ends with this file and not in the sources batched after it.
namespace molbruttotest {

using namespace molchem;

// Standard atomic weights (IUPAC 2007), the values the published formula weights use.
double TestAtomMass(TMoleculeMassType, std::u16string_view Name, int32_t) {
  if (Name == u"C") return 12.0107;
  if (Name == u"H") return 1.00794;
  if (Name == u"N") return 14.0067;
  if (Name == u"O") return 15.9994;
  return 0;
}

class MolBrutto : public testing::Test {
protected:
  static void SetUpTestSuite() { InitElements(); }
  void SetUp() override {
    // The hooks are global, so they are saved and restored around each test. Clearing them first
    // leaves LabelMass empty, which the test of unknown labels relies on.
    saved = MolMassHooks;
    MolMassHooks = {};
    MolMassHooks.AtomMass = TestAtomMass;
  }
  void TearDown() override { MolMassHooks = saved; }
  TMolMassHooks saved;
};

TEST_F(MolBrutto, PlainFormulasWriteEveryCount) {
  const struct {
    const char* Name;
    std::unique_ptr<TMolecule> Mol;
    std::u16string Formula;
  } rows[] = {
      {"methanol", Methanol(), u"C1H4O1"},
      {"benzene", Benzene(), u"C6H6"},
      {"caffeine", Caffeine(), u"C8H10N4O2"},
      {"chloroform", BuildMol({{u"C", 1}, {u"Cl"}, {u"Cl"}, {u"Cl"}}, "1-2 1-3 1-4"), u"C1CL3H1"},
      {"water", BuildMol({{u"O", 2}}, ""), u"H2O1"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    // A wrong text is put in first, so the check of Brutto shows that the call really stores its
    // result.
    r.Mol->Brutto = u"stale";
    EXPECT_EQ(r.Mol->CalcBrutto(true), r.Formula);
    EXPECT_EQ(r.Mol->Brutto, r.Formula);
  }
}

TEST_F(MolBrutto, IsotopeKeysSortFirstAndSurviveSubMolecules) {
  auto ethane = BuildMol({{u"C", 3}, {u"C", 3}}, "1-2");
  ethane->SetAtomIsotope(2, 13);
  EXPECT_EQ(ethane->CalcBruttoPrim(true), u"(13C)1C1H6");

  // A label atom (no name of its own) standing for a 13C methyl: the sub-molecule holds the
  // whole group with the hydrogen the attachment takes.
  auto methyl = BuildMol({{u"C", 4}}, "");
  methyl->SetAtomIsotope(1, 13);
  auto m = BuildMol({{u"C", 3}, {u""}}, "1-2");
  SetAtomSubMolCont(m->AtomPtr(1), new TAtomSubMolContainer(methyl.get(), false));
  // Slot 0 of the container matches the label atom's first bond and names inner atom 1 as the
  // attachment point. The link takes one hydrogen off: 3 + 4 - 1 = 6.
  m->AtomPtr(1)->SubMolCont->NB[0].N = 1;
  EXPECT_EQ(m->CalcBruttoPrim(true), u"(13C)1C1H6");
}

TEST_F(MolBrutto, RAndXAtomsOnlyWithRX) {
  auto m = BuildMol({{u"C", 3}, {u"R"}, {u"X"}}, "1-2");
  EXPECT_EQ(m->CalcBruttoPrim(false), u"C1H3");
  EXPECT_EQ(m->CalcBruttoPrim(true), u"C1H3R1X1");
}

TEST_F(MolBrutto, NoHFormulaPerComponent) {
  auto m = BuildMol({{u"C", 3}, {u"O", 1}, {u"H"}, {u"N", 3}}, "1-2 2-3");
  // Numbers the components, which CalcNoHBrutto and GetCoh read afterwards. The nitrogen has no
  // bond and so forms a component of its own.
  m->DetectCoherences(true);
  EXPECT_EQ(m->CalcNoHBrutto(0), u"C1N1O1");
  EXPECT_EQ(m->CalcNoHBrutto(m->GetCoh(4)), u"N1");
}

TEST_F(MolBrutto, AdvancedFormulas) {
  auto acetone = BuildMol({{u"C", 3}, {u"C"}, {u"O"}, {u"C", 3}}, "1-2 2=3 2-4");
  // Acetate: the charged oxygen writes its charge in place of its hydrogens.
  auto acetate = BuildMol({{u"C", 3}, {u"C"}, {u"O"}, {u"O", 0, -1}}, "1-2 2=3 2-4");
  // CH2DT with explicit isotopic hydrogens; a protium atom writes no element letters.
  auto cdt = BuildMol({{u"C", 2}, {u"H"}, {u"H"}}, "1-2 1-3");
  // Atom 2 becomes deuterium and atom 3 tritium. With an isotope set they are written as atoms of
  // their own, which gives the count "003" and the texts "D01" and "T01".
  cdt->SetAtomIsotope(2, 2);
  cdt->SetAtomIsotope(3, 3);
  auto protium = BuildMol({{u"C", 3}, {u"H"}}, "1-2");
  protium->SetAtomIsotope(2, 1);
  const struct {
    const char* Name;
    TMolecule* Mol;
    std::u16string Text;
  } rows[] = {
      {"benzene", nullptr, u"0066C1a2"},
      {"acetone", acetone.get(), u"0041C0d32C311O0d1"},
      {"acetate", acetate.get(), u"0041C0d31C311O-111O0d1"},
      {"CH2DT", cdt.get(), u"0031C221D011T01"},
      {"protium", protium.get(), u"0021011C31"},
  };
  auto benzene = Benzene();
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    // A null Mol in the table stands for benzene, whose owner is declared after the table.
    TMolecule* m = r.Mol ? r.Mol : benzene.get();
    EXPECT_EQ(m->CalcAdvanceBrutto(), r.Text);
    EXPECT_EQ(m->Brutto, r.Text);
  }
}

TEST_F(MolBrutto, AdvancedFormulaOfAPartKeepsTheWholeCount) {
  auto acetone = BuildMol({{u"C", 3}, {u"C"}, {u"O"}, {u"C", 3}}, "1-2 2=3 2-4");
  // Slot 0 is unused, so the array picks atoms 1 and 3. Only their texts appear, yet the leading
  // "004" still counts all four atoms. An empty array gives the full formula.
  EXPECT_EQ(acetone->CalcAdvanceBruttoPartEx({0, 1, 0, 1, 0}, 1), u"0041C311O0d1");
  EXPECT_EQ(acetone->CalcAdvanceBruttoPartEx({}, 1), u"0041C0d32C311O0d1");
}

TEST_F(MolBrutto, EmptyMolecule) {
  TMolecule m;
  EXPECT_EQ(m.CalcBrutto(true), u"");
  EXPECT_EQ(m.CalcAdvanceBrutto(), u"000");
  EXPECT_EQ(m.CalcMassStr(mt_FW, false, false), u"");
  // The mass text is empty here, so CalcMass falls back to the plain sum, which is zero.
  EXPECT_EQ(m.CalcMass(mt_FW, true), 0.0);
}

TEST_F(MolBrutto, FormulaWeightTexts) {
  const struct {
    const char* Name;
    std::unique_ptr<TMolecule> Mol;
    std::u16string Text;
  } rows[] = {
      {"methanol", Methanol(), u"32.0419"},
      {"water", BuildMol({{u"O", 2}}, ""), u"18.0153"},
      {"benzene", Benzene(), u"78.1118"},
      {"caffeine", Caffeine(), u"194.1906"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    EXPECT_EQ(r.Mol->CalcMassStr(mt_FW, false, false), r.Text);
    // CalcMass reads its value back from the rounded text, which is why it can match four printed
    // decimals to within 1e-9.
    EXPECT_NEAR(r.Mol->CalcMass(mt_FW, true), std::stod(std::string(r.Text.begin(), r.Text.end())),
                1e-9);
  }
}

TEST_F(MolBrutto, MassTextsOfPartsAndComponents) {
  auto m = BuildMol({{u"C", 4}, {u"O", 2}}, "");
  // The total is rounded from 34.05774, not summed from the rounded parts, which would give
  // 34.0578.
  EXPECT_EQ(m->CalcMassStr(mt_FW, false, true), u"34.0577 (16.0425+18.0153)");
  // The electron mass comes off a cation.
  auto ammonium = BuildMol({{u"N", 4, 1}}, "");
  EXPECT_EQ(ammonium->CalcMassStr(mt_FW, false, false), u"18.0379");
  // The radical marker is no charge.
  auto methyl = BuildMol({{u"C", 3, GlobalMolParams().RadicalCharge}}, "");
  EXPECT_EQ(methyl->CalcMassStr(mt_FW, false, false), u"15.0345");
  // The same mass lies below the limit for mt_FW and above that for mt_Monoisotopic. In the
  // mt_Nominal case the precision 3 has no effect.
  EXPECT_EQ(TMolecule::FormatMassStrPart(mt_FW, true, -1, u"", false, 0.0009, 0), u"");
  EXPECT_EQ(TMolecule::FormatMassStrPart(mt_Monoisotopic, true, -1, u"", false, 0.0009, 0),
            u"0.000900");
  EXPECT_EQ(TMolecule::FormatMassStrPart(mt_Nominal, true, 3, u"[x]", true, 18.2, 0), u"18+[x]+?");
}

TEST_F(MolBrutto, MonomersInMassTexts) {
  // CH3-[CH2]-CH3 with the repeat count 3 is pentane; with "n" the unit stays in brackets.
  auto polymer = [](std::u16string_view Label) {
    auto m = BuildMol({{u"C", 3}, {u"C", 2}, {u"C", 3}}, "1-2 2-3");
    // Only atom 2, the CH2, lies in the bracket. The two CH3 groups outside weigh 30.06904.
    auto unit = std::make_unique<TMolDataMonomer>(std::initializer_list<uint16_t>{2});
    unit->BottomLabel = Label;
    m->Monomers()->Insert(unit.release());
    return m;
  };
  EXPECT_EQ(polymer(u"3")->CalcMassStr(mt_FW, false, false), u"72.1488");
  EXPECT_EQ(polymer(u"n")->CalcMassStr(mt_FW, false, false), u"30.0690+[14.0266]n");
  EXPECT_EQ(polymer(u"n")->CalcMassStr(mt_FW, true, false), u"30.0690+[14.0266]_{n}");
  // The value comes from the text with the unit multiplied out: 30.06904 + 3 * 14.02658 =
  // 72.14878. Weighing each atom once would give only 44.0956.
  EXPECT_NEAR(polymer(u"3")->CalcMass(mt_FW, true), 72.1488, 1e-9);
}

TEST_F(MolBrutto, UnknownLabelsGiveAQuestionMark) {
  auto m = BuildMol({{u"C", 3}, {u""}}, "1-2");
  m->SetLongName(2, u"Foo");
  EXPECT_EQ(m->CalcMassStr(mt_FW, false, false), u"15.0345+?");
  MolMassHooks.LabelMass = [](std::u16string_view, TMoleculeMassType, double& Mass) {
    Mass = 17.0073;
    return true;
  };
  // With the hook in place the label adds its mass and the question mark goes: 15.03452 + 17.0073
  // = 32.04182.
  EXPECT_EQ(m->CalcMassStr(mt_FW, false, false), u"32.0418");
  auto alone = BuildMol({{u""}}, "");
  alone->SetLongName(1, u"Foo");
  MolMassHooks.LabelMass = nullptr;
  // With no mass and no bracket text before it, the question mark stands alone, without a plus.
  EXPECT_EQ(alone->CalcMassStr(mt_FW, false, false), u"?");
}

TEST_F(MolBrutto, BruttoCollectionOrderAndMerge) {
  TBruttoCollection c;
  c.AddItem(u"Cl ", 2, 0);
  c.AddItem(u" C", 1, 0);
  c.AddItem(u"Br", 1, 0);
  c.AddItem(u"C", 1, 13);
  c.AddItem(u"1C", 5, 0); // not a letter first: ignored
  c.AddItem(u"", 5, 0);
  // Names are trimmed before they are compared, and the bracket of an isotope key sorts ahead of
  // the letters.
  EXPECT_EQ(c.MergeAll(false, false), u"(13C)1Br1C1Cl2");
  EXPECT_EQ(c.MergeAll(true, true), u"(13C)BrC2Cl");
  TBruttoCollection d;
  d.Merge(&c);
  // Merging the same items again adds to their counts and makes no new entries, so each count
  // doubles, the isotope key's included.
  d.Merge(&c);
  EXPECT_EQ(d.MergeAll(false, false), u"(13C)2Br2C2Cl4");
}

} // namespace molbruttotest

namespace {

// Residues 1 and 2 in one sequence; atom 3 bonded to residue 1 (and to residue 2 when Bridge),
// atom 4 to atom 3.
std::unique_ptr<TMolecule> LinkedSequence(bool Bridge) {
  auto m = BuildMol({{u"C"}, {u"C"}, {u"C", 2}, {u"C", 3}}, Bridge ? "1-3 2-3 3-4" : "1-3 3-4");
  const int32_t residues[] = {1, 2};
  // Puts atoms 1 and 2 in one sequence. Atoms 3 and 4 stay outside it and form the linker group
  // that the test looks for.
  m->SpecialBonds()->Insert(TMolDataSpecialBond::CreateBioSequence(residues).release());
  return m;
}

TEST(MolBsqGroup, GroupsAroundSequences) {
  auto bridge = LinkedSequence(true), pendant = LinkedSequence(false);
  TMolDataSpecialBond* bsq = bridge->GetBioSequenceByIndex(0);
  ASSERT_NE(bsq, nullptr);
  const struct {
    const char* Name;
    TMolecule* Mol;
    uint32_t Options;
    TDynInt32Array Group;
  } rows[] = {
      {"bridge to the same sequence", bridge.get(), 0, {}},
      {"same sequence allowed", bridge.get(), gbgoTheSameBsqLinkers, {3, 4}},
      {"with the residues", bridge.get(), gbgoTheSameBsqLinkers | gbgoReturnBioAtoms,
       {3, -1, -2, 4}},
      {"one residue only", pendant.get(), 0, {}},
      {"simple groups", pendant.get(), gbgoSimpleGroups, {3, 4}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    EXPECT_EQ(r.Mol->GetBsqGroup(3, r.Mol->GetBioSequenceByIndex(0), r.Options), r.Group);
  }
}

} // namespace
