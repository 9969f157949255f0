// What the page composition draws around the spectrum of each layout: its horizontal and vertical
// scales (or their bare axis lines on a clipped layout), the grid drawn alone under the spectra of
// a printed page, and the labels of the picked peaks.
#pragma once

#include "document/scales.h"

struct NMRdocument;
struct Layout;
class DrawContext;

// The grid of the main layout alone (option kScaleGrid), before any spectrum: horizontal with
// "x axis", "scale on top" or "clip", vertical with "y axis", "scale on left" or "clip".
void DrawGridFirst(NMRdocument& doc, DrawContext& ctx, const Layout& main);

// The scales of a layout with the options o (ScaleOption bits): at the bottom a scale with "x
// axis", else the axis line alone with "clip"; at the top with "scale on top" (ticks alone when
// the bottom has its scale), else the line with "clip"; likewise at the right and the left.
void DrawLayoutScales(NMRdocument& doc, DrawContext& ctx, const Layout& layout, int options);

// The peak labels of a layout with "frequencies" once every dimension is transformed: 1D peaks
// along the trace, 2D peaks around their crosses, 3D peaks of the plane shown (the layout's Z);
// in Hz with "Hz Labels" or a page unit of Hz.
void DrawPeakLabels(NMRdocument& doc, DrawContext& ctx, const Layout& layout);
