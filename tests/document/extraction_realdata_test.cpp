// Extracts, re-referencing and the contextual menu on real spectra with a recording window.
#include <gtest/gtest.h>

#include <cmath>

#include "core/displaybuffer.h"
#include "core/plan.h"
#include "core/preferences.h"
#include "core/readouts.h"
#include "document/baselinecommands.h"
#include "document/brokenaxis.h"
#include "document/extraction.h"
#include "document/inputhooks.h"
#include "document/keyboard.h"
#include "document/note.h"
#include "document/pagecommands.h"
#include "document/pageplist.h"
#include "import/detect.h"
#include "platform/pasteboard.h"
#include "tests/document/windowdocument.h"

namespace {

// Drives a document with a recording window through its contextual menu and checks what the page,
// marks, plan and spectrum become. A reader function supplies the FID, the WindowDocument builds
// the document from it, and ViewAt turns ppm positions into the view points that ContextualMenu
// expects along with a numeric tag. Tests on shared data state that requirement before they open
// anything, because OpenShared reads the files directly. State is copied or noted before each
// command, since the commands replace the spectrum or page and edit the layouts in place.
std::unique_ptr<FID> OpenShared(const std::string& relative) {
  Dossier dossier;
  dossier.file = dossier.path = SharedDataPath(relative);
  FillDossier(dossier);
  return ReadXFile(&dossier, true).fid;
}

std::unique_ptr<FID> Cyclosporin(const TempDir&) { return OpenShared("bruker/cyclosporin_1h/1/acqus"); }
std::unique_ptr<FID> Cosy(const TempDir&) { return OpenShared("bruker/cyclosporin_cosy/1/acqus"); }

// The view point of a ppm position of the main layout (zoom 1).
PagePoint ViewAt(WindowDocument& d, double x, double y) {
  // A zoom of zero or less counts as 1; otherwise every position would collapse onto the origin of
  // the view.
  const double z = d->zoom > 0 ? d->zoom : 1;
  return {PpmToDocX(d.main(), x) * z, PpmToDocY(d.main(), y) * z};
}

// The ppm of the largest point of the 1D spectrum.
double LargestPpm(const Spectrum& s) {
  const LargestPoint p = FindLargest(s);
  return IndexToPpm(s.frame[s.Xindex], p.x);
}

}  // namespace

TEST(ExtractOnRealData, RowOfCosyAndBack) {
  REQUIRE_SHARED_DATA("bruker/cyclosporin_cosy/1");
  WindowDocument d(Cosy);
  ASSERT_TRUE(d->spectrum && d->page && d.main().is2D());
  Page* before = d->page;
  // Two unlike colours, so that the checks on the extract's page can tell a copied colour from a
  // default and color1 from color2.
  before->color1 = {1000, 2000, 3000};
  before->color2 = {7000, 6000, 5000};
  // Taken after the colours are set, because the page must match this property list again once the
  // extract is left.
  const PValue plist = PageToProperty(*before);
  // This reference stays on the 2D parent: the extract keeps its parent as father, so s can still
  // be read after d->spectrum has become the row.
  const Spectrum& s = *d->spectrum;
  const double y = s.frame[s.Yindex].start + s.frame[s.Yindex].range * 0.4;
  const double x = s.frame[s.Xindex].start + s.frame[s.Xindex].range * 0.6;
  d->xMarks = {x};  // the row wins
  const PagePoint v = ViewAt(d, x, y);
  ContextualMenu(*d, 13, v.x, v.y);
  ASSERT_TRUE(d->spectrum->father);
  EXPECT_EQ(d->spectrum->Yindex, 0);
  // A row has as many points as the parent has along X; a column would have the point count of Y.
  EXPECT_EQ(d->spectrum->frame[d->spectrum->Xindex].pts, s.frame[s.Xindex].pts);
  EXPECT_NE(d->page, before);
  EXPECT_EQ(d->page->color1, before->color1);
  EXPECT_EQ(d->page->color2, before->color2);
  EXPECT_EQ(d.window.title().rfind("EXTRACT of ", 0), 0u) << d.window.title();
  EXPECT_TRUE(d->xMarks.empty() && d->yMarks.empty());
  // Page keys do nothing on an extract; leaving it gives back the very page.
  const size_t pages = d->pages.size();
  MakeAnotherPage(*d);
  DoKeyDown(*d, kKeyPageDown, 0);
  EXPECT_EQ(d->pages.size(), pages);
  // With false the extract is left for its parent; with true it would be taken again from the
  // parent.
  ASSERT_TRUE(LetExtractDie(*d, false));
  // Compares the pointer as well as the contents below, so an equal copy of the old page would not
  // pass.
  EXPECT_EQ(d->page, before);
  EXPECT_EQ(PageToProperty(*d->page), plist);
  EXPECT_FALSE(d->spectrum->father);
  EXPECT_TRUE(d->extractPages.empty());
  // The parent is showing again, so there is no extract to leave and the call reports false.
  EXPECT_FALSE(LetExtractDie(*d, false));
}

TEST(ExtractOnRealData, SuppressionNeedsTheAcquisitionAxis) {
  REQUIRE_SHARED_DATA("bruker/cyclosporin_cosy/1");
  WindowDocument d(Cosy);
  ASSERT_TRUE(d->spectrum && d.main().is2D());
  // The trace along the indirect dimension shows it alone: nothing is read again.
  const Spectrum& s = *d->spectrum;
  d->xMarks = {s.frame[s.Xindex].start + s.frame[s.Xindex].range / 2};
  d->yMarks = {s.frame[s.Yindex].start + s.frame[s.Yindex].range / 2};
  // Keeps the mark on the acquisition axis, so that the trace runs along the other one. If X shows
  // the acquisition dimension, the x mark alone remains and the extract is a column along Y; if Y
  // shows it, the y mark alone gives a row along X.
  if (s.Xindex == d->fid->Xindex)
    d->yMarks.clear();
  else
    d->xMarks.clear();
  Extract(*d, 0);
  ASSERT_TRUE(d->spectrum->father);
  ASSERT_NE(d->spectrum->Xindex, d->fid->Xindex);
  // The address and the performed word are noted because a suppression that went ahead would read
  // the data again and change them.
  const Spectrum* column = d->spectrum.get();
  const uint32_t performed = d->performed;
  ContextualMenu(*d, 605, 300, 200);
  EXPECT_EQ(d->spectrum.get(), column);
  EXPECT_EQ(d->performed, performed);
}

TEST(ContextualMenuOnRealData, SuppressionKeepsTheBaseline) {
  REQUIRE_SHARED_DATA("bruker/cyclosporin_1h/1");
  WindowDocument d(Cyclosporin);
  ASSERT_TRUE(d->spectrum && d->plan);
  // The baseline comes first so that its bit is already in the performed word when the suppression
  // has the data processed again.
  DoAutoBaseline(*d, nullptr, kBaselineApplySteps);
  ASSERT_TRUE(d->performed & kPerformedBaseplane);
  const double top = LargestPpm(*d->spectrum);
  // Only the first coordinate matters for a 1D spectrum; the other two are filled with zero.
  const double at[3] = {top, 0, 0};
  const double height = std::fabs(GetValueAt(*d->spectrum, at));
  const PagePoint v = ViewAt(d, top, 0);
  ContextualMenu(*d, 605, v.x, v.y);
  ASSERT_TRUE(d->spectrum);
  EXPECT_EQ(d->spectrum->level, 0);
  EXPECT_TRUE(d->performed & kPerformedBaseplane);
  EXPECT_TRUE(d->performed & PerformedSuppression(1));
  // The key joins dimension 1 with the kind of step, so this finds the filter step that the menu
  // command left in the plan.
  const HighPassFilterStep* hp = GetProcess(*d->plan, PlanStep::Key(1, kHighPassFilter))->as<HighPassFilterStep>();
  EXPECT_EQ(hp->count, 1);
  EXPECT_NEAR(hp->frequencies[0], top, 0.01);
  EXPECT_EQ(hp->selectivity, 32);
  // The same ppm is read before and after, and less than a fifth may remain: a height of 1000 must
  // drop below 200.
  EXPECT_LT(std::fabs(GetValueAt(*d->spectrum, at)), 0.2 * height);
}

TEST(ShiftEverythingOnRealData, EverythingMovesTogether) {
  REQUIRE_SHARED_DATA("bruker/cyclosporin_1h/1");
  WindowDocument d(Cyclosporin);
  ASSERT_TRUE(d->spectrum && d->plan);
  // The shift below names dimension 1, and the pages' X scales can follow it only if X shows that
  // dimension.
  ASSERT_EQ(d->xyzIndex[0], 1);
  IntegralRegion r;
  r.xHigh = 7.3f, r.xLow = 7.2f;
  d->integrals.push_back(r);
  CreateSquare({5.0, 2.0}, d->notes);
  // One value per peak, so these are two peaks at 1.0 and 3.5 ppm.
  d->peaks = {{1.0f, 3.5f}, 1};
  d->xMarks = {4.0};
  // Fills slot 0 of the pages with the undo page. The numbered pages start at slot 1, so three
  // pages have to move although NumberOfPages gives 2.
  MakeUndoable(*d);
  MakeAnotherPage(*d);
  ASSERT_EQ(NumberOfPages(*d), 2);
  HighPassFilterStep& hp = *AddPlanStep(*d->plan, PlanStep::Key(1, kHighPassFilter))->as<HighPassFilterStep>();
  hp = {{4.7f, 1.0f, 2.0f, 3.0f}, 4, 32};
  // A copy, because the shift changes the frame in place; g further down is a reference to the
  // shifted one.
  const NMRFrame f = d->spectrum->frame[1];
  const std::vector<float> x1 = d->pages[1]->layouts[0].X.values, x2 = d->pages[2]->layouts[0].X.values;
  const std::vector<float> undo = d->pages[0]->layouts[0].X.values;
  const double anchor = d->notes.back()->main.x;

  EXPECT_EQ(ShiftEverything(*d, 1, 0.1), 4);
  const NMRFrame& g = d->spectrum->frame[1];
  EXPECT_NEAR(g.start, f.start + 0.1, 1e-5);
  // The width in hertz, range times MHz, must survive the shift even if the two factors are
  // adjusted, so the product is compared with a relative tolerance of one millionth.
  EXPECT_NEAR(static_cast<double>(g.range) * g.MHz, static_cast<double>(f.range) * f.MHz, 1e-6 * f.range * f.MHz);
  EXPECT_NEAR(d->integrals[0].xHigh, 7.4, 1e-5);
  EXPECT_NEAR(d->integrals[0].xLow, 7.3, 1e-5);
  EXPECT_NEAR(d->notes.back()->main.x, anchor + 0.1, 1e-9);
  EXPECT_NEAR(d->peaks.values[0], 1.1, 1e-6);
  EXPECT_NEAR(d->peaks.values[1], 3.6, 1e-6);
  EXPECT_NEAR(d->xMarks[0], 4.1, 1e-12);
  // The expected values are 4.8, 1.1, 2.1 and 3.1: the first frequency was 4.7 and the others
  // equal their index.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(hp.frequencies[i], (i == 0 ? 4.7 : i) + 0.1, 1e-5);
  for (size_t i = 0; i < x1.size(); ++i) {
    EXPECT_NEAR(d->pages[1]->layouts[0].X.values[i], x1[i] + 0.1, 1e-5);
    EXPECT_NEAR(d->pages[2]->layouts[0].X.values[i], x2[i] + 0.1, 1e-5);
    EXPECT_NEAR(d->pages[0]->layouts[0].X.values[i], undo[i] + 0.1, 1e-5);
  }
  // A shift that is not a number is refused with 0, and the start stays where the first shift put
  // it.
  EXPECT_EQ(ShiftEverything(*d, 1, std::nan("")), 0);
  EXPECT_NEAR(d->spectrum->frame[1].start, f.start + 0.1, 1e-5);
}

TEST(ContextualMenu, PeaksNotesAndCoordinates) {
  FactoryPreferences prefs;
  WindowDocument d(CrossPeaks);
  Layout& L = d.main();
  const Spectrum& s = *d->spectrum;
  const LargestPoint big = FindLargest(s);
  const double px = IndexToPpm(s.frame[s.Xindex], big.x), py = IndexToPpm(s.frame[s.Yindex], big.y);
  // Clicked a little off the top: the coordinates are those of the top.
  const PagePoint v = ViewAt(d, px + 0.01, py - 0.01);
  global->peakDigits = 5;
  ContextualMenu(*d, 16, v.x, v.y);
  std::optional<std::string> text = TextFromClipboard();
  ASSERT_TRUE(text);
  double cx = 0, cy = 0;
  ASSERT_EQ(std::sscanf(text->c_str(), "%lf; %lf", &cx, &cy), 2) << *text;
  EXPECT_NEAR(cx, px, 0.02);
  EXPECT_NEAR(cy, py, 0.02);
  // Counts the characters after the last point, which are the decimals of the second number:
  // "1.00000; 4.12345" has 16 characters with that point at index 10, and 16 - 10 - 1 = 5.
  EXPECT_EQ(text->size() - text->rfind('.') - 1, 5u) << *text;
  global->peakDigits = 40;
  ContextualMenu(*d, 16, v.x, v.y);
  text = TextFromClipboard();
  ASSERT_TRUE(text);
  // A request for 40 digits is cut to 15.
  EXPECT_EQ(text->size() - text->rfind('.') - 1, 15u) << *text;
  // Tag 11 adds a peak (two values) and shows the labels; again at the same place it replaces it.
  L.mode &= ~kModeFrequencies;
  ContextualMenu(*d, 11, v.x, v.y);
  ContextualMenu(*d, 11, v.x, v.y);
  EXPECT_EQ(d->peaks.perPeak, 2);
  ASSERT_EQ(d->peaks.count(), 1u);
  EXPECT_NEAR(d->peaks.values[0], px, 0.02);
  EXPECT_TRUE(L.mode & kModeFrequencies);
  // Tag 15: a square note, and anchored notes shown.
  const size_t notes = d->notes.size();
  ContextualMenu(*d, 15, v.x, v.y);
  EXPECT_EQ(d->notes.size(), notes + 1);
  EXPECT_TRUE(L.mode & kModeLabels);
}
