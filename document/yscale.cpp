// DrawYScale: the vertical scale of a layout, at the right or the left of its box.
#include <cmath>

#include "core/pure.h"
#include "document/brokenaxis.h"
#include "document/scaleticks.h"
#include "document/textdrawing.h"

using namespace scaleticks;

namespace {

// 1D: the intensity scale from the horizontal scale line to the box top. 2D: one fragment over
// the box for a time-domain dimension, else every fragment from its top (low ppm) down.
std::vector<Fragment> YFragments(const Layout& L, const NMRFrame& frame, bool timeDomain, int unit) {
  std::vector<Fragment> out;
  auto label = [&](double y) { return YLabelForPixel(L, frame, timeDomain, unit, y); };
  const double top = L.box.y + L.box.height;
  if (!L.is2D() || timeDomain) {
    const double bottom = L.is2D() ? L.box.y : L.mainscale;
    out.push_back({top, bottom, label(top), label(bottom)});
    return out;
  }
  const int n = FragmentCount(L.Y);
  for (int f = 0; f < n; ++f) {
    const double low = L.Y.low(f), high = L.Y.high(f);
    Fragment g{PpmToDocY(L, low), PpmToDocY(L, high), low, high};
    if (unit != kScalePpm) g.fromValue = label(g.from), g.toValue = label(g.to);
    out.push_back(g);
  }
  return out;
}

// Horizontal grid lines at the heights, across each X fragment, shifted by the skew of stacked
// and white-washed plots at their height.
void DrawYGrid(DrawContext& ctx, const Layout& L, const std::vector<double>& ys, int options) {
  DrawPath grid;
  for (double y : ys) {
    const double skew = Skewness(L, y);
    for (int j = 0; j < FragmentCount(L.X); ++j) {
      const double left = PpmToDocX(L, L.X.high(j)), right = PpmToDocX(L, L.X.low(j));
      if (!Finite(left + skew, right + skew)) continue;
      grid.moveTo(left + skew, y);
      grid.lineTo(right + skew, y);
    }
  }
  ctx.setStrokeColor(GridColor(options));
  ctx.strokePath(grid);
}

}  // namespace

void DrawYScale(DrawContext& ctx, const Layout& L, const NMRFrame& frame, bool timeDomain, int unit, int options,
                double fontSize) {
  if (!(fontSize > 0) || !std::isfinite(fontSize)) fontSize = 0;
  const bool onLeft = options & kScaleOppositeSide;
  const bool ticks = (options & kScaleTicks) && !(options & kScaleLineOnly);
  // 1. Label spacing.
  double D = 1.3 * fontSize + 35;
  if (L.mode & kModeMoreScaleLabels) D *= 0.63;
  // 2. The axis: ticks and labels point away from the box.
  const double x = onLeft ? L.box.x : (L.is2D() ? L.auxscale : L.box.x + L.box.width);
  const double outward = onLeft ? -1 : 1;
  ctx.saveGState();
  ctx.setFontSize(fontSize);
  ctx.setTextMatrix({});
  const std::vector<Fragment> fragments = YFragments(L, frame, timeDomain, unit);
  GridPositions grid((options & kScaleGrid) && (L.mode & kModeGrid), 0.25 * L.box.height);
  DrawPath path;
  std::string format;
  for (size_t k = 0; k < fragments.size(); ++k) {
    const Fragment& g = fragments[k];
    if (!Finite(g.from, g.to)) continue;
    if (k > 0) BreakMark(path, x, g.from);
    if (k + 1 < fragments.size()) BreakMark(path, x, g.to);
    path.moveTo(x, g.from);
    path.lineTo(x, g.to);
    grid.add(g.from);
    grid.add(g.to);
    if (!ticks && !grid.on()) continue;
    ForEachTick(g, D, format, [&](double v, bool major) {
      const double y = YPixelForLabel(L, frame, timeDomain, unit, v);
      if (!std::isfinite(y)) return;
      if (major) grid.add(y);
      if (!ticks) return;
      path.moveTo(x, y);
      path.lineTo(x + outward * (major ? 7 : 3), y);
      if (!major) return;
      // 3. Labels 10 points from the axis, right-aligned on the left side.
      const std::string text = FormatLabel(format, v);
      const double start = onLeft ? x - 10 - StringSpace(ctx, text) : x + 10;
      ctx.showTextAtPoint(start, y - fontSize / 3, text);
    });
  }
  // 4. The grid; 5. the axis is stroked only with option 1, otherwise the path is dropped.
  if (grid.on()) DrawYGrid(ctx, L, grid.positions(), options);
  if (options & kScaleTicks) {
    ctx.setStrokeColor(Pure(1));
    ctx.strokePath(path);
  }
  ctx.restoreGState();
}
