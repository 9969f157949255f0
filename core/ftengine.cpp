#include "core/ftengine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/datamovers.h"
#include "core/lp.h"
#include "core/phase.h"
#include "core/weighting.h"
#include "platform/fft.h"
#include "platform/hugepages.h"
#include "platform/services.h"

// How the work is laid out. The dimension is transformed vector by vector: each vector is read
// from the old arrays (gathered column by column when the dimension is not the fastest one),
// unshuffled, weighted and zero filled into a small staging area, transformed and phased there
// while it is in the cache, and appended to new arrays reserved at their final size. Every
// value is thus read once and written once to memory: truncation, bringing the dimension to
// X (what MakeXDimension does) and re-striding (what MoveInMatrix does) happen in the reading,
// with the same result as running them.
// The second hypercomplex block follows the first in the arrays, so it is made in a second pass
// over the source.

namespace {

// Forward prediction with the fast method (linear-prediction module).
LPFilling gLPFilling{LPFillMemory, LPFillPredict};

// Columns gathered at a time when the dimension is not the fastest one: whole cache lines of
// every row read.
constexpr int64_t kGather = 128;
// Vectors staged and transformed at a time.
constexpr int64_t kBatch = 16;

void AlertMemory() { RunSimpleAlert("Not Enough Memory", "Try reducing the size of the spectrum"); }

// The window of the transform (32 / P0, alternating with quadrature, then the weighting
// functions); wI is the window of the imaginary part (wR or its negative).
// shiftCleared: the first points were deleted, which removes the digital-filter delay.
bool MakeWindow(const Spectrum& s, const FTOptions& o, int d, int64_t P0, int64_t L, bool shiftCleared,
                std::vector<float>& wR, std::vector<float>& wI) {
  if (L <= 0) return false;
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
      // The first true point: after a digital-filter delay, the point the time shift names;
      // once the delay has been deleted, the first point.
      const double shift = !shiftCleared && std::isfinite(f.timeshift) ? -static_cast<double>(f.timeshift) : 0;
      const int64_t at = shift >= static_cast<double>(L - 1) ? L - 1 : shift > 0 ? static_cast<int64_t>(shift) : 0;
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
  const float sign = optionClear != markedConjugate ? -1.0f : 1.0f;
  for (int64_t k = 0; k < L; ++k) wI[k] = sign * wR[k];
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

// Copies columns 0 .. count-1 of the rows 0 .. L0-1 of src (rows `distance` apart) into count
// vectors `stride` apart, a tile of rows at a time so that each row's values are read once from
// memory and each vector is written a cache line at a time.
void GatherColumns(const float* src, int64_t distance, int64_t L0, int64_t count, float* dst, int64_t stride) {
  constexpr int64_t kTileRows = 8;
  for (int64_t t0 = 0; t0 < L0; t0 += kTileRows) {
    const int64_t t1 = std::min(L0, t0 + kTileRows);
    // The rows of the tile after next are fetched meanwhile: the hardware does not prefetch
    // rows that lie far apart.
    for (int64_t t = t0 + 2 * kTileRows; t < std::min(L0, t0 + 3 * kTileRows); ++t)
      for (int64_t j = 0; j < count; j += 16) __builtin_prefetch(src + t * distance + j);
    for (int64_t j = 0; j < count; ++j) {
      float* out = dst + j * stride;
      const float* in = src + j;
      for (int64_t t = t0; t < t1; ++t) out[t] = in[t * distance];
    }
  }
}

// What one source vector becomes before the FFT.
struct VectorPlan {
  int shuffle = 0;
  int64_t offset = 0;  // points deleted at the start
  int64_t kept = 0;    // valid values after unshuffling and deleting (L - offset)
  int64_t N = 0;       // transform size
  const float* wR = nullptr;  // window of the kept values (none: not weighted here)
  const float* wI = nullptr;
};

// Unshuffles (and weights) one source vector into the destination vector of hypercomplex block
// `block` (0, or 1 for the second block, which holds the imaginary half of the previous
// transform), then clears the rest up to N. Shuffle 1 reads only sR for block 0 and only sI for
// block 1. src and dst may be the same vector only for unshuffled data of length N.
void FillVector(const VectorPlan& p, int block, const float* sR, const float* sI, float* dR, float* dI) {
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
    case 1: {
      // Interleaved pairs: even values real, odd values imaginary.
      const float* src = (block == 0 ? sR : sI) + 2 * off;
      if (wR) {
        for (int64_t i = 0; i < n; ++i) {
          dR[i] = src[2 * i] * wR[i];
          dI[i] = src[2 * i + 1] * wI[i];
        }
      } else {
        for (int64_t i = 0; i < n; ++i) {
          dR[i] = src[2 * i];
          dI[i] = src[2 * i + 1];
        }
      }
      break;
    }
    default:
      // Echo and antiecho pairs.
      for (int64_t i = 0; i < n; ++i) {
        const int64_t k = 2 * (i + off);
        const float wr = wR ? wR[i] : 1.0f, wi = wI ? wI[i] : 1.0f;
        const float r0 = sR[k], r1 = sR[k + 1], i0 = sI[k], i1 = sI[k + 1];
        if (block == 0) {
          dR[i] = (r0 + r1) * wr;
          dI[i] = (i0 - i1) * wi;
        } else {
          dR[i] = (i0 + i1) * wr;
          dI[i] = (r1 - r0) * wi;
        }
      }
      break;
  }
  const size_t tail = static_cast<size_t>(p.N - n) * sizeof(float);
  if (tail) {
    std::memset(dR + n, 0, tail);
    std::memset(dI + n, 0, tail);
  }
}

// The bookkeeping that ends every transform: the dimension is marked transformed and its stored
// phase re-applied (or the magnitude taken). phased: the rotation was already made vector by
// vector, only the stored zero-order phase is brought into range.
void Conclude(Spectrum& s, const FTOptions& o, int d, bool phased = false) {
  s.HyperShuffle[0] = static_cast<int8_t>(d);
  int level = d - 1;
  while (level > 0 && (s.frame[level].pts == 1 || s.frame[level].atom == '.')) --level;
  s.level = static_cast<int8_t>(level);
  if (o.flags & kFTMagnitude)
    ToggleMagnitude(s);
  else if (phased)
    SetSpectrumPhase(s, d, 0, s.frame[d].ph[0], s.frame[d].ph[1]);
  else
    SetSpectrumPhase(s, d, 2, 0, 0);
}

}  // namespace

LPFilling SetLPFilling(const LPFilling& filling) { return std::exchange(gLPFilling, filling); }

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

  // Linear-prediction filling up to N, from the values kept after the deleted first ones (the
  // zeros that deleting leaves at the end are not data to predict from).
  const LPFilling lp = gLPFilling;
  bool predict = false;
  int64_t order = 0, equations = 0;
  const int64_t known = L1 - offset;
  std::vector<std::complex<double>> work;
  if ((o.flags & kFTLinearPrediction) && L1 < N && lp.predict && lp.memory) {
    order = std::min<int64_t>(known / 16, 24);
    equations = known - order - 1;
    if (order > 0 && equations > 0) {
      try {
        work.resize(static_cast<size_t>(std::max(lp.memory(equations, order), N + 2 * order - known)));
        predict = true;
      } catch (const std::exception&) {
        predict = false;  // no workspace: plain zero filling
      }
    }
  }
  const int64_t L = predict ? N : L1;  // values weighted

  std::vector<float> wR, wI;
  const bool weighted = MakeWindow(s, o, d, P0, L, deleteFirst, wR, wI);

  // Unshuffled data of the transform size along the fastest dimension are transformed where
  // they are; everything else goes to new arrays.
  const bool inPlace = S == 1 && shuffle == 0 && P0 == N && !deleteFirst && !predict;
  // Gathered vectors lie a little more than L0 apart, so that writing one value into each does
  // not hit the same cache set every time.
  const int64_t gatherStride = L0 + 16;
  // A few vectors (a 1D spectrum) are made in the new arrays themselves.
  const bool direct = !inPlace && S == 1 && outVectors <= kBatch;
  std::vector<float> newR, newI, stageR, stageI, gatherR, gatherI;
  try {
    if (direct) {
      newR.resize(static_cast<size_t>(outVectors * N));
      newI.resize(static_cast<size_t>(outVectors * N));
    } else if (!inPlace) {
      ReserveLargeArray(newR, static_cast<size_t>(outVectors * N));
      ReserveLargeArray(newI, static_cast<size_t>(outVectors * N));
      const int64_t staged = std::min(kBatch, S > 1 ? std::min(kGather, S) : vectors);
      stageR.resize(static_cast<size_t>(staged * N));
      stageI.resize(static_cast<size_t>(staged * N));
    }
    if (S > 1) {
      gatherR.resize(static_cast<size_t>(std::min(S, kGather) * gatherStride));
      gatherI.resize(static_cast<size_t>(std::min(S, kGather) * gatherStride));
    }
  } catch (const std::exception&) {
    AlertMemory();
    return;
  }

  VectorPlan plan;
  plan.shuffle = shuffle;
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

  // The stored phase, with the first-order term of the time shift, is applied to each vector
  // right after its FFT: the rotation that re-applying it to the whole spectrum afterwards would
  // make, where the transform's conjugate mark reverses its sign.
  double phase[2] = {0, 0};
  bool phased = false;
  if (transform && !(o.flags & kFTMagnitude) && !(s.flags & kSpecMagnitude)) {
    const NMRFrame& f = s.frame[d];
    const double shift = deleteFirst ? 0 : static_cast<double>(f.timeshift);
    phase[0] = -static_cast<double>(f.ph[0]);
    phase[1] = -(static_cast<double>(f.ph[1]) + 2 * M_PI * shift);
    phased = std::fabs(phase[0]) >= 1e-6 || std::fabs(phase[1]) >= 1e-6;
  }

  // Prediction, weighting after it, FFT, real-FT unscrambling and phase of count vectors N apart.
  auto finish = [&](float* r, float* m, int64_t count) {
    if (predict) {
      for (int64_t j = 0; j < count; ++j) {
        float* vr = r + j * N;
        float* vi = m + j * N;
        lp.predict(vr, vi, equations, order, known, N - 1, work.data());
        if (weighted)
          for (int64_t k = 0; k < N; ++k) {
            vr[k] *= wR[k];
            vi[k] *= wI[k];
          }
      }
    }
    if (!transform) return;
    if (!FFTSplitMany(r, m, static_cast<size_t>(N), static_cast<size_t>(count), static_cast<size_t>(N),
                      FFTDirection::Forward)) {
      transform = false;
      fftFailed = true;
      return;
    }
    if (realFT)
      for (int64_t j = 0; j < count; ++j) RealFT(r + j * N, m + j * N, N);
    if (phased) PhaseMatrix(r, m, N, phase, 1, count);
  };
  // Makes the next count vectors with fill(j, vectorR, vectorI) in the staging area, finishes
  // them and appends them to the new arrays (or makes them there directly).
  int64_t made = 0;
  auto stage = [&](int64_t count, auto&& fill) {
    float* r = direct ? newR.data() + made * N : stageR.data();
    float* m = direct ? newI.data() + made * N : stageI.data();
    for (int64_t j = 0; j < count; ++j) fill(j, r + j * N, m + j * N);
    finish(r, m, count);
    if (!direct) {
      newR.insert(newR.end(), stageR.begin(), stageR.begin() + count * N);
      newI.insert(newI.end(), stageI.begin(), stageI.begin() + count * N);
    }
    made += count;
  };

  const float* srcR = s.Rdata.data();
  const float* srcI = s.Idata.data();
  if (inPlace) {
    float* R = s.Rdata.data();
    float* I = s.Idata.data();
    for (int64_t v0 = 0; v0 < vectors; v0 += kBatch) {
      const int64_t count = std::min(kBatch, vectors - v0);
      for (int64_t v = v0; v < v0 + count; ++v) FillVector(plan, 0, R + v * N, I + v * N, R + v * N, I + v * N);
      finish(R + v0 * N, I + v0 * N, count);
    }
  } else {
    for (int block = 0; block < (hyper ? 2 : 1); ++block) {
      if (S == 1) {
        // Vector v starts at v * P0 (its first L0 values are read).
        for (int64_t v0 = 0; v0 < vectors; v0 += kBatch) {
          const int64_t count = std::min(kBatch, vectors - v0);
          stage(count, [&](int64_t j, float* dR, float* dI) {
            const int64_t v = v0 + j;
            FillVector(plan, block, srcR + v * P0, srcI + v * P0, dR, dI);
          });
        }
        continue;
      }
      // Vector (b, x) of block b holds the values b * P0 * S + t * S + x; neighbouring x are
      // gathered together, and only the parts this block's vectors are made of.
      const bool needR = shuffle != 1 || block == 0;
      const bool needI = shuffle != 1 || block == 1;
      for (int64_t b = 0; b < V; ++b) {
        for (int64_t x0 = 0; x0 < S; x0 += kGather) {
          const int64_t columns = std::min(kGather, S - x0);
          if (needR) GatherColumns(srcR + b * P0 * S + x0, S, L0, columns, gatherR.data(), gatherStride);
          if (needI) GatherColumns(srcI + b * P0 * S + x0, S, L0, columns, gatherI.data(), gatherStride);
          for (int64_t j0 = 0; j0 < columns; j0 += kBatch) {
            const int64_t count = std::min(kBatch, columns - j0);
            stage(count, [&](int64_t j, float* dR, float* dI) {
              const int64_t at = (j0 + j) * gatherStride;
              FillVector(plan, block, gatherR.data() + at, gatherI.data() + at, dR, dI);
            });
          }
        }
      }
    }
    s.Rdata.swap(newR);
    s.Idata.swap(newI);
  }
  // The old arrays go now rather than at the end of the scope.
  std::vector<float>().swap(newR);
  std::vector<float>().swap(newI);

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
  Conclude(s, o, d, phased);
}
