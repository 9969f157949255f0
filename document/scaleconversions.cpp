// Conversions between scale labels (points, Hz, ppm, seconds, intensity) and page coordinates.
#include <algorithm>
#include <cmath>

#include "document/brokenaxis.h"
#include "document/scales.h"

namespace {

// a / b, or 0 when b is 0 or the quotient is not finite (degenerate frames and boxes).
double Ratio(double a, double b) {
  const double q = b != 0 ? a / b : 0;
  return std::isfinite(q) ? q : 0;
}

// Spectral width in Hz.
double SpectralWidth(const NMRFrame& f) { return static_cast<double>(f.range) * f.MHz; }

// A label of a frequency dimension in ppm.
double LabelToPpm(const NMRFrame& f, int unit, double value) {
  switch (unit) {
    case kScalePoints:
      return f.start + f.range * Ratio(f.pts - value, f.pts);
    case kScaleHz:
      return Ratio(value, f.MHz);
    default:
      return value;
  }
}

double PpmToLabel(const NMRFrame& f, int unit, double ppm) {
  switch (unit) {
    case kScalePoints:
      return Ratio((static_cast<double>(f.range) + f.start - ppm) * f.pts, f.range);
    case kScaleHz:
      return ppm * f.MHz;
    default:
      return ppm;
  }
}

// Time domain: a label (points, or seconds) to a position origin .. origin + length over the
// points, and back with the position clamped to the box.
double TimeLabelToPixel(const NMRFrame& f, int unit, double value, double origin, double length) {
  if (unit != kScalePoints) value *= SpectralWidth(f);
  return origin + Ratio((value - f.timeshift) * length, f.pts);
}

double TimePixelToLabel(const NMRFrame& f, int unit, double position, double origin, double length) {
  const double fraction = std::clamp(Ratio(position - origin, length), 0.0, 1.0);
  const double points = f.pts * fraction + f.timeshift;
  return unit != kScalePoints ? Ratio(points, SpectralWidth(f)) : points;
}

}  // namespace

double XPixelForLabel(const Layout& layout, const NMRFrame& frame, bool timeDomain, int unit, double value) {
  if (timeDomain) return TimeLabelToPixel(frame, unit, value, layout.box.x, layout.box.width);
  return PpmToDocX(layout, LabelToPpm(frame, unit, value));
}

double YPixelForLabel(const Layout& layout, const NMRFrame& frame, bool timeDomain, int unit, double value) {
  if (!layout.is2D()) return PpmToDocY(layout, value);  // an intensity
  if (timeDomain) return TimeLabelToPixel(frame, unit, value, layout.box.y, layout.box.height);
  return PpmToDocY(layout, LabelToPpm(frame, unit, value));
}

double XLabelForPixel(const Layout& layout, const NMRFrame& frame, bool timeDomain, int unit, double x) {
  if (timeDomain) return TimePixelToLabel(frame, unit, x, layout.box.x, layout.box.width);
  return PpmToLabel(frame, unit, DocXtoppm(layout, x));
}

double YLabelForPixel(const Layout& layout, const NMRFrame& frame, bool timeDomain, int unit, double y) {
  if (!layout.is2D()) return DocYtoppm(layout, y);
  if (timeDomain) return TimePixelToLabel(frame, unit, y, layout.box.y, layout.box.height);
  return PpmToLabel(frame, unit, DocYtoppm(layout, y));
}
