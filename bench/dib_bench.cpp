// The three writers of TDib over a 2000 × 2000 image of 256 colours with mixed content:
// runs (left third) and noise, which exercises both the run coders and the GIF code table.
#include <benchmark/benchmark.h>

#include <cstring>

#include "core/memstreams.h"
#include "gui/graphics/grdib.h"

namespace {

constexpr int32_t Side = 2000;

TDib& Image() {
  static TDib dib = [] {
    TDib d(Side, Side, 256);
    uint32_t x = 1;
    for (int32_t y = 0; y < Side; ++y) {
      uint8_t* row = d.GetBits() + RowBytes(Side, 8) * y;
      for (int32_t i = 0; i < Side; ++i) {
        x = x * 1103515245u + 12345u;
        row[i] = static_cast<uint8_t>(i < Side / 3 ? y % 7 : (x >> 16) % 256);
      }
    }
    return d;
  }();
  return dib;
}

template <class F>
void Run(benchmark::State& State, F Write) {
  TDib& d = Image();
  TMemStream s(int64_t(Side) * Side * 2);
  for (auto _ : State) {
    s.Seek(0);
    Write(d, s);
    benchmark::DoNotOptimize(s.GetSize());
  }
  State.SetBytesProcessed(State.iterations() * int64_t(Side) * Side);
}

void BM_StorePCX(benchmark::State& State) {
  Run(State, [](TDib& D, TBaseStream& S) { D.StorePCXFormat(S); });
}
void BM_StoreTIFF(benchmark::State& State) {
  Run(State, [](TDib& D, TBaseStream& S) { D.StoreTIFFormat(S, 96); });
}
void BM_StoreGIF(benchmark::State& State) {
  Run(State, [](TDib& D, TBaseStream& S) { D.StoreGIFFormat(S); });
}

} // namespace

BENCHMARK(BM_StorePCX)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreTIFF)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreGIF)->Unit(benchmark::kMillisecond);
