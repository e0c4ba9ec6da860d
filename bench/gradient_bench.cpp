// Repainting a 1000-pixel gradient in bands of cached brushes, whole and in a 100-pixel
// piece, with few band colours (they all stay cached) and with 255 (more than the cache
// holds). GDI is a stand-in that only counts the brushes made and the bands filled, so what
// is timed is the band arithmetic and the cache.
#include <benchmark/benchmark.h>

#include "gui/styling/grgradientpainter.h"
#include "platform/testsupport/gdirecorder.h"

namespace {

struct TCountingGdi : plat::TGdiRecorder {
  int64_t Brushes = 0, Fills = 0;
  int32_t GetClipBox(plat::TGdiDC, TRect& Box) override {
    Box = ClipBox;
    return 2;
  }
  plat::TGdiObject CreateSolidBrush(uint32_t) override {
    ++Brushes;
    return reinterpret_cast<plat::TGdiObject>(static_cast<uintptr_t>(0x1000 + 16 * Brushes));
  }
  bool DeleteObject(plat::TGdiObject) override { return true; }
  bool FillRect(plat::TGdiDC, const TRect&, plat::TGdiObject) override {
    ++Fills;
    return true;
  }
};

void Paint(benchmark::State& State, TGradientType Method, TRect Draw) {
  TCountingGdi gdi;
  plat::TGdiOverride use{gdi};
  TGRBrushCache cache;
  auto steps = static_cast<uint16_t>(State.range(0));
  TGradientParamRec entry{steps, 1, {TSimpleGradRec{gdHorizontal, Method, {0xF0D0B0, 0x603010}}}};
  const TRect layout{0, 0, 1000, 24};
  auto dc = reinterpret_cast<plat::TGdiDC>(0xDC);
  TOwnGradient back(entry, cache);
  for (auto _ : State) back.Draw(dc, layout, Draw);
  State.counters["bands"] = benchmark::Counter(double(gdi.Fills), benchmark::Counter::kAvgIterations);
  State.counters["brushes"] = benchmark::Counter(double(gdi.Brushes), benchmark::Counter::kAvgIterations);
}

void BM_LinearWhole(benchmark::State& S) { Paint(S, gradLinear, {0, 0, 1000, 24}); }
void BM_ExpWhole(benchmark::State& S) { Paint(S, gradExp, {0, 0, 1000, 24}); }
void BM_LinearPiece(benchmark::State& S) { Paint(S, gradLinear, {450, 0, 550, 24}); }

} // namespace

BENCHMARK(BM_LinearWhole)->Arg(16)->Arg(255);
BENCHMARK(BM_ExpWhole)->Arg(16)->Arg(255);
BENCHMARK(BM_LinearPiece)->Arg(16)->Arg(255);
