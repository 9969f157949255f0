#include "core/weighting.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Stores a product as a float without turning a very large factor into infinity.
inline float Scaled(float w, double factor) {
  double v = static_cast<double>(w) * factor;
  v = v > FLT_MAX ? FLT_MAX : v;
  v = v < -FLT_MAX ? -FLT_MAX : v;
  return static_cast<float>(v);
}

// Number of points a sine window spans: min(n, int(n * percent / 100)), never negative.
int64_t SinePoints(int64_t n, double percent, double& span) {
  span = static_cast<double>(n) * percent / 100.0;
  if (!(span > 0)) return 0;
  if (span >= static_cast<double>(n)) return n;
  return static_cast<int64_t>(span);
}

template <bool Squared>
void Sine(float* w, int64_t n, double shift, double percent) {
  if (!w || n <= 0) return;
  if (!std::isfinite(shift)) shift = 0;
  if (!std::isfinite(percent)) percent = 100;
  double span = 0;
  const int64_t m = SinePoints(n, percent, span);
  const double a0 = shift * M_PI / 180.0;
  const double d = m > 0 ? (M_PI - a0) / span : 0;
  for (int64_t k = 0; k < m; ++k) {
    double s = std::sin(a0 + static_cast<double>(k) * d);
    w[k] = static_cast<float>(w[k] * (Squared ? s * s : s));
  }
  for (int64_t k = m; k < n; ++k) w[k] = 0;
}

}  // namespace

void wExpo(float* w, int64_t n, double lb, double sw) {
  if (!w || n <= 1 || !std::isfinite(lb) || !(sw > 0) || !std::isfinite(sw) || lb == 0) return;
  // E^k by repeated multiplication: E^j for the points j of a run of kRun from a table, the
  // start of each run by one multiplication by E^kRun, so that the points of a run do not wait
  // on one another. (w[0] is multiplied by exactly 1.)
  constexpr int64_t kRun = 64;
  const double e = std::exp(-M_PI * lb / sw);
  double table[kRun];
  table[0] = 1;
  for (int64_t j = 1; j < kRun; ++j) table[j] = table[j - 1] * e;
  const double step = table[kRun - 1] * e;
  double start = 1;
  for (int64_t k0 = 0; k0 < n; k0 += kRun) {
    const int64_t m = std::min(kRun, n - k0);
    float* x = w + k0;
    if (lb > 0) {
      for (int64_t j = 0; j < m; ++j) x[j] = static_cast<float>(x[j] * (start * table[j]));  // factors below 1
    } else {
      for (int64_t j = 0; j < m; ++j) x[j] = Scaled(x[j], start * table[j]);
    }
    start *= step;
  }
}

void wGauss(float* w, int64_t n, double gb, double sw) {
  if (!w || n <= 1 || !std::isfinite(gb) || !(sw > 0) || !std::isfinite(sw) || gb == 0) return;
  const double a = M_PI * gb / (2 * sw);
  const double q = a * a / M_LN2;
  const double s = gb > 0 ? -q : q;
  // k^2 as the running sum of the odd numbers.
  double k2 = 0;
  for (int64_t k = 1; k < n; ++k) {
    k2 += static_cast<double>(2 * k - 1);
    w[k] = Scaled(w[k], std::exp(s * k2));
  }
}

void wSineBell(float* w, int64_t n, double shift, double percent) { Sine<false>(w, n, shift, percent); }

void wSineSquare(float* w, int64_t n, double shift, double percent) { Sine<true>(w, n, shift, percent); }

void wTrapeizodal(float* w, int64_t n, double x) {
  if (!w || n <= 0 || !std::isfinite(x)) return;
  const double cr = std::clamp(static_cast<double>(n) * 0.01 * x, -1e15, 1e15);
  const int64_t c = static_cast<int64_t>(cr);  // truncated toward zero
  if (c == n) return;
  if (c > n) {
    // x above 100: a ramp rising from 1 - r to 1 + r over the whole vector.
    const double r = (x - 100) / 100;
    for (int64_t k = 0; k < n; ++k) w[k] = Scaled(w[k], (1 - r) + 2 * r * static_cast<double>(k) / n);
    return;
  }
  // A ramp from 1 at point c down to 0 at n.
  const double span = static_cast<double>(n - c);
  for (int64_t k = std::max<int64_t>(c + 1, 0); k < n; ++k)
    w[k] = Scaled(w[k], 1 - static_cast<double>(k - c) / span);
}

void wTraficante(float* w, int64_t n, double lb, double sw) {
  if (!w || n <= 0 || !std::isfinite(lb) || !(sw > 0) || !std::isfinite(sw)) return;
  // E / (E^2 + e^2) = 1 / (E + e^2 / E), summed in the logarithm so that neither term
  // underflows to 0 / 0 for strong broadening.
  const double a = M_PI * lb / sw;
  for (int64_t k = 0; k < n; ++k) {
    const double p = -a * static_cast<double>(k);                   // log E
    const double q = -a * static_cast<double>(2 * n - 3 * k);       // log (e^2 / E)
    const double hi = std::max(p, q), lo = std::min(p, q);
    const double logDenominator = hi + std::log1p(std::exp(lo - hi));
    w[k] = Scaled(w[k], std::exp(-logDenominator));
  }
}
