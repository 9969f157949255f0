#include "core/phase.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "platform/parallel.h"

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

namespace {

// cos and sin of a0 + k * step for k = 0, 1, 2, ..., a run of kRun points at a time. The angle
// advances from run to run by angle addition in double precision; within a run the values come
// from a table of the offsets, so that the points of a run are independent of one another.
class RotationFactors {
 public:
  static constexpr int64_t kRun = 64;
  RotationFactors(double a0, double step) : c0_(std::cos(a0)), s0_(std::sin(a0)) {
    for (int64_t k = 0; k < kRun; ++k) {
      tc_[k] = static_cast<float>(std::cos(k * step));
      ts_[k] = static_cast<float>(std::sin(k * step));
    }
    rc_ = std::cos(kRun * step);
    rs_ = std::sin(kRun * step);
  }
  // The factors of the next m (at most kRun) points.
  void Next(int64_t m, float* c, float* s) {
    const float cf = static_cast<float>(c0_), sf = static_cast<float>(s0_);
    for (int64_t k = 0; k < m; ++k) {
      c[k] = cf * tc_[k] - sf * ts_[k];
      s[k] = sf * tc_[k] + cf * ts_[k];
    }
    const double next = c0_ * rc_ - s0_ * rs_;
    s0_ = s0_ * rc_ + c0_ * rs_;
    c0_ = next;
  }

 private:
  double c0_, s0_, rc_ = 1, rs_ = 0;
  float tc_[kRun], ts_[kRun];
};

// Rotates n points of stride values each by the angles whose cos and sin are c and s, in single
// precision (the precision of the data).
void Rotate(float* R, float* I, int64_t n, int64_t stride, const float* c, const float* s) {
  if (stride == 1) {
    for (int64_t k = 0; k < n; ++k) {
      const float re = R[k], im = I[k];
      R[k] = re * c[k] - im * s[k];
      I[k] = re * s[k] + im * c[k];
    }
    return;
  }
  for (int64_t k = 0; k < n; ++k) {
    float* rk = R + k * stride;
    float* ik = I + k * stride;
    const float ck = c[k], sk = s[k];
    for (int64_t j = 0; j < stride; ++j) {
      const float re = rk[j], im = ik[j];
      rk[j] = re * ck - im * sk;
      ik[j] = re * sk + im * ck;
    }
  }
}

// PhaseMatrix on the calling thread.
void PhaseSerially(float* R, float* I, int64_t n, const double delta[2], int64_t stride, int64_t count) {
  const int64_t block = n * stride;
  if (std::fabs(delta[1]) > 1e-4) {
    // The angle starts at delta[0] in every block and advances by delta[1] / n per point; the
    // factors are the same for every block, so for several blocks they are made once (for one
    // block, or when there is no room for them, a run at a time).
    const double step = delta[1] / n;
    std::vector<float> c, s;
    if (count > 1) {
      try {
        c.resize(static_cast<size_t>(n));
        s.resize(static_cast<size_t>(n));
      } catch (const std::bad_alloc&) {
        c.clear();
      }
    }
    constexpr int64_t kRun = RotationFactors::kRun;
    if (!c.empty()) {
      RotationFactors factors(delta[0], step);
      for (int64_t k0 = 0; k0 < n; k0 += kRun) factors.Next(std::min(kRun, n - k0), c.data() + k0, s.data() + k0);
      for (int64_t b = 0; b < count; ++b) Rotate(R + b * block, I + b * block, n, stride, c.data(), s.data());
      return;
    }
    float cr[kRun], sr[kRun];
    for (int64_t b = 0; b < count; ++b) {
      RotationFactors factors(delta[0], step);
      for (int64_t k0 = 0; k0 < n; k0 += kRun) {
        const int64_t m = std::min(kRun, n - k0);
        factors.Next(m, cr, sr);
        Rotate(R + b * block + k0 * stride, I + b * block + k0 * stride, m, stride, cr, sr);
      }
    }
    return;
  }
  const double c = std::cos(delta[0]), s = std::sin(delta[0]);
  const int64_t total = block * count;
  if (std::fabs(s) > 1e-5) {
    const float cf = static_cast<float>(c), sf = static_cast<float>(s);
    for (int64_t k = 0; k < total; ++k) {
      const float re = R[k], im = I[k];
      R[k] = re * cf - im * sf;
      I[k] = re * sf + im * cf;
    }
  } else if (c < 0) {
    for (int64_t k = 0; k < total; ++k) {
      R[k] = -R[k];
      I[k] = -I[k];
    }
  }
}

// Matrices smaller than this many points, and the runs of them each worker turns, stay on one
// thread; pieces of a block along the fastest dimension are this many columns wide.
constexpr int64_t kParallelPoints = 1 << 16;
constexpr int64_t kColumnRun = 256;

}  // namespace

bool PhaseRotation::Make(int64_t n, const double delta[2], bool once) {
  n_ = n;
  kind_ = kNone;
  c_.clear();
  s_.clear();
  if (n <= 0) return true;
  if (std::fabs(delta[1]) > 1e-4) {
    a0_ = delta[0];
    step_ = delta[1] / n;
    kind_ = kLinear;
    if (once) return true;
    try {
      c_.resize(static_cast<size_t>(n));
      s_.resize(static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
      c_.clear();
      s_.clear();
      return false;
    }
    constexpr int64_t kRun = RotationFactors::kRun;
    RotationFactors factors(delta[0], delta[1] / n);
    for (int64_t k0 = 0; k0 < n; k0 += kRun) factors.Next(std::min(kRun, n - k0), c_.data() + k0, s_.data() + k0);
    kind_ = kLinear;
    return true;
  }
  const double c = std::cos(delta[0]), s = std::sin(delta[0]);
  if (std::fabs(s) > 1e-5) {
    kind_ = kConstant;
    c0_ = static_cast<float>(c);
    s0_ = static_cast<float>(s);
  } else if (c < 0) {
    kind_ = kNegate;
  }
  return true;
}

void PhaseRotation::Apply(float* R, float* I, int64_t stride, int64_t j0, int64_t j1) const {
  if (kind_ == kNone || j1 <= j0) return;
  if (kind_ == kLinear && c_.empty()) {
    // Made once: the factors a run at a time.
    constexpr int64_t kRun = RotationFactors::kRun;
    RotationFactors factors(a0_, step_);
    float c[kRun], s[kRun];
    for (int64_t k0 = 0; k0 < n_; k0 += kRun) {
      const int64_t m = std::min(kRun, n_ - k0);
      factors.Next(m, c, s);
      if (stride == 1)
        Rotate(R + k0, I + k0, m, 1, c, s);
      else
        for (int64_t k = 0; k < m; ++k) {
          float* rk = R + (k0 + k) * stride;
          float* ik = I + (k0 + k) * stride;
          for (int64_t j = j0; j < j1; ++j) {
            const float re = rk[j], im = ik[j];
            rk[j] = re * c[k] - im * s[k];
            ik[j] = re * s[k] + im * c[k];
          }
        }
    }
    return;
  }
  if (kind_ == kLinear) {
    if (stride == 1) {
      Rotate(R, I, n_, 1, c_.data(), s_.data());
      return;
    }
    for (int64_t k = 0; k < n_; ++k) {
      float* rk = R + k * stride;
      float* ik = I + k * stride;
      const float ck = c_[k], sk = s_[k];
      for (int64_t j = j0; j < j1; ++j) {
        const float re = rk[j], im = ik[j];
        rk[j] = re * ck - im * sk;
        ik[j] = re * sk + im * ck;
      }
    }
    return;
  }
  // The same factor for every point: one vector is a single run of n values.
  int64_t rows = n_;
  if (stride == 1) {
    rows = 1;
    j0 = 0;
    j1 = n_;
  }
  const float cf = c0_, sf = s0_;
  for (int64_t k = 0; k < rows; ++k) {
    float* rk = R + k * stride;
    float* ik = I + k * stride;
    if (kind_ == kNegate) {
      for (int64_t j = j0; j < j1; ++j) {
        rk[j] = -rk[j];
        ik[j] = -ik[j];
      }
      continue;
    }
    for (int64_t j = j0; j < j1; ++j) {
      const float re = rk[j], im = ik[j];
      rk[j] = re * cf - im * sf;
      ik[j] = re * sf + im * cf;
    }
  }
}

void PhaseRotation::Apply(const float* a, float* R, float* I) const {
  const int64_t n = n_;
  if (kind_ == kLinear && c_.empty()) {
    constexpr int64_t kRun = RotationFactors::kRun;
    RotationFactors factors(a0_, step_);
    float c[kRun], s[kRun];
    for (int64_t k0 = 0; k0 < n; k0 += kRun) {
      const int64_t m = std::min(kRun, n - k0);
      factors.Next(m, c, s);
      for (int64_t k = 0; k < m; ++k) {
        const float re = a[2 * (k0 + k)], im = a[2 * (k0 + k) + 1];
        R[k0 + k] = re * c[k] - im * s[k];
        I[k0 + k] = re * s[k] + im * c[k];
      }
    }
  } else if (kind_ == kLinear) {
    const float* c = c_.data();
    const float* s = s_.data();
    for (int64_t k = 0; k < n; ++k) {
      const float re = a[2 * k], im = a[2 * k + 1];
      R[k] = re * c[k] - im * s[k];
      I[k] = re * s[k] + im * c[k];
    }
  } else if (kind_ == kConstant) {
    const float cf = c0_, sf = s0_;
    for (int64_t k = 0; k < n; ++k) {
      const float re = a[2 * k], im = a[2 * k + 1];
      R[k] = re * cf - im * sf;
      I[k] = re * sf + im * cf;
    }
  } else {
    const float sign = kind_ == kNegate ? -1.0f : 1.0f;
    for (int64_t k = 0; k < n; ++k) {
      R[k] = sign * a[2 * k];
      I[k] = sign * a[2 * k + 1];
    }
  }
}

void PhaseMatrix(float* R, float* I, int64_t n, const double delta[2], int64_t stride, int64_t count) {
  if (n <= 0 || stride <= 0 || count <= 0) return;
  const int64_t block = n * stride;
  PhaseRotation rotation;
  if ((stride == 1 && count == 1) || block * count < 2 * kParallelPoints || !rotation.Make(n, delta)) {
    PhaseSerially(R, I, n, delta, stride, count);
    return;
  }
  if (!rotation.Turns()) return;
  // Pieces: whole blocks of vectors, or runs of columns of a block.
  const int64_t columns = std::min(stride, kColumnRun);
  const int64_t runs = (stride + columns - 1) / columns;
  ParallelFor(count * runs, std::max<int64_t>(1, kParallelPoints / (n * columns)), [&](int64_t first, int64_t last, int) {
    for (int64_t p = first; p < last; ++p) {
      const int64_t b = p / runs, j0 = (p % runs) * columns;
      rotation.Apply(R + b * block, I + b * block, stride, j0, std::min(stride, j0 + columns));
    }
  });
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
