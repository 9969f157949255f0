// Made-up spectra for vosk-render, the same on every machine: "1d" (a few lines), "1d-integrals"
// (with three integral regions, one tilt-corrected), "fid" (a 1D signal still in the time
// domain), "2d" (positive and negative peaks on a 256 x 192 plane) and "rows" (24 rows of 1D
// traces).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/integralregion.h"
#include "core/spectrum.h"

struct RenderFixture {
  std::unique_ptr<Spectrum> spectrum;
  std::vector<IntegralRegion> regions;
  int dimensionality = 1;  // of the raw data, as a new page wants it
};

// None for an unknown name.
std::unique_ptr<RenderFixture> MakeRenderFixture(const std::string& name);
