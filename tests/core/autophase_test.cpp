#include <algorithm>
#include <cmath>
#include <vector>

#include "core/autophase.h"
#include "core/phase.h"
#include "tests/core/spectrallines.h"
#include "tests/support/testsupport.h"

namespace {

const std::vector<Line> kFiveLines = {
    {1500, 1.0, 4}, {3700, 0.45, 3}, {5200, 0.8, 6}, {11000, 0.3, 5}, {14100, 0.6, 4}};
constexpr int64_t kPoints = 16384;
constexpr double kPh0 = 0.8, kPh1 = -1.5;

Spectrum Dephased(double ph0, double ph1, double noise, uint8_t flags = 0) {
  std::vector<float> R, I;
  MakeLines(kFiveLines, kPoints, ph0, ph1, noise, 7, R, I);
  Spectrum s = Spectrum1D(std::move(R), std::move(I));
  s.flags |= flags;
  return s;
}

// count > 0 symmetry (about points near the tops), 0 lowest point, < 0 straightness.
std::vector<int32_t> PeakList(int criterion) {
  if (criterion <= 0) return {criterion};
  std::vector<int32_t> peaks = {int32_t(kFiveLines.size())};
  for (const Line& l : kFiveLines) peaks.push_back(int32_t(l.position) + 7);
  return peaks;
}

struct Criterion {
  const char* name;
  int count;
} const kCriteria[] = {{"symmetry", 1}, {"lowest point", 0}, {"straightness", -1}};

double MaxDifference(const std::vector<float>& a, const std::vector<float>& b) {
  double d = 0;
  for (size_t i = 0; i < a.size(); ++i) d = std::max(d, double(std::fabs(a[i] - b[i])));
  return d;
}

}  // namespace

// The noise (1e-4 of the tallest line, 3e-4 of the smallest) is where every criterion reaches
// its precision: over 200 noise draws the worst residual was 0.0003 rad (symmetry), 0.023
// (straightness) and 0.05 (lowest point, whose 5% stopping spread is then the limit).
TEST(Autophase, EveryCriterionPutsFiveNoisyLinesInAbsorptionWithOrWithoutConjugateFlag) {
  for (const Criterion& c : kCriteria) {
    Spectrum s = Dephased(kPh0, kPh1, 1e-4);
    std::vector<int32_t> peaks = PeakList(c.count);
    EXPECT_EQ(AutophaseSpectrum(s, peaks), 1) << c.name;
    for (const Line& l : kFiveLines)
      EXPECT_LT(std::fabs(ResidualPhase(s.frame[1], kPh0, kPh1, l.position)), 0.05) << c.name << " at " << l.position;
    EXPECT_TRUE(s.flags & kSpecBufferStale);
    if (c.count > 0) {
      // Each listed index was moved to the top of its line.
      for (size_t i = 0; i < kFiveLines.size(); ++i) EXPECT_EQ(peaks[i + 1], int32_t(kFiveLines[i].position)) << i;
    }

    // The conjugate flag turns stored phases the other way: the phase found is stored with the
    // opposite sign and the data end up the same.
    Spectrum conjugate = Dephased(kPh0, kPh1, 1e-4, kSpecConjugate);
    peaks = PeakList(c.count);
    AutophaseSpectrum(conjugate, peaks);
    EXPECT_NEAR(conjugate.frame[1].ph[0], -s.frame[1].ph[0], 1e-6) << c.name;
    EXPECT_NEAR(conjugate.frame[1].ph[1], -s.frame[1].ph[1], 1e-6) << c.name;
    EXPECT_LT(MaxDifference(conjugate.Rdata, s.Rdata), 1e-5) << c.name;
  }
}

TEST(Autophase, AbsorptiveSpectrumStaysAsItIs) {
  for (const Criterion& c : kCriteria) {
    Spectrum s = Dephased(0, 0, 0);
    const std::vector<float> before = s.Rdata;
    std::vector<int32_t> peaks = PeakList(c.count);
    int rotated = AutophaseSpectrum(s, peaks);
    if (c.count == 0) {
      // Nothing below zero: the lowest point is 0 at (0, 0) and the search ends there.
      EXPECT_EQ(rotated, 0);
      EXPECT_EQ(s.frame[1].ph[0], 0);
      EXPECT_EQ(s.frame[1].ph[1], 0);
      EXPECT_EQ(s.Rdata, before);
    }
    for (const Line& l : kFiveLines)
      EXPECT_LT(std::fabs(ResidualPhase(s.frame[1], 0, 0, l.position)), 0.01) << c.name << " at " << l.position;
  }
}

TEST(Autophase, LineTooCloseToTheEdgeIsDroppedAndNothingChanges) {
  std::vector<float> R, I;
  MakeLines({{50, 1, 3}}, 4096, 0.5, 0, 0, 1, R, I);
  Spectrum s = Spectrum1D(R, I);
  std::vector<int32_t> peaks = {1, 50};
  EXPECT_EQ(AutophaseSpectrum(s, peaks), 0);
  EXPECT_EQ(peaks[1], 0);
  EXPECT_EQ(s.frame[1].ph[0], 0);
  EXPECT_EQ(s.Rdata, R);
}

namespace {

const std::vector<CrossPeak> kCrossPeaks = {{{100, 1, 4}, {60, 1, 3}},
                                            {{300, 0.6, 5}, {200, 1, 5}},
                                            {{420, 0.8, 3}, {100, 0.7, 4}},
                                            {{200, 0.5, 4}, {30, 0.9, 3}}};

double Residual2D(const NMRFrame& f, const double ph[2], double k) {
  // The test planes carry the conjugate flag: the stored phase is minus the data rotation.
  return std::remainder(-(f.ph[0] + f.ph[1] * k / f.pts) - (ph[0] + ph[1] * k / f.pts), 2 * M_PI);
}

}  // namespace

// The plane criterion counts the significant points that stay above the threshold; absorption
// gives the fewest, but the count is coarse: it brings the lines near absorption, not onto it.
TEST(Autophase, PlaneCorrectsBothDimensionsOfAHypercomplexMatrix) {
  const double phx[2] = {0.6, -0.5}, phy[2] = {-0.5, 0.3};
  Spectrum s = Hypercomplex2D(kCrossPeaks, 512, 256, phx, phy, 0.01, 3);
  EXPECT_EQ(AutophasePlane(s), 1);
  for (const CrossPeak& p : kCrossPeaks) {
    EXPECT_LT(std::fabs(Residual2D(s.frame[2], phx, p.x.position)), 0.35) << p.x.position;
    EXPECT_LT(std::fabs(Residual2D(s.frame[1], phy, p.y.position)), 0.35) << p.y.position;
  }
  // Y was made the phaseable dimension on the way.
  EXPECT_EQ(s.HyperShuffle[0], 1);
  EXPECT_EQ(s.HyperShuffle[1], 2);

  Spectrum plain = Hypercomplex2D(kCrossPeaks, 512, 256, phx, phy, 0.01, 3);
  plain.flags &= ~kSpecConjugate;
  AutophasePlane(plain);
  EXPECT_LT(MaxDifference(plain.Rdata, s.Rdata), 1e-4);
}

TEST(Autophase, PlaneSkipsDimensionsThatCannotBePhased) {
  const double phx[2] = {0.6, 0}, phy[2] = {-0.5, 0};
  Spectrum s = Hypercomplex2D(kCrossPeaks, 256, 128, phx, phy, 0, 1);
  s.level = 1;  // Y still in the time domain
  AutophasePlane(s);
  EXPECT_NE(s.frame[2].ph[0], 0);
  EXPECT_EQ(s.frame[1].ph[0], 0);
  EXPECT_EQ(s.HyperShuffle[0], 2);
}

namespace {

float Lowest(const Spectrum& s, int64_t x0, int64_t x1, int64_t y0, int64_t y1) {
  float lowest = HUGE_VALF;
  const int64_t nx = s.frame[s.Xindex].pts;
  for (int64_t y = y0; y < y1; ++y)
    for (int64_t x = x0; x < x1; ++x) lowest = std::min(lowest, s.Rdata[size_t(y * nx + x)]);
  return lowest;
}

}  // namespace

TEST(Autophase, SelectionTurnsOneCrossPeakPositive) {
  const double phx[2] = {-1.0, 0}, phy[2] = {0.8, 0};
  Spectrum s = Hypercomplex2D(kCrossPeaks, 512, 256, phx, phy, 0.01, 3);
  const NMRFrame &fx = s.frame[2], &fy = s.frame[1];
  // Columns 88 .. 111 and rows 48 .. 71 about the peak at (100, 60).
  const float rectangle[4] = {float(index2ppm(fx, 88.5)), float(index2ppm(fx, 112.5)), float(index2ppm(fy, 72.5)),
                              float(index2ppm(fy, 48.5))};
  const float before = Lowest(s, 88, 112, 48, 72);
  Spectrum pivoted = Hypercomplex2D(kCrossPeaks, 512, 256, phx, phy, 0.01, 3);
  EXPECT_EQ(AutophaseSelection(s, rectangle, 10000, 10000), 1);
  EXPECT_EQ(s.frame[2].ph[1], 0) << "no pivot: zero order only";
  EXPECT_EQ(s.frame[1].ph[1], 0);
  EXPECT_GT(Lowest(s, 88, 112, 48, 72), before);
  EXPECT_LT(std::fabs(Residual2D(s.frame[2], phx, 100)), 0.4);
  EXPECT_LT(std::fabs(Residual2D(s.frame[1], phy, 60)), 0.4);

  // A pivot far from the peak: the same turn at the peak, none at the pivot.
  const double pivotX = index2ppm(fx, 400.5), pivotY = index2ppm(fy, 200.5);
  AutophaseSelection(pivoted, rectangle, pivotX, pivotY);
  auto at = [](const NMRFrame& f, double k) { return f.ph[0] + f.ph[1] * k / f.pts; };
  EXPECT_NEAR(at(pivoted.frame[2], 400.5), 0, 1e-5);
  EXPECT_NEAR(at(pivoted.frame[1], 200.5), 0, 1e-5);
  EXPECT_NEAR(at(pivoted.frame[2], 100), s.frame[2].ph[0], 1e-5);
  EXPECT_NEAR(at(pivoted.frame[1], 60), s.frame[1].ph[0], 1e-5);
}
