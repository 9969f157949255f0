#include "core/covariance.h"

#include <cblas.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

#include "platform/services.h"

extern "C" {
void dsyevd_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w, double* work,
             const int* lwork, int* iwork, const int* liwork, int* info, size_t jobzLength, size_t uploLength);
void dsyev_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w, double* work,
            const int* lwork, int* info, size_t jobzLength, size_t uploLength);
}

namespace {

// Columns of A and B converted to double precision at a time for the product.
constexpr int64_t kChunk = 256;

// Eigenvalues (ascending) and eigenvectors (overwriting a) of the symmetric n x n matrix a read
// from its upper triangle. The divide-and-conquer solver is several times faster on large
// matrices but needs a workspace of about 2 n^2 values; without it the plain QR solver runs.
bool SymmetricEigen(double* a, int n, double* lambda) {
  int info = 0, lwork = -1, liwork = -1, isize = 0;
  double size = 0;
  dsyevd_("V", "U", &n, a, &n, lambda, &size, &lwork, &isize, &liwork, &info, 1, 1);
  if (info == 0 && size <= INT_MAX) {
    std::vector<double> work;
    std::vector<int> iwork;
    try {
      lwork = std::max(1, static_cast<int>(size));
      liwork = std::max(1, isize);
      work.resize(lwork);
      iwork.resize(liwork);
    } catch (const std::bad_alloc&) {
      work = {};
      iwork = {};
    }
    if (!work.empty()) {
      dsyevd_("V", "U", &n, a, &n, lambda, work.data(), &lwork, iwork.data(), &liwork, &info, 1, 1);
      return info == 0;
    }
  }
  lwork = -1;
  dsyev_("V", "U", &n, a, &n, lambda, &size, &lwork, &info, 1, 1);
  if (info != 0 || size > INT_MAX) return false;
  lwork = std::max(1, static_cast<int>(size));
  std::vector<double> work(lwork);
  dsyev_("V", "U", &n, a, &n, lambda, work.data(), &lwork, &info, 1, 1);
  return info == 0;
}

bool AllFinite(const float* v, int64_t n) {
  for (int64_t i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

}  // namespace

std::vector<float> Covariance(const float* A, const float* B, int64_t rows, int64_t length) {
  if (!A || !B || rows < 1 || length < 1 || rows * rows > INT_MAX) return {};
  const int n = static_cast<int>(rows);
  try {
    // C = A B^T in double precision, column-major (C(b, i) at b + i n), built over chunks of
    // columns of A and B so that only a slice of each is ever held in double precision. Each
    // product of two floats is exact in double precision.
    std::vector<double> C(static_cast<size_t>(rows * rows));
    {
      const int64_t kc = std::min(length, kChunk);
      std::vector<double> a(static_cast<size_t>(rows * kc)), b(A == B ? 0 : static_cast<size_t>(rows * kc));
      for (int64_t k0 = 0; k0 < length; k0 += kc) {
        const int64_t w = std::min(kc, length - k0);
        for (int64_t r = 0; r < rows; ++r) {
          std::copy(A + r * length + k0, A + r * length + k0 + w, a.begin() + r * w);
          if (A != B) std::copy(B + r * length + k0, B + r * length + k0 + w, b.begin() + r * w);
        }
        const double* bb = A == B ? a.data() : b.data();
        cblas_dgemm(CblasColMajor, CblasTrans, CblasNoTrans, n, n, static_cast<int>(w), 1.0, a.data(),
                    static_cast<int>(w), bb, static_cast<int>(w), k0 == 0 ? 0.0 : 1.0, C.data(), n);
      }
    }

    // Eigen-decomposition of the symmetric matrix read from its upper triangle; the
    // eigenvectors overwrite C, the eigenvalues come in ascending order.
    std::vector<double> lambda(rows);
    if (!SymmetricEigen(C.data(), n, lambda.data())) return {};

    // S = V diag(sqrt(l)) V^T over the positive eigenvalues (the negative ones count as 0),
    // as W W^T with the columns of W = V scaled by l^(1/4).
    int first = 0;
    while (first < n && !(lambda[first] > 0)) ++first;
    std::vector<double> S(static_cast<size_t>(rows * rows), 0.0);
    if (first < n) {
      for (int j = first; j < n; ++j) cblas_dscal(n, std::sqrt(std::sqrt(lambda[j])), C.data() + int64_t(j) * n, 1);
      cblas_dsyrk(CblasColMajor, CblasUpper, CblasNoTrans, n, n - first, 1.0, C.data() + int64_t(first) * n, n, 0.0,
                  S.data(), n);
    }
    C = {};
    std::vector<float> out(static_cast<size_t>(rows * rows));
    for (int64_t i = 0; i < rows; ++i)
      for (int64_t b = 0; b <= i; ++b) out[b * rows + i] = out[i * rows + b] = static_cast<float>(S[b + i * rows]);
    return out;
  } catch (const std::bad_alloc&) {
    return {};
  }
}

int CoVariance(Spectrum& s, const Spectrum* other) {
  const int X = s.Xindex, Y = s.Yindex;
  if (X < 1 || X > 3 || Y < 1 || Y > 3) return -1;
  if (s.Zindex != 0 && s.frame[s.Zindex].pts > 1) return -1;
  const int64_t rows = s.frame[Y].pts, length = s.frame[X].pts;
  if (other == &s) other = nullptr;
  if (other) {
    const int oX = other->Xindex, oY = other->Yindex;
    if (oX < 1 || oX > 3 || oY < 1 || oY > 3 || other->frame[oX].pts != length || other->frame[oY].pts != rows ||
        (other->Zindex != 0 && other->frame[other->Zindex].pts > 1)) {
      RunSimpleAlert("Different Sizes!", "The two matrices must have identical dimensions and orientation.");
      return -1;
    }
  }
  const int64_t size = rows * length;
  if (rows < 1 || length < 1 || static_cast<int64_t>(s.Rdata.size()) < size) return -1;
  if (other && static_cast<int64_t>(other->Rdata.size()) < size) return -1;
  if (!AllFinite(s.Rdata.data(), size) || (other && !AllFinite(other->Rdata.data(), size))) return -1;

  std::vector<float> result = Covariance(s.Rdata.data(), other ? other->Rdata.data() : s.Rdata.data(), rows, length);
  if (result.empty()) return -108;
  DeComplexate(s);
  s.Rdata = std::move(result);
  NMRFrame& fx = s.frame[X];
  const NMRFrame& fy = s.frame[Y];
  fx.pts = fy.pts;
  fx.range = fy.range;
  fx.start = fy.start;
  fx.MHz = fy.MHz;
  fx.mass = fy.mass;
  fx.atom = fy.atom;
  fx.lower = fy.lower;
  s.flags |= kSpecComputed;
  return 0;
}
