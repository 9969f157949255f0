// What the transparent overlay over a document window draws, so that the page need not be
// redrawn for it: marks with their labels, the rubber-band selection, highlights of selected notes
// and replica boxes, the labels and splitting trees of the multiplets being edited, the inset
// outline, the cross-hair with its read-out, the reference cross peaks; and the big cross of a
// linked window's cursor. The overlay view has scaled the context by the document's zoom, set
// the stroke colour (Pure 3), the fill colour (Pure 2), the page font, and cleared the page.
#pragma once

#include <string>
#include <string_view>

#include "document/page.h"
#include "platform/drawcontext.h"

struct NMRdocument;
struct Multiplet;

// Draws the overlay of the current page's main layout. Marks off the page are removed from the
// document's lists; every multiplet label drawn gets its rectangle written back.
void DrawOverlay(NMRdocument& doc, DrawContext& ctx);
// The cursor of a linked window: full-page lines through point (ppm; intensity on the vertical
// axis of a 1D plot), in view units.
void DrawBigX(NMRdocument& doc, DrawContext& ctx, PagePoint point);
// The splitting tree of couplings J (Hz, ending at the first 0) with the multiplicity text, from
// (x, y) downward, h points a step, k points per Hz. Returns (x after the last branch, y).
DPoint JTree(const float* J, int count, std::string_view text, DrawContext& ctx, double x, double y, double h,
             double k);

// A font of a name and a size (empty name: the standard font).
struct FontRef {
  std::string name;
  double size = 12;
};
FontRef MyCreateFontRef(const char* name, double size);
// Selected notes take the font (when any changes); otherwise the page font changes and the main
// layout makes room for it.
void SetDocumentFont(NMRdocument& doc, const std::string& name, int size);
