#include "core/phase.h"

#include <cmath>

namespace {

// Brings a zero-order phase into -pi .. pi.
double Wrap(double a) {
  if (!std::isfinite(a)) return 0;
  if (std::fabs(a) > 1e3) a = std::fmod(a, 2 * M_PI);  // stepping 2 pi at a time would never end
  while (a > M_PI) a -= 2 * M_PI;
  while (a < -M_PI) a += 2 * M_PI;
  return a;
}

}  // namespace

int SetSpectrumPhase(Spectrum& s, int d, int mode, double a, double b) {
  if (d < 1 || d > 3) return 0;
  NMRFrame& f = s.frame[d];
  double delta[2];
  double newPh0;
  if (mode == 0) {
    delta[0] = a - f.ph[0];
    delta[1] = b - f.ph[1];
    f.ph[1] = static_cast<float>(b);
    newPh0 = a;
  } else if (mode == 1) {
    delta[0] = a;
    delta[1] = b;
    f.ph[1] = static_cast<float>(f.ph[1] + b);
    newPh0 = f.ph[0] + a;
  } else {
    delta[0] = f.ph[0];
    delta[1] = f.ph[1] + 2 * M_PI * f.timeshift;
    newPh0 = f.ph[0];
  }
  f.ph[0] = static_cast<float>(Wrap(newPh0));

  if (s.Idata.empty() || f.pts <= 1 || s.level >= d) return 0;
  if (!(std::fabs(delta[0]) >= 1e-6 || std::fabs(delta[1]) >= 1e-6)) return 0;
  if (s.flags & kSpecMagnitude) ToggleMagnitude(s);
  if ((s.flags & kSpecHypercomplex) && s.HyperShuffle[0] != d && (s.HyperShuffle[1] == d || s.HyperShuffle[2] == d))
    SwapIRwithRI(s, d);
  if (s.flags & kSpecConjugate) {
    delta[0] = -delta[0];
    delta[1] = -delta[1];
  }
  int64_t stride = FastiSize(s, d), count = SlowiSize(s, d);
  if (static_cast<int64_t>(s.Rdata.size()) < f.pts * stride * count ||
      static_cast<int64_t>(s.Idata.size()) < f.pts * stride * count)
    return 0;
  PhaseMatrix(s.Rdata.data(), s.Idata.data(), f.pts, delta, stride, count);
  if (s.Yindex == 0) s.flags |= kSpecBufferStale;
  return 1;
}

void PhaseMatrix(float* R, float* I, int64_t n, const double delta[2], int64_t stride, int64_t count) {
  if (n <= 0) return;
  const int64_t block = n * stride;
  if (std::fabs(delta[1]) > 1e-4) {
    // The angle advances by delta[1] / n per point; cos and sin by angle addition.
    const double step = delta[1] / n;
    const double cs = std::cos(step), ss = std::sin(step);
    for (int64_t b = 0; b < count; ++b) {
      float* r = R + b * block;
      float* i = I + b * block;
      double c = std::cos(delta[0]), s = std::sin(delta[0]);
      for (int64_t k = 0; k < n; ++k) {
        float* rk = r + k * stride;
        float* ik = i + k * stride;
        for (int64_t j = 0; j < stride; ++j) {
          double re = rk[j], im = ik[j];
          rk[j] = static_cast<float>(re * c - im * s);
          ik[j] = static_cast<float>(re * s + im * c);
        }
        double c2 = c * cs - s * ss;
        s = s * cs + c * ss;
        c = c2;
      }
    }
    return;
  }
  const double c = std::cos(delta[0]), s = std::sin(delta[0]);
  const int64_t total = block * count;
  if (std::fabs(s) > 1e-5) {
    for (int64_t k = 0; k < total; ++k) {
      double re = R[k], im = I[k];
      R[k] = static_cast<float>(re * c - im * s);
      I[k] = static_cast<float>(re * s + im * c);
    }
  } else if (c < 0) {
    for (int64_t k = 0; k < total; ++k) {
      R[k] = -R[k];
      I[k] = -I[k];
    }
  }
}

void MagnitudeVector(float* R, float* I, int64_t n) {
  for (int64_t k = 0; k < n; ++k) {
    double re = R[k], im = I[k];
    R[k] = static_cast<float>(std::sqrt(re * re + im * im));
    I[k] = static_cast<float>(std::atan2(im, re));
  }
}

void ComplexVector(float* R, float* I, int64_t n) {
  for (int64_t k = 0; k < n; ++k) {
    double m = R[k], p = I[k];
    R[k] = static_cast<float>(std::cos(p) * m);
    I[k] = static_cast<float>(std::sin(p) * m);
  }
}

void ToggleMagnitude(Spectrum& s) {
  s.flags ^= kSpecMagnitude;
  if (s.flags & kSpecHypercomplex) DeHyperize(s);
  if (!s.Idata.empty()) {
    int64_t n = std::min<int64_t>(static_cast<int64_t>(s.Rdata.size()), static_cast<int64_t>(s.Idata.size()));
    if (s.flags & kSpecMagnitude)
      MagnitudeVector(s.Rdata.data(), s.Idata.data(), n);
    else
      ComplexVector(s.Rdata.data(), s.Idata.data(), n);
  }
  if (s.Yindex == 0) s.flags |= kSpecBufferStale;
}
