#include <cmath>
#include <complex>
#include <vector>

#include "core/refdeconv.h"
#include "platform/fft.h"
#include "tests/support/testsupport.h"

namespace {

constexpr double kMHz = 400;
constexpr double kRangePpm = 2.5;  // 1000 Hz

struct Line {
  double index;  // spectrum index of the centre
  double amplitude;
};

// A 1D spectrum of n points whose lines all share one distorted line shape (a 1 Hz line on a
// broad foot, as from a poor shim); the reference, when given satellites, has a pair at
// +-satellite points with 2.34 % of its intensity each.
Spectrum Distorted(int n, const std::vector<Line>& lines, int satelliteLine = -1, int satellite = 0) {
  const double sw = kRangePpm * kMHz;
  std::vector<Line> all = lines;
  if (satelliteLine >= 0) {
    all.push_back({lines[satelliteLine].index - satellite, 0.023416 * lines[satelliteLine].amplitude});
    all.push_back({lines[satelliteLine].index + satellite, 0.023416 * lines[satelliteLine].amplitude});
    all[satelliteLine].amplitude *= 0.953168;
  }
  std::vector<float> re(n, 0.0f), im(n, 0.0f);
  for (int k = 0; k < n / 2; ++k) {
    double t = k / sw;
    double envelope = std::exp(-M_PI * 1 * t) * (0.6 + 0.4 * std::exp(-M_PI * 8 * t));
    std::complex<double> v = 0;
    for (const Line& l : all) v += l.amplitude * envelope * std::polar(1.0, 2 * M_PI * l.index * k / n);
    if (k == 0) v *= 0.5;
    re[k] = static_cast<float>(v.real());
    im[k] = static_cast<float>(v.imag());
  }
  FFTSplit(re.data(), im.data(), n, FFTDirection::Forward);
  Spectrum s;
  s.Xindex = 1;
  s.frame[0].pts = 1;
  s.frame[1] = {n, float(kRangePpm), 0, float(kMHz), {0, 0}, 0, 1, 'H', 0};
  s.flags = kSpecBufferStale;
  s.Rdata = re;
  s.Idata = im;
  s.buffer.assign(n, 0.0f);
  return s;
}

// Full width at half height, in Hz, of the line whose top lies near index i.
double WidthHz(const Spectrum& s, int i) {
  const std::vector<float>& v = s.buffer;
  int top = i;
  for (int k = i - 5; k <= i + 5; ++k)
    if (v[k] > v[top]) top = k;
  const double half = v[top] / 2;
  int a = top, b = top;
  while (v[a] > half) --a;
  while (v[b] > half) ++b;
  double left = a + (half - v[a]) / (v[a + 1] - v[a]);
  double right = b - 1 + (v[b - 1] - half) / (v[b - 1] - v[b]);
  return (right - left) * kRangePpm * kMHz / s.frame[1].pts;
}

// ppm limits of the region of +-hz around index i.
std::pair<double, double> Region(const Spectrum& s, double i, double hz) {
  double ppm = index2ppm(s.frame[1], i);
  return {ppm + hz / kMHz, ppm - hz / kMHz};
}

}  // namespace

// The reference line at a quarter of the spectrum sets the correction; the other lines get the
// target width. A spectrum of 6000 points is zero filled to 8192 for the transform, which must
// not change the width reached.
TEST(ReferenceDeconvolution, GivesTheTargetLineWidth) {
  struct Case {
    int n;
    int flags;  // 2: exponential target
    double width;
  } cases[] = {{8192, 2, 1.5}, {8192, 0, 2.0}, {8192, 2, 4.0}, {6000, 2, 1.5}, {6000, 0, 2.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << " points, flags " << c.flags << ", " << c.width << " Hz");
    Spectrum s = Distorted(c.n, {{c.n / 4.0, 1}, {c.n / 2.0, 3}, {3 * c.n / 4.0, 0.5}});
    const std::vector<float> raw = s.Rdata;
    s.buffer = s.Rdata;
    ASSERT_GT(std::fabs(WidthHz(s, c.n / 2) - c.width), 0.25 * c.width) << "the lines start far from the target";
    auto [a, b] = Region(s, c.n / 4.0, 40);
    ReferenceDeconvolution(s, c.flags, a, b, c.width);
    EXPECT_EQ(RefDeconvSize(), 8192);
    for (int i : {c.n / 4, c.n / 2, 3 * c.n / 4}) EXPECT_NEAR(WidthHz(s, i), c.width, 0.05 * c.width) << "line " << i;
    EXPECT_EQ(s.Rdata, raw) << "the raw data keep the uncorrected spectrum";
    EXPECT_TRUE(s.Idata.empty());
    EXPECT_FALSE(s.flags & kSpecBufferStale);
  }
}

// A reference kept between calls: a new width without a region reuses it; width 0 shows the
// uncorrected spectrum; a spectrum of another transform size does not use it and leaves it.
TEST(ReferenceDeconvolution, KeepsItsReferenceForItsOwnSize) {
  Spectrum s = Distorted(2048, {{512, 1}, {1024, 2}});
  auto [a, b] = Region(s, 512, 40);
  ReferenceDeconvolution(s, 2, a, b, 2.0);
  ASSERT_EQ(RefDeconvSize(), 2048);
  const std::vector<float> once = s.buffer;

  ReferenceDeconvolution(s, 2, 100000, 100000, 3.0);
  EXPECT_NEAR(WidthHz(s, 1024), 3.0, 0.15);
  ReferenceDeconvolution(s, 2, 100000, 100000, 2.0);
  for (size_t i = 0; i < once.size(); ++i) ASSERT_FLOAT_EQ(s.buffer[i], once[i]) << i;

  ReferenceDeconvolution(s, 2, 100000, 100000, 0);
  EXPECT_EQ(s.buffer, s.Rdata) << "width 0 shows the uncorrected spectrum";

  Spectrum big = Distorted(16384, {{4096, 1}});
  ReferenceDeconvolution(big, 2, 100000, 100000, 2.0);
  EXPECT_EQ(big.buffer, big.Rdata) << "a reference made for 2048 points is not read";
  EXPECT_EQ(RefDeconvSize(), 2048);

  // A region holding nothing gives no reference either.
  Spectrum empty = Distorted(2048, {});
  std::fill(empty.Rdata.begin(), empty.Rdata.end(), 0.0f);
  ReferenceDeconvolution(empty, 2, a, b, 2.0);
  ReferenceDeconvolution(s, 2, 100000, 100000, 2.0);
  for (size_t i = 0; i < once.size(); ++i) ASSERT_FLOAT_EQ(s.buffer[i], once[i]) << i;
}

// A reference with its 29Si satellites (as TMS): with the satellite option the other lines do
// not inherit them; without it they do, as dips of about their intensity.
TEST(ReferenceDeconvolution, AccountsForTheSatellitesOfTheReference) {
  const int n = 8192;
  const int satellite = static_cast<int>(n * 3.33 / (kRangePpm * kMHz));  // points
  const double width = 1.0;
  auto relativeAtSatellite = [&](int flags) {
    Spectrum s = Distorted(n, {{n / 4.0, 1}, {n / 2.0, 1}}, 0, satellite);
    auto [a, b] = Region(s, n / 4.0, 40);
    ReferenceDeconvolution(s, flags, a, b, width);
    return s.buffer[n / 2 + satellite] / s.buffer[n / 2];
  };
  // A Lorentzian line of the target width, satellite points from its top.
  const double hz = satellite * kRangePpm * kMHz / n;
  const double lorentzian = 1 / (1 + std::pow(2 * hz / width, 2));
  EXPECT_NEAR(relativeAtSatellite(3), lorentzian, 0.004);
  EXPECT_LT(relativeAtSatellite(2), lorentzian - 0.015);

  // A reference whose top lies nearer the edge than the satellite distance gets no satellites.
  Spectrum edge = Distorted(n, {{5, 1}, {n / 2.0, 1}});
  ReferenceDeconvolution(edge, 3, index2ppm(edge.frame[1], 0), index2ppm(edge.frame[1], 40), width);
  for (float v : edge.buffer) ASSERT_TRUE(std::isfinite(v));
}

TEST(ReferenceDeconvolution, ComplexDivideSkipsZeroDivisors) {
  float a[3] = {1, 4, 7}, b[3] = {2, 5, 8};
  const float c[3] = {0, 1, 0}, d[3] = {0, 1, 2};
  ComplexDivide(a, b, c, d, 3);
  EXPECT_FLOAT_EQ(a[0], 1);  // divisor 0: unchanged
  EXPECT_FLOAT_EQ(b[0], 2);
  EXPECT_FLOAT_EQ(a[1], 4.5f);  // (4 + 5i) / (1 + i)
  EXPECT_FLOAT_EQ(b[1], 0.5f);
  EXPECT_FLOAT_EQ(a[2], 4);  // (7 + 8i) / 2i
  EXPECT_FLOAT_EQ(b[2], -3.5f);
}
