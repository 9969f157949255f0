// The FFT wrapper against a plain FFTW call on the same sizes: a split-complex guru plan
// measured for exactly the arrays it runs on (the best FFTW does for split data).
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <vector>

#include "platform/fft.h"

namespace {

void Fill(std::vector<float>& re, std::vector<float>& im) {
  for (size_t i = 0; i < re.size(); ++i) {
    re[i] = static_cast<float>(std::sin(0.01 * i));
    im[i] = static_cast<float>(std::cos(0.003 * i));
  }
}

void BM_Wrapper(benchmark::State& state) {
  size_t n = static_cast<size_t>(state.range(0));
  std::vector<float> re(n), im(n);
  Fill(re, im);
  FFTSplit(re.data(), im.data(), n, FFTDirection::Forward);  // set-up made outside the timing
  for (auto _ : state) {
    FFTSplit(re.data(), im.data(), n, FFTDirection::Forward);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

void BM_PlainFFTW(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  float* re = fftwf_alloc_real(n);
  float* im = fftwf_alloc_real(n);
  fftwf_iodim dim{n, 1, 1};
  fftwf_plan plan = fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, re, im, re, im, FFTW_MEASURE);
  for (int i = 0; i < n; ++i) {
    re[i] = static_cast<float>(std::sin(0.01 * i));
    im[i] = static_cast<float>(std::cos(0.003 * i));
  }
  for (auto _ : state) {
    fftwf_execute(plan);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
  fftwf_destroy_plan(plan);
  fftwf_free(re);
  fftwf_free(im);
}

}  // namespace

BENCHMARK(BM_Wrapper)->RangeMultiplier(4)->Range(4096, 1 << 20)->Arg(32000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainFFTW)->RangeMultiplier(4)->Range(4096, 1 << 20)->Arg(32000)->Unit(benchmark::kMicrosecond);
