// Apodization windows. Each multiplies a window vector w of n values in place; the transform
// builds the vector (initial values 32 / points, alternating in sign with quadrature detection),
// applies the windows its options ask for and multiplies the data by the result. sw is the
// spectral width of the dimension in Hz. Factors are computed in double precision.
#pragma once

#include <cstdint>

// Exponential line broadening lb (Hz): w[k] *= E^k, E = exp(-pi lb / sw); w[0] is not changed.
void wExpo(float* w, int64_t n, double lb, double sw);
// Gaussian broadening gb (Hz): w[k] *= exp(s k^2), q = (pi gb / (2 sw))^2 / ln 2, s = -q for
// gb > 0 and +q otherwise (a negative gb enhances resolution; gb = 0 changes nothing).
void wGauss(float* w, int64_t n, double gb, double sw);
// Sine bell shifted by shift degrees over the first percent of the vector; zero after it.
void wSineBell(float* w, int64_t n, double shift, double percent);
// Squared sine bell, same parameters.
void wSineSquare(float* w, int64_t n, double shift, double percent);
// Trapezoid: x <= 100 ramps from 1 at point n * x / 100 down to 0 at n; x > 100 ramps the
// whole vector from 1 - r to 1 + r, r = (x - 100) / 100.
void wTrapeizodal(float* w, int64_t n, double x);
// Traficante window with broadening lb (Hz): E_k / (E_k^2 + e_k^2), E_k = exp(-pi lb k / sw),
// e_k = exp(-pi lb (n - k) / sw).
void wTraficante(float* w, int64_t n, double lb, double sw);
