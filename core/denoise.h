// Reduction of t1 noise in a 2D spectrum: the baseline of every trace along dimension 1 is
// scaled down to the noise level of the quietest trace; signals are not changed.
#pragma once

#include "core/spectrum.h"

// Drops the imaginary part and makes dimension 1 the X dimension first. Traces with no noise at
// all (every baseline point 0) are left as they are and do not set the level.
void DeNoise(Spectrum& s);
