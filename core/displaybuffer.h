// The display buffer of a 1D spectrum: the real part minus the baseline polynomial of the plan's
// Polynomial step, refilled whenever flag 0x08 says it is stale. A simulated spectrum (flag 0x40)
// takes its points from the spin simulation through a hook that the simulation installs.
#pragma once

#include <cstdint>

struct Spectrum;

// Refreshes the buffer and clears flag 0x08. Returns 0, or -108 when the buffer cannot be
// allocated (the flag is cleared all the same, and the buffer left as it was).
int FillBuffer(Spectrum& spectrum);

// values[i] -= p(t_i), i = 0 .. n-1, with p the polynomial of the given order (coefficients
// constant term first) and t_i = 0.5 + (i + 0.5) / n, the abscissa of every baseline polynomial:
// it runs from just above 0.5 to just below 1.5, so that saved coefficients keep their meaning.
void SubtractPolynomial(float* values, int64_t n, const double* coefficients, int order);

// The abscissa of point i of an n-point row.
inline double PolynomialAbscissa(double i, int64_t n) { return 0.5 + (i + 0.5) / double(n); }
// p(t) by Horner's rule from coefficient [order] down.
inline double PolynomialValue(const double* coefficients, int order, double t) {
  double p = coefficients[order];
  for (int k = order - 1; k >= 0; --k) p = p * t + coefficients[k];
  return p;
}

// The spin simulation's points of a simulated spectrum: the hook writes them into the
// spectrum's buffer. Without a hook (the default) the buffer is left as it is.
using TheoricPointsHook = void (*)(Spectrum& spectrum);
// Installs a hook (none restores the default) and returns the previous one.
TheoricPointsHook SetTheoricDataPointsHook(TheoricPointsHook hook);
void TheoricDataPoints(Spectrum& spectrum);
