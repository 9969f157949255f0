#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "core/baseline.h"
#include "core/displaybuffer.h"
#include "core/layoutaxis.h"
#include "tests/core/spectrallines.h"
#include "tests/support/testsupport.h"

namespace {

// The Whittaker system (V + lambda D'D) z = V y written out in full and solved by Gaussian
// elimination with partial pivoting in extended precision.
std::vector<double> DenseWhittaker(const std::vector<float>& y, const std::vector<uint8_t>& mask, double lambda) {
  const size_t n = y.size(), edge = n / 64;
  std::vector<long double> A(n * n, 0), b(n);
  for (size_t i = 0; i < n; ++i) {
    const long double v = (i < edge || i >= n - edge) ? 1 + 0.02L * lambda : (mask[i] ? 0 : 1);
    A[i * n + i] += v;
    b[i] = v * y[i];
  }
  for (size_t i = 0; i + 1 < n; ++i) {  // D'D, one difference at a time
    A[i * n + i] += lambda;
    A[(i + 1) * n + i + 1] += lambda;
    A[i * n + i + 1] -= lambda;
    A[(i + 1) * n + i] -= lambda;
  }
  for (size_t c = 0; c < n; ++c) {
    size_t p = c;
    for (size_t r = c + 1; r < n; ++r)
      if (std::fabs(A[r * n + c]) > std::fabs(A[p * n + c])) p = r;
    if (p != c) {
      for (size_t k = 0; k < n; ++k) std::swap(A[c * n + k], A[p * n + k]);
      std::swap(b[c], b[p]);
    }
    for (size_t r = c + 1; r < n; ++r) {
      const long double f = A[r * n + c] / A[c * n + c];
      if (f == 0) continue;
      for (size_t k = c; k < n; ++k) A[r * n + k] -= f * A[c * n + k];
      b[r] -= f * b[c];
    }
  }
  std::vector<double> z(n);
  for (size_t i = n; i-- > 0;) {
    long double s = b[i];
    for (size_t k = i + 1; k < n; ++k) s -= A[i * n + k] * z[k];
    z[i] = double(s / A[i * n + i]);
  }
  return z;
}

}  // namespace

TEST(Whittaker, TridiagonalSolveMatchesADenseSolve) {
  const int64_t n = 200;
  std::vector<float> R, I;
  MakeLines({{60, 5, 3}, {140, 2, 6}}, n, 0, 0, 0.01, 3, R, I);
  for (int64_t i = 0; i < n; ++i) R[i] += float(0.3 + 0.002 * double(i));
  std::vector<uint8_t> mask(n, 0);
  std::fill(mask.begin() + 50, mask.begin() + 71, 1);
  std::fill(mask.begin() + 125, mask.begin() + 156, 1);
  for (double lambda : {0.0, 1.0, 37.5, 4.0 * n}) {
    std::vector<double> dense = DenseWhittaker(R, mask, lambda), z(n);
    ASSERT_EQ(WhittakerBaseline(R.data(), mask.data(), n, lambda, z.data()), 0);
    double scale = 1, worst = 0;
    for (int64_t i = 0; i < n; ++i) {
      scale = std::max(scale, std::fabs(dense[i]));
      worst = std::max(worst, std::fabs(z[i] - dense[i]));
    }
    EXPECT_LT(worst / scale, 1e-9) << "lambda " << lambda;
  }

  // Wsmooth gives the same baseline, or subtracts it from the row.
  std::vector<double> z(n);
  WhittakerBaseline(R.data(), mask.data(), n, 20, z.data());
  std::vector<float> out(n), row = R;
  ASSERT_EQ(Wsmooth(row.data(), out.data(), mask.data(), n, 20), 0);
  EXPECT_EQ(row, R);
  ASSERT_EQ(Wsmooth(row.data(), nullptr, mask.data(), n, 20), 0);
  for (int64_t i = 0; i < n; ++i) {
    EXPECT_EQ(out[i], float(z[i]));
    EXPECT_FLOAT_EQ(row[i], float(R[i] - z[i]));
  }

  // A row of signal only, too short for pinned ends: no weight, no baseline.
  std::vector<uint8_t> all(40, 1);
  std::vector<double> none(40, 7);
  EXPECT_EQ(WhittakerBaseline(R.data(), all.data(), 40, 10, none.data()), 0);
  EXPECT_EQ(none, std::vector<double>(40, 0));
}

TEST(DisplayBuffer, RealPartMinusThePolynomialOnceTransformed) {
  std::vector<float> R(100), I(100, 0);
  for (int i = 0; i < 100; ++i) R[i] = float(i);
  Spectrum s = Spectrum1D(R, I);
  double poly[3] = {1, 2, 0.5};
  s.poly = poly;
  s.corrNo = 2;
  s.level = 1;  // still in the time domain: no polynomial
  EXPECT_EQ(FillBuffer(s), 0);
  EXPECT_EQ(s.buffer, R);
  EXPECT_FALSE(s.flags & kSpecBufferStale);

  s.level = 0;
  s.flags |= kSpecBufferStale;
  FillBuffer(s);
  for (int i = 0; i < 100; ++i) {
    const double t = 0.5 + (i + 0.5) / 100;  // the saved coefficients' abscissa
    EXPECT_FLOAT_EQ(s.buffer[i], float(i - (1 + 2 * t + 0.5 * t * t))) << i;
  }
  EXPECT_EQ(s.Rdata, R) << "only the buffer is corrected";
}

namespace {

int gHookCalls = 0;
void FakeSimulation(Spectrum& s) {
  ++gHookCalls;
  s.buffer.assign(size_t(s.frame[1].pts), 3.0f);
}

}  // namespace

TEST(DisplayBuffer, SimulatedSpectrumAsksTheSpinSimulation) {
  Spectrum s = Spectrum1D(std::vector<float>(64, 1), {});
  s.Rdata.clear();
  s.flags |= kSpecSimulated | kSpecBufferStale;
  s.buffer.assign(64, 5);
  FillBuffer(s);  // no simulation installed: the buffer stays
  EXPECT_EQ(s.buffer, std::vector<float>(64, 5));
  EXPECT_FALSE(s.flags & kSpecBufferStale);

  TheoricPointsHook previous = SetTheoricDataPointsHook(FakeSimulation);
  s.flags |= kSpecBufferStale;
  FillBuffer(s);
  EXPECT_EQ(gHookCalls, 1);
  EXPECT_EQ(s.buffer, std::vector<float>(64, 3));
  // A display-only spectrum that is not simulated keeps its points.
  s.flags &= ~kSpecSimulated;
  s.buffer.assign(64, 9);
  FillBuffer(s);
  EXPECT_EQ(gHookCalls, 1);
  EXPECT_EQ(s.buffer, std::vector<float>(64, 9));
  SetTheoricDataPointsHook(previous);
}

namespace {

// A 1D spectrum on the line a + b t (t the polynomial abscissa), with lines in the middle.
Spectrum OnALine(int64_t n, double a, double b) {
  std::vector<float> R, I;
  MakeLines({{n * 0.3, 10, 3}, {n * 0.62, 4, 3}}, n, 0, 0, 0, 1, R, I);
  for (int64_t i = 0; i < n; ++i) R[i] += float(a + b * PolynomialAbscissa(double(i), n));
  Spectrum s = Spectrum1D(std::move(R), {});
  s.level = 0;
  return s;
}

}  // namespace

TEST(Baseline, StraightLineThroughTwoStretches) {
  double c[3] = {9, 9, 9};
  // Full scale (no axis, or an axis at full scale): stretches near both ends.
  for (bool withAxis : {false, true}) {
    Spectrum s = OnALine(4096, 2, -3);
    LayoutAxis axis;
    SetFullScale(axis, s.frame[1]);
    ASSERT_EQ(FitStraightLine(s, withAxis ? &axis : nullptr, c), 0);
    EXPECT_NEAR(c[0], 2, 2e-3) << withAxis;
    EXPECT_NEAR(c[1], -3, 2e-3) << withAxis;
    EXPECT_EQ(c[2], 0);
    EXPECT_EQ(s.Rdata, s.buffer) << "the caller keeps the line as a polynomial";
  }
  // Zoomed on a fragment: the stretches lie at its edges, so the line is the one there.
  {
    Spectrum s = OnALine(4096, 2, -3);
    for (int64_t i = 2000; i < 3000; ++i) s.Rdata[i] += float(0.5 * PolynomialAbscissa(double(i), 4096) - 1);
    s.flags |= kSpecBufferStale;
    LayoutAxis axis;
    axis.values = {float(index2ppm(s.frame[1], 2900)), float(index2ppm(s.frame[1], 2100))};
    axis.NumFrags = 1;
    FitStraightLine(s, &axis, c);
    EXPECT_NEAR(c[0], 1, 5e-3);
    EXPECT_NEAR(c[1], -2.5, 5e-3);
  }
  // A display-only spectrum loses the line at once.
  {
    Spectrum s = OnALine(1000, 2, -3);
    FillBuffer(s);
    s.Rdata.clear();
    FitStraightLine(s, nullptr, c);
    EXPECT_NEAR(c[0], 2, 3e-3);
    EXPECT_NEAR(c[1], -3, 3e-3);
    EXPECT_NEAR(s.buffer[10], 0, 3e-3);
    EXPECT_NEAR(s.buffer[990], 0, 3e-3);
  }
  Spectrum tiny = OnALine(1, 0, 0);
  EXPECT_EQ(FitStraightLine(tiny, nullptr, c), -1);
}

TEST(Baseline, RemoveOffsetTakesTheMeanOfTheEdgeStretches) {
  Spectrum s;
  s.frame[0].pts = s.frame[3].pts = 1;
  s.frame[2].pts = 64;  // X
  s.frame[1].pts = 3;   // Y
  s.Xindex = 2;
  s.Yindex = 1;
  s.Rdata.assign(3 * 64, 0);
  for (int r = 0; r < 3; ++r)
    for (int i = 0; i < 64; ++i) s.Rdata[r * 64 + i] = float(r + 1) + (i >= 20 && i < 30 ? 50.0f : 0.0f);
  // The first 4 and the last 4 points of each row are averaged (64 / 16 = 4).
  s.Rdata[0] = 1 + 8;
  RemoveOffset(s);
  EXPECT_FLOAT_EQ(s.Rdata[5], -1) << "row 0 mean is 1 + 8 / 8";
  EXPECT_FLOAT_EQ(s.Rdata[64 + 5], 0);
  EXPECT_FLOAT_EQ(s.Rdata[128 + 25], 50);

  s.frame[2].pts = 15;
  s.Rdata.assign(45, 7);
  RemoveOffset(s);
  EXPECT_EQ(s.Rdata, std::vector<float>(45, 7)) << "rows under 16 points are left alone";
}
