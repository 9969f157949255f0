// Automatic phase correction of a 64K-point 1D spectrum with each criterion, and of both
// dimensions of a 1024 x 1024 hypercomplex plane, on synthetic lines with known phase errors.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "core/autophase.h"
#include "tests/core/spectrallines.h"

namespace {

constexpr int64_t k1D = 65536;

// The seed is fixed, so the three criteria are timed on identical lines. Positions fall between
// 2000 and 63536, well away from both ends. A braced list is evaluated from left to right, which
// keeps the order of the three random draws defined.
std::vector<Line> Lines1D() {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<Line> lines;
  for (int i = 0; i < 40; ++i) lines.push_back({2000 + u(random) * (k1D - 4000), 0.1 + u(random), 2 + 6 * u(random)});
  return lines;
}

// range(0): 1 symmetry on the ten tallest lines, 0 lowest point, -1 straightness.
void BM_Autophase1D(benchmark::State& state) {
  const std::vector<Line> lines = Lines1D();
  std::vector<float> R, I;
  MakeLines(lines, k1D, 0.8, -1.5, 1e-4, 3, R, I);
  const int criterion = int(state.range(0));
  // For 0 and -1 the list is that single number. For a positive criterion it is replaced by a
  // count and that many positions: 10, then the rounded-down places of the first ten lines, eleven
  // entries in all.
  std::vector<int32_t> list = {criterion};
  if (criterion > 0) {
    list = {10};
    for (int i = 0; i < 10; ++i) list.push_back(int32_t(lines[i].position));
  }
  for (auto _ : state) {
    // The spectrum and the list are made anew outside the timing, so that a pass never starts from
    // data an earlier call has already phased.
    state.PauseTiming();
    Spectrum s = Spectrum1D(R, I);
    std::vector<int32_t> peaks = list;
    state.ResumeTiming();
    benchmark::DoNotOptimize(AutophaseSpectrum(s, peaks));
  }
}
BENCHMARK(BM_Autophase1D)->Arg(1)->Arg(0)->Arg(-1)->Unit(benchmark::kMillisecond);

void BM_AutophasePlane1024(benchmark::State& state) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<CrossPeak> peaks;
  // Centres lie between 40 and 984 in both dimensions, at least 40 points from the edges of the
  // 1024-point plane.
  for (int i = 0; i < 60; ++i)
    peaks.push_back({{40 + u(random) * 944, 0.2 + u(random), 2 + 4 * u(random)}, {40 + u(random) * 944, 1, 2 + 3 * u(random)}});
  const double phx[2] = {0.4, -0.6}, phy[2] = {-0.3, 0.4};
  const Spectrum original = Hypercomplex2D(peaks, 1024, 1024, phx, phy, 0.01, 3);
  for (auto _ : state) {
    state.PauseTiming();
    // Spectrum is copied member by member because the record has no copy of its own. A member that
    // AutophasePlane comes to depend on must be added here too, or it would run with the default
    // value.
    Spectrum s;
    s.HyperShuffle[0] = original.HyperShuffle[0];
    s.HyperShuffle[1] = original.HyperShuffle[1];
    s.Xindex = original.Xindex;
    s.Yindex = original.Yindex;
    s.flags = original.flags;
    for (int d = 0; d < 4; ++d) s.frame[d] = original.frame[d];
    s.Rdata = original.Rdata;
    s.Idata = original.Idata;
    state.ResumeTiming();
    benchmark::DoNotOptimize(AutophasePlane(s));
  }
}
// Real time makes the figure the elapsed time, not the CPU time of the calling thread.
BENCHMARK(BM_AutophasePlane1024)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
