// Baseline correction of transformed spectra: an automatic polynomial through signal-free
// samples (kept for a 1D spectrum as the plan's Polynomial step and subtracted only in the
// display buffer), an automatic Whittaker smoother, a straight line through two averaged
// stretches of a 1D spectrum, and the per-row offset of a 2D one.
//
// Every polynomial is written on the abscissa t = 0.5 + (i + 0.5) / n of point i of an n-point
// row (PolynomialAbscissa, core/displaybuffer.h), constant term first.
#pragma once

#include <cstdint>

struct IntegralRegion;
struct LayoutAxis;
struct Spectrum;

// The Whittaker baseline z of a row y, in double precision: (V + lambda D'D) z = V y with D the
// first-difference operator and V the diagonal of weights: 1 + 0.02 lambda on the first and the
// last n / 64 points, 1 - mask[i] elsewhere. Solved as the tridiagonal system it is, in linear
// time. Without any weight the system has no solution and z is 0. Returns 0, or -108.
int WhittakerBaseline(const float* y, const uint8_t* mask, int64_t n, double lambda, double* z);

// The smoother of a row: the baseline goes to out, or is subtracted from values when out is
// none. Returns 0, or -108 when memory is short (nothing changed).
int Wsmooth(float* values, float* out, const uint8_t* mask, int64_t n, double lambda);

// Status of AutomaticBaseline beyond 0 (done) and -108 (memory).
inline constexpr int kBaselineTooFewPoints = -1;

// Automatic baseline along dimension d. coefficients none selects the Whittaker smoother (order
// being its smoothness p, 0 stiffest .. 9 closest to the data); otherwise a polynomial of the
// given order whose order + 1 coefficients are written there. w is the half width of the moving
// sums that find the signals. out, for a 1D spectrum, receives the baseline of the whole row
// instead of changing anything (preview; for a polynomial p(t) at every point). region limits
// the columns and, in 2D, the rows of the current plane; when the spectrum has to be transposed
// to bring d to X, the region is transposed with it.
//
// 1D: the polynomial is only fitted (the caller keeps it as the Polynomial step); the smoother
// is subtracted from Rdata. 2D and 3D: every row used loses its baseline.
// Alerts "Insufficient number of points" when a polynomial of that order needs more samples than
// there are columns, and returns kBaselineTooFewPoints.
int AutomaticBaseline(Spectrum& spectrum, int d, double* coefficients, int order, int w, float* out,
                      IntegralRegion* region);

// The line through two averaged stretches of the 1D buffer, written as coefficients [0] and [1]
// (the caller's array has room for three; [2] is set to 0). With Rdata the caller records it as a
// Polynomial step of order 1; a display-only spectrum (no Rdata) loses the line from its buffer at
// once. axis, when given, is the horizontal axis of the inset: away from full scale the stretches
// are taken at the edges of its focused fragment. Returns 0, or -1 when the row is too short.
int FitStraightLine(Spectrum& spectrum, const LayoutAxis* axis, double* coefficients);

// Subtracts from every row the mean of its first and its sixteenth-from-the-end stretch of n / 16
// points (nothing for rows of fewer than 16 points).
void RemoveOffset(Spectrum& spectrum);
