// The displayed plane of a spectrum's real part as the volume fit reads it: x along Xindex,
// y along Yindex.
#pragma once

#include <cstdint>

#include "core/spectrum.h"

struct FitPlane {
  const float* data = nullptr;
  int32_t nx = 0, ny = 0;

  static FitPlane Of(const Spectrum& s) {
    FitPlane p;
    if (s.Xindex < 1 || s.Xindex > 3 || s.Yindex < 1 || s.Yindex > 3) return p;
    const int64_t nx = s.frame[s.Xindex].pts, ny = s.frame[s.Yindex].pts;
    if (nx <= 0 || ny <= 0 || s.offset < 0 || s.offset + nx * ny > static_cast<int64_t>(s.Rdata.size())) return p;
    p.data = s.Rdata.data() + s.offset;
    p.nx = static_cast<int32_t>(nx);
    p.ny = static_cast<int32_t>(ny);
    return p;
  }
  bool valid() const { return data != nullptr; }
  float at(int32_t x, int32_t y) const { return data[static_cast<int64_t>(y) * nx + x]; }
};
