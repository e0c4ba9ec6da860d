#include "molecule/labelpolicy.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/workbudget_testutil.h"
#include "molecule/labels_testutil.h"
#include "platform/unicode.h"

namespace {

class LabelPolicyTable : public ShippedLabelRulesTest {};

std::string Read(std::u16string_view Label, TLabelSide Side) { return ReadLabelBonds(Label, Side); }

// A label read as a species of its own, not bonded to an atom.
std::string ReadAlone(std::u16string_view Label) {
  try {
    return fromtexttest::CanonicalBonds(*TFromTextMolecule::Create(Label, false, TLabelSide::Unknown, TCallBudget()));
  } catch (const EFail&) {
    return "refused";
  }
}

// Rules of a case's own in place of the shipped ones (none: the shipped rules).
void LoadRules(std::u16string_view Text) {
  static std::u16string rules;
  rules = Text;
  ExpandFoldersHook = [] { return std::vector<std::u16string>{u"/nonexistent-tbx-root"}; };
  ExpandBuiltInHook = Text.empty() ? ShippedExpandRulesText : [] { return rules; };
  FreeExpandRules();
}

// Each row of the table with a label whose reading it alone decides: with the row in force
// the label reads so whether the last check is on or off; with the row switched off (the last
// check off, which would refuse some of them on its own) the label reads otherwise. A row that
// decides nothing fails here, and so does a row without a case.
struct TRowCase {
  TLabelPolicy Policy;
  std::u16string_view Label;
  TLabelSide Side;
  const char* Reading; // with the row in force: the group's bonds, or "refused"
  bool Alone = false;  // read as a species of its own (Side unused)
  std::u16string_view Rules = {}; // rules of its own; none: the shipped rules
};
constexpr TLabelSide Right = TLabelSide::Right, Left = TLabelSide::Unknown;
const TRowCase RowCases[] = {
    {TLabelPolicy::CountsSpelledOut, u"C2F5", Right, "C-C C-F C-F C-F C-F C-F C-R"},
    {TLabelPolicy::FirstAtomBondsOn, u"NC", Right, "refused"}, // no nitrile turned round
    {TLabelPolicy::OxygensLeadOn, u"CF3SO3", Left, "C-F C-F C-F C-S O-R O-S O=S O=S"},
    {TLabelPolicy::NoRuleOnItsOxide, u"SOMe", Right, "CH3-S O=S R-S"},
    {TLabelPolicy::CompoundRuleAsEnd, u"ClCH2SMeN", Left, "CH2-CL CH2-S CH3-N N-R N-S"},
    {TLabelPolicy::SymbolFirst, u"SOsBu", Right, "CH-CH2 CH-CH3 CH-S CH2-CH3 O=S R-S"}, // no Os
    {TLabelPolicy::MassNumbers, u"13CH3", Right, "13CH3-R"}, // no stray number
    {TLabelPolicy::MassNumbers, u"CH(18F)2", Left, "18F-CH 18F-CH CH-R"},
    {TLabelPolicy::RingPositions, u"C6H4OMe-o", Right, // 2-methoxyphenyl
     "C-CH C-CH C-O C-R C=C CH-CH CH3-O CH=CH CH=CH"},
    {TLabelPolicy::BenzenePlaces, u"C6H4Cl", Right, "refused"},  // no para chosen
    {TLabelPolicy::BenzenePlaces, u"C6H3Cl2", Right, "refused"}, // no 3,5 chosen
    {TLabelPolicy::RingPositions, u"m-ClC6H4", Left, "C-CH C-CH C-CL C-R C=CH C=CH CH-CH CH=CH"},
    {TLabelPolicy::CounterIons, u"NMe3+ I-", Right, "CH3-N(+) CH3-N(+) CH3-N(+) I(-) N(+)-R"},
    {TLabelPolicy::CounterIons, u"Cl- H3N+", Left, "CL(-) N(+)H3-R"},
    {TLabelPolicy::HeteroarylFormula, u"C4H3S", Right, "refused"},      // no 2-thienyl or 3-
    {TLabelPolicy::SaturatedRingFormula, u"C4H8NO", Right, "refused"},  // no nitrosobutyl
    {TLabelPolicy::SymbolThenChalcogen, u"NpO", Left, "refused"},       // no Np=O
    {TLabelPolicy::SymbolThenChalcogen, u"CmO(CH2)2", Left, "refused"}, // no Cm=O
    {TLabelPolicy::RulesCutTwoWays, u"NMesBu", Right, "refused"},
    {TLabelPolicy::CarbonylAgrees, u"MeOOCOOCH2", Left, "refused"},      // MeOC(O)OO- or MeOOC(O)O-
    {TLabelPolicy::BothWaysAgree, u"COMeO", Left, "refused"},            // C(=O)OMe or OC(=O)Me
    {TLabelPolicy::BothWaysAgree, u"NCO", Left, "refused"},              // N=C=O or OC#N
    {TLabelPolicy::HydroxyOrFormyl, u"OHCOO", Left, "refused"},          // HOC(O)O- or HC(O)OO-
    {TLabelPolicy::LeadingEndsAgree, u"HHCCN", Left, "refused"},         // HC#CNH- or NCCH2-
    {TLabelPolicy::NitroOrEster, u"PhN=NO2C", Left, "refused"},          // C(NO2)=N or N-OC(O)
    {TLabelPolicy::CarbonylOrPeroxide, u"ClOCO", Left, "refused"},       // ClC(O)O- or ClOC(O)-
    {TLabelPolicy::CarbonylOrPeroxide, u"HOOCON=CH", Right, "refused"},  // HOC(O)O- or HOOC(O)
    {TLabelPolicy::OxidesOrPeroxide, u"SOOOCH2CO2Et", Right, "refused"}, // SO2O- or S(O)OO-
    {TLabelPolicy::OxidesOrPeroxide, u"EtO2CCH2OOOS", Left, "refused"},
    {TLabelPolicy::OxidesOrPeroxide, u"CH2NOO", Right, "refused"}, // the nitro, or N(O)O
    {TLabelPolicy::NitrogenHydrogens, u"F5C2NHNHN=NHN", Left, "refused"},
    {TLabelPolicy::StereoDescriptor, u"(S)-CH(OH)Me", Right, "refused"}, // no S in the chain
    {TLabelPolicy::StereoDescriptor, u"(S)CH(Me)Ph", Left, "refused"},
    {TLabelPolicy::CountOrMassNumber, u"C15N", Right, "refused"}, // no C15 chain, no C#15N
    {TLabelPolicy::TwoMeanings, u"Ns", Right, "refused"},         // no 4-nosyl chosen
    {TLabelPolicy::TwoMeanings, u"CH2Py", Left, "refused"},
    {TLabelPolicy::GenericLabel, u"Ar", Right, "refused", true}, // no argon
    // A compound rule ("OMe") that means another group than its units ("O", "Me").
    {TLabelPolicy::PlainUnitsAgree, u"OMe", Right, "refused", false, u"Me CH3\nOMe OC2H5\n"},
    {TLabelPolicy::PlainUnitsAgree, u"OMe", Left, "refused", false, u"Me CH3\nOMe OC2H5\n"},
};

TEST_F(LabelPolicyTable, EachRowDecidesItsOwnCase) {
  for (const TLabelPolicyRow& row : LabelPolicies) {
    SCOPED_TRACE(std::string(row.Name));
    EXPECT_EQ(&row - LabelPolicies, ptrdiff_t(row.Policy)) << "the table's order";
    size_t cases = 0;
    for (const TRowCase& c : RowCases) {
      if (c.Policy != row.Policy) continue;
      ++cases;
      SCOPED_TRACE(plat::Utf16ToUtf8(c.Label));
      LoadRules(c.Rules);
      const auto read = [&] { return c.Alone ? ReadAlone(c.Label) : Read(c.Label, c.Side); };
      for (const bool audit : {false, true}) {
        plat::test::TScopedSet checked(LabelAuditOn, audit);
        EXPECT_EQ(read(), c.Reading) << (audit ? "checked" : "unchecked");
      }
      {
        plat::test::TScopedSet unchecked(LabelAuditOn, false);
        TLabelPolicySwitch off(row.Policy, false);
        EXPECT_NE(read(), c.Reading) << "the row switched off";
      }
      LoadRules({});
    }
    EXPECT_GT(cases, 0u) << "a row without a case";
  }
}

// The stage column decides where a row is asked: moved to a stage that asks no row of its kind,
// each row leaves its case to read otherwise, as switched off. A refusal a loop asks moves with
// its row: to another stage of token refusals, or from the named ones to those a stage names
// when it cannot prepare a text, it refuses there.
TEST_F(LabelPolicyTable, EachRowMovedToAnotherStageLeavesItsCase) {
  for (const TLabelPolicyRow& row : LabelPolicies) {
    SCOPED_TRACE(std::string(row.Name));
    const TLabelStage elsewhere =
        row.Stage == TLabelStage::Parts ? TLabelStage::Verdict : TLabelStage::Parts;
    for (const TRowCase& c : RowCases) {
      if (c.Policy != row.Policy) continue;
      SCOPED_TRACE(plat::Utf16ToUtf8(c.Label));
      LoadRules(c.Rules);
      plat::test::TScopedSet unchecked(LabelAuditOn, false);
      TLabelPolicyMove moved(row.Policy, elsewhere);
      EXPECT_FALSE(AllLabelPoliciesOn());
      EXPECT_NE(c.Alone ? ReadAlone(c.Label) : Read(c.Label, c.Side), c.Reading);
      LoadRules({});
    }
  }
  {
    // A heteroaryl formula refused as its text is cut, moved to the stage of a label drawn
    // elsewhere than to the right: refused there only.
    TLabelPolicyMove moved(TLabelPolicy::HeteroarylFormula, TLabelStage::TowardsAtom);
    EXPECT_NE(Read(u"C4H3S", Right), "refused");
    EXPECT_EQ(Read(u"C4H3S", Left), "refused");
  }
  {
    TLabelPolicyMove moved(TLabelPolicy::TwoMeanings, TLabelStage::Prepared);
    EXPECT_EQ(Read(u"Ns", Right), "refused");
    const std::optional<TLabelRefusal> why = LabelRefusalOf(u"Ns");
    ASSERT_TRUE(why.has_value());
    EXPECT_EQ(why->Policy, TLabelPolicy::TwoMeanings);
  }
  EXPECT_TRUE(AllLabelPoliciesOn());
}

TLabelTokens Tokens(std::u16string_view Text);

// The stages that ask their refusals in a loop over the table reach a row through its token
// predicate, and those that name them through its namer; those whose reading rows are steps
// over a case, through its step: a row of theirs without one would never be asked.
TEST_F(LabelPolicyTable, EveryRowALoopAsksHasItsStep) {
  for (const TLabelPolicyRow& row : LabelPolicies) {
    SCOPED_TRACE(std::string(row.Name));
    EXPECT_FALSE(row.Predicate.empty());
    const bool looped = row.Stage == TLabelStage::Rules || row.Stage == TLabelStage::Cut ||
                        row.Stage == TLabelStage::TowardsAtom ||
                        row.Stage == TLabelStage::TurnedRound;
    if (looped && row.Kind == TLabelPolicyKind::Refusal) {
      EXPECT_NE(row.Tests, nullptr) << row.Predicate;
    }
    if (row.Stage == TLabelStage::Named) {
      EXPECT_NE(row.Names, nullptr) << row.Predicate;
    }
    // The stages that take their reading rows as steps over a case.
    if (row.Kind == TLabelPolicyKind::Reading) {
      EXPECT_EQ(row.Prepares != nullptr, row.Stage == TLabelStage::Prepared) << row.Predicate;
      EXPECT_EQ(row.Splits != nullptr, row.Stage == TLabelStage::Parts) << row.Predicate;
      EXPECT_EQ(row.Tests != nullptr, row.Stage == TLabelStage::TurnedRound) << row.Predicate;
      EXPECT_EQ(row.Bars != nullptr, row.Stage == TLabelStage::Rules) << row.Predicate;
      EXPECT_EQ(row.Keeps != nullptr, row.Stage == TLabelStage::Units) << row.Predicate;
    }
    // Every reading row is asked through a step of its stage's loop.
    if (row.Kind == TLabelPolicyKind::Reading) {
      const int32_t steps = (row.Tests != nullptr) + (row.Prepares != nullptr) +
                            (row.Splits != nullptr) + (row.Bars != nullptr) +
                            (row.Keeps != nullptr) + (row.Weighs != nullptr);
      EXPECT_EQ(steps, 1) << row.Predicate;
    }
  }
  // An O after an S written plainly takes no rule, nor does a compound end group before an
  // atom; asked at another stage, no row bars them.
  const TLabelTokens sulfur = Tokens(u"SO");
  TRuleStart oxide;
  oxide.Before = &sulfur[0], oxide.At = &sulfur[1];
  EXPECT_TRUE(BarredAt(TLabelStage::Rules, oxide));
  TRuleStart oxideElsewhere;
  oxideElsewhere.Before = &sulfur[0], oxideElsewhere.At = &sulfur[1];
  EXPECT_FALSE(BarredAt(TLabelStage::Units, oxideElsewhere));
  const TLabelTokens methoxy = Tokens(u"OCH3");
  TRuleStart end;
  end.Formula = &methoxy, end.After = u"N";
  EXPECT_TRUE(BarredAt(TLabelStage::Rules, end));
  // Drawn right, "NC" is read as written only: the reading row of the stage turned round.
  EXPECT_TRUE(HeldAt(TLabelStage::TurnedRound, Tokens(u"NC")));
  EXPECT_FALSE(HeldAt(TLabelStage::TurnedRound, Tokens(u"CH3")));
  EXPECT_FALSE(HeldAt(TLabelStage::Cut, Tokens(u"NC")));
  // A salt's parts come from the Parts stage's rows, and a part's text from the Prepared
  // stage's in both sweeps: asked at another stage, no row splits or prepares it.
  EXPECT_EQ(PartsAt(TLabelStage::Parts, Tokens(u"NMe3+ I-")).size(), 2u);
  EXPECT_EQ(PartsAt(TLabelStage::Verdict, Tokens(u"NMe3+ I-")).size(), 1u);
  const auto prepared = [](TLabelStage Stage, TPreparedCase::TSweep Sweep, std::u16string_view T) {
    const TLabelCut text(T);
    std::optional<TLabelCut> own;
    TPreparedCase c{Sweep, &text, own};
    PreparedAt(Stage, c);
    return c.Unplaced ? std::u16string(u"unplaced") : std::u16string(c.Text->Text);
  };
  EXPECT_NE(prepared(TLabelStage::Prepared, TPreparedCase::Spell, u"CD3"), u"CD3");
  EXPECT_EQ(prepared(TLabelStage::Prepared, TPreparedCase::Place, u"CD3"), u"CD3");
  EXPECT_EQ(prepared(TLabelStage::Parts, TPreparedCase::Spell, u"CD3"), u"CD3");
  EXPECT_NE(prepared(TLabelStage::Prepared, TPreparedCase::Place, u"13CH3"), u"13CH3");
  EXPECT_EQ(prepared(TLabelStage::Prepared, TPreparedCase::Spell, u"13CH3"), u"13CH3");
  EXPECT_EQ(prepared(TLabelStage::Prepared, TPreparedCase::Place, u"4-C6H4C6H4"), u"unplaced");
  // Asked of no text, or of one no row refuses, a loop refuses nothing.
  for (const TLabelStage stage :
       {TLabelStage::Rules, TLabelStage::Cut, TLabelStage::TowardsAtom, TLabelStage::TurnedRound}) {
    EXPECT_FALSE(RefusedAt(stage, {}));
    EXPECT_FALSE(RefusedAt(stage, Tokens(u"CH2CH2OH")));
  }
  EXPECT_TRUE(RefusedAt(TLabelStage::Cut, Tokens(u"C4H3S")));
  EXPECT_TRUE(RefusedAt(TLabelStage::TurnedRound, Tokens(u"OHCOO")));
  EXPECT_FALSE(RefusedAt(TLabelStage::Cut, Tokens(u"OHCOO")));
  EXPECT_TRUE(RefusedAt(TLabelStage::Rules, Tokens(u"Ar")));
  EXPECT_FALSE(RefusedAt(TLabelStage::Cut, Tokens(u"Ar")));
}

// A reading kept while a row was off would outlive the switch: nothing is remembered then.
TEST_F(LabelPolicyTable, NothingIsRememberedWhileARowIsOff) {
  {
    TLabelPolicySwitch off(TLabelPolicy::HeteroarylFormula, false);
    EXPECT_FALSE(AllLabelPoliciesOn());
    EXPECT_NE(Read(u"C4H3S", Right), "refused");
    EXPECT_NE(Read(u"C4H3S", Right), "refused");
    EXPECT_FALSE(LastLabelWork().Remembered);
  }
  EXPECT_TRUE(AllLabelPoliciesOn());
  EXPECT_EQ(Read(u"C4H3S", Right), "refused");
}

// Rules whose compound text ("OMe") means another group than its plain units ("O", "Me"): the
// two readings disagree and the label is refused, unless the row is off.
TEST_F(LabelPolicyTable, PlainUnitsMustAgreeWithACompoundRule) {
  ExpandFoldersHook = [] { return std::vector<std::u16string>{u"/nonexistent-tbx-root"}; };
  ExpandBuiltInHook = [] { return std::u16string(u"Me CH3\nOMe OC2H5\n"); };
  FreeExpandRules();
  const std::string ethoxy = "CH2-CH3 CH2-O O-R";
  for (const bool audit : {false, true}) {
    plat::test::TScopedSet checked(LabelAuditOn, audit);
    EXPECT_EQ(Read(u"OMe", Right), "refused");
    EXPECT_EQ(Read(u"O", Right) + Read(u"Me", Right), "refusedCH3-R");
  }
  plat::test::TScopedSet unchecked(LabelAuditOn, false);
  TLabelPolicySwitch off(TLabelPolicy::PlainUnitsAgree, false);
  EXPECT_EQ(Read(u"OMe", Right), ethoxy);
}

TEST_F(LabelPolicyTable, GenericLabelsAreKindsOfGroups) {
  for (std::u16string_view label : {u"Ar", u"Het", u"Np", u" X ", u"R'"}) {
    SCOPED_TRACE(plat::Utf16ToUtf8(label));
    EXPECT_TRUE(IsGenericLabel(label));
    EXPECT_EQ(Read(label, Right), "refused");
    TLabelPolicySwitch off(TLabelPolicy::GenericLabel, false);
    EXPECT_FALSE(IsGenericLabel(label));
  }
  for (std::u16string_view label : {u"Ph", u"NpO", u"Arg", u"Xe"}) EXPECT_FALSE(IsGenericLabel(label));
}

TLabelTokens Tokens(std::u16string_view Text) {
  TLabelTokens t;
  EXPECT_TRUE(LexLabel(Text, t));
  return t;
}

// The predicates over the label's tokens, each on texts it holds for and texts beside them.
TEST_F(LabelPolicyTable, PredicatesOverTheTokens) {
  using TPredicate = bool (*)(const TLabelTokens&);
  struct TCase {
    const char* Name;
    TPredicate Holds;
    std::u16string_view Text;
    bool Expected;
  } const cases[] = {
      {"heteroaryl", HeteroarylFormula, u"C4H3S", true},
      {"heteroaryl", HeteroarylFormula, u"C4H3O", true},
      {"heteroaryl", HeteroarylFormula, u"CH2C4H3S", true},
      {"heteroaryl", HeteroarylFormula, u"C6H5S", false}, // phenylthio
      {"heteroaryl", HeteroarylFormula, u"C4H3", false},
      {"saturated ring", SaturatedRingFormula, u"C4H8NO", true},
      {"saturated ring", SaturatedRingFormula, u"C5H10N", true},
      {"saturated ring", SaturatedRingFormula, u"C4H9N2", true},
      {"saturated ring", SaturatedRingFormula, u"C2H5NO2", false}, // nitroethyl
      {"saturated ring", SaturatedRingFormula, u"C2H5SO3H", false},
      {"saturated ring", SaturatedRingFormula, u"C2H4N3", false}, // azidoethyl
      {"saturated ring", SaturatedRingFormula, u"C2H5O", false},
      {"symbol then chalcogen", SymbolThenChalcogen, u"NpO", true},
      {"symbol then chalcogen", SymbolThenChalcogen, u"PuS", true},
      {"symbol then chalcogen", SymbolThenChalcogen, u"ClO", false},
      {"symbol then chalcogen", SymbolThenChalcogen, u"NO", false},
      {"symbol then chalcogen", SymbolThenChalcogen, u"NpO2", false},
      // With more after the O or S, a metal's symbol only: the O or S links it on.
      {"symbol then chalcogen", SymbolThenChalcogen, u"PuOCH2", true},
      {"symbol then chalcogen", SymbolThenChalcogen, u"NpO2C", true},
      {"symbol then chalcogen", SymbolThenChalcogen, u"Cm\uE000(OCH3)\uE001N", true},
      {"symbol then chalcogen", SymbolThenChalcogen, u"SeOCH3", false},
      {"symbol then chalcogen", SymbolThenChalcogen, u"SiOCH3", false},
      {"symbol then chalcogen", SymbolThenChalcogen, u"PuOH", false},
      {"hydroxy or formyl", HydroxyOrFormyl, u"OHCOO", true},
      {"hydroxy or formyl", HydroxyOrFormyl, u"CH2OHCO", true},
      {"hydroxy or formyl", HydroxyOrFormyl, u"OHCNH", false}, // the formamido
      {"hydroxy or formyl", HydroxyOrFormyl, u"OHCCH2", false},
      {"hydroxy or formyl", HydroxyOrFormyl, u"HOCOO", false},
      {"nitro or ester", NitroOrEster, u"PhN=NO2C", true},
      {"nitro or ester", NitroOrEster, u"MeNO2CCH2", true},
      {"nitro or ester", NitroOrEster, u"CH2NO2", false},
      {"nitro or ester", NitroOrEster, u"NO2C6H4", false},
      {"nitro or ester", NitroOrEster, u"NHO2C", false},
      {"carbonyl or peroxide", CarbonylOrPeroxide, u"ClOCOC(O)O", true},
      {"carbonyl or peroxide", CarbonylOrPeroxide, u"HOOCOSO2", true},
      {"carbonyl or peroxide", CarbonylOrPeroxide, u"EtOCOCH2", false},
      {"carbonyl or peroxide", CarbonylOrPeroxide, u"HOOCCH2", false},
      {"oxides or peroxide", OxidesOrPeroxide, u"SOOOMe", true},
      {"oxides or peroxide", OxidesOrPeroxide, u"CH2OOOP", true},
      {"oxides or peroxide", OxidesOrPeroxide, u"SO3CH2", false},
      {"oxides or peroxide", OxidesOrPeroxide, u"SOOCH2", false},
      {"oxides or peroxide", OxidesOrPeroxide, u"COOOMe", false},
      {"oxides or peroxide", OxidesOrPeroxide, u"OOOSO2CCl3", false}, // the S has its own
      {"oxides or peroxide", OxidesOrPeroxide, u"CH2NOO", true},
      {"oxides or peroxide", OxidesOrPeroxide, u"MeSO3OOS", true},
      {"oxides or peroxide", OxidesOrPeroxide, u"MeSO3OS", false},
      {"oxides or peroxide", OxidesOrPeroxide, u"CH=NOOCH3", false},
      {"oxides or peroxide", OxidesOrPeroxide, u"CH2NO2", false},
      {"hydrogens of nitrogens", NitrogenHydrogens, u"NHNHN=NHN", true},
      {"hydrogens of nitrogens", NitrogenHydrogens, u"CH2OHNMeSiHN", true},
      {"hydrogens of nitrogens", NitrogenHydrogens, u"MeNHN", false},
      {"hydrogens of nitrogens", NitrogenHydrogens, u"NHNHNH", false},
      {"first atom bonds on", FirstAtomBondsOn, u"NC", true},
      {"first atom bonds on", FirstAtomBondsOn, u"ONp", true},
      {"first atom bonds on", FirstAtomBondsOn, u"OH", false},
      {"first atom bonds on", FirstAtomBondsOn, u"HOCH2", false},
      {"first atom bonds on", FirstAtomBondsOn, u"ClCH2", false},
      {"first atom bonds on", FirstAtomBondsOn, u"F3C", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + " " + plat::Utf16ToUtf8(c.Text));
    EXPECT_EQ(c.Holds(Tokens(c.Text)), c.Expected);
  }
}

TEST_F(LabelPolicyTable, CountsSpelledOutAsTheReaderReadsThem) {
  const std::pair<std::u16string_view, std::u16string_view> cases[] = {
      {u"CD3", u"C(D)3"},         {u"OCD2CD3", u"OC(D)2C(D)3"},
      {u"C2F5", u"CF2CF3"},       {u"F5C2", u"F3CF2C"},
      {u"C4F9SO3", u"CF3CF2CF2CF2SO3"}, {u"(CF2)3CF3", u"CF2CF2CF2CF3"},
      {u"CH2CF3", u"CH2CF3"},     {u"C2H5", u"C2H5"},
  };
  for (const auto& [label, spelled] : cases) {
    SCOPED_TRACE(plat::Utf16ToUtf8(label));
    const auto shown = [&] {
      const std::optional<TLabelTokens> r = CountsSpelledOut(TLabelCut(label));
      return r ? TokensText(*r) : std::u16string(label);
    };
    EXPECT_EQ(shown(), spelled);
    TLabelPolicySwitch off(TLabelPolicy::CountsSpelledOut, false);
    EXPECT_EQ(shown(), label);
  }
}

// The end atoms written first, moved onto the atom after them: hydrogens join its own, the
// others are written after it; a text that starts otherwise gives nothing.
TEST_F(LabelPolicyTable, LeadingEndsOnTheNextAtom) {
  const std::pair<std::u16string_view, std::u16string_view> cases[] = {
      {u"ClCFe", u"CClFe"}, {u"HHCCN", u"CH2CN"},  {u"H2CCN", u"CH2CN"},
      {u"Cl2CH", u"CHCl2"}, {u"DCCH", u"CDCH"},    {u"HClCO", u"CHClO"},
      {u"CH2Cl", u""},      {u"ClF", u""},         {u"H(C3H7)C", u""},
  };
  for (const auto& [label, moved] : cases) {
    SCOPED_TRACE(plat::Utf16ToUtf8(label));
    EXPECT_EQ(TokensText(LeadingEndsOnNextAtom(Tokens(label))), moved);
    TLabelPolicySwitch off(TLabelPolicy::LeadingEndsAgree, false);
    EXPECT_EQ(TokensText(LeadingEndsOnNextAtom(Tokens(label))), u"");
  }
  // Where both readings give one group, the label reads ("ClCH2": CH2Cl- either way).
  EXPECT_EQ(Read(u"ClCH2", Right), "CH2-CL CH2-R");
  EXPECT_EQ(Read(u"F3C", Right), "C-F C-F C-F C-R");
}

} // namespace

namespace {

// Rules that begin one another (Me, Mes; Tr, Trt) cut some labels two ways.
TEST(LabelPolicyPredicates, RulesCutTwoWays) {
  const std::vector<std::u16string> rules{u"Me", u"Mes", u"sBu", u"Bu", u"tBu", u"Tr", u"Trt"};
  struct TCase {
    std::u16string_view Label;
    bool TwoWays;
  } cases[] = {
      {u"NMesBu", true},   // Mes and Bu, or Me and sBu
      {u"TrtBu", true},    // Trt and Bu, or Tr and tBu
      {u"NMes", false},    // mesityl alone
      {u"NMeBu", false},
      {u"CH2Mes", false},
      {u"OsBu", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(plat::Utf16ToUtf8(c.Label));
    EXPECT_EQ(RulesCutTwoWays(c.Label, rules), c.TwoWays);
  }
  // Against the definition itself, every triple of rules, on labels and rule lists of few
  // letters (so that rules begin one another often): the same answer.
  auto byDefinition = [](std::u16string_view L, const std::vector<std::u16string>& R) {
    auto at = [&](size_t P, const std::u16string& T) {
      return !T.empty() && L.substr(P, T.size()) == T;
    };
    for (size_t p = 0; p < L.size(); ++p)
      for (const std::u16string& longer : R)
        for (const std::u16string& shorter : R)
          for (const std::u16string& next : R)
            if (at(p, longer) && at(p, shorter) && shorter.size() < longer.size() &&
                at(p + shorter.size(), next) && shorter.size() + next.size() > longer.size())
              return true;
    return false;
  };
  std::mt19937 random(17);
  auto text = [&](size_t Most) {
    std::u16string t(1 + random() % Most, u'a');
    for (char16_t& c : t) c = char16_t(u'a' + random() % 2);
    return t;
  };
  int twoWays = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::u16string> list(1 + random() % 8);
    for (std::u16string& r : list) r = text(3);
    const std::u16string label = text(10);
    SCOPED_TRACE(plat::Utf16ToUtf8(label));
    const bool expected = byDefinition(label, list);
    twoWays += expected;
    ASSERT_EQ(RulesCutTwoWays(label, list), expected);
  }
  EXPECT_GT(twoWays, 300) << "the rounds meet both answers";
  EXPECT_LT(twoWays, 2700);
  // 400 rules that all begin one another ("A" to 400 "A"s), on a label of 255 "A"s and a "B":
  // each place looks at each rule once.
  std::vector<std::u16string> prefixes;
  for (size_t n = 1; n <= 400; ++n) prefixes.emplace_back(n, u'A');
  EXPECT_TRUE(RulesCutTwoWays(std::u16string(255, u'A') + u"B", prefixes));
  EXPECT_FALSE(RulesCutTwoWays(u"AB", prefixes));
}

} // namespace

