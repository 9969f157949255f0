// What the horizontal and vertical scales share: the fragments of an axis as drawn, the walk
// over the ticks of one fragment, break marks, labels and the grid positions.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "document/scales.h"
#include "platform/drawcontext.h"

namespace scaleticks {

// One fragment of a scale: page coordinates along the axis of its two ends (from, the low-ppm
// end: right or top; to, the high-ppm end) and the label values there.
struct Fragment {
  double from = 0, to = 0;
  double fromValue = 0, toValue = 0;
};

inline bool Finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

// Calls tick(value, major) for every tick of a fragment, at most kMaxTicksPerFragment, with
// labelSpacing points between labels; none when the fragment has no usable span.
template <class F>
void ForEachTick(const Fragment& fragment, double labelSpacing, std::string& format, F&& tick) {
  double span = std::abs((fragment.toValue - fragment.fromValue) / (fragment.to - fragment.from)) * labelSpacing;
  double end = fragment.toValue, first = 0;
  const int packed = CommonCalc(fragment.fromValue, span, end, format, first);
  if (packed == 0) return;
  const int intervals = TickIntervals(packed);
  int k = FirstTickIndex(packed);
  for (int i = 0; i < kMaxTicksPerFragment; ++i, ++k) {
    double v = first + i * span;
    if (span > 0 ? v > end : v < end) break;
    if (std::abs(v) < 1e-9 * std::abs(span)) v = 0;  // a tick at zero reads "0", never "-0"
    tick(v, k % intervals == 0);
  }
}

// A 6-point diagonal stroke centred on (x, y), where a fragment meets a gap.
inline void BreakMark(DrawPath& path, double x, double y) {
  path.moveTo(x - 3, y - 3);
  path.lineTo(x + 3, y + 3);
}

// A label value printed with the scale's format (always with a decimal point).
std::string FormatLabel(const std::string& format, double value);

// Grid positions along an axis, at most limit of them.
class GridPositions {
 public:
  GridPositions(bool on, double limit) : on_(on), limit_(std::isfinite(limit) ? limit : 0) {}
  void add(double p) {
    if (on_ && std::isfinite(p) && static_cast<double>(positions_.size()) < limit_) positions_.push_back(p);
  }
  bool on() const { return on_; }
  const std::vector<double>& positions() const { return positions_; }

 private:
  bool on_;
  double limit_;
  std::vector<double> positions_;
};

// The grid colour: light grey when the grid is drawn alone, translucent grey over a plot.
const Color& GridColor(int options);

}  // namespace scaleticks
