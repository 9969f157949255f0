// DrawSpectrum: one spectrum into one layout, fragment by fragment of its broken axes.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/displaybuffer.h"
#include "core/integrals.h"
#include "core/preferences.h"
#include "core/pure.h"
#include "core/spectrum.h"
#include "document/brokenaxis.h"
#include "document/spectrumdrawing.h"
#include "document/textdrawing.h"
#include "platform/numtext.h"

namespace {

// One fragment of an axis as drawn: where it starts on the page (its high-ppm end: the left edge
// on X, the bottom edge on Y), how long it is, the data points it shows and where its high end
// lies in index units (PpmToIndex: the centre of point i is at i + 0.5).
struct Span {
  double start = 0, length = 0;
  int64_t first = 0, end = 0;  // points first .. end - 1
  double idxHigh = 0;
  double low = 0, high = 0;    // ppm
  // Page coordinate of a position in index units (a point's centre is at i + 0.5).
  double at(double index, double scale) const { return start + scale * (index - idxHigh); }
};

// The fragments of an axis laid over boxStart .. boxStart + boxLength, with their point ranges,
// and the scale in page points per data point. A dimension still in the time domain is one span
// over the whole box.
std::vector<Span> Spans(const LayoutAxis& axis, const NMRFrame& frame, bool frequency, double boxStart,
                        double boxLength, double m0, double m1, double& scale) {
  std::vector<Span> spans;
  const int64_t pts = frame.pts;
  if (pts <= 0) return spans;
  const int n = FragmentCount(axis);
  if (!frequency || n == 0) {
    scale = boxLength / static_cast<double>(pts);
    spans.push_back({boxStart, boxLength, 0, pts, 0, 0, 0});
    return spans;
  }
  const double ppp = PixelPerPPM(axis, boxLength);
  scale = ppp * static_cast<double>(frame.range) / static_cast<double>(pts);
  double widths = 0;
  for (int f = 0; f < n; ++f) {
    const double low = axis.low(f), high = axis.high(f);
    const double farEnd = boxStart + boxLength - kFragmentGap * f - ppp * widths;
    widths += high - low;
    Span s;
    s.length = ppp * (high - low);
    s.start = farEnd - s.length;
    s.low = low, s.high = high;
    s.idxHigh = PpmToIndex(frame, high);
    const double a = s.idxHigh + m0, b = PpmToIndex(frame, low) + m1;
    if (!std::isfinite(a) || !std::isfinite(b)) continue;
    s.first = std::max<int64_t>(0, static_cast<int64_t>(std::clamp(a, -1e15, 1e15)));
    s.end = std::min<int64_t>(pts, static_cast<int64_t>(std::clamp(b, -1e15, 1e15)));
    spans.push_back(s);
  }
  return spans;
}

// "%0.3g" for 3 digits, else fixed-point with digits - 1 decimals.
std::string IntegralLabel(double value, int digits) {
  if (digits == 3) return FormatC("%0.3g", value);
  return FormatC("%0.*f", std::clamp(digits - 1, 0, 20), value);
}

// The index boundary nearest to a ppm (as the integration rounds its ends), within 0 .. pts.
int64_t SnappedIndex(const NMRFrame& frame, double ppm) {
  double i = PpmToIndex(frame, ppm) + 0.5;
  if (!(i > 0)) return 0;
  return std::min<int64_t>(frame.pts, static_cast<int64_t>(std::min(i, 1e15)));
}

struct Geometry {
  double sx = 1, sy = 1;  // page points per data point (sy: per intensity unit in trace modes)
  double top = 0;         // top of the drawable area
  double step = 1;        // points of data per drawn column
  double lowBound = 0, highBound = 0;  // trace limits in intensity units around a baseline
};

void StrokeIn(DrawContext& ctx, const std::optional<DrawPath>& path, const Color& colour) {
  ColorPath(ctx, path, colour);
}

// --- 1D

void DrawIntegralCurve(DrawContext& ctx, const float* buffer, int64_t points, const IntegralRegion& region,
                       int64_t ae, int64_t ag, double x1, const Layout& layout, const Geometry& g,
                       const Color& colour) {
  const int64_t w = ag - ae;
  if (w <= 0) return;
  int64_t n = std::min<int64_t>({static_cast<int64_t>(std::lround(std::clamp<double>(region.zLow, 0, 1e9))), ae,
                                 points - ag});
  n = std::max<int64_t>(n, 0);
  double base1 = 0, base2 = 0;
  if (n > 0) {
    for (int64_t i = 0; i < n; ++i) base1 += buffer[ae - i], base2 += buffer[ag - 1 + i];
    base1 /= static_cast<double>(n);
    base2 /= static_cast<double>(n);
  }
  const double slope = w > 1 ? (base2 - base1) / static_cast<double>(w - 1) : 0;
  AffineTransform m = AffineTransform::Translation(x1, layout.box.y + layout.Z)
                          .scaled(g.sx, layout.ratio / layout.threshold);
  // One vertex per point, or per drawn column (at its last point) when the region is wider.
  const double columns = std::floor(static_cast<double>(w) / g.step);
  const bool decimate = columns >= 1 && static_cast<double>(w) > columns;
  DrawPath path;
  DPoint p = m.apply({0, 0});
  path.moveTo(p.x, p.y);
  double sum = 0;
  double nextColumnEnd = g.step;
  for (int64_t j = 0; j < w; ++j) {
    double v = buffer[ae + j];
    if (!std::isnan(v)) sum += v - (n > 0 ? base1 + slope * static_cast<double>(j) : 0);
    bool last = j == w - 1;
    if (decimate && !last && static_cast<double>(j + 1) < nextColumnEnd) continue;
    while (decimate && static_cast<double>(j + 1) >= nextColumnEnd) nextColumnEnd += g.step;
    p = m.apply({static_cast<double>(j + 1), sum});
    path.lineTo(p.x, p.y);
  }
  StrokeIn(ctx, path, colour);
}

struct LabelRows {
  bool single = false;   // one row for every label
  double offset = 0;     // r: the distance between the two rows
  double limit[2] = {0, 0};
  int counter = 0;       // parity of the next label's row
};

void DrawIntegralValue(DrawContext& ctx, Spectrum& spectrum, const IntegralRegion& region, bool lastOfList,
                       double x1, double x2, const Layout& layout, const IntegralInfo& info, LabelRows& rows) {
  double v = CalculateIntegral(spectrum, region) * info.normalization;
  std::string label = IntegralLabel(v, info.digits);
  if (region.zLow > 0.99) label = "(" + label + ")";
  const int row = rows.single ? 0 : rows.counter++ & 1;
  const double y = layout.auxscale - row * rows.offset - 4;
  const Color& ink = Pure(1);
  ctx.saveGState();
  ctx.setShouldAntialias(false);
  ctx.setStrokeColor(ink);
  ctx.setFillColor(ink);
  ctx.setFontSize(info.fontSize);
  DrawPath bracket;
  bracket.moveTo(x1, y + 4);
  bracket.lineTo(x1, y);
  bracket.lineTo(x2, y);
  bracket.lineTo(x2, y + 4);
  ctx.strokePath(bracket);
  const double w = x2 - x1;
  const double s = StringSpace(ctx, label), h = s / 2;
  const double c = lastOfList ? std::max(w / 2, h + layout.box.x - x1) : std::max(w / 2, h - 4);
  double L = rows.limit[row];
  double p = c - h;
  if (L - x1 <= c + h) p = L - x1 - s;
  const double m = w <= 8 ? w / 2 : 4;
  p = std::max(p, m - s);
  const double tick = std::min(w - m, std::max(m, h + p));
  ctx.strokeLine(x1 + tick, y, x1 + tick, y - 4);
  const double baseline = y - static_cast<int>(0.85 * info.fontSize + 4 + 0.5);
  ctx.setTextMatrix({});
  ctx.showTextAtPoint(x1 + p, baseline, label);
  rows.limit[row] = x1 + p - 8;
  ctx.restoreGState();
}

void Draw1D(Spectrum& spectrum, DrawContext& ctx, Layout& layout, const IntegralInfo* integrals,
            bool drawIntegrals, const Geometry& base, const std::vector<Span>& spans) {
  const NMRFrame& fx = spectrum.frame[spectrum.Xindex];
  const int64_t points = fx.pts;
  if (static_cast<int64_t>(spectrum.buffer.size()) < points || points <= 0) return;
  const float* buffer = spectrum.buffer.data();
  Geometry g = base;
  const IntegralList* regions = drawIntegrals ? integrals->regions : nullptr;
  const size_t count = regions ? regions->size() : 0;
  size_t next = 0;
  LabelRows rows;
  rows.single = layout.mode & kModeIntegralsOneRow;
  rows.offset = rows.single ? 0 : (layout.auxscale - layout.mainscale) / 2;
  rows.limit[0] = rows.limit[1] = layout.box.x + layout.box.width;
  rows.counter = static_cast<int>(count);
  const bool curves = layout.mode & kModeIntegralCurves;
  const bool values = !(layout.mode & kModeIntegralValuesHidden);
  for (const Span& f : spans) {
    if (f.end <= f.first) continue;
    AffineTransform m = AffineTransform::Translation(f.start, layout.box.y)
                            .scaled(g.sx, g.sy)
                            .translated(0.5 + static_cast<double>(f.first) - f.idxHigh, 0);
    StrokeIn(ctx, MakePath(buffer + f.first, f.end - f.first, m, g.step, g.lowBound, g.highBound),
             spectrum.color[0]);
    for (; next < count; ++next) {
      const IntegralRegion& r = (*regions)[next];
      if (r.xLow > f.high) break;
      if (r.xLow < f.low || r.xHigh > f.high || r.yHigh - r.yLow < 10000) continue;
      const int64_t ae = SnappedIndex(fx, r.xHigh), ag = SnappedIndex(fx, r.xLow);
      const double x1 = f.at(static_cast<double>(ae), g.sx), x2 = f.at(static_cast<double>(ag), g.sx);
      if (curves) DrawIntegralCurve(ctx, buffer, points, r, ae, ag, x1, layout, g, spectrum.color[1]);
      if (values) DrawIntegralValue(ctx, spectrum, r, next + 1 == count, x1, x2, layout, *integrals, rows);
    }
  }
}

// --- 2D and 3D

struct Plane {
  const float* data = nullptr;
  int64_t columns = 0, rows = 0;
};

AffineTransform BlockTransform(const Span& fx, const Span& fy, double sx, double sy) {
  return AffineTransform::Translation(fx.start, fy.start)
      .scaled(sx, sy)
      .translated(0.5 + static_cast<double>(fx.first) - fx.idxHigh, 0.5 + static_cast<double>(fy.first) - fy.idxHigh);
}

void ClipToBlock(DrawContext& ctx, const Span& fx, const Span& fy) {
  ctx.saveGState();
  ctx.clipToRect({fx.start, fy.start, fx.length, fy.length});
}

void DrawContourBlock(DrawContext& ctx, const Spectrum& spectrum, const Layout& layout, const Plane& plane,
                      const Span& fx, const Span& fy, double sx, double sy) {
  const float* values = plane.data + fy.first * plane.columns + fx.first;
  const int64_t columns = fx.end - fx.first, rows = fy.end - fy.first;
  const AffineTransform m = BlockTransform(fx, fy, sx, sy);
  ClipToBlock(ctx, fx, fy);
  if (sx * sy < 2 && gDrawingFast) {
    ctx.concatCTM(m);
    PixelatedContours(values, columns, rows, plane.columns, layout, spectrum.color, ctx);
  } else {
    ColorPath(ctx, SlowContours(values, 0, columns, rows, plane.columns, layout, m), spectrum.color[0]);
    if (global && (global->flags & kPrefPrintDashedLines)) ctx.setLineDash(0, {3, 2});
    ColorPath(ctx, SlowContours(values, 1, columns, rows, plane.columns, layout, m), spectrum.color[1]);
  }
  ctx.restoreGState();
}

void DrawGradientBlock(DrawContext& ctx, const Spectrum& spectrum, const Layout& layout, const Plane& plane,
                       const Span& fx, const Span& fy, double sx, double sy) {
  const float* values = plane.data + fy.first * plane.columns + fx.first;
  const int64_t columns = fx.end - fx.first, rows = fy.end - fy.first;
  const AffineTransform m = BlockTransform(fx, fy, sx, sy);
  ClipToBlock(ctx, fx, fy);
  for (int sign = 0; sign < 2; ++sign) {
    const int L = layout.ContourLev[sign];
    if (L <= 0) continue;
    const int c = L == 1 ? 1 : L - 1;
    Layout single = layout;
    single.ContourLev[0] = single.ContourLev[1] = 0;
    single.ContourLev[sign] = 1;
    for (int j = 0; j <= c; ++j) {
      single.threshold = static_cast<float>(layout.threshold * std::pow(static_cast<double>(layout.ratio), j - 1));
      Color colour = spectrum.color[sign];
      colour.alpha = std::min(1.0, j * 1.4 / c + 0.1);
      ColorPath(ctx, SlowContours(values, sign, columns, rows, plane.columns, single, m), colour);
    }
  }
  ctx.restoreGState();
}

void DrawFastBlock(DrawContext& ctx, const Layout& layout, const Plane& plane, const Span& fx, const Span& fy,
                   double sx, double sy) {
  ClipToBlock(ctx, fx, fy);
  ctx.concatCTM(BlockTransform(fx, fy, sx, sy));
  FastPlot(plane.data + fy.first * plane.columns + fx.first, fx.end - fx.first, fy.end - fy.first, plane.columns,
           layout, ctx);
  ctx.restoreGState();
}

// Fills the area under a trace (down to the lower bound) with the background, then strokes it.
void WhiteWash(DrawContext& ctx, const DrawPath& trace, double lowerY) {
  auto first = trace.elements().front().p[0];
  auto last = *trace.currentPoint();
  DrawPath fill = trace;
  fill.lineTo(last.x, lowerY);
  fill.lineTo(first.x, lowerY);
  fill.closeSubpath();
  ctx.setFillColor(Pure(0));
  ctx.fillPath(fill);
}

void DrawTraces(DrawContext& ctx, const Spectrum& spectrum, const Layout& layout, const Plane& plane,
                const Span& fx, const Span& fy, const Geometry& g, double rowStep, double skew) {
  const int64_t n = fy.end - fy.first, columns = fx.end - fx.first;
  const uint32_t mode = layout.plotMode();
  for (int64_t j = n - 1; j >= 0; --j) {
    const int64_t row = fy.first + j;
    AffineTransform m;
    double sx = g.sx;
    if (mode == kArrayedPlot) {
      const double width = layout.box.width / static_cast<double>(n);
      sx = width / static_cast<double>(columns);
      m = AffineTransform::Translation(layout.box.x + width * static_cast<double>(j), layout.box.y)
              .scaled(sx, g.sy)
              .translated(0.5, 0);
    } else {
      const double y = fy.start + rowStep * (static_cast<double>(row) + 0.5 - fy.idxHigh);
      m = AffineTransform::Translation(fx.start + skew * static_cast<double>(j) / static_cast<double>(n), y)
              .scaled(sx, g.sy)
              .translated(0.5 + static_cast<double>(fx.first) - fx.idxHigh, 0);
    }
    auto path = MakePath(plane.data + row * plane.columns + fx.first, columns, m, g.step * g.sx / sx,
                         g.lowBound, g.highBound);
    if (!path) continue;
    const Color& colour = spectrum.color[row & 1];
    if (mode == kWhiteWashed) WhiteWash(ctx, *path, m.apply({0, g.lowBound}).y);
    ColorPath(ctx, path, colour);
  }
}

void DrawMosaic(DrawContext& ctx, const Spectrum& spectrum, const Layout& layout, const Plane& plane,
                const Span& fx, const Span& fy, const Geometry& g, int64_t planes, int64_t currentPlane) {
  const int64_t columns = fx.end - fx.first;
  int64_t n = std::min<int64_t>(fy.end - fy.first, 1024);
  if (n <= 0 || columns <= 0) return;
  const bool byPlane = spectrum.Zindex != 0 && n <= 32 && planes > 1;
  MosaicGrid grid;
  if (byPlane) {
    grid.lines = static_cast<int>(std::min<int64_t>(32, planes - currentPlane));
    grid.perLine = static_cast<int>(n);
  } else {
    grid = MosaicTiling(static_cast<int>(n));
  }
  if (grid.lines <= 0 || grid.perLine <= 0) return;
  const double tileW = layout.box.width / grid.perLine, tileH = layout.box.height / grid.lines;
  const double sx = tileW / static_cast<double>(columns), sy = g.sy / grid.lines;
  const Color& ink = Pure(1);
  for (int line = 0; line < grid.lines; ++line) {
    for (int u = 0; u < grid.perLine; ++u) {
      int64_t row, planeIndex = currentPlane;
      if (byPlane) {
        row = fy.first + u;
        planeIndex = currentPlane + line;
      } else {
        int64_t k = static_cast<int64_t>(line) * grid.perLine + u;
        if (k >= n) break;
        row = fy.first + k;
      }
      const double x = layout.box.x + u * tileW;
      const double y = layout.box.y + layout.box.height - (line + 1) * tileH;
      const double baseline = y + tileH / 4;
      const float* values = plane.data + (planeIndex - currentPlane) * plane.rows * plane.columns +
                            row * plane.columns + fx.first;
      AffineTransform m = AffineTransform::Translation(x, baseline).scaled(sx, sy).translated(0.5, 0);
      ctx.saveGState();
      ctx.clipToRect({x, y, tileW, tileH});
      ColorPath(ctx,
                MakePath(values, columns, m, g.step * g.sx / sx, -(tileH / 4) / sy, (3 * tileH / 4) / sy),
                spectrum.color[(u + line) & 1]);
      ctx.setFillColor(ink);
      ctx.setTextMatrix({});
      ctx.showTextAtPoint(x, baseline,
                          byPlane ? FormatC("%d,%d", static_cast<int>(row), static_cast<int>(planeIndex))
                                  : FormatC("%d", static_cast<int>(row)));
      ctx.restoreGState();
    }
  }
}

void Draw2DIntegrals(DrawContext& ctx, Spectrum& spectrum, const Layout& layout, const IntegralInfo& info,
                     const Span& fx, const std::vector<Span>& ys, double sx, double syRow, bool yFrequency,
                     size_t& next) {
  const IntegralList& regions = *info.regions;
  const NMRFrame& frameX = spectrum.frame[spectrum.Xindex];
  const NMRFrame& frameY = spectrum.frame[spectrum.Yindex];
  if (!yFrequency || ys.empty()) return;
  const bool is3D = spectrum.Zindex != 0;
  double yLowest = ys.front().low, yHighest = ys.front().high;
  for (const Span& s : ys) yLowest = std::min(yLowest, s.low), yHighest = std::max(yHighest, s.high);
  ctx.saveGState();
  ctx.setShouldAntialias(false);
  ctx.setStrokeColor(Pure(1));
  ctx.setFillColor(Pure(1));
  ctx.setFontSize(info.fontSize);
  ctx.setTextMatrix({});
  for (; next < regions.size(); ++next) {
    const IntegralRegion& r = regions[next];
    if (r.xLow > fx.high) break;
    if (r.xLow < fx.low || r.xHigh > fx.high) continue;
    if (r.yLow < yLowest || r.yHigh > yHighest) continue;
    if (is3D ? !(r.zLow <= layout.Z && layout.Z <= r.zHigh) : !(r.zHigh >= 10000)) continue;
    const Span* fy = nullptr;
    for (const Span& s : ys)
      if (r.yLow >= s.low && r.yHigh <= s.high) fy = &s;
    if (!fy) continue;
    const double x1 = fx.at(static_cast<double>(SnappedIndex(frameX, r.xHigh)), sx);
    const double x2 = fx.at(static_cast<double>(SnappedIndex(frameX, r.xLow)), sx);
    const double y1 = fy->at(static_cast<double>(SnappedIndex(frameY, r.yHigh)), syRow);
    const double y2 = fy->at(static_cast<double>(SnappedIndex(frameY, r.yLow)), syRow);
    ctx.strokeRect({x1, y1, x2 - x1, y2 - y1});
    const double v = CalculateIntegral(spectrum, r) * info.normalization;
    ctx.showTextAtPoint(x2 + 2, y1, IntegralLabel(v, info.digits));
  }
  ctx.restoreGState();
}

}  // namespace

void DrawSpectrum(Spectrum& spectrum, DrawContext& ctx, Layout& layout, const IntegralInfo* integrals,
                  double resolution) {
  if (spectrum.Xindex < 1 || spectrum.Xindex > 3) return;
  const NMRFrame& fx = spectrum.frame[spectrum.Xindex];
  if (fx.pts <= 0) return;
  const bool oneD = spectrum.Yindex == 0;
  if (!oneD && (!layout.is2D() || spectrum.Yindex < 1 || spectrum.Yindex > 3)) return;
  const bool drawIntegrals = integrals && integrals->regions && spectrum.level == 0 &&
                             (layout.mode & kModeIntegralValues);

  Geometry g;
  const bool clip = layout.mode & kModeClip;
  if (clip) {
    ctx.saveGState();
    DRect r{layout.box.x, layout.mainscale, layout.box.width, layout.box.y + layout.box.height - layout.mainscale};
    ctx.clipToRect(r);
    g.top = r.maxY();
  } else {
    g.top = ctx.getClipBoundingBox().maxY();
  }
  const bool xFrequency = spectrum.Xindex > spectrum.level;
  uint32_t mode = oneD ? 0 : layout.plotMode();
  const bool traces = !oneD && mode >= kStackedPlot && mode <= kMosaic;
  const double m0 = traces ? 0.99 : -0.5, m1 = traces ? 0.99 : 1.5;
  std::vector<Span> xs = Spans(layout.X, fx, xFrequency, layout.box.x, layout.box.width, m0, m1, g.sx);

  if (oneD) {
    g.sy = 1 / static_cast<double>(layout.threshold);
    if ((spectrum.flags & kSpecBufferStale) || spectrum.buffer.size() < static_cast<size_t>(fx.pts))
      FillBuffer(spectrum);
  } else {
    const NMRFrame& fy = spectrum.frame[spectrum.Yindex];
    const bool yFrequency = spectrum.Yindex > spectrum.level;
    if (!yFrequency) mode = kFastPlot;
    double sy = 1;
    std::vector<Span> ys =
        Spans(layout.Y, fy, yFrequency, layout.box.y, layout.box.height, m0, m1, sy);
    // The plane shown: the layout's Z of a 3D spectrum.
    Plane plane{nullptr, fx.pts, fy.pts};
    int64_t planes = 1, current = 0;
    if (spectrum.Zindex >= 1 && spectrum.Zindex <= 3) {
      planes = std::max<int32_t>(spectrum.frame[spectrum.Zindex].pts, 1);
      int64_t offset = OffsetAt(spectrum, layout.Z);
      current = plane.columns * plane.rows > 0 ? offset / (plane.columns * plane.rows) : 0;
    }
    const int64_t planeSize = plane.columns * plane.rows;
    const int64_t needed = (mode == kMosaic && spectrum.Zindex != 0) ? planeSize * (planes - current) : planeSize;
    if (static_cast<int64_t>(spectrum.Rdata.size()) >= current * planeSize + needed && planeSize > 0)
      plane.data = spectrum.Rdata.data() + current * planeSize;
    const double rowStep = sy;
    if (traces) {
      g.sy = 1 / static_cast<double>(layout.threshold);
    } else {
      g.sy = sy;
    }
    const double skew = layout.auxscale - (layout.box.x + layout.box.width);
    const bool finite = std::isfinite(g.sy) && std::isfinite(g.sx) && g.sx > 0;
    if (plane.data && finite) {
      g.lowBound = -g.top / g.sy;
      g.highBound = 2 * (g.top / g.sy);
      g.step = resolution > 0 ? resolution / g.sx : 0;
      size_t next = 0;
      for (size_t i = 0; i < xs.size(); ++i) {
        const Span& sxs = xs[i];
        if (sxs.end > sxs.first) {
          for (size_t k = 0; k < ys.size(); ++k) {
            const Span& sys = ys[k];
            if (sys.end <= sys.first) continue;
            if ((mode == kArrayedPlot || mode == kMosaic) && (i > 0 || k > 0)) continue;
            switch (mode) {
              case kFastPlot: DrawFastBlock(ctx, layout, plane, sxs, sys, g.sx, sy); break;
              case kContourMap: DrawContourBlock(ctx, spectrum, layout, plane, sxs, sys, g.sx, sy); break;
              case kGradientContours: DrawGradientBlock(ctx, spectrum, layout, plane, sxs, sys, g.sx, sy); break;
              case kStackedPlot:
              case kWhiteWashed:
              case kArrayedPlot: DrawTraces(ctx, spectrum, layout, plane, sxs, sys, g, rowStep, skew); break;
              case kMosaic: DrawMosaic(ctx, spectrum, layout, plane, sxs, sys, g, planes, current); break;
              default: break;
            }
          }
        }
        if (drawIntegrals) Draw2DIntegrals(ctx, spectrum, layout, *integrals, sxs, ys, g.sx, sy, yFrequency, next);
      }
    }
    if (clip) ctx.restoreGState();
    return;
  }

  if (std::isfinite(g.sy) && std::isfinite(g.sx) && g.sx > 0) {
    g.lowBound = -g.top / g.sy;
    g.highBound = 2 * (g.top / g.sy);
    g.step = resolution > 0 ? resolution / g.sx : 0;
    Draw1D(spectrum, ctx, layout, integrals, drawIntegrals, g, xs);
  }
  if (clip) ctx.restoreGState();
}
