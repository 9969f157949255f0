// Page-coordinate conversions across a broken axis, as drawing runs them once per data point.
#include <benchmark/benchmark.h>

#include <vector>

#include "document/brokenaxis.h"

namespace {

// Fragment f covers 2f to 2f + 1.5, leaving a gap of 0.5 before the next: two fragments give 0,
// 1.5, 2, 3.5. NumFrags is cast to 8 bits, so fragments must not exceed 255.
Layout BrokenLayout(int fragments) {
  Layout L;
  L.box = {40, 60, 1000, 700};
  for (int f = 0; f < fragments; ++f) {
    L.X.values.push_back(static_cast<float>(2 * f));
    L.X.values.push_back(static_cast<float>(2 * f + 1.5));
  }
  L.X.NumFrags = static_cast<uint8_t>(fragments);
  L.Y = L.X;
  return L;
}

// One trace of 65536 points: ppm -> x for each.
void BM_PpmToDocX(benchmark::State& state) {
  const Layout L = BrokenLayout(static_cast<int>(state.range(0)));
  const int n = 65536;
  // The sweep runs from 0 to just below the end of the last fragment, and so passes through the
  // gaps too.
  const double top = L.X.values.back();
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < n; ++i) sum += PpmToDocX(L, top * i / n);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_DocXtoppm(benchmark::State& state) {
  const Layout L = BrokenLayout(static_cast<int>(state.range(0)));
  const int n = 65536;
  for (auto _ : state) {
    double sum = 0;
    // Sweeps the width of the box, from its left edge at 40 to just below 1040.
    for (int i = 0; i < n; ++i) sum += DocXtoppm(L, 40 + 1000.0 * i / n);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_PpmToDocX)->Arg(1)->Arg(5)->Arg(255);
BENCHMARK(BM_DocXtoppm)->Arg(1)->Arg(5)->Arg(255);
