// The "Linear Prediction" step on spectra, and the prediction filling of the transform.
#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "core/ftengine.h"
#include "core/lp.h"
#include "tests/core/synthetic.h"
#include "tests/support/testsupport.h"

namespace {

using synthetic::cd;

// Three damped lines; point n of the FID (n may be negative: before the first stored point).
cd Fid(int64_t n, double scale = 1000) {
  const double frequency[3] = {0.05, 0.13, -0.21};  // cycles per point
  const double damping[3] = {0.002, 0.004, 0.003};
  const cd amplitude[3] = {{1, 0}, {0.3, 0.4}, {-0.5, 0.6}};
  cd s = 0;
  for (int k = 0; k < 3; ++k) s += amplitude[k] * std::exp(cd(-damping[k], 2 * M_PI * frequency[k]) * double(n));
  return scale * s;
}

std::vector<cd> Points(int64_t from, int64_t count) {
  std::vector<cd> p;
  for (int64_t n = from; n < from + count; ++n) p.push_back(Fid(n));
  return p;
}

Spectrum OneD(int64_t pts) { return synthetic::OneD(Points(0, pts), synthetic::Frame(int32_t(pts), 5000, 500, 4.7)); }

// Largest distance from the analytic FID over points first .. last of a vector that starts at
// FID point `origin`, relative to the FID's first point.
double Worst(const float* R, const float* I, int64_t first, int64_t last, int64_t origin = 0, double scale = 1) {
  double worst = 0;
  for (int64_t k = first; k <= last; ++k) worst = std::max(worst, std::abs(cd(R[k], I[k]) / scale - Fid(k + origin)));
  return worst / std::abs(Fid(0));
}

LinearPredictionStep Step(int method, std::initializer_list<std::array<int, 4>> ranges) {
  LinearPredictionStep lp;
  lp.method = static_cast<uint8_t>(method);
  int r = 0;
  for (const auto& range : ranges) {
    lp.signals[r] = static_cast<uint16_t>(range[0]);
    lp.equations[r] = static_cast<uint16_t>(range[1]);
    lp.first[r] = range[2];
    lp.last[r] = range[3];
    ++r;
  }
  return lp;
}

const int kMethods[] = {kLPFast, kLPSVD, kLPZhuBax};

}  // namespace

TEST(StandAloneLP, RangesBeforeInsideAndAfterTheStoredPoints) {
  for (int method : kMethods) {
    SCOPED_TRACE(testing::Message() << "method " << method);
    {  // Three new first points: the dimension grows to 1027 and they are predicted backward.
      Spectrum s = OneD(1024);
      ASSERT_EQ(StandAloneLP(s, Step(method, {{8, 200, -3, -1}}), 1), kLPDone);
      ASSERT_EQ(s.frame[1].pts, 1027);
      ASSERT_EQ(s.Rdata.size(), 1027u);
      EXPECT_EQ(s.buffer.size(), 1027u);
      EXPECT_TRUE(s.flags & kSpecBufferStale);
      EXPECT_LT(Worst(s.Rdata.data(), s.Idata.data(), 0, 2, -3), 1e-5);
      EXPECT_EQ(cd(s.Rdata[3], s.Idata[3]), cd(float(Fid(0).real()), float(Fid(0).imag())));
      EXPECT_EQ(cd(s.Rdata[1026], s.Idata[1026]), cd(float(Fid(1023).real()), float(Fid(1023).imag())));
    }
    {  // Extension from 2048 to 4096 points forward.
      Spectrum s = OneD(2048);
      ASSERT_EQ(StandAloneLP(s, Step(method, {{8, 512, 2048, 4095}}), 1), kLPDone);
      ASSERT_EQ(s.frame[1].pts, 4096);
      EXPECT_LT(Worst(s.Rdata.data(), s.Idata.data(), 2048, 4095), 1e-4);
    }
    {  // The first four points rebuilt from the ones after them (first <= M + K).
      Spectrum s = OneD(1024);
      for (int k = 0; k < 4; ++k) s.Rdata[k] = s.Idata[k] = 12345;
      ASSERT_EQ(StandAloneLP(s, Step(method, {{8, 64, 0, 3}}), 1), kLPDone);
      EXPECT_EQ(s.frame[1].pts, 1024);
      EXPECT_LT(Worst(s.Rdata.data(), s.Idata.data(), 0, 3), 1e-5);
    }
    {  // Both ends in one step.
      Spectrum s = OneD(1000);
      ASSERT_EQ(StandAloneLP(s, Step(method, {{6, 300, -5, -1}, {6, 300, 1000, 1199}}), 2), kLPDone);
      ASSERT_EQ(s.frame[1].pts, 1205);
      EXPECT_LT(Worst(s.Rdata.data(), s.Idata.data(), 0, 4, -5), 1e-5);
      EXPECT_LT(Worst(s.Rdata.data(), s.Idata.data(), 1005, 1204, -5), 1e-4);
    }
  }
}

TEST(StandAloneLP, IndirectDimensionOfA2DSpectrum) {
  // Rows along dimension 1 (indirect, 100 points); each column of 8 along dimension 2 carries
  // the FID scaled by its index + 1. The dimension comes to the fastest position and grows.
  std::vector<std::vector<cd>> rows;
  for (int t1 = 0; t1 < 100; ++t1) {
    std::vector<cd> row;
    for (int t2 = 0; t2 < 8; ++t2) row.push_back(double(t2 + 1) * Fid(t1));
    rows.push_back(row);
  }
  Spectrum s = synthetic::TwoD(rows, synthetic::Frame(8, 5000, 500, 4.7), synthetic::Frame(100, 2000, 125, 40, 13));
  s.level = 1;
  ASSERT_EQ(StandAloneLP(s, Step(kLPSVD, {{6, 60, 100, 163}}), 1), kLPDone);
  EXPECT_EQ(s.Xindex, 1);
  ASSERT_EQ(s.frame[1].pts, 164);
  ASSERT_EQ(s.Rdata.size(), 164u * 8);
  for (int t2 = 0; t2 < 8; ++t2)
    EXPECT_LT(Worst(s.Rdata.data() + t2 * 164, s.Idata.data() + t2 * 164, 0, 163, 0, t2 + 1), 1e-4) << t2;
}

TEST(StandAloneLP, RequestsThatCannotBeComputedLeaveTheData) {
  struct Case {
    const char* what;
    LinearPredictionStep lp;
    int ranges;
    int level;
  } cases[] = {
      {"the method without a computation", Step(3, {{8, 64, 1024, 2047}}), 1, 1},
      {"no time-domain dimension", Step(kLPFast, {{8, 64, 1024, 2047}}), 1, 0},
      {"no range in use", Step(kLPFast, {{8, 64, 1024, 2047}}), 0, 1},
      {"order above the equations", Step(kLPFast, {{65, 64, 1024, 2047}}), 1, 1},
      {"first after last", Step(kLPFast, {{8, 64, 2047, 1024}}), 1, 1},
      {"equations past the end of the data", Step(kLPSVD, {{8, 1020, 0, 3}}), 1, 1},
      {"a vector beyond the largest transform", Step(kLPFast, {{8, 64, 1024, 2147483000}}), 1, 1},
      {"points long before the first", Step(kLPFast, {{8, 64, -2147483000, -1}}), 1, 1},
  };
  for (const Case& c : cases) {
    Spectrum s = OneD(1024);
    s.level = static_cast<int8_t>(c.level);
    const std::vector<float> R = s.Rdata, I = s.Idata;
    EXPECT_EQ(StandAloneLP(s, c.lp, c.ranges), kLPRefused) << c.what;
    EXPECT_EQ(s.frame[1].pts, 1024) << c.what;
    EXPECT_EQ(s.Rdata, R) << c.what;
    EXPECT_EQ(s.Idata, I) << c.what;
  }
  // A range that does not fit is skipped; the others still run.
  Spectrum s = OneD(1024);
  ASSERT_EQ(StandAloneLP(s, Step(kLPFast, {{8, 1020, 0, 3}, {8, 400, 1024, 1279}}), 2), kLPDone);
  EXPECT_EQ(s.frame[1].pts, 1280);
  EXPECT_LT(Worst(s.Rdata.data(), s.Idata.data(), 1024, 1279), 1e-4);
}

TEST(RunEngineLP, FillingPredictsTheDroppedPointsOfEveryTransformedDimension) {
  const float weight = 32.0f / 1000;  // the transform's scaling, with no window
  {  // 1D: 1000 points to 2048 (order 24, 975 equations).
    Spectrum s = OneD(1000);
    FTOptions o;
    o.size = 2048;
    o.flags = kFTLinearPrediction | kFTConjugate | kFTStopBeforeFFT;
    RunEngine(s, o);
    ASSERT_EQ(s.Rdata.size(), 2048u);
    EXPECT_LT(Worst(s.Rdata.data(), s.Idata.data(), 1000, 2047, 0, weight), 1e-4);
    // With the first 3 points deleted, the prediction starts after the 997 kept ones.
    Spectrum shifted = OneD(1000);
    o.echo = 3;
    RunEngine(shifted, o);
    EXPECT_LT(Worst(shifted.Rdata.data(), shifted.Idata.data(), 997, 2047, 3, weight), 1e-4);
    o.echo = 0;
    Spectrum zero = OneD(1000);
    o.flags = kFTConjugate | kFTStopBeforeFFT;
    RunEngine(zero, o);
    EXPECT_EQ(zero.Rdata[1500], 0.0f);
  }
  {  // The indirect dimension of a 2D spectrum, moved to the fastest position by the transform.
    std::vector<std::vector<cd>> rows;
    for (int t1 = 0; t1 < 100; ++t1) rows.push_back({Fid(t1), 2.0 * Fid(t1), -1.0 * Fid(t1)});
    Spectrum s = synthetic::TwoD(rows, synthetic::Frame(3, 5000, 500, 4.7), synthetic::Frame(100, 2000, 125, 40, 13));
    s.level = 1;
    FTOptions o;
    o.size = 256;
    o.flags = kFTLinearPrediction | kFTConjugate | kFTStopBeforeFFT;
    RunEngine(s, o);
    ASSERT_EQ(s.Rdata.size(), 3u * 256);
    const double factor[3] = {1, 2, -1};
    for (int c = 0; c < 3; ++c)
      EXPECT_LT(Worst(s.Rdata.data() + c * 256, s.Idata.data() + c * 256, 100, 255, 0, factor[c] * 32.0 / 100), 1e-4)
          << "column " << c;
  }
  {  // Phase-sensitive pairs along the indirect dimension: both hypercomplex blocks are filled.
    std::vector<std::vector<cd>> rows;
    for (int t1 = 0; t1 < 200; ++t1) {
      const cd f = Fid(t1 / 2), g = cd(0, 0.5) * Fid(t1 / 2);  // the two halves of each pair
      const bool odd = t1 % 2;
      rows.push_back(std::vector<cd>(3, cd(odd ? f.imag() : f.real(), odd ? g.imag() : g.real())));
    }
    Spectrum s = synthetic::TwoD(rows, synthetic::Frame(3, 5000, 500, 4.7), synthetic::Frame(200, 2000, 125, 40, 13));
    s.level = 1;
    FTOptions o;
    o.size = 256;
    o.shuffle = 1;
    o.flags = kFTLinearPrediction | kFTHypercomplex | kFTConjugate | kFTStopBeforeFFT;
    RunEngine(s, o);
    ASSERT_EQ(s.frame[0].pts, 2);
    ASSERT_EQ(s.Rdata.size(), 2u * 3 * 256);
    const double weight = 32.0 / 200;
    for (int block = 0; block < 2; ++block) {
      const float* R = s.Rdata.data() + block * 3 * 256;
      const float* I = s.Idata.data() + block * 3 * 256;
      const cd factor = block == 0 ? cd(weight) : cd(0, 0.5 * weight);
      double worst = 0;
      for (int k = 100; k < 256; ++k) worst = std::max(worst, std::abs(cd(R[k], I[k]) / factor - Fid(k)));
      EXPECT_LT(worst / std::abs(Fid(0)), 1e-4) << "block " << block;
    }
  }
}
