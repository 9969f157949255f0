// Moving the points of a spectrum between storage orders and strides: bringing a dimension to
// the fastest position, transposing two dimensions, re-striding vectors, and the D.C. offset of
// time-domain vectors.
#pragma once

#include <cstdint>

#include "core/spectrum.h"

// Reorders storage so that dimension d becomes the fastest; the others keep their relative
// order. Returns 1 (also when d already is X), or 0 when d is not stored or scratch memory is
// short (data unchanged).
int MakeXDimension(Spectrum& s, int d);
// Makes a the X and b the Y dimension, with the busy cursor meanwhile. Returns 0 when a = b (or
// either is not stored), 1 when they already are X and Y, else whether the moves succeeded.
int TransposeSpectrum(Spectrum& s, int a, int b);
// Re-strides count vectors held at distance `from` into distance `to`, keeping the first
// from / div values of each (never more than `to`); vector 0 stays in place. The same is done on
// I when it is given.
void MoveInMatrix(float* R, float* I, int64_t from, int64_t to, int64_t count, int64_t div);
// For each of count vectors of n values, subtracts the mean of its last n / 16 values (vectors
// shorter than 16 values are left alone).
void DCoffset(float* data, int64_t count, int64_t n);

// out (cols rows of `rows` values) = the transpose of in (rows rows of `cols` values).
void TransposeFloats(const float* in, float* out, int64_t rows, int64_t cols);
