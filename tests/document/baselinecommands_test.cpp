// Baseline commands on a document: the stored steps, the automatic baseline from the menu, the
// replay and the sheet, the manual polynomial and the straight line.
#include <gtest/gtest.h>

#include <cmath>

#include "core/displaybuffer.h"
#include "core/pure.h"
#include "document/baselinecommands.h"
#include "document/commands.h"
#include "platform/recordingcontext.h"
#include "tests/document/windowdocument.h"

// Which axes carry a baseline step, and the smoothing a new step gets.
TEST(GetStoredBase, StepsOnlyWhereTheyFit) {
  struct Case {
    int d;
    int32_t points;
    uint8_t atom;
    bool made;
    int16_t smoothing;
  };
  const Case cases[] = {
      {0, 4096, 'H', false, 0},  {1, 0, 'H', false, 0},    {1, 31, 'H', false, 0},   {1, 32, 'H', true, 2},
      {1, 1023, 'H', true, 2},   {1, 1024, 'H', true, 2},  {1, 66047, 'H', true, 128}, {1, 66048, 'H', true, 128},
      {2, 8192, 'C', true, 16},  {1, 4096, '.', false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "dimension " << c.d << ", " << c.points << " points");
    NMRFrame frames[4];
    frames[c.d].pts = c.points;
    frames[c.d].atom = c.atom;
    Plan plan;
    bool existed = true;
    BaseplaneStep* step = GetStoredBase(c.d, plan, frames, existed);
    ASSERT_EQ(step != nullptr, c.made);
    EXPECT_FALSE(existed);
    if (!step) {
      EXPECT_TRUE(plan.empty());
      continue;
    }
    EXPECT_EQ(step->movingAverage, c.smoothing);
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan[0]->key, PlanStep::Key(c.d, kBaseplaneCorrection));
    step->order = 5;
    EXPECT_EQ(GetStoredBase(c.d, plan, frames, existed), step);
    EXPECT_TRUE(existed);
    EXPECT_EQ(plan.size(), 1u);
  }
}

namespace {

// A document whose spectrum sits on a tilted baseline.
struct TiltedDocument : WindowDocument {
  TiltedDocument() {
    if (!doc) return;
    Spectrum& s = *doc->spectrum;
    const int64_t n = s.frame[s.Xindex].pts;
    double largest = 0;
    for (float v : s.Rdata) largest = std::max(largest, std::fabs(double(v)));
    for (int64_t i = 0; i < n; ++i) s.Rdata[size_t(i)] += static_cast<float>(largest * 0.05 * (1 + double(i) / n));
    s.flags |= kSpecBufferStale;
  }
};

double Mean(const std::vector<float>& v, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += v[i];
  return sum / double(to - from);
}

}  // namespace

// 1D from the menu: a polynomial is kept as the manual polynomial, the points untouched and not
// recorded as processing; the default (smoother) is subtracted from the points and recorded.
TEST(DoAutoBaseline, OneDPolynomialOrSmoother) {
  TiltedDocument t;
  ASSERT_TRUE(t.doc);
  const std::vector<float> before = t->spectrum->Rdata;
  bool existed = false;
  BaseplaneStep* step = GetStoredBase(1, *t->plan, t->spectrum->frame, existed);
  step->priority = 1;
  step->function = 1;
  step->order = 2;
  t->performed = 0;
  DoAutoBaseline(*t, nullptr, kBaselineApplySteps);
  EXPECT_EQ(t->spectrum->Rdata, before);
  EXPECT_FALSE(t->performed & kPerformedBaseplane);
  PlanStep* poly = GetProcess(*t->plan, PlanStep::Key(1, kPolynomial));
  ASSERT_TRUE(poly);
  EXPECT_EQ(poly->as<PolynomialStep>()->order, 2);
  EXPECT_EQ(t->spectrum->poly, poly->as<PolynomialStep>()->coefficients);
  FillBuffer(*t->spectrum);
  const std::vector<float>& shown = t->spectrum->buffer;
  const size_t n = shown.size();
  EXPECT_LT(std::fabs(Mean(shown, 0, n / 8) - Mean(shown, n - n / 8, n)), 0.1 * std::fabs(Mean(before, 0, n / 8) - Mean(before, n - n / 8, n)))
      << "the tilt is gone from what is shown";

  step->function = 0;
  DoAutoBaseline(*t, nullptr, kBaselineApplySteps);
  EXPECT_NE(t->spectrum->Rdata, before);
  EXPECT_TRUE(t->performed & kPerformedBaseplane);
  EXPECT_FALSE(t->spectrum->poly) << "a smoother result clears the manual polynomial";
  EXPECT_EQ(poly->as<PolynomialStep>()->order, -1);
}

// The sheet: opening lists the axis and previews it into the overlay; a smoother applied from
// the sheet is subtracted only over the restricted range; bad values beep and change nothing.
TEST(DoAutoBaseline, SheetPreviewAndApply) {
  TiltedDocument t;
  ASSERT_TRUE(t.doc);
  std::unique_ptr<BaselineStorage> sheet;
  int overlays = 0;
  t.hooks->showPolynomialChoice = [&](NMRdocument&, std::unique_ptr<BaselineStorage> s) { sheet = std::move(s); };
  RecordingDrawContext overlay;
  t.hooks->drawInOverlay = [&](NMRdocument&, const std::function<void(DrawContext&)>& draw) {
    ++overlays;
    draw(overlay);
  };
  DoAutoBaseline(*t, nullptr, kBaselineOpenSheet);
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->count, 1);
  EXPECT_EQ(sheet->axes[0].findex, 1);
  EXPECT_EQ(sheet->axes[0].mItem, 3) << "default order 2";
  EXPECT_EQ(sheet->axes[0].poly, 0) << "the smoother in 1D";
  EXPECT_EQ(overlays, 1);
  // The preview is drawn in its own colour, and the spectrum keeps its buffer and mode.
  const auto strokes = overlay.opsOf(DrawOp::Kind::Stroke);
  ASSERT_FALSE(strokes.empty());
  EXPECT_EQ(strokes.front()->state.strokeColor, Pure(3));
  EXPECT_NE(t.main().mode, 0u);
  EXPECT_TRUE(t->spectrum->buffer.empty() || t->spectrum->buffer != sheet->preview);
  const std::vector<float> before = t->spectrum->Rdata;
  ASSERT_EQ(sheet->preview.size(), before.size());

  const std::vector<float> preview = sheet->preview;
  BaselineStorage bad = *sheet;
  bad.axes[0].poly = 1;
  bad.axes[0].mItem = 9;  // order 8
  DoAutoBaseline(*t, &bad, kBaselineApplySheet);
  bad = *sheet;
  bad.axes[0].partial = 1;
  bad.axes[0].from = 8, bad.axes[0].to = 2;
  DoAutoBaseline(*t, &bad, kBaselineApplySheet);
  EXPECT_EQ(t.services->sounds.size(), 2u);
  EXPECT_EQ(t->spectrum->Rdata, before);

  sheet->axes[0].partial = 1;
  sheet->axes[0].from = 2, sheet->axes[0].to = 8;
  DoAutoBaseline(*t, sheet.get(), kBaselinePreview);
  DoAutoBaseline(*t, sheet.get(), kBaselineApplySheet);
  const NMRFrame& f = t->spectrum->frame[1];
  const size_t inside = size_t(PpmToIndex(f, 5)), outside = size_t(PpmToIndex(f, 9.5));
  EXPECT_NEAR(t->spectrum->Rdata[inside], before[inside] - sheet->preview[inside], 1e-3 * std::fabs(before[inside]));
  EXPECT_EQ(t->spectrum->Rdata[outside], before[outside]);
  EXPECT_TRUE(t->performed & kPerformedBaseplane);
  const BaseplaneStep* step = GetProcess(*t->plan, PlanStep::Key(1, kBaseplaneCorrection))->as<BaseplaneStep>();
  EXPECT_EQ(step->restricted, 1);
  EXPECT_EQ(step->priority, 1);
}

// The manual polynomial adds up and its order is kept within 0-7; without values it goes.
TEST(DoManualBaseline, AddsClampsAndClears) {
  WindowDocument t;
  ASSERT_TRUE(t.doc);
  const double values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  DoManualBaseline(*t, 2, values, 1);
  DoManualBaseline(*t, 2, values, 12);
  const PolynomialStep* p = GetProcess(*t->plan, PlanStep::Key(1, kPolynomial))->as<PolynomialStep>();
  EXPECT_EQ(p->order, 7);
  EXPECT_EQ(p->coefficients[0], 2);
  EXPECT_EQ(p->coefficients[7], 8);
  EXPECT_EQ(t->spectrum->corrNo, 7);
  DoManualBaseline(*t, 2, nullptr, 0);
  EXPECT_EQ(p->order, -1);
  EXPECT_EQ(p->coefficients[0], 0);
  EXPECT_FALSE(t->spectrum->poly);
}

// DoStraight: the 1D line joins the manual polynomial, not the performed word.
TEST(DoStraight, OneDLineIsAManualPolynomial) {
  TiltedDocument t;
  ASSERT_TRUE(t.doc);
  const uint32_t performed = t->performed;
  DoStraight(*t);
  const PlanStep* step = GetProcess(*t->plan, PlanStep::Key(1, kPolynomial));
  ASSERT_TRUE(step);
  EXPECT_EQ(step->as<PolynomialStep>()->order, 1);
  EXPECT_EQ(t->performed, performed);
}
