// Covariance spectra: the square root of the covariance of the rows of a 2D matrix with
// themselves, or with the rows of the matrix of another spectrum.
#pragma once

#include <cstdint>
#include <vector>

#include "core/spectrum.h"

// Replaces the 2D matrix by its covariance spectrum (rows x rows, with rows the Y points), with
// itself (other none) or with the matrix of other, which must have the same X and Y sizes (else
// the alert "Different Sizes!" and nothing changes). The X frame takes the Y frame's axis; flag
// 0x20 is set. Returns 0, -108 when memory is short, -1 when the data do not allow it (a 3D or
// 1D spectrum, different sizes, values that are not finite); the spectrum is unchanged then.
int CoVariance(Spectrum& s, const Spectrum* other);

// The rows x rows matrix S = V diag(sqrt(max(0, l))) V^T, where V, l are the eigenvectors and
// eigenvalues of C[b][i] = sum over k of A[b][k] B[i][k] taken from its upper triangle (i >= b).
// A and B are row-major rows x length. Empty when memory is short or the eigen-solution fails.
std::vector<float> Covariance(const float* A, const float* B, int64_t rows, int64_t length);
