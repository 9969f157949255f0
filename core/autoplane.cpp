// Automatic phase correction of a 2D plane and of one selected cross peak.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <vector>

#include "core/autophase.h"
#include "core/phase.h"
#include "core/phasesimplex.h"
#include "core/spectrum.h"
#include "platform/parallel.h"

namespace {

// Planes smaller than this stay on one thread, and each further thread gets at least as many
// points (a quarter as many for a count of significant points, which is made again and again).
constexpr int64_t kParallelPoints = 1 << 16;

double Magnitude(float re, float im) { return std::sqrt(double(re) * double(re) + double(im) * double(im)); }

// The significant points of the plane: those whose magnitude exceeds twice the mean magnitude
// (every other point has its magnitude set to 0 and can never count). coord is the column for a
// search along X, the row for a search along Y.
struct Significant {
  std::vector<int32_t> coord;
  std::vector<float> re, im;
};

// The number of significant points whose real part, once each line along the searched dimension
// is turned by zero + coord x first, still exceeds the threshold in absolute value. An
// absorptive line is the narrowest form of a signal, so the count is lowest in absorption.
struct PlaneCount {
  const Significant& points;
  int64_t len;
  double threshold;
  mutable std::vector<double> cs, sn;

  int64_t count(double zero, double first) const {
    for (int64_t c = 0; c < len; ++c) {
      const double theta = zero + double(c) * first;
      cs[c] = std::cos(theta);
      sn[c] = std::sin(theta);
    }
    std::atomic<int64_t> total{0};
    ParallelFor(int64_t(points.coord.size()), kParallelPoints / 4, [&](int64_t first, int64_t last, int) {
      int64_t n = 0;
      for (int64_t k = first; k < last; ++k) {
        const int32_t c = points.coord[k];
        const double v = double(points.re[k]) * cs[c] - double(points.im[k]) * sn[c];
        n += std::fabs(v) > threshold;
      }
      total += n;
    });
    return total;
  }
};

// Steps of a line search: from 0 and step, reversed from 0 when the first step is worse, then
// up to `further` more steps while the value keeps falling. Returns the point reached; step
// receives the signed step used.
template <class F>
double LineSearch(F&& f, double& step, int further) {
  const int64_t atZero = f(0.0), atStep = f(step);
  double x;
  int64_t current;
  if (atZero < atStep) {
    step = -step;
    x = 0;
    current = atZero;
  } else {
    x = step;
    current = atStep;
  }
  for (int i = 0; i < further; ++i) {
    const int64_t v = f(x + step);
    if (v >= current) break;
    x += step;
    current = v;
  }
  return x;
}

}  // namespace

PhasePair Autoplane(const float* R, const float* I, int64_t Nx, int64_t Ny, int dim, bool* ok) {
  if (ok) *ok = true;
  const int64_t len = dim == 0 ? Nx : Ny;
  const int64_t total = Nx * Ny;
  if (!R || !I || Nx < 1 || Ny < 1 || len < 2) return {};

  // Pivot: the line of the largest point; threshold: twice the mean magnitude. The sums are
  // made row by row and added in row order, the same on any number of threads.
  std::vector<double> rowSum, rowLargest;
  std::vector<int64_t> rowTop;
  try {
    rowSum.resize(size_t(Ny));
    rowLargest.resize(size_t(Ny));
    rowTop.resize(size_t(Ny));
  } catch (const std::bad_alloc&) {
    if (ok) *ok = false;
    return {};
  }
  const int64_t minimumRows = std::max<int64_t>(1, kParallelPoints / Nx);
  ParallelFor(Ny, minimumRows, [&](int64_t first, int64_t last, int) {
    for (int64_t y = first; y < last; ++y) {
      double sum = 0, most = -1;
      int64_t at = 0;
      for (int64_t x = 0; x < Nx; ++x) {
        const double m = Magnitude(R[y * Nx + x], I[y * Nx + x]);
        sum += m;
        if (m > most) {
          most = m;
          at = x;
        }
      }
      rowSum[y] = sum;
      rowLargest[y] = most;
      rowTop[y] = y * Nx + at;
    }
  });
  double sumMagnitude = 0, largest = -1;
  int64_t top = 0;
  for (int64_t y = 0; y < Ny; ++y) {
    sumMagnitude += rowSum[y];
    if (rowLargest[y] > largest) {
      largest = rowLargest[y];
      top = rowTop[y];
    }
  }
  const int64_t pivot = dim == 0 ? top % Nx : top / Nx;
  const double threshold = 2 * sumMagnitude / double(total);

  // The points above the threshold, in bands of rows gathered in row order: those of the lines
  // around the pivot (the window) apart.
  int64_t k = 32;
  while (len < k) k /= 2;
  const int64_t low = std::max<int64_t>(0, pivot - len / k), high = std::min<int64_t>(len, pivot + 1 + len / k);
  const int64_t bandRows = std::max<int64_t>(1, minimumRows / 4), bands = (Ny + bandRows - 1) / bandRows;
  std::vector<Significant> bandAll, bandWindow;
  Significant all, window;
  PlaneCount counter{all, len, threshold, {}, {}};
  try {
    counter.cs.resize(static_cast<size_t>(len));
    counter.sn.resize(static_cast<size_t>(len));
    bandAll.resize(size_t(bands));
    bandWindow.resize(size_t(bands));
    ParallelFor(bands, 4, [&](int64_t first, int64_t last, int) {
      for (int64_t band = first; band < last; ++band)
        for (int64_t i = band * bandRows * Nx; i < std::min(Ny, (band + 1) * bandRows) * Nx; ++i) {
          const double m = Magnitude(R[i], I[i]);
          if (!(m > threshold)) continue;
          const int32_t c = int32_t(dim == 0 ? i % Nx : i / Nx);
          Significant& into = (c >= low && c < high) ? bandWindow[band] : bandAll[band];
          into.coord.push_back(c);
          into.re.push_back(R[i]);
          into.im.push_back(I[i]);
        }
    });
    // The window's points belong to the whole plane as well, after the others.
    auto append = [](Significant& to, const Significant& from) {
      to.coord.insert(to.coord.end(), from.coord.begin(), from.coord.end());
      to.re.insert(to.re.end(), from.re.begin(), from.re.end());
      to.im.insert(to.im.end(), from.im.begin(), from.im.end());
    };
    for (const Significant& b : bandAll) append(all, b);
    for (const Significant& b : bandWindow) append(window, b);
    append(all, window);
  } catch (const std::bad_alloc&) {
    if (ok) *ok = false;
    return {};
  }
  PlaneCount windowCounter{window, len, threshold, counter.cs, counter.sn};

  // Zero order on the lines around the pivot, then first order over the whole plane with the
  // phase held at the pivot.
  double zeroStep = M_PI / 12;
  double ph0 = LineSearch([&](double a) { return windowCounter.count(a, 0); }, zeroStep, 7);
  double firstStep = 2 * zeroStep / double(len);
  const double p = double(pivot);
  double ph1 = LineSearch([&](double b) { return counter.count(ph0 - p * b, b); }, firstStep, 8);
  ph0 -= p * ph1;

  PhaseSimplex s;
  const double q = firstStep / 4;
  s.ph[0][0] = ph0;
  s.ph[0][1] = ph1 - q;
  s.ph[1][0] = ph0 + M_PI / 20;
  s.ph[1][1] = ph1 + q;
  s.ph[2][0] = ph0 - M_PI / 20;
  s.ph[2][1] = ph1 + q;
  auto lowest = [&](const double x[2]) { return double(counter.count(x[0], x[1])); };
  s.evaluateAll(lowest);
  s.run(lowest, 0.002);
  return {s.ph[0][0], double(len) * s.ph[0][1]};
}

namespace {

bool Phaseable(const Spectrum& s, int d) {
  if (d < 1 || d > 3 || s.frame[d].pts <= 1 || s.level >= d) return false;
  if (s.HyperShuffle[0] == d) return true;
  return (s.flags & kSpecHypercomplex) && (s.HyperShuffle[1] == d || s.HyperShuffle[2] == d);
}

// Brings d's imaginary part into Idata when it lies in a second hypercomplex block.
void MakePhaseable(Spectrum& s, int d) {
  if ((s.flags & kSpecHypercomplex) && s.HyperShuffle[0] != d && (s.HyperShuffle[1] == d || s.HyperShuffle[2] == d))
    SwapIRwithRI(s, d);
}

}  // namespace

int AutophasePlane(Spectrum& s) {
  if (s.Yindex == 0 || s.Idata.empty() || s.Xindex < 1 || s.Xindex > 3 || s.Yindex < 1 || s.Yindex > 3) return 0;
  if (s.flags & kSpecMagnitude) ToggleMagnitude(s);
  const int64_t Nx = s.frame[s.Xindex].pts, Ny = s.frame[s.Yindex].pts;
  if (int64_t(s.Rdata.size()) < Nx * Ny || int64_t(s.Idata.size()) < Nx * Ny) return 0;
  int result = 0;
  for (int i = 0; i < 2; ++i) {
    const int d = i == 0 ? s.Xindex : s.Yindex;
    if (!Phaseable(s, d)) continue;
    MakePhaseable(s, d);
    bool ok = true;
    PhasePair found = Autoplane(s.Rdata.data(), s.Idata.data(), Nx, Ny, i, &ok);
    if (!ok) return -108;
    if (s.flags & kSpecConjugate) {
      found.zero = -found.zero;
      found.first = -found.first;
    }
    result = SetSpectrumPhase(s, d, 1, found.zero, found.first);
  }
  return result;
}

namespace {

double WrapAngle(double a) {
  if (!std::isfinite(a)) return 0;
  a = std::remainder(a, 2 * M_PI);
  return a;
}

// Positivity of a cross peak: minus the lowest value of the rectangle once the X and the Y
// components are turned by (phx, phy), from the four quadrants of the hypercomplex matrix.
struct Positivity {
  const float *RR, *IR, *RI, *II;
  int64_t Nx, x0, x1, y0, y1;  // columns x0 .. x1 - 1, rows y0 .. y1 - 1
  double operator()(const double a[2]) const {
    const double cx = std::cos(a[0]), sx = std::sin(a[0]), cy = std::cos(a[1]), sy = std::sin(a[1]);
    double lowest = HUGE_VAL;
    for (int64_t y = y0; y < y1; ++y)
      for (int64_t x = x0; x < x1; ++x) {
        const int64_t i = y * Nx + x;
        const double v = (RR[i] * cx - IR[i] * sx) * cy - (RI[i] * cx - II[i] * sx) * sy;
        lowest = std::min(lowest, v);
      }
    return -lowest;
  }
};

// Adds to dimension d the rotation `angle` at the peak's centre index: a constant one, or, with
// a pivot far enough from the peak, a linear one that vanishes at the pivot.
int AddPeakPhase(Spectrum& s, int d, double angle, double centre, double pivotPpm) {
  const NMRFrame& frame = s.frame[d];
  const double n = frame.pts;
  double zero = angle, first = 0;
  if (pivotPpm != 10000) {
    const double g = PpmToIndex(frame, pivotPpm);
    if (std::isfinite(g) && std::fabs(centre - g) > n / 4) {
      const double F = 1 / (centre - g);
      zero = -g * angle * F;
      first = angle * n * F;
    }
  }
  // The stored phase turns the data the other way when the spectrum is conjugate.
  if (s.flags & kSpecConjugate) {
    zero = -zero;
    first = -first;
  }
  return SetSpectrumPhase(s, d, 1, zero, first);
}

}  // namespace

int AutophaseSelection(Spectrum& s, const float rectangle[4], double pivotX, double pivotY) {
  if (!rectangle || s.Yindex == 0 || s.Idata.empty() || !(s.flags & kSpecHypercomplex) || s.frame[0].pts < 2)
    return 0;
  if (s.Xindex < 1 || s.Xindex > 3 || s.Yindex < 1 || s.Yindex > 3) return 0;
  if (s.flags & kSpecMagnitude) return 0;  // a magnitude spectrum has lost its second block
  const int X = s.Xindex, Y = s.Yindex;
  const int64_t Nx = s.frame[X].pts, Ny = s.frame[Y].pts;
  const int64_t x0 = ValidIndex(s.frame[X], rectangle[0]), x1 = ValidIndex(s.frame[X], rectangle[1]);
  const int64_t y0 = ValidIndex(s.frame[Y], rectangle[2]), y1 = ValidIndex(s.frame[Y], rectangle[3]);
  if (x1 <= x0 || y0 <= y1) return 0;
  MakePhaseable(s, X);
  const int64_t block = TotalSize(s) / s.frame[0].pts;
  const int64_t base = s.offset;
  if (base + block + Nx * Ny > int64_t(s.Rdata.size()) || base + block + Nx * Ny > int64_t(s.Idata.size())) return 0;
  Positivity criterion{s.Rdata.data() + base, s.Idata.data() + base, s.Rdata.data() + base + block,
                       s.Idata.data() + base + block, Nx, x0, x1, y1, y0};
  PhaseSimplex simplex;
  simplex.ph[1][0] = 1;
  simplex.ph[2][1] = -1;
  simplex.evaluateAll(criterion);
  simplex.run(criterion, 0.002);
  const double phx = WrapAngle(simplex.ph[0][0]), phy = WrapAngle(simplex.ph[0][1]);
  AddPeakPhase(s, X, phx, double(x0 + x1) / 2, pivotX);
  return AddPeakPhase(s, Y, phy, double(y0 + y1) / 2, pivotY);
}
