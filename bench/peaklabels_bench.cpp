// Peak labels on crowded plots: the 2D spiral placement and the 1D label row, drawn into the
// recording context.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "core/spectrum.h"
#include "document/peaklabels.h"
#include "platform/recordingcontext.h"

namespace {

std::unique_ptr<Spectrum> Plane(int points, bool twoD) {
  auto s = std::make_unique<Spectrum>();
  s->Xindex = 1, s->Yindex = twoD ? 2 : 0;
  for (int d : {1, 2}) {
    s->frame[d].pts = points;
    s->frame[d].range = 10;
    s->frame[d].MHz = 500;
  }
  s->Rdata.assign(static_cast<size_t>(points) * (twoD ? points : 1), 1000);
  s->buffer.assign(static_cast<size_t>(points), 1000);
  return s;
}

Layout Box(bool twoD) {
  Layout l;
  l.box = {40, 40, 520, 700};
  l.mainscale = 30;
  l.threshold = 10;
  l.X.values = {0, 10};
  l.X.NumFrags = 1;
  if (twoD) l.Y = l.X;
  return l;
}

// 2,000 peaks crowded into a tenth of the plane: most labels try every candidate.
void BM_DrawMaximaCrowded(benchmark::State& state) {
  auto s = Plane(512, true);
  const Layout l = Box(true);
  std::mt19937 random(3);
  std::uniform_real_distribution<float> where(4, 7);
  std::vector<float> peaks;
  for (int i = 0; i < 2000; ++i) peaks.insert(peaks.end(), {where(random), where(random)});
  for (auto _ : state) {
    RecordingDrawContext ctx;
    benchmark::DoNotOptimize(DrawMaxima(*s, ctx, l, peaks, 10, false));
  }
}

// 500 peaks across a 1D spectrum, merged into groups.
void BM_DrawFrequencies500(benchmark::State& state) {
  auto s = Plane(16384, false);
  const Layout l = Box(false);
  std::vector<float> peaks;
  for (int i = 0; i < 500; ++i) peaks.push_back(0.01f + 0.0199f * i);
  for (auto _ : state) {
    RecordingDrawContext ctx;
    DrawFrequencies(*s, ctx, l, peaks, 10, false);
    benchmark::DoNotOptimize(ctx.ops.size());
  }
}

}  // namespace

BENCHMARK(BM_DrawMaximaCrowded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawFrequencies500)->Unit(benchmark::kMillisecond);
