/*
 * Checks the search end to end on small molecules with known answers, then the properties its maps
 * and cache rest on. Most tests go through the fixture's Find, which gives the query the test's
 * options, clears both maps and runs FindSubstructureMatch. Two molecule classes override virtual
 * methods to watch the search from inside. A preparation stays in its query, so several tests
 * clear it by hand between two option settings.
 */
#include "molecule/subsearch.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/workbudget_testutil.h"
#include "molecule/elements.h"
#include "molecule/molchem_testutil.h"
#include "molecule/molsrch_opt.h"
#include "molecule/stereo_testutil.h"

// Named, so that the using-directive ends with this file and not in the sources batched after it.
namespace subsearchtest {

using namespace molchem;

class SubSearch : public testing::Test {
protected:
  static void SetUpTestSuite() { InitElements(); }
  void SetUp() override { Options = TMolSearchOptions::CreateDefault(); }
  // The query receives a bare pointer to Options, which therefore has to live as long as the query
  // uses it. Both maps get one entry more than there are atoms, as the numbers start at 1.
  bool Find(TMolecule* Target, TMolecule* Query) {
    Query->SetSearchOptions(Options.get());
    T2Q.assign(size_t(Target->AtomsCount()) + 1, 0);
    Q2T.assign(size_t(Query->AtomsCount()) + 1, 0);
    return FindSubstructureMatch(Target, Query, T2Q, Q2T, TCallBudget());
  }
  static int32_t Mapped(const TDynInt32Array& A) {
    return int32_t(std::count_if(A.begin(), A.end(), [](int32_t V) { return V > 0; }));
  }
  std::unique_ptr<TMolSearchOptions> Options;
  TDynInt32Array T2Q, Q2T;
};

std::unique_ptr<TMolecule> ParacetamolMol() {
  return Perceived(BuildMol({{u"C", 3}, {u"C"}, {u"O"}, {u"N", 1}, {u"C"}, {u"C", 1}, {u"C", 1},
                             {u"C"}, {u"O", 1}, {u"C", 1}, {u"C", 1}},
                            "1-2 2=3 2-4 4-5 5=6 6-7 7=8 8-9 8-10 10=11 11-5"));
}

// n-Butane fails although both molecules have four carbons: it needs two bonded atoms with two
// neighbours each, and isobutane has a single atom with more than one. Cyclohexane and benzene
// agree in neighbour counts, so that refusal has to come from the comparison of atoms or bonds.
TEST_F(SubSearch, PublishedContainment) {
  const struct {
    const char* Name;
    std::unique_ptr<TMolecule> Query, Target;
    bool Found;
  } rows[] = {
      {"benzene in toluene", Benzene(), Toluene(), true},
      {"benzene in naphthalene", Benzene(), Naphthalene(), true},
      {"benzene in paracetamol", Benzene(), ParacetamolMol(), true},
      {"toluene in benzene", Toluene(), Benzene(), false},
      {"n-butane in isobutane",
       BuildMol({{u"C", 3}, {u"C", 2}, {u"C", 2}, {u"C", 3}}, "1-2 2-3 3-4"),
       BuildMol({{u"C", 3}, {u"C", 1}, {u"C", 3}, {u"C", 3}}, "1-2 2-3 2-4"), false},
      {"cyclohexane in benzene", Perceived(BuildMol(Carbons(6, 2), "1-2 2-3 3-4 4-5 5-6 6-1")),
       Benzene(), false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    ASSERT_EQ(Find(r.Target.get(), r.Query.get()), r.Found);
    if (!r.Found) continue;
    EXPECT_EQ(Mapped(Q2T), r.Query->AtomsCount());
    for (int32_t q = 1; q <= r.Query->AtomsCount(); ++q) {
      const int32_t t = Q2T[size_t(q)];
      // Reading the target's entry back must give q, so no two query atoms can share a target
      // atom.
      EXPECT_EQ(T2Q[size_t(t)], q);
      EXPECT_EQ(r.Target->GetName(t), r.Query->GetName(q));
    }
  }
}

TEST_F(SubSearch, Components) {
  auto twoCarbons = BuildMol({{u"C", 4}, {u"C", 4}}, "");
  auto methane = BuildMol({{u"C", 4}}, "");
  auto ethane = BuildMol({{u"C", 3}, {u"C", 3}}, "1-2");
  Options->SetSSSFindAtLeastOne(false);
  Options->SetSSSCompsCanIntersect(true);
  // Each carbon is searched as a component of its own, so both may land on methane's one atom.
  EXPECT_TRUE(Find(methane.get(), twoCarbons.get()));
  EXPECT_EQ(Q2T[1], 1);
  EXPECT_EQ(Q2T[2], 1);
  // Without intersection the components need atoms of their own.
  twoCarbons->SetCashForSSSearch(nullptr);
  Options->SetSSSCompsCanIntersect(false);
  EXPECT_FALSE(Find(methane.get(), twoCarbons.get()));
  EXPECT_TRUE(Find(ethane.get(), twoCarbons.get()));
  EXPECT_NE(Q2T[1], Q2T[2]);
  // At least one: the missing chlorine leaves the carbon's mapping.
  auto carbonAndChlorine = BuildMol({{u"C", 4}, {u"Cl"}}, "");
  Options->SetSSSFindAtLeastOne(true);
  // This option alone switches to a search per component. Chlorine finds nothing, but the carbon's
  // success is enough and its entry survives.
  EXPECT_TRUE(Find(Ethanol().get(), carbonAndChlorine.get()));
  EXPECT_GT(Q2T[1], 0);
  EXPECT_EQ(Q2T[2], 0);
  Options->SetSSSFindAtLeastOne(false);
  carbonAndChlorine->SetCashForSSSearch(nullptr);
  EXPECT_FALSE(Find(Ethanol().get(), carbonAndChlorine.get()));
}

TEST_F(SubSearch, ExplicitHydrogenOfTheQuery) {
  // Methanol with its hydroxyl hydrogen drawn: the target has it only implicitly.
  auto query = BuildMol({{u"C", 3}, {u"O"}, {u"H"}}, "1-2 2-3");
  auto target = Ethanol();
  // The drawn hydrogen is skipped here, so its entry stays 0 while carbon and oxygen are placed.
  // Once the option below is set it needs a target atom of its own, and the search fails.
  EXPECT_TRUE(Find(target.get(), query.get()));
  EXPECT_EQ(Q2T[3], 0);
  EXPECT_GT(Q2T[2], 0);
  query->SetCashForSSSearch(nullptr);
  Options->SetUseSepHWhenSSSearch(true);
  EXPECT_FALSE(Find(target.get(), query.get()));
}

// A target that counts the atom tests its carbon atoms get.
class TCountingTarget : public TMolecule {
public:
  // Counts the calls in which a query atom with three neighbours meets a target atom with fewer,
  // pairs that the neighbour count test in PairFits stops beforehand.
  bool AtomsGreater(TMolecule* SubM, TAtom* A1, TAtom* A2) override {
    if (SubM->GetNeighs(A2->Num) == 3 && GetNeighs(A1->Num) < 3) ++Pruned;
    return TMolecule::AtomsGreater(SubM, A1, A2);
  }
  int32_t Pruned = 0;
};

// Pentane's carbons have 1, 2, 2, 2 and 1 neighbours, so isobutane's centre with 3 fits nowhere.
// The centre leads the search order, and a zero count shows it was refused before AtomsGreater was
// asked.
TEST_F(SubSearch, NeighbourCountsComeBeforeTheAtomTest) {
  auto isobutane = BuildMol({{u"C", 3}, {u"C", 1}, {u"C", 3}, {u"C", 3}}, "1-2 2-3 2-4");
  TCountingTarget pentane;
  pentane.CopyM(BuildMol(Carbons(5, 2), "1-2 2-3 3-4 4-5").get(), true);
  EXPECT_FALSE(Find(&pentane, isobutane.get()));
  EXPECT_EQ(pentane.Pruned, 0);
}

TEST_F(SubSearch, MarkushBondOnlyOntoAnEqualOne) {
  auto query = MarkushChlorobenzene();
  EXPECT_TRUE(Find(MarkushChlorobenzene().get(), query.get()));
  EXPECT_FALSE(Find(MarkushChlorobenzene(true).get(), query.get()));
  auto other = MarkushChlorobenzene();
  other->SpecialBonds()->At(0);
  // A different BondConn on the special bond is enough for BondFits to refuse it.
  static_cast<TMolDataSpecialBond*>(other->SpecialBonds()->At(0))->BondConn = bcDouble;
  EXPECT_FALSE(Find(other.get(), query.get()));
}

TEST_F(SubSearch, PreparationIsCachedInTheQuery) {
  auto query = Benzene();
  EXPECT_TRUE(Find(Toluene().get(), query.get()));
  const TBaseObject* prepared = query->CashForSSSearch();
  ASSERT_NE(prepared, nullptr);
  EXPECT_TRUE(Find(Naphthalene().get(), query.get()));
  EXPECT_EQ(query->CashForSSSearch(), prepared);
  EXPECT_FALSE(Find(Ethanol().get(), query.get()));
  EXPECT_EQ(query->CashForSSSearch(), prepared);
  // New options for the query (the old ones freed): the preparation reads the new ones.
  query->SetSearchOptions(nullptr);
  Options = TMolSearchOptions::CreateDefault();
  Options->SetSSSearchFixedBondsInAromatic(false);
  EXPECT_TRUE(Find(Toluene().get(), query.get()));
  EXPECT_EQ(query->CashForSSSearch(), prepared);
}

// A query that refuses its first Refusals candidates and records what it saw.
class TRefusingQuery : public TMolecule {
public:
  // Sends the search down the path that offers candidates to CheckCurrentUse.
  bool CheckCurrentUseWhenSSSearch() const override { return true; }
  bool CheckCurrentUse(TMolecule*, const TDynInt32Array& Mol2Query, const TDynInt32Array& Query2Mol,
                       int32_t, int32_t) override {
    Seen.push_back(Query2Mol);
    SeenT2Q.push_back(Mol2Query);
    // The candidate is recorded before the comparison: with Refusals = 1 the first call sees 1 > 1
    // and refuses, the second sees 2 > 1 and accepts.
    return int32_t(Seen.size()) > Refusals;
  }
  int32_t Refusals = 0;
  std::vector<TDynInt32Array> Seen, SeenT2Q;
};

TEST_F(SubSearch, AcceptanceTakesTheFirstAcceptedMappingInListOrder) {
  for (int32_t k : {0, 1, 3, 11}) {
    SCOPED_TRACE(k);
    TRefusingQuery query;
    query.CopyM(Benzene().get(), true);
    query.Refusals = k;
    auto toluene = Toluene();
    ASSERT_TRUE(Find(toluene.get(), &query));
    ASSERT_EQ(int32_t(query.Seen.size()), k + 1);
    // The level-by-level list of the same preparation gives the same (k+1)-th mapping.
    auto* sub = dynamic_cast<TSubMolecule*>(query.CashForSSSearch());
    ASSERT_NE(sub, nullptr);
    TSSNumArrayList all;
    ASSERT_TRUE(SubstructureMatches(toluene.get(), sub, all, 0, true, TCallBudget()));
    EXPECT_EQ(all.size(), 12u); // six rotations times two directions
    const TSSNumArray& expected = all[size_t(k)];
    for (size_t p = 0; p < expected.size(); ++p)
      EXPECT_EQ(Q2T[size_t(sub->S2Mol[p]) + 1], int32_t(expected[p]) + 1);
    // Each candidate arrived alone: no entry of a refused one.
    for (size_t i = 0; i < query.Seen.size(); ++i) {
      EXPECT_EQ(Mapped(query.Seen[i]), 6);
      EXPECT_EQ(Mapped(query.SeenT2Q[i]), 6);
    }
    EXPECT_EQ(Mapped(T2Q), 6);
  }
  // 100 refusals exceed the 12 candidates, so the search runs out and the maps stay as cleared.
  TRefusingQuery never;
  never.CopyM(Benzene().get(), true);
  never.Refusals = 100;
  EXPECT_FALSE(Find(Toluene().get(), &never));
  EXPECT_EQ(Mapped(Q2T), 0);
}

TEST_F(SubSearch, DepthFirstAndLevelByLevelAgree) {
  auto query = Toluene();
  query->SetSearchOptions(Options.get());
  // Prepared without component numbers, so it can be searched as component 0 only.
  TSubMolecule sub(query.get(), true, true, false);
  auto target = Benzene();
  auto methylNaphthalene = Perceived(BuildMol({{u"C", 1}, {u"C", 1}, {u"C", 1}, {u"C", 1}, {u"C"},
                                               {u"C", 1}, {u"C", 1}, {u"C", 1}, {u"C"}, {u"C"},
                                               {u"C", 3}},
                                              "1=2 2-3 3=4 4-5 5=10 10-1 5-6 6=7 7-8 8=9 9-10 9-11"));
  TSSNumArrayList all, first;
  ASSERT_TRUE(SubstructureMatches(methylNaphthalene.get(), &sub, all, 0, true, TCallBudget()));
  ASSERT_TRUE(SubstructureMatches(methylNaphthalene.get(), &sub, first, 0, false, TCallBudget()));
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0], all[0]);
  TSSNumArrayList enumerated;
  // Answering false to every mapping makes the enumeration run to its end, which gives the full
  // depth-first order to compare with the list.
  EnumerateSubstructureMatches(methylNaphthalene.get(), &sub, 0, [&](const TSSNumArray& M) {
    enumerated.push_back(M);
    return false;
  }, TCallBudget());
  EXPECT_EQ(enumerated, all);
  EXPECT_FALSE(SubstructureMatches(target.get(), &sub, all, 0, true, TCallBudget()));
}

TEST_F(SubSearch, StereoOfTheQuery) {
  using namespace stereotest;
  Options->SetUseStereo(true);
  Options->SetUseRSStereo(true);
  Options->SetUseEZStereo(true);
  auto l = Alanine(false, false);
  EXPECT_TRUE(Find(Alanine(false, true).get(), l.get()));
  EXPECT_FALSE(Find(Alanine(true, false).get(), l.get()));
  Options->SetUseRSStereo(false);
  // Stereo centres are marked during preparation under the options of that moment, so the query is
  // prepared again after the change.
  l->SetCashForSSSearch(nullptr);
  EXPECT_TRUE(Find(Alanine(true, false).get(), l.get()));
  auto e = Butene(false);
  EXPECT_FALSE(Find(Butene(true).get(), e.get()));
  EXPECT_TRUE(Find(Butene(false).get(), e.get()));
  Options->SetUseEZStereo(false);
  EXPECT_TRUE(Find(Butene(true).get(), e.get()));
}

} // namespace subsearchtest
