#include <cmath>
#include <numbers>

#include "core/preferences.h"
#include "document/nmrdocument.h"
#include "document/pagecomposition.h"
#include "document/spectrumdrawing.h"

namespace {

bool HasGuests(const NMRdocument& doc) { return doc.guests && !doc.guests->empty(); }

double Gap() { return global ? global->gap : 2; }

// threshold / amplification, unless the amplification is too small to divide by.
float Amplified(double threshold, float amplification) {
  return static_cast<float>(std::fabs(amplification) > 1e-9 ? threshold / amplification : threshold);
}

// The row at the single y mark, as a one-row stacked plot over the X fragments, its baseline gap
// points above the box (below it, hanging down, with "scale on top").
void DrawRowTrace(NMRdocument& doc, DrawContext& ctx, const Layout& main, double resolution) {
  Spectrum& s = *doc.spectrum;
  const NMRFrame& fy = s.frame[s.Yindex];
  const int32_t row = ValidIndex(fy, doc.yMarks.front());
  const bool onTop = main.mode & kModeScaleOnTop;
  Layout trace = main;
  trace.mode = (main.mode & ~uint32_t(kPlotModeMask | kModeClip)) | kStackedPlot;
  trace.Y.values = {static_cast<float>(index2ppm(fy, row + 1)), static_cast<float>(index2ppm(fy, row))};
  trace.Y.NumFrags = 1;
  trace.Y.focus = 0;
  // No height: the one row lies on the baseline (the box gives it no room of its own).
  const double baseline = onTop ? main.box.y - Gap() : main.box.y + main.box.height + Gap();
  trace.box.y = baseline;
  trace.box.height = 0;
  trace.threshold = Amplified(main.threshold * 0.5, main.hproj);
  ctx.saveGState();
  if (onTop) {
    ctx.translateCTM(0, 2 * baseline);
    ctx.scaleCTM(1, -1);
  }
  DrawSpectrum(s, ctx, trace, nullptr, resolution);
  ctx.restoreGState();
}

// The column at the single x mark, as a 1D trace up the left edge of the box, gap points outside
// it and growing leftward (at the right edge, growing rightward, with "scale on left").
void DrawColumnTrace(NMRdocument& doc, DrawContext& ctx, const Layout& main, double resolution) {
  Spectrum& s = *doc.spectrum;
  std::unique_ptr<Spectrum> column = ColumnSpectrum(s, doc.xMarks.front());
  if (!column) return;
  column->color[0] = s.color[0];
  const bool onLeft = main.mode & kModeScaleOnLeft;
  Layout trace;
  trace.X = main.Y;
  trace.X.index = 1;
  trace.box = {0, onLeft ? -Gap() : Gap(), main.box.height, main.box.width};
  trace.threshold = Amplified(main.threshold * 0.5, main.vproj);
  if (onLeft) trace.threshold = -trace.threshold;
  ctx.saveGState();
  ctx.translateCTM(onLeft ? main.box.x + main.box.width : main.box.x, main.box.y);
  ctx.rotateCTM(std::numbers::pi / 2);
  DrawSpectrum(*column, ctx, trace, nullptr, resolution);
  ctx.restoreGState();
}

}  // namespace

void DrawTraces(NMRdocument& doc, DrawContext& ctx, Layout& main, double resolution) {
  if (!doc.spectrum || !main.is2D()) return;
  const Spectrum& s = *doc.spectrum;
  if (s.Yindex < 1 || s.Yindex > 3 || s.Xindex < 1 || s.Xindex > 3) return;
  if (doc.yMarks.size() == 1 && (!HasGuests(doc) || main.hproj == 0)) DrawRowTrace(doc, ctx, main, resolution);
  if (doc.xMarks.size() == 1 && (!HasGuests(doc) || main.vproj == 0)) DrawColumnTrace(doc, ctx, main, resolution);
}
