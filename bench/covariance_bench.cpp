// Covariance spectrum of a 1024 x 1024 matrix: the row product (cblas_dgemm), the symmetric
// eigen-solution (dsyev) and the square root rebuilt from the eigenvectors.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/covariance.h"

namespace {

// An n x n real matrix stored row after row, the same for a given n in every run.
Spectrum Matrix(int n) {
  Spectrum s;
  s.Xindex = 2;
  s.Yindex = 1;
  s.frame[0].pts = 1;
  s.frame[1] = {n, 10, 0, 500, {0, 0}, 0, 1, 'H', 0};
  s.frame[2] = {n, 10, 0, 500, {0, 0}, 0, 1, 'H', 0};
  s.frame[3].pts = 1;
  s.Rdata.resize(size_t(n) * n);
  // A few cross peaks on a low, uneven background.
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      double v = 0.01 * std::sin(0.37 * r + 0.11 * c);
      for (int p = 1; p <= 8; ++p) {
        // The eight peaks lie along the antidiagonal: for n = 1024 the first is near row 113.8,
        // column 910.2 and the last near row 910.2, column 113.8. Peaks p and 9 - p therefore
        // mirror each other across the main diagonal. Each has height 1 and a standard deviation
        // of 3 points, against a background of at most 0.01.
        double dr = r - p * n / 9.0, dc = c - (9 - p) * n / 9.0;
        v += std::exp(-(dr * dr + dc * dc) / 18.0);
      }
      s.Rdata[size_t(r) * n + c] = static_cast<float>(v);
    }
  return s;
}

void BM_CoVariance(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Spectrum source = Matrix(n);
  for (auto _ : state) {
    state.PauseTiming();
    // CoVariance leaves its result in s, so a new copy is made untimed for each pass. Only the
    // members that Matrix sets are copied.
    Spectrum s;
    s.Xindex = source.Xindex;
    s.Yindex = source.Yindex;
    for (int d = 0; d < 4; ++d) s.frame[d] = source.frame[d];
    s.Rdata = source.Rdata;
    state.ResumeTiming();
    if (CoVariance(s, nullptr) != 0) state.SkipWithError("covariance failed");
    benchmark::DoNotOptimize(s.Rdata.data());
  }
}

// Times the product of two different matrices, the second being the first at half height. The
// result arrives in a new vector, so source needs no copy per pass, and allocating that vector is
// part of the measured time. An empty vector signals failure.
void BM_CoVarianceWithOther(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Spectrum source = Matrix(n);
  Spectrum other = Matrix(n);
  for (float& v : other.Rdata) v *= 0.5f;
  for (auto _ : state) {
    std::vector<float> S = Covariance(source.Rdata.data(), other.Rdata.data(), n, n);
    if (S.empty()) state.SkipWithError("covariance failed");
    benchmark::DoNotOptimize(S.data());
  }
}

}  // namespace

// From 256 to 1024 the side grows fourfold, so the matrix product and the eigen-solution, both
// cubic in n, cost about 64 times as much.
BENCHMARK(BM_CoVariance)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CoVarianceWithOther)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
