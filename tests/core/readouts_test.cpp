#include <cmath>
#include <functional>
#include <map>

#include "core/readouts.h"
#include "tests/core/spectrumfixtures.h"
#include "tests/support/testsupport.h"

namespace {

// 1000 points from -0.005 to 9.995 ppm at 400 MHz (point i centred at 9.99 - 0.01 i ppm) with two
// symmetric hand-made peaks: 7.26 ppm (point 273) and 1.25 ppm (point 874), each 4 2/3 points
// (18.667 Hz) wide at half height.
Spectrum TwoPeaks() {
  const std::map<int, double> tops = {{273, 1000}, {874, 250}};
  return Make1D(1000, -0.005f, 10, 400, [&](int i) {
    const double shape[5] = {1, 0.9, 0.6, 0.3, 0.1};
    for (auto [t, h] : tops)
      if (std::abs(i - t) < 5) return h * shape[std::abs(i - t)];
    return 0.0;
  });
}

IntegralRegion Selection(double xh, double xl, double yh = 10000, double yl = -10000) {
  IntegralRegion r;
  r.xHigh = static_cast<float>(xh);
  r.xLow = static_cast<float>(xl);
  r.yHigh = static_cast<float>(yh);
  r.yLow = static_cast<float>(yl);
  return r;
}

LayoutAxis Axis(float low, float high) {
  LayoutAxis a;
  a.values = {low, high};
  a.NumFrags = 1;
  return a;
}

// 3D: X 1 (32 points, 0 .. 10 ppm), Y 2 (16 points, 100 .. 140 ppm), Z 3 (4 planes, 0 .. 80 ppm),
// plane 2 shown. Cube: the value at (x, y, z) is 10000 z + 100 y + x. Bumps: two cross peaks of
// 1000 in plane 2, at (8, 4) and (20, 10).
Spectrum Cube3D(const std::function<double(int, int, int)>& value) {
  Spectrum s = MakeND(1, 2, 3, Frame(32, 0, 10, 500), Frame(16, 100, 40, 50, 15, 'N'), Frame(4, 0, 80, 125, 13, 'C'),
                      value);
  s.offset = 2 * 32 * 16;
  return s;
}
Spectrum Cube() { return Cube3D([](int x, int y, int z) { return 10000.0 * z + 100.0 * y + x; }); }
Spectrum Bumps() {
  return Cube3D([](int x, int y, int z) {
    auto bump = [&](int cx, int cy) { return 1000 * std::exp(-((x - cx) * (x - cx) + (y - cy) * (y - cy)) / 8.0); };
    return z == 2 ? bump(8, 4) + bump(20, 10) : 0.0;
  });
}

}  // namespace

TEST(Readout, ValueUnderTheCursor) {
  Spectrum s = TwoPeaks();
  const NMRFrame& f = s.frame[1];
  struct Case {
    const char* name;
    double ppm;
    double value;
  };
  const Case cases[] = {
      {"a peak top", IndexToPpm(f, 273), 1000},
      {"one point beyond the lowest ppm", f.start - f.range / f.pts, 0},
      {"above the highest ppm", f.start + f.range + 1, 0},
      {"not a number", std::nan(""), 0},
  };
  for (const Case& c : cases) {
    const double p[3] = {c.ppm, 10000, 10000};
    EXPECT_EQ(GetValueAt(s, p), c.value) << c.name;
  }

  Spectrum cube = Cube();
  const NMRFrame &fx = cube.frame[1], &fy = cube.frame[2], &fz = cube.frame[3];
  const double shown[3] = {IndexToPpm(fx, 5), IndexToPpm(fy, 3), 10000};
  EXPECT_EQ(GetValueAt(cube, shown), 20000 + 300 + 5);
  const double plane1[3] = {IndexToPpm(fx, 5), IndexToPpm(fy, 3), IndexToPpm(fz, 1)};
  EXPECT_EQ(GetValueAt(cube, plane1), 10000 + 300 + 5);
  const double outside[3] = {IndexToPpm(fx, 5), IndexToPpm(fy, 3), 200};
  EXPECT_EQ(GetValueAt(cube, outside), 0);
}

TEST(Readout, OneDimensionalSelectionTexts) {
  Spectrum s = TwoPeaks();
  const NMRFrame& f = s.frame[1];
  // Both edges climb to the 7.26 ppm peak: its frequency and line width.
  EXPECT_EQ(Create1dString(s, Selection(IndexToPpm(f, 271), IndexToPpm(f, 276)), nullptr),
            "frequency = 7.26 ppm \rlinewidth = 18.667 Hz");
  // One edge on each peak: their centre and separation.
  EXPECT_EQ(Create1dString(s, Selection(IndexToPpm(f, 272), IndexToPpm(f, 876)), nullptr),
            "center = 4.255 ppm \rseparation = 2404 Hz");
  double out = 0;
  EXPECT_EQ(Create1dString(s, Selection(IndexToPpm(f, 272), IndexToPpm(f, 876)), &out), "");
  EXPECT_NEAR(out, 1.25, 1e-6);
}

TEST(Readout, TwoDimensionalSelectionTexts) {
  Spectrum cube = Bumps();
  const NMRFrame &fx = cube.frame[1], &fy = cube.frame[2];
  // A selection around one cross peak: both climbs meet at it.
  const IntegralRegion one = Selection(IndexToPpm(fx, 6), IndexToPpm(fx, 10), IndexToPpm(fy, 2), IndexToPpm(fy, 6));
  EXPECT_EQ(Create2dString(cube, &one, nullptr), "X (f1) = 7.3438\rY (f2) = 128.75\rZ (f3) = 30");
  // A selection from one peak to the other: their mean position and distance in Hz.
  const IntegralRegion two = Selection(IndexToPpm(fx, 8), IndexToPpm(fx, 20), IndexToPpm(fy, 4), IndexToPpm(fy, 10));
  EXPECT_EQ(Create2dString(cube, &two, nullptr),
            "av.x(f1) = 5.47; diff.= 1875.0 Hz\rav.y(f2) = 121; diff.= 750.0 Hz\rZ (f3) = 30");
  double out[2] = {0, 0};
  EXPECT_EQ(Create2dString(cube, &two, out), "");
  EXPECT_EQ(out[0], IndexToPpm(fx, 8));
  EXPECT_EQ(out[1], IndexToPpm(fy, 4));
  // No selection in 3D: the plane.
  EXPECT_EQ(Create2dString(cube, nullptr, nullptr), "     2 / 4\rZ (f3) = 30");
}

TEST(Readout, ReferencePeakShift) {
  Spectrum s = TwoPeaks();
  const NMRFrame& f = s.frame[1];
  // The 1.25 ppm peak looked for around 1.2 ppm: the axis must move by 1.2 - 1.25.
  const double window[2] = {1.2, 0.1};
  EXPECT_NEAR(TMSposition(s, window), 1.2 - IndexToPpm(f, 874), 1e-9);
  const double empty[2] = {5, 0.5};  // only zeros there
  EXPECT_EQ(TMSposition(s, empty), 0);
}

TEST(Readout, AutomaticIntensityScale) {
  Spectrum s = TwoPeaks();
  s.buffer[600] = -2000;
  uint32_t mode = kAutoIntensityScalePending | 0x1000;
  float threshold = 7;
  int8_t levels[2] = {12, 3};
  // The whole spectrum: the largest magnitude 2000 spans the 204-point box less 4 points.
  LayoutAxis x = Axis(-0.005f, 9.995f);
  AdjustIntensityScale(s, x, nullptr, 204, threshold, levels, mode);
  EXPECT_EQ(threshold, 10);
  EXPECT_EQ(mode, 0x1000u);
  // Only 8 to 5 ppm shown: the 7.26 peak.
  LayoutAxis part = Axis(5, 8);
  double mn = 0, mx = 0;
  EXPECT_EQ(GetMiniMax(s, part, nullptr, mn, mx), 1000);
  EXPECT_EQ(mn, 0);
  // A box too low for a scale leaves the threshold alone.
  AdjustIntensityScale(s, x, nullptr, 4, threshold, levels, mode);
  EXPECT_EQ(threshold, 10);
  // A time-domain spectrum: from the first point to half the points.
  Spectrum fid = Make1D(100, 0, 10, 400, [](int i) { return i < 50 ? i : 1000; });
  fid.level = 1;
  EXPECT_EQ(GetMiniMax(fid, x, nullptr, mn, mx), 49);

  // 2D, plane 2 shown: contours from the maximum (more positive levels) or from the minimum.
  Spectrum cube = Bumps();
  cube.Rdata[2 * 32 * 16 + 30] = -2560;  // in the shown plane
  LayoutAxis cx = Axis(0, 10), cy = Axis(100, 140);
  threshold = 1;
  mode = kAutoIntensityScalePending | 1;  // contour map
  AdjustIntensityScale(cube, cx, &cy, 300, threshold, levels, mode);
  EXPECT_NEAR(threshold, 1000.0 / 128, 1e-3);
  EXPECT_EQ(levels[0], 12);
  levels[1] = 20;
  mode = 0;  // fast plot: levels limited to 9
  AdjustIntensityScale(cube, cx, &cy, 300, threshold, levels, mode);
  EXPECT_EQ(threshold, 20);
  EXPECT_EQ(levels[0], 9);
  EXPECT_EQ(levels[1], 9);
}

TEST(Readout, SpectrumColours) {
  Spectrum s;
  SetSpectrumColor(s, 1, RGBColor{65535, 0, 32768});
  EXPECT_EQ(s.color[1], (Color{1, 0, 32768 / 65535.0, 1}));
  SetSpectrumColor(s, 2, RGBColor{1, 1, 1});  // no such colour: nothing changes
  EXPECT_EQ(s.color[0], Color{});
}
