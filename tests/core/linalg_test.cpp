// The solvers against LAPACK on the same matrices.
#include "core/linalg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

extern "C" {
// LAPACK's Fortran entry points: every argument goes by pointer, matrices are column-major, and
// the trailing info reports the outcome, 0 meaning success.
void dgels_(const char* trans, const int* m, const int* n, const int* nrhs, double* a, const int* lda, double* b,
            const int* ldb, double* work, const int* lwork, int* info);
void dgeqrf_(const int* m, const int* n, double* a, const int* lda, double* tau, double* work, const int* lwork,
             int* info);
void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
void dgetri_(const int* n, double* a, const int* lda, const int* ipiv, double* work, const int* lwork, int* info);
void dgetrs_(const char* trans, const int* n, const int* nrhs, const double* a, const int* lda, const int* ipiv,
             double* b, const int* ldb, int* info);
}

namespace {

// Absolute where the quantity is of order one, such as R. Solutions, inverses and determinants
// multiply it by the magnitude of the expected result, so the check there is relative.
constexpr double kTolerance = 1e-10;

// Column-major m x n.
std::vector<double> Random(int m, int n, unsigned seed) {
  // A fixed seed makes the matrix the same on every run, so a failure can be repeated.
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1, 1);
  std::vector<double> a(static_cast<size_t>(m) * n);
  for (double& v : a) v = u(rng);
  return a;
}

// LAPACK least squares (full rank): the solution and the residual norm.
std::vector<double> LapackLeastSquares(std::vector<double> a, int m, int n, std::vector<double> b, double* residual) {
  // dgels_ needs more than the minimum workspace to work in blocks; 64 per row and column leaves
  // room for that.
  const int one = 1, lwork = 64 * (m + n);
  std::vector<double> work(lwork);
  int info = 0;
  // dgels_ overwrites both arrays, which is why a and b are taken by value. Afterwards b holds the
  // solution in its first n entries, and the squares of entries n to m - 1 add up to the squared
  // residual. The residual must therefore be read before b is cut to n.
  dgels_("N", &m, &n, &one, a.data(), &m, b.data(), &m, work.data(), &lwork, &info);
  EXPECT_EQ(info, 0);
  if (residual) {
    double r = 0;
    for (int i = n; i < m; ++i) r += b[i] * b[i];
    *residual = std::sqrt(r);
  }
  b.resize(n);
  return b;
}

double MaxAbs(const std::vector<double>& v) {
  double m = 0;
  for (double x : v) m = std::max(m, std::fabs(x));
  return m;
}

// Row-major n x n from column-major and back.
std::vector<double> Transposed(const std::vector<double>& a, int n) {
  // The matrix is square, so the same exchange of indices serves in both directions.
  std::vector<double> t(a.size());
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) t[i * n + j] = a[j * n + i];
  return t;
}

}  // namespace

TEST(QR, DecompositionAndSolutionMatchLapack) {
  const int m = 9, n = 5;
  const std::vector<double> a = Random(m, n, 3);
  std::vector<double> b(m);
  for (int i = 0; i < m; ++i) b[i] = std::sin(i + 1.0);

  std::vector<double> ours(a);
  // QRdeco works in place and needs n + m further elements behind the matrix: here 45 + 5 + 9 =
  // 59. The n elements from m * n on receive the reciprocals of R's diagonal.
  ours.resize(static_cast<size_t>(m) * n + n + m);
  ASSERT_EQ(QRdeco(ours.data(), m, n), 0);
  // R against LAPACK's: the same reflections give the same R, signs included.
  std::vector<double> lapack = a, tau(n), work(64 * n);
  const int lwork = static_cast<int>(work.size());
  int info = 0;
  dgeqrf_(&m, &n, lapack.data(), &m, tau.data(), work.data(), &lwork, &info);
  ASSERT_EQ(info, 0);
  for (int j = 0; j < n; ++j) {
    // The diagonal of R is kept inverted outside the matrix, so it is turned back before
    // comparing. For column 2 that is 1 / ours[47] against lapack[20].
    EXPECT_NEAR(1 / ours[m * n + j], lapack[j + j * m], kTolerance) << "R " << j << "," << j;
    for (int i = 0; i < j; ++i) EXPECT_NEAR(ours[i + j * m], lapack[i + j * m], kTolerance) << "R " << i << "," << j;
  }

  // QRsolve changes its right-hand side, so it gets a copy and b stays intact for LAPACK.
  std::vector<double> qb = b, x(n);
  QRsolve(ours.data(), m, n, qb.data(), x.data());
  double residual = 0;
  const std::vector<double> expected = LapackLeastSquares(a, m, n, b, &residual);
  for (int j = 0; j < n; ++j) EXPECT_NEAR(x[j], expected[j], kTolerance * MaxAbs(expected));
  double ourResidual = 0;
  // After QRsolve the entries of qb from n on are the part of the rotated right-hand side that no
  // solution can reach, so their norm is the residual, as with dgels_.
  for (int i = n; i < m; ++i) ourResidual += qb[i] * qb[i];
  EXPECT_NEAR(std::sqrt(ourResidual), residual, kTolerance);
}

// A zero column fails; a dependent (rank-deficient) one leaves a diagonal element that LAPACK
// finds as small.
TEST(QR, SingularAndRankDeficient) {
  const int m = 6, n = 3;
  std::vector<double> a = Random(m, n, 5);
  std::vector<double> zero = a;
  for (int i = 0; i < m; ++i) zero[i + 1 * m] = 0;
  zero.resize(static_cast<size_t>(m) * n + n + m);
  EXPECT_EQ(QRdeco(zero.data(), m, n), -1);

  // Column 2 becomes column 0 minus twice column 1, so the rank is 2 and the last diagonal element
  // of R would be 0 in exact arithmetic.
  for (int i = 0; i < m; ++i) a[i + 2 * m] = a[i] - 2 * a[i + m];
  std::vector<double> ours = a;
  ours.resize(static_cast<size_t>(m) * n + n + m);
  const int status = QRdeco(ours.data(), m, n);
  std::vector<double> lapack = a, tau(n), work(64 * n);
  const int lwork = static_cast<int>(work.size());
  int info = 0;
  dgeqrf_(&m, &n, lapack.data(), &m, tau.data(), work.data(), &lwork, &info);
  EXPECT_LT(std::fabs(lapack[2 + 2 * m]), kTolerance);
  // Rounding decides whether that last element comes out as exactly 0 or as a tiny number, so
  // either status is accepted. The reciprocal can be compared just when the decomposition
  // succeeded.
  if (status == 0) {
    EXPECT_NEAR(1 / ours[m * n + 2], lapack[2 + 2 * m], kTolerance);
  }
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < j; ++i) EXPECT_NEAR(ours[i + j * m], lapack[i + j * m], kTolerance);
}

TEST(QRfit, PolynomialsMatchLapack) {
  // Full rank: a cubic through 50 points.
  const int m = 50;
  std::vector<float> xs(m), ys(m);
  for (int i = 0; i < m; ++i) {
    // The abscissae run from 0.5 to 1.5. The small sine term added to the cubic below keeps the
    // residual from vanishing, so this is a real fit and not an interpolation.
    xs[i] = static_cast<float>(0.5 + i / 49.0);
    ys[i] = static_cast<float>(3 - 2 * xs[i] + 0.5 * xs[i] * xs[i] * xs[i] + 0.01 * std::sin(7.0 * i));
  }
  // The lambda captures xs by reference, so a call made after xs has been refilled builds the
  // matrix of the new abscissae. Column k holds the k-th powers.
  auto vandermonde = [&](int p) {
    std::vector<double> a(static_cast<size_t>(m) * p);
    for (int i = 0; i < m; ++i)
      for (int k = 0; k < p; ++k) a[i + k * m] = std::pow(static_cast<double>(xs[i]), k);
    return a;
  };
  // Built from the floats already rounded in ys, so LAPACK fits exactly the data QRfit receives.
  std::vector<double> b(ys.begin(), ys.end());
  double c[4];
  ASSERT_EQ(QRfit(xs.data(), ys.data(), c, m, 4), 0);
  std::vector<double> expected = LapackLeastSquares(vandermonde(4), m, 4, b, nullptr);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(c[k], expected[k], kTolerance * MaxAbs(expected)) << k;

  // Rank deficient: only two distinct abscissae, so x^2 depends on 1 and x and gets 0; the line
  // is the least-squares line.
  for (int i = 0; i < m; ++i) xs[i] = i % 2 ? 1.25f : 0.75f;
  double d[3];
  ASSERT_EQ(QRfit(xs.data(), ys.data(), d, m, 3), 0);
  // The reference fits two columns instead of three, because dgels_ requires full rank.
  expected = LapackLeastSquares(vandermonde(2), m, 2, b, nullptr);
  EXPECT_NEAR(d[0], expected[0], kTolerance * MaxAbs(expected));
  EXPECT_NEAR(d[1], expected[1], kTolerance * MaxAbs(expected));
  // Exact zero: the dependent column has to be dropped, not solved with a tiny pivot.
  EXPECT_EQ(d[2], 0);

  // One abscissa: the mean, and 0 for the other coefficients.
  std::fill(xs.begin(), xs.end(), 1.1f);
  ASSERT_EQ(QRfit(xs.data(), ys.data(), d, m, 3), 0);
  // With one abscissa each column is a multiple of the column of ones, so the best constant is the
  // mean of the ordinates.
  double mean = 0;
  for (float y : ys) mean += y;
  mean /= m;
  EXPECT_NEAR(d[0], mean, 1e-12);
  EXPECT_EQ(d[1], 0);
  EXPECT_EQ(d[2], 0);
}

TEST(LU, SolutionInverseAndDeterminantMatchLapack) {
  const int n = 7;
  const std::vector<double> colMajor = Random(n, n, 11);
  const std::vector<double> rows = Transposed(colMajor, n);

  std::vector<double> lu = rows;
  std::vector<int> index(n);
  // The return value is the sign of the row permutation, 1 or -1, and 0 marks a singular matrix.
  const int parity = LUdecomposition(lu.data(), n, index.data());
  ASSERT_NE(parity, 0);

  std::vector<double> lapack = colMajor;
  std::vector<int> ipiv(n);
  int info = 0;
  dgetrf_(&n, &n, lapack.data(), &n, ipiv.data(), &info);
  ASSERT_EQ(info, 0);
  double ourDet = parity, lapackDet = 1;
  for (int i = 0; i < n; ++i) {
    ourDet *= lu[i * n + i];
    // LAPACK's pivot indices count from 1, so ipiv[i] equal to i + 1 means that no rows were
    // exchanged at step i; any other value flips the sign of the determinant.
    lapackDet *= lapack[i + i * n] * (ipiv[i] != i + 1 ? -1 : 1);
  }
  EXPECT_NEAR(ourDet, lapackDet, kTolerance * std::fabs(lapackDet));

  std::vector<double> b(n);
  for (int i = 0; i < n; ++i) b[i] = i - 2.5;
  std::vector<double> x = b;
  LUbacksubstitution(lu.data(), n, index.data(), x.data());
  const int one = 1;
  // This overwrites b with LAPACK's solution, so from here on b is the expected result. The copy
  // in x had to be taken first.
  dgetrs_("N", &n, &one, lapack.data(), &n, ipiv.data(), b.data(), &n, &info);
  ASSERT_EQ(info, 0);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(x[i], b[i], kTolerance * MaxAbs(b));

  std::vector<double> a = rows, inverse(n * n);
  ASSERT_EQ(InvertMatrix(a.data(), inverse.data(), n), parity);
  std::vector<double> work(64 * n);
  const int lwork = static_cast<int>(work.size());
  // dgetri_ replaces the factors in lapack by the inverse, so it has to come after dgetrs_, which
  // still needs them.
  dgetri_(&n, lapack.data(), &n, ipiv.data(), work.data(), &lwork, &info);
  ASSERT_EQ(info, 0);
  const std::vector<double> expected = Transposed(lapack, n);
  for (int i = 0; i < n * n; ++i) EXPECT_NEAR(inverse[i], expected[i], kTolerance * MaxAbs(expected));
}

TEST(LU, SingularMatricesAndTheIdentity) {
  // A zero row; a row twice another (an exactly zero pivot, as LAPACK finds too).
  const std::vector<double> zeroRow = {1, 2, 3, 0, 0, 0, 4, 5, 6};
  // Elimination with the pivot 2 takes half of row 1 from row 0 and leaves exact zeros: 1 - 1, 2 -
  // 2, 3 - 3. No rounding can hide the singularity.
  const std::vector<double> dependent = {1, 2, 3, 2, 4, 6, 1, 0, 1};
  for (const auto& m : {zeroRow, dependent}) {
    std::vector<double> a = m;
    int index[3];
    EXPECT_EQ(LUdecomposition(a.data(), 3, index), 0);
    std::vector<double> lapack = Transposed(m, 3);
    int ipiv[3], info = 0;
    const int n = 3;
    dgetrf_(&n, &n, lapack.data(), &n, ipiv, &info);
    // A positive info is the position of a zero on U's diagonal; a negative one would mean a bad
    // argument.
    EXPECT_GT(info, 0);
    // The value 42 marks the output, so that a write before the singularity is noticed shows up.
    std::vector<double> b = m, inverse(9, 42);
    EXPECT_EQ(InvertMatrix(b.data(), inverse.data(), 3), 0);
    EXPECT_EQ(inverse, std::vector<double>(9, 42));  // not written
  }
  std::vector<double> identity(16, 0);
  for (int i = 0; i < 4; ++i) identity[i * 5] = 1;
  int index[4];
  // Without any row exchange the parity is 1 and each index names its own row, counted from 0
  // unlike LAPACK's.
  EXPECT_EQ(LUdecomposition(identity.data(), 4, index), 1);
  EXPECT_EQ(std::vector<int>(index, index + 4), (std::vector<int>{0, 1, 2, 3}));
}
