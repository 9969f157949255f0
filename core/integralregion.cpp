/*
 * Numbers a region's six limits so that remapping and shifting can loop over (high, low) pairs.
 */
#include "core/integralregion.h"

float* RegionLimit(IntegralRegion& r, int i) {
  switch (i) {
    case 0: return &r.xHigh;
    case 1: return &r.xLow;
    case 2: return &r.yHigh;
    case 3: return &r.yLow;
    case 4: return &r.zHigh;
    case 5: return &r.zLow;
    default: return nullptr;
  }
}

void TransposeIntegral(IntegralRegion& r, const int8_t from[3], const int8_t to[3]) {
  if (!from || !to) return;
  // Copied first, because a swap such as {1, 2, 0} to {2, 1, 0} overwrites X before Y reads it.
  float old[6];
  for (int i = 0; i < 6; ++i) old[i] = *RegionLimit(r, i);
  // A dimension of to that from lacks keeps the limits already in its slot.
  for (int i = 0; i < 3 && to[i] != 0; ++i) {
    for (int j = 0; j < 3 && from[j] != 0; ++j) {
      if (from[j] != to[i]) continue;
      *RegionLimit(r, 2 * i) = old[2 * j];
      *RegionLimit(r, 2 * i + 1) = old[2 * j + 1];
      break;
    }
  }
}

void ShiftIntegral(IntegralRegion& r, int index, double delta) {
  // From 5 on, the second limit would be a null pointer.
  if (index < 0 || index > 4) return;
  for (int i = index; i < index + 2; ++i) {
    float* v = RegionLimit(r, i);
    *v = static_cast<float>(*v + delta);
  }
}
