// The limits of one integral region (ppm). An absent dimension holds 10000 (high) and -10000
// (low); a region is 3D when zHigh < 5000, else 2D when yHigh < 5000, else 1D. In a 1D region
// zLow holds the end-point count of the tilt correction (0 = none).
#pragma once

#include <cstdint>

struct IntegralRegion {
  float xHigh = 10000, xLow = -10000;
  float yHigh = 10000, yLow = -10000;
  float zHigh = 10000, zLow = -10000;

  int dimensionality() const { return zHigh < 5000 ? 3 : yHigh < 5000 ? 2 : 1; }
};

// The six limits in their order: X high, X low, Y high, Y low, Z high, Z low; none beyond.
float* RegionLimit(IntegralRegion& region, int i);

// Re-maps the (high, low) pairs of a region after an axis permutation; from and to hold the
// dimension numbers before and after, ending at the third entry or at a 0.
void TransposeIntegral(IntegralRegion& region, const int8_t from[3], const int8_t to[3]);
// Adds delta to the two limits starting at index (0 X, 2 Y, 4 Z).
void ShiftIntegral(IntegralRegion& region, int index, double delta);
