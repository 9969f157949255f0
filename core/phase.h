// Phase correction and the complex representation of a spectrum: zero- and first-order phase of
// every dimension, magnitude and real forms, and the imaginary part rebuilt from the real one.
#pragma once

#include <cstdint>
#include <vector>

#include "core/spectrum.h"

// Changes the phase of dimension d and rotates the data. mode 0 sets ph[0] = a, ph[1] = b
// (radians); mode 1 adds a and b; mode 2 re-applies the stored phase (with the time-shift term).
// Returns 1 when the data were rotated, else 0.
int SetSpectrumPhase(Spectrum& s, int d, int mode, double a, double b);

// Rotates count blocks of n * stride complex values; point k of a block (values k * stride ..
// k * stride + stride - 1) by delta[0] + delta[1] * k / n radians.
// Large matrices are spread over the cores (by blocks, or by runs of columns when stride > 1);
// a single vector (stride 1, one block) stays on the calling thread.
void PhaseMatrix(float* R, float* I, int64_t n, const double delta[2], int64_t stride, int64_t count);

// The rotation PhaseMatrix(.., n, delta, ..) gives each point, made once (2n floats for a
// first-order phase) and applied to any number of vectors of n points, from several threads at
// once, with the same result.
class PhaseRotation {
 public:
  // False when there is no room for the factors. For one vector (once) no factors are kept:
  // they are made a run at a time as it is turned.
  bool Make(int64_t n, const double delta[2], bool once = false);
  // Turns one vector of n points.
  void Apply(float* R, float* I) const { Apply(R, I, 1, 0, 1); }
  // Turns the n points held interleaved in a (real and imaginary value side by side) into R, I.
  void Apply(const float* a, float* R, float* I) const;
  // Turns the columns j0 .. j1-1 of a block of n points of stride values each.
  void Apply(float* R, float* I, int64_t stride, int64_t j0, int64_t j1) const;
  bool Turns() const { return kind_ != kNone; }

 private:
  enum Kind { kNone, kNegate, kConstant, kLinear } kind_ = kNone;
  int64_t n_ = 0;
  float c0_ = 1, s0_ = 0;
  double a0_ = 0, step_ = 0;  // a first-order phase made a run at a time
  std::vector<float> c_, s_;
};

// Between real/imaginary and magnitude/phase (a hypercomplex spectrum keeps its first block).
void ToggleMagnitude(Spectrum& s);
void MagnitudeVector(float* R, float* I, int64_t n);
void ComplexVector(float* R, float* I, int64_t n);

// How the phase panel may phase the spectrum: 0 for real or magnitude spectra; otherwise, over
// the dimensions with more than one point that are still in the time domain or carry an
// imaginary part (HyperShuffle), 2 for each one stored as X or Y, plus 1 when the phaseable
// dimension (HyperShuffle[0]) is transformed and stored as Y.
int IsPhaseable(const Spectrum& s);

// Without an imaginary part, rebuilds it (ReComplexate); a transformed spectrum loses it
// (DeComplexate); in the time domain its values become 0.
int ToggleComplex(Spectrum& s);
// Gives a real spectrum its imaginary part by the Hilbert transform of the rows along X; X
// becomes the phaseable dimension and the conjugate flag is set. Returns 0, or -108 when memory
// is short (spectrum unchanged).
int ReComplexate(Spectrum& s);
// The imaginary part that belongs to the real rows of n values in R (total values in all):
// each row is brought to the time domain, its second half cleared and its first point halved,
// and transformed back. Works for every row length. Returns 0, or -108 when memory is short.
int HilbertTransform(const float* R, int64_t n, int64_t total, std::vector<float>& imaginary);
