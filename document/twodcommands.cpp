// The commands on transformed data: symmetrisation and tilt, binning and covariance.
#include <algorithm>
#include <cmath>
#include <new>

#include "core/bins.h"
#include "core/covariance.h"
#include "core/datamovers.h"
#include "core/phase.h"
#include "core/plan.h"
#include "core/symmetrize.h"
#include "core/toolcursor.h"
#include "document/commands.h"
#include "document/documenthooks.h"
#include "document/nmrdocument.h"
#include "platform/services.h"

void DoSymmetrize(NMRdocument& doc, int mode) {
  if (!doc.spectrum || doc.spectrum->Yindex == 0) return;
  Spectrum& s = *doc.spectrum;
  uint32_t bit = 0;
  if (mode == 1 || mode == 2) {
    bit = mode == 1 ? kPerformedJResolvedSymmetrization : kPerformedTilting;
    if (Tilted(s, mode == 1 ? 1 : 0)) TransposeAccordingly(doc);
  } else if (mode == 0) {
    if (!Symmetrize(s)) return;  // not a square matrix (alerted): nothing recorded
    bit = kPerformedSymmetrization;
  } else {
    return;
  }
  Refresh(doc, 1);
  RecordPerformed(doc, bit);
}

void DoBins(NMRdocument& doc, const std::vector<float>* edited, bool run) {
  if (!doc.plan || !doc.spectrum) return;
  Spectrum& s = *doc.spectrum;
  if (run && !(s.flags & (kSpecComputed | kSpecSimulated | kSpecDOSY))) ByeByeSpectrum(doc);
  const int axes[3] = {s.Xindex, s.Yindex, s.Zindex};
  std::vector<float> shown;
  for (int a = 0; a < 3; ++a) {
    const int d = axes[a];
    if (d < 1 || d > 3) continue;
    // 1.-2. The step of the axis, made from its frame when missing, with the edited values.
    const NMRFrame& f = s.frame[d];
    const double w0 = f.pts > 0 ? 2.0 * f.range / f.pts : 0;  // two points, ppm
    const int32_t key = PlanStep::Key(d, kDataReduction);
    PlanStep* step = GetProcess(*doc.plan, key);
    if (!step) {
      step = AddPlanStep(*doc.plan, key);
      if (!step) return;
      DataReductionStep& fresh = *step->as<DataReductionStep>();
      fresh.from = f.start;
      fresh.to = f.start + f.range;
      fresh.binSize = static_cast<float>(std::max(0.01, w0));
      fresh.offsetBins = 0;
    }
    DataReductionStep& bins = *step->as<DataReductionStep>();
    if (edited && edited->size() >= static_cast<size_t>(4 * (a + 1))) {
      const float* v = edited->data() + 4 * a;
      bins.from = v[0];
      bins.to = v[1];
      bins.binSize = v[2];
      bins.offsetBins = std::isfinite(v[3]) ? static_cast<int32_t>(std::lround(std::clamp(v[3], -1e9f, 1e9f))) : 0;
    }
    // 3. The bin width and the limits, on whole multiples of the width.
    double from = bins.from, to = bins.to, h = 0;
    int32_t offset = bins.offsetBins;
    if (!(bins.binSize >= 0.75 * w0)) {
      bins.binSize = 0;  // narrower than three quarters of two points: this axis is not binned
    } else {
      h = std::max(0.001, std::round(std::max<double>(bins.binSize, w0) * 1000) / 1000);
      from = std::round(std::max(from, f.start + h) / h) * h;
      to = std::round(std::min(to, f.start + static_cast<double>(f.range) - h) / h) * h;
      offset = offset < 0 ? 0 : static_cast<int32_t>(std::min<double>(offset, std::max(0.0, (to - from) / (4 * h))));
      // 4. The binning, along X.
      if (run && to > from + h) {
        if (s.Yindex != 0 && s.hasImaginary()) ToggleComplex(s);
        if (s.Xindex != d) {
          const int other = s.Xindex;
          TransposeSpectrum(s, d, other);
          if (edited) TransposeAccordingly(doc);
        }
        if (MakeBins(s, offset, from, to, h) == 0) RecordPerformed(doc, kPerformedBinning);
      }
      // 5. What was used goes back into the step.
      bins.from = static_cast<float>(from);
      bins.to = static_cast<float>(to);
      bins.binSize = static_cast<float>(h);
      bins.offsetBins = offset;
    }
    try {
      shown.insert(shown.end(), {bins.from, bins.to, bins.binSize, static_cast<float>(bins.offsetBins)});
    } catch (const std::bad_alloc&) {
      shown.clear();
    }
  }
  if (!run) {
    if (Hooks().showBinsDialog) Hooks().showBinsDialog(doc, shown);
    return;
  }
  if (s.Yindex == 0) {
    if (doc.page) FitPageToSpectrum(*doc.page, s);
  } else {
    TransposeAccordingly(doc);
  }
  Refresh(doc, 3);
}

void DoCovariance(NMRdocument& doc, bool withOther) {
  if (!doc.spectrum) return;
  Spectrum& s = *doc.spectrum;
  SetCursor(30);
  if (withOther) {
    // The other document: the second of the open documents (the first that is not this one).
    auto other = std::find_if(gDocuments.begin(), gDocuments.end(), [&doc](NMRdocument* d) { return d != &doc; });
    if (other != gDocuments.end() && (*other)->spectrum) CoVariance(s, (*other)->spectrum.get());
  } else {
    const uint32_t bit = s.Xindex < s.Yindex ? kPerformedCovariance : kPerformedIndirectCovariance;
    if (CoVariance(s, nullptr) == 0) RecordPerformed(doc, bit);
  }
  SetCursor(CurrentToolCursor());
  Refresh(doc, 1);
}
