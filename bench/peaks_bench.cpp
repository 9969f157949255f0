// Peak picking and integration on large spectra: a 2048 x 2048 2D map with a lattice of 144 cross
// peaks on noise, a 128 x 128 x 64 3D cube with 16, and the 1D pick of 175 peaks of 256K points.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "core/integrals.h"
#include "core/peaks.h"
#include "platform/services.h"

namespace {

// Cross peaks every `period` points in X and Y (every 16 planes in Z).
Spectrum Matrix(int nx, int ny, int nz, double period) {
  Spectrum s;
  s.Xindex = 1;
  s.Yindex = 2;
  s.Zindex = nz > 1 ? 3 : 0;
  for (auto& f : s.frame) f.pts = 1;
  s.frame[1] = NMRFrame{nx, 10, 0, 600, {0, 0}, 0, 1, 'H', 0};
  s.frame[2] = NMRFrame{ny, 160, 0, 150, {0, 0}, 0, 13, 'C', 0};
  if (nz > 1) s.frame[3] = NMRFrame{nz, 30, 100, 60, {0, 0}, 0, 15, 'N', 0};
  std::mt19937 random(7);
  std::normal_distribution<float> noise(0, 1);
  // Stored with X running fastest, then Y, then Z, as the index (z * ny + y) * nx + x below
  // expects.
  s.Rdata.resize(static_cast<size_t>(nx) * ny * nz);
  for (int z = 0; z < nz; ++z)
    for (int y = 0; y < ny; ++y)
      for (int x = 0; x < nx; ++x) {
        // fmod folds a coordinate into one period and the peak centre lies half a period in, so
        // each offset is the distance to the centre of its own cell. With nz of 1, dz stays 0 and
        // the Z factor below is 1.
        double dx = std::fmod(x, period) - period / 2, dy = std::fmod(y, period) - period / 2, dz = nz > 1 ? std::fmod(z, 16.0) - 8 : 0;
        // A product of Lorentzians of height 1000, falling to half at 2 points from the centre in
        // X or Y and at 1 plane in Z. A centre may lie between points: at 85.33 the nearest one is
        // 85, where each factor is 1 / 1.028 and the top about 947, still far above the picking
        // threshold.
        s.Rdata[(static_cast<size_t>(z) * ny + y) * nx + x] =
            static_cast<float>(1000 / (1 + dx * dx / 4) / (1 + dy * dy / 4) / (1 + dz * dz) + noise(random));
      }
  return s;
}

IntegralRegion Everything() {
  IntegralRegion r;
  // Limits far outside the axes built here, so that no peak is lost to the region.
  r.xHigh = r.yHigh = r.zHigh = 10000;
  r.xLow = r.yLow = r.zLow = -10000;
  return r;
}

// Every lattice peak: above 50, below nothing.
PeakPicking2DOptions LatticeOptions() {
  PeakPicking2DOptions o;
  o.threshold = 50;
  o.upper = 1e9;
  return o;
}

void BM_PickPeaks2D(benchmark::State& state) {
  // A period of 2048 / 12 = 170.67 points puts 12 centres on each axis, hence the 12 x 12 = 144
  // checked below.
  Spectrum s = Matrix(2048, 2048, 1, 2048.0 / 12);
  InstallServices(std::make_unique<RecordingServices>());
  for (auto _ : state) {
    // A fresh list for each pass, so that the count below covers this pass alone.
    PickedPeaks list;
    PeakPicking2DOptions o = LatticeOptions();
    benchmark::DoNotOptimize(AugmentedList(list, s, Everything(), o));
    if (list.count() != 144) state.SkipWithError("not the 144 peaks of the lattice");
  }
}
BENCHMARK(BM_PickPeaks2D)->Unit(benchmark::kMillisecond);

void BM_PickPeaks3D(benchmark::State& state) {
  // A period of 64 gives 2 centres along X and 2 along Y, and the 16-plane spacing gives 4 along
  // Z: 2 x 2 x 4 = 16.
  Spectrum s = Matrix(128, 128, 64, 64);
  for (auto _ : state) {
    PickedPeaks list;
    PeakPicking2DOptions o = LatticeOptions();
    benchmark::DoNotOptimize(AugmentedList(list, s, Everything(), o));
    if (list.count() != 16) state.SkipWithError("not the 16 peaks of the lattice");
  }
}
BENCHMARK(BM_PickPeaks3D)->Unit(benchmark::kMillisecond);

void BM_PickPeaks1D(benchmark::State& state) {
  const int n = 256 * 1024;
  Spectrum s;
  s.Xindex = 1;
  for (auto& f : s.frame) f.pts = 1;
  s.frame[1] = NMRFrame{n, 12, -1, 600, {0, 0}, 0, 1, 'H', 0};
  // The 1D pick is fed through the display buffer; Rdata stays empty here.
  s.buffer.resize(n);
  for (int i = 0; i < n; ++i) {
    // Centres at 750, 2250 and so on up to 261750, the last one below 262144: 175 peaks. No noise
    // is added, and half height is 3 points from a centre.
    double d = std::fmod(i, 1500.0) - 750;
    s.buffer[i] = static_cast<float>(1000 / (1 + d * d / 9));
  }
  for (auto _ : state) {
    IntegralRegion all = Everything();
    benchmark::DoNotOptimize(PeakList(s, all, false, 100, 1e9, -1e9));
  }
}
BENCHMARK(BM_PickPeaks1D)->Unit(benchmark::kMillisecond);

void BM_Integrate2DBox(benchmark::State& state) {
  // The shorter period of 64 points fills the plane with 32 x 32 peaks, so the box covers many of
  // them.
  Spectrum s = Matrix(2048, 2048, 1, 64);
  IntegralRegion box;
  box.xHigh = 9;
  box.xLow = 1;
  box.yHigh = 150;
  box.yLow = 10;
  for (auto _ : state) benchmark::DoNotOptimize(CalculateIntegral(s, box));
}
BENCHMARK(BM_Integrate2DBox)->Unit(benchmark::kMillisecond);

}  // namespace
