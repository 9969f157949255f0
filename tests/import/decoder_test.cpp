// The point decoder on small files whose values encode their own position, so that any wrong
// byte order, block handling or reordering shows.
#include <cmath>
#include <cstring>
#include <functional>

#include "import/decoder.h"
#include "tests/import/vendorfixtures.h"
#include "tests/support/testsupport.h"

namespace {

// A 1D descriptor of `complexPoints` interleaved (re, im) pairs.
FID Descriptor1D(const std::string& path, uint8_t type, int32_t points, uint32_t flags) {
  FID fid;
  fid.file = path;
  fid.numberType = type;
  fid.flags = flags;
  fid.frame[0].pts = fid.frame[2].pts = fid.frame[3].pts = 1;
  fid.frame[1].pts = points;
  fid.frame[1].range = 10;
  fid.frame[1].MHz = 400;
  fid.Xindex = 1;
  fid.tIndex = 1;
  fid.phaseable[0] = 1;
  return fid;
}

// Value of stored sample k: real part of point j is j + 1, imaginary -(j + 1) * 2, small enough
// for 16 bits.
double SampleValue(int64_t k) { return k % 2 == 0 ? k / 2 + 1 : -(k / 2 + 1) * 2.0; }

}  // namespace

TEST(Decoder, EverySampleFormatAndByteOrder) {
  TempDir dir;
  const int32_t points = 700;  // 1400 samples
  struct Case {
    const char* name;
    uint8_t type;
    int bytes;
    bool little;
    uint32_t extraFlags;
  } cases[] = {
      {"int32 LE", kInt32, 4, true, 0},       {"int32 BE", kInt32, 4, false, 0},
      {"int16 LE", kInt16, 2, true, 0},       {"int16 BE", kInt16, 2, false, 0},
      {"int24 LE", kInt24, 3, true, 0},       {"int24 BE", kInt24, 3, false, 0},
      {"float LE", kFloat32, 4, true, 0},     {"float BE", kFloat32, 4, false, 0},
      {"double LE", kFloat64, 8, true, 0},    {"double BE", kFloat64, 8, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes(12, 'h');  // a header to skip
    for (int64_t k = 0; k < 2 * points; ++k) {
      double v = SampleValue(k);
      uint64_t bits = c.type == kFloat32   ? BitsOf(static_cast<float>(v))
                      : c.type == kFloat64 ? BitsOf(v)
                                           : static_cast<uint64_t>(static_cast<int64_t>(v));
      PutBytes(bytes, bits, c.bytes, c.little);
    }
    std::string path = dir.file("fid");
    WriteTestFile(path, bytes);
    FID fid = Descriptor1D(path, c.type, points, c.little ? uint32_t(kFIDLittleEndian) : 0u);
    fid.header = 12;
    fid.blockSize = 256;  // many blocks and a short last one
    Spectrum s;
    ASSERT_EQ(ReadFID(fid, s), 0);
    ASSERT_EQ(s.Rdata.size(), size_t(points));
    ASSERT_EQ(s.Idata.size(), size_t(points));
    for (int32_t j = 0; j < points; ++j) {
      ASSERT_EQ(s.Rdata[j], j + 1) << j;
      ASSERT_EQ(s.Idata[j], -(j + 1) * 2.0f) << j;
    }
    EXPECT_EQ(s.buffer.size(), size_t(points));
    EXPECT_TRUE(s.flags & kSpecBufferStale);
  }
}

TEST(Decoder, TwentyFourBitAndXEasyEdgeValues) {
  const uint8_t raw24[] = {0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x01, 0x00, 0x00};
  float out[4];
  Extend24Bits(out, raw24, 4, true);
  EXPECT_EQ(out[0], 8388607);
  EXPECT_EQ(out[1], -1);
  EXPECT_EQ(out[2], -8388608);
  EXPECT_EQ(out[3], 1);
  Extend24Bits(out, raw24, 1, false);
  EXPECT_EQ(out[0], -129);  // FF FF 7F big-endian: 0xFFFF7F

  const uint8_t rawX[] = {1, 106, 95, 106, 2, 106, 0, 200, 96, 1, 3, 106};
  float x[6];
  DecodeXEasy16(x, rawX, 6);
  EXPECT_NEAR(x[0], 1.0, 1e-7);
  EXPECT_NEAR(x[1], -1.0, 1e-7);
  EXPECT_NEAR(x[2], std::sqrt(2.0), 1e-6);
  EXPECT_EQ(x[3], 0);
  EXPECT_EQ(x[4], 0);
  EXPECT_NEAR(x[5], 2.0, 1e-6);
}

TEST(Decoder, VaxFloatsAreScaledByTwoToTheTwenty) {
  // VAX F-floating 1.0: exponent 129, stored as the word 0x00004080 (little-endian 16-bit halves).
  struct Case {
    uint32_t word;
    double value;
  } cases[] = {{0x00004080, 1.0}, {0x0000C080, -1.0}, {0x00004180, 4.0}, {0x00004140, 3.0}, {0, 0.0}};
  for (const auto& c : cases) {
    float f;
    std::memcpy(&f, &c.word, 4);
    ConvertFromVax(&f, 1);
    EXPECT_EQ(f, c.value * 1048576.0) << std::hex << c.word;
  }
}

TEST(Decoder, PaddedRowsAndBlockHeadersAreSkipped) {
  // A 2D of 3 rows of 250 complex int32 points: 2000 bytes of data per row, padded to 2048.
  TempDir dir;
  const int rows = 3, pts = 250;
  std::string bytes;
  for (int r = 0; r < rows; ++r) {
    for (int k = 0; k < 2 * pts; ++k) PutBytes(bytes, static_cast<uint32_t>(r * 10000 + k), 4, true);
    bytes.append(48, '\x7f');
  }
  bytes.resize(bytes.size() - 48);  // the last row's padding may be missing
  WriteTestFile(dir.file("ser"), bytes);
  FID fid = Descriptor1D(dir.file("ser"), kInt32, pts, kFIDLittleEndian);
  fid.frame[1].pts = rows;
  fid.frame[2].pts = pts;
  fid.Xindex = 2;
  fid.Yindex = 1;
  fid.tIndex = 2;
  fid.blockSize = 2 * pts * 4;
  fid.blockHeader = 48;
  Spectrum s;
  ASSERT_EQ(ReadFID(fid, s), 0);
  ASSERT_EQ(s.Rdata.size(), size_t(rows * pts));
  for (int r = 0; r < rows; ++r)
    for (int j = 0; j < pts; ++j) {
      ASSERT_EQ(s.Rdata[r * pts + j], r * 10000 + 2 * j);
      ASSERT_EQ(s.Idata[r * pts + j], r * 10000 + 2 * j + 1);
    }
  EXPECT_TRUE(s.buffer.empty()) << "2D spectra have no display buffer";
}

TEST(Decoder, VarianBlocksWithTheirOwnHeaders) {
  // Three blocks of 4 complex points: int16 (scale 1), int32, floats, and one with no scans.
  TempDir dir;
  std::string bytes(32, '\0');  // file header
  auto block = [&bytes](int16_t scale, int16_t status, int32_t scans, std::function<void(std::string&)> data) {
    PutBytes(bytes, static_cast<uint16_t>(scale), 2, false);
    PutBytes(bytes, static_cast<uint16_t>(status), 2, false);
    PutBytes(bytes, 0, 2, false);
    PutBytes(bytes, 0, 2, false);
    PutBytes(bytes, static_cast<uint32_t>(scans), 4, false);
    bytes.append(16, '\0');
    data(bytes);
  };
  block(1, 0x0, 8, [](std::string& b) { for (int k = 0; k < 8; ++k) PutBytes(b, static_cast<uint16_t>(k - 4), 2, false); });
  block(0, 0x4, 8, [](std::string& b) { for (int k = 0; k < 8; ++k) PutBytes(b, static_cast<uint32_t>(100 + k), 4, false); });
  block(0, 0x4, 0, [](std::string& b) { for (int k = 0; k < 8; ++k) PutBytes(b, 0xDEADBEEF, 4, false); });
  block(0, 0x8, 8, [](std::string& b) { for (int k = 0; k < 8; ++k) PutBytes(b, BitsOf(0.5f * k), 4, false); });
  WriteTestFile(dir.file("fid"), bytes);

  // The int16 block first: read it alone (16-bit samples make their own block step).
  {
    std::string one = bytes.substr(0, 32 + 28 + 16);
    WriteTestFile(dir.file("fid16"), one);
    FID fid = Descriptor1D(dir.file("fid16"), kInt16, 4, kFIDVarianBinary);
    fid.header = 32;
    fid.blockSize = 16;
    Spectrum s;
    ASSERT_EQ(ReadFID(fid, s), 0);
    EXPECT_EQ(s.Rdata, (std::vector<float>{-8, -4, 0, 4}));
    EXPECT_EQ(s.Idata, (std::vector<float>{-6, -2, 2, 6}));
  }
  std::string rest = bytes.substr(0, 32) + bytes.substr(32 + 28 + 16);
  WriteTestFile(dir.file("fid32"), rest);
  FID fid = Descriptor1D(dir.file("fid32"), kInt32, 4, kFIDVarianBinary);
  fid.frame[1].pts = 3;
  fid.frame[2].pts = 4;
  fid.Xindex = 2;
  fid.Yindex = 1;
  fid.header = 32;
  fid.blockSize = 32;
  Spectrum s;
  ASSERT_EQ(ReadFID(fid, s), 0);
  EXPECT_EQ(s.Rdata, (std::vector<float>{100, 102, 104, 106, 0, 0, 0, 0, 0, 1, 2, 3}));
  EXPECT_EQ(s.Idata, (std::vector<float>{101, 103, 105, 107, 0, 0, 0, 0, 0.5, 1.5, 2.5, 3.5}));
}

TEST(Decoder, Reorderings) {
  TempDir dir;
  // Each case writes float32 little-endian values 0, 1, 2, ... and says where each lands.
  struct Case {
    const char* name;
    uint32_t flags;
    int32_t frames[4];  // pts of frames 0..3
    int8_t x, y, z;
    uint32_t blockSize;
    int8_t ftpref1;
    // expected real and imaginary value at (plane, row, column)
    std::function<float(int64_t index, bool imaginary)> expected;
  };
  const int64_t X = 4, Y = 2, Z = 2;
  Case cases[] = {
      {"halves", kFIDInterleaved, {1, 1, 3, 4}, 3, 2, 0, 0, 0,
       [](int64_t i, bool im) { return static_cast<float>(im ? 12 + i : i); }},
      {"pipe rows", kFIDInterleaved | kFIDPipeComplex, {1, 1, 3, 4}, 3, 2, 0, 0, 0,
       [](int64_t i, bool im) { return static_cast<float>((i / 4) * 8 + (i % 4) + (im ? 4 : 0)); }},
      // Varian 3D: planes of 2 rows; the file alternates rows of the two planes of a region.
      {"varian cube", kFIDVarianBinary, {1, int32_t(Z), int32_t(Y), int32_t(X)}, 3, 2, 1, 1u << 20, 0,
       [](int64_t i, bool im) {
         int64_t plane = i / (Y * X), row = (i / X) % Y, col = i % X;
         int64_t fileRow = row * 2 + (plane % 2);  // interleaved rows within the region
         return static_cast<float>(2 * (fileRow * X + col) + (im ? 1 : 0));
       }},
      {"varian cube, paired rows", kFIDVarianBinary, {1, int32_t(Z), int32_t(Y), int32_t(X)}, 3, 2, 1, 1u << 20, 0x10,
       [](int64_t i, bool im) {
         int64_t plane = i / (Y * X), row = (i / X) % Y, col = i % X;
         int64_t fileRow = plane * 2 + row;  // units of two rows: the planes follow each other
         return static_cast<float>(2 * (fileRow * X + col) + (im ? 1 : 0));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int64_t total = 2;
    for (int32_t p : c.frames) total *= p;
    std::string bytes;
    bool varian = c.flags & kFIDVarianBinary;
    if (varian) {
      // One block with a header holding everything, big-endian floats (status 0x8).
      bytes.assign(32, '\0');
      PutBytes(bytes, 0, 2, false);
      PutBytes(bytes, 0x8, 2, false);
      PutBytes(bytes, 0, 4, false);
      PutBytes(bytes, 1, 4, false);
      bytes.append(16, '\0');
      for (int64_t k = 0; k < total; ++k) PutBytes(bytes, BitsOf(static_cast<float>(k)), 4, false);
    } else {
      for (int64_t k = 0; k < total; ++k) PutBytes(bytes, BitsOf(static_cast<float>(k)), 4, true);
    }
    WriteTestFile(dir.file("data"), bytes);
    FID fid;
    fid.file = dir.file("data");
    fid.numberType = kFloat32;
    fid.flags = c.flags | (varian ? 0u : uint32_t(kFIDLittleEndian));
    for (int i = 0; i < 4; ++i) fid.frame[i].pts = c.frames[i];
    fid.Xindex = c.x;
    fid.Yindex = c.y;
    fid.Zindex = c.z;
    fid.tIndex = 3;
    fid.FTpref[1] = c.ftpref1;
    fid.header = varian ? 32 : 0;
    fid.blockSize = varian ? static_cast<uint32_t>(total * 4) : c.blockSize;
    Spectrum s;
    ASSERT_EQ(ReadFID(fid, s), 0);
    ASSERT_EQ(s.Rdata.size(), size_t(total / 2));
    for (int64_t i = 0; i < total / 2; ++i) {
      ASSERT_EQ(s.Rdata[i], c.expected(i, false)) << i;
      ASSERT_EQ(s.Idata[i], c.expected(i, true)) << i;
    }
  }
}

TEST(Decoder, RanceKayTilesAndJeolRows) {
  // Rance-Kay recombination of one pair of planes.
  {
    NMRFrame f[4];
    f[1].pts = 2;
    f[2].pts = 1;
    f[3].pts = 2;
    std::vector<float> R{1, 2, 10, 20}, I{3, 4, 30, 40};
    RanceShuffle(R.data(), I.data(), f);
    EXPECT_EQ(R, (std::vector<float>{1 - 10, 2 - 20, 3 + 30, 4 + 40}));
    EXPECT_EQ(I, (std::vector<float>{3 - 30, 4 - 40, -(1 + 10), -(2 + 20)}));
  }
  TempDir dir;
  // Square tiles: 4 x 4 real matrix in 2 x 2 tiles (block size 32 bytes gives tile edge 2).
  {
    std::string bytes;
    // Tile t of tile row r holds, row by row, the values r*100 + t*10 + (row*2 + col).
    for (int r = 0; r < 2; ++r)
      for (int t = 0; t < 2; ++t)
        for (int k = 0; k < 4; ++k) PutBytes(bytes, BitsOf(static_cast<float>(r * 100 + t * 10 + k)), 4, true);
    WriteTestFile(dir.file("tiles"), bytes);
    FID fid;
    fid.file = dir.file("tiles");
    fid.numberType = kFloat32;
    fid.flags = kFIDLittleEndian | kFIDRealOnly | kFIDBlockMatrix;
    fid.frame[0].pts = fid.frame[3].pts = 1;
    fid.frame[1].pts = 4;
    fid.frame[2].pts = 4;
    fid.Xindex = 2;
    fid.Yindex = 1;
    fid.blockSize = 32;
    Spectrum s;
    ASSERT_EQ(ReadFID(fid, s), 0);
    for (int row = 0; row < 4; ++row)
      for (int col = 0; col < 4; ++col)
        EXPECT_EQ(s.Rdata[row * 4 + col], (row / 2) * 100 + (col / 2) * 10 + (row % 2) * 2 + col % 2)
            << row << "," << col;
  }
  // Jeol Delta phase-sensitive rows: 4 rows of 2 points, interleaved (re, im) pairs.
  {
    std::string bytes;
    for (int k = 0; k < 16; ++k) PutBytes(bytes, BitsOf(static_cast<float>(k)), 4, true);
    WriteTestFile(dir.file("jeol"), bytes);
    FID fid;
    fid.file = dir.file("jeol");
    fid.numberType = kFloat32;
    fid.flags = kFIDLittleEndian | kFIDJeolPhaseSensitive2D;
    fid.frame[0].pts = fid.frame[3].pts = 1;
    fid.frame[1].pts = 4;
    fid.frame[2].pts = 2;
    fid.Xindex = 2;
    fid.Yindex = 1;
    fid.tIndex = 1;
    Spectrum s;
    ASSERT_EQ(ReadFID(fid, s), 0);
    // Before: R rows {0,2} {4,6} {8,10} {12,14}, I rows {1,3} {5,7} {9,11} {13,15}.
    EXPECT_EQ(s.Rdata, (std::vector<float>{0, 2, 1, 3, 4, 6, 5, 7}));
    EXPECT_EQ(s.Idata, (std::vector<float>{8, 10, 9, 11, 12, 14, 13, 15}));
  }
}

TEST(Decoder, GeneratedAndInMemoryPoints) {
  auto blank = EmptyBox(nullptr, nullptr);
  Spectrum s;
  ASSERT_EQ(ReadFID(*blank, s), 0);
  ASSERT_EQ(s.Rdata.size(), 64u);
  EXPECT_EQ(s.Rdata[0], 31 * 4096);
  EXPECT_EQ(s.Rdata[1], -30 * 4096);
  EXPECT_EQ(s.Rdata[31], 0);
  for (int k = 32; k < 64; ++k) EXPECT_EQ(s.Rdata[k], 0);
  EXPECT_TRUE(s.flags & kSpecReal);

  // Points in memory are there for every read: a reload gets them again.
  FID mem = Descriptor1D("", kInMemory, 3, kFIDRealOnly);
  mem.extra = std::vector<float>{1, 2, 3};
  Spectrum first, second;
  ASSERT_EQ(ReadFID(mem, first), 0);
  first.Rdata[0] = 99;  // processing the first spectrum leaves the descriptor's points alone
  ASSERT_EQ(ReadFID(mem, second), 0);
  EXPECT_EQ(second.Rdata, (std::vector<float>{1, 2, 3}));
}

TEST(Decoder, DigitalFilterShiftIsMeasuredOnce) {
  // The largest magnitude sits at start + 10; the jump that ends the filter delay is found there.
  std::vector<float> data(200, 1.0f);
  const int start = 16;
  for (int i = 0; i < 10; ++i) data[start + i] = 1.0f;
  data[start + 10] = 100.0f;
  EXPECT_EQ(MeasureTimeShift(data.data(), 200, start), start + 10);
  std::vector<float> flat(200, 1.0f);
  EXPECT_EQ(MeasureTimeShift(flat.data(), 200, start), 0);
  // A noisy FID whose largest point lies anywhere after the delay: the jump that ends it.
  std::vector<float> noisy(200, 0.01f);
  for (int i = 20; i < 200; ++i) noisy[i] = 0.35f + 0.02f * ((i * 7) % 5);
  EXPECT_EQ(MeasureTimeShift(noisy.data(), 200, start), 20);
  EXPECT_EQ(MeasureTimeShift(flat.data(), 20, start), 0) << "too short: nothing read past the end";

  TempDir dir;
  std::string bytes;
  for (int k = 0; k < 256; ++k) {
    PutBytes(bytes, BitsOf(k == 2 * (start + 10) ? 100.0f : 1.0f), 4, true);
  }
  WriteTestFile(dir.file("fid"), bytes);
  FID fid = Descriptor1D(dir.file("fid"), kFloat32, 128, kFIDLittleEndian | kFIDMeasureTimeShift);
  Spectrum s;
  ASSERT_EQ(ReadFID(fid, s), 0);
  EXPECT_EQ(s.frame[1].timeshift, -(start + 10));
  EXPECT_EQ(fid.frame[1].timeshift, -(start + 10));
  EXPECT_FALSE(fid.flags & kFIDMeasureTimeShift);
}

TEST(Decoder, BadDescriptorsFailWithTheAlert) {
  ScopedRecordingServices rec;
  TempDir dir;
  WriteTestFile(dir.file("short"), std::string(100, '\0'));
  struct Case {
    const char* name;
    std::function<void(FID&)> change;
    int status;
  } cases[] = {
      {"file shorter than the frames", [](FID&) {}, -39},
      {"missing file", [](FID& f) { f.file += ".missing"; }, -43},
      {"zero points", [](FID& f) { f.frame[1].pts = 0; }, -50},
      {"negative points", [](FID& f) { f.frame[1].pts = -5; }, -50},
      {"no X dimension", [](FID& f) { f.Xindex = 0; }, -50},
      {"same dimension twice", [](FID& f) { f.Yindex = 1; }, -50},
      {"header past the end", [&](FID& f) { f.frame[1].pts = 10; f.header = 1000; }, -39},
      {"padding that swallows the data", [](FID& f) {
         f.frame[1].pts = 10; f.blockSize = 8; f.blockHeader = 1000; }, -39},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rec->alerts.clear();
    FID fid = Descriptor1D(dir.file("short"), kInt32, 1000, kFIDLittleEndian);
    c.change(fid);
    Spectrum s;
    EXPECT_EQ(ReadFID(fid, s), c.status);
    ASSERT_EQ(rec->alerts.size(), 1u);
    EXPECT_EQ(rec->alerts[0].title, "Failed to Read the file");
    EXPECT_EQ(rec->alerts[0].message, "Error found while trying to read the data-points");
  }
  // Sizes that overflow are a memory shortage, reported without a message.
  rec->alerts.clear();
  FID huge = Descriptor1D(dir.file("short"), kInt32, INT32_MAX, kFIDLittleEndian);
  huge.frame[2].pts = INT32_MAX;
  huge.frame[3].pts = INT32_MAX;
  huge.Yindex = 2;
  huge.Zindex = 3;
  Spectrum s;
  EXPECT_EQ(ReadFID(huge, s), -108);
  EXPECT_TRUE(rec->alerts.empty());
}
