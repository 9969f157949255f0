// Broken axes: an axis of a layout shows one or more ppm ranges (fragments) side by side, so that
// empty stretches of a spectrum can be cut out of the plot. Fragment 0 (lowest ppm) is drawn at
// the right end of the box, or at the top for the vertical axis of a 2D layout; the others follow
// leftward (downward), 16 points apart. Inside fragments the scale is linear and the same for all
// fragments of an axis; a position within 8 points outside a fragment still belongs to it.
//
// The conversions run for every point drawn and every mouse move: they make one or two passes
// over the fragments and allocate nothing. A zero-width axis, a zero-size box and a zero
// threshold give finite results.
#pragma once

#include <algorithm>

#include "core/layoutaxis.h"
#include "document/page.h"
#include "document/selection.h"

inline constexpr double kFragmentGap = 16;        // points between fragments
inline constexpr double kFragmentTolerance = 8;   // points outside a fragment that still hit it
inline constexpr int kMaxFragments = 255;

// The usable number of fragments (NumFrags, bounded by the values held).
inline int FragmentCount(const LayoutAxis& axis) {
  return std::min<int>(axis.NumFrags, static_cast<int>(axis.values.size() / 2));
}

// Points per ppm along an axis drawn over L points: max(1, L - 16 * (fragments - 1)) divided by
// the sum of the fragment widths (1 ppm when they have no width).
double PixelPerPPM(const LayoutAxis& axis, double length);

// Page coordinates of a ppm value, and back. On the vertical axis of a 1D layout the value is an
// intensity: y = intensity / threshold + box y.
double PpmToDocX(const Layout& layout, double ppm);
double PpmToDocY(const Layout& layout, double value);
double DocXtoppm(const Layout& layout, double x);
double DocYtoppm(const Layout& layout, double y);

// Whether a ppm value lies in a visible fragment (8 points of tolerance).
bool BelongsToXFragments(const Layout& layout, double ppm);
bool BelongsToYFragments(const Layout& layout, double ppm);
// Whether a page point lies inside a fragment on X and, in 2D, on Y; each axis hit takes the
// fragment as its focus.
bool FragmentHit(Layout& layout, PagePoint point);
// Moves a point (ppm on X; ppm or intensity on Y) into the visible fragments; in 1D the intensity
// is kept between 32 points above the page bottom and the top of a page pageHeight points high.
void VisibleRange(const Layout& layout, double& x, double& y, double pageHeight);

// Keeps only [low, high] of the axis. A range lying wholly inside one gap leaves it unchanged.
void ZoomSingleAxis(LayoutAxis& axis, double low, double high);
// Removes (low, high) from the axis, making a break. False, and the axis unchanged, when nothing
// is cut (the range covers everything or lies in a gap), when a split would pass 255 fragments,
// or when memory runs out.
bool CutSingleAxis(LayoutAxis& axis, double low, double high);
// Merges the two fragments on either side of the gap at ppm.
void LocalJoin(LayoutAxis& axis, double ppm);
void JoinTwoFragments(Layout& layout, PagePoint point);
void JoinAllFragments(Layout& layout);
// Keeps only the first (lowest-ppm) fragment, with the focus on it; an empty axis stays empty.
void KeepFirstFragment(LayoutAxis& axis);
// Merges gaps and drops fragments narrower than 16 points at ppp points per ppm; true when the
// number of fragments fell.
bool CleanedSingleAxis(LayoutAxis& axis, double ppp);
void CleanLayout(Layout& layout);
// Zooms (tool 1) or cuts (tool 2) the layout to a selection in ppm; Y only with alsoY.
void ZoomOrCutLayout(Layout& layout, const Selection& selection, bool zoom, bool alsoY);
