// The program's own complex eigen-solver: reduction to upper Hessenberg form by stabilised
// elementary similarity transformations, then the complex LR iteration with shifts, and the
// eigenvectors by back-substitution through the accumulated transformations. It stays reliable
// on the nearly degenerate Liouvillians of exchanging systems whose shifts were perturbed.
#include <cmath>
#include <utility>
#include <vector>

#include "simulation/liouville.h"

Complex cdiv(double a, double b, double c, double d) {
  if (std::fabs(c) >= std::fabs(d)) {
    const double r = d / c, den = c + d * r;
    return {(a + b * r) / den, (b - a * r) / den};
  }
  const double r = c / d, den = d + c * r;
  return {(a * r + b) / den, (b * r - a) / den};
}

namespace {

constexpr double kSmall = 1.0 / 1073741824.0;  // 2^-30
constexpr int kMaxIterations = 30;             // on one eigenvalue

double Norm1(const Complex& z) { return std::fabs(z.real()) + std::fabs(z.imag()); }
Complex Div(const Complex& x, const Complex& y) { return cdiv(x.real(), x.imag(), y.real(), y.imag()); }

struct Matrix {
  Complex* p;
  int n;
  Complex& operator()(int i, int j) const { return p[size_t(i) + size_t(j) * size_t(n)]; }
};

// Hessenberg form; the multipliers stay below the sub-diagonal and the interchanges in perm.
void Hessenberg(Matrix a, std::vector<int>& perm) {
  const int n = a.n;
  for (int m = 1; m < n - 1; ++m) {
    Complex x;
    int i = m;
    for (int j = m; j < n; ++j)
      if (Norm1(a(j, m - 1)) > Norm1(x)) x = a(j, m - 1), i = j;
    perm[size_t(m)] = i;
    if (i != m) {
      for (int j = m - 1; j < n; ++j) std::swap(a(i, j), a(m, j));
      for (int j = 0; j < n; ++j) std::swap(a(j, i), a(j, m));
    }
    if (x == Complex()) continue;
    for (int r = m + 1; r < n; ++r) {
      Complex y = a(r, m - 1);
      if (y == Complex()) continue;
      y = Div(y, x);
      a(r, m - 1) = y;
      for (int j = m; j < n; ++j) a(r, j) -= y * a(m, j);
      for (int j = 0; j < n; ++j) a(j, m) += y * a(j, r);
    }
  }
}

// The transformations of the reduction, accumulated into z.
void AccumulateReduction(Matrix a, Matrix z, const std::vector<int>& perm) {
  const int n = a.n;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) z(i, j) = i == j ? 1.0 : 0.0;
  for (int i = n - 2; i >= 1; --i) {
    for (int k = i + 1; k < n; ++k) z(k, i) = a(k, i - 1);
    const int j = perm[size_t(i)];
    if (j == i) continue;
    for (int k = i; k < n; ++k) {
      z(i, k) = z(j, k);
      z(j, k) = 0;
    }
    z(j, i) = 1;
  }
  for (int j = 0; j < n; ++j)
    for (int i = j + 2; i < n; ++i) a(i, j) = 0;
}

// The shift of one LR step on the active block ending at en.
Complex Shift(Matrix a, int en, int its) {
  if (its == 10 || its == 20) {  // exceptional shifts
    const Complex below = en >= 2 ? a(en - 1, en - 2) : Complex();
    return {std::fabs(a(en, en - 1).real()) + std::fabs(below.real()),
            std::fabs(a(en, en - 1).imag()) + std::fabs(below.imag())};
  }
  Complex s = a(en, en);
  Complex x = a(en - 1, en) * a(en, en - 1);
  if (x == Complex()) return s;
  const Complex y = (a(en - 1, en - 1) - s) / 2.0;
  Complex root = std::sqrt(y * y + x);
  if (y.real() * root.real() + y.imag() * root.imag() < 0) root = -root;
  return s - Div(x, y + root);
}

// One LR step on rows and columns l..en: decomposition from m + 1, then recomposition.
void LRStep(Matrix a, Matrix z, int l, int en, std::vector<int>& swapped) {
  const int n = a.n;
  // Two consecutive small sub-diagonal elements let the step start at m.
  double xr = Norm1(a(en - 1, en - 1)), yr = Norm1(a(en, en - 1)), zr = Norm1(a(en, en));
  int m = en - 1;
  for (; m > l; --m) {
    const double yi = yr, xi = zr;
    yr = Norm1(a(m, m - 1));
    zr = xr;
    xr = Norm1(a(m - 1, m - 1));
    if (yr * yi <= kSmall * zr * (zr + xr + xi)) break;
  }
  for (int i = m + 1; i <= en; ++i) {
    const Complex x = a(i - 1, i - 1), y = a(i, i - 1);
    Complex mult;
    if (Norm1(x) >= Norm1(y)) {
      mult = Div(y, x);
      swapped[size_t(i)] = 0;
    } else {
      for (int j = i - 1; j < n; ++j) std::swap(a(i - 1, j), a(i, j));
      mult = Div(x, y);
      swapped[size_t(i)] = 1;
    }
    a(i, i - 1) = mult;
    for (int j = i; j < n; ++j) a(i, j) -= mult * a(i - 1, j);
  }
  for (int j = m + 1; j <= en; ++j) {
    const Complex x = a(j, j - 1);
    a(j, j - 1) = 0;
    if (swapped[size_t(j)]) {
      for (int i = 0; i <= j; ++i) std::swap(a(i, j - 1), a(i, j));
      for (int i = 0; i < n; ++i) std::swap(z(i, j - 1), z(i, j));
    }
    for (int i = 0; i <= j; ++i) a(i, j - 1) += x * a(i, j);
    for (int i = 0; i < n; ++i) z(i, j - 1) += x * z(i, j);
  }
}

// Eigenvalues into w, leaving a upper triangular; false when one does not converge.
bool LRIteration(Matrix a, Matrix z, Complex* w) {
  std::vector<int> swapped(size_t(a.n), 0);
  Complex t;  // the shifts taken so far
  for (int en = a.n - 1; en >= 0;) {
    for (int its = 0;; ++its) {
      int l = en;
      for (; l > 0; --l)
        if (Norm1(a(l, l - 1)) <= kSmall * (Norm1(a(l - 1, l - 1)) + Norm1(a(l, l)))) break;
      if (l == en) {
        a(en, en) += t;
        w[en] = a(en, en);
        --en;
        break;
      }
      if (its == kMaxIterations) return false;
      const Complex s = Shift(a, en, its);
      for (int i = 0; i <= en; ++i) a(i, i) -= s;
      t += s;
      LRStep(a, z, l, en, swapped);
    }
  }
  return true;
}

// Eigenvectors of the triangular form, carried back through z.
void BackSubstitute(Matrix a, Matrix z, const Complex* w) {
  const int n = a.n;
  double norm = 0;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i <= j; ++i) norm = std::max(norm, Norm1(a(i, j)));
  if (n == 1 || norm == 0) return;
  for (int en = n - 1; en >= 1; --en) {
    a(en, en) = 1;
    for (int i = en - 1; i >= 0; --i) {
      Complex sum;
      for (int j = i + 1; j <= en; ++j) sum += a(i, j) * a(j, en);
      Complex y = w[en] - w[i];
      if (y == Complex()) {  // equal eigenvalues: a small divisor instead of zero
        double small = norm;
        do small *= 0.01;
        while (norm + small > norm);
        y = small;
      }
      a(i, en) = Div(sum, y);
      const double size = Norm1(a(i, en));  // overflow control
      if (size != 0 && size + 1 / size <= size)
        for (int j = i; j <= en; ++j) a(j, en) /= size;
    }
  }
  a(0, 0) = 1;
  for (int j = n - 1; j >= 0; --j)
    for (int i = 0; i < n; ++i) {
      Complex sum;
      for (int k = 0; k <= j; ++k) sum += z(i, k) * a(k, j);
      z(i, j) = sum;
    }
}

}  // namespace

int EigenSolve(int n, Complex* matrix, Complex* values, Complex* vectors) {
  if (n < 1) return 0;
  Matrix a{matrix, n}, z{vectors, n};
  std::vector<int> perm(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) perm[size_t(i)] = i;
  Hessenberg(a, perm);
  AccumulateReduction(a, z, perm);
  if (!LRIteration(a, z, values)) return 1;
  BackSubstitute(a, z, values);
  return 0;
}
