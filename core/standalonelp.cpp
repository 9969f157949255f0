// The "Linear Prediction" plan step on a time-domain spectrum: up to three ranges of points
// predicted before, inside or after the stored points of the dimension being processed.
#include <algorithm>
#include <array>
#include <new>
#include <vector>

#include "core/datamovers.h"
#include "core/ftengine.h"
#include "core/lp.h"

namespace {

struct Range {
  int M, K;
  int64_t first, last;
};

// The longest vector a plan may ask for: the values of the largest transform with its
// interleaved imaginary half.
constexpr int64_t kLongestVector = 2 * static_cast<int64_t>(kLargestTransform);

}  // namespace

int StandAloneLP(Spectrum& s, const LinearPredictionStep& lp, int ranges) {
  const int d = s.level;
  if (d < 1 || d > 3 || (d != s.Xindex && d != s.Yindex && d != s.Zindex)) return kLPRefused;
  const int method = lp.method;
  if (method != kLPFast && method != kLPSVD && method != kLPZhuBax) return kLPRefused;
  const int64_t P = s.frame[d].pts;
  const int64_t total = TotalSize(s);
  if (P < 1 || static_cast<int64_t>(s.Rdata.size()) < total ||
      (s.hasImaginary() && static_cast<int64_t>(s.Idata.size()) < total))
    return kLPRefused;

  // The ranges in use (a 0 in signals ends the list); an order above its equations is skipped.
  std::vector<Range> use;
  for (int r = 0; r < std::min(ranges, 3) && lp.signals[r] != 0; ++r) {
    const Range range{lp.signals[r], lp.equations[r], lp.first[r], lp.last[r]};
    if (range.K < range.M || range.first > range.last) continue;
    use.push_back(range);
  }
  // The grown vector holds low .. high; a range must fit in it, and the points its equations use
  // must lie inside it. Dropping a range can shrink the vector, so the check is repeated.
  int64_t low = 0, high = P - 1;
  for (bool changed = true; changed;) {
    changed = false;
    low = 0;
    high = P - 1;
    for (const Range& r : use) {
      low = std::min(low, r.first);
      high = std::max(high, r.last);
    }
    for (size_t i = 0; i < use.size(); ++i) {
      const Range& r = use[i];
      const bool forward = r.first - low > int64_t(r.K) + r.M;
      const bool fits = high + 1 - low <= std::max(P, kLongestVector) && (forward || r.last + r.K + r.M <= high);
      if (!fits) {
        use.erase(use.begin() + static_cast<std::ptrdiff_t>(i));
        changed = true;
        break;
      }
    }
  }
  if (use.empty()) return kLPRefused;
  const int64_t L = high + 1 - low;

  // The dimension stored fastest, and grown to L points per vector when it is shorter.
  if (d != s.Xindex && !MakeXDimension(s, d)) return kLPNoMemory;
  const int64_t V = total / P;
  if (P < L) {
    try {
      s.Rdata.reserve(static_cast<size_t>(V * L));
      if (s.hasImaginary()) s.Idata.reserve(static_cast<size_t>(V * L));
      if (s.Yindex == 0) s.buffer.resize(static_cast<size_t>(L));
    } catch (const std::exception&) {
      return kLPNoMemory;
    }
    if (s.Yindex == 0) s.flags |= kSpecBufferStale;
    s.Rdata.resize(static_cast<size_t>(V * L));
    if (s.hasImaginary()) s.Idata.resize(static_cast<size_t>(V * L));
    MoveInMatrix(s.Rdata.data(), s.hasImaginary() ? s.Idata.data() : nullptr, P, L, V, 1);
    s.frame[d].pts = static_cast<int32_t>(L);
  }
  const int64_t stride = s.frame[d].pts;

  // One workspace for every range: the largest the coefficients ask for, or the synthesis.
  int64_t cells = 0;
  std::array<int64_t, 3> lwork{};
  for (size_t i = 0; i < use.size(); ++i) {
    const Range& r = use[i];
    lwork[i] = LPMemory(r.K, r.M, method);
    cells = std::max({cells, LPWorkspace(r.K, r.M, method), r.last + 1 - r.first + 2 * int64_t(r.M)});
  }
  std::vector<LPComplex> work;
  try {
    work.resize(static_cast<size_t>(cells));
  } catch (const std::exception&) {
    return kLPNoMemory;
  }

  for (int64_t v = 0; v < V; ++v) {
    float* R = s.Rdata.data() + v * stride;
    float* I = s.hasImaginary() ? s.Idata.data() + v * stride : nullptr;
    if (P < L) {
      // The stored points move up past the ones to be predicted before them; the new places
      // start as zeros.
      for (float* x : {R, I}) {
        if (!x) continue;
        if (low < 0) std::copy_backward(x, x + P, x + P - low);
        std::fill(x, x - low, 0.0f);
        std::fill(x + P - low, x + L, 0.0f);
      }
    }
    for (size_t i = 0; i < use.size(); ++i) {
      const Range& r = use[i];
      const int first = static_cast<int>(r.first - low), last = static_cast<int>(r.last - low);
      if (method == kLPFast)
        FastLP(R, I, r.K, r.M, first, last, work.data());
      else
        SVD_LP(R, I, r.K, r.M, first, last, work.data(), lwork[i], method == kLPZhuBax);
      if (first <= r.M + r.K)
        BackwardSynth(R, I, r.M, first, last, work.data());
      else
        ForwardSynth(R, I, r.M, first, last, work.data());
    }
  }
  return kLPDone;
}
