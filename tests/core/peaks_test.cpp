/*
 * Tests peak finding from the interpolation of a single top up to the table put on the clipboard.
 * Synthetic spectra with peaks at chosen points are picked over a region in ppm, and the resulting
 * positions are converted back to points or compared with the point centres. Ppm falls as the
 * index rises, so the high edge of a region belongs to the low index. A real index i + 0.5 is the
 * centre of point i, and many expected values depend on that half point. Alerts, sounds,
 * preferences, user defaults and the clipboard are replaced by test versions, so their effects can
 * be checked.
 */
#include <cmath>
#include <map>

#include "core/peaks.h"
#include "platform/pasteboard.h"
#include "platform/userdefaults.h"
#include "tests/core/spectrumfixtures.h"
#include "tests/support/testsupport.h"

namespace {

// Title and text of the alert for too many peaks, compared word for word in the 1D and 2D tests.
const char* kTooMany = "Too Many Peaks !";
const char* kNarrow = "Please reduce the threshold or narrow the region";

// Returns the first plain-text entry on the clipboard, or an empty string if there is none.
std::string ClipboardText() {
  for (const auto& item : GetPasteboard()->items())
    if (const auto* f = item.find(kMacPlainText)) return std::string(f->data.begin(), f->data.end());
  return {};
}

// The clipboard starts empty in every test that reads it.
class PeakTable : public ::testing::Test {
 protected:
  // A new in-memory clipboard for each test keeps text from one table out of the next test.
  void SetUp() override { InstallPasteboard(std::make_unique<MemoryPasteboard>()); }
  void TearDown() override { InstallPasteboard(nullptr); }
};

}  // namespace

// ---- PeakFind ----

TEST(PeakFind, LorentzianTopLiesHalfAPointBeyondItsPointWithTheRightWidth) {
  const double g = 5;  // half width at half height, points
  for (double offset : {0.0, 0.17, 0.31, 0.5, -0.42}) {
    for (double sign : {1.0, -1.0}) {
      SCOPED_TRACE(testing::Message() << "offset " << offset << " sign " << sign);
      const double x0 = 300 + offset;
      std::vector<float> v(600);
      for (int i = 0; i < 600; ++i) v[i] = static_cast<float>(sign * Lorentzian(i, x0, 1000, g));
      // The search starts at point 290, about ten points below the top, so it has to climb to it;
      // for the negative sign it has to descend.
      double width = 0, height = 0;
      const double r = PeakFind(v.data(), 600, 290, &width, &height);
      // Point i covers real indexes i .. i + 1, so the true top is at x0 + 0.5.
      EXPECT_NEAR(r, x0 + 0.5, 0.05);
      EXPECT_NEAR(width, 2 * g, 0.01 * 2 * g);
      // The height keeps the sign of the peak. The tolerance of 10 is one percent.
      EXPECT_NEAR(height, sign * 1000, 10);
    }
  }
  // Sampled symmetrically about its top: exactly half a point beyond the top point, and equal
  // halves (the width of a peak cut in two equals twice its right half).
  std::vector<float> v(101);
  for (int i = 0; i < 101; ++i) v[i] = static_cast<float>(Lorentzian(i, 50, 100, 4));
  double width = 0;
  // Equality without tolerance: equal neighbours on both sides leave no interpolation shift. The
  // null pointer shows that the height may be left out.
  EXPECT_EQ(PeakFind(v.data(), 101, 60, &width, nullptr), 50.5);
  // The top and everything right of it, 51 points, is mirrored and joined without repeating the
  // top, giving 101 points with the top at 50 again. If the two halves of a peak are measured
  // alike, the width must not change.
  std::vector<float> right(v.begin() + 50, v.end()), mirrored(right.rbegin(), right.rend());
  mirrored.insert(mirrored.end(), right.begin() + 1, right.end());
  double again = 0;
  PeakFind(mirrored.data(), static_cast<int32_t>(mirrored.size()), 50, &again, nullptr);
  EXPECT_DOUBLE_EQ(width, again);
}

TEST(PeakFind, EdgesFlatTopsAndZerosGiveFiniteResults) {
  struct Case {
    const char* name;
    std::vector<float> v;
    int start;
    double index;
  };
  // A top on the first or last point is returned as the bare index, 0 or 4, without the half
  // point. On the flat top the start decides: from 3 the search stays, giving 3.5, while from 1 it
  // stops at point 2, whose equal right neighbour pulls the top half a point over, to 2 + 0.5 +
  // 0.5 = 3.
  const Case cases[] = {
      {"top at the first point", {9, 5, 3, 2, 1}, 3, 0},
      {"top at the last point", {1, 2, 3, 5, 9}, 1, 4},
      {"flat top", {0, 1, 4, 4, 4, 1, 0}, 3, 3.5},
      {"edge of a flat top", {0, 1, 4, 4, 4, 1, 0}, 1, 3},
      {"all zeros", {0, 0, 0, 0, 0}, 2, 2.5},
      {"flat minimum", {0, -1, -3, -3, -1, 0}, 1, 2.5 + 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double width = -1, height = -1;
    const double r = PeakFind(c.v.data(), static_cast<int32_t>(c.v.size()), c.start, &width, &height);
    // Flat or zero data could lead to a division by zero in the interpolation or the width, so all
    // three results must be finite.
    EXPECT_TRUE(std::isfinite(r) && std::isfinite(width) && std::isfinite(height));
    EXPECT_NEAR(r, c.index, 1e-12);
  }
}

// ---- 1D picking ----

namespace {

// 4000 points over 10 ppm at 400 MHz; peaks (point, height) as given, Lorentzians of 3 points.
Spectrum PeaksAt(const std::map<int, double>& peaks) {
  // The heights add up, so the tails of neighbours shift each top slightly. One point is 10 / 4000
  // = 0.0025 ppm.
  return Make1D(4000, 0, 10, 400, [&](int i) {
    double v = 0;
    for (auto [x, h] : peaks) v += Lorentzian(i, x, h, 3);
    return v;
  });
}

// Takes a position back to the point numbering used in PeaksAt; the half point is removed because
// point i is centred at i + 0.5.
double PointOf(const Spectrum& s, float ppm) { return PpmToIndex(s.frame[1], ppm) - 0.5; }

}  // namespace

TEST(PeakList, FindsThePeaksInsideTheRegionWithinTheLimits) {
  ScopedRecordingServices services;
  Spectrum s = PeaksAt({{500, 1000}, {1200, -800}, {2000, 5000}, {2600, 300}, {3000, 20000}});
  IntegralRegion region;
  // The high ppm edge comes from the smaller index: 450 lies near 8.9 ppm and 3500 near 1.25 ppm.
  // All five peaks are inside, so the limits alone decide which are kept.
  region.xHigh = static_cast<float>(index2ppm(s.frame[1], 450));
  region.xLow = static_cast<float>(index2ppm(s.frame[1], 3500));

  // Threshold 500 leaves out 300; upper 10000 leaves out 20000; lower -1000 keeps -800.
  std::vector<float> ppm = PeakList(s, region, false, 500, 10000, -1000);
  ASSERT_EQ(ppm.size(), 3u);
  // Ascending ppm means descending points, so the peak at point 2000 comes first and the one at
  // 500 last.
  EXPECT_TRUE(std::is_sorted(ppm.begin(), ppm.end()));
  EXPECT_NEAR(PointOf(s, ppm[0]), 2000, 0.01);
  EXPECT_NEAR(PointOf(s, ppm[1]), 1200, 0.01);
  EXPECT_NEAR(PointOf(s, ppm[2]), 500, 0.01);

  // Without a list only the largest one; a lower limit above -800 drops the negative peak.
  ASSERT_EQ(PeakList(s, region, true, 500, 1e9, -1e9).size(), 1u);
  // With the upper limit out of the way the peak of 20000 at point 3000 is the largest.
  EXPECT_NEAR(PointOf(s, PeakList(s, region, true, 500, 1e9, -1e9)[0]), 3000, 0.01);
  // The peak of -800 now lies below the lower limit, leaving those at points 500 and 2000.
  EXPECT_EQ(PeakList(s, region, false, 500, 10000, -500).size(), 2u);
  EXPECT_TRUE(services->alerts.empty());
}

TEST(PeakList, WidensTheSelectionToItsPeaks) {
  Spectrum s = PeaksAt({{1000, 1000}, {1010, 1000}});
  IntegralRegion region;
  // Edges inside the two peaks' points, beyond their interpolated tops (near 1000.5 and 1010.5).
  region.xHigh = static_cast<float>(index2ppm(s.frame[1], 1000.9));
  // Both tops lie just outside the edges: 1000.5 is before 1000.9 and 1010.5 is after 1010.1.
  // Their points still belong to the selection, so both peaks are found.
  region.xLow = static_cast<float>(index2ppm(s.frame[1], 1010.1));
  std::vector<float> ppm = PeakList(s, region, false, 100, 1e9, -1e9);
  ASSERT_EQ(ppm.size(), 2u);
  // PeakList changes the region it is given: each edge moves 0.00001 ppm beyond the outermost
  // peak, so that the peaks lie strictly inside. Since ppm ascends, ppm[1] belongs to the high
  // edge. The tolerance leaves room for float rounding near 7.5.
  EXPECT_NEAR(region.xHigh, ppm[1] + 1e-5, 1e-6);
  EXPECT_NEAR(region.xLow, ppm[0] - 1e-5, 1e-6);
}

TEST(PeakList, MoreThan200PeaksAlertsAndGivesNone) {
  for (int count : {200, 201}) {
    ScopedRecordingServices services;
    std::map<int, double> peaks;
    // Tops every 19 points, far enough apart to stay separate; the last of 201 is at 10 + 19 * 200
    // = 3810, still inside the 4000 points.
    for (int k = 0; k < count; ++k) peaks[10 + 19 * k] = 1000;
    Spectrum s = PeaksAt(peaks);
    IntegralRegion region;
    region.xHigh = 10;
    region.xLow = 0;
    std::vector<float> ppm = PeakList(s, region, false, 100, 1e9, -1e9);
    // Exactly 200 is still allowed. One more discards the whole pick instead of cutting it off at
    // the limit.
    if (count == 200) {
      EXPECT_EQ(ppm.size(), 200u);
      EXPECT_TRUE(services->alerts.empty());
    } else {
      EXPECT_TRUE(ppm.empty());
      ASSERT_EQ(services->alerts.size(), 1u);
      EXPECT_EQ(services->alerts[0].title, kTooMany);
      EXPECT_EQ(services->alerts[0].message, kNarrow);
      EXPECT_EQ(region.xHigh, 10);  // nothing widened
    }
  }
}

TEST(PeakList, MergeReplacesOnlyThePeaksOfTheRegion) {
  IntegralRegion region;
  region.xHigh = 5;
  region.xLow = 3;
  std::vector<float> merged = MergedList({1, 3, 4, 5, 7}, {3.5f, 4.5f}, region);
  // The old peaks at 3 and 5 lie exactly on the edges and are replaced too, so the region includes
  // its limits. The result stays ascending.
  EXPECT_EQ(merged, (std::vector<float>{1, 3.5f, 4.5f, 7}));
  // An empty pick leaves the peaks outside the region as they were.
  EXPECT_EQ(MergedList({1, 7}, {}, region), (std::vector<float>{1, 7}));
}

// ---- 2D and 3D picking ----

namespace {

// 2D, X = dimension 2 (256 points, 10 ppm at 500 MHz), Y = dimension 1 (128 points, 100 ppm at
// 125 MHz); Lorentzian cross peaks (x, y, height).
struct CrossPeak {
  int x, y;
  double h;
};
// The arguments 2, 1, 0 assign X to frame[2] and Y to frame[1], with no third dimension. Positions
// along X must therefore be converted with frame[2].
Spectrum Map2D(const std::vector<CrossPeak>& peaks, int nx = 256, int ny = 128) {
  return MakeND(2, 1, 0, Frame(nx, 0, 10, 500), Frame(ny, 0, 100, 125, 13, 'C'), NMRFrame{}, [&](int x, int y, int) {
    double v = 0;
    // The X factor has height 1, so the product reaches the given height at the cross peak's own
    // point.
    for (const CrossPeak& p : peaks) v += Lorentzian(x, p.x, 1, 1.5) * Lorentzian(y, p.y, p.h, 1.5);
    return v;
  });
}

IntegralRegion Everything() {
  IntegralRegion all;
  // Limits far beyond any of the axes here, so a pick over this region covers the whole spectrum.
  all.xHigh = all.yHigh = all.zHigh = 10000;
  all.xLow = all.yLow = all.zLow = -10000;
  return all;
}

PeakPicking2DOptions Options(float threshold, float upper, bool negative = false) {
  PeakPicking2DOptions o;
  o.threshold = threshold;
  o.upper = upper;
  o.deltaX = o.deltaY = 20;  // Hz: about 1 point on each axis
  o.negative = negative;
  return o;
}

}  // namespace

TEST(PeakPicking2D, AGridOfNinePeaksGivesNinePeaksAtTheirPoints) {
  std::vector<CrossPeak> grid;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) grid.push_back({60 + 60 * i, 30 + 30 * j, 1000.0 + 100 * (3 * i + j)});
  // The nine heights differ, from 1000 to 1800, and the peaks are 60 points apart in X and 30 in
  // Y.
  Spectrum s = Map2D(grid);
  PickedPeaks list;
  PeakPicking2DOptions o = Options(100, 1e6);
  ASSERT_EQ(AugmentedList(list, s, Everything(), o), 9);
  EXPECT_EQ(list.perPeak, 2);
  ASSERT_EQ(list.count(), 9u);
  for (const CrossPeak& p : grid) {
    // The order of the list is left open, so each grid peak is searched for. Exact float equality
    // works because a cross peak is stored at its point's centre, not at an interpolated top.
    bool found = false;
    for (size_t i = 0; i < 9; ++i)
      found |= list.peak(i)[0] == static_cast<float>(IndexToPpm(s.frame[2], p.x)) &&
               list.peak(i)[1] == static_cast<float>(IndexToPpm(s.frame[1], p.y));
    EXPECT_TRUE(found) << p.x << ", " << p.y;
  }
  // A second pick appends after the existing ones.
  IntegralRegion box = Everything();
  // The box spans X indexes 50 to 70 and holds just the column at 60. Its three peaks are already
  // listed and are added once more, giving 9 + 3 = 12: AugmentedList does not remove duplicates.
  box.xHigh = static_cast<float>(index2ppm(s.frame[2], 50));
  box.xLow = static_cast<float>(index2ppm(s.frame[2], 70));
  EXPECT_EQ(AugmentedList(list, s, box, o), 3);
  EXPECT_EQ(list.count(), 12u);
}

TEST(PeakPicking2D, SignsLimitsAndTheLargestPoint) {
  Spectrum s = Map2D({{40, 40, 1000}, {120, 60, -1500}, {200, 90, 50000}});
  struct Case {
    const char* name;
    PeakPicking2DOptions o;
    int found;
  };
  // Both limits are 0 here, and the largest point must be found all the same.
  PeakPicking2DOptions largest = Options(0, 0);
  largest.action = kPickLargestPoint;
  // The first case loses -1500 to its sign and 50000 to the upper limit. The second brings back
  // the negative peak, and the third also keeps the large one.
  const Case cases[] = {
      {"positive only, under the upper limit", Options(100, 10000), 1},
      {"negative ones too", Options(100, 10000, true), 2},
      {"no upper limit to speak of", Options(100, 1e9, true), 3},
      {"the largest point of the box", largest, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PickedPeaks list;
    PeakPicking2DOptions o = c.o;
    EXPECT_EQ(AugmentedList(list, s, Everything(), o), c.found);
  }
  PickedPeaks list;
  AugmentedList(list, s, Everything(), largest);
  EXPECT_EQ(list.peak(0)[0], static_cast<float>(IndexToPpm(s.frame[2], 200)));
  EXPECT_EQ(list.peak(0)[1], static_cast<float>(IndexToPpm(s.frame[1], 90)));
}

TEST(PeakPicking2D, MinimumSeparationMergesCloseMaxima) {
  // Two maxima 3 points apart along X (X: 256 points over 5000 Hz, about 19.5 Hz a point).
  Spectrum s = Map2D({{100, 60, 1000}, {103, 60, 1200}});
  // The two tops are 3 * 19.5 = 59 Hz apart, more than the 20 of near and less than the 100 of
  // far.
  PeakPicking2DOptions near = Options(100, 1e6), far = Options(100, 1e6);
  near.deltaX = 20;
  far.deltaX = 100;
  PickedPeaks a, b;
  EXPECT_EQ(AugmentedList(a, s, Everything(), near), 2);
  EXPECT_EQ(AugmentedList(b, s, Everything(), far), 1);
  // Of the two merged maxima the higher one, 1200 at point 103, remains.
  EXPECT_EQ(b.peak(0)[0], static_cast<float>(IndexToPpm(s.frame[2], 103)));
}

TEST(PeakPicking2D, APickPastTheLimitAlertsAndAddsNone) {
  // 2D: 201 and 200 peaks; 3D: 301 and 300.
  for (int count : {200, 201}) {
    ScopedRecordingServices services;
    std::vector<CrossPeak> many;
    // Twenty peaks per row, 12 points apart in both directions. The 201st falls on row 10 at y =
    // 126, which is why the map is made 140 points high.
    for (int k = 0; k < count; ++k) many.push_back({8 + 12 * (k % 20), 6 + 12 * (k / 20), 1000});
    Spectrum s = Map2D(many, 256, 140);
    PickedPeaks list;
    list.perPeak = 2;
    // One peak is present beforehand. It must survive the failed pick, and it does not count
    // toward the limit: 200 new ones make 201 in the list.
    list.values = {5, 50};
    PeakPicking2DOptions o = Options(100, 1e6);
    const int added = AugmentedList(list, s, Everything(), o);
    EXPECT_EQ(added, count == 200 ? 200 : 0);
    EXPECT_EQ(list.count(), count == 200 ? 201u : 1u);
    ASSERT_EQ(services->alerts.size(), count == 200 ? 0u : 1u);
    if (count == 201) {
      EXPECT_EQ(services->alerts[0].title, kTooMany);
      EXPECT_EQ(services->alerts[0].message, kNarrow);
    }
  }
  for (int count : {300, 301}) {
    ScopedRecordingServices services;
    // In three dimensions the limit is 300. The grid offers 10 by 4 places in each of 8 planes,
    // 320 in all, and the condition on k cuts them off at count. At 300, planes 0 to 6 are full
    // and plane 7 holds 20.
    Spectrum s = MakeND(1, 2, 3, Frame(64, 0, 10, 500), Frame(64, 0, 100, 50, 15, 'N'), Frame(8, 0, 30, 125, 13, 'C'),
                        [&](int x, int y, int z) {
                          // Isolated single-point peaks: 40 per plane, ordered by plane.
                          int k = z * 40 + (y / 6) * 10 + x / 6;
                          return x % 6 == 3 && y % 6 == 3 && y < 24 && x < 60 && k < count ? 1000.0 : 0.0;
                        });
    PickedPeaks list;
    PeakPicking2DOptions o = Options(100, 1e6);
    o.deltaX = o.deltaY = 1;
    EXPECT_EQ(AugmentedList(list, s, Everything(), o), count == 300 ? 300 : 0);
    EXPECT_EQ(services->alerts.size(), count == 300 ? 0u : 1u);
  }
}

TEST(PeakPicking3D, APeakMustBeAMaximumAlongZTooAndListHelpersUseItsPlane) {
  // A peak spread over planes 2-4 (largest in 3) and a second peak in plane 6 only.
  Spectrum s = MakeND(1, 2, 3, Frame(32, 0, 10, 500), Frame(32, 100, 40, 50, 15, 'N'), Frame(8, 0, 80, 125, 13, 'C'),
                      [](int x, int y, int z) {
                        // The three values at (10, 12) are each a maximum within their own plane.
                        // Only the one in plane 3 is also a maximum along Z, so two peaks are
                        // expected instead of four.
                        double v = 0;
                        if (x == 10 && y == 12) v = z == 3 ? 1000 : (z == 2 || z == 4) ? 600 : 0;
                        if (x == 20 && y == 5 && z == 6) v = 800;
                        return v;
                      });
  PickedPeaks list;
  PeakPicking2DOptions o = Options(100, 1e6);
  o.deltaX = o.deltaY = 1;
  ASSERT_EQ(AugmentedList(list, s, Everything(), o), 2);
  ASSERT_EQ(list.perPeak, 3);
  const NMRFrame &fx = s.frame[1], &fy = s.frame[2], &fz = s.frame[3];
  // The peak in plane 3 comes before the one in plane 6, and the checks below rely on this order.
  EXPECT_EQ(list.peak(0)[2], static_cast<float>(IndexToPpm(fz, 3)));
  EXPECT_EQ(list.peak(1)[0], static_cast<float>(IndexToPpm(fx, 20)));
  EXPECT_EQ(list.peak(1)[1], static_cast<float>(IndexToPpm(fy, 5)));

  // The plane of a peak: only that peak's (X, Y) pair.
  PickedPeaks slice = SliceTheList(s, list, IndexToPpm(fz, 6));
  EXPECT_EQ(slice.perPeak, 2);
  EXPECT_EQ(slice.values, (std::vector<float>{list.peak(1)[0], list.peak(1)[1]}));
  // Plane 5 lies next to a peak's plane but holds none itself, so the slice is empty.
  EXPECT_EQ(SliceTheList(s, list, IndexToPpm(fz, 5)).count(), 0u);

  // Cleaning a box that holds the first peak in X and Y but not in Z keeps it.
  IntegralRegion box = Everything();
  // X indexes 9 to 12 contain the centre of point 10, while the second peak at point 20 stays
  // outside. Y is unrestricted, so for the first peak Z decides.
  box.xHigh = static_cast<float>(index2ppm(fx, 9));
  box.xLow = static_cast<float>(index2ppm(fx, 12));
  box.zHigh = static_cast<float>(IndexToPpm(fz, 6));
  box.zLow = static_cast<float>(IndexToPpm(fz, 7));
  EXPECT_EQ(Cleaned_nD_List(list, box).count(), 2u);
  box.zHigh = 10000;
  box.zLow = -10000;
  // With the Z limits opened again, the first peak lies in the box on all three axes and is
  // removed; the second remains.
  PickedPeaks cleaned = Cleaned_nD_List(list, box);
  ASSERT_EQ(cleaned.count(), 1u);
  EXPECT_EQ(cleaned.peak(0)[0], list.peak(1)[0]);

  // A 2D list is not mixed into a 3D pick.
  PickedPeaks flat;
  flat.perPeak = 2;
  flat.values = {1, 2};
  // Two values per peak do not fit a spectrum that yields three, so nothing is added and the list
  // is left as it was.
  EXPECT_EQ(AugmentedList(flat, s, Everything(), o), 0);
  EXPECT_EQ(flat.values.size(), 2u);
}

TEST(PeakPicking2D, OptionsGoThroughTheUserDefaults) {
  // An empty store, so the first restore has to fall back on the built-in values.
  InstallStandardUserDefaults(std::make_unique<DefaultsStore>());
  PeakPicking2DOptions o;
  o.threshold = 50;
  RestorePPOptions(o);  // nothing saved: 100, 10, 10, no negative peaks
  // The upper limit is kept as a ratio to the threshold: the default 100 times the threshold of 50
  // gives 5000.
  EXPECT_EQ(o.upper, 5000);
  EXPECT_EQ(o.deltaX, 10);
  EXPECT_EQ(o.deltaY, 10);
  EXPECT_FALSE(o.negative);
  EXPECT_EQ(o.loaded, 1);

  o.threshold = 0.5f;  // clamped to 1
  o.upper = 1e6f;      // ratio 2e6, clamped to 2000
  o.deltaX = 12;
  o.negative = true;
  // Saving also corrects the options passed in. The threshold rises to 1 first, and the upper
  // limit then follows from the clamped ratio: 1 * 2000.
  PreservePPOptions(o);
  EXPECT_EQ(o.threshold, 1);
  EXPECT_EQ(o.upper, 2000);
  const PValue* saved = StandardUserDefaults().objectForKey(kPeakPicking2DOptionsKey);
  ASSERT_TRUE(saved);
  // What is stored is the ratio and not the upper limit, so it can be applied to a spectrum with
  // another threshold.
  EXPECT_EQ(saved->realFor("max / min"), 2000);
  EXPECT_EQ(saved->realFor("delta X"), 12);
  EXPECT_EQ(saved->boolFor("negative peaks"), true);

  PeakPicking2DOptions back;
  back.threshold = 10;
  RestorePPOptions(back);
  // The saved ratio meets the new threshold: 2000 * 10.
  EXPECT_EQ(back.upper, 20000);
  EXPECT_EQ(back.deltaX, 12);
  EXPECT_TRUE(back.negative);
  InstallStandardUserDefaults(nullptr);
}

// ---- the peak table ----

namespace {

// 1000 points from -0.005 to 9.995 ppm at 400 MHz: point i is centred at 9.99 - 0.01 i ppm.
// Symmetric hand-made peaks: top h, then 0.9, 0.6, 0.3, 0.1 of h on each side: the half-height
// crossing lies 2 + 1/3 points from the top, a width of 4 2/3 points = 18.67 Hz.
Spectrum TableSpectrum() {
  // Point 273 is at 9.99 - 2.73 = 7.26 ppm and point 874 at 9.99 - 8.74 = 1.25 ppm, the two
  // positions listed in Peaks1D.
  const std::map<int, double> tops = {{273, 1000000}, {874, 250000}};
  return Make1D(1000, -0.005f, 10, 400, [&](int i) {
    const double shape[5] = {1, 0.9, 0.6, 0.3, 0.1};
    for (auto [t, h] : tops)
      if (std::abs(i - t) < 5) return h * shape[std::abs(i - t)];
    return 0.0;
  });
}

PickedPeaks Peaks1D() {
  PickedPeaks p;
  p.values = {1.25f, 7.26f};  // ascending, as the document keeps them
  return p;
}

}  // namespace

TEST_F(PeakTable, OneDimensionalTablesByteForByte) {
  struct Case {
    bool commas, width;
    std::string expected;
  };
  // The rows run from high to low ppm, the reverse of the list. Hz is ppm times 400, so 7.26 gives
  // 2904. With commas just the tabs change; the padding of the columns stays.
  const Case cases[] = {
      {false, false,
       "line \t        ppm \t         Hz \t  intensity\n\n"
       " 001\t      7.2600\t     2904.00\t     1000000\n"
       " 002\t      1.2500\t      500.00\t      250000\n"},
      {false, true,
       "line \t        ppm \t         Hz \t  intensity\t      width\n\n"
       " 001\t      7.2600\t     2904.00\t     1000000\t        18.7\n"
       " 002\t      1.2500\t      500.00\t      250000\t        18.7\n"},
      {true, false,
       "line ,        ppm ,         Hz ,  intensity\n\n"
       " 001,      7.2600,     2904.00,     1000000\n"
       " 002,      1.2500,      500.00,      250000\n"},
      {true, true,
       "line ,        ppm ,         Hz ,  intensity,      width\n\n"
       " 001,      7.2600,     2904.00,     1000000,        18.7\n"
       " 002,      1.2500,      500.00,      250000,        18.7\n"},
  };
  Spectrum s = TableSpectrum();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "commas " << c.commas << " width " << c.width);
    // The preference picks the separator and holds for this case alone.
    ScopedPreferences prefs(c.commas);
    ScopedRecordingServices services;
    EXPECT_EQ(CopyPeakList(s, Peaks1D(), c.width), 0);
    EXPECT_EQ(ClipboardText(), c.expected);
    // A successful copy plays exactly one sound.
    EXPECT_EQ(services->sounds, std::vector<std::string>{"Hero"});
  }
}

TEST_F(PeakTable, TwoAndThreeDimensionalTablesByteForByte) {
  // 2D: X = dimension 2, Y = dimension 1; rows sorted by X, then Y.
  Spectrum s2 = MakeND(2, 1, 0, Frame(100, 0, 10, 500), Frame(50, 0, 50, 125, 13, 'C'), NMRFrame{},
                       [](int x, int y, int) { return 1000.0 * x + y; });
  PickedPeaks p2;
  p2.perPeak = 2;
  const NMRFrame &x2 = s2.frame[2], &y2 = s2.frame[1];
  // Given as points (10, 5), (80, 45) and (80, 20), deliberately not in the order of the table.
  // The last two share their X, so Y has to decide between them.
  p2.values = {float(IndexToPpm(x2, 10)), float(IndexToPpm(y2, 5)), float(IndexToPpm(x2, 80)),
               float(IndexToPpm(y2, 45)), float(IndexToPpm(x2, 80)), float(IndexToPpm(y2, 20))};
  // 3D: X 1, Y 2, Z 3; the intensity is that of the peak's own plane.
  Spectrum s3 = MakeND(1, 2, 3, Frame(20, 0, 10, 500), Frame(10, 100, 40, 50, 15, 'N'), Frame(4, 0, 80, 125, 13, 'C'),
                       [](int x, int y, int z) { return 100000.0 * z + 1000.0 * y + x; });
  PickedPeaks p3;
  p3.perPeak = 3;
  p3.values = {float(IndexToPpm(s3.frame[1], 3)), float(IndexToPpm(s3.frame[2], 7)), float(IndexToPpm(s3.frame[3], 2))};

  // The intensity encodes its point as 1000 x + y, so 80045 proves that x = 80 and y = 45 were
  // read and not exchanged. Point 80 is at 10 - 80.5 * 0.1 = 1.95 ppm, and the smallest X comes
  // first here, unlike the 1D table.
  const std::string t2 =
      "line \t   ppm (f-2) \t   ppm (f-1) \t   intensity\n\n"
      " 001\t      1.9500\t      4.5000\t       80045\n"
      " 002\t      1.9500\t     29.5000\t       80020\n"
      " 003\t      8.9500\t     44.5000\t       10005\n";
  // The intensity 207003 stands for plane 2, y = 7, x = 3. Reading another plane would change the
  // leading digit.
  const std::string t3 =
      "line \t   ppm (f-1) \t   ppm (f-2) \t   ppm (f-3) \t   intensity\n\n"
      " 001\t      8.2500\t    110.0000\t     30.0000\t      207003\n";
  for (bool commas : {false, true}) {
    ScopedPreferences prefs(commas);
    ScopedRecordingServices services;
    std::string e2 = t2, e3 = t3;
    if (commas) {
      // The separators are the only tabs in the expected text, so replacing them all yields the
      // comma version.
      std::replace(e2.begin(), e2.end(), '\t', ',');
      std::replace(e3.begin(), e3.end(), '\t', ',');
    }
    EXPECT_EQ(CopyPeakList(s2, p2, false), 0);
    EXPECT_EQ(ClipboardText(), e2);
    // The second copy has to replace the first on the clipboard, not add to it.
    EXPECT_EQ(CopyPeakList(s3, p3, false), 0);
    EXPECT_EQ(ClipboardText(), e3);
  }
}

TEST(PeakStorage, SavedPeaksRoundTripAndBadOnesAreSkipped) {
  PickedPeaks p;
  p.perPeak = 2;
  p.values = {7.5f, 120.0f, 3.2f, 55.1f};
  PValue d = PValue::Dict();
  StorePeaks(p, d);
  PickedPeaks back;
  ASSERT_TRUE(RestorePeaks(d, back));
  EXPECT_EQ(back.perPeak, 2);
  EXPECT_EQ(back.values, p.values);
  PValue none = PValue::Dict();
  StorePeaks(PickedPeaks{}, none);
  // An empty list leaves no entry at all, so it cannot be mistaken for saved peaks.
  EXPECT_EQ(none.find("peaks"), nullptr);

  // Wraps the items in a dictionary the way StorePeaks does: one array under "peaks", its first
  // item the number of values per peak.
  auto array = [](std::vector<PValue> items) {
    PValue a = PValue::Array();
    for (auto& i : items) a.append(std::move(i));
    PValue dict = PValue::Dict();
    dict.set("peaks", std::move(a));
    return dict;
  };
  using V = PValue;
  struct Case {
    const char* name;
    PValue dict;
    bool read;
    std::vector<float> values;
  };
  // Three values at two per peak leave a lone 3, which is dropped. NaN, text and 1e300, which does
  // not fit a float, are skipped one by one while the good values around them are kept. A count of
  // 0 or 4 makes the whole entry unreadable.
  const Case cases[] = {
      {"cut short", array({V::Integer(2), V::Real(1), V::Real(2), V::Real(3)}), true, {1, 2}},
      {"NaN and text skipped",
       array({V::Integer(1), V::Real(1), V::Real(std::nan("")), V::String("x"), V::Real(1e300), V::Real(4)}), true,
       {1, 4}},
      {"values per peak 0", array({V::Integer(0), V::Real(1)}), false, {}},
      {"values per peak 4", array({V::Integer(4), V::Real(1)}), false, {}},
      {"empty array", array({}), false, {}},
      {"not an array", [] {
         PValue dict = PValue::Dict();
         dict.set("peaks", PValue::String("7.26"));
         return dict;
       }(), false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PickedPeaks out;
    // The 99 marks the output: when nothing can be read, the peaks already there must stay
    // untouched, and when something is read they must be replaced, not extended.
    out.values = {99};
    EXPECT_EQ(RestorePeaks(c.dict, out), c.read);
    EXPECT_EQ(out.values, c.read ? c.values : std::vector<float>{99});
  }
}
