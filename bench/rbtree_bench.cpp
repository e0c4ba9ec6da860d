// Insert, find and delete of one million keys: the red-black dictionaries and maps beside
// std::map with the same keys.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "containers/dics.h"
#include "containers/rbmaps.h"

namespace {

// Runs the same workload over four containers: insert each key, look each one up, delete each one.
// Run holds the timed loop and takes the three operations as callables, so the benchmarks differ
// only in container and key type. The key vectors are shared function statics, built on first use
// while Run's arguments are evaluated, and so outside the timing.
constexpr int kKeys = 1000000;

const std::vector<int32_t>& IntKeys() {
  static const std::vector<int32_t> keys = [] {
    std::vector<int32_t> k(kKeys);
    // Gives the distinct keys -500000 to 499999; the fixed seed then puts them in the same
    // shuffled order for each container.
    std::iota(k.begin(), k.end(), -kKeys / 2);
    std::shuffle(k.begin(), k.end(), std::mt19937(42));
    return k;
  }();
  return keys;
}

const std::vector<std::u16string>& StrKeys() {
  static const std::vector<std::u16string> keys = [] {
    std::vector<std::u16string> k;
    k.reserve(kKeys);
    // Follows the shuffled order of IntKeys, giving strings such as "key-500000"; they are plain
    // ASCII, so copying char by char into UTF-16 is enough.
    for (int32_t i : IntKeys()) {
      std::string s = "key" + std::to_string(i);
      k.emplace_back(s.begin(), s.end());
    }
    return k;
  }();
  return keys;
}

template <class Keys, class Insert, class Find, class Erase>
void Run(benchmark::State& state, const Keys& keys, Insert insert, Find find, Erase erase) {
  for (auto _ : state) {
    for (const auto& k : keys) insert(k);
    // The sum of the lookups goes to DoNotOptimize, so the compiler cannot drop the find pass as
    // unused.
    int64_t hits = 0;
    for (const auto& k : keys) hits += find(k);
    // Deleting every key leaves the container empty, so the next iteration starts from the same
    // state.
    for (const auto& k : keys) erase(k);
    benchmark::DoNotOptimize(hits);
  }
  // Three operations per key, so one iteration counts as 3,000,000 items.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()) * 3);
}

void BM_TIntIntDic(benchmark::State& state) {
  TIntIntDic d;
  Run(
      state, IntKeys(), [&](int32_t k) { d.Add(k, k); }, [&](int32_t k) { return d.Find(k); },
      [&](int32_t k) { d.Delete(k); });
}

void BM_StdMapInt(benchmark::State& state) {
  std::map<int32_t, int32_t> m;
  Run(
      state, IntKeys(), [&](int32_t k) { m[k] = k; },
      [&](int32_t k) { return m.find(k) != m.end(); }, [&](int32_t k) { m.erase(k); });
}

void BM_TS2IRBMap(benchmark::State& state) {
  TS2IRBMap m;
  Run(
      state, StrKeys(), [&](const std::u16string& k) { m.Insert(k, 1); },
      [&](const std::u16string& k) { return m.ContainsKey(k); },
      [&](const std::u16string& k) { m.FreeKey(k); });
}

void BM_StdMapStr(benchmark::State& state) {
  std::map<std::u16string, int32_t> m;
  Run(
      state, StrKeys(), [&](const std::u16string& k) { m[k] = 1; },
      [&](const std::u16string& k) { return m.find(k) != m.end(); },
      [&](const std::u16string& k) { m.erase(k); });
}

} // namespace

BENCHMARK(BM_TIntIntDic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdMapInt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TS2IRBMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdMapStr)->Unit(benchmark::kMillisecond);

