// Small transformed spectra for the tests of peaks, integrals and read-outs.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/preferences.h"
#include "core/spectrum.h"

// A transformed 1D spectrum of n points from start to start + range ppm, its display buffer filled
// by value(index).
inline Spectrum Make1D(int32_t n, float start, float range, float MHz, const std::function<double(int)>& value) {
  Spectrum s;
  s.Xindex = 1;
  s.flags = kSpecReal;
  for (auto& f : s.frame) f.pts = 1;
  s.frame[1] = NMRFrame{n, range, start, MHz, {0, 0}, 0, 1, 'H', 0};
  s.Rdata.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) s.Rdata[static_cast<size_t>(i)] = static_cast<float>(value(i));
  s.buffer = s.Rdata;
  return s;
}

// A transformed 2D (nz 1) or 3D spectrum, X = dimension xd, Y = yd, Z = zd (0: none), with
// Rdata filled by value(x, y, z).
inline Spectrum MakeND(int xd, int yd, int zd, const NMRFrame& fx, const NMRFrame& fy, const NMRFrame& fz,
                       const std::function<double(int, int, int)>& value) {
  Spectrum s;
  s.Xindex = static_cast<int8_t>(xd);
  s.Yindex = static_cast<int8_t>(yd);
  s.Zindex = static_cast<int8_t>(zd);
  s.flags = kSpecReal;
  for (auto& f : s.frame) f.pts = 1;
  s.frame[xd] = fx;
  s.frame[yd] = fy;
  if (zd) s.frame[zd] = fz;
  const int nx = fx.pts, ny = fy.pts, nz = zd ? fz.pts : 1;
  s.Rdata.resize(static_cast<size_t>(nx) * ny * nz);
  for (int z = 0; z < nz; ++z)
    for (int y = 0; y < ny; ++y)
      for (int x = 0; x < nx; ++x)
        s.Rdata[(static_cast<size_t>(z) * ny + y) * nx + x] = static_cast<float>(value(x, y, z));
  return s;
}

inline NMRFrame Frame(int32_t pts, float start, float range, float MHz, uint8_t mass = 1, uint8_t atom = 'H',
                      uint8_t lower = 0) {
  return NMRFrame{pts, range, start, MHz, {0, 0}, 0, mass, atom, lower};
}

// Lorentzian of height h and half width at half height g (points) centred at x0 (point index).
inline double Lorentzian(double x, double x0, double h, double g) { return h * g * g / ((x - x0) * (x - x0) + g * g); }

// The preferences record for one test, with the comma-separated-values bit as asked.
class ScopedPreferences {
 public:
  explicit ScopedPreferences(bool commas = false) : previous_(global) {
    if (commas) prefs_.flags |= kPrefCommaSeparatedValues;
    global = &prefs_;
  }
  ~ScopedPreferences() { global = previous_; }

 private:
  Preferences prefs_;
  Preferences* previous_;
};
