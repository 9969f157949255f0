// The text report of a processing plan, as it goes to the clipboard.
#include <algorithm>
#include <cmath>
#include <new>

#include "core/plan.h"
#include "platform/numtext.h"
#include "platform/pasteboard.h"
#include "platform/services.h"

namespace {

// Names of the linear-prediction methods in the report; the last has no computation.
constexpr const char* kLPMethodNames[] = {"Fast", "SVD", "Zhu-Bax", "Burg"};

// Finds the latest step of the kind in that dimension. Null covers both a missing step and a body
// that does not hold T, so callers test just the pointer.
template <class T>
const T* StepOf(const Plan& plan, int dimension, int kind) {
  const PlanStep* step = GetProcess(plan, PlanStep::Key(dimension, kind));
  return step ? step->as<T>() : nullptr;
}

void ReportSuppression(std::string& text, const Plan& plan, int k) {
  const auto* b = StepOf<HighPassFilterStep>(plan, k, kHighPassFilter);
  if (!b) return;
  LinkText(text, FormatC("\r\rSignal(s) Suppressed along f%d at ppm = ", k));
  // The clamp keeps the loop inside the array whatever count holds; a negative count prints no
  // frequency.
  for (int i = 0; i < std::clamp<int>(b->count, 0, 4); ++i) LinkText(text, FormatC("%0.3f ; ", b->frequencies[i]));
  LinkText(text, FormatC("\rselectivity = %d", b->selectivity));
}

void ReportLP(std::string& text, const Plan& plan, int k) {
  const auto* b = StepOf<LinearPredictionStep>(plan, k, kLinearPrediction);
  if (!b) return;
  // A method beyond the table prints as empty parentheses instead of reading past the array.
  const char* method = b->method < 4 ? kLPMethodNames[b->method] : "";
  LinkText(text, FormatC("\r\rLinear Prediction (%s) along f%d", method, k));
  // Stops at the first zero signal count, the same end mark the stored form uses.
  for (int r = 0; r < 3 && b->signals[r] != 0; ++r)
    LinkText(text, FormatC("\rpoints from no. %d to no. %d predicted using %d exp. points and assuming %d signals",
                           b->first[r], b->last[r], b->equations[r], b->signals[r]));
}

// Returns the transform size of the step reported, or 1 when there is none.
int ReportFT(std::string& text, const Plan& plan, int k) {
  const auto* b = StepOf<FTOptions>(plan, k, kFourierTransform);
  if (!b) return 1;
  const unsigned flags = b->flags;
  // Weights are reported only with the apply bit set and at least one bit at position 8 or higher,
  // which is what a value above 0xFF means. Each line below then needs its own bit.
  if ((flags & kFTApplyWeights) && flags > 0xFF) {
    LinkText(text, FormatC("\r\rWeights along f%d", k));
    if (flags & kFTExpBroadening) LinkText(text, FormatC("\rexponential broadening = %0.2f Hz", b->coeff[0]));
    if (flags & kFTGaussianBroadening) LinkText(text, FormatC("\rgaussian multiplication = %0.2f Hz", b->coeff[1]));
    if (flags & kFTSineShift) LinkText(text, FormatC("\rsine bell shifted by %0.1f degrees", b->coeff[2]));
    if (flags & kFTSqrSineShift) LinkText(text, FormatC("\rsquared sine bell shifted by %0.1f degrees", b->coeff[3]));
    if (flags & kFTTruncate) LinkText(text, FormatC("\rcut after %0.1f%%", b->coeff[4]));
    if (flags & kFTFirstPointPremult) LinkText(text, FormatC("\rfirst point multiplied by %0.1f", b->coeff[5]));
  }
  LinkText(text, FormatC("\r\rFourier Transform along f%d using %d points\r", k, b->size));
  if (b->shuffle == 1) LinkText(text, "[phase sensitive]\r");
  if (b->shuffle == 2) LinkText(text, "[echo-antiecho]\r");
  struct Named {
    uint16_t bit;
    const char* name;
  };
  static constexpr Named kNamed[] = {{kFTQuadrature, "quadrature detection"},
                                     {kFTConjugate, "conjugation"},
                                     {kFTRealFT, "real FT"},
                                     {kFTLinearPrediction, "LP filling"},
                                     {kFTMagnitude, "magnitude representation"}};
  for (const auto& n : kNamed)
    if (flags & n.bit) LinkText(text, FormatC("%s; ", n.name));
  // ProcessingReport keeps this size for the lambda that ReportBaseline prints.
  return b->size;
}

// Goes by the presence of a step alone, not by a bit of the performed word. One dimension can
// report both an automatic correction and a polynomial.
void ReportBaseline(std::string& text, const Plan& plan, int i, const int size[4]) {
  if (const auto* b = StepOf<BaseplaneStep>(plan, i, kBaseplaneCorrection)) {
    if (b->function != 0) {
      LinkText(text, FormatC("\r\rAutomatic Polynomial Baseline Correction along f%d of order %d and moving "
                             "average filter %d",
                             i, b->order, b->movingAverage));
    } else {
      // Here order is the smoothness, and the exponent falls from 1 at order 0 to 0 at order 9.
      // With 1024 points the base is 4096, so order 0 gives 4096, order 3 gives 256 and order 9
      // gives 1. Without a reported transform size[i] is 1 and the base is 4.
      const double lambda = std::pow(4.0 * size[i], (9.0 - b->order) / 9.0);
      LinkText(text, FormatC("\r\rBaseline Correction along f%d by a Whittaker Smoother with lambda = %0.0f and "
                             "moving average filter = %d",
                             i, lambda, b->movingAverage));
    }
    if (b->restricted) LinkText(text, FormatC("\rrestricted from %0.3f to %0.3f ppm", b->from, b->to));
  }
  if (const auto* b = StepOf<PolynomialStep>(plan, i, kPolynomial)) {
    LinkText(text, "\r\rPolynomial Baseline Correction with the following coefficients :\r");
    // The constant term comes first. A negative order leaves the heading without values.
    for (int c = 0; c <= std::min<int>(b->order, 7); ++c) LinkText(text, FormatC("%0.3f ; ", b->coefficients[c]));
  }
}

}  // namespace

void LinkText(std::string& text, const char* piece, size_t size) {
  // An empty string_view may carry a null pointer, so both parts are tested before the append.
  if (piece && size) text.append(piece, size);
}

std::string ProcessingReport(const Plan& plan, uint32_t performed) {
  std::string text;
  LinkText(text, "====  Processing Parameters  ====");
  // Element 0 is unused so that the dimension number can serve as the index. A 1 stays where no
  // transform is reported.
  int size[4] = {1, 1, 1, 1};  // transform size of each dimension in the report
  for (int k = 3; k >= 1; --k) {
    // Each dimension has its own byte in performed: f1 uses bits 8 to 10, f2 bits 16 to 18 and f3
    // bits 24 to 26. With performed equal to 0x10100 the transforms of f2 and f1 are reported, in
    // that order.
    const int shift = 8 * k;
    if (performed & (2u << shift)) ReportSuppression(text, plan, k);
    if (performed & (4u << shift)) ReportLP(text, plan, k);
    if (performed & (1u << shift)) size[k] = ReportFT(text, plan, k);
  }
  // Must follow the loop above, which collects the transform sizes that the Whittaker lambda
  // needs.
  for (int i = 1; i <= 3; ++i) ReportBaseline(text, plan, i, size);
  if (performed & 0x40) LinkText(text, "\r\rsymmetrization of the square matrix");
  if (performed & 0x80) LinkText(text, "\r\rremoval of t-1 noise");
  if (performed & 0x10) LinkText(text, "\r\rtilting");
  if (performed & 0x20) LinkText(text, "\r\rsymmetrization of the rectangular matrix");
  // Bits 27 to 30 lie in the same byte as f3's three bits, just above them. Both DOSY steps are
  // looked up in dimension 1, and a set bit without its step prints nothing.
  if (performed & (1u << 27))
    if (const auto* b = StepOf<MonoExponentialFitStep>(plan, 1, kMonoExponentialFit)) {
      LinkText(text, "\r\rDOSY monoexponential model:");
      LinkText(text, FormatC("\rD from %0.3e to %0.3e", b->minD, b->maxD));
      LinkText(text, FormatC("\rfrom %0.3f to %0.3f ppm", b->minPpm, b->maxPpm));
      LinkText(text, FormatC("\racceptable signal / noise = %0.3f", b->signalToNoise));
      LinkText(text, FormatC("\rrows = %d; smoothing = %d; Max width = %d points", b->rows, b->smooth, b->maxSigma));
    }
  if (performed & (1u << 28))
    if (const auto* b = StepOf<QRDosyStep>(plan, 1, kQRDosy)) {
      LinkText(text, "\r\rDOSY multi-exponential decomposition:\rD = ");
      for (int c = 0; c < std::min<int>(b->count, 5); ++c) LinkText(text, FormatC("%0.5e ; ", b->D[c]));
      LinkText(text, FormatC("\rfrom %0.3f to %0.3f ppm", b->minPpm, b->maxPpm));
      LinkText(text, FormatC("\racceptable signal / noise = %0.3f", b->signalToNoise));
      LinkText(text, FormatC("\rsmoothing = %d", b->smooth));
      LinkText(text, FormatC("\rIgnore components under %d%% of the max", b->over));
    }
  if (performed & (1u << 29)) LinkText(text, "\r\rdirect covariance");
  if (performed & (1u << 30)) LinkText(text, "\r\rindirect covariance");
  LinkText(text, "\r\r\r");
  return text;
}

void CopyProcessing(const Plan& plan, uint32_t performed) {
  std::string text;
  try {
    // The report is built before the clipboard call, so running out of memory here leaves the
    // clipboard untouched.
    text = ProcessingReport(plan, performed);
  } catch (const std::bad_alloc&) {
    return;
  }
  if (CopyThisText(text, kUTF8PlainText, 1) == 0) PlaySound("Ping");
}
