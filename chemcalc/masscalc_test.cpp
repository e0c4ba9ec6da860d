/*
 * Checks mass arithmetic from single atoms up to whole molecules: element and isotope masses,
 * formula text turned into average, exact and nominal mass, mass-to-charge values, search-range
 * texts and signed mass labels in brackets. The fixture supplies the element table, and the
 * isotope table is built from it on demand. Formula labels are weighed through a replaceable
 * function, and molecule code reaches these routines through slots filled at start-up. Tests that
 * change this shared state clear or restore it before they end, because later tests in the same
 * process would see it.
 */
#include "chemcalc/masscalc.h"

#include <gtest/gtest.h>

#include <string>

#include "chemcalc/chemcalc_testutil.h"
#include "chemcalc/isotb.h"
#include "molecule/molbuild_testutil.h"
#include "molecule/molhooks.h"

namespace {

using MassCalcTest = TElementTableTest;

// Gives SCOPED_TRACE narrow text, so a failure inside a table loop names its row.
std::string NarrowMass(std::u16string_view S) { return NarrowFormula(S); }

// Weighs the formula text with the formula translator: enough to stand in for the gross
// formula's parser on plain formulas.
double WeighPlainFormula(std::u16string_view Text, TMoleculeMassType Type) {
  TMassCalculator c;
  // A refused text weighs 0, the same result a formula label gets when no weighing function is
  // installed.
  if (!c.SetFormula(Text)) return 0;
  switch (Type) {
    case mt_FW:
      return c.GetAverageMass();
    case mt_Monoisotopic:
      return c.GetExactMass();
    default:
      return c.GetNominalMass();
  }
}

} // namespace

// Symbols match whatever their letter case, so Cl, cl and CL all find chlorine. An empty or
// unknown symbol weighs 0 instead of failing.
TEST_F(MassCalcTest, ElementAndIsotopeMasses) {
  EXPECT_DOUBLE_EQ(ElementMass(mt_FW, u"C"), 12.0107);
  EXPECT_DOUBLE_EQ(ElementMass(mt_FW, u"cl"), 35.453);
  EXPECT_DOUBLE_EQ(ElementMass(mt_Monoisotopic, u"C"), 12);
  EXPECT_EQ(ElementMass(mt_Nominal, u"Cl"), 35);
  EXPECT_NEAR(ElementMass(mt_Monoisotopic, u"CL"), 34.96885268, 1e-8);
  EXPECT_EQ(ElementMass(mt_Nominal, u"Fe"), 56);
  // The nominal mass belongs to the most abundant isotope and is not the rounded average: tin
  // averages about 118.7 but gives 120.
  EXPECT_EQ(ElementMass(mt_Nominal, u"Sn"), 120);
  EXPECT_EQ(ElementMass(mt_FW, u""), 0);
  EXPECT_EQ(ElementMass(mt_Monoisotopic, u""), 0);
  EXPECT_EQ(ElementMass(mt_FW, u"Xx"), 0);
  EXPECT_EQ(ElementMass(mt_Monoisotopic, u"Xx"), 0);

  // A positive mass number picks one nuclide, so even the average type returns that nuclide's own
  // mass.
  EXPECT_NEAR(IsotopeMass(mt_FW, u"C", 13), 13.00335484, 1e-8);
  EXPECT_EQ(IsotopeMass(mt_Monoisotopic, u"C", 23), 23); // not listed: the mass number
  EXPECT_NEAR(IsotopeMass(mt_Monoisotopic, u"C", 15), 15.0106, 1e-4); // a known nuclide
  EXPECT_EQ(IsotopeMass(mt_Nominal, u"C", 13), 13);
  // Mass number 0 means the natural element, here the average 12.0107, while -1 takes the symbol's
  // main isotope: 1H for H, but 2.0141 for D.
  EXPECT_DOUBLE_EQ(IsotopeMass(mt_FW, u"C", 0), 12.0107);
  EXPECT_NEAR(IsotopeMass(mt_Monoisotopic, u"H", -1), 1.00782503, 1e-8);
  EXPECT_NEAR(IsotopeMass(mt_Monoisotopic, u"D", -1), 2.01410178, 1e-8);
  // Falling back to the mass number needs a known element: C with 23 gave 23, but Xx with 5 gives
  // 0.
  EXPECT_EQ(IsotopeMass(mt_Monoisotopic, u"Xx", 5), 0);
}

TEST_F(MassCalcTest, WithoutIsotopeDataMassNumbersCountAsThemselves) {
  // No element table: the isotope table cannot be built.
  FreeIsotopeData();
  FreeElementTable();
  ASSERT_EQ(GlobalIsotopeTable(), nullptr);
  // With no table to look in, the special mass numbers -1 and 0 give 0, while an explicit 13 still
  // counts as 13.
  EXPECT_EQ(IsotopeMass(mt_Monoisotopic, u"C", -1), 0);
  EXPECT_EQ(IsotopeMass(mt_Nominal, u"C", 0), 0);
  EXPECT_EQ(IsotopeMass(mt_Monoisotopic, u"C", 13), 13);
  TMassCalculator calc;
  EXPECT_FALSE(calc.SetFormula(u"H"));
  EXPECT_EQ(calc.GetExactMass(), 0);
  EXPECT_EQ(calc.GetNominalMass(), 0);
  EXPECT_EQ(calc.GetAverageMass(), 0);

  // The table is built again on the next use once the element table is back.
  InitElements();
  ASSERT_NE(GlobalIsotopeTable(), nullptr);
  EXPECT_EQ(IsotopeMass(mt_Monoisotopic, u"C", -1), 12);
  // An explicit null table makes the calculator refuse formulas, even though the global table is
  // available again.
  TMassCalculator none(nullptr);
  EXPECT_FALSE(none.SetFormula(u"H"));
}

TEST_F(MassCalcTest, PublishedMassesOfFormulas) {
  struct Case {
    const char16_t* Formula;
    // Average weighs the natural isotope mix and Exact the main isotopes, which is why NaCl has
    // 58.443 and 57.9586.
    double Average, Exact;
    int32_t Nominal;
    double Tolerance; // of the average mass
  };
  // The tolerance follows the digits given: caffeine's 194.19 has two decimals and gets 0.005, the
  // three-decimal values get 0.001.
  const Case cases[] = {
      {u"C8H10N4O2", 194.19, 194.0804, 194, 0.005},   // caffeine
      {u"C6H12O6", 180.156, 180.0634, 180, 0.001},    // glucose
      {u"H2O", 18.015, 18.0106, 18, 0.001},           // water
      {u"CH4", 16.043, 16.0313, 16, 0.001},           // methane
      {u"C2H6O", 46.069, 46.0419, 46, 0.001},         // ethanol
      {u"NaCl", 58.443, 57.9586, 58, 0.001},          // sodium chloride
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(NarrowMass(c.Formula));
    TMassCalculator calc;
    ASSERT_TRUE(calc.SetFormula(c.Formula));
    EXPECT_NEAR(calc.GetAverageMass(), c.Average, c.Tolerance);
    // Half a unit of the fourth decimal, the precision of the exact masses in the table.
    EXPECT_NEAR(calc.GetExactMass(), c.Exact, 5e-5);
    EXPECT_EQ(calc.GetNominalMass(), c.Nominal);
  }
}

TEST_F(MassCalcTest, IonsIsotopesAndMassItems) {
  // The mass is divided by the charge and a cation then loses one electron mass: 100 / 2 -
  // 0.0005486 = 49.9994514. Anions gain it instead.
  EXPECT_NEAR(MassToMZ(msim_Hplus, 2, 100), 49.9994514, 1e-9);
  // Without an ion mode the mass comes back undivided, even for charge 2.
  EXPECT_EQ(MassToMZ(msim_None, 2, 100), 100);
  // Charge 0 does not divide here, so only the electron mass is added.
  EXPECT_NEAR(MassToMZ(msim_Anion, 0, 100), 100.0005486, 1e-9);
  EXPECT_NEAR(MassToMZ(msim_Cation, 1, 100), 99.9994514, 1e-9);
  EXPECT_NEAR(MassToMZ(msim_Hminus, 4, 100), 25.0005486, 1e-9);

  TMassCalculator calc;
  ASSERT_TRUE(calc.SetFormula(u"C8H11N4O2")); // protonated caffeine
  // The ion mode adds no hydrogen, so the formula must already hold the extra one: 195.0882 less
  // one electron mass is 195.0877.
  EXPECT_NEAR(calc.GetExactMassEx(1, msim_Hplus), 195.0877, 5e-5);
  // Charge 0 yields 0 from the calculator, unlike MassToMZ, which still returns a mass.
  EXPECT_EQ(calc.GetExactMassEx(0, msim_Hplus), 0);
  // Every element's m/z is rounded before the sum: C 6, H 1, N 7, O 8.
  EXPECT_EQ(calc.GetNominalMassEx(2, msim_Hplus), 8 * 6 + 11 + 4 * 7 + 2 * 8);
  // Whole masses add up directly here: 96 + 11 + 56 + 32 = 195. The call above gives 103, more
  // than half of that, because hydrogen's 1.00782503 / 2 - 0.0005486 = 0.5034 rounds up to 1.
  EXPECT_EQ(calc.GetNominalMassEx(1, msim_None), 195);
  // Each of the 25 atoms counts with its own m/z.
  EXPECT_NEAR(calc.GetAverageMassEx(2, msim_Cation), 195.19854 / 2 - 25 * ElectronMass, 1e-4);
  // The heaviest isotopes the table knows: 22C, 7H, 25N, 28O.
  ASSERT_TRUE(calc.SetFormula(u"C8H10N4O2"));
  const double heaviest = 8 * 22.0572 + 10 * 7.05275 + 4 * 25.06066 + 2 * 28.05781;
  EXPECT_NEAR(calc.GetMaxMass(1, msim_None), heaviest, 1e-6);
  // The maximum mass is only divided by the charge, with no electron correction even for a cation.
  EXPECT_NEAR(calc.GetMaxMass(2, msim_Hplus), heaviest / 2, 1e-6);
  EXPECT_EQ(calc.GetMaxMass(0, msim_None), 0);

  ASSERT_TRUE(calc.SetFormula(u"(13)CH4"));
  EXPECT_NEAR(calc.GetExactMass(), 17.03465496, 1e-7);
  // The labelled carbon keeps its exact isotope mass in the average, and only the four hydrogens
  // use the natural mix.
  EXPECT_NEAR(calc.GetAverageMass(), 13.00335484 + 4 * 1.00794, 1e-7);
  EXPECT_EQ(calc.GetNominalMass(), 17);

  ASSERT_TRUE(calc.SetFormula(u"C6H6\u00B7[+15.99]"));
  EXPECT_NEAR(calc.GetExactMass(), 78.04695019 + 15.99, 1e-7);
  EXPECT_NEAR(calc.GetAverageMass(), 6 * 12.0107 + 6 * 1.00794 + 15.99, 1e-7);
  // The mass item is rounded for the nominal mass: 78 + 16 = 94.
  EXPECT_EQ(calc.GetNominalMass(), 94);
}

TEST_F(MassCalcTest, FormulasAreSetAndExtended) {
  TMassCalculator calc;
  EXPECT_EQ(calc.GetTrueFormula(), u"");
  EXPECT_EQ(calc.GetExactMass(), 0);
  // Adding hydrogen to a calculator without a formula starts one.
  calc.AddH(3);
  EXPECT_EQ(calc.GetTrueFormula(), u"H3");
  ASSERT_TRUE(calc.SetFormula(u"C6H6"));
  EXPECT_FALSE(calc.SetFormula(u"  ")); // the previous formula stays
  EXPECT_EQ(calc.GetTrueFormula(), u"C6H6");
  calc.AddH(2);
  EXPECT_EQ(calc.GetTrueFormula(), u"C6H8");
  EXPECT_NEAR(calc.GetExactMass(), 6 * 12 + 8 * 1.00782503, 1e-7);
  // Removing all eight hydrogens drops H from the text instead of leaving a zero count.
  calc.AddH(-8);
  EXPECT_EQ(calc.GetTrueFormula(), u"C6");
  EXPECT_EQ(calc.GetNominalMass(), 72);

  // A blank text kept the earlier formula, but one that fails to parse also loses the earlier
  // masses. Letter case matters here, unlike in ElementMass.
  EXPECT_FALSE(calc.SetFormula(u"C6h6"));
  EXPECT_EQ(calc.GetExactMass(), 0);
  calc.AddH(1); // a text that did not parse stays refused
  EXPECT_EQ(calc.GetExactMass(), 0);
  EXPECT_FALSE(calc.SetFormula(u"CXx"));
  EXPECT_EQ(calc.GetAverageMass(), 0);
}

TEST_F(MassCalcTest, QueryTexts) {
  EXPECT_EQ(TMassQueryCalculator::GetDigitsCount(mt_FW), 4);
  EXPECT_EQ(TMassQueryCalculator::GetDigitsCount(mt_Monoisotopic), 6);
  EXPECT_EQ(TMassQueryCalculator::GetDigitsCount(mt_Nominal), 0);
  struct Case {
    TMoleculeMassType Type;
    double From, To, Diff, Tolerance;
    const char16_t* Text;
  };
  // The bounds are From - Diff - Tolerance and To - Diff + Tolerance: 100 - 1 - 0.5 = 98.5 and 120
  // - 1 + 0.5 = 119.5. A To of 0 means a single mass, so From serves for both ends. The nominal
  // type rounds and ignores the tolerance, so 181.5 with 5 is just 182.
  const Case cases[] = {
      {mt_FW, 180.16, 0, 0, 0.005, u"180.155..180.165"},
      {mt_FW, 180.16, 0, 0, 0, u"180.16"},
      {mt_Nominal, 180.4, 182.6, 0, 0, u"180..183"},
      {mt_Nominal, 180.5, 0, 0, 0, u"180"},   // half to even
      {mt_Nominal, 181.5, 0, 0, 5, u"182"},
      {mt_Monoisotopic, 195.087652, 0, 1.007276, 0.001, u"194.079376..194.081376"},
      {mt_FW, 100, 120, 1, 0.5, u"98.5..119.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(NarrowMass(c.Text));
    EXPECT_EQ(TMassQueryCalculator::GetQueryMassString(c.Type, c.From, c.To, c.Diff, c.Tolerance),
              c.Text);
  }
  EXPECT_EQ(TMassQueryCalculator::GetQueryMassStr(mt_FW, u"180.16", u"", u"0.005", 0),
            u"180.155..180.165");
  // An upper bound that is not a number counts as absent, which leaves the single mass.
  EXPECT_EQ(TMassQueryCalculator::GetQueryMassStr(mt_Nominal, u"180.4", u"x", u"", 0), u"180");

  // The value must be a number or a rising range. Text after the semicolon is dropped, and 5..3 or
  // abc gives an empty result.
  EXPECT_EQ(TMassQueryCalculator::GetDefinitiveValue(u"180.16", u"g/mol", mt_FW), u"180.16, g/mol");
  EXPECT_EQ(TMassQueryCalculator::GetDefinitiveValue(u"180..181;nominal", u"Da", mt_Nominal),
            u"180..181, Da");
  EXPECT_EQ(TMassQueryCalculator::GetDefinitiveValue(u"5..3", u"Da", mt_FW), u"");
  EXPECT_EQ(TMassQueryCalculator::GetDefinitiveValue(u"abc", u"Da", mt_FW), u"");
}

TEST_F(MassCalcTest, MarkushMassSubNames) {
  using M = TMarkushMassCalculator;
  struct Case {
    const char16_t* Name;
    bool IsSub;
    int32_t Sign;
    bool IsBrutto;
  };
  // A mass label needs both square brackets, a sign and something after it. Whatever is not a
  // number after the sign counts as a formula, even x.
  const Case cases[] = {
      {u"[+15.99]", true, 1, false}, {u"[-CH3]", true, -1, true}, {u"[-18]", true, -1, false},
      {u"[+]", false, 0, false},     {u"[+1", false, 0, false},   {u"(+1)", false, 0, false},
      {u"[*1]", false, 0, false},    {u"", false, 0, false},      {u"[+x]", true, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(NarrowMass(c.Name));
    EXPECT_EQ(M::IsMarkushMassSubName(c.Name), c.IsSub);
    EXPECT_EQ(M::GetMarkushMassSubNameSign(c.Name), c.Sign);
    EXPECT_EQ(M::IsBruttoSubName(c.Name), c.IsBrutto);
  }
  std::u16string inner;
  bool positive = true;
  EXPECT_TRUE(M::ExtractSubNameFromMarkushSubName(u"[-CH3]", inner, positive));
  EXPECT_EQ(inner, u"CH3");
  EXPECT_FALSE(positive);
  // Failure clears the output, so the CH3 from the previous call does not linger.
  EXPECT_FALSE(M::ExtractSubNameFromMarkushSubName(u"CH3", inner, positive));
  EXPECT_EQ(inner, u"");

  EXPECT_EQ(M::CalcMarkushSubNameMass(u"[-18]", mt_FW), -18);
  EXPECT_DOUBLE_EQ(M::CalcMarkushSubNameMass(u"[+15.99]", mt_Monoisotopic), 15.99);
  EXPECT_EQ(M::CalcMarkushSubNameMass(u"CH3", mt_FW), 0);
  // Formula sub-names are weighed by the gross formula's parser once it is there.
  SetBruttoMassFunc(nullptr);
  EXPECT_EQ(M::CalcMarkushSubNameMass(u"[+CH3]", mt_Monoisotopic), 0);
  SetBruttoMassFunc(WeighPlainFormula);
  EXPECT_NEAR(M::CalcMarkushSubNameMass(u"[+CH3]", mt_Monoisotopic), 15.023475096, 1e-9);
  // The label's sign is applied to the weighed formula: 12 + 3 = 15 becomes -15.
  EXPECT_NEAR(M::CalcMarkushSubNameMass(u"[-CH3]", mt_Nominal), -15, 1e-9);
  EXPECT_EQ(TMassQueryCalculator::CalcMassByBrutto(u"", mt_FW), 0);
  // The slot is global, so it is emptied to keep later tests from weighing with the local
  // function.
  SetBruttoMassFunc(nullptr);

  std::u16string formula;
  EXPECT_TRUE(M::IsSubNameInBrackets(u"(CH3)"));
  EXPECT_TRUE(M::ExtractSubNameInBrackets(u"{C2H5}", formula));
  EXPECT_EQ(formula, u"C2H5");
  EXPECT_TRUE(M::ExtractSubNameInBrackets(u"[x]", formula));
  EXPECT_EQ(formula, u"x");
  // The brackets must match in kind and enclose something. A failed extraction also empties the
  // output.
  EXPECT_FALSE(M::IsSubNameInBrackets(u"()"));
  EXPECT_FALSE(M::ExtractSubNameInBrackets(u"(CH3]", formula));
  EXPECT_EQ(formula, u"");
}

TEST_F(MassCalcTest, StartUpFillsTheSlots) {
  auto m = MakeMol({u"C", u"C"}, {{1, 2, bcSingle}});
  EXPECT_FALSE(TMarkushMassCalculator::HasMarkushMassSubNames(nullptr));
  EXPECT_FALSE(TMarkushMassCalculator::HasMarkushMassSubNames(m.get()));
  // Atoms are numbered from 1, and the check reads the current labels, so relabelling atom 2
  // changes the answer at once.
  m->SetLongName(2, u"[+CH3]");
  EXPECT_TRUE(TMarkushMassCalculator::HasMarkushMassSubNames(m.get()));
  m->SetLongName(2, u"CH3");
  EXPECT_FALSE(TMarkushMassCalculator::HasMarkushMassSubNames(m.get()));

  InitMassCalc();
  ASSERT_NE(MarkushMassSubNameHook, nullptr);
  EXPECT_TRUE(MarkushMassSubNameHook(u"[-18]"));
  EXPECT_FALSE(MarkushMassSubNameHook(u"[18]"));
  // The gross formula weighs formula sub-names.
  EXPECT_NEAR(TMarkushMassCalculator::CalcMarkushSubNameMass(u"[-H2O]", mt_Nominal), -18, 1e-9);
  // Shutting down removes the weighing function as well as the hook, so the formula label that
  // weighed -18 now weighs 0.
  DoneMassCalc();
  EXPECT_EQ(MarkushMassSubNameHook, nullptr);
  EXPECT_EQ(TMarkushMassCalculator::CalcMarkushSubNameMass(u"[-H2O]", mt_Nominal), 0);
}

// The molecule's own mass texts weigh through the slots the start-up fills.
TEST_F(MassCalcTest, MoleculeMassesThroughTheStartUp) {
  auto water = MakeMol({u"O"}, {});
  water->SetNh(1, 2);
  auto labelled = MakeMol({u"C", u"C", u"C"}, {{1, 2, bcSingle}, {2, 3, bcSingle}});
  labelled->SetNh(1, 3);
  labelled->SetNh(2, 2);
  labelled->SetLongName(3, u"OH");
  auto unknown = MakeMol({u"C", u"C"}, {{1, 2, bcSingle}});
  unknown->SetNh(1, 3);
  unknown->SetLongName(2, u"Xq9");
  InitMassCalc();
  // Set hydrogens count towards the mass: 15.9994 + 2 * 1.00794 = 18.01528, shown with the four
  // decimals of the average type.
  EXPECT_EQ(water->CalcMassStr(mt_FW, false, false), u"18.0153");
  EXPECT_EQ(water->CalcMassStr(mt_Monoisotopic, false, false), u"18.010565");
  EXPECT_EQ(water->CalcMassStr(mt_Nominal, false, false), u"18");
  // Ethanol with its hydroxyl as a label read as a formula.
  EXPECT_EQ(labelled->CalcMassStr(mt_Monoisotopic, false, false), u"46.041865");
  // The readable part is still weighed, 12.0107 + 3 * 1.00794 = 15.03452, and the label that
  // cannot be read adds the question mark.
  EXPECT_EQ(unknown->CalcMassStr(mt_FW, false, false), u"15.0345+?");
  DoneMassCalc();
  // With the slots empty the molecule returns an empty text, not a zero mass.
  EXPECT_EQ(water->CalcMassStr(mt_FW, false, false), u"");
}
