/*
 * Checks linear prediction by extending synthetic signals whose true values are known at every
 * point. Coefficients runs one of three methods into a workspace, whose first M entries are then
 * the prediction coefficients, and ForwardSynth or BackwardSynth uses that same workspace to fill
 * the unknown points. The results are compared with the formula that generated the signal. Further
 * tests look at the polynomial roots behind the coefficients, at all-zero and NaN input, and at
 * the workspace sizes. Random noise comes from fixed seeds, so runs repeat.
 */
#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "core/lp.h"
#include "tests/support/testsupport.h"

namespace {

using cd = std::complex<double>;

// Three damped complex exponentials, amplitude and pole per component (poles inside the unit
// circle: a decaying FID).
struct Decay {
  cd amplitude[3] = {{1, 0}, {0.3, 0.4}, {-0.5, 0.6}};
  cd pole[3];
  // The argument is a growth rate per point and becomes a negative damping. The default -0.002
  // gives the first pole a modulus of exp(-0.002), about 0.998; a positive 0.004 gives about
  // 1.004, a component that grows.
  Decay(double growthOfFirst = -0.002) {
    const double frequency[3] = {0.05, 0.13, -0.21};  // cycles per point
    const double damping[3] = {-growthOfFirst, 0.004, 0.003};
    for (int k = 0; k < 3; ++k) pole[k] = std::exp(cd(-damping[k], 2 * M_PI * frequency[k]));
  }
  // Each component is its amplitude times its pole to the power n. Such a sum of three obeys an
  // exact recurrence of order 3, which is why M = 3 can suffice without noise.
  cd at(int64_t n) const {
    cd s = 0;
    for (int k = 0; k < 3; ++k) s += amplitude[k] * std::pow(pole[k], double(n));
    return s;
  }
  // The largest modulus over the first n points, used to turn absolute errors into relative ones.
  double peak(int64_t n) const {
    double m = 0;
    for (int64_t i = 0; i < n; ++i) m = std::max(m, std::abs(at(i)));
    return m;
  }
};

// Both parts start as zeros, so points that are not filled in read as 0. Storing floats limits the
// accuracy a prediction can reach.
struct Signal {
  std::vector<float> R, I;
  explicit Signal(int64_t n) : R(n), I(n) {}
  cd at(int64_t i) const { return {R[i], I[i]}; }
};

// Points from known up to n stay 0, leaving the gap that a forward prediction has to fill.
Signal Sample(const Decay& d, int64_t n, int64_t known, double noise = 0, unsigned seed = 1) {
  Signal s(n);
  std::mt19937 g(seed);
  // A normal distribution requires a positive deviation, so 1 stands in when there is no noise;
  // gauss is not drawn from in that case.
  std::normal_distribution<double> gauss(0, noise > 0 ? noise : 1);
  for (int64_t i = 0; i < known; ++i) {
    const cd v = d.at(i);
    s.R[i] = float(v.real() + (noise > 0 ? gauss(g) : 0));
    s.I[i] = float(v.imag() + (noise > 0 ? gauss(g) : 0));
  }
  return s;
}

// Coefficients of a method into a workspace of exactly the size the method asks for (plus the
// synthesis room), so that a layout running past it is caught.
std::vector<cd> Coefficients(int method, const float* R, const float* I, int K, int M, int first, int last,
                             int* status = nullptr) {
  // Number of points to synthesize plus 2 M. For points 512 to 2047 with M = 24 that is 1536 + 48
  // = 1584.
  const int64_t synth = int64_t(last) + 1 - first + 2 * M;
  std::vector<cd> work(size_t(std::max(LPWorkspace(K, M, method), synth)));
  // The two SVD methods share one function and differ in its last argument, which selects Zhu-Bax.
  // It also takes the size of its scratch memory from LPMemory, whereas FastLP takes no size.
  const int st = method == kLPFast ? FastLP(R, I, K, M, first, last, work.data())
                                   : SVD_LP(R, I, K, M, first, last, work.data(), LPMemory(K, M, method),
                                            method == kLPZhuBax);
  if (status) *status = st;
  return work;
}

// Moduli of the roots of prediction-order coefficients (after LPRoots' reflection step).
std::vector<double> RootModuli(std::vector<cd> predictionOrder, bool forward, int* reflected = nullptr) {
  const int M = int(predictionOrder.size());
  // LPRoots needs 2 M + 2 elements here and leaves the M roots, after any reflection, at the
  // front.
  std::vector<cd> scratch(2 * M + 2);
  const int n = LPRoots(predictionOrder.data(), scratch.data(), M, forward);
  if (reflected) *reflected = n;
  std::vector<double> m;
  for (int j = 0; j < M; ++j) m.push_back(std::abs(scratch[j]));
  return m;
}

const int kMethods[] = {kLPFast, kLPSVD, kLPZhuBax};

TEST(LinearPrediction, ForwardPredictionOfThreeDecaysAgreesWithTheSignalByEveryMethod) {
  const Decay d;
  const int L = 512, N = 2048;
  const double peak = d.peak(N);
  const Signal known = Sample(d, N, L);
  struct Case {
    // K is the number of equations and M the order. The last case gives K = 512 - 24 - 1 = 487, so
    // K + M = 511 stays within the 512 known points.
    int M, K;
  } cases[] = {{3, 400}, {8, 400}, {24, L - 24 - 1}};  // exact order, over-determined, the filling's choice
  for (int method : kMethods)
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "method " << method << " M " << c.M << " K " << c.K);
      // A fresh copy for each run, since the synthesis writes its predictions into the signal
      // itself.
      Signal s = known;
      int status = -1;
      std::vector<cd> work = Coefficients(method, s.R.data(), s.I.data(), c.K, c.M, L, N - 1, &status);
      ASSERT_EQ(status, kLPDone);
      // The workspace passes on unchanged: it carries the coefficients in and offers the room that
      // was added for the synthesis.
      ForwardSynth(s.R.data(), s.I.data(), c.M, L, N - 1, work.data());
      double worst = 0;
      for (int n = L; n < N; ++n) worst = std::max(worst, std::abs(s.at(n) - d.at(n)));
      EXPECT_LT(worst / peak, 1e-4);
      // Compared exactly, because a known point must be left alone and not just reproduced
      // closely.
      for (int n = 0; n < L; ++n) ASSERT_EQ(s.at(n), known.at(n)) << "a known point changed";
    }
}

TEST(LinearPrediction, BackwardPredictionRestoresDeletedFirstPoints) {
  const Decay d;
  const int P = 1024, deleted = 8, M = 12, K = 300;
  const double peak = d.peak(P);
  for (int method : kMethods) {
    SCOPED_TRACE(testing::Message() << "method " << method);
    for (double noise : {0.0, 1e-3}) {
      Signal s = Sample(d, P, P, noise, 7);
      // The first eight points are wiped after sampling, so the prediction cannot profit from
      // their true values.
      for (int i = 0; i < deleted; ++i) s.R[i] = s.I[i] = 0;
      int status = -1;
      // first <= K + M: the points after last are used
      std::vector<cd> work = Coefficients(method, s.R.data(), s.I.data(), K, M, 0, deleted - 1, &status);
      ASSERT_EQ(status, kLPDone);
      BackwardSynth(s.R.data(), s.I.data(), M, 0, deleted - 1, work.data());
      double worst = 0;
      for (int n = 0; n < deleted; ++n) worst = std::max(worst, std::abs(s.at(n) - d.at(n)));
      // Without noise the limit covers float rounding; with noise of 0.001 per component it is a
      // thousand times wider.
      EXPECT_LT(worst / peak, noise == 0 ? 1e-5 : 1e-2) << "noise " << noise;
    }
  }
}

// Rebuilding the first points of a noisy FID backward: every method stays within the noise. Noise
// roots of the prediction polynomial must not grow as the prediction runs toward the start.
TEST(LinearPrediction, BackwardPredictionOfANoisyFIDStaysWithinTheNoise) {
  // Five lines of amplitude 0.6 (about 3 together at the start) and noise of 1 % of that.
  const double frequency[5] = {0.031, 0.087, -0.142, 0.203, -0.311};  // cycles per point
  const double damping[5] = {0.0010, 0.0020, 0.0015, 0.0030, 0.0025};
  // The true signal without noise. At n = 0 the five lines are in phase and add up to 5 * 0.6 = 3.
  auto at = [&](int64_t n) {
    cd v = 0;
    for (int k = 0; k < 5; ++k) v += 0.6 * std::exp(cd(-damping[k], 2 * M_PI * frequency[k]) * double(n));
    return v;
  };
  const int P = 2048, deleted = 8, M = 16, K = 512;
  double peak = 0;
  // Taken over the missing points alone, so the error is measured against the part being rebuilt.
  for (int n = 0; n < deleted; ++n) peak = std::max(peak, std::abs(at(n)));
  for (int method : kMethods)
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
      SCOPED_TRACE(testing::Message() << "method " << method << " seed " << seed);
      Signal s(P);
      std::mt19937 g(seed);
      std::normal_distribution<double> gauss(0, 0.01 * 3);
      // Starts behind the deleted points, which keep the zeros of a new Signal.
      for (int n = deleted; n < P; ++n) {
        s.R[n] = float(at(n).real() + gauss(g));
        s.I[n] = float(at(n).imag() + gauss(g));
      }
      int status = -1;
      std::vector<cd> work = Coefficients(method, s.R.data(), s.I.data(), K, M, 0, deleted - 1, &status);
      ASSERT_EQ(status, kLPDone);
      BackwardSynth(s.R.data(), s.I.data(), M, 0, deleted - 1, work.data());
      double worst = 0;
      for (int n = 0; n < deleted; ++n) worst = std::max(worst, std::abs(s.at(n) - at(n)));
      // The peak is 3, so the limit is 0.15, five times the noise deviation of 0.03 in each
      // component.
      EXPECT_LT(worst / peak, 0.05);
    }
}

TEST(LinearPrediction, RealDataPredictWithoutAnImaginaryPart) {
  // A real cosine x(n) = cos(w n) obeys x(n) = 2 cos(w) x(n-1) - x(n-2).
  const int L = 200, N = 260;
  std::vector<float> R(N, 0);
  for (int n = 0; n < L; ++n) R[n] = float(std::cos(0.3 * n));
  // A null imaginary part selects real data in both the coefficient and the synthesis calls. Order
  // 2 is just enough for the recurrence, so the 60 predicted points must follow the cosine.
  for (int method : kMethods) {
    std::vector<float> r = R;
    std::vector<cd> work = Coefficients(method, r.data(), nullptr, 100, 2, L, N - 1);
    ForwardSynth(r.data(), nullptr, 2, L, N - 1, work.data());
    for (int n = L; n < N; ++n) ASSERT_NEAR(r[n], std::cos(0.3 * n), 1e-4) << "method " << method << " n " << n;
  }
}

TEST(LinearPrediction, KnownRootsAreFound) {
  struct Case {
    std::vector<cd> roots;
  } cases[] = {
      {{{0.9, 0.1}, {-0.5, 0.7}, {0.2, -0.95}, {0.99, 0}}},
      {{{0.999, 0.01}, {0.998, -0.02}, {-0.3, -0.3}, {0, 0.5}, {0.7, 0.7}, {-0.9, 0}}},  // clustered near 1
      {{{1e-3, 0}, {2, 1}, {-1.5, 0.2}}},                                              // inside and outside
      {{{0.8, 0}, {-0.8, 0}, {0, 0.8}, {0, -0.8}, {0.5, 0.5}, {-0.5, -0.5}, {0.3, -0.6}, {0.95, 0.2}}},
  };
  for (const Case& c : cases) {
    const int M = int(c.roots.size());
    std::vector<cd> coefficients(M);
    // Builds the polynomial from its roots, so LPRoots has a known answer to recover.
    NewCoefficients(coefficients.data(), c.roots.data(), M);
    for (bool forward : {true, false}) {
      std::vector<cd> scratch(2 * M + 2);
      const int reflected = LPRoots(coefficients.data(), scratch.data(), M, forward);
      int expectedReflections = 0;
      for (const cd& expected : c.roots) {
        const bool outside = std::norm(expected) > 1;
        // A forward prediction reflects roots outside the unit circle, a backward one those
        // inside. Reflection keeps the angle and inverts the modulus: 2 + i becomes (2 + i) / 5 =
        // 0.4 + 0.2i. The comma expression counts the reflection while choosing the target.
        const cd target = outside == forward ? (++expectedReflections, 1.0 / std::conj(expected)) : expected;
        // The order in which roots come out is not fixed, so each expected one is matched with the
        // nearest found.
        double nearest = 1e9;
        for (int j = 0; j < M; ++j) nearest = std::min(nearest, std::abs(scratch[j] - target));
        EXPECT_LT(nearest, 1e-8) << "root " << expected << " forward " << forward;
      }
      EXPECT_EQ(reflected, expectedReflections);
    }
  }
}

TEST(LinearPrediction, RootReflectionLeavesNoForwardRootOutsideTheUnitCircle) {
  // A growing first component puts a root of the plain least-squares set outside the circle.
  const Decay growing(0.004);
  const int L = 256, M = 16, K = 200;
  for (unsigned seed : {1u, 2u, 3u}) {
    Signal s = Sample(growing, L + 64, L, 0.02, seed);
    std::vector<cd> svd = Coefficients(kLPSVD, s.R.data(), s.I.data(), K, M, L, L + 63);
    std::vector<cd> zhuBax = Coefficients(kLPZhuBax, s.R.data(), s.I.data(), K, M, L, L + 63);
    int wrongSide = -1;
    // The braces build a vector from an iterator range: the first M workspace entries, which are
    // the coefficients.
    RootModuli({svd.begin(), svd.begin() + M}, true, &wrongSide);
    // Guards the test itself: if the plain SVD set had no root outside, the check on Zhu-Bax below
    // would prove nothing.
    EXPECT_GT(wrongSide, 0) << "the case does not test reflection";
    std::vector<double> after = RootModuli({zhuBax.begin(), zhuBax.begin() + M}, true, &wrongSide);
    // Zero reflections here mean that the Zhu-Bax coefficients had their roots moved inside before
    // they were returned.
    EXPECT_EQ(wrongSide, 0) << "seed " << seed;
    EXPECT_LE(*std::max_element(after.begin(), after.end()), 1.0);
  }
}

TEST(LinearPrediction, DegenerateDataGiveFiniteCoefficients) {
  const int L = 300, M = 10, K = 200;
  struct Case {
    const char* name;
    float value;
    int status;  // SVD methods; the fast method gives zeros for both
  } cases[] = {{"zeros", 0.0f, kLPDone}, {"NaN", NAN, kLPRefused}};
  for (const Case& c : cases)
    for (int method : kMethods) {
      SCOPED_TRACE(testing::Message() << c.name << " method " << method);
      std::vector<float> R(L + 20, c.value), I(L + 20, c.value);
      int status = 0;
      std::vector<cd> work = Coefficients(method, R.data(), I.data(), K, M, L, L + 19, &status);
      if (method != kLPFast) {
        EXPECT_EQ(status, c.status);
      }
      // For an array full of NaN the status is all that is checked; the exact zeros below apply to
      // the zero signal.
      if (std::isnan(c.value)) continue;
      for (int j = 0; j < M; ++j) EXPECT_EQ(work[j], cd(0));
      ForwardSynth(R.data(), I.data(), M, L, L + 19, work.data());
      for (int n = L; n < L + 20; ++n) EXPECT_EQ(R[n], 0.0f);
    }
  for (int method : kMethods) {
    std::vector<float> R(L + 20, 0.0f), I(L + 20, 0.0f);
    // A single NaN among zeros, unlike the full array above: here all three methods must return
    // finite coefficients, and the status is left open.
    R[5] = NAN;
    int status = 0;
    std::vector<cd> work = Coefficients(method, R.data(), I.data(), K, M, L, L + 19, &status);
    for (int j = 0; j < M; ++j) EXPECT_TRUE(std::isfinite(work[j].real()) && std::isfinite(work[j].imag()));
  }
}

TEST(LinearPrediction, WorkspaceSizes) {
  // Comes to 336 + 6825 + 300 + 1 = 7462 elements.
  EXPECT_EQ(LPMemory(975, 24, kLPFast), 14 * 24 + 7 * 975 + 24 * 25 / 2 + 1);
  EXPECT_GE(LPMemory(975, 24, kLPSVD), 1);
  EXPECT_EQ(LPMemory(975, 24, kLPSVD), LPMemory(975, 24, kLPZhuBax));
  // The full workspace is the scratch memory plus 24 * 4976 = 119424 elements; Zhu-Bax asks for M
  // more.
  EXPECT_EQ(LPWorkspace(975, 24, kLPSVD), LPMemory(975, 24, kLPSVD) + 24 * (5 * 975 + 4 * 24 + 5));
  EXPECT_EQ(LPWorkspace(975, 24, kLPZhuBax), LPWorkspace(975, 24, kLPSVD) + 24);
  // The method the report calls "Burg" has no computation.
  EXPECT_EQ(LPMemory(975, 24, 3), 0);
  EXPECT_EQ(LPWorkspace(975, 24, 3), 0);
  EXPECT_EQ(LPMemory(0, 24, kLPFast), 0);
}

TEST(LinearPrediction, ModulusWithoutOverflow) {
  EXPECT_DOUBLE_EQ(DBLmodulo(cd(3, -4)), 5);
  // Squaring 1e300 would overflow a double, although the modulus itself, about 1.41e300, fits.
  EXPECT_DOUBLE_EQ(DBLmodulo(cd(-1e300, 1e300)), std::sqrt(2.0) * 1e300);
  EXPECT_EQ(DBLmodulo(cd(0, 0)), 0);
}

}  // namespace
