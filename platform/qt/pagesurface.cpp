/*
 * Page changes only mark the cached image stale; renderCache draws it anew and clears the mark,
 * called from paintEvent or straight from drawNow. Overlay changes go to the child widget alone,
 * which by default calls back into paintOverlay.
 */
#include "platform/qt/pagesurface.h"

#include <QPainter>
#include <QResizeEvent>

#include "platform/qt/qtdrawcontext.h"

class OverlayView : public QWidget {
 public:
  explicit OverlayView(PageSurface* surface) : QWidget(surface), surface_(surface) {
    // Mouse events pass through to the surface below, which would otherwise get none, as this
    // child covers it fully.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    surface_->paintOverlay(painter);
  }

 private:
  PageSurface* surface_;
};

PageSurface::PageSurface(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  overlayView_ = new OverlayView(this);
  overlayView_->setGeometry(rect());
}

void PageSurface::setOverlayView(QWidget* view) {
  if (!view || view == overlayView_) return;
  delete overlayView_;
  overlayView_ = view;
  view->setParent(this);
  view->setAttribute(Qt::WA_TransparentForMouseEvents);
  view->setGeometry(rect());
  // setParent hides a widget, so it has to be shown again.
  view->show();
}

void PageSurface::setZoom(double zoom) {
  if (zoom == zoom_) return;
  zoom_ = zoom;
  invalidatePage();
  update();
}

void PageSurface::refresh(int mask) {
  if (mask & 1) {
    invalidatePage();
    update();
  }
  if (mask & 2) overlayView_->update();
}

void PageSurface::drawNow(int mask) {
  if (mask & 1) {
    // Drawing the cache first clears the stale mark, so the repaint that follows normally just
    // copies the image.
    renderCache();
    repaint();  // the overlay child repaints with its parent
  } else if (mask & 2) {
    overlayView_->repaint();
  }
}

void PageSurface::resizeEvent(QResizeEvent* event) {
  overlayView_->setGeometry(QRect(QPoint(0, 0), event->size()));
  invalidatePage();
  QWidget::resizeEvent(event);
}

void PageSurface::renderCache() {
  const qreal dpr = devicePixelRatioF();
  const QSize pixels(std::max(1, qRound(width() * dpr)), std::max(1, qRound(height() * dpr)));
  if (cache_.size() != pixels || cache_.devicePixelRatio() != dpr) {
    cache_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    cache_.setDevicePixelRatio(dpr);
  }
  cache_.fill(Qt::white);
  if (page_) {
    QPainter painter(&cache_);
    painter.setRenderHint(QPainter::Antialiasing);
    QtDrawContext ctx(painter, DRect{0, 0, double(width()), double(height())});
    page_(ctx, width(), height());
  }
  stale_ = false;
  ++renders_;
}

void PageSurface::paintEvent(QPaintEvent* event) {
  // The ratio changes without a resize when the window moves to a screen of another density.
  if (stale_ || cache_.isNull() || cache_.devicePixelRatio() != devicePixelRatioF()) renderCache();
  QPainter painter(this);
  const QRect r = event->rect();
  const qreal dpr = cache_.devicePixelRatio();
  // The source rectangle counts in image pixels: at a ratio of 2, an exposed area at (10, 20) of
  // 30 by 40 is read from (20, 40), 60 by 80.
  painter.drawImage(r, cache_, QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr));
}

void PageSurface::paintOverlay(QPainter& painter) {
  if (!overlay_) return;
  painter.setRenderHint(QPainter::Antialiasing);
  QtDrawContext ctx(painter, DRect{0, 0, double(width()), double(height())});
  overlay_(ctx, width(), height());
}
