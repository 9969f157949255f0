// The processing commands other than the transform, mode by mode: suppression, linear
// prediction, symmetrisation and tilt, binning, covariance and automatic phasing.
#include <gtest/gtest.h>

#include <cmath>

#include "core/datamovers.h"
#include "core/preferences.h"
#include "document/commands.h"
#include "document/nmrdocument.h"
#include "tests/document/dochelpers.h"
#include "tests/document/docfixture.h"
#include "tests/support/testsupport.h"

using docfixture::Axis;
using docfixture::Line;

namespace {

const Axis kProton{1024, 6000, 500, 4.7};

// A document of the given raw data, left in the time domain when asked, with hooks that record
// the dialogs opened.
struct Fixture {
  ScopedRecordingServices services;
  FactoryPreferences prefs;
  TempDir dir;
  ScopedDocumentHooks hooks;
  std::unique_ptr<NMRdocument> doc;
  int dialogs = 0;

  Fixture(std::unique_ptr<FID> (*make)(const TempDir&), bool timeDomain) {
    if (timeDomain) global->flags |= kPrefShowPlan;
    doc = NewNMRdocument(make(dir), false);
    global->flags &= ~kPrefShowPlan;
    hooks->showSuppressionDialog = [this](NMRdocument&, HighPassFilterStep&) { ++dialogs; };
    hooks->showPrediction = [this](NMRdocument&, const std::vector<PredictionRegion>&, int, int) { ++dialogs; };
    hooks->showBinsDialog = [this](NMRdocument&, const std::vector<float>&) { ++dialogs; };
  }
};

// A strong "solvent" line 500 Hz from the carrier and a weaker signal.
std::unique_ptr<FID> SolventFID(const TempDir& dir) {
  return docfixture::OneD(dir.file("fid"), kProton, {{500, 10}, {-1500, 1}});
}

std::unique_ptr<FID> Square2D(const TempDir& dir) {
  return docfixture::TwoD(dir.file("ser"), {64, 6000, 500, 4.7, 1, 'H', 0.01}, {32, 6000, 500, 4.7, 1, 'H', 0.01},
                          {{{1000, 1}, {-700, 1}}, {{-700, 1}, {1000, 1}}, {{1800, 0.5}, {1800, 0.5}}});
}

std::unique_ptr<FID> Oblong2D(const TempDir& dir) {
  return docfixture::TwoD(dir.file("ser"), {512, 6000, 500, 4.7, 1, 'H', 0.05}, {16, 12000, 125, 70, 13, 'C', 0.01},
                          {{{1000, 1}, {-700, 1}}});
}

// The largest magnitude within three points of a ppm.
double MagnitudeAt(const Spectrum& s, double ppm) {
  const NMRFrame& f = s.frame[s.Xindex];
  const int64_t k = ValidIndex(f, ppm);
  double m = 0;
  for (int64_t j = std::max<int64_t>(k - 3, 0); j <= std::min<int64_t>(k + 3, f.pts - 1); ++j)
    m = std::max(m, static_cast<double>(std::hypot(s.Rdata[j], s.Idata.empty() ? 0.0f : s.Idata[j])));
  return m;
}

}  // namespace

// DoSuppress, mode by mode, with and without a stored step.
TEST(DoSuppress, Modes) {
  struct Case {
    const char* what;
    bool stored;  // a step with one frequency exists
    int mode;
    bool returns, runs;
    int dialogs;
    int16_t count;
  };
  const Case cases[] = {
      {"run without a step", false, 2, false, false, 0, -1},
      {"replay without a step creates an empty one", false, 3, true, false, 0, 0},
      {"get without a step creates an empty one", false, 0, true, false, 0, 0},
      {"dialog without a step proposes the middle", false, 1, true, false, 1, 1},
      {"dialog", true, 1, true, false, 1, 1},
      {"get", true, 0, true, false, 0, 1},
      {"run", true, 2, true, true, 0, 1},
      {"replay", true, 3, true, true, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f(SolventFID, true);
    ASSERT_TRUE(f.doc);
    NMRdocument& d = *f.doc;
    const NMRFrame& frame = d.spectrum->frame[1];
    if (c.stored) {
      HighPassFilterStep& hp = *AddPlanStep(*d.plan, PlanStep::Key(1, kHighPassFilter))->as<HighPassFilterStep>();
      hp.frequencies[0] = static_cast<float>(docfixture::PpmOf(kProton, 500));
      hp.count = 1;
      hp.selectivity = 32;
    }
    const std::vector<float> before = d.spectrum->Rdata;
    PlanStep* step = DoSuppress(d, c.mode);
    EXPECT_EQ(step != nullptr, c.returns);
    EXPECT_EQ(f.dialogs, c.dialogs);
    EXPECT_EQ(d.performed, c.runs ? PerformedSuppression(1) : 0u);
    EXPECT_EQ(d.spectrum->Rdata != before, c.runs);
    if (!step) {
      EXPECT_TRUE(d.plan->empty());
      continue;
    }
    const HighPassFilterStep& hp = *step->as<HighPassFilterStep>();
    EXPECT_EQ(hp.count, c.count);
    if (!c.stored && c.mode == 1) {
      EXPECT_FLOAT_EQ(hp.frequencies[0], frame.start + frame.range / 2);
      EXPECT_EQ(hp.selectivity, 32);
    }
    if (c.runs) {
      // Transformed, the solvent line (ten times the signal) is gone and the other signal stays.
      DoFT(d, kFTReplay);
      const double solvent = MagnitudeAt(*d.spectrum, docfixture::PpmOf(kProton, 500));
      const double signal = MagnitudeAt(*d.spectrum, docfixture::PpmOf(kProton, -1500));
      EXPECT_LT(solvent, 0.02 * signal);
    }
  }
}

// The selectivity is at most a quarter of the points, and half a digital-filter delay of more
// than 32 points when that is smaller.
TEST(DoSuppress, SelectivityBounds) {
  struct Case {
    float timeshift;
    int16_t stored, used;
  };
  for (const Case& c : {Case{-10, 100, 100}, Case{-80, 100, 40}, Case{-10, 400, 256}, Case{-80, 30, 30}}) {
    SCOPED_TRACE(c.stored);
    Fixture f(SolventFID, true);
    ASSERT_TRUE(f.doc);
    ASSERT_EQ(f.doc->spectrum->frame[1].pts, 1024);
    f.doc->spectrum->frame[1].timeshift = c.timeshift;
    HighPassFilterStep& hp = *AddPlanStep(*f.doc->plan, PlanStep::Key(1, kHighPassFilter))->as<HighPassFilterStep>();
    hp.frequencies[0] = 5;
    hp.count = 1;
    hp.selectivity = c.stored;
    DoSuppress(*f.doc, 3);
    EXPECT_EQ(hp.selectivity, c.used);
  }
}

// DoLP: the dialog sees the regions counted from the first kept point; edited values are bounded
// and run; a negative number of signals ends the list; mode 7 deletes the step and 100 then
// finds none.
TEST(DoLP, Modes) {
  Fixture f(SolventFID, true);
  ASSERT_TRUE(f.doc);
  NMRdocument& d = *f.doc;
  const int32_t N = d.spectrum->frame[1].pts;
  EXPECT_EQ(DoLP(d, nullptr, 100), nullptr) << "get without creating";
  d.spectrum->frame[1].timeshift = -20;
  std::vector<PredictionRegion> shown;
  int shownCount = -1, shownMethod = -1;
  f.hooks->showPrediction = [&](NMRdocument&, const std::vector<PredictionRegion>& r, int count, int method) {
    shown = r;
    shownCount = count;
    shownMethod = method;
  };
  PlanStep* step = DoLP(d, nullptr, 0);
  ASSERT_TRUE(step);
  const LinearPredictionStep& lp = *step->as<LinearPredictionStep>();
  EXPECT_EQ(lp.signals[0], 10);
  EXPECT_EQ(lp.equations[0], N / 4);
  EXPECT_EQ(lp.first[0], 20);
  EXPECT_EQ(lp.last[0], 20);
  ASSERT_GE(shown.size(), 1u);
  EXPECT_EQ(shown[0].first, 0) << "counted from the first kept point";
  EXPECT_EQ(shown[0].signals, 10);
  EXPECT_EQ(shownCount, 1);
  EXPECT_EQ(shownMethod, 1);
  EXPECT_EQ(d.performed, 0u);

  // Forward prediction to twice the points; the second group asks for too many signals, the
  // third ends the list.
  d.spectrum->frame[1].timeshift = 0;
  PredictionValues v;
  v.method = 0;
  const int32_t group0[4] = {2 * N - 1, N, 5000, 8}, group1[4] = {N, N + 10, 100, 400}, group2[4] = {0, 0, 0, -1};
  std::copy_n(group0, 4, v.groups[0]);
  std::copy_n(group1, 4, v.groups[1]);
  std::copy_n(group2, 4, v.groups[2]);
  DoLP(d, &v, 0);
  EXPECT_EQ(lp.method, 0);
  EXPECT_EQ(lp.signals[0], 8);
  EXPECT_EQ(lp.first[0], N) << "first and last in order";
  EXPECT_EQ(lp.last[0], 2 * N - 1);
  EXPECT_EQ(lp.equations[0], N - 8 - 1) << "no more equations than the points available";
  EXPECT_EQ(lp.signals[1], N / 4) << "at most a quarter of the available points";
  EXPECT_EQ(lp.equations[1], N / 4 + 1) << "at least one more equation than signals";
  EXPECT_EQ(lp.signals[2], 0);
  EXPECT_EQ(d.spectrum->frame[1].pts, 2 * N) << "the prediction grew the dimension";
  EXPECT_EQ(d.performed, PerformedLP(1));

  EXPECT_EQ(DoLP(d, nullptr, 7), nullptr);
  EXPECT_EQ(DoLP(d, nullptr, 100), nullptr) << "the step was deleted";
  EXPECT_EQ(DoLP(d, nullptr, 7), nullptr) << "deleting again creates nothing";
  EXPECT_TRUE(d.plan->empty());
}

// DoSymmetrize: each mode records its own bit; a matrix that is not square is refused (with the
// alert of the computation) and records nothing; an extract records nothing.
TEST(DoSymmetrize, ModesAndTheirBits) {
  struct Case {
    std::unique_ptr<FID> (*make)(const TempDir&);
    int mode;
    uint32_t bit;
    bool alert;
  };
  const Case cases[] = {{Square2D, 0, kPerformedSymmetrization, false},
                        {Oblong2D, 0, 0, true},
                        {Square2D, 1, kPerformedJResolvedSymmetrization, false},
                        {Square2D, 2, kPerformedTilting, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Fixture f(c.make, false);
    ASSERT_TRUE(f.doc);
    NMRdocument& d = *f.doc;
    const uint32_t opened = d.performed;
    DoSymmetrize(d, c.mode);
    EXPECT_EQ(d.performed, opened | c.bit);
    EXPECT_EQ(d.previous, c.bit ? opened : PerformedFT(2));
    EXPECT_EQ(!f.services->alerts.empty(), c.alert);
  }
}

// DoBins: without run the dialog opens on the values of the step it created; a bin narrower than
// three quarters of two points is stored as 0 and nothing is binned; a valid width is rounded and
// the limits fall on multiples of it.
TEST(DoBins, DialogRejectedWidthAndRun) {
  Fixture f(SolventFID, false);
  ASSERT_TRUE(f.doc);
  NMRdocument& d = *f.doc;
  const NMRFrame x = d.spectrum->frame[1];
  const double w0 = 2.0 * x.range / x.pts;
  std::vector<float> shown;
  f.hooks->showBinsDialog = [&](NMRdocument&, const std::vector<float>& v) { shown = v; };
  DoBins(d, nullptr, false);
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_GT(shown[2], 0);
  EXPECT_EQ(d.performed, PerformedFT(1));

  const std::vector<float> narrow = {x.start, x.start + x.range, static_cast<float>(0.5 * w0), 0};
  DoBins(d, &narrow, true);
  PlanStep* step = GetProcess(*d.plan, PlanStep::Key(1, kDataReduction));
  ASSERT_TRUE(step);
  EXPECT_EQ(step->as<DataReductionStep>()->binSize, 0);
  EXPECT_EQ(d.performed, PerformedFT(1)) << "not binned";

  const std::vector<float> wide = {1.0f, 8.0f, 0.04f, 3};
  DoBins(d, &wide, true);
  const DataReductionStep& bins = *step->as<DataReductionStep>();
  EXPECT_FLOAT_EQ(bins.binSize, 0.04f);
  EXPECT_NEAR(std::remainder(bins.from, 0.04), 0, 1e-5);
  EXPECT_NEAR(std::remainder(bins.to, 0.04), 0, 1e-5);
  EXPECT_EQ(bins.offsetBins, 3);
  EXPECT_EQ(d.performed, PerformedFT(1) | kPerformedBinning);
  EXPECT_EQ(d.previous, PerformedFT(1));
  EXPECT_TRUE(d.spectrum->flags & kSpecComputed);
  EXPECT_NEAR(d.spectrum->frame[1].pts, (bins.to - bins.from) / 0.04, 1);
}

// DoCovariance records direct or indirect covariance by the order of the axes; with the other
// document nothing is recorded.
TEST(DoCovariance, DirectIndirectAndWithAnotherDocument) {
  for (int variant = 0; variant < 3; ++variant) {
    SCOPED_TRACE(variant);
    Fixture f(Oblong2D, false);
    Fixture g(Oblong2D, false);
    ASSERT_TRUE(f.doc && g.doc);
    NMRdocument& d = *f.doc;
    const uint32_t opened = d.performed;
    if (variant == 0) {
      ASSERT_LT(d.spectrum->Xindex, d.spectrum->Yindex);
      DoCovariance(d, false);
      EXPECT_EQ(d.performed, opened | kPerformedCovariance);
    } else if (variant == 1) {
      TransposeSpectrum(*d.spectrum, 2, 1);
      DoCovariance(d, false);
      EXPECT_EQ(d.performed, opened | kPerformedIndirectCovariance);
    } else {
      gDocuments = {&d, g.doc.get()};
      const std::vector<float> before = d.spectrum->Rdata;
      DoCovariance(d, true);
      gDocuments.clear();
      EXPECT_NE(d.spectrum->Rdata, before);
      EXPECT_EQ(d.performed, opened);
    }
  }
}

// DoAutophase on 1D: with marks on the peaks (symmetry criterion) or ignoring them (mode 1), the
// spectrum ends in absorption; nothing is recorded; time-domain data are left alone.
TEST(DoAutophase, MarksOrNoMarks) {
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    ScopedRecordingServices services;
    FactoryPreferences prefs(kPrefShowPlan);
    TempDir dir;
    auto doc = NewNMRdocument(docfixture::OneD(dir.file("fid"), kProton, {{1234.5, 1}, {-1777.7, 0.6}}, 0.9), false);
    ASSERT_TRUE(doc);
    DoAutophase(*doc, mode);
    EXPECT_EQ(doc->spectrum->frame[1].ph[0], 0) << "time-domain data have no phase to find";
    DoFT(*doc, kFTReplay);
    doc->xMarks = {docfixture::PpmOf(kProton, -1777.7), docfixture::PpmOf(kProton, 1234.5)};
    const uint32_t performed = doc->performed;
    DoAutophase(*doc, mode);
    EXPECT_GT(FindLargest(*doc->spectrum).realFraction, 0.99);
    EXPECT_EQ(doc->performed, performed);
  }
}

// DoAutophase on 1D, mode by mode: mode 0 always uses the marks, mode 1 always ignores them, a
// negative mode uses them when there are any. The only mark lies 50 points from the edge, where
// the symmetry criterion drops it and stops at once: the phase stays as it was when the marks
// are used, and is found (baseline or lowest-point criterion) when they are not.
TEST(DoAutophase, ModeChoosesWhetherTheMarksAreUsed) {
  struct Case {
    int mode;
    bool mark, phased;
  } cases[] = {{0, true, false}, {1, true, true}, {-1, true, false}, {-1, false, true}, {0, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.mark ? " with a mark" : " without marks"));
    ScopedRecordingServices services;
    FactoryPreferences prefs(kPrefShowPlan);
    TempDir dir;
    auto doc = NewNMRdocument(docfixture::OneD(dir.file("fid"), kProton, {{1234.5, 1}, {-1777.7, 0.6}}, 0.9), false);
    ASSERT_TRUE(doc);
    DoFT(*doc, kFTReplay);
    const NMRFrame& f = doc->spectrum->frame[1];
    if (c.mark) doc->xMarks = {static_cast<float>(IndexToPpm(f, 50))};
    const double before = FindLargest(*doc->spectrum).realFraction;
    ASSERT_LT(before, 0.8);
    DoAutophase(*doc, c.mode);
    if (c.phased)
      EXPECT_GT(FindLargest(*doc->spectrum).realFraction, 0.95);
    else
      EXPECT_DOUBLE_EQ(FindLargest(*doc->spectrum).realFraction, before);
  }
}

// DoAutophase on 2D. A half-transformed matrix gets its direct dimension phased and its
// time-domain dimension left alone, with or without a selection. Transformed, a selected cross
// peak is made positive with zero-order phases only; without a selection the whole plane is
// phased.
TEST(DoAutophase, TwoDimensionalPlaneAndSelection) {
  const Axis direct{128, 6000, 500, 4.7, 1, 'H', 0.02}, indirect{32, 6000, 500, 4.7, 1, 'H', 0.01};
  const double phase0 = 1.0;  // radians, on the direct dimension
  struct Case {
    const char* what;
    int transforms;
    bool selection;
  } cases[] = {{"half-transformed", 1, false},
               {"half-transformed, with a selection", 1, true},
               {"transformed, the selected cross peak", 2, true},
               {"transformed, the whole plane", 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedRecordingServices services;
    FactoryPreferences prefs(kPrefShowPlan);
    TempDir dir;
    auto doc = NewNMRdocument(
        docfixture::TwoD(dir.file("ser"), direct, indirect, {{{1000, 1}, {-700, 1}}, {{-1500, 0.6}, {900, 0.6}}}, phase0),
        false);
    ASSERT_TRUE(doc);
    for (int k = 0; k < c.transforms; ++k) DoFT(*doc, kFTReplay);
    Spectrum& s = *doc->spectrum;
    ASSERT_EQ(s.level, 2 - c.transforms);
    if (s.Xindex != 2) TransposeSpectrum(s, 2, 1);  // the direct dimension across, as shown
    if (c.selection) {
      // As the rubber band leaves it: X high, X low, Y high, Y low.
      doc->selection.left = static_cast<float>(docfixture::PpmOf(direct, 1000) + 0.4);
      doc->selection.right = static_cast<float>(docfixture::PpmOf(direct, 1000) - 0.4);
      doc->selection.bottom = static_cast<float>(docfixture::PpmOf(indirect, -700) + 0.8);
      doc->selection.top = static_cast<float>(docfixture::PpmOf(indirect, -700) - 0.8);
      doc->selectionState = 1;
    }
    const NMRFrame x = s.frame[s.Xindex], y = s.frame[s.Yindex];
    const double before = FindLargest(s).realFraction;
    ASSERT_LT(before, 0.8);
    const uint32_t performed = doc->performed;
    DoAutophase(*doc, 0);
    EXPECT_EQ(doc->performed, performed);
    const LargestPoint after = FindLargest(s);
    EXPECT_NE(s.frame[s.Xindex].ph[0], x.ph[0]);
    if (c.transforms == 1) {
      EXPECT_GT(after.realFraction, 0.99) << "the direct dimension in absorption";
      EXPECT_EQ(s.frame[s.Yindex].ph[0], y.ph[0]) << "the time-domain dimension has no phase";
      EXPECT_EQ(s.frame[s.Yindex].ph[1], y.ph[1]);
    } else if (c.selection) {
      EXPECT_GT(after.realFraction, 0.99) << "the selected (largest) cross peak positive";
      EXPECT_EQ(s.frame[s.Xindex].ph[1], x.ph[1]) << "zero order only";
      EXPECT_EQ(s.frame[s.Yindex].ph[1], y.ph[1]);
    } else {
      EXPECT_NE(s.frame[s.Xindex].ph[1], x.ph[1]) << "the plane search finds a first order too";
    }
  }
}

// On an extract every command runs but leaves the performed and previous words as they were.
TEST(Extract, CommandsRecordNothing) {
  Fixture f(Oblong2D, true);
  ASSERT_TRUE(f.doc);
  NMRdocument& d = *f.doc;
  const std::vector<uint8_t> row = MakeRecipe({0}, d.spectrum->Yindex);
  auto child = SonOf(d.spectrum, &row, d.page, false);
  ASSERT_TRUE(child);
  d.spectrum = std::move(child);
  ASSERT_EQ(d.spectrum->level, 2) << "a time-domain row of the direct dimension";
  d.performed = 0x12;
  d.previous = kNoProcessingUndo;
  HighPassFilterStep& hp = *AddPlanStep(*d.plan, PlanStep::Key(2, kHighPassFilter))->as<HighPassFilterStep>();
  hp.frequencies[0] = 6;
  hp.count = 1;
  hp.selectivity = 16;
  std::vector<float> before = d.spectrum->Rdata;
  auto ran = [&](const char* what) {
    EXPECT_NE(d.spectrum->Rdata, before) << what << " ran";
    EXPECT_EQ(d.performed, 0x12u) << what;
    EXPECT_EQ(d.previous, kNoProcessingUndo) << what;
    before = d.spectrum->Rdata;
  };
  DoSuppress(d, 3);
  ran("suppression");
  PredictionValues forward;
  const int32_t N = d.spectrum->frame[2].pts;
  const int32_t group[4] = {N, 2 * N - 1, 200, 8};
  std::copy_n(group, 4, forward.groups[0]);
  DoLP(d, &forward, 0);
  ran("prediction");
  DoFT(d, kFTReplay);
  ran("transform");
  DoBins(d, nullptr, true);
  EXPECT_TRUE(d.spectrum->flags & kSpecComputed) << "binned";
  EXPECT_EQ(d.performed, 0x12u);
  EXPECT_EQ(d.previous, kNoProcessingUndo);
}
