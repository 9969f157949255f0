/*
 * Draws into a shared pixel buffer through a QImage that uses the buffer in place, so finish can
 * hand the pixels on without copying them. The context is usable until finish is called, which
 * ends it.
 */
#include "platform/qt/qtbitmap.h"

#include <QImage>
#include <QPainter>
#include <optional>

#include "platform/qt/qtdrawcontext.h"

namespace {

class QtBitmap : public BitmapContext {
 public:
  QtBitmap(int width, int height, std::shared_ptr<uint8_t> pixels)
      : pixels_(std::move(pixels)),
        image_(pixels_.get(), width, height, static_cast<qsizetype>(PaddedRowBytes(width)),
               QImage::Format_RGBA8888_Premultiplied),
        painter_(&image_) {
    ctx_.emplace(painter_, DRect{0, 0, static_cast<double>(width), static_cast<double>(height)});
  }
  ~QtBitmap() override { end(); }
  DrawContext& context() override { return *ctx_; }
  PixelImage finish() override {
    end();
    return {image_.width(), image_.height(), PaddedRowBytes(image_.width()), pixels_};
  }

 private:
  void end() {
    // The context restores the painter in its destructor, so it goes while the painter is still
    // active.
    ctx_.reset();
    if (painter_.isActive()) painter_.end();
  }
  // The order of the members matters: each uses the one before it, and they are destroyed in
  // reverse.
  std::shared_ptr<uint8_t> pixels_;
  QImage image_;
  QPainter painter_;
  std::optional<QtDrawContext> ctx_;
};

}  // namespace

std::unique_ptr<BitmapContext> MakeQtBitmap(int width, int height) {
  auto pixels = ZeroedPixels(width, height);
  if (!pixels) return nullptr;
  auto bitmap = std::make_unique<QtBitmap>(width, height, std::move(pixels));
  return bitmap;
}
