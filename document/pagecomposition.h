// Composition of a whole page: background, header lines, every layout with its spectrum, scales,
// simulated-shift labels and peak labels, the guests, the row and column traces of a 2D plot, the
// notes and the cross peaks of a managed document. One routine serves every destination: the
// document view, the page miniatures, the monitor, a replica box of another document, the PDF
// copy of a page and printing. The destination is told by the zoom and by the document flags
// kDocPrinting and kDocPDFCopy.
//
// Drawing changes the model only thus: a pending automatic scale sets the main layout's
// threshold (and in 1D its box height), a stale 1D display buffer is refilled, and note drawing
// settles the notes' boxes and flags.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/drawcontext.h"
#include "platform/pagedoutput.h"

struct NMRdocument;
struct Layout;

// Draws the document's current page. zoom 0 is the document's own view: the context is scaled by
// the document's zoom (except when printing or making a PDF) and the page filled with the
// background first. Replica boxes pass the guest's zoom and get neither scaling nor background.
void DrawInContext(NMRdocument& doc, DrawContext& ctx, double zoom);

// What the composition of one page uses, from the destination.
struct PageLook {
  bool screen = true;       // neither printing nor a PDF copy
  bool ownView = false;     // zoom 0 on screen
  double resolution = 1;    // page points per decimated trace column
  double lineWidth = 1;
};
PageLook LookOfPage(const NMRdocument& doc, double zoom);

// The traces of a 2D main layout in plot mode 0-2: the row at the single y mark above the box
// (hanging below it with "scale on top"), the column at the single x mark beside the left edge
// (the right edge with "scale on left"). A trace is left out while the document shows guests and
// the layout's projection amplification is not 0, and the column when memory runs out.
void DrawTraces(NMRdocument& doc, DrawContext& ctx, Layout& main, double resolution);

// Prints pages 1 to NumberOfPages on the device, one sheet per page at its size in points: the
// document is flagged as printing from the first page until the job ends, each page is made
// current and drawn in turn, and the page that was current comes back at the end. False when
// the device failed or the job was cancelled (the flag is cleared all the same).
bool PrintDocument(NMRdocument& doc, const PagedDevice& device);

// The current page as a one-page PDF of the page's size, drawn as a PDF copy (kDocPDFCopy set
// meanwhile, and cleared even when the PDF cannot be made); empty on failure.
std::vector<uint8_t> PageAsPDF(NMRdocument& doc);
