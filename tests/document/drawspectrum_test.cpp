// DrawSpectrum on the recording context: where traces, integrals, contours, images and tiles land
// on the page, against the page-coordinate conversions of the broken axes.
#include <gtest/gtest.h>


#include <cmath>
#include <memory>

#include "core/preferences.h"
#include "core/spectrum.h"
#include "document/brokenaxis.h"
#include "document/spectrumdrawing.h"
#include "platform/recordingcontext.h"
#include "tests/document/drawfixtures.h"

namespace {


const Color kFirst{0, 0, 0.5, 1}, kSecond{0.7, 0, 0, 1};

// A processed 1D spectrum of n points over start .. start + range ppm.
std::unique_ptr<Spectrum> Make1D(int n, float start, float range, float value = 0) {
  auto s = std::make_unique<Spectrum>();
  s->Xindex = 1;
  s->frame[1].pts = n;
  s->frame[1].start = start;
  s->frame[1].range = range;
  s->frame[1].MHz = 400;
  s->flags = kSpecReal | kSpecBufferStale;
  s->Rdata.assign(static_cast<size_t>(n), value);
  s->color[0] = kFirst;
  s->color[1] = kSecond;
  return s;
}

// A processed 2D spectrum of columns x rows points, ppm 0 .. 10 on both axes.
std::unique_ptr<Spectrum> Make2D(int columns, int rows) {
  auto s = Make1D(columns, 0, 10);
  s->Yindex = 2;
  s->frame[2] = s->frame[1];
  s->frame[2].pts = rows;
  s->Rdata.assign(static_cast<size_t>(columns) * rows, 0);
  s->buffer.clear();
  return s;
}

void SetFragments(LayoutAxis& axis, std::vector<float> values) {
  axis.values = std::move(values);
  axis.NumFrags = static_cast<uint8_t>(axis.values.size() / 2);
}

Layout Layout1D() {
  Layout l;
  l.box = {50, 100, 500, 300};
  l.mainscale = 40;
  l.auxscale = 80;
  l.threshold = 1;
  l.ratio = 0.02f;
  l.Z = 15;
  l.mode = kModeClip;
  SetFragments(l.X, {0, 10});
  return l;
}

Layout Layout2D(uint32_t plotMode) {
  Layout l = Layout1D();
  l.mode = kModeClip | plotMode;
  l.threshold = 1;
  l.ratio = 2;
  l.ContourLev[0] = 3;
  l.ContourLev[1] = 2;
  l.auxscale = static_cast<float>(l.box.x + l.box.width);
  SetFragments(l.Y, {0, 10});
  return l;
}

std::vector<const DrawOp*> StrokesIn(const RecordingDrawContext& ctx, const Color& c) {
  std::vector<const DrawOp*> out;
  for (const DrawOp* op : ctx.opsOf(DrawOp::Kind::Stroke))
    if (op->state.strokeColor == c) out.push_back(op);
  return out;
}

}  // namespace

TEST(DrawSpectrum, TracePointsLandAtThePageXOfTheirPpmAcrossFragments) {
  auto s = Make1D(1000, 0, 10);
  for (int i = 0; i < 1000; ++i) s->Rdata[i] = static_cast<float>(i % 50);
  Layout layout = Layout1D();
  SetFragments(layout.X, {1, 3, 6, 9});  // broken: two fragments
  RecordingDrawContext ctx;
  DrawSpectrum(*s, ctx, layout, nullptr, 0.5);
  EXPECT_FALSE(s->flags & kSpecBufferStale);  // the stale buffer was refilled
  auto strokes = StrokesIn(ctx, kFirst);
  ASSERT_EQ(strokes.size(), 2u);
  const NMRFrame& f = s->frame[1];
  for (const DrawOp* op : strokes) {
    auto v = Vertices(op->path);
    ASSERT_FALSE(v.empty());
    for (const DPoint& p : v) {
      // The point index from its x, then its ppm back to the page through the broken axis.
      double ppm = DocXtoppm(layout, p.x);
      double index = std::round(PpmToIndex(f, ppm) - 0.5);
      EXPECT_NEAR(p.x, PpmToDocX(layout, IndexToPpm(f, static_cast<int64_t>(index))), 1e-9);
      EXPECT_NEAR(p.y, layout.box.y + s->Rdata[static_cast<size_t>(index)] / layout.threshold, 1e-9);
      EXPECT_TRUE(BelongsToXFragments(layout, ppm));
    }
  }
  // The clip of the layout: from the scale line up to the top of the box.
  EXPECT_EQ(strokes[0]->state.clipBox, (DRect{50, 40, 500, 360}));
  EXPECT_EQ(ctx.saveDepth(), 0);
}

TEST(DrawSpectrum, TraceBoundsDifferBetweenDecimatedAndPerPointDrawing) {
  // The drawable top is 400 (clip), so values stay within -400 .. 800 of the baseline.
  auto s = Make1D(4000, 0, 10);
  s->Rdata[1000] = 1e6f;
  s->Rdata[3000] = -1e6f;
  Layout layout = Layout1D();
  struct Case {
    double resolution;
    double lowest;  // page y of the deepest vertex
  };
  for (Case c : {Case{4, 100 - 400.0}, Case{0.1, 100 - 1e6}}) {  // 32 points a column; every point
    RecordingDrawContext ctx;
    DrawSpectrum(*s, ctx, layout, nullptr, c.resolution);
    auto strokes = StrokesIn(ctx, kFirst);
    ASSERT_EQ(strokes.size(), 1u);
    DRect box = strokes[0]->path.boundingBox();
    EXPECT_DOUBLE_EQ(box.maxY(), 100 + 800);
    EXPECT_DOUBLE_EQ(box.y, c.lowest);
    if (c.resolution > 1) {
      EXPECT_LE(Vertices(strokes[0]->path).size(), 2u * 125);  // 125 columns of 32 points
    }
  }
}

TEST(DrawSpectrum, TimeDomainTraceCoversTheWholeBoxWhateverTheFragments) {
  auto s = Make1D(100, 0, 10, 1);
  s->level = 1;  // X still in the time domain
  Layout layout = Layout1D();
  SetFragments(layout.X, {2, 3});
  RecordingDrawContext ctx;
  DrawSpectrum(*s, ctx, layout, nullptr, 1);
  auto v = Vertices(StrokesIn(ctx, kFirst).at(0)->path);
  ASSERT_EQ(v.size(), 100u);
  EXPECT_DOUBLE_EQ(v.front().x, 50 + 2.5);
  EXPECT_DOUBLE_EQ(v.back().x, 550 - 2.5);
}

TEST(DrawSpectrum, IntegralCurvesBracketsAndValues) {
  // 1000 points over 0 .. 10 ppm: 100 points a ppm. A flat spectrum at 2: a region of 50 points
  // integrates to 100 without tilt correction, to 0 with it.
  auto s = Make1D(1000, 0, 10, 2);
  Layout layout = Layout1D();
  layout.mode |= kModeIntegralValues | kModeIntegralCurves;
  std::vector<IntegralRegion> regions(2);
  regions[0].xLow = 2, regions[0].xHigh = 2.5f, regions[0].zLow = 0;  // plain sum
  regions[1].xLow = 6, regions[1].xHigh = 6.5f, regions[1].zLow = 1;  // tilt corrected
  IntegralInfo info{&regions, 1, 3, 10};
  RecordingDrawContext ctx;
  DrawSpectrum(*s, ctx, layout, &info, 1);
  // Curves in the second colour, from the region's left end at box y + Z.
  auto curves = StrokesIn(ctx, kSecond);
  ASSERT_EQ(curves.size(), 2u);
  const double x1 = PpmToDocX(layout, 2.5), x2 = PpmToDocX(layout, 2);
  auto c0 = Vertices(curves[0]->path);
  EXPECT_NEAR(c0.front().x, x1, 1e-9);
  EXPECT_NEAR(c0.front().y, 100 + 15, 1e-9);
  EXPECT_NEAR(c0.back().x, x2, 1e-9);
  EXPECT_NEAR(c0.back().y, 100 + 15 + 100 * 0.02, 1e-6);  // sum 100 times ratio / threshold
  auto c1 = Vertices(curves[1]->path);
  EXPECT_NEAR(c1.back().y, 100 + 15, 1e-6);  // the baseline takes it all
  // Values: the tilt-corrected one in parentheses; in ink, without antialiasing.
  auto texts = ctx.opsOf(DrawOp::Kind::Text);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0]->text, "100");
  EXPECT_EQ(texts[1]->text, "(0)");
  EXPECT_FALSE(texts[0]->state.antialias);
  EXPECT_EQ(texts[0]->state.fillColor, (Color{0, 0, 0, 1}));
  // The label stands centred under its bracket, int(0.85 * 10 + 4.5) = 13 points below it.
  const double bracketY = layout.auxscale - (((2 + 0) & 1) ? (layout.auxscale - layout.mainscale) / 2 : 0) - 4;
  EXPECT_NEAR(texts[0]->origin.x + texts[0]->advance / 2, (x1 + x2) / 2, 1e-9);
  EXPECT_NEAR(texts[0]->origin.y, bracketY - 13, 1e-9);
  // A bracket per region: down from y + 4, across, back up.
  int brackets = 0;
  for (const DrawOp* op : StrokesIn(ctx, Color{0, 0, 0, 1})) {
    auto v = Vertices(op->path);
    if (v.size() != 4) continue;
    ++brackets;
    EXPECT_DOUBLE_EQ(v[0].y - v[1].y, 4);
    EXPECT_DOUBLE_EQ(v[1].y, v[2].y);
  }
  EXPECT_EQ(brackets, 2);
  // Values hidden: curves only.
  layout.mode |= kModeIntegralValuesHidden;
  RecordingDrawContext curvesOnly;
  DrawSpectrum(*s, curvesOnly, layout, &info, 1);
  EXPECT_TRUE(curvesOnly.texts().empty());
  EXPECT_EQ(StrokesIn(curvesOnly, kSecond).size(), 2u);
}

TEST(DrawSpectrum, AdjacentNarrowIntegralLabelsAlternateRowsOrShareOneRow) {
  auto s = Make1D(1000, 0, 10, 2);
  Layout layout = Layout1D();
  layout.mode |= kModeIntegralValues;
  std::vector<IntegralRegion> regions(2);
  // Side by side, 30 points wide each, under labels ("1.2e+05") of 42 points.
  regions[0].xLow = 5.0f, regions[0].xHigh = 5.6f;
  regions[1].xLow = 5.6f, regions[1].xHigh = 6.2f;
  IntegralInfo info{&regions, 1000, 3, 10};
  RecordingDrawContext two;
  DrawSpectrum(*s, two, layout, &info, 1);
  auto t = two.opsOf(DrawOp::Kind::Text);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0]->text, "1.2e+05");
  const double r = (layout.auxscale - layout.mainscale) / 2;
  EXPECT_NEAR(std::fabs(t[0]->origin.y - t[1]->origin.y), r, 1e-9);
  layout.mode |= kModeIntegralsOneRow;
  RecordingDrawContext one;
  DrawSpectrum(*s, one, layout, &info, 1);
  t = one.opsOf(DrawOp::Kind::Text);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0]->origin.y, t[1]->origin.y);
  // The second (further left) label ends 8 points before the first one begins.
  EXPECT_NEAR(t[1]->origin.x + t[1]->advance, t[0]->origin.x - 8, 1e-9);
}

TEST(DrawSpectrum, ContourMapsDashTheirNegativeLevelsOnRequest) {
  ScopedPreferences prefs;
  auto s = Make2D(30, 20);
  for (int r = 0; r < 20; ++r)
    for (int c = 0; c < 30; ++c)
      s->Rdata[r * 30 + c] = static_cast<float>(10 * std::exp(-((c - 8) * (c - 8) + (r - 9) * (r - 9)) / 8.0) -
                                                10 * std::exp(-((c - 21) * (c - 21) + (r - 10) * (r - 10)) / 8.0));
  for (bool dashed : {false, true}) {
    prefs.prefs.flags = dashed ? uint32_t(kPrefPrintDashedLines) : 0u;
    Layout layout = Layout2D(kContourMap);
    RecordingDrawContext ctx;
    DrawSpectrum(*s, ctx, layout, nullptr, 1);
    auto positive = StrokesIn(ctx, kFirst), negative = StrokesIn(ctx, kSecond);
    ASSERT_EQ(positive.size(), 1u);
    ASSERT_EQ(negative.size(), 1u);
    EXPECT_TRUE(positive[0]->state.dash.empty());
    const std::vector<double> dash = dashed ? std::vector<double>{3, 2} : std::vector<double>{};
    EXPECT_EQ(negative[0]->state.dash, dash);
    // A crossing on a vertical grid edge lies at the page x of its column's ppm.
    const NMRFrame& f = s->frame[1];
    for (const DPoint& p : Vertices(positive[0]->path)) {
      double index = PpmToIndex(f, DocXtoppm(layout, p.x)) - 0.5;
      if (std::fabs(index - std::round(index)) < 1e-6) {
        EXPECT_NEAR(p.x, PpmToDocX(layout, IndexToPpm(f, static_cast<int64_t>(std::round(index)))), 1e-9);
      }
      EXPECT_GE(p.x, layout.box.x);
      EXPECT_LE(p.x, (layout.box.x + layout.box.width));
    }
    // Each block is clipped to its fragment.
    EXPECT_EQ(positive[0]->state.clipBox, (DRect{50, 100, 500, 300}));
    // No negative levels: no negative contours.
    layout.ContourLev[1] = 0;
    RecordingDrawContext none;
    DrawSpectrum(*s, none, layout, nullptr, 1);
    EXPECT_TRUE(StrokesIn(none, kSecond).empty());
  }
  // Cells under 2 square points during a live redraw: one pixel per cell.
  Layout small = Layout2D(kContourMap);
  small.box.width = 20, small.box.height = 15;
  gDrawingFast = true;
  RecordingDrawContext live;
  DrawSpectrum(*s, live, small, nullptr, 1);
  gDrawingFast = false;
  EXPECT_EQ(live.opsOf(DrawOp::Kind::Image).size(), 1u);
  EXPECT_TRUE(live.opsOf(DrawOp::Kind::Stroke).empty());
}

TEST(DrawSpectrum, GradientContoursWithOneLevelDrawTwoSets) {
  auto s = Make2D(10, 10);
  for (int i = 0; i < 100; ++i) s->Rdata[i] = static_cast<float>((i % 10) * (i / 10));
  Layout layout = Layout2D(kGradientContours);
  layout.ContourLev[0] = 1;
  layout.ContourLev[1] = 0;
  layout.threshold = 20;
  RecordingDrawContext ctx;
  DrawSpectrum(*s, ctx, layout, nullptr, 1);
  auto strokes = ctx.opsOf(DrawOp::Kind::Stroke);
  ASSERT_EQ(strokes.size(), 2u);
  EXPECT_NEAR(strokes[0]->state.strokeColor.alpha, 0.1, 1e-12);  // at threshold / ratio
  EXPECT_EQ(strokes[1]->state.strokeColor.alpha, 1);             // 1.5 clamped
  // The first set lies at 10, the second at 20: the lower level reaches further out.
  EXPECT_LT(strokes[0]->path.boundingBox().x, strokes[1]->path.boundingBox().x);
}

TEST(DrawSpectrum, FastPlotImageCoversItsBlockWithPixelCentresOnThePoints) {
  auto s = Make2D(40, 30);
  Layout layout = Layout2D(kFastPlot);
  SetFragments(layout.X, {2, 8});
  RecordingDrawContext ctx;
  DrawSpectrum(*s, ctx, layout, nullptr, 1);
  auto images = ctx.opsOf(DrawOp::Kind::Image);
  ASSERT_EQ(images.size(), 1u);
  const DrawOp& image = *images[0];
  const NMRFrame& fx = s->frame[1];
  const int64_t first = static_cast<int64_t>(PpmToIndex(fx, 8) - 0.5);
  // The first column's pixel is centred on its point's page x.
  const double pixel = image.rect.width / image.imageWidth;
  EXPECT_NEAR(image.rect.x + pixel / 2, PpmToDocX(layout, IndexToPpm(fx, first)), 1e-9);
  EXPECT_EQ(image.imageHeight, 30);
  EXPECT_EQ(image.state.clipBox, (DRect{50, 100, 500, 300}));
}

TEST(DrawSpectrum, StackedPlotsDrawRowsBackToFrontInAlternatingColours) {
  auto s = Make2D(50, 6);
  for (size_t i = 0; i < s->Rdata.size(); ++i) s->Rdata[i] = static_cast<float>(i % 7);
  for (uint32_t mode : {kStackedPlot, kWhiteWashed}) {
    Layout layout = Layout2D(mode);
    layout.auxscale = static_cast<float>((layout.box.x + layout.box.width) + 60);  // skew: 60 points over the rows
    RecordingDrawContext ctx;
    DrawSpectrum(*s, ctx, layout, nullptr, 1);
    auto strokes = ctx.opsOf(DrawOp::Kind::Stroke);
    ASSERT_EQ(strokes.size(), 6u);
    // Last row first (highest on the page), colours by row parity: row 5 odd.
    EXPECT_EQ(strokes[0]->state.strokeColor, kSecond);
    EXPECT_EQ(strokes[5]->state.strokeColor, kFirst);
    double previousBase = 1e9;
    for (const DrawOp* op : strokes) {
      double base = Vertices(op->path).front().y;  // row value 0 at the first point
      EXPECT_LT(base, previousBase);
      previousBase = base;
    }
    // Each row moves right by a sixth of the skew.
    EXPECT_NEAR(Vertices(strokes[0]->path).front().x - Vertices(strokes[5]->path).front().x, 60.0 * 5 / 6, 1e-9);
    auto fills = ctx.opsOf(DrawOp::Kind::Fill);
    if (mode == kWhiteWashed) {
      ASSERT_EQ(fills.size(), 6u);
      EXPECT_EQ(fills[0]->state.fillColor, (Color{1, 1, 1, 1}));
      // The fill comes before its stroke.
      EXPECT_LT(fills[1] - ctx.ops.data(), strokes[1] - ctx.ops.data());
      EXPECT_GT(fills[1] - ctx.ops.data(), strokes[0] - ctx.ops.data());
    } else {
      EXPECT_TRUE(fills.empty());
    }
  }
}

TEST(DrawSpectrum, MosaicTilesAndLabelsTheRows) {
  struct Case {
    int rows;
    size_t tiles;
    std::string lastLabel;
  };
  for (const Case& c : {Case{100, 100, "99"}, Case{60, 60, "59"}, Case{2000, 1024, "1023"}}) {
    auto s = Make2D(16, c.rows);
    Layout layout = Layout2D(kMosaic);
    RecordingDrawContext ctx;
    DrawSpectrum(*s, ctx, layout, nullptr, 1);
    auto texts = ctx.texts();
    ASSERT_EQ(texts.size(), c.tiles) << c.rows;
    EXPECT_EQ(texts.front(), "0");
    EXPECT_EQ(texts.back(), c.lastLabel);
    auto strokes = ctx.opsOf(DrawOp::Kind::Stroke);
    ASSERT_EQ(strokes.size(), c.tiles);
    if (c.rows == 60) {
      // 6 lines of 10 tiles: each tile 50 x 50 points, the first at the top left, checkerboard.
      EXPECT_EQ(strokes[0]->state.clipBox, (DRect{50, 350, 50, 50}));
      EXPECT_EQ(strokes[11]->state.clipBox, (DRect{100, 300, 50, 50}));
      EXPECT_EQ(strokes[0]->state.strokeColor, kFirst);
      EXPECT_EQ(strokes[1]->state.strokeColor, kSecond);
      EXPECT_EQ(strokes[10]->state.strokeColor, kSecond);
    }
  }
}

TEST(DrawSpectrum, TwoDIntegralsAreBoxedWithTheirValueAtTheRightEdge) {
  auto s = Make2D(100, 100);  // 10 points a ppm on each axis
  for (float& v : s->Rdata) v = 1;
  Layout layout = Layout2D(kContourMap);
  layout.mode |= kModeIntegralValues;
  std::vector<IntegralRegion> regions(2);
  regions[0].xLow = 2, regions[0].xHigh = 3, regions[0].yLow = 4, regions[0].yHigh = 6;  // 10 x 20 points
  regions[1].xLow = 4, regions[1].xHigh = 5;  // a 1D region: not drawn on a 2D plot
  IntegralInfo info{&regions, 0.5, 3, 10};
  RecordingDrawContext ctx;
  DrawSpectrum(*s, ctx, layout, &info, 1);
  auto texts = ctx.opsOf(DrawOp::Kind::Text);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->text, "100");  // 200 points of 1, halved
  EXPECT_NEAR(texts[0]->origin.x, PpmToDocX(layout, 2) + 2, 1e-9);
  EXPECT_NEAR(texts[0]->origin.y, PpmToDocY(layout, 6), 1e-9);
}

TEST(DrawSpectrum, ThreeDPlotsShowThePlaneOfTheLayoutsZ) {
  auto s = Make2D(20, 4);
  s->Zindex = 3;
  s->frame[3] = s->frame[1];
  s->frame[3].pts = 3;
  s->Rdata.assign(20 * 4 * 3, 0);
  for (int c = 0; c < 20; ++c) s->Rdata[80 + 40 + c] = 10 * std::exp(-(c - 10) * (c - 10) / 4.0f);  // plane 1, row 2
  const NMRFrame& fz = s->frame[3];
  for (int plane = 0; plane < 3; ++plane) {
    Layout layout = Layout2D(kContourMap);
    layout.Z = static_cast<float>(IndexToPpm(fz, plane));
    RecordingDrawContext ctx;
    DrawSpectrum(*s, ctx, layout, nullptr, 1);
    EXPECT_EQ(StrokesIn(ctx, kFirst).size(), plane == 1 ? 1u : 0u) << plane;
  }
  // A mosaic of a 3D spectrum of few rows: one line of tiles per plane from the shown one on.
  Layout layout = Layout2D(kMosaic);
  layout.Z = static_cast<float>(IndexToPpm(fz, 1));
  RecordingDrawContext ctx;
  DrawSpectrum(*s, ctx, layout, nullptr, 1);
  EXPECT_EQ(ctx.texts(), (std::vector<std::string>{"0,1", "1,1", "2,1", "3,1", "0,2", "1,2", "2,2", "3,2"}));
  auto strokes = ctx.opsOf(DrawOp::Kind::Stroke);
  ASSERT_EQ(strokes.size(), 8u);
  EXPECT_GT(strokes[2]->path.boundingBox().height, 1);  // row 2 of plane 1 holds the line
  EXPECT_LT(strokes[6]->path.boundingBox().height, 1e-9);
}
