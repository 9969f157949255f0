// An independent reference for the static engine: the full Hamiltonian of a few spins built
// from the spin operators in the plain binary basis, diagonalised whole by cyclic Jacobi
// rotations, and its single-quantum lines from the total raising operator.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

struct DenseSpins {
  int n = 0;
  std::vector<double> nu;                   // Hz
  std::vector<std::vector<double>> J, D;    // Hz, upper triangle used
  std::vector<double> JX;                   // Hz, coupling to the X nuclei
  int Xnumber = 0;                          // twice M_X

  explicit DenseSpins(int nuclei) : n(nuclei), nu(nuclei, 0), J(nuclei, std::vector<double>(nuclei, 0)),
                                    D(J), JX(nuclei, 0) {}
};

struct DenseLine {
  double position, intensity;
};

struct DenseSolution {
  std::vector<double> energies;  // ascending
  std::vector<DenseLine> lines;  // sorted, coincident ones summed
};

inline std::vector<double> DenseHamiltonian(const DenseSpins& s) {
  const int N = 1 << s.n;
  std::vector<double> H(size_t(N) * N, 0.0);
  auto z = [](int p, int i) { return (p >> i & 1) ? 0.5 : -0.5; };
  for (int p = 0; p < N; ++p) {
    double& d = H[size_t(p) * N + p];
    for (int i = 0; i < s.n; ++i) {
      d += s.nu[i] * z(p, i) + s.JX[i] * z(p, i) * s.Xnumber / 2.0;
      for (int j = i + 1; j < s.n; ++j) {
        d += s.J[i][j] * z(p, i) * z(p, j) + 2 * s.D[i][j] * z(p, i) * z(p, j);
        if (z(p, i) != z(p, j)) {  // (I+I- + I-I+)/2 between antiparallel i, j
          const int q = p ^ (1 << i) ^ (1 << j);
          H[size_t(p) * N + q] += 0.5 * s.J[i][j] - 0.5 * s.D[i][j];
        }
      }
    }
  }
  return H;
}

// Cyclic Jacobi: A becomes diagonal, V's columns the eigenvectors.
inline void Jacobi(std::vector<double>& A, std::vector<double>& V, int N) {
  V.assign(size_t(N) * N, 0.0);
  for (int i = 0; i < N; ++i) V[size_t(i) * N + i] = 1;
  for (int sweep = 0; sweep < 100; ++sweep) {
    double off = 0;
    for (int p = 0; p < N; ++p)
      for (int q = p + 1; q < N; ++q) off += A[size_t(p) * N + q] * A[size_t(p) * N + q];
    if (off < 1e-26) return;
    for (int p = 0; p < N; ++p)
      for (int q = p + 1; q < N; ++q) {
        const double apq = A[size_t(p) * N + q];
        if (std::fabs(apq) < 1e-300) continue;
        const double theta = (A[size_t(q) * N + q] - A[size_t(p) * N + p]) / (2 * apq);
        const double t = (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
        const double c = 1 / std::sqrt(t * t + 1), s = t * c;
        for (int k = 0; k < N; ++k) {  // columns p, q
          const double akp = A[size_t(k) * N + p], akq = A[size_t(k) * N + q];
          A[size_t(k) * N + p] = c * akp - s * akq;
          A[size_t(k) * N + q] = s * akp + c * akq;
        }
        for (int k = 0; k < N; ++k) {  // rows p, q
          const double apk = A[size_t(p) * N + k], aqk = A[size_t(q) * N + k];
          A[size_t(p) * N + k] = c * apk - s * aqk;
          A[size_t(q) * N + k] = s * apk + c * aqk;
        }
        for (int k = 0; k < N; ++k) {
          const double vkp = V[size_t(k) * N + p], vkq = V[size_t(k) * N + q];
          V[size_t(k) * N + p] = c * vkp - s * vkq;
          V[size_t(k) * N + q] = s * vkp + c * vkq;
        }
      }
  }
}

// weight x population multiplies every squared moment; lines closer than `merge` Hz are summed.
inline DenseSolution DenseSolve(const DenseSpins& s, double scale, double merge = 1e-3) {
  const int N = 1 << s.n;
  std::vector<double> A = DenseHamiltonian(s), V;
  Jacobi(A, V, N);
  DenseSolution out;
  for (int i = 0; i < N; ++i) out.energies.push_back(A[size_t(i) * N + i]);
  std::vector<DenseLine> all;
  for (int a = 0; a < N; ++a)
    for (int b = 0; b < N; ++b) {
      double m = 0;  // <b| F+ |a>
      for (int p = 0; p < N; ++p)
        for (int i = 0; i < s.n; ++i)
          if (!(p >> i & 1)) m += V[size_t(p | 1 << i) * N + b] * V[size_t(p) * N + a];
      if (m * m > 1e-14) all.push_back({out.energies[b] - out.energies[a], m * m * scale});
    }
  std::sort(out.energies.begin(), out.energies.end());
  std::sort(all.begin(), all.end(), [](const DenseLine& x, const DenseLine& y) { return x.position < y.position; });
  for (const DenseLine& l : all) {
    if (!out.lines.empty() && std::fabs(l.position - out.lines.back().position) <= merge)
      out.lines.back().intensity += l.intensity;
    else
      out.lines.push_back(l);
  }
  return out;
}
