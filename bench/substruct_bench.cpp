// Substructure queries over a few hundred small molecules (alkylbenzenes, alcohols, ketones,
// with both matchers), and isomorphism of highly symmetric cages, where the matcher's
// backtracking is worst: cubane and C60 against copies with their atoms in reverse order.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/bondlist.h"
#include "molecule/molchem_testutil.h"
#include "molecule/rings_testutil.h"

namespace {

// Benzene with a chain of Chain carbons ending, every third molecule, in an alcohol and,
// every fifth, in a ketone.
std::unique_ptr<TMolecule> Library(int32_t I) {
  std::vector<TPAtom> atoms = Carbons(6, 1);
  std::string bonds = "1=2 2-3 3=4 4-5 5=6 6-1";
  atoms[0].H = 0;
  const int32_t chain = 1 + I % 7;
  int32_t last = 1;
  for (int32_t k = 0; k < chain; ++k) {
    atoms.push_back({u"C", k + 1 == chain ? 3 : 2});
    AddBond(bonds, last, '-', atoms.size());
    last = int32_t(atoms.size());
  }
  if (I % 3 == 0) {
    atoms.back().H = 2;
    atoms.push_back({u"O", 1});
    AddBond(bonds, last, '-', atoms.size());
  } else if (I % 5 == 0 && chain > 1) {
    atoms[atoms.size() - 2].H = 0;
    atoms.push_back({u"O", 0});
    AddBond(bonds, last - 1, '=', atoms.size());
  }
  return molchem::Perceived(BuildMol(atoms, bonds));
}

void RunQueries(benchmark::State& State, bool NewMatcher) {
  InitElements();
  GlobalMolParams().NEW_MOL_SS_SEARCH = NewMatcher;
  std::vector<std::unique_ptr<TMolecule>> targets;
  for (int32_t i = 0; i < 300; ++i) targets.push_back(Library(i));
  std::vector<std::unique_ptr<TMolecule>> queries;
  queries.push_back(molchem::Benzene());
  queries.push_back(molchem::Ethanol());
  queries.push_back(BuildMol({{u"C", 3}, {u"C"}, {u"O"}, {u"C", 3}}, "1-2 2=3 2-4"));
  queries.push_back(molchem::Toluene());
  int64_t found = 0;
  for (auto _ : State)
    for (auto& q : queries)
      for (auto& t : targets) {
        TDynBooleanArray fact;
        found += t->ContainEx(q.get(), fact, true);
      }
  State.counters["found"] = benchmark::Counter(double(found), benchmark::Counter::kAvgIterations);
  State.SetItemsProcessed(State.iterations() * int64_t(targets.size() * queries.size()));
  GlobalMolParams().NEW_MOL_SS_SEARCH = true;
}

void RunEqual(benchmark::State& State, std::unique_ptr<TMolecule> (*Make)()) {
  InitElements();
  auto a = Make();
  auto b = TMolecule::MakeCopy(a.get());
  TDynInt32Array old2new(size_t(b->AtomsCount()) + 1, 0);
  for (int32_t i = 1; i <= b->AtomsCount(); ++i) old2new[i] = b->AtomsCount() + 1 - i;
  b->RenumAtomsEx(old2new);
  a->Research();
  b->Research();
  bool equal = true;
  for (auto _ : State) equal = equal && a->Equal(b.get(), false);
  State.counters["equal"] = equal;
  State.SetItemsProcessed(State.iterations() * a->AtomsCount());
}

void BM_QueriesDefaultMatcher(benchmark::State& State) { RunQueries(State, true); }
void BM_QueriesLegacyMatcher(benchmark::State& State) { RunQueries(State, false); }
void BM_EqualCubane(benchmark::State& State) { RunEqual(State, &Cubane); }
void BM_EqualC60(benchmark::State& State) { RunEqual(State, &C60); }

} // namespace

BENCHMARK(BM_QueriesDefaultMatcher);
BENCHMARK(BM_QueriesLegacyMatcher);
BENCHMARK(BM_EqualCubane);
BENCHMARK(BM_EqualC60);
