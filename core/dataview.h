// Size-checked read access to the points that peak picking, integration and the read-outs work
// on: the display buffer of a 1D spectrum and the first hypercomplex block of Rdata of a 2D or 3D
// one. A view never reaches past the stored values, whatever the frames claim.
#pragma once

#include <cstdint>

#include "core/spectrum.h"

struct BufferView {
  const float* v = nullptr;
  int32_t n = 0;  // usable points: frame[Xindex].pts, or fewer when the buffer is shorter
  bool empty() const { return n <= 0 || !v; }
};

// The display buffer of a 1D spectrum (real part minus the baseline polynomial), refilled first
// when flag 0x08 says it is stale.
BufferView DisplayBuffer(Spectrum& s);

struct MatrixView {
  const float* data = nullptr;  // point (x, y, z) at (z * ny + y) * nx + x
  int64_t nx = 0, ny = 0, nz = 0;
  int64_t shown = 0;  // the displayed plane (from offset), within 0 .. nz - 1
  bool empty() const { return !data; }
  const float* plane(int64_t z) const { return data + z * nx * ny; }
  float at(int64_t x, int64_t y, int64_t z) const { return data[(z * ny + y) * nx + x]; }
};

// The points of a 2D or 3D spectrum; empty for a 1D spectrum or when Rdata holds fewer than
// nx * ny * nz values.
MatrixView SpectrumMatrix(const Spectrum& s);

// Dimension d (1-3) of the spectrum has been transformed.
inline bool IsTransformed(const Spectrum& s, int d) { return d > s.level; }

// The point index that holds ppm (PpmToIndex truncated toward zero), or -1 when it is outside
// 0 .. pts - 1 or not a number.
int64_t PointAt(const NMRFrame& f, double ppm);
// A real index rounded toward zero to an integer and clamped to lo .. hi (NaN gives lo).
int64_t ClampedIndex(double index, int64_t lo, int64_t hi);
