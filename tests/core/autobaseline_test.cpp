#include <algorithm>
#include <cmath>
#include <vector>

#include "core/baseline.h"
#include "core/displaybuffer.h"
#include "core/integralregion.h"
#include "tests/core/spectrallines.h"
#include "tests/support/testsupport.h"

namespace {

constexpr int64_t kN = 8192;
const std::vector<Line> kLines = {{700, 2.0, 3}, {1900, 0.8, 5}, {3100, 1.2, 4}, {4400, 0.5, 3}, {6300, 1.5, 6}};
constexpr double kSmallest = 0.5;
// The baseline, a cubic on the abscissa of every baseline polynomial.
const double kCubic[4] = {0.3, -1.1, 1.4, -0.45};

double Cubic(double t) { return PolynomialValue(kCubic, 3, t); }

Spectrum WithCubicBaseline(double noise = 0.002) {
  std::vector<float> R, I;
  MakeLines(kLines, kN, 0, 0, noise, 9, R, I);
  for (int64_t i = 0; i < kN; ++i) R[i] += float(Cubic(PolynomialAbscissa(double(i), kN)));
  Spectrum s = Spectrum1D(std::move(R), std::move(I));
  s.level = 0;
  return s;
}

// RMS of (found - known) baseline over the points first .. end - 1.
template <class F>
double RmsError(F&& found, int64_t first, int64_t end) {
  double sum = 0;
  for (int64_t i = first; i < end; ++i) {
    const double d = found(i) - Cubic(PolynomialAbscissa(double(i), kN));
    sum += d * d;
  }
  return std::sqrt(sum / double(end - first));
}

}  // namespace

TEST(AutomaticBaseline, CubicUnderLinesIsFoundAndKeptAsThePolynomialOf1D) {
  ScopedRecordingServices services;
  Spectrum s = WithCubicBaseline();
  const std::vector<float> raw = s.Rdata;
  double c[8] = {0};
  ASSERT_EQ(AutomaticBaseline(s, 1, c, 3, 16, nullptr, nullptr), 0);
  EXPECT_LT(RmsError([&](int64_t i) { return PolynomialValue(c, 3, PolynomialAbscissa(double(i), kN)); }, 0, kN),
            0.01 * kSmallest);
  EXPECT_EQ(s.Rdata, raw) << "a 1D polynomial is only fitted";
  EXPECT_TRUE(s.Idata.empty()) << "the imaginary part is dropped";
  EXPECT_TRUE(services->alerts.empty());

  // Attached as the Polynomial step, the display buffer shows the corrected spectrum.
  s.poly = c;
  s.corrNo = 3;
  FillBuffer(s);
  for (int64_t i : {int64_t(200), int64_t(2500), int64_t(5300), int64_t(8000)}) EXPECT_NEAR(s.buffer[i], 0, 0.02) << i;
  EXPECT_NEAR(s.buffer[3100], 1.2, 0.02);

  // A preview writes p(t) for the whole row and changes nothing: fitted on the buffer, which
  // is already corrected, it finds next to nothing.
  std::vector<float> preview(kN, 99);
  double again[8] = {0};
  ASSERT_EQ(AutomaticBaseline(s, 1, again, 3, 16, preview.data(), nullptr), 0);
  EXPECT_EQ(s.Rdata, raw);
  for (int64_t i = 0; i < kN; i += 512) EXPECT_NEAR(preview[i], 0, 0.01) << i;
}

TEST(AutomaticBaseline, RegionOfA1DRowKeepsTheWholeRowAbscissa) {
  Spectrum s = WithCubicBaseline();
  const NMRFrame& f = s.frame[1];
  IntegralRegion region;
  region.xHigh = float(index2ppm(f, 1500));
  region.xLow = float(index2ppm(f, 5000));
  double c[8] = {0};
  std::vector<float> preview(kN, 99);
  ASSERT_EQ(AutomaticBaseline(s, 1, c, 3, 16, preview.data(), &region), 0);
  // Fitted on 1500 .. 4999 only, the polynomial is the row's cubic there.
  EXPECT_LT(RmsError([&](int64_t i) { return PolynomialValue(c, 3, PolynomialAbscissa(double(i), kN)); }, 1500, 5000),
            0.01 * kSmallest);
  EXPECT_LT(RmsError([&](int64_t i) { return double(preview[i]); }, 1500, 5000), 0.01 * kSmallest);
}

TEST(AutomaticBaseline, TooHighAnOrderForTheColumnsIsRefused) {
  ScopedRecordingServices services;
  std::vector<float> R(480, 1.0f), I(480, 0.0f);
  Spectrum s = Spectrum1D(R, I);
  double c[8] = {5, 5, 5, 5, 5, 5, 5, 5};
  // Order 7 asks for 64 x 7 + 8 + 480 / 16 = 486 samples of 480 columns.
  EXPECT_EQ(AutomaticBaseline(s, 1, c, 7, 4, nullptr, nullptr), kBaselineTooFewPoints);
  ASSERT_EQ(services->alerts.size(), 1u);
  EXPECT_EQ(services->alerts[0].title, "Insufficient number of points");
  EXPECT_EQ(services->alerts[0].message, "Try reducing the order of the polynomial");
  EXPECT_EQ(c[0], 5);
  // Order 6 fits: 398 samples.
  EXPECT_EQ(AutomaticBaseline(s, 1, c, 6, 4, nullptr, nullptr), 0);
  EXPECT_EQ(services->alerts.size(), 1u);
}

TEST(AutomaticBaseline, WhittakerSmoothnessFromCloseToStiff) {
  // p = 9 (lambda 1) follows the data closely, p = 0 (lambda 4n) is the stiffest.
  double roughness[2], misfit[2];
  for (int k = 0; k < 2; ++k) {
    Spectrum s = WithCubicBaseline(0.01);
    const std::vector<float> raw = s.Rdata;
    std::vector<float> out(kN, 0);
    ASSERT_EQ(AutomaticBaseline(s, 1, nullptr, k == 0 ? 9 : 0, 16, out.data(), nullptr), 0);
    EXPECT_EQ(s.Rdata, raw);
    roughness[k] = misfit[k] = 0;
    for (int64_t i = 1; i < kN; ++i) roughness[k] += std::fabs(out[i] - out[i - 1]);
    for (int64_t i = 0; i < 600; ++i) misfit[k] += std::fabs(out[i] - raw[i]);  // a signal-free stretch
  }
  EXPECT_LT(misfit[0], 0.7 * misfit[1]);
  EXPECT_LT(roughness[1], roughness[0] / 10);

  // Applied (no preview): subtracted from Rdata, and the buffer is stale.
  Spectrum s = WithCubicBaseline();
  s.flags &= ~kSpecBufferStale;
  ASSERT_EQ(AutomaticBaseline(s, 1, nullptr, 2, 16, nullptr, nullptr), 0);
  EXPECT_TRUE(s.flags & kSpecBufferStale);
  for (int64_t i : {int64_t(200), int64_t(2500), int64_t(5300)}) EXPECT_NEAR(s.Rdata[i], 0, 0.02) << i;
  EXPECT_NEAR(s.Rdata[3100], 1.2, 0.05);
}

namespace {

// A 2D spectrum (X = dimension 2, nx points; Y = dimension 1, ny rows) whose row r holds the
// lines over the cubic scaled by (1 + r / ny) on the 2D abscissa of its columns.
Spectrum Plane(int64_t nx, int64_t ny) {
  Spectrum s;
  s.frame[0].pts = s.frame[3].pts = 1;
  s.frame[2] = {int32_t(nx), 10, 0, 500, {0, 0}, 0, 1, 'H', 0};
  s.frame[1] = {int32_t(ny), 10, 0, 500, {0, 0}, 0, 1, 'H', 0};
  s.Xindex = 2;
  s.Yindex = 1;
  s.flags = kSpecReal;
  std::vector<float> R, I;
  MakeLines({{double(nx / 5), 1, 3}, {double(nx / 2 + 80), 0.6, 4}, {double(nx * 4 / 5), 0.9, 3}}, nx, 0, 0, 0.002, 4, R, I);
  for (int64_t r = 0; r < ny; ++r)
    for (int64_t x = 0; x < nx; ++x)
      s.Rdata.push_back(R[x] + float((1 + double(r) / ny) * Cubic(PolynomialAbscissa(double(x), nx))));
  return s;
}

}  // namespace

TEST(AutomaticBaseline, EveryRowOfAPlaneLosesItsPolynomial) {
  Spectrum s = Plane(2048, 8);
  double c[8];
  ASSERT_EQ(AutomaticBaseline(s, 2, c, 3, 8, nullptr, nullptr), 0);
  for (int64_t r = 0; r < 8; ++r)
    for (int64_t x : {int64_t(100), int64_t(700), int64_t(1400), int64_t(1950)})
      EXPECT_NEAR(s.Rdata[r * 2048 + x], 0, 0.02) << r << " " << x;
  EXPECT_NEAR(s.Rdata[5 * 2048 + 2048 / 5], 1, 0.03);
}

TEST(AutomaticBaseline, RegionOfAPlaneAndTheOtherDimension) {
  // Only the region's rows and columns of the plane change.
  Spectrum s = Plane(2048, 8);
  const std::vector<float> raw = s.Rdata;
  IntegralRegion region;
  region.xHigh = float(index2ppm(s.frame[2], 200));
  region.xLow = float(index2ppm(s.frame[2], 1800));
  region.yHigh = float(index2ppm(s.frame[1], 2));
  region.yLow = float(index2ppm(s.frame[1], 5));
  double c[8];
  ASSERT_EQ(AutomaticBaseline(s, 2, c, 2, 8, nullptr, &region), 0);
  for (int64_t r = 0; r < 8; ++r)
    for (int64_t x = 0; x < 2048; x += 97) {
      const bool inside = r >= 2 && r < 5 && x >= 200 && x < 1800;
      if (inside)
        EXPECT_NE(s.Rdata[r * 2048 + x], raw[r * 2048 + x]) << r << " " << x;
      else
        EXPECT_EQ(s.Rdata[r * 2048 + x], raw[r * 2048 + x]) << r << " " << x;
    }

  // Along Y: the spectrum is transposed to bring Y to X, and the region with it.
  Spectrum t = Plane(256, 512);
  IntegralRegion whole;
  whole.xHigh = 10;
  whole.xLow = 0;
  whole.yHigh = 7.5f;
  whole.yLow = 2.5f;
  ASSERT_EQ(AutomaticBaseline(t, 1, nullptr, 3, 4, nullptr, &whole), 0);
  EXPECT_EQ(t.Xindex, 1);
  EXPECT_EQ(t.Yindex, 2);
  EXPECT_EQ(whole.xHigh, 7.5f);
  EXPECT_EQ(whole.yLow, 0.0f);
}
