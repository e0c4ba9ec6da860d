// The prepared-query matcher: an indole query against a few thousand generated drug-sized
// molecules (indoles, benzofurans and naphthalenes with side chains), the preparation cached
// in the query, with and without stereo comparison.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/bondlist.h"
#include "core/workbudget.h"
#include "molecule/elements.h"
#include "molecule/molchem_testutil.h"
#include "molecule/molsrch_opt.h"
#include "molecule/subsearch.h"

namespace {

// A fused bicycle (indole, benzofuran or naphthalene by I % 3) with a side chain of 3 to 14
// atoms, every fourth chain atom a nitrogen or an oxygen, some branches.
std::unique_ptr<TMolecule> Target(int32_t I) {
  std::vector<TPAtom> atoms;
  std::string bonds;
  switch (I % 3) {
  case 0: // indole: N1 C2 C3 C3a C4 C5 C6 C7 C7a
    atoms = {{u"N", 1}, {u"C", 1}, {u"C", 1}, {u"C"}, {u"C", 1}, {u"C", 1}, {u"C", 1}, {u"C", 1}, {u"C"}};
    bonds = "1-2 2=3 3-4 4=5 5-6 6=7 7-8 8=9 9-4 9-1";
    break;
  case 1: // benzofuran
    atoms = {{u"O"}, {u"C", 1}, {u"C", 1}, {u"C"}, {u"C", 1}, {u"C", 1}, {u"C", 1}, {u"C", 1}, {u"C"}};
    bonds = "1-2 2=3 3-4 4=5 5-6 6=7 7-8 8=9 9-4 9-1";
    break;
  default: // naphthalene
    atoms = {{u"C", 1}, {u"C", 1}, {u"C", 1}, {u"C", 1}, {u"C"}, {u"C", 1}, {u"C", 1}, {u"C", 1}, {u"C", 1}, {u"C"}};
    bonds = "1=2 2-3 3=4 4-5 5=10 10-1 5-6 6=7 7-8 8=9 9-10";
  }
  // The chain hangs on atom 6 (a ring CH that gives up its hydrogen).
  atoms[5].H = 0;
  int32_t last = 6;
  const int32_t chain = 3 + I % 12;
  for (int32_t k = 0; k < chain; ++k) {
    const bool hetero = k % 4 == 3;
    atoms.push_back({hetero ? (k % 8 == 3 ? u"N" : u"O") : u"C", hetero ? 1 : 2});
    const int32_t n = int32_t(atoms.size());
    AddBond(bonds, last, '-', n);
    if (k % 5 == 2 && !hetero) {
      atoms.back().H = 1;
      atoms.push_back({u"C", 3});
      AddBond(bonds, n, '-', atoms.size());
    }
    last = n;
  }
  return molchem::Perceived(BuildMol(atoms, bonds));
}

void Search(benchmark::State& State, bool Stereo) {
  InitElements();
  std::vector<std::unique_ptr<TMolecule>> targets;
  for (int32_t i = 0; i < 3000; ++i) targets.push_back(Target(i));
  auto options = TMolSearchOptions::CreateDefault();
  options->SetUseStereo(Stereo);
  options->SetUseRSStereo(Stereo);
  options->SetUseEZStereo(Stereo);
  auto indole = molchem::Perceived(BuildMol(
      {{u"N", 1}, {u"C", 1}, {u"C", 1}, {u"C"}, {u"C", 1}, {u"C", 1}, {u"C", 1}, {u"C", 1}, {u"C"}},
      "1-2 2=3 3-4 4=5 5-6 6=7 7-8 8=9 9-4 9-1"));
  indole->SetSearchOptions(options.get());
  int64_t found = 0;
  for (auto _ : State)
    for (auto& t : targets) {
      TDynInt32Array t2q, q2t;
      TOffFileBudget budget;
      found += FindSubstructureMatch(t.get(), indole.get(), t2q, q2t, budget);
    }
  State.counters["found"] = benchmark::Counter(double(found), benchmark::Counter::kAvgIterations);
  State.SetItemsProcessed(State.iterations() * int64_t(targets.size()));
}

void BM_IndoleNoStereo(benchmark::State& State) { Search(State, false); }
void BM_IndoleStereo(benchmark::State& State) { Search(State, true); }

} // namespace

BENCHMARK(BM_IndoleNoStereo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndoleStereo)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
