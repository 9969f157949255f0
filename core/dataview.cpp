/*
 * Gives bounded views of the spectrum's points and turns positions into indices. The views point
 * into the spectrum's own vectors, so they must not be used after those are reallocated.
 */
#include "core/dataview.h"

#include <algorithm>
#include <cmath>

#include "core/displaybuffer.h"

BufferView DisplayBuffer(Spectrum& s) {
  if (s.Yindex == 0 && (s.flags & kSpecBufferStale)) FillBuffer(s);
  BufferView b;
  int idx = s.Xindex >= 1 && s.Xindex <= 3 ? s.Xindex : 1;
  int64_t n = std::min<int64_t>(std::max(s.frame[idx].pts, 0), static_cast<int64_t>(s.buffer.size()));
  b.v = s.buffer.data();
  b.n = static_cast<int32_t>(n);
  return b;
}

MatrixView SpectrumMatrix(const Spectrum& s) {
  MatrixView m;
  if (s.Yindex < 1 || s.Yindex > 3 || s.Xindex < 1 || s.Xindex > 3) return m;
  int64_t nx = s.frame[s.Xindex].pts, ny = s.frame[s.Yindex].pts;
  int64_t nz = s.Zindex >= 1 && s.Zindex <= 3 ? s.frame[s.Zindex].pts : 1;
  if (nx <= 0 || ny <= 0 || nz <= 0) return m;
  if (nx * ny * nz > static_cast<int64_t>(s.Rdata.size())) return m;
  m.data = s.Rdata.data();
  m.nx = nx;
  m.ny = ny;
  m.nz = nz;
  // With nx = 100 and ny = 50, offset 12000 gives plane 2, which is cut to 1 when nz is 2.
  int64_t plane = s.offset > 0 ? s.offset / (nx * ny) : 0;
  m.shown = std::min(plane, nz - 1);
  return m;
}

int64_t PointAt(const NMRFrame& f, double ppm) {
  double i = PpmToIndex(f, ppm);
  if (!(i > -1.0) || !(i < f.pts)) return -1;  // also NaN
  return static_cast<int64_t>(i);               // toward zero: (-1, 0) gives 0
}

int64_t ClampedIndex(double index, int64_t lo, int64_t hi) {
  // The negated test also catches NaN, and both limits are tested before the cast, which is
  // undefined for a double outside the integer's range.
  if (!(index > static_cast<double>(lo))) return lo;
  if (index >= static_cast<double>(hi)) return hi;
  return std::clamp(static_cast<int64_t>(index), lo, hi);
}
