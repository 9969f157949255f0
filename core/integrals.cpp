// The value of an integral region, the sum of all of them, automatic regions from a signal mask,
// and the sorted list the document keeps them in.
#include "core/integrals.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/dataview.h"

namespace {

// The end-point count of a 1D region (its sixth value), as a number of points.
int64_t EndPointCount(const IntegralRegion& r, int64_t most) {
  double c = std::round(static_cast<double>(r.zLow));
  if (!(c >= 1)) return 0;  // also NaN
  return c >= static_cast<double>(most) ? most : static_cast<int64_t>(c);
}

}  // namespace

double CalculateIntegral(Spectrum& s, const IntegralRegion& region) {
  if (s.Xindex < 1 || s.Xindex > 3) return 0;
  const NMRFrame& fx = s.frame[s.Xindex];
  if (s.Yindex == 0) {
    const BufferView b = DisplayBuffer(s);
    if (b.empty()) return 0;
    const int64_t n = b.n;
    const int64_t start = ClampedIndex(PpmToIndex(fx, region.xHigh) + 0.5, 0, n);
    const int64_t end = ClampedIndex(PpmToIndex(fx, region.xLow) + 0.5, 0, n);
    const int64_t w = end - start;
    if (w <= 0) return 0;
    double sum = 0;
    for (int64_t i = start; i < end; ++i) sum += b.v[i];
    // The tilt correction: the area under the straight line through the means of c points at
    // each end (each end's own point included).
    const int64_t c = EndPointCount(region, std::min(start, n - end));
    if (c > 0) {
      double ends = 0;
      for (int64_t i = start - c + 1; i <= start; ++i) ends += b.v[i];
      for (int64_t i = end - 1; i <= end + c - 2; ++i) ends += b.v[i];
      sum -= static_cast<double>(w) * ends / static_cast<double>(2 * c);
    }
    return sum;
  }

  const MatrixView m = SpectrumMatrix(s);
  if (m.empty()) return 0;
  const NMRFrame& fy = s.frame[s.Yindex];
  const int64_t x0 = ClampedIndex(PpmToIndex(fx, region.xHigh) + 0.5, 0, m.nx);
  const int64_t x1 = ClampedIndex(PpmToIndex(fx, region.xLow) + 0.5, 0, m.nx);
  const int64_t y0 = ClampedIndex(PpmToIndex(fy, region.yHigh) + 0.5, 0, m.ny);
  const int64_t y1 = ClampedIndex(PpmToIndex(fy, region.yLow) + 0.5, 0, m.ny);
  // In 3D, the plane that holds the middle of the region's Z limits (the limits a region gets are
  // the displayed plane's centre +- half a point).
  int64_t z = 0;
  if (s.Zindex >= 1 && s.Zindex <= 3)
    z = ClampedIndex(PpmToIndex(s.frame[s.Zindex], (static_cast<double>(region.zHigh) + region.zLow) / 2), 0,
                     m.nz - 1);
  const float* plane = m.plane(z);
  double sum = 0;
  for (int64_t y = y0; y < y1; ++y)
    for (int64_t x = x0; x < x1; ++x) sum += plane[y * m.nx + x];
  return sum;
}

double AllIntegrals(Spectrum& s, const IntegralList& regions) {
  double sum = 0;
  for (const IntegralRegion& r : regions) sum += CalculateIntegral(s, r);
  return sum;
}

IntegralList IntegralsFromMap(Spectrum& s, std::vector<uint8_t> mask, double& largest, double ratio) {
  IntegralList kept;
  if (s.Xindex < 1 || s.Xindex > 3) return kept;
  const NMRFrame& f = s.frame[s.Xindex];
  const int64_t n = std::max(f.pts, 0);
  const int64_t size = std::min<int64_t>(n, static_cast<int64_t>(mask.size()));
  const int64_t maxRuns = n / 8;
  IntegralList runs;
  std::vector<double> values;
  int64_t count = 0;
  for (int64_t i = 0; i < size && count < maxRuns;) {
    if (!mask[static_cast<size_t>(i)]) {
      ++i;
      continue;
    }
    int64_t j = i;
    while (j < size && mask[static_cast<size_t>(j)]) ++j;
    IntegralRegion r;
    r.xHigh = static_cast<float>(index2ppm(f, static_cast<double>(i)));
    r.xLow = static_cast<float>(index2ppm(f, static_cast<double>(j)));
    r.zLow = 0;
    const double v = CalculateIntegral(s, r);
    if (v >= FLT_MIN) {
      runs.push_back(r);
      values.push_back(v);
    }
    ++count;
    i = j;
  }
  const double M = values.empty() ? 0 : *std::max_element(values.begin(), values.end());
  if (!(ratio > 0)) {  // nothing is kept, and nothing is divided by zero
    largest = M;
    return kept;
  }
  largest = M / ratio;
  for (size_t k = 0; k < runs.size(); ++k)
    if (ratio >= M / values[k]) kept.push_back(runs[k]);
  return kept;
}

int CompareRegions(const IntegralRegion& a, const IntegralRegion& b) {
  const float ka[4] = {a.xLow, a.yLow, a.xHigh, a.yHigh};
  const float kb[4] = {b.xLow, b.yLow, b.xHigh, b.yHigh};
  for (int i = 0; i < 4; ++i) {
    if (ka[i] < kb[i]) return -1;
    if (kb[i] < ka[i]) return 1;
  }
  return 0;
}

int InsertIntegral(IntegralList& list, const IntegralRegion& region) {
  auto at = std::upper_bound(list.begin(), list.end(), region, [](const IntegralRegion& a, const IntegralRegion& b) {
    return CompareRegions(a, b) < 0;
  });
  at = list.insert(at, region);
  return static_cast<int>(at - list.begin());
}

int FindIntegral(const IntegralList& list, double x, double y) {
  for (size_t i = 0; i < list.size(); ++i) {
    const IntegralRegion& r = list[i];
    if (r.xLow > x) break;
    if (r.xHigh < x) continue;
    if (r.yHigh == y) return static_cast<int>(i);
    if (r.yHigh != 10000 && r.yLow <= y && y < r.yHigh) return static_cast<int>(i);
  }
  return -1;
}
