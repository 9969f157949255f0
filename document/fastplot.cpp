// The colour image of a 2D plane ("fast plot") and its eight colour maps.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "core/preferences.h"
#include "document/spectrumdrawing.h"

namespace {

uint32_t Pack(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  const uint8_t bytes[4] = {r, g, b, a};
  uint32_t p;
  std::memcpy(&p, bytes, 4);
  return p;
}

uint8_t Byte(int64_t v) { return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255)); }

// The three ramps shared by the red, green and blue maps.
void Ramps(uint32_t v, int& a, int& b, int& c) {
  // The pieces nearly meet at the breaks: a is 91 at 82 and 89 at 83, while c is still 255 at 172
  // (341 - 86) and falls to 31 at 621 before it stays at 30.
  a = v <= 82 ? 255 - 2 * int(v) : v <= 171 ? 172 - int(v) : 0;
  b = v <= 82 ? 249 - 3 * int(v) : 0;
  c = v <= 171 ? 255 : v <= 621 ? 341 - int(v / 2) : 30;
}

// Beyond this every map is constant.
constexpr uint32_t kMapEnd = 1024;

}  // namespace

// Runs from near white through yellow and red to dark red: 0 gives (255, 255, 249), 82 gives (255,
// 173, 3), 255 gives (255, 0, 0) and 480 onward (30, 0, 0). Negative values swap red and blue, so
// they end in dark blue.
RGB8 FastClassic(uint32_t v, bool negative) {
  RGB8 p;
  if (v <= 82)
    p = {255, Byte(255 - int64_t(v)), Byte(249 - 3 * int64_t(v))};
  else if (v <= 254)
    p = {255, Byte(255 - int64_t(v)), 0};
  else
    p = {v >= 480 ? uint8_t(30) : Byte(510 - int64_t(v)), 0, 0};
  if (negative) std::swap(p.r, p.b);
  return p;
}

RGB8 FastStars(uint32_t v, bool negative) {
  RGB8 p;
  if (v <= 82)
    p = {Byte(3 * int64_t(v) + 6), Byte(v), 0};
  else if (v <= 254)
    p = {255, Byte(v), 0};
  else
    p = {255, 255, v >= 480 ? uint8_t(225) : Byte(int64_t(v) - 255)};
  if (negative) std::swap(p.r, p.b);
  return p;
}

// The main channel saturates at 170, where the other two start to rise, reaching 220 at 610:
// colour first, then towards white.
RGB8 FastThermo(uint32_t v, bool negative) {
  uint8_t x = v <= 39 ? Byte(3 * int64_t(v) + 5) : v <= 169 ? Byte(int64_t(v) + 85) : 255;
  uint8_t e = v < 170 ? 0 : v >= 610 ? 220 : Byte((int64_t(v) - 170) / 2);
  if (negative) return {e, e, x};
  return {x, e, e};
}

RGB8 FastRedBlue(uint32_t v, bool negative) {
  int a, b, c;
  Ramps(v, a, b, c);
  return negative ? RGB8{Byte(b), Byte(a), Byte(c)} : RGB8{Byte(c), Byte(a), Byte(b)};
}

RGB8 FastRedGreen(uint32_t v, bool negative) {
  int a, b, c;
  Ramps(v, a, b, c);
  return negative ? RGB8{Byte(b), Byte(c), Byte(a)} : RGB8{Byte(c), Byte(b), Byte(a)};
}

// Positive values run to blue and negative ones to green, as c is the last ramp to fade.
RGB8 FastGreenBlue(uint32_t v, bool negative) {
  int a, b, c;
  Ramps(v, a, b, c);
  return negative ? RGB8{Byte(a), Byte(c), Byte(b)} : RGB8{Byte(a), Byte(b), Byte(c)};
}

RGB8 FastGrays(uint32_t v, bool negative) {
  int64_t w = v;
  uint8_t e = Byte(w < 10 ? 250 - 3 * w : w < 30 ? 240 - 2 * w : w < 90 ? 210 - w : w < 330 ? 165 - w / 2 : 0);
  if (negative) return {255, e, e};
  return {e, e, e};
}

RGB8 FastXRays(uint32_t v, bool negative) {
  int64_t w = v;
  uint8_t g = Byte(w < 10 ? 3 * w + 5 : w < 30 ? 2 * w + 15 : w < 90 ? w + 45 : w < 330 ? w / 2 + 90 : 255);
  if (negative) return {0, g, 0};
  return {g, g, g};
}

FastColorMap FastColorMapNumbered(int n) {
  switch (n) {
    case 2: return FastRedBlue;
    case 3: return FastRedGreen;
    case 4: return FastGreenBlue;
    case 5: return FastGrays;
    case 7: return FastXRays;
    case 8: return FastStars;
    case 9: return FastThermo;
    default: return FastClassic;
  }
}

void FloatToPixel(const Color& colour, uint32_t pixels[3]) {
  auto channel = [](double v) {
    // Not a number is tested first, because clamp would let it through to lround.
    return static_cast<int>(std::lround(std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0) * 255));
  };
  int r = channel(colour.red), g = channel(colour.green), b = channel(colour.blue);
  // Thirds of the colour go with thirds of the opacity, so the channels are premultiplied and none
  // exceeds its alpha: red 200 gives 66 at 85, 132 at 170 and 200 at 255.
  pixels[0] = Pack(Byte(r / 3), Byte(g / 3), Byte(b / 3), 85);
  pixels[1] = Pack(Byte(2 * (r / 3)), Byte(2 * (g / 3)), Byte(2 * (b / 3)), 170);
  pixels[2] = Pack(Byte(r), Byte(g), Byte(b), 255);
}

void MyReleaseCallback(const uint8_t* pixels) { delete[] pixels; }

void FastPlot(const float* values, int64_t columns, int64_t rows, int64_t rowStride, const Layout& layout,
              DrawContext& ctx) {
  if (!values || columns < 1 || rows < 1 || columns > 1 << 20 || rows > 1 << 20) return;
  const int mapNumber = global ? global->fastPlot : 0;
  const FastColorMap map = FastColorMapNumbered(mapNumber);
  // The map as two tables, positive and negative.
  uint32_t table[2][kMapEnd];
  for (uint32_t v = 0; v < kMapEnd; ++v)
    for (int s = 0; s < 2; ++s) {
      RGB8 c = map(v, s == 1);
      table[s][v] = Pack(c.r, c.g, c.b, 255);
    }
  const uint32_t background = mapNumber < 7 ? Pack(255, 255, 255, 255) : Pack(0, 0, 0, 255);
  const double t = layout.threshold;
  const double m = t * std::pow(static_cast<double>(layout.ratio), std::floor(layout.ContourLev[0] / 2.0) + 1);
  // The scale puts 64 table steps between floor and floor + span. With threshold 10, ratio 2 and
  // ContourLev[0] 4, m is 10 * 2^3 = 80, floor 2 and span 70, so a value of 72 gets entry 64.
  const double floor = 0.2 * t, span = m - t;
  const bool signedValues = layout.ContourLev[1] > 0;

  const int64_t stride = (columns + 3) / 4 * 4;
  const int64_t bytes = stride * rows * 4;
  if (bytes > (int64_t(1) << 31)) return;
  uint8_t* buffer = new (std::nothrow) uint8_t[static_cast<size_t>(bytes)];
  if (!buffer) return;
  std::shared_ptr<const uint8_t> pixels(buffer, MyReleaseCallback);
  for (int64_t r = 0; r < rows; ++r) {
    const float* in = values + r * rowStride;
    uint32_t* out = reinterpret_cast<uint32_t*>(buffer) + (rows - 1 - r) * stride;  // top row first
    for (int64_t c = 0; c < columns; ++c) {
      double value = in[c];
      int s = 0;
      if (signedValues && value < 0) value = -value, s = 1;
      if (!(value >= floor)) {  // also a missing point
        out[c] = background;
        continue;
      }
      double x = (value - floor) * 64 / span;
      // The range is tested before the cast, since converting an infinite or too large double to
      // an integer is undefined; such values take the last entry.
      uint32_t v = x >= 0 && x < kMapEnd ? static_cast<uint32_t>(x) : kMapEnd - 1;
      out[c] = table[s][v];
    }
    // new leaves the buffer uninitialised, so the padding is filled too: 5 columns have a stride
    // of 8 and 3 extra pixels.
    std::fill(out + columns, out + stride, background);
  }
  ctx.saveGState();
  ctx.setInterpolationQuality(InterpolationQuality::None);
  // The half-point offset centres each pixel on a whole coordinate: the first column covers -0.5
  // to 0.5. The padding stays out of the picture because the width is columns while a row takes
  // stride * 4 bytes.
  ctx.drawImage({-0.5, -0.5, static_cast<double>(columns), static_cast<double>(rows)},
                PixelImage{static_cast<int>(columns), static_cast<int>(rows), stride * 4, pixels});
  ctx.restoreGState();
}
