/*
 * Checks gross formulas taken from drawn molecules, from formula texts and from items added by
 * hand. The molecule tests build a small graph from symbols and hydrogen counts, change charges,
 * labels or brackets, and compare the written formula. The parser tests feed a text to FillFromStr
 * and read back its items, the text written by GetAsStr and LastError. The remaining tests cover
 * arithmetic, masses, comparison and the caches kept per thread. Global hooks and the shared ethyl
 * pointer are replaced through scoped sets, so one test does not leave its hooks to the next.
 */
#include "chemcalc/dbbrutto.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

#include "chemcalc/chemcalc_testutil.h"
#include "chemcalc/masscalc.h"
#include "core/workbudget_testutil.h"
#include "molecule/explabels.h"
#include "molecule/mol_datamonomer.h"
#include "molecule/molbuild_testutil.h"
#include "molecule/molhooks.h"
#include "platform/testsupport/scopedset.h"

namespace {

using BruttoTest = TElementTableTest;

// Failure messages and traces need narrow strings, so 16-bit texts pass through here before they
// are compared or printed.
std::string Narrow(std::u16string_view S) { return NarrowFormula(S); }

// Ring atoms are numbered 1 to 6 and carry one hydrogen apiece; the bond 6-1 closes the ring. A
// test that adds a substituent gets it as atom 7 and first sets the hydrogens of atom 1 to 0, or
// the formula would have one H too many.
std::unique_ptr<TMolecule> BenzeneWithH() {
  return MakeMol({{u"C", 1}, {u"C", 1}, {u"C", 1}, {u"C", 1}, {u"C", 1}, {u"C", 1}},
                 {{1, 2, bcAromatic},
                  {2, 3, bcAromatic},
                  {3, 4, bcAromatic},
                  {4, 5, bcAromatic},
                  {5, 6, bcAromatic},
                  {6, 1, bcAromatic}});
}

// Gives the plain form with bare digits; the styled form with subscripts is checked through
// MolFormulaText.
std::u16string Formula(TMolecule* M) { return MolFormulaString(M, false); }

// The group the label hook of a test gives "Et" (a hook takes no state of its own).
TMolecule* EthylGroup = nullptr;

} // namespace

// The number beside a symbol in MakeMol is the hydrogen count of that atom, and bonds name atoms
// from 1. Ethanol is thus drawn with three atoms, and its six hydrogens come from 3 + 2 + 1.
TEST_F(BruttoTest, FormulasOfMolecules) {
  auto benzene = BenzeneWithH();
  EXPECT_EQ(Formula(benzene.get()), u"C6H6");

  auto ethanol = MakeMol({{u"C", 3}, {u"C", 2}, {u"O", 1}}, {{1, 2, bcSingle}, {2, 3, bcSingle}});
  EXPECT_EQ(Formula(ethanol.get()), u"C2H6O");

  auto acetate = MakeMol({{u"C", 3}, {u"C", 0}, {u"O", 0}, {u"O", 0}},
                         {{1, 2, bcSingle}, {2, 3, bcDouble}, {2, 4, bcSingle}});
  // The charge sits on atom 4, yet the text shows the net charge once, behind the last element.
  acetate->SetCharge(4, -1);
  EXPECT_EQ(Formula(acetate.get()), u"C2H3O2(-)");

  // Without carbon the symbols run alphabetically, so H comes before N. A single charge is written
  // as a bare sign, without the digit 1.
  auto ammonium = MakeMol({{u"N", 4}}, {});
  ammonium->SetCharge(1, 1);
  EXPECT_EQ(Formula(ammonium.get()), u"H4N(+)");

  // Hydrogen first whether or not there is carbon.
  auto hcl = MakeMol({{u"Cl", 1}}, {});
  EXPECT_EQ(Formula(hcl.get()), u"HCl");

  // Two fragments counted together; the charges cancel.
  auto salt = MakeMol({{u"Na", 0}, {u"Cl", 0}}, {});
  salt->SetCharge(1, 1);
  salt->SetCharge(2, -1);
  EXPECT_EQ(Formula(salt.get()), u"ClNa");

  auto dication = MakeMol({{u"N", 3}, {u"N", 3}}, {{1, 2, bcSingle}});
  // Charges are summed over the atoms: 1 + 1 gives 2, and the number stands before the sign.
  dication->SetCharge(1, 1);
  dication->SetCharge(2, 1);
  EXPECT_EQ(Formula(dication.get()), u"H6N2(2+)");

  auto labelled = BenzeneWithH();
  // One of six carbons becomes an item of its own, which leaves C5 in front of the labelled one.
  // Its hydrogen still counts with the others, so H stays at 6.
  labelled->SetAtomIsotope(3, 13);
  EXPECT_EQ(Formula(labelled.get()), u"C5(13)CH6");
  EXPECT_EQ(
      MolFormulaText(labelled.get(), true, nullptr, 0, false, u"", false, false, TCallBudget()),
      u"C_{5}^{13}CH_{6}");

  auto deutero = BenzeneWithH();
  // Atom 1 gives up its hydrogen to make room for the drawn deuterium, which leaves 5 H. D keeps
  // its own symbol in the text and is not merged into H.
  deutero->SetNh(1, 0);
  deutero->AddAtom(u"D")->nH = 0;
  deutero->SetBond(1, 7, bcSingle, true);
  EXPECT_EQ(Formula(deutero.get()), u"C6H5D");

  // The radical marker is no charge.
  auto methyl = MakeMol({{u"C", 3}}, {});
  methyl->SetCharge(1, GlobalMolParams().RadicalCharge);
  // Confirms that the marker really sits in the charge field as 255. Summed like an ordinary
  // charge, it would show up as a charge group behind CH3.
  ASSERT_EQ(methyl->GetCharge(1), 255);
  EXPECT_EQ(Formula(methyl.get()), u"CH3");

  TMolecule empty;
  TBruttoFormulaColl f;
  // An empty molecule and a null one both give false, and the text form of an empty molecule is an
  // empty string.
  EXPECT_FALSE(f.FillFromMol(&empty, nullptr, 0, false, false, false, TCallBudget()));
  EXPECT_FALSE(f.FillFromMol(nullptr, nullptr, 0, false, false, false, TCallBudget()));
  EXPECT_EQ(Formula(&empty), u"");
}

TEST_F(BruttoTest, AtomFiltersAndLabels) {
  // Marks pick atoms; marking none leaves no formula.
  auto ethanol = MakeMol({{u"C", 3}, {u"C", 2}, {u"O", 1}}, {{1, 2, bcSingle}, {2, 3, bcSingle}});
  // Entry 0 is a filler because atoms count from 1. Atoms 1 and 3 carry mark 1, so CH3 and OH
  // remain and give CH4O.
  TDynInt32Array marks{0, 1, 0, 1};
  TBruttoFormulaColl f;
  ASSERT_TRUE(f.FillFromMol(ethanol.get(), &marks, 1, false, false, false, TCallBudget()));
  EXPECT_EQ(f.GetAsStr(), u"CH4O");
  // No atom carries mark 7. The failed fill also clears the CH4O left in f by the call before.
  EXPECT_FALSE(f.FillFromMol(ethanol.get(), &marks, 7, false, false, false, TCallBudget()));
  EXPECT_EQ(f.GetAsStr(), u"");

  // R atoms go with IgnoreRX, wildcard atoms always.
  auto rgroup = MakeMol({{u"C", 3}, {u"R", 0}, {u"", 0}}, {{1, 2, bcSingle}, {1, 3, bcSingle}});
  // Atom 3 has an empty symbol; the long name "*" is what makes it a wildcard.
  rgroup->SetLongName(3, u"*");
  ASSERT_TRUE(f.FillFromMol(rgroup.get(), nullptr, 0, false, false, true, TCallBudget()));
  EXPECT_EQ(f.GetAsStr(), u"CH3");
  // With the flag off, the R atom turns into the unknown item, written as "?" behind the elements.
  ASSERT_TRUE(f.FillFromMol(rgroup.get(), nullptr, 0, false, false, false, TCallBudget()));
  EXPECT_EQ(f.GetAsStr(), u"CH3?");

  // Phenyl with a label that does not parse; a label read as formula; a mass sub-name label
  // that brings its atom's hydrogens along.
  auto phenyl = BenzeneWithH();
  phenyl->SetNh(1, 0);
  phenyl->AddAtom(u"C")->nH = 0;
  phenyl->SetBond(1, 7, bcSingle, true);
  // The label stands in for the atom, so carbon 7 itself is not counted: an unreadable text leaves
  // C6H5 and a "?", not C7.
  phenyl->SetLongName(7, u"xyz");
  EXPECT_EQ(Formula(phenyl.get()), u"C6H5?");
  // COOH adds C, H and two O to the ring's C6H5, which gives C7H6O2.
  phenyl->SetLongName(7, u"COOH");
  EXPECT_EQ(Formula(phenyl.get()), u"C7H6O2");

  auto methane = MakeMol({{u"C", 3}, {u"C", 1}}, {{1, 2, bcSingle}});
  // The mass item replaces carbon 2 but not its hydrogen: 3 + 1 makes H4 beside a single C, and
  // the mass follows behind a middle dot.
  methane->SetLongName(2, u"[+15.9949]");
  EXPECT_EQ(Formula(methane.get()), u"CH4\u00B7[+15.9949]");
}

// With the label reader at work, a label it refused is no formula, never its letters read
// as element symbols ("BOC": boron, oxygen, carbon); a mass sub-name is still counted.
TEST_F(BruttoTest, LabelsTheLabelReaderRefusedAreNoFormula) {
  // Both hooks are installed and both refuse: one returns a null molecule for the atom, the other
  // an empty pointer for the text. That an answer was refused, and not that a reader was absent,
  // is what the formula code has to notice here.
  plat::test::TScopedSet atomHook(
      AtomLabelMolHook, [](TMolecule*, int32_t, TWorkBudget&) -> TMolecule* { return nullptr; });
  plat::test::TScopedSet labelHook(
      LabelMoleculeHook, [](std::u16string_view, TWorkBudget&, std::optional<TLabelRefusal>*) {
        return std::unique_ptr<TMolecule>();
      });
  auto phenyl = BenzeneWithH();
  phenyl->SetNh(1, 0);
  phenyl->AddAtom(u"C")->nH = 0;
  phenyl->SetBond(1, 7, bcSingle, true);
  // COOH is in the list although it parses as a formula without the hooks, as the end of this test
  // shows. The installed reader therefore decides, not the look of the text.
  for (std::u16string_view label : {u"BOC", u"THP", u"TBSO", u"Y", u"COOH"}) {
    SCOPED_TRACE(std::string(label.begin(), label.end()));
    phenyl->SetLongName(7, label);
    EXPECT_EQ(Formula(phenyl.get()), u"C6H5?");
  }
  auto methane = MakeMol({{u"C", 3}, {u"C", 1}}, {{1, 2, bcSingle}});
  methane->SetLongName(2, u"[+15.9949]");
  EXPECT_EQ(Formula(methane.get()), u"CH4\u00B7[+15.9949]");
  // The hooks are put back here and not at the end of the scope, because the last check needs the
  // state without a label reader.
  atomHook.Restore();
  labelHook.Restore();
  // Without the label reader the text is all there is.
  phenyl->SetLongName(7, u"COOH");
  EXPECT_EQ(Formula(phenyl.get()), u"C7H6O2");
}

// A label group of one attachment on an atom of two bonds (an ethyl drawn as a linker) has no
// place for the second: no formula, where one bond reads as the group.
TEST_F(BruttoTest, ALabelGroupOnMoreBondsThanItsPlacesIsNoFormula) {
  // The R atom marks the one attachment place and adds nothing to the count, so the group is worth
  // C2H5.
  const std::unique_ptr<TMolecule> ethyl =
      MakeMol({{u"R", 0}, {u"C", 2}, {u"C", 3}}, {{1, 2, bcSingle}, {2, 3, bcSingle}});
  // The order of these declarations matters. Locals are destroyed in reverse, so the hook goes
  // first, then the shared pointer, and the molecule it points to last.
  const plat::test::TScopedSet group(EthylGroup, ethyl.get());
  plat::test::TScopedSet atomHook(AtomLabelMolHook,
                                  [](TMolecule* M, int32_t N, TWorkBudget&) -> TMolecule* {
                                    // Each matching call hands out the same molecule, which stays
                                    // owned by the local ethyl pointer. Other labels get null.
                                    return M->GetLongName(N) == u"Et" ? EthylGroup : nullptr;
                                  });
  auto once = MakeMol({{u"C", 3}, {u"C", 0}}, {{1, 2, bcSingle}});
  once->SetLongName(2, u"Et");
  // CH3 plus the group's C2H5 gives C3H8.
  EXPECT_EQ(Formula(once.get()), u"C3H8");
  auto twice = MakeMol({{u"C", 3}, {u"C", 0}, {u"C", 3}}, {{1, 2, bcSingle}, {2, 3, bcSingle}});
  twice->SetLongName(2, u"Et");
  // The two methyl ends still count as C2H6; the middle atom adds a "?" and no carbon.
  EXPECT_EQ(Formula(twice.get()), u"C2H6?");
}

TEST_F(BruttoTest, MonomerBrackets) {
  // Ethane end groups around a bracket labelled n.
  auto polymer = MakeMol({{u"C", 3}, {u"C", 2}, {u"C", 2}, {u"C", 3}},
                         {{1, 2, bcSingle}, {2, 3, bcSingle}, {3, 4, bcSingle}});
  auto unit = std::make_unique<TMolDataMonomer>(std::initializer_list<uint16_t>{2, 3});
  unit->BottomLabel = u"n";
  // Insert takes the unit over, so this plain pointer is kept to change the label later. It is
  // valid as long as the polymer holds the unit.
  TMolDataMonomer* u = unit.get();
  polymer->Monomers()->Insert(unit.release());
  // Atoms inside the bracket leave the main count. The ends give C2H6, and the unit stands behind
  // the dot as C2H4 with its label.
  EXPECT_EQ(Formula(polymer.get()), u"C2H6\u00B7[C2H4]n");
  EXPECT_EQ(
      MolFormulaText(polymer.get(), true, nullptr, 0, false, u"", false, false, TCallBudget()),
      u"C_{2}H_{6}\u00B7[C_{2}H_{4}]_{n}");

  // A counted repeat goes into the formula.
  u->BottomLabel = u"3";
  // The ends plus three units: C is 2 + 3 * 2 = 8 and H is 6 + 3 * 4 = 18, with no bracket left in
  // the text.
  EXPECT_EQ(Formula(polymer.get()), u"C8H18");

  // With the monomers counted the atoms are plain atoms.
  TBruttoFormulaColl f;
  // The label is still "3", but with this flag the bracket has no effect: 3 + 2 + 2 + 3 hydrogens
  // on four carbons give C4H10.
  ASSERT_TRUE(f.FillFromMol(polymer.get(), nullptr, 0, true, false, false, TCallBudget()));
  EXPECT_EQ(f.GetAsStr(), u"C4H10");
}

// A polymer or mixture is one text whatever order its brackets are listed in: copolymers
// (alternating, random, block, plain), mixtures and formulations of their components, repeat
// units side by side, and the units inside a copolymer, each listed in every order; the mass
// text alike.
TEST_F(BruttoTest, BracketTextsDoNotFollowTheListingOrder) {
  // Ethane ends (1, 7) around an ethylene unit (2, 3) and a vinyl chloride unit (4, 5, 6), and
  // a water (8) beside them.
  auto base = [] {
    // Without brackets the chain, atoms 1 to 7, is C6H13Cl. Taking out both units leaves the two
    // ends and the water, C2H6 + H2O = C2H8O, which is the part written in front of the brackets
    // below.
    return MakeMol({{u"C", 3}, {u"C", 2}, {u"C", 2}, {u"C", 2}, {u"C", 1}, {u"CL", 0}, {u"C", 3}, {u"O", 2}},
                   {{1, 2, bcSingle}, {2, 3, bcSingle}, {3, 4, bcSingle}, {4, 5, bcSingle}, {5, 6, bcSingle},
                    {5, 7, bcSingle}});
  };
  struct TBracket {
    std::vector<uint16_t> Atoms;
    const char16_t* Label;
  };
  const TBracket ethylene{{2, 3}, u"n"}, vinylChloride{{4, 5, 6}, u"m"};
  // Text is the one result expected for each listing order of Brackets. The vinyl chloride unit is
  // written before the ethylene unit although its atoms have higher numbers. In the formulation
  // both components carry the label "c", so there the label alone cannot settle their order.
  struct TCase {
    const char* Kind;
    std::vector<TBracket> Brackets;
    std::u16string Text;
  } cases[] = {
      {"alternating", {{{2, 3, 4, 5, 6}, u"alt"}, ethylene, vinylChloride},
       u"C2H8O\u00B7[[C2H3Cl]m\u00B7[C2H4]n]alt"},
      {"random", {{{2, 3, 4, 5, 6}, u"ran"}, ethylene, vinylChloride},
       u"C2H8O\u00B7[[C2H3Cl]m\u00B7[C2H4]n]ran"},
      {"block", {{{2, 3, 4, 5, 6}, u"blk"}, ethylene, vinylChloride},
       u"C2H8O\u00B7[[C2H3Cl]m\u00B7[C2H4]n]blk"},
      {"copolymer", {{{2, 3, 4, 5, 6}, u"co"}, ethylene, vinylChloride},
       u"C2H8O\u00B7[[C2H3Cl]m\u00B7[C2H4]n]co"},
      {"mixture", {{{1, 2, 3, 4, 5, 6, 7, 8}, u"mix"}, {{1, 2, 3, 4, 5, 6, 7}, u"c1"}, {{8}, u"c2"}},
       u"[[C6H13Cl]c1\u00B7[H2O]c2]mix"},
      {"formulation", {{{1, 2, 3, 4, 5, 6, 7, 8}, u"f"}, {{1, 2, 3, 4, 5, 6, 7}, u"c"}, {{8}, u"c"}},
       u"[[C6H13Cl]c\u00B7[H2O]c]f"},
      {"units side by side", {ethylene, vinylChloride}, u"C2H8O\u00B7[C2H3Cl]m\u00B7[C2H4]n"},
      {"three units", {{{2, 3}, u"n"}, {{4, 5, 6}, u"m"}, {{8}, u"k"}},
       u"C2H6\u00B7[C2H3Cl]m\u00B7[C2H4]n\u00B7[H2O]k"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Kind);
    std::vector<size_t> order(c.Brackets.size());
    // The indices must start in ascending order, because next_permutation stops once it wraps
    // round to the sorted order and would skip some orders otherwise.
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::u16string mass;
    int orders = 0;
    do {
      // Each order gets a fresh molecule, since the order of insertion is what varies.
      auto m = base();
      for (size_t i : order) {
        auto b = std::make_unique<TMolDataMonomer>(std::initializer_list<uint16_t>{});
        for (uint16_t a : c.Brackets[i].Atoms) b->AddAtomNum(a);
        b->BottomLabel = c.Brackets[i].Label;
        m->Monomers()->Insert(b.release());
      }
      ++orders;
      EXPECT_EQ(Formula(m.get()), c.Text);
      const std::u16string text = m->CalcMassStr(mt_FW, false, false);
      // The first order supplies the reference mass text, and the later ones are compared with it.
      if (mass.empty()) mass = text;
      EXPECT_EQ(text, mass);
    } while (std::next_permutation(order.begin(), order.end()));
    // Three brackets have 3! = 6 orders and two have 2. The count shows that the loop did not end
    // early.
    EXPECT_EQ(orders, c.Brackets.size() == 3 ? 6 : 2);
  }
}

TEST_F(BruttoTest, ParsingTable) {
  const char16_t* const dot = u"\u00B7";
  // Out is checked for failed rows too, because the items completed before an error stay in the
  // collection. Error repeats the text with "<<<" inserted at the place where reading stopped.
  struct Row {
    std::u16string Text;
    bool IgnoreUpcase;
    bool Ok;
    std::u16string Out;
    std::u16string Error;
  };
  // A leading number multiplies what follows: 2H2O gives H4O2. A bracket with a minus is
  // subtracted, so C2H6 less CH3 leaves CH3. When case is ignored a two-letter symbol wins if
  // there is one: CO becomes cobalt, while CH4 still reads as C and H. Counts must stay within
  // 2147483647: two carbon counts of 2000000000 fail on their sum with the first one kept, and
  // 1000000000 times H3 would be 3000000000, so H3 stays as it was before the multiplication.
  const Row rows[] = {
      {u"CH4", false, true, u"CH4", u""},
      {u"C2H6O", false, true, u"C2H6O", u""},
      {u"C6H5Cl", false, true, u"C6H5Cl", u""},
      {u"HC", false, true, u"CH", u""},
      {u"C6h6", false, false, u"", u"Invalid atom counter: C6h<<<6"},
      {u"c6h6", false, false, u"", u"Invalid atom name: c<<<6h6"},
      {u"2H2O", false, true, u"H4O2", u""},
      {u"C H4", false, true, u"CH4", u""},
      {u"C2H3O2(-)", false, true, u"C2H3O2(-)", u""},
      {u"(13)CH4", false, true, u"(13)CH4", u""},
      {u"^{13}CH_{4}", false, true, u"(13)CH4", u""},
      {u"C_{6}H_{12}O_{6}", false, true, u"C6H12O6", u""},
      {u"C6H6" + std::u16string(dot) + u"[+15.99]", false, true,
       u"C6H6" + std::u16string(dot) + u"[+15.99]", u""},
      {u"[+15.99]", false, true, u"[+15.99]", u""},
      {u"C2H6" + std::u16string(dot) + u"[-CH3]", false, true, u"CH3", u""},
      {u"C?H?4?", false, true, u"CH4?", u""},
      {u"?", false, false, u"?", u"Invalid atom name: <<<"},
      {u"CH4 ", false, false, u"CH4", u"Invalid atom name: CH4 <<<"},
      // What GetAsStr writes parses back.
      {u"(13)CH3(+)", false, true, u"(13)CH3(+)", u""},
      {u"(CH3)", false, true, u"CH3", u""},
      {u"((13)CH3)", false, true, u"(13)CH3", u""},
      {u"[C2H5]", false, true, u"C2H5", u""},
      {u"H2O(2-)", false, true, u"H2O(2-)", u""},
      // Text after a charge group is read on.
      {u"Ca(2+)Cl2", false, true, u"CaCl2(2+)", u""},
      {u"(2x)C", false, false, u"", u"Invalid isotope label: (2x<<<)C"},
      {u"C(x", false, false, u"C", u"Invalid isotope label: C(x<<<"},
      // Upper-case texts.
      {u"CO", false, true, u"CO", u""},
      {u"CO", true, true, u"Co", u""},
      {u"CLNA", true, true, u"ClNa", u""},
      {u"CH4", true, true, u"CH4", u""},
      // Counts and multipliers beyond 32 bits.
      {u"C99999999999", false, false, u"", u"Invalid atom counter: C9999999999<<<9"},
      {u"C2000000000C2000000000", false, false, u"C2000000000",
       u"Invalid atom counter: C2000000000C2000000000<<<"},
      {u"3000000000H2O", false, false, u"", u"Invalid atom name: 3<<<000000000H2O"},
      {u"1000000000H3", false, false, u"H3", u"Invalid atom counter: H3<<<"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(Narrow(r.Text) + (r.IgnoreUpcase ? " (ignoring case)" : ""));
    // A new collection per row keeps items and errors of one text out of the next.
    TBruttoFormulaColl f;
    EXPECT_EQ(f.FillFromStr(r.Text, r.IgnoreUpcase, false), r.Ok);
    EXPECT_EQ(Narrow(f.GetAsStr()), Narrow(r.Out));
    EXPECT_EQ(Narrow(f.LastError), Narrow(r.Error));
  }
}

TEST_F(BruttoTest, ParsedItems) {
  TBruttoFormulaColl f;
  ASSERT_TRUE(f.FillFromStr(u"C2H3O2(-)", false, false));
  ASSERT_EQ(f.Count(), 3);
  EXPECT_EQ(f.Item(2)->Name, u"O");
  // The charge of the text is stored on its last item, here the oxygen, not on the formula as a
  // whole.
  EXPECT_EQ(f.Item(2)->Charge, -1);

  ASSERT_TRUE(f.FillFromStr(u"(13)CH4", false, false));
  // The mass number is split from the symbol, so the item is named plain C and keeps 13 in its own
  // field.
  EXPECT_EQ(f.Item(0)->Name, u"C");
  EXPECT_EQ(f.Item(0)->Isotope, 13);

  ASSERT_TRUE(f.FillFromStr(u"C6H6\u00B7[+15.99]", false, false));
  // C, H and the mass make three items. The order value of the mass places it behind the elements.
  ASSERT_EQ(f.Count(), 3);
  EXPECT_TRUE(f.Item(2)->IsMassItem());
  EXPECT_DOUBLE_EQ(f.Item(2)->Mass, 15.99);
  EXPECT_EQ(f.Item(2)->Order, BruttoMassOrder);

  // All "?" collect in one item of count 1.
  ASSERT_TRUE(f.FillFromStr(u"??C??", false, false));
  ASSERT_EQ(f.Count(), 2);
  EXPECT_EQ(f.Item(1)->Name, u"?");
  EXPECT_EQ(f.Item(1)->Count, 1);
  EXPECT_EQ(f.Item(1)->Order, BruttoUnknownOrder);

  // Labels may repeat symbols in any order.
  EXPECT_FALSE(f.FillFromStr(u"CH3CH2", true, false));
  // With the last argument true the repeated symbols are merged: C 1 + 1 and H 3 + 2 give C2H5.
  // The same text was refused above without it.
  EXPECT_TRUE(f.FillFromStr(u"CH3CH2", false, true));
  EXPECT_EQ(f.GetAsStr(), u"C2H5");
}

TEST_F(BruttoTest, LongTextsAreRefused) {
  // 100,000 characters never reach the expression.
  std::u16string huge = u"[+" + std::u16string(99998, u'C');
  TBruttoFormulaColl f;
  EXPECT_FALSE(f.FillFromStr(huge, false, false));
  EXPECT_EQ(f.Count(), 0);
  // The message quotes the first 1000 characters of the text, so its length stays bounded however
  // long the input is.
  EXPECT_EQ(f.LastError, u"Invalid atom name: " + huge.substr(0, 1000) + u"<<<");

  // A mass sub-name at the limit is read.
  std::u16string longest = u"[+" + std::u16string(997, u'C') + u"]";
  // Two opening characters, 997 letters and the closing bracket make exactly 1000. One more
  // character is refused below.
  ASSERT_EQ(longest.size(), MaxBruttoFormulaLength);
  ASSERT_TRUE(f.FillFromStr(longest, false, true));
  EXPECT_EQ(f.GetAsStr(), u"C997");
  EXPECT_FALSE(f.FillFromStr(longest + u"H", false, true));
}

TEST_F(BruttoTest, TextStyles) {
  TBruttoFormulaColl f;
  ASSERT_TRUE(f.FillFromStr(u"C2H3O2(-)", false, false));
  EXPECT_EQ(f.GetAsStr(true), u"C_{2}H_{3}O_{2}^{-}");
  // A space follows each item, so one also stands before the charge.
  EXPECT_EQ(f.GetAsStr(false, true), u"C2 H3 O2 (-)");
  // The separator goes between the items and not before the charge.
  EXPECT_EQ(f.GetAsStr(false, false, false, u","), u"C2,H3,O2(-)");
  // Here each item is written as two groups of three digits, the second being its count: 002, 003
  // and 002 for this formula.
  EXPECT_EQ(f.GetAsStr(false, false, false, u"", true), u"001002002003065002(-)");
  ASSERT_TRUE(f.FillFromStr(u"(13)CH4?", false, false));
  // The third flag writes counts of 1 as well and leaves out the "?".
  EXPECT_EQ(f.GetAsStr(false, false, true), u"(13)C1H4");
  ASSERT_TRUE(f.FillFromStr(u"CH4\u00B7[+15.9949]", false, false));
  EXPECT_EQ(f.GetAsStr(false, false, true), u"C1H4\u00B7[+15.9949]");
  // The mass item is followed by a space too, which leaves one at the end of the text.
  EXPECT_EQ(f.GetAsStr(false, true), u"C H4 \u00B7[+15.9949] ");
  ASSERT_TRUE(f.FillFromStr(u"NH4(+)", false, true));
  EXPECT_EQ(f.GetAsStr(true), u"H_{4}N^{+}");
}

TEST_F(BruttoTest, AddingAndSubtracting) {
  TBruttoFormulaColl f;
  f.Add(u"C", 2, 0);
  // A lower-case name is taken as the element H. The blank name and the zero count below add no
  // item.
  f.Add(u"h", 5, 1);
  f.Add(u" ", 3, 0);
  f.Add(u"O", 0, 0);
  EXPECT_EQ(f.GetAsStr(), u"C2H5(+)");
  // Count and charge are both subtracted: H goes from 5 to 4 and the charge from 1 to 0, so the
  // charge group disappears.
  EXPECT_TRUE(f.Sub(u"H", 1, 1));
  EXPECT_EQ(f.GetAsStr(), u"C2H4");
  // Below zero: the item is cleared and stays.
  EXPECT_FALSE(f.Sub(u"C", 3, 0));
  // The cleared carbon keeps its place at index 0, but an item of count 0 is not written.
  EXPECT_EQ(f.Count(), 2);
  EXPECT_EQ(f.Item(0)->Count, 0);
  EXPECT_EQ(f.GetAsStr(), u"H4");
  EXPECT_FALSE(f.Sub(u"N", 1, 0));

  // Masses of the same sign share an item: 15.99 + 2 * 1.01 = 18.01. The negative one gets its
  // own, so C, H and two masses make four.
  f.AddMass(15.99, 1);
  f.AddMass(-18, 1);
  f.AddMass(1.01, 2);
  ASSERT_EQ(f.Count(), 4);
  EXPECT_DOUBLE_EQ(f.Item(2)->Mass, 18.01);
  EXPECT_EQ(f.Item(2)->Name, u"+18.01");
  EXPECT_EQ(f.Item(3)->Name, u"-18");

  // Isotopes are added as natural elements; counts beyond 32 bits change nothing.
  TBruttoFormulaColl sub, g;
  ASSERT_TRUE(sub.FillFromStr(u"(13)CH3", false, false));
  EXPECT_FALSE(g.AddFormula(1, nullptr));
  ASSERT_TRUE(g.AddFormula(2, &sub));
  EXPECT_EQ(g.GetAsStr(), u"C2H6");
  // H becomes 2000000003, which still fits, but twice that does not. The refusal must leave the
  // carbon alone too, although its own sum would have fitted.
  sub.Add(u"H", 2000000000, 0);
  EXPECT_FALSE(g.AddFormula(2, &sub));
  EXPECT_EQ(g.GetAsStr(), u"C2H6");
}

TEST_F(BruttoTest, Masses) {
  struct Row {
    const char16_t* Text;
    TMoleculeMassType Type;
    double Mass, Tolerance;
  };
  // Tolerances follow the digits given for the expected mass. The mass item adds its value to the
  // weight of CH4, 16.0426 + 15.99, and "?" weighs nothing, so C? is as heavy as C.
  const Row rows[] = {
      {u"C8H10N4O2", mt_FW, 194.19, 0.005},          {u"C8H10N4O2", mt_Monoisotopic, 194.0804, 5e-5},
      {u"C6H12O6", mt_Monoisotopic, 180.0634, 5e-5}, {u"H2O", mt_Monoisotopic, 18.0106, 5e-5},
      {u"H2O", mt_Nominal, 18, 0},                   {u"CH4\u00B7[+15.99]", mt_FW, 32.0326, 1e-3},
      {u"(13)CH4", mt_Monoisotopic, 17.0347, 1e-4},  {u"C?", mt_FW, 12.0107, 1e-9},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(Narrow(r.Text));
    EXPECT_NEAR(TBruttoFormulaColl::CreateByStr(r.Text, false, false)->CalcMass(r.Type), r.Mass,
                r.Tolerance);
  }
  // The mass calculation weighs formula sub-names through the parser.
  InitBruttoFormula();
  // This check sits between InitBruttoFormula and DoneBruttoFormula because the mass code reaches
  // the parser through that setup. The sub-name weighs as CH3: 12 + 3 * 1.007825 is about 15.0235.
  EXPECT_NEAR(TMarkushMassCalculator::CalcMarkushSubNameMass(u"[+CH3]", mt_Monoisotopic),
              15.023475096, 1e-8);
  // Items completed before an error count: C, not the H4 being read.
  EXPECT_NEAR(TMassQueryCalculator::CalcMassByBrutto(u"CH4x", mt_Nominal), 12, 1e-9);
  DoneBruttoFormula();
}

TEST_F(BruttoTest, ComparisonsAndTheException) {
  auto a = TBruttoFormulaColl::CreateByStr(u"CH4", false, false);
  auto b = TBruttoFormulaColl::CreateByStr(u"C2H6", false, false);
  TBruttoFormulaColl empty;
  // One carbon against two makes CH4 the smaller formula. Null and an empty collection both rank
  // below a filled one.
  EXPECT_EQ(a->CompareWith(b.get()), -1);
  EXPECT_EQ(b->CompareWith(a.get()), 1);
  EXPECT_EQ(a->CompareWith(nullptr), 1);
  EXPECT_EQ(a->CompareWith(&empty), 1);
  EXPECT_EQ(empty.CompareWith(&empty), 0);
  EXPECT_EQ(empty.CompareWith(a.get()), -1);

  // These lines fix the order of arbitrary texts: empty first, then R, texts that do not parse,
  // and real formulas last. Blanks around a text and the case of R do not matter. Two unreadable
  // texts compare as text, and two formulas by content, so CH4 equals H4C.
  EXPECT_EQ(CompareFormulaTexts(u"R", u"C"), -1);
  EXPECT_EQ(CompareFormulaTexts(u"C", u" r "), 1);
  EXPECT_EQ(CompareFormulaTexts(u"R", u"r"), 0);
  EXPECT_EQ(CompareFormulaTexts(u"", u"C"), -1);
  EXPECT_EQ(CompareFormulaTexts(u"xa", u"xb"), -1);
  EXPECT_EQ(CompareFormulaTexts(u"xb", u"CH4"), -1);
  EXPECT_EQ(CompareFormulaTexts(u"C2H6", u"CH4"), 1);
  EXPECT_EQ(CompareFormulaTexts(u"CH4", u"H4C"), 0);

  TBruttoFormulaColl f;
  EXPECT_NO_THROW(f.FillFromStrWithException(u"CO"));
  EXPECT_EQ(f.GetAsStr(), u"CO");
  try {
    f.FillFromStrWithException(u"cc");
    // Reached when nothing was thrown, so a missing exception fails the test.
    ADD_FAILURE() << "no exception";
  } catch (const EBruttoFormulaException& e) {
    EXPECT_EQ(Narrow(e.Message()), "Cannot parse brutto formula \"cc\" (Invalid atom name: c<<<c)");
  }
  ASSERT_TRUE(f.FillFromStr(u"C??", false, false));
  // Sets a count that parsing would not give, to show that Normalize brings the unknown item back
  // to 1.
  f.Item(1)->Count = 5;
  f.Normalize();
  EXPECT_EQ(f.Item(1)->Count, 1);
}

TEST_F(BruttoTest, PerThreadCaches) {
  // The pointer belongs to the cache of this thread, and a second call with the same text must
  // return the same object.
  TBruttoFormulaColl* mine = CachedFormula(u"C2H6");
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(CachedFormula(u"C2H6"), mine);
  EXPECT_EQ(CachedFormula(u"c2"), nullptr);
  // A text that does not parse is stored as well, so its failure is remembered under the key.
  EXPECT_TRUE(ExpandedFormulaCache().ContainsKey(u"c2"));
  TBruttoFormulaCache* myCache = &ExpandedFormulaCache();

  TBruttoFormulaColl* theirs = nullptr;
  TBruttoFormulaCache* theirCache = nullptr;
  // Starts as true so that the check below fails if the thread does not write its answer.
  bool theirsHadMine = true;
  std::thread t([&] {
    theirsHadMine = ExpandedFormulaCache().ContainsKey(u"c2");
    theirs = CachedFormula(u"C2H6");
    theirCache = &ExpandedFormulaCache();
  });
  // The thread writes to these locals by reference, so they may be read after the join and not
  // before.
  t.join();
  EXPECT_FALSE(theirsHadMine);
  // After the join the other thread's pointers are compared as addresses and not followed, since
  // what they point at belonged to that thread.
  EXPECT_NE(theirCache, myCache);
  ASSERT_NE(theirs, nullptr);
  EXPECT_NE(theirs, mine);
  EXPECT_EQ(CachedFormula(u"C2H6"), mine);
  EXPECT_EQ(mine->GetAsStr(), u"C2H6");

  // This variant hands the caller an object of its own, apart from the cached one, and gives null
  // for a text that does not parse.
  auto own = UncachedFormula(u"C2H6");
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own.get(), mine);
  EXPECT_EQ(UncachedFormula(u"c2"), nullptr);
}
