// Choosing a tool, acting on a finished selection, and what a pointer move shows: the cursor,
// the cross-hair and the read-out of the selection or of the point.
#include <cmath>

#include "core/preferences.h"
#include "core/readouts.h"
#include "document/brokenaxis.h"
#include "document/inputhooks.h"
#include "document/integralcommands.h"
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
// Relies on the edge order set by ProcessSelection: left is the larger ppm value, so a selection
// from 7.5 to 7.2 gives xHigh 7.5 and xLow 7.2.
IntegralRegion RegionOfSelection(const Selection& s) {
  IntegralRegion r;
  r.xHigh = s.left;
  r.xLow = s.right;
  r.yHigh = s.bottom;
  r.yLow = s.top;
  r.zHigh = s.Zmax;
  r.zLow = s.Zmin;
  return r;
}

// A null region asks for the text without a region: the 2D call takes the null itself, the 1D call
// gets a default-constructed region instead.
std::string RegionText(NMRdocument& doc, const IntegralRegion* region) {
  if (!doc.spectrum) return {};
  if (Dimensionality(doc) > 1) return Create2dString(*doc.spectrum, region, nullptr);
  IntegralRegion none;
  return Create1dString(*doc.spectrum, region ? *region : none, nullptr);
}
}  // namespace

void SetTool(NMRdocument& doc, int tool) {
  const bool actOn = doc.selectionState == 1 && tool >= kToolZoom && tool <= kToolIntegral;
  if (tool == kToolPeaks) {
    const int perPeak = Dimensionality(doc);
    // Peak values lie in one flat list with perPeak values for each peak. After a change of
    // dimensionality the old values would be read with the wrong stride, so they are dropped.
    if (doc.peaks.perPeak != perPeak) {
      doc.peaks.values.clear();
      doc.peaks.values.shrink_to_fit();
      doc.peaks.perPeak = static_cast<uint8_t>(perPeak);
    }
    // Managed documents leave here, so a valid selection is not acted on and the tool does change.
    if (doc.flags & kDocManaged) {
      gTool = tool;
      SetCursor(tool);
      return;
    }
  }
  if (tool == kToolIntegral) {
    // The mode bit is set before the selection is processed, and the redraw is asked for only if
    // the bit was off.
    if (Layout* L = MainLayout(doc); L && !(L->mode & kModeIntegralValues)) {
      L->mode |= kModeIntegralValues;
      Refresh(doc, 1);
    }
  }
  // gTool is left alone on this path, so in ProcessSelection kind can differ from gTool; the
  // distance case there depends on that.
  if (actOn) {
    ProcessSelection(doc, tool, 0);
    return;
  }
  gTool = tool;
  SetCursor(tool);
}

void ProcessSelection(NMRdocument& doc, int kind, double extra) {
  Selection& sel = doc.selection;
  Layout* L = MainLayout(doc);
  const int dims = Dimensionality(doc);
  // A drag can run either way, so the edges are put in order first: left 2 and right 5 become left
  // 5 and right 2. In 1D, bottom and top stay as they were.
  if (sel.left < sel.right) std::swap(sel.left, sel.right);
  if (dims > 1 && sel.bottom < sel.top) std::swap(sel.bottom, sel.top);
  // A 3D selection is one plane deep, the plane that the layout shows.
  if (dims == 3 && L) sel.Zmax = sel.Zmin = L->Z;
  // The selection counts as used up from here on; only the default case makes it valid again.
  doc.selectionState = 0;
  // In a replica container tools 1 to 6 do not act on the selection: the tool goes back to the
  // arrow and nothing is redrawn.
  if ((doc.flags & kDocReplicaContainer) && gTool >= kToolZoom && gTool <= kToolIntegral) {
    gTool = kToolArrow;
    SetCursor(kToolArrow);
    return;
  }
  // Only the default case reads these flags. Peak picking in 1D takes extra unconverted, as its
  // threshold.
  const uint32_t modifiers = static_cast<uint32_t>(extra);
  switch (kind) {
    case kToolZoom:
    case kToolScissors:
      if (!L) return;
      // The undo state has to be taken before the layout is changed.
      MakeUndoable(doc);
      ZoomOrCutLayout(*L, sel, kind == kToolZoom, Transformed2D(doc, *L));
      break;
    case kToolMonitor:
      MonitorSelection(doc);
      break;
    case kToolPeaks:
      if (dims == 1)
        DoPeakPicking(doc, false, extra);
      else
        Do2dPeakPicking(doc, 6);
      break;
    case kToolDistance:
      // With the distance tool current, a finished drag shows the tooltip. If the tool was chosen
      // while a selection stood, gTool is still another one and ShowDistance runs.
      if (gTool == kToolDistance)
        FlyAwayHelp(doc, false);
      else
        ShowDistance(doc);
      break;
    case kToolIntegral:
      if (dims == 1) sel.Zmin = 0;
      // Returns directly, so the refresh at the end is skipped.
      CreateIntegral(doc, true);
      return;
    case kToolCrossPeaks:
      CPMouseSelection(doc);
      break;
    default:
      if (global && (global->flags & kPrefFastSelection)) {
        // A nonzero result leaves the selection state at 0; otherwise the rectangle remains as a
        // valid selection.
        if (!SelectNotes(doc, L, nullptr, !(modifiers & kShiftKey))) doc.selectionState = 1;
      } else {
        doc.selectionState = 1;
      }
      Refresh(doc, 2);
      return;
  }
  Refresh(doc, 3);
}

void DrawCursor(NMRdocument& doc, uint32_t modifiers, double viewX, double viewY) {
  Layout* L = MainLayout(doc);
  if (!L || (doc.flags & kDocDisposed)) return;
  const uint32_t plot = L->plotMode();
  const bool skew = L->is2D() && (plot == kStackedPlot || plot == kWhiteWashed) && Transformed2D(doc, *L) &&
                    std::fabs(L->auxscale - (L->box.x + L->box.width)) > 2;
  PagePoint view{viewX, viewY}, ppm;
  int marks[2];
  DocCoordsFromViewCoords(doc, view, ppm, marks, skew);
  // Marks are tested before the lines and edges, so a mark that lies on an edge still gets the
  // cursor of a mark.
  if (marks[0] >= 0) return SetCursor(117);
  if (marks[1] >= 0) return SetCursor(121);
  if (const int hit = ZeroLineHit(doc, viewX, viewY); hit != kHitNothing)
    return SetCursor(hit == kHitBelowScale ? 117 : hit == kHitRightOfScale ? 121 : 109);
  SetCursor((modifiers & kCapsLockKey) ? kToolArrow : gTool);
  if (gTool == kToolCrossHair) {
    PagePoint c{viewX - 1, viewY};
    // A held Shift, Control or Option is recorded in the sign: a pointer at (101, 50) stores (100,
    // 50) without them and (-100, -50) with one.
    if (modifiers & (kShiftKey | kControlKey | kOptionKey)) c = {-c.x, -c.y};
    doc.crossHair = c;
    Refresh(doc, 2);
  }
}

std::optional<std::string> InfoString(NMRdocument& doc, double viewX, double viewY) {
  if (!doc.spectrum || (doc.flags & kDocDisposed)) return std::nullopt;
  // A valid selection is described wherever the pointer is, even outside the main box.
  if (doc.selectionState == 1) {
    const IntegralRegion r = RegionOfSelection(doc.selection);
    return RegionText(doc, &r);
  }
  Layout* L = MainLayout(doc);
  if (!L) return std::nullopt;
  PagePoint view{viewX, viewY}, ppm;
  int marks[2];
  const double zoom = DocZoom(doc);
  // Taken from the unclamped pointer, because the clamped point could no longer show that the
  // pointer is outside the box. At zoom 2, view x 300 is page x 150.
  const PagePoint page{viewX / zoom, viewY / zoom};
  DocCoordsFromViewCoords(doc, view, ppm, marks, false);
  const PageRect& b = L->box;
  if (page.x < b.x || page.x > b.x + b.width || page.y < b.y || page.y > b.y + b.height) return std::nullopt;
  // When the manager gives no text, the document's own read-out follows.
  if (doc.flags & kDocManaged)
    if (auto text = CPM_InfoString(doc, ppm)) return text;
  IntegralRegion r;
  // Equal high and low bounds make a region of no extent, which stands for the point.
  r.xHigh = r.xLow = static_cast<float>(ppm.x);
  r.yHigh = r.yLow = static_cast<float>(ppm.y);
  if (L->is2D()) r.zHigh = r.zLow = L->Z;
  return RegionText(doc, &r);
}

void FlyAwayHelp(NMRdocument& doc, bool atPoint) {
  Layout* L = MainLayout(doc);
  if (!L || !doc.spectrum) return;
  PagePoint at;
  std::string text;
  if (atPoint) {
    text = RegionText(doc, nullptr);
  } else {
    const IntegralRegion r = RegionOfSelection(doc.selection);
    text = RegionText(doc, &r);
    const double zoom = DocZoom(doc);
    // The tooltip goes to the centre of the selection: 8 to 6 ppm gives 7 ppm, then page x, then
    // view x through the zoom. In 1D the vertical axis is intensity, so the middle of the box is
    // used.
    const double x = PpmToDocX(*L, (r.xHigh + r.xLow) / 2);
    const double y = L->is2D() ? PpmToDocY(*L, (r.yHigh + r.yLow) / 2) : L->box.y + L->box.height / 2;
    at = {x * zoom, y * zoom};
  }
  CreateTooltip(doc, text, at);
}

void InstallToolInputHooks() {
  InputHooks& h = TheInputHooks();
  h.setTool = SetTool;
  h.setCursor = SetCursor;
  // Packs the output parameters into one DocPoint. The view point stays a reference, so its
  // clamping reaches the caller.
  h.docCoordsFromViewCoords = [](NMRdocument& doc, PagePoint& view, bool skew) {
    DocPoint p;
    PagePoint ppm;
    p.page = DocCoordsFromViewCoords(doc, view, ppm, p.mark, skew);
    p.ppm[0] = ppm.x;
    p.ppm[1] = ppm.y;
    return p;
  };
  h.infoString = InfoString;
  h.flyAwayHelp = FlyAwayHelp;
}
