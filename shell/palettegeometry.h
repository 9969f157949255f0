// Where windows go beside the tool palette, and which palette buttons a spectrum allows. Screen
// rectangles in points, origin bottom-left (y up).
#pragma once

#include <utility>

#include "document/page.h"

struct Spectrum;

// The largest strip of screen around the palette: the wider side strip (left on a tie) against
// the taller strip below or above (below on a tie), by area; above or below wins only when larger.
PageRect SubtractPalette(const PageRect& screen, const PageRect& palette);

// The rectangles of the front and the second window: a = 1 side by side (width halved, the second
// to the right), a = 0 one above the other (height halved, the second above).
std::pair<PageRect, PageRect> TileRects(const PageRect& space, int a);

class DefaultsStore;

// The palette's top-left corner from "iDashboard_TopLeft" (top edge, left edge); absent or
// malformed: left 0 and 8192 (above every screen, so the palette sits at the top).
struct PaletteCorner {
  double top = 8192, left = 0;
};
PaletteCorner ReadPaletteCorner(const DefaultsStore& defaults);
void WritePaletteCorner(DefaultsStore& defaults, const PaletteCorner& corner);

// A palette button by tag, for the front document's spectrum (none: every button is off).
bool PaletteButtonEnabled(int tag, const Spectrum* spectrum);
