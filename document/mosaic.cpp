// The tiling of a mosaic plot: rows of a 2D spectrum as small traces, line after line.
#include <algorithm>
#include <cmath>

#include "document/spectrumdrawing.h"

MosaicGrid MosaicTiling(int n) {
  if (n <= 0) return {};
  const int root = static_cast<int>(std::floor(std::sqrt(n + 0.1)));
  int w = std::max(1, root);
  if (root >= 3) {
    int bestRemainder = n % root;
    for (int d = root; d >= 3; --d) {
      int remainder = n % d;
      if (remainder == 0) {
        w = d;
        break;
      }
      if (remainder < bestRemainder) bestRemainder = remainder, w = d;
    }
  }
  while (n / w > 16 && w < 16) w *= 2;
  // Every row gets a tile: a line left incomplete rather than rows left out.
  return {w, (n + w - 1) / w};
}
