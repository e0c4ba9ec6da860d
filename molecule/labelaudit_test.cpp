#include "molecule/labelaudit.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/workbudget_testutil.h"
#include "molecule/atomparams.h"
#include "molecule/elements.h"
#include "molecule/fromtext.h"
#include "molecule/labelrules.h"
#include "molecule/labels_testutil.h"
#include "molecule/moleculs.h"
#include "platform/testsupport/scopedset.h"
#include "platform/unicode.h"

namespace {

// A group written by hand: atoms "R O S O O CH3 N+ O-" (the element, its hydrogens, its
// charge), bonds
// "1-2 2-3 3=4 3=5 2-6" (1-based, "-" single, "=" double, "#" triple).
std::unique_ptr<TMolecule> Group(const std::string& Atoms, const std::string& Bonds) {
  auto m = std::make_unique<TMolecule>();
  std::istringstream atoms(Atoms);
  for (std::string a; atoms >> a;) {
    int charge = 0;
    for (; !a.empty() && (a.back() == '+' || a.back() == '-'); a.pop_back())
      charge += a.back() == '+' ? 1 : -1;
    std::string name = a;
    int h = 0;
    if (const size_t p = a.find('H', 1); p != std::string::npos && a != "Hg" && a != "Hf") {
      name = a.substr(0, p);
      h = p + 1 < a.size() ? std::stoi(a.substr(p + 1)) : 1;
    }
    std::unique_ptr<TAtom> r = NewAtomRecord(m->AtomsCount() + 1, PadAtomName(plat::Utf8ToUtf16(name)));
    r->nH = uint8_t(h);
    r->Charge = charge;
    m->AddAtom(*r);
  }
  std::istringstream bonds(Bonds);
  for (std::string b; bonds >> b;) {
    const size_t p = b.find_first_of("-=#");
    const int32_t code = b[p] == '-' ? bcSingle : b[p] == '=' ? bcDouble : bcTriple;
    m->SetBond(std::stoi(b.substr(0, p)), std::stoi(b.substr(p + 1)), code, true);
  }
  return m;
}

const std::vector<TAuditRule> Rules = {
    {u"OMe", u"(OCH3)"}, {u"Me", u"(CH3)"},           {u"iPr", u"(CH(CH3)2)"},
    {u"Ph", u"(C6H5)"},  {u"Ts", u"(SO2C6H4CH3)"},     {u"nBu", u"(C4H9)"},
    {u"Np", u"(CH2C(CH3)3)"},
};

class LabelAudit : public testing::Test {
protected:
  static void SetUpTestSuite() { InitElements(); }
  TWorkBudget Budget{WorkSteps::Label};
};

// The check pays for what it does: each pair of the group's atoms looked at, each of its own
// steps, and each cut compared by every kind of atom and pair the group holds. Kinds: the
// group's elements, hydrogen among them, and the pairs it must find written; Cuts: the ways
// the text is cut that are compared.
TEST_F(LabelAudit, EachStepAndComparisonIsPaid) {
  struct TCase {
    const char16_t* Label;
    const char* Atoms;
    const char* Bonds;
    int64_t Kinds, Cuts;
  } const cases[] = {
      {u"CH2CH3", "R CH2 CH3", "1-2 2-3", 2, 1},          // C, H
      {u"OOH", "R O OH", "1-2 2-3", 3, 1},                // O, H, O-O
      {u"SO2Me", "R S O O CH3", "1-2 2=3 2=4 2-5", 5, 1}, // S, O, C, H, S-O
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(plat::Utf16ToUtf8(c.Label));
    const std::unique_ptr<TMolecule> g = Group(c.Atoms, c.Bonds);
    TWorkBudget budget;
    EXPECT_TRUE(LabelGroupMatchesText(*g, c.Label, Rules, budget));
    const int64_t atoms = g->AtomsCount();
    EXPECT_EQ(budget.Used(),
              WorkSteps::PerAtomPair * atoms * atoms +
                  WorkSteps::PerAuditStep * (LastAuditWork().Steps + c.Kinds * c.Cuts));
    EXPECT_GT(LastAuditWork().Steps, 0);
  }
}

// Each group held against the text: right groups pass, and each trap the readers once fell
// into is caught by the rule named beside it.
TEST_F(LabelAudit, GroupsHeldAgainstTheirText) {
  struct TCase {
    const char16_t* Label;
    const char* Atoms;
    const char* Bonds;
    bool Passes;
  } const cases[] = {
      // The formula: every element written, none added or lost; hydrogens as written.
      {u"CH2CH3", "R CH2 CH3", "1-2 2-3", true},
      {u"C2H5", "R CH2 CH3", "1-2 2-3", true},
      {u"CH2CH3", "R CH2 CH2 CH3", "1-2 2-3 3-4", false},
      {u"CH2CH3", "R CH2 CH2", "1-2 2-3", false}, // a written hydrogen lost
      {u"CH2D", "R CH2 D", "1-2 2-3", true},
      {u"CH2D", "R CH3", "1-2", true}, // D counts as a hydrogen
      {u"SO3H", "R S O O OH", "1-2 2=3 2=4 2-5", true},
      {u"\u0153O3H", "R S O O OH", "1-2 2=3 2=4 2-5", false}, // "œ" is no S
      {u"\"\u0153\"O3H", "R S O O OH", "1-2 2=3 2=4 2-5", false},
      {u"'s'O3H", "R S O O OH", "1-2 2=3 2=4 2-5", true},
      {u"NiPr2", "R N CH CH3 CH3 CH CH3 CH3", "1-2 2-3 3-4 3-5 2-6 6-7 6-8", true},
      {u"SnnBu", "R SnH2 CH2 CH2 CH2 CH3", "1-2 2-3 3-4 4-5 5-6", true}, // tin takes its own
      // Bonds between two heteroatoms written side by side only.
      {u"HOSO3", "R S O O O OH", "1-2 2=3 2=4 2-5 5-6", false}, // a peroxide
      {u"HOSO3", "R O S O O OH", "1-2 2-3 3=4 3=5 3-6", true},  // hydrogen sulfate
      {u"MeOSO3", "R S O O O O CH3", "1-2 2=3 2=4 2-5 5-6 6-7", false},
      {u"MeOSO3", "R O S O O O CH3", "1-2 2-3 3=4 3=5 3-6 6-7", true},
      {u"ClSO3", "R S O O O Cl", "1-2 2=3 2=4 2-5 5-6", false}, // a hypochlorite
      {u"ClSO3", "R O S O O Cl", "1-2 2-3 3=4 3=5 3-6", true},
      {u"H2NSO3", "R S O O O NH2", "1-2 2=3 2=4 2-5 5-6", false}, // an O-N bond
      {u"H2NSO3", "R O S O O NH2", "1-2 2-3 3=4 3=5 3-6", true},
      {u"CF3SO3", "R O S O O C F F F", "1-2 2-3 3=4 3=5 3-6 6-7 6-8 6-9", true},
      {u"SO2NH2", "R S O O NH2", "1-2 2=3 2=4 2-5", true},
      {u"MeSO2HN", "R NH S O O CH3", "1-2 2-3 3=4 3=5 3-6", true}, // the NH written after O2
      {u"HOSO2HN", "R NH S O O OH", "1-2 2-3 3=4 3=5 3-6", true},
      {u"SOHN", "R S O NH", "1-2 2=3 2-4", false}, // "OH" without a count: no S-N reach
      {u"ClO2S", "R S O O Cl", "1-2 2=3 2=4 2-5", true},
      {u"(MeO)2P(O)", "R P O O CH3 O CH3", "1-2 2=3 2-4 4-5 2-6 6-7", true},
      {u"OOH", "R O OH", "1-2 2-3", true},
      {u"O3", "R O O O", "1-2 2-3 3-4", false}, // copies made by a count
      {u"N3", "R N N N", "1-2 2=3 3=4", true},
      {u"SeOTs", "R Se O S O O C CH CH C CH CH CH3", // the selenenyl tosylate
       "1-2 2-3 3-4 4=5 4=6 4-7 7=8 8-9 9=10 10-11 11=12 12-7 10-13", true},
      // An O or S alone on a metal, the f-block or selenium is written after it.
      {u"ONp", "R Np O", "1-2 2=3", false},
      {u"OTb", "R Tb O", "1-2 2=3", false},
      {u"SNp", "R Np S", "1-2 2=3", false},
      {u"NpO", "R Np O", "1-2 2=3", true},
      {u"OsO4", "R O Os O O O", "1-2 2-3 3=4 3=5 3=6", true},
      {u"PhOSe", "R Se O C CH CH CH CH CH", "1-2 2=3 2-4 4=5 5-6 6=7 7-8 8=9 9-4", false},
      {u"PhSeO", "R Se O C CH CH CH CH CH", "1-2 2=3 2-4 4=5 5-6 6=7 7-8 8=9 9-4", true},
      {u"SeO2H", "R Se O OH", "1-2 2=3 2-4", true},
      {u"SeOTs", "R Se O S O O C CH CH C CH CH CH3", // an oxide before more is written
       "1-2 2=3 2-4 4=5 4=6 4-7 7=8 8-9 9=10 10-11 11=12 12-7 10-13", false},
      // The classes are the check's own: antimony and tin are no metals to the valence
      // rules, yet an oxide written before them is not theirs.
      {u"OSb", "R Sb O", "1-2 2=3", false},
      {u"SbO", "R Sb O", "1-2 2=3", true},
      {u"OSn", "R Sn O", "1-2 2=3", false},
      {u"OSnBu3", "R O Sn CH2 CH2 CH2 CH3", "1-2 2-3 3-4 4-5 5-6 6-7", false}, // formula
      {u"OTe", "R Te O", "1-2 2=3", false},
      {u"TeO", "R Te O", "1-2 2=3", true},
      {u"O2N", "R N O O", "1-2 2=3 2=4", true}, // a non-metal's oxide may be written before it
      // A nitroso group on a carbon with hydrogens only where its "=" is written: the
      // formula of an amide, an oxime or a morpholinyl spells none.
      {u"CH2NO", "R CH2 N O", "1-2 2-3 3=4", false},
      {u"CH2N=O", "R CH2 N O", "1-2 2-3 3=4", true},
      {u"CH2N(=O)", "R CH2 N O", "1-2 2-3 3=4", true},
      {u"C2H4NO", "R CH2 CH2 N O", "1-2 2-3 3-4 4=5", false},
      {u"CH2NS", "R CH2 N S", "1-2 2-3 3=4", false},
      {u"CH2NSe", "R CH2 N Se", "1-2 2-3 3=4", false},
      {u"CH2N=Se", "R CH2 N Se", "1-2 2-3 3=4", true},
      {u"CH2N=S", "R CH2 N Se", "1-2 2-3 3=4", false},             // an "=S" is no "=Se"
      {u"NHNO", "R NH N O", "1-2 2-3 3=4", true},                  // on an N: the nitrosamine
      {u"CMe2NO", "R C CH3 CH3 N O", "1-2 2-3 2-4 2-5 5=6", true}, // no hydrogen to move
      {u"ONO", "R O N O", "1-2 2-3 3=4", true},
      {u"CH2NO2", "R CH2 N+ O O-", "1-2 2-3 3=4 3-5", true}, // the nitro group's N is charged
      // An N=N only with its "=": "NNPh" spells no azo group; the azide's are cumulated.
      {u"NNC", "R N N CH3", "1-2 2=3 3-4", false},
      {u"N=NC", "R N N CH3", "1-2 2=3 3-4", true},
      {u"N3", "R N N N", "1-2 2=3 3=4", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(plat::Utf16ToUtf8(c.Label) + " as " + c.Atoms);
    const auto g = Group(c.Atoms, c.Bonds);
    EXPECT_EQ(LabelGroupMatchesText(*g, c.Label, Rules, Budget), c.Passes)
        << fromtexttest::CanonicalBonds(*g);
  }
}

// The rules are read wherever their names occur, as the readers may apply them.
TEST_F(LabelAudit, RulesReadWhereverTheirNamesOccur) {
  const auto methoxy = Group("R O CH3", "1-2 2-3");
  EXPECT_TRUE(LabelGroupMatchesText(*methoxy, u"OMe", Rules, Budget));
  EXPECT_FALSE(LabelGroupMatchesText(*methoxy, u"OMe", {}, Budget));
  EXPECT_FALSE(LabelGroupMatchesText(*methoxy, u"OEt", Rules, Budget));
  // A tosylate: the O beside the S the rule's formula begins with.
  const auto tosylate =
      Group("R O S O O C CH CH C CH CH CH3", "1-2 2-3 3=4 3=5 3-6 6=7 7-8 8=9 9-10 10=11 11-6 9-12");
  EXPECT_TRUE(LabelGroupMatchesText(*tosylate, u"OTs", Rules, Budget));
  EXPECT_TRUE(LabelGroupMatchesText(*tosylate, u"TsO", Rules, Budget));
}

// Fails the test that runs it past a bound no check should need: a bound removed shows as a
// failure, never as a test that runs on.
struct TStepGuardTripped {};
void GuardSteps(int64_t Steps) {
  if (Steps > 4 * int64_t(MaxAuditSteps)) throw TStepGuardTripped{};
}
class LabelAuditBounds : public LabelAudit {
protected:
  void SetUp() override { AuditStepHook = GuardSteps; }
  void TearDown() override { AuditStepHook = nullptr; }
};

// A text cut more ways than are tried is refused, at a bounded cost: each "OMe" cuts two ways
// (the rule, or O and "Me") that spell the same, so the ways kept stay few while the steps
// double with each; the step bound stops it.
TEST_F(LabelAuditBounds, TextsCutTooManyWaysAreRefused) {
  std::u16string label;
  for (int k = 0; k < 40; ++k) label += u"OMe";
  std::string atoms = "R", bonds;
  for (int k = 0; k < 40; ++k) {
    atoms += " O CH3";
    bonds += " " + std::to_string(2 * k + 1) + "-" + std::to_string(2 * k + 2) + " " +
             std::to_string(2 * k + 2) + "-" + std::to_string(2 * k + 3);
  }
  const auto g = Group(atoms, bonds);
  EXPECT_NO_THROW(EXPECT_FALSE(LabelGroupMatchesText(*g, label, Rules, Budget)));
  EXPECT_TRUE(LastAuditWork().StepBound);
  EXPECT_FALSE(LastAuditWork().CutBound);
  EXPECT_LE(LastAuditWork().Steps, int64_t(MaxAuditSteps) + 1);
  // Written once, the same group passes.
  EXPECT_TRUE(LabelGroupMatchesText(*Group("R O CH3", "1-2 2-3"), u"OMe", Rules, Budget));
  EXPECT_FALSE(LastAuditWork().StepBound);
}

// Nine names each read as one of two elements spell 512 different groups: past the ways kept
// the text is refused, though one of them is the group and the steps stay within their bound.
TEST_F(LabelAuditBounds, TextsSpellingTooManyGroupsAreRefused) {
  const char16_t* const elements[][2] = {{u"N", u"P"},   {u"S", u"Se"},  {u"B", u"Si"},
                                         {u"As", u"Ge"}, {u"Te", u"Sn"}, {u"Al", u"Ga"},
                                         {u"Sb", u"Bi"}, {u"Pb", u"Tl"}, {u"In", u"Hg"}};
  std::vector<TAuditRule> rules;
  std::u16string label;
  std::string atoms = "R", bonds;
  for (size_t k = 0; k < std::size(elements); ++k) {
    const std::u16string name = u"Q" + std::u16string(1, char16_t(u'a' + k));
    for (const char16_t* e : elements[k]) rules.emplace_back(name, e);
    label += name;
    atoms += " " + plat::Utf16ToUtf8(elements[k][1]);
    bonds += " " + std::to_string(k + 1) + "-" + std::to_string(k + 2);
  }
  const auto g = Group(atoms, bonds);
  EXPECT_NO_THROW(EXPECT_FALSE(LabelGroupMatchesText(*g, label, rules, Budget)));
  EXPECT_TRUE(LastAuditWork().CutBound);
  EXPECT_FALSE(LastAuditWork().StepBound);
  EXPECT_LT(LastAuditWork().Steps, int64_t(MaxAuditSteps));
  // Five names spell 32 groups, and the group is one of them.
  label.resize(10);
  const size_t kept = 5;
  atoms = "R", bonds.clear();
  for (size_t k = 0; k < kept; ++k) {
    atoms += " " + plat::Utf16ToUtf8(elements[k][1]);
    bonds += " " + std::to_string(k + 1) + "-" + std::to_string(k + 2);
  }
  EXPECT_TRUE(LabelGroupMatchesText(*Group(atoms, bonds), label, rules, Budget));
  EXPECT_EQ(LastAuditWork().Cuts, 32);
}

// Counts multiplied through nested brackets saturate: read as far as any text may ask, they
// never overflow and match no group.
TEST_F(LabelAuditBounds, HugeCountsMatchNoGroup) {
  const auto oxygen = Group("R O", "1-2");
  for (const std::u16string_view label :
       {u"((((O99999)99999)99999)99999)99999", u"(((((O255)255)255)255)255)255O",
        u"((((N99999)99999)99999)99999)99999", u"(((OsO99999)99999)99999)99999",
        u"(((Qa99999)99999)99999)99999"}) {
    SCOPED_TRACE(plat::Utf16ToUtf8(label));
    EXPECT_FALSE(LabelGroupMatchesText(*oxygen, label, {{u"Qa", u"(O9)"}}, Budget));
  }
}

// Without the check, the readers answer the traps below with another group; with it, each is
// refused. (Drawn on the left, so that the text may be read from its far end.)
class LabelAuditInTheReader : public ShippedLabelRulesTest {};

TEST_F(LabelAuditInTheReader, TrapsAreRefusedOnlyWithTheCheck) {
  const std::u16string_view traps[] = {u"ONp", u"OTb", u"OPu", u"SNp", u"PhOSe", u"SeOTs"};
  for (const std::u16string_view label : traps) {
    SCOPED_TRACE(plat::Utf16ToUtf8(label));
    std::unique_ptr<TFromTextMolecule> m;
    {
      plat::test::TScopedSet unchecked(LabelAuditOn, false);
      EXPECT_NO_THROW(m = TFromTextMolecule::Create(label, true, TLabelSide::Unknown, TCallBudget()));
    }
    EXPECT_THROW(TFromTextMolecule::Create(label, true, TLabelSide::Unknown, TCallBudget()), EFail);
  }
  // Groups the check lets through read the same either way.
  for (const std::u16string_view label : {u"OTs", u"CF3SO3", u"MeOSO3", u"SO2NH2"}) {
    SCOPED_TRACE(plat::Utf16ToUtf8(label));
    std::string off;
    {
      plat::test::TScopedSet unchecked(LabelAuditOn, false);
      off = fromtexttest::CanonicalBonds(
          *TFromTextMolecule::Create(label, true, TLabelSide::Unknown, TCallBudget()));
    }
    EXPECT_EQ(fromtexttest::CanonicalBonds(*TFromTextMolecule::Create(label, true, TLabelSide::Unknown, TCallBudget())), off);
  }
}

} // namespace
