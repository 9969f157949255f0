// Small dense solvers in double precision shared by the processing and the fitting tools:
// Householder QR with a least-squares solver, a least-squares polynomial fit that drops
// dependent columns, and LU decomposition with implicit partial pivoting, back substitution and
// inversion. All work on caller-owned arrays and report nothing to the user.
#pragma once

#include <cstdint>

// The smallest normal float: a diagonal element of R below it fails the decomposition.
inline constexpr double kQRTiny = 1.1754943508222875e-38;

// A is an m x n matrix stored by columns (element (i, j) at A[i + j * m]), m >= n, followed by
// room for n doubles (the inverted diagonal of R) and m doubles of scratch. Decomposes in place:
// the Householder vectors replace the columns on and below the diagonal, R stays above it.
// Returns 0, or -1 when a diagonal element of R is (almost) zero.
int QRdeco(double* A, int m, int n);
// With A as QRdeco left it: b (m values) becomes Q^T b and x (n values) the least-squares
// solution of A x = b.
void QRsolve(const double* A, int m, int n, double* b, double* x);
// Least-squares polynomial of p coefficients (constant term first) through m points; a column
// found dependent on the earlier ones gets coefficient 0. Returns 0, or -108 when memory is short
// (coefficients then all 0).
int QRfit(const float* xs, const float* ys, double* coefficients, int m, int p);

// A is n x n stored by rows; replaced by its LU factors (unit lower triangle implied), index
// receives the row exchanges. Returns +1 or -1 (parity of the permutation), or 0 when A is
// singular (a zero row, or no non-zero pivot).
int LUdecomposition(double* A, int n, int* index);
// Solves A x = b in place in b with the factors and exchanges of LUdecomposition.
void LUbacksubstitution(const double* A, int n, const int* index, double* b);
// Inverts A (destroyed) into inverse, both by rows. Returns the decomposition's result; 0 means
// singular (or memory too short for the work arrays) and inverse is not written.
int InvertMatrix(double* A, double* inverse, int n);
