/*
 * Checks the FFT wrappers against a slow reference and against each other. The first test compares
 * FFTSplit with a direct sum over the samples, and later tests rely on identities: forward then
 * inverse scales by N, and a pure tone fills one bin. The last test takes FFTSplit as its
 * reference for the work areas. FFTSplit and FFTSplitMany overwrite their arrays, so where the
 * input is needed again a copy is transformed.
 */
#include <cmath>
#include <complex>
#include <random>
#include <thread>
#include <vector>

#include "platform/fft.h"
#include "tests/support/testsupport.h"

namespace {

using cd = std::complex<double>;

// Bin k of the forward DFT, sum x[j] e^{-2 pi i jk/N}, in long double.
cd DirectBin(const std::vector<float>& re, const std::vector<float>& im, size_t k) {
  size_t n = re.size();
  long double sr = 0, si = 0;
  for (size_t j = 0; j < n; ++j) {
    // The exponential repeats every n steps, so j * k is reduced modulo n before the angle is
    // formed. For n = 1048576 and j = k = 1048575 the product is about 1.1e12 but reduces to 1, so
    // the angle stays within one turn and cos and sin lose no digits to a huge argument.
    long double a = -2.0L * M_PIl * static_cast<long double>((j * k) % n) / n;
    long double c = std::cos(a), s = std::sin(a);
    // Complex product (re + i im)(c + i s), split into its real and imaginary parts.
    sr += re[j] * c - im[j] * s;
    si += re[j] * s + im[j] * c;
  }
  return {static_cast<double>(sr), static_cast<double>(si)};
}

}  // namespace

// The generator has a fixed seed, so a failure repeats with the same data and the same sampled
// bins. The sizes mix 1, primes, powers of two and other composites.
TEST(FFT, MatchesDirectDFTForManySizes) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-1, 1);
  const size_t sizes[] = {1, 2, 3, 5, 7, 8, 12, 16, 31, 32, 100, 127, 128, 1000, 1024, 3000, 4096, 32000, 65536,
                          100000, 262144, 1u << 20};
  for (size_t n : sizes) {
    std::vector<float> re(n), im(n);
    for (size_t i = 0; i < n; ++i) {
      re[i] = u(rng);
      im[i] = u(rng);
    }
    std::vector<float> r = re, m = im;
    ASSERT_TRUE(FFTSplit(r.data(), m.data(), n, FFTDirection::Forward)) << n;
    // Every bin for small sizes, a sample of bins for large ones.
    std::vector<size_t> bins;
    // A direct bin costs n terms, so all bins cost n squared: about 17 million terms at 4096, but
    // about 10^12 at 1 << 20.
    if (n <= 4096) {
      for (size_t k = 0; k < n; ++k) bins.push_back(k);
    } else {
      // Fixed picks cover both ends, the middle and a third of the way: for 65536 they are 0, 1,
      // 21845, 32768 and 65535.
      for (size_t k : {size_t(0), size_t(1), n / 3, n / 2, n - 1}) bins.push_back(k);
      for (int t = 0; t < 8; ++t) bins.push_back(rng() % n);
    }
    // Relative to the size of the spectrum (random data: |X| ~ sqrt(N)).
    double scale = std::sqrt(static_cast<double>(n));
    double worst = 0;
    for (size_t k : bins) {
      cd want = DirectBin(re, im, k);
      cd got(r[k], m[k]);
      worst = std::max(worst, std::abs(got - want) / scale);
    }
    EXPECT_LT(worst, 1e-5) << "size " << n;
  }
}

// Neither direction divides by N. For n = 2 the input (a, b) becomes (a + b, a - b) and comes back
// as (2a, 2b), which is why the comparison divides by n.
TEST(FFT, ForwardThenInverseGivesNTimesTheInput) {
  SetFFTPlanning(FFTPlanning::Measure);  // the plans the program makes
  FFTForgetPlans();
  for (size_t n : {size_t(2), size_t(17), size_t(512), size_t(6000), size_t(4096)}) {
    std::vector<float> re(n), im(n);
    for (size_t i = 0; i < n; ++i) {
      re[i] = std::sin(0.37 * i) + 0.1f;
      im[i] = std::cos(0.11 * i * i / n);
    }
    std::vector<float> r = re, m = im;
    ASSERT_TRUE(FFTSplit(r.data(), m.data(), n, FFTDirection::Forward));
    ASSERT_TRUE(FFTSplit(r.data(), m.data(), n, FFTDirection::Inverse));
    double worst = 0;
    for (size_t i = 0; i < n; ++i)
      worst = std::max({worst, double(std::fabs(r[i] / n - re[i])), double(std::fabs(m[i] / n - im[i]))});
    EXPECT_LT(worst, 1e-5) << n;
  }
  // Puts Estimate back and drops the plans, so the Measure setting does not carry over to tests
  // that run later in the process.
  SetFFTPlanning(FFTPlanning::Estimate);
  FFTForgetPlans();
}

TEST(FFT, ForwardSignConventionAndMisalignedVectors) {
  // e^{+2 pi i 3 j / N} lands in bin 3 for a forward transform.
  const size_t n = 64, count = 3, distance = n + 1;  // odd distance: every vector differently aligned
  std::vector<float> re(count * distance), im(count * distance);
  for (size_t v = 0; v < count; ++v)
    for (size_t j = 0; j < n; ++j) {
      re[v * distance + j] = std::cos(2 * M_PI * 3 * j / n);
      im[v * distance + j] = std::sin(2 * M_PI * 3 * j / n);
    }
  // A count of zero must succeed and leave the data alone; the checks below would show a change to
  // the samples.
  ASSERT_TRUE(FFTSplitMany(re.data() + 1, im.data() + 1, n - 1, 0, distance, FFTDirection::Forward));
  ASSERT_TRUE(FFTSplitMany(re.data(), im.data(), n, count, distance, FFTDirection::Forward));
  for (size_t v = 0; v < count; ++v)
    for (size_t k = 0; k < n; ++k) {
      // At k = 3 the tone cancels the transform's own factor, so 64 ones add up to 64; in the
      // other bins the terms cancel to zero.
      double want = k == 3 ? double(n) : 0.0;
      EXPECT_NEAR(re[v * distance + k], want, 1e-4) << v << " " << k;
      EXPECT_NEAR(im[v * distance + k], 0.0, 1e-4);
    }
  EXPECT_FALSE(FFTSplit(re.data(), im.data(), 0, FFTDirection::Forward));
}

// Work areas give what FFTSplit gives, both ways, also from several threads at once (each with
// its own area).
TEST(FFT, WorkAreasMatchTheSplitTransformFromSeveralThreads) {
  constexpr size_t kN = 1536;  // not a power of two
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(-1, 1);
  std::vector<float> re(kN), im(kN);
  for (size_t j = 0; j < kN; ++j) {
    re[j] = u(rng);
    im[j] = u(rng);
  }
  for (FFTDirection direction : {FFTDirection::Forward, FFTDirection::Inverse}) {
    std::vector<float> wantR = re, wantI = im;
    ASSERT_TRUE(FFTSplit(wantR.data(), wantI.data(), kN, direction));
    // Each thread writes just its own element of the outer vectors, which are not resized while
    // the threads run, so no lock is needed.
    std::vector<std::vector<float>> gotR(4), gotI(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([&, t] {
        FFTWorkArea area(kN, direction);
        // A thread whose area could not be set up leaves its result empty, and the comparison
        // after the join reports it.
        if (!area) return;
        for (int round = 0; round < 20; ++round) {
          // Transform works in place, so the input is written again each round; otherwise round
          // two would transform the result of round one. Real and imaginary parts alternate:
          // sample j sits at 2j and 2j + 1.
          for (size_t j = 0; j < kN; ++j) {
            area.data()[2 * j] = re[j];
            area.data()[2 * j + 1] = im[j];
          }
          area.Transform();
        }
        for (size_t j = 0; j < kN; ++j) {
          gotR[t].push_back(area.data()[2 * j]);
          gotI[t].push_back(area.data()[2 * j + 1]);
        }
      });
    for (std::thread& t : threads) t.join();
    for (int t = 0; t < 4; ++t) {
      // Exact equality, with no tolerance: the work area must give the same floats as FFTSplit.
      EXPECT_EQ(gotR[t], wantR) << "thread " << t;
      EXPECT_EQ(gotI[t], wantI) << "thread " << t;
    }
  }
  EXPECT_FALSE(FFTWorkArea(0, FFTDirection::Forward));
}
