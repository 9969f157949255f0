#include "core/symmetrize.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "core/datamovers.h"
#include "platform/services.h"

namespace {

// a and b both become the one of smaller magnitude; on equal magnitudes, a's.
inline void KeepSmaller(float& a, float& b) {
  if (std::fabs(b) < std::fabs(a))
    a = b;
  else
    b = a;
}

// Symmetrises the J-resolved matrix of R rows of C points about its central row.
void SymmetrizeRows(float* data, int64_t R, int64_t C) {
  for (int64_t k = 0; k < R / 2; ++k) {
    float* upper = data + k * C;
    float* lower = data + (R - 1 - k) * C;
    for (int64_t j = 0; j < C; ++j) KeepSmaller(lower[j], upper[j]);
  }
}

// Shifts every row by l points, l growing by h per row from -(R / 2) h: a circular shift by the
// whole part toward higher indexes, then the fraction by linear interpolation with the
// neighbour on the side of the shift.
bool TiltRows(float* data, int64_t R, int64_t C, double h) {
  std::vector<float> shifted;
  try {
    shifted.resize(C);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int64_t r = 0; r < R; ++r) {
    const double l = (r - R / 2) * h;
    float* row = data + r * C;
    int64_t m = static_cast<int64_t>(l);  // toward zero
    m %= C;
    if (m < 0) m += C;
    for (int64_t j = 0; j < C; ++j) shifted[j] = row[(j - m + C) % C];
    const double u = std::fabs(l - std::trunc(l));
    row[0] = shifted[0];
    if (l >= 0) {
      for (int64_t j = 1; j < C; ++j) row[j] = static_cast<float>(shifted[j] * (1 - u) + shifted[j - 1] * u);
    } else {
      for (int64_t j = 1; j < C; ++j)
        row[j] = static_cast<float>(shifted[j] * (1 - u) + shifted[j + 1 < C ? j + 1 : 0] * u);
    }
  }
  return true;
}

}  // namespace

void SimMatrix(float* data, int64_t n) {
  // In tiles, so that the column walk of the lower triangle stays in cache on large matrices.
  constexpr int64_t kTile = 64;
  for (int64_t i0 = 0; i0 < n; i0 += kTile) {
    for (int64_t j0 = i0; j0 < n; j0 += kTile) {
      const int64_t i1 = std::min(n, i0 + kTile), j1 = std::min(n, j0 + kTile);
      for (int64_t i = i0; i < i1; ++i)
        for (int64_t j = std::max(j0, i + 1); j < j1; ++j) KeepSmaller(data[i * n + j], data[j * n + i]);
    }
  }
}

int Symmetrize(Spectrum& s) {
  if (s.Yindex == 0 || s.Xindex < 1 || s.Xindex > 3 || s.Yindex > 3) return 0;
  const int64_t n = s.frame[s.Xindex].pts;
  if (n != s.frame[s.Yindex].pts) {
    RunSimpleAlert("Cannot Symmetrize a Non-Square Matrix",
                   "Reprocess the spectrum and use zero-filling to make it square.");
    return 0;
  }
  if (static_cast<int64_t>(s.Rdata.size()) < n * n) return 0;
  DeComplexate(s);
  SimMatrix(s.Rdata.data(), n);
  return 1;
}

int Tilted(Spectrum& s, int mode) {
  if (s.Yindex == 0) return 0;
  DeComplexate(s);
  int moved = 0;
  if (s.Xindex != 2) moved = TransposeSpectrum(s, 2, s.Xindex);
  if (s.Xindex != 2 || s.Yindex != 1) return moved;
  const int64_t R = s.frame[1].pts, C = s.frame[2].pts;
  if (R < 1 || C < 1 || static_cast<int64_t>(s.Rdata.size()) < R * C) return moved;
  if (mode != 0) {
    SymmetrizeRows(s.Rdata.data(), R, C);
    return moved;
  }
  // Shift per row: the width in Hz of one row step over that of one column.
  const double hzJ = static_cast<double>(s.frame[1].range) * s.frame[1].MHz;
  const double hzShift = static_cast<double>(s.frame[2].range) * s.frame[2].MHz;
  const double h = hzJ * C / (hzShift * R);
  if (std::isfinite(h) && std::fabs(h) * R < 1e12) TiltRows(s.Rdata.data(), R, C, h);
  return moved;
}
