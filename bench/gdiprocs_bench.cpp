// The polygon generators (ellipses and rounded rectangles of growing size) and the software
// dash walker over long polylines. GDI itself is the native build's stand-in, which draws
// nothing: what is timed is the generators' arithmetic and the walk over every pixel.
#include <benchmark/benchmark.h>

#include <vector>

#include "gui/graphics/gdiprocs.h"

namespace {

void BM_EllipsePolygon(benchmark::State& State) {
  int32_t d = static_cast<int32_t>(State.range(0));
  for (auto _ : State) benchmark::DoNotOptimize(EllipsePolygon(0, 0, d, d / 2));
  State.SetItemsProcessed(State.iterations());
}

void BM_RoundRectPolygon(benchmark::State& State) {
  int32_t r = static_cast<int32_t>(State.range(0));
  for (auto _ : State) benchmark::DoNotOptimize(RoundRectPolygon(0, 0, 4 * r, 3 * r, r, r));
  State.SetItemsProcessed(State.iterations());
}

// A zigzag of 64 segments, each Length pixels along its major axis.
std::vector<TPoint> Zigzag(int32_t Length) {
  std::vector<TPoint> pts;
  for (int32_t i = 0; i <= 64; ++i) pts.push_back({i * Length, (i % 2) * Length / 3});
  return pts;
}

void BM_DashWalker(benchmark::State& State) {
  auto pts = Zigzag(static_cast<int32_t>(State.range(0)));
  TGrPenInfo pen{3, gpsDashDot, 0};
  for (auto _ : State) PolylineDashDot(nullptr, pen, pts.data(), static_cast<int32_t>(pts.size()));
  State.SetItemsProcessed(State.iterations() * 64 * (State.range(0) + 1)); // pixels walked
}

void BM_WalkLine(benchmark::State& State) {
  int32_t n = static_cast<int32_t>(State.range(0));
  for (auto _ : State) {
    int64_t sum = 0;
    WalkLine(0, 0, n, n / 3, [&](int32_t x, int32_t y) { sum += x ^ y; });
    benchmark::DoNotOptimize(sum);
  }
  State.SetItemsProcessed(State.iterations() * (n + 1));
}

} // namespace

BENCHMARK(BM_EllipsePolygon)->Arg(20)->Arg(200)->Arg(2000);
BENCHMARK(BM_RoundRectPolygon)->Arg(5)->Arg(50)->Arg(500);
BENCHMARK(BM_DashWalker)->Arg(16)->Arg(256);
BENCHMARK(BM_WalkLine)->Arg(100)->Arg(10000);
