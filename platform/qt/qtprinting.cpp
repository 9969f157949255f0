/*
 * Prints a job with one painter that stays open across its sheets, while page layout and drawing
 * context are set up anew for each. The first failure stops the loop, and the job is then aborted.
 */
#include "platform/qt/qtprinting.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>

#include "platform/qt/qtdrawcontext.h"

namespace {

// A page layout of exactly width x height points without margins.
QPageLayout SheetLayout(const PageSize& size) {
  // ExactMatch keeps a size close to a standard one from being replaced by it. Portrait leaves the
  // sides unswapped, so a 792 x 612 sheet stays wide.
  QPageLayout layout(QPageSize(QSizeF(size.width, size.height), QPageSize::Point, QString(), QPageSize::ExactMatch),
                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
  layout.setMinimumMargins(QMarginsF(0, 0, 0, 0));
  return layout;
}

// A NaN fails these comparisons and is refused as well.
bool Usable(const PageSize& size) {
  return size.width > 0 && size.height > 0 && size.width < 1e5 && size.height < 1e5;
}

}  // namespace

bool PaintPages(QPrinter& printer, int pageCount, const PageSizer& sizer, const PageDrawer& draw) {
  if (pageCount < 1) return false;
  printer.setFullPage(true);
  QPainter painter;
  bool ok = true;
  for (int i = 0; i < pageCount && ok; ++i) {
    const PageSize size = sizer(i);
    // The layout has to be in place before begin() or newPage() starts the sheet it is meant for.
    if (!Usable(size) || !printer.setPageLayout(SheetLayout(size))) {
      ok = false;
      break;
    }
    if (i == 0) {
      ok = painter.begin(&printer);
    } else {
      ok = printer.newPage();
    }
    if (!ok) break;
    // At 600 dpi this is 600 / 72, about 8.33 device pixels per point.
    const double scale = printer.logicalDpiX() / 72.0;
    QtDrawContext ctx(painter, {0, 0, size.width, size.height}, scale);
    draw(ctx, i);
  }
  if (painter.isActive()) {
    if (!ok) printer.abort();
    // end() stands first so that it runs even when ok is already false.
    ok = painter.end() && ok;
  }
  return ok && printer.printerState() != QPrinter::Error && printer.printerState() != QPrinter::Aborted;
}

PagedDevice PrinterDevice(QPrinter& printer) {
  return [&printer](int pageCount, const PageSizer& sizer, const PageDrawer& draw) {
    return PaintPages(printer, pageCount, sizer, draw);
  };
}
