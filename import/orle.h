// The Orle-MR importer's pieces: the conversions of positions stored in processed points, and
// the notes of the resource fork.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "import/fid.h"
#include "import/resourcefork.h"

// Positions in points of the processed spectrum, converted to ppm (hi + position x step) on the
// last dimension with more than one point and, for 2D notes, on the one before it; on 1D data
// vertical positions are intensities (position x scale).
struct OrleAxes {
  int dimensions = 0;       // dimensions with more than one point
  double hi = 0, step = 0;  // last such dimension: ppm of processed point 0, ppm per point
  double hi2 = 0, step2 = 0;
  double scale = 1;         // processed size x 32 / points of the last dimension

  double x(double position) const { return hi + position * step; }
  double y(double position) const { return dimensions == 1 ? position * scale : hi2 + position * step2; }
};

// The "Comm" resources of kinds "t" (text) and "r" (arrow) as notes in fid.oldNotes (flag 0x4).
void TakeOrleNotes(FID& fid, const std::vector<Resource>& resources, const OrleAxes& axes);
