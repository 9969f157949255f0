// Building the Liouville space of an exchanging simulation.
#include "simulation/liouville.h"

#include <algorithm>
#include <new>

#include "simulation/hilbertspace.h"
#include "simulation/lapack.h"

// Sizes and indexes the coherences between neighbouring Mz blocks for all exchanging systems, and
// reserves the arrays of the later solution. The first space supplies the block layout and
// transition mask for every system, hence the demand for equal nuclei counts. The result keeps a
// plain pointer to the spaces, so they must outlive it and stay in place.
std::unique_ptr<LiouvilleSpace> CreateLiouville(int systems, HilbertSpace* spaces) {
  if (systems < 1 || !spaces) return nullptr;
  const HilbertSpace& first = spaces[0];
  for (int i = 1; i < systems; ++i)
    if (spaces[i].nuclei != first.nuclei) return nullptr;
  auto L = std::make_unique<LiouvilleSpace>();
  L->systems = int16_t(systems);
  L->spaces = spaces;
  const int n = first.nuclei;
  int64_t perSystem = 0;
  for (int k = 0; k < n; ++k) {
    // Three nuclei have blocks of 1, 3, 3 and 1 states, giving pairs of 3, 9 and 3; two systems
    // make blocks of 6, 18 and 6, size 30.
    const int64_t pair = int64_t(first.blockStart[k + 1] - first.blockStart[k]) *
                         (first.blockStart[k + 2] - first.blockStart[k + 1]);
    const int64_t block = pair * systems;
    if (block > kLargestLiouvilleBlock) return nullptr;
    L->blockSizes.push_back(uint16_t(block));
    L->largestBlock = std::max<int32_t>(L->largestBlock, int32_t(block));
    perSystem += pair;
  }
  // Checked before the total is narrowed to uint16_t.
  if (perSystem * systems > 65535) return nullptr;
  L->size = uint16_t(perSystem * systems);
  try {
    for (int k = 0; k < n; ++k)
      for (int g = first.blockStart[k]; g < first.blockStart[k + 1]; ++g)
        for (int h = first.blockStart[k + 1]; h < first.blockStart[k + 2]; ++h) {
          L->lowerStates.push_back(uint16_t(g));
          L->upperStates.push_back(uint16_t(h));
        }
    // Coherence order: block pair by block pair, system after system inside a pair.
    size_t offset = 0;
    for (int k = 0; k < n; ++k) {
      // The state lists cover one system only, so every system rereads the same m entries and
      // offset moves on once per block pair.
      const size_t m = L->blockSizes[k] / size_t(systems);
      for (int s = 0; s < systems; ++s)
        for (size_t c = 0; c < m; ++c)
          L->allowed.push_back(first.transitionMask[first.at(L->lowerStates[offset + c], L->upperStates[offset + c])]);
      offset += m;
    }
    L->eigenvalues.assign(L->size, Complex());
    L->shapeFactors.assign(L->size, Complex());
    L->storedRates.assign(size_t(systems) * systems, 0.0f);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  int e = std::max(L->largestBlock, 1), lwork = -1, info = 0, one = 1;
  Complex size, a, w, v;
  double rwork[2] = {0, 0};
  // A size query only; if it fails, the minimum of 2e is used.
  zgeev_("N", "V", &e, &a, &e, &w, &v, &one, &v, &e, &size, &lwork, rwork, &info, 1, 1);
  L->workspaceSize = info == 0 ? std::max(int32_t(size.real()), 2 * e) : 2 * e;
  return L;
}

// Taking the pointer by value destroys the object on return.
void DisposeLiouville(std::unique_ptr<LiouvilleSpace>) {}
