// Linear prediction of time-domain points: forward beyond the last point (to extend a truncated
// FID) and backward before the first point (to rebuild points spoiled by the receiver or the
// filter), with three coefficient methods: 0 Fast (least squares by an orthogonal solver that
// never forms the normal equations), 1 SVD (least squares by a truncated singular value
// decomposition) and 2 SVD with root reflection (forward and backward sets whose roots are
// reflected into the stable region and averaged; "Zhu-Bax" in the processing report). Backward
// prediction by method 2 uses the backward set of method 1, which is already stable going
// backward (see SVD_LP).
//
// A signal is two float arrays R and I (I may be null for real data, read as zeros and never
// written). Coefficients are M double-precision complex values at the start of a caller-supplied
// workspace; the rest of the workspace is scratch.
//
// Orientation of the coefficients as the synthesis routines use them:
//   forward:  x(k) = sum over j = 0 .. M-1 of c[j] x(k - M + j)   (c[M-1] multiplies the nearest point)
//   backward: x(k) = sum over j = 0 .. M-1 of c[j] x(k + 1 + j)   (c[0] multiplies the nearest point)
// Products are plain complex products (no conjugation).
//
// Direction: a request (first, last) with K equations and M coefficients is forward when
// K + M < first (the K + M points first - K - M .. first - 1 are used), else backward (the points
// last + 1 .. last + K + M).
#pragma once

#include <complex>
#include <cstdint>

#include "core/planstep.h"
#include "core/spectrum.h"

using LPComplex = std::complex<double>;

enum LPMethod : int {
  kLPFast = 0,
  kLPSVD = 1,
  kLPZhuBax = 2,  // SVD with root reflection
};

// Statuses of the prediction routines.
inline constexpr int kLPDone = 0;
inline constexpr int kLPRefused = -50;      // a request that cannot be computed (nothing changed)
inline constexpr int kLPNoMemory = -108;

// Workspace of the coefficient routine of a method, in complex cells: method 0:
// 14M + 7K + M(M+1)/2 + 1; methods 1 and 2: the optimal work size the SVD routine reports for a
// K x M complex matrix whose left singular vectors overwrite it; any other method: 0.
int64_t LPMemory(int K, int M, int method);
// Whole workspace the coefficient routine of a method needs, SVD matrices included:
// LPMemory(K, M, method), plus M(5K + 4M + 5) cells for method 1 or M + M(5K + 4M + 5) for
// method 2. 0 for a method without a computation.
int64_t LPWorkspace(int K, int M, int method);

// Coefficients by the fast method into work[0 .. M-1], oriented for the direction of the request.
// work holds LPMemory(K, M, 0) cells. kLPDone, or kLPRefused for K or M below 1 (coefficients
// zero). Exactly dependent equations (all-zero data) give zero weights, never a division by zero.
int FastLP(const float* R, const float* I, int K, int M, int first, int last, LPComplex* work);

// Coefficients by truncated SVD into work[0 .. M-1]; reflect selects root reflection (method 2)
// for forward prediction; a backward request gets the plain backward set either way.
// work holds LPWorkspace(K, M, reflect ? 2 : 1) cells; lwork = LPMemory(K, M, 1). On a failure
// (K or M below 1, a decomposition that does not converge, data that are not finite) the
// coefficients are zero and the status is kLPRefused.
int SVD_LP(const float* R, const float* I, int K, int M, int first, int last, LPComplex* work, int64_t lwork,
           bool reflect);

// The truncated-SVD least-squares solver. The K + M points are y(i) = x(idx + i * step),
// i = 0 .. K+M-1 (step +1 or -1); equation t predicts y(t + M) from y(t) .. y(t + M - 1). The
// coefficients go to out[0 .. M-1] in prediction order (out[M-1] multiplies the nearest point);
// out holds LPcoeffCells(K, M, lwork) cells. Singular values below 1e-5 of the largest are
// dropped with all after them.
int LPcoeff(const float* R, const float* I, int64_t idx, int step, int M, int K, LPComplex* out, int64_t lwork);
int64_t LPcoeffCells(int K, int M, int64_t lwork);

// Writes points first .. last (increasing) from the M points before first; work holds the
// forward coefficients and room for last + 1 - first + M more cells.
void ForwardSynth(float* R, float* I, int M, int first, int last, LPComplex* work);
// Writes points last down to first from the M points after last; work holds the backward
// coefficients and room for last + 1 - first + M more cells.
void BackwardSynth(float* R, float* I, int M, int first, int last, LPComplex* work);

// Roots of z^M - sum over j of c[j] z^j, the coefficients in prediction order (c[M-1] multiplies
// the nearest point: for a forward set the roots are the signal's poles). The roots go to
// scratch[0 .. M-1]; scratch holds 2M + 2 cells. A root is reflected (replaced by 1/conj(root))
// when (|root|^2 > 1) equals forward; a root at 0 is never reflected. Returns how many roots
// were reflected.
int LPRoots(const LPComplex* coefficients, LPComplex* scratch, int M, bool forward);
// The prediction-order coefficients whose polynomial has these M roots.
void NewCoefficients(LPComplex* coefficients, const LPComplex* roots, int M);
// Modulus without overflow: |a| sqrt(1 + (b/a)^2) with a the larger part.
double DBLmodulo(LPComplex z);

// Applies the ranges of a "Linear Prediction" plan step (at most 3, a 0 in signals ends the list)
// to dimension `level` of a time-domain spectrum: the dimension grows to hold points predicted
// before the first or after the last stored point. A range whose order exceeds its equations, or
// whose equations need points outside the data, is skipped. Returns kLPDone, kLPRefused (nothing
// to do: no time-domain dimension, no usable range, or a method without a computation) or
// kLPNoMemory (data as they were before the failing allocation, no synthesis).
int StandAloneLP(Spectrum& spectrum, const LinearPredictionStep& lp, int ranges);

// The prediction of the transform's "Use Linear Prediction" filling, in the form the engine
// calls: the workspace of the fast method for K equations and M signals, and the fast
// coefficients from the points before first followed by the forward synthesis of first .. last.
int64_t LPFillMemory(int64_t K, int64_t M);
void LPFillPredict(float* R, float* I, int64_t K, int64_t M, int64_t first, int64_t last, LPComplex* work);
