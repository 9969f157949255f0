// What lies under the pointer, the conversion of view points to page and data coordinates, and
// the window services of drags.
#include <cmath>

#include "document/brokenaxis.h"
#include "document/documentwindow.h"
#include "document/marks.h"
#include "document/nmrdocument.h"
#include "document/toolhooks.h"
#include "document/tools.h"
#include "document/toolsupport.h"
#include "platform/mousetracking.h"

// A NaN bound also fails the comparison below and returns v unchanged.
double SafeClamp(double v, double low, double high) {
  // Bounds that cross (a box narrower than its margins) leave the value alone.
  if (!(low <= high)) return v;
  return v < low ? low : (v > high ? high : v);
}

// Falls back to 1 for a zero, negative or non-finite zoom, because callers divide by the result.
double DocZoom(const NMRdocument& doc) { return doc.zoom > 0 && std::isfinite(doc.zoom) ? doc.zoom : 1.0; }

Layout* MainLayout(NMRdocument& doc) {
  return doc.page && !doc.page->layouts.empty() ? &doc.page->layouts.front() : nullptr;
}

// Dimensions up to the spectrum's level are still in the time domain, so Y counts as transformed
// only when its index lies above it.
bool Transformed2D(const NMRdocument& doc, const Layout& layout) {
  return layout.is2D() && doc.spectrum && doc.spectrum->Yindex >= 1 && doc.spectrum->Yindex > doc.spectrum->level;
}

namespace {
bool Near(double a, double b) { return std::fabs(a - b) <= kHitTolerance; }
bool Within(double v, double low, double high) {
  return v >= low - kHitTolerance && v <= high + kHitTolerance;
}
}  // namespace

// Tests run in order and the first match wins: near a corner of the box, the bottom or top edge is
// reported rather than a side.
int ZeroLineHit(NMRdocument& doc, double viewX, double viewY) {
  Layout* L = MainLayout(doc);
  if (!L) return kHitNothing;
  const double zoom = DocZoom(doc);
  const double x = viewX / zoom, y = viewY / zoom;
  if (doc.flags & kDocReplicaContainer)
    return TheToolHooks().hitUfo ? TheToolHooks().hitUfo(doc, x, y) : kHitNothing;
  const PageRect& b = L->box;
  const bool inX = Within(x, b.x, b.x + b.width), inY = Within(y, b.y, b.y + b.height);
  const bool twoD = L->is2D();
  if (inX && Near(y, b.y)) return kHitBottomEdge;
  if (inX && Near(y, b.y + b.height)) return kHitTopEdge;
  // In this mode the side edges are not reported, and the point falls through to the later tests.
  if (!(L->mode & kModeSameMmPerPpm)) {
    if (inY && Near(x, b.x)) return kHitLeftEdge;
    if (inY && Near(x, b.x + b.width)) return kHitRightEdge;
  }
  if (twoD) {
    // In 2D auxscale is an x coordinate; the 1D branch compares the same field with y. Points
    // further right return here, so they never reach the horizontal scale tests below.
    if (x > L->auxscale + kHitTolerance) return kHitRightOfScale;
    if (Near(x, L->auxscale)) return kHitVerticalScale;
  } else {
    const bool values = (L->mode & kModeIntegralValues) != 0;
    if (values && (L->mode & kModeIntegralCurves) && Near(y, b.y + L->Z)) return kHitIntegralBase;
    if (values && Near(y, L->auxscale)) return kHitValuesLine;
    if (doc.guests && !doc.guests->empty() && Near(y, b.y + doc.guests->back()->verticalOffset))
      return kHitGuestOffset;
  }
  if (y < L->mainscale - kHitTolerance) return kHitBelowScale;
  if (Near(y, L->mainscale)) return kHitScaleLine;
  return kHitNothing;
}

// Returns the page point and also writes the clamped position back into viewPoint. Without a
// layout the page point is unclamped, ppm is zero and both mark indexes stay -1.
PagePoint DocCoordsFromViewCoords(NMRdocument& doc, PagePoint& viewPoint, PagePoint& ppm, int markIndex[2],
                                  bool skew) {
  markIndex[0] = markIndex[1] = -1;
  ppm = {};
  Layout* L = MainLayout(doc);
  const double zoom = DocZoom(doc);
  PagePoint p{viewPoint.x / zoom, viewPoint.y / zoom};
  if (!L) return p;
  const PageRect& b = L->box;
  if (L->is2D()) {
    // y is clamped before x is touched because the skew correction below depends on it. In 1D y is
    // left unclamped.
    p.y = skew ? SafeClamp(p.y, b.y, b.y + b.height) : SafeClamp(p.y, 0, doc.page->height);
    viewPoint.y = p.y * zoom;
  }
  if (skew) {
    // Removes the sideways shift of a skewed plot at this height, so the clamp and the ppm
    // conversion see the unskewed x.
    if (Transformed2D(doc, *L)) p.x -= Skewness(*L, p.y);
    p.x = SafeClamp(p.x, b.x, b.x + b.width);
  } else {
    p.x = SafeClamp(p.x, 0, doc.page->width);
  }
  viewPoint.x = p.x * zoom;
  ppm = {DocXtoppm(*L, p.x), DocYtoppm(*L, p.y)};
  const double xppp = PixelPerPPM(L->X, b.width);
  // The hit tolerance is in page points, so it is converted to axis units first: at 50 points per
  // ppm it becomes kHitTolerance / 50 ppm. For the intensity axis of a 1D plot the absolute
  // threshold does the scaling.
  markIndex[0] = MarkIndex(doc.xMarks, ppm.x, kHitTolerance / xppp);
  if (L->is2D())
    markIndex[1] = MarkIndex(doc.yMarks, ppm.y, kHitTolerance / PixelPerPPM(L->Y, b.height));
  else
    markIndex[1] = MarkIndex(doc.yMarks, ppm.y, kHitTolerance * std::fabs(L->threshold));
  return p;
}

void DrawNow(DocumentWindow* window, int mask) {
  if (window) window->drawNow(mask);
}

void RefreshAllWindows() {
  for (NMRdocument* doc : gDocuments)
    if (doc) Refresh(*doc, 3);
}

// Reports a mouse-up when the document has no window or is disposed, so a loop waiting for the
// release ends; viewPoint then stays unchanged.
int TrackMouse(NMRdocument& doc, PagePoint& viewPoint) {
  if (!doc.window || (doc.flags & kDocDisposed)) return kMouseUp;
  double x = viewPoint.x, y = viewPoint.y;
  const int type = TrackMouse(doc.window->mouseView(), x, y);
  viewPoint = {x, y};
  return type;
}
