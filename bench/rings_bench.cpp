// Ring detection on three kinds of ring systems: the fullerene cage (many small rings around
// every atom), a steroid skeleton (four fused rings) and a 30-membered macrocycle with two
// bridges (long paths between closures).
#include <benchmark/benchmark.h>

#include <memory>

#include "molecule/rings_testutil.h"

namespace {

void RunDetectRings(benchmark::State& State, std::unique_ptr<TMolecule> (*Make)()) {
  InitElements();
  auto m = Make();
  PrepareForRings(*m);
  for (auto _ : State) benchmark::DoNotOptimize(m->DetectRings());
  State.counters["rings"] = m->Rings ? m->Rings->Count() : 0;
  State.SetItemsProcessed(State.iterations() * m->AtomsCount());
}

void BM_DetectRingsC60(benchmark::State& State) { RunDetectRings(State, &C60); }
void BM_DetectRingsSteroid(benchmark::State& State) { RunDetectRings(State, &Steroid); }
void BM_DetectRingsMacrocycle(benchmark::State& State) {
  RunDetectRings(State, &BridgedMacrocycle);
}

} // namespace

BENCHMARK(BM_DetectRingsC60);
BENCHMARK(BM_DetectRingsSteroid);
BENCHMARK(BM_DetectRingsMacrocycle);
