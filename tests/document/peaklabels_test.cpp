// Peak labels: the 1D label row with its groups and leaders, and the 2D labels on their spiral.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include "core/pure.h"
#include "document/brokenaxis.h"
#include "document/peaklabels.h"
#include "platform/numtext.h"
#include "platform/recordingcontext.h"
#include "tests/document/dochelpers.h"

namespace {

// 1000 points over 0 .. 10 ppm at 400 MHz (4 Hz a point), with Lorentzian lines (height, centre
// point, full width at half height in points) in the display buffer.
struct Line {
  double height, centre, width;
};
std::unique_ptr<Spectrum> Spectrum1D(const std::vector<Line>& lines) {
  auto s = std::make_unique<Spectrum>();
  s->Xindex = 1;
  s->frame[1].pts = 1000;
  s->frame[1].range = 10;
  s->frame[1].MHz = 400;
  s->flags = kSpecReal;
  s->buffer.assign(1000, 0);
  for (const Line& l : lines)
    for (int i = 0; i < 1000; ++i) {
      const double u = (i - l.centre) / (l.width / 2);
      s->buffer[static_cast<size_t>(i)] += static_cast<float>(l.height / (1 + u * u));
    }
  s->Rdata = s->buffer;
  return s;
}

void SetFragments(LayoutAxis& axis, std::vector<float> values) {
  axis.values = std::move(values);
  axis.NumFrags = static_cast<uint8_t>(axis.values.size() / 2);
}

Layout Layout1D(double x = 50, double width = 500) {
  Layout l;
  l.box = {x, 100, width, 400};
  l.mainscale = 80;
  l.threshold = 10;  // 1000 intensity units = 100 points
  l.mode = kModeXAxis | kModeFrequencies;
  SetFragments(l.X, {0, 10});
  return l;
}

// The rotated labels of a recording, in order.
std::vector<const DrawOp*> Labels(const RecordingDrawContext& ctx) { return ctx.opsOf(DrawOp::Kind::Text); }

// The subpaths of the strokes, each as its list of points.
std::vector<std::vector<DPoint>> Subpaths(const RecordingDrawContext& ctx) {
  std::vector<std::vector<DPoint>> out;
  for (const DrawOp* op : ctx.opsOf(DrawOp::Kind::Stroke))
    op->path.forEach([&](DrawPath::Op kind, const DPoint* p) {
      if (kind == DrawPath::Op::Move) out.emplace_back();
      if (!out.empty()) out.back().push_back(p[0]);
    });
  return out;
}

void ExpectFinite(const RecordingDrawContext& ctx) {
  for (const DrawOp& op : ctx.ops) {
    EXPECT_TRUE(std::isfinite(op.origin.x) && std::isfinite(op.origin.y)) << op.text;
    op.path.forEach([&](DrawPath::Op, const DPoint* p) {
      EXPECT_TRUE(std::isfinite(p[0].x) && std::isfinite(p[0].y));
    });
  }
}

}  // namespace

TEST(LabelGroups, MergingAndTheLeftPush) {
  // Ten peaks within 20 points: one group of ten, centred on their mean.
  std::vector<double> xs;
  for (int i = 9; i >= 0; --i) xs.push_back(300 + 2 * i);
  std::vector<LabelGroup> g = LabelGroups(xs, 10, 550);
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0].count, 10u);
  EXPECT_DOUBLE_EQ(g[0].x, 309);
  EXPECT_DOUBLE_EQ(g[0].right, 358);  // int(309 + 0.5 + 10 * (5 - 0.15))
  EXPECT_DOUBLE_EQ(g[0].left, 258);
  // A merge that moves a group onto the one before it merges again on the next pass.
  g = LabelGroups({100, 80, 78, 76, 74, 72, 70}, 10, 550);
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0].count, 7u);
  // The first group stays inside the box.
  g = LabelGroups({295, 293, 291}, 10, 297);
  ASSERT_EQ(g.size(), 1u);
  EXPECT_DOUBLE_EQ(g[0].right, 297);
  // Past the left edge of the page: the leftmost group starts at 0 and pushes the next one, which
  // then touches it; a group clear of them stays.
  g = LabelGroups({200, 55, 7, 6, 5, 4, 3}, 10, 550);
  ASSERT_EQ(g.size(), 3u);
  EXPECT_EQ(g[2].count, 5u);
  EXPECT_DOUBLE_EQ(g[2].left, 0);
  EXPECT_DOUBLE_EQ(g[2].right, 50);
  EXPECT_DOUBLE_EQ(g[1].left, 50);
  EXPECT_DOUBLE_EQ(g[1].right, 60);
  EXPECT_DOUBLE_EQ(g[0].right, 204);
  // Separate slots do not move.
  g = LabelGroups({300, 200}, 10, 550);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_DOUBLE_EQ(g[0].right, 304);
  EXPECT_DOUBLE_EQ(g[1].left, 194);
}

TEST(DrawFrequencies, LabelsLeadersAndValues) {
  FactoryPreferences prefs;  // 3 decimals, "iScaleOffset" 8
  // Lines at points 200 and 700: ppm 8 and 3 (index2ppm of the point centres).
  auto s = Spectrum1D({{1000, 200, 5}, {500, 700, 5}});
  const Layout l = Layout1D();
  const NMRFrame& f = s->frame[1];
  const std::vector<float> peaks = {static_cast<float>(index2ppm(f, 700.5)), static_cast<float>(index2ppm(f, 200.5))};
  RecordingDrawContext ctx;
  DrawFrequencies(*s, ctx, l, peaks, 10, false);
  const std::vector<const DrawOp*> labels = Labels(ctx);
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0]->text, "2.995");
  EXPECT_EQ(labels[1]->text, "7.995");
  // Rotated +90 degrees, reading upward, ending at the box top: the longest label ("-10.000",
  // 7 characters of 6 points) fixes the baseline.
  const double L = 500 - 7 * 6;
  for (const DrawOp* t : labels) {
    EXPECT_NEAR(t->textToBase.a, 0, 1e-12);
    EXPECT_GT(t->textToBase.b, 0);
    EXPECT_DOUBLE_EQ(t->origin.y, L);
    EXPECT_EQ(t->state.fillColor, Pure(4));
    EXPECT_DOUBLE_EQ(t->state.fontSize, 10);
  }
  // Bent leaders from the foot of each label to its peak's x, and a tick just above the peak.
  const std::vector<std::vector<DPoint>> paths = Subpaths(ctx);
  ASSERT_EQ(paths.size(), 4u);
  for (int i = 0; i < 2; ++i) {
    const double x = PpmToDocX(l, peaks[static_cast<size_t>(i)]);
    const double yPeak = PpmToDocY(l, s->buffer[i == 0 ? 700 : 200]);
    const std::vector<DPoint>& leader = paths[static_cast<size_t>(2 * i)];
    const std::vector<DPoint>& tick = paths[static_cast<size_t>(2 * i + 1)];
    ASSERT_EQ(leader.size(), 3u);
    EXPECT_DOUBLE_EQ(leader[0].x, labels[static_cast<size_t>(i)]->origin.x - 3.5);
    EXPECT_DOUBLE_EQ(leader[0].y, L);
    EXPECT_DOUBLE_EQ(leader[1].y, L - 8);
    EXPECT_DOUBLE_EQ(leader[2].x, x);
    EXPECT_DOUBLE_EQ(leader[2].y, L - 8 - 25);  // slant: a sixteenth of the box height, at most 4 ticks
    ASSERT_EQ(tick.size(), 2u);
    EXPECT_DOUBLE_EQ(tick[0].x, x);
    EXPECT_DOUBLE_EQ(tick[0].y, yPeak + 16);
    EXPECT_DOUBLE_EQ(tick[1].y, yPeak + 8);
  }
  // "iScaleOffset" 0: the tick height falls back to 4 and no separate tick is drawn.
  prefs.prefs.scaleOffset = 0;
  RecordingDrawContext plain;
  DrawFrequencies(*s, plain, l, peaks, 10, false);
  const std::vector<std::vector<DPoint>> leaders = Subpaths(plain);
  ASSERT_EQ(leaders.size(), 2u);
  for (const std::vector<DPoint>& leader : leaders) {
    ASSERT_EQ(leader.size(), 3u);
    EXPECT_DOUBLE_EQ(leader[1].y, L - 4);
    EXPECT_DOUBLE_EQ(leader[2].y, L - 4 - 16);
  }
  prefs.prefs.scaleOffset = 8;
  // In Hz, with widths: the value, then the width at half height in whole Hz (5 points, 20 Hz).
  Layout widths = l;
  widths.mode |= kModeShowWidths;
  RecordingDrawContext hz;
  DrawFrequencies(*s, hz, widths, peaks, 10, true);
  EXPECT_EQ(hz.texts(), (std::vector<std::string>{"1198.000 (20 Hz)", "3198.000 (20 Hz)"}));
}

TEST(DrawFrequencies, LeaderWithoutRoomForTheBend) {
  FactoryPreferences prefs;
  // A line reaching just under the label row gets a straight leader; one above it none.
  auto s = Spectrum1D({{3300, 200, 5}, {5000, 700, 5}});
  const Layout l = Layout1D();
  const NMRFrame& f = s->frame[1];
  const std::vector<float> peaks = {static_cast<float>(index2ppm(f, 700.5)), static_cast<float>(index2ppm(f, 200.5))};
  RecordingDrawContext ctx;
  DrawFrequencies(*s, ctx, l, peaks, 10, false);
  const std::vector<std::vector<DPoint>> paths = Subpaths(ctx);
  ASSERT_EQ(paths.size(), 1u);
  ASSERT_EQ(paths[0].size(), 2u);
  EXPECT_DOUBLE_EQ(paths[0][1].x, PpmToDocX(l, peaks[1]));
  EXPECT_DOUBLE_EQ(paths[0][1].y, 458 - 8);
  EXPECT_EQ(Labels(ctx).size(), 2u);
}

TEST(DrawFrequencies, CrowdedPageAndBrokenAxis) {
  FactoryPreferences prefs;
  auto s = Spectrum1D({});
  // 60 labels on a page 300 points wide at font size 10: 9 points apart, not 5.
  Layout l = Layout1D(3, 294);
  std::vector<float> peaks;
  for (int i = 0; i < 60; ++i) peaks.push_back(0.1f + 0.16f * i);
  RecordingDrawContext ctx;
  DrawFrequencies(*s, ctx, l, peaks, 10, false);
  const std::vector<const DrawOp*> labels = Labels(ctx);
  ASSERT_EQ(labels.size(), 60u);
  for (size_t i = 1; i < labels.size(); ++i) {
    EXPECT_DOUBLE_EQ(labels[i - 1]->origin.x - labels[i]->origin.x, 9);
    EXPECT_DOUBLE_EQ(labels[i]->state.fontSize, 9);
  }
  EXPECT_GE(labels.back()->origin.x - 0.75 * 9, -1e-9) << "pushed clear of the left edge";
  // Peaks outside the visible fragments get no label.
  Layout broken = Layout1D();
  SetFragments(broken.X, {1, 2, 5, 6});
  RecordingDrawContext cut;
  DrawFrequencies(*s, cut, broken, std::vector<float>{0.5f, 1.5f, 3, 5.5f, 9}, 10, false);
  EXPECT_EQ(cut.texts(), (std::vector<std::string>{"1.500", "5.500"}));
}

TEST(DrawMaxima, SpiralParkingAndOrder) {
  FactoryPreferences prefs;
  auto s = Spectrum1D({});
  s->Yindex = 2;
  s->frame[2] = s->frame[1];
  Layout l;
  l.box = {50, 50, 500, 500};
  SetFragments(l.X, {0, 4, 6, 10});
  SetFragments(l.Y, {0, 10});
  // 250 peaks on one spot, and three elsewhere; two of them outside the X fragments.
  std::vector<float> peaks;
  for (int i = 0; i < 250; ++i) peaks.insert(peaks.end(), {2, 5});
  peaks.insert(peaks.end(), {8, 3, 5, 7, 4.5f, 3});
  RecordingDrawContext ctx;
  const std::vector<PeakLabel> labels = DrawMaxima(*s, ctx, l, peaks, 10, false);
  ASSERT_EQ(labels.size(), 251u);
  for (size_t i = 1; i < labels.size(); ++i) EXPECT_LE(LowestPPM(labels[i - 1], labels[i]), 0);
  EXPECT_EQ(labels[0].text, "8.000, 3.000");
  EXPECT_EQ(labels[0].x, 8);
  // The crowded labels go farther out in turn: their leaders end on the rings of the spiral,
  // ring by ring, until no place is left; the rest are parked.
  double lastRadius = 0;
  size_t parked = 0, ringsUsed = 0;
  for (size_t i = 1; i < labels.size(); ++i) {
    const PeakLabel& p = labels[i];
    if (!p.placed) {
      ++parked;
      EXPECT_EQ(p.rect, (DRect{-1000, -1000, 0, 0}));
      continue;
    }
    const double dx = p.end.x - p.px, dy = p.end.y - p.py;
    int ring = -1;
    for (int j = 0; j < 20; ++j) {
      const double f = (1 + 0.2 * j) * 0.1 + 0.05;
      for (double len : {std::hypot(71, 97), std::hypot(114, 37), 120.0})
        if (std::abs(std::hypot(dx, dy) - f * len) < 1e-9) ring = j;
    }
    ASSERT_GE(ring, 0) << i;
    const double radius = (1 + 0.2 * ring) * 0.1 + 0.05;
    EXPECT_GE(radius, lastRadius - 1e-12);
    if (radius > lastRadius) ++ringsUsed;
    lastRadius = radius;
  }
  EXPECT_GT(ringsUsed, 3u);
  EXPECT_GT(parked, 100u);
  // Crosses on every visible peak, texts only for the placed labels.
  size_t placed = 0;
  for (const PeakLabel& p : labels) placed += p.placed;
  EXPECT_EQ(ctx.texts().size(), placed);
  EXPECT_EQ(Subpaths(ctx).size(), 2 * labels.size() + placed);
  // No two labels overlap.
  for (size_t i = 0; i < labels.size(); ++i)
    for (size_t j = i + 1; j < labels.size(); ++j) ASSERT_FALSE(RectsOverlap(labels[i].rect, labels[j].rect));
}

TEST(DrawMaxima, TextsInHzAndIntensities) {
  FactoryPreferences prefs;
  // Two planes of 1000 x 1000 points: the labels read the displayed one.
  auto s = Spectrum1D({});
  s->Yindex = 2;
  s->frame[2] = s->frame[1];
  s->frame[2].MHz = 100;
  s->Rdata.assign(2000000, 0);
  s->offset = 1000000;
  s->Rdata[1000000 + 500 * 1000 + 250] = 12345.678f;
  Layout l;
  l.box = {50, 50, 500, 500};
  SetFragments(l.X, {0, 10});
  SetFragments(l.Y, {0, 10});
  const NMRFrame& f = s->frame[1];
  const std::vector<float> peak = {static_cast<float>(IndexToPpm(f, 250)), static_cast<float>(IndexToPpm(f, 500))};
  RecordingDrawContext hz;
  DrawMaxima(*s, hz, l, peak, 10, true);
  EXPECT_EQ(hz.texts(), (std::vector<std::string>{FormatC("%0.3f, %0.3f", peak[0] * 400.0, peak[1] * 100.0)}));
  l.mode |= kModeShowWidths;
  RecordingDrawContext widths;
  const std::vector<PeakLabel> labels = DrawMaxima(*s, widths, l, peak, 10, false);
  EXPECT_EQ(widths.texts(), (std::vector<std::string>{"1.235e+04"}));
  // The first candidate: up and right, the text 0.15 font sizes above the rectangle's bottom.
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_DOUBLE_EQ(labels[0].end.x, labels[0].px + 0.15 * 71);
  EXPECT_DOUBLE_EQ(labels[0].rect.y, labels[0].py + 0.15 * 97);
  EXPECT_DOUBLE_EQ(widths.opsOf(DrawOp::Kind::Text)[0]->origin.y, labels[0].rect.y + 1.5);
}

TEST(DrawMaxima, SameAsTheDirectRuleOnRandomPeaks) {
  std::mt19937 random(17);
  std::uniform_real_distribution<double> where(0, 300), width(30, 90);
  std::vector<PeakLabel> labels(2000);
  std::vector<double> widths;
  for (PeakLabel& l : labels) {
    l.px = 100 + where(random), l.py = 100 + where(random);
    widths.push_back(width(random));
  }
  std::vector<PeakLabel> direct = labels;
  PlaceLabels(labels, widths, 10);
  // Each label at its first candidate that meets no label placed before it, compared with all.
  std::vector<DRect> taken;
  for (size_t i = 0; i < direct.size(); ++i) {
    DRect found{-1000, -1000, 0, 0};
    for (int c = 0; c < kLabelCandidates; ++c) {
      DPoint end;
      const DRect r = LabelCandidate(direct[i], c, widths[i], 10, end);
      if (std::none_of(taken.begin(), taken.end(), [&](const DRect& t) { return RectsOverlap(r, t); })) {
        found = r;
        taken.push_back(r);
        break;
      }
    }
    ASSERT_EQ(labels[i].rect, found) << i;
  }
  EXPECT_GT(taken.size(), 100u);
  EXPECT_LT(taken.size(), 2000u);
}

TEST(PeakLabels, BadInputDrawsWithoutTheBadItems) {
  FactoryPreferences prefs;
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  auto s = Spectrum1D({{1000, 300, 4}});
  s->buffer[400] = nan;
  s->Yindex = 2;
  s->frame[2] = s->frame[1];
  s->Rdata.assign(1000000, nan);
  const std::vector<float> peaks = {nan, 5, inf, 2, 7, nan, 7, 3, -inf, 6, 6, 6};
  for (double fontSize : {10.0, 0.0, std::numeric_limits<double>::quiet_NaN(), 1e9}) {
    for (float threshold : {10.0f, 0.0f}) {
      for (std::vector<float> fragments : std::vector<std::vector<float>>{{0, 10}, {2, 2, 6, 8}, {nan, 4}}) {
        Layout one = Layout1D();
        one.threshold = threshold;
        one.mode |= kModeShowWidths;
        SetFragments(one.X, fragments);
        Layout two = one;
        SetFragments(two.Y, fragments);
        RecordingDrawContext ctx;
        DrawFrequencies(*s, ctx, one, peaks, fontSize, true);
        DrawMaxima(*s, ctx, two, peaks, fontSize, false);
        ExpectFinite(ctx);
      }
    }
  }
}
