// Axis scales: the tick rule, the label <-> page conversions, and what DrawXScale and DrawYScale
// put on the recording context.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/pure.h"
#include "document/brokenaxis.h"
#include "document/scales.h"
#include "platform/numtext.h"
#include "platform/recordingcontext.h"
#include "tests/document/dochelpers.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Segment {
  DPoint a, b;
};

// The straight segments of every stroke of a colour (all colours when none is given).
std::vector<Segment> Strokes(const RecordingDrawContext& ctx, const Color* colour = nullptr) {
  std::vector<Segment> out;
  for (const DrawOp* op : ctx.opsOf(DrawOp::Kind::Stroke)) {
    if (colour && !(op->state.strokeColor == *colour)) continue;
    DPoint last{};
    op->path.forEach([&](DrawPath::Op kind, const DPoint* p) {
      if (kind == DrawPath::Op::Line) out.push_back({last, p[0]});
      last = p[0];
    });
  }
  return out;
}

bool IsBreakMark(const Segment& s) {
  return std::abs(s.b.x - s.a.x - 6) < 1e-9 && std::abs(s.b.y - s.a.y - 6) < 1e-9;
}

// Every coordinate drawn is a finite number.
void ExpectFinite(const RecordingDrawContext& ctx) {
  for (const DrawOp& op : ctx.ops) {
    EXPECT_TRUE(std::isfinite(op.origin.x) && std::isfinite(op.origin.y)) << op.text;
    op.path.forEach([&](DrawPath::Op, const DPoint* p) {
      EXPECT_TRUE(std::isfinite(p[0].x) && std::isfinite(p[0].y));
    });
  }
}

NMRFrame Frame(int pts = 1000, float range = 10, float start = 0, float MHz = 400) {
  NMRFrame f;
  f.pts = pts, f.range = range, f.start = start, f.MHz = MHz, f.timeshift = 12;
  return f;
}

void SetFragments(LayoutAxis& axis, std::vector<float> values) {
  axis.values = std::move(values);
  axis.NumFrags = static_cast<uint8_t>(axis.values.size() / 2);
}

// A 1D layout over 1 .. 2, 3 .. 4 and 6 .. 8 ppm.
Layout Broken1D() {
  Layout l;
  l.box = {50, 100, 500, 400};
  l.mainscale = 80;
  l.threshold = 2;
  l.mode = kModeXAxis;
  SetFragments(l.X, {1, 2, 3, 4, 6, 8});
  return l;
}

// A 2D layout of 0 .. 10 ppm on both axes.
Layout Plain2D() {
  Layout l;
  l.box = {60, 60, 400, 400};
  l.mainscale = 50;
  l.auxscale = 460;
  l.mode = kModeXAxis | kModeYAxis;
  SetFragments(l.X, {0, 10});
  SetFragments(l.Y, {0, 10});
  return l;
}

std::vector<const DrawOp*> Texts(const RecordingDrawContext& ctx) { return ctx.opsOf(DrawOp::Kind::Text); }

}  // namespace

TEST(CommonCalc, StepsFormatsAndFirstTicks) {
  struct Case {
    double start, span, end;
    double minor;  // signed minor step
    int intervals;
    const char* format;
    double first;  // first tick
  };
  const Case cases[] = {
      {0.13, 2, 10, 1, 2, "%0.0f", 1},
      {0.02, 0.37, 3, 0.1, 5, "%#1.1f", 0.1},
      {1.000001, 0.00002, 1.001, 1e-5, 2, "%#1.5f", 1.00001},
      {-31000, 20000, 90000, 10000, 2, "%0.1e", -30000},
      {10.3, 0.37, 2, -0.1, 5, "%#1.1f", 10.3},  // descending: the step is negative
      {7, 0.0037, 6, -0.001, 5, "%#1.3f", 7},
      {5, 9, 60, 5, 2, "%0.0f", 5},              // f = 10 >= 0.725 S: step f
      {0, 25, 1000, 10, 5, "%0.0f", 0},          // f <= 0.435 S: step 5f
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.span);
    double span = c.span, end = c.end, first = kNaN;
    std::string format;
    const int packed = CommonCalc(c.start, span, end, format, first);
    EXPECT_EQ(TickIntervals(packed), c.intervals);
    EXPECT_NEAR(span, c.minor, 1e-12 * std::abs(c.minor) * 1e3);
    EXPECT_EQ(format, c.format);
    EXPECT_NEAR(first, c.first, 1e-9 * std::max(1.0, std::abs(c.first)));
    EXPECT_NEAR(end, c.end + 0.001 * span, 1e-12 * std::abs(end));
    // The major ticks fall on multiples of the major step.
    const double major = span * c.intervals;
    for (int k = FirstTickIndex(packed), i = 0; i < 12; ++i, ++k) {
      const double v = first + i * span, q = v / major;
      EXPECT_EQ(k % c.intervals == 0, std::abs(q - std::round(q)) < 1e-6) << v;
    }
  }
  // A format already chosen is kept for the other fragments of the scale.
  double span = 0.37, end = 3, first = 0;
  std::string format = "%0.0f";
  CommonCalc(0, span, end, format, first);
  EXPECT_EQ(format, "%0.0f");
  // Steps too small for one decimal digit print with an exponent, not as "0.".
  span = 2e-8, end = 1e-6, format.clear();
  CommonCalc(0, span, end, format, first);
  EXPECT_EQ(format, "%0.1e");
}

TEST(CommonCalc, UnusableSpansReturnAtOnce) {
  const double inf = std::numeric_limits<double>::infinity();
  for (double S : {0.0, -1.0, kNaN, inf}) {
    double span = S, end = 5, first = 42;
    std::string format;
    EXPECT_EQ(CommonCalc(0, span, end, format, first), 0);
    EXPECT_EQ(end, 5);
    EXPECT_EQ(first, 42);
    EXPECT_TRUE(format.empty());
  }
  double span = 1, end = kNaN, first = 0;
  std::string format;
  EXPECT_EQ(CommonCalc(0, span, end, format, first), 0);
}

TEST(ScaleConversions, RoundTripsOnBrokenAndTimeDomainAxes) {
  Layout x = Broken1D();
  Layout y = Plain2D();
  SetFragments(y.Y, {1, 2, 3, 4, 6, 8});
  const NMRFrame f = Frame();
  // Frequency dimension, every unit, values inside each fragment.
  for (int unit : {kScalePoints, kScaleHz, kScalePpm}) {
    for (double ppm : {1.25, 3.5, 7.9}) {
      const double value = unit == kScalePpm ? ppm : unit == kScaleHz ? ppm * 400 : (10 - ppm) * 100;
      SCOPED_TRACE(value);
      const double px = XPixelForLabel(x, f, false, unit, value);
      EXPECT_NEAR(px, PpmToDocX(x, ppm), 1e-9);
      EXPECT_NEAR(XLabelForPixel(x, f, false, unit, px), value, 1e-9);
      const double py = YPixelForLabel(y, f, false, unit, value);
      EXPECT_NEAR(py, PpmToDocY(y, ppm), 1e-9);
      EXPECT_NEAR(YLabelForPixel(y, f, false, unit, py), value, 1e-9);
    }
  }
  // Time domain: points and seconds; the box spans the points after the time shift.
  const double sw = 10 * 400;
  for (int unit : {kScalePoints, kScaleHz}) {
    const double scale = unit == kScalePoints ? 1 : 1 / sw;
    for (double points : {12.0, 400.0, 1012.0}) {
      const double value = points * scale;
      const double px = XPixelForLabel(x, f, true, unit, value);
      EXPECT_NEAR(px, 50 + (points - 12) * 0.5, 1e-9);
      EXPECT_NEAR(XLabelForPixel(x, f, true, unit, px), value, 1e-9);
      const double py = YPixelForLabel(y, f, true, unit, value);
      EXPECT_NEAR(YLabelForPixel(y, f, true, unit, py), value, 1e-9);
    }
    // Outside the box the inverse clamps to its ends.
    EXPECT_NEAR(XLabelForPixel(x, f, true, unit, 0), 12 * scale, 1e-12);
    EXPECT_NEAR(XLabelForPixel(x, f, true, unit, 900), 1012 * scale, 1e-12);
    EXPECT_NEAR(YLabelForPixel(y, f, true, unit, 1000), 1012 * scale, 1e-12);
  }
  // The vertical axis of a 1D layout is an intensity.
  EXPECT_DOUBLE_EQ(YPixelForLabel(x, f, false, kScalePpm, 50), 125);
  EXPECT_DOUBLE_EQ(YLabelForPixel(x, f, true, kScaleHz, 125), 50);
  // Degenerate frames give finite values.
  for (const NMRFrame& bad : {Frame(0), Frame(1000, 0), Frame(1000, 10, 0, 0)})
    for (bool td : {false, true})
      for (int unit : {kScalePoints, kScaleHz, kScalePpm}) {
        EXPECT_TRUE(std::isfinite(XPixelForLabel(x, bad, td, unit, 3.5)));
        EXPECT_TRUE(std::isfinite(XLabelForPixel(x, bad, td, unit, 200)));
      }
}

TEST(DrawXScale, BreakMarksTicksAndLabelsOnEachFragment) {
  FactoryPreferences prefs;
  Layout l = Broken1D();
  RecordingDrawContext ctx;
  DrawXScale(ctx, l, Frame(), false, kScalePpm, kScaleTicks | kScaleUnitName, 10);
  const std::vector<Segment> strokes = Strokes(ctx, &Pure(1));
  // One break mark on each side of the two gaps, none at the outer ends of the axis.
  std::vector<double> marks;
  for (const Segment& s : strokes)
    if (IsBreakMark(s)) {
      EXPECT_DOUBLE_EQ(s.a.y + 3, 80);
      marks.push_back(s.a.x + 3);
    }
  ASSERT_EQ(marks.size(), 4u);
  std::sort(marks.begin(), marks.end());
  EXPECT_NEAR(marks[0], PpmToDocX(l, 6), 1e-9);
  EXPECT_NEAR(marks[1], PpmToDocX(l, 4), 1e-9);
  EXPECT_NEAR(marks[2], PpmToDocX(l, 3), 1e-9);
  EXPECT_NEAR(marks[3], PpmToDocX(l, 2), 1e-9);
  EXPECT_NEAR(marks[1] - marks[0], 16, 1e-9);
  // Ticks of 3 and 7 points downward; every label is centred on the tick of its value (the
  // leftmost one, which would reach the unit name, is dropped).
  int minor = 0, major = 0;
  for (const Segment& s : strokes) {
    if (s.a.x != s.b.x) continue;
    EXPECT_DOUBLE_EQ(s.a.y, 80);
    if (s.a.y - s.b.y == 7) ++major;
    if (s.a.y - s.b.y == 3) ++minor;
  }
  const std::vector<const DrawOp*> texts = Texts(ctx);
  ASSERT_EQ(texts.size(), 7u);
  EXPECT_EQ(texts[0]->text, "ppm");
  EXPECT_EQ(major, 7);
  EXPECT_EQ(minor, 4);
  for (size_t i = 1; i < texts.size(); ++i) {
    const DrawOp& t = *texts[i];
    const double value = *ParseDouble(t.text);
    EXPECT_NEAR(t.origin.x + t.advance / 2, PpmToDocX(l, value), 1e-9) << t.text;
    EXPECT_NEAR(t.origin.y, 80 - 16.5, 1e-9);
    EXPECT_TRUE(BelongsToXFragments(l, value)) << t.text;
  }
}

TEST(DrawXScale, UnitNameRules) {
  FactoryPreferences prefs;
  struct Case {
    uint32_t mode;
    int options;
    bool timeDomain;
    int unit;
    const char* name;  // none: no unit name
  };
  const Case cases[] = {
      {kModeXAxis, kScaleTicks | kScaleUnitName, false, kScaleHz, "Hz"},
      {kModeXAxis, kScaleTicks | kScaleUnitName, false, kScalePoints, "points"},
      {kModeXAxis, kScaleTicks | kScaleUnitName, true, kScaleHz, "seconds"},
      {kModeXAxis, kScaleTicks | kScaleUnitName, true, kScalePoints, "points"},
      {kModeXAxis, kScaleTicks, false, kScalePpm, nullptr},
      {kModeXAxis | kModeHideScaleUnit, kScaleTicks | kScaleUnitName, false, kScalePpm, nullptr},
      {kModeXAxis, kScaleTicks | kScaleUnitName | kScaleLineOnly, false, kScalePpm, nullptr},
      // Scales on both sides: only the bottom one names its unit.
      {kModeXAxis | kModeScaleOnTop, kScaleTicks | kScaleUnitName | kScaleOppositeSide, false, kScalePpm, nullptr},
      {kModeScaleOnTop, kScaleTicks | kScaleUnitName | kScaleOppositeSide, false, kScalePpm, "ppm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    Layout l = Broken1D();
    l.mode = c.mode;
    RecordingDrawContext ctx;
    DrawXScale(ctx, l, Frame(), c.timeDomain, c.unit, c.options, 10);
    const std::vector<const DrawOp*> texts = Texts(ctx);
    const bool named = !texts.empty() && texts[0]->origin.x == 50 && !ParseDouble(texts[0]->text);
    EXPECT_EQ(named, c.name != nullptr);
    if (named && c.name) { EXPECT_EQ(texts[0]->text, c.name); }
    if (c.options & kScaleLineOnly) {
      EXPECT_TRUE(texts.empty());
      for (const Segment& s : Strokes(ctx)) EXPECT_TRUE(s.a.y == s.b.y || IsBreakMark(s)) << "no ticks";
    }
  }
}

TEST(DrawXScale, LabelsReachingTheUnitNameAreDropped) {
  FactoryPreferences prefs;
  Layout l;
  l.box = {50, 100, 500, 400};
  l.mainscale = 80;
  l.mode = kModeXAxis;
  SetFragments(l.X, {0, 10.02f});  // a label at 10 falls right at the left end of the box
  RecordingDrawContext ctx;
  DrawXScale(ctx, l, Frame(), false, kScalePpm, kScaleTicks | kScaleUnitName, 10);
  const std::vector<const DrawOp*> texts = Texts(ctx);
  ASSERT_FALSE(texts.empty());
  const double unitEnd = texts[0]->origin.x + texts[0]->advance;
  for (size_t i = 1; i < texts.size(); ++i) EXPECT_GT(texts[i]->origin.x, unitEnd) << texts[i]->text;
  const std::vector<std::string> labels = ctx.texts();
  EXPECT_EQ(std::count(labels.begin(), labels.end(), "10"), 0);
  EXPECT_EQ(std::count(labels.begin(), labels.end(), "8"), 1);
  // Without the unit name the label is drawn.
  l.mode |= kModeHideScaleUnit;
  RecordingDrawContext bare;
  DrawXScale(bare, l, Frame(), false, kScalePpm, kScaleTicks | kScaleUnitName, 10);
  const std::vector<std::string> all = bare.texts();
  EXPECT_EQ(std::count(all.begin(), all.end(), "10"), 1);
}

TEST(DrawXScale, TopSideAndGrid) {
  FactoryPreferences prefs;
  Layout l = Plain2D();
  l.mode |= kModeGrid;
  SetFragments(l.Y, {0, 4, 6, 10});
  RecordingDrawContext ctx;
  DrawXScale(ctx, l, Frame(), false, kScalePpm, kScaleTicks | kScaleGrid | kScaleOppositeSide, 10);
  // Ticks point up from the top of the box, labels 10 points above it.
  for (const Segment& s : Strokes(ctx, &Pure(1)))
    if (s.a.x == s.b.x) { EXPECT_TRUE(s.a.y == 460 && (s.b.y == 463 || s.b.y == 467)); }
  for (const DrawOp* t : Texts(ctx)) EXPECT_DOUBLE_EQ(t->origin.y, 470);
  // Grid lines in translucent grey over each Y fragment, at the ends and at every tick.
  const std::vector<Segment> grid = Strokes(ctx, &Pure(2));
  ASSERT_FALSE(grid.empty());
  for (const Segment& s : grid) {
    EXPECT_EQ(s.a.x, s.b.x);
    const bool lower = s.a.y == PpmToDocY(l, 10) && s.b.y == PpmToDocY(l, 6);
    const bool upper = s.a.y == PpmToDocY(l, 4) && s.b.y == PpmToDocY(l, 0);
    EXPECT_TRUE(lower || upper) << s.a.y << " " << s.b.y;
  }
  // Grid alone: the light grey lines and nothing else.
  RecordingDrawContext alone;
  DrawXScale(alone, l, Frame(), false, kScalePpm, kScaleGrid, 10);
  EXPECT_TRUE(alone.texts().empty());
  EXPECT_EQ(Strokes(alone).size(), Strokes(alone, &Pure(6)).size());
  EXPECT_EQ(Strokes(alone, &Pure(6)).size(), grid.size());
  // Without the layout's grid bit no grid is drawn.
  l.mode &= ~kModeGrid;
  RecordingDrawContext none;
  DrawXScale(none, l, Frame(), false, kScalePpm, kScaleGrid, 10);
  EXPECT_TRUE(none.ops.empty() || Strokes(none).empty());
}

TEST(DrawXScale, GridFollowsTheSkewOfStackedPlots) {
  FactoryPreferences prefs;
  Layout l = Plain2D();
  l.mode |= kModeGrid | uint32_t{kStackedPlot};
  l.auxscale = 520;  // the top trace ends 60 points right of the box
  RecordingDrawContext ctx;
  DrawXScale(ctx, l, Frame(), false, kScalePpm, kScaleTicks | kScaleGrid, 10);
  const std::vector<Segment> grid = Strokes(ctx, &Pure(2));
  ASSERT_FALSE(grid.empty());
  for (const Segment& s : grid) {
    EXPECT_DOUBLE_EQ(s.a.y, 60);
    EXPECT_DOUBLE_EQ(s.b.y, 460);
    EXPECT_NEAR(s.b.x - s.a.x, 60, 1e-9);
  }
}

TEST(DrawYScale, SidesAlignmentAndIntensityScale) {
  FactoryPreferences prefs;
  Layout l = Plain2D();
  // Right side of a 2D plot: at auxscale, labels 10 points right of it, baseline fs/3 below.
  RecordingDrawContext right;
  DrawYScale(right, l, Frame(), false, kScalePpm, kScaleTicks, 12);
  ASSERT_FALSE(Texts(right).empty());
  for (const DrawOp* t : Texts(right)) {
    EXPECT_DOUBLE_EQ(t->origin.x, 470);
    EXPECT_NEAR(t->origin.y + 4, PpmToDocY(l, *ParseDouble(t->text)), 1e-9);
  }
  // Left side: right-aligned 10 points left of the box, ticks pointing left.
  RecordingDrawContext left;
  DrawYScale(left, l, Frame(), false, kScalePpm, kScaleTicks | kScaleOppositeSide, 12);
  ASSERT_FALSE(Texts(left).empty());
  for (const DrawOp* t : Texts(left)) EXPECT_NEAR(t->origin.x + t->advance, 50, 1e-9) << t->text;
  for (const Segment& s : Strokes(left))
    if (s.a.y == s.b.y) { EXPECT_TRUE(s.a.x == 60 && (s.b.x == 57 || s.b.x == 53)); }
  // Without option 1 nothing is drawn.
  RecordingDrawContext silent;
  DrawYScale(silent, l, Frame(), false, kScalePpm, kScaleUnitName, 12);
  EXPECT_TRUE(silent.ops.empty());
  // 1D: an intensity scale from the scale line to the box top, at the right of the box.
  Layout one = Broken1D();
  one.threshold = 10;  // 400 points of box: intensities -200 .. 4000
  RecordingDrawContext intensity;
  DrawYScale(intensity, one, Frame(), false, kScalePpm, kScaleTicks, 10);
  const std::vector<const DrawOp*> texts = Texts(intensity);
  ASSERT_GE(texts.size(), 3u);
  for (const DrawOp* t : texts) {
    EXPECT_DOUBLE_EQ(t->origin.x, 560);
    const double v = *ParseDouble(t->text);
    EXPECT_NEAR(t->origin.y + 10.0 / 3, 100 + v / 10, 1e-9);
    EXPECT_TRUE(v >= -200 && v <= 4000) << v;
  }
}

TEST(DrawYScale, BreakMarksAndGridAcrossXFragments) {
  FactoryPreferences prefs;
  Layout l = Plain2D();
  l.mode |= kModeGrid;
  SetFragments(l.X, {0, 4, 6, 10});
  SetFragments(l.Y, {0, 4, 6, 10});
  RecordingDrawContext ctx;
  DrawYScale(ctx, l, Frame(), false, kScalePpm, kScaleTicks | kScaleGrid, 10);
  int marks = 0;
  for (const Segment& s : Strokes(ctx, &Pure(1)))
    if (IsBreakMark(s)) {
      ++marks;
      EXPECT_DOUBLE_EQ(s.a.x + 3, 460);
    }
  EXPECT_EQ(marks, 2);
  const std::vector<Segment> grid = Strokes(ctx, &Pure(2));
  ASSERT_FALSE(grid.empty());
  for (const Segment& s : grid) {
    EXPECT_EQ(s.a.y, s.b.y);
    const bool left = s.a.x == PpmToDocX(l, 10) && s.b.x == PpmToDocX(l, 6);
    const bool right = s.a.x == PpmToDocX(l, 4) && s.b.x == PpmToDocX(l, 0);
    EXPECT_TRUE(left || right);
  }
}

TEST(Scales, BadAxesDrawWithoutTheBadItems) {
  FactoryPreferences prefs;
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    std::vector<float> fragments;
    NMRFrame frame;
    bool timeDomain;
    float threshold;
    double fontSize;
  };
  const Case cases[] = {
      {"NaN ppm", {nan, 2, 3, 4}, Frame(), false, 1, 10},
      {"infinite ppm", {1, inf}, Frame(), false, 1, 10},
      {"zero-width fragment", {2, 2, 3, 4}, Frame(), false, 1, 10},
      {"flat intensity", {1, 2}, Frame(), false, 0, 10},
      {"no points", {1, 2}, Frame(0), true, 1, 10},
      {"0 Hz", {1, 2}, Frame(1000, 10, 0, 0), true, 1, 10},
      {"font size 0", {1, 2}, Frame(), false, 1, 0},
      {"NaN font size", {1, 2}, Frame(), false, 1, kNaN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool twoD : {false, true}) {
      Layout l = twoD ? Plain2D() : Broken1D();
      l.mode |= kModeGrid;
      l.threshold = c.threshold;
      SetFragments(l.X, c.fragments);
      if (twoD) SetFragments(l.Y, c.fragments);
      for (int unit : {kScalePoints, kScaleHz, kScalePpm}) {
        RecordingDrawContext ctx;
        const int options = kScaleTicks | kScaleGrid | kScaleUnitName;
        DrawXScale(ctx, l, c.frame, c.timeDomain, unit, options, c.fontSize);
        DrawYScale(ctx, l, c.frame, c.timeDomain, unit, options, c.fontSize);
        ExpectFinite(ctx);
      }
    }
  }
}

TEST(DrawXScale, TicksPerFragmentAreCappedAndLabelsKeepTheirPoint) {
  FactoryPreferences prefs;
  // A box of a billion points would want tens of millions of ticks: 10,000 are drawn.
  Layout huge = Broken1D();
  huge.box.width = 1e9;
  SetFragments(huge.X, {0, 10});
  RecordingDrawContext ctx;
  DrawXScale(ctx, huge, Frame(), false, kScalePpm, kScaleTicks, 10);
  size_t ticks = 0;
  for (const Segment& s : Strokes(ctx)) ticks += s.a.x == s.b.x;
  EXPECT_EQ(ticks, static_cast<size_t>(kMaxTicksPerFragment));
  // In a decimal-comma locale the labels still read with a point.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 locale not installed (run ./setup.sh)";
  Layout l = Broken1D();
  SetFragments(l.X, {1, 2});
  RecordingDrawContext comma;
  DrawXScale(comma, l, Frame(), false, kScalePpm, kScaleTicks, 10);
  std::setlocale(LC_ALL, saved.c_str());
  const std::vector<std::string> labels = comma.texts();
  ASSERT_FALSE(labels.empty());
  for (const std::string& t : labels) EXPECT_EQ(t.find(','), std::string::npos) << t;
  EXPECT_NE(std::find(labels.begin(), labels.end(), "1.2"), labels.end());
}
