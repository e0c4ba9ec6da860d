#include "molecule/labelgrammar_testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "core/workbudget_testutil.h"
#include "molecule/atomparams.h"
#include "molecule/elements.h"
#include "molecule/labellexer.h"
#include "molecule/moleculs.h"
#include "platform/unicode.h"

namespace fromtexttest {
std::string CanonicalBonds(const TMolecule& M); // beside the label reader's tests
}

namespace {

std::string Bonds(const TFromTextMolecule* M) {
  return M ? fromtexttest::CanonicalBonds(*M) : std::string();
}

class LabelGrammar : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    InitElements();
    InitAtomParams();
  }
  static void TearDownTestSuite() { DoneAtomParams(); }
  TWorkBudget Budget{WorkSteps::Label};
};

// A text as the reader hands it over: "<" and ">" stand for the marks around a rule's formula.
std::u16string Marked(std::u16string_view Text) {
  std::u16string r;
  for (char16_t c : Text) r += c == u'<' ? RuleStartMark : c == u'>' ? RuleEndMark : c;
  return r;
}

// Groups as chemists write them, from either end; nullptr: the grammar does not read it.
TEST_F(LabelGrammar, ReadsTheWrittenForms) {
  struct TCase {
    std::u16string_view Text;
    bool FarEnd;
    const char* Bonds;
  } cases[] = {
      {u"COOH", false, "C-OH C-R C=O"},
      {u"CO2CH3", false, "C-O C-R C=O CH3-O"},
      {u"CH3OC(O)", true, "C-O C-R C=O CH3-O"},
      {u"C(O)CH3", false, "C-CH3 C-R C=O"},
      {u"CHO", false, "CH-R CH=O"},
      {u"CH2OH", false, "CH2-OH CH2-R"},
      {u"SO3H", false, "O=S O=S OH-S R-S"},
      {u"SO2H", false, "O=S OH-S R-S"}, // sulfinic: the hydrogen takes an O
      {u"SO2Cl", false, "CL-S O=S O=S R-S"},
      {u"SF5", false, "F-S F-S F-S F-S F-S R-S"},
      {u"ClO2S", true, "CL-S O=S O=S R-S"},
      {u"(HO)2(O)PO", true, "O-P O-R O=P OH-P OH-P"},
      {u"CF3", false, "C-F C-F C-F C-R"},
      {u"F3C", true, "C-F C-F C-F C-R"},
      {u"CN", false, "C#N C-R"},
      {u"CSNH2", false, "C-NH2 C-R C=S"},
      {u"N3", false, "N#N N-R N=N"},
      {u"AsO3H2", false, "AS-OH AS-OH AS-R AS=O"},
      {u"CH=CH2", false, "CH-R CH=CH2"},
      {u"H2C=CH", true, "CH-R CH=CH2"},
      {u"(CH2)2OH", false, "CH2-CH2 CH2-OH CH2-R"},
      {u"CH(CH3)2", false, "CH-CH3 CH-CH3 CH-R"},
      {u"CH3C(S)", true, "C-CH3 C-R C=S"},
      {u"NO2", false, "N(+)-O(-) N(+)-R N(+)=O"},
      // Written from the far end: a hydrogen or a group with a count before its atom.
      {u"<(CH3)>2NSO2", true, "CH3-N CH3-N N-S O=S O=S R-S"},
      {u"<(C(=O)OC(CH3)3)>HN", true, "C-CH3 C-CH3 C-CH3 C-NH C-O C-O C=O NH-R"},
      {u"(<(CH3)>O)2P(O)", true, "CH3-O CH3-O O-P O-P O=P P-R"},
      {u"<(CH3)>NHCO", true, "C-NH C-R C=O CH3-NH"},
      {u"<(CH3)>SONH", true, "CH3-S NH-R NH-S O=S"},
      {u"HO2C", true, "C-OH C-R C=O"},
      {u"OHC", true, "CH-R CH=O"},
      // After the formyl written from its far end the hydrogens written after an atom go
      // before the next ("OHCHN": the formamido); the formyl's carbon has its O and takes no
      // other, and "OHCOO" is a formylperoxy as much as a hydroxycarbonyloxy: not read.
      {u"OHCHN", true, "CH-NH CH=O NH-R"},
      {u"OHCHNNHNH", true, "CH-NH CH=O NH-NH NH-NH NH-R"},
      {u"OHCO", true, "CH-O CH=O O-R"},
      {u"OHCOO", true, nullptr},
      // Bonds written between units stay between them; branches stay on their atom.
      {u"<(C6H5)>N=N", true, "C-CH C-N C=CH CH-CH CH-CH CH=CH CH=CH N-R N=N"},
      {u"<(CH3)>O2CCH=CH", true, "C-CH C-O C=O CH-R CH3-O CH=CH"},
      {u"<(CH3)>C(O)N(<(CH3)>)", true, "C-CH3 C-N C=O CH3-N N-R"},
      {u"<(C6H5)>CH(OH)", true, "C-CH C-CH C=CH CH-CH CH-CH CH-OH CH-R CH=CH CH=CH"},
      {u"FH2C", true, "CH2-F CH2-R"},
      {u"ClHg", true, "CL-HG HG-R"},
      {u"<(CH3)>3SiF2C", true, "C-F C-F C-R C-SI CH3-SI CH3-SI CH3-SI"},
      // The carboxyl, never a peroxide read from the far end.
      {u"HOOC", true, "C-OH C-R C=O"},
      // What bonds decides whether the O after the carbon is its carbonyl or the link.
      {u"F3CO", true, "C-F C-F C-F C-O O-R"},
      {u"<(C2H5)>2NO", true, "CH2-CH3 CH2-CH3 CH2-N CH2-N N-O O-R"},
      // Ureido: the H between C and N is either's, and N=CH without a written bond strains
      // the text.
      {u"H2NOCHN", true, "C-NH C-NH2 C=O NH-R"},
      {u"SIO2", false, "I-S I=O I=O R-S"},
      {u"<(SO2CF3)>CH(OH)CO", true, "C-CH C-F C-F C-F C-R C-S C=O CH-OH CH-S O=S O=S"},
      // The chloroformyl; followed by an O, a hypochlorite ester would do as well: refused.
      {u"ClOC", true, "C-CL C-R C=O"},
      {u"ClOCO", true, nullptr},
      // Read from its far end the ketene, which strains the text as the ynone does.
      {u"C(O)CCH", true, "C=C C=CH C=O CH-R"},
      // "C6" with its ring places written out, explicit hydrogens among them.
      {u"CH2C6-H-H(OCH3)H(OCH3)", false,
       "C-C C-CH C-CH2 C-O C-O C=CH C=CH C=CH CH-CH CH2-R CH3-O CH3-O"},
      // No reading: a count on an atom of the backbone, nothing to bond to.
      {u"O3", false, nullptr},
      {u"CH3O", false, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(plat::Utf16ToUtf8(c.Text) + (c.FarEnd ? " from the far end" : ""));
    const auto m = GrammarGroup(Marked(c.Text), 0, c.FarEnd, Budget);
    if (!c.Bonds) {
      EXPECT_EQ(m, nullptr) << Bonds(m.get());
      continue;
    }
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Bonds(m.get()), c.Bonds);
  }
}

// Brackets as deep as a label may hold are read in one walk each; deeper ones are not read.
TEST_F(LabelGrammar, NestingIsBounded) {
  auto nested = [](int Levels) {
    return std::u16string(size_t(Levels), u'(') + u"CH3" + std::u16string(size_t(Levels), u')');
  };
  const auto fifty = GrammarGroup(nested(50), 0, false, Budget);
  ASSERT_NE(fifty, nullptr);
  EXPECT_EQ(Bonds(fifty.get()), "CH3-R");
  EXPECT_EQ(GrammarGroup(nested(5000), 0, false, Budget), nullptr);
  EXPECT_EQ(GrammarGroup(nested(5000), 0, true, Budget), nullptr);
}

// The spellings of a label without a sign.
TGrammarTexts Spelled(std::u16string_view Marked, std::u16string_view Plain, bool FarEnd) {
  TGrammarTexts t;
  t.Marked = Marked;
  t.Plain = Plain;
  t.FarEnd = FarEnd;
  return t;
}

// A rule read inside the units the text writes ("OMe" of "Bu3SnOMeCH", whose O binds the
// tin) is weighed against the plain units: where both read and differ, no agreement.
TEST_F(LabelGrammar, RuleReadingAndPlainUnitsMustAgree) {
  const std::u16string rule = Marked(u"<(C4H9)>3Sn<(OCH3)>CH");
  const std::u16string plain = Marked(u"<(C4H9)>3SnO<(CH3)>CH");
  const auto byRule = GrammarGroup(rule, 0, true, Budget);
  const auto asWritten = GrammarGroup(plain, 0, true, Budget);
  ASSERT_NE(byRule, nullptr);
  ASSERT_NE(asWritten, nullptr);
  EXPECT_EQ(Bonds(asWritten.get()),
            "CH-CH3 CH-O CH-R CH2-CH2 CH2-CH2 CH2-CH2 CH2-CH2 CH2-CH2 CH2-CH2 CH2-CH3 CH2-CH3 "
            "CH2-CH3 CH2-SN CH2-SN CH2-SN O-SN");
  for (const TFromTextMolecule* answer : {byRule.get(), asWritten.get()}) {
    SCOPED_TRACE(Bonds(answer));
    EXPECT_FALSE(GrammarAgrees(*answer, Spelled(rule, plain, true), Budget));
    // Drawn on the right, read only from its attachment: no reading at all.
    EXPECT_FALSE(GrammarAgrees(*answer, Spelled(rule, plain, false), Budget));
  }
  EXPECT_TRUE(GrammarAgrees(*byRule, Spelled(rule, u"", true), Budget));
  // Both ends read, equally strained, into two groups: no agreement with either.
  const auto ynone = GrammarGroup(u"C(O)CCH", 0, false, Budget);
  ASSERT_NE(ynone, nullptr);
  EXPECT_TRUE(GrammarAgrees(*ynone, Spelled(u"C(O)CCH", u"", false), Budget));
  EXPECT_FALSE(GrammarAgrees(*ynone, Spelled(u"C(O)CCH", u"", true), Budget));
  // The same molecule however its atoms are numbered: CH2SSO2NH2 both ways.
  const auto near = GrammarGroup(u"CH2SSO2NH2", 0, false, Budget);
  ASSERT_NE(near, nullptr);
  EXPECT_TRUE(GrammarAgrees(*near, Spelled(u"H2NSO2SCH2", u"", true), Budget));
  EXPECT_FALSE(GrammarAgrees(*near, Spelled(u"H2NSO2SCH2", u"", false), Budget));
}

} // namespace


namespace {

// A rule that may be read from a symbol's second letter: "SOsBu" is sec-butylsulfinyl, never
// S-Os-Bu; "SnBu2Cl", tin with its four groups, stays tin.
TEST_F(LabelGrammar, TheSymbolOrTheRuleFromItsSecondLetter) {
  struct TCase {
    std::u16string_view Symbol, Rule; // the two spellings: the two-letter symbol, the rule
    bool SymbolMeant;
  } cases[] = {
      {u"SOs<(C4H9)>", u"SO<(CH(CH3)C2H5)>", false},
      {u"Sn<(C4H9)>2Cl", u"S<(C4H9)>2Cl", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(plat::Utf16ToUtf8(c.Symbol));
    TGrammarTexts texts;
    texts.Marked = Marked(c.Symbol);
    texts.Across = Marked(c.Rule);
    const auto symbol = GrammarGroup(texts.Marked, 0, false, Budget);
    const auto rule = GrammarGroup(texts.Across, 0, false, Budget);
    ASSERT_NE(symbol, nullptr);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(GrammarAgrees(*symbol, texts, Budget), c.SymbolMeant);
    EXPECT_EQ(GrammarAgrees(*rule, texts, Budget), !c.SymbolMeant);
  }
}

// Read as written, a group pays its text once (PerLabelChar a character) and the atoms of the
// molecule it builds (PerLabelAtomBuilt each, hydrogens written as counts being no atoms). From
// its far end it pays its text once more for each way the text leaves open (one where it
// leaves none), and the molecule of the one reading built.
TEST_F(LabelGrammar, AGroupReadAsWrittenPaysItsTextAndTheAtomsItBuilds) {
  const struct {
    std::u16string_view Text;
    bool FarEnd;
    int64_t Atoms;
  } rows[] = {{u"CH3", false, 1},        {u"CH2CH2OH", false, 3}, {u"SO2NH2", false, 4},
              {u"C(=O)OCH3", false, 4},  {u"CH3", true, 1},       {u"CH2OH", true, 2}};
  for (const auto& r : rows) {
    SCOPED_TRACE(plat::Utf16ToUtf8(r.Text) + (r.FarEnd ? " from its far end" : ""));
    TWorkBudget budget;
    ASSERT_NE(GrammarGroup(r.Text, 0, r.FarEnd, budget), nullptr);
    const int64_t passes = r.FarEnd ? 1 + 1 : 1;
    EXPECT_EQ(budget.Used(), passes * WorkSteps::PerLabelChar * int64_t(r.Text.size()) +
                                 WorkSteps::PerLabelAtomBuilt * r.Atoms);
  }
}

} // namespace

// The oracle reads as the reader's written conventions have it: a sign written after the label
// stays on its last atom, the attachment read from the far end ("Me3N+" drawn left), and read
// from there the hydrogen of an OH or SH before another atom is that atom's ("PrOHN" is PrONH-).
TEST_F(LabelGrammar, TheOracleKeepsTheWrittenSignAndHydrogens) {
  const auto onium = GrammarGroup(Marked(u"<(CH3)>3N"), u'+', true, Budget);
  EXPECT_EQ(Bonds(onium.get()), "CH3-N(+) CH3-N(+) CH3-N(+) N(+)-R");
  const std::pair<std::u16string_view, std::u16string_view> moved[] = {
      {u"PrOHN", u"PrONH"}, {u"N3HCHSHCH", u"N3HCHSCH2"}, {u"MeSHCH2", u"MeSCH3"},
      {u"OH", u""},         {u"SO3H", u""},              {u"OHCl2", u""}};
  for (const auto& [text, expected] : moved)
    EXPECT_EQ(plat::Utf16ToUtf8(HydrogensOnNextAtom(text)), plat::Utf16ToUtf8(expected))
        << plat::Utf16ToUtf8(text);
}

// A phosphate's P has five bonds at most: the grammar's readings of phosphonates written towards
// their atom with more (P-P bonds in a chain of them) are none the reader is held to.
TEST_F(LabelGrammar, TheOracleHoldsNoReadingWithAnAtomAboveItsValences) {
  const struct {
    std::u16string_view Label;
    TLabelSide Side;
  } cases[] = {{u"Ms(MeO)(O)PO(MeO)(O)PO", TLabelSide::Unknown},
               {u"MeO(MeO)(O)POCH2O", TLabelSide::Right}};
  const auto rules = ExpandRules();
  ASSERT_TRUE(rules);
  for (const auto& c : cases) {
    SCOPED_TRACE(plat::Utf16ToUtf8(c.Label));
    std::unique_ptr<TFromTextMolecule> answer;
    ASSERT_NO_THROW(answer = TFromTextMolecule::Create(c.Label, true, c.Side, TCallBudget()));
    ASSERT_TRUE(answer);
    EXPECT_FALSE(HasAtomAboveItsValences(*answer));
    const auto group = GrammarGroup(TokensText(*rules->ChangeStrAtStartsMarked(TLabelCut(c.Label), true)), 0, true, Budget);
    ASSERT_TRUE(group);
    EXPECT_TRUE(HasAtomAboveItsValences(*group)) << Bonds(group.get());
    EXPECT_TRUE(GrammarReadsTheAnswer(c.Label, c.Side, *answer));
  }
}
