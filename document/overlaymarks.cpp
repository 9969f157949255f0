// The marks, the selection and the overall order of the overlay.
#include <algorithm>
#include <cmath>

#include "core/preferences.h"
#include "document/brokenaxis.h"
#include "document/documenthooks.h"
#include "document/inputhooks.h"
#include "document/nmrdocument.h"
#include "document/note.h"
#include "document/overlay.h"
#include "document/overlayparts.h"
#include "document/scales.h"
#include "document/tool.h"
#include "platform/numtext.h"

namespace {

// Selects the two 2D plot modes whose traces shift sideways with height, so marks and the
// selection must follow Skewness instead of staying upright.
bool Skewed(const Layout& L) {
  const uint32_t m = L.plotMode();
  return L.is2D() && (m == kStackedPlot || m == kWhiteWashed);
}

// In ppm the stored mark value is printed as it is. In the other units it is replaced by a label
// value worked out from the pixel position on the axis.
std::string MarkLabel(const OverlayFrame& o, bool vertical, double value, double pixel) {
  if (o.unit != kScalePpm) {
    value = vertical ? YLabelForPixel(o.L, o.yFrame, o.yTime, o.unit, pixel)
                     : XLabelForPixel(o.L, o.xFrame, o.xTime, o.unit, pixel);
  }
  // The %g precision counts significant digits, not decimals: with 4 digits, 7.2634 prints as
  // 7.263 and 128.456 as 128.5.
  const int digits = global ? global->markDigits : 4;
  return FormatC("%.*g", digits, value);
}

void Line(DrawContext& ctx, double x1, double y1, double x2, double y2) { ctx.strokeLine(x1, y1, x2, y2); }

// Drawing also prunes the list: a mark that falls off the sheet is erased from the document. The
// loop runs backwards so that an erase does not move the marks still to be visited.
void XMarks(NMRdocument& doc, DrawContext& ctx, const OverlayFrame& o) {
  const Layout& L = o.L;
  const double W = o.page.width, H = o.page.height, s = o.page.fontSize;
  const double q = H / 4;
  // Labels are staggered over as many rows as fit in a quarter of the sheet height. A font size of
  // 0 gives no rows, which also keeps the divisions by s and the modulo below from being reached.
  const int rows = s > 0 ? static_cast<int>(q / s) : 0;
  const double top = L.box.y + L.box.height;
  const double skew = Skewed(L) ? Skewness(L, top) : 0;
  for (size_t i = doc.xMarks.size(); i-- > 0;) {
    const double mark = doc.xMarks[i];
    const double x = PpmToDocX(L, mark);
    // Written as a negated range test so that a NaN position is erased too.
    if (!(x >= 0 && x <= W)) {
      doc.xMarks.erase(doc.xMarks.begin() + static_cast<ptrdiff_t>(i));
      continue;
    }
    // A mark outside the displayed fragments is skipped but kept, since another choice of
    // fragments may show it. A time-domain axis skips this ppm test.
    if (!o.xTime && !BelongsToXFragments(L, mark)) continue;
    // With a shift of more than 2 points the mark is bent: upright below the box, slanted along
    // the traces inside it, then back to x at the top of the sheet. Such a mark gets no label.
    if (std::fabs(skew) > 2) {
      DrawPath path;
      path.moveTo(x, 0);
      path.lineTo(x, L.box.y);
      path.lineTo(x + skew, top);
      path.lineTo(x, H);
      ctx.strokePath(path);
      continue;
    }
    // The row follows from x, so marks about one font size apart land on different rows. With H
    // 800, s 12 and x 100, q is 200 and rows 16, k is 8 and y is 8 * 12 + 500 = 596.
    const int k = rows > 0 ? static_cast<int>(x / s) % rows : 0;
    const double y = k * s + 2.5 * q;
    const std::string label = MarkLabel(o, false, mark, x);
    Line(ctx, x, 0, x, y);
    ctx.showTextAtPoint(x - ctx.textAdvance(label) / 2, y + 4, label);
    Line(ctx, x, y + s + 5, x, H);
  }
}

// Follows the pattern of XMarks, including the erasing of marks off the sheet, but writes the
// label at both sheet edges and runs the line between the two.
void YMarks(NMRdocument& doc, DrawContext& ctx, const OverlayFrame& o) {
  const Layout& L = o.L;
  const double W = o.page.width, H = o.page.height, s = o.page.fontSize;
  for (size_t i = doc.yMarks.size(); i-- > 0;) {
    const double mark = doc.yMarks[i];
    const double y = PpmToDocY(L, mark);
    if (!(y >= 0 && y <= H)) {
      doc.yMarks.erase(doc.yMarks.begin() + static_cast<ptrdiff_t>(i));
      continue;
    }
    // In 1D yTime is true, which bypasses the fragment test. That is needed because a 1D layout
    // has no Y fragments and would fail it for every intensity.
    if (!o.yTime && !BelongsToYFragments(L, mark)) continue;
    const std::string label = MarkLabel(o, true, mark, y);
    const double w = ctx.textAdvance(label) + 8;
    ctx.showTextAtPoint(4, y - s / 3, label);
    ctx.showTextAtPoint(W - w + 4, y - s / 3, label);
    Line(ctx, w, y, W - w, y);
  }
}

// A 1D selection spans the full sheet height; only a 2D layout uses the bottom and top limits.
void SelectionArea(NMRdocument& doc, DrawContext& ctx, const OverlayFrame& o) {
  const Layout& L = o.L;
  const double x1 = PpmToDocX(L, doc.selection.left), x2 = PpmToDocX(L, doc.selection.right);
  double y1 = 0, y2 = o.page.height;
  if (L.is2D()) {
    y1 = PpmToDocY(L, doc.selection.bottom);
    y2 = PpmToDocY(L, doc.selection.top);
  }
  if (!std::isfinite(x1) || !std::isfinite(x2) || !std::isfinite(y1) || !std::isfinite(y2)) return;
  // Each horizontal edge is shifted by the skew at its own height, which turns the rectangle into
  // a parallelogram along the traces.
  if (Skewed(L)) {
    const double s1 = Skewness(L, y1), s2 = Skewness(L, y2);
    DrawPath path;
    path.moveTo(x1 + s1, y1);
    path.lineTo(x2 + s1, y1);
    path.lineTo(x2 + s2, y2);
    path.lineTo(x1 + s2, y2);
    path.closeSubpath();
    ctx.fillPath(path);
  } else {
    // The limits may map to page points in either order, so the origin takes the smaller
    // coordinate and the size the absolute difference.
    ctx.fillRect({std::min(x1, x2), std::min(y1, y2), std::fabs(x2 - x1), std::fabs(y2 - y1)});
  }
}

}  // namespace

// Dereferences the spectrum, the page and the first layout unchecked, so the caller must test all
// three first. It keeps references into the page, and layouts move when insets change, so an
// object must not outlive one drawing pass.
OverlayFrame::OverlayFrame(NMRdocument& doc)
    : s(*doc.spectrum), page(*doc.page), L(doc.page->layouts.front()), xFrame(s.frame[s.Xindex]),
      yFrame(s.frame[s.Yindex ? s.Yindex : s.Xindex]), xTime(s.Xindex <= s.level),
      yTime(s.Yindex == 0 || s.Yindex <= s.level), unit(doc.page->scaleUnit) {}

void DrawOverlay(NMRdocument& doc, DrawContext& ctx) {
  if (!doc.spectrum || !doc.page || doc.page->layouts.empty()) return;
  const OverlayFrame o(doc);
  // 1.-2.
  XMarks(doc, ctx, o);
  YMarks(doc, ctx, o);
  // 3.
  if (doc.selectionState == 1) SelectionArea(doc, ctx, o);
  if (doc.selectionState == 2 && (o.L.mode & (kModeLabels | kModeNotes))) HiliteNotes(doc, ctx);
  // 4.
  if (doc.flags & kDocReplicaContainer) {
    // A replica container ends here: nothing below is drawn for it, neither multiplet labels nor
    // the inset frame, cross hair or cross peak hook.
    hook::HiliteUfo(doc, ctx);
    return;
  }
  if (global && global->has(kPrefFirstOrderDisplay)) ctx.showTextAtPoint(16, o.page.height / 2, "First Order");
  if ((doc.flags & kDocJManager) && doc.multiplets) MultipletLabels(doc, ctx, o);
  if (o.page.insetMode) {
    ctx.saveGState();
    // Dividing by the zoom offsets a context scaled by it: at zoom 2 the width is 1.5. A zoom that
    // is not positive counts as 1.
    ctx.setLineWidth(3 / (doc.zoom > 0 ? doc.zoom : 1));
    const PageRect& b = o.L.box;
    ctx.strokeRect({b.x, b.y, b.width, b.height});
    ctx.restoreGState();
  }
  if (gTool == kToolCrossHair) CrossHair(doc, ctx, o);
  if ((doc.flags & kDocManaged) && Hooks().crossPeakDrawOverlay) Hooks().crossPeakDrawOverlay(doc, ctx);
}
