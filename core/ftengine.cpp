#include "core/ftengine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

#include "core/datamovers.h"
#include "core/phase.h"
#include "core/weighting.h"
#include "platform/fft.h"
#include "platform/services.h"

namespace {

LPFilling gLPFilling;

// Vectors gathered at a time when the transformed dimension is not the fastest one: enough
// contiguous values per row read to use whole cache lines, few enough that the gathered
// vectors stay in the second-level cache.
constexpr int64_t kGather = 32;
// Vectors transformed per FFT call when they are already contiguous.
constexpr int64_t kBatch = 8;

void AlertMemory() { RunSimpleAlert("Not Enough Memory", "Try reducing the size of the spectrum"); }

// The window of the transform (32 / P0, alternating with quadrature, then the weighting
// functions); wI is the window of the imaginary part (wR or its negative).
bool MakeWindow(const Spectrum& s, const FTOptions& o, int d, int64_t P0, int64_t L, std::vector<float>& wR,
                std::vector<float>& wI) {
  try {
    wR.resize(static_cast<size_t>(L));
    wI.resize(static_cast<size_t>(L));
  } catch (const std::bad_alloc&) {
    return false;
  }
  const float base = 32.0f / static_cast<float>(P0);
  for (int64_t k = 0; k < L; ++k) wR[k] = (o.flags & kFTQuadrature) && (k & 1) ? -base : base;
  if (o.flags & kFTApplyWeights) {
    const NMRFrame& f = s.frame[d];
    const double sw = static_cast<double>(f.range) * f.MHz;  // Hz
    if (o.flags & kFTFirstPointPremult) {
      // The first true point: after a digital-filter delay, the point the time shift names.
      const double shift = std::isfinite(f.timeshift) ? -static_cast<double>(f.timeshift) : 0;
      const int64_t t = shift >= static_cast<double>(L) ? L : static_cast<int64_t>(std::trunc(shift));
      const int64_t at = t < 0 ? 0 : std::min(t, L - 1);
      wR[at] *= o.coeff[5];
    }
    const double percent = (o.flags & kFTTruncate) ? o.coeff[4] : 100.0;
    if (o.flags & kFTExpBroadening) wExpo(wR.data(), L, o.coeff[0], sw);
    if (o.flags & kFTGaussianBroadening) wGauss(wR.data(), L, o.coeff[1], sw);
    if (o.flags & kFTSineShift) wSineBell(wR.data(), L, o.coeff[2], percent);
    if (o.flags & kFTSqrSineShift) wSineSquare(wR.data(), L, o.coeff[3], percent);
    if ((o.flags & (kFTSineShift | kFTSqrSineShift | kFTTruncate)) == kFTTruncate) {
      if (o.coeff[4] > 200)
        wTraficante(wR.data(), L, o.coeff[4] - 200.0, sw);
      else
        wTrapeizodal(wR.data(), L, o.coeff[4]);
    }
  }
  // The imaginary part is negated when exactly one of these holds: the "conjugate" option is
  // off; the data are marked conjugate and not shuffled.
  const bool optionClear = !(o.flags & kFTConjugate);
  const bool markedConjugate = (s.flags & kSpecConjugate) && o.shuffle == 0;
  const bool negate = optionClear != markedConjugate;
  for (int64_t k = 0; k < L; ++k) wI[k] = negate ? -wR[k] : wR[k];
  return true;
}

// Unscrambles the complex FFT of N points that packed a real sequence of 2N values (even values
// real, odd values imaginary) into its N-point spectrum.
void RealFT(float* R, float* I, int64_t N) {
  const double c = std::cos(M_PI / static_cast<double>(N)), s = std::sin(M_PI / static_cast<double>(N));
  double wr = c / 2, wi = s / 2;
  for (int64_t j = 1, m = N - 1; j < m; ++j, --m) {
    const double Rj = R[j], Ij = I[j], Rm = R[m], Im = I[m];
    const double a = (Rj + Rm) / 2, b = (Im - Ij) / 2, u = -Ij - Im, v = Rm - Rj;
    const double x = u * wr - v * wi, y = u * wi + v * wr;
    R[j] = static_cast<float>(a + x);
    I[j] = static_cast<float>(-b - y);
    R[m] = static_cast<float>(a - x);
    I[m] = static_cast<float>(b - y);
    const double next = wr * c - wi * s;
    wi = wi * c + wr * s;
    wr = next;
  }
  R[0] = R[0] - I[0];
  I[0] = 0;
}

// What one source vector becomes before the FFT.
struct VectorPlan {
  int shuffle = 0;
  bool hyper = false;
  int64_t offset = 0;     // points deleted at the start
  int64_t kept = 0;       // valid values after unshuffling and deleting (L - offset)
  int64_t N = 0;          // transform size
  const float* wR = nullptr;  // window of kept values (none: not weighted here)
  const float* wI = nullptr;
};

// Unshuffles (and weights) one source vector into its destination vector(s) of N values and
// clears the rest. src and dst may be the same vector only for unshuffled data that keep their
// length.
void FillVector(const VectorPlan& p, const float* sR, const float* sI, float* dR, float* dI, float* hR, float* hI) {
  const int64_t n = p.kept, off = p.offset;
  const float* wR = p.wR;
  const float* wI = p.wI;
  switch (p.shuffle) {
    case 0:
      if (wR) {
        for (int64_t i = 0; i < n; ++i) {
          dR[i] = sR[i + off] * wR[i];
          dI[i] = sI[i + off] * wI[i];
        }
      } else if (dR != sR || off) {
        std::memmove(dR, sR + off, static_cast<size_t>(n) * sizeof(float));
        std::memmove(dI, sI + off, static_cast<size_t>(n) * sizeof(float));
      }
      break;
    case 1:
      // Interleaved pairs: even values real, odd values imaginary.
      for (int64_t i = 0; i < n; ++i) {
        const int64_t k = 2 * (i + off);
        const float wr = wR ? wR[i] : 1.0f, wi = wI ? wI[i] : 1.0f;
        dR[i] = sR[k] * wr;
        dI[i] = sR[k + 1] * wi;
        if (p.hyper) {
          hR[i] = sI[k] * wr;
          hI[i] = sI[k + 1] * wi;
        }
      }
      break;
    default:
      // Echo and antiecho pairs.
      for (int64_t i = 0; i < n; ++i) {
        const int64_t k = 2 * (i + off);
        const float wr = wR ? wR[i] : 1.0f, wi = wI ? wI[i] : 1.0f;
        const float r0 = sR[k], r1 = sR[k + 1], i0 = sI[k], i1 = sI[k + 1];
        if (p.hyper) {
          hR[i] = (i0 + i1) * wr;
          hI[i] = (r1 - r0) * wi;
        }
        dR[i] = (r0 + r1) * wr;
        dI[i] = (i0 - i1) * wi;
      }
      break;
  }
  const size_t tail = static_cast<size_t>(p.N - n) * sizeof(float);
  if (tail) {
    std::memset(dR + n, 0, tail);
    std::memset(dI + n, 0, tail);
    if (p.hyper) {
      std::memset(hR + n, 0, tail);
      std::memset(hI + n, 0, tail);
    }
  }
}

// The bookkeeping that ends every transform: the dimension is marked transformed and its stored
// phase re-applied (or the magnitude taken).
void Conclude(Spectrum& s, const FTOptions& o, int d) {
  s.HyperShuffle[0] = static_cast<int8_t>(d);
  int level = d - 1;
  while (level > 0 && (s.frame[level].pts == 1 || s.frame[level].atom == '.')) --level;
  s.level = static_cast<int8_t>(level);
  if (o.flags & kFTMagnitude)
    ToggleMagnitude(s);
  else
    SetSpectrumPhase(s, d, 2, 0, 0);
}

}  // namespace

void SetLPFilling(const LPFilling& filling) { gLPFilling = filling; }

void RunEngine(Spectrum& s, FTOptions& o) {
  const int d = s.level;
  if (d < 1 || d > 3 || (d != s.Xindex && d != s.Yindex && d != s.Zindex)) return;
  if (o.size < 32) {
    s.HyperShuffle[1] = 0;
    Conclude(s, o, d);
    return;
  }
  const int64_t N = std::min<int64_t>(o.size, kLargestTransform);
  const int64_t S = FastiSize(s, d);
  const int64_t V = SlowiSize(s, d);
  const int64_t P0 = s.frame[d].pts;
  const int64_t total = TotalSize(s);
  if (P0 < 1 || static_cast<int64_t>(s.Rdata.size()) < total) return;
  const int pair = o.shuffle ? 2 : 1;
  const int shuffle = o.shuffle == 0 ? 0 : o.shuffle == 1 ? 1 : 2;
  bool hyper = (S > 1 || (V > 1 && s.Xindex < s.Yindex)) && shuffle && (o.flags & kFTHypercomplex);

  // The 1D display buffer follows the transform size.
  if (s.Yindex == 0) {
    try {
      s.buffer.resize(static_cast<size_t>(N));
    } catch (const std::bad_alloc&) {
      return;
    }
    s.flags |= kSpecBufferStale;
    hyper = false;
  }
  if (static_cast<int64_t>(s.Idata.size()) < total) {
    // A real time-domain signal: its imaginary part is 0.
    try {
      s.Idata.resize(s.Rdata.size(), 0.0f);
    } catch (const std::bad_alloc&) {
      AlertMemory();
      return;
    }
    s.flags &= ~kSpecReal;
  }

  // D.C. offset, along the fastest dimension only.
  if (o.flags & kFTSubtractDC) {
    if (S == 1) {
      DCoffset(s.Rdata.data(), V, P0);
      DCoffset(s.Idata.data(), V, P0);
    } else {
      o.flags &= ~kFTSubtractDC;
    }
  }

  // Lengths: L0 values read per vector (truncated to pair x N), L1 after unshuffling.
  const int64_t L0 = std::min<int64_t>(P0, pair * N);
  const int64_t L1 = shuffle ? L0 / 2 : L0;
  const int64_t vectors = S * V;  // source vectors along d
  const int64_t outVectors = hyper ? 2 * vectors : vectors;
  const bool deleteFirst = o.echo > 0 && o.echo < L1;
  const int64_t offset = deleteFirst ? o.echo : 0;

  // Linear-prediction filling up to N.
  const LPFilling lp = gLPFilling;
  bool predict = false;
  int64_t order = 0, equations = 0;
  std::vector<std::complex<double>> work;
  if ((o.flags & kFTLinearPrediction) && L1 < N && lp.predict && lp.memory) {
    order = std::min<int64_t>(L1 / 16, 24);
    equations = L1 - order - 1;
    if (order > 0 && equations > 0) {
      try {
        work.resize(static_cast<size_t>(std::max(lp.memory(equations, order), N + 2 * order - L1)));
        predict = true;
      } catch (const std::exception&) {
        predict = false;  // no workspace: plain zero filling
      }
    }
  }
  const int64_t L = predict ? N : L1;  // values weighted

  std::vector<float> wR, wI;
  const bool weighted = MakeWindow(s, o, d, P0, L, wR, wI);

  // Destination arrays (the source ones are kept until the transform is done). Unshuffled data
  // of the transform size along the fastest dimension are weighted and transformed in place.
  const bool inPlace = S == 1 && shuffle == 0 && P0 == N && !deleteFirst && !predict;
  std::vector<float> newR, newI, gatherR, gatherI;
  try {
    if (!inPlace) {
      newR.resize(static_cast<size_t>(outVectors * N));
      newI.resize(static_cast<size_t>(outVectors * N));
    }
    if (S > 1) {
      gatherR.resize(static_cast<size_t>(std::min(S, kGather) * L0));
      gatherI.resize(static_cast<size_t>(std::min(S, kGather) * L0));
    }
  } catch (const std::exception&) {
    AlertMemory();
    return;
  }
  float* dstR = inPlace ? s.Rdata.data() : newR.data();
  float* dstI = inPlace ? s.Idata.data() : newI.data();
  const float* srcR = s.Rdata.data();
  const float* srcI = s.Idata.data();

  VectorPlan plan;
  plan.shuffle = shuffle;
  plan.hyper = hyper;
  plan.offset = offset;
  plan.kept = L1 - offset;
  plan.N = N;
  if (weighted && !predict) {
    plan.wR = wR.data();
    plan.wI = wI.data();
  }
  bool transform = !(o.flags & kFTStopBeforeFFT);
  bool fftFailed = false;
  const bool realFT = o.flags & kFTRealFT;

  // Finishes the destination vectors first .. first + count - 1 (and their second-block twins):
  // prediction, weighting after it, FFT and real-FT unscrambling.
  auto finish = [&](int64_t first, int64_t count) {
    for (int block = 0; block < (hyper ? 2 : 1); ++block) {
      float* r = dstR + (first + block * vectors) * N;
      float* m = dstI + (first + block * vectors) * N;
      if (predict) {
        for (int64_t j = 0; j < count; ++j) {
          lp.predict(r + j * N, m + j * N, equations, order, L1, N - 1, work.data());
          if (weighted) {
            float* vr = r + j * N;
            float* vi = m + j * N;
            for (int64_t k = 0; k < N; ++k) {
              vr[k] *= wR[k];
              vi[k] *= wI[k];
            }
          }
        }
      }
      if (!transform) continue;
      if (!FFTSplitMany(r, m, static_cast<size_t>(N), static_cast<size_t>(count), static_cast<size_t>(N),
                        FFTDirection::Forward)) {
        transform = false;
        fftFailed = true;
        continue;
      }
      if (realFT)
        for (int64_t j = 0; j < count; ++j) RealFT(r + j * N, m + j * N, N);
    }
  };

  // The second-block twin of destination vector v.
  auto twinR = [&](int64_t v) { return hyper ? dstR + (vectors + v) * N : nullptr; };
  auto twinI = [&](int64_t v) { return hyper ? dstI + (vectors + v) * N : nullptr; };

  if (S == 1) {
    for (int64_t v0 = 0; v0 < vectors; v0 += kBatch) {
      const int64_t count = std::min(kBatch, vectors - v0);
      for (int64_t v = v0; v < v0 + count; ++v)
        FillVector(plan, srcR + v * P0, srcI + v * P0, dstR + v * N, dstI + v * N, twinR(v), twinI(v));
      finish(v0, count);
    }
  } else {
    // Vector (b, x) of block b holds the values b * P0 * S + t * S + x; a group of neighbouring
    // x is gathered row by row.
    for (int64_t b = 0; b < V; ++b) {
      const float* blockR = srcR + b * P0 * S;
      const float* blockI = srcI + b * P0 * S;
      for (int64_t x0 = 0; x0 < S; x0 += kGather) {
        const int64_t count = std::min(kGather, S - x0);
        for (int64_t t = 0; t < L0; ++t) {
          const float* rowR = blockR + t * S + x0;
          const float* rowI = blockI + t * S + x0;
          for (int64_t j = 0; j < count; ++j) {
            gatherR[j * L0 + t] = rowR[j];
            gatherI[j * L0 + t] = rowI[j];
          }
        }
        const int64_t v0 = b * S + x0;
        for (int64_t j = 0; j < count; ++j) {
          const int64_t v = v0 + j;
          FillVector(plan, gatherR.data() + j * L0, gatherI.data() + j * L0, dstR + v * N, dstI + v * N, twinR(v),
                     twinI(v));
        }
        finish(v0, count);
      }
    }
  }

  if (!inPlace) {
    s.Rdata.swap(newR);
    s.Idata.swap(newI);
    std::vector<float>().swap(newR);
    std::vector<float>().swap(newI);
  }
  s.frame[d].pts = static_cast<int32_t>(N);
  if (hyper) s.frame[0].pts = std::max(s.frame[0].pts, 1) * 2;
  if (deleteFirst) s.frame[d].timeshift = 0;
  if (S > 1) {
    if (d == s.Zindex) s.Zindex = s.Yindex;
    s.Yindex = s.Xindex;
    s.Xindex = static_cast<int8_t>(d);
  }
  if (fftFailed) AlertMemory();
  if (!transform) return;  // weighted, zero-filled time-domain data

  s.flags |= kSpecConjugate;
  if (hyper) {
    s.flags |= kSpecHypercomplex;
    if (s.HyperShuffle[1] == 0)
      s.HyperShuffle[1] = s.HyperShuffle[0];
    else if (s.HyperShuffle[2] == 0)
      s.HyperShuffle[2] = s.HyperShuffle[0];
  } else {
    s.HyperShuffle[1] = 0;
  }
  Conclude(s, o, d);
}
