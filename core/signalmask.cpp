#include "core/signalmask.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/displaybuffer.h"
#include "core/layoutaxis.h"
#include "core/spectrum.h"

namespace {

// The largest threshold found since the last call without kRegionsKeepThreshold, so that the
// rows of a 2D spectrum after the first are judged against the noise of the earlier ones.
double gRememberedThreshold = 0;

}  // namespace

int64_t SetRegions(const float* values, uint8_t* mask, int flags, int64_t n, int w) {
  if (w < 0) w = 0;
  double b;
  if (flags & kRegionsKeepThreshold) {
    b = 2 * gRememberedThreshold;
  } else {
    gRememberedThreshold = 0;
    b = 1e30;
  }
  const int64_t first = int64_t(w) + 1, last = n - w - 1;  // the points tested
  if (!values || !mask || last < first) return 0;

  // D[c] = |S[c] - S[c-1]| for the moving sums S of 2w + 1 points. Consecutive sums differ by
  // the point entering minus the point leaving, so the jump is taken from those two points
  // directly (exactly the incremental update, without the drift of a running float sum).
  std::vector<double> D;
  std::vector<int64_t> open;  // baseline candidates still unmarked
  try {
    D.assign(static_cast<size_t>(n), 0.0);
    open.reserve(static_cast<size_t>(last - first + 1));
  } catch (const std::bad_alloc&) {
    return -108;
  }
  double sum = 0, sumSq = 0;
  for (int64_t c = last; c >= first; --c) {
    double d = std::fabs(double(values[c + w]) - double(values[c - w - 1]));
    if (!std::isfinite(d)) d = 1e300;  // a NaN or infinite point is never baseline
    D[c] = d;
    if (mask[c]) continue;
    if (d > b) {
      mask[c] = 1;
    } else {
      sum += d;
      sumSq += d * d;
      open.push_back(c);
    }
  }

  // Mean + 3 standard deviations of the unmarked jumps, until a pass marks nothing.
  bool haveThreshold = false;
  double T = 0;
  for (;;) {
    const double count = double(open.size());
    if (open.empty()) break;
    double mean = sum / count;
    double var = std::max(0.0, sumSq / count - mean * mean);
    T = mean + 3 * std::sqrt(var);
    haveThreshold = true;
    size_t kept = 0;
    bool marked = false;
    for (int64_t c : open) {
      if (D[c] > T) {
        mask[c] = 1;
        sum -= D[c];
        sumSq -= D[c] * D[c];
        marked = true;
      } else {
        open[kept++] = c;
      }
    }
    open.resize(kept);
    if (!marked) break;
    if (open.empty()) break;
    // Recompute the sums from the survivors now and then: subtracting large jumps from the
    // running sums loses the small ones to rounding.
    sum = sumSq = 0;
    for (int64_t c : open) {
      sum += D[c];
      sumSq += D[c] * D[c];
    }
  }
  if (haveThreshold) gRememberedThreshold = std::max(gRememberedThreshold, T);

  // Gap closing: an unmarked point whose neighbours at distance k on both sides are marked.
  const int K = (flags & kRegionsOneGapPass) ? 1 : w - 1;
  for (int k = K; k >= 1; --k) {
    for (int64_t c = first + k; c <= last - k; ++c)
      if (!mask[c] && mask[c - k] && mask[c + k]) mask[c] = 1;
  }

  int64_t left = 0;
  for (int64_t c = first; c <= last; ++c) left += mask[c] == 0;
  return left;
}

int AutoSampling(const uint8_t* mask, int64_t n, int64_t free, float* xs, float* ys, int count,
                 const float* values) {
  const int64_t end = n - 9;  // samples lie in 9 .. n - 10
  if (!mask || !xs || !ys || !values || count <= 0 || end <= 9) return 0;
  int64_t i = 9;
  while (i < end && mask[i]) ++i;
  if (i >= end) return 0;
  int got = 0;
  xs[got] = float(i);
  ys[got] = values[i];
  ++got;
  const int64_t B = std::max<int64_t>(free, 0) * 4096 / count;
  int64_t A = 0;
  while (got < count) {
    do {
      if (++i >= end) return got;
      if (!mask[i]) A += 4096;
    } while (A < B);
    if (!mask[i]) {
      xs[got] = float(i);
      ys[got] = values[i];
      ++got;
    }
    A = B - A;
  }
  return got;
}

std::unique_ptr<AutoCutter> NewAutoCutter(const float* values, int32_t n, double unitsPerPpm) {
  if (n < 0) n = 0;
  std::unique_ptr<AutoCutter> cutter;
  try {
    cutter = std::make_unique<AutoCutter>();
    cutter->mask.assign(static_cast<size_t>(n), 0);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  cutter->size = n;
  cutter->scale = unitsPerPpm != 0 && std::isfinite(unitsPerPpm) ? n / unitsPerPpm : 0;
  int w = 2 * (n < 4096 ? 1 : n < 45056 ? n / 4096 : 10);
  if (values && n > 0 && SetRegions(values, cutter->mask.data(), kRegionsOneGapPass, n, w) == -108) return nullptr;
  return cutter;
}

void ReleaseAutoCutter(std::unique_ptr<AutoCutter> cutter) { cutter.reset(); }

std::vector<uint8_t> MorphoMap(const AutoCutter& cutter, int minimum, double margin) {
  const int64_t size = std::min<int64_t>(cutter.size, int64_t(cutter.mask.size()));
  const uint8_t* own = cutter.mask.data();
  std::vector<uint8_t> copy;
  try {
    copy.assign(cutter.mask.begin(), cutter.mask.begin() + size);
  } catch (const std::bad_alloc&) {
    return {};
  }
  if (minimum > 1) {
    // Runs are measured in the cutter's own mask; a run shorter than minimum is cleared, a
    // longer one is skipped whole.
    int64_t i = minimum;
    while (i <= size - minimum - 2) {
      if (!own[i]) {
        ++i;
        continue;
      }
      int64_t j = i;
      while (j < size && own[j]) ++j;
      if (j - i < minimum) std::fill(copy.begin() + i, copy.begin() + j, 0);
      i = j;
    }
  }
  double span = margin * cutter.scale;
  if (!(span >= 1)) return copy;  // also NaN
  const int64_t a = span >= double(size) ? size : int64_t(span);
  std::vector<uint8_t> wide;
  try {
    wide.assign(static_cast<size_t>(size), 0);
  } catch (const std::bad_alloc&) {
    return {};
  }
  // Marked points within a of i, counted over a sliding window of 2a + 1 points.
  int64_t inWindow = 0;
  auto at = [&](int64_t k) { return (k >= 0 && k < size) ? int64_t(copy[k]) : 0; };
  for (int64_t k = -a; k <= a - 1; ++k) inWindow += at(k);
  for (int64_t i = 0; i < size; ++i) {
    inWindow += at(i + a);
    if (i >= 2 * a && i < size - 2 * a && inWindow > 0) wide[i] = 1;
    inWindow -= at(i - a);
  }
  return wide;
}

int CutsFromMap(Spectrum& spectrum, std::vector<uint8_t> mask, LayoutAxis& axis, double ratio) {
  if (spectrum.Xindex < 1 || spectrum.Xindex > 3) return 0;
  if (spectrum.flags & kSpecBufferStale) FillBuffer(spectrum);
  const NMRFrame& frame = spectrum.frame[spectrum.Xindex];
  const int64_t N = std::min<int64_t>({int64_t(spectrum.buffer.size()), int64_t(mask.size()), frame.pts});
  if (N < 2 || !(ratio > 0)) return 0;
  const float* v = spectrum.buffer.data();
  double M = -HUGE_VAL;
  for (int64_t i = 0; i < N; ++i)
    if (v[i] > M) M = v[i];
  const double least = M / ratio;
  std::vector<float> fragments;
  try {
    fragments.reserve(2 * 255);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  int count = 0;
  // From the highest index (lowest ppm) down: each run of signal is a candidate fragment.
  for (int64_t i = N - 1; i >= 1 && count < 255;) {
    if (!mask[i]) {
      --i;
      continue;
    }
    int64_t lastIndex = i;
    bool strong = false;
    while (i >= 1 && mask[i]) {
      if (v[i] >= least) strong = true;
      --i;
    }
    int64_t firstIndex = i + 1;
    if (!strong) continue;
    fragments.push_back(float(index2ppm(frame, double(lastIndex + 1))));
    fragments.push_back(float(index2ppm(frame, double(firstIndex))));
    ++count;
  }
  if (count == 0) return 0;
  axis.values = std::move(fragments);
  axis.NumFrags = uint8_t(count);
  axis.focus = 0;
  return count;
}
