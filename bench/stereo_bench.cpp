// CIP ranking of every atom: cholesterol (eight centres among 28 atoms) and the fullerene
// cage, where comparisons tie and the trees grow to their depth limit. The "unique" counter
// counts atoms whose ligands all differ: on the cage the depth order of ring-closure
// duplicates, which a real atom at the depth limit ties with, breaks ties by insertion order.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/readmol.h"
#include "chemcalc/stereo.h"
#include "chemcalc/stereo_fixtures.h"
#include "chemcalc/stereogeom.h"
#include "molecule/atomparams.h"
#include "molecule/elements.h"
#include "molecule/molresearch.h"
#include "molecule/rings_testutil.h"
#include "molecule/valence.h"

namespace {

void StartStereoModules() {
  InitElements();
  InitValence();
  InitAtomParams();
  InitMolResearch();
}

void RankAll(benchmark::State& State, TMolecule* M) {
  int32_t centres = 0;
  for (auto _ : State) {
    centres = 0;
    for (int32_t a = 1; a <= M->AtomsCount(); ++a) {
      auto root = TCodeElement::CreateAndCollectSubcodes(M, false, true, a);
      root->ResortSubcodesBySpheres();
      if (root->SubCodes && root->SubCodes->Unique()) ++centres;
      benchmark::DoNotOptimize(root->Count);
    }
  }
  State.SetItemsProcessed(State.iterations() * M->AtomsCount());
  State.counters["unique"] = centres;
}

void BM_RankCholesterol(benchmark::State& State) {
  StartStereoModules();
  auto m = ReadMol(stereotest::k_cholesterol);
  RankAll(State, m.get());
}

void BM_RankC60(benchmark::State& State) {
  StartStereoModules();
  auto m = C60();
  RankAll(State, m.get());
}

void BM_CIPLettersCholesterol(benchmark::State& State) {
  StartStereoModules();
  auto m = ReadMol(stereotest::k_cholesterol);
  for (auto _ : State)
    for (int32_t a = 1; a <= m->AtomsCount(); ++a) benchmark::DoNotOptimize(CIPLetter(m.get(), a));
  State.SetItemsProcessed(State.iterations() * m->AtomsCount());
}

} // namespace

BENCHMARK(BM_RankCholesterol);
BENCHMARK(BM_RankC60);
BENCHMARK(BM_CIPLettersCholesterol);
