// The Fourier-transform engine: turns the time-domain dimension `level` of a spectrum into the
// frequency domain. In order: D.C. offset, truncation, the dimension brought to the fastest
// position, unshuffling of phase-sensitive (States, TPPI, States-TPPI) or echo-antiecho data
// into hypercomplex blocks, points deleted at the start, linear-prediction filling, the window
// functions, zero filling, the FFT, real-FT unscrambling, and at the end the stored phase (or
// the magnitude). Each call lowers `level`.
#pragma once

#include <complex>
#include <cstdint>

#include "core/ftoptions.h"
#include "core/spectrum.h"

// The largest transform, in complex points.
inline constexpr int32_t kLargestTransform = 1048576;

// Transforms dimension `level` with the options. May clear "subtract D.C." in options (it
// cannot be applied across the indirect dimension). On memory shortage it alerts and stops.
void RunEngine(Spectrum& s, FTOptions& options);

// The forward linear prediction of the transform's "Use Linear Prediction" option: by default the
// fast method of the linear-prediction module; after SetLPFilling({}) the filling is skipped and
// the data are zero filled.
struct LPFilling {
  // Workspace, in double-complex cells, that the coefficients of `order` (M) signals from
  // `equations` (K) equations need.
  int64_t (*memory)(int64_t equations, int64_t order) = nullptr;
  // Computes the coefficients from the points before `first` and predicts the points first ..
  // last of one vector in place (R, I), using the workspace.
  void (*predict)(float* R, float* I, int64_t equations, int64_t order, int64_t first, int64_t last,
                  std::complex<double>* work) = nullptr;
};
// Installs a filling and returns the one it replaces.
LPFilling SetLPFilling(const LPFilling& filling);
