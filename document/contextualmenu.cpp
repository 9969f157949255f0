/*
 * Runs one command of the contextual menu at the clicked place. The view point is converted to ppm
 * and, when the spectrum's level is 0, moved to a nearby peak top; the tag then picks the action,
 * and tag 12 alone takes the unmoved point. The helpers work on the document itself: they edit the
 * picked peaks, the marks or the plan and, where the page changes, ask for the redraw. Suppression
 * is the long road, since it reads the data again and replays the steps already performed.
 */
#include <algorithm>
#include <cmath>

#include "core/peaks.h"
#include "core/plan.h"
#include "core/preferences.h"
#include "core/readouts.h"
#include "document/commands.h"
#include "document/documenthooks.h"
#include "document/extraction.h"
#include "document/inputhooks.h"
#include "document/keyboard.h"
#include "document/nmrdocument.h"
#include "document/note.h"
#include "platform/numtext.h"
#include "platform/pasteboard.h"
#include "platform/textcodec.h"

namespace {

constexpr double kPeakHalfWidth = 0.00001;  // ppm around an added peak

// With half at 0 both limits fall on the point itself; with kPeakHalfWidth a point at 7.26 gives
// about 7.26001 down to 7.25999. For 1D the y limits are not set here.
IntegralRegion PointRegion(const double p[2], bool twoD, double half = 0) {
  IntegralRegion r;
  r.xHigh = static_cast<float>(p[0] + half);
  r.xLow = static_cast<float>(p[0] - half);
  if (twoD) {
    r.yHigh = static_cast<float>(p[1] + half);
    r.yLow = static_cast<float>(p[1] - half);
  }
  return r;
}

// The top of the peak nearest to the point, climbing from a degenerate region there.
void MoveToPeakTop(Spectrum& s, double p[2]) {
  const bool twoD = s.Yindex != 0;
  IntegralRegion r = PointRegion(p, twoD);
  // The result starts as the point itself, so a search that writes nothing leaves the point where
  // it was.
  double out[2] = {p[0], p[1]};
  if (twoD)
    Create2dString(s, &r, out);
  else
    Create1dString(s, r, out);
  // A coordinate that comes back as NaN or infinite is ignored and the clicked one stays.
  if (std::isfinite(out[0])) p[0] = out[0];
  if (twoD && std::isfinite(out[1])) p[1] = out[1];
}

// The limits count as inside. Only x and y are compared: the third value of a 3D peak plays no
// part.
bool InsideRegion(const float* v, int perPeak, const IntegralRegion& r) {
  if (v[0] > r.xHigh || v[0] < r.xLow) return false;
  return perPeak < 2 || (v[1] <= r.yHigh && v[1] >= r.yLow);
}

// Tags 11 and 12: the new peak replaces the peaks of the region around it.
void AddPeak(NMRdocument& doc, const double p[2]) {
  const int dim = Dimensionality(doc);
  PickedPeaks& peaks = doc.peaks;
  // The values lie in one flat list with perPeak floats each, so peaks of another dimensionality
  // cannot stay beside the new one and the list starts again empty.
  if (peaks.perPeak != dim) peaks = {{}, static_cast<uint8_t>(dim)};
  const IntegralRegion region = PointRegion(p, dim > 1, kPeakHalfWidth);
  std::vector<float> fresh = {static_cast<float>(p[0])};
  if (dim > 1) fresh.push_back(static_cast<float>(p[1]));
  // A 3D peak takes its third coordinate from the plane shown in the main layout, because the
  // click gives only two.
  if (dim > 2) fresh.push_back(doc.page->layouts.front().Z);
  if (dim == 1) {
    peaks.values = MergedList(std::move(peaks.values), std::move(fresh), region);
  } else {
    std::vector<float> kept;
    for (size_t i = 0; i < peaks.count(); ++i)
      if (!InsideRegion(peaks.peak(i), dim, region)) kept.insert(kept.end(), peaks.peak(i), peaks.peak(i) + dim);
    // The size is divided by dim because the list counts floats: 6 floats in 3D are 2 peaks. At
    // the limit, the new peak goes in only if the region gave up an old one.
    if (kept.size() / dim < kMaxPeakCount) kept.insert(kept.end(), fresh.begin(), fresh.end());
    peaks.values = std::move(kept);
  }
  doc.page->layouts.front().mode |= kModeFrequencies;
  Refresh(doc, 1);
}

// Tag 16: "%.*f" with the preference "PeakingDigits" (0-15).
void CopyCoordinates(const NMRdocument& doc, const double p[2]) {
  // Without preferences 3 digits are used, so 7.2613 is copied as "7.261".
  const int digits = std::clamp<int>(global ? global->peakDigits : 3, 0, 15);
  const std::string text = Dimensionality(doc) > 1 ? FormatC("%.*f; %.*f", digits, p[0], digits, p[1])
                                                   : FormatC("%.*f", digits, p[0]);
  CopyThisText(text);
}

// Tag 605: the acquisition dimension gets a suppression frequency; the data are read again and
// every processing done before is replayed, with the suppression.
void SuppressAt(NMRdocument& doc, const double p[2]) {
  if (!doc.fid || !doc.plan || !doc.spectrum) return;
  const int acq = doc.fid->Xindex;
  const Spectrum& s = *doc.spectrum;
  // The acquisition dimension must lie on the X or Y axis shown, or else the click holds no
  // frequency for it.
  if (acq < 1 || acq > 3 || (s.Xindex != acq && s.Yindex != acq)) return;
  const double ppm = s.Xindex == acq ? p[0] : p[1];
  if (!std::isfinite(ppm)) return;
  // The ppm and the word of performed steps are both taken before Reload, so nothing after it
  // depends on s or on what the reload does to doc.performed.
  const uint32_t kept = doc.performed;
  if (!Reload(doc) || !doc.spectrum) return;
  const int32_t key = PlanStep::Key(acq, kHighPassFilter);
  PlanStep* step = GetProcess(*doc.plan, key);
  if (!step) step = AddPlanStep(*doc.plan, key);
  HighPassFilterStep* hp = step ? step->as<HighPassFilterStep>() : nullptr;
  if (hp) {
    // There are four slots. A count of 1 writes slot 1 and becomes 2; a count of 4 is clamped to
    // slot 3, so a fifth frequency replaces the last one and the count stays 4.
    const int at = std::clamp<int>(hp->count, 0, 3);
    hp->frequencies[at] = static_cast<float>(ppm);
    hp->count = static_cast<int16_t>(at + 1);
    hp->selectivity = 32;
  }
  PerformPlan(doc, kept | (hp ? PerformedSuppression(acq) : 0));
  // Whatever the replay left in the time domain is transformed, while that makes progress.
  while (doc.spectrum && doc.spectrum->level > 0) {
    // The level must fall on every round, for instance 2, 1, 0. A transform that reports 0 or
    // leaves the level as it was ends the loop, which could otherwise run for ever.
    const int level = doc.spectrum->level;
    if (DoFT(doc, kFTNow) == 0 || !doc.spectrum || doc.spectrum->level >= level) break;
  }
  Refresh(doc, 3);
}

}  // namespace

// Does nothing without a spectrum and a page with a layout, which the cases below use unchecked.
// Tags not listed are ignored.
void ContextualMenu(NMRdocument& doc, int tag, double viewX, double viewY) {
  if (!doc.spectrum || !doc.page || doc.page->layouts.empty()) return;
  PagePoint view{viewX, viewY};
  const DocPoint clicked = hook::DocCoordsFromViewCoords(doc, view, true);
  // A copy, so that moving p to the peak top leaves clicked.ppm as the raw point for tag 12.
  double p[2] = {clicked.ppm[0], clicked.ppm[1]};
  if (!std::isfinite(p[0]) || !std::isfinite(p[1])) return;
  if (doc.spectrum->level == 0) MoveToPeakTop(*doc.spectrum, p);
  Layout& L = doc.page->layouts.front();
  switch (tag) {
    case 11: AddPeak(doc, p); break;
    case 12: AddPeak(doc, clicked.ppm); break;
    case 13:
      // The marks are replaced by this single one before Extract runs.
      doc.yMarks = {p[1]};
      Extract(doc, 0);
      break;
    case 14:
      doc.xMarks = {p[0]};
      Extract(doc, 0);
      break;
    case 15:
      CreateSquare({p[0], p[1]}, doc.notes);
      L.mode |= kModeLabels;
      Refresh(doc, 1);
      break;
    case 16: CopyCoordinates(doc, p); break;
    case 17:
      // Without an info string no note is made and nothing is redrawn.
      if (auto text = hook::InfoString(doc, viewX, viewY)) {
        const std::u16string utf16 = UTF8ToUTF16(*text);
        NewTextNote(doc, &utf16, {p[0], p[1]});
        Refresh(doc, 1);
      }
      break;
    case 402:
      doc.xMarks = {p[0]};
      Refresh(doc, 2);
      hook::DoScales(doc, 0);
      break;
    case 605: SuppressAt(doc, p); break;
    default: break;
  }
}
