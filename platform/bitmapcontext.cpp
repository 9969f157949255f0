/*
 * Hands out offscreen drawing surfaces, from an installed maker or, without one, from a context
 * that records beside a zeroed pixel buffer. The maker is one process-wide value, so installing
 * one affects later creations until it is replaced. Pixels are held by shared pointer, so a
 * finished image outlives its context.
 */
#include "platform/bitmapcontext.h"

#include <new>

#include "platform/recordingcontext.h"

namespace {

class RecordingBitmap : public BitmapContext {
 public:
  RecordingBitmap(int width, int height, std::shared_ptr<uint8_t> pixels)
      : ctx_({0, 0, static_cast<double>(width), static_cast<double>(height)}),
        image_{width, height, PaddedRowBytes(width), std::move(pixels)} {}
  DrawContext& context() override { return ctx_; }
  PixelImage finish() override { return image_; }

 private:
  RecordingDrawContext ctx_;
  PixelImage image_;
};

BitmapMaker& Maker() {
  static BitmapMaker maker;
  return maker;
}

}  // namespace

// Width 5 rounds up to 8 pixels, giving 32 bytes.
int64_t PaddedRowBytes(int width) { return (static_cast<int64_t>(width) + 3) / 4 * 4 * 4; }

std::shared_ptr<uint8_t> ZeroedPixels(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  int64_t bytes = PaddedRowBytes(width) * height;
  if (bytes > (int64_t(1) << 30)) return nullptr;
  uint8_t* p = new (std::nothrow) uint8_t[static_cast<size_t>(bytes)]();
  if (!p) return nullptr;
  // The memory came from new[], so the pointer needs the array deleter; the default one would call
  // plain delete.
  return std::shared_ptr<uint8_t>(p, std::default_delete<uint8_t[]>());
}

BitmapMaker InstallBitmapMaker(BitmapMaker maker) {
  BitmapMaker old = std::move(Maker());
  Maker() = std::move(maker);
  return old;
}

std::unique_ptr<BitmapContext> CreateBitmapContext(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  if (Maker()) return Maker()(width, height);
  auto pixels = ZeroedPixels(width, height);
  if (!pixels) return nullptr;
  return std::make_unique<RecordingBitmap>(width, height, std::move(pixels));
}
