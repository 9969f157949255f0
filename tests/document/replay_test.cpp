// Plan replay, reload and undo: which bits of a performed word are replayed and in what order,
// processing undo and redo on real data, the page undo, and a data file gone before a reload.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "document/brokenaxis.h"
#include "document/commands.h"
#include "document/pagecommands.h"
#include "document/pageplist.h"
#include "document/replay.h"
#include "import/detect.h"
#include "tests/document/windowdocument.h"

namespace {

// A window-less document left in the time domain.
struct RawDocument {
  ScopedRecordingServices services;
  FactoryPreferences prefs{kPrefShowPlan};
  TempDir dir;
  ScopedDocumentHooks hooks;
  std::unique_ptr<NMRdocument> doc;

  explicit RawDocument(std::unique_ptr<FID> (*make)(const TempDir&)) {
    doc = NewNMRdocument(make(dir), false);
    global->flags &= ~kPrefShowPlan;
  }
  explicit RawDocument(std::unique_ptr<FID> fid) {
    doc = NewNMRdocument(std::move(fid), false);
    global->flags &= ~kPrefShowPlan;
  }
};

std::unique_ptr<FID> Square(const TempDir& dir) {
  return docfixture::TwoD(dir.file("ser"), {64, 6000, 500, 4.7, 1, 'H', 0.01}, {32, 6000, 500, 4.7, 1, 'H', 0.01},
                          {{{1000, 1}, {-700, 1}}, {{-700, 1}, {1000, 0.3}}, {{1800, 0.5}, {1800, 0.5}}});
}

std::unique_ptr<FID> OpenShared(const std::string& relative) {
  Dossier dossier;
  dossier.file = dossier.path = SharedDataPath(relative);
  FillDossier(dossier);
  return ReadXFile(&dossier, true).fid;
}

std::unique_ptr<FID> Oblong(const TempDir& dir) {
  return docfixture::TwoD(dir.file("ser"), {512, 6000, 500, 4.7, 1, 'H', 0.02}, {128, 6000, 500, 4.7, 1, 'H', 0.02},
                          {{{1000, 1}, {-700, 1}}, {{-700, 1}, {1000, 0.3}}});
}

constexpr uint32_t kBothFT = PerformedFT(1) | PerformedFT(2);

double LargestMagnitude(const std::vector<float>& v) {
  double m = 0;
  for (float x : v) m = std::max(m, std::fabs(double(x)));
  return m;
}

double LargestDifference(const std::vector<float>& a, const std::vector<float>& b) {
  if (a.size() != b.size()) return INFINITY;
  double m = 0;
  for (size_t i = 0; i < a.size(); ++i) m = std::max(m, std::fabs(double(a[i]) - b[i]));
  return m;
}

}  // namespace

// The words a replay meets: what is left unreplayed and what is replayed.
TEST(ReplayPlan, WordTable) {
  struct Case {
    const char* what;
    uint32_t word;
    int level;          // of the spectrum after the replay
    uint32_t performed;  // the bits it then has (beyond the transforms)
  };
  const Case cases[] = {
      {"no transform of the first dimension: nothing", PerformedFT(1) | kPerformedSymmetrization, 2, 0},
      {"only the second dimension", PerformedFT(2), 1, PerformedFT(2)},
      {"t1 noise without the baseplane correction is not replayed", kBothFT | kPerformedT1NoiseRemoval, 0, kBothFT},
      {"t1 noise with it", kBothFT | kPerformedBaseplane | kPerformedT1NoiseRemoval, 0,
       kBothFT | kPerformedBaseplane | kPerformedT1NoiseRemoval},
      {"covariance", kBothFT | kPerformedCovariance, 0, kBothFT | kPerformedCovariance},
      {"indirect covariance: transposed first", kBothFT | kPerformedIndirectCovariance, 0,
       kBothFT | kPerformedIndirectCovariance},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawDocument t(Oblong);
    ASSERT_TRUE(t.doc);
    ASSERT_EQ(t.doc->spectrum->level, 2);
    ReplayPlan(*t.doc, c.word);
    EXPECT_EQ(t.doc->spectrum->level, c.level);
    EXPECT_EQ(t.doc->performed, c.performed);
    for (auto& a : t.services->alerts) ADD_FAILURE() << a.title << ": " << a.message;
  }
}

// Saved steps that no longer fit the data: a replay of every bit neither crashes nor loops, and
// the spectrum ends transformed.
TEST(ReplayPlan, StepsThatNoLongerFit) {
  RawDocument t(TwoLines);
  ASSERT_TRUE(t.doc);
  Plan& plan = *t.doc->plan;
  BaseplaneStep& base = *AddPlanStep(plan, PlanStep::Key(1, kBaseplaneCorrection))->as<BaseplaneStep>();
  base = {50, -50, 3, 1, 200, 1, 0};  // an inverted range, order 200, no smoothing width
  AddPlanStep(plan, PlanStep::Key(1, kPolynomial))->as<PolynomialStep>()->order = 100;
  DataReductionStep& bins = *AddPlanStep(plan, PlanStep::Key(1, kDataReduction))->as<DataReductionStep>();
  bins = {5, 1, std::numeric_limits<float>::quiet_NaN(), -3};
  HighPassFilterStep& hp = *AddPlanStep(plan, PlanStep::Key(1, kHighPassFilter))->as<HighPassFilterStep>();
  hp = {{500, -500, 0, 0}, 9, 30000};
  ReplayPlan(*t.doc, 0xFFFFFFFF);
  ASSERT_TRUE(t.doc->spectrum);
  EXPECT_EQ(t.doc->spectrum->level, 0);
  EXPECT_TRUE(t.doc->performed & PerformedFT(1));
}

// Symmetrisation before the tilt, as the menu would have run them.
TEST(ReplayPlan, SymmetrisationThenTilt) {
  RawDocument replayed(Square), byHand(Square);
  ASSERT_TRUE(replayed.doc && byHand.doc);
  ReplayPlan(*replayed.doc, kBothFT | kPerformedSymmetrization | kPerformedTilting);
  ReplayPlan(*byHand.doc, kBothFT);
  DoSymmetrize(*byHand.doc, 0);
  DoSymmetrize(*byHand.doc, 2);
  EXPECT_EQ(replayed.doc->spectrum->Rdata, byHand.doc->spectrum->Rdata);
  EXPECT_EQ(replayed.doc->performed, byHand.doc->performed);
}

// An untransformed 1D data set: suppression, undo, undo gives the points of before and after.
TEST(UndoLastChange, SuppressionUndoneAndRedone) {
  REQUIRE_SHARED_DATA("bruker/cyclosporin_1h/1");
  RawDocument t(OpenShared("bruker/cyclosporin_1h/1/acqus"));
  ASSERT_TRUE(t.doc);
  NMRdocument& d = *t.doc;
  ASSERT_EQ(d.spectrum->level, 1);
  const std::vector<float> before = d.spectrum->Rdata, beforeI = d.spectrum->Idata;
  DoSuppress(d, 1);
  DoSuppress(d, 2);
  ASSERT_EQ(d.performed, PerformedSuppression(1));
  const std::vector<float> after = d.spectrum->Rdata;
  ASSERT_NE(after, before);
  EXPECT_TRUE(UndoLastChange(d));
  EXPECT_EQ(d.spectrum->Rdata, before);
  EXPECT_EQ(d.spectrum->Idata, beforeI);
  EXPECT_EQ(d.performed, 0u);
  EXPECT_TRUE(UndoLastChange(d));
  EXPECT_EQ(d.spectrum->Rdata, after);
  EXPECT_EQ(d.performed, PerformedSuppression(1));
}

// Undo right after a transform from the menu returns to the time domain; a second undo redoes.
TEST(UndoLastChange, TransformUndoneAndRedone) {
  RawDocument t(TwoLines);
  ASSERT_TRUE(t.doc);
  NMRdocument& d = *t.doc;
  DoFT(d, kFTNow);
  ASSERT_EQ(d.undoCode, kUndoAfterTransform);
  const std::vector<float> transformed = d.spectrum->Rdata;
  UndoLastChange(d);
  EXPECT_EQ(d.spectrum->level, 1);
  UndoLastChange(d);
  EXPECT_EQ(d.spectrum->level, 0);
  EXPECT_EQ(d.spectrum->Rdata, transformed);
}

// A symmetrised COSY, undone and redone.
TEST(UndoLastChange, SymmetrisationUndoneAndRedone) {
  REQUIRE_SHARED_DATA("bruker/cyclosporin_cosy/1");
  RawDocument t(OpenShared("bruker/cyclosporin_cosy/1/acqus"));
  auto& doc = t.doc;
  ASSERT_TRUE(doc);
  // Both dimensions transformed to 1024 points: a square matrix.
  while (doc->spectrum->level > 0) {
    FTOptions* options = FTOptionsAnyway(*doc);
    ASSERT_TRUE(options);
    options->size = 1024;
    DoFT(*doc, kFTNow);
  }
  const std::vector<float> opened = doc->spectrum->Rdata;
  DoSymmetrize(*doc, 0);
  ASSERT_TRUE(doc->performed & kPerformedSymmetrization);
  const std::vector<float> symmetrised = doc->spectrum->Rdata;
  const double largest = LargestMagnitude(symmetrised);
  ASSERT_TRUE(UndoLastChange(*doc));
  EXPECT_LE(LargestDifference(doc->spectrum->Rdata, opened), 1e-6 * LargestMagnitude(opened));
  ASSERT_TRUE(UndoLastChange(*doc));
  EXPECT_LE(LargestDifference(doc->spectrum->Rdata, symmetrised), 1e-6 * largest);
}

// The data file gone: the undo alerts and leaves spectrum and words as they were, and so does
// the interactive weighting.
TEST(UndoLastChange, DataFileGoneKeepsTheSpectrum) {
  RawDocument t(TwoLines);
  ASSERT_TRUE(t.doc);
  NMRdocument& d = *t.doc;
  DoFT(d, kFTNow);
  const Spectrum* spectrum = d.spectrum.get();
  const std::vector<float> points = spectrum->Rdata;
  const uint32_t performed = d.performed, previous = d.previous;
  std::filesystem::remove(t.dir.file("fid"));
  EXPECT_FALSE(UndoLastChange(d));
  EXPECT_EQ(d.spectrum.get(), spectrum);
  EXPECT_EQ(d.spectrum->Rdata, points);
  EXPECT_EQ(d.performed, performed);
  EXPECT_EQ(d.previous, previous);
  ASSERT_FALSE(t.services->alerts.empty());
  EXPECT_EQ(t.services->alerts.back().title, "Failed to Read the file");
  DoInteract(d, 0);
  EXPECT_EQ(d.spectrum.get(), spectrum);
  EXPECT_EQ(d.performed, performed);
}

// The page undo: a zoom is undone and redone; after switching to a page of the other kind the
// undo leaves both pages as they are.
TEST(UndoMouse, PageUndoWithinOneKind) {
  WindowDocument t;
  ASSERT_TRUE(t.doc);
  NMRdocument& d = *t;
  const PValue full = PageToProperty(*d.page);
  MakeUndoable(d);
  EXPECT_EQ(d.previous, kNoProcessingUndo);
  ZoomSingleAxis(t.main().X, 5, 8);
  const std::vector<float> zoomed = t.main().X.values;
  const PValue zoomedPage = PageToProperty(*d.page);
  ASSERT_FALSE(zoomedPage == full);
  UndoLastChange(d);
  EXPECT_EQ(PlistToXML(PageToProperty(*d.page)), PlistToXML(full));
  UndoLastChange(d);
  EXPECT_EQ(PlistToXML(PageToProperty(*d.page)), PlistToXML(zoomedPage));

  MakeUndoable(d);  // the slot holds a 1D page
  d.pages.push_back(CreateGenericPage(true, d.pageWidth, d.pageHeight, 2));
  TurnPage(d, static_cast<int>(d.pages.size()) - 1);
  Page* twoD = d.page;
  Page* slot = d.pages[0].get();
  UndoMouse(d);
  EXPECT_EQ(d.page, twoD);
  EXPECT_EQ(d.pages[0].get(), slot);
  EXPECT_EQ(d.pages[1]->layouts.front().X.values, zoomed);
}
