// Drawing of one spectrum into one layout of a page: a 1D trace with its integral curves and
// values, or a 2D/3D plane as a colour image, contour map, graded contours, stacked, white-washed
// or arrayed traces, or a mosaic of traces, across the fragments of broken axes. Everything goes
// through the drawing context, in page coordinates.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/integrals.h"
#include "document/page.h"
#include "platform/drawcontext.h"

struct Spectrum;

// Set by the document view while a live redraw (a drag, a zoom) is in progress: contour maps whose
// cells are smaller than 2 square points are then drawn as one pixel per cell.
extern bool gDrawingFast;

// What the page composer hands over for the integrals of a 1D or 2D plot.
struct IntegralInfo {
  const IntegralList* regions = nullptr;  // the document's sorted list
  double normalization = 1;  // factor applied to the computed integrals
  int digits = 3;            // integral digits of the page
  double fontSize = 10;      // page font size, points
};

// Draws the spectrum into the layout. integrals may be none (overlays, guest boxes, plot views);
// resolution is the width in page points of one drawn column of a decimated trace.
void DrawSpectrum(Spectrum& spectrum, DrawContext& ctx, Layout& layout, const IntegralInfo* integrals,
                  double resolution);

// A trace of count values as a path, each value i at (i, value) mapped by m. When 2 * int(count /
// step) >= count every point is a vertex, limited to at most max(b1, b2); otherwise the points are
// gathered into int(count / step) columns of step points (the last column takes the remainder)
// and each column gives its minimum and maximum, in index order, both kept within [min(b1, b2),
// max(b1, b2)]. A step of 0 keeps every point; none when there is no column.
std::optional<DrawPath> MakePath(const float* values, int64_t count, const AffineTransform& m,
                                 double step, double b1, double b2);

// The contours of one sign (0 positive, 1 negative: the data negated) of a block of rows x columns
// values (row r starting at values + r * rowStride), at the levels threshold * ratio^k, k = 0 ..
// ContourLev[sign] - 1 of the layout, by marching squares; points (column, row) mapped by m.
// Neighbouring cells share their edge points exactly. None without levels of that sign (or when
// memory runs out).
std::optional<DrawPath> SlowContours(const float* values, int sign, int64_t columns, int64_t rows,
                                     int64_t rowStride, const Layout& layout, const AffineTransform& m);

// One pixel per cell, shaded by how many of its corners pass the first level they straddle
// (colour[0] for positive levels, colour[1] for negative ones), drawn over (0, 0) - (columns,
// rows) of the current user space with low interpolation.
void PixelatedContours(const float* values, int64_t columns, int64_t rows, int64_t rowStride,
                       const Layout& layout, const Color colours[2], DrawContext& ctx);

// The colour image of the block: one pixel per point through the colour map of the preferences
// ("iFastPlot"), pixel centres on the points (0 .. columns - 1, 0 .. rows - 1) of the current user
// space, no interpolation.
void FastPlot(const float* values, int64_t columns, int64_t rows, int64_t rowStride, const Layout& layout,
              DrawContext& ctx);

// Strokes the path, if any, in the colour.
void ColorPath(DrawContext& ctx, const std::optional<DrawPath>& path, const Color& colour);

// The three premultiplied RGBA pixels (bytes R, G, B, A in memory order) of a colour at a third,
// two thirds and full strength: (R/3, G/3, B/3, 85), twice those with 170, (R, G, B, 255).
void FloatToPixel(const Color& colour, uint32_t pixels[3]);

// Frees a pixel buffer made for an image, when the image lets go of it.
void MyReleaseCallback(const uint8_t* pixels);

// The colour maps of the colour image: v >= 0 the scaled intensity, negative for points below
// zero (when negative levels are shown).
struct RGB8 {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const RGB8&) const = default;
};
RGB8 FastClassic(uint32_t v, bool negative);
RGB8 FastStars(uint32_t v, bool negative);
RGB8 FastThermo(uint32_t v, bool negative);
RGB8 FastRedBlue(uint32_t v, bool negative);
RGB8 FastRedGreen(uint32_t v, bool negative);
RGB8 FastGreenBlue(uint32_t v, bool negative);
RGB8 FastGrays(uint32_t v, bool negative);
RGB8 FastXRays(uint32_t v, bool negative);
using FastColorMap = RGB8 (*)(uint32_t v, bool negative);
// The map numbered as the preference "iFastPlot" numbers them (2 RedBlue, 3 RedGreen, 4
// GreenBlue, 5 Grays, 7 XRays, 8 Stars, 9 Thermo, anything else Classic).
FastColorMap FastColorMapNumbered(int n);

// The tiling of a mosaic of n rows: W lines of U tiles.
struct MosaicGrid {
  int lines = 0, perLine = 0;
};
MosaicGrid MosaicTiling(int n);
