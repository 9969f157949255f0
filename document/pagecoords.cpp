// Conversions between ppm (or 1D intensity) and page points across the fragments of broken axes.
#include <cmath>

#include "document/brokenaxis.h"

namespace {

// Distance in points from the edge where an axis starts (right edge of the box for X, top edge
// for the vertical axis of a 2D layout) to the ppm value p.
double OffsetAlong(const LayoutAxis& a, double length, double p) {
  const int n = FragmentCount(a);
  if (n == 0) return 0;
  const double ppp = PixelPerPPM(a, length);
  const double t = kFragmentTolerance / ppp;
  // f: the highest fragment with p >= low_f - t (0 when none); before: the widths below it.
  int f = 0;
  double before = 0, widths = 0;
  for (int k = 0; k < n; ++k) {
    if (p >= a.low(k) - t) {
      f = k;
      before = widths;
    }
    widths += static_cast<double>(a.high(k)) - a.low(k);
  }
  return kFragmentGap * f + ppp * (before + p - a.low(f));
}

// Inverse of OffsetAlong: the ppm at distance d from the starting edge. A point in a gap maps
// just beyond the nearer fragment end.
double ValueAlong(const LayoutAxis& a, double length, double d) {
  const int n = FragmentCount(a);
  if (n == 0) return 0;
  const double ppp = PixelPerPPM(a, length);
  const double t = kFragmentTolerance / ppp;
  for (int k = 0;; ++k) {
    const double p = a.low(k) + d / ppp;
    if (k == n - 1 || p < a.high(k) + t) return p;
    d -= (static_cast<double>(a.high(k)) - a.low(k)) * ppp + kFragmentGap;
  }
}

bool Belongs(const LayoutAxis& a, double length, double ppm) {
  const int n = FragmentCount(a);
  if (n == 0) return false;
  const double t = kFragmentTolerance / PixelPerPPM(a, length);
  for (int k = 0; k < n; ++k)
    if (a.low(k) - t <= ppm && ppm < a.high(k) + t) return true;
  return false;
}

bool HitAxis(LayoutAxis& a, double v) {
  const int n = FragmentCount(a);
  for (int k = 0; k < n; ++k) {
    if (a.low(k) > v) return false;
    if (a.high(k) >= v) {
      a.focus = static_cast<uint8_t>(k);
      return true;
    }
  }
  return false;
}

void IntoFragments(const LayoutAxis& a, double& v) {
  const int n = FragmentCount(a);
  if (n == 0) return;
  for (int k = n - 1; k >= 0; --k) {
    if (a.high(k) < v) {
      v = a.high(k);
      return;
    }
    if (a.low(k) <= v) return;
  }
  v = a.low(0) + 0.001;
}

// A 1D threshold that gives no scale (zero or not a number) puts every intensity on the baseline.
bool HasScale(float threshold) { return threshold != 0 && !std::isnan(threshold); }

}  // namespace

double PixelPerPPM(const LayoutAxis& axis, double length) {
  const int n = FragmentCount(axis);
  double span = 0;
  for (int k = 0; k < n; ++k) span += static_cast<double>(axis.high(k)) - axis.low(k);
  double usable = std::max(1.0, length - kFragmentGap * std::max(n - 1, 0));
  if (!std::isfinite(usable)) usable = 1;
  if (!(span > 0) || !std::isfinite(span)) span = 1;
  return usable / span;
}

double PpmToDocX(const Layout& L, double ppm) {
  return L.box.x + L.box.width - OffsetAlong(L.X, L.box.width, ppm);
}

double PpmToDocY(const Layout& L, double v) {
  if (L.is2D()) return L.box.y + L.box.height - OffsetAlong(L.Y, L.box.height, v);
  return HasScale(L.threshold) ? v / L.threshold + L.box.y : L.box.y;
}

double DocXtoppm(const Layout& L, double x) { return ValueAlong(L.X, L.box.width, L.box.x + L.box.width - x); }

double DocYtoppm(const Layout& L, double y) {
  if (L.is2D()) return ValueAlong(L.Y, L.box.height, L.box.y + L.box.height - y);
  return L.threshold * (y - L.box.y);
}

bool BelongsToXFragments(const Layout& L, double ppm) { return Belongs(L.X, L.box.width, ppm); }

bool BelongsToYFragments(const Layout& L, double ppm) { return Belongs(L.Y, L.box.height, ppm); }

bool FragmentHit(Layout& L, PagePoint point) {
  bool hit = HitAxis(L.X, DocXtoppm(L, point.x));
  if (L.is2D()) hit = HitAxis(L.Y, DocYtoppm(L, point.y)) && hit;
  return hit;
}

void VisibleRange(const Layout& L, double& x, double& y, double pageHeight) {
  IntoFragments(L.X, x);
  if (L.is2D()) {
    IntoFragments(L.Y, y);
    return;
  }
  const double a = DocYtoppm(L, 32), b = DocYtoppm(L, pageHeight);
  y = std::clamp(y, std::min(a, b), std::max(a, b));
}
