/*
 * Fits and removes baselines along the shown axes of a spectrum, with the settings kept as plan
 * steps. DoAutoBaseline is the hub: sheet values are checked, written into the steps, and the
 * steps are fetched again before they are applied or listed in a new sheet. On 2D and 3D data the
 * correction runs axis by axis, while on 1D data the sheet applies the row or coefficients that
 * the last preview left in its storage. Polynomial results for 1D data end in DoManualBaseline,
 * which keeps a running sum in a separate plan step.
 */
#include "document/baselinecommands.h"

#include <algorithm>
#include <cmath>

#include "core/baseline.h"
#include "core/integralregion.h"
#include "core/pure.h"
#include "core/toolcursor.h"
#include "document/commands.h"
#include "document/documenthooks.h"
#include "document/nmrdocument.h"
#include "document/spectrumdrawing.h"
#include "platform/services.h"

// A null result also covers a plan that could not take the new step. A new step gets only its
// moving average here; DoAutoBaseline fills in the other defaults.
BaseplaneStep* GetStoredBase(int d, Plan& plan, const NMRFrame frames[4], bool& existed) {
  existed = false;
  if (d < 1 || d > 3) return nullptr;
  const NMRFrame& f = frames[d];
  if (f.pts < 32 || f.atom == '.') return nullptr;
  const int32_t key = PlanStep::Key(d, kBaseplaneCorrection);
  if (PlanStep* step = GetProcess(plan, key)) {
    existed = true;
    return step->as<BaseplaneStep>();
  }
  PlanStep* step = AddPlanStep(plan, key);
  if (!step) return nullptr;
  BaseplaneStep& b = *step->as<BaseplaneStep>();
  // The width grows with the axis and joins up at both limits: 1024 points give 2, 16384 give 32,
  // and 66047 give 128, the ceiling.
  b.movingAverage = static_cast<int16_t>(f.pts < 1024 ? 2 : f.pts < 66048 ? f.pts / 512 : 128);
  return &b;
}

namespace {

Layout* MainLayout(NMRdocument& doc) {
  return doc.page && !doc.page->layouts.empty() ? &doc.page->layouts.front() : nullptr;
}

// The dimensions shown on X, Y and Z.
int ShownAxes(const Spectrum& s, int dims[3]) {
  // Indices outside 1 to 3 drop out and later ones move up, so dims is packed from the front.
  const int8_t shown[3] = {s.Xindex, s.Yindex, s.Zindex};
  int n = 0;
  for (int8_t d : shown)
    if (d >= 1 && d <= 3) dims[n++] = d;
  return n;
}

// Only the first count entries are meaningful, and a step among them may still be null when its
// axis cannot have one.
struct AxisSteps {
  int count = 0;
  int dims[3] = {0, 0, 0};
  BaseplaneStep* steps[3] = {nullptr, nullptr, nullptr};  // by axis position (X, Y, Z)
  bool anyExisted = false;
};

// Fetching has a side effect: steps that are missing are appended to the plan, even when the
// caller only opens the sheet.
AxisSteps FetchSteps(NMRdocument& doc) {
  AxisSteps a;
  Spectrum& s = *doc.spectrum;
  a.count = ShownAxes(s, a.dims);
  for (int k = 0; k < a.count; ++k) {
    bool existed = false;
    a.steps[k] = GetStoredBase(a.dims[k], *doc.plan, s.frame, existed);
    a.anyExisted |= existed;
  }
  return a;
}

// The sheet's values go back into the steps; position in the list decides the priority.
void WriteBack(NMRdocument& doc, const BaselineStorage& storage) {
  const int count = std::clamp(storage.count, 0, 3);
  for (int k = 0; k < count; ++k) {
    const BaselineAxis& axis = storage.axes[k];
    bool existed = false;
    BaseplaneStep* step = GetStoredBase(axis.findex, *doc.plan, doc.spectrum->frame, existed);
    if (!step) continue;
    step->order = static_cast<uint8_t>(std::clamp(axis.mItem - 1, 0, 9));
    // Earlier entries get higher numbers: with two axes listed the first gets 2 and the second 1.
    // An axis switched off gets 0, which ApplySteps takes as the end of its work.
    step->priority = axis.mItem == 0 ? 0 : static_cast<uint8_t>(count - k);
    step->restricted = axis.partial ? 1 : 0;
    step->from = axis.from;
    step->to = axis.to;
    step->movingAverage = std::max<int16_t>(axis.filter, 1);
    step->function = axis.poly ? 1 : 0;
  }
}

// The limits of every axis for a restricted correction; true when any step is restricted.
bool Ranges(NMRdocument& doc, AxisSteps& a, IntegralRegion& range) {
  const Spectrum& s = *doc.spectrum;
  const Selection& sel = doc.selection;
  const bool valid = doc.selectionState == 1;
  bool restricted = false;
  for (int k = 0; k < a.count; ++k) {
    const NMRFrame& f = s.frame[a.dims[k]];
    float* high = RegionLimit(range, 2 * k);
    float* low = RegionLimit(range, 2 * k + 1);
    *low = f.start;
    *high = f.start + f.range;
    BaseplaneStep* step = a.steps[k];
    if (!step) continue;
    // The current selection becomes the range of a step that has none, and it stays stored in the
    // plan. A step that already has a range keeps it.
    if (!step->restricted && valid) {
      const float limits[3][2] = {{sel.right, sel.left}, {sel.top, sel.bottom}, {sel.Zmin, sel.Zmax}};
      step->from = std::min(limits[k][0], limits[k][1]);
      step->to = std::max(limits[k][0], limits[k][1]);
      step->restricted = 1;
    }
    // Axes without a restriction keep their full width in the region, since one region is passed
    // for all axes as soon as a single one is restricted.
    if (step->restricted) {
      *low = std::min(step->from, step->to);
      *high = std::max(step->from, step->to);
      restricted = true;
    }
  }
  return restricted;
}

// Mode 3, and the sheet's values on 2D and 3D data: each axis in the order of its priority.
void ApplySteps(NMRdocument& doc, AxisSteps& a, bool fromSheet) {
  Spectrum& s = *doc.spectrum;
  const bool twoD = s.Yindex != 0;
  IntegralRegion range;
  const bool restricted = Ranges(doc, a, range);
  int order[3] = {0, 1, 2};
  // Highest priority first; a missing step counts as 0, and equal priorities keep the X, Y, Z
  // order.
  std::stable_sort(order, order + a.count, [&a](int i, int j) {
    const int pi = a.steps[i] ? a.steps[i]->priority : 0, pj = a.steps[j] ? a.steps[j]->priority : 0;
    return pi > pj;
  });
  SetCursor(30);
  bool counted = false, polynomial = false;
  double coefficients[8] = {};
  int polyOrder = 0;
  for (int n = 0; n < a.count; ++n) {
    BaseplaneStep* step = a.steps[order[n]];
    // The list is sorted downwards, so the first missing or zero-priority step means that no later
    // one is active.
    if (!step || step->priority == 0) break;
    const bool poly = step->function == 1;
    // The polynomial limit of 7 matches the eight coefficients that c can hold.
    const int stepOrder = poly ? std::clamp<int>(step->order, 0, 7) : std::clamp<int>(step->order, 0, 9);
    double c[8] = {};
    const int status = AutomaticBaseline(s, a.dims[order[n]], poly ? c : nullptr, stepOrder,
                                         std::max<int>(step->movingAverage, 1), nullptr, restricted ? &range : nullptr);
    if (status != 0) continue;
    // A 1D polynomial is not counted as performed processing, because it goes into the manual
    // polynomial instead of this record.
    if (!s.father && (!poly || twoD)) counted = true;
    if (poly && !twoD) {
      polynomial = true;
      polyOrder = stepOrder;
      std::copy(c, c + 8, coefficients);
    }
  }
  if (twoD) {
    if (fromSheet) TransposeAccordingly(doc);
  } else {
    // Without a successful polynomial fit this passes null, which clears any manual polynomial the
    // 1D spectrum had.
    DoManualBaseline(doc, 2, polynomial ? coefficients : nullptr, polyOrder);
  }
  if (counted) RecordPerformed(doc, kPerformedBaseplane);
  Refresh(doc, 1);
  SetCursor(CurrentToolCursor());
}

// The sheet's values on 1D data: the preview is what is applied.
void ApplyPreview(NMRdocument& doc, BaselineStorage& storage) {
  Spectrum& s = *doc.spectrum;
  const BaselineAxis& axis = storage.axes[0];
  if (storage.count < 1 || axis.mItem == 0) {
    DoManualBaseline(doc, 2, nullptr, 0);
  } else if (axis.poly) {
    DoManualBaseline(doc, 2, storage.coefficients, axis.mItem - 1);
  } else {
    DeComplexate(s);
    const NMRFrame& f = s.frame[s.Xindex];
    // The shortest of the three lengths bounds the loop, so neither the data nor the preview is
    // read past its end.
    const int64_t n = std::min<int64_t>({f.pts, static_cast<int64_t>(s.Rdata.size()),
                                         static_cast<int64_t>(storage.preview.size())});
    int64_t first = 0, last = n;
    if (axis.partial) {
      const double a = PpmToIndex(f, std::max(axis.from, axis.to)), b = PpmToIndex(f, std::min(axis.from, axis.to));
      // Rounding outwards and adding one gives a half-open range that includes both ends: indices
      // 10.4 and 20.2 give first 10 and last 22, so points 10 to 21 are corrected.
      first = std::clamp<int64_t>(static_cast<int64_t>(std::floor(std::min(a, b))), 0, n);
      last = std::clamp<int64_t>(static_cast<int64_t>(std::ceil(std::max(a, b))) + 1, 0, n);
    }
    for (int64_t i = first; i < last; ++i) s.Rdata[static_cast<size_t>(i)] -= storage.preview[static_cast<size_t>(i)];
    s.flags |= kSpecBufferStale;
    if (!s.father) RecordPerformed(doc, kPerformedBaseplane);
    DoManualBaseline(doc, 2, nullptr, 0);
  }
  Refresh(doc, 3);
}

// Refills the row and coefficients that ApplyPreview later uses, so it has to run after each
// change of the sheet's values for the two to agree.
void Preview(NMRdocument& doc, BaselineStorage& storage) {
  Spectrum& s = *doc.spectrum;
  const NMRFrame& f = s.frame[s.Xindex];
  // The row starts at zero and has one value per point; an axis switched off therefore shows a
  // flat line, and BaselineFeedback accepts the length.
  storage.preview.assign(static_cast<size_t>(std::max(f.pts, 0)), 0.0f);
  const BaselineAxis& axis = storage.axes[0];
  if (storage.count >= 1 && axis.mItem != 0) {
    IntegralRegion range;
    range.xHigh = std::max(axis.from, axis.to);
    range.xLow = std::min(axis.from, axis.to);
    std::fill(std::begin(storage.coefficients), std::end(storage.coefficients), 0.0);
    const int order = axis.poly ? std::clamp(axis.mItem - 1, 0, 7) : std::clamp(axis.mItem - 1, 0, 9);
    AutomaticBaseline(s, axis.findex, axis.poly ? storage.coefficients : nullptr, order, std::max<int>(axis.filter, 1),
                      storage.preview.data(), axis.partial ? &range : nullptr);
  }
  BaselineFeedback(doc, storage.preview);
}

void OpenSheet(NMRdocument& doc, AxisSteps& a) {
  auto storage = std::make_unique<BaselineStorage>();
  storage->document = &doc;
  const bool valid = doc.selectionState == 1;
  int order[3] = {0, 1, 2};
  std::stable_sort(order, order + a.count, [&a](int i, int j) {
    const int pi = a.steps[i] ? a.steps[i]->priority : 0, pj = a.steps[j] ? a.steps[j]->priority : 0;
    return pi > pj;
  });
  for (int n = 0; n < a.count; ++n) {
    const BaseplaneStep* step = a.steps[order[n]];
    if (!step) continue;
    BaselineAxis& axis = storage->axes[storage->count++];
    axis.from = step->from;
    axis.to = step->to;
    axis.filter = step->movingAverage;
    axis.xyz = static_cast<uint8_t>(order[n]);
    // Order 2 is listed as 3 when the step is active; priority 0 gives 0 whatever the order, and
    // WriteBack reverses this.
    axis.mItem = step->priority ? static_cast<uint8_t>(step->order + 1) : 0;
    axis.partial = step->restricted;
    axis.full = !step->restricted && !valid;
    axis.poly = step->function;
    axis.findex = static_cast<uint8_t>(a.dims[order[n]]);
  }
  // The preview must be made before the storage is moved into the hook, which takes ownership of
  // it.
  if (doc.spectrum->Yindex == 0) Preview(doc, *storage);
  if (Hooks().showPolynomialChoice) Hooks().showPolynomialChoice(doc, std::move(storage));
}

// The sheet's values are usable: polynomial orders 0-7, smoother orders 0-9, ranges from low to
// high ppm.
bool Acceptable(const BaselineStorage& storage) {
  if (storage.count < 0 || storage.count > 3) return false;
  for (int k = 0; k < storage.count; ++k) {
    const BaselineAxis& axis = storage.axes[k];
    if (axis.mItem > (axis.poly ? 8 : 10) || axis.findex < 1 || axis.findex > 3) return false;
    // Equal limits and non-finite values are refused, but only when the range is in use.
    if (axis.partial && !(std::isfinite(axis.from) && std::isfinite(axis.to) && axis.from < axis.to)) return false;
  }
  return true;
}

}  // namespace

void DoAutoBaseline(NMRdocument& doc, BaselineStorage* storage, int mode) {
  if (!doc.plan || !doc.spectrum || doc.spectrum->level != 0) return;
  Spectrum& s = *doc.spectrum;
  if (s.Xindex < 1 || s.Xindex > 3) return;
  if (storage && !Acceptable(*storage)) {
    PlaySound();
    return;
  }
  // Previewing returns before any step is fetched, so it leaves the plan unchanged.
  if (mode == kBaselinePreview) {
    if (storage && s.Yindex == 0) Preview(doc, *storage);
    return;
  }
  // Writing back comes first so that the fetched steps already carry the sheet's priorities and
  // ranges.
  if ((mode == kBaselineApplySheet || mode == kBaselineStoreAndReopen) && storage) WriteBack(doc, *storage);
  AxisSteps a = FetchSteps(doc);
  if (!storage && !a.anyExisted) {
    for (int k = 0; k < a.count; ++k)
      if (BaseplaneStep* step = a.steps[k]) {
        // Lower dimensions go first: with two axes, dimension 1 gets 2 and dimension 2 gets 1. A
        // single axis showing dimension 2 gets 0 and is not corrected by default.
        step->priority = static_cast<uint8_t>(std::max(a.count - (a.dims[k] - 1), 0));
        step->order = 2;
        step->function = a.count >= 2 ? 1 : 0;
      }
  }
  switch (mode) {
    case kBaselineApplySteps: ApplySteps(doc, a, false); break;
    case kBaselineApplySheet:
      if (s.Yindex != 0)
        ApplySteps(doc, a, true);
      else if (storage)
        ApplyPreview(doc, *storage);
      break;
    case kBaselineOpenSheet:
    case kBaselineStoreAndReopen: OpenSheet(doc, a); break;
    default: break;
  }
}

void DoManualBaseline(NMRdocument& doc, int, const double* values, int order) {
  if (!doc.plan || !doc.spectrum) return;
  Spectrum& s = *doc.spectrum;
  const int x = s.Xindex;
  if (x < 1 || x > 3) return;
  const int32_t key = PlanStep::Key(x, kPolynomial);
  PlanStep* step = GetProcess(*doc.plan, key);
  // Noted before anything changes, because the clearing branch resets poly and the final refresh
  // depends on the earlier state.
  const bool hadSomething = step || values || s.poly;
  if (values) {
    order = std::clamp(order, -1, 7);
    if (!step) {
      step = AddPlanStep(*doc.plan, key);
      if (!step) return;
      // Order -1 marks an empty polynomial, so the maximum taken below becomes the order of the
      // first values added.
      step->as<PolynomialStep>()->order = -1;
    }
    PolynomialStep& p = *step->as<PolynomialStep>();
    // Corrections add up: stored 5, 2 with new values 1, 0, 3 at order 2 become 6, 2, 3. A
    // non-finite value leaves its coefficient as it was.
    for (int k = 0; k <= order; ++k)
      if (std::isfinite(values[k])) p.coefficients[k] += values[k];
    p.order = static_cast<int8_t>(std::max<int>(p.order, order));
    if (p.order >= 0) {
      // The spectrum refers to the step's own coefficients, so later additions show without
      // another copy and the step must stay in place while poly is set.
      s.poly = p.coefficients;
      s.corrNo = static_cast<uint8_t>(p.order);
    }
  } else {
    s.poly = nullptr;
    s.corrNo = 0;
    // The step stays in the plan but is emptied.
    if (PolynomialStep* p = step ? step->as<PolynomialStep>() : nullptr) *p = PolynomialStep{-1, {}};
  }
  if (s.Yindex == 0) s.flags |= kSpecBufferStale;
  if (hadSomething) Refresh(doc, 1 | 4);
}

void DoStraight(NMRdocument& doc) {
  if (!doc.spectrum) return;
  Spectrum& s = *doc.spectrum;
  if (s.Yindex == 0) {
    const Layout* layout = MainLayout(doc);
    double c[3] = {0, 0, 0};
    // Order 1 uses only the first two values of c, the constant and the slope.
    if (FitStraightLine(s, layout ? &layout->X : nullptr, c) == 0 && !s.Rdata.empty())
      DoManualBaseline(doc, 2, c, 1);
  } else {
    RemoveOffset(s);
  }
  Refresh(doc, 1);
}

void BaselineFeedback(NMRdocument& doc, const std::vector<float>& row) {
  Layout* layout = MainLayout(doc);
  if (!doc.spectrum || !layout || !Hooks().drawInOverlay) return;
  Spectrum& s = *doc.spectrum;
  // The row stands in for the display buffer, so its length must match the shown axis.
  if (row.size() != static_cast<size_t>(std::max(s.frame[s.Xindex].pts, 0))) return;
  Hooks().drawInOverlay(doc, [&](DrawContext& ctx) {
    std::vector<float> kept = row;
    std::swap(kept, s.buffer);
    const uint8_t flags = s.flags;
    const Color colour = s.color[0];
    const uint32_t mode = layout->mode;
    // With the stale flag set, drawing could refill the buffer from the data and lose the row; the
    // saved flags come back afterwards.
    s.flags &= ~kSpecBufferStale;
    s.color[0] = Pure(3);
    layout->mode = 0;
    DrawSpectrum(s, ctx, *layout, nullptr, 1);
    layout->mode = mode;
    s.color[0] = colour;
    s.flags = flags;
    std::swap(kept, s.buffer);
  });
}
