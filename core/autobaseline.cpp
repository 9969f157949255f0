// The automatic baseline of a spectrum along one dimension: a polynomial through signal-free
// samples, or the Whittaker smoother, row by row.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "core/baseline.h"
#include "core/datamovers.h"
#include "core/displaybuffer.h"
#include "core/integralregion.h"
#include "core/linalg.h"
#include "core/signalmask.h"
#include "core/spectrum.h"
#include "platform/services.h"

namespace {

// An index range [first, end) from two ppm limits, each rounded to the nearest point.
void Range(const NMRFrame& f, double high, double low, int64_t& first, int64_t& end) {
  auto at = [&](double ppm) {
    const double i = std::round(PpmToIndex(f, ppm));
    return std::isfinite(i) ? int64_t(std::clamp<double>(i, 0, f.pts)) : int64_t(0);
  };
  first = at(high);
  end = at(low);
  if (end < first) std::swap(first, end);
}

// The work of one call: the method, its scratch and the rows to treat.
struct RowCorrector {
  double* coefficients = nullptr;  // none: Whittaker smoother
  int order = 0;
  int w = 0;
  int64_t size = 0;  // columns used
  double lambda = 0;
  int count = 0;  // samples at most, for a polynomial
  std::vector<uint8_t> mask;
  std::vector<float> xs, ys;

  int prepare() {
    try {
      mask.resize(static_cast<size_t>(size));
      if (coefficients) {
        xs.resize(static_cast<size_t>(count));
        ys.resize(static_cast<size_t>(count));
      }
    } catch (const std::bad_alloc&) {
      return -108;
    }
    return 0;
  }

  // Signal mask and, for a polynomial, the fit. The abscissa of sample x (counted from the first
  // column used) is (x + 0.5) / n + 0.5 + g / n: the same t as every point of a row of n.
  int fit(const float* row, bool laterRow, int64_t n, int64_t g) {
    std::fill(mask.begin(), mask.end(), 0);
    const int64_t free = SetRegions(row, mask.data(), laterRow ? kRegionsKeepThreshold : 0, size, w);
    if (free < 0) return int(free);
    if (!coefficients) return 0;
    const int m = AutoSampling(mask.data(), size, free, xs.data(), ys.data(), count, row);
    for (int j = 0; j < m; ++j) xs[j] = float((xs[j] + 0.5) / double(n) + 0.5 + double(g) / double(n));
    return QRfit(xs.data(), ys.data(), coefficients, m, order + 1);
  }
};

}  // namespace

int AutomaticBaseline(Spectrum& s, int d, double* coefficients, int order, int w, float* out,
                      IntegralRegion* region) {
  if (d < 1 || d > 3 || s.Xindex < 1 || s.Xindex > 3 || order < 0) return 0;
  const bool oneD = s.Yindex == 0;
  if (oneD && d != s.Xindex) return 0;
  if (!oneD && out) return 0;  // a preview is a 1D row
  if (!out) DeComplexate(s);

  if (!oneD && d != s.Xindex) {
    int8_t from[3];
    GetPermutation(s, from);
    if (!TransposeSpectrum(s, d, s.Xindex)) return -108;
    if (region) {
      int8_t to[3];
      GetPermutation(s, to);
      TransposeIntegral(*region, from, to);
    }
  }
  const NMRFrame& fx = s.frame[s.Xindex];
  const int64_t n = fx.pts;
  int64_t g = 0, end = n;
  if (region) Range(fx, region->xHigh, region->xLow, g, end);
  RowCorrector rows;
  rows.coefficients = coefficients;
  rows.order = order;
  rows.w = w;
  rows.size = end - g;
  if (rows.size < 1) return 0;
  if (coefficients) {
    const int64_t count = 64 * int64_t(order) + 8 + rows.size / 16;
    if (rows.size <= count) {
      RunSimpleAlert("Insufficient number of points", "Try reducing the order of the polynomial");
      return kBaselineTooFewPoints;
    }
    rows.count = int(count);
  } else {
    rows.lambda = std::pow(4.0 * double(rows.size), (9.0 - order) / 9.0);
  }
  if (int status = rows.prepare()) return status;

  if (oneD) {
    if (s.flags & kSpecBufferStale) {
      if (int status = FillBuffer(s)) return status;
    }
    float* data;
    if (out) {
      data = s.buffer.data();
      if (int64_t(s.buffer.size()) < n) return 0;
    } else {
      if (int64_t(s.Rdata.size()) < n) return 0;
      data = s.Rdata.data();
      s.flags |= kSpecBufferStale;
    }
    float* row = data + g;
    if (int status = rows.fit(row, false, n, g)) return status;
    if (coefficients) {
      // Only fitted: the caller keeps the polynomial as the plan's Polynomial step.
      if (out)
        for (int64_t i = 0; i < n; ++i) out[i] = float(PolynomialValue(coefficients, order, PolynomialAbscissa(double(i), n)));
      return 0;
    }
    return Wsmooth(row, out ? out + g : nullptr, rows.mask.data(), rows.size, rows.lambda);
  }

  // 2D and 3D: every row of every plane, or the region's rows of the current plane.
  const int64_t total = int64_t(s.Rdata.size()) / n;
  int64_t firstRow = 0, endRow = total;
  if (region) {
    int64_t y0, y1;
    Range(s.frame[s.Yindex], region->yHigh, region->yLow, y0, y1);
    const int64_t planeStart = s.offset / n;
    firstRow = planeStart + y0;
    endRow = std::min(total, planeStart + y1);
  }
  for (int64_t r = firstRow; r < endRow; ++r) {
    float* row = s.Rdata.data() + r * n + g;
    if (int status = rows.fit(row, r > firstRow, rows.size, 0)) return status;
    if (coefficients) {
      SubtractPolynomial(row, rows.size, coefficients, order);
    } else if (int status = Wsmooth(row, nullptr, rows.mask.data(), rows.size, rows.lambda)) {
      return status;
    }
  }
  return 0;
}
