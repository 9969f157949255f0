// The drags a click can turn into: the scale areas, marks, inset edges and lines, and note
// handles. Each runs until the release; the page is redrawn at once while it runs.
#include <cmath>
#include <cstdio>

#include "document/brokenaxis.h"
#include "document/contentclick.h"
#include "document/documentwindow.h"
#include "document/marks.h"
#include "document/nmrdocument.h"
#include "document/note.h"
#include "document/pagecommands.h"
#include "document/toolhooks.h"
#include "document/tools.h"
#include "document/toolsupport.h"
#include "platform/mousetracking.h"
#include "platform/services.h"

namespace {
// Runs the drag loop: move(view point) for every drag event, the modifiers re-read when the
// mouse rests. Returns true when the document went away; the release point is left in end.
template <class Move>
bool Track(NMRdocument& doc, PagePoint start, PagePoint& end, Move&& move) {
  PagePoint view = start;
  for (;;) {
    const int type = TrackMouse(doc, view);
    // The document can go away while TrackMouse waits, so this is tested before anything else. On
    // this path end is not set, and callers must return without touching the document.
    if (doc.flags & kDocDisposed) return true;
    if (type == kMouseUp) break;
    if (type == kMouseDragged) move(view);
  }
  end = view;
  return false;
}

std::string PairText(double a, double b) {
  char text[64];
  std::snprintf(text, sizeof text, " %g ; %g ", a, b);
  return text;
}

std::string NumberText(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}
}  // namespace

bool DragScaleArea(ContentClick& c) {
  NMRdocument& doc = c.doc;
  Layout& L = *c.layout;
  const bool vertical = c.hit == kHitRightOfScale;
  LayoutAxis& axis = vertical ? L.Y : L.X;
  const int dim = axis.index;
  if (dim < 0 || dim > 3) return false;
  MakeUndoable(doc);
  SetCursor(vertical ? 121 : 117);
  const double zoom = DocZoom(doc);
  int done = 0;
  PagePoint end;
  const bool gone = Track(doc, c.view, end, [&](PagePoint v) {
    // Up the vertical axis is toward lower ppm.
    const double along = vertical ? (c.view.y - v.y) / zoom : (v.x - c.view.x) / zoom;
    // The total distance is counted from the click and only the difference applied, so slow drags
    // lose nothing and dragging back reverses the steps. At zoom 2, 18 view points are 9 page
    // points, so n is 2; with 1 already done, step is 1.
    const int n = static_cast<int>(along / 4);  // whole steps, toward zero
    const int step = n - done;
    if (step == 0) return;
    done = n;
    // The key is read at each step, so pressing or releasing Control during the drag changes the
    // steps that follow.
    const bool shrink = CurrentModifiers() & kControlKey;
    ScalePanOrShrink(axis, step, shrink ? -step : step, doc.spectrum->frame[dim]);
    CleanLayout(L);
    DrawNow(doc.window, 1);
  });
  if (gone) return true;
  SetCursor(kToolArrow);
  doc.selectionState = 0;
  c.redraw |= 2;
  return false;
}

bool DragMark(ContentClick& c, bool vertical) {
  NMRdocument& doc = c.doc;
  std::vector<double>& list = vertical ? doc.yMarks : doc.xMarks;
  int index = c.marks[vertical ? 1 : 0];
  if (index < 0 || index >= static_cast<int>(list.size())) return false;
  SetCursor(vertical ? 121 : 117);
  PagePoint end;
  const bool gone = Track(doc, c.view, end, [&](PagePoint v) {
    PagePoint ppm;
    int marks[2];
    DocCoordsFromViewCoords(doc, v, ppm, marks, true);
    // The mark is taken out and inserted again at its new value. Its place in the list may change
    // when it passes another mark, so index must follow, or the next event would erase the wrong
    // one.
    list.erase(list.begin() + index);
    index = InsertFloatItem(list, vertical ? ppm.y : ppm.x);
    DrawNow(doc.window, 2);
  });
  if (gone) return true;
  c.marks[vertical ? 1 : 0] = index;
  c.redraw |= 2;
  if (list.size() == 1 && TracesFollowMarks(doc, *c.layout)) c.redraw |= 1;
  return false;
}

namespace {
// One step of an edge or line drag to page point p; the value shown in the tooltip.
double EdgeStep(ContentClick& c, int hit, PagePoint p, double m, double bound) {
  NMRdocument& doc = c.doc;
  Layout& L = *c.layout;
  PageRect& b = L.box;
  const double W = doc.page->width, H = doc.page->height;
  const bool twoD = L.is2D();
  // The box edges keep the opposite edge fixed. The smallest size is m, and in 2D bound, the
  // scale's position when the drag began, limits the bottom and right edges.
  switch (hit) {
    case kHitBottomEdge: {
      const double top = b.y + b.height;
      // With the box at y 50 and 200 high, top is 250; a pointer at 80 gives a height of 170 and
      // puts y back at 80. In 2D a bound of 40 allows at most 210.
      b.height = SafeClamp(top - p.y, m, twoD ? top - bound : H - 3);
      b.y = top - b.height;
      return b.height;
    }
    case kHitTopEdge:
      b.height = SafeClamp(p.y - b.y, m, H - b.y - 3);
      return b.height;
    case kHitGuestOffset: {
      const double v = SafeClamp(p.y - b.y, m, H - b.y - 3);
      if (TheToolHooks().setProgressiveOffset) TheToolHooks().setProgressiveOffset(doc, static_cast<int>(v));
      return v;
    }
    case kHitLeftEdge: {
      const double right = b.x + b.width;
      b.width = SafeClamp(right - p.x, m, right - 3);
      b.x = right - b.width;
      return b.width;
    }
    case kHitRightEdge:
      b.width = SafeClamp(p.x - b.x, m, twoD ? bound - b.x : W - b.x - 3);
      return b.width;
    case kHitIntegralBase:
      // Kept relative to the bottom of the box and not clamped, whereas the scale lines below are
      // page positions held m inside the page.
      L.Z = static_cast<float>(p.y - b.y);
      return L.Z;
    case kHitScaleLine:
      return L.mainscale = static_cast<float>(SafeClamp(p.y, m, H - m));
    case kHitValuesLine:
      return L.auxscale = static_cast<float>(SafeClamp(p.y, m, H - m));
    case kHitVerticalScale:
      // The same field holds an x here and a y for the values line above.
      return L.auxscale = static_cast<float>(SafeClamp(p.x, m, W - m));
    default:
      return 0;
  }
}
}  // namespace

bool DragEdge(ContentClick& c) {
  NMRdocument& doc = c.doc;
  Layout& L = *c.layout;
  const double zoom = DocZoom(doc);
  // Nine view points in page units, so the smallest size looks the same at every zoom.
  const double m = 9 / zoom;
  SetCursor(108);
  MakeUndoable(doc);
  TooltipWithNumber(doc, PairText(c.rawPage.x, c.rawPage.y));
  int hit = c.hit;
  // In 2D a scale that sits on the dragged edge goes along, and becomes the dragged line once
  // the pointer is more than 3 points past it.
  const bool twoD = L.is2D();
  // Copied before the drag, because a scale that goes along with its edge is rewritten at every
  // event and could no longer serve as a limit.
  const double bottomBound = L.mainscale, rightBound = L.auxscale;
  // The comparison is exact: the scale is a float, so the edge is cast the same way before the two
  // are compared.
  const bool scaleOnEdge = twoD && ((hit == kHitBottomEdge && L.mainscale == static_cast<float>(L.box.y)) ||
                                    (hit == kHitRightEdge && L.auxscale == static_cast<float>(L.box.x + L.box.width)));
  PagePoint last = c.rawPage, end;
  const bool gone = Track(doc, c.view, end, [&](PagePoint v) {
    PagePoint p{v.x / zoom, v.y / zoom};
    if (CurrentModifiers() & (kShiftKey | kCapsLockKey)) p = {std::round(p.x / 10) * 10, std::round(p.y / 10) * 10};
    // The change lasts for the rest of the drag, since hit is not set back. From then on the edge
    // stays where it was and the scale moves alone, even if the pointer returns.
    if (scaleOnEdge && hit == kHitBottomEdge && p.y < bottomBound - kHitTolerance) hit = kHitScaleLine;
    if (scaleOnEdge && hit == kHitRightEdge && p.x > rightBound + kHitTolerance) hit = kHitVerticalScale;
    double value;
    if (hit == kHitReplicaBox) {
      // The box is moved by the difference from the previous event, so last must be updated each
      // time.
      if (TheToolHooks().moveUfo) TheToolHooks().moveUfo(doc, p.x - last.x, p.y - last.y);
      value = p.x;
    } else {
      value = EdgeStep(c, hit, p, m, hit == kHitBottomEdge ? bottomBound : rightBound);
      if (scaleOnEdge && hit == kHitBottomEdge) L.mainscale = static_cast<float>(L.box.y);
      if (scaleOnEdge && hit == kHitRightEdge) L.auxscale = static_cast<float>(L.box.x + L.box.width);
    }
    last = p;
    TooltipWithNumber(doc, NumberText(value));
    if (doc.flags & kDocReplicaContainer) {
      if (TheToolHooks().draggedUfo) TheToolHooks().draggedUfo(doc);
      DrawNow(doc.window, 2);
    }
    DrawNow(doc.window, 1);
  });
  if (gone) return true;
  if (twoD) CleanLayout(L);
  HideTooltip(doc);
  c.redraw |= 2;
  return false;
}

bool DragNoteHandle(ContentClick& c, Note& note) {
  NMRdocument& doc = c.doc;
  const double zoom = DocZoom(doc);
  const double W = doc.page->width * zoom, H = doc.page->height * zoom;
  doc.overlayMode = 3;
  doc.overlayNote = &note;
  note.flags |= kNoteCut;  // hidden on the page while its outline follows the pointer
  DrawNow(doc.window, 3);
  PagePoint end;
  const bool gone = Track(doc, c.view, end, [&](PagePoint v) {
    // W and H include the zoom, so the pointer is kept 3 view points inside the page at every
    // zoom.
    const double x = SafeClamp(v.x, 3, W - 3), y = SafeClamp(v.y, 3, H - 3);
    BendNote(note, doc, x, y);
    DrawNow(doc.window, 2);
  });
  if (gone) return true;
  // The overlay must let go of the note before it is shown on the page again.
  doc.overlayMode = 0;
  doc.overlayNote = nullptr;
  note.flags = (note.flags & ~kNoteCut) | kNoteDrawn;
  c.redraw |= 3;
  return false;
}
