#include <cmath>
#include <vector>

#include "core/symmetrize.h"
#include "tests/support/testsupport.h"

namespace {

// A transformed 2D spectrum, X = dimension x with nx points, Y the other with ny points,
// holding value(row, column).
template <class F>
Spectrum Matrix(int x, int nx, int ny, F value, bool imaginary = true) {
  Spectrum s;
  s.Xindex = static_cast<int8_t>(x);
  s.Yindex = static_cast<int8_t>(3 - x);
  s.frame[0].pts = 1;
  s.frame[x] = {nx, 10, 0, 500, {0, 0}, 0, 1, 'H', 0};
  s.frame[3 - x] = {ny, 10, 0, 500, {0, 0}, 0, 1, 'H', 0};
  s.frame[3].pts = 1;
  s.flags = kSpecConjugate;
  for (int r = 0; r < ny; ++r)
    for (int c = 0; c < nx; ++c) s.Rdata.push_back(value(r, c));
  if (imaginary) s.Idata.assign(s.Rdata.size(), 0.5f);
  return s;
}

}  // namespace

TEST(Symmetrize, RefusesANonSquareMatrixAndLeavesItAlone) {
  ScopedRecordingServices services;
  Spectrum s = Matrix(2, 1024, 512, [](int r, int c) { return float(r * 1024 + c) * (c % 3 ? 1 : -1); });
  const std::vector<float> R = s.Rdata, I = s.Idata;
  EXPECT_EQ(Symmetrize(s), 0);
  ASSERT_EQ(services->alerts.size(), 1u);
  EXPECT_EQ(services->alerts[0].title, "Cannot Symmetrize a Non-Square Matrix");
  EXPECT_EQ(services->alerts[0].message, "Reprocess the spectrum and use zero-filling to make it square.");
  EXPECT_EQ(s.Rdata, R);
  EXPECT_EQ(s.Idata, I);
  EXPECT_EQ(s.flags, kSpecConjugate);
}

// Each pair (i, j), (j, i) keeps the value of smaller magnitude, the one above the diagonal on a
// tie (even of opposite signs); the diagonal stays.
TEST(Symmetrize, KeepsTheSmallerOfEachMirroredPair) {
  ScopedRecordingServices services;
  const float in[16] = {9, -2, 5, 1,   //
                        3, -8, 4, -7,  //
                        -6, -4, 7, 0,  //
                        1, 2, 3, 6};
  const float out[16] = {9, -2, 5, 1,  //
                         -2, -8, 4, 2,  //
                         5, 4, 7, 0,  //
                         1, 2, 0, 6};
  Spectrum s = Matrix(1, 4, 4, [&](int r, int c) { return in[r * 4 + c]; });
  EXPECT_EQ(Symmetrize(s), 1);
  EXPECT_TRUE(services->alerts.empty());
  EXPECT_EQ(s.Rdata, std::vector<float>(out, out + 16));
  EXPECT_TRUE(s.Idata.empty());
  EXPECT_TRUE(s.flags & kSpecReal);

  // Large enough for several tiles, against the rule applied pair by pair.
  const int n = 150;
  std::vector<float> m(n * n);
  for (int i = 0; i < n * n; ++i) m[i] = float((i * 7919) % 1000 - 500);
  std::vector<float> expected = m;
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      float above = m[i * n + j], below = m[j * n + i];
      expected[i * n + j] = expected[j * n + i] = std::fabs(below) < std::fabs(above) ? below : above;
    }
  SimMatrix(m.data(), n);
  EXPECT_EQ(m, expected);
}

// J-resolved spectra: X = dimension 2 (shift), rows along dimension 1 (J).
TEST(Tilted, SymmetrisesAboutTheCentralRow) {
  const float in[5][3] = {{1, -5, 2}, {4, 4, 4}, {7, 7, 7}, {-3, 1, 9}, {-1, 6, -2}};
  Spectrum s = Matrix(2, 3, 5, [&](int r, int c) { return in[r][c]; });
  EXPECT_EQ(Tilted(s, 1), 0) << "no transposition was needed";
  const std::vector<float> expected = {-1, -5, -2, -3, 1, 4, 7, 7, 7, -3, 1, 4, -1, -5, -2};
  EXPECT_EQ(s.Rdata, expected);
  EXPECT_TRUE(s.Idata.empty());

  // Stored with the J dimension fastest, the matrix is transposed first.
  Spectrum t = Matrix(1, 5, 3, [&](int r, int c) { return in[c][r]; });
  EXPECT_EQ(Tilted(t, 1), 1);
  EXPECT_EQ(t.Xindex, 2);
  EXPECT_EQ(t.Yindex, 1);
  EXPECT_EQ(t.Rdata, expected);
}

// Row r moves by (r - R/2) h points toward higher indexes, wrapping around; h is the width in
// Hz of a row step over that of a column. An impulse shows where each row went: in the first
// case the first rows wrap round to the end.
TEST(Tilted, ShiftsEachRowByItsJWithWrapAround) {
  struct Case {
    double h;
    int impulse;  // column
  } cases[] = {{1.0, 2}, {0.75, 12}, {-1.25, 12}};
  const int R = 8, C = 32;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.h);
    const int impulse = c.impulse;
    Spectrum s = Matrix(2, C, R, [&](int, int col) { return col == impulse ? 1.0f : 0.0f; });
    // Hz per row = range1 MHz1 / R; Hz per column = range2 MHz2 / C = 1.
    s.frame[1].range = static_cast<float>(c.h * R);
    s.frame[1].MHz = 1;
    s.frame[2].range = static_cast<float>(C);
    s.frame[2].MHz = 1;
    Tilted(s, 0);
    for (int r = 0; r < R; ++r) {
      const float* row = &s.Rdata[r * C];
      const double l = (r - R / 2) * c.h;  // points
      const int m = static_cast<int>(std::trunc(l));
      const double u = std::fabs(l - m);
      const int whole = ((impulse + m) % C + C) % C;
      const int side = ((whole + (l >= 0 ? 1 : -1)) % C + C) % C;  // the impulse spreads toward the shift
      double sum = 0;
      for (int j = 0; j < C; ++j) sum += row[j];
      EXPECT_NEAR(row[whole], 1 - u, 1e-6) << "row " << r;
      EXPECT_NEAR(row[side], u, 1e-6) << "row " << r;
      EXPECT_NEAR(sum, 1, 1e-6) << "row " << r;
    }
    EXPECT_EQ(s.Rdata[(R / 2) * C + impulse], 1.0f) << "the central row stays";
  }
}
