#include <cmath>
#include <random>
#include <vector>

#include "core/denoise.h"
#include "tests/support/testsupport.h"

namespace {

double MeanAbs(const float* v, int from, int to) {
  double sum = 0;
  for (int k = from; k < to; ++k) sum += std::fabs(v[k]);
  return sum / (to - from);
}

}  // namespace

// Traces along dimension 1 with noise of different levels, one with a strong signal and one
// that is all zero: every trace's baseline comes down to the quietest noise, the signal stays,
// the zero trace stays zero and nothing becomes NaN.
TEST(DeNoise, BringsEveryTraceToTheQuietestNoise) {
  const int n = 512, traces = 5;
  const double level[traces] = {1, 1.5, 0, 1.2, 1.8};  // noise amplitude; trace 2 is all zero
  Spectrum s;
  s.Xindex = 1;
  s.Yindex = 2;
  s.frame[0].pts = 1;
  s.frame[1] = {n, 10, 0, 500, {0, 0}, 0, 1, 'H', 0};
  s.frame[2] = {traces, 10, 0, 500, {0, 0}, 0, 1, 'H', 0};
  s.frame[3].pts = 1;
  std::mt19937 random(7);
  std::uniform_real_distribution<float> noise(-1, 1);
  for (int t = 0; t < traces; ++t)
    for (int k = 0; k < n; ++k) s.Rdata.push_back(static_cast<float>(level[t] * noise(random)));
  const int peak = 3 * n + 200;  // a signal in trace 3
  for (int k = -20; k <= 20; ++k) s.Rdata[peak + k] += static_cast<float>(1000 * std::exp(-k * k / 8.0));
  s.Idata.assign(s.Rdata.size(), 1.0f);
  const std::vector<float> before = s.Rdata;

  DeNoise(s);

  EXPECT_TRUE(s.Idata.empty());
  for (float v : s.Rdata) ASSERT_TRUE(std::isfinite(v));
  for (int k = 0; k < n; ++k) ASSERT_EQ(s.Rdata[2 * n + k], 0.0f);
  const double quietest = MeanAbs(&before[0], 0, n);
  for (int t : {0, 1, 3, 4}) {
    // Away from the signal, where the baseline is.
    EXPECT_NEAR(MeanAbs(&s.Rdata[t * n], 0, 150), quietest, 0.15 * quietest) << "trace " << t;
    EXPECT_NEAR(MeanAbs(&s.Rdata[t * n], 260, n), quietest, 0.15 * quietest) << "trace " << t;
  }
  for (int k = -3; k <= 3; ++k) EXPECT_EQ(s.Rdata[peak + k], before[peak + k]) << "signal point " << k;
}

// Stored with dimension 1 as Y, the spectrum is transposed first and stays so; the noisier
// column comes down to the level of the quieter.
TEST(DeNoise, WorksAlongDimensionOne) {
  const int n = 256;
  Spectrum s;
  s.Xindex = 2;
  s.Yindex = 1;
  s.frame[0].pts = 1;
  s.frame[1] = {n, 10, 0, 500, {0, 0}, 0, 1, 'H', 0};
  s.frame[2] = {2, 10, 0, 500, {0, 0}, 0, 1, 'H', 0};
  s.frame[3].pts = 1;
  std::mt19937 random(3);
  std::uniform_real_distribution<float> noise(-1, 1);
  for (int k = 0; k < n; ++k) {
    s.Rdata.push_back(noise(random));      // column 0: noise 1
    s.Rdata.push_back(1.5f * noise(random));  // column 1: noise 1.5
  }
  double quiet = 0, noisy = 0;  // mean absolute values before
  for (int k = 0; k < n; ++k) quiet += std::fabs(s.Rdata[2 * k]) / n, noisy += std::fabs(s.Rdata[2 * k + 1]) / n;
  ASSERT_GT(noisy, 1.3 * quiet);
  DeNoise(s);
  ASSERT_EQ(s.Xindex, 1);
  ASSERT_EQ(s.Yindex, 2);
  EXPECT_NEAR(MeanAbs(&s.Rdata[0], 0, n), quiet, 1e-6);
  EXPECT_NEAR(MeanAbs(&s.Rdata[n], 0, n), quiet, 0.15 * quiet);
}
