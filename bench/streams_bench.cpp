// Writing and reading typed values and short strings through the growable memory stream,
// beside a plain copy of the same bytes as the floor.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/memstreams.h"

namespace {

// At four bytes each the values fill 4,000,000 bytes, so growing the buffer is part of what the
// write loops measure.
constexpr int32_t kInts = 1000000;
constexpr int32_t kStrings = 100000;
const std::string kShort = "C6H12O6 glucose"; // 15 bytes

void BM_Int32WriteRead(benchmark::State& State) {
  for (auto _ : State) {
    // A new stream each iteration, so its growth is paid every time; the floor's vector is made
    // once outside the loop.
    TMemStream s;
    for (int32_t i = 0; i < kInts; ++i) s.WriteInt32(i);
    s.Seek(0);
    // 64 bits wide because 0 + 1 + ... + 999999 is 499,999,500,000, past an int32_t.
    int64_t sum = 0;
    for (int32_t i = 0; i < kInts; ++i) sum += s.ReadInt32();
    benchmark::DoNotOptimize(sum);
  }
  // An item is one value both written and read back.
  State.SetItemsProcessed(State.iterations() * kInts);
}

void BM_Int32CopyFloor(benchmark::State& State) {
  std::vector<uint8_t> buf;
  for (auto _ : State) {
    // clear() keeps the capacity, so only the first iteration pays for reallocation.
    buf.clear();
    for (int32_t i = 0; i < kInts; ++i) {
      size_t at = buf.size();
      buf.resize(at + 4);
      std::memcpy(buf.data() + at, &i, 4);
    }
    int64_t sum = 0;
    for (int32_t i = 0; i < kInts; ++i) {
      int32_t v;
      std::memcpy(&v, buf.data() + 4 * static_cast<size_t>(i), 4);
      sum += v;
    }
    benchmark::DoNotOptimize(sum);
  }
  State.SetItemsProcessed(State.iterations() * kInts);
}

void BM_ShortStringWriteRead(benchmark::State& State) {
  for (auto _ : State) {
    TMemStream s;
    for (int32_t i = 0; i < kStrings; ++i) s.WriteShortStringA(kShort);
    s.Seek(0);
    size_t total = 0;
    for (int32_t i = 0; i < kStrings; ++i) total += s.ReadShortStringA().size();
    benchmark::DoNotOptimize(total);
  }
  State.SetItemsProcessed(State.iterations() * kStrings);
}

void BM_ShortStringCopyFloor(benchmark::State& State) {
  std::vector<uint8_t> buf;
  for (auto _ : State) {
    buf.clear();
    for (int32_t i = 0; i < kStrings; ++i) {
      // One length byte limits a string to 255 bytes; a longer one would wrap here and put the
      // read loop out of step.
      buf.push_back(static_cast<uint8_t>(kShort.size()));
      buf.insert(buf.end(), kShort.begin(), kShort.end());
    }
    size_t total = 0, at = 0;
    for (int32_t i = 0; i < kStrings; ++i) {
      size_t n = buf[at];
      // Building a string charges the floor for one per record, as the stream's read yields one.
      std::string s(reinterpret_cast<const char*>(buf.data() + at + 1), n);
      total += s.size();
      // Steps over the length byte and the text: 0, 16, 32 and so on for the 15-byte string.
      at += 1 + n;
    }
    benchmark::DoNotOptimize(total);
  }
  State.SetItemsProcessed(State.iterations() * kStrings);
}

BENCHMARK(BM_Int32WriteRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Int32CopyFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShortStringWriteRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShortStringCopyFloor)->Unit(benchmark::kMillisecond);

} // namespace

