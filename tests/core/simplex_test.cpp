#include "core/simplex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

double Rosenbrock(const double* p, void*) {
  const double a = 1 - p[0], b = p[1] - p[0] * p[0];
  return a * a + 100 * b * b;
}

struct Recorder {
  std::vector<std::vector<double>> points;
};

double Recorded(const double* p, void* data) {
  static_cast<Recorder*>(data)->points.push_back({p[0], p[1]});
  return (p[0] - 0.3) * (p[0] - 0.3) + (p[1] + 0.2) * (p[1] + 0.2);
}

double Flat(const double*, void*) { return 5; }

}  // namespace

TEST(Simplex, FindsTheRosenbrockMinimumInsideAndOnTheBounds) {
  struct Case {
    double lower[2], upper[2], minimum[2];
  };
  const Case cases[] = {
      {{-2, -2}, {2, 2}, {1, 1}},        // the free minimum lies inside the bounds
      {{-2, -2}, {0.5, 2}, {0.5, 0.25}},  // x bounded: the minimum on the edge x = 0.5
  };
  for (const Case& c : cases) {
    double x[2] = {-1.2, 1}, step[2] = {0.5, 0.5};
    ASSERT_EQ(simplex(x, step, c.lower, c.upper, 2, 20000, 1e-14, Rosenbrock, nullptr), 1);
    EXPECT_NEAR(x[0], c.minimum[0], 1e-3);
    EXPECT_NEAR(x[1], c.minimum[1], 2e-3);
    EXPECT_GE(x[0], c.lower[0]);
    EXPECT_LE(x[0], c.upper[0]);
  }
}

// The start is clamped; a step leaving the bounds puts that vertex coordinate in the middle.
TEST(Simplex, StartingVerticesRespectTheBounds) {
  Recorder r;
  double x[2] = {2, -5}, step[2] = {0.5, 0.25};
  const double lower[2] = {0, -1}, upper[2] = {1, 1};
  simplex(x, step, lower, upper, 2, 0, 1e-9, Recorded, &r);
  ASSERT_GE(r.points.size(), 3u);
  EXPECT_EQ(r.points[0], (std::vector<double>{0.5, -1}));   // 1 + 0.5 leaves [0, 1]
  EXPECT_EQ(r.points[1], (std::vector<double>{1, -0.75}));  // -1 + 0.25 stays inside
  EXPECT_EQ(r.points[2], (std::vector<double>{1, -1}));     // the bounded start
}

TEST(Simplex, EvaluationBudget) {
  double x[2] = {0.9, 0.1}, step[2] = {0.1, 0.1};
  const double lower[2] = {-1, -1}, upper[2] = {1, 1};
  Recorder r;
  EXPECT_EQ(simplex(x, step, lower, upper, 2, 0, 1e-9, Recorded, &r), 0);
  EXPECT_EQ(r.points.size(), 3u);  // only the starting vertices
  EXPECT_EQ(x[0], 0.9);
  EXPECT_EQ(x[1], 0.1);
  // A starting simplex that already meets the tolerance succeeds without a budget.
  EXPECT_EQ(simplex(x, step, lower, upper, 2, 0, 1e-9, Flat, nullptr), 1);
}
