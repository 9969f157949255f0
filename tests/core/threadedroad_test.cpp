// The transform, its window and phase, and the automatic phasing of a plane give the same points
// on every number of threads as on one.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "core/autophase.h"
#include "core/ftengine.h"
#include "core/phase.h"
#include "platform/parallel.h"
#include "tests/core/spectrallines.h"
#include "tests/core/synthetic.h"

namespace {

using synthetic::cd;

// Sets the number of threads for one scope. The constructor keeps what SetParallelThreads returns
// and the destructor passes it back, also when a failed ASSERT leaves the scope early. Otherwise a
// test that ran on one thread would leave the next ones with that setting.
struct ThreadCount {
  explicit ThreadCount(int n) : previous(SetParallelThreads(n)) {}
  ~ThreadCount() { SetParallelThreads(previous); }
  int previous;
};

// States data: 256 complex increments (512 rows, cosine and sine modulated in turn) of 1024
// complex points, three cross peaks and a little noise, a digital-filter delay and stored phases.
Spectrum StatesSet() {
  const double sw2 = 5000, sw1 = 4000;
  const double peaks[][3] = {{1210, -800, 1}, {-333.3, 1500, 0.6}, {47, 47, 0.8}};  // Hz, Hz, height
  std::vector<std::vector<cd>> rows(512, std::vector<cd>(1024));
  uint32_t seed = 9;
  for (int r = 0; r < 512; ++r) {
    // The integer division gives both rows of a pair the same t1: rows 6 and 7 both lie at 3 /
    // 4000 s.
    const double t1 = (r / 2) / sw1;
    for (const auto& p : peaks) {
      const cd e1 = p[2] * std::exp(cd(-t1 / 0.03, 2 * M_PI * p[1] * t1));
      const double a1 = r % 2 ? e1.imag() : e1.real();
      // The factor from one point to the next: at 1210 Hz the phase advances by 1210 / 5000 =
      // 0.242 turns and the amplitude falls by e^-0.004. Multiplying z by it saves an exponential
      // for each point.
      const cd step = std::exp(cd(-1 / (sw2 * 0.05), 2 * M_PI * p[0] / sw2));
      cd z = a1 * 1e4 * std::exp(cd(0, 0.4));
      for (cd& v : rows[r]) {
        v += z;
        z *= step;
      }
    }
    for (cd& v : rows[r]) {
      // The fixed seed and the 32-bit wrap of unsigned arithmetic give the same noise in every
      // run. Both parts fall in [-0.5, 0.5), against peaks that start in the thousands.
      seed = seed * 1664525u + 1013904223u;
      v += cd(double(seed >> 8) / 16777216.0 - 0.5, double((seed >> 4) & 255) / 256.0 - 0.5);
    }
  }
  Spectrum s = synthetic::TwoD(rows, synthetic::Frame(1024, sw2, 500, 4.7), synthetic::Frame(512, sw1, 125, 60, 13));
  // The delay and the phases are only stored in the frames; the points above were built without
  // the delay.
  s.frame[2].timeshift = -67.98f;
  s.frame[2].ph[0] = 0.3f;
  s.frame[1].ph[1] = -0.2f;
  return s;
}

// Copies the fields one by one, leaving out the work buffer, which starts as in a new Spectrum. A
// field added to Spectrum that steers the processing must be added here too, or both runs would
// start from its default and the test would no longer cover it.
Spectrum Copy(const Spectrum& from) {
  Spectrum s;
  std::copy(std::begin(from.HyperShuffle), std::end(from.HyperShuffle), std::begin(s.HyperShuffle));
  std::copy(std::begin(from.frame), std::end(from.frame), std::begin(s.frame));
  s.Xindex = from.Xindex;
  s.Yindex = from.Yindex;
  s.Zindex = from.Zindex;
  s.flags = from.flags;
  s.level = from.level;
  s.Rdata = from.Rdata;
  s.Idata = from.Idata;
  return s;
}

// The coefficients are the same for each case; the flags select the window that uses them. Only
// size, flags, shuffle and echo vary, and anything not set here keeps the default of FTOptions.
FTOptions Options(int32_t size, uint16_t flags, uint8_t shuffle, uint8_t echo = 0) {
  FTOptions o;
  o.size = size;
  o.flags = flags;
  o.shuffle = shuffle;
  o.echo = echo;
  o.coeff[0] = 2;   // Hz of exponential broadening
  o.coeff[1] = 3;   // Hz of Gaussian broadening
  o.coeff[3] = 90;  // degrees of squared-sine shift
  o.coeff[4] = 100;
  return o;
}

// Compares exactly, without a tolerance: spreading the work must not change even the last bit of
// rounding, and a NaN on either side counts as a difference. The differing points are counted and
// reported once with the first position, because a check for each point could print a million
// failures.
void ExpectSamePoints(const Spectrum& a, const Spectrum& b) {
  ASSERT_EQ(a.Rdata.size(), b.Rdata.size());
  ASSERT_EQ(a.Idata.size(), b.Idata.size());
  size_t differ = 0, first = 0;
  for (size_t k = 0; k < a.Rdata.size(); ++k)
    if (a.Rdata[k] != b.Rdata[k] || a.Idata[k] != b.Idata[k]) {
      if (differ++ == 0) first = k;
    }
  EXPECT_EQ(differ, 0u) << "first at " << first << ": " << a.Rdata[first] << " " << b.Rdata[first];
  for (int d = 0; d < 4; ++d) {
    EXPECT_EQ(a.frame[d].pts, b.frame[d].pts);
    EXPECT_EQ(a.frame[d].ph[0], b.frame[d].ph[0]);
    EXPECT_EQ(a.frame[d].ph[1], b.frame[d].ph[1]);
  }
  EXPECT_EQ(a.flags, b.flags);
}

}  // namespace

TEST(ThreadedRoad, BothDimensionsOfAStatesSetAsOnOneThread) {
  // With a single thread both runs would take the same path and agree whatever the threaded code
  // does.
  if (ParallelThreads() < 2) GTEST_SKIP() << "a single core: nothing to spread";
  constexpr uint16_t kWeights = kFTApplyWeights | kFTQuadrature;
  struct Case {
    const char* name;
    FTOptions direct, indirect;
  } cases[] = {
      {"phase sensitive, squared sine bells, hypercomplex",
       Options(2048, kWeights | kFTSqrSineShift, 0), Options(512, kWeights | kFTSqrSineShift | kFTHypercomplex, 1)},
      {"points deleted, Gaussian; echo-antiecho with linear prediction",
       Options(1024, kWeights | kFTGaussianBroadening, 0, 3),
       Options(1024, kWeights | kFTExpBroadening | kFTLinearPrediction | kFTHypercomplex, 2)},
      {"real FT and D.C. offset; magnitude along the indirect dimension",
       Options(1024, kFTRealFT | kFTSubtractDC | kFTApplyWeights | kFTExpBroadening, 0),
       Options(256, kFTMagnitude | kFTApplyWeights | kFTTruncate, 1)},
      {"stopped before the FFT", Options(2048, kWeights | kFTExpBroadening | kFTStopBeforeFFT, 0), Options(512, 0, 1)},
  };
  const Spectrum source = StatesSet();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Spectrum one = Copy(source), many = Copy(source);
    // The run with 1 is the reference; the run with 0 is the one expected to use several threads.
    for (int threads : {1, 0}) {
      ThreadCount count(threads);
      Spectrum& s = threads == 1 ? one : many;
      // Each run gets fresh options, so nothing that RunEngine may change in them carries over to
      // the other run.
      FTOptions direct = c.direct, indirect = c.indirect;
      RunEngine(s, direct);
      // TwoD starts at level 2. The indirect dimension is processed only if the first call has
      // brought the level down to 1.
      if (s.level == 1) RunEngine(s, indirect);
    }
    ExpectSamePoints(one, many);
  }
}

TEST(ThreadedRoad, PlaneAutophaseAsOnOneThread) {
  if (ParallelThreads() < 2) GTEST_SKIP() << "a single core: nothing to spread";
  std::vector<CrossPeak> peaks;
  for (int i = 0; i < 12; ++i)
    peaks.push_back({{60 + 70.0 * i, 0.3 + 0.05 * i, 3}, {900 - 61.0 * i, 1, 2.5}});
  const double phx[2] = {0.5, -0.7}, phy[2] = {-0.4, 0.3};
  const Spectrum original = Hypercomplex2D(peaks, 1024, 512, phx, phy, 0.01, 4);
  Spectrum one = Copy(original), many = Copy(original);
  {
    // The inner scope ends before the second call, so the destructor has restored the earlier
    // thread count, at least 2 by the check above, when the other copy is phased.
    ThreadCount count(1);
    EXPECT_EQ(AutophasePlane(one), 1);
  }
  EXPECT_EQ(AutophasePlane(many), 1);
  ExpectSamePoints(one, many);
}

// A large matrix is turned in pieces on several threads: each point as when its vector is turned
// on its own, along the fastest dimension (blocks) and across it (runs of columns).
TEST(ThreadedRoad, LargeMatricesPhasedAsVectorByVector) {
  // There is no skip on a single core here: the whole matrix must still agree with its vectors
  // turned one at a time.
  constexpr int64_t kN = 1000, kVectors = 300;
  std::vector<float> R(kN * kVectors), I(kN * kVectors);
  uint32_t seed = 5;
  for (size_t k = 0; k < R.size(); ++k) {
    seed = seed * 1664525u + 1013904223u;
    R[k] = float(seed >> 8) / 65536.0f - 128;
    I[k] = float(seed >> 12) / 4096.0f - 128;
  }
  const double linear[2] = {0.7, -2.9}, constant[2] = {1.1, 0};
  for (const double* delta : {linear, constant}) {
    // Blocks: kVectors vectors of kN points one after the other.
    std::vector<float> wholeR = R, wholeI = I, eachR = R, eachI = I;
    PhaseMatrix(wholeR.data(), wholeI.data(), kN, delta, 1, kVectors);
    // The last two arguments are the distance between points of a vector and the number of
    // vectors. The reference makes 300 calls with one vector each, vector v starting at v * 1000.
    for (int64_t v = 0; v < kVectors; ++v) PhaseMatrix(eachR.data() + v * kN, eachI.data() + v * kN, kN, delta, 1, 1);
    EXPECT_TRUE(wholeR == eachR && wholeI == eachI) << "blocks, delta " << delta[0] << " " << delta[1];
    // Across: kN points kVectors values apart, each column a vector of its own.
    wholeR = R;
    wholeI = I;
    // PhaseMatrix works in place, so the matrix was first reset to the unturned values. Now
    // neighbouring points of a vector lie 300 values apart: point 3 of column 2 is at 3 * 300 + 2
    // = 902.
    PhaseMatrix(wholeR.data(), wholeI.data(), kN, delta, kVectors, 1);
    size_t differ = 0;
    std::vector<float> cR(kN), cI(kN);
    for (int64_t x = 0; x < kVectors; ++x) {
      for (int64_t k = 0; k < kN; ++k) {
        cR[k] = R[k * kVectors + x];
        cI[k] = I[k * kVectors + x];
      }
      PhaseMatrix(cR.data(), cI.data(), kN, delta, 1, 1);
      for (int64_t k = 0; k < kN; ++k)
        differ += cR[k] != wholeR[k * kVectors + x] || cI[k] != wholeI[k * kVectors + x];
    }
    EXPECT_EQ(differ, 0u) << "columns, delta " << delta[0] << " " << delta[1];
  }
}
