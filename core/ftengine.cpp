#include "core/ftengine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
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
#include "platform/parallel.h"
#include "platform/services.h"

// How the work is laid out. The dimension is transformed vector by vector: each vector is read
// from the old arrays (gathered column by column when the dimension is not the fastest one),
// unshuffled, weighted and zero filled into the interleaved area the FFT runs on, transformed
// there while it is in the cache, then written to its place in new arrays made at their final
// size, and phased there. Every value is thus read once from memory and written once to it
// (after the zeros of the new arrays): truncation, bringing the dimension to X (what
// MakeXDimension does) and re-striding (what MoveInMatrix does) happen in the reading, with the
// same result as running them.
// The vectors are independent of one another, so they are spread over the cores: each worker
// has its own FFT area, gathering buffers and prediction workspace, made once per transform,
// and writes only its own vectors; the result is the same on any number of threads. A 1D
// spectrum (one vector) and other small data stay on the calling thread.
// The second hypercomplex block follows the first in the arrays, its vectors numbered after
// the first block's.

namespace {

// Forward prediction with the fast method (linear-prediction module).
LPFilling gLPFilling{LPFillMemory, LPFillPredict};

// Columns gathered at a time when the dimension is not the fastest one: whole cache lines of
// every row read.
constexpr int64_t kGather = 128;
// Work of fewer points than this stays on one thread, and each further thread gets at least
// as many.
constexpr int64_t kParallelPoints = 1 << 17;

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
  std::fill(wR.begin(), wR.end(), base);
  if (o.flags & kFTQuadrature)
    for (int64_t k = 1; k < L; k += 2) wR[k] = -base;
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
// block 1. Step 1 writes the split vectors dR, dI; step 2 the interleaved area dR (dI = dR + 1)
// the FFT runs on. src and dst may be the same vector only for unshuffled data of length N.
template <int Step>
void FillVector(const VectorPlan& p, int block, const float* sR, const float* sI, float* dR, float* dI) {
  const int64_t n = p.kept, off = p.offset;
  const float* wR = p.wR;
  const float* wI = p.wI;
  switch (p.shuffle) {
    case 0:
      if (wR) {
        for (int64_t i = 0; i < n; ++i) {
          dR[Step * i] = sR[i + off] * wR[i];
          dI[Step * i] = sI[i + off] * wI[i];
        }
      } else if (Step == 2) {
        for (int64_t i = 0; i < n; ++i) {
          dR[Step * i] = sR[i + off];
          dI[Step * i] = sI[i + off];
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
          dR[Step * i] = src[2 * i] * wR[i];
          dI[Step * i] = src[2 * i + 1] * wI[i];
        }
      } else {
        for (int64_t i = 0; i < n; ++i) {
          dR[Step * i] = src[2 * i];
          dI[Step * i] = src[2 * i + 1];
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
          dR[Step * i] = (r0 + r1) * wr;
          dI[Step * i] = (i0 - i1) * wi;
        } else {
          dR[Step * i] = (i0 + i1) * wr;
          dI[Step * i] = (r1 - r0) * wi;
        }
      }
      break;
  }
  const size_t tail = static_cast<size_t>(p.N - n) * sizeof(float);
  if (!tail) return;
  if (Step == 2) {
    std::memset(dR + 2 * n, 0, 2 * tail);
  } else {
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

// Everything the vectors of one transform are made from; shared, read only, by the workers.
struct Road {
  VectorPlan plan;
  int64_t N = 0, S = 1, V = 1, P0 = 0, L0 = 0;
  int64_t vectors = 0;  // source vectors along the dimension (S x V)
  int blocks = 1;       // 2 when the second hypercomplex block is made as well
  bool inPlace = false, transform = true, realFT = false, predict = false;
  // Prediction, and the window applied after it.
  LPFilling lp;
  int64_t equations = 0, order = 0, known = 0;
  const float* wR = nullptr;
  const float* wI = nullptr;
  const PhaseRotation* rotation = nullptr;  // the phase (none: no phase to apply)
  const float* srcR = nullptr;
  const float* srcI = nullptr;
  float* dstR = nullptr;  // the new arrays, or the data themselves in place
  float* dstI = nullptr;
};

// Where one worker makes its vectors: the interleaved area of the FFT, the split vector of the
// prediction and its workspace, and the columns gathered from a slower dimension.
struct WorkerSpace {
  std::unique_ptr<FFTWorkArea> area;
  std::vector<float> stageR, stageI, gatherR, gatherI;
  std::vector<std::complex<double>> work;
};

// Gathered vectors lie a little more than L0 apart, so that writing one value into each does
// not hit the same cache set every time.
int64_t GatherStride(const Road& r) { return r.L0 + 16; }

// Makes destination vector dR, dI from a source vector: unshuffled, weighted and zero filled
// (or predicted, then weighted), transformed, unscrambled and phased, all while it is in the
// cache.
void MakeVector(const Road& r, WorkerSpace& w, int block, const float* sR, const float* sI, float* dR, float* dI) {
  const int64_t N = r.N;
  float* a = w.area ? w.area->data() : nullptr;
  if (r.predict) {
    float* vr = w.stageR.data();
    float* vi = w.stageI.data();
    FillVector<1>(r.plan, block, sR, sI, vr, vi);
    r.lp.predict(vr, vi, r.equations, r.order, r.known, N - 1, w.work.data());
    if (r.wR)
      for (int64_t k = 0; k < N; ++k) {
        vr[k] *= r.wR[k];
        vi[k] *= r.wI[k];
      }
    if (!r.transform) {
      std::memcpy(dR, vr, static_cast<size_t>(N) * sizeof(float));
      std::memcpy(dI, vi, static_cast<size_t>(N) * sizeof(float));
      return;
    }
    for (int64_t k = 0; k < N; ++k) {
      a[2 * k] = vr[k];
      a[2 * k + 1] = vi[k];
    }
  } else if (!r.transform) {
    FillVector<1>(r.plan, block, sR, sI, dR, dI);
    return;
  } else {
    FillVector<2>(r.plan, block, sR, sI, a, a + 1);
  }
  w.area->Transform();
  if (r.rotation && !r.realFT) {
    r.rotation->Apply(a, dR, dI);
    return;
  }
  for (int64_t k = 0; k < N; ++k) {
    dR[k] = a[2 * k];
    dI[k] = a[2 * k + 1];
  }
  if (r.realFT) RealFT(dR, dI, N);
  if (r.rotation) r.rotation->Apply(dR, dI);
}

// The work is cut into items: one vector when the dimension is the fastest one, else one group
// of up to kGather neighbouring columns of a block. Items are numbered in the order of the
// destination vectors (second hypercomplex block after the first).
int64_t ColumnGroups(const Road& r) { return (r.S + kGather - 1) / kGather; }
int64_t Items(const Road& r) { return r.blocks * (r.S == 1 ? r.vectors : r.V * ColumnGroups(r)); }
int64_t ItemPoints(const Road& r) { return r.N * std::min(r.S, kGather); }

void MakeItems(const Road& r, WorkerSpace& w, int64_t first, int64_t last) {
  const int64_t N = r.N;
  if (r.S == 1) {
    // Vector v starts at v * P0 (its first L0 values are read).
    for (int64_t i = first; i < last; ++i) {
      const int block = static_cast<int>(i / r.vectors);
      const int64_t v = i % r.vectors;
      if (r.inPlace)
        MakeVector(r, w, 0, r.dstR + v * N, r.dstI + v * N, r.dstR + v * N, r.dstI + v * N);
      else
        MakeVector(r, w, block, r.srcR + v * r.P0, r.srcI + v * r.P0, r.dstR + i * N, r.dstI + i * N);
    }
    return;
  }
  // Vector (b, x) of block b holds the values b * P0 * S + t * S + x; neighbouring x are
  // gathered together, and only the parts this block's vectors are made of.
  const int64_t groups = ColumnGroups(r), stride = GatherStride(r);
  for (int64_t i = first; i < last; ++i) {
    const int block = static_cast<int>(i / (r.V * groups));
    const int64_t b = (i / groups) % r.V, x0 = (i % groups) * kGather;
    const int64_t columns = std::min(kGather, r.S - x0);
    const float* from = r.srcR + b * r.P0 * r.S + x0;
    if (r.plan.shuffle != 1 || block == 0) GatherColumns(from, r.S, r.L0, columns, w.gatherR.data(), stride);
    from = r.srcI + b * r.P0 * r.S + x0;
    if (r.plan.shuffle != 1 || block == 1) GatherColumns(from, r.S, r.L0, columns, w.gatherI.data(), stride);
    const int64_t out = (block * r.vectors + b * r.S + x0) * N;
    for (int64_t j = 0; j < columns; ++j)
      MakeVector(r, w, block, w.gatherR.data() + j * stride, w.gatherI.data() + j * stride, r.dstR + out + j * N,
                 r.dstI + out + j * N);
  }
}

// Makes every vector, spread over the cores (a few vectors, as a 1D spectrum, on one thread).
// work: the prediction's workspace for the first worker. False when memory is short (nothing
// written); when no FFT set-up can be made the vectors stay in the time domain, transform is
// cleared and fftFailed set.
bool MakeAllVectors(Road& r, std::vector<std::complex<double>> work, bool& fftFailed) {
  const int64_t items = Items(r);
  const int workers = ParallelWorkers(items, std::max<int64_t>(1, kParallelPoints / ItemPoints(r)));
  std::vector<WorkerSpace> spaces;
  try {
    spaces.resize(static_cast<size_t>(workers));
    for (WorkerSpace& w : spaces) {
      if (r.transform) {
        w.area = std::make_unique<FFTWorkArea>(static_cast<size_t>(r.N), FFTDirection::Forward);
        if (!*w.area) {
          r.transform = false;
          fftFailed = true;
        }
      }
      if (r.predict) {
        w.stageR.resize(static_cast<size_t>(r.N));
        w.stageI.resize(static_cast<size_t>(r.N));
        w.work = &w == &spaces[0] ? std::move(work) : std::vector<std::complex<double>>(spaces[0].work.size());
      }
      if (r.S > 1) {
        w.gatherR.resize(static_cast<size_t>(std::min(r.S, kGather) * GatherStride(r)));
        w.gatherI.resize(static_cast<size_t>(std::min(r.S, kGather) * GatherStride(r)));
      }
    }
  } catch (const std::exception&) {
    return false;
  }
  ParallelFor(items, std::max<int64_t>(1, kParallelPoints / ItemPoints(r)),
              [&](int64_t first, int64_t last, int worker) { MakeItems(r, spaces[static_cast<size_t>(worker)], first, last); });
  return true;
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
      // Stale from now on: a fresh one rather than a copy of the time-domain values.
      if (s.buffer.size() != static_cast<size_t>(N)) std::vector<float>(static_cast<size_t>(N)).swap(s.buffer);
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
  Road r;
  r.inPlace = S == 1 && shuffle == 0 && P0 == N && !deleteFirst && !predict;
  r.N = N;
  r.S = S;
  r.V = V;
  r.P0 = P0;
  r.L0 = L0;
  r.vectors = vectors;
  r.blocks = hyper ? 2 : 1;
  r.plan.shuffle = shuffle;
  r.plan.offset = offset;
  r.plan.kept = L1 - offset;
  r.plan.N = N;
  if (weighted && !predict) {
    r.plan.wR = wR.data();
    r.plan.wI = wI.data();
  }
  r.transform = !(o.flags & kFTStopBeforeFFT);
  r.realFT = o.flags & kFTRealFT;
  r.predict = predict;
  if (predict) {
    r.lp = lp;
    r.equations = equations;
    r.order = order;
    r.known = known;
    if (weighted) {
      r.wR = wR.data();
      r.wI = wI.data();
    }
  }

  // The stored phase, with the first-order term of the time shift, is applied to each vector
  // right after its FFT: the rotation that re-applying it to the whole spectrum afterwards would
  // make, where the transform's conjugate mark reverses its sign.
  PhaseRotation rotation;
  bool phased = false;
  if (r.transform && !(o.flags & kFTMagnitude) && !(s.flags & kSpecMagnitude)) {
    const NMRFrame& f = s.frame[d];
    const double shift = deleteFirst ? 0 : static_cast<double>(f.timeshift);
    double phase[2];
    phase[0] = -static_cast<double>(f.ph[0]);
    phase[1] = -(static_cast<double>(f.ph[1]) + 2 * M_PI * shift);
    phased = std::fabs(phase[0]) >= 1e-6 || std::fabs(phase[1]) >= 1e-6;
    if (phased && !rotation.Make(N, phase, outVectors == 1)) {
      AlertMemory();
      return;
    }
    if (phased) r.rotation = &rotation;
  }

  std::vector<float> newR, newI;
  r.srcR = s.Rdata.data();
  r.srcI = s.Idata.data();
  if (r.inPlace) {
    r.dstR = s.Rdata.data();
    r.dstI = s.Idata.data();
  } else {
    try {
      MakeLargeArray(newR, static_cast<size_t>(outVectors * N));
      MakeLargeArray(newI, static_cast<size_t>(outVectors * N));
    } catch (const std::exception&) {
      AlertMemory();
      return;
    }
    r.dstR = newR.data();
    r.dstI = newI.data();
  }
  bool fftFailed = false;
  if (!MakeAllVectors(r, std::move(work), fftFailed)) {
    AlertMemory();
    return;
  }
  const bool transform = r.transform;
  if (!r.inPlace) {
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
