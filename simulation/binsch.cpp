// The line shape of exchanging spin systems: for each pair of neighbouring Mz blocks the
// Liouvillian of the single-quantum coherences of all systems (precession, relaxation and
// exchange), its eigenvalues and shape factors, and the sum of complex Lorentzians they give.
#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

#include "simulation/blasthreads.h"
#include "simulation/hilbertspace.h"
#include "simulation/lapack.h"
#include "simulation/liouville.h"

namespace {

// The symmetrised exchange matrix (Hz) and the square roots of the relative populations.
struct Exchange {
  std::vector<double> K;  // s x s, row-major
  std::vector<double> a;  // a_i = sqrt(p_i / P)
  double P = 0;           // sum of the populations
};

Exchange ExchangeMatrix(const float* rates, int s) {
  Exchange x;
  x.K.assign(size_t(s) * s, 0.0);
  x.a.assign(size_t(s), 0.0);
  for (int i = 0; i < s; ++i) x.P += std::max(0.0, double(rates[i]));
  for (int i = 0; i < s; ++i) {
    // A system without population still exchanges; a tiny one keeps detailed balance finite.
    const double p = std::max(double(rates[i]), 1e-12 * std::max(x.P, 1.0));
    x.a[size_t(i)] = x.P > 0 ? std::sqrt(p / x.P) : 1.0;
  }
  for (int i = 0; i < s; ++i)
    for (int j = i + 1; j < s; ++j) {
      const double g = double(rates[size_t(j) * s + i]) / (2 * std::numbers::pi);
      const double ratio = x.a[size_t(i)] / x.a[size_t(j)];
      x.K[size_t(i) * s + i] -= g;
      x.K[size_t(j) * s + i] = x.K[size_t(i) * s + j] = g * ratio;
      x.K[size_t(j) * s + j] -= g * ratio * ratio;
    }
  return x;
}

// The complex symmetric matrix of block pair k (e = s x m coherences), column-major.
void BuildBlock(const LiouvilleSpace& L, const Exchange& x, size_t offset, size_t m, double width,
                std::vector<Complex>& A) {
  const int s = L.systems;
  const size_t e = size_t(s) * m;
  A.assign(e * e, Complex());
  for (int sys = 0; sys < s; ++sys) {
    const HilbertSpace& space = L.spaces[sys];
    const std::vector<double>& H = space.hamiltonian;
    const double Kii = x.K[size_t(sys) * s + sys];
    for (size_t c = 0; c < m; ++c) {
      const int g = L.lowerStates[offset + c], h = L.upperStates[offset + c];
      const size_t row = size_t(sys) * m + c;
      const double w = width > 0 ? width : double(space.transitionWidths.empty() ? 0.0f
                                                                                 : space.transitionWidths[space.at(g, h)]);
      for (size_t c2 = 0; c2 < m; ++c2) {
        const int g2 = L.lowerStates[offset + c2], h2 = L.upperStates[offset + c2];
        double im = 0;
        if (c2 == c) im = H[space.at(h, h)] - H[space.at(g, g)];
        else if (h == h2) im = -H[space.at(g, g2)];
        else if (g == g2) im = H[space.at(h, h2)];
        if (im != 0) A[(size_t(sys) * m + c2) * e + row] = Complex(0, im);
      }
      A[row * e + row] += Complex(Kii - w / 2, 0);
      for (int other = 0; other < s; ++other)
        if (other != sys) A[(size_t(other) * m + c) * e + row] = Complex(x.K[size_t(other) * s + sys], 0);
    }
  }
}

bool Diagonalise(LiouvilleSpace& L, int e, std::vector<Complex>& A, Complex* values, std::vector<Complex>& V) {
  ++L.solutions;
  if (L.ownSolver) return EigenSolve(e, A.data(), values, V.data()) == 0;
  std::vector<Complex> work(size_t(std::max(L.workspaceSize, 2 * e)));
  std::vector<double> rwork(size_t(2 * e));
  int lwork = int(work.size()), info = 0, one = 1;
  Complex vl;
  zgeev_("N", "V", &e, A.data(), &e, values, &vl, &one, V.data(), &e, work.data(), &lwork, rwork.data(), &info, 1, 1);
  return info == 0;
}

// Shape factors of one block: S_j = (P / (states pi)) (sum_i allowed_i a_sys(i) v_j[i])^2 / (v_j^T v_j),
// the left eigenvectors of a complex symmetric matrix being the transposed right ones.
void ShapeFactors(const LiouvilleSpace& L, const Exchange& x, size_t first, size_t m, int e,
                  const std::vector<Complex>& V, Complex* S) {
  const double scale = x.P / (double(L.spaces[0].states) * std::numbers::pi);
  for (int j = 0; j < e; ++j) {
    const Complex* v = &V[size_t(j) * size_t(e)];
    Complex sum, norm;
    for (int i = 0; i < e; ++i) {
      norm += v[i] * v[i];
      if (L.allowed[first + size_t(i)]) sum += x.a[size_t(i) / m] * v[i];
    }
    S[j] = std::abs(norm) > 0 ? scale * sum * sum / norm : Complex();
  }
}

int Solve(LiouvilleSpace& L, const float* rates, double width) {
  SingleThreadedBlas blas;
  const int s = L.systems;
  const Exchange x = ExchangeMatrix(rates, s);
  std::vector<Complex> A, V;
  size_t first = 0, offset = 0;  // coherence index of the block; its place in the state lists
  try {
    for (size_t k = 0; k < L.blockSizes.size(); ++k) {
      const int e = L.blockSizes[k];
      const size_t m = size_t(e) / size_t(s);
      BuildBlock(L, x, offset, m, width, A);
      V.assign(size_t(e) * size_t(e), Complex());
      if (!Diagonalise(L, e, A, &L.eigenvalues[first], V)) return 1;
      ShapeFactors(L, x, first, m, e, V, &L.shapeFactors[first]);
      first += size_t(e);
      offset += m;
    }
  } catch (const std::bad_alloc&) {
    return 2;
  }
  return 0;
}

}  // namespace

int BinschPlot(LiouvilleSpace& L, float* points, int count, const float* rates, double firstHz, double step,
               double width) {
  const int s = L.systems;
  bool changed = false;
  for (int i = 0; i < s; ++i) {
    changed |= L.spaces[i].state < kSpaceLinesValid;
    L.spaces[i].state = kSpaceLinesValid;
  }
  changed |= float(width) != L.storedWidth || !std::equal(rates, rates + size_t(s) * s, L.storedRates.begin());
  if (changed) {
    L.storedWidth = float(width);
    std::copy(rates, rates + size_t(s) * s, L.storedRates.begin());
    if (const int status = Solve(L, rates, width); status != 0) {
      // The stored solution is no longer that of the stored matrix: solve again next time.
      L.storedWidth = -1;
      return status;
    }
  }
  for (int k = 0; k < count; ++k) {
    const double nu = firstHz + k * step;
    double value = 0;
    for (size_t j = 0; j < L.eigenvalues.size(); ++j) {
      const Complex& lambda = L.eigenvalues[j];
      const Complex& S = L.shapeFactors[j];
      const double re = lambda.real(), im = lambda.imag() - nu;
      value -= (re * S.real() + im * S.imag()) / (re * re + im * im);
    }
    points[k] = float(value);
  }
  return 0;
}
