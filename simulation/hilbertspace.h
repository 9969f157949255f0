// One Hilbert space of a spin system: the nuclei's Hamiltonian in the product basis (states
// ordered by their number of spins up, so that each block of equal total Mz is contiguous), its
// eigen-solution block by block, the transition intensities and the lines they give.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Line {
  float position = 0;   // Hz
  float intensity = 0;
  float width = 0;      // Hz; only with per-nucleus widths
};

// Validity of a space's results.
enum : int8_t {
  kSpaceChanged = 0,      // the Hamiltonian changed
  kSpaceEigenValid = 1,   // eigen-solution valid
  kSpaceIntensities = 2,  // intensities valid
  kSpaceLinesValid = 3,   // lines valid
};

struct HilbertSpace {
  int16_t nuclei = 0;
  int16_t states = 0;    // 2^nuclei
  int16_t Xnumber = 0;   // twice the total magnetic quantum number of the X nuclei
  int8_t state = kSpaceChanged;
  std::vector<uint8_t> upCounts;        // states: spins up in each product state
  std::vector<uint8_t> transitionMask;  // states^2, row i column j: j has one spin more up than i
  std::vector<double> hamiltonian;      // states^2, Hz
  std::vector<double> eigenvalues;      // states
  // states^2, block by block; as LAPACK leaves them, column-major: row v of the row-major view
  // is eigenvector v.
  std::vector<double> eigenvectors;
  std::vector<double> intensities;      // states^2: squared moments (0 below the cut-off)
  double weight = 0;
  int32_t numberOfLines = 0;
  int32_t workspaceSize = 0;            // optimal dsyevd_ workspace for the largest block
  int32_t iworkspaceSize = 0;           // and its integer workspace
  std::vector<int32_t> statePatterns;   // bit n set: nucleus n up
  std::vector<int32_t> stateIndex;      // inverse: the state of each pattern
  std::vector<int32_t> flipPatterns;    // states^2 (exchange with per-nucleus widths only)
  std::vector<float> transitionWidths;  // states^2, Hz (same condition)
  float lowestLine = 0, highestLine = 0;  // Hz
  std::vector<Line> lines;

  size_t at(int i, int j) const { return size_t(i) * size_t(states) + size_t(j); }
  // First state of each Mz block (nuclei + 2 entries: block k is [blockStart[k], blockStart[k+1])).
  std::vector<int> blockStart;
};

// Bytes AllocateHilbertSpace asks for a space of that many nuclei.
uint64_t HilbertSpaceBytes(int nuclei, bool perNucleusWidths);
bool AllocateHilbertSpace(HilbertSpace& space, int nuclei, bool perNucleusWidths);
void DisposeHilbertSpace(HilbertSpace& space);
void ResetHilbert(HilbertSpace& space);

void InsertChemicalShift(HilbertSpace& space, int nucleus, std::vector<double>& H, double x);
void InsertCoupling(HilbertSpace& space, int a, int b, std::vector<double>& H, double c, double e);
void InsertXCoupling(HilbertSpace& space, int nucleus, std::vector<double>& H, double x);
void InsertWidth(HilbertSpace& space, int nucleus, double x);
void ChangePopulation(HilbertSpace& space, double factor);

// The lines of one space from its state; widths: the system's (nuclei + 1) array or null.
// threshold: the cut-off of squared moments; lowestAdmissible: Hz. Returns the number of lines.
int UpdateResults(HilbertSpace& space, const float* widths, double threshold, double population,
                  double lowestAdmissible);
