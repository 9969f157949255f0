// A click in the document view: what lies under the pointer decides, then the tool.
#include <algorithm>

#include "core/readouts.h"
#include "document/brokenaxis.h"
#include "document/contentclick.h"
#include "document/documenthooks.h"
#include "document/integralcommands.h"
#include "document/marks.h"
#include "document/nmrdocument.h"
#include "document/note.h"
#include "document/pagecommands.h"
#include "document/peakcommands.h"
#include "document/toolhooks.h"
#include "document/tools.h"
#include "document/toolsupport.h"
#include "platform/mousetracking.h"
#include "platform/services.h"

namespace {
bool AnyNoteSelected(const NMRdocument& doc) {
  // Notes marked cut stay in the list, so they must be left out here, as must empty entries.
  return std::any_of(doc.notes.begin(), doc.notes.end(),
                     [](const auto& n) { return n && n->has(kNoteSelected) && !n->has(kNoteCut); });
}

void AdjustScale(ContentClick& c) {
  Layout& L = *c.layout;
  if (!c.doc.spectrum) return;
  AdjustIntensityScale(*c.doc.spectrum, L.X, L.is2D() ? &L.Y : nullptr, L.box.height, L.threshold, L.ContourLev,
                       L.mode);
  c.redraw |= 1;
}

// Command (x) and option (y) clicks on marks. True when the document went away during a drag.
bool MarkClick(ContentClick& c, bool command, bool option) {
  NMRdocument& doc = c.doc;
  for (const bool vertical : {false, true}) {
    if (vertical ? !option : !command) continue;
    std::vector<double>& list = vertical ? doc.yMarks : doc.xMarks;
    const int index = c.marks[vertical ? 1 : 0];
    if (c.clicks >= 2) {
      list.clear();
    } else if (index >= 0) {
      list.erase(list.begin() + index);
    } else {
      // The new mark's index is stored because DragMark reads it from c.marks to find what it
      // drags.
      c.marks[vertical ? 1 : 0] = InsertFloatItem(list, vertical ? c.ppm.y : c.ppm.x);
      // With both keys the new x mark stays where it is and the y axis is handled too.
      if (!(command && option && !vertical) && DragMark(c, vertical)) return true;
    }
  }
  // The marks themselves need bit 2; bit 1 is added where the traces shown depend on them.
  c.redraw |= 2 | (TracesFollowMarks(doc, *c.layout) ? 1 : 0);
  return false;
}

// Double and triple clicks (step 5 of a click).
void MultipleClick(ContentClick& c) {
  NMRdocument& doc = c.doc;
  Layout& L = *c.layout;
  switch (c.tool) {
    case kToolScissors:
      if (c.clicks == 2 && c.inFragment) {
        AdjustScale(c);
      } else {
        // The undo state must be taken before the fragments are joined, since joining changes the
        // layout.
        MakeUndoable(doc);
        if (c.clicks == 2)
          JoinTwoFragments(L, c.page);
        else
          JoinAllFragments(L);
        c.redraw |= 1;
      }
      return;
    case kToolIntegral:
      if (c.clicks == 2) NormalizeIntegral(doc, nullptr);
      return;
    case kToolPeaks:
      if (c.clicks != 2) return;
      if (!L.is2D()) {
        if (L.X.values.empty()) return;
        // The selection spans all that is shown. Each fragment has two entries in values, so with
        // 3 fragments the last limit is at index 2 * 3 - 1 = 5; the empty test above guards
        // front().
        doc.selection.right = L.X.values.front();
        doc.selection.left = L.X.values[2 * static_cast<size_t>(FragmentCount(L.X)) - 1];
        DoPeakPicking(doc, false, c.threshold);
        c.redraw |= 3;
      } else {
        Do2dPeakPicking(doc, 5);
      }
      return;
    default:
      if (c.note)
        LaunchEditor(doc, *c.note);
      else if (c.clicks >= 3)
        DoFull(doc);
      else
        AdjustScale(c);
  }
}

// Single clicks taken before any drag (step 6); true when one took the click.
bool SingleClick(ContentClick& c) {
  NMRdocument& doc = c.doc;
  if ((doc.flags & kDocJManager) && Hooks().multipletLabelHit && Hooks().multipletLabelHit(doc, c.page)) return true;
  // The writer makes a note only on free ground: over a note or a mark the click goes on to the
  // drags. On free ground it is taken even when no note could be made.
  if (c.tool == kToolWriter && !c.note && c.marks[0] < 0 && c.marks[1] < 0) {
    if (NewTextNote(doc, nullptr, NotePoint{c.ppm.x, c.ppm.y})) c.redraw |= 3;
    return true;
  }
  if (c.tool == kToolCrossHair && (doc.flags & kDocManaged)) {
    CPMCrossHairClick(doc, c.ppm);
    return true;
  }
  if (!doc.plan && Hooks().shiftLabelHit && Hooks().shiftLabelHit(doc, c.page)) return true;
  return false;
}

// Steps 2-12; true when the document went away.
bool Click(ContentClick& c) {
  NMRdocument& doc = c.doc;
  Layout& L = *c.layout;
  const double zoom = DocZoom(doc);
  c.rawPage = {c.view.x / zoom, c.view.y / zoom};
  if (L.mode & (kModeLabels | kModeNotes)) c.note = NoteHit(doc, &c.handle, c.view.x, c.view.y);
  // A note covers whatever lies beneath it, so the scales and edges are not tested under one.
  c.hit = c.note ? kHitNothing : ZeroLineHit(doc, c.view.x, c.view.y);
  c.page = DocCoordsFromViewCoords(doc, c.view, c.ppm, c.marks, true);
  c.inFragment = FragmentHit(L, c.page);

  if (!(doc.flags & kDocReplicaContainer)) {
    const bool command = c.modifiers & kCommandKey, option = c.modifiers & kOptionKey;
    if (command || option) return MarkClick(c, command, option);
    if (c.tool == kToolPeaks && !L.is2D()) {
      // The first y mark sets the peak threshold, and without marks the height of the click does.
      // This must come before MultipleClick, which passes the threshold to the peak picking.
      c.temporaryYMark = doc.yMarks.empty();
      c.threshold = c.temporaryYMark ? c.ppm.y : doc.yMarks.front();
    }
    if (c.tool == kToolPeaks && L.is2D() && (doc.flags & kDocManaged)) c.tool = kToolCrossPeaks;
  } else {
    if (c.clicks == 2 && c.hit != kHitNothing) {
      if (TheToolHooks().openUfo) TheToolHooks().openUfo();
      return false;
    }
    if (c.tool <= kToolIntegral) c.tool = kToolArrow;
  }
  if (c.clicks >= 2) {
    MultipleClick(c);
    return false;
  }
  if (SingleClick(c)) return false;
  // The order of these tests is the priority where targets overlap: scale areas, then x marks, y
  // marks, edges and lines, and only then the tools and notes.
  if (c.hit == kHitBelowScale || c.hit == kHitRightOfScale) return DragScaleArea(c);
  if (c.marks[0] >= 0) return DragMark(c, false);
  if (c.marks[1] >= 0) return DragMark(c, true);
  // The hit codes are compared as a range, so a code placed between these two would start an edge
  // drag.
  if (c.hit >= kHitBottomEdge && c.hit <= kHitGuestOffset) return DragEdge(c);
  if (!c.note && (c.tool == kToolBracket || c.tool == kToolLine)) {
    // The last argument counts down from the top of the page, while c.page.y counts up from the
    // bottom.
    Note* n = CreateArrow(doc.notes, L, NotePoint{c.ppm.x, c.ppm.y}, c.page.x, doc.page->height - c.page.y);
    return n ? DragNoteHandle(c, *n) : false;
  }
  if (c.note && c.handle) return DragNoteHandle(c, *c.note);
  // Only a click on a note, or the truck tool on free ground, gets past this line to the drag out
  // of the window.
  if (!c.note && c.tool != kToolTruck) return DragRubberBand(c);
  if (c.note) {
    SelectNotes(doc, &L, c.note, !(c.modifiers & kShiftKey));
    Refresh(doc, 2);
  }
  return DragOutOfWindow(c);
}
}  // namespace

bool TracesFollowMarks(NMRdocument& doc, const Layout& L) {
  // Guests take the traces over only when there are some and both projections are shown; with one
  // projection the traces still follow the marks.
  const bool guestsWithBoth = doc.guests && !doc.guests->empty() && L.hproj != 0 && L.vproj != 0;
  return Transformed2D(doc, L) && L.plotMode() <= kGradientContours && !guestsWithBoth;
}

void DoContentClick(NMRdocument& doc, uint32_t modifiers, int clicks, PagePoint viewPoint) {
  Layout* L = MainLayout(doc);
  if (!L || !doc.spectrum || (doc.flags & kDocDisposed)) return;
  MouseDragScope dragging;
  ContentClick c{doc};
  c.modifiers = modifiers;
  c.clicks = clicks;
  // Shift makes this one click an arrow click and leaves gTool as it is.
  c.tool = (modifiers & kShiftKey) ? kToolArrow : gTool;
  c.layout = L;
  c.view = viewPoint;
  // Noted before the click, so that losing the last selected note can be told from having had
  // none; only then is the page's own font declared.
  const bool notesBefore = AnyNoteSelected(doc);
  if (Click(c)) return;  // the document went away during the drag
  if (notesBefore && !AnyNoteSelected(doc) && doc.page) DeclareFontSelection(doc.page->font, doc.page->fontSize);
  // The steps only collect bits in c.redraw, so one refresh at the end serves them all.
  if (c.redraw) Refresh(doc, c.redraw);
}
