// The pieces of spectrum drawing on their own: decimated traces, contour tracing, the contour
// image of live redraws, the colour image and its colour maps, mosaic tiling.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <random>

#include "core/preferences.h"
#include "document/spectrumdrawing.h"
#include "platform/recordingcontext.h"
#include "tests/document/drawfixtures.h"

namespace {


// Level k of a sign lies at threshold * ratio^k, for k from 0 up to but not including that sign's
// count in ContourLev. Index 0 holds the positive count and index 1 the negative one.
Layout ContourLayout(float threshold, float ratio, int positive, int negative) {
  Layout l;
  l.threshold = threshold;
  l.ratio = ratio;
  l.ContourLev[0] = static_cast<int8_t>(positive);
  l.ContourLev[1] = static_cast<int8_t>(negative);
  return l;
}

// Rows are stepped by bytesPerRow and not by four times the width, since a row may be padded. Row
// 0 is the top of the image, and a pixel's bytes are red, green, blue, alpha.
RGB8 PixelAt(const DrawOp& image, int x, int y) {
  const uint8_t* p = image.image.pixels.get() + y * image.image.bytesPerRow + 4 * x;
  return {p[0], p[1], p[2]};
}

uint8_t AlphaAt(const DrawOp& image, int x, int y) {
  return image.image.pixels.get()[y * image.image.bytesPerRow + 4 * x + 3];
}

}  // namespace

TEST(MakePath, DecimationKeepsEachColumnsExtremesWithAtMostTwoVertices) {
  // The fixed seed gives the same noise on every run of a given library, so a failure can be
  // repeated.
  std::mt19937 rng(7);
  std::normal_distribution<float> noise(0, 1);
  std::vector<float> v(10007);
  for (size_t i = 0; i < v.size(); ++i) v[i] = noise(rng) + (i % 997 == 0 ? 50.0f : 0.0f);
  const double step = 10.3;
  const double lo = -3, hi = 40;  // the spikes of 50 pass the upper bound, some noise the lower
  auto path = MakePath(v.data(), static_cast<int64_t>(v.size()), {}, step, hi, lo);
  ASSERT_TRUE(path);
  // 10007 / 10.3 is 971.55, so there are 971 whole columns and at most 1942 vertices.
  const int64_t n = static_cast<int64_t>(v.size() / step);
  std::vector<DPoint> vertices = Vertices(*path);
  EXPECT_LE(static_cast<int64_t>(vertices.size()), 2 * n);
  // Column k holds points up to int((k + 1) * step), the last one up to the end.
  std::vector<std::vector<DPoint>> byColumn(static_cast<size_t>(n));
  int64_t begin = 0;
  std::vector<int64_t> ends(static_cast<size_t>(n));
  // The first ends are int(10.3) = 10 and int(20.6) = 20, so column 0 has eleven points and column
  // 1 has ten. The last column would end at 10001 by this rule and is stretched to 10006, so that
  // no point at the end is lost.
  for (int64_t k = 0; k < n; ++k) ends[k] = k == n - 1 ? static_cast<int64_t>(v.size()) - 1 : static_cast<int64_t>((k + 1) * step);
  size_t col = 0;
  double previousX = -1;
  for (const DPoint& p : vertices) {
    // Strictly increasing x also rules out the same point being drawn twice, as when a column's
    // minimum and maximum are one point.
    EXPECT_GT(p.x, previousX);  // index order
    previousX = p.x;
    while (col < ends.size() && p.x > static_cast<double>(ends[col])) ++col;
    ASSERT_LT(col, ends.size());
    byColumn[col].push_back(p);
  }
  for (int64_t k = 0; k < n; ++k) {
    const int64_t end = ends[k];
    float mn = v[begin], mx = v[begin];
    for (int64_t i = begin; i <= end; ++i) mn = std::min(mn, v[i]), mx = std::max(mx, v[i]);
    const auto& c = byColumn[k];
    ASSERT_GE(c.size(), 1u);
    ASSERT_LE(c.size(), 2u);
    // With a single vertex, front and back are the same point, and both checks below can pass only
    // if the clamped minimum and maximum are equal. Their order in the column is free, since it
    // follows the index.
    double ys[2] = {c.front().y, c.back().y};
    EXPECT_DOUBLE_EQ(std::min(ys[0], ys[1]), std::clamp<double>(mn, lo, hi)) << "column " << k;
    EXPECT_DOUBLE_EQ(std::max(ys[0], ys[1]), std::clamp<double>(mx, lo, hi)) << "column " << k;
    // Ends are inclusive, so the next column starts one point later and no point is counted in two
    // columns.
    begin = end + 1;
  }
}

TEST(MakePath, PerPointDrawingLimitsOnlyFromAboveAndMapsThroughTheTransform) {
  const float v[] = {0, 100, -100, 5};
  // The scale applies before the shift: point i with value v lands at (10 + 2i, 20 + 0.5v). The
  // limit acts on v before that, so 100 becomes 10 and is drawn at 25.
  AffineTransform m = AffineTransform::Translation(10, 20).scaled(2, 0.5);
  auto path = MakePath(v, 4, m, 1.5, -10, 10);  // 2 * int(4 / 1.5) >= 4: every point
  ASSERT_TRUE(path);
  auto p = Vertices(*path);
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[0], (DPoint{10, 20}));
  EXPECT_EQ(p[1], (DPoint{12, 25}));   // 100 limited to 10
  EXPECT_EQ(p[2], (DPoint{14, -30}));  // -100 kept
  EXPECT_EQ(p[3], (DPoint{16, 22.5}));
  // int(4 / 5) is 0, and without a column there is no path, just as without points.
  EXPECT_FALSE(MakePath(v, 4, m, 5, -10, 10));  // no whole column
  EXPECT_FALSE(MakePath(v, 0, m, 1, -10, 10));
}

TEST(SlowContours, VerticesLieOnTheirLevelAndNeighbouringCellsShareThem) {
  // A positive and a negative hill on a 41 x 31 grid.
  const int64_t cols = 41, rows = 31, stride = 43;
  // The stride is two elements longer than a row. Code that took the column count for the stride
  // would read shifted rows and miss the levels.
  std::vector<float> data(static_cast<size_t>(stride * rows), 0);
  auto at = [&](int64_t c, int64_t r) -> float& { return data[static_cast<size_t>(r * stride + c)]; };
  for (int64_t r = 0; r < rows; ++r)
    for (int64_t c = 0; c < cols; ++c)
      at(c, r) = static_cast<float>(8 * std::exp(-((c - 12.3) * (c - 12.3) + (r - 14.1) * (r - 14.1)) / 30) -
                                    5 * std::exp(-((c - 30.2) * (c - 30.2) + (r - 16.7) * (r - 16.7)) / 20));
  // The positive levels are 0.5, 0.75, 1.125, 1.69, 2.53 and 3.80, all below the hill's height of
  // about 8. The three negative ones end at 1.125 in magnitude, well within the depth of about 5.
  Layout layout = ContourLayout(0.5f, 1.5f, 6, 3);
  for (int sign = 0; sign < 2; ++sign) {
    auto path = SlowContours(data.data(), sign, cols, rows, stride, layout, {});
    ASSERT_TRUE(path);
    // Negative data are flipped, so both signs are compared with the same positive levels.
    const double s = sign ? -1 : 1;
    // The key is the exact pair of doubles. Two cells that computed their common crossing with
    // different rounding would make two entries of one use each, and the count at the end would
    // fail.
    std::map<std::pair<double, double>, int> uses;
    int segments = 0;
    path->forEach([&](DrawPath::Op op, const DPoint* p) {
      // Lines alone count as segments, but the point of every operation is entered in the map, so
      // both ends of a separately drawn segment are counted.
      segments += op == DrawPath::Op::Line;
      DPoint q = p[0];
      uses[{q.x, q.y}]++;
      // On a grid edge, and on a level when the data are interpolated along that edge.
      bool vertical = q.x == std::floor(q.x);
      ASSERT_TRUE(vertical || q.y == std::floor(q.y));
      double value;
      if (vertical) {
        int64_t c = static_cast<int64_t>(q.x), r = static_cast<int64_t>(std::floor(q.y));
        double f = q.y - static_cast<double>(r);
        // On the last row f is 0 and there is no row above, so the row itself stands in for its
        // neighbour and nothing is read past the data. The other branch needs no such guard: x is
        // not whole there, so c + 1 is still a column.
        value = s * (at(c, r) + f * (at(c, r + 1 < rows ? r + 1 : r) - at(c, r)));
      } else {
        int64_t r = static_cast<int64_t>(q.y), c = static_cast<int64_t>(std::floor(q.x));
        double f = q.x - static_cast<double>(c);
        value = s * (at(c, r) + f * (at(c + 1, r) - at(c, r)));
      }
      // Solves value = threshold * ratio^k for k. A value of 1.125 gives log(2.25) / log(1.5) = 2,
      // the third level. Between levels k is not whole, and the rounded level then misses the
      // value.
      double k = std::log(value / layout.threshold) / std::log(layout.ratio);
      EXPECT_NEAR(value, layout.threshold * std::pow(layout.ratio, std::round(k)), 1e-6 * value);
      EXPECT_LT(std::round(k), layout.ContourLev[sign]);
    });
    // Without this, a path with hardly any segments would pass the checks inside the loop.
    EXPECT_GT(segments, 100);
    // A crossing inside the grid belongs to the two cells on either side of its edge and is the
    // very same point in both; on the border of the grid it belongs to one.
    for (const auto& [point, count] : uses) {
      bool border = point.first == 0 || point.first == cols - 1 || point.second == 0 || point.second == rows - 1;
      EXPECT_EQ(count, border ? 1 : 2) << point.first << ", " << point.second;
    }
  }
  // No negative levels: no negative contours.
  layout.ContourLev[1] = 0;
  EXPECT_FALSE(SlowContours(data.data(), 1, cols, rows, stride, layout, {}));
  // The transform maps (column, row).
  auto mapped = SlowContours(data.data(), 0, cols, rows, stride, layout, AffineTransform::Translation(100, 0).scaled(2, 3));
  auto plain = SlowContours(data.data(), 0, cols, rows, stride, layout, {});
  ASSERT_TRUE(mapped && plain);
  // Any vertex would do. The comparison relies on both calls producing their vertices in the same
  // order.
  EXPECT_EQ(Vertices(*mapped)[5], (DPoint{100 + 2 * Vertices(*plain)[5].x, 3 * Vertices(*plain)[5].y}));
}

TEST(PixelatedContours, ShadesCellsByTheCornersPastTheirFirstLevel) {
  const Color colours[2] = {{0.6, 0.3, 0.9, 1}, {0.9, 0.6, 0.3, 1}};
  uint32_t shades[2][3];
  FloatToPixel(colours[0], shades[0]);
  FloatToPixel(colours[1], shades[1]);
  // In these cases the shade equals the number of corners whose level, by magnitude, is above that
  // of the lowest corner. Corners 3, 3, 1.5, 1.5 have two in the second band over two in the
  // first, giving shade 2. Four corners in one band, as with 5, 5, 5, 5, leave the cell
  // transparent because no contour passes through it.
  struct Case {
    float corners[4];  // (0,0), (1,0), (0,1), (1,1)
    int colour, shade;  // colour -1: transparent
  };
  // Levels 1, 2, 4 positive and -1, -2 negative.
  const Case cases[] = {
      {{1.5f, 0, 0, 0}, 0, 1},   {{1.5f, 1.5f, 1.5f, 0}, 0, 3},  {{3, 3, 1.5f, 1.5f}, 0, 2},
      {{5, 5, 5, 5}, -1, 0},     {{0.5f, 0, 0, 0}, -1, 0},       {{-1.5f, -1.5f, 0, 0}, 1, 2},
      {{-3, -3, -3, -1.5f}, 1, 3}, {{-5, -5, -5, -5}, -1, 0},
  };
  Layout layout = ContourLayout(1, 2, 3, 2);
  for (const Case& c : cases) {
    float values[4] = {c.corners[0], c.corners[1], c.corners[2], c.corners[3]};
    RecordingDrawContext ctx;
    PixelatedContours(values, 2, 2, 2, layout, colours, ctx);
    auto images = ctx.opsOf(DrawOp::Kind::Image);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->rect, (DRect{0, 0, 2, 2}));
    EXPECT_EQ(images[0]->state.interpolation, InterpolationQuality::Low);
    // The cell is pixel (0, 0) of the bottom image row; the last column and row have no cell.
    uint32_t pixel;
    // Adding one bytesPerRow skips the top image row, since data row 0 is drawn at the bottom. The
    // copy takes all four bytes as one word, comparable with what FloatToPixel wrote.
    std::memcpy(&pixel, images[0]->image.pixels.get() + images[0]->image.bytesPerRow, 4);
    EXPECT_EQ(pixel, c.colour < 0 ? 0u : shades[c.colour][c.shade - 1]) << c.corners[0] << " " << c.corners[3];
    EXPECT_EQ(AlphaAt(*images[0], 1, 1), 0);
    EXPECT_EQ(AlphaAt(*images[0], 0, 0), 0);
    // The low interpolation holds for the image only; afterwards the context is back at none.
    EXPECT_EQ(ctx.state().interpolation, InterpolationQuality::None);
  }
  uint32_t p[3];
  FloatToPixel({0.6, 0.3, 0.9, 1}, p);
  uint8_t b[12];
  std::memcpy(b, p, 12);
  // Three pixels of rising opacity, with alpha 85, 170 and 255. The colour is scaled along with
  // alpha: red 0.6 is 153 at full strength, 102 at two thirds and 51 at one third.
  const uint8_t expected[12] = {51, 25, 76, 85, 102, 50, 152, 170, 153, 77, 230, 255};
  EXPECT_EQ(std::memcmp(b, expected, 12), 0);
}

TEST(FastPlot, MapsIntensitiesThroughTheChosenMapWithTheBackgroundBelowAFifthOfTheThreshold) {
  ScopedPreferences scoped;
  // threshold 10, ratio 2, 4 positive levels: m = 10 * 2^3 = 80, v = (value - 2) * 64 / 70.
  Layout layout = ContourLayout(10, 2, 4, 0);
  // By the formula above, 2 gives 0, 37 gives 35 * 64 / 70 = 32 and 72 gives 64. The value 1 is
  // under a fifth of the threshold, which is 2, and so gets the background.
  const float values[] = {1, 2, 72, -72,   // row 0
                          100000, 37, 0, 0};  // row 1
  struct Case {
    int map;
    RGB8 background;
  };
  for (const Case& c : {Case{1, {255, 255, 255}}, Case{8, {0, 0, 0}}, Case{6, {255, 255, 255}}, Case{7, {0, 0, 0}}}) {
    // FastPlot takes the map from the preferences, so the number has to be set before each call;
    // the scoped object keeps the change within this test.
    scoped.prefs.fastPlot = static_cast<uint8_t>(c.map);
    RecordingDrawContext ctx;
    FastPlot(values, 4, 2, 4, layout, ctx);
    auto images = ctx.opsOf(DrawOp::Kind::Image);
    ASSERT_EQ(images.size(), 1u);
    const DrawOp& image = *images[0];
    EXPECT_EQ(image.rect, (DRect{-0.5, -0.5, 4, 2}));  // pixel centres on the points
    EXPECT_EQ(image.state.interpolation, InterpolationQuality::None);
    FastColorMap map = FastColorMapNumbered(c.map);
    // Image rows go top down: data row 1 is image row 0.
    EXPECT_EQ(PixelAt(image, 0, 1), c.background) << c.map;
    EXPECT_EQ(PixelAt(image, 1, 1), map(0, false)) << c.map;
    EXPECT_EQ(PixelAt(image, 2, 1), map(64, false)) << c.map;
    EXPECT_EQ(PixelAt(image, 3, 1), c.background) << c.map;  // negative values not shown
    // The point's own v is about 91426. Passing 100000 gives the same colour because both lie
    // beyond the last step of the map.
    EXPECT_EQ(PixelAt(image, 0, 0), map(100000, false)) << c.map;
    EXPECT_EQ(PixelAt(image, 1, 0), map(32, false)) << c.map;
    // This point has the value 0: the background is painted opaque, not left transparent.
    EXPECT_EQ(AlphaAt(image, 2, 0), 255);
  }
  // With negative levels the magnitude of a negative point goes through the negative colours.
  layout.ContourLev[1] = 2;
  scoped.prefs.fastPlot = 2;
  RecordingDrawContext ctx;
  FastPlot(values, 4, 2, 4, layout, ctx);
  // The point -72 has magnitude 72 and again gives 64. The scale is still that of the four
  // positive levels, although there are two negative ones.
  EXPECT_EQ(PixelAt(*ctx.opsOf(DrawOp::Kind::Image)[0], 3, 1), FastRedBlue(64, true));
}

TEST(FastColorMaps, BoundaryValues) {
  struct Case {
    FastColorMap map;
    uint32_t v;
    bool negative;
    RGB8 rgb;
  };
  // Most entries sit on both sides of a value where a map changes its slope or stops changing.
  // FastClassic loses green up to 254, then red from 255 at v = 255 down to 31 at 479, and stays
  // at 30 from 480 on, however large v gets. Negative points often get the same colour with two
  // channels exchanged, as (125, 0, 0) and (0, 0, 125) in FastThermo at 40, but FastGrays and
  // FastXRays use a tint instead.
  const Case cases[] = {
      {FastClassic, 0, false, {255, 255, 249}},  {FastClassic, 82, false, {255, 173, 3}},
      {FastClassic, 83, false, {255, 172, 0}},   {FastClassic, 254, false, {255, 1, 0}},
      {FastClassic, 255, false, {255, 0, 0}},    {FastClassic, 479, false, {31, 0, 0}},
      {FastClassic, 480, false, {30, 0, 0}},     {FastClassic, 5000, false, {30, 0, 0}},
      {FastClassic, 0, true, {249, 255, 255}},   {FastClassic, 300, true, {0, 0, 210}},
      {FastStars, 0, false, {6, 0, 0}},          {FastStars, 82, false, {252, 82, 0}},
      {FastStars, 83, false, {255, 83, 0}},      {FastStars, 254, false, {255, 254, 0}},
      {FastStars, 255, false, {255, 255, 0}},    {FastStars, 479, false, {255, 255, 224}},
      {FastStars, 480, false, {255, 255, 225}},  {FastStars, 82, true, {0, 82, 252}},
      {FastThermo, 0, false, {5, 0, 0}},         {FastThermo, 39, false, {122, 0, 0}},
      {FastThermo, 40, false, {125, 0, 0}},      {FastThermo, 169, false, {254, 0, 0}},
      {FastThermo, 171, false, {255, 0, 0}},     {FastThermo, 172, false, {255, 1, 1}},
      {FastThermo, 609, false, {255, 219, 219}}, {FastThermo, 610, false, {255, 220, 220}},
      {FastThermo, 9999, false, {255, 220, 220}}, {FastThermo, 40, true, {0, 0, 125}},
      {FastThermo, 609, true, {219, 219, 255}},
      {FastRedBlue, 0, false, {255, 255, 249}},  {FastRedBlue, 82, false, {255, 91, 3}},
      {FastRedBlue, 83, false, {255, 89, 0}},    {FastRedBlue, 171, false, {255, 1, 0}},
      {FastRedBlue, 172, false, {255, 0, 0}},    {FastRedBlue, 621, false, {31, 0, 0}},
      {FastRedBlue, 622, false, {30, 0, 0}},     {FastRedBlue, 0, true, {249, 255, 255}},
      {FastRedBlue, 621, true, {0, 0, 31}},
      {FastRedGreen, 0, false, {255, 249, 255}}, {FastRedGreen, 82, false, {255, 3, 91}},
      {FastRedGreen, 82, true, {3, 255, 91}},    {FastRedGreen, 700, true, {0, 30, 0}},
      {FastGreenBlue, 0, false, {255, 249, 255}}, {FastGreenBlue, 82, false, {91, 3, 255}},
      {FastGreenBlue, 82, true, {91, 255, 3}},   {FastGreenBlue, 700, false, {0, 0, 30}},
      {FastGrays, 0, false, {250, 250, 250}},    {FastGrays, 9, false, {223, 223, 223}},
      {FastGrays, 10, false, {220, 220, 220}},   {FastGrays, 29, false, {182, 182, 182}},
      {FastGrays, 30, false, {180, 180, 180}},   {FastGrays, 89, false, {121, 121, 121}},
      {FastGrays, 90, false, {120, 120, 120}},   {FastGrays, 329, false, {1, 1, 1}},
      {FastGrays, 330, false, {0, 0, 0}},        {FastGrays, 90, true, {255, 120, 120}},
      {FastXRays, 0, false, {5, 5, 5}},          {FastXRays, 9, false, {32, 32, 32}},
      {FastXRays, 10, false, {35, 35, 35}},      {FastXRays, 29, false, {73, 73, 73}},
      {FastXRays, 30, false, {75, 75, 75}},      {FastXRays, 89, false, {134, 134, 134}},
      {FastXRays, 90, false, {135, 135, 135}},   {FastXRays, 329, false, {254, 254, 254}},
      {FastXRays, 330, false, {255, 255, 255}},  {FastXRays, 30, true, {0, 75, 0}},
  };
  for (const Case& c : cases) {
    RGB8 got = c.map(c.v, c.negative);
    // The channels are converted to int because a stream would print bytes as characters.
    EXPECT_EQ(got, c.rgb) << "v " << c.v << (c.negative ? " negative" : "") << ": " << int(got.r) << ","
                          << int(got.g) << "," << int(got.b);
  }
  // Numbers without a map of their own, such as 200, give FastClassic, so an odd stored preference
  // still yields a usable map.
  const std::pair<int, FastColorMap> numbers[] = {{0, FastClassic}, {1, FastClassic}, {2, FastRedBlue},
                                                  {3, FastRedGreen}, {4, FastGreenBlue}, {5, FastGrays},
                                                  {6, FastClassic}, {7, FastXRays}, {8, FastStars},
                                                  {9, FastThermo}, {200, FastClassic}};
  for (const auto& [n, map] : numbers) EXPECT_EQ(FastColorMapNumbered(n), map) << n;
}

TEST(MosaicTiling, LinesAndTilesPerLine) {
  struct Case {
    int rows, lines, perLine;
  };
  // Where the count is no exact product the grid has room to spare: 17 rows go into 4 lines of 5,
  // leaving three places empty.
  const Case cases[] = {
      {100, 10, 10}, {60, 6, 10}, {1024, 32, 32}, {300, 30, 10},  // 15 lines of 20 double to 30 of 10
      {17, 4, 5},    {4, 2, 2},   {1, 1, 1},
  };
  for (const Case& c : cases) {
    MosaicGrid g = MosaicTiling(c.rows);
    EXPECT_EQ(g.lines, c.lines) << c.rows;
    EXPECT_EQ(g.perLine, c.perLine) << c.rows;
    // Holds for any grid that can show every row, whatever shape is chosen.
    EXPECT_GE(g.lines * g.perLine, c.rows);
  }
}
