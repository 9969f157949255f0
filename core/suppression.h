// Solvent suppression by a high-pass filter in the time domain: each strong, narrow signal is
// shifted to zero frequency, isolated by a low-pass filter, subtracted, and the rest shifted back.
#pragma once

#include <cstdint>

#include "core/planstep.h"
#include "core/spectrum.h"

// Filters every vector along Xindex (time domain) with the frequencies (ppm) and selectivity
// (half width of the low-pass filter, points) of the step. ftflags are the option bits of the
// dimension's Fourier Transform step: "quadrature" (0x01) and "conjugate" (0x02) decide where a
// frequency lies in the FID. Points before the time shift (-timeshift of the X frame) are never
// changed. Returns 0, or -108 (data unchanged) when memory is short. Data without an imaginary
// part, or vectors too short for the filter, are left as they are.
int RunSuppression(Spectrum& s, const HighPassFilterStep& step, int ftflags);
