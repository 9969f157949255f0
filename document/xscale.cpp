// DrawXScale: the horizontal scale of a layout, below or above its box.
#include <cmath>
#include <limits>

#include "core/pure.h"
#include "document/brokenaxis.h"
#include "document/scaleticks.h"
#include "document/textdrawing.h"

using namespace scaleticks;

namespace {

const char* UnitName(bool timeDomain, int unit) {
  if (timeDomain && unit != kScalePoints) return "seconds";
  switch (unit) {
    case kScaleHz: return "Hz";
    case kScalePpm: return "ppm";
    default: return "points";
  }
}

// The fragments from right to left; a time-domain dimension is one fragment over the box.
std::vector<Fragment> XFragments(const Layout& L, const NMRFrame& frame, bool timeDomain, int unit) {
  std::vector<Fragment> out;
  auto label = [&](double x) { return XLabelForPixel(L, frame, timeDomain, unit, x); };
  if (timeDomain) {
    const double right = L.box.x + L.box.width, left = L.box.x;
    out.push_back({right, left, label(right), label(left)});
    return out;
  }
  const int n = FragmentCount(L.X);
  for (int f = 0; f < n; ++f) {
    const double low = L.X.low(f), high = L.X.high(f);
    Fragment g{PpmToDocX(L, low), PpmToDocX(L, high), low, high};
    if (unit != kScalePpm) g.fromValue = label(g.from), g.toValue = label(g.to);
    out.push_back(g);
  }
  return out;
}

// Vertical grid lines at the positions: 1D from the scale line to the box top, 2D over each
// Y fragment, following the skew of stacked and white-washed plots.
void DrawXGrid(DrawContext& ctx, const Layout& L, const std::vector<double>& xs, int options) {
  DrawPath grid;
  const double top = L.box.y + L.box.height;
  for (double x : xs) {
    if (!L.is2D()) {
      grid.moveTo(x, L.mainscale);
      grid.lineTo(x, top);
      continue;
    }
    for (int j = 0; j < FragmentCount(L.Y); ++j) {
      const double bottom = PpmToDocY(L, L.Y.high(j)), upper = PpmToDocY(L, L.Y.low(j));
      if (!Finite(bottom, upper)) continue;
      grid.moveTo(x + Skewness(L, bottom), bottom);
      grid.lineTo(x + Skewness(L, upper), upper);
    }
  }
  ctx.setStrokeColor(GridColor(options));
  ctx.strokePath(grid);
}

}  // namespace

void DrawXScale(DrawContext& ctx, const Layout& L, const NMRFrame& frame, bool timeDomain, int unit, int options,
                double fontSize) {
  if (!(fontSize > 0) || !std::isfinite(fontSize)) fontSize = 0;
  const bool top = options & kScaleOppositeSide;
  const bool line = options & (kScaleTicks | kScaleLineOnly);
  const bool ticks = (options & kScaleTicks) && !(options & kScaleLineOnly);
  // 1. Label spacing.
  double D = (L.box.width > 800 ? 40 : 0.05 * L.box.width) + 3 * fontSize + 33;
  if (L.mode & kModeMoreScaleLabels) D *= 0.55;
  // 2. Where the axis line, the labels and the ticks go.
  const double y = top ? L.box.y + L.box.height : L.mainscale;
  const double baseline = top ? y + 10 : L.mainscale - (0.8 * fontSize + 8.5);
  const double outward = top ? 1 : -1;
  ctx.saveGState();
  ctx.setFontSize(fontSize);
  ctx.setTextMatrix({});
  // 3. The unit name, at the left end; labels reaching it are not drawn.
  double unitEnd = -std::numeric_limits<double>::infinity();
  if (ticks && (options & kScaleUnitName) && !(L.mode & kModeHideScaleUnit) && !(top && (L.mode & kModeXAxis))) {
    ctx.saveGState();
    ctx.setShouldAntialias(true);
    ctx.showTextAtPoint(L.box.x, baseline, UnitName(timeDomain, unit));
    unitEnd = ctx.getTextPosition().x;
    ctx.restoreGState();
  }
  // 4. Each fragment: break marks, axis line, ticks and labels.
  const std::vector<Fragment> fragments = XFragments(L, frame, timeDomain, unit);
  GridPositions grid((options & kScaleGrid) && (L.mode & kModeGrid), 0.25 * L.box.width);
  DrawPath path;
  std::string format;
  for (size_t k = 0; k < fragments.size(); ++k) {
    const Fragment& g = fragments[k];
    if (!Finite(g.from, g.to)) continue;
    if (line) {
      if (k > 0) BreakMark(path, g.from, y);
      if (k + 1 < fragments.size()) BreakMark(path, g.to, y);
      path.moveTo(g.from, y);
      path.lineTo(g.to, y);
    }
    grid.add(g.from);
    grid.add(g.to);
    if (!ticks && !grid.on()) continue;
    ForEachTick(g, D, format, [&](double v, bool major) {
      const double x = XPixelForLabel(L, frame, timeDomain, unit, v);
      if (!std::isfinite(x)) return;
      grid.add(x);
      if (!ticks) return;
      path.moveTo(x, y);
      path.lineTo(x, y + outward * (major ? 7 : 3));
      if (!major) return;
      const std::string text = FormatLabel(format, v);
      const double left = x - StringSpace(ctx, text) / 2;
      if (left > unitEnd) ctx.showTextAtPoint(left, baseline, text);
    });
  }
  // 5. The grid, under the axis; 6. axis lines and ticks in ink.
  if (grid.on()) DrawXGrid(ctx, L, grid.positions(), options);
  if (line) {
    ctx.setStrokeColor(Pure(1));
    ctx.strokePath(path);
  }
  ctx.restoreGState();
}
