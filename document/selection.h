// The selected region of a document, in ppm: X high and low, Y high and low, Z high and low. In a
// 1D document Zmin carries the end-point count of the last integral edit.
#pragma once

struct Selection {
  float left = 0;    // X high
  float right = 0;   // X low
  float bottom = 0;  // Y high (the vertical axis of a 2D plot has its lowest ppm at the top)
  float top = 0;     // Y low
  float Zmax = 0;
  float Zmin = 0;
};
