// The whole transform pipeline against the bare FFTs of the same sizes, in the same run:
// - 1D: 32768 complex points, exponential window, zero filled to 65536, stored phase applied;
// - 2D: States data of 2048 complex points by 1024 complex increments (2048 rows), squared sine
//   bells in both dimensions, zero filled to 4096 x 2048, hypercomplex, phases applied.
// The bare references are the wrapper's FFTSplitMany and a plain FFTW split plan measured for
// the very arrays it runs on, over exactly the vectors the pipeline transforms. The 2D pipeline
// runs on every core (its "threads" counter) and on one (Arg 1); its peak memory is measured
// beside it, against the size of the final data.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/ftengine.h"
#include "platform/fft.h"
#include "platform/parallel.h"

namespace {

constexpr int kN1D = 65536;
constexpr int kTD2 = 2048, kRows = 2048, kN2 = 4096, kN1 = 2048;

float Noise(uint32_t& seed) {
  seed = seed * 1664525u + 1013904223u;
  return static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
}

Spectrum Make1D() {
  Spectrum s;
  const int n = kN1D / 2;
  s.frame[0].pts = s.frame[2].pts = s.frame[3].pts = 1;
  s.frame[1].pts = n;
  s.frame[1].MHz = 500;
  s.frame[1].range = 12;
  s.frame[1].start = -1;
  s.frame[1].timeshift = -76;
  s.frame[1].ph[0] = 0.7f;
  s.Xindex = 1;
  s.level = 1;
  s.HyperShuffle[0] = 1;
  s.Rdata.resize(n);
  s.Idata.resize(n);
  uint32_t seed = 1;
  for (int k = 0; k < n; ++k) {
    const double t = k / 6000.0;
    double re = 0, im = 0;
    for (double f : {-2100.0, -300.5, 411.0, 1777.7}) {
      re += std::cos(2 * M_PI * f * t) * std::exp(-t / 0.5);
      im += std::sin(2 * M_PI * f * t) * std::exp(-t / 0.5);
    }
    s.Rdata[k] = static_cast<float>(1e6 * re) + 100 * Noise(seed);
    s.Idata[k] = static_cast<float>(1e6 * im) + 100 * Noise(seed);
  }
  InitializeSpectrum(s);
  return s;
}

Spectrum Make2D() {
  Spectrum s;
  s.frame[0].pts = s.frame[3].pts = 1;
  s.frame[2].pts = kTD2;
  s.frame[2].MHz = 500;
  s.frame[2].range = 10;
  s.frame[2].timeshift = -70.19f;
  s.frame[1].pts = kRows;
  s.frame[1].MHz = 125;
  s.frame[1].range = 160;
  s.Xindex = 2;
  s.Yindex = 1;
  s.level = 2;
  s.HyperShuffle[0] = 2;
  s.HyperShuffle[1] = 1;
  const size_t n = static_cast<size_t>(kTD2) * kRows;
  s.Rdata.resize(n);
  s.Idata.resize(n);
  uint32_t seed = 2;
  for (int r = 0; r < kRows; ++r) {
    const double t1 = (r / 2) / 20000.0;
    const double m = r % 2 ? std::sin(2 * M_PI * 3100 * t1) : std::cos(2 * M_PI * 3100 * t1);
    for (int k = 0; k < kTD2; ++k) {
      const double t = k / 5000.0;
      const size_t at = static_cast<size_t>(r) * kTD2 + k;
      s.Rdata[at] = static_cast<float>(1e5 * m * std::cos(2 * M_PI * 700 * t) * std::exp(-t / 0.1)) + Noise(seed);
      s.Idata[at] = static_cast<float>(1e5 * m * std::sin(2 * M_PI * 700 * t) * std::exp(-t / 0.1)) + Noise(seed);
    }
  }
  return s;
}

// A fresh copy of a time-domain spectrum (the record owns its parent, so it has no copy).
Spectrum Copy(const Spectrum& from) {
  Spectrum s;
  std::copy(std::begin(from.HyperShuffle), std::end(from.HyperShuffle), std::begin(s.HyperShuffle));
  s.Xindex = from.Xindex;
  s.Yindex = from.Yindex;
  s.Zindex = from.Zindex;
  s.flags = from.flags;
  s.level = from.level;
  s.Rdata = from.Rdata;
  s.Idata = from.Idata;
  s.buffer = from.buffer;
  std::copy(std::begin(from.frame), std::end(from.frame), std::begin(s.frame));
  return s;
}

FTOptions Options(int size, uint16_t flags, uint8_t shuffle) {
  FTOptions o;
  o.size = size;
  o.flags = flags;
  o.shuffle = shuffle;
  o.coeff[0] = 0.3f;
  o.coeff[3] = 90;
  return o;
}

void BM_Engine1D(benchmark::State& state) {
  const Spectrum source = Make1D();
  {
    Spectrum warm = Copy(source);
    FTOptions o = Options(kN1D, 0x181, 0);
    RunEngine(warm, o);  // FFT set-up made outside the timing
  }
  for (auto _ : state) {
    state.PauseTiming();
    Spectrum s = Copy(source);
    FTOptions o = Options(kN1D, 0x181, 0);
    state.ResumeTiming();
    RunEngine(s, o);
    benchmark::DoNotOptimize(s.Rdata.data());
    state.PauseTiming();
    s = Spectrum();
    state.ResumeTiming();
  }
}

void Transform2D(Spectrum& s) {
  FTOptions f2 = Options(kN2, 0x881, 0);
  RunEngine(s, f2);
  FTOptions f1 = Options(kN1, 0x8C1, 1);
  RunEngine(s, f1);
}

// range(0): the number of threads (0: one per core).
void BM_Engine2D(benchmark::State& state) {
  const int previous = SetParallelThreads(static_cast<int>(state.range(0)));
  const Spectrum source = Make2D();
  {
    Spectrum warm = Copy(source);
    Transform2D(warm);
  }
  for (auto _ : state) {
    state.PauseTiming();
    Spectrum s = Copy(source);
    state.ResumeTiming();
    Transform2D(s);
    benchmark::DoNotOptimize(s.Rdata.data());
    state.PauseTiming();
    s = Spectrum();
    state.ResumeTiming();
  }
  state.counters["threads"] = ParallelThreads();
  SetParallelThreads(previous);
}

// A line "Name: value kB" of /proc/self/status, in bytes (0 when not found).
double StatusBytes(const char* name) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  double kB = 0;
  const size_t n = std::strlen(name);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, name, n) == 0 && line[n] == ':') kB = std::atof(line + n + 1);
  std::fclose(f);
  return kB * 1024;
}

// The memory the 2D transform holds at its peak (the resident high-water mark above what the
// process held before the time-domain copy was made), as a multiple of the final data.
void BM_Engine2DPeakMemory(benchmark::State& state) {
  const Spectrum source = Make2D();
  {
    Spectrum warm = Copy(source);
    Transform2D(warm);
  }
  double ratio = 0, peak = 0;
  for (auto _ : state) {
    const double before = StatusBytes("VmRSS");
    Spectrum s = Copy(source);
    std::FILE* reset = std::fopen("/proc/self/clear_refs", "w");
    if (!reset) {
      state.SkipWithError("the high-water mark cannot be reset here");
      return;
    }
    std::fputs("5", reset);
    std::fclose(reset);
    Transform2D(s);
    peak = StatusBytes("VmHWM") - before;
    ratio = peak / (sizeof(float) * double(s.Rdata.size() + s.Idata.size()));
  }
  state.counters["peak_MB"] = peak / 1048576;
  state.counters["peak_per_final"] = ratio;
  state.counters["threads"] = ParallelThreads();
}

// The wrapper over count vectors of n points.
void WrapperFFTs(benchmark::State& state, const std::vector<std::pair<int, int>>& sizes) {
  size_t most = 0;
  for (auto [n, count] : sizes) most = std::max(most, static_cast<size_t>(n) * count);
  std::vector<float> re(most), im(most);
  uint32_t seed = 3;
  for (size_t i = 0; i < most; ++i) {
    re[i] = Noise(seed);
    im[i] = Noise(seed);
  }
  for (auto [n, count] : sizes) FFTSplitMany(re.data(), im.data(), n, count, n, FFTDirection::Forward);
  for (auto _ : state)
    for (auto [n, count] : sizes) {
      FFTSplitMany(re.data(), im.data(), n, count, n, FFTDirection::Forward);
      benchmark::ClobberMemory();
    }
}

// A plain FFTW split plan over count vectors of n points, measured on its own arrays.
void PlainFFTW(benchmark::State& state, const std::vector<std::pair<int, int>>& sizes) {
  size_t most = 0;
  for (auto [n, count] : sizes) most = std::max(most, static_cast<size_t>(n) * count);
  float* re = fftwf_alloc_real(most);
  float* im = fftwf_alloc_real(most);
  std::vector<fftwf_plan> plans;
  for (auto [n, count] : sizes) {
    fftwf_iodim dim{n, 1, 1};
    fftwf_iodim many{count, n, n};
    plans.push_back(fftwf_plan_guru_split_dft(1, &dim, 1, &many, re, im, re, im, FFTW_MEASURE));
  }
  uint32_t seed = 4;
  for (size_t i = 0; i < most; ++i) {
    re[i] = Noise(seed);
    im[i] = Noise(seed);
  }
  for (auto _ : state)
    for (fftwf_plan p : plans) {
      fftwf_execute(p);
      benchmark::ClobberMemory();
    }
  for (fftwf_plan p : plans) fftwf_destroy_plan(p);
  fftwf_free(re);
  fftwf_free(im);
}

// The vectors the 2D pipeline transforms: 2048 rows of 4096 points, then 2 x 4096 columns of
// 2048 points (the hypercomplex halves).
const std::vector<std::pair<int, int>> k1D = {{kN1D, 1}};
const std::vector<std::pair<int, int>> k2D = {{kN2, kRows}, {kN1, 2 * kN2}};

void BM_BareWrapper1D(benchmark::State& state) { WrapperFFTs(state, k1D); }
void BM_BareFFTW1D(benchmark::State& state) { PlainFFTW(state, k1D); }
void BM_BareWrapper2D(benchmark::State& state) { WrapperFFTs(state, k2D); }
void BM_BareFFTW2D(benchmark::State& state) { PlainFFTW(state, k2D); }

}  // namespace

// The machine may be shared: each figure is measured in several repetitions, and the fastest
// repetition of each is the one to compare.
double Fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

BENCHMARK(BM_Engine1D)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_BareWrapper1D)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_BareFFTW1D)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_Engine2D)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_Engine2DPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareWrapper2D)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_BareFFTW2D)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", Fastest);
