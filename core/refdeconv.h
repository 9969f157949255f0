// Reference deconvolution of a 1D spectrum: the line shape of one reference peak is compared with
// an ideal line, and the whole spectrum is corrected by their ratio in the time domain and given
// a chosen target line shape (exponential or Gaussian, width in Hz).
#pragma once

#include <cstdint>

#include "core/spectrum.h"

// flags bit 0: the reference has a satellite pair at +-3.33 Hz; bit 1: exponential target (else
// Gaussian). ppmA > ppmB delimit the reference peak; both 100000 (or any empty region) keep the
// reference already stored. width is the target line width in Hz; 0 shows the uncorrected
// spectrum. Works on the display buffer only: Rdata keeps the uncorrected data.
void ReferenceDeconvolution(Spectrum& s, int flags, double ppmA, double ppmB, double width);

// The deconvolution itself on n points of data, with the reference region from .. to (data
// indexes; from < to sets a new reference), the satellite distance in points (0: none) and the
// target factor (> 0 Gaussian, <= 0 exponential, per point of the transform). Returns
// RefDeconvSize(). A stored reference made for another transform size is not used.
int32_t UndressPeaks(float* data, int32_t n, int32_t from, int32_t to, int32_t satellites, double target);

// (a + i b) = (a + i b) / (c + i d) for count points; a point stays as it is where c^2 + d^2 = 0.
void ComplexDivide(float* a, float* b, const float* c, const float* d, int64_t count);

// Transform size of the stored reference (0 = no reference yet).
int32_t RefDeconvSize();
