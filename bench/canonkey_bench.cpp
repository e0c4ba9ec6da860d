// Canonical keys of cage molecules, where every atom is in one class: cubane and C60 (the
// latter bounded by the time-out).
#include <benchmark/benchmark.h>

#include <memory>

#include "chemcalc/uniquemols.h"
#include "molecule/elements.h"
#include "molecule/molbuild_testutil.h"
#include "molecule/rings_testutil.h"

namespace {

std::unique_ptr<TMolecule> Cubane() {
  auto m = MakeMol({u"C", u"C", u"C", u"C", u"C", u"C", u"C", u"C"},
                   {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 1, 1}, {5, 6, 1}, {6, 7, 1}, {7, 8, 1},
                    {8, 5, 1}, {1, 5, 1}, {2, 6, 1}, {3, 7, 1}, {4, 8, 1}});
  for (int32_t i = 0; i < 8; ++i) m->AtomPtr(i)->nH = 1;
  return m;
}

void KeyOf(benchmark::State& State, std::unique_ptr<TMolecule> M) {
  InitElements();
  for (auto _ : State) {
    TCanonNumArrayList n;
    bool ok = CanonicalNumberings(M.get(), n, 2);
    benchmark::DoNotOptimize(ok ? CanonicalKeyText(M.get(), n.front()) : std::u16string());
  }
}

void BM_CubaneKey(benchmark::State& State) { KeyOf(State, Cubane()); }
void BM_C60Key(benchmark::State& State) { KeyOf(State, C60()); }

BENCHMARK(BM_CubaneKey);
BENCHMARK(BM_C60Key)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
