/*
 * Picks peaks for the first layout of the current page and keeps them in doc.peaks, a flat list
 * with perPeak values for each peak. Both picking commands take their box from doc.selection, work
 * only on a spectrum of their own dimensionality and finish with Refresh. For 2D and 3D, the
 * stored options and sometimes a dialog settle the action before the list is changed. A click that
 * adds a peak remembers its values in one variable shared by all documents, so that a following
 * double click can take the peak back.
 */
#include "document/peakcommands.h"

#include <algorithm>
#include <cmath>

#include "core/peaks.h"
#include "core/preferences.h"
#include "document/brokenaxis.h"
#include "document/documenthooks.h"
#include "document/nmrdocument.h"

namespace {

Layout* MainLayout(NMRdocument& doc) {
  return doc.page && !doc.page->layouts.empty() ? &doc.page->layouts.front() : nullptr;
}

IntegralRegion RegionOfSelection(const Selection& s) {
  return {s.left, s.right, s.bottom, s.top, s.Zmax, s.Zmin};
}

void ShowFrequencies(Layout& layout, const PickedPeaks& peaks) {
  if (peaks.count() > 0)
    layout.mode |= kModeFrequencies;
  else
    layout.mode &= ~uint32_t(kModeFrequencies);
}

// The peak the previous click of the 2D tool added, with the document it went to.
struct ClickedPeak {
  const NMRdocument* doc = nullptr;
  std::vector<float> values;
};
ClickedPeak gClickedPeak;

// Limits may come in either order and are inclusive. The negated test makes a NaN value count as
// outside. Only the first perPeak dimensions are compared, so Z is ignored for 2D peaks.
bool Inside(const float* p, int perPeak, const IntegralRegion& box) {
  const float limits[3][2] = {{box.xLow, box.xHigh}, {box.yLow, box.yHigh}, {box.zLow, box.zHigh}};
  for (int k = 0; k < perPeak && k < 3; ++k)
    if (!(p[k] >= std::min(limits[k][0], limits[k][1]) && p[k] <= std::max(limits[k][0], limits[k][1]))) return false;
  return true;
}

bool PeakInside(const PickedPeaks& peaks, const IntegralRegion& box) {
  for (size_t i = 0; i < peaks.count(); ++i)
    if (Inside(peaks.peak(i), peaks.perPeak, box)) return true;
  return false;
}

// Removes the peak of the previous click, if it is still in this document's list.
void RemoveClickedPeak(NMRdocument& doc) {
  // A peak remembered for another document, or with another number of values, is forgotten without
  // touching the list.
  if (gClickedPeak.doc != &doc || gClickedPeak.values.size() != doc.peaks.perPeak) {
    gClickedPeak = {};
    return;
  }
  PickedPeaks& peaks = doc.peaks;
  // Exact comparison of floats works because the remembered values were copied from this list.
  // With two values per peak, removing peak 2 erases values 4 and 5.
  for (size_t i = 0; i < peaks.count(); ++i)
    if (std::equal(gClickedPeak.values.begin(), gClickedPeak.values.end(), peaks.peak(i))) {
      peaks.values.erase(peaks.values.begin() + static_cast<ptrdiff_t>(i * peaks.perPeak),
                         peaks.values.begin() + static_cast<ptrdiff_t>((i + 1) * peaks.perPeak));
      break;
    }
  gClickedPeak = {};
}

// The dialog gets the options by reference and may change the action, which the caller reads back.
// The choices are stored even when no dialog is installed.
void RunDialog(NMRdocument& doc, PeakPicking2DOptions& options) {
  RestorePPOptions(options);
  if (Hooks().ppDialog) Hooks().ppDialog(doc, options);
  PreservePPOptions(options);
}

// Adds the peaks of the box; returns how many.
int Add(NMRdocument& doc, const IntegralRegion& box, PeakPicking2DOptions& options) {
  // Peaks of different widths cannot share the flat list: a filled list of another width refuses
  // the addition, an empty one takes the new width.
  if (doc.peaks.perPeak != options.valuesPerPeak) {
    if (!doc.peaks.values.empty()) return 0;
    doc.peaks.perPeak = options.valuesPerPeak;
  }
  const int added = AugmentedList(doc.peaks, *doc.spectrum, box, options);
  return std::max(added, 0);
}

}  // namespace

bool DoPeakPicking(NMRdocument& doc, bool single, double threshold) {
  Layout* layout = MainLayout(doc);
  if (!doc.spectrum || !layout || doc.spectrum->Yindex != 0) return false;
  Spectrum& s = *doc.spectrum;
  const double t = layout->threshold;
  // The floor is at least four times the layout threshold. With t = 2 and a scaleOffset of 0 it is
  // 8, so a request of 5 is raised to 8 and one of -10 becomes 10.
  const double floor = t * std::max<double>(global ? global->scaleOffset : 0, 4);
  if (threshold == 0 && !doc.yMarks.empty()) threshold = doc.yMarks.front();
  threshold = std::fabs(threshold);
  if (!(threshold >= floor)) threshold = floor;  // also when it is not a number
  if (doc.peaks.perPeak != 1) doc.peaks = {};
  // Counted after a list of another width was dropped, so that loss alone does not make the result
  // true.
  const size_t before = doc.peaks.count();
  const IntegralRegion region = RegionOfSelection(doc.selection);
  const int fragments = FragmentCount(layout->X);
  for (int f = 0; f < fragments; ++f) {
    IntegralRegion clipped = region;
    // Sorts the selection's ends and cuts them to the fragment: a selection from 1 to 8 on a
    // fragment from 5 to 10 gives 5 to 8. A fragment outside the selection ends with xHigh at or
    // below xLow and is skipped.
    clipped.xHigh = std::min(std::max(region.xHigh, region.xLow), layout->X.high(f));
    clipped.xLow = std::max(std::min(region.xHigh, region.xLow), layout->X.low(f));
    if (!(clipped.xHigh > clipped.xLow)) continue;
    std::vector<float> fresh =
        PeakList(s, clipped, single, threshold, t * layout->box.height, -layout->box.y * t);
    doc.peaks.values = MergedList(std::move(doc.peaks.values), std::move(fresh), clipped);
  }
  doc.peaks.perPeak = 1;
  if (doc.peaks.count() > 0) layout->mode |= kModeFrequencies;
  Refresh(doc, 3);
  return doc.peaks.count() != before;
}

void Do2dPeakPicking(NMRdocument& doc, int action) {
  Layout* layout = MainLayout(doc);
  if (!doc.spectrum || !layout || doc.spectrum->Yindex == 0 || action < 0 || action > 7) return;
  const bool threeD = doc.spectrum->Zindex != 0;
  PeakPicking2DOptions options;
  options.threshold = layout->threshold;
  options.action = static_cast<uint8_t>(action);
  options.valuesPerPeak = threeD ? 3 : 2;
  RestorePPOptions(options);  // the separations and the upper limit the user chose last
  if (threeD) {
    // A click covers only a thin slab around the Z shown, while the other actions reach 10000 to
    // either side. The limits stay in the document's selection afterwards.
    const float half = action == 7 ? 0.0001f : 10000;
    doc.selection.Zmax = layout->Z + half;
    doc.selection.Zmin = layout->Z - half;
  }
  IntegralRegion box = RegionOfSelection(doc.selection);
  const bool peakThere = (action == 6 || action == 7) && PeakInside(doc.peaks, box);
  // The first click of a double click may already have added a peak, so that one is removed before
  // the dialog opens. Action 6 asks only when the box already holds a peak.
  if (action == 5) {
    RemoveClickedPeak(doc);
    RunDialog(doc, options);
  } else if (action == 6 && peakThere) {
    RunDialog(doc, options);
  }
  action = options.action;
  switch (action) {
    case 0:
      // Replaces the user's selection by one from -10000 to 10000 in x and y, with the larger x on
      // the left.
      doc.selection.left = doc.selection.bottom = 10000;
      doc.selection.right = doc.selection.top = -10000;
      box = RegionOfSelection(doc.selection);
      [[fallthrough]];
    case 1:
      doc.peaks = {};
      doc.peaks.perPeak = options.valuesPerPeak;
      if (action == 0) {
        // Add receives the action through options, so it is set to 6 here while the local action
        // stays 0.
        options.action = 6;
        Add(doc, box, options);
      }
      break;
    case 6: Add(doc, box, options); break;
    case 7:
      if (!peakThere) {
        const size_t before = doc.peaks.values.size();
        // Checks that the list really grew by a whole peak: from 6 values at two per peak it must
        // reach at least 8.
        if (Add(doc, box, options) > 0 && doc.peaks.values.size() >= before + doc.peaks.perPeak) {
          // The list is kept sorted: the new peak is the one the old list lacks.
          gClickedPeak = {&doc, {}};
          for (size_t i = 0; i < doc.peaks.count(); ++i)
            if (Inside(doc.peaks.peak(i), doc.peaks.perPeak, box)) {
              gClickedPeak.values.assign(doc.peaks.peak(i), doc.peaks.peak(i) + doc.peaks.perPeak);
              break;
            }
        }
      } else {
        doc.peaks = Cleaned_nD_List(std::move(doc.peaks), box);
        // After a click on an existing peak there is nothing for a double click to take back.
        gClickedPeak = {};
      }
      break;
    case 3: doc.peaks = Cleaned_nD_List(std::move(doc.peaks), box); break;
    case 4:
      doc.peaks = Cleaned_nD_List(std::move(doc.peaks), box);
      options.action = 6;
      Add(doc, box, options);
      break;
    default: break;
  }
  ShowFrequencies(*layout, doc.peaks);
  Refresh(doc, 3);
}

// The memory holds only the document's address. Call this before a document is destroyed, as a
// later one could get the same address and be taken for it.
void ForgetClickedPeak(const NMRdocument& doc) {
  if (gClickedPeak.doc == &doc) gClickedPeak = {};
}
