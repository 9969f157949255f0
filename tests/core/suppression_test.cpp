#include <cmath>
#include <complex>
#include <vector>

#include "core/ftoptions.h"
#include "core/suppression.h"
#include "platform/fft.h"
#include "tests/support/testsupport.h"

namespace {

using cd = std::complex<double>;

// What the transform does with an FID to put a line at spectrum index i (index 0 the highest
// ppm): the points before the time shift are dropped (zero filling at the end), the imaginary
// part is negated unless "conjugate", every odd point is negated with "quadrature", then a
// forward FFT; the first point is halved.
std::vector<cd> SpectrumOf(const float* R, const float* I, int P, int ftflags, int skip) {
  std::vector<float> re(P, 0.0f), im(P, 0.0f);
  std::copy(R + skip, R + P, re.begin());
  std::copy(I + skip, I + P, im.begin());
  for (int k = 0; k < P; ++k) {
    if (!(ftflags & kFTConjugate)) im[k] = -im[k];
    if ((ftflags & kFTQuadrature) && (k & 1)) re[k] = -re[k], im[k] = -im[k];
  }
  re[0] *= 0.5f;
  im[0] *= 0.5f;
  FFTSplit(re.data(), im.data(), P, FFTDirection::Forward);
  std::vector<cd> out(P);
  for (int k = 0; k < P; ++k) out[k] = cd(re[k], im[k]);
  return out;
}

// The FID that the same transform turns into a line of the given amplitude at index i, decaying
// by decay per point. The signal starts after the time shift; before it the FID holds only
// what the receiver's filter leaves, a small ripple.
void AddLine(float* R, float* I, int P, int ftflags, int i, double amplitude, double decay, int skip) {
  for (int k = 0; k < P; ++k) {
    cd z = k < skip ? cd(1e-3 * amplitude * std::cos(k), 0)
                    : amplitude * std::exp(-decay * (k - skip)) * std::polar(1.0, 2 * M_PI * double(i) * (k - skip) / P);
    if ((ftflags & kFTQuadrature) && (k & 1)) z = -z;
    if (!(ftflags & kFTConjugate)) z = std::conj(z);
    R[k] += static_cast<float>(z.real());
    I[k] += static_cast<float>(z.imag());
  }
}

}  // namespace

// A large solvent line and a small neighbour 400 points (about 1 ppm) away, in a 2D FID of two
// rows, for each way the transform can map frequencies; one case puts the solvent at the centre
// of the spectrum (no shift is needed) and one has a time shift of -68 points, which keeps the
// first 68 points as they were and needs no backward prediction.
TEST(Suppression, RemovesTheSolventAndKeepsItsNeighbour) {
  struct Case {
    int ftflags;
    int solvent;  // spectrum index of the solvent line
    float timeshift;
  } cases[] = {
      {kFTQuadrature, 1900, 0},
      {kFTQuadrature | kFTConjugate, 1900, 0},
      {0, 1900, 0},
      {kFTConjugate, 2900, 0},
      {kFTQuadrature, 2048, 0},
      {kFTQuadrature, 1900, -68},
  };
  const int P = 4096;
  const double decay = M_PI * 2 / 4000;  // 2 Hz wide lines over 4000 Hz
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.ftflags << " solvent at " << c.solvent << " time shift "
                                    << c.timeshift);
    Spectrum s;
    s.Xindex = 1;
    s.Yindex = 2;
    s.level = 2;
    s.frame[0].pts = 1;
    s.frame[1] = {P, 10, 0, 400, {0, 0}, c.timeshift, 1, 'H', 0};
    s.frame[2].pts = 2;
    s.Rdata.assign(2 * P, 0);
    s.Idata.assign(2 * P, 0);
    const int neighbour = c.solvent + 400;
    const int skip = static_cast<int>(-c.timeshift);
    const double scale[2] = {1, -0.5};
    for (int row = 0; row < 2; ++row) {
      AddLine(&s.Rdata[row * P], &s.Idata[row * P], P, c.ftflags, c.solvent, 1000 * scale[row], decay, skip);
      AddLine(&s.Rdata[row * P], &s.Idata[row * P], P, c.ftflags, neighbour, 10 * scale[row], decay, skip);
    }
    const std::vector<float> R0 = s.Rdata, I0 = s.Idata;
    HighPassFilterStep step;
    step.frequencies[0] = static_cast<float>(index2ppm(s.frame[1], c.solvent));
    step.count = 1;
    step.selectivity = 32;

    ASSERT_EQ(RunSuppression(s, step, c.ftflags), 0);

    for (int row = 0; row < 2; ++row) {
      auto before = SpectrumOf(&R0[row * P], &I0[row * P], P, c.ftflags, skip);
      auto after = SpectrumOf(&s.Rdata[row * P], &s.Idata[row * P], P, c.ftflags, skip);
      ASSERT_NEAR(before[c.solvent].real(), 1000 * scale[row] / decay, 0.01 * 1000 / decay) << "the line is there";
      EXPECT_LT(std::abs(after[c.solvent].real()), 0.01 * std::abs(before[c.solvent].real())) << "row " << row;
      EXPECT_NEAR(after[neighbour].real() / before[neighbour].real(), 1.0, 0.02) << "row " << row;
    }
    for (int k = 0; k < skip; ++k) {
      ASSERT_EQ(s.Rdata[k], R0[k]) << "point " << k;
      ASSERT_EQ(s.Idata[k], I0[k]) << "point " << k;
    }
    EXPECT_NE(s.Rdata[skip], R0[skip]) << "the first point after the time shift is filtered";
  }
}

TEST(Suppression, LeavesDataItCannotFilterAlone) {
  Spectrum s;
  s.Xindex = 1;
  s.frame[0].pts = 1;
  s.frame[1] = {64, 10, 0, 400, {0, 0}, 0, 1, 'H', 0};
  s.Rdata.assign(64, 1.0f);
  s.Idata.assign(64, 2.0f);
  HighPassFilterStep step;
  step.frequencies[0] = 5;
  step.count = 1;
  struct {
    int16_t selectivity;
    int16_t count;
    float frequency;
    bool imaginary;
  } cases[] = {
      {32, 1, 5, true},    // 64 points are too few for 65 taps
      {0, 1, 5, true},     // no filter
      {8, 0, 5, true},     // no frequency
      {8, 1, NAN, true},   // a frequency that is not a number
      {8, 1, 5, false},    // no imaginary part
  };
  for (const auto& c : cases) {
    Spectrum t;
    t.Xindex = 1;
    t.frame[0].pts = 1;
    t.frame[1] = s.frame[1];
    t.Rdata = s.Rdata;
    if (c.imaginary) t.Idata = s.Idata;
    step.selectivity = c.selectivity;
    step.count = c.count;
    step.frequencies[0] = c.frequency;
    EXPECT_EQ(RunSuppression(t, step, kFTQuadrature), 0);
    EXPECT_EQ(t.Rdata, s.Rdata) << c.selectivity << " " << c.count;
    if (c.imaginary) {
      EXPECT_EQ(t.Idata, s.Idata);
    }
  }
}
