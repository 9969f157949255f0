// Linear prediction of one vector: the coefficients of each method followed by the synthesis,
// and the root finding of the reflection step.
#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "core/lp.h"

namespace {

// A noisy FID of five damped lines, L points known, room for N.
void Fid(std::vector<float>& R, std::vector<float>& I, int L, int N) {
  R.assign(N, 0);
  I.assign(N, 0);
  std::mt19937 g(3);
  std::normal_distribution<float> noise(0, 1e-3f);
  const double f[5] = {0.05, 0.13, -0.21, 0.31, -0.4};
  for (int n = 0; n < L; ++n) {
    std::complex<double> s = 0;
    for (int k = 0; k < 5; ++k) s += std::exp(std::complex<double>(-0.002 * (k + 1), 2 * M_PI * f[k]) * double(n));
    R[n] = float(s.real()) + noise(g);
    I[n] = float(s.imag()) + noise(g);
  }
}

// The transform's filling: order min(L / 16, 24), L - order - 1 equations, forward to 2L.
void BM_FastFilling(benchmark::State& state) {
  const int L = static_cast<int>(state.range(0)), N = 2 * L;
  const int M = std::min(L / 16, 24), K = L - M - 1;
  std::vector<float> R, I;
  Fid(R, I, L, N);
  std::vector<LPComplex> work(static_cast<size_t>(std::max<int64_t>(LPMemory(K, M, kLPFast), N + 2 * M - L)));
  for (auto _ : state) {
    LPFillPredict(R.data(), I.data(), K, M, L, N - 1, work.data());
    benchmark::ClobberMemory();
  }
}

// A stand-alone range: M signals from K equations, 1024 points predicted forward.
void Method(benchmark::State& state, int method) {
  const int M = static_cast<int>(state.range(0)), K = static_cast<int>(state.range(1));
  const int L = K + M + 1, N = L + 1024;
  std::vector<float> R, I;
  Fid(R, I, L, N);
  const int64_t lwork = LPMemory(K, M, method);
  std::vector<LPComplex> work(static_cast<size_t>(std::max<int64_t>(LPWorkspace(K, M, method), N + 2 * M - L)));
  for (auto _ : state) {
    if (method == kLPFast)
      FastLP(R.data(), I.data(), K, M, L, N - 1, work.data());
    else
      SVD_LP(R.data(), I.data(), K, M, L, N - 1, work.data(), lwork, method == kLPZhuBax);
    ForwardSynth(R.data(), I.data(), M, L, N - 1, work.data());
    benchmark::ClobberMemory();
  }
}
void BM_Fast(benchmark::State& state) { Method(state, kLPFast); }
void BM_SVD(benchmark::State& state) { Method(state, kLPSVD); }
void BM_ZhuBax(benchmark::State& state) { Method(state, kLPZhuBax); }

void BM_Roots(benchmark::State& state) {
  const int M = static_cast<int>(state.range(0));
  std::vector<LPComplex> roots(M), coefficients(M), scratch(2 * M + 2);
  for (int j = 0; j < M; ++j) roots[j] = std::polar(0.9 + 0.1 * j / M, 2 * M_PI * (j + 0.3) / M);
  NewCoefficients(coefficients.data(), roots.data(), M);
  for (auto _ : state) benchmark::DoNotOptimize(LPRoots(coefficients.data(), scratch.data(), M, true));
}

}  // namespace

BENCHMARK(BM_FastFilling)->Arg(1000)->Arg(8192)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Fast)->Args({24, 975})->Args({32, 512})->Args({64, 2048})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SVD)->Args({24, 975})->Args({32, 512})->Args({64, 2048})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZhuBax)->Args({24, 975})->Args({32, 512})->Args({64, 2048})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Roots)->Arg(24)->Arg(64)->Arg(128)->Unit(benchmark::kMicrosecond);
