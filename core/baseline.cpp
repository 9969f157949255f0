/*
 * Estimates slowly varying baselines of spectrum rows and removes them. The smoother solves a
 * tridiagonal system in one forward and one backward pass, and its wrapper either hands the curve
 * over or subtracts it. Independently, a line is fitted through two averaged stretches of the
 * display buffer, and a constant is taken off each row of Rdata in place. Both spectrum functions
 * work along Xindex.
 */
#include "core/baseline.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "core/displaybuffer.h"
#include "core/layoutaxis.h"
#include "core/spectrum.h"

int WhittakerBaseline(const float* y, const uint8_t* mask, int64_t n, double lambda, double* z) {
  if (!y || !mask || !z || n <= 0) return 0;
  if (n == 1) {
    z[0] = mask[0] ? 0.0 : y[0];
    return 0;
  }
  std::vector<double> upper;  // the eliminated super-diagonal
  try {
    upper.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    return -108;
  }
  // The ends are pinned whatever the mask says, which holds the curve to the data there. With n =
  // 1024 and lambda = 100, points 0 to 15 and 1008 to 1023 get weight 3; below 64 points edge is 0
  // and the mask alone decides.
  const int64_t edge = n / 64;
  const double pinned = 1 + 0.02 * lambda;
  auto weight = [&](int64_t i) { return (i < edge || i >= n - edge) ? pinned : (mask[i] ? 0.0 : 1.0); };
  bool weighted = false;
  for (int64_t i = 0; i < n && !weighted; ++i) weighted = weight(i) > 0;
  if (!weighted || !(lambda >= 0) || !std::isfinite(lambda)) {
    std::fill(z, z + n, 0.0);
    return 0;
  }
  // Forward elimination of the symmetric tridiagonal system: diagonal v_0 + lambda,
  // v_i + 2 lambda, v_{n-1} + lambda; off-diagonal -lambda. It is positive definite once one
  // weight is positive, so no pivoting is needed. z holds the eliminated right-hand side.
  const double off = -lambda;
  double pivot = weight(0) + lambda;
  upper[0] = off / pivot;
  z[0] = weight(0) * y[0] / pivot;
  for (int64_t i = 1; i < n; ++i) {
    const double v = weight(i);
    const double diagonal = v + (i == n - 1 ? lambda : 2 * lambda);
    // Each pivot needs the upper value of the row before. With lambda = 1 and three points of
    // weight 1 the pivots are 2, 2.5 and 1.6.
    pivot = diagonal - off * upper[i - 1];
    upper[i] = off / pivot;
    z[i] = (v * y[i] - off * z[i - 1]) / pivot;
  }
  for (int64_t i = n - 2; i >= 0; --i) z[i] -= upper[i] * z[i + 1];
  return 0;
}

int Wsmooth(float* values, float* out, const uint8_t* mask, int64_t n, double lambda) {
  if (!values || !mask || n <= 0) return 0;
  std::vector<double> z;
  try {
    z.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    return -108;
  }
  if (int status = WhittakerBaseline(values, mask, n, lambda, z.data())) return status;
  if (out) {
    for (int64_t i = 0; i < n; ++i) out[i] = float(z[i]);
  } else {
    for (int64_t i = 0; i < n; ++i) values[i] = float(values[i] - z[i]);
  }
  return 0;
}

namespace {

struct Stretch {
  int64_t start = 0, length = 1;
};

// Mean of a stretch and the abscissa of its middle.
void Average(const float* v, int64_t n, Stretch s, double& mean, double& t) {
  double sum = 0;
  for (int64_t i = 0; i < s.length; ++i) sum += v[s.start + i];
  mean = sum / double(s.length);
  // For n = 64, start 2 and length 4 the middle is index 3.5, so t = 0.5 + 4 / 64 = 0.5625.
  t = (double(s.start) + double(s.length - 1) / 2) / double(n) + (1 + 1 / double(n)) / 2;
}

}  // namespace

int FitStraightLine(Spectrum& s, const LayoutAxis* axis, double* coefficients) {
  if (!coefficients || s.Xindex < 1 || s.Xindex > 3) return -1;
  const NMRFrame& frame = s.frame[s.Xindex];
  const bool hasData = !s.Rdata.empty();
  if (hasData && (s.flags & kSpecBufferStale)) FillBuffer(s);
  const int64_t n = std::min<int64_t>(frame.pts, int64_t(s.buffer.size()));
  if (n < 2) return -1;
  Stretch first, second;
  if (hasData) {
    if (!axis || (AlreadyFullScale(*axis, frame) && n > 32)) {
      // The outermost q points are left out at both ends: n = 1024 gives 32 to 95 and 928 to 991.
      const int64_t q = n / 32;
      first = {q, 2 * q};
      second = {29 * q, 2 * q};
    } else {
      const int f = axis->focus < axis->NumFrags ? axis->focus : 0;
      const int64_t a = ValidIndex(frame, axis->low(f));   // the fragment's low ppm: its right edge
      const int64_t b = ValidIndex(frame, axis->high(f));  // its high ppm: its left edge
      // The index grows as ppm falls, so a is the larger one. b = 180 and a = 500 give L = 20:
      // points 180 to 199 and 479 to 498.
      const int64_t L = a - b < 32 ? 2 : (a - b) / 16;
      first = {b, L};
      second = {a - 1 - L, L};
    }
  } else {
    const int64_t L = n < 128 ? 1 : n / 128;
    first = {0, L};
    second = {n - L, L};
  }
  // Keep both stretches inside the row (a narrow fragment near an edge).
  for (Stretch* st : {&first, &second}) {
    st->length = std::clamp<int64_t>(st->length, 1, n);
    st->start = std::clamp<int64_t>(st->start, 0, n - st->length);
  }
  double m1, t1, m2, t2;
  Average(s.buffer.data(), n, first, m1, t1);
  Average(s.buffer.data(), n, second, m2, t2);
  // Clamping can put both stretches on the same points; the line is then constant at their mean.
  const double slope = t2 != t1 ? (m2 - m1) / (t2 - t1) : 0;
  coefficients[1] = slope;
  coefficients[0] = m1 - t1 * slope;
  coefficients[2] = 0;
  if (!hasData) SubtractPolynomial(s.buffer.data(), n, coefficients, 1);
  return 0;
}

void RemoveOffset(Spectrum& s) {
  if (s.Xindex < 1 || s.Xindex > 3) return;
  const int64_t n = s.frame[s.Xindex].pts;
  if (n < 16) return;
  // Below 16 points c would be 0 and the mean 0 / 0. For n = 100, c is 6 and the mean covers 0 to
  // 5 and 90 to 95.
  const int64_t c = n / 16;
  const int64_t rows = int64_t(s.Rdata.size()) / n;
  for (int64_t r = 0; r < rows; ++r) {
    float* row = s.Rdata.data() + r * n;
    double sum = 0;
    for (int64_t i = 0; i < c; ++i) sum += row[i];
    for (int64_t i = 15 * c; i < 16 * c; ++i) sum += row[i];
    const double mean = sum / double(2 * c);
    for (int64_t i = 0; i < n; ++i) row[i] = float(row[i] - mean);
  }
  if (s.Yindex == 0) s.flags |= kSpecBufferStale;
}
