// The limits of one integral region (ppm). An absent dimension holds 10000 (high) and -10000
// (low); a region is 3D when zHigh < 5000, else 2D when yHigh < 5000, else 1D. In a 1D region
// zLow holds the end-point count of the tilt correction (0 = none).
#pragma once

struct IntegralRegion {
  float xHigh = 10000, xLow = -10000;
  float yHigh = 10000, yLow = -10000;
  float zHigh = 10000, zLow = -10000;

  int dimensionality() const { return zHigh < 5000 ? 3 : yHigh < 5000 ? 2 : 1; }
};
