// The page surface of a document window: the page drawn once into a cached image (at the
// screen's device pixel ratio) and blitted on every paint, under a transparent child widget that
// draws the overlay (selection, marks, cross-hair, drag previews). The page is drawn again only
// after a page redraw request, a resize or a zoom change; an overlay redraw leaves the cache
// alone. Both painters draw in view points, y up (the zoom is theirs to apply).
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

class DrawContext;

class PageSurface : public QWidget {
 public:
  using Painter = std::function<void(DrawContext&, double width, double height)>;

  explicit PageSurface(QWidget* parent = nullptr);

  void setPagePainter(Painter painter) { page_ = std::move(painter); invalidatePage(); }
  void setOverlayPainter(Painter painter) { overlay_ = std::move(painter); }
  // The zoom the page is drawn at; a change redraws the cache.
  void setZoom(double zoom);
  double zoom() const { return zoom_; }

  // By the redraw bits: 1 the page (cache drawn again), 2 the overlay; on the next paint.
  void refresh(int mask);
  // The same at once (inside drags, where no display cycle runs).
  void drawNow(int mask);

  QWidget* overlay() const { return overlayView_; }
  // Puts another widget in place of the overlay child (it draws itself; refresh and drawNow
  // update it as they would the overlay painter's). The surface owns it.
  void setOverlayView(QWidget* view);
  // How often the cache was drawn (tests, benchmarks).
  int pageRenders() const { return renders_; }
  const QImage& cachedImage() const { return cache_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  friend class OverlayView;
  void invalidatePage() { stale_ = true; }
  void renderCache();
  void paintOverlay(QPainter& painter);

  Painter page_, overlay_;
  QImage cache_;
  QWidget* overlayView_ = nullptr;
  double zoom_ = 1;
  bool stale_ = true;
  int renders_ = 0;
};
