// Automatic phase correction of a 1D spectrum.
#include "core/autophase.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/phase.h"
#include "core/phasesimplex.h"
#include "core/signalmask.h"
#include "core/spectrum.h"

namespace {

// The points in use, with the magnitude of each. The criteria need v_k = magnitude_k x
// cos(phase_k + ph0 + k ph1), the real part of point k once rotated; it is taken as
// re_k cos(theta_k) - im_k sin(theta_k), with cos and sin of theta_k = ph0 + k ph1 advanced by
// angle addition and re-seeded every 64 points, so that an evaluation costs a few products per
// point instead of a cosine.
struct PolarCopy {
  std::vector<float> re, im, mag;
  int64_t m = 0;

  bool fill(const float* R, const float* I, int64_t count) {
    try {
      re.assign(R, R + count);
      im.assign(I, I + count);
      mag.resize(static_cast<size_t>(count));
    } catch (const std::bad_alloc&) {
      return false;
    }
    m = count;
    for (int64_t k = 0; k < count; ++k) mag[k] = float(std::hypot(double(re[k]), double(im[k])));
    return true;
  }

  double value(int64_t k, double ph0, double ph1) const {
    const double theta = ph0 + double(k) * ph1;
    return double(re[k]) * std::cos(theta) - double(im[k]) * std::sin(theta);
  }

  // Calls f(k, v_k) for every point in order.
  template <class F>
  void forEach(double ph0, double ph1, F&& f) const {
    const double cs = std::cos(ph1), sn = std::sin(ph1);
    for (int64_t start = 0; start < m; start += 64) {
      const double theta = ph0 + double(start) * ph1;
      double c = std::cos(theta), s = std::sin(theta);
      const int64_t end = std::min(m, start + 64);
      for (int64_t k = start; k < end; ++k) {
        f(k, double(re[k]) * c - double(im[k]) * s);
        const double c2 = c * cs - s * sn;
        s = s * cs + c * sn;
        c = c2;
      }
    }
  }
};

// Lowest point: minus the lowest real value among the points turned beyond +-90 degrees.
struct LowestPoint {
  const PolarCopy& p;
  double operator()(const double x[2]) const {
    double lowest = 0;
    p.forEach(x[0], x[1], [&](int64_t, double v) {
      if (v < lowest) lowest = v;
    });
    return -lowest;
  }
};

// Symmetry: the asymmetry of the real part about the top of every kept peak.
struct Symmetry {
  const PolarCopy& p;
  const std::vector<int64_t>& peaks;
  double operator()(const double x[2]) const {
    double total = 0;
    bool positive = false;
    double v[41];
    for (int64_t f : peaks) {
      for (int j = 0; j < 41; ++j) v[j] = p.value(f - 20 + j, x[0], x[1]);
      const double g = v[20], h = v[19], l = v[21];
      if (g > 0) positive = true;
      const double o = std::fabs(g - h), t = std::fabs(g - l), s = std::fabs(h - l);
      // A top that lies between two points: the pairs are taken about the half point on the side
      // of the neighbour closer to the centre value.
      int left, right;
      if (std::min(o, t) < s && s < std::max(o, t)) {
        if (o > t) {
          left = 20;
          right = 21;
        } else {
          left = 19;
          right = 20;
        }
      } else {
        left = 19;
        right = 21;
      }
      double asymmetry = 0;
      for (int j = 0; j < 20; ++j) asymmetry += std::fabs(v[right + j] - v[left - j]);
      const double magnitude = p.mag[f];
      if (magnitude > 0) total += asymmetry / magnitude;
    }
    return positive ? total : total * 1000;
  }
};

// Straightness: the baseline on either side of the centre, each fitted by a line, should meet
// at the centre with the same slope, and no signal should dip below it.
struct Straightness {
  const PolarCopy& p;
  std::vector<uint8_t> kind;  // 0 baseline left of the centre, 1 right, 2 signal, 3 ignored
  double mean[2] = {0, 0};    // mean index of each side
  double spread[2] = {0, 0};  // sum of (x - mean)^2 on each side
  double count[2] = {0, 0};
  double centre = 0;

  double operator()(const double x[2]) const {
    double sv[2] = {0, 0}, sxv[2] = {0, 0};
    double lowestSignal = HUGE_VAL;
    p.forEach(x[0], x[1], [&](int64_t k, double v) {
      const uint8_t c = kind[k];
      if (c < 2) {
        sv[c] += v;
        sxv[c] += (double(k) - mean[c]) * v;
      } else if (c == 2 && v < lowestSignal) {
        lowestSignal = v;
      }
    });
    double at[2], slope[2];
    for (int side = 0; side < 2; ++side) {
      slope[side] = spread[side] > 0 ? sxv[side] / spread[side] : 0;
      const double level = count[side] > 0 ? sv[side] / count[side] : 0;
      at[side] = slope[side] * (centre - mean[side]) + level;
    }
    const double u = (at[0] + at[1]) / 2;
    const double t = std::fabs((slope[1] - slope[0]) * centre);
    const double w = std::min(u, lowestSignal);
    return u - w + 4 * std::fabs(at[0] - at[1]) + 0.25 * t;
  }
};

struct Restart {
  double d0, d1;  // added to vertex 1's zero order and (divided by n) to vertex 2's first order
};

template <class F>
void Search(PhaseSimplex& s, F& f, int64_t n, std::initializer_list<Restart> runs, double tol,
            bool lowestShortcut, const PolarCopy& p) {
  for (const Restart& r : runs) {
    s.ph[1][0] += r.d0;
    s.ph[2][1] += r.d1 / double(n);
    if (lowestShortcut) {
      // At (0, 0) and (-pi/2, 0) the lowest turned values are the lowest real and the lowest
      // imaginary values themselves.
      double lowRe = HUGE_VAL, lowIm = HUGE_VAL;
      for (int64_t k = 0; k < p.m; ++k) {
        lowRe = std::min(lowRe, double(p.re[k]));
        lowIm = std::min(lowIm, double(p.im[k]));
      }
      s.result[0] = -lowRe;
      s.result[1] = -lowIm;
      s.result[2] = s.evaluate(f, s.ph[2]);
    } else {
      s.evaluateAll(f);
    }
    s.run(f, tol);
  }
}

}  // namespace

PhasePair Autophase(int64_t n, const float* R, const float* I, std::vector<int32_t>& peaks, bool* ok) {
  if (ok) *ok = true;
  int64_t count = peaks.empty() ? 0 : peaks[0];
  if (count > int64_t(peaks.size()) - 1) count = int64_t(peaks.size()) - 1;
  const int64_t e = count > 0 ? 0 : n / 64;
  const int64_t m = n - 2 * e;
  if (!R || !I || m < 2) return {};
  PolarCopy p;
  if (!p.fill(R + e, I + e, m)) {
    if (ok) *ok = false;
    return {};
  }

  PhaseSimplex s;
  if (count > 0) {
    std::vector<int64_t> kept;
    for (int64_t i = 1; i <= count; ++i) {
      int64_t f = peaks[i];
      if (f - 100 < 0 || f + 100 > m) {
        peaks[i] = 0;
        continue;
      }
      int64_t top = f - 100;
      for (int64_t k = f - 100; k < f + 100; ++k)
        if (p.mag[k] > p.mag[top]) top = k;
      f = top;
      if (19 < f && f + 20 < m) {
        peaks[i] = int32_t(f);
        kept.push_back(f);
      } else {
        peaks[i] = 0;
      }
    }
    Symmetry criterion{p, kept};
    Search(s, criterion, n, {{M_PI / 2, 1}, {-M_PI / 2, 1}, {M_PI / 2, -1}, {-M_PI / 2, -1}}, 0.05, false, p);
  } else if (count == 0) {
    LowestPoint criterion{p};
    Search(s, criterion, n, {{-M_PI / 2, -1}}, 0.05, true, p);
  } else {
    Straightness criterion{p, {}};
    const int64_t q = m / 64, c = m / 2;
    try {
      criterion.kind.assign(static_cast<size_t>(m), 0);
    } catch (const std::bad_alloc&) {
      if (ok) *ok = false;
      return {};
    }
    // The centre (where the carrier and a solvent line usually sit) takes no part.
    for (int64_t k = c - q; k < c + q; ++k) p.mag[k] = p.re[k] = p.im[k] = 0;
    std::vector<uint8_t>& mask = criterion.kind;
    const int window = m < 512 ? 8 : m < 4160 ? int(q) : 64;
    if (SetRegions(p.mag.data(), mask.data(), 0, m, window) < 0) {
      if (ok) *ok = false;
      return {};
    }
    for (int64_t k = c - q; k < c + q; ++k) mask[k] = 1;
    double sum[2] = {0, 0};
    for (int64_t k = 0; k < m; ++k) {
      if (mask[k]) continue;
      const int side = k < c ? 0 : 1;
      sum[side] += double(k);
      criterion.count[side] += 1;
    }
    for (int side = 0; side < 2; ++side)
      criterion.mean[side] = criterion.count[side] > 0 ? sum[side] / criterion.count[side] : 0;
    for (int64_t k = 0; k < m; ++k) {
      if (mask[k]) continue;
      const int side = k < c ? 0 : 1;
      const double dx = double(k) - criterion.mean[side];
      criterion.spread[side] += dx * dx;
    }
    criterion.centre = double(c) - 0.5;
    // From here the mask becomes the kind of each point.
    for (int64_t k = 0; k < m; ++k)
      mask[k] = mask[k] ? (p.mag[k] != 0 ? 2 : 3) : (k < c ? 0 : 1);
    Search(s, criterion, n, {{M_PI, 1}, {0.2 * M_PI, -1}}, 0.01, false, p);
  }
  const double ph0 = s.ph[0][0], ph1 = s.ph[0][1];
  return {ph0 - double(e) * ph1, double(n) * ph1};
}

int AutophaseSpectrum(Spectrum& spectrum, std::vector<int32_t>& peaks) {
  const int d = spectrum.Xindex;
  if (d < 1 || d > 3 || spectrum.Idata.empty()) return 0;
  if (spectrum.flags & kSpecMagnitude) ToggleMagnitude(spectrum);
  const int64_t n = spectrum.frame[d].pts;
  if (n < 2 || int64_t(spectrum.Rdata.size()) < n || int64_t(spectrum.Idata.size()) < n) return 0;
  bool ok = true;
  PhasePair found = Autophase(n, spectrum.Rdata.data(), spectrum.Idata.data(), peaks, &ok);
  if (!ok) return -108;
  if (spectrum.flags & kSpecConjugate) {
    found.zero = -found.zero;
    found.first = -found.first;
  }
  return SetSpectrumPhase(spectrum, d, 1, found.zero, found.first);
}
