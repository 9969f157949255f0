// Colours: the 16-bit RGB colours of preferences and saved pages, and the device colours
// (0-1 channels with alpha) that drawing uses, in the one shared colour space (sRGB).
#pragma once

#include <cstdint>

#include "platform/plist.h"

struct RGBColor {
  uint16_t red = 0, green = 0, blue = 0;
  bool operator==(const RGBColor&) const = default;
};

struct Color {
  double red = 0, green = 0, blue = 0, alpha = 1;
  bool operator==(const Color&) const = default;
};

enum class ColorSpace { sRGB };

// The shared colour space every colour of the program is made in.
ColorSpace GetGenericRGBColorSpace();

// 16-bit channels divided by 65535, opaque.
Color ColorFromRGB(const RGBColor& rgb, double alpha = 1.0);

// The property-list form of a colour: an array of three numbers, red, green, blue, 0-65535.
// False (colour unchanged) when the value is not an array of at least three numbers.
bool ColorFromProperty(const PValue& array, RGBColor& rgb);
PValue ColorToProperty(const RGBColor& rgb);
