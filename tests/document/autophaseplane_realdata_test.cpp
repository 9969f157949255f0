// The automatic phase correction of a 2D plane on real phase-sensitive data: the tallest cross
// peaks of a new document come out in absorption in both dimensions, positive or negative.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/preferences.h"
#include "document/nmrdocument.h"
#include "import/detect.h"
#include "tests/document/dochelpers.h"
#include "tests/support/testsupport.h"

namespace {

std::unique_ptr<NMRdocument> OpenDocument(const std::string& relative) {
  Dossier dossier;
  dossier.file = dossier.path = SharedDataPath(relative);
  FillDossier(dossier);
  std::unique_ptr<FID> fid = ReadXFile(&dossier, true).fid;
  return fid ? NewNMRdocument(std::move(fid), false) : nullptr;
}

// The four quadrants of a hypercomplex plane at point k: q[0] real in both dimensions, q[1] the
// imaginary part of dimension HyperShuffle[0], q[2] that of HyperShuffle[1], q[3] both imaginary.
struct Plane {
  const Spectrum& s;
  int64_t nx, ny, n;
  explicit Plane(const Spectrum& spectrum)
      : s(spectrum), nx(s.frame[s.Xindex].pts), ny(s.frame[s.Yindex].pts), n(nx * ny) {}
  void at(int64_t x, int64_t y, double q[4]) const {
    const size_t k = static_cast<size_t>(y * nx + x), m = static_cast<size_t>(n);
    q[0] = s.Rdata[k];
    q[1] = s.Idata[k];
    q[2] = s.Rdata[k + m];
    q[3] = s.Idata[k + m];
  }
  double magnitude(int64_t x, int64_t y) const {
    double q[4];
    at(x, y, q);
    return std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  }
  // The real-real value once dimension HyperShuffle[0] is turned by a and HyperShuffle[1] by b.
  double turned(int64_t x, int64_t y, double ca, double sa, double cb, double sb) const {
    double q[4];
    at(x, y, q);
    return (q[0] * ca - q[1] * sa) * cb - (q[2] * ca - q[3] * sa) * sb;
  }
};

struct Peak {
  int64_t x, y;
  double height;
};

// The local maxima of the magnitude (largest within 3 points each way) of at least 5 % of the
// tallest, tallest first. A maximum on the line of the direct dimension of a peak more than ten
// times taller is the t1 noise of that peak, not a cross peak.
std::vector<Peak> TallestCrossPeaks(const Plane& p) {
  std::vector<Peak> maxima;
  for (int64_t y = 3; y < p.ny - 3; ++y)
    for (int64_t x = 3; x < p.nx - 3; ++x) {
      const double m = p.magnitude(x, y);
      bool top = m > 0;
      for (int64_t dy = -3; dy <= 3 && top; ++dy)
        for (int64_t dx = -3; dx <= 3 && top; ++dx)
          if ((dx || dy) && p.magnitude(x + dx, y + dy) > m) top = false;
      if (top) maxima.push_back({x, y, m});
    }
  std::sort(maxima.begin(), maxima.end(), [](const Peak& a, const Peak& b) { return a.height > b.height; });
  const bool directIsY = p.s.Yindex > p.s.Xindex;
  std::vector<Peak> peaks;
  for (const Peak& m : maxima) {
    if (m.height < 0.05 * maxima.front().height) break;
    const bool noise = std::any_of(peaks.begin(), peaks.end(), [&](const Peak& taller) {
      const int64_t apart = directIsY ? std::abs(taller.y - m.y) : std::abs(taller.x - m.x);
      return apart <= 1 && m.height * 10 < taller.height;
    });
    if (!noise) peaks.push_back(m);
  }
  return peaks;
}

// The zero-order rotations (degrees, -90 .. 89, of HyperShuffle[0] and HyperShuffle[1]) that make
// a peak most positive (or most negative, for a negative peak) along its row and its column, 3
// points each way: the least negative of those values relative to the peak's top. This holds
// wherever the line falls between two points, where the value at the top alone does not: a line
// narrower than a point has much of its top in the imaginary part.
std::pair<int, int> AbsorptionAngles(const Plane& p, const Peak& peak) {
  constexpr int64_t kReach = 3;
  double best = -HUGE_VAL;
  std::pair<int, int> angles{0, 0};
  for (int a = -90; a < 90; ++a)
    for (int b = -90; b < 90; ++b) {
      const double ca = std::cos(a * M_PI / 180), sa = std::sin(a * M_PI / 180);
      const double cb = std::cos(b * M_PI / 180), sb = std::sin(b * M_PI / 180);
      const double top = p.turned(peak.x, peak.y, ca, sa, cb, sb);
      double lowest = HUGE_VAL;
      auto consider = [&](int64_t x, int64_t y) {
        if (x >= 0 && x < p.nx && y >= 0 && y < p.ny) lowest = std::min(lowest, p.turned(x, y, ca, sa, cb, sb) / top);
      };
      for (int64_t d = -kReach; d <= kReach; ++d) {
        consider(peak.x + d, peak.y);
        consider(peak.x, peak.y + d);
      }
      if (lowest > best) {
        best = lowest;
        angles = {a, b};
      }
    }
  return angles;
}

}  // namespace

TEST(AutophasePlaneRealData, TallestCrossPeaksComeOutInAbsorption) {
  // Within 30 degrees, as for the tallest line of a 1D spectrum: the lines of the proton
  // multiplets lean on each other. The magnitude COSY of the shared data has no phase to test.
  struct Set {
    const char* path;
    size_t peaks;  // cross peaks of at least 5 % of the tallest
  } sets[] = {{"bruker/hsqc_edited/3/acqus", 11}, {"varian/problem74_ghsqc_2d.fid/fid", 6}};
  constexpr int kDegrees = 30;
  REQUIRE_SHARED_DATA("bruker/hsqc_edited/3");
  ScopedRecordingServices services;
  FactoryPreferences prefs;
  for (const Set& set : sets) {
    SCOPED_TRACE(set.path);
    std::unique_ptr<NMRdocument> doc = OpenDocument(set.path);
    ASSERT_TRUE(doc);
    const Spectrum& s = *doc->spectrum;
    ASSERT_EQ(s.level, 0);
    ASSERT_TRUE(s.flags & kSpecHypercomplex);
    ASSERT_FALSE(s.flags & kSpecMagnitude);
    const Plane plane(s);
    ASSERT_GE(s.Rdata.size(), static_cast<size_t>(2 * plane.n));
    ASSERT_GE(s.Idata.size(), static_cast<size_t>(2 * plane.n));
    const std::vector<Peak> peaks = TallestCrossPeaks(plane);
    ASSERT_EQ(peaks.size(), set.peaks);
    for (const Peak& peak : peaks) {
      SCOPED_TRACE(testing::Message() << "peak at (" << peak.x << ", " << peak.y << ")");
      const auto [a, b] = AbsorptionAngles(plane, peak);
      EXPECT_LE(std::abs(a), kDegrees) << "dimension " << int(s.HyperShuffle[0]);
      EXPECT_LE(std::abs(b), kDegrees) << "dimension " << int(s.HyperShuffle[1]);
    }
    DisposeDocument(*doc);
  }
  EXPECT_TRUE(services->alerts.empty());
}
