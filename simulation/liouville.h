// The Liouville space of an exchanging simulation: the single-quantum coherences of all its
// spin systems (identical systems without X nuclei, one Hilbert space each), the eigen-solution
// of the Liouvillian block pair by block pair, and the line shape it gives (the Binsch method).
#pragma once

#include <complex>
#include <cstdint>
#include <memory>
#include <vector>

struct HilbertSpace;

using Complex = std::complex<double>;

struct LiouvilleSpace {
  uint16_t size = 0;     // coherences of all block pairs and all systems
  int16_t systems = 0;   // s
  int32_t largestBlock = 0;
  std::vector<uint16_t> blockSizes;   // per block pair k, k + 1: s x size(k) x size(k+1)
  std::vector<uint16_t> lowerStates;  // size / s: product state of each coherence in block k
  std::vector<uint16_t> upperStates;  // size / s: product state in block k + 1
  std::vector<uint8_t> allowed;       // size: the transition-mask value of each coherence
  int32_t workspaceSize = 0;          // optimal zgeev_ workspace for the largest block
  uint8_t ownSolver = 0;  // 1: the program's own complex eigen-solver (a shift was perturbed)
  std::vector<Complex> eigenvalues;   // size, all blocks in turn
  std::vector<Complex> shapeFactors;  // size, same order
  std::vector<float> storedRates;     // s x s, the last rate matrix
  float storedWidth = 0;              // the last global width
  HilbertSpace* spaces = nullptr;     // the first space of the simulation
  uint32_t solutions = 0;             // block pairs diagonalised so far
};

// The largest block the exchange engine builds (two complex matrices of this order squared).
inline constexpr int kLargestLiouvilleBlock = 2048;

std::unique_ptr<LiouvilleSpace> CreateLiouville(int systems, HilbertSpace* spaces);
void DisposeLiouville(std::unique_ptr<LiouvilleSpace> space);

// Points of the line shape: rates is the s x s matrix (row 0 the populations, (j, i) with j > i
// the rate from system i to j, s^-1); the first point is at firstHz, then step Hz each; width is
// the global width (Hz) or 0 for the per-nucleus widths of the spaces. 0 success, 1 the
// eigen-solution failed, 2 memory exhausted.
int BinschPlot(LiouvilleSpace& L, float* points, int count, const float* rates, double firstHz, double step,
               double width);

// The program's own eigen-solver for a complex n x n matrix a (column-major, destroyed):
// eigenvalues and right eigenvectors (column-major). 0 success, 1 no convergence.
int EigenSolve(int n, Complex* a, Complex* values, Complex* vectors);
// (a + ib) / (c + id), dividing by the larger of |c| and |d| first.
Complex cdiv(double a, double b, double c, double d);
