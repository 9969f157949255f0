#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "core/bins.h"
#include "tests/support/testsupport.h"

namespace {

Spectrum OneD(int n, float start, float range) {
  Spectrum s;
  s.Xindex = 1;
  s.frame[0].pts = 1;
  s.frame[1] = {n, range, start, 500, {0.2f, 0}, 0, 1, 'H', 0};
  std::mt19937 random(5);
  std::uniform_real_distribution<float> value(0, 10);
  for (int i = 0; i < n; ++i) s.Rdata.push_back(value(random));
  s.Idata.assign(n, 1.0f);
  s.buffer = s.Rdata;
  return s;
}

}  // namespace

// 10 to 0 ppm in bins of 0.04 ppm on a spectrum of 1000 points over -1 .. 11 ppm: 250 bins of
// 3.333 points each, starting at a fraction of a point.
TEST(MakeBins, BinsA1DSpectrumIntoItsDisplayBuffer) {
  Spectrum s = OneD(1000, -1, 12);
  double poly[2] = {1, 2};
  s.poly = poly;
  const std::vector<float> data = s.buffer;
  ASSERT_EQ(MakeBins(s, 0, 0, 10, 0.04), 0);
  ASSERT_EQ(s.buffer.size(), 250u);
  EXPECT_EQ(s.frame[1].pts, 250);
  EXPECT_EQ(s.frame[1].start, 0);
  EXPECT_EQ(s.frame[1].range, 10);
  EXPECT_TRUE(s.Rdata.empty()) << "a binned 1D spectrum draws from its buffer";
  EXPECT_TRUE(s.Idata.empty());
  EXPECT_EQ(s.poly, nullptr);
  EXPECT_EQ(s.flags & (kSpecReal | kSpecComputed | kSpecBufferStale), kSpecReal | kSpecComputed);

  // The area between 10 and 0 ppm (points 83.33 .. 916.67) is kept.
  const double first = 1000 / 12.0, last = 11000 / 12.0;
  double area = data[83] * (84 - first) + data[916] * (last - 916);
  for (int i = 84; i < 916; ++i) area += data[i];
  const double q = 0.04 * 1000 / 12;
  EXPECT_NEAR(std::accumulate(s.buffer.begin(), s.buffer.end(), 0.0) * q, area, 1e-4 * area);
  // Each bin is the mean of what it covers: the first one, from 83.33 to 86.67.
  EXPECT_NEAR(s.buffer[0], (data[83] * (84 - first) + data[84] + data[85] + data[86] * (first + q - 86)) / q, 1e-4);
}

// A 2D spectrum binned along X, each row on its own; with offset bins the mean of the first and
// last k bins of each row is taken off. Whole rows binned keep their total.
TEST(MakeBins, BinsEveryRowOfA2DSpectrum) {
  const int n = 1000, rows = 3;
  Spectrum s;
  s.Xindex = 2;
  s.Yindex = 1;
  s.frame[0].pts = 2;  // hypercomplex: only the first block is binned
  s.flags = kSpecHypercomplex;
  s.frame[2] = {n, 10, 0, 500, {0, 0}, 0, 1, 'H', 0};
  s.frame[1] = {rows, 10, 0, 500, {0, 0}, 0, 1, 'H', 0};
  s.frame[3].pts = 1;
  std::mt19937 random(9);
  std::uniform_real_distribution<float> value(0, 10);
  for (int i = 0; i < 2 * n * rows; ++i) s.Rdata.push_back(value(random));
  s.Idata = s.Rdata;
  const std::vector<float> data = s.Rdata;

  Spectrum plain;
  plain.Xindex = 2;
  plain.Yindex = 1;
  plain.frame[0].pts = 1;
  for (int d = 1; d <= 3; ++d) plain.frame[d] = s.frame[d];
  plain.Rdata.assign(data.begin(), data.begin() + n * rows);

  const double bin = 10.0 / 256;  // 3.906 points
  ASSERT_EQ(MakeBins(plain, 0, 0, 10, bin), 0);
  ASSERT_EQ(plain.Rdata.size(), size_t(256 * rows));
  for (int r = 0; r < rows; ++r) {
    double total = std::accumulate(data.begin() + r * n, data.begin() + (r + 1) * n, 0.0);
    double bins = std::accumulate(plain.Rdata.begin() + r * 256, plain.Rdata.begin() + (r + 1) * 256, 0.0);
    EXPECT_NEAR(bins * 3.90625, total, 1e-5 * total) << "row " << r;
  }

  ASSERT_EQ(MakeBins(s, 8, 0, 10, bin), 0);
  EXPECT_EQ(s.frame[0].pts, 1);
  EXPECT_TRUE(s.Idata.empty());
  ASSERT_EQ(s.Rdata.size(), size_t(256 * rows));
  for (int r = 0; r < rows; ++r) {
    const float* row = &s.Rdata[r * 256];
    double edges = 0;
    for (int j = 0; j < 8; ++j) edges += row[j] + row[255 - j];
    EXPECT_NEAR(edges, 0, 1e-3) << "row " << r;
    EXPECT_NEAR(row[100] - row[50], plain.Rdata[r * 256 + 100] - plain.Rdata[r * 256 + 50], 1e-4);
  }
}

TEST(MakeBins, RefusesLimitsThatMakeNoBins) {
  struct {
    double low, high, bin;
  } cases[] = {{5, 5, 0.1}, {6, 5, 0.1}, {0, 10, 0}, {0, 10, -1}, {0, 10, NAN}, {0, INFINITY, 1}, {0, 10, 1e-12}};
  for (const auto& c : cases) {
    Spectrum s = OneD(100, 0, 10);
    const std::vector<float> R = s.Rdata;
    EXPECT_NE(MakeBins(s, 0, c.low, c.high, c.bin), 0) << c.low << " " << c.high << " " << c.bin;
    EXPECT_EQ(s.Rdata, R);
    EXPECT_EQ(s.frame[1].pts, 100);
  }
}
