// The lines of one Hilbert space: eigen-solution of each Mz block, transition moments carried
// into the eigenbasis block pair by block pair, then positions, intensities and widths.
#include <cblas.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include "core/preferences.h"
#include "platform/services.h"
#include "simulation/hilbertspace.h"

#include "simulation/lapack.h"

namespace {

bool FirstOrderMode() { return global && global->has(kPrefFirstOrderDisplay); }

// Eigenvalues (ascending) and eigenvectors of one symmetric block held contiguously in `a`;
// the plain solver takes over when divide and conquer fails.
bool SolveBlock(int n, double* a, double* lambda, std::vector<double>& work,
                std::vector<int>& iwork) {
  std::vector<double> copy(a, a + size_t(n) * size_t(n));
  // The sizes queried for the largest block, or at least what LAPACK documents as enough.
  if (work.size() < size_t(1 + 6 * n + 2 * n * n)) work.resize(size_t(1 + 6 * n + 2 * n * n));
  if (iwork.size() < size_t(3 + 5 * n)) iwork.resize(size_t(3 + 5 * n));
  int lwork = int(work.size()), liwork = int(iwork.size()), info = 0;
  dsyevd_("V", "U", &n, a, &n, lambda, work.data(), &lwork, iwork.data(), &liwork, &info, 1, 1);
  if (info == 0) return true;
  std::copy(copy.begin(), copy.end(), a);
  lwork = int(work.size());
  dsyev_("V", "U", &n, a, &n, lambda, work.data(), &lwork, &info, 1, 1);
  return info == 0;
}

// Eigenvalues and eigenvectors of every Mz block; false when LAPACK fails on one or leaves an
// energy that is not a number.
bool Diagonalise(HilbertSpace& s, bool firstOrder) {
  const int states = s.states;
  for (int i = 0; i < states; ++i) s.eigenvalues[i] = s.hamiltonian[s.at(i, i)];
  if (firstOrder) return true;
  // Only the diagonal blocks are ever written: the rest stays zero from the allocation.
  std::vector<double> work(size_t(std::max(s.workspaceSize, 1))), block;
  std::vector<int> iwork(size_t(std::max(s.iworkspaceSize, 1)));
  for (int k = 0; k <= s.nuclei; ++k) {
    const int start = s.blockStart[k];
    const int n = s.blockStart[k + 1] - start;
    if (n == 1) {
      s.eigenvectors[s.at(start, start)] = 1;
      continue;
    }
    // The block is symmetric: its rows are its columns, copied out contiguously and back.
    block.resize(size_t(n) * size_t(n));
    for (int r = 0; r < n; ++r)
      std::copy_n(&s.hamiltonian[s.at(start + r, start)], n, &block[size_t(r) * size_t(n)]);
    if (!SolveBlock(n, block.data(), &s.eigenvalues[start], work, iwork)) return false;
    for (int r = 0; r < n; ++r)
      std::copy_n(&block[size_t(r) * size_t(n)], n, &s.eigenvectors[s.at(start + r, start)]);
  }
  for (int i = 0; i < states; ++i)
    if (!std::isfinite(s.eigenvalues[i])) return false;
  return true;
}

// Calls f(i, j) for every element of the block pairs (k, k + 1), the only places where the
// transition mask, and so the intensities, can be non-zero.
template <class F>
void ForEachTransition(const HilbertSpace& s, F&& f) {
  for (int k = 0; k < s.nuclei; ++k)
    for (int i = s.blockStart[k]; i < s.blockStart[k + 1]; ++i)
      for (int j = s.blockStart[k + 1]; j < s.blockStart[k + 2]; ++j) f(i, j);
}

// The transition mask carried into the eigenbasis, squared and cut; returns the survivors.
int Intensities(HilbertSpace& s, double threshold, bool firstOrder) {
  const int states = s.states;
  ForEachTransition(s, [&](int i, int j) { s.intensities[s.at(i, j)] = s.transitionMask[s.at(i, j)]; });
  if (!firstOrder) {
    std::vector<double> temp;
    for (int k = 0; k < s.nuclei; ++k) {
      const int a = s.blockStart[k], b = s.blockStart[k + 1];
      const int na = b - a, nb = s.blockStart[k + 2] - b;
      temp.assign(size_t(na) * size_t(nb), 0);
      // temp = V_k . T ; T' = temp . V_(k+1)^T (rows of the row-major view are eigenvectors).
      cblas_dgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, na, nb, na, 1.0, &s.eigenvectors[s.at(a, a)], states,
                  &s.intensities[s.at(a, b)], states, 0.0, temp.data(), nb);
      cblas_dgemm(CblasRowMajor, CblasNoTrans, CblasTrans, na, nb, nb, 1.0, temp.data(), nb,
                  &s.eigenvectors[s.at(b, b)], states, 0.0, &s.intensities[s.at(a, b)], states);
    }
  }
  // Forbidden transitions come out of the products as rounding noise (moments near 1e-16); even
  // with no cut-off they are no lines.
  constexpr double kRoundingFloor = 1e-24;
  const double cut = std::max(threshold, kRoundingFloor);
  int count = 0;
  ForEachTransition(s, [&](int i, int j) {
    double& c = s.intensities[s.at(i, j)];
    c *= c;
    if (c < cut) c = 0;
    else ++count;
  });
  return count;
}

// Polarisation of each nucleus in each eigenstate: p_m(i) = sum_j +-V(j, i)^2.
std::vector<double> Polarisations(const HilbertSpace& s, bool firstOrder) {
  const int states = s.states, n = s.nuclei;
  std::vector<double> p(size_t(states) * size_t(n), 0.0);
  for (int k = 0; k <= n; ++k) {
    for (int i = s.blockStart[k]; i < s.blockStart[k + 1]; ++i) {
      for (int j = s.blockStart[k]; j < s.blockStart[k + 1]; ++j) {
        const double v = firstOrder ? (i == j ? 1.0 : 0.0) : s.eigenvectors[s.at(i, j)];
        if (v == 0) continue;
        for (int m = 0; m < n; ++m) p[size_t(i) * n + m] += (s.statePatterns[j] >> m & 1) ? v * v : -v * v;
      }
    }
  }
  return p;
}

void MakeSpaceLines(HilbertSpace& s, const float* widths, double population, double lowestAdmissible,
                    bool firstOrder) {
  const int n = s.nuclei;
  std::vector<double> p;
  if (widths) p = Polarisations(s, firstOrder);
  s.lowestLine = FLT_MAX;
  s.highestLine = -FLT_MAX;
  size_t count = 0;
  ForEachTransition(s, [&](int i, int j) {
    const double c = s.intensities[s.at(i, j)];
    if (c <= 0 || count >= s.lines.size()) return;
    Line& line = s.lines[count++];
    line.position = float(s.eigenvalues[j] - s.eigenvalues[i]);
    line.intensity = float(c * s.weight * population);
    line.width = 0;
    if (widths) {
      double sum = 0, weighted = 0;
      for (int m = 0; m < n; ++m) {
        const double d = std::fabs(p[size_t(j) * n + m] - p[size_t(i) * n + m]);
        sum += d;
        weighted += d * widths[1 + m];
      }
      line.width = sum > 0 ? float(weighted / sum) : 0.0f;
    }
    s.highestLine = std::max(s.highestLine, line.position);
    if (line.position > lowestAdmissible) s.lowestLine = std::min(s.lowestLine, line.position);
  });
  s.numberOfLines = int32_t(count);
}

}  // namespace

int UpdateResults(HilbertSpace& s, const float* widths, double threshold, double population,
                  double lowestAdmissible) {
  if (s.states == 0) return 0;
  const bool firstOrder = FirstOrderMode();
  if (s.state == kSpaceChanged) {
    if (!Diagonalise(s, firstOrder)) {
      s.lines.clear();
      s.numberOfLines = 0;
      s.state = kSpaceLinesValid;
      RunSimpleAlert("NOT CONVERGED", "the energy levels of a spin system could not be computed");
      return 0;
    }
    s.state = kSpaceEigenValid;
  }
  if (s.state == kSpaceEigenValid) {
    const int count = Intensities(s, threshold, firstOrder);
    try {
      s.lines.assign(size_t(count), Line{});
    } catch (const std::bad_alloc&) {
      s.lines.clear();
    }
    s.state = kSpaceIntensities;
  }
  if (s.state == kSpaceIntensities) {
    MakeSpaceLines(s, widths, population, lowestAdmissible, firstOrder);
    s.state = kSpaceLinesValid;
  }
  return s.numberOfLines;
}
