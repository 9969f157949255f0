/*
 * Checks the window functions, which multiply a vector in place, against formulas evaluated in
 * double precision. Each table entry pairs a call with fixed parameters and the factor expected at
 * point k, and one loop applies the call and compares all 1000 points. A second test passes zero,
 * extreme and invalid parameters; it reuses one vector, so its calls depend on order and on the
 * refills with ones between them.
 */
#include "core/weighting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int64_t kN = 1000;
// Points are 1 / 6000 s apart, so k / kSW is the time of point k in seconds.
constexpr double kSW = 6000;  // Hz

// Every window against its closed form, point by point.
struct Case {
  std::string name;
  std::function<void(float*, int64_t)> apply;
  std::function<double(int64_t)> factor;
};

}  // namespace

TEST(Windows, MatchTheirClosedForms) {
  // Builds the expected sine bell, from the shift at point 0 to 180 degrees at the end of the
  // span. For 30 degrees over 50% the span is 500 points: k = 0 gives 0.5 and k = 250 gives sin
  // 105 = 0.966. The inner lambda captures by value because it outlives these parameters.
  auto sine = [](double shift, double percent, bool squared) {
    return [=](int64_t k) {
      const double a0 = shift * M_PI / 180, span = kN * percent / 100;
      const int64_t m = std::min<int64_t>(kN, static_cast<int64_t>(span));
      // Past the span the window is zero; the plain formula would turn negative, or rise again
      // when squared.
      if (k >= m) return 0.0;
      const double s = std::sin(a0 + k * (M_PI - a0) / span);
      return squared ? s * s : s;
    };
  };
  // The trapezoids cover both sides of 100: with 40 the factor is 1 up to point 400 and falls to
  // 0.5 at 700, with 150 it rises from 0.5 and passes 1 at 500.
  const Case cases[] = {
      {"exponential 3 Hz", [](float* w, int64_t n) { wExpo(w, n, 3, kSW); },
       [](int64_t k) { return std::exp(-M_PI * 3 * k / kSW); }},
      {"exponential -1 Hz", [](float* w, int64_t n) { wExpo(w, n, -1, kSW); },
       [](int64_t k) { return std::exp(M_PI * 1 * k / kSW); }},
      {"gaussian 2 Hz", [](float* w, int64_t n) { wGauss(w, n, 2, kSW); },
       [](int64_t k) {
         // The ln 2 makes 2 Hz the full width at half height of the resulting line. Here q is
         // about 3.96e-7, so the factor at the last point is about 0.67.
         const double q = std::pow(M_PI * 2 / (2 * kSW), 2) / std::log(2.0);
         return std::exp(-q * k * k);
       }},
      {"gaussian -2 Hz", [](float* w, int64_t n) { wGauss(w, n, -2, kSW); },
       [](int64_t k) {
         // Squaring loses the sign of the width, so the exponent carries it.
         const double q = std::pow(M_PI * 2 / (2 * kSW), 2) / std::log(2.0);
         return std::exp(q * k * k);
       }},
      {"sine bell 90", [](float* w, int64_t n) { wSineBell(w, n, 90, 100); }, sine(90, 100, false)},
      {"sine bell 30 over 50%", [](float* w, int64_t n) { wSineBell(w, n, 30, 50); }, sine(30, 50, false)},
      {"squared sine 60 over 73.3%", [](float* w, int64_t n) { wSineSquare(w, n, 60, 73.3); }, sine(60, 73.3, true)},
      {"squared sine 0", [](float* w, int64_t n) { wSineSquare(w, n, 0, 100); }, sine(0, 100, true)},
      {"trapezoid 40", [](float* w, int64_t n) { wTrapeizodal(w, n, 40); },
       [](int64_t k) { return k > 400 ? 1 - (k - 400.0) / 600 : 1.0; }},
      {"trapezoid 150", [](float* w, int64_t n) { wTrapeizodal(w, n, 150); },
       [](int64_t k) { return 0.5 + 2 * 0.5 * k / static_cast<double>(kN); }},
      {"trapezoid 100", [](float* w, int64_t n) { wTrapeizodal(w, n, 100); }, [](int64_t) { return 1.0; }},
      {"traficante 2 Hz", [](float* w, int64_t n) { wTraficante(w, n, 2, kSW); },
       [](int64_t k) {
         // E falls from 1 while e rises toward the end; they meet at k = 500, where the factor is
         // 1 / (2 * 0.592) = 0.844.
         const double E = std::exp(-M_PI * 2 * k / kSW), e = std::exp(-M_PI * 2 * (kN - k) / kSW);
         return E / (E * E + e * e);
       }},
  };
  for (const Case& c : cases) {
    std::vector<float> w(kN);
    // Values other than 1, with alternating signs, show that a window multiplies what is there and
    // does not overwrite it.
    for (int64_t k = 0; k < kN; ++k) w[k] = k & 1 ? -0.25f : 0.25f;  // a transform's start vector
    c.apply(w.data(), kN);
    for (int64_t k = 0; k < kN; ++k) {
      const double expected = (k & 1 ? -0.25 : 0.25) * c.factor(k);
      ASSERT_NEAR(w[k], expected, 2e-6 * std::max(1.0, std::fabs(expected))) << c.name << " at " << k;
    }
  }
}

TEST(Windows, EdgeCases) {
  std::vector<float> w(kN, 1);
  wExpo(w.data(), kN, 0, kSW);
  wGauss(w.data(), kN, 0, kSW);
  for (float v : w) ASSERT_EQ(v, 1);

  wExpo(w.data(), kN, 50, kSW);
  EXPECT_EQ(w[0], 1);  // the first value is never changed
  EXPECT_LT(w[1], 1);

  std::fill(w.begin(), w.end(), 1.0f);
  // The bell starts at its top, sin 90, and the last point is at 179.91 degrees, about 0.0016.
  wSineBell(w.data(), kN, 90, 100);
  EXPECT_FLOAT_EQ(w[0], 1);
  EXPECT_LT(w[kN - 1], 0.01);

  // Strong Traficante broadening gives large but finite factors, never 0 / 0.
  std::fill(w.begin(), w.end(), 1.0f);
  // At k = 500 both exponentials are e^-1309, which underflows to zero in double, so the plain
  // formula would divide zero by zero.
  wTraficante(w.data(), kN, 5000, kSW);
  for (float v : w) ASSERT_TRUE(std::isfinite(v));

  // Garbage parameters change nothing or clear, never produce NaN.
  std::fill(w.begin(), w.end(), 1.0f);
  wExpo(w.data(), kN, NAN, kSW);
  wGauss(w.data(), kN, 1, 0);
  wTrapeizodal(w.data(), kN, NAN);
  for (float v : w) ASSERT_EQ(v, 1);
  // A negative percentage leaves no points inside the window, so the ones kept by the calls above
  // are all cleared.
  wSineBell(w.data(), kN, 0, -5);
  for (float v : w) ASSERT_EQ(v, 0);
}
