// The transform command in each mode, the bookkeeping of the performed and previous words, the
// automatic loop over the time-domain dimensions, and the interactive weighting and metadata
// commands.
#include <gtest/gtest.h>

#include <cmath>

#include "core/integrals.h"
#include "core/preferences.h"
#include "document/commands.h"
#include "document/nmrdocument.h"
#include "import/decoder.h"
#include "tests/document/dochelpers.h"
#include "tests/document/docfixture.h"
#include "tests/support/testsupport.h"

using docfixture::Axis;

namespace {

const Axis kProton{1024, 6000, 500, 4.7};
const Axis kCarbon{32, 12000, 125, 70, 13, 'C', 0.01};


// A document left in the time domain ("iShowPlan"), with a recording window when asked.
struct TimeDomainDocument {
  ScopedRecordingServices services;
  FactoryPreferences prefs{kPrefShowPlan};
  TempDir dir;
  RecordingWindow window;
  ScopedDocumentHooks hooks;
  std::unique_ptr<NMRdocument> doc;

  explicit TimeDomainDocument(bool twoD = false, bool withWindow = false, double phase0 = 0) {
    hooks->createWindow = [this](NMRdocument& d) {
      d.window = &window;
      return true;
    };
    auto fid = twoD ? docfixture::TwoD(dir.file("ser"), {256, 6000, 500, 4.7}, kCarbon, {{{-1100.3, 1}, {2345.6, 1}}})
                    : docfixture::OneD(dir.file("fid"), kProton, {{1234.5, 1}, {-2000.2, 0.5}}, phase0);
    doc = NewNMRdocument(std::move(fid), withWindow);
    global->flags &= ~kPrefShowPlan;
    services->runPosted();
    window.redraws.clear();
  }
};

}  // namespace

// DoFT: mode 1 opens the sheet on the step and runs nothing; modes 2 and 3 transform and record;
// only mode 2 re-arranges, redraws and leaves the after-transform undo code.
TEST(DoFT, EachModeDoesItsPart) {
  struct Case {
    int mode;
    bool transforms, sheet, redraw;
    int16_t undoCode;
  };
  const Case cases[] = {{kFTShowSheet, false, true, false, kUndoPage},
                        {kFTNow, true, false, true, kUndoAfterTransform},
                        {kFTReplay, true, false, false, kUndoPage}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    TimeDomainDocument t(false, true);
    ASSERT_TRUE(t.doc);
    FTOptions* shown = nullptr;
    t.hooks->showFTDialog = [&](NMRdocument&, FTOptions& o) { shown = &o; };
    EXPECT_EQ(DoFT(*t.doc, c.mode), 1);
    t.services->runPosted();
    EXPECT_EQ(t.doc->spectrum->level, c.transforms ? 0 : 1);
    EXPECT_EQ(t.doc->performed, c.transforms ? PerformedFT(1) : 0u);
    EXPECT_EQ(shown != nullptr, c.sheet);
    if (shown) {
      EXPECT_EQ(shown, FTOptionsAnyway(*t.doc)) << "the sheet edits the plan's step";
    }
    EXPECT_EQ(!t.window.redraws.empty(), c.redraw);
    EXPECT_EQ(t.doc->undoCode, c.undoCode);
    ASSERT_EQ(t.doc->plan->size(), 1u) << "one FT step, created from the descriptor's guess";
  }
}

// A 1D transform from the menu phases the spectrum, unless it already carries a stored phase.
TEST(DoFT, OneDimensionalTransformPhasesOnlyWithoutAStoredPhase) {
  for (float stored : {0.0f, 0.3f}) {
    SCOPED_TRACE(stored);
    TimeDomainDocument t(false, false, 1.0);
    ASSERT_TRUE(t.doc);
    t.doc->spectrum->frame[1].ph[0] = stored;
    DoFT(*t.doc, kFTNow);
    ASSERT_EQ(t.doc->spectrum->level, 0);
    if (stored == 0) {
      EXPECT_NE(t.doc->spectrum->frame[1].ph[0], 0);
      EXPECT_GT(FindLargest(*t.doc->spectrum).realFraction, 0.95) << "the lowest-point criterion is the rougher one";
    } else {
      EXPECT_EQ(t.doc->spectrum->frame[1].ph[0], stored);
    }
    EXPECT_EQ(t.doc->performed, PerformedFT(1)) << "phasing is not recorded";
  }
}

// With a baseplane correction step of the dimension the sheet opens without "hypercomplex".
TEST(DoFT, SheetDropsHypercomplexWhenTheDimensionHasABaseplaneStep) {
  TimeDomainDocument t(true);
  ASSERT_TRUE(t.doc);
  FTOptions* ft = FTOptionsAnyway(*t.doc);
  ASSERT_TRUE(ft);
  ft->flags |= kFTHypercomplex;
  DoFT(*t.doc, kFTShowSheet);
  EXPECT_TRUE(ft->flags & kFTHypercomplex);
  AddPlanStep(*t.doc->plan, PlanStep::Key(t.doc->spectrum->level, kBaseplaneCorrection));
  DoFT(*t.doc, kFTShowSheet);
  EXPECT_FALSE(ft->flags & kFTHypercomplex);
}

// The performed and previous words along the transforms of a 2D data set, and on an extract.
TEST(DoFT, PerformedAndPreviousWords) {
  TimeDomainDocument t(true);
  ASSERT_TRUE(t.doc);
  NMRdocument& d = *t.doc;
  struct Step {
    uint32_t performed, previous;
  };
  const Step steps[] = {{PerformedFT(2), 0}, {PerformedFT(2) | PerformedFT(1), PerformedFT(2)}};
  for (const Step& s : steps) {
    EXPECT_EQ(DoFT(d, kFTReplay), 1);
    EXPECT_EQ(d.performed, s.performed);
    EXPECT_EQ(d.previous, s.previous);
  }
  EXPECT_EQ(DoFT(d, kFTReplay), 0) << "nothing left to transform";
  EXPECT_EQ(d.performed, PerformedFT(2) | PerformedFT(1));

  // A row of the time-domain data: its transform records nothing.
  TimeDomainDocument e(true);
  ASSERT_TRUE(e.doc);
  const std::vector<uint8_t> recipe = MakeRecipe({0}, e.doc->spectrum->Yindex);
  auto row = SonOf(e.doc->spectrum, &recipe, e.doc->page, false);
  ASSERT_TRUE(row);
  e.doc->spectrum = std::move(row);
  e.doc->performed = 0x1234;
  e.doc->previous = kNoProcessingUndo;
  EXPECT_EQ(DoFT(*e.doc, kFTReplay), 1);
  EXPECT_EQ(e.doc->spectrum->level, 0);
  EXPECT_EQ(e.doc->performed, 0x1234u);
  EXPECT_EQ(e.doc->previous, kNoProcessingUndo);
}

// A step that stops before the FFT weights and zero-fills the time-domain data and is recorded,
// so that re-processing (the weighting sheet, a reload and replay) shows the weighted FID again;
// the automatic loop stops there instead of turning for ever.
TEST(DoFT, AStopBeforeTheFFTIsRecordedAndReplayed) {
  TimeDomainDocument t;
  ASSERT_TRUE(t.doc);
  NMRdocument& d = *t.doc;
  const std::vector<float> raw = d.spectrum->Rdata;
  FTOptions* options = FTOptionsAnyway(d);
  options->flags |= kFTStopBeforeFFT | kFTExpBroadening;
  options->coeff[0] = 5;  // Hz
  EXPECT_EQ(DoFT(d, kFTNow), 0) << "the replay stops after this step";
  EXPECT_EQ(d.spectrum->level, 1);
  EXPECT_EQ(d.performed, PerformedFT(1));
  EXPECT_EQ(d.previous, 0u);
  const std::vector<float> weighted = d.spectrum->Rdata;
  ASSERT_GE(weighted.size(), raw.size());
  // The end of the FID, relative to its start, is broadened away.
  auto decay = [&](const std::vector<float>& v) {
    double head = 0, tail = 0;
    for (size_t k = 0; k < raw.size() / 4; ++k) head += std::fabs(v[k]);
    for (size_t k = raw.size() * 3 / 4; k < raw.size(); ++k) tail += std::fabs(v[k]);
    return tail / head;
  };
  EXPECT_LT(decay(weighted), 0.5 * decay(raw));

  DoInteract(d, 0);  // reload and replay of the performed word
  ASSERT_TRUE(d.spectrum);
  EXPECT_EQ(d.spectrum->level, 1);
  EXPECT_EQ(d.performed, PerformedFT(1));
  EXPECT_EQ(d.spectrum->Rdata, weighted) << "the weighted FID, not the raw one";

  EXPECT_EQ(TransformAll(d), 0);
  EXPECT_EQ(d.spectrum->level, 1);
}

// A transform that cannot run records nothing, and the automatic loop stops instead of turning
// for ever when the engine leaves the data as they were.
TEST(DoFT, ATransformThatDoesNotHappenIsNotRecordedAndTheLoopEnds) {
  {
    TimeDomainDocument t;
    ASSERT_TRUE(t.doc);
    t.doc->spectrum->Rdata.resize(10);  // fewer values than the frames promise: the engine refuses
    EXPECT_EQ(TransformAll(*t.doc), 0);
    EXPECT_EQ(t.doc->spectrum->level, 1);
    EXPECT_EQ(t.doc->performed, 0u);
  }
  {
    TimeDomainDocument t(true);
    ASSERT_TRUE(t.doc);
    EXPECT_EQ(TransformAll(*t.doc), 2);
    EXPECT_EQ(t.doc->spectrum->level, 0);
  }
}

// Interactive weighting: a negative mode opens the sheet with ten times the hertz per point as
// the slider's maximum; otherwise the data are read again and the kept word replayed, with the
// test signal and the pending automatic scale when asked.
TEST(DoInteract, SheetOrReprocessing) {
  TimeDomainDocument t;
  ASSERT_TRUE(t.doc);
  NMRdocument& d = *t.doc;
  ASSERT_EQ(DoFT(d, kFTReplay), 1);
  double maximum = 0;
  t.hooks->showWeightSheet = [&](NMRdocument&, FTOptions&, double m) { maximum = m; };
  DoInteract(d, -1);
  const NMRFrame& f = d.spectrum->frame[1];
  EXPECT_DOUBLE_EQ(maximum, static_cast<double>(f.range) * 10 * f.MHz / f.pts);

  std::vector<float> reread;
  uint32_t replayed = 0;
  t.hooks->reload = [&](NMRdocument& doc) {
    doc.spectrum = std::make_unique<Spectrum>();
    ReadFID(*doc.fid, *doc.spectrum);
    doc.performed = 0;
  };
  t.hooks->performPlan = [&](NMRdocument& doc, uint32_t word) {
    replayed = word;
    reread.assign(doc.spectrum->Rdata.begin(), doc.spectrum->Rdata.begin() + 8);
  };
  DoInteract(d, 2 | 4);
  EXPECT_EQ(replayed, PerformedFT(1));
  EXPECT_EQ(reread, (std::vector<float>{8192, 0, -8192, 0, 8192, 0, -8192, 0}));
  EXPECT_TRUE(d.page->layouts.front().mode & kModeAutoScalePending);
}

// EditTitle: edited frames go to the descriptor and every spectrum of the chain; without them
// the vendor files are read again when the document knows nothing, and the sheet opens.
TEST(EditTitle, AppliesOrOpensTheSheet) {
  TimeDomainDocument t;
  ASSERT_TRUE(t.doc);
  NMRdocument& d = *t.doc;
  int rescued = 0;
  NMRFrame* shown = nullptr;
  t.hooks->lateRescue = [&](NMRdocument&) { ++rescued; };
  t.hooks->showTitle = [&](NMRdocument&, NMRFrame* frames) { shown = frames; };
  EditTitle(d, nullptr);
  EXPECT_EQ(rescued, 1);
  EXPECT_EQ(shown, d.fid->frame);
  d.solvent = "CDCl3";
  EditTitle(d, nullptr);
  EXPECT_EQ(rescued, 1) << "known metadata are not read again";

  NMRFrame edited[4];
  std::copy(std::begin(d.fid->frame), std::end(d.fid->frame), edited);
  edited[1].MHz = 600;
  edited[1].mass = 19;
  edited[1].atom = 'F';
  EditTitle(d, edited);
  EXPECT_EQ(d.fid->frame[1].MHz, 600);
  EXPECT_EQ(d.spectrum->frame[1].MHz, 600);
  EXPECT_EQ(d.spectrum->frame[1].atom, 'F');
}

// After a permutation of the axes the integrals (sorted again), the peaks and the selection follow;
// the same order changes nothing.
TEST(TransposeAccordingly, RemapsIntegralsPeaksAndSelection) {
  TimeDomainDocument t(true);
  ASSERT_TRUE(t.doc);
  NMRdocument& d = *t.doc;
  ASSERT_EQ(TransformAll(d), 2);
  EXPECT_FALSE(TransposeAccordingly(d));
  // Arranged as if X had shown dimension 2 and Y dimension 1.
  const int8_t before[3] = {2, 1, 0};
  std::copy_n(before, 3, d.xyzIndex);
  IntegralRegion a, b;
  a.xLow = 1, a.xHigh = 2, a.yLow = 50, a.yHigh = 60;
  b.xLow = 3, b.xHigh = 4, b.yLow = 10, b.yHigh = 20;
  d.integrals = {a, b};
  d.peaks.perPeak = 2;
  d.peaks.values = {1.5f, 55.0f, 3.5f, 15.0f};
  d.selectionState = 1;
  EXPECT_TRUE(TransposeAccordingly(d));
  EXPECT_EQ(d.xyzIndex[0], 1);
  EXPECT_EQ(d.xyzIndex[1], 2);
  EXPECT_EQ(d.selectionState, 0);
  ASSERT_EQ(d.integrals.size(), 2u);
  EXPECT_EQ(d.integrals[0].xLow, 10) << "sorted by their new X";
  EXPECT_EQ(d.integrals[0].yLow, 3);
  EXPECT_EQ(d.integrals[1].xLow, 50);
  EXPECT_EQ(FindIntegral(d.integrals, 55, 1.5), 1);
  EXPECT_EQ(d.peaks.values, (std::vector<float>{55.0f, 1.5f, 15.0f, 3.5f}));
  EXPECT_FALSE(TransposeAccordingly(d));
}

// The marks as point indexes: through the frame on a transformed axis, through the page across
// a time-domain axis (the box spans the points).
TEST(CreateIndexList, TransformedAndTimeDomainAxes) {
  for (bool transformed : {true, false}) {
    SCOPED_TRACE(transformed);
    TimeDomainDocument t;
    ASSERT_TRUE(t.doc);
    NMRdocument& d = *t.doc;
    if (transformed) DoFT(d, kFTReplay);
    const NMRFrame& f = d.spectrum->frame[1];
    const double high = f.start + f.range, low = f.start;
    d.xMarks = {low + f.range * 0.25, low + f.range * 0.5, high};
    const std::vector<int32_t> list = CreateIndexList(d, false);
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0], 3);
    EXPECT_EQ(list[4], 1) << "the dimension of the axis";
    if (transformed) {
      for (int k = 0; k < 3; ++k) EXPECT_EQ(list[1 + k], ValidIndex(f, d.xMarks[k]));
    } else {
      EXPECT_NEAR(list[1], 0.75 * f.pts, 1);
      EXPECT_NEAR(list[2], 0.5 * f.pts, 1);
      EXPECT_EQ(list[3], 0) << "the highest ppm is the first point";
    }
    EXPECT_EQ(CreateIndexList(d, true), (std::vector<int32_t>{0, 0})) << "a 1D spectrum has no vertical axis";
  }
}
