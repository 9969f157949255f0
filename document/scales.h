// Axis scales of a layout: a horizontal scale below or above the box and a vertical one at its
// right or left, with ticks, numeric labels, a unit name and grid lines, on every fragment of a
// broken axis. Labels are in points, Hz or ppm (the page's scale unit), in seconds or points for a
// dimension still in the time domain, and in intensity for the vertical scale of a 1D plot.
#pragma once

#include <string>

#include "core/spectrum.h"
#include "document/page.h"
#include "platform/drawcontext.h"

// Units of a scale: those of Page::scaleUnit. On a time-domain dimension any unit but points
// means seconds.
enum ScaleUnit : int {
  kScalePoints = 0,
  kScaleHz = 1,
  kScalePpm = 2,
};

// Option bits of DrawXScale and DrawYScale. kScaleGrid alone draws the grid only, in a lighter
// grey (printing draws it first, under the spectrum).
enum ScaleOption : int {
  kScaleTicks = 0x1,         // axis line, ticks and labels
  kScaleGrid = 0x2,          // record and draw the grid lines (with the layout's "grid" bit)
  kScaleOppositeSide = 0x4,  // top for X, left for Y
  kScaleUnitName = 0x8,      // the unit name may be written
  kScaleLineOnly = 0x10,     // axis line only: no ticks, labels or unit
};

// No fragment draws more ticks than this, whatever its values.
inline constexpr int kMaxTicksPerFragment = 10000;

// A label value of the axis (in the unit, or an intensity on the vertical axis of a 1D layout) to
// its page coordinate, and back. frame is the dimension shown. On a time-domain dimension the
// box spans the points (time shift at the left or bottom edge) and the inverse clamps to the box.
// Degenerate frames (no points, no width, 0 Hz) give finite values.
double XPixelForLabel(const Layout& layout, const NMRFrame& frame, bool timeDomain, int unit, double value);
double YPixelForLabel(const Layout& layout, const NMRFrame& frame, bool timeDomain, int unit, double value);
double XLabelForPixel(const Layout& layout, const NMRFrame& frame, bool timeDomain, int unit, double x);
double YLabelForPixel(const Layout& layout, const NMRFrame& frame, bool timeDomain, int unit, double y);

// The ticks of a scale running from label value start towards end, for span label units per
// label spacing. On return span is the signed minor step, end the limit of the tick loop (just
// beyond the given end), first the first tick (the first minor tick at or beyond start), and an
// empty format has been filled with the printf format of the labels ("%#1.Nf" with N decimals,
// "%0.1e" or "%0.0f"); a format already there is kept, so that one scale prints all its fragments
// alike. Returns the packed tick count (see TickIntervals, FirstTickIndex), or 0 at once, with
// nothing changed, when the span or the ends are not usable (span <= 0 or not finite): then only
// the axis line is drawn.
int CommonCalc(double start, double& span, double& end, std::string& format, double& first);
// Minor intervals per major step, and the running index of the first tick: tick k (counting up
// from that index) is a major one when k is a multiple of the intervals.
inline int TickIntervals(int packed) { return packed >> 8; }
inline int FirstTickIndex(int packed) { return packed & 0xff; }

// The horizontal and vertical scales of a layout for the dimension frame, in the current font at
// fontSize points; unit as above, options the ScaleOption bits.
void DrawXScale(DrawContext& ctx, const Layout& layout, const NMRFrame& frame, bool timeDomain, int unit,
                int options, double fontSize);
void DrawYScale(DrawContext& ctx, const Layout& layout, const NMRFrame& frame, bool timeDomain, int unit,
                int options, double fontSize);
