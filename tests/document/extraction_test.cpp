// Extracts of a synthetic 2D spectrum: the sum and skyline of every row or column, leaving and
// re-extracting; the contextual items that write a read-out note or set a calibration mark.
#include <gtest/gtest.h>

#include <cmath>

#include "core/plan.h"
#include "core/spectrum.h"
#include "document/brokenaxis.h"
#include "document/documenthooks.h"
#include "document/extraction.h"
#include "document/inputhooks.h"
#include "document/keyboard.h"
#include "document/note.h"
#include "document/pageplist.h"
#include "platform/textcodec.h"
#include "tests/document/windowdocument.h"

namespace {

struct ScopedInputHooks {
  InputHooks previous = InstallInputHooks({});
  ~ScopedInputHooks() { InstallInputHooks(std::move(previous)); }
  InputHooks* operator->() { return &TheInputHooks(); }
};

PagePoint ViewAt(WindowDocument& d, double x, double y) {
  const double z = d->zoom > 0 ? d->zoom : 1;
  return {PpmToDocX(d.main(), x) * z, PpmToDocY(d.main(), y) * z};
}

// Along the axis kept, each point: the sum (or the value of largest magnitude) over the other.
std::vector<double> Collapsed(const Spectrum& s, bool rows, bool skyline) {
  const int64_t nx = s.frame[s.Xindex].pts, ny = s.frame[s.Yindex].pts;
  const int64_t kept = rows ? nx : ny, over = rows ? ny : nx;
  std::vector<double> out(static_cast<size_t>(kept), 0.0);
  for (int64_t k = 0; k < kept; ++k)
    for (int64_t j = 0; j < over; ++j) {
      const double v = s.Rdata[static_cast<size_t>(rows ? j * nx + k : k * nx + j)];
      double& o = out[static_cast<size_t>(k)];
      if (!skyline)
        o += v;
      else if (std::fabs(v) > std::fabs(o))
        o = v;
    }
  return out;
}

}  // namespace

TEST(Extract, SumAndSkylineOfEveryRowOrColumn) {
  ScopedInputHooks input;
  std::vector<int> parallel;
  input->parallelExtract = [&](NMRdocument&, const std::vector<uint8_t>* recipe, int mode) {
    parallel.push_back(recipe ? 10 : mode);
  };
  struct Case {
    int mode;
    bool yMark;  // with a y mark the rows are collapsed, else the columns
  } cases[] = {{1, true}, {2, true}, {1, false}, {2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.yMark ? " rows" : " columns"));
    WindowDocument d(CrossPeaks);
    const Spectrum& parent = *d->spectrum;
    const int keptAxis = c.yMark ? parent.Xindex : parent.Yindex;
    const std::vector<double> expected = Collapsed(parent, c.yMark, c.mode == 2);
    const double scale = *std::max_element(expected.begin(), expected.end(),
                                           [](double a, double b) { return std::fabs(a) < std::fabs(b); });
    if (c.yMark) d->yMarks = {parent.frame[parent.Yindex].start + 1.0};
    d->xMarks = {parent.frame[parent.Xindex].start + 1.0};
    d->page->color1 = {1, 2, 3};
    Page* before = d->page;
    const PValue plist = PageToProperty(*before);
    parallel.clear();
    Extract(*d, c.mode);
    const Spectrum& child = *d->spectrum;
    ASSERT_EQ(child.father.get(), &parent);
    EXPECT_EQ(child.Yindex, 0);
    EXPECT_EQ(child.Xindex, keptAxis);
    ASSERT_EQ(child.Rdata.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
      ASSERT_NEAR(child.Rdata[i], expected[i], 1e-5 * std::fabs(scale)) << i;
    EXPECT_EQ(d->page->color1, (RGBColor{1, 2, 3}));
    EXPECT_FALSE(d->page->layouts.front().is2D());
    EXPECT_EQ(d.window.title().rfind("EXTRACT of ", 0), 0u) << d.window.title();
    EXPECT_TRUE(d->xMarks.empty() && d->yMarks.empty());
    EXPECT_EQ(parallel, std::vector<int>{10});
    ASSERT_TRUE(LetExtractDie(*d, false));
    EXPECT_EQ(d->page, before);
    EXPECT_EQ(PageToProperty(*d->page), plist);
    EXPECT_EQ(parallel, (std::vector<int>{10, 1}));
  }
}

TEST(Extract, WithoutMarksAsksForAPlane) {
  ScopedInputHooks input;
  int asked = 0;
  input->selectPlane = [&](NMRdocument&) { ++asked; };
  WindowDocument d(CrossPeaks);
  const Spectrum* s = d->spectrum.get();
  Extract(*d, 0);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(d->spectrum.get(), s);
  EXPECT_FALSE(LetExtractDie(*d, true));  // nothing to leave
  EXPECT_EQ(d->spectrum.get(), s);
}

// Re-extracting (as the interactive weighting does after the parent changed) gives the row of the
// new parent on the extract's own page; leaving then gives back the page the user had.
TEST(Extract, ReExtractKeepsTheRecipeAndThePages) {
  ScopedInputHooks input;
  std::vector<int> parallel;
  input->parallelExtract = [&](NMRdocument&, const std::vector<uint8_t>* recipe, int mode) {
    parallel.push_back(recipe ? 10 : mode);
  };
  WindowDocument d(CrossPeaks);
  Page* before = d->page;
  const PValue plist = PageToProperty(*before);
  const Spectrum& s = *d->spectrum;
  d->yMarks = {IndexToPpm(s.frame[s.Yindex], 20)};
  Extract(*d, 0);
  ASSERT_TRUE(d->spectrum->father);
  Page* rowPage = d->page;
  const std::vector<float> row = d->spectrum->Rdata;
  for (float& v : d->spectrum->father->Rdata) v *= 2;
  ASSERT_TRUE(LetExtractDie(*d, true));
  ASSERT_TRUE(d->spectrum->father);
  EXPECT_EQ(d->page, rowPage);
  ASSERT_EQ(d->spectrum->Rdata.size(), row.size());
  for (size_t i = 0; i < row.size(); ++i) ASSERT_EQ(d->spectrum->Rdata[i], 2 * row[i]) << i;
  ASSERT_TRUE(LetExtractDie(*d, false));
  EXPECT_FALSE(d->spectrum->father);
  EXPECT_EQ(d->page, before);
  EXPECT_EQ(PageToProperty(*d->page), plist);
  EXPECT_EQ(parallel, (std::vector<int>{10, 0, 1}));
}

// 17: a note at the peak top with the read-out of the point; 402: the point becomes the only x
// mark and the calibration sheet opens on its first tab.
TEST(ContextualMenu, ReadOutNoteAndCalibrationMark) {
  ScopedInputHooks input;
  std::vector<int> tabs;
  input->doScales = [&](NMRdocument&, int tab) { tabs.push_back(tab); };
  WindowDocument d;
  const Spectrum& s = *d->spectrum;
  const double top = IndexToPpm(s.frame[s.Xindex], FindLargest(s).x);
  const PagePoint v = ViewAt(d, top + 0.02, 0);
  // No read-out: no note.
  const size_t notes = d->notes.size();
  ContextualMenu(*d, 17, v.x, v.y);
  EXPECT_EQ(d->notes.size(), notes);
  input->infoString = [](NMRdocument&, double, double) -> std::optional<std::string> { return "x = 6.7 ppm"; };
  ContextualMenu(*d, 17, v.x, v.y);
  ASSERT_EQ(d->notes.size(), notes + 1);
  const Note& n = *d->notes.back();
  EXPECT_TRUE(n.isText());
  EXPECT_NEAR(n.main.x, top, 0.005);
  ASSERT_TRUE(n.content);
  const std::string text(n.content->begin(), n.content->end());
  EXPECT_NE(text.find("x = 6.7 ppm"), std::string::npos) << text;

  d->xMarks = {1.0, 2.0};
  d.services->runPosted();
  d.window.redraws.clear();
  ContextualMenu(*d, 402, v.x, v.y);
  ASSERT_EQ(d->xMarks.size(), 1u);
  EXPECT_NEAR(d->xMarks[0], top, 0.005);
  EXPECT_EQ(tabs, std::vector<int>{0});
  d.services->runPosted();
  EXPECT_EQ(d.window.redraws, std::vector<int>{2});
}

// 605 with four suppression frequencies stored: the point replaces the fourth, the others stay,
// and the data come back transformed with the suppression performed.
TEST(ContextualMenu, AFifthSuppressionFrequencyReplacesTheFourth) {
  WindowDocument d;
  ASSERT_TRUE(d->plan && d->fid);
  const int acq = d->fid->Xindex;
  PlanStep* step = AddPlanStep(*d->plan, PlanStep::Key(acq, kHighPassFilter));
  ASSERT_TRUE(step);
  HighPassFilterStep& hp = *step->as<HighPassFilterStep>();
  hp = {{9.0f, 8.0f, 7.0f, 6.0f}, 4, 16};
  const Spectrum& s = *d->spectrum;
  const double top = IndexToPpm(s.frame[s.Xindex], FindLargest(s).x);
  const PagePoint v = ViewAt(d, top, 0);
  ContextualMenu(*d, 605, v.x, v.y);
  ASSERT_TRUE(d->spectrum);
  EXPECT_EQ(d->spectrum->level, 0);
  const PlanStep* kept = GetProcess(*d->plan, PlanStep::Key(acq, kHighPassFilter));
  ASSERT_TRUE(kept);
  const HighPassFilterStep& after = *kept->as<HighPassFilterStep>();
  EXPECT_EQ(after.count, 4);
  EXPECT_EQ(after.selectivity, 32);
  EXPECT_FLOAT_EQ(after.frequencies[0], 9.0f);
  EXPECT_FLOAT_EQ(after.frequencies[2], 7.0f);
  EXPECT_NEAR(after.frequencies[3], top, 0.01);
  EXPECT_TRUE(d->performed & PerformedSuppression(acq));
}
