// One step of a document's processing plan: a key (dimension * 65536 + kind) and a body whose
// layout depends on the kind. Steps are kept in order and replayed.
#pragma once

#include <cstdint>
#include <variant>

#include "core/ftoptions.h"

enum PlanKind : int32_t {
  kHighPassFilter = 0,
  kLinearPrediction = 1,
  kFourierTransform = 2,
  kPolynomial = 3,
  kBaseplaneCorrection = 4,
  kDataReduction = 5,
  kMonoExponentialFit = 6,
  kQRDosy = 7,
};

// Kind 0: solvent suppression.
struct HighPassFilterStep {
  float frequencies[4] = {0, 0, 0, 0};  // ppm of the suppressed signals
  int16_t count = 0;                    // frequencies in use, 0 to 4
  int16_t selectivity = 0;              // half width of the low-pass filter, points
};

// Kind 1: up to three prediction ranges.
struct LinearPredictionStep {
  uint16_t signals[3] = {0, 0, 0};    // coefficients per range; 0 ends the list
  uint16_t equations[3] = {0, 0, 0};  // experimental points per range
  int32_t first[3] = {0, 0, 0};       // first predicted point (negative: before the first stored)
  int32_t last[3] = {0, 0, 0};        // last predicted point
  uint8_t method = 0;                 // 0 Fast, 1 SVD, 2 SVD with root reflection ("Zhu-Bax")
};

// Kind 3: the baseline polynomial.
struct PolynomialStep {
  int8_t order = 0;  // 0 to 7
  double coefficients[8] = {0, 0, 0, 0, 0, 0, 0, 0};  // constant term first
};

// Kind 4: automatic baseline.
struct BaseplaneStep {
  float from = 0, to = 0;    // restricting ppm limits
  uint8_t priority = 0;      // order in which dimensions are corrected
  uint8_t function = 0;      // 1 polynomial, 0 Whittaker smoother
  uint8_t order = 0;         // polynomial order, or the smoothness p of the Whittaker smoother
  uint8_t restricted = 0;    // 1 when limited to from..to
  int16_t movingAverage = 0; // width of the moving-average filter that finds signal-free regions
};

// Kind 5: binning.
struct DataReductionStep {
  float from = 0, to = 0;  // ppm limits of the binned range
  float binSize = 0;       // ppm
  int32_t offsetBins = 0;  // bins used for the offset correction
};

// Kind 6: mono-exponential DOSY fit.
struct MonoExponentialFitStep {
  float minD = 0, maxD = 0;
  float signalToNoise = 0;
  float minPpm = 0, maxPpm = 0;
  int32_t rows = 0;
  int32_t maxSigma = 0;
  int32_t smooth = 0;
  int32_t firstIndex = 0;  // working value: data index of max ppm
  int32_t lastIndex = 0;   // working value: data index of min ppm
  uint8_t logScale = 0;
  uint8_t pendingLayout = 0;
};

// Kind 7: QR-DOSY.
struct QRDosyStep {
  float D[5] = {0, 0, 0, 0, 0};
  float signalToNoise = 0;
  float minPpm = 0, maxPpm = 0;
  int32_t smooth = 0;
  int32_t firstIndex = 0;
  int32_t lastIndex = 0;
  uint8_t mask = 0;   // bit i set = coefficient i used
  uint8_t count = 0;  // coefficients held, 0 to 5
  int8_t over = 0;    // percentage of the maximum under which components are ignored
};

using PlanBody = std::variant<HighPassFilterStep, LinearPredictionStep, FTOptions, PolynomialStep, BaseplaneStep,
                              DataReductionStep, MonoExponentialFitStep, QRDosyStep>;

struct PlanStep {
  int32_t key = 0;
  PlanBody body;

  int kind() const { return key & 0xFFFF; }
  int dimension() const { return (key >> 16) & 0xFF; }
  static int32_t Key(int dimension, int kind) { return dimension * 65536 + kind; }

  template <class T>
  T* as() { return std::get_if<T>(&body); }
  template <class T>
  const T* as() const { return std::get_if<T>(&body); }
};

// A zeroed step of the given key, its body of the kind the key names (none for an unknown kind).
bool MakePlanStep(int32_t key, PlanStep& out);
