// The Qt maker of offscreen bitmaps (see platform/bitmapcontext.h): QPainter on a QImage over
// the padded pixel buffer.
#pragma once

#include "platform/bitmapcontext.h"

std::unique_ptr<BitmapContext> MakeQtBitmap(int width, int height);
