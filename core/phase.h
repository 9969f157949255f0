// Phase correction and the complex representation of a spectrum: zero- and first-order phase of
// every dimension, magnitude and real forms, and the imaginary part rebuilt from the real one.
#pragma once

#include "core/spectrum.h"

// Changes the phase of dimension d and rotates the data. mode 0 sets ph[0] = a, ph[1] = b
// (radians); mode 1 adds a and b; mode 2 re-applies the stored phase (with the time-shift term).
// Returns 1 when the data were rotated, else 0.
int SetSpectrumPhase(Spectrum& s, int d, int mode, double a, double b);

// Rotates count blocks of n * stride complex values; point k of a block (values k * stride ..
// k * stride + stride - 1) by delta[0] + delta[1] * k / n radians.
void PhaseMatrix(float* R, float* I, int64_t n, const double delta[2], int64_t stride, int64_t count);

// Between real/imaginary and magnitude/phase (a hypercomplex spectrum keeps its first block).
void ToggleMagnitude(Spectrum& s);
void MagnitudeVector(float* R, float* I, int64_t n);
void ComplexVector(float* R, float* I, int64_t n);
