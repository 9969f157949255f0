// The rubber band of the tools, what a click without a band does, and the drag of notes or of
// the page out of the window.
#include <cmath>

#include "core/integrals.h"
#include "document/brokenaxis.h"
#include "document/clipboard.h"
#include "document/contentclick.h"
#include "document/documentwindow.h"
#include "document/integralcommands.h"
#include "document/marks.h"
#include "document/nmrdocument.h"
#include "document/notedrawing.h"
#include "document/peakcommands.h"
#include "document/toolhooks.h"
#include "document/tools.h"
#include "document/toolsupport.h"
#include "platform/mousetracking.h"
#include "platform/services.h"

namespace {
// Tool 6 without a band: delete or split the integral under the point, or find one there.
void IntegralClick(ContentClick& c) {
  // Handles three cases in order: split with Caps Lock (1D only), delete, or search for a signal
  // around the point.
  NMRdocument& doc = c.doc;
  const bool oneD = !c.layout->is2D();
  const int index = FindIntegral(doc.integrals, c.ppm.x, oneD ? 10000 : c.ppm.y);
  if (index >= 0 && oneD && (c.modifiers & kCapsLockKey)) {
    IntegralRegion& region = doc.integrals[static_cast<size_t>(index)];
    // Splitting a region from 3.0 to 1.0 at 2.0 leaves 3.0 to 2.0 in the original and puts 2.0 to
    // 1.0 in the copy, inserted just before it. Both edits come before the insertion, which can
    // invalidate the reference.
    IntegralRegion copy = region;
    copy.xHigh = static_cast<float>(c.ppm.x);
    region.xLow = static_cast<float>(c.ppm.x);
    doc.integrals.insert(doc.integrals.begin() + index, copy);
    doc.undoCode = static_cast<int16_t>(index);
    c.redraw |= 3;
    return;
  }
  if (index >= 0) {
    DeleteIntegral(doc, index);
    c.redraw |= 3;
    return;
  }
  IntegralRegion region;
  region.xHigh = static_cast<float>(c.ppm.x);
  if (!oneD) region.yHigh = static_cast<float>(c.ppm.y);
  // The signal reaches down to three points above the baseline (2D: the lowest contour).
  const double threshold = oneD ? 3 * std::fabs(c.layout->threshold) : std::fabs(c.layout->threshold);
  if (doc.spectrum && LocateIntegral(*doc.spectrum, region, threshold)) {
    // The region found is turned into a selection, so it is added through the same
    // ProcessSelection path as a dragged band.
    doc.selection.left = region.xHigh;
    doc.selection.right = region.xLow;
    if (!oneD) {
      doc.selection.bottom = region.yHigh;
      doc.selection.top = region.yLow;
    }
    ProcessSelection(doc, kToolIntegral, c.modifiers);
    c.redraw |= 3;
  } else {
    doc.undoCode = kUndoPage;
  }
}

// Tool 4 without a band: one peak within 3 points of the click.
void PeakClick(ContentClick& c) {
  NMRdocument& doc = c.doc;
  Layout& L = *c.layout;
  // The tolerance is applied in page points and then converted, so the width of the band in ppm
  // depends on the layout's scale.
  doc.selection.left = static_cast<float>(DocXtoppm(L, c.page.x - kHitTolerance));
  doc.selection.right = static_cast<float>(DocXtoppm(L, c.page.x + kHitTolerance));
  if (!L.is2D()) {
    // The first attempt uses the layout's own threshold scaled by the page height; the click's
    // threshold is tried only if that attempt reports nothing.
    if (!DoPeakPicking(doc, true, doc.page->height * L.threshold)) DoPeakPicking(doc, true, c.threshold);
  } else {
    // The two converted values are sorted so that bottom gets the higher ppm and top the lower,
    // whichever way the axis runs.
    const double a = DocYtoppm(L, c.page.y - kHitTolerance), b = DocYtoppm(L, c.page.y + kHitTolerance);
    doc.selection.bottom = static_cast<float>(std::max(a, b));
    doc.selection.top = static_cast<float>(std::min(a, b));
    Do2dPeakPicking(doc, 7);
  }
  c.redraw |= 3;
}
}  // namespace

// Returns true only if the document was disposed of while the mouse was tracked; the caller must
// then leave it alone. Otherwise the release is handled either as a band or as a click, according
// to selectionState.
bool DragRubberBand(ContentClick& c) {
  NMRdocument& doc = c.doc;
  Layout& L = *c.layout;
  const bool twoD = L.is2D();
  doc.selectionState = 0;
  doc.selection.left = doc.selection.right = static_cast<float>(c.ppm.x);
  doc.selection.bottom = doc.selection.top = static_cast<float>(c.ppm.y);
  int tempMark = -1;
  // The temporary mark shows the threshold during the drag. Its index is kept because every move
  // erases it and inserts it again at the new value, possibly at another position.
  if (c.temporaryYMark) tempMark = InsertFloatItem(doc.yMarks, c.threshold);
  DrawNow(doc.window, 2);
  const bool follows = c.tool == kToolCrossPeaks && CPMouseDown(doc, c.ppm);
  PagePoint view = c.view;
  for (;;) {
    const int type = TrackMouse(doc, view);
    // Tracking can run other events that dispose of the document, so this test comes before any
    // further use of it.
    if (doc.flags & kDocDisposed) return true;
    if (type == kMouseUp) break;
    if (type != kMouseDragged) continue;
    PagePoint v = view, ppm;
    int marks[2];
    DocCoordsFromViewCoords(doc, v, ppm, marks, true);
    // In 1D only the horizontal distance counts, while 2D needs both: a long but purely horizontal
    // drag is still a click there. Moving back near the start also turns a band into a click
    // again.
    const bool far = std::fabs(v.x - c.view.x) >= kHitTolerance &&
                     (!twoD || std::fabs(v.y - c.view.y) >= kHitTolerance);
    doc.selectionState = far ? 1 : 0;
    doc.selection.right = static_cast<float>(ppm.x);
    doc.selection.top = static_cast<float>(ppm.y);
    if (tempMark >= 0) {
      doc.yMarks.erase(doc.yMarks.begin() + tempMark);
      c.threshold = ppm.y;
      tempMark = InsertFloatItem(doc.yMarks, c.threshold);
    }
    if (follows) CPMouseTracking(doc, ppm);
    DrawNow(doc.window, 2);
  }
  // The mark has to go before the selection is processed, or it would stay among the document's
  // own marks.
  if (tempMark >= 0) doc.yMarks.erase(doc.yMarks.begin() + tempMark);
  c.redraw |= 2;
  if (doc.selectionState == 1) {
    // The last argument depends on the tool: peak picking gets the threshold, which the drag may
    // have changed, and the others get the modifier keys.
    ProcessSelection(doc, c.tool, c.tool == kToolPeaks ? c.threshold : static_cast<double>(c.modifiers));
    return false;
  }
  switch (c.tool) {
    case kToolIntegral:
      IntegralClick(c);
      break;
    case kToolCrossPeaks:
      CPMouseUp(doc, c.ppm);
      break;
    case kToolPeaks:
      PeakClick(c);
      break;
    default:
      break;
  }
  return false;
}

// Nothing is copied until the mouse really moves, so a plain click leaves the drag pasteboard
// untouched. True means, as in DragRubberBand, that the document was disposed of.
bool DragOutOfWindow(ContentClick& c) {
  NMRdocument& doc = c.doc;
  PagePoint view = c.view;
  for (;;) {  // a release before the first move ends everything
    const int type = TrackMouse(doc, view);
    if (doc.flags & kDocDisposed) return true;
    if (type == kMouseUp) return false;
    if (type == kMouseDragged) break;
  }
  if (c.tool != kToolTruck) SetCursor(108);
  DragOut drag;
  drag.name = "Vosk drag";
  drag.pasteboard = &DragPasteboardOfTools();
  if (c.note) {
    if (!CopyCutClear(doc, *drag.pasteboard, true, false)) return false;
    c.note->flags |= kNoteCut;  // the picture is of the note alone, taken while it is hidden
    if (auto image = CreateImageFromNote(doc, *c.note)) {
      drag.image = std::move(image->image);
      drag.origin = image->origin;
    }
    // Cleared whether or not an image was made; otherwise the note would stay hidden after the
    // drag. Without an image the drag still starts.
    c.note->flags &= ~kNoteCut;
  } else {
    PixelImage image;
    if (!CopyAsPDF(doc, *drag.pasteboard, &image)) return false;
    drag.image = std::move(image);
  }
  StartDrag(doc, drag);
  c.redraw |= 1;
  return false;
}
