/*
 * Decides which grid, scales and peak labels a layout gets and hands the drawing to the scale and
 * label routines. Each entry point first asks Drawable, then reads the spectrum's frames; font
 * size and unit come from the page. The layout's mode bits select what is drawn, and nothing is
 * kept between calls.
 */
#include "document/layoutdecorations.h"

#include <span>

#include "core/peaks.h"
#include "document/nmrdocument.h"
#include "document/peaklabels.h"

namespace {

// The frames shown on X and Y (a 1D layout's vertical scale is its intensity scale) and whether
// each dimension is still in the time domain.
struct Axes {
  const NMRFrame& x;
  const NMRFrame& y;
  bool xTime, yTime;
};
// Indexes the frames unchecked, so Drawable must have passed first. Dimensions numbered up to
// s.level are in the time domain: with level 1, Xindex 1 is time and Yindex 2 is not. Yindex 0 is
// the intensity scale and is excluded, since 0 would otherwise pass the comparison.
Axes AxesOf(const Spectrum& s) {
  return {s.frame[s.Xindex], s.frame[s.Yindex], s.Xindex <= s.level, s.Yindex != 0 && s.Yindex <= s.level};
}

bool Drawable(const NMRdocument& doc) {
  if (!doc.spectrum || !doc.page) return false;
  const Spectrum& s = *doc.spectrum;
  return s.Xindex >= 1 && s.Xindex <= 3 && s.Yindex >= 0 && s.Yindex <= 3;
}

}  // namespace

void DrawGridFirst(NMRdocument& doc, DrawContext& ctx, const Layout& main) {
  if (!Drawable(doc)) return;
  const Axes a = AxesOf(*doc.spectrum);
  const int unit = doc.page->scaleUnit;
  const double fs = doc.page->fontSize;
  if (main.mode & (kModeXAxis | kModeScaleOnTop | kModeClip)) DrawXScale(ctx, main, a.x, a.xTime, unit, kScaleGrid, fs);
  if (main.mode & (kModeYAxis | kModeScaleOnLeft | kModeClip)) DrawYScale(ctx, main, a.y, a.yTime, unit, kScaleGrid, fs);
}

void DrawLayoutScales(NMRdocument& doc, DrawContext& ctx, const Layout& layout, int options) {
  if (!Drawable(doc)) return;
  const Axes a = AxesOf(*doc.spectrum);
  const int unit = doc.page->scaleUnit;
  const double fs = doc.page->fontSize;
  const uint32_t m = layout.mode;
  const bool clip = m & kModeClip;
  auto side = [&](bool x, uint32_t near, uint32_t far) {
    auto draw = [&](int o) {
      if (x)
        DrawXScale(ctx, layout, a.x, a.xTime, unit, o, fs);
      else
        DrawYScale(ctx, layout, a.y, a.yTime, unit, o, fs);
    };
    const bool scaled = m & near;
    if (scaled)
      draw(options);
    else if (clip)
      draw(options | kScaleLineOnly);
    // With a scale on the near side, the caller's options give way to ticks here, so the numbers
    // are not drawn twice. Both scale bits set give options below and kScaleTicks |
    // kScaleOppositeSide above; "clip" alone gives the line on both sides with the caller's
    // options.
    const int opposite = (scaled ? kScaleTicks : options) | kScaleOppositeSide;
    if (m & far)
      draw(opposite);
    else if (clip)
      draw(opposite | kScaleLineOnly);
  };
  side(true, kModeXAxis, kModeScaleOnTop);
  side(false, kModeYAxis, kModeScaleOnLeft);
}

void DrawPeakLabels(NMRdocument& doc, DrawContext& ctx, const Layout& layout) {
  if (!(layout.mode & kModeFrequencies) || !Drawable(doc)) return;
  const Spectrum& s = *doc.spectrum;
  const PickedPeaks& peaks = doc.peaks;
  if (s.level > 0 || peaks.count() == 0) return;
  const bool inHz = (layout.mode & kModeHzLabels) || doc.page->scaleUnit == kScaleHz;
  const double fs = doc.page->fontSize;
  const std::span<const float> values(peaks.values.data(), peaks.count() * peaks.perPeak);
  // The values per peak must match the dimensions shown; a list picked for another kind of plot
  // draws nothing.
  if (s.Yindex == 0 && peaks.perPeak == 1) {
    DrawFrequencies(s, ctx, layout, values, fs, inHz);
  } else if (s.Yindex != 0 && s.Zindex == 0 && peaks.perPeak == 2) {
    DrawMaxima(s, ctx, layout, values, fs, inHz);
  } else if (s.Zindex != 0 && peaks.perPeak == 3) {
    // The slice leaves x, y pairs, hence two values per peak below instead of three.
    const PickedPeaks plane = SliceTheList(s, peaks, layout.Z);
    if (plane.count() == 0) return;
    DrawMaxima(s, ctx, layout, std::span<const float>(plane.values.data(), plane.count() * 2), fs, inHz);
  }
}
