// Operations on the fragment lists of broken axes: zoom, cut, join and clean-up.
#include <algorithm>
#include <cmath>
#include <new>

#include "document/brokenaxis.h"

namespace {

float& Low(LayoutAxis& a, int f) { return a.values[2 * static_cast<size_t>(f)]; }
float& High(LayoutAxis& a, int f) { return a.values[2 * static_cast<size_t>(f) + 1]; }

void EraseFragments(LayoutAxis& a, int first, int last) {  // [first, last)
  a.values.erase(a.values.begin() + 2 * first, a.values.begin() + 2 * last);
}

void SetCount(LayoutAxis& a, int n) {
  a.NumFrags = static_cast<uint8_t>(n);
  if (a.focus >= a.NumFrags) a.focus = static_cast<uint8_t>(n > 0 ? n - 1 : 0);
}

// CleanLayout for one axis drawn over length points: keeps the focus on the fragment that holds
// the low end of the fragment focused before.
void CleanAxis(LayoutAxis& a, double length) {
  const int n = FragmentCount(a);
  if (n <= 1) return;
  const double remembered = a.low(std::min<int>(a.focus, n - 1));
  if (!CleanedSingleAxis(a, PixelPerPPM(a, length))) return;
  const int m = FragmentCount(a);
  const double t = kFragmentTolerance / PixelPerPPM(a, length);
  a.focus = static_cast<uint8_t>(m - 1);
  for (int k = 0; k < m; ++k) {
    if (a.low(k) - t <= remembered && remembered < a.high(k) + t) {
      a.focus = static_cast<uint8_t>(k);
      break;
    }
  }
}

double Span(const LayoutAxis& a) {
  double s = 0;
  for (int k = 0, n = FragmentCount(a); k < n; ++k) s += static_cast<double>(a.high(k)) - a.low(k);
  return s;
}

}  // namespace

void ZoomSingleAxis(LayoutAxis& axis, double a, double b) {
  const int n = FragmentCount(axis);
  if (n == 0 || !(a < b)) return;
  // i: the first fragment with a <= high; a is inside it when a >= low, else in the gap before.
  int i = 0;
  while (i < n && !(a <= axis.high(i))) ++i;
  const bool aInside = i < n && a >= axis.low(i);
  // j: from the top, the first fragment with b >= low; b is inside it when b <= high.
  int j = n - 1;
  while (j >= 0 && !(b >= axis.low(j))) --j;
  const bool bInside = j >= 0 && b <= axis.high(j);

  if ((i == 0 && !aInside) || (j == n - 1 && !bInside)) {
    axis.values.resize(2);  // never grows: the axis holds a fragment
    axis.values[0] = static_cast<float>(a);
    axis.values[1] = static_cast<float>(b);
    axis.NumFrags = 1;
    axis.focus = 0;
    return;
  }
  if (i > j) return;  // wholly inside one gap
  const float low = aInside ? static_cast<float>(a) : axis.low(i);
  const float high = bInside ? static_cast<float>(b) : axis.high(j);
  axis.values.resize(2 * static_cast<size_t>(j + 1));
  EraseFragments(axis, 0, i);
  axis.values.front() = low;
  axis.values.back() = high;
  SetCount(axis, j - i + 1);
}

bool CutSingleAxis(LayoutAxis& axis, double a, double b) {
  const int n = FragmentCount(axis);
  if (n == 0 || !(a < b)) return false;
  // 1. A cut over everything changes nothing.
  if (a < axis.low(0) + 0.001 && b > axis.high(n - 1) - 0.001) return false;
  // 2. k: from the top, the first fragment with a >= low; a in the gap above it moves to its high.
  int k = n - 1;
  while (k >= 0 && !(a >= axis.low(k))) --k;
  if (k < 0) {
    k = 0;
    a = axis.low(0);
  } else if (a > axis.high(k)) {
    a = axis.high(k);
  }
  // 3. j: from the bottom, the first fragment with b <= high; b in the gap below it moves to its low.
  int j = 0;
  while (j < n && !(b <= axis.high(j))) ++j;
  if (j == n) {
    j = n - 1;
    b = axis.high(n - 1);
  } else if (b < axis.low(j)) {
    b = axis.low(j);
  }
  if (j < k) return false;  // only with overlapping fragments

  // 4. A cut inside one fragment splits it; otherwise the fragments between k and j go.
  if (j == k) {
    if (n >= kMaxFragments) return false;
    try {
      const float cut[2] = {static_cast<float>(a), static_cast<float>(b)};
      axis.values.insert(axis.values.begin() + 2 * k + 1, cut, cut + 2);
    } catch (const std::bad_alloc&) {
      return false;
    }
    axis.NumFrags = static_cast<uint8_t>(n + 1);
  } else {
    High(axis, k) = static_cast<float>(a);
    Low(axis, j) = static_cast<float>(b);
    EraseFragments(axis, k + 1, j);
    axis.NumFrags = static_cast<uint8_t>(n - (j - k - 1));
  }
  // 5. The focus goes to the fragment in which the cut begins.
  axis.focus = static_cast<uint8_t>(k);
  return true;
}

void LocalJoin(LayoutAxis& axis, double p) {
  const int n = FragmentCount(axis);
  for (int k = n - 1; k >= 0; --k) {
    if (axis.low(k) <= p && p <= axis.high(k)) return;  // inside a fragment
    if (axis.high(k) < p) {
      if (k == n - 1) return;  // beyond the last fragment: no gap there
      High(axis, k) = axis.high(k + 1);
      EraseFragments(axis, k + 1, k + 2);
      axis.NumFrags = static_cast<uint8_t>(n - 1);
      axis.focus = static_cast<uint8_t>(k);
      return;
    }
  }
}

void JoinTwoFragments(Layout& L, PagePoint point) {
  const double x = DocXtoppm(L, point.x);
  const double y = L.is2D() ? DocYtoppm(L, point.y) : 0;
  LocalJoin(L.X, x);
  if (L.is2D()) LocalJoin(L.Y, y);
}

void JoinAllFragments(Layout& L) {
  for (LayoutAxis* axis : {&L.X, &L.Y}) {
    const int n = FragmentCount(*axis);
    if (n == 0) continue;
    float low = axis->low(0), high = axis->high(0);
    for (int k = 1; k < n; ++k) {
      low = std::min(low, axis->low(k));
      high = std::max(high, axis->high(k));
    }
    axis->values.resize(2);
    axis->values[0] = low;
    axis->values[1] = high;
    axis->NumFrags = 1;
    axis->focus = 0;
  }
}

void KeepFirstFragment(LayoutAxis& axis) {
  if (axis.values.size() > 2) axis.values.resize(2);
  axis.NumFrags = axis.values.size() == 2 ? 1 : 0;
  axis.focus = 0;
}

bool CleanedSingleAxis(LayoutAxis& axis, double ppp) {
  const int n = FragmentCount(axis);
  if (n == 0 || !(ppp > 0) || !std::isfinite(ppp)) return false;
  const double w = kFragmentGap / ppp;  // 16 points, in ppm
  const float firstLow = axis.low(0), lastHigh = axis.high(n - 1);
  axis.values.resize(2 * static_cast<size_t>(n));
  for (int f = n - 1; f >= 0; --f) {
    if (f > 0 && axis.low(f) - static_cast<double>(axis.high(f - 1)) <= w) {
      High(axis, f - 1) = axis.high(f);  // a narrow break closes
      EraseFragments(axis, f, f + 1);
    } else if (static_cast<double>(axis.high(f)) - axis.low(f) < w) {
      EraseFragments(axis, f, f + 1);  // a narrow fragment goes
    }
  }
  if (axis.values.empty()) {
    axis.values.resize(2);  // within the capacity the axis had
    axis.values[0] = firstLow;
    axis.values[1] = lastHigh;
  }
  const int m = static_cast<int>(axis.values.size() / 2);
  SetCount(axis, m);
  return m < n;
}

void CleanLayout(Layout& L) {
  // 1. Same points per ppm on both axes: the X span follows the Y scale, right edge fixed.
  if ((L.mode & kModeSameMmPerPpm) && L.is2D()) {
    const double pppY = PixelPerPPM(L.Y, L.box.height);
    const double right = L.box.x + L.box.width;
    double span = pppY * Span(L.X) + kFragmentGap * std::max(FragmentCount(L.X) - 1, 0);
    span = std::min(span, right);
    L.box.width = span;
    L.box.x = right - span;
  }
  // 2, 3. Narrow breaks and fragments go, at the scale of the whole points of the box.
  CleanAxis(L.X, std::trunc(L.box.width));
  CleanAxis(L.Y, std::trunc(L.box.height));
}

void ZoomOrCutLayout(Layout& L, const Selection& sel, bool zoom, bool alsoY) {
  const double xLow = std::min(sel.right, sel.left), xHigh = std::max(sel.right, sel.left);
  const double yLow = std::min(sel.top, sel.bottom), yHigh = std::max(sel.top, sel.bottom);
  const bool withY = alsoY && L.is2D();
  if (zoom) {
    ZoomSingleAxis(L.X, xLow, xHigh);
    if (withY) ZoomSingleAxis(L.Y, yLow, yHigh);
  } else if (L.plotMode() != kArrayedPlot && L.plotMode() != kMosaic) {
    CutSingleAxis(L.X, xLow, xHigh);
    if (withY) CutSingleAxis(L.Y, yLow, yHigh);
  }
  CleanLayout(L);
}
