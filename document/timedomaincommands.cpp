// The commands that work on the current time-domain dimension before its transform: solvent
// suppression by a high-pass filter and stand-alone linear prediction.
#include <algorithm>
#include <cmath>
#include <new>

#include "core/datamovers.h"
#include "core/lp.h"
#include "core/plan.h"
#include "core/suppression.h"
#include "core/toolcursor.h"
#include "document/commands.h"
#include "document/documenthooks.h"
#include "document/nmrdocument.h"
#include "platform/services.h"

namespace {

// The current time-domain dimension, or 0 when every dimension is transformed.
int CurrentDimension(const NMRdocument& doc) {
  if (!doc.plan || !doc.spectrum) return 0;
  const int level = doc.spectrum->level;
  return level >= 1 && level <= 3 ? level : 0;
}

int32_t Rounded(double v) { return static_cast<int32_t>(std::lround(v)); }

}  // namespace

PlanStep* DoSuppress(NMRdocument& doc, int mode) {
  const int d = CurrentDimension(doc);
  if (!d) return nullptr;
  // 1. The step of the current dimension; a run needs a stored one.
  const int32_t key = PlanStep::Key(d, kHighPassFilter);
  PlanStep* step = GetProcess(*doc.plan, key);
  if (!step) {
    if (mode == 2) return nullptr;
    step = AddPlanStep(*doc.plan, key);
    if (!step) return nullptr;
  }
  HighPassFilterStep& hp = *step->as<HighPassFilterStep>();
  Spectrum& s = *doc.spectrum;
  const NMRFrame& f = s.frame[d];
  // 2. A new step proposes the middle of the spectrum.
  if (hp.count <= 0) {
    if (mode == 1) {
      hp.frequencies[0] = f.start + f.range / 2;
      hp.selectivity = 32;
      hp.count = 1;
      if (Hooks().showSuppressionDialog) Hooks().showSuppressionDialog(doc, hp);
    }
    return step;
  }
  // 3. A step with frequencies: the dialog, the step itself, or a run.
  if (mode == 1) {
    if (Hooks().showSuppressionDialog) Hooks().showSuppressionDialog(doc, hp);
    return step;
  }
  if (mode != 2 && mode != 3) return step;
  hp.count = std::min<int16_t>(hp.count, 4);
  hp.selectivity = static_cast<int16_t>(std::min<int32_t>(hp.selectivity, f.pts / 4));
  // A digital-filter delay longer than 32 points narrows the filter to half of it.
  const double half = std::isfinite(f.timeshift) ? -f.timeshift / 2 : 0;
  if (half > 16 && half < hp.selectivity) hp.selectivity = static_cast<int16_t>(half);
  if (s.Xindex != d) {
    const int other = s.Xindex;
    TransposeSpectrum(s, d, other);
    if (mode == 2) TransposeAccordingly(doc);
  }
  FTOptions* ft = FTOptionsAnyway(doc);
  if (RunSuppression(s, hp, ft ? ft->flags : 0) == 0) RecordPerformed(doc, PerformedSuppression(d));
  Refresh(doc, 1);
  return step;
}

PlanStep* DoLP(NMRdocument& doc, const PredictionValues* edited, int mode) {
  const int d = CurrentDimension(doc);
  if (!d) return nullptr;
  Spectrum& sp = *doc.spectrum;
  const int32_t N = sp.frame[d].pts;
  const double s = std::isfinite(sp.frame[d].timeshift) ? std::max(0.0, -static_cast<double>(sp.frame[d].timeshift)) : 0;
  // 1. The step of the current dimension: deleted, looked up, or made with one range.
  const int32_t key = PlanStep::Key(d, kLinearPrediction);
  PlanStep* step = GetProcess(*doc.plan, key);
  if (step && mode == 7) {
    auto at = std::find_if(doc.plan->rbegin(), doc.plan->rend(), [step](const auto& p) { return p.get() == step; });
    doc.plan->erase(std::next(at).base());
    return nullptr;
  }
  if (!step && (mode == 100 || mode == 7)) return nullptr;
  if (!step) {
    step = AddPlanStep(*doc.plan, key);
    if (!step) return nullptr;
    LinearPredictionStep& lp = *step->as<LinearPredictionStep>();
    lp.signals[0] = 10;
    lp.equations[0] = static_cast<uint16_t>(std::clamp(N / 4, 0, 65535));
    lp.first[0] = lp.last[0] = Rounded(s);
    lp.method = 1;
  }
  if (mode == 100) return step;
  LinearPredictionStep& lp = *step->as<LinearPredictionStep>();
  // 2. The regions as the dialog shows them: counted from the first point kept.
  std::vector<PredictionRegion> regions;
  try {
    for (int j = 0; j < 3; ++j) {
      regions.push_back({Rounded(lp.first[j] - s), Rounded(lp.last[j] - s), lp.equations[j], lp.signals[j]});
      if (lp.signals[j] == 0) break;
    }
  } catch (const std::bad_alloc&) {
    return step;
  }
  int r = 0;
  while (r < static_cast<int>(regions.size()) && regions[static_cast<size_t>(r)].signals != 0) ++r;
  // 3.-4. The dialog, or the edited values bounded by the points there are.
  if (mode == 0 && !edited) {
    if (Hooks().showPrediction) Hooks().showPrediction(doc, regions, r, lp.method);
    return step;
  }
  if (mode == 0) {
    lp.method = static_cast<uint8_t>(std::clamp(edited->method, 0, 2));
    r = 0;
    for (int j = 0; j < 3; ++j) {
      int64_t first = edited->groups[j][0], last = edited->groups[j][1];
      int64_t predicted = edited->groups[j][2], signals = edited->groups[j][3];
      if (first > last) std::swap(first, last);
      const int64_t lo = std::min<int64_t>(first, Rounded(N - s));
      const int64_t hi = std::max<int64_t>(last, Rounded(-1 - s));
      if (signals < 0) break;  // ends the list
      const int64_t available = 2 * signals < lo ? lo : N - hi;
      signals = std::min<int64_t>(signals, available / 4);
      if (signals <= 0) break;
      predicted = predicted < signals + 1 ? signals + 1 : std::min<int64_t>(predicted, available - signals - 1);
      int64_t newLast = Rounded(hi + s);
      if (newLast >= N && newLast % 2 == 0) --newLast;
      lp.signals[j] = static_cast<uint16_t>(std::min<int64_t>(signals, 65535));
      lp.equations[j] = static_cast<uint16_t>(std::clamp<int64_t>(predicted, 0, 65535));
      lp.first[j] = Rounded(lo + s);
      lp.last[j] = static_cast<int32_t>(std::clamp<int64_t>(newLast, INT32_MIN, INT32_MAX));
      ++r;
    }
    for (int j = r; j < 3; ++j) lp.signals[j] = 0;
  } else if (mode != 1) {
    return step;
  }
  if (r == 0) return step;
  // 5. The run.
  SetCursor(30);
  if (StandAloneLP(sp, lp, r) == kLPDone) {
    if (sp.Yindex == 0) sp.flags |= kSpecBufferStale;
    RecordPerformed(doc, PerformedLP(d));
  }
  if (mode == 0) TransposeAccordingly(doc);
  Refresh(doc, 1);
  SetCursor(CurrentToolCursor());
  return step;
}
