// Integral commands on a document: creation with the first region reading 1, deletion and its
// undo, normalisation, and the automatic integration in its modes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "document/brokenaxis.h"
#include "document/integralcommands.h"
#include "document/pagecommands.h"
#include "document/tool.h"
#include "tests/document/windowdocument.h"

namespace {

double Read(NMRdocument& doc, int i) {
  return CalculateIntegral(*doc.spectrum, doc.integrals[static_cast<size_t>(i)]) / doc.page->normalization;
}

struct ToolScope {
  int kept = gTool;
  explicit ToolScope(int tool) { gTool = tool; }
  ~ToolScope() { gTool = kept; }
};

}  // namespace

// The first region reads 1 and the second its share; a region of integral 0 or not a number is
// not made, and leaves the normalisation alone.
TEST(CreateIntegral, FirstReadsOneOthersRelative) {
  WindowDocument t;
  ASSERT_TRUE(t.doc);
  t.select(7.2, 6.2);
  EXPECT_EQ(CreateIntegral(*t, true), 0);
  EXPECT_EQ(t->undoCode, 0);
  EXPECT_NEAR(Read(*t, 0), 1.0, 1e-6);
  EXPECT_TRUE(t.main().mode & kModeIntegralValues);
  EXPECT_EQ(t->integrals[0].yHigh, 10000) << "a 1D region has no Y";
  t.select(2.2, 1.2);
  EXPECT_EQ(CreateIntegral(*t, true), 0) << "sorted by X low: the new region comes first";
  EXPECT_NEAR(Read(*t, 0), 0.5, 0.1);
  const float normalization = t->page->normalization;

  t.select(3.0, 3.0);  // no points
  EXPECT_EQ(CreateIntegral(*t, true), -1);
  std::fill(t->spectrum->buffer.begin(), t->spectrum->buffer.end(), std::numeric_limits<float>::quiet_NaN());
  t->spectrum->flags &= ~kSpecBufferStale;
  t.select(9, 8);
  EXPECT_EQ(CreateIntegral(*t, true), -1);
  EXPECT_EQ(t->integrals.size(), 2u);
  EXPECT_EQ(t->page->normalization, normalization);
  EXPECT_EQ(t.services->sounds.size(), 1u) << "the region that is not a number beeps";
}

// With the integral tool, undo deletes the region just made, undo again makes it anew with the
// same limits; DeleteIntegrals returns to the selection tool.
TEST(CreateIntegral, UndoDeletesAndRecreates) {
  WindowDocument t;
  ToolScope tool(kToolIntegral);
  ASSERT_TRUE(t.doc);
  t.select(7.2, 6.2);
  t->selection.Zmin = 3;  // the end-point count of the last edit
  ASSERT_EQ(CreateIntegral(*t, true), 0);
  const IntegralRegion made = t->integrals[0];
  EXPECT_EQ(made.zLow, 3);
  UndoMouse(*t);
  EXPECT_TRUE(t->integrals.empty());
  EXPECT_EQ(t->undoCode, kUndoIntegralDeleted);
  UndoMouse(*t);
  ASSERT_EQ(t->integrals.size(), 1u);
  const IntegralRegion again = t->integrals[0];
  EXPECT_EQ(std::vector<float>({again.xHigh, again.xLow, again.yHigh, again.yLow, again.zHigh, again.zLow}),
            std::vector<float>({made.xHigh, made.xLow, made.yHigh, made.yLow, made.zHigh, made.zLow}));
  EXPECT_EQ(t->undoCode, 0);
  DeleteIntegrals(*t);
  EXPECT_TRUE(t->integrals.empty());
  EXPECT_EQ(gTool, 0);
}

// A 3D spectrum: the region holds the displayed plane +- half a point.
TEST(CreateIntegral, ThreeDPlane) {
  WindowDocument t;
  ASSERT_TRUE(t.doc);
  auto s = std::make_unique<Spectrum>();
  s->Xindex = 1, s->Yindex = 2, s->Zindex = 3;
  s->flags = kSpecReal;
  s->frame[0].pts = 1;
  s->frame[1] = {16, 10, 0, 500, {0, 0}, 0, 1, 'H', 0};
  s->frame[2] = {8, 10, 0, 500, {0, 0}, 0, 1, 'H', 0};
  s->frame[3] = {4, 40, 100, 125, {0, 0}, 0, 13, 'C', 0};
  s->Rdata.assign(16 * 8 * 4, 1.0f);
  t->spectrum = std::move(s);
  t.main().Z = 115;
  t.select(8, 2, 8, 2);
  ASSERT_EQ(CreateIntegral(*t, true), 0);
  const IntegralRegion& r = t->integrals[0];
  EXPECT_FLOAT_EQ(r.zHigh, 120);
  EXPECT_FLOAT_EQ(r.zLow, 110);
  EXPECT_EQ(r.dimensionality(), 3);
  EXPECT_GT(CalculateIntegral(*t->spectrum, r), 0);
}

// NormalizeIntegral: the sheet opens on the values of the selection; each block either applies
// or is refused with a beep and nothing changed.
TEST(NormalizeIntegral, OpensAndApplies) {
  WindowDocument t;
  ASSERT_TRUE(t.doc);
  std::optional<IntegralNormalization> shown;
  t.hooks->showNormalizeSheet = [&](NMRdocument&, const IntegralNormalization& b) { shown = b; };
  t.select(2.2, 1.2);
  ASSERT_EQ(CreateIntegral(*t, true), 0);
  t.select(7.2, 6.2);
  ASSERT_EQ(CreateIntegral(*t, true), 1);
  t->undoCode = kUndoPage;
  EXPECT_TRUE(NormalizeIntegral(*t, nullptr));
  EXPECT_FALSE(shown) << "nothing to normalise after a page edit";
  t->undoCode = 1;
  NormalizeIntegral(*t, nullptr);
  ASSERT_TRUE(shown);
  EXPECT_NEAR(shown->value, 2.0, 0.3) << "the selection holds the larger line";
  EXPECT_EQ(shown->show, 1);
  EXPECT_EQ(shown->endPoints, 0);
  EXPECT_EQ(shown->document, t.doc.get());

  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    float value;
    uint8_t show;
    bool all;
    int16_t undoCode;
    bool accepted;
    double selected;  // what the selected region then reads; NaN: unchanged
    float endPoints[2];
  };
  const Case cases[] = {
      {"the selected region reads 3", 3, 1, false, 1, true, 3, {0, 4}},
      {"all regions get the end points", 3, 1, true, 1, true, nan, {4, 4}},
      {"no normalisation", 3, 0, false, 1, true, nan, {0, 4}},
      {"percentages", 0, 2, false, 1, true, nan, {0, 4}},
      {"an undo code past the list concerns none", 3, 1, false, 7, true, 3, {0, 0}},
      {"value 0", 0, 1, false, 1, false, nan, {0, 0}},
      {"value not a number", static_cast<float>(nan), 1, false, 1, false, nan, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t->integrals[0].zLow = t->integrals[1].zLow = 0;
    t->page->normalization = 1;
    t->undoCode = c.undoCode;
    t.select(7.2, 6.2);
    t.services->sounds.clear();
    IntegralNormalization block = *shown;
    block.value = c.value;
    block.show = c.show;
    block.all = c.all;
    block.adjust = true;
    block.endPoints = 4;
    block.digits = 2;
    EXPECT_EQ(NormalizeIntegral(*t, &block), c.accepted);
    EXPECT_EQ(t.services->sounds.size(), c.accepted ? 0u : 1u);
    EXPECT_EQ(t->integrals[0].zLow, c.endPoints[0]);
    EXPECT_EQ(t->integrals[1].zLow, c.endPoints[1]);
    if (!c.accepted) {
      EXPECT_EQ(t->page->normalization, 1);
      continue;
    }
    EXPECT_EQ(t->page->integralDigits, 2);
    if (c.show == 0) EXPECT_EQ(t->page->normalization, 1);
    if (c.show == 2) EXPECT_NEAR(Read(*t, 0) + Read(*t, 1), 100, 1e-3);
    if (!std::isnan(c.selected)) EXPECT_NEAR(CalculateIntegral(*t->spectrum, IntegralRegion{7.2f, 6.2f, 10000, -10000, 10000, 4}) / t->page->normalization, c.selected, 1e-4);
  }
  // A sum of 0 cannot give percentages.
  std::fill(t->spectrum->buffer.begin(), t->spectrum->buffer.end(), 0.0f);
  t->spectrum->flags &= ~kSpecBufferStale;
  IntegralNormalization block = *shown;
  block.show = 2;
  EXPECT_FALSE(NormalizeIntegral(*t, &block));
}

// The menu's run (mode 0) adds the regions found to the ones the document had and shows the
// full window; mode 1 cuts the axis instead and leaves the regions as they were.
TEST(AutoCutting, AddsRegionsOrCuts) {
  WindowDocument t;
  ASSERT_TRUE(t.doc);
  t.select(9.5, 9.0);
  ASSERT_EQ(CreateIntegral(*t, true), 0);
  const IntegralRegion old = t->integrals[0];
  ZoomSingleAxis(t.main().X, 6, 8);
  EXPECT_FALSE(AutoCutting(*t, nullptr, 0));
  ASSERT_EQ(t->integrals.size(), 3u) << "the old region and the two lines";
  EXPECT_EQ(std::count_if(t->integrals.begin(), t->integrals.end(),
                          [&](const IntegralRegion& r) { return r.xHigh == old.xHigh && r.xLow == old.xLow; }),
            1);
  const NMRFrame& f = t->spectrum->frame[1];
  EXPECT_FLOAT_EQ(t.main().X.low(0), f.start) << "the full window is shown";
  EXPECT_EQ(t->pages[0] != nullptr, true) << "the full window can be undone";

  EXPECT_FALSE(AutoCutting(*t, nullptr, 1));
  EXPECT_EQ(t->integrals.size(), 3u);
  EXPECT_EQ(t.main().X.NumFrags, 2) << "one fragment per line";
}

// The sheet's run: 4 opens it on the storage, 8 recomputes, 12 switches to cuts, 16 undoes: the
// document ends with the regions it had. Without a sheet the run is undone at once.
TEST(AutoCutting, SheetRunEndsWithTheSavedList) {
  WindowDocument t;
  ASSERT_TRUE(t.doc);
  t.select(9.5, 9.0);
  ASSERT_EQ(CreateIntegral(*t, true), 0);
  const IntegralList saved = t->integrals;
  EXPECT_FALSE(AutoCutting(*t, nullptr, 4));
  EXPECT_EQ(t->integrals.size(), saved.size()) << "no sheet: nothing changes";

  std::unique_ptr<AutoCutStorage> sheet;
  t.hooks->autoCutSheet = [&](NMRdocument&, std::unique_ptr<AutoCutStorage> s) { sheet = std::move(s); };
  EXPECT_FALSE(AutoCutting(*t, nullptr, 4));
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->min, 10);
  EXPECT_FLOAT_EQ(sheet->ppm, 0.02f);
  EXPECT_EQ(sheet->ratio, 50);
  EXPECT_EQ(t->integrals.size(), 3u);
  sheet->ratio = 1;  // only the strongest region is kept
  sheet = AutoCutting(*t, std::move(sheet), 8);
  ASSERT_TRUE(sheet);
  EXPECT_EQ(t->integrals.size(), 2u);
  sheet->ratio = 50;
  sheet = AutoCutting(*t, std::move(sheet), 8);
  EXPECT_EQ(t->integrals.size(), 3u);
  // Numbers that make no mask: a beep, and the regions stay.
  for (auto spoil : {+[](AutoCutStorage& s) { s.ratio = 0; }, +[](AutoCutStorage& s) { s.min = -1; },
                     +[](AutoCutStorage& s) { s.ppm = std::numeric_limits<float>::quiet_NaN(); }}) {
    AutoCutStorage kept;
    kept.min = sheet->min, kept.ratio = sheet->ratio, kept.ppm = sheet->ppm;
    spoil(*sheet);
    sheet = AutoCutting(*t, std::move(sheet), 8);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(t->integrals.size(), 3u);
    sheet->min = kept.min, sheet->ratio = kept.ratio, sheet->ppm = kept.ppm;
  }
  EXPECT_EQ(t.services->sounds.size(), 3u);
  sheet->cut = true;
  sheet = AutoCutting(*t, std::move(sheet), 12);
  EXPECT_EQ(t->integrals.size(), saved.size());
  sheet = AutoCutting(*t, std::move(sheet), 16);
  ASSERT_TRUE(sheet);
  ASSERT_EQ(t->integrals.size(), saved.size());
  EXPECT_EQ(t->integrals[0].xHigh, saved[0].xHigh);
  EXPECT_EQ(t->integrals[0].xLow, saved[0].xLow);
}
