// Linear-prediction coefficients (fast orthogonal least squares, truncated SVD, SVD with root
// reflection), the roots of the prediction polynomial, and the synthesis of predicted points.
#include "core/lp.h"

#include <algorithm>
#include <climits>
#include <cmath>

extern "C" {
void zgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, std::complex<double>* a,
             const int* lda, double* s, std::complex<double>* u, const int* ldu, std::complex<double>* vt,
             const int* ldvt, std::complex<double>* work, const int* lwork, double* rwork, int* info, size_t,
             size_t);
}

namespace {

constexpr double kEpsilon = 0x1p-52;  // 2^-52
constexpr double kHuge = 0x1p52;      // 2^52

// Plain complex arithmetic (no NaN recovery calls in the inner loops).
inline LPComplex Mul(LPComplex a, LPComplex b) {
  return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}
inline LPComplex MulConj(LPComplex a, LPComplex b) {  // conj(a) * b
  return {a.real() * b.real() + a.imag() * b.imag(), a.real() * b.imag() - a.imag() * b.real()};
}
inline LPComplex Div(LPComplex a, LPComplex b) {
  const double d = b.real() * b.real() + b.imag() * b.imag();
  return {(a.real() * b.real() + a.imag() * b.imag()) / d, (a.imag() * b.real() - a.real() * b.imag()) / d};
}
inline double Norm2(LPComplex a) { return a.real() * a.real() + a.imag() * a.imag(); }
inline bool Finite(LPComplex a) { return std::isfinite(a.real()) && std::isfinite(a.imag()); }

// The K + M points of a set of equations, y(i) = x(idx + i * step).
struct Points {
  const float* R;
  const float* I;
  int64_t idx;
  int step;
  LPComplex operator[](int64_t i) const {
    const int64_t p = idx + i * step;
    return {R[p], I ? I[p] : 0.0f};
  }
};

// Where the K + M points of a request start (lowest index) and whether it predicts forward.
struct Direction {
  bool forward;
  int64_t low;
};
Direction DirectionOf(int K, int M, int64_t first, int64_t last) {
  if (static_cast<int64_t>(K) + M < first) return {true, first - K - M};
  return {false, last + 1};
}

void Reverse(LPComplex* c, int M) { std::reverse(c, c + M); }

// Evaluates a polynomial of degree n (p[0] the leading coefficient) and its derivative at z.
void Horner(const LPComplex* p, int n, LPComplex z, LPComplex& f, LPComplex& df) {
  f = p[0];
  df = 0;
  for (int k = 1; k <= n; ++k) {
    df = Mul(df, z) + f;
    f = Mul(f, z) + p[k];
  }
}
double AbsAt(const LPComplex* p, int n, LPComplex z) {
  LPComplex f = p[0];
  for (int k = 1; k <= n; ++k) f = Mul(f, z) + p[k];
  return DBLmodulo(f);
}

// Newton steps from z for at most 30 iterations, halving a step whenever the value's modulus
// grows; they stop when the modulus falls below 2^-52 or the ratio of value to derivative leaves
// 2^-52 .. 2^52. Returns the last step taken (0 when none was).
LPComplex Newton(const LPComplex* p, int n, LPComplex& z, LPComplex& f) {
  LPComplex df, dz = 0;
  Horner(p, n, z, f, df);
  for (int it = 0; it < 30; ++it) {
    const double af = DBLmodulo(f);
    if (!(af >= kEpsilon) || df == LPComplex(0)) break;
    LPComplex step = Div(f, df);
    const double ratio = DBLmodulo(step);
    if (!(ratio >= kEpsilon && ratio <= kHuge)) break;
    LPComplex zn = z - step, fn, dfn;
    Horner(p, n, zn, fn, dfn);
    for (int h = 0; h < 60 && DBLmodulo(fn) > af; ++h) {
      step *= 0.5;
      zn = z - step;
      Horner(p, n, zn, fn, dfn);
    }
    if (!(DBLmodulo(fn) <= af)) break;
    dz = step;
    z = zn;
    f = fn;
    df = dfn;
  }
  return dz;
}

// Up to 100 steps of a pattern search from z that keeps the best of z +- step and z +- i step,
// growing the step by 1.5 after a success and turning and shrinking it (0.4 step - 0.3 i step)
// after a failure, until the step falls below 2^-52 of the root.
void PatternSearch(const LPComplex* p, int n, LPComplex& z, LPComplex step) {
  double best = AbsAt(p, n, z);
  const LPComplex turn(0, 1);
  for (int it = 0; it < 100 && best > 0 && step != LPComplex(0); ++it) {
    const LPComplex candidates[4] = {z + step, z - step, z + Mul(turn, step), z - Mul(turn, step)};
    int pick = -1;
    double value = best;
    for (int c = 0; c < 4; ++c) {
      const double v = AbsAt(p, n, candidates[c]);
      if (v < value) {
        value = v;
        pick = c;
      }
    }
    if (pick >= 0) {
      z = candidates[pick];
      best = value;
      step *= 1.5;
    } else {
      step = Mul(step, LPComplex(0.4, -0.3));
      if (DBLmodulo(step) < kEpsilon * std::max(DBLmodulo(z), kEpsilon)) break;
    }
  }
}

// |p(z)| relative to the rounding error of evaluating it there (below about 1: a root as good as
// the arithmetic allows).
double Residual(const LPComplex* p, int n, LPComplex z) {
  const double az = DBLmodulo(z);
  double bound = DBLmodulo(p[0]);
  for (int k = 1; k <= n; ++k) bound = bound * az + DBLmodulo(p[k]);
  const double value = AbsAt(p, n, z);
  if (value == 0) return 0;
  return value / (8.0 * n * kEpsilon * bound);
}

// One root of the polynomial p of degree n (p[0] the leading coefficient): Newton steps from 0,
// then, unless they reached a root to working accuracy, the pattern search from where they end
// and Newton again. The search starts with a step of at
// least 1e-6 of the size of the roots. Newton from 0 on a polynomial with real coefficients never
// leaves the real axis, and near a cluster of roots the value is too flat for the search to find
// the way off it; when the point reached is not a root to working accuracy, the same is tried
// from starting points around the circle of the roots' mean size, keeping the best.
LPComplex FindRoot(const LPComplex* p, int n) {
  if (n == 1) return -p[1] / p[0];
  const double size = std::pow(DBLmodulo(p[n]) / DBLmodulo(p[0]), 1.0 / n);
  auto attempt = [&](LPComplex start) {
    LPComplex z = start, f;
    LPComplex step = Newton(p, n, z, f);
    if (Residual(p, n, z) <= 1) return z;  // already a root to working accuracy
    const double floor = 1e-6 * std::max(DBLmodulo(z), size);
    if (std::isfinite(floor) && DBLmodulo(step) < floor) step = floor;
    PatternSearch(p, n, z, step);
    Newton(p, n, z, f);
    return z;
  };
  LPComplex best = attempt(0);
  double residual = Residual(p, n, best);
  if (!(size > 0) || !std::isfinite(size)) return best;
  for (int t = 0; t < 16 && !(residual <= 1); ++t) {
    const double radius = size * (t % 2 ? 0.7 : 1.2);
    const LPComplex z = attempt(std::polar(radius, 0.4 + 2 * M_PI * t / 16));
    const double r = Residual(p, n, z);
    if (r < residual) {
      best = z;
      residual = r;
    }
  }
  return best;
}

// Value and derivative of the whole prediction polynomial z^M - sum c_j z^j at z.
void WholeAt(const LPComplex* c, int M, LPComplex z, LPComplex& f, LPComplex& df) {
  f = 1;
  df = 0;
  for (int k = 1; k <= M; ++k) {
    df = Mul(df, z) + f;
    f = Mul(f, z) - c[M - k];
  }
}

// Newton refinement of a root against the whole (undeflated) polynomial, accepted only while it
// improves and stays near the root found on the deflated one.
LPComplex Refine(const LPComplex* c, int M, LPComplex z) {
  LPComplex f, df;
  WholeAt(c, M, z, f, df);
  double af = DBLmodulo(f);
  for (int it = 0; it < 8 && af > 0; ++it) {
    if (df == LPComplex(0)) break;
    const LPComplex step = Div(f, df);
    if (!Finite(step) || DBLmodulo(step) > 1e-3 * std::max(1.0, DBLmodulo(z))) break;
    const LPComplex zn = z - step;
    LPComplex fn, dfn;
    WholeAt(c, M, zn, fn, dfn);
    const double an = DBLmodulo(fn);
    if (!(an < af)) break;
    z = zn;
    f = fn;
    df = dfn;
    af = an;
  }
  return z;
}

// The triangular factor of the fast method: the rows of R = Q^H [A b], packed (row j holds
// columns j .. M), with real and imaginary parts in separate arrays so that the rotations run on
// plain double vectors.
struct Triangle {
  double* re;
  double* im;
  int M;
  int64_t row(int j) const { return int64_t(j) * (M + 1) - int64_t(j) * (j - 1) / 2; }
};

// Brings one equation (yr, yi: the M values and the right-hand side) into the triangular factor
// by complex Givens rotations.
void AddEquation(const Triangle& T, double* __restrict yr, double* __restrict yi) {
  const int M = T.M;
  for (int j = 0; j < M; ++j) {
    const double vr = yr[j], vi = yi[j];
    if (vr == 0 && vi == 0) continue;
    double* __restrict tr = T.re + T.row(j);
    double* __restrict ti = T.im + T.row(j);
    // The values come from single-precision data: their squares cannot overflow a double.
    const double r2 = tr[0] * tr[0] + ti[0] * ti[0], v2 = vr * vr + vi * vi;
    double c, sr, si;  // rotation [c, s; -conj(s), c] that zeroes the equation's value j
    if (r2 == 0) {
      const double as = std::sqrt(v2);
      c = 0;
      sr = vr / as;
      si = -vi / as;
      tr[0] = as;
      ti[0] = 0;
    } else {
      const double ar = std::sqrt(r2), norm = std::sqrt(r2 + v2);
      const double toNorm = 1 / norm, toUnit = 1 / ar;
      const double ur = tr[0] * toUnit, ui = ti[0] * toUnit;  // phase of the diagonal
      c = ar * toNorm;
      sr = (ur * vr + ui * vi) * toNorm;  // phase conj(v) / norm
      si = (ui * vr - ur * vi) * toNorm;
      tr[0] = ur * norm;
      ti[0] = ui * norm;
    }
    const int count = M - j;
    double* __restrict xr = tr + 1;
    double* __restrict xi = ti + 1;
    double* __restrict wr = yr + j + 1;
    double* __restrict wi = yi + j + 1;
    for (int k = 0; k < count; ++k) {
      const double a = xr[k], b = xi[k], e = wr[k], f = wi[k];
      xr[k] = c * a + sr * e - si * f;
      xi[k] = c * b + sr * f + si * e;
      wr[k] = c * e - sr * a - si * b;
      wi[k] = c * f - sr * b + si * a;
    }
  }
}

}  // namespace

double DBLmodulo(LPComplex z) {
  double a = std::fabs(z.real()), b = std::fabs(z.imag());
  if (a < b) std::swap(a, b);
  if (a == 0) return b;  // 0, or NaN propagated through b
  const double q = b / a;
  return a * std::sqrt(1 + q * q);
}

int64_t LPMemory(int K, int M, int method) {
  if (K < 1 || M < 1) return 0;
  const int64_t k = K, m = M;
  if (method == kLPFast) return 14 * m + 7 * k + m * (m + 1) / 2 + 1;
  if (method != kLPSVD && method != kLPZhuBax) return 0;
  const int mn = std::min(K, M), one = 1, query = -1;
  LPComplex dummy = 0, size = 0;
  double s = 0, rwork = 0;
  int info = 0;
  zgesvd_("O", "S", &K, &M, &dummy, &K, &s, &dummy, &one, &dummy, &mn, &size, &query, &rwork, &info, 1, 1);
  if (info != 0) return 0;
  return std::max<int64_t>(1, static_cast<int64_t>(std::ceil(size.real())));
}

int64_t LPWorkspace(int K, int M, int method) {
  const int64_t memory = LPMemory(K, M, method);
  if (memory == 0) return 0;
  const int64_t k = K, m = M;
  if (method == kLPSVD) return memory + m * (5 * k + 4 * m + 5);
  if (method == kLPZhuBax) return memory + m + m * (5 * k + 4 * m + 5);
  return memory;
}

int FastLP(const float* R, const float* I, int K, int M, int first, int last, LPComplex* work) {
  if (M < 1) return kLPRefused;
  LPComplex* c = work;
  std::fill(c, c + M, LPComplex(0));
  if (K < 1) return kLPRefused;
  const Direction dir = DirectionOf(K, M, first, last);
  // Points in the order of the prediction: increasing forward, decreasing backward; in both
  // cases equation t predicts y(t + M) from y(t) .. y(t + M - 1).
  const Points y{R, I, dir.forward ? dir.low : dir.low + K + M - 1, dir.forward ? 1 : -1};
  // Workspace after the coefficients: the packed factor ((M+1)(M+2)/2 cells as two double
  // arrays) and one equation (M + 1 cells as two double arrays).
  const int64_t m = M, packed = (m + 1) * (m + 2) / 2;
  double* base = reinterpret_cast<double*>(work + m);
  const Triangle T{base, base + packed, M};
  double* yr = base + 2 * packed;
  double* yi = yr + m + 1;
  std::fill(base, yi + m + 1, 0.0);
  for (int64_t t = 0; t < K; ++t) {
    for (int j = 0; j <= M; ++j) {
      const LPComplex v = y[t + j];
      yr[j] = v.real();
      yi[j] = v.imag();
    }
    AddEquation(T, yr, yi);
  }
  // Back substitution; a direction with no weight in the equations (exactly dependent data)
  // gets a zero coefficient.
  double largest = 0;
  for (int j = 0; j < M; ++j) largest = std::max(largest, DBLmodulo({T.re[T.row(j)], T.im[T.row(j)]}));
  const double tiny = largest * 1e-13;
  for (int j = M - 1; j >= 0; --j) {
    const int64_t r = T.row(j);
    LPComplex s(T.re[r + M - j], T.im[r + M - j]);  // rotated right-hand side
    for (int k = j + 1; k < M; ++k) s -= Mul({T.re[r + k - j], T.im[r + k - j]}, c[k]);
    const LPComplex d(T.re[r], T.im[r]);
    c[j] = DBLmodulo(d) > tiny ? Div(s, d) : LPComplex(0);
  }
  for (int j = 0; j < M; ++j)
    if (!Finite(c[j])) {
      std::fill(c, c + M, LPComplex(0));
      return kLPRefused;
    }
  if (!dir.forward) Reverse(c, M);
  return kLPDone;
}

int64_t LPcoeffCells(int K, int M, int64_t lwork) {
  const int64_t k = K, m = M, mn = std::min(K, M);
  return m + k * m + k + mn * m + mn + (5 * mn + 1) / 2 + mn + lwork;
}

int LPcoeff(const float* R, const float* I, int64_t idx, int step, int M, int K, LPComplex* out, int64_t lwork) {
  if (M < 1) return kLPRefused;
  std::fill(out, out + M, LPComplex(0));
  if (K < 1 || lwork < 1 || lwork > INT_MAX) return kLPRefused;
  const int64_t k = K, m = M;
  const int mn = std::min(K, M);
  LPComplex* A = out + m;  // K x M, column-major; the left singular vectors overwrite it
  LPComplex* b = A + k * m;
  LPComplex* VT = b + k;  // mn x M
  double* S = reinterpret_cast<double*>(VT + mn * m);
  double* rwork = reinterpret_cast<double*>(VT + mn * m + mn);
  LPComplex* projection = VT + mn * m + mn + (5 * mn + 1) / 2;
  LPComplex* svdWork = projection + mn;

  const Points y{R, I, idx, step};
  for (int64_t t = 0; t < K; ++t) {
    for (int64_t j = 0; j < M; ++j) A[t + j * k] = y[t + j];
    b[t] = y[t + M];
  }
  for (int64_t i = 0; i < k * m; ++i)
    if (!Finite(A[i])) return kLPRefused;
  for (int64_t t = 0; t < K; ++t)
    if (!Finite(b[t])) return kLPRefused;

  const int one = 1, lw = static_cast<int>(lwork);
  int info = 0;
  LPComplex dummy = 0;
  zgesvd_("O", "S", &K, &M, A, &K, S, &dummy, &one, VT, &mn, svdWork, &lw, rwork, &info, 1, 1);
  if (info != 0 || !std::isfinite(S[0])) return kLPRefused;
  if (S[0] == 0) return kLPDone;  // no signal: zero coefficients
  int r = 0;
  while (r < mn && S[r] >= 1e-5 * S[0]) ++r;

  // c = V_r S_r^-1 U_r^H b
  for (int i = 0; i < r; ++i) {
    const LPComplex* u = A + i * k;
    LPComplex sum = 0;
    for (int64_t t = 0; t < K; ++t) sum += MulConj(u[t], b[t]);
    projection[i] = sum / S[i];
  }
  for (int j = 0; j < M; ++j) {
    LPComplex sum = 0;
    for (int i = 0; i < r; ++i) sum += MulConj(VT[i + static_cast<int64_t>(j) * mn], projection[i]);
    out[j] = sum;
  }
  return kLPDone;
}

int SVD_LP(const float* R, const float* I, int K, int M, int first, int last, LPComplex* work, int64_t lwork,
           bool reflect) {
  if (M < 1) return kLPRefused;
  std::fill(work, work + M, LPComplex(0));
  if (K < 1) return kLPRefused;
  const Direction dir = DirectionOf(K, M, first, last);
  const int64_t high = dir.low + K + M - 1;
  // Backward prediction keeps the plain least-squares backward set, with or without reflection.
  // Its signal roots lie outside the unit circle (a decaying signal grows toward the start) and
  // its noise roots inside, where they die out as the prediction runs backward: the stable form
  // for that direction. Reflecting the roots inside outward, and turning the forward set around
  // (which sends its noise roots outside), would make the noise grow toward the first points.
  if (!reflect || !dir.forward) {
    const int status = LPcoeff(R, I, dir.forward ? dir.low : high, dir.forward ? 1 : -1, M, K, work, lwork);
    if (!dir.forward) Reverse(work, M);
    return status;
  }
  // Forward and backward sets from the same points, both in prediction order.
  LPComplex* setF = work;
  LPComplex* setB = work + M;
  LPComplex* region = work + 2 * static_cast<int64_t>(M);
  int status = LPcoeff(R, I, dir.low, 1, M, K, region, lwork);
  std::copy(region, region + M, setF);
  if (status == kLPDone) status = LPcoeff(R, I, high, -1, M, K, region, lwork);
  std::copy(region, region + M, setB);
  if (status != kLPDone) {
    std::fill(work, work + 2 * static_cast<int64_t>(M), LPComplex(0));
    return status;
  }
  // Roots on the wrong side of the unit circle for the prediction's direction are reflected;
  // the set that predicts the other way then has its roots conjugated, which turns them into
  // roots of a predictor in the prediction's direction.
  LPComplex* roots = region;  // 2M + 2 cells
  LPComplex* along = dir.forward ? setF : setB;
  LPComplex* against = dir.forward ? setB : setF;
  if (LPRoots(along, roots, M, dir.forward) > 0) NewCoefficients(along, roots, M);
  LPRoots(against, roots, M, dir.forward);
  for (int j = 0; j < M; ++j) roots[j] = std::conj(roots[j]);
  NewCoefficients(against, roots, M);
  for (int j = 0; j < M; ++j) work[j] = (setF[j] + setB[j]) * 0.5;
  for (int j = 0; j < M; ++j)
    if (!Finite(work[j])) {
      std::fill(work, work + M, LPComplex(0));
      return kLPRefused;
    }
  if (!dir.forward) Reverse(work, M);
  return kLPDone;
}

void ForwardSynth(float* R, float* I, int M, int first, int last, LPComplex* work) {
  if (M < 1 || last < first) return;
  const LPComplex* c = work;
  LPComplex* w = work + M;
  for (int j = 0; j < M; ++j) {
    const int64_t p = static_cast<int64_t>(first) - M + j;
    w[j] = {R[p], I ? I[p] : 0.0f};
  }
  const int64_t n = static_cast<int64_t>(last) - first + 1;
  for (int64_t k = 0; k < n; ++k) {
    const LPComplex* window = w + k;
    double re = 0, im = 0;
    for (int j = 0; j < M; ++j) {
      re += c[j].real() * window[j].real() - c[j].imag() * window[j].imag();
      im += c[j].real() * window[j].imag() + c[j].imag() * window[j].real();
    }
    w[k + M] = {re, im};
    R[first + k] = static_cast<float>(re);
    if (I) I[first + k] = static_cast<float>(im);
  }
}

void BackwardSynth(float* R, float* I, int M, int first, int last, LPComplex* work) {
  if (M < 1 || last < first) return;
  const LPComplex* c = work;
  LPComplex* w = work + M;  // farthest seed first, so that the window grows at its end
  for (int j = 0; j < M; ++j) {
    const int64_t p = static_cast<int64_t>(last) + M - j;
    w[j] = {R[p], I ? I[p] : 0.0f};
  }
  const int64_t n = static_cast<int64_t>(last) - first + 1;
  for (int64_t k = 0; k < n; ++k) {
    const LPComplex* nearest = w + k + M - 1;  // c[i] multiplies nearest[-i]
    double re = 0, im = 0;
    for (int i = 0; i < M; ++i) {
      const LPComplex x = nearest[-i];
      re += c[i].real() * x.real() - c[i].imag() * x.imag();
      im += c[i].real() * x.imag() + c[i].imag() * x.real();
    }
    w[k + M] = {re, im};
    R[last - k] = static_cast<float>(re);
    if (I) I[last - k] = static_cast<float>(im);
  }
}

int LPRoots(const LPComplex* coefficients, LPComplex* scratch, int M, bool forward) {
  if (M < 1) return 0;
  LPComplex* roots = scratch;
  LPComplex* q = scratch + M;  // the polynomial being deflated, leading coefficient first (M + 1 cells)
  q[0] = 1;
  for (int k = 1; k <= M; ++k) q[k] = -coefficients[M - k];
  for (int n = M; n >= 1; --n) {
    const LPComplex z = Refine(coefficients, M, FindRoot(q, n));
    roots[M - n] = z;
    for (int k = 1; k < n; ++k) q[k] += Mul(z, q[k - 1]);  // divide (x - z) out
  }
  int reflected = 0;
  for (int j = 0; j < M; ++j) {
    const double m2 = Norm2(roots[j]);
    if (m2 > 0 && std::isfinite(m2) && (m2 > 1) == forward) {
      roots[j] /= m2;  // 1 / conj(root)
      ++reflected;
    }
  }
  return reflected;
}

void NewCoefficients(LPComplex* coefficients, const LPComplex* roots, int M) {
  // b[0 .. n-1] are the coefficients of z^0 .. z^(n-1) of prod (z - r), the leading 1 implicit.
  LPComplex* b = coefficients;
  for (int n = 0; n < M; ++n) {
    const LPComplex r = roots[n];
    for (int j = n; j >= 1; --j) b[j] = b[j - 1] - (j == n ? r : Mul(r, b[j]));
    b[0] = n == 0 ? -r : -Mul(r, b[0]);
  }
  for (int j = 0; j < M; ++j) b[j] = -b[j];  // z^M - sum c_j z^j
}

int64_t LPFillMemory(int64_t K, int64_t M) {
  if (K < 1 || M < 1 || K > INT_MAX || M > INT_MAX) return 0;
  return LPMemory(static_cast<int>(K), static_cast<int>(M), kLPFast);
}

void LPFillPredict(float* R, float* I, int64_t K, int64_t M, int64_t first, int64_t last, LPComplex* work) {
  if (K < 1 || M < 1 || K > INT_MAX || M > INT_MAX || first > INT_MAX || last > INT_MAX) return;
  const int k = static_cast<int>(K), m = static_cast<int>(M), f = static_cast<int>(first),
            l = static_cast<int>(last);
  FastLP(R, I, k, m, f, l, work);
  ForwardSynth(R, I, m, f, l, work);
}
