// The region of the signal under a click: in 1D the interval between the lowest points on either
// side, in 2D the box grown around the top while the signal goes on.
#include <algorithm>
#include <cmath>

#include "core/dataview.h"
#include "core/integrals.h"

namespace {

// One walk of FindInterval from a in steps of step up to and including index bound: the index of
// the lowest value met (never a itself), or -1; the walk stops after the first value below
// threshold.
int32_t LowestOnWalk(const float* v, int32_t a, int step, int32_t bound, double threshold) {
  double lowest = v[a];
  int32_t at = -1;
  if (v[a] < threshold) return at;
  for (int32_t k = a + step; step > 0 ? k <= bound : k >= bound; k += step) {
    if (v[k] < lowest) {
      lowest = v[k];
      at = k;
    }
    if (v[k] < threshold) break;
  }
  return at;
}

}  // namespace

int FindInterval(const float* values, int32_t n, int32_t& from, int32_t& to, double threshold) {
  const int32_t a = from;
  if (!values || a < 0 || a >= n) return 0;
  const int32_t reach = n / 32;
  const int32_t left = LowestOnWalk(values, a, -1, std::max(2, a - reach + 1), threshold);
  const int32_t right = LowestOnWalk(values, a, +1, std::min(n - 3, a + reach - 1), threshold);
  if (left < 0 || right < 0) return 0;
  from = left;
  to = right;
  return 1;
}

int FindRect(const float* plane, int32_t rows, int32_t columns, int32_t box[4], double threshold) {
  if (!plane || rows < 1 || columns < 1 || rows > 32767 || columns > 32767) return 0;
  int32_t x = box[0], y = box[1];
  if (x < 0 || x >= columns || y < 0 || y >= rows) return 0;
  auto at = [&](int32_t c, int32_t r) { return static_cast<double>(plane[static_cast<int64_t>(r) * columns + c]); };
  const double sg = at(x, y) >= 0 ? 1 : -1;
  if (!(sg * at(x, y) >= threshold)) return 0;

  // Climb to the top.
  for (;;) {
    int32_t bx = x, by = y;
    double best = sg * at(x, y);
    for (int32_t c = std::max(x - 1, 0); c <= std::min(x + 1, columns - 1); ++c)
      for (int32_t r = std::max(y - 1, 0); r <= std::min(y + 1, rows - 1); ++r)
        if (sg * at(c, r) > best) {
          best = sg * at(c, r);
          bx = c;
          by = r;
        }
    if (bx == x && by == y) break;
    x = bx;
    y = by;
  }

  // Grow the box one line at a time. Sides: 0 left, 1 right, 2 top (first row), 3 bottom.
  int32_t x0 = x, x1 = x, y0 = y, y1 = y;
  struct Line {
    double sum = 0;
    int above = 0, below = 0;
  };
  auto line = [&](int side, bool outside) {
    Line l;
    int32_t c = 0, r = 0;
    const bool column = side < 2;
    if (column)
      c = side == 0 ? x0 - (outside ? 1 : 0) : x1 + (outside ? 1 : 0);
    else
      r = side == 2 ? y0 - (outside ? 1 : 0) : y1 + (outside ? 1 : 0);
    const int32_t from = column ? y0 : x0, to = column ? y1 : x1;
    for (int32_t k = from; k <= to; ++k) {
      const double u = sg * (column ? at(c, k) : at(k, r));
      l.sum += u;
      if (u > threshold) ++l.above;
      if (u < threshold) ++l.below;
    }
    return l;
  };
  auto hasOutside = [&](int side) {
    return side == 0 ? x0 > 0 : side == 1 ? x1 < columns - 1 : side == 2 ? y0 > 0 : y1 < rows - 1;
  };
  // A side moves out while the line beyond it does not rise above its border line (the signal
  // still falls away, no neighbour begins) and most of its border line is still signal.
  auto canPush = [&](int side) {
    if (!hasOutside(side)) return false;
    const Line out = line(side, true), border = line(side, false);
    return out.sum <= border.sum && border.above >= border.below;
  };
  auto push = [&](int side) {
    if (side == 0) --x0;
    else if (side == 1) ++x1;
    else if (side == 2) --y0;
    else ++y1;
  };

  int failures = 0;
  while (failures < 4) {
    int order[4] = {0, 1, 2, 3};
    double outside[4];
    for (int side = 0; side < 4; ++side) outside[side] = hasOutside(side) ? line(side, true).sum : -HUGE_VAL;
    std::stable_sort(order, order + 4, [&](int a, int b) { return outside[a] > outside[b]; });
    for (int side : order) {
      if (canPush(side)) {
        do push(side);
        while (canPush(side));
        failures = 0;
      } else if (++failures >= 4) {
        break;
      }
    }
  }
  box[0] = x0;
  box[1] = y0;
  box[2] = x1;
  box[3] = y1;
  return 1;
}

int LocateIntegral(Spectrum& s, IntegralRegion& region, double threshold) {
  if (s.Xindex < 1 || s.Xindex > 3) return 0;
  const NMRFrame& fx = s.frame[s.Xindex];
  if (s.Yindex == 0) {
    const BufferView b = DisplayBuffer(s);
    const int64_t a = PointAt(fx, region.xHigh);
    if (b.empty() || a < 0 || a >= b.n) return 0;
    int32_t from = static_cast<int32_t>(a), to = 0;
    if (!FindInterval(b.v, b.n, from, to, threshold)) return 0;
    region.xHigh = static_cast<float>(index2ppm(fx, from));
    region.xLow = static_cast<float>(index2ppm(fx, to + 1.0));
    return 1;
  }
  const MatrixView m = SpectrumMatrix(s);
  const NMRFrame& fy = s.frame[s.Yindex];
  const int64_t cx = PointAt(fx, region.xHigh), cy = PointAt(fy, region.yHigh);
  if (m.empty() || cx < 0 || cy < 0 || cx >= m.nx || cy >= m.ny || m.nx > 32767 || m.ny > 32767) return 0;
  int32_t box[4] = {static_cast<int32_t>(cx), static_cast<int32_t>(cy), 0, 0};
  if (!FindRect(m.plane(m.shown), static_cast<int32_t>(m.ny), static_cast<int32_t>(m.nx), box, threshold / 2))
    return 0;
  region.xHigh = static_cast<float>(index2ppm(fx, box[0]));
  region.xLow = static_cast<float>(index2ppm(fx, box[2] + 1.0));
  region.yHigh = static_cast<float>(index2ppm(fy, box[1]));
  region.yLow = static_cast<float>(index2ppm(fy, box[3] + 1.0));
  return 1;
}
