// Synthetic time-domain spectra for the transform and phase tests.
#pragma once

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

#include "core/spectrum.h"

namespace synthetic {

using cd = std::complex<double>;

// A frame of sw Hz at mhz MHz whose carrier (centre) lies at carrier ppm.
inline NMRFrame Frame(int32_t pts, double swHz, double mhz, double carrierPpm, uint8_t mass = 1) {
  NMRFrame f;
  f.pts = pts;
  f.MHz = static_cast<float>(mhz);
  f.range = static_cast<float>(swHz / mhz);
  f.start = static_cast<float>(carrierPpm - swHz / mhz / 2);
  f.mass = mass;
  f.atom = 'H';
  return f;
}

// The ppm at which a signal offset by hz from the carrier belongs.
inline double PpmOf(const NMRFrame& f, double hz) {
  return static_cast<double>(f.start) + static_cast<double>(f.range) / 2 + hz / f.MHz;
}

// A 1D time-domain spectrum of the given complex points.
inline Spectrum OneD(const std::vector<cd>& points, const NMRFrame& frame) {
  Spectrum s;
  s.frame[0].pts = 1;
  s.frame[1] = frame;
  s.frame[1].pts = static_cast<int32_t>(points.size());
  s.frame[2].pts = s.frame[3].pts = 1;
  s.Xindex = 1;
  s.level = 1;
  s.HyperShuffle[0] = 1;
  for (const cd& z : points) {
    s.Rdata.push_back(static_cast<float>(z.real()));
    s.Idata.push_back(static_cast<float>(z.imag()));
  }
  InitializeSpectrum(s);
  return s;
}

// A 2D time-domain spectrum: rows along dimension 1 (indirect), each row `rows[k]` a complex FID
// along dimension 2 (direct, stored fastest).
inline Spectrum TwoD(const std::vector<std::vector<cd>>& rows, const NMRFrame& direct, const NMRFrame& indirect) {
  Spectrum s;
  s.frame[0].pts = 1;
  s.frame[2] = direct;
  s.frame[2].pts = static_cast<int32_t>(rows.front().size());
  s.frame[1] = indirect;
  s.frame[1].pts = static_cast<int32_t>(rows.size());
  s.frame[3].pts = 1;
  s.Xindex = 2;
  s.Yindex = 1;
  s.level = 2;
  s.HyperShuffle[0] = 2;
  s.HyperShuffle[1] = 1;
  for (const auto& row : rows)
    for (const cd& z : row) {
      s.Rdata.push_back(static_cast<float>(z.real()));
      s.Idata.push_back(static_cast<float>(z.imag()));
    }
  InitializeSpectrum(s);
  return s;
}

// Position of the largest value of v[0 .. n-1] (stride apart), refined by a parabola through
// its neighbours.
inline double PeakIndex(const float* v, int64_t n, int64_t stride = 1) {
  int64_t best = 0;
  for (int64_t k = 1; k < n; ++k)
    if (v[k * stride] > v[best * stride]) best = k;
  if (best == 0 || best == n - 1) return static_cast<double>(best);
  const double a = v[(best - 1) * stride], b = v[best * stride], c = v[(best + 1) * stride];
  const double denominator = a - 2 * b + c;
  return denominator == 0 ? static_cast<double>(best) : best + 0.5 * (a - c) / denominator;
}

inline std::vector<float> Magnitude(const Spectrum& s) {
  std::vector<float> m(s.Rdata.size());
  for (size_t k = 0; k < m.size(); ++k) m[k] = std::hypot(s.Rdata[k], s.Idata.empty() ? 0.0f : s.Idata[k]);
  return m;
}

}  // namespace synthetic
