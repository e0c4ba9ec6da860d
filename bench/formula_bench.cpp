// Parsing and weighing a few thousand formula texts: plain formulas, isotope labels,
// charges, markup and mass sub-names, through the gross formula and the mass calculator's
// formula translator.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "chemcalc/dbbrutto.h"
#include "chemcalc/masscalc.h"
#include "core/zyxstr.h"
#include "molecule/elements.h"

namespace {

// Also the item count per pass in the throughput figures, so it must match the number of texts
// built.
constexpr int32_t kTexts = 4000;

// Formula texts built from a few patterns with varying counts.
const std::vector<std::u16string>& Texts() {
  // Built once, at the first call; later calls return the same list, so references into it stay
  // valid.
  static const std::vector<std::u16string> texts = [] {
    const char16_t* const symbols[] = {u"N", u"O", u"S", u"Cl", u"Br", u"P", u"F", u"Na"};
    std::vector<std::u16string> t;
    for (int32_t i = 0; i < kTexts; ++i) {
      // Built by appending: g++ 12 warns falsely on chains of "+" over short texts.
      std::u16string s;
      // The remainder of i by 5 picks the kind of text: 0 is plain, 1 has an isotope label, 2 a
      // charge, 3 markup, 4 a mass after a dot. For example, i = 1 gives "(13)C2H3O2" and i = 2
      // gives "C3H4S3(-)".
      if (i % 5 == 1) s += u"(13)";
      if (i % 5 == 3) {
        s += u"C_{";
        // The cycles of 12 and 25 make these texts repeat every 300 values of i; i = 3 gives
        // "C_{4}H_{4}O".
        s += IntStr(1 + i % 12);
        s += u"}H_{";
        s += IntStr(1 + i % 25);
        s += u"}O";
      } else {
        s += u"C";
        // The cycles of 40 and 81 meet again after 3240 values of i, and those of 8 and 5 divide
        // 40, so the last texts repeat the first ones.
        s += IntStr(1 + i % 40);
        s += u"H";
        s += IntStr(2 + i % 81);
        s += symbols[i % 8];
        s += IntStr(1 + i % 5);
      }
      if (i % 5 == 2) s += u"(-)";
      if (i % 5 == 4) s += u"\u00B7[+15.9949]";
      t.push_back(std::move(s));
    }
    return t;
  }();
  return texts;
}

// The static runs InitElements once, however often the library calls the benchmark functions.
void ReadyFormulas() {
  static const bool ready = [] {
    InitElements();
    return true;
  }();
  (void)ready;
}

void BM_ParseFormulas(benchmark::State& State) {
  ReadyFormulas();
  for (auto _ : State)
    for (const std::u16string& s : Texts()) {
      TBruttoFormulaColl f;
      benchmark::DoNotOptimize(f.FillFromStr(s, false, false));
    }
  State.SetItemsProcessed(State.iterations() * kTexts);
}

void BM_ParseAndWeighFormulas(benchmark::State& State) {
  ReadyFormulas();
  for (auto _ : State)
    for (const std::u16string& s : Texts()) {
      TBruttoFormulaColl f;
      f.FillFromStr(s, false, false);
      // Adding the two masses lets one DoNotOptimize keep both calculations alive.
      benchmark::DoNotOptimize(f.CalcMass(mt_FW) + f.CalcMass(mt_Monoisotopic));
    }
  State.SetItemsProcessed(State.iterations() * kTexts);
}

void BM_WriteFormulas(benchmark::State& State) {
  ReadyFormulas();
  std::vector<std::unique_ptr<TBruttoFormulaColl>> parsed;
  // Parsing is done ahead of the timed loop, so only the writing is measured; the vector owns the
  // formulas until the end.
  for (const std::u16string& s : Texts()) parsed.push_back(TBruttoFormulaColl::CreateByStr(s, false, false));
  for (auto _ : State)
    for (const auto& f : parsed) benchmark::DoNotOptimize(f->GetAsStr(true));
  State.SetItemsProcessed(State.iterations() * kTexts);
}

void BM_CachedFormulas(benchmark::State& State) {
  ReadyFormulas();
  for (auto _ : State)
    for (const std::u16string& s : Texts()) benchmark::DoNotOptimize(CachedFormula(s));
  State.SetItemsProcessed(State.iterations() * kTexts);
}

// The mass calculator reads texts without markup, "?" or multipliers.
void BM_TranslateAndWeighFormulas(benchmark::State& State) {
  ReadyFormulas();
  std::vector<std::u16string> plain;
  // Only the markup texts contain an underscore, one in five, so 3200 of the 4000 remain.
  for (const std::u16string& s : Texts())
    if (s.find(u'_') == std::u16string::npos) plain.push_back(s);
  for (auto _ : State)
    for (const std::u16string& s : plain) {
      TMassCalculator c;
      // The masses are read only when the calculator accepts the text; a refused one still counts
      // as an item.
      if (c.SetFormula(s)) benchmark::DoNotOptimize(c.GetExactMass() + c.GetAverageMass());
    }
  // Counts the filtered list, not kTexts, to keep the rate per text comparable with the other
  // benchmarks.
  State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(plain.size()));
}

} // namespace

BENCHMARK(BM_ParseFormulas);
BENCHMARK(BM_ParseAndWeighFormulas);
BENCHMARK(BM_WriteFormulas);
BENCHMARK(BM_CachedFormulas);
BENCHMARK(BM_TranslateAndWeighFormulas);
