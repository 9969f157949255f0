// Tools and mouse interaction: what a click or a drag in the document view does with the current
// tool (gTool), what lies under the pointer, and the cursor and read-out of a pointer move.
// Positions come in view coordinates (points, y up); page coordinates are view / zoom; data
// coordinates are ppm (an intensity on the vertical axis of a 1D plot), always through the main
// layout of the current page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "document/page.h"
#include "document/tool.h"

struct NMRdocument;
class DocumentWindow;

// What lies under a point of the main layout (ZeroLineHit), tested in this order.
enum LineHit : int {
  kHitNothing = 0,
  kHitBottomEdge = 1,
  kHitTopEdge = 2,
  kHitLeftEdge = 3,
  kHitRightEdge = 4,
  kHitIntegralBase = 5,   // 1D: the base of the integral curves (box y + Z)
  kHitScaleLine = 6,      // the horizontal scale line
  kHitVerticalScale = 7,  // 2D: the vertical scale line
  kHitValuesLine = 8,     // 1D: the row of integral values
  kHitReplicaBox = 9,     // containers of replica boxes
  kHitGuestOffset = 10,   // 1D: the offset line of the stacked guests
  kHitBelowScale = 11,    // pan or shrink the X axis
  kHitRightOfScale = 12,  // 2D: pan or shrink the Y axis
};

// Tolerance of hits and of the start of a rubber band, points.
inline constexpr double kHitTolerance = 3;

// Chooses a tool: a valid selection is acted on by tools 1-6 instead (the tool stays).
void SetTool(NMRdocument& doc, int tool);
// A click in the document view, with the event's modifier flags and click count.
void DoContentClick(NMRdocument& doc, uint32_t modifiers, int clicks, PagePoint viewPoint);
// Acts on a finished selection; extra is the event's modifiers, or the tool-4 threshold.
void ProcessSelection(NMRdocument& doc, int kind, double extra);
// The hit code of a view point on the main layout.
int ZeroLineHit(NMRdocument& doc, double viewX, double viewY);
// The page point of a view point (clamped, the view point set back), its ppm and the marks under
// it (x in markIndex[0], y in markIndex[1], -1 for none).
PagePoint DocCoordsFromViewCoords(NMRdocument& doc, PagePoint& viewPoint, PagePoint& ppm, int markIndex[2],
                                  bool skew);
// Picks the cursor for a pointer move and moves the cross-hair of tool 11.
void DrawCursor(NMRdocument& doc, uint32_t modifiers, double viewX, double viewY);
// The read-out of the selection, or of the point; none outside the main box.
std::optional<std::string> InfoString(NMRdocument& doc, double viewX, double viewY);
// The information tooltip of the selection (or, with atPoint, of no region).
void FlyAwayHelp(NMRdocument& doc, bool atPoint);

// Gives the keys, the wheel and the overlay (their input hooks) the tools above.
void InstallToolInputHooks();

// The window services of drags: the redraw at once, the redraw request of every open document,
// and the wait for the next drag or release in view points.
void DrawNow(DocumentWindow* window, int mask = 1);
void RefreshAllWindows();
int TrackMouse(NMRdocument& doc, PagePoint& viewPoint);
