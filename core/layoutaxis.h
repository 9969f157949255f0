// One axis of a layout: the visible ppm ranges (fragments) of a possibly broken axis.
#pragma once

#include <cstdint>
#include <vector>

struct LayoutAxis {
  // NumFrags pairs (low ppm, high ppm), one per fragment, ascending: fragment 0 holds the lowest
  // ppm and is drawn at the right (at the top for a vertical axis). Empty in the vertical axis of
  // a 1D layout: that is how a 1D layout is told from a 2D one.
  std::vector<float> values;
  int8_t index = 0;      // which spectrum dimension the axis shows
  uint8_t NumFrags = 0;  // number of fragments, 1-255
  uint8_t focus = 0;     // the fragment keyboard panning and zooming act on

  float low(int f) const { return values[2 * static_cast<size_t>(f)]; }
  float high(int f) const { return values[2 * static_cast<size_t>(f) + 1]; }
};
