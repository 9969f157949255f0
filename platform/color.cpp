/*
 * Converts colours between 16-bit channels, the 0-1 doubles used for drawing and property arrays
 * of three integers.
 */
#include "platform/color.h"

#include <algorithm>

ColorSpace GetGenericRGBColorSpace() { return ColorSpace::sRGB; }

Color ColorFromRGB(const RGBColor& rgb, double alpha) {
  return Color{rgb.red / 65535.0, rgb.green / 65535.0, rgb.blue / 65535.0, alpha};
}

bool ColorFromProperty(const PValue& array, RGBColor& rgb) {
  if (!array.isArray() || array.size() < 3) return false;
  int64_t c[3];
  // rgb is assigned only after all three channels have been read, so a bad element leaves it
  // unchanged.
  for (size_t i = 0; i < 3; ++i)
    if (!array.at(i).getInteger(c[i])) return false;
  // Out-of-range numbers saturate instead of wrapping: 70000 becomes 65535.
  auto clamp = [](int64_t v) { return static_cast<uint16_t>(std::clamp<int64_t>(v, 0, 65535)); };
  rgb = RGBColor{clamp(c[0]), clamp(c[1]), clamp(c[2])};
  return true;
}

PValue ColorToProperty(const RGBColor& rgb) {
  PValue a = PValue::Array();
  a.append(PValue::Integer(rgb.red));
  a.append(PValue::Integer(rgb.green));
  a.append(PValue::Integer(rgb.blue));
  return a;
}
