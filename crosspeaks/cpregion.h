// The 2D volume fit of cross peaks: each peak is a two-dimensional Gaussian; peaks whose
// footprints touch are grouped into regions fitted together by the bounded simplex, and the
// fitted volume, widths and shifts are written back into the peaks.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/integrals.h"
#include "crosspeaks/crosspeaks.h"

struct Spectrum;

// Regions merged beyond this many peaks are refused.
inline constexpr int kMostPeaksPerRegion = 10;
// 1 / sqrt(ln 2): a half width at half height to the 1/e half width.
inline constexpr double kHalfHeightToSigma = 1.2011224087864498;

// A box of data points (x horizontal, y vertical; min included, max excluded) and the peaks fitted
// together in it.
struct CPRegion {
  int32_t xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  int32_t count = 0;
  std::vector<uint8_t> mask;  // one byte per box point, row by row (ymin first); non-zero: fitted
  std::vector<CrossPeak*> peaks;
  // Only while fitting: the spectrum over the box, the model buffer and the peaks of the
  // parameter vector (those with a start volume).
  std::vector<float> data, model;
  int32_t fitted = 0;
  std::vector<double> scratch;  // the Gaussian factors of one evaluation
  std::vector<double> best;     // the lowest-merit point evaluated so far, and its merit
  double bestMerit = 0;

  int32_t width() const { return xmax - xmin; }
  int32_t height() const { return ymax - ymin; }
};
using CPRegionList = std::vector<std::unique_ptr<CPRegion>>;

// The region of one peak: the integral region that holds it when integrals are given (with
// wholeBox the threshold becomes 0), else the box grown from the peak's point while the values
// stay above threshold. Values are taken with the sign of the peak's point, so that a negative
// peak grows as a positive one does. None when the peak lies on neither orientation of the plot.
std::unique_ptr<CPRegion> CPRegionMake(CrossPeak& peak, const IntegralList* integrals, const Spectrum& s,
                                       bool wholeBox, float threshold);
// 1 when some point is in both masks.
int CPRegionOverlap(const CPRegion& a, const CPRegion& b);
// Merges overlapping regions in place and packs the survivors at the front (empty slots left
// null); their number, or 0 after the alert "Too Many Overlapping Peaks".
int MergeNearRegions(CPRegionList& regions);
// Fits the first count regions and writes the results into their peaks. A region with an empty
// mask, and a peak whose start volume is 0, stay as they are.
void BiDeconvolution(CPRegionList& regions, int count, const Spectrum& s, const int32_t options[kFittingOptions]);
// The sum of squares of model - data over the masked points; data is the CPRegion.
double Merit(const double* parameters, void* region);
void CPRegionForget(std::unique_ptr<CPRegion>& region);

// The fit action of the cross-peak tool on the experiment's document: a region per peak, merged,
// fitted with the manager's options, the document's integral regions when useic is set, and the
// threshold of the current inset. 1 when the fit ran (the model is then stale and the manager
// edited), 0 when it was refused or had nothing to fit.
int FitCrossPeakVolumes(ManagedExperiment& experiment, const std::vector<CrossPeak*>& peaks, float threshold);
