// The baseline commands of the document: the automatic baseline of each axis kept as a plan
// step (kind 4), the manual polynomial of a 1D spectrum (kind 3, subtracted at display), the
// straight line, and the preview of the baseline sheet drawn into the overlay.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/plan.h"
#include "core/spectrum.h"

struct NMRdocument;

// One axis listed by the baseline sheet, in application order.
struct BaselineAxis {
  float from = 0, to = 0;  // ppm, the fitted range
  int16_t filter = 0;      // half width of the moving sums that find the signals, points
  uint8_t xyz = 0;         // 0 shown as X, 1 Y, 2 Z, 3 not shown
  uint8_t mItem = 0;       // polynomial order + 1, or 0 when the axis is not corrected
  uint8_t partial = 0;     // a restricted range applies
  uint8_t full = 0;        // no range and no selection
  uint8_t poly = 0;        // 1 polynomial, 0 Whittaker smoother
  uint8_t findex = 0;      // dimension number
};

// The baseline sheet's storage; the sheet owns it.
struct BaselineStorage {
  NMRdocument* document = nullptr;
  int count = 0;                 // axes listed
  std::vector<float> preview;    // 1D: the baseline of the first axis, one row
  double coefficients[8] = {};   // the polynomial of the preview
  BaselineAxis axes[3];
};

// DoAutoBaseline modes.
enum BaselineMode {
  kBaselineOpenSheet = 0,
  kBaselinePreview = 1,
  kBaselineApplySteps = 3,
  kBaselineApplySheet = 4,
  kBaselineStoreAndReopen = 5,
};

// The baseline step of dimension d, appended when missing (existed tells whether it was there).
// None for dimension 0, an axis of fewer than 32 points or an index axis.
BaseplaneStep* GetStoredBase(int d, Plan& plan, const NMRFrame frames[4], bool& existed);

// Modes above. storage is the sheet's (none from the menu and the replay).
void DoAutoBaseline(NMRdocument& doc, BaselineStorage* storage, int mode);
// With values: adds them to the first order + 1 coefficients of the manual polynomial (made
// when missing), whose order grows to order (at most 7). Without: the polynomial is cleared.
void DoManualBaseline(NMRdocument& doc, int ignored, const double* values, int order);
// 1D: a straight line through the ends joins the manual polynomial; 2D: every row loses its
// offset. Not recorded as processing.
void DoStraight(NMRdocument& doc);
// Draws the spectrum once into the overlay with row in place of its display buffer.
void BaselineFeedback(NMRdocument& doc, const std::vector<float>& row);
