// Scales and peak labels on real spectra, opened headless and peak-picked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/displaybuffer.h"
#include "core/peaks.h"
#include "document/brokenaxis.h"
#include "document/nmrdocument.h"
#include "document/peaklabels.h"
#include "document/scales.h"
#include "import/detect.h"
#include "platform/numtext.h"
#include "platform/recordingcontext.h"
#include "tests/document/dochelpers.h"
#include "tests/support/testsupport.h"

namespace {

// Opens a data set without a window. A file that cannot be read gives null, so callers have to
// check the result before using it.
std::unique_ptr<NMRdocument> Open(const std::string& relative) {
  Dossier dossier;
  dossier.file = dossier.path = SharedDataPath(relative);
  FillDossier(dossier);
  std::unique_ptr<FID> fid = ReadXFile(&dossier, true).fid;
  return fid ? NewNMRdocument(std::move(fid), false) : nullptr;
}

// Takes absolute values, so a negative peak can be the largest too; an empty vector gives 0.
float LargestMagnitude(const std::vector<float>& v) {
  float m = 0;
  for (float x : v) m = std::max(m, std::abs(x));
  return m;
}

}  // namespace

TEST(LabelsOnRealData, AspirinLabelRowAndScale) {
  REQUIRE_SHARED_DATA("bruker/aspirin_1h_bigendian/1");
  ScopedRecordingServices services;
  FactoryPreferences prefs;
  std::unique_ptr<NMRdocument> doc = Open("bruker/aspirin_1h_bigendian/1/acqus");
  ASSERT_TRUE(doc && doc->page && doc->spectrum);
  Spectrum& s = *doc->spectrum;
  // Has to come before the buffer is read for its largest value.
  ASSERT_EQ(FillBuffer(s), 0);
  const NMRFrame& f = s.frame[s.Xindex];
  IntegralRegion all;
  all.xHigh = f.start + f.range, all.xLow = f.start;
  const float top = LargestMagnitude(s.buffer);
  // Picks over the whole axis from 2% of the largest point up. The upper limit of ten times that
  // point lies beyond the data, so no peak is cut off for being too tall.
  const std::vector<float> peaks = PeakList(s, all, false, 0.02 * top, 10 * top, 0);
  ASSERT_GT(peaks.size(), 10u);
  ASSERT_TRUE(std::is_sorted(peaks.begin(), peaks.end()));
  Layout& l = doc->page->layouts[0];
  // Chosen so that top / threshold is 0.8 of the box height, for example 320 in a box 400 high.
  l.threshold = top / (0.8f * static_cast<float>(l.box.height));
  RecordingDrawContext ctx;
  DrawFrequencies(s, ctx, l, peaks, doc->page->fontSize, false);
  // One label per peak, each slot at least one font size from the next; every leader ends at its
  // peak's x.
  const std::vector<const DrawOp*> labels = ctx.opsOf(DrawOp::Kind::Text);
  ASSERT_EQ(labels.size(), peaks.size());
  const double a = labels[0]->state.fontSize;
  // The peaks rise in ppm while page x falls, so the earlier label is the one further right and
  // the difference is positive.
  for (size_t i = 1; i < labels.size(); ++i) EXPECT_GE(labels[i - 1]->origin.x - labels[i]->origin.x, a - 1e-9);
  // Keeps the last x of each subpath: a move adds an entry and each later point overwrites it, so
  // a leader through x = 10, 12 and 12.5 leaves 12.5.
  std::vector<double> leaderEnds;
  for (const DrawOp* op : ctx.opsOf(DrawOp::Kind::Stroke))
    op->path.forEach([&](DrawPath::Op kind, const DPoint* p) {
      if (kind == DrawPath::Op::Move) leaderEnds.push_back(p[0].x);
      else leaderEnds.back() = p[0].x;
    });
  for (float ppm : peaks) {
    const double x = PpmToDocX(l, ppm);
    EXPECT_TRUE(std::any_of(leaderEnds.begin(), leaderEnds.end(), [&](double e) { return std::abs(e - x) < 1e-9; }))
        << ppm;
  }
  // The scale's labels sit at the page x of their values, with and without the denser labels.
  for (uint32_t denser : {0u, uint32_t{kModeMoreScaleLabels}}) {
    // A copy, so that the denser mode bit does not stay on in the page's own layout.
    Layout scaled = l;
    scaled.mode |= denser;
    RecordingDrawContext scale;
    DrawXScale(scale, scaled, f, false, kScalePpm, kScaleTicks | kScaleUnitName, doc->page->fontSize);
    size_t values = 0;
    for (const DrawOp* t : scale.opsOf(DrawOp::Kind::Text)) {
      const std::optional<double> value = ParseDouble(t->text);
      if (!value) continue;  // the unit name
      ++values;
      // The text is centred on its value, so half its advance is added to the origin before
      // comparing.
      EXPECT_NEAR(t->origin.x + t->advance / 2, PpmToDocX(l, *value), 1e-6) << t->text;
    }
    EXPECT_GE(values, denser ? 6u : 3u);
  }
  EXPECT_TRUE(services->alerts.empty());
  DisposeDocument(*doc);
}

TEST(LabelsOnRealData, CosyLabelsNeverOverlap) {
  REQUIRE_SHARED_DATA("bruker/cyclosporin_cosy/1");
  ScopedRecordingServices services;
  FactoryPreferences prefs;
  std::unique_ptr<NMRdocument> doc = Open("bruker/cyclosporin_cosy/1/acqus");
  ASSERT_TRUE(doc && doc->page && doc->spectrum);
  const Spectrum& s = *doc->spectrum;
  ASSERT_NE(s.Yindex, 0);
  const float top = LargestMagnitude(s.Rdata);
  // The lowest threshold (halving from a quarter of the largest point) that stays within 200 peaks.
  PickedPeaks list;
  // The fractions run 1/4, 1/8 and so on down to 1/512, at most eight trials. Each picks into a
  // fresh list, so the one that fails and ends the loop leaves the last good list untouched.
  for (float fraction = 0.25f; fraction > 1e-3f; fraction /= 2) {
    PickedPeaks trial;
    PeakPicking2DOptions o;
    o.threshold = fraction * top, o.upper = 10 * top;
    if (AugmentedList(trial, s, IntegralRegion{}, o) <= 0) break;
    list = trial;
  }
  services->alerts.clear();
  ASSERT_GT(list.count(), 30u);
  RecordingDrawContext ctx;
  const std::vector<PeakLabel> labels = DrawMaxima(s, ctx, doc->page->layouts[0], list.values, doc->page->fontSize, false);
  // A label that found no room still has its entry, with placed false, so the labels match the
  // peaks in number.
  ASSERT_EQ(labels.size(), list.count());
  size_t placed = 0;
  for (size_t i = 0; i < labels.size(); ++i) {
    placed += labels[i].placed;
    // Starting at i + 1 checks each pair once and never a label against itself. ASSERT ends the
    // test at the first overlap instead of reporting thousands.
    for (size_t j = i + 1; j < labels.size(); ++j)
      ASSERT_FALSE(RectsOverlap(labels[i].rect, labels[j].rect)) << i << " " << j;
  }
  // Overlap could be avoided by placing hardly any labels, so more than half must have found a
  // place.
  EXPECT_GT(placed, labels.size() / 2);
  DisposeDocument(*doc);
}
