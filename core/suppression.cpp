#include "core/suppression.h"

#include <algorithm>
#include <cmath>

#include <new>
#include <vector>

#include "core/ftoptions.h"
#include "core/lp.h"
#include "core/phase.h"

namespace {

// The 2s + 1 taps of the low-pass filter: a half sine, normalised to sum 1.
std::vector<double> LowPassTaps(int s) {
  std::vector<double> h(2 * s + 1);
  double sum = 0;
  for (int i = 0; i <= 2 * s; ++i) sum += h[i] = std::sin((i + 1) * M_PI / (2 * s + 2));
  for (double& v : h) v /= sum;
  return h;
}

// L[k] = sum of h[i] x[k - s + i] for k = s .. P - s - 1; each term in double precision, the
// running sum in single precision.
void LowPass(const float* x, float* L, const std::vector<double>& h, int s, int64_t P) {
  std::fill(L + s, L + P - s, 0.0f);
  for (int i = 0; i <= 2 * s; ++i) {
    const double hi = h[i];
    const float* xi = x + i - s;
    for (int64_t k = s; k < P - s; ++k) L[k] = static_cast<float>(L[k] + hi * xi[k]);
  }
}

}  // namespace

int RunSuppression(Spectrum& s, const HighPassFilterStep& step, int ftflags) {
  const int X = s.Xindex;
  if (X < 1 || X > 3) return 0;
  const NMRFrame& frame = s.frame[X];
  const int64_t P = frame.pts;
  const int sel = step.selectivity;
  const int count = std::clamp<int>(step.count, 0, 4);
  // The filter needs its 2s + 1 taps, s points after the first s to rebuild them, and s points
  // before the last s to extrapolate them.
  if (count == 0 || sel < 1 || P < 3 * int64_t(sel) + 1 || s.Idata.empty()) return 0;
  const int64_t vectors = SlowiSize(s, X);
  if (static_cast<int64_t>(s.Rdata.size()) < P * vectors || static_cast<int64_t>(s.Idata.size()) < P * vectors)
    return 0;

  const double shift = std::isfinite(frame.timeshift) ? -static_cast<double>(frame.timeshift) : 0.0;
  const int64_t skip = std::clamp<int64_t>(static_cast<int64_t>(std::clamp(shift, -1.0, double(P))), 0, P);
  const float range = frame.range;
  const float centre = frame.start + range / 2;
  if (!(range != 0) || !std::isfinite(range)) return 0;

  std::vector<double> h;
  std::vector<float> rotR, rotI, lowR, lowI;
  std::vector<LPComplex> work;
  try {
    h = LowPassTaps(sel);
    rotR.resize(P);
    rotI.resize(P);
    lowR.resize(P);
    lowI.resize(P);
    // The coefficient, and room for the seed and the s points of the backward synthesis.
    if (skip < sel) work.resize(static_cast<size_t>(std::max<int64_t>(LPMemory(sel, 1, 0), sel + 3)));
  } catch (const std::bad_alloc&) {
    return -108;
  }

  // Total phase across the vector that brings each frequency to zero.
  double phi[4];
  bool used[4];
  for (int f = 0; f < count; ++f) {
    used[f] = std::isfinite(step.frequencies[f]);
    float t = step.frequencies[f] - centre;
    if (!(ftflags & kFTQuadrature)) t = t > 0 ? t - range / 2 : t + range / 2;
    phi[f] = ((ftflags & kFTConjugate) ? t : -t) * M_PI * P / (range / 2);
  }

  for (int64_t v = 0; v < vectors; ++v) {
    float* R = s.Rdata.data() + v * P;
    float* I = s.Idata.data() + v * P;
    for (int f = 0; f < count; ++f) {
      if (!used[f]) continue;
      // The signal is brought to zero frequency in a copy, so that the points the filter must
      // not change are never rotated at all.
      std::copy(R, R + P, rotR.begin());
      std::copy(I, I + P, rotI.begin());
      const double forward[2] = {0, phi[f]};
      PhaseMatrix(rotR.data(), rotI.data(), P, forward, 1, 1);
      LowPass(rotR.data(), lowR.data(), h, sel, P);
      LowPass(rotI.data(), lowI.data(), h, sel, P);
      if (skip < sel) {
        // The first s filtered points, which the filter cannot reach, by backward prediction of
        // order 1 from the s that follow.
        FastLP(lowR.data(), lowI.data(), sel, 1, 0, sel - 1, work.data());
        BackwardSynth(lowR.data(), lowI.data(), 1, 0, sel - 1, work.data());
      }
      // The last s by a straight line through the last computed value.
      const float last = lowR[P - sel - 1], lastI = lowI[P - sel - 1];
      const float slope = (last - lowR[P - 2 * sel - 1]) / sel;
      const float slopeI = (lastI - lowI[P - 2 * sel - 1]) / sel;
      for (int j = 0; j < sel; ++j) {
        lowR[P - sel + j] = last + (j + 1) * slope;
        lowI[P - sel + j] = lastI + (j + 1) * slopeI;
      }
      // The isolated signal goes back to its frequency and leaves the vector.
      const double back[2] = {0, -phi[f]};
      PhaseMatrix(lowR.data(), lowI.data(), P, back, 1, 1);
      for (int64_t k = skip; k < P; ++k) {
        R[k] -= lowR[k];
        I[k] -= lowI[k];
      }
    }
  }
  if (s.Yindex == 0) s.flags |= kSpecBufferStale;
  return 0;
}
