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
#include "document/nmrdocument.h"

struct RenderFixture {
  std::unique_ptr<Spectrum> spectrum;
  std::vector<IntegralRegion> regions;
  int dimensionality = 1;  // of the raw data, as a new page wants it
};

// None for an unknown name.
std::unique_ptr<RenderFixture> MakeRenderFixture(const std::string& name);

// The fixture as a window-less document, the way a processed data set stands once opened: a plan,
// the raw data titled "fixture:NAME", one new page fitted to the spectrum and, for
// "1d-integrals", its integral regions shown as values and curves. None for an unknown name.
std::unique_ptr<NMRdocument> MakeFixtureDocument(const std::string& name);
