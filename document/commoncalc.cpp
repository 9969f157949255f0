// The tick spacing of the scales: steps of 1, 2 or 5 times a power of ten, with 2 or 5 minor
// intervals, and the label format that suits the step.
#include <algorithm>
#include <cmath>

#include "document/scales.h"

namespace {

// Round half away from zero, as int(v + 0.5) and int(v - 0.5) do.
double RoundAway(double v) { return std::trunc(v + (v < 0 ? -0.5 : 0.5)); }

// The printf format of labels h apart: decimals enough for the step, or an exponent for large
// steps and for steps too small for a single decimal digit.
std::string LabelFormat(double h) {
  const double t = std::trunc(0.999999 - std::log10(2 * std::abs(h)));
  if (t > 7 || t < -2) return "%0.1e";
  if (t > 0) return "%#1." + std::to_string(static_cast<int>(t)) + "f";
  return "%0.0f";
}

}  // namespace

int CommonCalc(double start, double& span, double& end, std::string& format, double& first) {
  const double S = span;
  if (!(S > 0) || !std::isfinite(S) || !std::isfinite(start) || !std::isfinite(end)) return 0;
  // 1. The power of ten nearest to the span.
  const double f = std::pow(10.0, RoundAway(std::log10(S)));
  // 2. A major step of f/2, f, 2f or 5f.
  double step = 0;
  int intervals = 2;
  if (1.45 * S < f) {
    step = f / 2, intervals = 5;
  } else if (f <= 0.435 * S) {
    step = 5 * f, intervals = 5;
  } else {
    step = f < 0.725 * S ? 2 * f : f;
  }
  if (!(step > 0) || !std::isfinite(step)) return 0;
  // 3. Signed towards the end; the first major tick at or beyond the start.
  if (end < start) step = -step;
  double m = RoundAway(start / step) * step;
  if (step > 0 ? m < start : m > start) m += step;
  // 4. The first minor tick at or beyond the start, o minor steps before m.
  const double h = step / intervals;
  const double steps = (m - start) / h;
  const int o = std::isfinite(steps) ? static_cast<int>(std::clamp(steps, 0.0, double(intervals))) : 0;
  first = m - o * h;
  span = h;
  end += 0.001 * h;
  // 5. The label format, once per scale.
  if (format.empty()) format = LabelFormat(h);
  return intervals << 8 | (intervals - o);
}
