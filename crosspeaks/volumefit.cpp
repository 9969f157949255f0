// The fit of the regions: five parameters per peak (centres x0, y0 in points from the box's
// corner, 1/e half widths wx, wy in points, volume V in points^2 x intensity) adjusted by the
// bounded simplex so that the sum of the Gaussians matches the data over the mask.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/simplex.h"
#include "core/spectrum.h"
#include "crosspeaks/cpregion.h"
#include "crosspeaks/fitplane.h"
#include "document/nmrdocument.h"
#include "platform/services.h"

namespace {

// The parameters of peak q fill places 5q to 5q + 4 in the order x0, y0, wx, wy, V. StartPeak,
// WriteBack and Merit rely on this order and must change together.
constexpr int kParameters = 5;
// The narrowest width the fit may reach, points: keeps the model finite.
constexpr double kNarrowest = 1e-3;

struct Axis {
  const NMRFrame* frame;
  double perHz;  // points per Hz
};

Axis AxisOf(const NMRFrame& f) {
  // The range in ppm times MHz is the width in Hz: 1024 points over 10 ppm at 500 MHz are 5000 Hz,
  // or 0.2048 points per Hz. An empty range gives 0, which FitRegion refuses.
  const double hz = static_cast<double>(f.range) * f.MHz;
  return {&f, hz != 0 ? f.pts / hz : 0};
}

struct Start {
  std::vector<double> x, step, lower, upper;
};

// Start, step and bounds of one peak, appended; false when it has no start volume.
bool StartPeak(const CrossPeak& peak, int o, const CPRegion& r, const FitPlane& plane, const Axis& ax,
               const Axis& ay, const int32_t* options, Start& st) {
  const CPEntry& h = peak.entry[o];
  const CPEntry& v = peak.entry[1 - o];
  double sx = h.sigma, sy = v.sigma, volume = h.volume;
  // The result of an earlier fit is the start of the next one. With no volume, or a width below
  // 0.1 Hz, the start is a guess: 2 points wide on each axis, with the height read from the peak's
  // own point.
  if (volume == 0 || sx < 0.1 || sy < 0.1) {
    sx = 2 / ax.perHz;
    sy = 2 / ay.perHz;
    // A Gaussian of height h and 1/e half widths sx, sy has the volume h x pi x sx x sy. For
    // height 100 and 2 points each way, V below becomes about 1257 points^2 x intensity.
    volume = plane.at(ValidIndex(*ax.frame, h.ppm), ValidIndex(*ay.frame, v.ppm)) * std::numbers::pi * sx * sy;
  }
  // Nothing may be appended before this return, or the vectors would no longer match FitRegion's
  // list of fitted peaks.
  if (!(volume != 0) || !std::isfinite(volume)) return false;
  auto add = [&st](double x, double step, double a, double b) {
    st.x.push_back(x);
    st.step.push_back(step);
    // The bounds may arrive in either order: a negative peak with V = -8 passes -2 and -32, and
    // the lower bound must be -32.
    st.lower.push_back(std::min(a, b));
    st.upper.push_back(std::max(a, b));
  };
  const double x0 = PpmToIndex(*ax.frame, h.ppm) - r.xmin;
  // Thousandths of a ppm to points: an option of 10 on 1024 points over 10 ppm lets the centre
  // move 1.024 points either way.
  const double dx = std::fabs(ax.frame->pts * 0.001 * options[kFitXTolerance] / ax.frame->range);
  add(x0, 0.2, x0 - dx, x0 + dx);
  const double y0 = PpmToIndex(*ay.frame, v.ppm) - r.ymin;
  const double dy = std::fabs(ay.frame->pts * 0.001 * options[kFitYTolerance] / ay.frame->range);
  add(y0, 0.2, y0 - dy, y0 + dy);
  // Half widths at half height in Hz become 1/e half widths in points: 2 Hz at 0.2048 points per
  // Hz give about 0.49. The floor matters for an option of 0, since Merit divides by the width.
  auto width = [](double lowHz, double highHz, double perHz) {
    return std::pair{std::max(kNarrowest, lowHz * kHalfHeightToSigma * perHz),
                     std::max(kNarrowest, highHz * kHalfHeightToSigma * perHz)};
  };
  const auto [wxLow, wxHigh] = width(options[kFitXMinWidth], options[kFitXMaxWidth], ax.perHz);
  add(sx * ax.perHz, 0.5, wxLow, wxHigh);
  const auto [wyLow, wyHigh] = width(options[kFitYMinWidth], options[kFitYMaxWidth], ay.perHz);
  add(sy * ay.perHz, 0.5, wyLow, wyHigh);
  const double V = ax.perHz * ay.perHz * volume;
  add(V, 0.125 * V, V / 4, 4 * V);
  return true;
}

void WriteBack(CrossPeak& peak, int o, const CPRegion& r, const double* p, const Axis& ax, const Axis& ay) {
  CPEntry& h = peak.entry[o];
  CPEntry& v = peak.entry[1 - o];
  // Undoes the conversions of StartPeak: points^2 back to Hz^2 here, the box corner added to the
  // centres and points back to Hz for the widths below.
  const float volume = static_cast<float>(p[4] / (ax.perHz * ay.perHz));
  h.volume = v.volume = volume;
  h.ppm = static_cast<float>(index2ppm(*ax.frame, r.xmin + p[0]));
  v.ppm = static_cast<float>(index2ppm(*ay.frame, r.ymin + p[1]));
  h.sigma = static_cast<float>(p[2] / ax.perHz);
  v.sigma = static_cast<float>(p[3] / ay.perHz);
  // Runs after both shifts are stored, because the mean is taken over the entries' current ppm.
  // The changed mean may break the order of the class list, so the list is flagged for
  // SortFrequencies.
  for (CPEntry* e : {&h, &v}) {
    if (!e->resonance) continue;
    AverageResonance(*e->resonance);
    if (gCPM && e->nucleusClass < kNucleusClasses) gCPM->needsSort[e->nucleusClass] = 1;
  }
}

void FitRegion(CPRegion& r, const FitPlane& plane, const Spectrum& s, const int32_t* options) {
  const Axis ax = AxisOf(s.frame[s.Xindex]), ay = AxisOf(s.frame[s.Yindex]);
  // StartPeak and WriteBack divide by these scales, so a zero or non-finite one must stop here.
  if (ax.perHz <= 0 || ay.perHz <= 0 || !std::isfinite(ax.perHz) || !std::isfinite(ay.perHz)) return;
  // With no point in the mask the merit would be 0 for any parameters, and the result would mean
  // nothing.
  if (std::none_of(r.mask.begin(), r.mask.end(), [](uint8_t m) { return m != 0; })) return;
  // The peaks with a start volume, in the region's order, take part; the others stay.
  Start st;
  std::vector<CrossPeak*> fitted;
  std::vector<int> orientation;
  for (CrossPeak* peak : r.peaks) {
    const int o = PlotOrientation(*peak, s);
    // StartPeak appends only when it succeeds, so the parameter vectors, fitted and orientation
    // grow in step. A peak left out adds nothing to the model.
    if (o < 0 || !StartPeak(*peak, o, r, plane, ax, ay, options, st)) continue;
    fitted.push_back(peak);
    orientation.push_back(o);
  }
  if (fitted.empty()) return;
  r.data.resize(r.mask.size());
  size_t k = 0;
  // Same row order as the mask, so one index serves data, mask and model in Merit.
  for (int32_t j = r.ymin; j < r.ymax; ++j)
    for (int32_t i = r.xmin; i < r.xmax; ++i) r.data[k++] = plane.at(i, j);
  r.model.assign(r.mask.size(), 0.0f);
  // Merit takes the number of peaks from here, so it must be set before the search starts.
  r.fitted = static_cast<int32_t>(fitted.size());
  const int n = kParameters * r.fitted;
  const int evaluations = std::max(options[kFitIterations], 1);
  // A convergence of 1000 gives a tolerance of 0.001; raising it to at least 1 avoids a division
  // by zero.
  const double tolerance = 1.0 / std::max(options[kFitConvergence], 1);
  // An empty best makes Merit accept the first finite point, whatever bestMerit holds from before.
  r.best.clear();
  // A search that runs out of evaluations leaves the start in x; the best point it met is the
  // fit's result then.
  if (!simplex(st.x.data(), st.step.data(), st.lower.data(), st.upper.data(), n, evaluations, tolerance, Merit, &r) &&
      r.best.size() == st.x.size())
    st.x = r.best;
  for (size_t p = 0; p < fitted.size(); ++p)
    WriteBack(*fitted[p], orientation[p], r, st.x.data() + kParameters * p, ax, ay);
  r.data = {};
  r.model = {};
  r.scratch = {};
  r.best = {};
  r.fitted = 0;
}

}  // namespace

double Merit(const double* p, void* context) {
  CPRegion& r = *static_cast<CPRegion*>(context);
  const int32_t w = r.width(), h = r.height();
  const int32_t peaks = r.fitted;
  // Per peak: its height, its vertical factor on the current row and its horizontal factor at
  // every column of the box.
  r.scratch.resize(static_cast<size_t>(peaks) * (w + 2));
  // One buffer in three parts: for 2 peaks and 5 columns the 14 values are heights at 0 and 1, row
  // factors at 2 and 3, and column factors from 4 to 13.
  double* height = r.scratch.data();
  double* gy = height + peaks;
  double* gx = gy + peaks;
  for (int32_t q = 0; q < peaks; ++q) {
    const double* pp = p + kParameters * q;
    height[q] = pp[4] / (std::numbers::pi * pp[2] * pp[3]);
    for (int32_t i = 0; i < w; ++i) {
      // Point i is taken at its centre, i + 0.5: with x0 = 3.5 and wx = 2, point 3 gets 1 and
      // point 5 gets 1/e. As the Gaussian is a product of an x and a y factor, a 20 by 30 box
      // costs 50 exponentials per peak instead of 600.
      const double d = (i + 0.5 - pp[0]) / pp[2];
      gx[static_cast<size_t>(q) * w + i] = std::exp(-d * d);
    }
  }
  double merit = 0;
  for (int32_t j = 0; j < h; ++j) {
    for (int32_t q = 0; q < peaks; ++q) {
      const double* pp = p + kParameters * q;
      const double d = (j + 0.5 - pp[1]) / pp[3];
      // The height is folded into the row factor, so the inner loop needs one multiplication per
      // peak.
      gy[q] = height[q] * std::exp(-d * d);
    }
    const size_t row = static_cast<size_t>(j) * w;
    for (int32_t i = 0; i < w; ++i) {
      // Points outside the mask do not count, and their model value stays at the 0 set by
      // FitRegion.
      if (!r.mask[row + i]) continue;
      double model = 0;
      for (int32_t q = 0; q < peaks; ++q) model += gy[q] * gx[static_cast<size_t>(q) * w + i];
      r.model[row + i] = static_cast<float>(model);
      const double e = model - r.data[row + i];
      merit += e * e;
    }
  }
  // Keeps the best point for a search that runs out of evaluations; a NaN or infinite merit is
  // never kept, though it is still returned.
  if (std::isfinite(merit) && (r.best.empty() || merit < r.bestMerit)) {
    r.best.assign(p, p + kParameters * peaks);
    r.bestMerit = merit;
  }
  return merit;
}

void BiDeconvolution(CPRegionList& regions, int count, const Spectrum& s, const int32_t options[kFittingOptions]) {
  // The plane points into the spectrum's own data, so that must not be resized while the regions
  // are fitted.
  const FitPlane plane = FitPlane::Of(s);
  if (!plane.valid()) return;
  for (int i = 0; i < count && i < static_cast<int>(regions.size()); ++i)
    if (regions[static_cast<size_t>(i)]) FitRegion(*regions[static_cast<size_t>(i)], plane, s, options);
}

int FitCrossPeakVolumes(ManagedExperiment& e, const std::vector<CrossPeak*>& peaks, float threshold) {
  if (!gCPM || !e.document || !e.document->spectrum || peaks.empty()) return 0;
  const Spectrum& s = *e.document->spectrum;
  const int32_t useic = gCPM->options[kFitUseIntegrals];
  // Option 0 gives no integrals, so the boxes are grown; 1 takes the integral box with threshold
  // 0; another value takes the box but keeps the caller's threshold.
  const IntegralList* integrals = useic != 0 ? &e.document->integrals : nullptr;
  SetCursor(30);
  CPRegionList regions;
  for (CrossPeak* peak : peaks)
    if (std::unique_ptr<CPRegion> r = CPRegionMake(*peak, integrals, s, useic == 1, threshold))
      regions.push_back(std::move(r));
  const int count = MergeNearRegions(regions);
  if (count > 0) BiDeconvolution(regions, count, s, gCPM->options);
  // Reached after a refused merge too, so the regions are freed and the cursor reset before the
  // early return.
  for (auto& r : regions) CPRegionForget(r);
  SetCursor(0);
  if (count == 0) return 0;
  // Marks the simulated spectrum stale, since the peaks it was built from may have changed.
  e.modelSize = 0;
  SetCPMDirty(true);
  return 1;
}
