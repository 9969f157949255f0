// Exchange of hypercomplex halves, so that a transformed dimension whose imaginary part lies in
// a second block becomes the phaseable one (its imaginary part in Idata).
#include <algorithm>

#include "core/spectrum.h"

void SwapIRwithRI(Spectrum& s, int d) {
  if (s.Idata.empty()) return;
  size_t n = std::min({static_cast<size_t>(TotalSize(s)), s.Rdata.size(), s.Idata.size()});
  float* R = s.Rdata.data();
  float* I = s.Idata.data();
  if (s.HyperShuffle[2] != 0 && d != s.HyperShuffle[2]) {
    size_t q = n / 4;
    std::swap_ranges(R + q, R + 2 * q, I);
    std::swap_ranges(R + 3 * q, R + 4 * q, I + 2 * q);
  } else {
    size_t h = n / 2;
    std::swap_ranges(R + h, R + 2 * h, I);
  }
  int slot = d == s.HyperShuffle[2] ? 2 : 1;
  s.HyperShuffle[slot] = s.HyperShuffle[0];
  s.HyperShuffle[0] = static_cast<int8_t>(d);
}
