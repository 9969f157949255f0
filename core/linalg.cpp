/*
 * Solves small dense linear systems by Householder reflections or by LU factors, keeping all state
 * in the caller's arrays. QRdeco must succeed before QRsolve, which replays the stored reflections
 * on the right-hand side; QRfit runs the same steps on its own copy of the data so that it can
 * skip columns. LUdecomposition must likewise return non-zero before LUbacksubstitution, and
 * InvertMatrix chains the two. The QR routines store matrices by columns and the LU routines by
 * rows, so their arrays are not interchangeable.
 */
#include "core/linalg.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

namespace {

// A Householder vector for the entries x[0 .. len-1]: v = x + sign(x0) |x| e1, normalised so that
// the reflection is I - 2 v v^T. Writes v into v[]; returns s = sign(x0) |x|.
double Householder(const double* x, double* v, int len) {
  double sum = 0;
  for (int i = 0; i < len; ++i) sum += x[i] * x[i];
  double s = std::sqrt(sum);
  // Giving s the sign of x[0] makes the sum below add magnitudes, which avoids cancellation. For x
  // = (3, 4), s is 5, v before scaling is (8, 4), and the reflection turns x into (-5, 0).
  if (x[0] < 0) s = -s;
  for (int i = 0; i < len; ++i) v[i] = x[i];
  const double old0 = v[0];
  v[0] += s;
  // This equals the length of the unscaled v, since |x|^2 + 2 s x0 + s^2 = 2 s (s + x0). It is 0
  // for a zero column; v then stays zero and Reflect changes nothing.
  const double norm = std::sqrt(2 * s * (s + old0));
  if (norm != 0)
    for (int i = 0; i < len; ++i) v[i] /= norm;
  return s;
}

inline double Dot(const double* a, const double* b, int len) {
  double sum = 0;
  for (int i = 0; i < len; ++i) sum += a[i] * b[i];
  return sum;
}

// col -= 2 (v . col) v
inline void Reflect(const double* v, double* col, int len) {
  const double f = 2 * Dot(v, col, len);
  if (f == 0) return;
  for (int i = 0; i < len; ++i) col[i] -= f * v[i];
}

}  // namespace

// Works column by column in the caller's buffer, whose tail holds the inverted diagonal and then
// the scratch vector. After a return of -1 the columns before the failing one are already
// overwritten, so A can't be reused.
int QRdeco(double* A, int m, int n) {
  if (!A || m <= 0 || n <= 0 || m < n) return -1;
  double* invDiag = A + static_cast<int64_t>(m) * n;
  double* v = invDiag + n;
  for (int j = 0; j < n; ++j) {
    double* col = A + static_cast<int64_t>(j) * m + j;
    const int len = m - j;
    Householder(col, v, len);
    // Only the first element of the reflected column is needed, as the others become zero. It must
    // be computed while col still holds the original values.
    const double d = col[0] - 2 * Dot(v, col, len) * v[0];
    // The negated comparison also rejects NaN.
    if (!(std::fabs(d) >= kQRTiny)) return -1;
    // The diagonal of R needs a place of its own because v[0] takes its cell in the column.
    invDiag[j] = 1 / d;
    for (int k = j + 1; k < n; ++k) Reflect(v, A + static_cast<int64_t>(k) * m + j, len);
    for (int i = 0; i < len; ++i) col[i] = v[i];
  }
  return 0;
}

// The factors must come from a QRdeco call that returned 0. Invalid arguments leave b and x
// untouched, with no status to tell the caller.
void QRsolve(const double* A, int m, int n, double* b, double* x) {
  if (!A || !b || !x || m <= 0 || n <= 0 || m < n) return;
  const double* invDiag = A + static_cast<int64_t>(m) * n;
  // The reflections must run in the order of the decomposition. Afterwards b[n] to b[m-1] hold the
  // part of b that no x can fit.
  for (int j = 0; j < n; ++j) Reflect(A + static_cast<int64_t>(j) * m + j, b + j, m - j);
  for (int j = n - 1; j >= 0; --j) {
    double sum = b[j];
    for (int k = j + 1; k < n; ++k) sum -= A[j + static_cast<int64_t>(k) * m] * x[k];
    x[j] = sum * invDiag[j];
  }
}

int QRfit(const float* xs, const float* ys, double* c, int m, int p) {
  if (!c || p <= 0) return 0;
  // Clearing first means that skipped columns and early returns leave zeros.
  for (int k = 0; k < p; ++k) c[k] = 0;
  if (!xs || !ys || m <= 0) return 0;
  constexpr double kDependent = 1.1920928955078125e-7;  // 2^-23
  std::vector<double> a, y, v;
  std::vector<int> column;    // accepted columns, in order; column[r] sits on row r
  std::vector<double> diag;   // their diagonal elements after reflection
  try {
    a.resize(static_cast<size_t>(m) * p);
    y.resize(m);
    v.resize(m);
    column.reserve(p);
    diag.reserve(p);
  } catch (const std::bad_alloc&) {
    return -108;
  }
  for (int i = 0; i < m; ++i) {
    double power = 1;
    const double xi = xs[i];
    for (int k = 0; k < p; ++k) {
      // Column k holds the k-th powers: x = 2 gives 1, 2, 4 across a row.
      a[i + static_cast<size_t>(k) * m] = power;
      power *= xi;
    }
    y[i] = ys[i];
  }
  int row = 0;
  // k moves on every time but row only when a column is accepted, so the accepted columns form a
  // gapless triangle. With two points and p = 3, at most two columns are accepted.
  for (int k = 0; k < p && row < m; ++k) {
    double* col = a.data() + static_cast<size_t>(k) * m + row;
    const int len = m - row;
    Householder(col, v.data(), len);
    const double d = col[0] - 2 * Dot(v.data(), col, len) * v[0];
    // The limit is absolute, not scaled to the column. If all xs are equal, column 1 is a multiple
    // of column 0 and has almost nothing left below row 0.
    if (!(std::fabs(d) > kDependent)) continue;  // dependent on the accepted columns: skipped
    for (int j = k; j < p; ++j) Reflect(v.data(), a.data() + static_cast<size_t>(j) * m + row, len);
    Reflect(v.data(), y.data() + row, len);
    column.push_back(k);
    diag.push_back(d);
    ++row;
  }
  // Back substitution over the accepted columns, last first.
  for (int r = static_cast<int>(column.size()) - 1; r >= 0; --r) {
    double sum = y[r];
    for (size_t q = r + 1; q < column.size(); ++q) sum -= a[r + static_cast<size_t>(column[q]) * m] * c[column[q]];
    c[column[r]] = sum / diag[r];
  }
  return 0;
}

int LUdecomposition(double* A, int n, int* index) {
  if (!A || !index || n <= 0) return 0;
  std::vector<double> scale;
  try {
    scale.resize(n);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  auto at = [A, n](int i, int j) -> double& { return A[static_cast<int64_t>(i) * n + j]; };
  for (int i = 0; i < n; ++i) {
    double big = 0;
    for (int j = 0; j < n; ++j) big = std::max(big, std::fabs(at(i, j)));
    if (!(big > 0)) return 0;  // a zero row (or NaN)
    // Pivots are judged relative to the largest value of their row. For rows (10, 1000) and (1, 1)
    // the merits are 0.01 and 1, so the second row is chosen although 10 is larger.
    scale[i] = 1 / big;
  }
  int parity = 1;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < j; ++i) {
      double sum = at(i, j);
      for (int k = 0; k < i; ++k) sum -= at(i, k) * at(k, j);
      at(i, j) = sum;
    }
    double big = 0;
    int pivot = -1;
    for (int i = j; i < n; ++i) {
      double sum = at(i, j);
      for (int k = 0; k < j; ++k) sum -= at(i, k) * at(k, j);
      at(i, j) = sum;
      const double merit = scale[i] * std::fabs(sum);
      if (merit > big) {
        big = merit;
        pivot = i;
      }
    }
    if (pivot < 0) return 0;  // no non-zero pivot
    if (pivot != j) {
      // The whole row moves, including the factors already stored left of column j, so they stay
      // with their equation.
      for (int k = 0; k < n; ++k) std::swap(at(pivot, k), at(j, k));
      parity = -parity;
      // Row j is finished after this step, so only the displaced row's scale has to be kept.
      scale[pivot] = scale[j];
    }
    // This records the exchange made at step j, not a final permutation, so exchanges must be
    // replayed in ascending order.
    index[j] = pivot;
    const double inv = 1 / at(j, j);
    for (int i = j + 1; i < n; ++i) at(i, j) *= inv;
  }
  return parity;
}

void LUbacksubstitution(const double* A, int n, const int* index, double* b) {
  if (!A || !index || !b || n <= 0) return;
  auto at = [A, n](int i, int j) { return A[static_cast<int64_t>(i) * n + j]; };
  int first = -1;  // first row with a non-zero right-hand value
  for (int i = 0; i < n; ++i) {
    const int ip = index[i];
    // Takes the value the exchange brings to row i and moves the displaced one to row ip. Sums
    // start at the first non-zero value, which saves work on the unit columns from InvertMatrix.
    double sum = b[ip];
    b[ip] = b[i];
    if (first >= 0) {
      for (int j = first; j < i; ++j) sum -= at(i, j) * b[j];
    } else if (sum != 0) {
      first = i;
    }
    b[i] = sum;
  }
  for (int i = n - 1; i >= 0; --i) {
    double sum = b[i];
    for (int j = i + 1; j < n; ++j) sum -= at(i, j) * b[j];
    // No check for zero is made here; a successful decomposition guarantees non-zero pivots.
    b[i] = sum / at(i, i);
  }
}

// Solves for one unit vector at a time, each giving a column of the inverse. inverse must not
// overlap A, whose factors are read until the last solve.
int InvertMatrix(double* A, double* inverse, int n) {
  if (!A || !inverse || n <= 0) return 0;
  std::vector<int> index;
  std::vector<double> column;
  try {
    index.resize(n);
    column.resize(n);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  const int result = LUdecomposition(A, n, index.data());
  if (result == 0) return 0;
  for (int i = 0; i < n; ++i) {
    // The solve overwrites its right-hand side, so the unit vector is rebuilt for each column.
    for (int r = 0; r < n; ++r) column[r] = r == i ? 1 : 0;
    LUbacksubstitution(A, n, index.data(), column.data());
    for (int r = 0; r < n; ++r) inverse[static_cast<int64_t>(r) * n + i] = column[r];
  }
  return result;
}
