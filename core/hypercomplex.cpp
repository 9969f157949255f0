// Exchange of hypercomplex halves, so that a transformed dimension whose imaginary part lies in
// a second block becomes the phaseable one (its imaginary part in Idata).
#include <algorithm>

#include "core/spectrum.h"
#include "platform/parallel.h"

namespace {

// swap_ranges of large ranges spread over the cores.
void SwapRanges(float* a, float* b, size_t n) {
  constexpr int64_t kRun = 1 << 16;
  ParallelFor(int64_t((n + kRun - 1) / kRun), 2, [&](int64_t first, int64_t last, int) {
    const size_t from = size_t(first * kRun), to = std::min(n, size_t(last * kRun));
    std::swap_ranges(a + from, a + to, b + from);
  });
}

}  // namespace

void SwapIRwithRI(Spectrum& s, int d) {
  if (s.Idata.empty()) return;
  size_t n = std::min({static_cast<size_t>(TotalSize(s)), s.Rdata.size(), s.Idata.size()});
  float* R = s.Rdata.data();
  float* I = s.Idata.data();
  if (s.HyperShuffle[2] != 0 && d != s.HyperShuffle[2]) {
    size_t q = n / 4;
    SwapRanges(R + q, I, q);
    SwapRanges(R + 3 * q, I + 2 * q, q);
  } else {
    size_t h = n / 2;
    SwapRanges(R + h, I, h);
  }
  int slot = d == s.HyperShuffle[2] ? 2 : 1;
  s.HyperShuffle[slot] = s.HyperShuffle[0];
  s.HyperShuffle[0] = static_cast<int8_t>(d);
}
