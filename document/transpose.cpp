// Document data after an axis permutation, and the point indexes of the marks.
#include <algorithm>
#include <cmath>
#include <new>

#include "core/integrals.h"
#include "document/brokenaxis.h"
#include "document/commands.h"
#include "document/nmrdocument.h"
#include "document/scales.h"

namespace {

bool SameOrder(const int8_t a[3], const int8_t b[3]) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

// Each peak's values go from the old axis order to the new one; a value whose dimension the new
// order does not show stays where it was.
void TransposePeaks(NMRdocument& doc, const int8_t from[3], const int8_t to[3]) {
  std::vector<float>& values = doc.peaks.values;
  const size_t per = doc.peaks.perPeak;
  if (per < 2 || per > 3) return;
  for (size_t at = 0; at + per <= values.size(); at += per) {
    float old[3] = {0, 0, 0};
    std::copy_n(values.begin() + static_cast<std::ptrdiff_t>(at), per, old);
    for (size_t j = 0; j < per; ++j)
      for (size_t k = 0; k < per; ++k)
        if (from[k] != 0 && from[k] == to[j]) {
          values[at + j] = old[k];
          break;
        }
  }
}

void FitPage(NMRdocument& doc) {
  if (doc.page && doc.spectrum) FitPageToSpectrum(*doc.page, *doc.spectrum);
}

}  // namespace

bool TransposeAccordingly(NMRdocument& doc) {
  if (!doc.spectrum) return false;
  // 1. The same order: only the page is fitted.
  int8_t now[3];
  GetPermutation(*doc.spectrum, now);
  if (SameOrder(now, doc.xyzIndex)) {
    FitPage(doc);
    return false;
  }
  // 2. The integral list is sorted again: its order depends on which dimension is X.
  for (IntegralRegion& r : doc.integrals) TransposeIntegral(r, doc.xyzIndex, now);
  std::stable_sort(doc.integrals.begin(), doc.integrals.end(),
                   [](const IntegralRegion& a, const IntegralRegion& b) { return CompareRegions(a, b) < 0; });
  TransposeNotes(doc.notes, doc.xyzIndex, now);
  TransposePeaks(doc, doc.xyzIndex, now);
  std::copy_n(now, 3, doc.xyzIndex);
  doc.selectionState = 0;
  FitPage(doc);
  return true;
}

std::vector<int32_t> CreateIndexList(NMRdocument& doc, bool vertical) {
  const std::vector<double>& marks = vertical ? doc.yMarks : doc.xMarks;
  const Spectrum* s = doc.spectrum.get();
  const int a = s ? (vertical ? s->Yindex : s->Xindex) : 0;
  std::vector<int32_t> list = {0, a};
  if (a < 1 || a > 3) return list;
  try {
    list.reserve(marks.size() + 2);
  } catch (const std::bad_alloc&) {
    return list;  // no memory for the marks: an empty list
  }
  list.pop_back();
  const NMRFrame& f = s->frame[a];
  const Layout* layout = doc.page && !doc.page->layouts.empty() ? &doc.page->layouts.front() : nullptr;
  for (double ppm : marks) {
    int64_t index = 0;
    if (s->level < a) {
      index = ValidIndex(f, ppm);
    } else if (layout) {
      // A time-domain axis: the mark's page position read back on the scale in points.
      const double point = vertical ? YLabelForPixel(*layout, f, true, kScalePoints, PpmToDocY(*layout, ppm))
                                    : XLabelForPixel(*layout, f, true, kScalePoints, PpmToDocX(*layout, ppm));
      index = std::isfinite(point) ? static_cast<int64_t>(std::clamp(point, 0.0, std::max(f.pts - 1.0, 0.0))) : 0;
    }
    list.push_back(static_cast<int32_t>(index));
  }
  list[0] = static_cast<int32_t>(marks.size());
  list.push_back(a);
  return list;
}
