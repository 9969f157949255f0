/*
 * Checks CoVariance against a reference worked out in double precision. Matrix fills a 2D spectrum
 * from a seed, Definition multiplies the rows of two such data sets and takes the matrix square
 * root through the eigenvectors that Jacobi delivers, and the first test compares the result with
 * what CoVariance leaves in Rdata. Equal seeds give equal matrices, so inputs can be rebuilt
 * instead of saved. The second test covers refused input, after which the X size must be
 * unchanged.
 */
#include <cmath>
#include <random>
#include <vector>

#include "core/covariance.h"
#include "tests/support/testsupport.h"

namespace {

using Dense = std::vector<std::vector<double>>;

// Eigenvalues and eigenvectors (columns of V) of a small symmetric matrix by cyclic Jacobi
// rotations.
void Jacobi(Dense a, std::vector<double>& lambda, Dense& V) {
  const size_t n = a.size();
  V.assign(n, std::vector<double>(n, 0));
  for (size_t i = 0; i < n; ++i) V[i][i] = 1;
  for (int sweep = 0; sweep < 100; ++sweep) {
    double off = 0;
    for (size_t p = 0; p < n; ++p)
      for (size_t q = p + 1; q < n; ++q) off += a[p][q] * a[p][q];
    // The limit is absolute, not relative to the size of the matrix; if rounding keeps the sum
    // above it, the 100 sweeps end the loop.
    if (off < 1e-30) break;
    for (size_t p = 0; p < n; ++p)
      for (size_t q = p + 1; q < n; ++q) {
        // A zero here needs no rotation and would divide by zero in theta.
        if (a[p][q] == 0) continue;
        double theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
        // The smaller root of t^2 + 2 theta t - 1 = 0, so the rotation is at most 45 degrees. For
        // diagonal values 2 and 2 with 1 beside them, theta is 0 and t is 1, which gives the
        // eigenvalues 1 and 3.
        double t = (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
        double c = 1 / std::sqrt(t * t + 1), s = t * c;
        for (size_t k = 0; k < n; ++k) {
          double akp = a[k][p], akq = a[k][q];
          a[k][p] = c * akp - s * akq;
          a[k][q] = s * akp + c * akq;
        }
        // The rows are turned after the columns and must read their result: both together keep the
        // matrix symmetric and bring a[p][q] to zero.
        for (size_t k = 0; k < n; ++k) {
          double apk = a[p][k], aqk = a[q][k];
          a[p][k] = c * apk - s * aqk;
          a[q][k] = s * apk + c * aqk;
        }
        // V takes only the column rotation, so that its column i ends as the eigenvector of
        // a[i][i].
        for (size_t k = 0; k < n; ++k) {
          double vkp = V[k][p], vkq = V[k][q];
          V[k][p] = c * vkp - s * vkq;
          V[k][q] = s * vkp + c * vkq;
        }
      }
  }
  lambda.resize(n);
  // The eigenvalues stay unsorted; only the shared index ties each one to its column of V.
  for (size_t i = 0; i < n; ++i) lambda[i] = a[i][i];
}

// The covariance spectrum by its definition: C[b][i] = sum over k of A[b][k] B[i][k] for
// i >= b, mirrored; S = V diag(sqrt(max(0, lambda))) V^T.
Dense Definition(const std::vector<float>& A, const std::vector<float>& B, int rows, int length) {
  Dense C(rows, std::vector<double>(rows));
  for (int b = 0; b < rows; ++b)
    for (int i = b; i < rows; ++i) {
      double sum = 0;
      for (int k = 0; k < length; ++k) sum += double(A[b * length + k]) * B[i * length + k];
      C[b][i] = C[i][b] = sum;
    }
  std::vector<double> lambda;
  Dense V;
  Jacobi(C, lambda, V);
  Dense S(rows, std::vector<double>(rows, 0));
  for (int j = 0; j < rows; ++j) {
    // Rounding can also push a zero eigenvalue slightly below 0, and the NaN from its root would
    // spread over all of S.
    double s = lambda[j] > 0 ? std::sqrt(lambda[j]) : 0;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < rows; ++c) S[r][c] += V[r][j] * s * V[c][j];
  }
  return S;
}

Spectrum Matrix(int rows, int length, unsigned seed) {
  Spectrum s;
  s.Xindex = 2;
  s.Yindex = 1;
  s.frame[0].pts = 1;
  // The two axes differ in nearly every field, so a test can tell which values were copied from Y
  // and which stayed.
  s.frame[2] = {length, 10, -0.5f, 500, {0.1f, 0.2f}, -3, 1, 'H', 0};
  s.frame[1] = {rows, 150, 10, 125, {0.3f, 0.4f}, 0, 13, 'C', 0};
  s.frame[3].pts = 1;
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> value(-1, 1);
  for (int i = 0; i < rows * length; ++i) s.Rdata.push_back(value(random));
  s.Idata.assign(s.Rdata.size(), 1.0f);
  return s;
}

}  // namespace

// With itself and with another matrix (whose product is not symmetric: its upper triangle
// counts, and it has negative eigenvalues, which count as 0). 300 columns take two chunks.
TEST(Covariance, EqualsTheSquareRootOfTheRowCovariance) {
  const int rows = 6, length = 300;
  Spectrum own = Matrix(rows, length, 1);
  Spectrum other = Matrix(rows, length, 2);
  for (bool withOther : {false, true}) {
    SCOPED_TRACE(withOther ? "with another" : "with itself");
    // Built anew in each pass because CoVariance overwrites its spectrum; own stays untouched as
    // the input of the reference.
    Spectrum s = Matrix(rows, length, 1);
    Dense S = Definition(own.Rdata, withOther ? other.Rdata : own.Rdata, rows, length);
    ASSERT_EQ(CoVariance(s, withOther ? &other : nullptr), 0);
    ASSERT_EQ(s.Rdata.size(), size_t(rows * rows));
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < rows; ++c) EXPECT_NEAR(s.Rdata[r * rows + c], S[r][c], 1e-4) << r << "," << c;
    EXPECT_TRUE(s.Idata.empty());
    EXPECT_EQ(s.flags & (kSpecReal | kSpecComputed), kSpecReal | kSpecComputed);
    // The X axis is the former Y axis; its phases and time shift stay.
    EXPECT_EQ(s.frame[2].pts, rows);
    EXPECT_EQ(s.frame[2].range, 150);
    EXPECT_EQ(s.frame[2].start, 10);
    EXPECT_EQ(s.frame[2].MHz, 125);
    EXPECT_EQ(s.frame[2].atom, 'C');
    EXPECT_EQ(s.frame[2].mass, 13);
    EXPECT_EQ(s.frame[2].ph[0], 0.1f);
    EXPECT_EQ(s.frame[2].timeshift, -3);
    EXPECT_EQ(s.frame[1].pts, rows);
  }
  EXPECT_EQ(other.Rdata, Matrix(rows, length, 2).Rdata) << "the other matrix is only read";
}

TEST(Covariance, RefusesMatricesOfDifferentSizes) {
  ScopedRecordingServices services;
  Spectrum s = Matrix(6, 40, 1);
  const std::vector<float> R = s.Rdata;
  // Each matrix is wrong in one dimension only, 41 columns against 40 or 7 rows against 6, so both
  // sizes have to be checked.
  Spectrum wide = Matrix(6, 41, 2), tall = Matrix(7, 40, 3);
  for (const Spectrum* other : {&wide, &tall}) {
    EXPECT_NE(CoVariance(s, other), 0);
    EXPECT_EQ(s.Rdata, R);
    EXPECT_EQ(s.Idata.size(), R.size());
    EXPECT_EQ(s.frame[2].pts, 40);
  }
  ASSERT_EQ(services->alerts.size(), 2u);
  EXPECT_EQ(services->alerts[0].title, "Different Sizes!");
  EXPECT_EQ(services->alerts[0].message, "The two matrices must have identical dimensions and orientation.");

  // Point 7 lies in row 0, so every covariance with row 0 becomes NaN. This follows the count of
  // alerts, which therefore covers the size refusals alone.
  s.Rdata[7] = NAN;
  EXPECT_NE(CoVariance(s, nullptr), 0) << "no eigen-solution of values that are not numbers";
  EXPECT_EQ(s.frame[2].pts, 40);
}
