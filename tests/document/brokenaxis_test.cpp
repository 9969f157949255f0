#include "document/brokenaxis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

LayoutAxis Axis(std::vector<float> values, int focus = 0) {
  LayoutAxis a;
  a.index = 1;
  a.NumFrags = static_cast<uint8_t>(values.size() / 2);
  a.values = std::move(values);
  a.focus = static_cast<uint8_t>(focus);
  return a;
}

// X: fragments 1-2, 4-6 and 8-9 ppm over a box 432 points wide (400 points of fragments plus two
// gaps): 100 points per ppm, right edge at x = 482. 2D layouts add Y: 10-20 and 30-40 ppm over
// 216 points (10 points per ppm), top edge at y = 316.
Layout Fixture(bool twoD) {
  Layout L;
  L.box = {50, 100, 432, 216};
  L.threshold = 2;
  L.X = Axis({1, 2, 4, 6, 8, 9});
  if (twoD) {
    L.Y = Axis({10, 20, 30, 40});
    L.Y.index = 2;
  }
  return L;
}

}  // namespace

TEST(PageCoordinates, FragmentEndsAndGaps) {
  const Layout L = Fixture(true);
  EXPECT_DOUBLE_EQ(PixelPerPPM(L.X, L.box.width), 100);
  struct Case {
    double ppm, x;
  };
  // Fragment ends both ways: 16 points between the end of one fragment and the start of the next.
  for (const Case& c : {Case{1, 482}, Case{2, 382}, Case{4, 366}, Case{6, 166}, Case{8, 150}, Case{9, 50}}) {
    SCOPED_TRACE(c.ppm);
    EXPECT_NEAR(PpmToDocX(L, c.ppm), c.x, 1e-9);
    EXPECT_NEAR(DocXtoppm(L, c.x), c.ppm, 1e-9);
  }
  // Points in a gap, or outside the box, map to the nearer fragment end, at most 8 points beyond.
  for (const Case& c : {Case{2.04, 378}, Case{3.96, 370}, Case{3.93, 373}, Case{0.92, 490}, Case{9.1, 40}}) {
    SCOPED_TRACE(c.x);
    EXPECT_NEAR(DocXtoppm(L, c.x), c.ppm, 1e-9);
  }
  // The vertical axis of a 2D layout starts at the top.
  for (const Case& c : {Case{10, 316}, Case{20, 216}, Case{30, 200}, Case{40, 100}}) {
    SCOPED_TRACE(c.ppm);
    EXPECT_NEAR(PpmToDocY(L, c.ppm), c.x, 1e-9);
    EXPECT_NEAR(DocYtoppm(L, c.x), c.ppm, 1e-9);
  }
  // The vertical axis of a 1D layout is intensity over the baseline.
  const Layout one = Fixture(false);
  EXPECT_EQ(PpmToDocY(one, 0), 100);
  EXPECT_EQ(PpmToDocY(one, 50), 125);
  EXPECT_EQ(DocYtoppm(one, 110), 20);
}

// Random axes of 1 to 5 fragments, horizontal and vertical: ppm -> page -> ppm inside fragments,
// and page points in the gaps map just beyond the nearer fragment end.
TEST(PageCoordinates, RoundTripsOnRandomAxes) {
  std::mt19937 rng(20240611);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int trial = 0; trial < 400; ++trial) {
    const int n = 1 + trial % 5;
    std::vector<float> values;
    double at = -20 + 40 * unit(rng);
    for (int f = 0; f < n; ++f) {
      if (f > 0 && unit(rng) > 0.2) at += 30 * unit(rng);  // sometimes touching fragments
      const double width = unit(rng) < 0.2 ? 0.01 + 0.1 * unit(rng) : 0.5 + 50 * unit(rng);
      values.push_back(static_cast<float>(at));
      at += width;
      values.push_back(static_cast<float>(at));
    }
    Layout L;
    L.box = {200 * unit(rng), 200 * unit(rng), 16.0 * (n - 1) + 50 + 2000 * unit(rng), 0};
    L.box.height = 16.0 * (n - 1) + 50 + 1000 * unit(rng);
    L.X = Axis(values);
    L.Y = Axis(values);
    SCOPED_TRACE(testing::Message() << "trial " << trial << ", " << n << " fragments");

    struct Direction {
      const LayoutAxis& axis;
      double length;
      double start;  // page coordinate where fragment 0 begins
      double sign;   // page coordinate change per point along the axis
      double (*toPage)(const Layout&, double);
      double (*toPpm)(const Layout&, double);
    };
    const Direction directions[] = {
        {L.X, L.box.width, L.box.x + L.box.width, -1, PpmToDocX, DocXtoppm},
        {L.Y, L.box.height, L.box.y + L.box.height, -1, PpmToDocY, DocYtoppm},
    };
    for (const Direction& d : directions) {
      const double ppp = PixelPerPPM(d.axis, d.length);
      double along = 0;  // points from the start to the low end of the fragment
      for (int f = 0; f < n; ++f) {
        const double low = d.axis.low(f), high = d.axis.high(f), width = high - low;
        // Within 8 points of the next fragment (touching fragments) a value is drawn in the gap.
        const double drawnHere = f + 1 < n ? d.axis.low(f + 1) - 8 / ppp : high;
        for (int k = 0; k < 5; ++k) {
          const double p = low + width * unit(rng);
          const double page = d.toPage(L, p);
          if (p < drawnHere) {
            ASSERT_NEAR(page, d.start + d.sign * (along + (p - low) * ppp), 1e-9 * std::max(1.0, std::fabs(page)));
          }
          ASSERT_NEAR(d.toPpm(L, page), p, 1e-9 * width);
        }
        along += width * ppp;
        if (f == n - 1) break;
        // g points into the gap after fragment f.
        for (double g : {0.5, 4.0, 7.9, 8.1, 12.0, 15.5}) {
          const double ppm = d.toPpm(L, d.start + d.sign * (along + g));
          const double expected = g < 8 ? high + g / ppp : d.axis.low(f + 1) - (16 - g) / ppp;
          ASSERT_NEAR(ppm, expected, 1e-9 * std::max(1.0, std::fabs(expected))) << "gap point " << g;
        }
        along += 16;
      }
    }
  }
}

// Degenerate axes and boxes give finite coordinates.
TEST(PageCoordinates, DegenerateAxesStayFinite) {
  struct Case {
    const char* name;
    std::vector<float> x, y;
    PageRect box;
    float threshold;
  };
  const Case cases[] = {
      {"zero-width axis", {3, 3}, {5, 5}, {10, 10, 300, 200}, 1},
      {"zero span over two fragments", {1, 1, 2, 2}, {}, {10, 10, 300, 200}, 1},
      {"zero-size box", {1, 2, 4, 5}, {1, 2}, {0, 0, 0, 0}, 1},
      {"box narrower than the gaps", {1, 2, 4, 5, 7, 8}, {1, 2, 3, 4}, {0, 0, 10, 10}, 1},
      {"no fragments", {}, {}, {0, 0, 100, 100}, 1},
      {"zero threshold", {1, 2}, {}, {10, 10, 300, 200}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Layout L;
    L.box = c.box;
    L.threshold = c.threshold;
    L.X = Axis(c.x);
    L.Y = Axis(c.y);
    L.mode = kModeSameMmPerPpm;
    for (double v : {-1.0, 0.0, 1.0, 3.0, 5.0}) {
      EXPECT_TRUE(std::isfinite(PpmToDocX(L, v)));
      EXPECT_TRUE(std::isfinite(PpmToDocY(L, v)));
      EXPECT_TRUE(std::isfinite(DocXtoppm(L, 10 * v)));
      EXPECT_TRUE(std::isfinite(DocYtoppm(L, 10 * v)));
      double x = v, y = v;
      VisibleRange(L, x, y, 100);
      EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
    }
    EXPECT_TRUE(std::isfinite(PixelPerPPM(L.X, L.box.width)));
    CleanLayout(L);
    EXPECT_TRUE(std::isfinite(L.box.x) && std::isfinite(L.box.width));
    EXPECT_EQ(L.X.values.size(), 2u * L.X.NumFrags);
  }
}

TEST(PageCoordinates, HitTestsAndVisibleRange) {
  Layout L = Fixture(false);  // 8 points of tolerance = 0.08 ppm
  struct Belongs {
    double ppm;
    bool in;
  };
  for (const Belongs& c : {Belongs{1.5, true}, Belongs{2.05, true}, Belongs{2.1, false}, Belongs{3.95, true},
                           Belongs{0.93, true}, Belongs{0.9, false}, Belongs{9.07, true}, Belongs{9.09, false}}) {
    EXPECT_EQ(BelongsToXFragments(L, c.ppm), c.in) << c.ppm;
  }

  struct Hit {
    double x;
    bool hit;
    int focus;
  };
  for (const Hit& c : {Hit{432, true, 0}, Hit{300, true, 1}, Hit{100, true, 2}, Hit{372, false, 2},
                       Hit{490, false, 2}, Hit{45, false, 2}}) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(FragmentHit(L, {c.x, 0}), c.hit);
    EXPECT_EQ(L.X.focus, c.focus);  // a miss leaves the focus where it was
  }
  Layout T = Fixture(true);
  EXPECT_TRUE(FragmentHit(T, {300, 150}));
  EXPECT_EQ(T.X.focus, 1);
  EXPECT_EQ(T.Y.focus, 1);
  EXPECT_FALSE(FragmentHit(T, {432, 210}));  // Y in its gap
  EXPECT_EQ(T.X.focus, 0);

  struct Visible {
    double in, out;
  };
  for (const Visible& c : {Visible{5, 5}, Visible{3, 2}, Visible{7.5, 6}, Visible{10, 9}, Visible{0.5, 1.001}}) {
    double x = c.in, y = 0;
    VisibleRange(L, x, y, 700);
    EXPECT_NEAR(x, c.out, 1e-6) << c.in;
  }
  // 1D intensities stay between 32 points above the page bottom and the page top.
  for (const Visible& c : {Visible{-200, -136}, Visible{5, 5}, Visible{5000, 1200}}) {
    double x = 5, y = c.in;
    VisibleRange(L, x, y, 700);
    EXPECT_DOUBLE_EQ(y, c.out) << c.in;
  }
  double x = 5, y = 25;
  VisibleRange(T, x, y, 700);
  EXPECT_EQ(y, 20);
}

TEST(BrokenAxes, Cut) {
  struct Case {
    const char* name;
    double a, b;
    bool cut;
    std::vector<float> after;
    int focus;
  };
  const Case cases[] = {
      {"inside one fragment", 4.5, 5, true, {1, 2, 4, 4.5, 5, 6, 8, 9}, 1},
      {"across three fragments", 1.5, 8.5, true, {1, 1.5, 8.5, 9}, 0},
      {"from a gap into a fragment", 3, 5, true, {1, 2, 5, 6, 8, 9}, 0},
      {"from a fragment into a gap", 5, 7, true, {1, 2, 4, 5, 8, 9}, 1},
      {"everything", 0.5, 9.5, false, {1, 2, 4, 6, 8, 9}, 2},
      {"everything within 0.001 ppm", 1.0005, 8.9995, false, {1, 2, 4, 6, 8, 9}, 2},
      {"an empty range", 5, 5, false, {1, 2, 4, 6, 8, 9}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayoutAxis axis = Axis({1, 2, 4, 6, 8, 9}, 2);
    EXPECT_EQ(CutSingleAxis(axis, c.a, c.b), c.cut);
    EXPECT_EQ(axis.values, c.after);
    EXPECT_EQ(axis.NumFrags, c.after.size() / 2);
    EXPECT_EQ(axis.focus, c.focus);
  }
}

// The fragment count is one byte: a split on an axis holding 255 fragments is refused.
TEST(BrokenAxes, CutStopsAt255Fragments) {
  std::vector<float> values;
  for (int f = 0; f < 255; ++f) {
    values.push_back(static_cast<float>(2 * f));
    values.push_back(static_cast<float>(2 * f + 1));
  }
  LayoutAxis full = Axis(values, 7);
  const LayoutAxis before = full;
  EXPECT_FALSE(CutSingleAxis(full, 200.25, 200.5));
  EXPECT_EQ(full.values, before.values);
  EXPECT_EQ(full.NumFrags, 255);
  EXPECT_EQ(full.focus, 7);
  // A cut that removes fragments is still allowed.
  EXPECT_TRUE(CutSingleAxis(full, 200.5, 204.5));
  EXPECT_EQ(full.NumFrags, 254);

  values.resize(2 * 254);
  LayoutAxis almost = Axis(values);
  EXPECT_TRUE(CutSingleAxis(almost, 200.25, 200.5));
  EXPECT_EQ(almost.NumFrags, 255);
  EXPECT_EQ(almost.values.size(), 510u);
}

TEST(BrokenAxes, Zoom) {
  struct Case {
    const char* name;
    double a, b;
    std::vector<float> after;
    int focus;
  };
  const Case cases[] = {
      {"inside one fragment", 4.5, 5.5, {4.5, 5.5}, 0},
      {"across the fragments", 1.5, 8.5, {1.5, 2, 4, 6, 8, 8.5}, 2},
      {"from a gap", 3, 8.5, {4, 6, 8, 8.5}, 1},
      {"to a gap", 1.5, 7, {1.5, 2, 4, 6}, 1},
      {"beginning right of the first fragment", 0.5, 5, {0.5, 5}, 0},
      {"ending left of the last fragment", 5, 9.5, {5, 9.5}, 0},
      {"wholly inside a gap", 2.5, 3.5, {1, 2, 4, 6, 8, 9}, 2},
      {"an empty range", 5, 5, {1, 2, 4, 6, 8, 9}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayoutAxis axis = Axis({1, 2, 4, 6, 8, 9}, 2);
    ZoomSingleAxis(axis, c.a, c.b);
    EXPECT_EQ(axis.values, c.after);
    EXPECT_EQ(axis.NumFrags, c.after.size() / 2);
    EXPECT_EQ(axis.focus, c.focus);
  }
}

TEST(BrokenAxes, Join) {
  struct Case {
    double ppm;
    std::vector<float> after;
    int focus;
  };
  const Case cases[] = {
      {7, {1, 2, 4, 9}, 1},                // the gap between fragments 1 and 2
      {3, {1, 6, 8, 9}, 0},                // between 0 and 1
      {5, {1, 2, 4, 6, 8, 9}, 2},          // inside a fragment: nothing
      {10, {1, 2, 4, 6, 8, 9}, 2},         // beyond the last fragment
      {0, {1, 2, 4, 6, 8, 9}, 2},          // below the first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ppm);
    LayoutAxis axis = Axis({1, 2, 4, 6, 8, 9}, 2);
    LocalJoin(axis, c.ppm);
    EXPECT_EQ(axis.values, c.after);
    EXPECT_EQ(axis.NumFrags, c.after.size() / 2);
    EXPECT_EQ(axis.focus, c.focus);
  }

  // A double click in the gaps of both axes of a 2D plot.
  Layout L = Fixture(true);
  JoinTwoFragments(L, {374, 208});
  EXPECT_EQ(L.X.values, (std::vector<float>{1, 6, 8, 9}));
  EXPECT_EQ(L.Y.values, (std::vector<float>{10, 40}));
  L = Fixture(true);
  L.X.focus = 2;
  JoinAllFragments(L);
  EXPECT_EQ(L.X.values, (std::vector<float>{1, 9}));
  EXPECT_EQ(L.Y.values, (std::vector<float>{10, 40}));
  EXPECT_EQ(L.X.NumFrags, 1);
  EXPECT_EQ(L.X.focus, 0);
  Layout one = Fixture(false);
  JoinAllFragments(one);
  EXPECT_TRUE(one.Y.values.empty());
}

// At 64 points per ppm, 16 points are 0.25 ppm.
TEST(BrokenAxes, CleanUp) {
  struct Case {
    const char* name;
    std::vector<float> before, after;
    bool fell;
  };
  const Case cases[] = {
      {"narrow break closes", {1, 2, 2.125, 3}, {1, 3}, true},
      {"break of exactly 16 points closes", {1, 2, 2.25, 3}, {1, 3}, true},
      {"wider break stays", {1, 2, 2.5, 3}, {1, 2, 2.5, 3}, false},
      {"narrow fragment goes", {1, 2, 3, 3.125, 5, 6}, {1, 2, 5, 6}, true},
      {"fragment of exactly 16 points stays", {1, 2, 3, 3.25, 5, 6}, {1, 2, 3, 3.25, 5, 6}, false},
      {"all fragments narrow", {1, 1.125, 3, 3.125}, {1, 3.125}, true},
      {"one narrow fragment", {1, 1.125}, {1, 1.125}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayoutAxis axis = Axis(c.before, static_cast<int>(c.before.size() / 2 - 1));
    EXPECT_EQ(CleanedSingleAxis(axis, 64), c.fell);
    EXPECT_EQ(axis.values, c.after);
    EXPECT_EQ(axis.NumFrags, c.after.size() / 2);
    EXPECT_LT(axis.focus, axis.NumFrags);
  }
}

// Zoom and cut of a 2D layout through a selection, each followed by the clean-up.
TEST(BrokenAxes, ZoomOrCutLayout) {
  struct Case {
    const char* name;
    bool zoom, alsoY;
    uint32_t plotMode;
    Selection sel;  // left (X high), right (X low), bottom (Y high), top (Y low)
    std::vector<float> x, y;
    int xFocus;
  };
  const Case cases[] = {
      {"zoom both axes", true, true, kContourMap, {5, 1.5, 35, 15}, {1.5, 2, 4, 5}, {15, 20, 30, 35}, 1},
      {"zoom X only", true, false, kContourMap, {5, 1.5, 35, 15}, {1.5, 2, 4, 5}, {10, 20, 30, 40}, 1},
      {"a narrow cut closes again", false, false, kContourMap, {5.05, 5, 0, 0}, {1, 2, 4, 6, 8, 9}, {10, 20, 30, 40}, 1},
      {"a narrow fragment left by a cut goes", false, false, kContourMap, {3, 1.05, 0, 0}, {4, 6, 8, 9}, {10, 20, 30, 40}, 1},
      {"a cut from beyond the axis", false, false, kContourMap, {1.5, 0, 0, 0}, {1.5, 2, 4, 6, 8, 9}, {10, 20, 30, 40}, 2},
      {"cut both axes", false, true, kContourMap, {5, 4.5, 35, 32}, {1, 2, 4, 4.5, 5, 6, 8, 9}, {10, 20, 30, 32, 35, 40}, 1},
      {"arrayed plots are not cut", false, true, kArrayedPlot, {5, 4.5, 35, 32}, {1, 2, 4, 6, 8, 9}, {10, 20, 30, 40}, 2},
      {"mosaics are not cut", false, true, kMosaic, {5, 4.5, 35, 32}, {1, 2, 4, 6, 8, 9}, {10, 20, 30, 40}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Layout L = Fixture(true);
    L.X.focus = 2;
    L.mode = c.plotMode;
    ZoomOrCutLayout(L, c.sel, c.zoom, c.alsoY);
    EXPECT_EQ(L.X.values, c.x);
    EXPECT_EQ(L.Y.values, c.y);
    EXPECT_EQ(L.X.focus, c.xFocus);
  }
}

TEST(BrokenAxes, SameMmPerPpm) {
  Layout L = Fixture(true);
  L.mode = kModeSameMmPerPpm;
  L.Y = Axis({10, 12, 30, 32});
  CleanLayout(L);  // Y: 50 points per ppm, so 4 ppm of X take 200 points plus two gaps
  EXPECT_DOUBLE_EQ(L.box.width, 232);
  EXPECT_EQ(L.X.NumFrags, 3);
  EXPECT_DOUBLE_EQ(L.box.x + L.box.width, 482);
  EXPECT_DOUBLE_EQ(PixelPerPPM(L.X, L.box.width), PixelPerPPM(L.Y, L.box.height));

  L = Fixture(true);
  L.mode = kModeSameMmPerPpm;
  L.Y = Axis({10, 10.5});  // 432 points per ppm: more than the page left of the box's right edge
  CleanLayout(L);
  EXPECT_DOUBLE_EQ(L.box.x, 0);
  EXPECT_DOUBLE_EQ(L.box.width, 482);
}
