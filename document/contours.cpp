// Contour maps: the marching-squares tracer and the one-pixel-per-cell image of live redraws.
#include <algorithm>
#include <cmath>
#include <new>

#include "document/spectrumdrawing.h"

bool gDrawingFast = false;

namespace {

// The ascending levels threshold * ratio^k, k = 0 .. count - 1 (equal levels once).
std::vector<double> Levels(const Layout& layout, int count) {
  // Threshold 8, ratio 0.5 and count 3 give 8, 4, 2, returned as 2, 4, 8. Both drawing routines
  // depend on the ascending order to stop early. A level that overflows to infinity is left out.
  std::vector<double> levels;
  double t = layout.threshold;
  for (int k = 0; k < count; ++k, t *= layout.ratio)
    if (std::isfinite(t)) levels.push_back(t);
  std::sort(levels.begin(), levels.end());
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
  return levels;
}

}  // namespace

// Walks the cells between neighbouring points and adds, for each level, the line segments that
// cross the cell. A nonzero sign negates the values, so the same loop traces the negative
// contours. Points are in column and row indices, mapped through m. The result is empty when there
// are no levels, no crossings, fewer than 2 points along a side, or not enough memory.
std::optional<DrawPath> SlowContours(const float* values, int sign, int64_t columns, int64_t rows,
                                     int64_t rowStride, const Layout& layout, const AffineTransform& m) {
  const int count = layout.ContourLev[sign ? 1 : 0];
  if (count <= 0 || !values || columns < 2 || rows < 2) return std::nullopt;
  DrawPath path;
  try {
    const std::vector<double> levels = Levels(layout, count);
    if (levels.empty()) return std::nullopt;
    const double lowest = levels.front(), highest = levels.back();
    const double s = sign ? -1.0 : 1.0;
    // Crossing of level t on the edge from point (x0, y0) valued a to (x1, y1) valued b. Every edge
    // is computed from the same end by both cells that share it, so they get the same point.
    bool move = true;
    auto cross = [&](double x0, double y0, double a, double x1, double y1, double b, double t) {
      // A value equal to the level counts as above it at both ends, so a cell has 0, 2 or 4
      // crossings and the points always pair up. It also ensures that a and b differ before the
      // division. From a = 2 to b = 6, level 3 lies at f = 0.25.
      if ((a >= t) == (b >= t)) return;
      double f = (t - a) / (b - a);
      DPoint p = m.apply({x0 + f * (x1 - x0), y0 + f * (y1 - y0)});
      if (move)
        path.moveTo(p.x, p.y);
      else
        path.lineTo(p.x, p.y);
      // Crossings alternate between starting a segment and ending it. A saddle cell with four
      // crossings gives two segments, left to top and right to bottom.
      move = !move;
    };
    for (int64_t r = 0; r + 1 < rows; ++r) {
      const float* lo = values + r * rowStride;  // row r
      const float* hi = lo + rowStride;          // row r + 1
      const double y0 = static_cast<double>(r), y1 = y0 + 1;
      for (int64_t c = 0; c + 1 < columns; ++c) {
        double v00 = s * lo[c], v10 = s * lo[c + 1], v01 = s * hi[c], v11 = s * hi[c + 1];
        double mn = std::min(std::min(v00, v10), std::min(v01, v11));
        double mx = std::max(std::max(v00, v10), std::max(v01, v11));
        // Cells wholly below the lowest level or above the highest one are skipped before the
        // levels are tried.
        if (!(mx >= lowest) || !(mn <= highest)) continue;
        // Tested value by value because std::min and std::max can pass over a NaN, depending on
        // its position among the arguments.
        if (std::isnan(v00) || std::isnan(v10) || std::isnan(v01) || std::isnan(v11)) continue;
        const double x0 = static_cast<double>(c), x1 = x0 + 1;
        for (double t : levels) {
          if (t > mx) break;
          if (t < mn) continue;
          move = true;
          cross(x0, y0, v00, x0, y1, v01, t);  // left
          cross(x0, y0, v00, x1, y0, v10, t);  // top
          cross(x1, y0, v10, x1, y1, v11, t);  // right
          cross(x0, y1, v01, x1, y1, v11, t);  // bottom
        }
      }
    }
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  if (path.isEmpty()) return std::nullopt;
  return path;
}

void PixelatedContours(const float* values, int64_t columns, int64_t rows, int64_t rowStride,
                       const Layout& layout, const Color colours[2], DrawContext& ctx) {
  if (!values || columns < 1 || rows < 1 || columns > 1 << 20 || rows > 1 << 20) return;
  // Image rows are padded to a multiple of 4 pixels: 5 columns take 8, and 8 columns stay 8.
  const int64_t stride = (columns + 3) / 4 * 4;  // pixels per image row
  const int64_t bytes = stride * rows * 4;
  if (bytes > (int64_t(1) << 31)) return;
  uint8_t* buffer = new (std::nothrow) uint8_t[static_cast<size_t>(bytes)];
  if (!buffer) return;
  // From here the shared pointer owns the buffer and gives it to MyReleaseCallback when the last
  // holder goes, also on the early return below.
  std::shared_ptr<const uint8_t> pixels(buffer, MyReleaseCallback);
  // There is one cell fewer than points each way, so the first image row and the last column are
  // never written below and must start as 0.
  std::fill(buffer, buffer + bytes, uint8_t(0));
  std::vector<double> positive, negative;
  try {
    positive = Levels(layout, layout.ContourLev[0]);
    negative = Levels(layout, layout.ContourLev[1]);
  } catch (const std::bad_alloc&) {
    return;
  }
  uint32_t shades[2][3];
  FloatToPixel(colours[0], shades[0]);
  FloatToPixel(colours[1], shades[1]);
  for (int64_t r = 0; r + 1 < rows; ++r) {
    const float* lo = values + r * rowStride;
    const float* hi = lo + rowStride;
    // Rows are stored upside down: with 4 rows, data row 0 goes to image row 3 and data row 2 to
    // image row 1.
    uint32_t* out = reinterpret_cast<uint32_t*>(buffer) + (rows - 1 - r) * stride;  // top row first
    for (int64_t c = 0; c + 1 < columns; ++c) {
      const float v[4] = {lo[c], lo[c + 1], hi[c], hi[c + 1]};
      uint32_t pixel = 0;
      bool tryNegative = true;
      for (double t : positive) {
        // h counts the corners above the level. Corners 5, 5, 3, 3 with levels 2, 4, 8 give 4 at
        // level 2, so the search goes on, then 2 at level 4, which takes the middle shade of the
        // three.
        int h = (v[0] > t) + (v[1] > t) + (v[2] > t) + (v[3] > t);
        if (h == 4) {
          tryNegative = false;  // above this level: try the next one
          continue;
        }
        if (h > 0) pixel = shades[0][h - 1];
        // The negative levels are tried only if no corner exceeds the lowest positive level, or if
        // there are no positive levels.
        tryNegative = h == 0 && t == positive.front();
        break;
      }
      if (pixel == 0 && tryNegative) {
        for (double t : negative) {
          // Negative levels are stored as positive numbers and mirrored here: level 2 looks for
          // corners below -2.
          double n = -t;
          int h = (v[0] < n) + (v[1] < n) + (v[2] < n) + (v[3] < n);
          if (h == 4) continue;
          if (h > 0) pixel = shades[1][h - 1];
          break;
        }
      }
      out[c] = pixel;
    }
  }
  ctx.saveGState();
  ctx.setInterpolationQuality(InterpolationQuality::Low);
  ctx.drawImage({0, 0, static_cast<double>(columns), static_cast<double>(rows)},
                PixelImage{static_cast<int>(columns), static_cast<int>(rows), stride * 4, pixels});
  ctx.restoreGState();
  // The quality is left at None for later drawing, whatever it was before the call.
  ctx.setInterpolationQuality(InterpolationQuality::None);
}
