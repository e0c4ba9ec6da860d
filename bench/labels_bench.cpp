// Reading the labels that cost the most: counts past every bound ("N9999999999-",
// "N99999999-") and 49 carbon groups of 255 carbons each, each refused soon; 49 nitrogen atoms
// written in a row, which spends the label's whole budget (WorkSteps::Label); the costliest
// label of the composed table; and two labels that read. Each run reports the steps the label
// spent, against which the time of a step is read. Run the program under /usr/bin/time -v for
// its peak memory.
#include <benchmark/benchmark.h>

#include <string>

#include "core/workbudget_testutil.h"
#include "molecule/atomparams.h"
#include "molecule/elements.h"
#include "molecule/fromtext.h"

namespace {

void ReadyLabels() {
  static const bool ready = [] {
    InitElements();
    InitAtomParams();
    return true;
  }();
  (void)ready;
}

std::u16string CarbonGroups() {
  std::u16string s;
  for (int i = 0; i < 49; ++i) s += u"C255H510";
  return s;
}

// Reads Label afresh each time (the reader keeps what it read while the rules stay loaded).
void ReadLabel(benchmark::State& State, const std::u16string& Label, TLabelSide Side) {
  ReadyLabels();
  int64_t refused = 0, steps = 0;
  for (auto _ : State) {
    State.PauseTiming();
    FreeExpandRules();
    ExpandRules();
    State.ResumeTiming();
    try {
      benchmark::DoNotOptimize(TFromTextMolecule::Create(Label, true, Side, TCallBudget()));
    } catch (const EFail&) {
      ++refused;
    }
    steps = LastLabelWork().Spent;
  }
  State.counters["refused"] = double(refused) / double(State.iterations());
  State.counters["steps"] = double(steps);
}

void BM_CountPastTheBound(benchmark::State& State) {
  ReadLabel(State, u"N9999999999-", TLabelSide::Unknown);
}
void BM_LargeRepeatCount(benchmark::State& State) {
  ReadLabel(State, u"N99999999-", TLabelSide::Unknown);
}
void BM_FortyNineCarbonGroups(benchmark::State& State) {
  ReadLabel(State, CarbonGroups(), TLabelSide::Unknown);
}
void BM_FortyNineNitrogens(benchmark::State& State) {
  ReadLabel(State, std::u16string(49, u'N'), TLabelSide::Unknown);
}
void BM_CostliestComposed(benchmark::State& State) {
  ReadLabel(State, u"NHC(=NH)NHSO2NHSO2OSO2NH2", TLabelSide::Unknown);
}
void BM_SulfonamideFromTheLeft(benchmark::State& State) {
  ReadLabel(State, u"Me2NSO2", TLabelSide::Unknown);
}
void BM_PhosphonateFromTheLeft(benchmark::State& State) {
  ReadLabel(State, u"(EtO)2P(O)", TLabelSide::Unknown);
}

BENCHMARK(BM_CountPastTheBound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeRepeatCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FortyNineCarbonGroups)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FortyNineNitrogens)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CostliestComposed)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SulfonamideFromTheLeft)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhosphonateFromTheLeft)->Unit(benchmark::kMillisecond);

} // namespace

