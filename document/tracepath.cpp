// The decimated trace path: drawing cost follows the page width, not the number of points.
#include <algorithm>
#include <cmath>
#include <new>

#include "document/spectrumdrawing.h"

// Splits the trace into floor(count / step) columns and keeps the lowest and highest point of
// each, so peaks survive. For 1000 points, step 10 gives 100 columns and at most 200 vertices;
// step 2 gives 500 columns, which saves nothing, so every point is drawn.
std::optional<DrawPath> MakePath(const float* values, int64_t count, const AffineTransform& m,
                                 double step, double b1, double b2) {
  // Written as a negation so that a NaN step is refused too.
  if (!values || count <= 0 || !(step >= 0)) return std::nullopt;
  // A step of 0 asks for no decimation at all.
  double columns = step > 0 ? std::floor(count / step) : static_cast<double>(count);
  if (!(columns >= 1)) return std::nullopt;
  // The cap keeps the cast and the later 2 * n within int64_t.
  const int64_t n = columns > 1e12 ? int64_t(1e12) : static_cast<int64_t>(columns);
  const double lo = std::min(b1, b2), hi = std::max(b1, b2);
  auto vertex = [&](DrawPath& path, int64_t i, double v, bool first) {
    DPoint p = m.apply({static_cast<double>(i), v});
    if (first)
      path.moveTo(p.x, p.y);
    else
      path.lineTo(p.x, p.y);
  };
  DrawPath path;
  try {
    if (2 * n >= count) {
      // Every point, limited only from above.
      path.reserve(static_cast<size_t>(count));
      for (int64_t i = 0; i < count; ++i)
        if (!std::isnan(values[i])) vertex(path, i, std::min<double>(values[i], hi), path.isEmpty());
      if (path.isEmpty()) return std::nullopt;
      return path;
    }
    path.reserve(static_cast<size_t>(2 * n + 1));
    int64_t next = 0;  // first point of the column
    for (int64_t col = 0; col < n; ++col) {
      // The last column runs to the final point and takes the remainder: with 1005 points and step
      // 10, column 99 covers 991 to 1004.
      int64_t end = col == n - 1 ? count - 1
                                 : std::min<int64_t>(count - 1, static_cast<int64_t>((col + 1) * step));
      if (end < next) continue;
      int64_t iMin = -1, iMax = -1;
      float vMin = 0, vMax = 0;
      for (int64_t i = next; i <= end; ++i) {
        float v = values[i];
        if (std::isnan(v)) continue;  // a missing point draws nothing
        if (iMin < 0 || v < vMin) vMin = v, iMin = i;
        if (iMax < 0 || v > vMax) vMax = v, iMax = i;
      }
      next = end + 1;
      if (iMin < 0) continue;
      double a = std::clamp<double>(vMin, lo, hi), b = std::clamp<double>(vMax, lo, hi);
      bool first = path.isEmpty();
      // The two extremes are joined in index order, so the line never runs backwards. A flat or
      // single-point column gives one vertex.
      if (iMin == iMax) {
        vertex(path, iMin, a, first);
      } else if (iMin < iMax) {
        vertex(path, iMin, a, first);
        vertex(path, iMax, b, false);
      } else {
        vertex(path, iMax, b, first);
        vertex(path, iMin, a, false);
      }
    }
    if (path.isEmpty()) return std::nullopt;
  } catch (const std::bad_alloc&) {
    // Running out of memory gives no path, just as empty data does, and ColorPath then draws
    // nothing.
    return std::nullopt;
  }
  return path;
}

void ColorPath(DrawContext& ctx, const std::optional<DrawPath>& path, const Color& colour) {
  if (!path) return;
  ctx.setStrokeColor(colour);
  ctx.strokePath(*path);
}
