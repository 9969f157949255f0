// 1D peaks: the parabolic top and half-height width of one peak, the peaks of a region of the
// display buffer, and the merge of a new pick into the document's list.
#include <algorithm>
#include <cmath>

#include "core/dataview.h"
#include "core/peaks.h"
#include "platform/services.h"

namespace {

// One side of the half-height search, on values made positive (u = sign x value): the distance in
// points from the top t to where the side crosses F (= half the height U), and whether it crossed.
// The search stops without crossing at a point beyond the top (above U: another, larger signal) or
// at the last point it may look at.
double HalfWidth(const float* v, int32_t t, int step, int32_t stop, double sg, double F, double U, bool& crossed) {
  crossed = false;
  for (int32_t k = t + step;; k += step) {
    double u = sg * v[k];
    double before = sg * v[k - step];
    if (u < F && before - u > 0) {
      crossed = true;
      return std::abs(k - t) - (F - u) / (before - u);
    }
    if (u > U || (step > 0 ? k >= stop : k <= stop)) return std::abs(k - t) - 0.5;
  }
}

}  // namespace

double PeakFind(const float* values, int32_t n, int32_t start, double* width, double* height) {
  if (width) *width = 0;
  if (height) *height = 0;
  if (!values || n <= 0) return 0;
  int32_t t = std::clamp(start, 0, n - 1);
  const bool positive = values[t] >= 0;
  while (t < n - 1 && (values[t + 1] > values[t]) == positive) ++t;
  while (t > 0 && (values[t - 1] > values[t]) == positive) --t;
  if (t <= 0 || t >= n - 1) {
    if (height) *height = values[t];
    return t;
  }

  const double y0 = values[t - 1], y1 = values[t], y2 = values[t + 1];
  const double e = (y0 - y2) / 2;
  const double curvature = y0 + y2 - 2 * y1;
  // A flat top (three equal points) has no parabola: the top point itself is the peak.
  double d = curvature != 0 ? e / curvature : 0;
  if (!std::isfinite(d) || std::abs(d) > 0.5) d = 0;
  const double H = y1 - d * e / 2;
  if (height) *height = H;

  if (width) {
    const double sg = positive ? 1 : -1;
    const double U = sg * H, F = U / 2;
    bool rightCrossed = false, leftCrossed = false;
    double R = HalfWidth(values, t, +1, n - 1, sg, F, U, rightCrossed);
    double L = HalfWidth(values, t, -1, 1, sg, F, U, leftCrossed);
    if (rightCrossed == leftCrossed)
      *width = L + R;
    else
      *width = rightCrossed ? 2 * R : 2 * L;
  }
  return t + d + 0.5;
}

std::vector<float> PeakList(Spectrum& s, IntegralRegion& selection, bool single, double threshold, double upper,
                            double lower) {
  BufferView b = DisplayBuffer(s);
  if (b.n < 7) return {};
  const float* v = b.v;
  const NMRFrame& f = s.frame[s.Xindex];
  const int32_t first = std::max(3, ValidIndex(f, selection.xHigh));
  const int32_t last = std::min(b.n - 3, ValidIndex(f, selection.xLow));

  std::vector<int32_t> tops;
  int32_t largest = -1;
  for (int32_t i = first; i <= last; ++i) {
    if (std::fabs(v[i]) < threshold) continue;
    const bool negative = v[i] < 0;
    if (negative)
      while (i < last && (v[i + 1] < v[i] || v[i + 2] < v[i])) ++i;
    else
      while (i < last && (v[i + 1] > v[i] || v[i + 2] > v[i])) ++i;
    if (lower < v[i] && v[i] < upper) {
      tops.push_back(i);
      if (largest < 0 || std::fabs(v[i]) > std::fabs(v[largest])) largest = i;
      if (tops.size() > static_cast<size_t>(kMax1DPeaks)) {
        RunSimpleAlert("Too Many Peaks !", "Please reduce the threshold or narrow the region");
        return {};
      }
      ++i;
    }
    if (negative)
      while (i < last && v[i + 1] > v[i]) ++i;
    else
      while (i < last && v[i + 1] < v[i]) ++i;
  }
  if (tops.empty()) return {};

  std::vector<float> ppm;
  if (single) {
    ppm.push_back(static_cast<float>(index2ppm(f, PeakFind(v, b.n, largest, nullptr, nullptr))));
  } else {
    ppm.reserve(tops.size());
    for (auto it = tops.rbegin(); it != tops.rend(); ++it)
      ppm.push_back(static_cast<float>(index2ppm(f, PeakFind(v, b.n, *it, nullptr, nullptr))));
  }
  auto [lowest, highest] = std::minmax_element(ppm.begin(), ppm.end());
  if (selection.xHigh < *highest) selection.xHigh = static_cast<float>(*highest + 1e-5);
  if (selection.xLow > *lowest) selection.xLow = static_cast<float>(*lowest - 1e-5);
  return ppm;
}

std::vector<float> MergedList(std::vector<float> old, std::vector<float> fresh, const IntegralRegion& selection) {
  const float hi = std::max(selection.xHigh, selection.xLow), lo = std::min(selection.xHigh, selection.xLow);
  std::vector<float> merged;
  merged.reserve(old.size() + fresh.size());
  for (float p : old)
    if (std::isfinite(p) && !(lo <= p && p <= hi)) merged.push_back(p);
  for (float p : fresh)
    if (std::isfinite(p)) merged.push_back(p);
  if (merged.size() > kMaxPeakCount) {
    RunSimpleAlert("Too Many Peaks !", "Please reduce the threshold or narrow the region");
    return old;
  }
  std::stable_sort(merged.begin(), merged.end());
  return merged;
}
