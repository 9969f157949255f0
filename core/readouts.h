// What the interaction and drawing code asks of a spectrum: the value under the cursor, the texts
// shown while a selection is dragged, the reference peak, the automatic intensity scale of an
// inset and the drawing colours. 1D spectra are read in their display buffer, 2D and 3D ones in
// Rdata (the displayed plane unless said otherwise).
#pragma once

#include <cstdint>
#include <string>

#include "core/integralregion.h"
#include "core/layoutaxis.h"
#include "core/spectrum.h"
#include "platform/color.h"

// The mode bit of a layout that asks for the automatic intensity scale at the next drawing.
inline constexpr uint32_t kAutoIntensityScalePending = 0x80000;

// The value at point = {x, y, z} ppm; 0 outside the spectrum. In 3D a z of 10000 means the
// displayed plane.
double GetValueAt(Spectrum& s, const double point[3]);

// The text of a 1D selection: the frequency and line width of one peak when both edges climb to
// the same peak, else the centre and separation of the two. With out, only the ppm of the peak
// under the right edge is written there and the text is empty.
std::string Create1dString(Spectrum& s, const IntegralRegion& selection, double* out);
// The text of a 2D selection: the positions of the peaks the two climbs from opposite corners reach
// (one peak, or their mean and distance), and in 3D the plane. Without a selection (3D) the plane
// number and count. With out, the X and Y ppm of the first climb go to out[0], out[1] and the text
// is empty.
std::string Create2dString(const Spectrum& s, const IntegralRegion* selection, double* out);

// window = {expected ppm, half width ppm}: the shift to apply to the axis so that the largest peak
// of the window lies at the expected ppm; 0 when the window holds no positive value.
double TMSposition(Spectrum& s, const double window[2]);

// The smallest and largest value in the part of the data that an inset with axes X (and Y, none in
// 1D) shows; returns max(|min|, max).
double GetMiniMax(Spectrum& s, const LayoutAxis& X, const LayoutAxis* Y, double& min, double& max);
// The inset's intensity threshold from GetMiniMax: 1D so that the largest value spans the box
// height less 4 points; 2D 1/128 of the larger contour reference; in plot mode 0 (mode & 7) both
// contour levels are limited to 9. Clears kAutoIntensityScalePending in mode. A threshold that
// would be zero or not finite (empty data, a box 4 points high or less) is left as it was.
void AdjustIntensityScale(Spectrum& s, const LayoutAxis& X, const LayoutAxis* Y, double boxHeight, float& threshold,
                          int8_t ContourLev[2], uint32_t& mode);

// Colour i (0 or 1) of the spectrum from 16-bit channels, opaque.
void SetSpectrumColor(Spectrum& s, int i, const RGBColor& colour);
