#include "core/ftengine.h"

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "core/datamovers.h"
#include "core/phase.h"
#include "core/toolcursor.h"
#include "tests/core/synthetic.h"
#include "tests/support/testsupport.h"

using namespace synthetic;

namespace {

constexpr double kSW = 5000;   // Hz
constexpr double kMHz = 500;
constexpr double kCarrier = 4.7;  // ppm
constexpr double kT2 = 0.02;     // s

// The receiver model of the real-sampling modes: sample m at t = m / (2 sw) taken with the
// reference phase falling by 90 degrees per sample.
double RealSample(int64_t m, double hz, int sense) {
  const double t = m / (2 * kSW);
  const cd s = std::exp(cd(0, sense * 2 * M_PI * hz * t)) * std::exp(-t / kT2);
  return (s * std::exp(cd(0, -M_PI / 2 * static_cast<double>(m % 4)))).real();
}

enum class Detection { Simultaneous, Sequential, SingleChannel };

// n complex points of a signal offset by hz from the carrier, acquired in the given mode and
// sense (+1 the usual one, -1 the opposite).
std::vector<cd> Acquire(Detection mode, int64_t n, double hz, int sense) {
  std::vector<cd> z(n);
  for (int64_t k = 0; k < n; ++k) {
    if (mode == Detection::Simultaneous) {
      const double t = k / kSW;
      z[k] = std::exp(cd(-t / kT2, sense * 2 * M_PI * hz * t));
    } else {
      // Sequential sampling gives the same real samples as the single channel with every other
      // pair negated.
      const double sign = mode == Detection::Sequential && (k & 1) ? -1 : 1;
      z[k] = sign * cd(RealSample(2 * k, hz, sense), RealSample(2 * k + 1, hz, sense));
    }
  }
  return z;
}

FTOptions Options(int32_t size, uint16_t flags, uint8_t shuffle = 0) {
  FTOptions o;
  o.size = size;
  o.flags = flags;
  o.shuffle = shuffle;
  return o;
}

std::vector<cd> Constant(int64_t n, cd value = {1, 0}) { return std::vector<cd>(n, value); }

class RecordingLP {
 public:
  RecordingLP() {
    calls = 0;
    previous_ = SetLPFilling({&Memory, &Predict});
  }
  ~RecordingLP() { SetLPFilling(previous_); }
  static int64_t Memory(int64_t K, int64_t M) { return K + M; }
  static void Predict(float* R, float* I, int64_t K, int64_t M, int64_t first, int64_t last, std::complex<double>*) {
    ++calls;
    equations = K;
    order = M;
    from = first;
    to = last;
    for (int64_t k = first; k <= last; ++k) R[k] = I[k] = 1;
  }
  static inline int calls = 0;
  static inline int64_t equations = 0, order = 0, from = 0, to = 0;

 private:
  LPFilling previous_;
};

}  // namespace

// Each detection mode, with the conjugate option and the conjugate mark of the data, puts an
// off-centre signal at its own ppm: the data are in the opposite sense exactly when one of
// option 0x2 and the mark holds.
TEST(RunEngine, SignalsLandAtTheirPpmInEveryDetectionMode) {
  struct Mode {
    const char* name;
    Detection detection;
    uint16_t flags;
  };
  const Mode modes[] = {{"simultaneous", Detection::Simultaneous, 0x81},
                        {"sequential", Detection::Sequential, 0x85},
                        {"single channel", Detection::SingleChannel, 0x84}};
  for (const Mode& mode : modes)
    for (bool conjugateOption : {false, true})
      for (bool marked : {false, true})
        for (double hz : {0.2317 * kSW, -0.3129 * kSW}) {
          const int sense = conjugateOption != marked ? -1 : 1;
          Spectrum s = OneD(Acquire(mode.detection, 512, hz, sense), Frame(512, kSW, kMHz, kCarrier));
          if (marked) s.flags |= kSpecConjugate;
          FTOptions o = Options(1024, mode.flags | (conjugateOption ? kFTConjugate : 0));
          RunEngine(s, o);
          const std::string what = std::string(mode.name) + (conjugateOption ? " +0x2" : "") +
                                   (marked ? " marked" : "") + " at " + std::to_string(hz) + " Hz";
          ASSERT_EQ(s.level, 0) << what;
          ASSERT_EQ(s.frame[1].pts, 1024) << what;
          const std::vector<float> m = Magnitude(s);
          EXPECT_NEAR(PeakIndex(m.data(), 1024), PpmToIndex(s.frame[1], PpmOf(s.frame[1], hz)), 0.5) << what;
        }
}

// A transform size that is not a power of two is transformed at that size.
TEST(RunEngine, AnySizeIsTransformedAtThatSize) {
  const double hz = 1234.5;
  Spectrum s = OneD(Acquire(Detection::Simultaneous, 700, hz, 1), Frame(700, kSW, kMHz, kCarrier));
  FTOptions o = Options(1000, 0x81);
  RunEngine(s, o);
  ASSERT_EQ(s.frame[1].pts, 1000);
  ASSERT_EQ(s.Rdata.size(), 1000u);
  EXPECT_NEAR(PeakIndex(s.Rdata.data(), 1000), PpmToIndex(s.frame[1], PpmOf(s.frame[1], hz)), 0.5);
}

// Absorption in the real part; a zero-order phase of 90 degrees makes it dispersion (with the
// conjugate flag every transform sets, the rotation runs the other way: R becomes the old I).
TEST(RunEngine, NinetyDegreesTurnAbsorptionIntoDispersion) {
  const double hz = 128 * kSW / 1024;  // on a point
  Spectrum s = OneD(Acquire(Detection::Simultaneous, 512, hz, 1), Frame(512, kSW, kMHz, kCarrier));
  FTOptions o = Options(1024, 0x81);
  RunEngine(s, o);
  const int64_t p = std::lround(PpmToIndex(s.frame[1], PpmOf(s.frame[1], hz)));
  ASSERT_EQ(PeakIndex(s.Rdata.data(), 1024), p);
  EXPECT_NEAR(s.Rdata[p - 2], s.Rdata[p + 2], 1e-3 * s.Rdata[p]);
  const std::vector<float> oldR = s.Rdata, oldI = s.Idata;
  ASSERT_EQ(SetSpectrumPhase(s, 1, 1, M_PI / 2, 0), 1);
  const float top = oldR[p];
  for (int64_t k = 0; k < 1024; ++k) ASSERT_NEAR(s.Rdata[k], oldI[k], 1e-6 * top) << k;
  EXPECT_LT(std::fabs(s.Rdata[p]), 0.02 * top);
  EXPECT_GT(std::fabs(s.Rdata[p + 2]), 0.2 * top);
  EXPECT_NEAR(s.Rdata[p - 2], -s.Rdata[p + 2], 1e-3 * top);
}

// Sizes: truncation, zero filling, a size below 32, and stopping before the FFT.
TEST(RunEngine, SizeTable) {
  auto ramp = [](int64_t n) {
    std::vector<cd> z(n);
    for (int64_t k = 0; k < n; ++k) z[k] = cd(k + 1, -(k + 1));
    return z;
  };
  {
    SCOPED_TRACE("1000 points, size 512: truncated");
    Spectrum s = OneD(ramp(1000), Frame(1000, kSW, kMHz, kCarrier));
    FTOptions o = Options(512, kFTStopBeforeFFT);
    RunEngine(s, o);
    EXPECT_EQ(s.frame[1].pts, 512);
    EXPECT_EQ(s.Rdata.size(), 512u);
    EXPECT_EQ(s.buffer.size(), 512u);
    EXPECT_EQ(s.level, 1);
    EXPECT_FLOAT_EQ(s.Rdata[511], 512 * 32.0f / 1000);
    EXPECT_FLOAT_EQ(s.Idata[511], 512 * 32.0f / 1000);  // negated twice: the data and the window
  }
  {
    SCOPED_TRACE("1000 points, size 2048: zero filled");
    Spectrum s = OneD(ramp(1000), Frame(1000, kSW, kMHz, kCarrier));
    FTOptions o = Options(2048, kFTStopBeforeFFT);
    RunEngine(s, o);
    EXPECT_EQ(s.frame[1].pts, 2048);
    ASSERT_EQ(s.Rdata.size(), 2048u);
    EXPECT_FLOAT_EQ(s.Rdata[999], 1000 * 32.0f / 1000);
    for (int64_t k = 1000; k < 2048; ++k) ASSERT_EQ(s.Rdata[k], 0) << k;
  }
  {
    SCOPED_TRACE("size 16: nothing computed, level drops, stored phase applied");
    Spectrum s = OneD(Constant(100), Frame(100, kSW, kMHz, kCarrier));
    s.frame[1].ph[0] = 0.5f;
    const uint8_t flags = s.flags;
    FTOptions o = Options(16, 0x81);
    RunEngine(s, o);
    EXPECT_EQ(s.level, 0);
    EXPECT_EQ(s.frame[1].pts, 100);
    EXPECT_EQ(s.flags & ~kSpecBufferStale, flags & ~kSpecBufferStale);
    EXPECT_NEAR(s.Rdata[7], std::cos(0.5), 1e-6);
    EXPECT_NEAR(s.Idata[7], std::sin(0.5), 1e-6);
  }
  {
    SCOPED_TRACE("option 0x4000: weighted and zero filled, no FFT, level kept");
    Spectrum s = OneD(Constant(100), Frame(100, kSW, kMHz, kCarrier));
    FTOptions o = Options(128, 0x81 | kFTStopBeforeFFT);
    RunEngine(s, o);
    EXPECT_EQ(s.level, 1);
    EXPECT_FALSE(s.flags & kSpecConjugate);
    EXPECT_EQ(s.frame[1].pts, 128);
    // Quadrature: the window alternates in sign, +32/P0, -32/P0, ...
    EXPECT_FLOAT_EQ(s.Rdata[0], 0.32f);
    EXPECT_FLOAT_EQ(s.Rdata[1], -0.32f);
    EXPECT_FLOAT_EQ(s.Rdata[98], 0.32f);
    EXPECT_EQ(s.Rdata[100], 0);
  }
}

// Delete-first on 100 points: the last three become zero and the time shift is cleared.
TEST(RunEngine, DeleteFirstShiftsAndClearsTheTimeShift) {
  std::vector<cd> z(100);
  for (int k = 0; k < 100; ++k) z[k] = cd(k, 0);
  Spectrum s = OneD(z, Frame(100, kSW, kMHz, kCarrier));
  s.frame[1].timeshift = -67.98f;
  FTOptions o = Options(128, kFTConjugate | kFTStopBeforeFFT);
  o.echo = 3;
  RunEngine(s, o);
  EXPECT_EQ(s.frame[1].timeshift, 0);
  EXPECT_FLOAT_EQ(s.Rdata[0], 3 * 0.32f);
  EXPECT_FLOAT_EQ(s.Rdata[96], 99 * 0.32f);
  for (int k = 97; k < 128; ++k) EXPECT_EQ(s.Rdata[k], 0) << k;
}

// The first-point multiplier scales the point the digital-filter delay names; once delete-first
// has removed the delay, the first point that remains.
TEST(RunEngine, FirstPointMultiplierFollowsTheTimeShift) {
  struct Case {
    float shift;
    uint8_t deleted;
    int at;
  } cases[] = {{0.0f, 0, 0},   {-70.19f, 0, 70}, {3.0f, 0, 0},   {-1e9f, 0, 255},
               {1e30f, 0, 0},  {-70.19f, 70, 0}, {-68.0f, 68, 0}, {-70.19f, 20, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "shift " << c.shift << " deleted " << int(c.deleted));
    Spectrum s = OneD(Constant(256), Frame(256, kSW, kMHz, kCarrier));
    s.frame[1].timeshift = c.shift;
    FTOptions o = Options(256, kFTApplyWeights | kFTFirstPointPremult | kFTStopBeforeFFT);
    o.coeff[5] = 0.5f;
    o.echo = c.deleted;
    RunEngine(s, o);
    for (int k = 0; k < 256; ++k) {
      const float expected = k >= 256 - c.deleted ? 0.0f : k == c.at ? 0.0625f : 0.125f;
      ASSERT_FLOAT_EQ(s.Rdata[k], expected) << k;
    }
  }
}

// The multiplier exists to remove the baseline offset that the first point of an FID puts under
// the spectrum: halving the first true point takes away most of it, whether the filter's delay
// was deleted first or kept as a time shift.
TEST(RunEngine, FirstPointMultiplierRemovesTheOffsetAfterDeleteFirst) {
  constexpr int kDelay = 68, kPoints = 1024;
  // The delay's points are near zero, then a decaying line at 600 Hz starts.
  std::vector<cd> z(kPoints);
  for (int k = kDelay; k < kPoints; ++k) {
    const double t = (k - kDelay) / kSW;
    z[k] = std::exp(cd(-t / kT2, 2 * M_PI * 600 * t));
  }
  // The mean of the 200 points at the low edge of the spectrum, relative to the line's top.
  auto offset = [&](uint8_t deleted, float multiplier) {
    Spectrum s = OneD(z, Frame(kPoints, kSW, kMHz, kCarrier));
    s.frame[1].timeshift = -kDelay;
    FTOptions o = Options(4096, kFTConjugate | kFTApplyWeights | kFTFirstPointPremult);
    o.coeff[5] = multiplier;
    o.echo = deleted;
    RunEngine(s, o);
    double top = 0, base = 0;
    for (float v : s.Rdata) top = std::max(top, double(std::fabs(v)));
    for (int k = 0; k < 200; ++k) base += s.Rdata[k];
    return std::fabs(base / 200) / top;
  };
  for (uint8_t deleted : {uint8_t(0), uint8_t(kDelay)}) {
    SCOPED_TRACE(testing::Message() << "deleted " << int(deleted));
    const double plain = offset(deleted, 1);
    EXPECT_GT(plain, 2e-3) << "the case has no offset to remove";
    EXPECT_LT(offset(deleted, 0.5f), plain / 10);
  }
}

TEST(RunEngine, RealFTLeavesNoImaginaryAtZero) {
  Spectrum s = OneD(Acquire(Detection::SingleChannel, 256, 800, 1), Frame(256, kSW, kMHz, kCarrier));
  FTOptions o = Options(256, 0x84);
  RunEngine(s, o);
  EXPECT_EQ(s.Idata[0], 0);
}

// D.C.: removed along the fastest dimension; along an indirect one nothing is subtracted and the
// option is cleared in the caller's block.
TEST(RunEngine, DCOffset) {
  {
    Spectrum s = OneD(Constant(320, {2, 1}), Frame(320, kSW, kMHz, kCarrier));
    FTOptions o = Options(512, kFTSubtractDC | kFTConjugate | kFTStopBeforeFFT);
    RunEngine(s, o);
    EXPECT_TRUE(o.flags & kFTSubtractDC);
    EXPECT_NEAR(s.Rdata[5], 0, 1e-6);
    EXPECT_NEAR(s.Idata[5], 0, 1e-6);
  }
  {
    std::vector<std::vector<cd>> rows(64, Constant(64, {2, 1}));
    Spectrum s = TwoD(rows, Frame(64, kSW, kMHz, kCarrier), Frame(64, kSW, kMHz, kCarrier));
    FTOptions f2 = Options(64, kFTConjugate);
    RunEngine(s, f2);
    const float before = s.Rdata[0];
    FTOptions f1 = Options(64, kFTSubtractDC | kFTConjugate | kFTStopBeforeFFT);
    RunEngine(s, f1);
    EXPECT_FALSE(f1.flags & kFTSubtractDC);
    EXPECT_FLOAT_EQ(s.Rdata[0], before * 0.5f);  // only the window's 32 / 64
  }
  std::vector<float> tiny = {1, 2, 3};
  DCoffset(tiny.data(), 1, 3);  // fewer than 16 values: left alone
  EXPECT_EQ(tiny, (std::vector<float>{1, 2, 3}));
}

// Linear-prediction filling: order min(L / 16, 24), L - order - 1 equations, points L .. N-1 of
// every vector; weights then cover all N points. Without a filler, plain zero filling.
TEST(RunEngine, LinearPredictionHook) {
  {
    RecordingLP lp;
    Spectrum s = OneD(Constant(1000), Frame(1000, kSW, kMHz, kCarrier));
    FTOptions o = Options(2048, kFTLinearPrediction | kFTConjugate | kFTStopBeforeFFT);
    RunEngine(s, o);
    EXPECT_EQ(RecordingLP::calls, 1);
    EXPECT_EQ(RecordingLP::order, 24);
    EXPECT_EQ(RecordingLP::equations, 975);
    EXPECT_EQ(RecordingLP::from, 1000);
    EXPECT_EQ(RecordingLP::to, 2047);
    EXPECT_FLOAT_EQ(s.Rdata[2047], 32.0f / 1000);
  }
  const LPFilling previous = SetLPFilling({});
  Spectrum s = OneD(Constant(1000), Frame(1000, kSW, kMHz, kCarrier));
  FTOptions o = Options(2048, kFTLinearPrediction | kFTConjugate | kFTStopBeforeFFT);
  RunEngine(s, o);
  EXPECT_EQ(s.Rdata[2047], 0);
  SetLPFilling(previous);
}

// With shuffle 1, 256 stored values leave 128 complex points per vector before zero filling.
TEST(RunEngine, ShuffledVectorsHalve) {
  std::vector<std::vector<cd>> rows(256, Constant(32, {1, 0}));
  Spectrum s = TwoD(rows, Frame(32, kSW, kMHz, kCarrier), Frame(256, kSW, kMHz, kCarrier));
  FTOptions f2 = Options(32, kFTConjugate);
  RunEngine(s, f2);
  FTOptions f1 = Options(512, kFTConjugate | kFTHypercomplex | kFTStopBeforeFFT, 1);
  RunEngine(s, f1);
  ASSERT_EQ(s.Xindex, 1);
  ASSERT_EQ(s.frame[1].pts, 512);
  ASSERT_EQ(s.frame[0].pts, 2);
  ASSERT_EQ(s.Rdata.size(), 2u * 512 * 32);
  EXPECT_NE(s.Rdata[127], 0);
  EXPECT_EQ(s.Rdata[128], 0);
}

namespace {

enum class Indirect { States, StatesTPPI, TPPI, EchoAntiecho };

constexpr int64_t kN2 = 256, kN1 = 32;  // complex points acquired
constexpr double kSW1 = 2000;
constexpr double kT2Indirect = 0.005;  // s

// A 2D FID with one signal at (hz2, hz1) from the carriers, the indirect dimension acquired in
// the given way.
Spectrum Acquire2D(Indirect mode, double hz2, double hz1) {
  std::vector<cd> direct(kN2);
  for (int64_t k = 0; k < kN2; ++k) {
    const double t = k / kSW;
    direct[k] = std::exp(cd(-t / kT2, 2 * M_PI * hz2 * t));
  }
  std::vector<std::vector<cd>> rows;
  auto row = [&](cd factor) {
    rows.emplace_back(direct);
    for (cd& z : rows.back()) z *= factor;
  };
  for (int64_t k = 0; k < kN1; ++k) {
    const double t = k / kSW1;
    const cd e = std::exp(cd(-t / kT2Indirect, 2 * M_PI * hz1 * t));
    const double alternate = mode == Indirect::StatesTPPI && (k & 1) ? -1 : 1;
    switch (mode) {
      case Indirect::States:
      case Indirect::StatesTPPI:
        row(alternate * e.real());
        row(alternate * e.imag());
        break;
      case Indirect::EchoAntiecho: {
        // In the echo the signal precesses in t1 against its sense in t2; in the antiecho with it.
        const cd decay = std::exp(-t / kT2Indirect);
        row(decay * std::exp(cd(0, -2 * M_PI * hz1 * t)));
        row(decay * std::exp(cd(0, 2 * M_PI * hz1 * t)));
        break;
      }
      case Indirect::TPPI:
        for (int64_t m : {2 * k, 2 * k + 1}) {
          const double tm = m / (2 * kSW1);
          const cd s = std::exp(cd(-tm / kT2Indirect, 2 * M_PI * hz1 * tm)) * std::exp(cd(0, -M_PI / 2 * (m % 4)));
          row(s.real());
        }
        break;
    }
  }
  return TwoD(rows, Frame(kN2, kSW, kMHz, kCarrier), Frame(2 * kN1, kSW1, 125, 60, 13));
}

// The options the importer guesses for each indirect scheme.
FTOptions IndirectOptions(Indirect mode) {
  switch (mode) {
    case Indirect::States: return Options(2 * kN1, 0xC1, 1);
    case Indirect::StatesTPPI: return Options(2 * kN1, 0xC0, 1);
    case Indirect::TPPI: return Options(2 * kN1, 0xC4, 1);
    case Indirect::EchoAntiecho: return Options(2 * kN1, 0xE1, 2);
  }
  return {};
}

void Transform2D(Spectrum& s, Indirect mode) {
  FTOptions f2 = Options(2 * kN2, 0x81);
  RunEngine(s, f2);
  FTOptions f1 = IndirectOptions(mode);
  RunEngine(s, f1);
}

}  // namespace

// Signals in all four quadrants land at their (F2, F1) ppm as positive absorption peaks of the
// first (real-real) block, for each indirect acquisition scheme.
TEST(RunEngine, TwoDimensionalSignalsLandInEveryQuadrant) {
  const std::pair<Indirect, const char*> modes[] = {{Indirect::States, "States"},
                                                    {Indirect::StatesTPPI, "States-TPPI"},
                                                    {Indirect::TPPI, "TPPI"},
                                                    {Indirect::EchoAntiecho, "echo-antiecho"}};
  for (auto [mode, name] : modes)
    for (double hz2 : {0.2713 * kSW, -0.1937 * kSW})
      for (double hz1 : {0.2141 * kSW1, -0.3323 * kSW1}) {
        Spectrum s = Acquire2D(mode, hz2, hz1);
        Transform2D(s, mode);
        const std::string what = std::string(name) + " at " + std::to_string(hz2) + ", " + std::to_string(hz1);
        ASSERT_EQ(s.level, 0) << what;
        ASSERT_EQ(s.Xindex, 1) << what;
        ASSERT_EQ(s.Yindex, 2) << what;
        ASSERT_EQ(s.frame[0].pts, 2) << what;
        ASSERT_TRUE(s.flags & kSpecHypercomplex) << what;
        EXPECT_EQ(s.HyperShuffle[0], 1) << what;
        EXPECT_EQ(s.HyperShuffle[1], 2) << what;
        const int64_t n1 = s.frame[1].pts, n2 = s.frame[2].pts;
        ASSERT_EQ(static_cast<int64_t>(s.Rdata.size()), 2 * n1 * n2) << what;
        int64_t best = 0;
        for (int64_t k = 0; k < n1 * n2; ++k)
          if (s.Rdata[k] > s.Rdata[best]) best = k;
        const int64_t x = best % n1, y = best / n1;
        const double f1 = PeakIndex(s.Rdata.data() + y * n1, n1);
        const double f2 = PeakIndex(s.Rdata.data() + x, n2, n1);
        EXPECT_NEAR(f1, PpmToIndex(s.frame[1], PpmOf(s.frame[1], hz1)), 0.5) << what;
        EXPECT_NEAR(f2, PpmToIndex(s.frame[2], PpmOf(s.frame[2], hz2)), 0.5) << what;
      }
}

// The indirect dimension gives the same spectrum whether it is gathered from the rows or was
// brought to the fastest position beforehand (hypercomplex both ways), with points deleted at
// the start too.
TEST(RunEngine, IndirectDimensionStoredFastestGivesTheSameSpectrum) {
  for (Indirect mode : {Indirect::States, Indirect::EchoAntiecho}) {
    Spectrum gathered = Acquire2D(mode, 0.11 * kSW, -0.23 * kSW1);
    Spectrum fastest = Acquire2D(mode, 0.11 * kSW, -0.23 * kSW1);
    FTOptions f2 = Options(2 * kN2, 0x81);
    RunEngine(gathered, f2);
    f2 = Options(2 * kN2, 0x81);
    RunEngine(fastest, f2);
    ASSERT_EQ(TransposeSpectrum(fastest, 1, 2), 1);
    FTOptions f1 = IndirectOptions(mode);
    f1.echo = 2;
    FTOptions f1b = f1;
    RunEngine(gathered, f1);
    RunEngine(fastest, f1b);
    ASSERT_EQ(fastest.Xindex, gathered.Xindex);
    ASSERT_EQ(fastest.frame[0].pts, 2);
    ASSERT_EQ(fastest.HyperShuffle[1], gathered.HyperShuffle[1]);
    ASSERT_EQ(fastest.Rdata.size(), gathered.Rdata.size());
    for (size_t k = 0; k < gathered.Rdata.size(); ++k) {
      ASSERT_FLOAT_EQ(fastest.Rdata[k], gathered.Rdata[k]) << k;
      ASSERT_FLOAT_EQ(fastest.Idata[k], gathered.Idata[k]) << k;
    }
  }
}

// 90 degrees of zero-order phase in F1, then in F2 (which first exchanges the hypercomplex
// halves), turns the absorption peak into dispersion along that dimension.
TEST(RunEngine, TwoDimensionalNinetyDegreesGiveDispersion) {
  const double hz2 = 40 * kSW / (2 * kN2), hz1 = -10 * kSW1 / (2 * kN1);  // on points
  Spectrum s = Acquire2D(Indirect::States, hz2, hz1);
  Transform2D(s, Indirect::States);
  const int64_t n1 = s.frame[1].pts;
  const int64_t x = std::lround(PpmToIndex(s.frame[1], PpmOf(s.frame[1], hz1)));
  const int64_t y = std::lround(PpmToIndex(s.frame[2], PpmOf(s.frame[2], hz2)));
  const int64_t p = y * n1 + x;
  const float top = s.Rdata[p];
  ASSERT_GT(top, 0);
  for (int d : {1, 2}) {
    SCOPED_TRACE(d);
    const int64_t step = d == 1 ? 1 : n1;
    ASSERT_EQ(SetSpectrumPhase(s, d, 1, M_PI / 2, 0), 1);
    EXPECT_EQ(s.HyperShuffle[0], d);
    EXPECT_LT(std::fabs(s.Rdata[p]), 0.02 * top);
    EXPECT_GT(std::fabs(s.Rdata[p + step]), 0.2 * top);
    EXPECT_NEAR(s.Rdata[p - step], -s.Rdata[p + step], 0.02 * top);
    ASSERT_EQ(SetSpectrumPhase(s, d, 1, -M_PI / 2, 0), 1);
    EXPECT_NEAR(s.Rdata[p], top, 1e-4 * top);
  }
}

// A 3D FID, States in both indirect dimensions: two hypercomplex halves each, the signal at its
// place in all three dimensions.
TEST(RunEngine, ThreeDimensionalStates) {
  constexpr int64_t n3 = 32, n2 = 16, n1 = 16;
  const double hz3 = 0.21 * kSW, hz2 = -0.27 * 1000, hz1 = 0.18 * 800;
  Spectrum s;
  s.frame[0].pts = 1;
  s.frame[3] = Frame(n3, kSW, kMHz, kCarrier);
  s.frame[2] = Frame(2 * n2, 1000, 50, 120, 15);
  s.frame[1] = Frame(2 * n1, 800, 125, 60, 13);
  s.Xindex = 3;
  s.Yindex = 2;
  s.Zindex = 1;
  s.level = 3;
  s.HyperShuffle[0] = 3;
  auto part = [](double hz, double sw, int64_t k, int c) {
    const double t = k / sw;
    const cd e = std::exp(cd(-t / kT2, 2 * M_PI * hz * t));
    return c == 0 ? e.real() : e.imag();
  };
  for (int64_t z = 0; z < 2 * n1; ++z)
    for (int64_t y = 0; y < 2 * n2; ++y)
      for (int64_t x = 0; x < n3; ++x) {
        const double t = x / kSW;
        const cd v = std::exp(cd(-t / kT2, 2 * M_PI * hz3 * t)) * part(hz2, 1000, y / 2, y & 1) * part(hz1, 800, z / 2, z & 1);
        s.Rdata.push_back(static_cast<float>(v.real()));
        s.Idata.push_back(static_cast<float>(v.imag()));
      }
  FTOptions f3 = Options(2 * n3, 0x81), f2 = Options(2 * n2, 0xC1, 1), f1 = Options(2 * n1, 0xC1, 1);
  RunEngine(s, f3);
  ASSERT_EQ(s.level, 2);
  RunEngine(s, f2);
  EXPECT_EQ(s.frame[0].pts, 2);
  EXPECT_EQ(s.HyperShuffle[1], 3);
  RunEngine(s, f1);
  ASSERT_EQ(s.level, 0);
  EXPECT_EQ(s.frame[0].pts, 4);
  EXPECT_EQ(s.HyperShuffle[0], 1);
  EXPECT_EQ(s.HyperShuffle[1], 3);
  EXPECT_EQ(s.HyperShuffle[2], 2);
  ASSERT_EQ(s.Xindex, 1);
  ASSERT_EQ(s.Yindex, 2);
  ASSERT_EQ(s.Zindex, 3);
  const int64_t N1 = 2 * n1, N2 = 2 * n2, N3 = 2 * n3;
  ASSERT_EQ(static_cast<int64_t>(s.Rdata.size()), 4 * N1 * N2 * N3);
  int64_t best = 0;
  for (int64_t k = 0; k < N1 * N2 * N3; ++k)
    if (s.Rdata[k] > s.Rdata[best]) best = k;
  const int64_t i1 = best % N1, i2 = best / N1 % N2, i3 = best / (N1 * N2);
  EXPECT_NEAR(PeakIndex(s.Rdata.data() + best - i1, N1), PpmToIndex(s.frame[1], PpmOf(s.frame[1], hz1)), 0.5);
  EXPECT_NEAR(PeakIndex(s.Rdata.data() + best - i2 * N1, N2, N1), PpmToIndex(s.frame[2], PpmOf(s.frame[2], hz2)), 0.5);
  EXPECT_NEAR(PeakIndex(s.Rdata.data() + best - i3 * N1 * N2, N3, N1 * N2),
              PpmToIndex(s.frame[3], PpmOf(s.frame[3], hz3)), 0.5);
}

// Vectors of one to three points, shuffled or not, with every step asked for, transform
// without reading or writing outside the data; a dimension without points is left alone.
TEST(RunEngine, TinyVectorsAreSafe) {
  RecordingLP lp;
  for (int points : {1, 2, 3})
    for (uint8_t shuffle : {uint8_t(0), uint8_t(1), uint8_t(2)}) {
      Spectrum s = OneD(Constant(points, {1, 1}), Frame(points, kSW, kMHz, kCarrier));
      s.frame[1].timeshift = -3;
      FTOptions o = Options(32, 0xFFFF & ~kFTStopBeforeFFT, shuffle);
      o.echo = 1;
      o.coeff[4] = 250;
      RunEngine(s, o);
      EXPECT_EQ(s.level, 0) << points << " " << int(shuffle);
      EXPECT_EQ(s.Rdata.size(), 32u);
      for (float v : s.Rdata) ASSERT_TRUE(std::isfinite(v));
    }
  Spectrum empty = OneD({}, Frame(0, kSW, kMHz, kCarrier));
  FTOptions o = Options(64, 0x81);
  RunEngine(empty, o);
  EXPECT_EQ(empty.level, 1);
  EXPECT_TRUE(empty.Rdata.empty());
}

// Arrays shorter than the frames promise are never read past their end.
TEST(RunEngine, RefusesArraysShorterThanTheFrames) {
  ScopedRecordingServices services;
  std::vector<std::vector<cd>> rows(64, Constant(64));
  Spectrum s = TwoD(rows, Frame(64, kSW, kMHz, kCarrier), Frame(64, kSW, kMHz, kCarrier));
  s.frame[1].pts = 1 << 30;
  FTOptions o = Options(1024, 0x81);
  RunEngine(s, o);
  EXPECT_EQ(s.level, 2);
  EXPECT_EQ(s.Rdata.size(), 64u * 64);
  EXPECT_TRUE(services->alerts.empty());
}

// Data movers: bringing each dimension of a 3D array to X keeps every point's value; the other
// dimensions keep their relative order.
TEST(DataMovers, MakeXDimensionAndTranspose) {
  Spectrum s;
  s.frame[0].pts = 2;
  s.frame[1].pts = 3;
  s.frame[2].pts = 4;
  s.frame[3].pts = 5;
  s.Xindex = 3;
  s.Yindex = 2;
  s.Zindex = 1;
  // Value of point (d1, d2, d3) of block b.
  auto value = [](int b, int i1, int i2, int i3) { return static_cast<float>(1000 * b + 100 * i1 + 10 * i2 + i3); };
  auto check = [&](const char* what) {
    int64_t n[4] = {2, 3, 4, 5};
    const int x = s.Xindex, y = s.Yindex, z = s.Zindex;
    for (int b = 0; b < 2; ++b)
      for (int i1 = 0; i1 < 3; ++i1)
        for (int i2 = 0; i2 < 4; ++i2)
          for (int i3 = 0; i3 < 5; ++i3) {
            int64_t i[4] = {0, i1, i2, i3};
            const int64_t at = ((b * n[z] + i[z]) * n[y] + i[y]) * n[x] + i[x];
            ASSERT_EQ(s.Rdata[at], value(b, i1, i2, i3)) << what;
            ASSERT_EQ(s.Idata[at], -value(b, i1, i2, i3)) << what;
          }
  };
  for (int b = 0; b < 2; ++b)
    for (int i1 = 0; i1 < 3; ++i1)
      for (int i2 = 0; i2 < 4; ++i2)
        for (int i3 = 0; i3 < 5; ++i3) {
          s.Rdata.push_back(value(b, i1, i2, i3));
          s.Idata.push_back(-value(b, i1, i2, i3));
        }
  ASSERT_EQ(MakeXDimension(s, 1), 1);
  EXPECT_EQ((std::vector<int>{s.Xindex, s.Yindex, s.Zindex}), (std::vector<int>{1, 3, 2}));
  check("1 to X");
  ASSERT_EQ(MakeXDimension(s, 2), 1);
  EXPECT_EQ((std::vector<int>{s.Xindex, s.Yindex, s.Zindex}), (std::vector<int>{2, 1, 3}));
  check("2 to X");

  ScopedRecordingServices services;
  SetToolCursorSource([] { return 4; });
  EXPECT_EQ(TransposeSpectrum(s, 2, 2), 0);
  EXPECT_EQ(TransposeSpectrum(s, 2, 1), 1);
  EXPECT_TRUE(services->cursors.empty());
  EXPECT_EQ(TransposeSpectrum(s, 3, 2), 1);
  EXPECT_EQ((std::vector<int>{s.Xindex, s.Yindex, s.Zindex}), (std::vector<int>{3, 2, 1}));
  check("3, 2");
  EXPECT_EQ(services->cursors, (std::vector<int>{30, 4}));
  SetToolCursorSource(nullptr);

  // One block: the fresh-memory path.
  Spectrum one;
  one.frame[0].pts = one.frame[3].pts = 1;
  one.frame[1].pts = 3;
  one.frame[2].pts = 2;
  one.Xindex = 2;
  one.Yindex = 1;
  one.Rdata = {1, 2, 3, 4, 5, 6};
  one.Idata = {-1, -2, -3, -4, -5, -6};
  ASSERT_EQ(MakeXDimension(one, 1), 1);
  EXPECT_EQ(one.Rdata, (std::vector<float>{1, 3, 5, 2, 4, 6}));
  EXPECT_EQ(one.Idata, (std::vector<float>{-1, -3, -5, -2, -4, -6}));
}

TEST(DataMovers, MoveInMatrixRestridesBothWays) {
  std::vector<float> r = {1, 2, 3, 4, 5, 6, 0, 0, 0};
  std::vector<float> i = {-1, -2, -3, -4, -5, -6, 0, 0, 0};
  MoveInMatrix(r.data(), i.data(), 2, 3, 3, 1);  // three vectors of 2 into distance 3
  for (int v = 0; v < 3; ++v)
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(r[3 * v + k], 2 * v + k + 1);
      EXPECT_EQ(i[3 * v + k], -(2 * v + k + 1));
    }
  MoveInMatrix(r.data(), nullptr, 3, 1, 3, 1);  // back to distance 1, the first value of each
  EXPECT_EQ((std::vector<float>(r.begin(), r.begin() + 3)), (std::vector<float>{1, 3, 5}));
  std::vector<float> p = {1, 2, 3, 4, 5, 6, 7, 8};
  MoveInMatrix(p.data(), nullptr, 4, 2, 2, 2);  // keep the first 4 / 2 values of each
  EXPECT_EQ((std::vector<float>(p.begin(), p.begin() + 4)), (std::vector<float>{1, 2, 5, 6}));
}
