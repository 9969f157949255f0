// Building a Hilbert space and adding terms to its Hamiltonian.
#include "simulation/hilbertspace.h"

#include <algorithm>
#include <bit>
#include <new>
#include <numeric>

#include "simulation/lapack.h"

// Builds the storage of a spin space, sorts its product states into blocks by spins up, marks the
// pairs of states one flip apart, and adds parameter terms to the Hamiltonian.
// AllocateHilbertSpace has to run first, because the Insert functions read the state list it
// builds. They add to what is already there, so a caller passes differences, or full values after
// ResetHilbert. None of them lowers space.state, so marking old results as outdated is left to the
// caller.
uint64_t HilbertSpaceBytes(int nuclei, bool perNucleusWidths) {
  const uint64_t states = uint64_t(1) << nuclei;
  const uint64_t square = states * states;
  // Ten nuclei give 1024 states: 1,048,576 x 25 + 1024 x 17 = 26,231,808 bytes, and per-nucleus
  // widths add 8,388,608.
  uint64_t bytes = square * (1 + 3 * sizeof(double)) + states * (1 + sizeof(double) + 2 * sizeof(int32_t));
  if (perNucleusWidths) bytes += square * (sizeof(int32_t) + sizeof(float));
  return bytes;
}

namespace {

// Product states ordered by their number of spins up (then by pattern), and the block starts.
void BuildStateList(HilbertSpace& s) {
  const int n = s.nuclei, states = s.states;
  std::iota(s.statePatterns.begin(), s.statePatterns.end(), 0);
  // Three nuclei give the order 0, 1, 2, 4, 3, 5, 6, 7.
  std::stable_sort(s.statePatterns.begin(), s.statePatterns.end(),
                   [](int32_t a, int32_t b) { return std::popcount(uint32_t(a)) < std::popcount(uint32_t(b)); });
  s.blockStart.assign(size_t(n) + 2, states);
  // Walking down leaves the smallest index of each block in blockStart, and the extra last entry
  // stays at states: 0, 1, 4, 7, 8 for three nuclei.
  for (int i = states - 1; i >= 0; --i) {
    s.upCounts[i] = uint8_t(std::popcount(uint32_t(s.statePatterns[i])));
    s.blockStart[s.upCounts[i]] = i;
  }
  s.blockStart[0] = 0;
  for (int i = 0; i < states; ++i) s.stateIndex[s.statePatterns[i]] = i;
}

void FillTransitions(HilbertSpace& s, bool withFlips) {
  for (int k = 0; k < s.nuclei; ++k) {
    for (int i = s.blockStart[k]; i < s.blockStart[k + 1]; ++i) {
      for (int j = s.blockStart[k + 1]; j < s.blockStart[k + 2]; ++j) {
        const int32_t flip = s.statePatterns[i] ^ s.statePatterns[j];
        if (withFlips) s.flipPatterns[s.at(i, j)] = flip;
        // Neighbouring blocks also hold pairs such as 001 and 110, which differ in three spins;
        // they keep mask 0.
        if (std::popcount(uint32_t(flip)) == 1) s.transitionMask[s.at(i, j)] = 1;
      }
    }
  }
}

int LargestBlock(const HilbertSpace& s) {
  int largest = 1;
  for (int k = 0; k <= s.nuclei; ++k) largest = std::max(largest, s.blockStart[k + 1] - s.blockStart[k]);
  return largest;
}

}  // namespace

bool AllocateHilbertSpace(HilbertSpace& space, int nuclei, bool perNucleusWidths) {
  // 2^14 = 16384 is the largest power of two that fits the int16_t states.
  if (nuclei < 1 || nuclei > 14) return false;
  const size_t states = size_t(1) << nuclei, square = states * states;
  try {
    space.nuclei = int16_t(nuclei);
    space.states = int16_t(states);
    space.upCounts.assign(states, 0);
    space.statePatterns.assign(states, 0);
    space.stateIndex.assign(states, 0);
    space.eigenvalues.assign(states, 0);
    space.transitionMask.assign(square, 0);
    space.intensities.assign(square, 0);
    space.hamiltonian.assign(square, 0);
    space.eigenvectors.assign(square, 0);
    if (perNucleusWidths) {
      space.flipPatterns.assign(square, 0);
      space.transitionWidths.assign(square, 0);
    }
  } catch (const std::bad_alloc&) {
    DisposeHilbertSpace(space);
    return false;
  }
  BuildStateList(space);
  FillTransitions(space, perNucleusWidths);
  if (!perNucleusWidths) {
    // The divide-and-conquer solver: on the largest blocks of ten spins about four times
    // faster than the plain QL iteration.
    int n = LargestBlock(space), lwork = -1, liwork = -1, isize = 0, info = 0;
    double size = 0, w = 0, a = 0;
    // Lengths of -1 make this a size query: the solver only reports its workspace needs in size
    // and isize.
    dsyevd_("V", "U", &n, &a, &n, &w, &size, &lwork, &isize, &liwork, &info, 1, 1);
    // The solver's lower limit for eigenvectors, used when the query fails: a block of 252 states
    // needs 128,521 doubles.
    const int minimum = 1 + 6 * n + 2 * n * n;
    space.workspaceSize = info == 0 ? std::max(int32_t(size), minimum) : minimum;
    space.iworkspaceSize = info == 0 ? std::max(isize, 3 + 5 * n) : 3 + 5 * n;
  }
  space.state = kSpaceChanged;
  return true;
}

void DisposeHilbertSpace(HilbertSpace& space) { space = HilbertSpace{}; }

void ResetHilbert(HilbertSpace& space) {
  std::fill(space.hamiltonian.begin(), space.hamiltonian.end(), 0.0);
  // Empty without per-nucleus widths, so nothing happens then.
  std::fill(space.transitionWidths.begin(), space.transitionWidths.end(), 0.0f);
  space.state = kSpaceChanged;
}

void InsertChemicalShift(HilbertSpace& space, int nucleus, std::vector<double>& H, double x) {
  const int32_t bit = int32_t(1) << nucleus;
  // Flipping this nucleus alone changes the diagonal by 2x.
  for (int i = 0; i < space.states; ++i) H[space.at(i, i)] += (space.statePatterns[i] & bit) ? x : -x;
}

void InsertCoupling(HilbertSpace& space, int a, int b, std::vector<double>& H, double c, double e) {
  const int32_t bitA = int32_t(1) << a, bitB = int32_t(1) << b, both = bitA | bitB;
  for (int i = 0; i < space.states; ++i) {
    const int32_t p = space.statePatterns[i];
    const bool parallel = bool(p & bitA) == bool(p & bitB);
    H[space.at(i, i)] += parallel ? c : -c;
    if (parallel || a == b) continue;
    // The state with the two spins exchanged (same block); each pair is met twice, added once.
    const int j = space.stateIndex[p ^ both];
    if (j > i) {
      // Both triangles are filled to keep H symmetric. For two nuclei, patterns 01 and 10 are
      // states 1 and 2, so e goes to (1, 2) and (2, 1).
      H[space.at(i, j)] += e;
      H[space.at(j, i)] += e;
    }
  }
}

void InsertXCoupling(HilbertSpace& space, int nucleus, std::vector<double>& H, double x) {
  const int32_t bit = int32_t(1) << nucleus;
  const double term = space.Xnumber * x;
  for (int i = 0; i < space.states; ++i) H[space.at(i, i)] += (space.statePatterns[i] & bit) ? term : -term;
}

void InsertWidth(HilbertSpace& space, int nucleus, double x) {
  if (space.flipPatterns.empty()) return;
  const int32_t bit = int32_t(1) << nucleus;
  for (size_t t = 0; t < space.flipPatterns.size(); ++t) {
    const int32_t flip = space.flipPatterns[t];
    // The flipped spins share the width equally: a flip of three spins takes x / 3 from each. The
    // bit test also rules out a zero flip, so the divisor is at least 1.
    if (flip & bit) space.transitionWidths[t] += float(x / std::popcount(uint32_t(flip)));
  }
}

void ChangePopulation(HilbertSpace& space, double factor) {
  // Scales finished lines without a new diagonalisation, so factor is relative to the present
  // intensities; after a factor of 0 no later factor brings them back.
  for (Line& l : space.lines) l.intensity = float(l.intensity * factor);
}
