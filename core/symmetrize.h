// Symmetrisation of a square 2D matrix, and symmetrisation and 45-degree tilt of a J-resolved
// spectrum. Both drop the imaginary part and work on Rdata.
#pragma once

#include <cstdint>

#include "core/spectrum.h"

// Requires as many X points as Y points; otherwise alerts "Cannot Symmetrize a Non-Square
// Matrix" and returns 0 with the data untouched. Else symmetrises the first n x n plane and
// returns 1.
int Symmetrize(Spectrum& s);

// For every pair of points (i, j) and (j, i) of the row-major n x n matrix, both take the value
// of smaller magnitude (on equal magnitudes, the value of the point above the diagonal).
void SimMatrix(float* data, int64_t n);

// J-resolved spectra: dimension 1 is the J dimension (Hz), dimension 2 the chemical shift.
// Makes dimension 2 the X dimension first and returns the result of that transposition (0 when
// none was needed). mode non-zero symmetrises the rows about the central row; mode 0 tilts by 45
// degrees.
int Tilted(Spectrum& s, int mode);
