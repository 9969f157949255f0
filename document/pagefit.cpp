// The ppm side of pages: fitting them to a spectrum, re-referencing, and the matching moves of
// integral regions.
#include <algorithm>
#include <new>
#include <utility>

#include "core/integralregion.h"
#include "core/spectrum.h"
#include "document/page.h"

namespace {

void ShiftAxis(LayoutAxis& axis, double delta) {
  for (float& v : axis.values) v = static_cast<float>(v + delta);
}

bool IsDimension(int d) { return d >= 1 && d <= 3; }

}  // namespace

void ShiftLimits(Layout& L, int dimension, double delta) {
  if (L.X.index == dimension) {
    ShiftAxis(L.X, delta);
  } else if (L.is2D() && L.Y.index == dimension) {
    ShiftAxis(L.Y, delta);
  } else if (L.is2D()) {
    // Z is the displayed plane only in 2D; in 1D it is the height of the integral curves.
    L.Z = static_cast<float>(L.Z + delta);
  }
}

void ShiftPageValues(Page& page, int dimension, double delta) {
  for (Layout& L : page.layouts) ShiftLimits(L, dimension, delta);
}

int FitPageToSpectrum(Page& page, Spectrum& s) {
  try {
    for (size_t n = 0; n < page.layouts.size(); ++n) {
      Layout& L = page.layouts[n];
      if (IsDimension(s.Xindex)) {
        const NMRFrame& fx = s.frame[s.Xindex];
        if (L.X.index == s.Xindex) {
          FitLimitsToNMRScale(L.X, fx);
        } else if (L.is2D() && L.Y.index == s.Xindex) {
          // The spectrum was transposed: the axes change places and keep their zoom.
          std::swap(L.X, L.Y);
          FitLimitsToNMRScale(L.X, fx);
        } else {
          L.X.index = s.Xindex;
          SetFullScale(L.X, fx);
        }
      }
      if (IsDimension(s.Yindex)) {
        const NMRFrame& fy = s.frame[s.Yindex];
        if (L.Y.index == s.Yindex) {
          FitLimitsToNMRScale(L.Y, fy);
        } else {
          L.Y.index = s.Yindex;
          SetFullScale(L.Y, fy);
        }
      }
      if (IsDimension(s.Zindex)) {
        const NMRFrame& fz = s.frame[s.Zindex];
        const float a = fz.start, b = fz.start + fz.range;
        L.Z = std::clamp(L.Z, std::min(a, b), std::max(a, b));
        if (n == 0) s.offset = static_cast<int32_t>(OffsetAt(s, L.Z));
      }
    }
  } catch (const std::bad_alloc&) {
    return -108;
  }
  s.color[0] = ColorFromRGB(page.color1);
  s.color[1] = ColorFromRGB(page.color2);
  return 0;
}
