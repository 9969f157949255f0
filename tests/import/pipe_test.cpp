// NMRPipe files built by the test writer, opened the user's way: byte order, dimensions of
// planes, series and transposed data, flags and the counts that make a file incoherent.
#include <map>

#include "core/preferences.h"
#include "tests/import/vendorwriters.h"
#include "tests/support/testsupport.h"

namespace {

// A 2D of 4 complex points x 3 rows: point k of row r is (r * 10 + k, -(r * 10 + k)), each row
// its real vector then its imaginary vector.
std::map<int, float> TwoDWords() {
  // The keys are positions of header words. Widths and lowest values are divided by the carriers:
  // 5000 / 500 = 10 and -1000 / 500 = -2 ppm in the direct dimension, 2500 / 125 = 20 and 250 /
  // 125 = 2 in the other. Word 157 holds 25 and is read back as 298.15, from Celsius to kelvin.
  return {{9, 2},       {99, 4},  {219, 3},   {119, 500}, {100, 5000}, {101, -1000}, {218, 125},
          {229, 2500},  {249, 250}, {157, 25}, {106, 0},  {220, 0},    {222, 0}};
}
std::vector<float> TwoDPoints() {
  std::vector<float> v;
  // The part loop lies between rows and points, so row 1 runs 10, 11, 12, 13, -10, -11, -12, -13.
  // In all 3 x 2 x 4 = 24 values are written.
  for (int r = 0; r < 3; ++r)
    for (int part = 0; part < 2; ++part)
      for (int k = 0; k < 4; ++k) v.push_back((part ? -1.0f : 1.0f) * static_cast<float>(r * 10 + k));
  return v;
}

class Pipe : public ::testing::Test {
 protected:
  void SetUp() override { SetUpPreferences(); }
  // Each call overwrites the same file, so a test can open many variants but has just the latest
  // one on disk.
  OpenedFile open(const std::map<int, float>& words, const std::vector<float>& points, bool little = true) {
    WriteTestFile(dir.file("test.fid"), PipeFileBytes(words, points, little));
    return OpenAsUser(dir.file("test.fid"));
  }
  TempDir dir;
  // Alerts gather here over the whole test, so a test that opens several files counts them
  // together.
  ScopedRecordingServices services;
};

}  // namespace

TEST_F(Pipe, ByteOrderTwinsGiveTheSameSpectrumAndOnlyTheNativeOneIsLittleEndian) {
  OpenedFile native = open(TwoDWords(), TwoDPoints(), true);
  OpenedFile swapped = open(TwoDWords(), TwoDPoints(), false);
  for (OpenedFile* o : {&native, &swapped}) {
    ASSERT_TRUE(o->result.fid);
    ASSERT_EQ(o->status, 0);
    const FID& f = *o->result.fid;
    EXPECT_EQ(f.label, "NMRPipe");
    // Masked to two bits, because the byte-order bit differs between the two files and is checked
    // after the loop.
    EXPECT_EQ(f.flags & (kFIDPipeComplex | kFIDInterleaved), kFIDPipeComplex | kFIDInterleaved);
    EXPECT_EQ(f.tIndex, 2);
    EXPECT_EQ(f.frame[2].pts, 4);
    EXPECT_FLOAT_EQ(f.frame[2].range, 10.0f);
    EXPECT_FLOAT_EQ(f.frame[2].start, -2.0f);
    EXPECT_EQ(f.frame[1].pts, 3);
    EXPECT_FLOAT_EQ(f.frame[1].MHz, 125.0f);
    EXPECT_FLOAT_EQ(f.frame[1].range, 20.0f);
    EXPECT_FLOAT_EQ(f.frame[1].start, 2.0f);
    ASSERT_TRUE(f.details);
    EXPECT_FLOAT_EQ(f.details->temperature, 298.15f);
    const Spectrum& s = o->spectrum;
    ASSERT_EQ(s.Rdata.size(), 12u);
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 4; ++k) {
        // The halves have opposite signs, so swapped real and imaginary vectors would show at each
        // point except the first, which is 0.
        EXPECT_EQ(s.Rdata[r * 4 + k], static_cast<float>(r * 10 + k));
        EXPECT_EQ(s.Idata[r * 4 + k], -static_cast<float>(r * 10 + k));
      }
  }
  EXPECT_TRUE(native.result.fid->flags & kFIDLittleEndian);
  EXPECT_FALSE(swapped.result.fid->flags & kFIDLittleEndian);
  EXPECT_TRUE(services->alerts.empty());
}

// Each row changes header words of the good 2D. More declared dimensions need not mean more
// frames: a plane of a 3D series remains a 2D, and a single row becomes a 1D.
TEST_F(Pipe, DimensionsOfPlanesSeriesRowsAndTransposedData) {
  struct Case {
    const char* what;
    std::map<int, float> changes;
    int frames, directPts, tIndex;
    float directMHz;
  } cases[] = {
      {"a 2D", {}, 2, 4, 2, 500},
      {"a plane of a 3D series", {{9, 3}, {442, 4}, {50, 2}}, 2, 4, 2, 500},
      {"a single row", {{219, 1}}, 1, 4, 1, 500},
      {"transposed", {{221, 1}}, 2, 4, 2, 125},
      {"transformed in both", {{220, 1}, {222, 1}, {106, 1}}, 2, 4, 0, 500},
      {"a 3D", {{9, 3}, {50, 1}, {10, 50}, {11, 1000}}, 3, 4, 3, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case keeps changes from carrying over. The assignment below replaces a
    // word or adds one the 2D lacks.
    std::map<int, float> words = TwoDWords();
    for (auto [k, v] : c.changes) words[k] = v;
    std::vector<float> points = TwoDPoints();
    if (c.frames == 3) points.insert(points.end(), points.begin(), points.end());
    OpenedFile o = open(words, points);
    ASSERT_TRUE(o.result.fid);
    ASSERT_EQ(o.status, 0);
    const FID& f = *o.result.fid;
    // The direct dimension takes the highest frame in use, so its index equals the number of
    // frames.
    EXPECT_EQ(f.Xindex, c.frames);
    EXPECT_EQ(f.frame[c.frames].pts, c.directPts);
    // Transposed data give 125 here, the carrier of the other dimension, while the direct point
    // count stays 4.
    EXPECT_EQ(f.frame[c.frames].MHz, c.directMHz);
    EXPECT_EQ(f.tIndex, c.tIndex);
    if (c.frames == 3) EXPECT_EQ(f.frame[1].pts, 2) << "a complex third dimension of 1 point is 2 rows";
  }
}

// Each file has one bad word: a fraction, a negative or huge count, 0 or 7 dimensions, a carrier
// of 0 or NaN. With 4 rows the header itself is plausible but asks for 4 x 2 x 4 = 32 values where
// 24 are stored.
TEST_F(Pipe, CountsAndCarriersThatCannotBeGiveNone) {
  const std::map<int, float> bad[] = {
      {{99, 4.5f}}, {{219, -3}}, {{9, 0}}, {{9, 7}}, {{119, 0}}, {{218, NAN}}, {{99, 1e12f}}, {{219, 4}},  // 4 rows: file too short
  };
  for (const auto& changes : bad) {
    std::map<int, float> words = TwoDWords();
    for (auto [k, v] : changes) words[k] = v;
    OpenedFile o = open(words, TwoDPoints());
    EXPECT_FALSE(o.result.fid) << changes.begin()->first;
  }
  // The total must match the number of files, one alert for each refusal.
  ASSERT_EQ(services->alerts.size(), std::size(bad));
  EXPECT_EQ(services->alerts[0].message, "This NMRPipe file seems incoherent");
}
