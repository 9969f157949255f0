// Bounded downhill simplex minimiser (Nelder-Mead with reflection, expansion, contraction and
// shrink), used by the 2D peak-volume fit.
#pragma once

// The function minimised: its value at point (n parameters).
using SimplexFunction = double (*)(const double* point, void* data);

// Minimises f over n parameters within [lower, upper]. x holds the start and receives the best
// point; step is the initial displacement of each parameter. The search ends with success (1)
// when the relative spread of the values at the vertices is below tolerance, without it (0)
// when maxEvaluations evaluations beyond the n + 1 starting ones were made (x then keeps the
// bounded start). Memory too short for the vertices also gives 0 (x bounded, nothing evaluated).
int simplex(double* x, const double* step, const double* lower, const double* upper, int n, int maxEvaluations,
            double tolerance, SimplexFunction f, void* data);

// Clamps each coordinate of point to its bounds.
void bound(double* point, const double* lower, const double* upper, int n);

// One trial point: trial = a * sums - (a - factor) * worst with a = (1 - factor) / n, clamped to
// the bounds for factors above 1 or below 0; when its value is below *worstValue it replaces the
// worst vertex (and the coordinate sums). Returns the trial's value.
double try_move(double* worst, double* sums, const double* lower, const double* upper, double* trial,
                double* worstValue, double factor, int n, SimplexFunction f, void* data);
