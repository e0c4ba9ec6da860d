#include "molecule/labelverdict.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "molecule/atomparams.h"
#include "molecule/elements.h"
#include "molecule/fromtext.h"
#include "platform/unicode.h"

namespace {

class LabelVerdict : public testing::Test {
protected:
  static void SetUpTestSuite() {
    InitElements();
    InitAtomParams();
  }
  static void TearDownTestSuite() { DoneAtomParams(); }
  TWorkBudget Budget{WorkSteps::Label};

  // The first best bonding of a formula read as written, as the bonding search builds it.
  static std::shared_ptr<TFromTextMolecule> Mol(std::u16string_view Formula) {
    TTextAtoms atoms;
    if (!ReadTextAtoms(Formula, atoms)) return nullptr;
    TWorkBudget budget;
    TBondings b = BestBondings(std::move(atoms), bcSingle, true, budget);
    return b.Best.empty() ? nullptr : b.Best.front().Mol;
  }
  // Two formulas' first bondings, and whether they are one molecule.
  struct TSamePair {
    std::u16string_view A, B;
    bool Same;
  };
  // The comparison answers Same either way round, and works on copies: the molecules stay as
  // they were.
  template <size_t N>
  static void ExpectSame(const TSamePair (&Pairs)[N]) {
    TWorkBudget budget(WorkSteps::Label);
    for (const TSamePair& c : Pairs) {
      SCOPED_TRACE(plat::Utf16ToUtf8(c.A) + " " + plat::Utf16ToUtf8(c.B));
      const auto a = Mol(c.A), b = Mol(c.B);
      ASSERT_TRUE(a && b);
      EXPECT_EQ(SameLabelMolecule(*a, *b, budget), c.Same);
      EXPECT_EQ(SameLabelMolecule(*b, *a, budget), c.Same);
      EXPECT_TRUE(SameLabelMolecule(*a, *Mol(c.A), budget));
    }
  }
  // One reading's bondings: each molecule with the same score.
  static TBondings Of(std::initializer_list<std::shared_ptr<TFromTextMolecule>> Mols,
                      TBondingScore Score = {}, bool TooManyTies = false) {
    TBondings b;
    for (const auto& m : Mols) b.Best.push_back(TBonding{Score, {}, {}, m});
    b.TooManyTies = TooManyTies;
    return b;
  }
};

// Exact: the ester and the acetoxy group have one formula, C2H3O2, and are told apart; one
// molecule however its atoms are ordered.
TEST_F(LabelVerdict, SameMoleculeIsExact) {
  const TSamePair cases[] = {
      {u"C(O)OCH3", u"COOCH3", true},  {u"C(O)OCH3", u"OC(O)CH3", false},
      {u"CH2OH", u"CH2(OH)", true},    {u"CH2OH", u"OCH3", false},
      {u"NO2", u"N(=O)O", true},       {u"CH2CH3", u"C2H5", true},
      {u"SCN", u"NCS", false},         {u"CH(CH3)2", u"CH2CH2CH3", false},
  };
  ExpectSame(cases);
}

// Sulfur and phosphorus bonded to each other, their oxygens on one atom or the other, a
// charge and the hydrogens: one molecule only where the atoms are bonded alike with the same
// charges and hydrogens, however the text orders the atoms and branches.
TEST_F(LabelVerdict, SameMoleculeOnSulfurAndPhosphorus) {
  const TSamePair cases[] = {
      // R-S-SO2NH2 (a thiosulfonate amide), written two ways, against R-SO2-S-NH2.
      {u"SSO2NH2", u"SS(O)(O)NH2", true},
      {u"SSO2NH2", u"S(SO2NH2)", true},
      {u"SSO2NH2", u"SO2SNH2", false},
      // R-S-SO2CH3 against R-SO2-S-CH3 (S-methyl thiosulfonate).
      {u"SSO2CH3", u"SS(=O)(=O)CH3", true},
      {u"SSO2CH3", u"SO2SCH3", false},
      // Phosphorus: the thiolo ester, branches in either order; P(V) against the P(III)
      // R-P(OCH3)-S-OCH3 of one formula; R-P(O)(OCH3)-S-CH3 against R-S-P(O)(OCH3)-CH3.
      {u"P(O)(SCH3)OCH3", u"P(O)(OCH3)SCH3", true},
      {u"P(O)(SCH3)OCH3", u"P(S)(OCH3)2", false},
      {u"P(O)(OCH3)SCH3", u"SP(O)(OCH3)CH3", false},
      // The hydrogens where they are written: R-CH2-SH against R-S-CH3.
      {u"CH2SH", u"SCH3", false},
      {u"CH2SSH", u"SSCH3", false},
      // The sulfonate written two ways; the sulfonic acid is another molecule.
      {u"SO2O~", u"S(O)(O)O~", true},
      {u"SO2O~", u"SO2OH", false},
  };
  ExpectSame(cases);
}

// The best weight wins; as good readings must agree; the penalty weighs readings of one kind
// only; ties not kept leave the label undecided.
TEST_F(LabelVerdict, AnswerOfTheBest) {
  const auto ester = Mol(u"C(O)OCH3"), ester2 = Mol(u"COOCH3"), acetoxy = Mol(u"OC(O)CH3");
  ASSERT_TRUE(ester && ester2 && acetoxy);
  const TBondingScore good{}, worse{0, 0, 1, 0, 0, 0};
  TWorkBudget d;
  auto answer = [&](const TVerdict& A, const TVerdict& B) {
    const std::unique_ptr<TFromTextMolecule> m = TVerdict::Answer({&A, &B}, d);
    return !m                                      ? std::string("refused")
           : SameLabelMolecule(*m, *ester, Budget) ? std::string("ester")
                                                   : std::string("acetoxy");
  };
  {
    TVerdict a, b;
    EXPECT_EQ(answer(a, b), "refused");
    a.Offer(Of({ester, ester2}), 0);
    EXPECT_EQ(answer(a, b), "ester");
    b.Offer(Of({acetoxy}, worse), 0); // the other kind reads: however it weighs, they differ
    EXPECT_EQ(answer(a, b), "refused");
    b.Offer(Of({acetoxy}, good), 5);
    EXPECT_EQ(answer(a, b), "refused");
  }
  {
    TVerdict a, b;
    a.Offer(Of({ester}), 1);
    a.Offer(Of({acetoxy}), 0); // the reading nearer the text
    EXPECT_EQ(answer(a, b), "acetoxy");
    a.Offer(Of({ester}), 0);
    EXPECT_EQ(answer(a, b), "refused");
  }
  {
    TVerdict a, b;
    a.Offer(Of({ester}, good, true), 0);
    EXPECT_EQ(answer(a, b), "refused");
  }
  // The order the verdicts are given in changes nothing.
  TVerdict a, b;
  a.Offer(Of({ester}, worse), 0);
  b.Offer(Of({ester2}), 3);
  EXPECT_EQ(answer(a, b), "ester");
  EXPECT_EQ(answer(b, a), "ester");
  b.Offer(Of({acetoxy}), 3);
  EXPECT_EQ(answer(a, b), "refused");
  EXPECT_EQ(answer(b, a), "refused");
  // A budget that ends while they are compared refuses; each comparison pays for its copies
  // of both molecules' atoms before it compares them, and then for each pair it tries.
  TVerdict c;
  c.Offer(Of({ester, ester2}), 0);
  const int64_t copies = WorkSteps::PerComparedAtom * (ester->AtomsCount() + ester2->AtomsCount());
  TWorkBudget late(copies - 1);
  EXPECT_EQ(TVerdict::Answer({&c}, late), nullptr);
  EXPECT_TRUE(late.Spent());
  EXPECT_NE(TVerdict::Answer({&a}, late), nullptr); // one molecule: nothing to compare
  TWorkBudget copiesOnly(copies);
  EXPECT_EQ(TVerdict::Answer({&c}, copiesOnly), nullptr) << "the pairs tried are paid too";
  TWorkBudget enough;
  EXPECT_NE(TVerdict::Answer({&c}, enough), nullptr);
  EXPECT_GE(enough.Used(),
            copies + WorkSteps::PerMatchedPairAtom * (ester->AtomsCount() + ester2->AtomsCount()));
  // Exactly: the copies on top of what the comparison of the two molecules alone spends.
  TWorkBudget comparison;
  const auto x = TMolecule::MakeCopy<TFromTextMolecule>(ester.get());
  const auto y = TMolecule::MakeCopy<TFromTextMolecule>(ester2.get());
  x->Equal(y.get(), false, comparison);
  EXPECT_EQ(enough.Used(), copies + comparison.Used());
}

TEST_F(LabelVerdict, SecondReadings) {
  const auto ester = Mol(u"C(O)OCH3"), ester2 = Mol(u"COOCH3"), acetoxy = Mol(u"OC(O)CH3");
  ASSERT_TRUE(ester && ester2 && acetoxy);
  EXPECT_TRUE(SecondReadingAgrees(*ester, ester2.get(), TSecondReading::MayFail, Budget));
  EXPECT_TRUE(SecondReadingAgrees(*ester, ester2.get(), TSecondReading::MustRead, Budget));
  EXPECT_FALSE(SecondReadingAgrees(*ester, acetoxy.get(), TSecondReading::MayFail, Budget));
  EXPECT_FALSE(SecondReadingAgrees(*ester, acetoxy.get(), TSecondReading::MustRead, Budget));
  EXPECT_TRUE(SecondReadingAgrees(*ester, nullptr, TSecondReading::MayFail, Budget));
  EXPECT_FALSE(SecondReadingAgrees(*ester, nullptr, TSecondReading::MustRead, Budget));
}

} // namespace

namespace {

// A reading written from its attachment: branches smaller first, rings closed by a digit.
TEST_F(LabelVerdict, ReadingWrittenFromItsAttachment) {
  struct TCase {
    std::u16string_view Formula;
    const char* Written;
  };
  const TCase cases[] = {
      {u"CO2CH3", "C(=O)OCH3"}, {u"OC(O)CH3", "OC(=O)CH3"},           {u"NCO", "N=C=O"},
      {u"SCN", "SC#N"},         {u"C6H4Cl", "C1=CHCH=C(Cl)CH=[CH]1"}, // the closing atom's
                                                                      // hydrogens no count of it
      {u"CH2CN", "CH2C#N"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(plat::Utf16ToUtf8(c.Formula));
    const auto m = Mol(c.Formula);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(plat::Utf16ToUtf8(ReadingWritten(*m)), c.Written);
  }
}

} // namespace
