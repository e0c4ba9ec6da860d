/*
 * Checks substructure search from the target's side: ContainEx must flag the target atoms a query
 * covers, and MContainEx must give the query atom behind each of them. Most tests are
 * parameterised over a process-wide switch, so the same expectations hold for two matchers; the
 * fixture sets that switch before a test and restores it afterwards. Small molecules are built
 * from atom and bond lists, given search options where a case needs them, and then searched. Two
 * plain tests bypass the switch and check the bond rule and the monomer memo directly. Atom
 * numbers start at 1, so slot 0 of a result array stands for no atom.
 */
#include "molecule/molsubstr.h"

#include <gtest/gtest.h>

#include "molecule/elements.h"
#include "molecule/explabels.h"
#include "molecule/mol_datamonomer.h"
#include "molecule/molbuild_testutil.h"
#include "molecule/molchem_testutil.h"
#include "molecule/molexpand.h"
#include "molecule/molresearch.h"
#include "molecule/molsrch_opt.h"
#include "molecule/subsearch.h"

// Named, so that the using-directive ends with this file and not in the sources batched after it.
namespace molsubstrtest {

using namespace molchem;

// Runs every test with the legacy matcher and with the default one.
class MolSubstr : public testing::TestWithParam<bool> {
protected:
  // Runs once before the first test of the suite. MolSubstrExpanded inherits it, so it runs again
  // for that suite.
  static void SetUpTestSuite() { InitElements(); }
  // The switch is global state, so the old value is kept before the test parameter overwrites it.
  // A derived fixture that overrides this must call it, or both runs would use the same matcher.
  void SetUp() override {
    saved = GlobalMolParams().NEW_MOL_SS_SEARCH;
    GlobalMolParams().NEW_MOL_SS_SEARCH = GetParam();
  }
  void TearDown() override { GlobalMolParams().NEW_MOL_SS_SEARCH = saved; }
  bool saved = true;
};

// Bool() yields false and true, so a test body runs twice. The lambda turns the parameter into the
// last part of the test name, which shows which matcher failed.
INSTANTIATE_TEST_SUITE_P(Matchers, MolSubstr, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& I) {
                           return I.param ? "Default" : "Legacy";
                         });

// Counts over the whole array, slot 0 included, so a stray flag there would also make the totals
// wrong.
int32_t Flagged(const TDynBooleanArray& Fact) {
  return int32_t(std::count(Fact.begin(), Fact.end(), true));
}

// The ring is atoms 5, 6, 7, 8, 10 and 11; the nitrogen sits on 5 and the hydroxyl oxygen 9 on 8.
// Phenol therefore fits on atoms 5 to 11, seven in all, and leaves the acetyl part and the
// nitrogen unflagged.
std::unique_ptr<TMolecule> Paracetamol() {
  return Perceived(BuildMol({{u"C", 3},
                             {u"C"},
                             {u"O"},
                             {u"N", 1},
                             {u"C"},
                             {u"C", 1},
                             {u"C", 1},
                             {u"C"},
                             {u"O", 1},
                             {u"C", 1},
                             {u"C", 1}},
                            "1-2 2=3 2-4 4-5 5=6 6-7 7=8 8-9 8-10 10=11 11-5"));
}

TEST_P(MolSubstr, TextbookQueries) {
  auto phenol = Perceived(BuildMol({{u"C"}, {u"C", 1}, {u"C", 1}, {u"C", 1}, {u"C", 1}, {u"C", 1},
                                    {u"O", 1}},
                                   "1=2 2-3 3=4 4-5 5=6 6-1 1-7"));
  // The middle carbon has two hydrogens here but one in isobutane, and the match is still
  // expected: a query's hydrogen count does not have to be met.
  auto propane = BuildMol({{u"C", 3}, {u"C", 2}, {u"C", 3}}, "1-2 2-3");
  auto isobutane = BuildMol({{u"C", 3}, {u"C", 1}, {u"C", 3}, {u"C", 3}}, "1-2 2-3 2-4");
  auto butane = BuildMol({{u"C", 3}, {u"C", 2}, {u"C", 2}, {u"C", 3}}, "1-2 2-3 3-4");
  auto propanol = BuildMol({{u"C", 3}, {u"C", 2}, {u"C", 2}, {u"O", 1}}, "1-2 2-3 3-4");
  auto acetone = BuildMol({{u"C", 3}, {u"C"}, {u"O"}, {u"C", 3}}, "1-2 2=3 2-4");
  auto carbonyl = BuildMol({{u"C", 2}, {u"O"}}, "1=2");
  auto pyridine = Perceived(BuildMol({{u"N"}, {u"C", 1}, {u"C", 1}, {u"C", 1}, {u"C", 1},
                                      {u"C", 1}},
                                     "1=2 2-3 3=4 4-5 5=6 6-1"));
  auto cyclopropane = Perceived(BuildMol(Carbons(3, 2), "1-2 2-3 3-1"));
  auto cyclohexane = Perceived(BuildMol(Carbons(6, 2), "1-2 2-3 3-4 4-5 5-6 6-1"));
  auto benzene = Benzene(), toluene = Toluene(), naphthalene = Naphthalene();
  auto paracetamol = Paracetamol();
  auto ethanol = Ethanol();
  // The misses differ from their targets in one feature each. Butane needs a path of four carbons
  // while the longest in isobutane is three, and cyclopropane needs a closing bond 3-1 that
  // propane lacks.
  const struct {
    const char* Name;
    TMolecule* Query;
    TMolecule* Target;
    bool Found;
  } rows[] = {
      {"benzene in toluene", benzene.get(), toluene.get(), true},
      {"benzene in naphthalene", benzene.get(), naphthalene.get(), true},
      {"phenol in paracetamol", phenol.get(), paracetamol.get(), true},
      {"propane in isobutane", propane.get(), isobutane.get(), true},
      {"C-C-O in 1-propanol", ethanol.get(), propanol.get(), true},
      {"chain C=O in acetone", carbonyl.get(), acetone.get(), true},
      {"n-butane in isobutane", butane.get(), isobutane.get(), false},
      {"pyridine in benzene", pyridine.get(), benzene.get(), false},
      {"cyclopropane in propane", cyclopropane.get(), propane.get(), false},
      {"cyclohexane in benzene", cyclohexane.get(), benzene.get(), false},
      {"toluene in benzene", toluene.get(), benzene.get(), false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    TDynBooleanArray fact;
    EXPECT_EQ(r.Target->ContainEx(r.Query, fact, true), r.Found);
    TDynInt32Array used;
    EXPECT_EQ(r.Target->MContainEx(r.Query, used), r.Found);
    // After a miss the arrays are not examined; the tests promise nothing about their content
    // then.
    if (!r.Found) continue;
    // Every heavy query atom covers one target atom, and the map keeps names and bonds.
    EXPECT_EQ(Flagged(fact), r.Query->NoHCount());
    for (int32_t t = 1; t <= r.Target->AtomsCount(); ++t) {
      // The map is indexed by target atom and holds the query atom. It may be shorter than the
      // atom count, and a slot beyond its end reads as 0, meaning not covered.
      const int32_t q = t < int32_t(used.size()) ? used[size_t(t)] : 0;
      // Both searches must cover the same target atoms, though they are separate calls.
      EXPECT_EQ(q != 0, bool(fact[size_t(t)]));
      if (!q) continue;
      EXPECT_EQ(r.Target->GetName(t), r.Query->GetName(q));
      // Bonds are checked from query to target. The target may have extra bonds between covered
      // atoms; a query bond without a counterpart is an error.
      for (int32_t t2 = 1; t2 <= r.Target->AtomsCount(); ++t2)
        if (used[size_t(t2)] && r.Query->IsConnected(q, used[size_t(t2)])) {
          EXPECT_TRUE(r.Target->IsConnected(t, t2));
        }
    }
  }
}

// A null query counts as contained in anything, while a target without atoms does not contain a
// query that has some.
TEST_P(MolSubstr, NilAndEmptyMolecules) {
  auto m = Methanol();
  TMolecule empty;
  TDynBooleanArray fact;
  TDynInt32Array used;
  EXPECT_TRUE(m->ContainEx(nullptr, fact, true));
  EXPECT_TRUE(m->ContainPrimEx(nullptr, fact));
  EXPECT_TRUE(m->MContainEx(nullptr, used));
  EXPECT_TRUE(m->MContainPrimEx(nullptr, used));
  EXPECT_FALSE(empty.ContainEx(m.get(), fact, true));
  EXPECT_FALSE(empty.MContainEx(m.get(), used));
}

TEST_P(MolSubstr, ChargeOption) {
  auto ammonium = BuildMol({{u"N", 4, 1}}, "");
  auto ammonia = BuildMol({{u"N", 3}}, "");
  // The options are attached to the query, not the target, and attached once. The later change of
  // the setting must take effect in the next search without attaching them again.
  auto options = TMolSearchOptions::CreateDefault();
  options->SetSSSearchNotChargedOnCharged(false);
  ammonia->SetSearchOptions(options.get());
  TDynBooleanArray fact;
  EXPECT_FALSE(ammonium->ContainEx(ammonia.get(), fact, true));
  options->SetSSSearchNotChargedOnCharged(true);
  EXPECT_TRUE(ammonium->ContainEx(ammonia.get(), fact, true));
  // A charged query atom still needs the same charge.
  EXPECT_FALSE(ammonia->ContainEx(ammonium.get(), fact, true));
}

TEST_P(MolSubstr, TwoComponentQueries) {
  auto ethanol = Ethanol();
  auto methaneAndWater = BuildMol({{u"C", 4}, {u"O", 2}}, "");
  auto methaneAndChlorine = BuildMol({{u"C", 4}, {u"Cl"}}, "");
  auto options = TMolSearchOptions::CreateDefault();
  // With both settings off, a query of two unconnected parts is refused even though ethanol has a
  // carbon and an oxygen for them.
  options->SetSSSearchSeveralFragments(false);
  options->SetSSSFindAtLeastOne(false);
  methaneAndWater->SetSearchOptions(options.get());
  methaneAndChlorine->SetSearchOptions(options.get());
  TDynBooleanArray fact;
  TDynInt32Array used;
  EXPECT_FALSE(ethanol->ContainEx(methaneAndWater.get(), fact, true));
  EXPECT_FALSE(ethanol->MContainEx(methaneAndWater.get(), used));
  options->SetSSSearchSeveralFragments(true);
  EXPECT_TRUE(ethanol->ContainEx(methaneAndWater.get(), fact, true));
  EXPECT_TRUE(fact[3]);
  EXPECT_TRUE(ethanol->MContainEx(methaneAndWater.get(), used));
  // Target atom 3 is ethanol's oxygen and query atom 2 is the water oxygen, so the slot for 3
  // holds 2.
  EXPECT_EQ(used[3], 2);
  EXPECT_FALSE(ethanol->ContainEx(methaneAndChlorine.get(), fact, true));
  // Now one matching component is enough: methane is found and chlorine is not.
  options->SetSSSFindAtLeastOne(true);
  EXPECT_TRUE(ethanol->ContainEx(methaneAndChlorine.get(), fact, true));
  // The same array had this flag set by the earlier water search, so the check also shows that old
  // answers do not survive into a new one.
  EXPECT_FALSE(fact[3]);
}

TEST_P(MolSubstr, MarkushBondsOfTheQuery) {
  auto markush = MarkushChlorobenzene(), plain = MarkushChlorobenzene(true);
  TDynBooleanArray fact;
  EXPECT_TRUE(markush->ContainEx(MarkushChlorobenzene().get(), fact, true));
  // Seven is the six ring carbons plus the chlorine; the variable attachment must not add or lose
  // an atom.
  EXPECT_EQ(Flagged(fact), 7);
  EXPECT_TRUE(markush->ContainEx(Benzene().get(), fact, true));
  // The concrete molecules: chlorine on some ring carbon is chlorobenzene, both ways round.
  EXPECT_TRUE(plain->ContainEx(markush.get(), fact, true));
  // The query is concrete and the target has the variable bond, the reverse of the check before
  // it.
  EXPECT_TRUE(MarkushChlorobenzene()->ContainEx(plain.get(), fact, true));
  EXPECT_FALSE(Benzene()->ContainEx(markush.get(), fact, true));
  auto toluene = Toluene();
  EXPECT_FALSE(MarkushChlorobenzene()->ContainEx(toluene.get(), fact, true));
}

TEST_P(MolSubstr, RingAndChainBondCodes) {
  // Code 2 (a double bond in a ring) against code 6 (one in a chain).
  auto ringDouble = MakeMol({u"C", u"C"}, {{1, 2, bcRingDouble}});
  auto chainDouble = MakeMol({u"C", u"C"}, {{1, 2, bcDouble}});
  auto propene = MakeMol({u"C", u"C", u"C"}, {{1, 2, bcSingle}, {2, 3, bcDouble}});
  auto cyclohexene = Perceived(BuildMol(Carbons(6, 2), "1=2 2-3 3-4 4-5 5-6 6-1"));
  TDynBooleanArray fact;
  // The ring code demands a ring bond, and the double bond of propene is in a chain. The chain
  // code is looser and accepts the double bond of cyclohexene too.
  EXPECT_FALSE(propene->ContainEx(ringDouble.get(), fact, true));
  EXPECT_TRUE(propene->ContainEx(chainDouble.get(), fact, true));
  EXPECT_TRUE(cyclohexene->ContainEx(ringDouble.get(), fact, true));
  EXPECT_TRUE(cyclohexene->ContainEx(chainDouble.get(), fact, true));
}

TEST(MolSubstrBonds, PlainBondRule) {
  // T and Q are the bond codes of target and query, and the two flags say whether each is marked
  // aromatic. Code and flag are independent inputs: the aromatic code appears both with and
  // without the flag. The two rows with a flagged aromatic target and a plain single query differ
  // just in Fixed, and the answer turns from true to false with it.
  const struct {
    int32_t T;
    bool TAroma;
    int32_t Q;
    bool QAroma;
    bool Fixed;
    bool Match;
  } rows[] = {
      {bcSingle, false, bcSingle, false, true, true},
      {bcRingSingle, false, bcSingle, false, true, true},  // chain query, ring target
      {bcSingle, false, bcRingSingle, false, true, false}, // ring query, chain target
      {bcRingDouble, false, bcDouble, false, true, true},
      {bcDouble, false, bcRingDouble, false, true, false},
      {bcAromatic, false, bcSingle, false, true, true},
      {bcAromatic, true, bcSingle, false, true, true},
      {bcAromatic, true, bcSingle, false, false, false},
      {bcRingSingle, true, bcRingDouble, true, true, true}, // Kekule forms agree
      {bcRingSingle, false, bcRingSingle, true, true, false},
      {bcRingTriple, false, bcTriple, false, true, true},
      {bcSingle + 190, false, bcSingle, false, true, false}, // quadruple
      {bcSingle + 190, false, bcSingle + 190, false, true, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.T << "/" << r.TAroma << " " << r.Q << "/" << r.QAroma);
    // The first member is 1 on both sides, so a row's outcome depends on codes, flags and Fixed
    // alone.
    EXPECT_EQ(PlainBondsMatch({1, r.T, r.TAroma}, {1, r.Q, r.QAroma}, r.Fixed), r.Match);
  }
}

// "COOH" is R-C(=O)-OH.
std::unique_ptr<TMolecule> Carboxyl(std::u16string_view Label, TWorkBudget&,
                                    std::optional<TLabelRefusal>*) {
  // Null tells the caller that this label has no structure here.
  if (Label != u"COOH") return nullptr;
  // Atom 1, R, marks where the rest of the molecule joins; the group itself is atoms 2 to 4.
  auto m = MakeMol({u"R", u"C", u"O", u"O"}, {{1, 2, bcSingle}, {2, 3, bcDouble}, {2, 4, bcSingle}});
  m->SetNh(4, 1);
  return m;
}

// Adds label expansion to the matcher switch. The hook is in place before the two Init calls, and
// teardown undoes the steps in reverse, restoring the switch last.
class MolSubstrExpanded : public MolSubstr {
protected:
  void SetUp() override {
    MolSubstr::SetUp();
    LabelMoleculeHook = Carboxyl;
    InitMolResearch();
    InitMolExpand();
  }
  void TearDown() override {
    DoneMolExpand();
    DoneMolResearch();
    LabelMoleculeHook = nullptr;
    MolSubstr::TearDown();
  }
};

// The instantiation for MolSubstr does not extend to a derived fixture, so this suite needs its
// own or its tests would not run.
INSTANTIATE_TEST_SUITE_P(Matchers, MolSubstrExpanded, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& I) {
                           return I.param ? "Default" : "Legacy";
                         });

TEST_P(MolSubstrExpanded, FactAndUsedComeBackInTheMoleculesOwnNumbers) {
  // A water molecule beside CH3-[COOH] (acetic acid through its label) holds the query C=O.
  auto labelled = MakeMol({u"O", u"C", u"C"}, {{2, 3, bcSingle}});
  labelled->SetNh(2, 3);
  // Atom 3 now stands for the whole COOH group. The query's carbon and oxygen both fall inside it,
  // so both hits must fold back into the single flag for atom 3, while the lone oxygen, atom 1,
  // stays clear.
  labelled->SetLongName(3, u"COOH");
  auto carbonyl = MakeMol({u"C", u"O"}, {{1, 2, bcDouble}});
  TDynBooleanArray fact;
  ASSERT_TRUE(labelled->ContainEx(carbonyl.get(), fact, true));
  ASSERT_GE(fact.size(), 4u);
  EXPECT_EQ(fact[1], false);
  EXPECT_EQ(fact[2], false);
  EXPECT_EQ(fact[3], true);
  // Acetic acid written out, queried with the label: query numbers are the label's own.
  auto acid = MakeMol({u"C", u"C", u"O", u"O"}, {{1, 2, bcSingle}, {2, 3, bcDouble}, {2, 4, bcSingle}});
  acid->SetNh(1, 3);
  acid->SetNh(4, 1);
  auto query = MakeMol({u"C", u"C"}, {{1, 2, bcSingle}});
  query->SetNh(1, 3);
  query->SetLongName(2, u"COOH");
  // One query number may now repeat: the label, query atom 2, covers the acid's atoms 2, 3 and 4,
  // so all three slots hold 2.
  TDynInt32Array used;
  ASSERT_TRUE(acid->MContainEx(query.get(), used));
  ASSERT_GE(used.size(), 5u);
  EXPECT_EQ(used[1], 1);
  EXPECT_EQ(used[2], 2);
  EXPECT_EQ(used[3], 2);
  EXPECT_EQ(used[4], 2);
  // And the other way round: the labelled molecule's map in its own numbers.
  ASSERT_TRUE(labelled->MContainEx(acid.get(), used));
  EXPECT_EQ(used[1], 0);
  EXPECT_EQ(used[2], 1);
  // Three query atoms, 2, 3 and 4, land on this one label atom but the slot has room for one
  // number, so the test asks just for a nonzero value.
  EXPECT_NE(used[3], 0);
}

TEST_P(MolSubstr, LegacyMatcherClearsCorrectedEntries) {
  auto isobutane = BuildMol({{u"C", 3}, {u"C", 1}, {u"C", 3}, {u"C", 3}}, "1-2 2-3 2-4");
  auto propane = BuildMol({{u"C", 3}, {u"C", 2}, {u"C", 3}}, "1-2 2-3");
  isobutane->PrepareForCompare(false, false);
  propane->PrepareForCompare(false, true);
  TDynInt32Array use1(8, 0), use2(8, 0);
  // The value 9 is no atom number in either molecule, and slots 6 and 7 lie beyond the last atom
  // of both. Leftovers in slot 0 or in the tail would therefore show up after the call.
  use1[0] = use1[7] = use2[0] = use2[6] = 9;
  // The search starts from a given pair, the middle carbons, both numbered 2. That pair must then
  // appear in both arrays.
  ASSERT_TRUE(isobutane->MContainIntCorrectedEx(propane.get(), use1, use2, 2, 2));
  EXPECT_EQ(use1[0], 0);
  EXPECT_EQ(use1[7], 0);
  EXPECT_EQ(use2[0], 0);
  EXPECT_EQ(use2[6], 0);
  EXPECT_EQ(use2[2], 2);
  EXPECT_EQ(use1[2], 2);
}

TEST(MolSubstrMonomers, MonomerPairsAreRemembered) {
  // A query monomer of three atoms fits only a target monomer of three atoms.
  auto target = BuildMol(Carbons(3, 2), "1-2 2-3");
  auto query = BuildMol(Carbons(3, 2), "1-2 2-3");
  // The target's monomer spans all three carbons, the query's just the first two, leaving query
  // atom 3 outside any monomer.
  target->Monomers()->Insert(new TMolDataMonomer{1, 2, 3});
  query->Monomers()->Insert(new TMolDataMonomer{1, 2});
  target->PrepareForCompare(false, false);
  query->PrepareForCompare(false, true);
  TMolQueryMonoPairs pairs;
  EXPECT_FALSE(pairs.IsGood(target.get(), query.get(), 1, 1));
  // IsGood takes the target atom before the query atom, so this asks about query atom 3.
  // SearchPair takes them the other way round, which is easy to miss as both are plain integers.
  EXPECT_TRUE(pairs.IsGood(target.get(), query.get(), 1, 3)); // not in a query monomer
  int32_t index = -1;
  // The refusal is stored as well as returned, so a negative answer is also remembered.
  EXPECT_TRUE(pairs.SearchPair(1, 1, index));
  EXPECT_FALSE(pairs.IsGood(target.get(), query.get(), 1, 1));
  query->Monomers()->At(0)->AddAtomNum(3);
  // An entry holds two atom numbers and the answer, nothing about the monomers behind it. Once the
  // query monomer has grown to three atoms, the old memo could still return outdated answers, so a
  // new one is used.
  TMolQueryMonoPairs fresh;
  EXPECT_TRUE(fresh.IsGood(target.get(), query.get(), 2, 1));
}

} // namespace molsubstrtest
