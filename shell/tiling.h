// Arranging the two front document windows: the free screen space beside the palette, tiling
// them one above the other or side by side, linking them, and going to the next document. Screen
// rectangles are points with the origin at the bottom-left of the main screen, y up.
#pragma once

#include "document/page.h"

struct NMRdocument;

// The main screen's visible frame; with besidePalette and the palette shown, the largest strip
// of it around the palette.
PageRect AvailableSpace(bool besidePalette);
// Qt screen geometry (y down) and back.
PageRect ScreenRectFromQt(int x, int y, int width, int height);
void QtRectFromScreen(const PageRect& r, int& x, int& y, int& width, int& height);

// The document's window takes the frame (free size first).
void TileFreeWindow(NMRdocument& doc, const PageRect& frame);
// a = 0 one above the other, 1 side by side, 2 link only: the front window, then the second
// document's, then the two are linked.
void Tile(int a);
// tag 904 (or none: 0) links fully, any other for marks; linked in that mode already: unlinked.
void Synchronize(int tag);
void TileAndSynch();
// The window of the second (forward) or of the last document comes to the front.
void NextDocument(bool forward);

// The document core's hooks of tiling, the next document and the screen space.
void InstallTilingHooks();
