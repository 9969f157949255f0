// Offscreen bitmaps to draw into: a zeroed (transparent) premultiplied RGBA image whose rows are
// padded to a multiple of 4 pixels, with a drawing context over it whose page is the bitmap's
// width x height pixels (y up, one unit a pixel). The program installs the maker of its drawing
// backend; without one the context records and the pixels stay zero, which keeps sizes and the
// drawing itself testable headless.
#pragma once

#include <functional>
#include <memory>

#include "platform/drawcontext.h"

class BitmapContext {
 public:
  virtual ~BitmapContext() = default;
  virtual DrawContext& context() = 0;
  // Ends the drawing and hands the pixels over (once; the context is not used afterwards).
  virtual PixelImage finish() = 0;
};

// None when the size is not positive or the pixels cannot be allocated.
using BitmapMaker = std::function<std::unique_ptr<BitmapContext>(int width, int height)>;

// Installs a maker (none: the recording default) and returns the previous one.
BitmapMaker InstallBitmapMaker(BitmapMaker maker);
std::unique_ptr<BitmapContext> CreateBitmapContext(int width, int height);

// The bytes per row of an RGBA bitmap of that width, rows padded to a multiple of 4 pixels.
int64_t PaddedRowBytes(int width);
// A zeroed pixel buffer of width x height with padded rows; none when it cannot be allocated or
// passes 1 GB.
std::shared_ptr<uint8_t> ZeroedPixels(int width, int height);
