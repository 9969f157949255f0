// The exchange engine against Bloch-McConnell line shapes, its own eigen-solver against LAPACK,
// and the cache of the eigen-solution.
#include <gtest/gtest.h>

#include <complex>
#include <numbers>
#include <random>

#include "simulation/lapack.h"
#include "simulation/liouville.h"
#include "simulation/simulatedspectrum.h"
#include "tests/simulation/simfixtures.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Two sites at nu1 and nu2 Hz, populations p1 and p2, rate k from 1 to 2 (s^-1), width W (Hz):
// I(nu) = Re[1^T (i nu - L)^-1 p] / (2 pi).
double BlochMcConnell(double nu, double nu1, double nu2, double p1, double p2, double k, double W) {
  // Dividing by 2 pi turns the rate from s^-1 into Hz, the unit of the rest of the matrix. The
  // return rate follows from detailed balance, p1 k12 = p2 k21, so exchange leaves the populations
  // as they are: k = 222.14 at 3:1 gives kappa = 35.4 and kappa2 = 106.1. p2 must not be zero.
  const double kappa = k / (2 * kPi), kappa2 = kappa * p1 / p2;
  // Each column sums to -W/2 + i nu of its site, because the exchange terms cancel: what leaves
  // one site arrives at the other.
  const Complex a(-W / 2 - kappa, nu1), d(-W / 2 - kappa2, nu2), b(kappa2), c(kappa);  // L = [[a, b], [c, d]]
  const Complex i_nu(0, nu);
  const Complex m00 = i_nu - a, m01 = -b, m10 = -c, m11 = i_nu - d;
  const Complex det = m00 * m11 - m01 * m10;
  // (M^-1 p): [m11 p1 - m01 p2, -m10 p1 + m00 p2] / det
  const Complex x0 = (m11 * p1 - m01 * p2) / det, x1 = (-m10 * p1 + m00 * p2) / det;
  // At k = 0 each site is a Lorentzian of area p / 2 and height p / (2 pi) / (W / 2), which is
  // 0.159 p for W = 2. The other tests use the same normalisation.
  return (x0 + x1).real() / (2 * kPi);
}

// At 100 MHz the shifts of 1 and 2 ppm lie at 100 and 200 Hz. The rows after the seven general
// ones are populations 7 and 8, shifts 9 and 10 and the rate at 11; tests address the rate by that
// number, so the order of the calls matters.
std::unique_ptr<Theoric> TwoSites(float p1, float p2, float k, float W = 2) {
  QTable table = TableBuilder(100)
                     .population(p1, 0, false)
                     .population(p2, 1, false)
                     .shift(1, {0}, 0, false)
                     .shift(2, {0}, 1, false)
                     .add(kQRate, k, {{0, 1, 0, 1}}, false)
                     .build();
  // No width row is added, so the default width serves both sites. It has to be set before the
  // table is moved into MakeTheoric.
  table[kQDefaultWidth].value = W;
  return MakeTheoric("2G1X01G1X01", std::move(table));
}

// Point i lies at F0 - i * h: the frequency falls as the index grows.
struct Plot {
  std::vector<float> points;
  double F0, h;
};

// MakeLines comes before TheoricPlot, and the axis is read last so that F0 and h belong to the
// points just drawn.
Plot Draw(Theoric& t) {
  MakeLines(t);
  Plot p;
  TheoricPlot(t, p.points);
  p.F0 = FirstPointHz(t);
  p.h = HzPerPoint(t);
  return p;
}

}  // namespace

TEST(ExchangeEngine, TwoSitesFollowBlochMcConnell) {
  ScopedSimulationPreferences prefs;
  ScopedRecordingServices services;
  // The rates run from no exchange to complete averaging. 222.14 is pi * 100 / sqrt 2, where the
  // dip between two equally populated sites vanishes.
  for (double ratio : {1.0, 3.0})
    for (double k : {0.0, 100.0, 222.14, 2000.0, 1e9}) {
      SCOPED_TRACE(testing::Message() << "populations " << ratio << ":1, k " << k);
      auto t = TwoSites(float(ratio), 1, float(k));
      // The rate row in the table is enough to create the exchange engine; no call to DynamicOnOff
      // is needed.
      ASSERT_TRUE(t->exchange);
      const Plot p = Draw(*t);
      ASSERT_GT(p.points.size(), 1000u);
      std::vector<double> reference(p.points.size());
      double peak = 0;
      for (size_t i = 0; i < p.points.size(); ++i) {
        reference[i] = BlochMcConnell(p.F0 - double(i) * p.h, 100, 200, ratio, 1, k, 2);
        peak = std::max(peak, reference[i]);
      }
      double worst = 0;
      for (size_t i = 0; i < p.points.size(); ++i) worst = std::max(worst, std::fabs(p.points[i] - reference[i]));
      // The bound scales with the highest reference point because the line height changes greatly
      // with k. It also leaves room for the rounding of the points, which are floats.
      EXPECT_LT(worst, 1e-6 * peak);
      // The area is the populations' half whatever the rate.
      double area = 0;
      // The real part of a shape factor gives an absorption line of area pi * S.real(); the
      // imaginary part gives a dispersion line, which adds no net area. For 3:1 the sum must be 2.
      for (const Complex& S : t->exchange->shapeFactors) area += kPi * S.real();
      EXPECT_NEAR(area, (ratio + 1) / 2, 1e-9);
    }
  EXPECT_TRUE(services->alerts.empty());
}

TEST(ExchangeEngine, CoalescenceAndTheLimits) {
  ScopedSimulationPreferences prefs;
  auto t = TwoSites(1, 1, 0);
  LiouvilleSpace& L = *t->exchange;
  auto secondDifference = [&](float k) {
    // Row 0 holds the two populations and the first element of row 1 holds the rate. BinschPlot
    // takes these numbers directly, so the rate can be varied without touching the parameter
    // table.
    const float rates[4] = {1, 1, k, 0};
    float points[3];
    // The three points are 149, 150 and 151 Hz, around the midpoint of the sites. The width is
    // almost zero because the coalescence formula neglects it. EXPECT is used since ASSERT cannot
    // stand in a lambda that returns a value.
    EXPECT_EQ(BinschPlot(L, points, 3, rates, 149, 1, 0.001), 0);
    return points[0] - 2.0 * points[1] + points[2];
  };
  // The two rates bracket the coalescence at 222.1 s^-1. A positive second difference means the
  // midpoint is lower than its neighbours, a negative one that it is a maximum.
  EXPECT_GT(secondDifference(200), 0) << "two lines: a dip at the centre";
  EXPECT_LT(secondDifference(245), 0) << "past k = pi dnu / sqrt 2: one line";

  // k = 0: two Lorentzians of full width W at 100 and 200 Hz; 1e9: one line at 150 Hz.
  const float W = 2;
  float at[5];
  const float still[4] = {1, 1, 0, 0};
  ASSERT_EQ(BinschPlot(L, at, 5, still, 100 - W, W / 2, W), 0);  // 98, 99, 100, 101, 102 Hz
  // (the other line, 100 Hz away, adds 1e-4 of the peak)
  EXPECT_NEAR(at[2], 1 / (2 * kPi) / (W / 2), 3e-5);
  // Half a width from the centre, a Lorentzian has half its height. The tolerance covers the tail
  // of the other line, about 1.6e-5.
  EXPECT_NEAR(at[1], at[2] / 2, 3e-5);
  EXPECT_NEAR(at[3], at[2] / 2, 3e-5);
  const float fast[4] = {1, 1, 1e9f, 0};
  float line[3];
  ASSERT_EQ(BinschPlot(L, line, 3, fast, 149, 1, W), 0);
  // With equal populations the merged line is symmetric about 150 Hz, so 149 and 151 Hz must
  // agree.
  EXPECT_NEAR(line[0], line[2], 1e-6 * line[1]);
  EXPECT_GT(line[1], line[0]);
  // Both populations now stand in one line, hence 2 in place of 1: the height is 0.318. The
  // exchange broadening left at this rate is negligible.
  EXPECT_NEAR(line[1], 2 / (2 * kPi) / (W / 2), 1e-4);
}

TEST(ExchangeEngine, TheCacheSolvesNothingTwiceAndASpanChangeReplots) {
  ScopedSimulationPreferences prefs;
  auto t = TwoSites(3, 1, 222.14f);
  const Plot first = Draw(*t);
  // The counter of solved eigenproblems shows whether a plot came from the cache, which the points
  // alone could not tell.
  const uint32_t solved = t->exchange->solutions;
  EXPECT_EQ(solved, 1u) << "one block pair";
  const Plot again = Draw(*t);
  EXPECT_EQ(t->exchange->solutions, solved);
  EXPECT_EQ(again.points, first.points);

  float span = 80;
  // SetTheoricValue takes the value by reference and writes back what it kept, so a named variable
  // is needed.
  EXPECT_TRUE(SetTheoricValue(*t, kQSpan, span));
  const Plot wider = Draw(*t);
  EXPECT_EQ(t->exchange->solutions, solved) << "the axis changed, not the Liouvillian";
  EXPECT_GT(wider.points.size(), first.points.size());
  // A stride of 97 samples the whole axis cheaply. The points must follow the new F0 and h even
  // though the eigen-solution is the old one.
  for (size_t i = 0; i < wider.points.size(); i += 97)
    EXPECT_NEAR(wider.points[i], BlochMcConnell(wider.F0 - double(i) * wider.h, 100, 200, 3, 1, 222.14, 2), 1e-6);

  float k = 300;
  // Row 11 is the rate, which enters the Liouvillian itself, so the cached solution no longer
  // applies.
  SetTheoricValue(*t, 11, k);
  Draw(*t);
  EXPECT_EQ(t->exchange->solutions, solved + 1) << "a new rate is solved again";
}

TEST(ExchangeEngine, TwoABSystemsAtRestGiveTheStaticLines) {
  ScopedSimulationPreferences prefs;
  QTable table = TableBuilder()
                     .population(2, 0, false)
                     .population(1, 1, false)
                     .shift(2, {0}, 0, false)
                     .shift(1.9f, {1}, 0, false)
                     .coupling(kQCoupling, 8, 0, 1, 0, false)
                     .shift(1.5f, {0}, 1, false)
                     .shift(1.6f, {1}, 1, false)
                     .coupling(kQCoupling, -12, 0, 1, 1, false)
                     .build();
  // The table is copied here because the exchanging model below is built from the same rows.
  auto still = MakeTheoric("2G11X01G11X01", QTable(table));
  float zero = 0;
  // The cut is set to 0 before the spaces are computed, so that the computation uses it.
  SetTheoricValue(*still, kQCut, zero);
  UpdateAllSpaces(*still);
  // The static lines in double precision (the stored lines are floats).
  struct Exact {
    double position, intensity;
  };
  std::vector<Exact> lines;
  // A line lies at the difference of two eigenvalues. Its strength is the transition intensity
  // times the weight of the space and the population of its system.
  for (int sys = 0; sys < 2; ++sys) {
    const HilbertSpace& s = still->spaces[size_t(sys)];
    for (int i = 0; i < s.states; ++i)
      for (int j = 0; j < s.states; ++j)
        if (s.intensities[s.at(i, j)] > 0)
          lines.push_back({s.eigenvalues[j] - s.eigenvalues[i], s.intensities[s.at(i, j)] * s.weight * still->populations[sys]});
  }
  // Each AB system has four allowed transitions, which makes eight for the two.
  ASSERT_EQ(lines.size(), 8u);
  auto exchanging = MakeTheoric("2G11X01G11X01", std::move(table));
  // Switching exchange on adds a rate row of value 0, so the exchange engine runs but must
  // reproduce two independent systems.
  DynamicOnOff(*exchanging);
  ASSERT_TRUE(exchanging->exchange);
  const Plot p = Draw(*exchanging);
  const double W = 1;
  double peak = 0, worst = 0;
  for (size_t i = 0; i < p.points.size(); ++i) {
    const double nu = p.F0 - double(i) * p.h;
    double expected = 0;
    // The Lorentzian has unit area before the last division by 2, which brings it to the
    // half-population area of the exchange plot. W has to equal the default width, which this test
    // leaves alone.
    for (const Exact& l : lines) expected += l.intensity * W / (2 * kPi * ((nu - l.position) * (nu - l.position) + W * W / 4)) / 2;
    peak = std::max(peak, expected);
    worst = std::max(worst, std::fabs(p.points[i] - expected));
  }
  EXPECT_LT(worst, 1e-6 * peak);
}

TEST(ExchangeEngine, EquivalentRatesTakeTheirUserConstant) {
  ScopedSimulationPreferences prefs;
  auto build = [](const char* equivalent, std::optional<double> c) {
    QTable table = TableBuilder(100)
                       .population(1, 0, false)
                       .population(1, 1, false)
                       .population(1, 2, false)
                       .shift(1, {0}, 0, false)
                       .shift(1.5f, {0}, 1, false)
                       .shift(2, {0}, 2, false)
                       .add(kQRate, 40, {{0, 1, 0, 1}}, false)
                       .add(kQRate, 80, {{0, 2, 0, 1}}, false)
                       .add(kQRate, 10, {{0, 2, 1, 1}}, false)
                       .build();
    if (equivalent) {
      // Row 14 is k13, after seven general rows, three populations, three shifts and k12. Its own
      // value of 80 is then ignored in favour of the label.
      table[14].flags = kQEquivalentK;
      SetEquivalentLabel(table[14], equivalent);
    }
    auto t = MakeTheoric("3G1X01G1X01G1X01", std::move(table));
    if (c) {
      PValue constants = PValue::Dict();
      constants.set("c", PValue::Real(*c));
      // The constants are attached after the model is built; they are looked up when the rate
      // matrix is formed.
      t->userConstants = constants;
    }
    return t;
  };
  auto plain = build(nullptr, std::nullopt);
  auto scaled = build("k12c", 2.0);
  // The label k12c means k12 times the constant c: 40 * 2 = 80, the value k13 has in the plain
  // table.
  EXPECT_EQ(RateMatrix(*scaled), RateMatrix(*plain));
  EXPECT_EQ(Draw(*scaled).points, Draw(*plain).points);
  auto unknown = build("k12c", std::nullopt);
  EXPECT_EQ(RateMatrix(*unknown)[2 * 3 + 0], 40) << "a missing constant multiplies by 1";
  // A label without a constant's letter copies k12 as it is, so the 5 stored under c has no
  // effect.
  auto bare = build("k12", 5.0);
  EXPECT_EQ(RateMatrix(*bare)[2 * 3 + 0], 40);
  EXPECT_EQ(RateMatrix(*plain)[0 * 3 + 2], 1) << "row 0 holds the populations";
}

TEST(EigenSolver, AgreesWithLapackOnComplexSymmetricMatrices) {
  std::mt19937 random(30);
  std::normal_distribution<double> g;
  // Sizes go 2, 3, up to 8 and then in steps of 4 to 40. The fixed seed makes each run use the
  // same matrices.
  for (int n = 2; n <= 40; n += (n < 8 ? 1 : 4)) {
    SCOPED_TRACE(n);
    std::vector<Complex> A(size_t(n) * n);
    // The mirrored element is not conjugated: the matrix is symmetric but not Hermitian, so its
    // eigenvalues are complex.
    for (int i = 0; i < n; ++i)
      for (int j = 0; j <= i; ++j) A[size_t(i) * n + j] = A[size_t(j) * n + i] = Complex(g(random), g(random));
    double size = 0;
    for (const Complex& a : A) size += std::norm(a);
    size = std::sqrt(size);
    // The solver works on a copy, as zgeev does below, because the residual check still needs the
    // untouched A.
    std::vector<Complex> mine = A, values(static_cast<size_t>(n)), vectors(static_cast<size_t>(n * n));
    ASSERT_EQ(EigenSolve(n, mine.data(), values.data(), vectors.data()), 0);
    std::vector<Complex> lapack = A, w(static_cast<size_t>(n)), vr(static_cast<size_t>(n * n)), work(static_cast<size_t>(4 * n));
    std::vector<double> rwork(static_cast<size_t>(2 * n));
    int info = 0, lwork = 4 * n, one = 1;
    Complex vl;
    // With "N" the left vectors are not referenced, but their leading dimension must still be at
    // least 1. The last two arguments are the hidden lengths of the Fortran character arguments.
    zgeev_("N", "V", &n, lapack.data(), &n, w.data(), &vl, &one, vr.data(), &n, work.data(), &lwork, rwork.data(),
           &info, 1, 1);
    ASSERT_EQ(info, 0);
    // The two solvers need not return the eigenvalues in the same order, so each value is compared
    // with its nearest counterpart.
    for (const Complex& lambda : values) {
      double nearest = 1e300;
      for (const Complex& mu : w) nearest = std::min(nearest, std::abs(lambda - mu));
      EXPECT_LT(nearest, 1e-8 * size);
    }
    // Vector j occupies the elements from j * n on. The residual is judged against the largest
    // component, so the test does not depend on how the vectors are normalised.
    for (int j = 0; j < n; ++j) {  // A v = lambda v
      double residual = 0, largest = 0;
      for (int i = 0; i < n; ++i) {
        Complex Av;
        for (int k = 0; k < n; ++k) Av += A[size_t(k) * n + i] * vectors[size_t(j) * n + k];
        residual = std::max(residual, std::abs(Av - values[j] * vectors[size_t(j) * n + i]));
        largest = std::max(largest, std::abs(vectors[size_t(j) * n + i]));
      }
      // A sub-diagonal element below 2^-30 of its neighbours counts as zero: the vectors are
      // good to about 1e-7 of the matrix.
      EXPECT_LT(residual, 1e-6 * size * largest) << j;
    }
  }
}

TEST(EigenSolver, NearlyDegenerateAndFailingMatrices) {
  // Q diag(1, 1 + 1e-10, 2, 3) Q^T with a real rotation Q: complex symmetric, two eigenvalues 1e-10 apart.
  const int n = 4;
  const double d[n] = {1, 1 + 1e-10, 2, 3};
  const double c = std::cos(0.7), s = std::sin(0.7), c2 = std::cos(1.3), s2 = std::sin(1.3);
  const double Q[n][n] = {{c, -s, 0, 0}, {s * c2, c * c2, -s2, 0}, {s * s2, c * s2, c2, 0}, {0, 0, 0, 1}};
  std::vector<Complex> A(n * n);
  // Scaling by 1 + 0.5i makes the eigenvalues complex: 2 becomes 2 + 1i.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < n; ++k) A[size_t(j) * n + i] += Q[i][k] * Complex(d[k], 0.5 * d[k]) * Q[j][k];
  std::vector<Complex> values(n), vectors(n * n);
  ASSERT_EQ(EigenSolve(n, A.data(), values.data(), vectors.data()), 0);
  // Sorting by real part gives the order of d. The close pair may still change places, which is
  // harmless as the tolerance of 1e-9 exceeds their gap.
  std::sort(values.begin(), values.end(), [](const Complex& a, const Complex& b) { return a.real() < b.real(); });
  for (int k = 0; k < n; ++k) EXPECT_LT(std::abs(values[k] - Complex(d[k], 0.5 * d[k])), 1e-9) << k;

  std::vector<Complex> bad(9, Complex(NAN, 0)), w(3), v(9);
  // A matrix of NaN must end with the error code 1 instead of iterating without end.
  EXPECT_EQ(EigenSolve(3, bad.data(), w.data(), v.data()), 1);
  EXPECT_LT(std::abs(cdiv(1, 2, 3, 4) - Complex(1, 2) / Complex(3, 4)), 1e-15);
  // Squaring the denominator would give 1e600, beyond the range of a double, so the division has
  // to scale first. The quotient is 1 + i.
  EXPECT_NEAR(std::abs(cdiv(1e300, 1e300, 1e300, 1e-300) - Complex(1, 1)), 0, 1e-12) << "no overflow";
}

TEST(ExchangeEngine, DegenerateShiftsUseTheOwnSolver) {
  ScopedSimulationPreferences prefs;
  ScopedRecordingServices services;
  // The seed is set before the model is built, so that values drawn from std::rand repeat from run
  // to run.
  std::srand(30);
  // Two A2 systems: the shift of each row reaches two nuclei and is perturbed.
  auto t = MakeTheoric("2G2X01G2X01", TableBuilder(100)
                                          .population(1, 0, false)
                                          .population(1, 1, false)
                                          .shift(1, {0, 1}, 0, false)
                                          .shift(2, {0, 1}, 1, false)
                                          .add(kQRate, 50, {{0, 1, 0, 1}}, false)
                                          .build());
  ASSERT_EQ(t->exchange->ownSolver, 1);
  const Plot p = Draw(*t);
  EXPECT_TRUE(services->alerts.empty());
  // An A2 system is one line per site: about two one-spin sites of double population (the
  // perturbation splits each line by up to 0.2 Hz).
  double worst = 0, peak = 0;
  for (size_t i = 0; i < p.points.size(); ++i) {
    const double ref = BlochMcConnell(p.F0 - double(i) * p.h, 100, 200, 2, 2, 50, 1);
    worst = std::max(worst, std::fabs(p.points[i] - ref));
    peak = std::max(peak, ref);
  }
  EXPECT_LT(worst, 0.15 * peak);
  // The same perturbed Liouvillian through LAPACK.
  t->exchange->ownSolver = 0;
  // Marking the space as changed forces a new solution; otherwise the cached one from the own
  // solver would be plotted and compared with itself.
  t->spaces[0].state = kSpaceChanged;
  const Plot lapack = Draw(*t);
  ASSERT_EQ(lapack.points.size(), p.points.size());
  for (size_t i = 0; i < p.points.size(); ++i) EXPECT_NEAR(lapack.points[i], p.points[i], 1e-7 * peak) << i;
}
