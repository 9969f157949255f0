// Synthetic frequency-domain spectra for the baseline and phase tests: sums of Lorentzian lines
// with known positions, heights and widths, a known phase error and Gaussian noise.
#pragma once

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "core/spectrum.h"

struct Line {
  double position;  // data index of the top
  double height;    // of the absorptive real part
  double width;     // half width at half height, points
};

// Absorption in the real part, dispersion in the imaginary part, turned by -(ph0 + ph1 k / n)
// so that adding (ph0, ph1) to the spectrum's phase puts it back in absorption.
inline void MakeLines(const std::vector<Line>& lines, int64_t n, double ph0, double ph1, double noise,
                      unsigned seed, std::vector<float>& R, std::vector<float>& I) {
  std::mt19937 random(seed);
  std::normal_distribution<double> gauss(0, noise);
  R.assign(size_t(n), 0);
  I.assign(size_t(n), 0);
  for (int64_t k = 0; k < n; ++k) {
    std::complex<double> z = 0;
    for (const Line& l : lines) z += l.height * l.width / std::complex<double>(l.width, -(double(k) - l.position));
    z *= std::polar(1.0, -(ph0 + ph1 * double(k) / double(n)));
    if (noise > 0) z += std::complex<double>(gauss(random), gauss(random));
    R[size_t(k)] = float(z.real());
    I[size_t(k)] = float(z.imag());
  }
}

// A transformed 1D spectrum of n points over 10 .. 0 ppm at 500 MHz.
inline Spectrum Spectrum1D(std::vector<float> R, std::vector<float> I) {
  Spectrum s;
  s.frame[0].pts = 1;
  for (int d = 1; d <= 3; ++d) s.frame[d].pts = 1;
  s.frame[1].pts = int32_t(R.size());
  s.frame[1].start = 0;
  s.frame[1].range = 10;
  s.frame[1].MHz = 500;
  s.Xindex = 1;
  s.HyperShuffle[0] = 1;
  s.flags = kSpecBufferStale;
  if (I.empty()) s.flags |= kSpecReal;
  s.Rdata = std::move(R);
  s.Idata = std::move(I);
  s.buffer.assign(s.Rdata.size(), 0);
  return s;
}

// The phase error left at index k after a correction, wrapped to -pi .. pi.
inline double ResidualPhase(const NMRFrame& f, double ph0, double ph1, double k) {
  double found = f.ph[0] + f.ph[1] * k / f.pts;
  double wanted = ph0 + ph1 * k / f.pts;
  return std::remainder(found - wanted, 2 * M_PI);
}

// The spectrum of n points of lines recorded as td time-domain points, weighted by a cosine bell
// and zero filled, as a transform of weighted data gives them: no long Lorentzian tails.
// Turned by -(ph0 + ph1 k / n) as in MakeLines.
inline std::vector<std::complex<double>> WeightedLines(const std::vector<Line>& lines, int64_t n, int64_t td,
                                                       double ph0, double ph1) {
  std::vector<std::complex<double>> fid(static_cast<size_t>(td)), out(static_cast<size_t>(n));
  for (const Line& l : lines) {
    const double decay = 2 * M_PI * l.width / double(n);
    for (int64_t j = 0; j < td; ++j)
      fid[j] += l.height * std::polar(std::exp(-decay * double(j)) * std::cos(M_PI * double(j) / (2.0 * double(td))),
                                      2 * M_PI * l.position * double(j) / double(n));
  }
  fid[0] *= 0.5;
  // A direct transform: the lines are short enough.
  std::vector<std::complex<double>> turn(static_cast<size_t>(n));
  for (int64_t k = 0; k < n; ++k) turn[k] = std::polar(1.0, -2 * M_PI * double(k) / double(n));
  for (int64_t k = 0; k < n; ++k) {
    std::complex<double> sum = 0;
    for (int64_t j = 0; j < td; ++j) sum += fid[j] * turn[(j * k) % n];
    out[k] = sum * std::polar(1.0, -(ph0 + ph1 * double(k) / double(n)));
  }
  return out;
}

struct CrossPeak {
  Line x, y;
};

// A transformed hypercomplex 2D spectrum (X = dimension 2, Y = dimension 1, two blocks, the
// conjugate flag set as after a transform) of weighted cross peaks, each dimension turned by
// -(ph0 + ph1 k / n).
inline Spectrum Hypercomplex2D(const std::vector<CrossPeak>& peaks, int64_t nx, int64_t ny, const double phx[2],
                               const double phy[2], double noise, unsigned seed) {
  Spectrum s;
  s.frame[0].pts = 2;
  s.frame[3].pts = 1;
  s.frame[2] = {int32_t(nx), 10, 0, 500, {0, 0}, 0, 1, 'H', 0};
  s.frame[1] = {int32_t(ny), 10, 0, 500, {0, 0}, 0, 1, 'H', 0};
  s.Xindex = 2;
  s.Yindex = 1;
  s.HyperShuffle[0] = 2;
  s.HyperShuffle[1] = 1;
  s.flags = kSpecHypercomplex | kSpecConjugate;
  const size_t plane = size_t(nx * ny);
  s.Rdata.assign(2 * plane, 0);
  s.Idata.assign(2 * plane, 0);
  std::mt19937 random(seed);
  std::normal_distribution<double> gauss(0, noise);
  for (const CrossPeak& p : peaks) {
    auto lx = WeightedLines({p.x}, nx, nx / 4, phx[0], phx[1]);
    auto ly = WeightedLines({p.y}, ny, ny / 4, phy[0], phy[1]);
    for (int64_t y = 0; y < ny; ++y)
      for (int64_t x = 0; x < nx; ++x) {
        const size_t i = size_t(y * nx + x);
        s.Rdata[i] += float(lx[x].real() * ly[y].real());
        s.Idata[i] += float(lx[x].imag() * ly[y].real());
        s.Rdata[plane + i] += float(lx[x].real() * ly[y].imag());
        s.Idata[plane + i] += float(lx[x].imag() * ly[y].imag());
      }
  }
  if (noise > 0)
    for (size_t i = 0; i < 2 * plane; ++i) {
      s.Rdata[i] += float(gauss(random));
      s.Idata[i] += float(gauss(random));
    }
  return s;
}
