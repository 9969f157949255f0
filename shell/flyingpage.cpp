/*
 * Plays a page being folded away in a frameless window. The page is drawn once into a bitmap, and
 * a timer then asks for a repaint every 40 ms. The stage is advanced by the drawing, not by the
 * timer, and sets how far the fold line has moved from the lower left corner. When the fold is
 * past the square's side the stage jumps beyond its limit, motion returns false and the window
 * closes.
 */
#include "shell/flyingpage.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>

#include "core/pure.h"
#include "document/nmrdocument.h"
#include "document/pagecomposition.h"
#include "platform/bitmapcontext.h"
#include "platform/qt/qtdrawcontext.h"

std::optional<PixelImage> PageAnimationImage(NMRdocument& doc) {
  // A zoom of zero or less counts as 1, so that it does not give an empty bitmap.
  double zoom = doc.zoom > 0 ? doc.zoom : 1;
  int w = int(doc.pageWidth * zoom), h = int(doc.pageHeight * zoom);
  std::unique_ptr<BitmapContext> bitmap = CreateBitmapContext(w, h);
  if (!bitmap) return std::nullopt;
  DrawContext& ctx = bitmap->context();
  ctx.saveGState();
  DrawInContext(doc, ctx, 0);
  ctx.restoreGState();
  // Ten outlines 2 points wide, from 1 point inside the edge inward, fading.
  ctx.setLineWidth(2);
  double alpha = 0.5;
  for (int i = 0; i < 10; ++i, alpha -= 0.05) {
    ctx.setStrokeColor({0.4, 0.5, 0.6, alpha});
    // A stroke is centred on its rectangle, so inset 1 with width 2 covers points 0 to 2. The
    // rings touch without overlapping; the last has inset 19 and alpha 0.05.
    double inset = 1 + 2 * i;
    ctx.strokeRect({inset, inset, w - 2 * inset, h - 2 * inset});
  }
  return bitmap->finish();
}

FlyingPage::FlyingPage(PixelImage image, QWidget* parent) : QWidget(parent), image_(std::move(image)) {
  setAttribute(Qt::WA_TranslucentBackground);
}

bool FlyingPage::motion() {
  if (stage_ > 60) return false;
  update();
  return true;
}

void FlyingPage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  double side = width();
  QtDrawContext ctx(painter, {0, 0, side, double(height())}, 1);
  draw(ctx, side);
}

void FlyingPage::draw(DrawContext& ctx, double side) {
  const double w = image_.width, h = image_.height;
  // The fold moves by a thirtieth of the longer side per stage. A 600 by 800 picture gives a
  // square of side 1401 and steps of about 26.7, so d first exceeds the side at stage 53.
  double d = stage_ * std::max(w, h) / 30;
  // Any repaint advances the stage, including one that motion did not ask for.
  ++stage_;
  // The corner under the fold line x + y = d (y up) is gone: the picture, hanging at the top
  // left of the square, is drawn outside it; the flap lies over the picture.
  DrawPath keep;
  // Under the even-odd rule the triangle inside the square counts twice and so drops out of the
  // clip.
  keep.addRect({0, 0, side, side});
  keep.moveTo(0, 0);
  keep.lineTo(d, 0);
  keep.lineTo(0, d);
  keep.closeSubpath();
  ctx.saveGState();
  ctx.clipToPath(keep, FillRule::EvenOdd);
  ctx.drawImage({0, side - h, w, h}, image_);
  ctx.restoreGState();
  DrawPath flap;
  // The corner (d, d) mirrors (0, 0) in the fold line. For a 600 by 800 picture at d = 900 the
  // corners are (100, 900), (900, 900) and (900, 300).
  flap.moveTo(std::max(0.0, d - h), d);
  flap.lineTo(d, d);
  flap.lineTo(d, std::max(0.0, d - w));
  flap.closeSubpath();
  ctx.setFillColor({0.9, 0.92, 0.94, 1});
  ctx.fillPath(flap);
  ctx.setStrokeColor(Pure(1));
  ctx.setLineWidth(1);
  ctx.strokePath(flap);
  // Any value above the limit of 60 in motion would do; the next tick then ends the animation.
  if (d > side) stage_ = 2000;  // the fold has passed the picture
}

FlyingWindow::FlyingWindow(PixelImage image)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Closing deletes the window with its page and timer, so a pointer kept from StartPageAnimation
  // is invalid afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  // The size is read before the image is moved into the page.
  int side = image.width + image.height + 1;
  resize(side, side);
  page_ = new FlyingPage(std::move(image), this);
  page_->setGeometry(0, 0, side, side);
}

FlyingWindow* StartPageAnimation(NMRdocument& doc, QPoint origin) {
  std::optional<PixelImage> image = PageAnimationImage(doc);
  if (!image) return nullptr;
  auto* window = new FlyingWindow(std::move(*image));
  window->move(origin);
  window->show();
  window->raise();
  auto* timer = new QTimer(window);
  QObject::connect(timer, &QTimer::timeout, window, [window, timer] {
    if (!window->page()->motion()) {
      // Stopped first because the deletion after close is deferred and another tick could arrive
      // before it.
      timer->stop();
      window->close();
    }
  });
  timer->start(40);
  return window;
}
