#include <cmath>
#include <numeric>

#include "core/integrals.h"
#include "core/signalmask.h"
#include "platform/pasteboard.h"
#include "tests/core/spectrumfixtures.h"
#include "tests/support/testsupport.h"

namespace {

IntegralRegion Region1D(const NMRFrame& f, double first, double after, float endPoints = 0) {
  IntegralRegion r;
  r.xHigh = static_cast<float>(index2ppm(f, first));
  r.xLow = static_cast<float>(index2ppm(f, after));
  r.zLow = endPoints;
  return r;
}

IntegralRegion Region2D(float xh, float xl, float yh, float yl) {
  IntegralRegion r;
  r.xHigh = xh;
  r.xLow = xl;
  r.yHigh = yh;
  r.yLow = yl;
  return r;
}

PValue ArrayOf(std::vector<double> values) {
  PValue a = PValue::Array();
  for (double v : values) a.append(PValue::Real(v));
  return a;
}

}  // namespace

// ---- values ----

TEST(Integral, PeakOnASlopedBaselineMatchesItsAreaWithEndPointCorrection) {
  const double x0 = 8000.3, h = 1000, g = 2;
  const double area = M_PI * h * g;  // the Lorentzian's area, in points x height
  Spectrum s = Make1D(16384, -5, 20, 400, [&](int i) { return Lorentzian(i, x0, h, g) + 300 + 0.2 * (i - 8000); });
  const NMRFrame& f = s.frame[1];
  const double corrected = CalculateIntegral(s, Region1D(f, 7000, 9000, 10));
  EXPECT_NEAR(corrected, area, 0.005 * area);

  // Without end points the plain sum, baseline included.
  const double plain = std::accumulate(s.buffer.begin() + 7000, s.buffer.begin() + 9000, 0.0);
  EXPECT_NEAR(CalculateIntegral(s, Region1D(f, 7000, 9000, 0)), plain, 1e-6 * plain);
  EXPECT_GT(plain, 50 * area);
  // A region starting at the first point has no point before it for the tilt correction.
  const double head = std::accumulate(s.buffer.begin(), s.buffer.begin() + 50, 0.0);
  EXPECT_NEAR(CalculateIntegral(s, Region1D(f, 0, 50, 10)), head, 1e-6 * std::fabs(head));
  // Counts from outside: NaN, negative and huge counts integrate safely.
  for (float count : {std::nanf(""), -5.0f, 1e30f}) EXPECT_TRUE(std::isfinite(CalculateIntegral(s, Region1D(f, 7000, 9000, count))));
  // Limits beyond the spectrum are clamped; an empty or inverted region is 0.
  EXPECT_NEAR(CalculateIntegral(s, Region1D(f, -100, 20000)), std::accumulate(s.buffer.begin(), s.buffer.end(), 0.0), 1);
  EXPECT_EQ(CalculateIntegral(s, Region1D(f, 9000, 7000)), 0);
}

TEST(Integral, AStaleDisplayBufferIsRefilledWithoutTheBaselinePolynomial) {
  // Rdata: 5 everywhere, and 10 over 20 points; the baseline polynomial is the constant 5.
  Spectrum s = Make1D(1000, 0, 10, 400, [](int i) { return i >= 100 && i < 120 ? 15.0 : 5.0; });
  double poly[1] = {5};
  s.poly = poly;
  s.corrNo = 0;
  s.buffer.clear();
  s.flags |= kSpecBufferStale;
  EXPECT_NEAR(CalculateIntegral(s, Region1D(s.frame[1], 50, 200)), 20 * 10, 1e-3);
  EXPECT_FALSE(s.flags & kSpecBufferStale);
}

TEST(Integral, BoxesSumTheirPointsAndA3DRegionUsesThePlaneOfItsZLimits) {
  // 2D: every point 1; the end column and row are excluded.
  Spectrum s2 = MakeND(1, 2, 0, Frame(100, 0, 10, 500), Frame(50, 0, 100, 125, 13, 'C'), NMRFrame{},
                       [](int, int, int) { return 1.0; });
  EXPECT_EQ(CalculateIntegral(s2, Region2D(9, 8, 90, 80)), 10 * 5);

  // 3D: every point of plane z holds z + 1; the spectrum shows plane 0.
  Spectrum s3 = MakeND(1, 2, 3, Frame(20, 0, 10, 500), Frame(10, 100, 40, 50, 15, 'N'), Frame(4, 0, 80, 125, 13, 'C'),
                       [](int, int, int z) { return z + 1.0; });
  const NMRFrame& fz = s3.frame[3];
  const double half = fz.range / fz.pts / 2;
  IntegralRegion box = Region2D(9, 7, 136, 128);  // 4 columns x 2 rows
  for (int plane = 0; plane < 4; ++plane) {
    box.zHigh = static_cast<float>(IndexToPpm(fz, plane) + half);
    box.zLow = static_cast<float>(IndexToPpm(fz, plane) - half);
    EXPECT_EQ(CalculateIntegral(s3, box), 8 * (plane + 1)) << "plane " << plane;
  }
  IntegralList both = {Region2D(9, 8, 90, 80), Region2D(9, 8, 90, 84)};
  EXPECT_EQ(AllIntegrals(s2, both), 50 + 30);
}

TEST(Integral, RegionsFromASignalMaskKeepThoseAboveTheLargestOverTheRatio) {
  // Runs: 10 points of 100 (1000), 5 of 4.1 (20.5, 2.05 %), 5 of 3.9 (19.5, 1.95 %), 10 negative.
  Spectrum s = Make1D(1000, 0, 10, 400, [](int i) {
    if (i >= 100 && i < 110) return 100.0;
    if (i >= 300 && i < 305) return 4.1;
    if (i >= 500 && i < 505) return 3.9;
    if (i >= 700 && i < 710) return -50.0;
    return 0.0;
  });
  std::vector<uint8_t> mask(1000, 0);
  for (int start : {100, 300, 500, 700})
    for (int i = start; i < start + (start == 300 || start == 500 ? 5 : 10); ++i) mask[i] = 1;
  double largest = 0;
  IntegralList kept = IntegralsFromMap(s, mask, largest, 50);
  EXPECT_NEAR(largest, 1000.0 / 50, 1e-3);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].xHigh, static_cast<float>(index2ppm(s.frame[1], 100)));
  EXPECT_EQ(kept[0].xLow, static_cast<float>(index2ppm(s.frame[1], 110)));
  EXPECT_EQ(kept[1].xHigh, static_cast<float>(index2ppm(s.frame[1], 300)));
  EXPECT_EQ(kept[0].dimensionality(), 1);
  EXPECT_EQ(kept[0].zLow, 0);
  // A short mask and a ratio of 0 are harmless.
  EXPECT_TRUE(IntegralsFromMap(s, std::vector<uint8_t>(120, 1), largest, 0).empty());
  EXPECT_TRUE(std::isfinite(largest));
}

TEST(Integral, AutomaticIntegrationFindsEachSignalOfTheDisplayBuffer) {
  // Three Lorentzians on a little noise: areas in the ratio 100 : 10 : 1.
  uint32_t seed = 1;
  auto noise = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) / double(1 << 24) - 0.5;
  };
  Spectrum s = Make1D(16384, 0, 12, 400, [&](int i) {
    return Lorentzian(i, 3000, 1000, 3) + Lorentzian(i, 8000, 100, 3) + Lorentzian(i, 13000, 10, 3) + 0.05 * noise();
  });
  auto cutter = NewAutoCutter(s.buffer.data(), 16384, s.frame[1].range);
  ASSERT_TRUE(cutter);
  for (auto [ratio, regions] : {std::pair<double, size_t>{50, 2}, {200, 3}}) {
    double largest = 0;
    IntegralList found = IntegralsFromMap(s, MorphoMap(*cutter, 10, 0.02), largest, ratio);
    ASSERT_EQ(found.size(), regions) << "ratio " << ratio;
    for (size_t k = 0; k < regions; ++k) {
      const double centre = 3000 + 5000 * k + 0.5;  // in real indexes: descending ppm, as in the mask
      EXPECT_LT(PpmToIndex(s.frame[1], found[k].xHigh), centre);
      EXPECT_GT(PpmToIndex(s.frame[1], found[k].xLow), centre);
    }
    EXPECT_NEAR(largest * ratio, CalculateIntegral(s, found[0]), 1e-6 * largest * ratio);
  }
}

// ---- regions under a click ----

TEST(Integral, AClickIn1DFindsTheLowestPointsOnEitherSide) {
  Spectrum s = Make1D(2048, 0, 10, 400, [](int i) { return Lorentzian(i, 400, 1000, 4); });
  const NMRFrame& f = s.frame[1];
  auto ends = [&](double threshold) {
    IntegralRegion r;
    r.xHigh = static_cast<float>(IndexToPpm(f, 402));
    EXPECT_EQ(LocateIntegral(s, r, threshold), 1);
    return std::pair<long, long>(std::lround(PpmToIndex(f, r.xHigh)), std::lround(PpmToIndex(f, r.xLow)) - 1);
  };
  // The walks stop at the first value below the threshold (16000 / (d^2 + 16) < 19 from d = 29)...
  EXPECT_EQ(ends(19), (std::pair<long, long>(371, 429)));
  // ... or after 2048 / 32 points each way.
  EXPECT_EQ(ends(0.001), (std::pair<long, long>(402 - 63, 402 + 63)));

  // 320 points: walks of 320 / 32 = 10 points.
  struct Case {
    const char* name;
    std::vector<std::pair<int, float>> values;  // (index, value); the rest 0
    int click;
    int found, from, to;
  };
  const Case cases[] = {
      {"a bump", {{3, 1}, {4, 3}, {5, 9}, {6, 3}, {7, 1}}, 5, 1, 2, 8},
      {"the click below the threshold", {{5, 9}}, 1, 0, 0, 0},
      {"a valley before a stronger neighbour",
       {{20, 1}, {21, 3}, {22, 9}, {23, 3}, {24, 1}, {25, 4}, {26, 6}, {27, 6}, {28, 6}, {29, 6}, {30, 6}, {31, 6},
        {32, 6}, {33, 6}, {19, 0.6f}},
       22, 1, 18, 24},
      {"no room on the right", {{316, 5}, {317, 9}, {318, 9}, {319, 9}}, 317, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> v(320, 0);
    for (auto [i, x] : c.values) v[i] = x;
    int32_t from = c.click, to = -1;
    EXPECT_EQ(FindInterval(v.data(), 320, from, to, 0.5), c.found);
    if (c.found) {
      EXPECT_EQ(from, c.from);
      EXPECT_EQ(to, c.to);
    }
  }
}

TEST(Integral, AClickIn2DGrowsABoxOverTheSignal) {
  // A Gaussian cross peak (sigma 3 points) and a weaker one 20 columns away.
  Spectrum s = MakeND(1, 2, 0, Frame(64, 0, 10, 500), Frame(64, 0, 100, 125, 13, 'C'), NMRFrame{}, [](int x, int y, int) {
    auto g = [](double d) { return std::exp(-d * d / 18); };
    return 1000 * g(x - 20) * g(y - 30) + 300 * g(x - 40) * g(y - 30);
  });
  const NMRFrame &fx = s.frame[1], &fy = s.frame[2];
  IntegralRegion r;
  r.xHigh = static_cast<float>(IndexToPpm(fx, 22));
  r.yHigh = static_cast<float>(IndexToPpm(fy, 29));
  // Threshold 100 (50 for the box): 1000 exp(-d^2 / 18) > 50 within 7.3 points of the top.
  ASSERT_EQ(LocateIntegral(s, r, 100), 1);
  const double x0 = PpmToIndex(fx, r.xHigh), x1 = PpmToIndex(fx, r.xLow) - 1;
  const double y0 = PpmToIndex(fy, r.yHigh), y1 = PpmToIndex(fy, r.yLow) - 1;
  EXPECT_NEAR(x0, 20 - 7, 1.01);
  EXPECT_NEAR(y0, 30 - 7, 1.01);
  EXPECT_NEAR(y1, 30 + 7, 1.01);
  EXPECT_LE(x1, 31);  // stops before climbing into the second peak
  EXPECT_GE(x1, 26);

  IntegralRegion weak;
  weak.xHigh = static_cast<float>(IndexToPpm(fx, 2));
  weak.yHigh = static_cast<float>(IndexToPpm(fy, 2));
  IntegralRegion before = weak;
  EXPECT_EQ(LocateIntegral(s, weak, 100), 0);
  EXPECT_EQ(weak.xLow, before.xLow);
}

// ---- the sorted list ----

TEST(IntegralList, InsertKeepsTheOrderAndFindMatchesByDimension) {
  IntegralList list;
  IntegralRegion a = Region2D(5, 4, 10000, -10000), b = Region2D(3, 2, 10000, -10000), c = Region2D(5, 4, 60, 50);
  EXPECT_EQ(InsertIntegral(list, a), 0);
  EXPECT_EQ(InsertIntegral(list, b), 0);
  EXPECT_EQ(InsertIntegral(list, c), 2);  // same X low as a, higher Y low
  EXPECT_EQ(CompareRegions(list[0], b), 0);
  EXPECT_EQ(CompareRegions(a, c), -1);
  struct Case {
    double x, y;
    int index;
  };
  const Case cases[] = {
      {4.5, 10000, 1},  // a 1D point finds the 1D region
      {4.5, 55, 2},     // a 2D point inside c
      {4.5, 60, 2},     // on c's Y high
      {4.5, 50, 2},     // on c's Y low
      {4.5, 70, -1},    // above c, and a is 1D
      {2.5, 10000, 0},
      {3.5, 10000, -1},  // between regions
      {1, 10000, -1},
  };
  for (const Case& k : cases) EXPECT_EQ(FindIntegral(list, k.x, k.y), k.index) << k.x << ", " << k.y;
}

// ---- saved form ----

TEST(IntegralStorage, RegionsRoundTripAndBadOnesAreSkipped) {
  IntegralRegion one = Region2D(9, 8, 10000, -10000);
  one.zLow = 4;
  IntegralRegion two = Region2D(9, 8, 90, 80);
  IntegralRegion three = Region2D(9, 8, 130, 120);
  three.zHigh = 40;
  three.zLow = 20;
  PValue d = PValue::Dict();
  StoreIntegrals({one, two, three}, d);
  ASSERT_TRUE(d.find("integrals (1D)"));
  EXPECT_EQ(d.find("integrals (1D)")->size(), 3u);
  EXPECT_EQ(d.find("integrals (1D)")->at(2), PValue::Integer(4));
  EXPECT_EQ(d.find("integrals (2D)")->size(), 4u);
  EXPECT_EQ(d.find("integrals (3D)")->size(), 6u);
  PValue empty = PValue::Dict();
  StoreIntegrals({one}, empty);
  EXPECT_EQ(empty.find("integrals (2D)"), nullptr);

  IntegralList back;
  RestoreIntegrals(d, back, nullptr);
  ASSERT_EQ(back.size(), 3u);
  for (const IntegralRegion& r : {one, two, three}) {
    bool found = false;
    for (const IntegralRegion& b : back)
      found |= CompareRegions(r, b) == 0 && b.zHigh == r.zHigh && b.zLow == r.zLow;
    EXPECT_TRUE(found);
  }
  // A 2D region comes back with the Z limits of an absent dimension.
  for (const IntegralRegion& b : back)
    if (b.dimensionality() == 2) {
      EXPECT_EQ(b.zHigh, 10000);
      EXPECT_EQ(b.zLow, -10000);
    }

  // Outside input: a region cut short, NaN, text and limits outside the spectrum are skipped;
  // regions in the wrong order land sorted.
  Spectrum s = Make1D(1000, 0, 10, 400, [](int) { return 0.0; });
  PValue bad = PValue::Dict();
  PValue a = ArrayOf({3, 2, 0, 9, 8, 2, 20, 8, 0, 5, std::nan(""), 0});
  a.append(PValue::String("x"));
  a.append(PValue::Real(1));
  a.append(PValue::Real(0));
  a.append(PValue::Real(6));  // cut short
  bad.set("integrals (1D)", std::move(a));
  IntegralList list;
  RestoreIntegrals(bad, list, &s);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].xHigh, 3);
  EXPECT_EQ(list[1].xHigh, 9);
  EXPECT_EQ(list[1].zLow, 2);
  list.clear();
  RestoreIntegrals(bad, list, nullptr);
  EXPECT_EQ(list.size(), 3u);  // without a spectrum, 20 .. 8 ppm is kept
}

// ---- the table on the clipboard ----

namespace {

class IntegralTable : public ::testing::Test {
 protected:
  void SetUp() override { InstallPasteboard(std::make_unique<MemoryPasteboard>()); }
  void TearDown() override { InstallPasteboard(nullptr); }

  // The text and the regions of clipboard item id.
  static std::string Text(uint64_t id) {
    for (const auto& item : GetPasteboard()->items())
      if (item.id == id)
        if (const auto* f = item.find(kMacPlainText)) return std::string(f->data.begin(), f->data.end());
    return "(no text in item " + std::to_string(id) + ")";
  }
  static std::optional<PValue> Regions(uint64_t id) {
    for (const auto& item : GetPasteboard()->items())
      if (item.id == id)
        if (const auto* f = item.find(kRegionsFlavour))
          return PlistFromXML(std::string(f->data.begin(), f->data.end()));
    return std::nullopt;
  }
};

}  // namespace

TEST_F(IntegralTable, OneDimensionalLayoutsByteForByte) {
  // 1000 points over 10 ppm: point i starts at 10 - 0.01 i ppm; the first spectrum holds 1, the
  // second 2 everywhere.
  Spectrum s = Make1D(1000, 0, 10, 400, [](int) { return 1.0; });
  Spectrum t = Make1D(1000, 0, 10, 400, [](int) { return 2.0; });
  IntegralList regions = {Region1D(s.frame[1], 700, 720), Region1D(s.frame[1], 100, 150)};
  regions.push_back(Region2D(9, 8, 90, 80));  // not of this dimensionality: not listed
  struct Case {
    const char* name;
    std::vector<Spectrum*> spectra;
    bool ranges, commas;
    std::string expected;
  };
  const Case cases[] = {
      {"centres", {&s}, false, false, " #\tppm\tintegral\r001\t2.900\t0.40000\r002\t8.750\t1.00000\r"},
      {"ranges", {&s}, true, false, " #\tppm\tintegral\r001\t2.800..3.000\t0.40000\r002\t8.500..9.000\t1.00000\r"},
      {"several spectra", {&s, &t}, false, false,
       " #\tppm\tone\ttwo\r001\t2.900\t0.40000\t2.40000\r002\t8.750\t1.00000\t6.00000\r"},
      {"several spectra, commas", {&s, &t}, false, true,
       " #,ppm,one,two\r001,2.900,0.40000,2.40000\r002,8.750,1.00000,6.00000\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedPreferences prefs(c.commas);
    ScopedRecordingServices services;
    EXPECT_EQ(CopyIntList(c.spectra, regions, {"one", "two"}, {1, 3}, 0.02, c.ranges), 0);
    EXPECT_EQ(Text(1), c.expected);
    EXPECT_EQ(services->sounds, std::vector<std::string>{"Ping"});
    // The listed regions travel with the text and read back as they were.
    auto pasted = Regions(1);
    ASSERT_TRUE(pasted);
    IntegralList back;
    IntegralsFromProperty(back, *pasted, &s, 1);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(CompareRegions(back[0], regions[0]), 0);
    EXPECT_EQ(CompareRegions(back[1], regions[1]), 0);
  }
}

TEST_F(IntegralTable, TwoAndThreeDimensionalAndArrayedLayoutsByteForByte) {
  Spectrum s2 = MakeND(1, 2, 0, Frame(100, 0, 10, 500), Frame(50, 0, 100, 125, 13, 'C'), NMRFrame{},
                       [](int, int, int) { return 1.0; });
  Spectrum s3 = MakeND(1, 2, 3, Frame(20, 0, 10, 500), Frame(10, 100, 40, 50, 15, 'N'), Frame(4, 0, 80, 125, 13, 'C'),
                       [](int, int, int z) { return z + 1.0; });
  IntegralRegion box3 = Region2D(9, 7, 136, 128);
  box3.zHigh = 40;
  box3.zLow = 20;
  // An arrayed series: 3 rows of 100 points; row r (from 0) holds r + 1; two 1D regions.
  Spectrum rows = MakeND(1, 2, 0, Frame(100, 0, 10, 500), Frame(3, 0, 3, 0, 0, '.'), NMRFrame{},
                         [](int, int y, int) { return y + 1.0; });
  IntegralList series = {Region1D(rows.frame[1], 10, 20), Region1D(rows.frame[1], 50, 55)};

  struct Case {
    const char* name;
    Spectrum* spectrum;
    IntegralList regions;
    double factor;
    uint64_t item;
    std::string expected;
  };
  const Case cases[] = {
      {"2D", &s2, {Region2D(9, 8, 90, 80)}, 1, 2, " #\t1-H\t13-C\tintegral\r001\t8.500\t85.000\t50.00000\r"},
      {"3D", &s3, {box3}, 1, 3, " #\t1-H\t15-N\t 13-C\tintegral\r001\t8.000\t132.000\t30.000\t24.00000\r"},
      {"arrayed", &rows, series, 0.1, 2, "#\\ppm\t8.50\t4.75\r1\t1.000\t0.500\r2\t2.000\t1.000\r3\t3.000\t1.500\r"},
  };
  for (bool commas : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (commas ? ", commas" : ""));
      ScopedPreferences prefs(commas);
      ScopedRecordingServices services;
      EXPECT_EQ(CopyIntList({c.spectrum}, c.regions, {}, {}, c.factor, false), 0);
      std::string expected = c.expected;
      if (commas) std::replace(expected.begin(), expected.end(), '\t', ',');
      EXPECT_EQ(Text(c.item), expected);
      auto pasted = Regions(c.item);
      ASSERT_TRUE(pasted);
      EXPECT_EQ(pasted->size(), c.regions.size() * 2 * c.item);
    }
}
