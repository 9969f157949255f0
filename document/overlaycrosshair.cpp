// The cross-hair of tool 11 with its read-out, and the big cross of a linked window.
#include <cmath>
#include <string>
#include <vector>

#include "core/preferences.h"
#include "core/pure.h"
#include "core/readouts.h"
#include "document/brokenaxis.h"
#include "document/inputhooks.h"
#include "document/nmrdocument.h"
#include "document/overlay.h"
#include "document/overlayparts.h"
#include "document/scales.h"
#include "platform/numtext.h"

namespace {

// Dividing by the zoom cancels the overlay's scaling: on a Retina display at zoom 4 the width is
// 0.125, still half a point on screen. At zoom 1 or below the width is left alone.
double HairWidth(const NMRdocument& doc) {
  double w = global && global->has(kPrefRetinaDisplay) ? 0.5 : 1;
  if (doc.zoom > 1) w /= doc.zoom;
  return w;
}

// Changes the line width, colour and antialiasing without restoring them, so both callers enclose
// it in a saved graphics state.
void Hairs(DrawContext& ctx, double width, double x, double y, double W, double H) {
  ctx.setLineWidth(width);
  ctx.setStrokeColor(Pure(1));
  ctx.setShouldAntialias(false);
  ctx.strokeLine(0, y, W, y);
  ctx.strokeLine(x, 0, x, H);
}

}  // namespace

void CrossHair(NMRdocument& doc, DrawContext& ctx, const OverlayFrame& o) {
  PagePoint view = doc.crossHair;
  const DocPoint p = hook::DocCoordsFromViewCoords(doc, view, false);
  const double x = p.page.x, y = p.page.y;
  // One positive coordinate is enough to draw; the point is dropped when neither is positive or
  // either is not finite.
  if (!(x > 0 || y > 0) || !std::isfinite(x) || !std::isfinite(y)) return;
  const double W = o.page.width, H = o.page.height;
  ctx.saveGState();
  Hairs(ctx, HairWidth(doc), x, y, W, H);
  // The read-out: the lines from the bottom, in the page font at twice its size.
  const bool twoD = o.L.is2D() && o.s.Yindex;
  const double f2 = o.page.fontSize * 2.0;
  // The font must be selected before textAdvance measures the sample below.
  ctx.selectFont(o.page.font, f2);
  std::vector<std::string> lines;
  if (twoD) {
    const double at[3] = {p.ppm[0], p.ppm[1], 10000};
    lines.push_back(FormatC(" %0.5g", GetValueAt(o.s, at)));
  }
  // In ppm the converted point is used directly; other units are worked out from the position on
  // the page.
  const double yv = o.unit == kScalePpm ? p.ppm[1] : YLabelForPixel(o.L, o.yFrame, o.yTime, o.unit, y);
  const double xv = o.unit == kScalePpm ? p.ppm[0] : XLabelForPixel(o.L, o.xFrame, o.xTime, o.unit, x);
  lines.push_back(FormatC("y = %0.5g", yv));
  lines.push_back(FormatC("x = %0.5g", xv));
  const double n = static_cast<double>(lines.size());
  const double d = (n + 0.1) * f2;
  // A fixed sample sets the width, so the box does not change size as the values change.
  const double wide = ctx.textAdvance("x = 987.65") + 3;
  // The box goes to the side with more room. With a page font of 10, f2 is 20 and three lines give
  // d = 62; on a page 600 wide, x = 100 puts its left edge at 162, while x = 500 puts its right
  // edge at 438.
  const double bx = x < W / 2 ? x + d : x - d - wide;
  const double by = y < H / 2 ? y - d : y - d + 2 * d;
  ctx.setFillColor(Pure(7));
  ctx.fillRect({bx, by, wide, n * f2});
  ctx.setFillColor(Pure(1));
  // Each baseline lies a quarter line above the bottom of its row: by + 5, by + 25 and by + 45
  // when f2 is 20.
  for (size_t i = 0; i < lines.size(); ++i) ctx.showTextAtPoint(bx, by + 0.25 * f2 + static_cast<double>(i) * f2, lines[i]);
  ctx.restoreGState();
  // Comes after the restore, so the hook does not inherit the read-out's font and colours.
  if (twoD && (doc.flags & kDocManaged) && hook::CPMCrossHairOn(doc)) hook::CPMCrossHair(doc, ctx, p.page);
  const PagePoint ppm{p.ppm[0], p.ppm[1]};
  // MarriedX stands first so that it is called even when the global cross-hair preference is off.
  if (hook::MarriedX(doc, ppm) && global && global->has(kPrefGlobalCrossHair)) hook::UniversalX(doc, ppm);
}

void DrawBigX(NMRdocument& doc, DrawContext& ctx, PagePoint point) {
  if (!doc.page || doc.page->layouts.empty()) return;
  const Layout& L = doc.page->layouts.front();
  const double zoom = doc.zoom > 0 ? doc.zoom : 1;
  // The point is in ppm. It is converted to page units and then multiplied by the zoom, as is the
  // page size below, so that the lines span the whole view.
  const double x = PpmToDocX(L, point.x) * zoom, y = PpmToDocY(L, point.y) * zoom;
  if (!(x > 0 || y > 0) || !std::isfinite(x) || !std::isfinite(y)) return;
  ctx.saveGState();
  Hairs(ctx, HairWidth(doc), x, y, doc.page->width * zoom, doc.page->height * zoom);
  ctx.restoreGState();
}
