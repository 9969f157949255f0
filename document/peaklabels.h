// Labels of the picked peaks on a layout with the mode bit "frequencies". A 1D spectrum gets a row
// of vertical labels above the trace, spread so that they never overlap, each joined to its peak
// by a bent leader (DrawFrequencies). A 2D or 3D plane gets a small cross at every peak and a
// label at the first free place on a spiral of ten directions around it (DrawMaxima).
//
// Both draw text and lines in Pure(4) at the given font size, in the current font, inside a saved
// graphics state. With inHz the values are multiplied by the spectrometer frequency of their
// dimension.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "core/spectrum.h"
#include "document/page.h"
#include "platform/drawcontext.h"

// A run of neighbouring 1D labels set side by side, one every a points from its right edge
// leftward.
struct LabelGroup {
  size_t first = 0;          // its first (lowest-ppm) peak among the visible ones
  size_t count = 0;
  double x = 0;              // mean page x of its peaks
  double right = 0, left = 0;  // page x of its edges: right - left = a * count
};

// The label groups of peaks at page x positions xs (visible peaks from the lowest ppm, that is
// from the right, leftward) for labels a points apart: every label a slot, groups merged until
// none overlaps the next (the first group kept at or left of R), then groups past the left edge of
// the page pushed right, each pushing the next.
std::vector<LabelGroup> LabelGroups(const std::vector<double>& xs, double a, double R);

// 1D labels of peaks (ppm, ascending) over the display buffer of the spectrum.
void DrawFrequencies(const Spectrum& spectrum, DrawContext& ctx, const Layout& layout, std::span<const float> peaks,
                     double fontSize, bool inHz);

// One 2D label.
struct PeakLabel {
  double x = 0, y = 0;    // values, ppm (or Hz)
  double px = 0, py = 0;  // page position of the peak
  DRect rect;             // the label's rectangle; (-1000, -1000) with no size when no place was free
  DPoint end;             // where its leader ends
  bool placed = false;    // a free place was found
  std::string text;
};

// Sort order of 2D labels: ascending y value, ties by ascending x value. -1, 0 or 1.
int LowestPPM(const PeakLabel& a, const PeakLabel& b);

// Candidate places of a label: 20 rings of growing radius, ten directions each.
inline constexpr int kLabelCandidates = 200;
// The rectangle of candidate c (ring c / 10, direction c % 10) for a label w points wide at font
// size r, and the end of its leader.
DRect LabelCandidate(const PeakLabel& label, int c, double w, double r, DPoint& end);
// Whether two rectangles overlap (sharing an edge is not overlapping).
bool RectsOverlap(const DRect& a, const DRect& b);
// Places the labels in order, each at its first candidate that overlaps no label placed before;
// widths[i] is the text width of label i. A label with no free candidate is parked.
void PlaceLabels(std::vector<PeakLabel>& labels, const std::vector<double>& widths, double r);

// 2D labels of peaks given as (x ppm, y ppm) pairs; returns the labels as placed, in their order.
std::vector<PeakLabel> DrawMaxima(const Spectrum& spectrum, DrawContext& ctx, const Layout& layout,
                                  std::span<const float> peaks, double fontSize, bool inHz);
