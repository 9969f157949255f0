// The Fourier-transform command and the interactive weighting that re-runs it.
#include <algorithm>

#include "core/ftengine.h"
#include "core/phase.h"
#include "core/plan.h"
#include "document/commands.h"
#include "document/documenthooks.h"
#include "document/nmrdocument.h"
#include "platform/services.h"

FTOptions* FTOptionsAnyway(NMRdocument& doc) {
  if (!doc.plan || !doc.spectrum || !doc.fid) return nullptr;
  const int level = doc.spectrum->level;
  if (level < 1 || level > 3) return nullptr;
  const int32_t key = PlanStep::Key(level, kFourierTransform);
  PlanStep* step = GetProcess(*doc.plan, key);
  if (!step) {
    step = AddPlanStep(*doc.plan, key);
    if (!step) return nullptr;
    GuessFToptions(*doc.fid, *step->as<FTOptions>(), level);
  }
  return step->as<FTOptions>();
}

int DoFT(NMRdocument& doc, int mode) {
  // 1. The step of the current dimension.
  FTOptions* options = FTOptionsAnyway(doc);
  if (!options) return 0;
  Spectrum& s = *doc.spectrum;
  const int level = s.level;
  // 2. The sheet edits the step; a baseplane correction of this dimension needs the plain
  // (not hypercomplex) transform.
  if (mode == kFTShowSheet) {
    if (GetProcess(*doc.plan, PlanStep::Key(level, kBaseplaneCorrection))) options->flags &= ~kFTHypercomplex;
    if (Hooks().showFTDialog) Hooks().showFTDialog(doc, *options);
    return (options->flags & kFTStopBeforeFFT) ? 0 : 1;
  }
  if (mode != kFTNow && mode != kFTReplay) return 1;
  // 3. A real spectrum first gets its imaginary part. The transform's bit is recorded when the
  // dimension was transformed, or when the step stops before the FFT: the weighting and zero
  // filling are then the whole operation, and a reload or a replay must make them again.
  if (!s.hasImaginary() && ReComplexate(s) == -108) {
    RunSimpleAlert("Not Enough Memory", "Try reducing the size of the spectrum");
    return 0;
  }
  RunEngine(s, *options);
  const bool transformed = s.level < level;
  const bool stopped = options->flags & kFTStopBeforeFFT;
  if (transformed || stopped) RecordPerformed(doc, PerformedFT(level));
  // 4. From the menu: the document follows the new axes, and a 1D spectrum without a stored
  // phase is phased.
  if (mode == kFTNow) {
    TransposeAccordingly(doc);
    if (transformed && doc.fid && FidDimensionality(*doc.fid) == 1 && s.frame[s.Xindex].ph[0] == 0 &&
        options->size > 0)
      DoAutophase(doc, 0);
    Refresh(doc, 1);
    doc.undoCode = kUndoAfterTransform;
  }
  // 5. The replay stops when the step stops before the FFT.
  return (options->flags & kFTStopBeforeFFT) ? 0 : 1;
}

int TransformAll(NMRdocument& doc) {
  int transformed = 0;
  while (doc.spectrum && doc.spectrum->level > 0) {
    const int before = doc.spectrum->level;
    DoFT(doc, kFTNow);
    if (!doc.spectrum || doc.spectrum->level >= before) break;  // no progress: stop, do not loop
    ++transformed;
  }
  return transformed;
}

void DoInteract(NMRdocument& doc, int mode) {
  if (!doc.plan || !doc.spectrum) return;
  const int x = doc.spectrum->Xindex;
  if (x < 1 || x > 3) return;
  PlanStep* step = GetProcess(*doc.plan, PlanStep::Key(x, kFourierTransform));
  FTOptions* options = step ? step->as<FTOptions>() : nullptr;
  if (!options) return;
  if (mode < 0) {
    // Slider maximum: ten times the hertz per point.
    const NMRFrame& f = doc.spectrum->frame[x];
    const double maximum = f.pts > 0 ? static_cast<double>(f.range) * 10 * f.MHz / f.pts : 0;
    if (Hooks().showWeightSheet) Hooks().showWeightSheet(doc, *options, maximum);
    return;
  }
  const uint32_t kept = doc.performed;
  const bool extract = doc.spectrum->father != nullptr;
  if (!(extract ? LetExtractDie(doc, true) : Reload(doc)) || !doc.spectrum) return;
  Spectrum& s = *doc.spectrum;
  if (mode & 2) {
    // A test signal instead of the data: 8192, 0, -8192, 0, ... over whole groups of four.
    const int64_t n = std::min<int64_t>(4 * (std::max(s.frame[s.Xindex].pts, 0) / 4),
                                        static_cast<int64_t>(s.Rdata.size()));
    static constexpr float kPattern[4] = {8192, 0, -8192, 0};
    for (int64_t k = 0; k < n; ++k) s.Rdata[static_cast<size_t>(k)] = kPattern[k % 4];
  }
  if (extract)
    RunEngine(s, *options);
  else
    PerformPlan(doc, kept);
  if ((mode & 4) && doc.page && !doc.page->layouts.empty()) doc.page->layouts.front().mode |= kModeAutoScalePending;
  Refresh(doc, 1);
}
