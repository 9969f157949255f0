/*
 * Minimises a function of n bounded parameters by moving a simplex of n + 1 points downhill.
 * simplex keeps the points row by row in p and their values in y, and each round replaces the
 * highest point through try_move. The two share the coordinate sums, which must match the rows of
 * p at every call, because try_move derives the centre of the other points from them.
 */
#include "core/simplex.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

void bound(double* point, const double* lower, const double* upper, int n) {
  for (int i = 0; i < n; ++i) {
    if (point[i] < lower[i]) point[i] = lower[i];
    if (point[i] > upper[i]) point[i] = upper[i];
  }
}

double try_move(double* worst, double* sums, const double* lower, const double* upper, double* trial,
                double* worstValue, double factor, int n, SimplexFunction f, void* data) {
  // With c = (sums - worst) / n, the centre of the other vertices, the trial is (1 - factor) * c +
  // factor * worst. For n = 1, worst 4 and the other point 1, factors -1, 2 and 0.5 give -2, 7 and
  // 2.5.
  const double a = (1 - factor) / n;
  const double b = a - factor;
  for (int j = 0; j < n; ++j) trial[j] = a * sums[j] - b * worst[j];
  // Factors from 0 to 1 land between points already inside the bounds, so they need no clamping.
  if (factor > 1 || factor < 0) bound(trial, lower, upper, n);
  const double value = f(trial, data);
  if (value < *worstValue) {
    *worstValue = value;
    for (int j = 0; j < n; ++j) {
      sums[j] += trial[j] - worst[j];
      worst[j] = trial[j];
    }
  }
  return value;
}

int simplex(double* x, const double* step, const double* lower, const double* upper, int n, int maxEvaluations,
            double tolerance, SimplexFunction f, void* data) {
  if (!x || !step || !lower || !upper || !f || n <= 0) return 0;
  bound(x, lower, upper, n);
  const int vertices = n + 1;
  std::vector<double> p, y, sums, trial;
  try {
    p.resize(static_cast<size_t>(vertices) * n);
    y.resize(vertices);
    sums.resize(n);
    trial.resize(n);
  } catch (const std::bad_alloc&) {
    return 0;  // no room for the vertices: no search, x bounded
  }
  auto vertex = [&p, n](int i) { return p.data() + static_cast<size_t>(i) * n; };

  // Vertex i < n moves coordinate i by its step (or to the middle of its bounds when the step
  // leaves them); vertex n is the start.
  for (int i = 0; i < vertices; ++i) {
    double* v = vertex(i);
    std::copy(x, x + n, v);
    if (i < n) {
      const double moved = x[i] + step[i];
      // With bounds 0 and 10, a start of 9 and a step of 2 reach 11, so this vertex takes 5.
      v[i] = moved > lower[i] && moved < upper[i] ? moved : (lower[i] + upper[i]) / 2;
    }
    y[i] = f(v, data);
  }
  auto recomputeSums = [&] {
    std::fill(sums.begin(), sums.end(), 0.0);
    for (int i = 0; i < vertices; ++i)
      for (int j = 0; j < n; ++j) sums[j] += vertex(i)[j];
  };
  recomputeSums();

  int evaluations = 0;
  for (;;) {
    // Best (lowest), worst (highest) and second-worst vertices.
    int best = 0, worst = 1, second = 0;
    // worst and second must start on different vertices, or the scan could leave them equal.
    if (y[0] > y[1]) {
      worst = 0;
      second = 1;
    }
    for (int i = 0; i < vertices; ++i) {
      if (y[i] < y[best]) best = i;
      if (y[i] > y[worst]) {
        second = worst;
        worst = i;
      } else if (i != worst && y[i] > y[second]) {
        second = i;
      }
    }
    const double denominator = std::fabs(y[worst]) + std::fabs(y[best]);
    const double spread = denominator == 0 ? 0 : 2 * std::fabs(y[worst] - y[best]) / denominator;
    if (spread < tolerance) {
      std::copy(vertex(best), vertex(best) + n, x);
      return 1;
    }
    // Tested once per round, so a round that shrinks can pass the limit by up to n + 1.
    if (evaluations >= maxEvaluations) return 0;

    double value = try_move(vertex(worst), sums.data(), lower, upper, trial.data(), &y[worst], -1, n, f, data);
    ++evaluations;
    if (value <= y[best]) {
      // An accepted reflection now sits in the worst row, so factor 2 goes further the same way.
      try_move(vertex(worst), sums.data(), lower, upper, trial.data(), &y[worst], 2, n, f, data);
      ++evaluations;
    } else if (value >= y[second]) {
      const double saved = y[worst];
      value = try_move(vertex(worst), sums.data(), lower, upper, trial.data(), &y[worst], 0.5, n, f, data);
      ++evaluations;
      if (value >= saved) {
        const double* b = vertex(best);
        // Contraction failed too: halve every distance to the best vertex, which moves n rows and
        // makes the sums stale.
        for (int i = 0; i < vertices; ++i) {
          if (i == best) continue;
          double* v = vertex(i);
          for (int j = 0; j < n; ++j) v[j] = 0.5 * (v[j] + b[j]);
          y[i] = f(v, data);
        }
        evaluations += n;
        recomputeSums();
      }
    }
  }
}
