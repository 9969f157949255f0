/*
 * Reduces each row to bins by integrating it over equal, possibly fractional, index intervals and
 * dividing by their width. Results are collected in a separate array while the source and the old
 * X frame are still needed; only then are the data replaced and the frame rewritten.
 */
#include "core/bins.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "core/displaybuffer.h"

namespace {

// The integral over the real index interval [lo, hi) of a row of n points, each point j
// covering [j, j + 1); points outside the row count as 0.
double Integral(const float* row, int64_t n, double lo, double hi) {
  // Clamping first keeps the casts to integer in range for limits far outside the row. For lo =
  // 2.5 and hi = 4.25, points 2, 3 and 4 count with weights 0.5, 1 and 0.25.
  lo = std::clamp(lo, -1.0, double(n) + 1);
  hi = std::clamp(hi, -1.0, double(n) + 1);
  const int64_t first = std::max<int64_t>(0, static_cast<int64_t>(std::floor(lo)));
  const int64_t last = std::min<int64_t>(n - 1, static_cast<int64_t>(std::ceil(hi)) - 1);
  double sum = 0;
  for (int64_t j = first; j <= last; ++j) sum += row[j] * (std::min(hi, double(j + 1)) - std::max(lo, double(j)));
  return sum;
}

}  // namespace

int MakeBins(Spectrum& s, int32_t offsetBins, double lowPpm, double highPpm, double binSize) {
  const int X = s.Xindex;
  if (X < 1 || X > 3) return -1;
  NMRFrame& frame = s.frame[X];
  const int64_t n = frame.pts;
  const double r = frame.range;
  const bool oneD = s.Yindex == 0;
  if (n < 1 || !(r > 0) || !std::isfinite(r) || !std::isfinite(lowPpm) || !std::isfinite(highPpm) ||
      !(binSize > 0) || !std::isfinite(binSize) || !(highPpm > lowPpm))
    return -1;
  // The added 0.5 makes the later cast round to the nearest count; the upper bound is there
  // because frame.pts is 32 bits wide.
  const double bins = (highPpm - lowPpm) / binSize + 0.5;
  if (!(bins >= 1) || bins > std::numeric_limits<int32_t>::max()) return -1;
  const int64_t B = static_cast<int64_t>(bins);
  const double q = binSize * n / r;  // points per bin

  if (oneD && (s.flags & kSpecBufferStale)) FillBuffer(s);
  const int64_t rows = oneD ? 1 : SlowiSize(s, X) / std::max<int64_t>(1, s.frame[0].pts);
  const std::vector<float>& source = oneD ? s.buffer : s.Rdata;
  if (rows < 1 || static_cast<int64_t>(source.size()) < n * rows) return -1;

  std::vector<float> out;
  try {
    out.resize(static_cast<size_t>(B * rows));
  } catch (const std::bad_alloc&) {
    return -108;
  }
  const double h = PpmToIndex(frame, highPpm);
  // When 2k exceeds B the two groups overlap and shared bins count twice: B = 3 and k = 2 average
  // bins 0, 2, 1 and 1.
  const int64_t k = std::min<int64_t>(std::max(offsetBins, 0), B);
  for (int64_t row = 0; row < rows; ++row) {
    const float* in = source.data() + row * n;
    float* bin = out.data() + row * B;
    for (int64_t b = 0; b < B; ++b) {
      const double lo = h + b * q;
      bin[b] = static_cast<float>(Integral(in, n, lo, lo + q) / q);
    }
    if (k > 0) {
      double sum = 0;
      for (int64_t j = 0; j < k; ++j) sum += double(bin[j]) + bin[B - 1 - j];
      const double offset = sum / (2 * k);
      for (int64_t j = 0; j < B; ++j) bin[j] = static_cast<float>(bin[j] - offset);
    }
  }

  DeComplexate(s);
  if (oneD) {
    s.Rdata = {};
    s.buffer = std::move(out);
    // The bins were made from baseline-corrected values, so a polynomial kept here would no longer
    // belong to them.
    s.poly = nullptr;
    s.flags &= ~kSpecBufferStale;
  } else {
    s.Rdata = std::move(out);
  }
  frame.start = static_cast<float>(lowPpm);
  frame.range = static_cast<float>(highPpm - lowPpm);
  frame.pts = static_cast<int32_t>(B);
  s.flags |= kSpecReal | kSpecComputed;
  return 0;
}
