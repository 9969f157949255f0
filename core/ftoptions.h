// The per-dimension options that drive the Fourier-transform pipeline (the body of a plan's
// Fourier Transform step).
#pragma once

#include <cstdint>

struct FTOptions {
  int32_t size = 0;     // transform size N in complex points (power of two, 32..1048576)
  uint16_t flags = 0;   // option bits below
  uint8_t shuffle = 0;  // 0 none, 1 phase sensitive (interleaved pairs), 2 echo-antiecho
  uint8_t echo = 0;     // points deleted at the start of each vector
  // [0] exponential broadening, Hz; [1] Gaussian broadening, Hz; [2] sine-bell shift, degrees;
  // [3] squared-sine shift, degrees; [4] truncation percentage (above 200: Traficante window
  // with broadening [4] - 200 Hz); [5] first-point multiplier.
  float coeff[6] = {0, 0, 0, 0, 0, 0};
};

enum FTOptionBit : uint16_t {
  kFTQuadrature = 0x0001,
  kFTConjugate = 0x0002,
  kFTRealFT = 0x0004,
  kFTSubtractDC = 0x0008,
  kFTMagnitude = 0x0010,
  kFTLinearPrediction = 0x0020,
  kFTHypercomplex = 0x0040,
  kFTApplyWeights = 0x0080,
  kFTExpBroadening = 0x0100,
  kFTGaussianBroadening = 0x0200,
  kFTSineShift = 0x0400,
  kFTSqrSineShift = 0x0800,
  kFTTruncate = 0x1000,
  kFTFirstPointPremult = 0x2000,
  kFTStopBeforeFFT = 0x4000,  // never stored
};
