// The three-vertex downhill simplex shared by the automatic phase corrections. A vertex is two
// phases: (zero-order, first-order per point), or two zero-order angles for a cross peak.
#pragma once

#include <cmath>

struct PhaseSimplex {
  double ph[3][2] = {{0, 0}, {0, 0}, {0, 0}};
  double result[3] = {0, 0, 0};

  // Among vertices 0 and 1 the lower (0 on a tie), unless vertex 2 is lower than both.
  int best() const {
    int b = result[1] < result[0] ? 1 : 0;
    if (result[2] < result[0] && result[2] < result[1]) b = 2;
    return b;
  }

  template <class F>
  double evaluate(F& f, const double p[2]) {
    double v = f(p);
    return std::isnan(v) ? HUGE_VAL : v;
  }

  template <class F>
  void evaluateAll(F& f) {
    for (int i = 0; i < 3; ++i) result[i] = evaluate(f, ph[i]);
  }

  // The trial point a * (sum of the vertices) + (x - a) * worst, a = (1 - x) / 2: x = -1
  // reflects the worst vertex through the centroid of the others, x = 2 (from a reflected
  // vertex) doubles the step, x = 0.5 goes halfway to the centroid. It replaces the worst
  // vertex when it is lower. Returns its value rounded to single precision.
  template <class F>
  double move(F& f, int worst, double x) {
    const double a = (1 - x) / 2;
    double trial[2];
    for (int j = 0; j < 2; ++j) trial[j] = a * (ph[0][j] + ph[1][j] + ph[2][j]) + (x - a) * ph[worst][j];
    const double v = evaluate(f, trial);
    if (v < result[worst]) {
      ph[worst][0] = trial[0];
      ph[worst][1] = trial[1];
      result[worst] = v;
    }
    return double(float(v));
  }

  // At most 100 rounds; stops when the best value is <= 0 or the relative spread of the values
  // is below tol. Leaves the best vertex in all three.
  template <class F>
  void run(F& f, double tol) {
    for (int round = 0; round < 100; ++round) {
      const int b = best();
      const int o1 = (b + 1) % 3, o2 = (b + 2) % 3;
      const int worst = result[o2] > result[o1] ? o2 : o1;
      const int other = worst == o1 ? o2 : o1;
      if (result[b] <= 0 || (result[worst] - result[b]) / result[b] < tol) break;
      const double reflected = move(f, worst, -1);
      if (reflected < result[b]) {
        move(f, worst, 2);
      } else if (reflected > result[other]) {
        const double before = result[worst];
        const double contracted = move(f, worst, 0.5);
        if (contracted > before) {
          for (int i = 0; i < 3; ++i) {
            if (i == b) continue;
            ph[i][0] = (ph[i][0] + ph[b][0]) / 2;
            ph[i][1] = (ph[i][1] + ph[b][1]) / 2;
            result[i] = evaluate(f, ph[i]);
          }
        }
      }
    }
    const int b = best();
    for (int i = 0; i < 3; ++i) {
      ph[i][0] = ph[b][0];
      ph[i][1] = ph[b][1];
      result[i] = result[b];
    }
  }
};
