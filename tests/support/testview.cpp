/*
 * Puts a document on a real page surface so that tests can click, drag and draw without the
 * application's window. Mouse events are turned into page coordinates and passed to the document
 * code, while two painters draw the page and, separately, the overlay. The view registers itself
 * as the document's window on construction and withdraws on destruction, so the document must
 * outlive it.
 */
#include "tests/support/testview.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "document/marks.h"
#include "document/brokenaxis.h"
#include "document/nmrdocument.h"
#include "document/note.h"
#include "document/pagecomposition.h"
#include "document/tools.h"
#include "platform/qt/qtmousetracking.h"

namespace {
class ClickSurface : public PageSurface {
 public:
  explicit ClickSurface(NMRdocument& doc) : doc_(doc) {}

 protected:
  void mousePressEvent(QMouseEvent* e) override { click(e, 1); }
  void mouseDoubleClickEvent(QMouseEvent* e) override { click(e, 2); }
  void mouseMoveEvent(QMouseEvent* e) override {
    const QPointF p = e->position();
    // Qt counts y from the top and the document from the bottom: in a surface 400 high, y 30
    // becomes 370.
    DrawCursor(doc_, ModifierFlagsFromQt(e->modifiers(), CapsLockOn()), p.x(), height() - p.y());
  }

 private:
  void click(QMouseEvent* e, int clicks) {
    if (e->button() != Qt::LeftButton) return;
    const QPointF p = e->position();
    DoContentClick(doc_, ModifierFlagsFromQt(e->modifiers(), CapsLockOn()), clicks, {p.x(), height() - p.y()});
  }
  NMRdocument& doc_;
};

class TopLevel : public QWidget {
 public:
  std::function<void()> closing;

 protected:
  void closeEvent(QCloseEvent* e) override {
    if (closing) closing();
    e->accept();
  }
};

void DrawPage(NMRdocument& doc, DrawContext& ctx) {
  // A posted paint can arrive when the document has no page or is already disposed of, so nothing
  // is drawn then.
  if (!doc.page || !doc.spectrum || (doc.flags & kDocDisposed)) return;
  DrawInContext(doc, ctx, 0);
}

void DrawOverlay(NMRdocument& doc, DrawContext& ctx) {
  if (!doc.page || doc.page->layouts.empty() || (doc.flags & kDocDisposed)) return;
  const double zoom = doc.zoom > 0 ? doc.zoom : 1;
  // From here on the coordinates are document points. A zoom of zero or less counts as 1, which
  // also protects the division for the line width.
  ctx.scaleCTM(zoom, zoom);
  const Layout& L = doc.page->layouts.front();
  const PageRect& b = L.box;
  ctx.setStrokeColor({0, 0, 1, 1});
  // Dividing by the zoom keeps the marks one unit wide on screen at whatever scale.
  ctx.setLineWidth(1 / zoom);
  for (double ppm : doc.xMarks) {
    const double x = PpmToDocX(L, ppm);
    ctx.strokeLine(x, b.y, x, b.y + b.height);
  }
  for (double v : doc.yMarks) {
    const double y = PpmToDocY(L, v);
    ctx.strokeLine(b.x, y, b.x + b.width, y);
  }
  if (doc.selectionState == 1) {
    const double x1 = PpmToDocX(L, doc.selection.left), x2 = PpmToDocX(L, doc.selection.right);
    // A 1D plot has no second axis to select on, so the selection covers the full height of the
    // box.
    const double y1 = L.is2D() ? PpmToDocY(L, doc.selection.bottom) : b.y;
    const double y2 = L.is2D() ? PpmToDocY(L, doc.selection.top) : b.y + b.height;
    ctx.setFillColor({0.5, 0.5, 0.5, 0.33});
    // The selection's sides can map to either order on the page, so the corner is the smaller
    // coordinate and the size the absolute difference.
    ctx.fillRect({std::min(x1, x2), std::min(y1, y2), std::fabs(x2 - x1), std::fabs(y2 - y1)});
  }
  HiliteNotes(doc, ctx);
}
}  // namespace

void EnsureTestApplication() {
  if (QApplication::instance()) return;
  // QApplication refers to argc and argv for as long as it lives, hence static storage.
  static int argc = 1;
  static char name[] = "vosk-tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

TestDocumentView::TestDocumentView(NMRdocument& doc, int width, int height) : doc_(doc) {
  EnsureTestApplication();
  auto* top = new TopLevel;
  top->closing = [this] {
    ++closes;
    if (onClose) onClose();
  };
  // top_ owns the whole widget tree: the layout makes the surface a child of top, so surface_ is
  // never deleted separately.
  top_.reset(top);
  auto* surface = new ClickSurface(doc);
  surface_ = surface;
  auto* layout = new QVBoxLayout(top);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(surface);
  top->resize(width, height);
  surface_->setPagePainter([this](DrawContext& ctx, double, double) { DrawPage(doc_, ctx); });
  surface_->setOverlayPainter([this](DrawContext& ctx, double, double) { DrawOverlay(doc_, ctx); });
  doc.window = this;
}

TestDocumentView::~TestDocumentView() {
  // A redraw still waiting would otherwise call into a view that no longer exists.
  CancelRedraw(this);
  // Cleared only if it is still this view; another may have taken its place.
  if (doc_.window == this) doc_.window = nullptr;
}

void TestDocumentView::redraw(int mask) { surface_->refresh(mask); }
void TestDocumentView::drawNow(int mask) { surface_->drawNow(mask); }
void* TestDocumentView::mouseView() { return surface_; }
void TestDocumentView::close() { top_->close(); }
void TestDocumentView::showNow() {
  top_->show();
  top_->raise();
  top_->activateWindow();
}
PageRect TestDocumentView::contentRect() const { return {0, 0, double(surface_->width()), double(surface_->height())}; }
