// Replica boxes: the pages of other documents laid out on a container document, hit, moved,
// resized and outlined.
#include <algorithm>
#include <cmath>

#include "document/documenthooks.h"
#include "document/documentwindow.h"
#include "document/guest.h"
#include "document/nmrdocument.h"
#include "document/pageplist.h"
#include "platform/drawcontext.h"

namespace {

// The replica of the last hit, by its document (the entry may go meanwhile).
NMRdocument* gHitReplica = nullptr;

// The entry is looked up again on each use because only the replica's document is remembered. Null
// means that the host has no guests, nothing was hit yet, or the entry has since been removed.
Guest* EntryOf(NMRdocument& host, const NMRdocument* replica) {
  if (!host.guests || !replica) return nullptr;
  for (auto& g : *host.guests)
    if (g && g->replica && g->document == replica) return g.get();
  return nullptr;
}

int16_t ToOffset(double v) { return static_cast<int16_t>(std::clamp(std::lround(v), -32768L, 32767L)); }

}  // namespace

NMRdocument* HitReplica() { return gHitReplica; }

// Must run before a document is freed, since OpenUfo dereferences the remembered pointer.
void ForgetHitReplica(const NMRdocument& doc) {
  if (gHitReplica == &doc) gHitReplica = nullptr;
}

// Searches from the last entry backwards, so where boxes overlap the later one wins. Returns 0 for
// a miss, 9 for the interior, 7 for a left or right edge and 6 for an edge at either end of y.
int HitUfo(NMRdocument& doc, double x, double y) {
  if (!doc.guests) return 0;
  for (auto it = doc.guests->rbegin(); it != doc.guests->rend(); ++it) {
    Guest* g = it->get();
    if (!g || !g->replica || !g->document || (g->document->flags & kDocDisposed)) continue;
    const double w = g->document->pageWidth, h = g->document->pageHeight;
    const double dx = x - g->horizontalOffset, dy = y - g->verticalOffset;
    // Two points of slack outside the box still count as a hit, which makes the edges easier to
    // grab.
    if (dx < -2 || dy < -2 || dx - w > 2 || dy - h > 2) continue;
    gHitReplica = g->document;
    int code = 9, edge = 0;
    // The x edges are tested first and so win in the corners. With w = 200, dx = 198 exceeds 197
    // and gives code 7, edge 5.
    if (dx > w - 3) code = 7, edge = 5;
    else if (dy > h - 3) code = 6, edge = 2;
    else if (dx < 3) code = 7, edge = 3;
    else if (dy < 3) code = 6, edge = 4;
    // Zmin carries the edge number to DraggedUfo, which switches on it; 0 means the interior and
    // resizes nothing.
    doc.selection.Zmin = static_cast<float>(edge);
    return code;
  }
  return 0;
}

// Resizes the hit replica by the edge HitUfo stored. The first layout's auxscale and mainscale are
// used here as the pointer's position on the page.
void DraggedUfo(NMRdocument& doc) {
  Guest* g = EntryOf(doc, gHitReplica);
  if (!g || !doc.page || doc.page->layouts.empty()) return;
  NMRdocument& r = *g->document;
  const Layout& main = doc.page->layouts.front();
  const double px = main.auxscale, py = main.mainscale;
  const double bx = g->horizontalOffset, by = g->verticalOffset;
  int w = r.pageWidth, h = r.pageHeight;
  switch (static_cast<int>(doc.selection.Zmin)) {
    case 2: h = static_cast<int>(py - by); break;
    case 3:
      if (r.zoom != 1) return;
      // The offset moves with the dragged edge and the width makes up the difference: offset 100,
      // width 200 and pointer 80 give offset 80, width 220, with the far edge still at 300.
      w += static_cast<int>(bx - px);
      g->horizontalOffset = ToOffset(px);
      break;
    case 4:
      if (r.zoom != 1) return;
      h += static_cast<int>(by - py);
      g->verticalOffset = ToOffset(py);
      break;
    case 5: w = static_cast<int>(px - bx); break;
    default: return;
  }
  ResizeUfo(r, w, h);
}

void MoveUfo(NMRdocument& doc, double dx, double dy) {
  Guest* g = EntryOf(doc, gHitReplica);
  if (!g) return;
  g->horizontalOffset = ToOffset(g->horizontalOffset + dx);
  g->verticalOffset = ToOffset(g->verticalOffset + dy);
}

// A width of 0 makes height a scale in 64ths of the present page: height 32 turns 800 x 600 into
// 400 x 300. The clamps also keep the later 16-bit casts in range.
void ResizeUfo(NMRdocument& doc, int width, int height) {
  double w = width, h = height;
  if (width == 0) {
    w = doc.pageWidth * (height / 64.0);
    h = doc.pageHeight * (height / 64.0);
  }
  w = std::clamp(std::round(w), 64.0, 2000.0);
  h = std::clamp(std::round(h), 64.0, 1000.0);
  if (doc.window) {
    PageRect r = GetWindowContentRect(doc.window);
    r.width = w;
    r.height = h;
    SetWindowContentRect(doc.window, r);
    doc.flags |= kDocFreeSize;
    AdjustWindow(doc);
  } else {
    doc.pageWidth = static_cast<int16_t>(w);
    doc.pageHeight = static_cast<int16_t>(h);
    FitPageToWindow(doc);
  }
}

void HiliteUfo(NMRdocument& doc, DrawContext& ctx) {
  if (!doc.guests) return;
  // The saved state confines the dash pattern to these outlines.
  ctx.saveGState();
  ctx.setLineDash(0, {4, 4});
  for (const auto& g : *doc.guests)
    if (g && g->replica && g->document && !(g->document->flags & kDocDisposed))
      ctx.strokeRect({double(g->horizontalOffset), double(g->verticalOffset), double(g->document->pageWidth),
                      double(g->document->pageHeight)});
  ctx.restoreGState();
}

void OpenUfo() {
  NMRdocument* r = HitReplica();
  if (r && r->window) r->window->showNow();
}
