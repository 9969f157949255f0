// 2D and 3D peaks: a point is a peak when it is a local maximum (or, when asked, minimum) along
// every dimension within the minimum separations; the list helpers; the dialog's saved options.
#include <algorithm>
#include <cmath>
#include <new>

#include "core/dataview.h"
#include "core/peaks.h"
#include "platform/services.h"
#include "platform/userdefaults.h"

namespace {

// A minimum separation in Hz as a number of points of the frame, clamped to 1 .. most.
int32_t SeparationPoints(const NMRFrame& f, double hz, int64_t most) {
  // range (ppm) times MHz is the width in Hz: 1024 points over 10 ppm at 500 MHz with 10 Hz give
  // 2.048, cut to 2 points.
  double p = f.pts * hz / (static_cast<double>(f.range) * f.MHz);
  if (!(p >= 1)) p = 1;  // also NaN (a frame without width)
  if (p > static_cast<double>(most)) p = static_cast<double>(most);
  return static_cast<int32_t>(p);
}

// The first and last point of the box along one dimension, in ascending order.
void BoxPoints(const NMRFrame& f, float high, float low, int64_t& first, int64_t& last) {
  // The higher ppm value may fall on either end of the index axis, hence the swap.
  first = ValidIndex(f, high);
  last = ValidIndex(f, low);
  if (first > last) std::swap(first, last);
}

void TooManyPeaks() { RunSimpleAlert("Too Many Peaks !", "Please reduce the threshold or narrow the region"); }

}  // namespace

// Marks the local extremes of one line by setting bit in the mask, leaving bits of other
// directions alone. The strides differ because the mask covers only the box while values lie in
// the full matrix. Example: 1 5 3 6 2 with threshold 2 marks only the 6 at separation 2, but both
// 5 and 6 at separation 1. NaN points never start a search.
void ScanVector(const float* values, uint8_t* mask, int64_t size, int64_t stride, int64_t maskStride,
                const PeakPicking2DOptions& options, uint8_t bit) {
  const int64_t s = std::max<int64_t>(options.separation, 1);
  int64_t g = 0;
  while (g < size) {
    // 1. The next point above the threshold (negative ones only when they are allowed).
    double sign = 1, top = 0;
    for (; g < size; ++g) {
      const float v = values[g * stride];
      if (v >= 0 && v > options.threshold) {
        sign = 1;
        top = v;
        break;
      }
      if (v < 0 && options.negative && -v > options.threshold) {
        sign = -1;
        top = -v;
        break;
      }
    }
    if (g >= size) return;
    // 2. The largest value within s points; each larger one moves the window on. A value of the
    // other sign ends the search.
    int64_t candidate = g, end = g + s;
    for (int64_t k = g + 1; k < size && k <= end; ++k) {
      const double u = sign * values[k * stride];
      if (u < 0) break;
      if (u > top) {
        top = u;
        candidate = k;
        end = k + s;
      }
    }
    // 3.
    if (top < options.upper) mask[candidate * maskStride] |= bit;
    // 4. Past the descending flank.
    int64_t j = candidate + 1;
    // The flank is followed on absolute values, so a change of sign alone does not end it. A top
    // at or above upper was left unmarked, yet its flank is skipped too, so its shoulders are not
    // reported in its place.
    double previous = top;
    while (j < size) {
      const double a = std::fabs(values[j * stride]);
      if (!(a < previous)) break;
      previous = a;
      ++j;
    }
    // j is at least candidate + 1, so each round moves forward and the loop ends.
    g = j;
  }
}

// Returns the number of peaks added, 0 when the list stays as it was, or -108 when memory runs
// out. New peaks gather in found and join the list in one final insertion, so an abandoned pick
// leaves earlier peaks intact.
int AugmentedList(PickedPeaks& list, const Spectrum& s, const IntegralRegion& box, PeakPicking2DOptions& options) {
  const MatrixView m = SpectrumMatrix(s);
  if (m.empty()) return 0;
  const bool threeD = s.Zindex >= 1 && s.Zindex <= 3;
  const uint8_t n = threeD ? 3 : 2;
  // Records of two and three values cannot share one list; an empty list takes the new size.
  if (!list.values.empty() && list.perPeak != n) return 0;
  const NMRFrame& fx = s.frame[s.Xindex];
  const NMRFrame& fy = s.frame[s.Yindex];
  int64_t x0, x1, y0, y1, z0 = 0, z1 = 0;
  BoxPoints(fx, box.xHigh, box.xLow, x0, x1);
  BoxPoints(fy, box.yHigh, box.yLow, y0, y1);
  if (threeD) BoxPoints(s.frame[s.Zindex], box.zHigh, box.zLow, z0, z1);
  x1 = std::min(x1, m.nx - 1);
  y1 = std::min(y1, m.ny - 1);
  z1 = std::min(z1, m.nz - 1);
  const int64_t bx = x1 - x0 + 1, by = y1 - y0 + 1, bz = z1 - z0 + 1;
  if (bx <= 0 || by <= 0 || bz <= 0) return 0;

  std::vector<float> found;
  try {
    // This action ignores threshold, upper and the sign option; starting best at -1 lets even an
    // all-zero box yield its first point.
    if (options.action == kPickLargestPoint) {
      // The single largest point of the box in the displayed plane.
      const float* plane = m.plane(m.shown);
      int64_t bestX = x0, bestY = y0;
      float best = -1;
      for (int64_t y = y0; y <= y1; ++y)
        for (int64_t x = x0; x <= x1; ++x)
          if (std::fabs(plane[y * m.nx + x]) > best) {
            best = std::fabs(plane[y * m.nx + x]);
            bestX = x;
            bestY = y;
          }
      found.push_back(static_cast<float>(IndexToPpm(fx, bestX)));
      found.push_back(static_cast<float>(IndexToPpm(fy, bestY)));
      // Z was not searched, so the middle of the box stands in as the third coordinate.
      if (threeD) found.push_back((box.zHigh + box.zLow) / 2);
    } else {
      // Bit 1: a peak along Y, 2: along X, 4: along Z; a peak needs all of its dimensions.
      std::vector<uint8_t> mask(static_cast<size_t>(bx * by * bz), 0);
      // separation is rewritten before each direction, since ScanVector reads it from the options.
      options.separation = SeparationPoints(fy, options.deltaY, by);
      for (int64_t z = z0; z <= z1; ++z)
        for (int64_t x = x0; x <= x1; ++x)
          ScanVector(m.plane(z) + y0 * m.nx + x, &mask[static_cast<size_t>((z - z0) * by * bx + (x - x0))], by, m.nx,
                     bx, options, 1);
      options.separation = SeparationPoints(fx, options.deltaX, bx);
      for (int64_t z = z0; z <= z1; ++z)
        for (int64_t y = y0; y <= y1; ++y)
          ScanVector(m.plane(z) + y * m.nx + x0, &mask[static_cast<size_t>(((z - z0) * by + (y - y0)) * bx)], bx, 1, 1,
                     options, 2);
      // 3 is bits 1 and 2 together: a ridge that peaks only along X carries 2 and is rejected.
      uint8_t wanted = 3;
      if (threeD) {
        // Along Z the separation is fixed at one plane. The value stride nx * ny steps to the same
        // point of the next plane.
        options.separation = 1;
        for (int64_t y = y0; y <= y1; ++y)
          for (int64_t x = x0; x <= x1; ++x)
            ScanVector(m.plane(z0) + y * m.nx + x, &mask[static_cast<size_t>((y - y0) * bx + (x - x0))], bz,
                       m.nx * m.ny, bx * by, options, 4);
        wanted = 7;
      }
      const size_t limit = threeD ? kMax3DPeaks : kMax2DPeaks;
      size_t i = 0;
      // The loops run in the mask's own order, X fastest, so i simply counts along.
      for (int64_t z = z0; z <= z1; ++z)
        for (int64_t y = y0; y <= y1; ++y)
          for (int64_t x = x0; x <= x1; ++x, ++i) {
            if (mask[i] != wanted) continue;
            // Tested before adding, so exactly limit peaks still pass; one more discards the whole
            // pick.
            if (found.size() / n >= limit) {
              TooManyPeaks();
              return 0;
            }
            found.push_back(static_cast<float>(IndexToPpm(fx, x)));
            found.push_back(static_cast<float>(IndexToPpm(fy, y)));
            if (threeD) found.push_back(static_cast<float>(IndexToPpm(s.frame[s.Zindex], z)));
          }
    }
    if (found.empty()) return 0;
    if ((list.values.size() + found.size()) / n > kMaxPeakCount) {
      TooManyPeaks();
      return 0;
    }
    list.values.insert(list.values.end(), found.begin(), found.end());
  } catch (const std::bad_alloc&) {
    return -108;
  }
  list.perPeak = n;
  return static_cast<int>(found.size() / n);
}

// Orders by the first coordinate, then the second. A third is ignored, so 3D peaks differing only
// in Z compare equal.
int Compare2DPeaks(const float* a, const float* b) {
  if (a[0] < b[0]) return -1;
  if (b[0] < a[0]) return 1;
  if (a[1] < b[1]) return -1;
  if (b[1] < a[1]) return 1;
  return 0;
}

PickedPeaks SliceTheList(const Spectrum& s, const PickedPeaks& list, double zppm) {
  PickedPeaks slice;
  slice.perPeak = 2;
  if (list.perPeak != 3 || s.Zindex < 1 || s.Zindex > 3) return slice;
  const NMRFrame& fz = s.frame[s.Zindex];
  // Half the plane spacing: 8 ppm over 64 planes gives 0.0625 ppm. Without points only an exact
  // match remains.
  const double half = fz.pts > 0 ? static_cast<double>(fz.range) / fz.pts / 2 : 0;
  for (size_t i = 0; i < list.count(); ++i) {
    const float* p = list.peak(i);
    if (std::fabs(p[2] - zppm) <= half) slice.values.insert(slice.values.end(), p, p + 2);
  }
  return slice;
}

// Removes the peaks inside the box and keeps those outside. Limits may come in either order and
// count as inside.
PickedPeaks Cleaned_nD_List(PickedPeaks list, const IntegralRegion& box) {
  auto inside = [](float v, float a, float b) { return std::min(a, b) <= v && v <= std::max(a, b); };
  const size_t n = list.perPeak;
  if (n < 1 || n > 3) return list;
  size_t kept = 0;
  for (size_t i = 0; i < list.count(); ++i) {
    const float* p = list.peak(i);
    bool in = inside(p[0], box.xHigh, box.xLow) && (n < 2 || inside(p[1], box.yHigh, box.yLow)) &&
              (n < 3 || inside(p[2], box.zHigh, box.zLow));
    // Survivors move down within the same array; kept never exceeds i, so no unread peak is
    // overwritten.
    if (!in) std::copy(p, p + n, list.values.begin() + static_cast<std::ptrdiff_t>(kept++ * n));
  }
  list.values.resize(kept * n);
  return list;
}

// Needs options.threshold set beforehand, because only the ratio is stored: ratio 100 with
// threshold 50 gives upper 5000. Missing or non-finite entries keep the defaults.
void RestorePPOptions(PeakPicking2DOptions& options) {
  double ratio = 100, dx = 10, dy = 10;
  bool negative = false;
  if (const PValue* d = StandardUserDefaults().objectForKey(kPeakPicking2DOptionsKey); d && d->isDict()) {
    auto finite = [d](const char* key, double& out) {
      if (auto v = d->realFor(key); v && std::isfinite(*v)) out = *v;
    };
    finite("max / min", ratio);
    finite("delta X", dx);
    finite("delta Y", dy);
    if (auto b = d->boolFor("negative peaks")) negative = *b;
  }
  options.upper = static_cast<float>(ratio * options.threshold);
  options.deltaX = static_cast<float>(dx);
  options.deltaY = static_cast<float>(dy);
  options.negative = negative;
  options.loaded = 1;
}

// Also changes the caller's options: the ratio is limited to 2 .. 2000, the threshold to 1 ..
// 1e12, and upper is rebuilt from both. Threshold 0.5 with upper 100 has ratio 200 and becomes 1
// and 200.
void PreservePPOptions(PeakPicking2DOptions& options) {
  double ratio = static_cast<double>(options.upper) / options.threshold;
  if (!(ratio >= 2)) ratio = 2;  // also NaN
  if (ratio > 2000) ratio = 2000;
  double threshold = options.threshold;
  if (!(threshold >= 1)) threshold = 1;
  if (threshold > 1e12) threshold = 1e12;
  options.threshold = static_cast<float>(threshold);
  options.upper = static_cast<float>(threshold * ratio);
  PValue d = PValue::Dict();
  d.set("max / min", PValue::Real(static_cast<float>(ratio)));
  d.set("delta X", PValue::Real(options.deltaX));
  d.set("delta Y", PValue::Real(options.deltaY));
  d.set("negative peaks", PValue::Boolean(options.negative));
  StandardUserDefaults().setObject(kPeakPicking2DOptionsKey, std::move(d));
  StandardUserDefaults().synchronize();
}
