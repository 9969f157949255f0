// Regions of the volume fit: made from one peak, tested for overlap, merged.
#include "crosspeaks/cpregion.h"

#include <algorithm>

#include "core/spectrum.h"
#include "crosspeaks/fitplane.h"
#include "platform/services.h"

namespace {

// The index where a scan from start by step meets a value not above threshold, or the end.
int32_t ScanEdge(const FitPlane& plane, int32_t x, int32_t y, int dx, int dy, float sign, float threshold) {
  const bool along = dx != 0;
  const int32_t n = along ? plane.nx : plane.ny;
  // The start point itself is not tested, so a peak at or below the threshold still gets a box
  // that contains it.
  int32_t i = (along ? x : y) + (along ? dx : dy);
  const int step = along ? dx : dy;
  for (; step > 0 ? i < n : i > 0; i += step) {
    const float v = along ? plane.at(i, y) : plane.at(x, i);
    // Written as a negation so that a NaN also ends the scan. Upward the index returned is the
    // excluded max, downward the included min: with x = 5 and points 4 to 7 above threshold the
    // box is 3 to 8, and the mask drops point 3 on this row.
    if (!(sign * v > threshold)) return i;
  }
  return step > 0 ? n : 0;
}

}  // namespace

std::unique_ptr<CPRegion> CPRegionMake(CrossPeak& peak, const IntegralList* integrals, const Spectrum& s,
                                       bool wholeBox, float threshold) {
  const int o = PlotOrientation(peak, s);
  const FitPlane plane = FitPlane::Of(s);
  // The orientation must be tested before it indexes the entries below: o is the entry on the
  // horizontal axis and 1 - o the other.
  if (o < 0 || !plane.valid()) return nullptr;
  const NMRFrame& fx = s.frame[s.Xindex];
  const NMRFrame& fy = s.frame[s.Yindex];
  const double x = peak.entry[o].ppm, y = peak.entry[1 - o].ppm;
  auto r = std::make_unique<CPRegion>();
  const IntegralRegion* holder = nullptr;
  if (integrals) {
    // Searched from the end, so the last listed of several regions holding the peak wins; a peak
    // exactly on a border is not held.
    for (auto it = integrals->rbegin(); it != integrals->rend() && !holder; ++it)
      if (it->xLow < x && x < it->xHigh && it->yLow < y && y < it->yHigh) holder = &*it;
  }
  const int32_t px = ValidIndex(fx, x), py = ValidIndex(fy, y);
  // The sign of the peak's point: a negative peak is grown and masked as its opposite.
  const float sign = plane.at(px, py) < 0 ? -1.0f : 1.0f;
  if (holder) {
    // Index runs against ppm, so the high ppm edge gives the min; the + 1 turns the last point
    // into an excluded max.
    r->xmin = ValidIndex(fx, holder->xHigh);
    r->xmax = ValidIndex(fx, holder->xLow) + 1;
    r->ymin = ValidIndex(fy, holder->yHigh);
    r->ymax = ValidIndex(fy, holder->yLow) + 1;
    if (wholeBox) threshold = 0;
  } else {
    r->xmax = ScanEdge(plane, px, py, 1, 0, sign, threshold);
    r->ymax = ScanEdge(plane, px, py, 0, 1, sign, threshold);
    r->xmin = ScanEdge(plane, px, py, -1, 0, sign, threshold);
    r->ymin = ScanEdge(plane, px, py, 0, -1, sign, threshold);
  }
  r->mask.assign(static_cast<size_t>(r->width()) * static_cast<size_t>(r->height()), 0);
  size_t k = 0;
  // The box comes from two scans through the peak's point, but the mask tests each point of the
  // box by itself. It may hold points not connected to the peak, or none, in which case FitRegion
  // leaves the peak as it is.
  for (int32_t j = r->ymin; j < r->ymax; ++j)
    for (int32_t i = r->xmin; i < r->xmax; ++i) r->mask[k++] = sign * plane.at(i, j) > threshold;
  // The region only points at the peak, so the peak must outlive it.
  r->peaks.push_back(&peak);
  r->count = 1;
  return r;
}

int CPRegionOverlap(const CPRegion& a, const CPRegion& b) {
  // Only the common box is walked; when the boxes are apart a max falls at or below its min and
  // the loops do not run. For x ranges 3 to 8 and 6 to 10 columns 6 and 7 are compared, column 6
  // being offset 3 in a's row and 0 in b's.
  const int32_t x0 = std::max(a.xmin, b.xmin), x1 = std::min(a.xmax, b.xmax);
  const int32_t y0 = std::max(a.ymin, b.ymin), y1 = std::min(a.ymax, b.ymax);
  for (int32_t j = y0; j < y1; ++j)
    for (int32_t i = x0; i < x1; ++i) {
      const size_t ka = static_cast<size_t>(j - a.ymin) * a.width() + (i - a.xmin);
      const size_t kb = static_cast<size_t>(j - b.ymin) * b.width() + (i - b.xmin);
      if (a.mask[ka] && b.mask[kb]) return 1;
    }
  return 0;
}

namespace {

// a takes b's peaks, the union of both boxes and of both masks.
void Absorb(CPRegion& a, const CPRegion& b) {
  // The union is built aside because a's old box is needed to read a's old mask; a is overwritten
  // only after both masks are copied. Points of the new box outside both old boxes stay 0.
  CPRegion u;
  u.xmin = std::min(a.xmin, b.xmin), u.xmax = std::max(a.xmax, b.xmax);
  u.ymin = std::min(a.ymin, b.ymin), u.ymax = std::max(a.ymax, b.ymax);
  u.mask.assign(static_cast<size_t>(u.width()) * static_cast<size_t>(u.height()), 0);
  for (const CPRegion* part : {static_cast<const CPRegion*>(&a), &b}) {
    size_t k = 0;
    for (int32_t j = part->ymin; j < part->ymax; ++j)
      for (int32_t i = part->xmin; i < part->xmax; ++i, ++k)
        if (part->mask[k]) u.mask[static_cast<size_t>(j - u.ymin) * u.width() + (i - u.xmin)] = 1;
  }
  a.xmin = u.xmin, a.xmax = u.xmax, a.ymin = u.ymin, a.ymax = u.ymax;
  a.mask = std::move(u.mask);
  a.peaks.insert(a.peaks.end(), b.peaks.begin(), b.peaks.end());
  a.count = static_cast<int32_t>(a.peaks.size());
}

}  // namespace

int MergeNearRegions(CPRegionList& regions) {
  for (size_t i = 0; i < regions.size(); ++i) {
    if (!regions[i]) continue;
    CPRegion& a = *regions[i];
    for (size_t j = i + 1; j < regions.size(); ++j) {
      if (!regions[j] || !CPRegionOverlap(a, *regions[j])) continue;
      // Tested before absorbing, so a region never exceeds the limit: 6 + 4 peaks merge, 6 + 5 are
      // refused. On refusal the merges already made stay in the list, and the caller has only to
      // free it.
      if (a.count + regions[j]->count > kMostPeaksPerRegion) {
        RunSimpleAlert("Too Many Overlapping Peaks", "Set the threshold higher.");
        return 0;
      }
      Absorb(a, *regions[j]);
      // The slot is set to null rather than erased, so the indices of both loops stay valid.
      CPRegionForget(regions[j]);
    }
  }
  // The survivors to the front, in their order.
  std::stable_partition(regions.begin(), regions.end(), [](const auto& r) { return r != nullptr; });
  // The count matches the leading non-null slots, which is what BiDeconvolution takes as its
  // count. An empty list also gives 0, but without an alert.
  return static_cast<int>(std::count_if(regions.begin(), regions.end(), [](const auto& r) { return r != nullptr; }));
}

void CPRegionForget(std::unique_ptr<CPRegion>& region) { region.reset(); }
