// The Jeol Delta and GX importers on small files written for each case, decoded through the
// point decoder, and on the real Delta files.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "import/decoder.h"
#include "import/nucleusname.h"
#include "import/importers.h"
#include "tests/import/vendorfixtures.h"
#include "tests/support/testsupport.h"

namespace {

// Handed through Decode to FinishForTest; the Delta tests pass the first and the GX test the
// second.
constexpr int kDeltaCode = 13, kGXCode = 14;

// Finishes the caller's FID in place and then reads it, so flags settled while finishing, such as
// the byte order, can be tested only after this call. Alerts are recorded from the reading onward,
// not during the finishing. The checks here do not stop the test, so callers assert the sizes of
// the result before indexing into it.
Spectrum Decode(FID& fid, int code) {
  FinishForTest(fid, code);
  Spectrum s;
  ScopedRecordingServices services;
  EXPECT_EQ(ReadFID(fid, s), 0);
  EXPECT_TRUE(services->alerts.empty());
  return s;
}

// A 2D time-domain set: axis 0 of x points (1H, 10000 Hz), axis 1 of y points (13C).
DeltaSet Delta2D(uint8_t format, uint32_t x, uint32_t y, bool phaseSensitive) {
  DeltaSet set;
  set.format = format;
  // Type 3 makes axis 1 phase-sensitive: y then counts complex points, and the importer is
  // expected to describe 2 y rows.
  set.types[1] = phaseSensitive ? 3 : 1;
  // The offsets are inclusive: x points run from 0 to x - 1.
  set.offsetStop[0] = x - 1;
  set.offsetStop[1] = y - 1;
  // The stop is the time of the last point, so the width is (points - 1) / stop: 63 / 0.0063 s =
  // 10000 Hz for 64 points. The 5e-5 s of axis 1 gives 20000 Hz in the same way, whatever y is.
  set.axisStop[0] = (x - 1) * 1e-4;
  set.axisStop[1] = (y - 1) * 5e-5;
  set.base[1] = 100.0;
  set.zero[1] = 0.6;
  set.yDomain = "13C";
  return set;
}

}  // namespace

TEST(JeolDelta, OneDimensionalDescriptorAndPoints) {
  TempDir dir;
  for (bool little : {true, false}) {
    SCOPED_TRACE(little ? "little-endian points" : "big-endian points");
    DeltaSet set;
    set.little = little;
    auto fid = JeolFile(WriteDeltaSet(dir.file("one.jdf"), set));
    // The whole flag word is compared, so a flag set in addition fails the test as much as a
    // missing one.
    ASSERT_TRUE(fid);
    EXPECT_EQ(fid->flags, uint32_t(kFIDLooseNativeFile | kFIDOldExtrasWaiting | kFIDHasTitle | kFIDInterleaved |
                                   (little ? uint32_t(kFIDLittleEndian) : 0u)));
    EXPECT_EQ(fid->numberType, kFloat64);
    EXPECT_EQ(fid->header, 4096u);
    EXPECT_EQ(fid->blockSize, 8192u);
    EXPECT_EQ(fid->tIndex, 1);
    EXPECT_EQ(fid->FTpref[1], 32);
    const NMRFrame& f = fid->frame[1];
    EXPECT_EQ(f.pts, 64);
    EXPECT_FLOAT_EQ(f.MHz, 400);
    // 63 dwell times of 100 microseconds: 10000 Hz, 25 ppm; zero frequency at 0.4 of the axis.
    EXPECT_FLOAT_EQ(f.range, 25);
    // The start is (zero position - 0.5) x range: (0.4 - 0.5) x 25 = -2.5 ppm. The 0.6 that
    // Delta2D sets gives (0.6 - 0.5) x 200 = 20 ppm.
    EXPECT_FLOAT_EQ(f.start, -2.5f);
    EXPECT_EQ(NucleusText(f), "1H");
    EXPECT_EQ(f.timeshift, 0);
    // Title and comment come back as one text, joined by a carriage return.
    EXPECT_EQ(NMRtitle(*fid), "delta title\rits comment");
    Spectrum s = Decode(*fid, kDeltaCode);
    ASSERT_EQ(s.Rdata.size(), 64u);
    ASSERT_EQ(s.Idata.size(), 64u);
    for (int c = 0; c < 64; ++c) {
      // DeltaValue takes the part (0 real, 1 imaginary), the row and the column. The comparison is
      // exact, which needs fixture values that a float holds without rounding.
      EXPECT_EQ(s.Rdata[c], DeltaValue(0, 0, c)) << c;
      EXPECT_EQ(s.Idata[c], DeltaValue(1, 0, c)) << c;
    }
  }
}

TEST(JeolDelta, DigitalFilterDelay) {
  TempDir dir;
  const std::string threeStages = FilterDescription({10, 20, 30}, {2, 4, 8});
  // 30 / (2 x 8) + 20 / (2 x 4 x 8) + 10 / (2 x 2 x 4 x 8)
  const double threeStageDelay = 30.0 / 16 + 20.0 / 64 + 10.0 / 128;
  // Here delay is a positive number of points, and measure tells whether the shift must be found
  // from the data instead. That is expected when the filter is TRUE but its description yields no
  // positive delay; with FALSE or no parameter there is neither delay nor measuring.
  struct Case {
    const char* name;
    std::string filter, description;
    bool beyondHeader;
    double delay;
    bool measure;
  } cases[] = {
      {"TRUE with a readable description", "TRUE", threeStages, false, threeStageDelay, false},
      {"one stage", "TRUE", FilterDescription({12}, {3}), false, 2.0, false},
      {"FALSE", "FALSE", threeStages, false, 0, false},
      {"no DIGITAL_FILTER parameter", "", threeStages, false, 0, false},
      {"TRUE without a description", "TRUE", "", false, 0, true},
      {"a zero factor", "TRUE", FilterDescription({10, 20}, {2, 0}), false, 0, true},
      {"zero orders: no delay", "TRUE", FilterDescription({0, 0}, {2, 2}), false, 0, true},
      {"a negative factor", "TRUE", FilterDescription({10, 20}, {2, -4}), false, 0, true},
      {"a stage count beyond reason", "TRUE", FilterDescription(std::vector<int>(40, 1), std::vector<int>(40, 2)),
       false, 0, true},
      {"the parameter past byte 3000 of the header", "TRUE", threeStages, true, threeStageDelay, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeltaSet set;
    set.filter = c.filter;
    set.filterDescription = c.description;
    set.filterBeyondHeader = c.beyondHeader;
    auto fid = JeolFile(WriteDeltaSet(dir.file("filter.jdf"), set));
    ASSERT_TRUE(fid);
    // The delay is stored as a negative time shift. Without a delay the expected value is negative
    // zero, which compares equal to zero.
    EXPECT_FLOAT_EQ(fid->frame[1].timeshift, -c.delay);
    EXPECT_EQ(bool(fid->flags & kFIDMeasureTimeShift), c.measure);
  }
}

TEST(JeolDelta, TiledAxesAcceptedAndRefused) {
  TempDir dir;
  // An axis longer than a tile must be a whole number of tiles, while a shorter one is accepted
  // and padded: 70 = 2 x 32 + 6 is refused, 16 is not. The 48 points of the small format are 12
  // whole tiles of 4, so that case is refused for its size and not for a remainder.
  struct Case {
    const char* name;
    uint8_t format;
    uint32_t x, y;
    bool accepted;
  } cases[] = {
      {"64 x 64 in 32-point tiles", 2, 64, 64, true},
      {"100 points on axis 1: not whole tiles", 2, 64, 100, false},
      {"16 points on axis 1: shorter than a tile", 2, 64, 16, true},
      {"70 points on axis 0", 2, 70, 32, false},
      {"small 2D in 4-point tiles", 12, 8, 16, true},
      {"small 2D, 48 points on axis 0", 12, 48, 8, false},
      {"an unknown data format", 5, 64, 64, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeltaSet set = Delta2D(c.format, c.x, c.y, false);
    auto fid = JeolFile(WriteDeltaSet(dir.file("tiles.jdf"), set));
    ASSERT_EQ(bool(fid), c.accepted);
    // A refused file gives a null pointer, so there is nothing further to look at.
    if (!fid) continue;
    EXPECT_TRUE(fid->flags & kFIDBlockMatrix);
    // One tile of 8-byte values: 4 x 4 x 8 = 128 bytes or 32 x 32 x 8 = 8192 bytes.
    EXPECT_EQ(fid->blockSize, c.format == 12 ? 128u : 8192u);
    // The axes change places: axis 0 of the file becomes frame 2 and axis 1 becomes frame 1. In a
    // 1D file axis 0 is frame 1.
    EXPECT_EQ(fid->frame[2].pts, int32_t(c.x));
    EXPECT_EQ(fid->frame[1].pts, int32_t(c.y));
    EXPECT_EQ(fid->tIndex, 2);
    EXPECT_EQ(fid->FTpref[1], 1);
    EXPECT_EQ(fid->FTpref[2], 32);
    EXPECT_EQ(FidDimensionality(*fid), 2);
    EXPECT_EQ(NucleusText(fid->frame[1]), "13C");
    EXPECT_FLOAT_EQ(fid->frame[1].MHz, 100);
    EXPECT_FLOAT_EQ(fid->frame[1].range, 20000.0f / 100);
    EXPECT_FLOAT_EQ(fid->frame[1].start, 0.1f * 200);
  }
  // A 1D file has no tiles: any length.
  DeltaSet set;
  // 100 points are no multiple of 32, which a tiled axis of this length would need. The stop time
  // moves along with the count to keep 99 intervals of 100 microseconds.
  set.offsetStop[0] = 99;
  set.axisStop[0] = 99e-4;
  auto fid = JeolFile(WriteDeltaSet(dir.file("hundred.jdf"), set));
  ASSERT_TRUE(fid);
  EXPECT_EQ(fid->frame[1].pts, 100);
}

TEST(JeolDelta, ExactTiledAndPhaseSensitiveDecode) {
  TempDir dir;
  struct Case {
    const char* name;
    uint8_t format;
    uint32_t x, y;
    bool phaseSensitive;
  } cases[] = {
      {"2 x 2 tiles of 32 x 32", 2, 64, 64, false},
      {"2 x 4 tiles of 4 x 4", 12, 8, 16, false},
      {"phase-sensitive, 32 x 32 tiles", 2, 32, 32, true},
      {"phase-sensitive, 4 x 4 tiles", 12, 8, 4, true},
      // Axes shorter than a tile: padded tiles in the file.
      {"16 points on axis 1", 2, 64, 16, false},
      {"20 points on axis 0, 8 on axis 1", 2, 20, 8, false},
      {"small 2D of 6 x 10 points", 12, 6, 10, false},
      {"phase-sensitive, 8 points on axis 1", 2, 32, 8, true},
      {"phase-sensitive small 2D of 6 x 3 points", 12, 6, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto fid = JeolFile(WriteDeltaSet(dir.file("exact.jdf"), Delta2D(c.format, c.x, c.y, c.phaseSensitive)));
    ASSERT_TRUE(fid);
    // A phase-sensitive axis of y complex points is stored as 2 y rows, and the decoded matrix
    // keeps that number.
    const int64_t X = c.x, rows = c.phaseSensitive ? 2 * c.y : c.y;
    EXPECT_EQ(fid->frame[1].pts, rows);
    EXPECT_EQ(bool(fid->flags & kFIDJeolPhaseSensitive2D), c.phaseSensitive);
    EXPECT_EQ(fid->FTpref[1], c.phaseSensitive ? 33 : 1);
    // The width of the phase-sensitive axis comes from its complex points, not its rows.
    EXPECT_FLOAT_EQ(fid->frame[1].range * fid->frame[1].MHz, 20000);
    Spectrum s = Decode(*fid, kDeltaCode);
    ASSERT_EQ(s.Rdata.size(), size_t(X * rows));
    ASSERT_EQ(s.Idata.size(), size_t(X * rows));
    // Stored row k and stored row half + k belong to the same complex point of axis 1.
    const int64_t half = rows / 2;
    // A wrong row is reported once, at its first bad column, and the loop ends after five such
    // rows, so a broken tile order does not flood the log.
    int wrong = 0;
    for (int64_t r = 0; r < rows && wrong < 5; ++r)
      for (int64_t col = 0; col < X; ++col) {
        // Rows as stored: part 0 (real halves) and part 1; phase-sensitive rows regrouped.
        double re = DeltaValue(0, r, col), im = DeltaValue(1, r, col);
        // Decoded rows 2k and 2k + 1 both come from point k: the even row pairs stored rows k and
        // half + k of part 0, the odd row the same two of part 1. With 64 rows, decoded row 5 has
        // k = 2, so its real values are part 1 row 2 and its imaginary values part 1 row 34.
        if (c.phaseSensitive) {
          int64_t k = r / 2;
          re = r % 2 == 0 ? DeltaValue(0, k, col) : DeltaValue(1, k, col);
          im = r % 2 == 0 ? DeltaValue(0, half + k, col) : DeltaValue(1, half + k, col);
        }
        if (s.Rdata[r * X + col] != re || s.Idata[r * X + col] != im) {
          ADD_FAILURE() << "row " << r << " column " << col << ": " << s.Rdata[r * X + col] << ", "
                        << s.Idata[r * X + col] << " instead of " << re << ", " << im;
          ++wrong;
          break;
        }
      }
  }
  // The phase-sensitive axis of 64 points describes 128 rows.
  auto fid = JeolFile(WriteDeltaSet(dir.file("ps.jdf"), Delta2D(2, 32, 64, true)));
  ASSERT_TRUE(fid);
  EXPECT_EQ(fid->frame[1].pts, 128);
  // The padding is part of the file: without it the points are not all there.
  DeltaSet cut = Delta2D(2, 64, 16, false);
  // Room for the 64 x 16 points alone, in two parts of 8-byte values: 16384 bytes. With axis 1
  // padded to a full tile of 32 the data take 32768.
  cut.truncateTo = cut.dataStart + 64 * 16 * 2 * 8;
  EXPECT_FALSE(JeolFile(WriteDeltaSet(dir.file("cut.jdf"), cut)));
}

TEST(JeolDelta, ProcessedAndIndexAxes) {
  TempDir dir;
  // A processed 1D whose axis is in Hz: 4000 .. -400 Hz at 400 MHz is 10 .. -1 ppm.
  DeltaSet processed;
  processed.units[0] = 13;
  processed.axisStart[0] = 4000;
  processed.axisStop[0] = -400;
  auto fid = JeolFile(WriteDeltaSet(dir.file("hz.jdf"), processed));
  ASSERT_TRUE(fid);
  EXPECT_EQ(fid->tIndex, 0);
  // (4000 + 400) Hz / 400 MHz = 11 ppm. The start is the low end of the axis, although the file
  // gives the high end first.
  EXPECT_FLOAT_EQ(fid->frame[1].range, 11);
  EXPECT_FLOAT_EQ(fid->frame[1].start, -1);
  EXPECT_EQ(NucleusText(fid->frame[1]), "1H");

  // In ppm: taken as they are.
  processed.units[0] = 26;
  // The same set is used again with its 400 MHz, so a second division by the frequency would show
  // up in the range.
  processed.axisStart[0] = 10;
  processed.axisStop[0] = -1;
  fid = JeolFile(WriteDeltaSet(dir.file("ppm.jdf"), processed));
  ASSERT_TRUE(fid);
  EXPECT_FLOAT_EQ(fid->frame[1].range, 11);
  EXPECT_FLOAT_EQ(fid->frame[1].start, -1);

  // A time-domain second axis without a frequency: an index axis (an arrayed series).
  DeltaSet arrayed = Delta2D(12, 8, 8, false);
  // Only the frequency is taken away; the axis keeps its time-domain limits, which must then not
  // be turned into a width.
  arrayed.base[1] = 0;
  fid = JeolFile(WriteDeltaSet(dir.file("arrayed.jdf"), arrayed));
  ASSERT_TRUE(fid);
  const NMRFrame& index = fid->frame[1];
  EXPECT_EQ(index.atom, '.');
  EXPECT_EQ(index.MHz, 1);
  // One unit for each of the 8 rows, with the start at minus their number. Such an axis does not
  // count as a dimension, so the set is 1D below.
  EXPECT_EQ(index.range, 8);
  EXPECT_EQ(index.start, -8);
  EXPECT_EQ(FidDimensionality(*fid), 1);
}

TEST(JeolDelta, NucleusNames) {
  struct Case {
    const char* text;
    const char* nucleus;
  } cases[] = {
      {"1H", "1H"},           {"13C     ", "13C"},    {"29Si", "29Si"},       {"Fluorine19", "19F"},
      {"Carbon13", "13C"},    {"Phosphorus31", "31P"}, {"Proton", "1H"},       {"Deuterium", "2H"},
      {"H1", "1H"},           {"Si29", "29Si"},       {"", ""},               {"???", ""},
      {"Unobtainium7", "Un"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The mass may stand before or after the symbol or the element's name, and trailing blanks do
    // not matter. An unknown name keeps its first two letters but loses its number: "Unobtainium7"
    // gives "Un". Text without letters gives nothing.
    NucleusSymbol n = ReadNucleusName(c.text);
    NMRFrame f;
    f.mass = n.mass;
    f.atom = n.atom;
    f.lower = n.lower;
    // NucleusText reads a frame, so the symbol's three fields are copied into an otherwise default
    // one.
    EXPECT_EQ(NucleusText(f), c.nucleus);
  }
}

TEST(JeolDelta, BadFilesGiveNone) {
  TempDir dir;
  struct Case {
    const char* name;
    std::function<void(DeltaSet&)> change;
  } cases[] = {
      {"points missing at the end", [](DeltaSet& s) { s.truncateTo = 4096 + 64 * 16 - 8; }},
      {"offset stop before offset start", [](DeltaSet& s) { s.offsetStart[0] = 10; s.offsetStop[0] = 5; }},
      {"huge offsets", [](DeltaSet& s) { s.offsetStop[0] = 0xFFFFFFF0u; s.values = {0.0}; }},
      {"data start beyond the file", [](DeltaSet& s) { s.truncateTo = 4000; }},
      {"no acquisition time", [](DeltaSet& s) { s.axisStop[0] = 0; }},
      {"frequency not a number", [](DeltaSet& s) { s.base[0] = std::nan(""); }},
      {"processed axis in Hz without a frequency", [](DeltaSet& s) { s.units[0] = 13; s.base[0] = 0; }},
      {"data format 0", [](DeltaSet& s) { s.format = 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh default set, which is a readable file, so the refusal comes
    // from that one change. The first case, for instance, cuts 8 bytes off 64 points of 16 bytes,
    // which is just the last value.
    DeltaSet set;
    c.change(set);
    EXPECT_FALSE(JeolFile(WriteDeltaSet(dir.file("bad.jdf"), set)));
  }
  WriteTestFile(dir.file("short.jdf"), std::string(2999, 'J'));
  EXPECT_FALSE(JeolFile(dir.file("short.jdf"))) << "shorter than the header";
  EXPECT_FALSE(JeolFile(dir.file("absent.jdf")));
}

TEST(JeolDelta, RealFilesAgreeWithTheirHeaders) {
  struct Case {
    const char* file;
    double base, sweep, offset;  // MHz; "X_SWEEP" (Hz) and "X_OFFSET" (ppm) of the parameters
    const char* nucleus;
  } cases[] = {
      {"jeol/rutin_1h/rutin_1h.jdf", 399.78219837825003, 10016.02564102564, 9.0, "1H"},
      {"jeol/rutin_13c/rutin_13c.jdf", 100.52530332516541, 31565.656565656565, 100.0, "13C"},
      {"jeol/fluorine_19f/fluorine.jdf", 470.3635083723063, 120192.30769230769, -100.0, "19F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Skipping leaves the whole test, so a missing file also passes over the ones after it in the
    // table.
    if (!SharedDataExists(c.file)) GTEST_SKIP() << "shared data not found: " << SharedDataPath(c.file);
    auto fid = JeolFile(SharedDataPath(c.file));
    ASSERT_TRUE(fid);
    const NMRFrame& f = fid->frame[1];
    EXPECT_EQ(f.pts, 32768);
    EXPECT_FLOAT_EQ(f.MHz, c.base);
    EXPECT_NEAR(f.range * f.MHz, c.sweep, c.sweep * 1e-6);
    // The offset parameter is the centre of the spectrum, half a range above the start. For the
    // first file the range is 10016.03 / 399.782 = 25.054 ppm, so the start lies near 9 - 12.527 =
    // -3.527 ppm.
    EXPECT_NEAR(f.start + f.range / 2, c.offset, 1e-4);
    EXPECT_EQ(NucleusText(f), c.nucleus);
    EXPECT_EQ(fid->tIndex, 1);
    EXPECT_TRUE(fid->flags & kFIDLittleEndian);
    // The filter's named "orders" (2 54 73) and "factors" (8 2): 73 / (2 2) + 54 / (2 8 2) points.
    EXPECT_FALSE(fid->flags & kFIDMeasureTimeShift);
    // 18.25 + 1.6875 = 19.9375. The leading 2 of the orders counts the stages and is not an order
    // itself.
    EXPECT_FLOAT_EQ(f.timeshift, -19.9375f);
    Spectrum s = Decode(*fid, kDeltaCode);
    ASSERT_EQ(s.Rdata.size(), 32768u);
    ASSERT_EQ(s.Idata.size(), 32768u);
    // Points 100 of the real and imaginary halves, read here from the file itself.
    std::string bytes = ReadTestFile(SharedDataPath(c.file));
    double re, im;
    // The data begin at byte 16384 with all 32768 real values, followed by the imaginary ones. The
    // bytes are copied unswapped, so this check needs a little-endian host, like the file.
    std::memcpy(&re, bytes.data() + 16384 + 8 * 100, 8);
    std::memcpy(&im, bytes.data() + 16384 + 8 * (32768 + 100), 8);
    EXPECT_EQ(s.Rdata[100], static_cast<float>(re));
    EXPECT_EQ(s.Idata[100], static_cast<float>(im));
  }
}

// ---- Jeol GX.

namespace {

// The order matters: the reader looks for its keys in sequence, and one that stands out of place
// is missed. POINT counts real and imaginary values separately, so 64 means 32 complex points.
const std::vector<std::pair<std::string, std::string>> kGXLines = {
    {"ACQTM", "1.2"},  {"CLFRQ", "1200.5"}, {"COMNT", "my comment"}, {"FREQU", "8000"}, {"OBFRQ", "399.8"},
    {"OBNUC", "1H"},   {"POINT", "64"},     {"SLVNT", "CDCL3 solvent"}, {"TEMP.", "25.0"}, {"ZZZZZ", "end"},
};

// Complex points of little-endian 32-bit integers: re k + 1, im -(k + 1).
std::string GXData(int points = 32) {
  std::string d;
  for (int k = 0; k < points; ++k) {
    PutBytes(d, static_cast<uint32_t>(k + 1), 4, true);
    // The cast wraps the negative number to its 32-bit two's complement form: -1 is written as
    // FFFFFFFF.
    PutBytes(d, static_cast<uint32_t>(-(k + 1)), 4, true);
  }
  return d;
}

}  // namespace

TEST(JeolGX, PairsInEitherCase) {
  struct Case {
    const char* data;
    const char* parameters;
    const char* opened;
  } cases[] = {{"SAMPLE.GXD", "SAMPLE.GXP", "SAMPLE.GXP"}, {"sample.gxd", "sample.gxp", "sample.gxd"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opened);
    // A new folder for each case, so only the pair under test is in it.
    TempDir dir;
    WriteTestFile(dir.file(c.data), GXData());
    WriteTestFile(dir.file(c.parameters), GXParameters(kGXLines));
    auto fid = GXFile(dir.file(c.opened));
    ASSERT_TRUE(fid);
    // Whichever of the two files was opened, the FID refers to the one with the points.
    EXPECT_EQ(fid->file, dir.file(c.data));
    EXPECT_EQ(fid->version, 160u);
    EXPECT_EQ(fid->numberType, kInt32);
    EXPECT_EQ(fid->tIndex, 1);
    EXPECT_EQ(fid->FTpref[1], 32);
    const NMRFrame& f = fid->frame[1];
    EXPECT_EQ(f.pts, 32);
    EXPECT_FLOAT_EQ(f.MHz, 399.8f);
    EXPECT_FLOAT_EQ(f.range, 8000 / 399.8);
    // CLFRQ enters with its sign reversed and divided by the frequency: -1200.5 / 399.8 is about
    // -3.003 ppm.
    EXPECT_FLOAT_EQ(f.start, -1200.5 / 399.8);
    EXPECT_EQ(NucleusText(f), "1H");
    ASSERT_TRUE(fid->details);
    // Only the first word of the solvent line is kept.
    EXPECT_STREQ(fid->details->solvent, "CDCL3");
    // The file's 25.0 degrees Celsius become kelvins: 25 + 273.15.
    EXPECT_FLOAT_EQ(fid->details->temperature, 298.15f);
    EXPECT_EQ(NMRtitle(*fid), "my comment");
    // Finishing guesses the byte order of the integers: these are little-endian.
    Spectrum s = Decode(*fid, kGXCode);
    // Tested after Decode because the flag is set in finishing. Read in the wrong order, the first
    // value, 1, would be 16777216.
    EXPECT_TRUE(fid->flags & kFIDLittleEndian);
    ASSERT_EQ(s.Rdata.size(), 32u);
    EXPECT_EQ(s.Rdata[31], 32);
    EXPECT_EQ(s.Idata[31], -32);
  }
}

TEST(JeolGX, KeysInTheirOrderAndMissingFiles) {
  TempDir dir;
  // Writes both files over those of the previous call and opens the data file. The last pair stays
  // in the folder, which the checks at the end rely on.
  auto open = [&dir](const std::string& parameters, const std::string& data = GXData()) {
    WriteTestFile(dir.file("s.gxd"), data);
    WriteTestFile(dir.file("s.gxp"), parameters);
    return GXFile(dir.file("s.gxd"));
  };
  auto without = [](const std::string& key) {
    // A copy, so the shared list stays whole for the other cases.
    auto lines = kGXLines;
    std::erase_if(lines, [&key](const auto& l) { return l.first == key; });
    return GXParameters(lines);
  };
  EXPECT_FALSE(open(without("OBFRQ"))) << "no frequency";
  EXPECT_FALSE(open(without("POINT"))) << "no points";
  // 31 points are 248 bytes, where POINT asks for 32 x 8 = 256.
  EXPECT_FALSE(open(GXParameters(kGXLines), GXData(31))) << "a data file shorter than its points";
  EXPECT_FALSE(open("no keys here\n"));

  // Absent keys are passed over; lines before the first "A" are not looked at.
  auto fid = open("OBFRQ 123\n" + without("COMNT"));
  ASSERT_TRUE(fid);
  // The value is that of the proper OBFRQ line and not the 123 placed ahead of "ACQTM".
  EXPECT_FLOAT_EQ(fid->frame[1].MHz, 399.8f);
  EXPECT_FALSE(fid->flags & kFIDHasTitle);
  // A key out of its place is missed: "FREQU" after "OBFRQ" leaves the width 0.
  fid = open(GXParameters({{"ACQTM", "1"}, {"OBFRQ", "100"}, {"FREQU", "8000"}, {"POINT", "16"}}));
  ASSERT_TRUE(fid);
  EXPECT_EQ(fid->frame[1].range, 0);
  // 16 / 2 = 8 points. The keys after the missed one are still found, and a data file longer than
  // its points is accepted.
  EXPECT_EQ(fid->frame[1].pts, 8);

  // The parameter file of the last open call is still there; only its data file goes.
  std::remove(dir.file("s.gxd").c_str());
  EXPECT_FALSE(GXFile(dir.file("s.gxp"))) << "no data file";
  WriteTestFile(dir.file("t.gxd"), GXData());
  // The folder still holds s.gxp, so a parameter file of another name does not serve.
  EXPECT_FALSE(GXFile(dir.file("t.gxd"))) << "no parameter file";
}
