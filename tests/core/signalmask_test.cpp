#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "core/displaybuffer.h"
#include "core/layoutaxis.h"
#include "core/signalmask.h"
#include "tests/core/spectrallines.h"
#include "tests/support/testsupport.h"

namespace {

const std::vector<Line> kLines = {{900, 1.0, 4}, {2100, 0.2, 8}, {2600, 0.5, 3}, {3300, 0.05, 5}};
constexpr int64_t kN = 4096;
constexpr double kNoise = 0.001;

std::vector<float> NoisyRow(const std::vector<Line>& lines, double noise, unsigned seed = 5) {
  std::vector<float> R, I;
  MakeLines(lines, kN, 0, 0, noise, seed, R, I);
  return R;
}

int64_t Marked(const std::vector<uint8_t>& mask, int64_t from, int64_t to) {
  return std::accumulate(mask.begin() + from, mask.begin() + to, int64_t(0));
}

}  // namespace

TEST(SignalMask, SetRegionsCoversEveryLineAndLittleElse) {
  const std::vector<float> row = NoisyRow(kLines, kNoise);
  for (int w : {2, 8, 16}) {
    std::vector<uint8_t> mask(kN, 0);
    const int64_t left = SetRegions(row.data(), mask.data(), 0, kN, w);
    EXPECT_EQ(left, Marked(std::vector<uint8_t>(kN, 1), w + 1, kN - w) - Marked(mask, w + 1, kN - w)) << w;
    // The support of a line: where it stands 20 noise deviations above the baseline.
    for (const Line& l : kLines) {
      const double reach = l.width * std::sqrt(l.height / (20 * kNoise) - 1);
      for (int64_t i = int64_t(l.position - reach); i <= int64_t(l.position + reach); ++i)
        EXPECT_EQ(mask[i], 1) << "w " << w << " line at " << l.position << ", point " << i;
    }
    // Far from the lines, almost nothing.
    int64_t far = 0, falsePositives = 0;
    for (int64_t i = 0; i < kN; ++i) {
      bool near = false;
      for (const Line& l : kLines) near |= std::fabs(double(i) - l.position) < 200;
      if (near) continue;
      ++far;
      falsePositives += mask[i];
    }
    EXPECT_LT(falsePositives, far / 50) << w;
    // The edges are never marked.
    EXPECT_EQ(Marked(mask, 0, w + 1) + Marked(mask, kN - w, kN), 0) << w;
  }
}

TEST(SignalMask, FlatNoiseIsBaselineAndAJumpyRowAfterItIsAllSignal) {
  const int w = 4;
  const std::vector<float> noise = NoisyRow({}, 1.0);
  std::vector<uint8_t> mask(kN, 0);
  const int64_t left = SetRegions(noise.data(), mask.data(), 0, kN, w);
  EXPECT_GT(left, (kN - 2 * w - 1) * 98 / 100);

  // Every jump twice the threshold remembered from the noise row: marked whole on the first
  // pass (alternating signs make every difference across 2w + 1 points 2000).
  std::vector<float> jumpy(kN);
  for (int64_t i = 0; i < kN; ++i) jumpy[i] = (i % 2) ? -1000.0f : 1000.0f;
  std::fill(mask.begin(), mask.end(), 0);
  EXPECT_EQ(SetRegions(jumpy.data(), mask.data(), kRegionsKeepThreshold, kN, w), 0);
  EXPECT_EQ(Marked(mask, w + 1, kN - w), kN - 2 * w - 1);
  // Without the remembered threshold the same row has no outliers at all.
  std::fill(mask.begin(), mask.end(), 0);
  EXPECT_EQ(SetRegions(jumpy.data(), mask.data(), 0, kN, w), kN - 2 * w - 1);

  // Rows too short to test anything, and NaN points, which are never baseline.
  EXPECT_EQ(SetRegions(jumpy.data(), mask.data(), 0, 2 * w + 1, w), 0);
  std::vector<float> holed = noise;
  holed[2000] = NAN;
  std::fill(mask.begin(), mask.end(), 0);
  SetRegions(holed.data(), mask.data(), 0, kN, w);
  EXPECT_EQ(mask[2000 + w + 1] + mask[2000 - w], 2);
}

TEST(SignalMask, AutoSamplingSpreadsBaselinePointsEvenly) {
  std::vector<uint8_t> mask(1000, 0);
  std::fill(mask.begin() + 300, mask.begin() + 500, 1);
  std::vector<float> values(1000);
  std::iota(values.begin(), values.end(), 0.0f);
  std::vector<float> xs(100), ys(100);
  const int64_t free = 1000 - 200;
  const int got = AutoSampling(mask.data(), 1000, free, xs.data(), ys.data(), 40, values.data());
  ASSERT_GT(got, 35);
  ASSERT_LE(got, 40);
  EXPECT_EQ(xs[0], 9);
  for (int j = 0; j < got; ++j) {
    EXPECT_EQ(mask[size_t(xs[j])], 0);
    EXPECT_EQ(ys[j], xs[j]);
    EXPECT_LT(xs[j], 1000 - 9);
    if (j > 0) {
      // Every 20th free point (800 free / 40), give or take the carried remainder.
      const int64_t gap = int64_t(xs[j] - xs[j - 1]) - (xs[j - 1] < 300 && xs[j] >= 500 ? 200 : 0);
      EXPECT_GE(gap, 20) << j;
      EXPECT_LE(gap, 21) << j;
    }
  }
  // Fewer free points than samples asked: every free point.
  EXPECT_EQ(AutoSampling(mask.data(), 1000, 10, xs.data(), ys.data(), 100, values.data()), 100);
  EXPECT_EQ(AutoSampling(mask.data(), 18, 0, xs.data(), ys.data(), 10, values.data()), 0);
}

TEST(SignalMask, MorphoMapClearsShortRunsThenWidens) {
  AutoCutter cutter;
  cutter.size = 200;
  cutter.scale = 10;  // points per ppm
  cutter.mask.assign(200, 0);
  std::fill(cutter.mask.begin() + 50, cutter.mask.begin() + 53, 1);    // 3 points: cleared
  std::fill(cutter.mask.begin() + 100, cutter.mask.begin() + 120, 1);  // 20 points: kept

  std::vector<uint8_t> cleaned = MorphoMap(cutter, 5, 0);  // margin 0: not widened
  std::vector<uint8_t> expected(200, 0);
  std::fill(expected.begin() + 100, expected.begin() + 120, 1);
  EXPECT_EQ(cleaned, expected);
  EXPECT_EQ(MorphoMap(cutter, 1, 0.05), cutter.mask) << "a margin under one point changes nothing";

  std::vector<uint8_t> wide = MorphoMap(cutter, 5, 0.3);  // 3 points each side
  std::fill(expected.begin() + 97, expected.begin() + 123, 1);
  EXPECT_EQ(wide, expected);
  // A run at the very edge: the first and last 2a points are cleared after widening.
  std::fill(cutter.mask.begin() + 190, cutter.mask.end(), 1);
  wide = MorphoMap(cutter, 0, 0.3);
  EXPECT_EQ(Marked(wide, 194, 200), 0);
  EXPECT_EQ(Marked(wide, 187, 194), 7);
}

TEST(SignalMask, CutsFromMapMakesOneFragmentPerStrongSignal) {
  Spectrum s = Spectrum1D(NoisyRow(kLines, kNoise), {});
  ASSERT_EQ(FillBuffer(s), 0);
  std::unique_ptr<AutoCutter> cutter = NewAutoCutter(s.buffer.data(), int32_t(kN), s.frame[1].range);
  ASSERT_TRUE(cutter);
  EXPECT_DOUBLE_EQ(cutter->scale, kN / 10.0);
  for (const Line& l : kLines) EXPECT_EQ(cutter->mask[size_t(l.position)], 1) << l.position;

  LayoutAxis axis;
  SetFullScale(axis, s.frame[1]);
  // Ratio 10: the line of 0.05 is too weak.
  EXPECT_EQ(CutsFromMap(s, MorphoMap(*cutter, 10, 0.05), axis, 10), 3);
  ASSERT_EQ(axis.NumFrags, 3);
  EXPECT_EQ(axis.focus, 0);
  for (int f = 0; f < 3; ++f) {
    const Line& l = kLines[2 - f];  // ascending ppm: highest index first
    const double ppm = index2ppm(s.frame[1], l.position + 0.5);
    EXPECT_LT(axis.low(f), ppm) << f;
    EXPECT_GT(axis.high(f), ppm) << f;
    if (f > 0) {
      EXPECT_GT(axis.low(f), axis.high(f - 1));
    }
  }
  // Nothing strong enough: the axis is left as it was.
  LayoutAxis untouched = axis;
  EXPECT_EQ(CutsFromMap(s, std::vector<uint8_t>(kN, 0), axis, 10), 0);
  EXPECT_EQ(axis.values, untouched.values);
  ReleaseAutoCutter(std::move(cutter));
}
