// Data reduction by binning along X: the spectrum between two ppm limits becomes bins of equal
// width, each the mean of the data it covers.
#pragma once

#include <cstdint>

#include "core/spectrum.h"

// Bins of binSize ppm from highPpm down to lowPpm; with offsetBins = k > 0, the mean of the first
// k and the last k bins of each row is subtracted from all of them. The source is Rdata for 2D
// (the first block, imaginary part dropped) and the baseline-corrected display buffer for 1D. The
// X frame becomes the binned axis; flags 0x01 and 0x20 are set. 2D: Rdata holds the bins; 1D:
// the bins become the display buffer and the spectrum keeps no Rdata. Returns 0, -108 when
// memory is short, -1 when the limits or sizes make no bins; the spectrum is unchanged then.
int MakeBins(Spectrum& s, int32_t offsetBins, double lowPpm, double highPpm, double binSize);
