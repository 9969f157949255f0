/*
 * Answers questions asked in ppm about a spectrum held as indexed points: positions become indexes
 * through the frame of their axis, the data is searched there, and the result goes back as ppm, Hz
 * or an intensity. With Yindex 0 the values come from DisplayBuffer and peaks are found with
 * PeakFind; otherwise they come from SpectrumMatrix, where Create2dString climbs to peaks with
 * ClimbFrom. AdjustIntensityScale builds on GetMiniMax, which limits its scan to the focused
 * fragments through FragmentPoints. Nothing is remembered between calls.
 */
#include "core/readouts.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/dataview.h"
#include "core/peaks.h"
#include "platform/numtext.h"

namespace {

struct Climb {
  int64_t x = 0, y = 0;
};

// From (x, y) to the top of the peak of the sign of the start value: moves to the largest
// neighbour of the 3 x 3 block (columns outside, rows inside, first found on ties) while it is
// larger.
Climb ClimbFrom(const MatrixView& m, const float* plane, int64_t x, int64_t y) {
  // Multiplying by the sign lets one search serve both cases: a start value of -5 climbs towards
  // -9, since 9 > 5.
  const double sg = plane[y * m.nx + x] >= 0 ? 1 : -1;
  for (;;) {
    double v = sg * plane[y * m.nx + x];
    int64_t bx = x, by = y;
    for (int64_t c = x - 1; c <= x + 1; ++c)
      for (int64_t r = y - 1; r <= y + 1; ++r) {
        // At the border the clamp repeats edge points instead of reading outside the plane.
        const int64_t cc = std::clamp<int64_t>(c, 0, m.nx - 1), rr = std::clamp<int64_t>(r, 0, m.ny - 1);
        const double u = sg * plane[rr * m.nx + cc];
        // The comparison must stay strict: every move then raises the value, so the climb ends
        // even on a plateau, where equal neighbours would otherwise be visited in turn forever.
        if (u > v) {
          v = u;
          bx = cc;
          by = rr;
        }
      }
    if (bx == x && by == y) return {x, y};
    x = bx;
    y = by;
  }
}

// The columns (or rows) of the focused fragment of an axis, from the index of its high ppm up to,
// not including, the index of its low ppm; at least one.
void FragmentPoints(const LayoutAxis& axis, const NMRFrame& f, int64_t n, int64_t& first, int64_t& end) {
  // The whole axis is the fallback when the layout holds no ppm pair for the fragment.
  first = 0;
  end = n;
  const size_t focus = axis.focus < axis.NumFrags ? axis.focus : 0;
  if (2 * focus + 1 < axis.values.size()) {
    first = ValidIndex(f, axis.high(static_cast<int>(focus)));
    end = ValidIndex(f, axis.low(static_cast<int>(focus)));
  }
  // Needs n >= 1, or the clamp bounds would cross. An empty or reversed range becomes one point:
  // first = 40, end = 40 gives 40 to 41.
  first = std::clamp<int64_t>(first, 0, n - 1);
  end = std::clamp<int64_t>(end, first + 1, n);
}

}  // namespace

double GetValueAt(Spectrum& s, const double point[3]) {
  if (s.Xindex < 1 || s.Xindex > 3) return 0;
  const int64_t x = PointAt(s.frame[s.Xindex], point[0]);
  if (x < 0) return 0;
  if (s.Yindex == 0) {
    const BufferView b = DisplayBuffer(s);
    return x < b.n ? b.v[x] : 0;
  }
  const MatrixView m = SpectrumMatrix(s);
  const int64_t y = PointAt(s.frame[s.Yindex], point[1]);
  if (m.empty() || y < 0 || x >= m.nx || y >= m.ny) return 0;
  int64_t z = m.shown;
  if (s.Zindex >= 1 && s.Zindex <= 3 && point[2] != 10000) {
    z = PointAt(s.frame[s.Zindex], point[2]);
    if (z < 0 || z >= m.nz) return 0;
  }
  return m.at(x, y, z);
}

std::string Create1dString(Spectrum& s, const IntegralRegion& selection, double* out) {
  const BufferView b = DisplayBuffer(s);
  if (b.empty()) return {};
  const NMRFrame& f = s.frame[s.Xindex];
  double width = 0;
  // The high-ppm edge gives a and the low-ppm edge c, so a - c is normally positive; width is in
  // points.
  const double a = index2ppm(f, PeakFind(b.v, b.n, ValidIndex(f, selection.xHigh), &width, nullptr));
  const double c = index2ppm(f, PeakFind(b.v, b.n, ValidIndex(f, selection.xLow), nullptr, nullptr));
  if (out) {
    *out = c;
    return {};
  }
  const double point = f.pts > 0 ? static_cast<double>(f.range) / f.pts : 0;
  // Peaks less than one point apart count as one. With 10 ppm over 1000 points a point is 0.01
  // ppm, so at 400 MHz a width of 2.5 points reads 10 Hz.
  if (a - c < point) return FormatC("frequency = %0.6g ppm \rlinewidth = %0.5g Hz", a, width * point * f.MHz);
  return FormatC("center = %0.6g ppm \rseparation = %0.5g Hz", (a + c) / 2, (a - c) * f.MHz);
}

std::string Create2dString(const Spectrum& s, const IntegralRegion* selection, double* out) {
  const MatrixView m = SpectrumMatrix(s);
  if (m.empty()) return {};
  const bool threeD = s.Zindex >= 1 && s.Zindex <= 3;
  std::string z;
  if (threeD && !out) z = FormatC("\rZ (f%d) = %0.5g", s.Zindex, IndexToPpm(s.frame[s.Zindex], m.shown));
  if (!selection) {
    if (!threeD || out) return {};
    return FormatC("     %d / %d", static_cast<int>(m.shown), static_cast<int>(m.nz)) + z;
  }
  const NMRFrame& fx = s.frame[s.Xindex];
  const NMRFrame& fy = s.frame[s.Yindex];
  const float* plane = m.plane(m.shown);
  // The index comes from the frame, so it is also limited to the matrix before the plane is read.
  const int64_t left = std::min<int64_t>(ValidIndex(fx, selection->xHigh), m.nx - 1);
  const int64_t right = std::min<int64_t>(ValidIndex(fx, selection->xLow), m.nx - 1);
  const int64_t top = std::min<int64_t>(ValidIndex(fy, selection->yHigh), m.ny - 1);
  const int64_t bottom = std::min<int64_t>(ValidIndex(fy, selection->yLow), m.ny - 1);
  auto mag = [&](int64_t x, int64_t y) { return std::fabs(static_cast<double>(plane[y * m.nx + x])); };
  // Picks the diagonal whose corners are stronger in magnitude. Left-bottom 5, right-top 4,
  // right-bottom 1 and left-top 2 give 6, so the climbs start at left-bottom and right-top. The
  // first climb starts in the left column either way.
  const double diagonal = mag(left, bottom) + mag(right, top) - mag(right, bottom) - mag(left, top);
  const Climb p = ClimbFrom(m, plane, left, diagonal >= 0 ? bottom : top);
  const Climb q = ClimbFrom(m, plane, right, diagonal >= 0 ? top : bottom);
  const double px = IndexToPpm(fx, p.x), py = IndexToPpm(fy, p.y);
  if (out) {
    out[0] = px;
    out[1] = py;
    return {};
  }
  std::string t;
  if (p.x == q.x && p.y == q.y) {
    t = FormatC("X (f%d) = %0.5g\rY (f%d) = %0.5g", s.Xindex, px, s.Yindex, py);
  } else {
    const double qx = IndexToPpm(fx, q.x), qy = IndexToPpm(fy, q.y);
    t = FormatC("av.x(f%d) = %0.3g; diff.= %0.1f Hz\rav.y(f%d) = %0.3g; diff.= %0.1f Hz", s.Xindex, (px + qx) / 2,
                std::fabs(px - qx) * fx.MHz, s.Yindex, (py + qy) / 2, std::fabs(py - qy) * fy.MHz);
  }
  return t + z;
}

double TMSposition(Spectrum& s, const double window[2]) {
  const BufferView b = DisplayBuffer(s);
  if (b.empty()) return 0;
  const NMRFrame& f = s.frame[s.Xindex];
  const double expected = window[0], half = window[1];
  int64_t i0 = ValidIndex(f, expected + half), i1 = ValidIndex(f, expected - half);
  if (i0 > i1) std::swap(i0, i1);
  i1 = std::min<int64_t>(i1, b.n - 1);
  int64_t best = -1;
  // Starting at the smallest normal positive float keeps zero and negative points from being
  // chosen; best then stays -1.
  float largest = FLT_MIN;
  for (int64_t i = i0; i <= i1; ++i)
    if (b.v[i] > largest) {
      largest = b.v[i];
      best = i;
    }
  if (best < 0) return 0;
  const double top = PeakFind(b.v, b.n, static_cast<int32_t>(best), nullptr, nullptr);
  // A peak found at 0.03 ppm with 0 expected gives a shift of -0.03.
  return expected - IndexToPpm(f, static_cast<int64_t>(top));
}

double GetMiniMax(Spectrum& s, const LayoutAxis& X, const LayoutAxis* Y, double& min, double& max) {
  min = max = 0;
  if (s.Xindex < 1 || s.Xindex > 3) return 0;
  const NMRFrame& fx = s.frame[s.Xindex];
  const float* data = nullptr;
  int64_t nx = 0, ny = 1;
  if (s.Yindex == 0) {
    const BufferView b = DisplayBuffer(s);
    data = b.v;
    nx = b.n;
  } else {
    const MatrixView m = SpectrumMatrix(s);
    if (!m.empty()) {
      data = m.plane(m.shown);
      nx = m.nx;
      ny = m.ny;
    }
  }
  if (!data || nx <= 0) return 0;

  int64_t x0, x1, y0 = 0, y1 = 1;
  if (IsTransformed(s, s.Xindex)) {
    FragmentPoints(X, fx, nx, x0, x1);
  } else {
    // Time-domain data is scanned from -timeshift to half the points: timeshift -70 and 1024
    // points give 70 up to, not including, 512.
    x0 = ClampedIndex(-static_cast<double>(fx.timeshift), 0, nx - 1);
    x1 = std::clamp<int64_t>(fx.pts / 2, x0 + 1, nx);
  }
  if (s.Yindex != 0) {
    if (IsTransformed(s, s.Yindex) && Y)
      FragmentPoints(*Y, s.frame[s.Yindex], ny, y0, y1);
    else
      y1 = std::min<int64_t>(ny, 8);
  }
  bool first = true;
  for (int64_t y = y0; y < y1; ++y)
    for (int64_t x = x0; x < x1; ++x) {
      const double v = data[y * nx + x];
      // NaN points are skipped before they can seed the extremes; if no other point exists, both
      // stay 0.
      if (std::isnan(v)) continue;
      if (first) {
        min = max = v;
        first = false;
      }
      min = std::min(min, v);
      max = std::max(max, v);
    }
  return std::max(std::fabs(min), max);
}

void AdjustIntensityScale(Spectrum& s, const LayoutAxis& X, const LayoutAxis* Y, double boxHeight, float& threshold,
                          int8_t ContourLev[2], uint32_t& mode) {
  double min = 0, max = 0;
  const double largest = GetMiniMax(s, X, Y, min, max);
  double t = 0;
  if (s.Yindex == 0) {
    // A largest value of 500 in a box 104 points high gives 5 per point.
    t = largest / (boxHeight - 4);
  } else {
    // The minimum is the reference when the second contour level is greater, otherwise the
    // maximum; a maximum of 1280 gives 10.
    t = std::fabs(ContourLev[1] > ContourLev[0] ? min : max) / 128;
    if ((mode & 0x7) == 0) {
      ContourLev[0] = std::min<int8_t>(ContourLev[0], 9);
      ContourLev[1] = std::min<int8_t>(ContourLev[1], 9);
    }
  }
  if (t > 0 && std::isfinite(t) && t <= FLT_MAX) threshold = static_cast<float>(t);
  // Cleared even when the old threshold was kept, so the request is not repeated at each drawing.
  mode &= ~kAutoIntensityScalePending;
}

void SetSpectrumColor(Spectrum& s, int i, const RGBColor& colour) {
  if (i < 0 || i > 1) return;
  s.color[i] = ColorFromRGB(colour);
}
