#include "core/phase.h"

#include <cmath>
#include <complex>
#include <vector>

#include "core/ftengine.h"
#include "core/toolcursor.h"
#include "platform/fft.h"
#include "tests/core/synthetic.h"
#include "tests/support/testsupport.h"

using namespace synthetic;

namespace {

// A transformed 1D spectrum of n points (all ones), with an imaginary part.
Spectrum Transformed(int32_t n, uint8_t flags = 0) {
  Spectrum s = OneD(std::vector<cd>(n, cd(1, 0)), Frame(n, 5000, 500, 4.7));
  s.level = 0;
  s.flags |= flags;
  return s;
}

// The spectrum of a decaying signal, index 0 the highest ppm, as the transform makes it:
// n points, lines at the given offsets (points from the centre).
std::vector<cd> Lines(int64_t n, std::vector<double> offsets, double decay) {
  std::vector<float> re(n, 0), im(n, 0);
  for (int64_t t = 0; t < n / 2; ++t) {
    cd z = 0;
    for (double f : offsets) z += std::exp(cd(-decay * t, -2 * M_PI * (f / n) * t));
    const double alternate = t & 1 ? -1 : 1;
    re[t] = static_cast<float>(alternate * z.real());
    im[t] = static_cast<float>(alternate * z.imag());
  }
  FFTSplit(re.data(), im.data(), n, FFTDirection::Forward);
  std::vector<cd> out(n);
  for (int64_t k = 0; k < n; ++k) out[k] = cd(re[k], im[k]);
  return out;
}

}  // namespace

TEST(SetSpectrumPhase, ZeroOrderIsWrapped) {
  struct Case {
    int mode;
    double start, a, stored;
  };
  const Case cases[] = {{1, 0, 3.5, 3.5 - 2 * M_PI},
                        {1, 3.0, 3.0, 6.0 - 2 * M_PI},
                        {0, 1, -7.0, -7.0 + 2 * M_PI},
                        {0, 0, M_PI, M_PI}};
  for (const Case& c : cases) {
    Spectrum s = Transformed(64);
    s.frame[1].ph[0] = static_cast<float>(c.start);
    SetSpectrumPhase(s, 1, c.mode, c.a, 0);
    EXPECT_NEAR(s.frame[1].ph[0], c.stored, 1e-5) << c.a;
    EXPECT_LE(std::fabs(s.frame[1].ph[0]), M_PI + 1e-6);
  }
  // A huge phase (a damaged plan) is wrapped at once rather than stepped down 2 pi at a time.
  Spectrum s = Transformed(64);
  SetSpectrumPhase(s, 1, 0, 1e30, 0);
  EXPECT_LE(std::fabs(s.frame[1].ph[0]), M_PI + 1e-6);
}

// In the time domain only the stored phase changes; the transform applies it, with the time
// shift's first-order term.
TEST(SetSpectrumPhase, TimeDomainPhaseIsAppliedByTheTransform) {
  Spectrum s = OneD(std::vector<cd>(64, cd(0, 0)), Frame(64, 5000, 500, 4.7));
  s.Rdata[0] = 1;  // a delta: a flat spectrum
  EXPECT_EQ(SetSpectrumPhase(s, 1, 0, 0.3, 0), 0);
  EXPECT_EQ(s.Rdata[0], 1);
  EXPECT_FLOAT_EQ(s.frame[1].ph[0], 0.3f);
  s.frame[1].timeshift = -67.98f;
  FTOptions o;
  o.size = 64;
  o.flags = kFTConjugate;
  RunEngine(s, o);
  // Rotation of point k by -(0.3 + 2 pi (-67.98) k / 64): the transform marks the data conjugate.
  for (int k : {0, 5, 40}) {
    const double angle = -(0.3 + 2 * M_PI * -67.98 * k / 64);
    const double m = 32.0 / 64;
    EXPECT_NEAR(s.Rdata[k], m * std::cos(angle), 1e-4) << k;
    EXPECT_NEAR(s.Idata[k], m * std::sin(angle), 1e-4) << k;
  }
  EXPECT_FLOAT_EQ(s.frame[1].ph[0], 0.3f);
}

// With the conjugate flag the data turn the other way while the stored phase grows.
TEST(SetSpectrumPhase, ConjugateFlagReversesTheRotation) {
  for (uint8_t flags : {uint8_t(0), uint8_t(kSpecConjugate)}) {
    Spectrum s = Transformed(64, flags);
    ASSERT_EQ(SetSpectrumPhase(s, 1, 1, 0.1, 0), 1);
    const double angle = flags ? -0.1 : 0.1;
    EXPECT_NEAR(s.Rdata[9], std::cos(angle), 1e-6);
    EXPECT_NEAR(s.Idata[9], std::sin(angle), 1e-6);
    EXPECT_FLOAT_EQ(s.frame[1].ph[0], 0.1f);
    EXPECT_TRUE(s.flags & kSpecBufferStale);
  }
}

TEST(IsPhaseable, Scores) {
  Spectrum one = Transformed(64);
  EXPECT_EQ(IsPhaseable(one), 2);
  one.flags |= kSpecMagnitude;
  EXPECT_EQ(IsPhaseable(one), 0);
  Spectrum real = Transformed(64, kSpecReal);
  EXPECT_EQ(IsPhaseable(real), 0);

  // A hypercomplex 2D, dimension 1 phaseable: stored as X then as Y.
  Spectrum two;
  two.frame[0].pts = 2;
  two.frame[1].pts = 8;
  two.frame[2].pts = 16;
  two.frame[3].pts = 1;
  two.Xindex = 1;
  two.Yindex = 2;
  two.HyperShuffle[0] = 1;
  two.HyperShuffle[1] = 2;
  two.flags = kSpecHypercomplex;
  two.Rdata.assign(256, 0);
  two.Idata.assign(256, 0);
  EXPECT_EQ(IsPhaseable(two), 4);
  std::swap(two.Xindex, two.Yindex);
  EXPECT_EQ(IsPhaseable(two), 5);
  // Only the first block, F1 in the time domain: F2 (X) and F1 (Y, time domain) count.
  two.flags = 0;
  two.HyperShuffle[1] = 0;
  two.HyperShuffle[0] = 2;
  two.Xindex = 2;
  two.Yindex = 1;
  two.level = 1;
  EXPECT_EQ(IsPhaseable(two), 4);
}

TEST(ToggleComplex, ThreeCases) {
  {
    // Transformed with an imaginary part: dropped.
    Spectrum s = Transformed(64, kSpecConjugate);
    ToggleComplex(s);
    EXPECT_TRUE(s.Idata.empty());
    EXPECT_TRUE(s.flags & kSpecReal);
    EXPECT_FALSE(s.flags & kSpecConjugate);
  }
  {
    // Time domain: zeroed, kept.
    Spectrum s = OneD(std::vector<cd>(64, cd(1, 1)), Frame(64, 5000, 500, 4.7));
    ToggleComplex(s);
    ASSERT_EQ(s.Idata.size(), 64u);
    for (float v : s.Idata) ASSERT_EQ(v, 0);
  }
  {
    // Transformed real spectrum: rebuilt, conjugate flag set, busy cursor then the tool's.
    ScopedRecordingServices services;
    SetToolCursorSource([] { return 7; });
    Spectrum s = Transformed(64, kSpecReal);
    s.Idata.clear();
    s.flags &= ~kSpecBufferStale;
    ToggleComplex(s);
    SetToolCursorSource(nullptr);
    EXPECT_EQ(s.Idata.size(), 64u);
    EXPECT_TRUE(s.flags & kSpecConjugate);
    EXPECT_TRUE(s.flags & kSpecBufferStale);
    EXPECT_FALSE(s.flags & kSpecReal);
    EXPECT_EQ(s.HyperShuffle[0], 1);
    EXPECT_EQ(services->cursors, (std::vector<int>{30, 7}));
  }
}

// The imaginary part rebuilt from the real one matches the transform's own, for row lengths
// that are powers of two and for those that are not (odd ones included), row by row.
TEST(HilbertTransform, RebuildsTheImaginaryPartForEverySize) {
  for (int64_t n : {1024, 32000, 999}) {
    const std::vector<cd> a = Lines(n, {-0.2 * n, 0.137 * n}, 0.02);
    const std::vector<cd> b = Lines(n, {0.31 * n}, 0.05);
    std::vector<float> real;
    for (const auto* row : {&a, &b})
      for (const cd& z : *row) real.push_back(static_cast<float>(z.real()));
    std::vector<float> imaginary;
    ASSERT_EQ(HilbertTransform(real.data(), n, 2 * n, imaginary), 0);
    ASSERT_EQ(imaginary.size(), static_cast<size_t>(2 * n));
    double top = 0, worst = 0;
    for (int64_t k = 0; k < n; ++k) {
      top = std::max(top, std::abs(a[k]));
      worst = std::max(worst, std::fabs(imaginary[k] - a[k].imag()));
      worst = std::max(worst, std::fabs(imaginary[n + k] - b[k].imag()));
    }
    EXPECT_LT(worst, 2e-3 * top) << n;
  }
}

// An imported real spectrum of 32000 points, out of phase, can be phased once its imaginary
// part is rebuilt.
TEST(HilbertTransform, ImportedRealSpectrumPhasesCorrectly) {
  const int64_t n = 32000;
  const std::vector<cd> lines = Lines(n, {-0.21 * n, 0.05 * n, 0.33 * n}, 0.01);
  const double error = 0.8;  // radians
  Spectrum s = Transformed(static_cast<int32_t>(n));
  s.Idata.clear();
  s.flags = kSpecReal;
  for (int64_t k = 0; k < n; ++k) s.Rdata[k] = static_cast<float>((lines[k] * std::exp(cd(0, error))).real());
  ASSERT_EQ(ReComplexate(s), 0);
  // With the conjugate flag, adding +error rotates the data by -error.
  ASSERT_EQ(SetSpectrumPhase(s, 1, 1, error, 0), 1);
  // What the real part cannot tell, the imaginary part of the first time-domain point, comes
  // back as a constant offset; the line shapes must be right.
  double top = 0, offset = 0;
  for (int64_t k = 0; k < n; ++k) {
    top = std::max(top, std::fabs(lines[k].real()));
    offset += s.Rdata[k] - lines[k].real();
  }
  offset /= n;
  double worst = 0;
  for (int64_t k = 0; k < n; ++k) worst = std::max(worst, std::fabs(s.Rdata[k] - lines[k].real() - offset));
  EXPECT_LT(worst, 2e-3 * top);
}
