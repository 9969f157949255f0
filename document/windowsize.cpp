/*
 * Keeps page size, zoom and window in step. With kDocFreeSize the page takes the size of the
 * window; otherwise the paper size stands and the zoom is derived from it. DoResize follows a size
 * it is given, while AdjustWindow starts from the document and may resize the window itself.
 */
#include <algorithm>
#include <cmath>

#include "document/documenthooks.h"
#include "document/extraction.h"
#include "document/inputhooks.h"
#include "document/nmrdocument.h"

namespace {

int16_t PageSide(double v) { return static_cast<int16_t>(std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 32767.0)); }

void FreeSize(NMRdocument& doc, const PageRect& content) {
  doc.flags |= kDocFreeSize;
  doc.pageWidth = PageSide(content.width);
  doc.pageHeight = PageSide(content.height);
  doc.zoom = 1;
}

}  // namespace

void DoResize(NMRdocument& doc, double width, double height) {
  if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height)) return;
  if (doc.flags & kDocFreeSize) {
    doc.pageWidth = PageSide(width);
    doc.pageHeight = PageSide(height);
    if (doc.page) UpdatePageSize(*doc.page, doc.pageWidth, doc.pageHeight);
  } else if (doc.pageWidth > 0 && doc.pageHeight > 0) {
    // The larger ratio wins, so the page fills the window both ways: a 600 by 800 page in 900 by
    // 1000 gives 1.5, not 1.25.
    doc.zoom = static_cast<float>(std::max(width / doc.pageWidth, height / doc.pageHeight));
  }
}

void AdjustWindow(NMRdocument& doc) {
  const PageRect content = GetWindowContentRect(doc.window);
  if (doc.flags & kDocFreeSize) {
    // 1.
    FreeSize(doc, content);
  } else if (const PageRect paper = hook::GetAdjustedPageRect(doc); paper.width > 16 && paper.height > 16) {
    // 2. The page at the largest scale up to 1 that the screen holds; the top edge stays.
    doc.pageWidth = PageSide(paper.width);
    doc.pageHeight = PageSide(paper.height);
    const PageRect room = hook::AvailableSpace(content);
    double g = 1;
    if (room.width > 0 && room.height > 0)
      g = std::min({room.height / doc.pageHeight, room.width / doc.pageWidth, 1.0});
    const double w = g * doc.pageWidth, h = g * doc.pageHeight;
    // y points up, so the origin rises as the height shrinks: y 100 with height 800 becomes y 300
    // for height 600, and the top stays at 900.
    SetWindowContentRect(doc.window, {content.x, content.y + content.height - h, w, h});
    doc.zoom = static_cast<float>(g);
  } else {
    // 3. No usable paper size.
    FreeSize(doc, content);
  }
  // 4.
  if (doc.page) UpdatePageSize(*doc.page, doc.pageWidth, doc.pageHeight);
}
