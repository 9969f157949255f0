// The Alice, Aspect, GE, MacFID, MacNMR and XEASY importers on files written for each case,
// opened the program's way: detection, the importer, the finishing steps and the decoder.
#include <cmath>

#include "import/aspect.h"
#include "import/decoder.h"
#include "tests/import/singlefilefixtures.h"
#include "tests/import/vendorfixtures.h"
#include "tests/support/testsupport.h"

namespace {

std::string Title(FID& fid) { return NMRtitle(fid).value_or("<none>"); }

}  // namespace

// Follows one Alice file with the fixture's defaults from detection to decoded points. The ASSERTs
// guard the lines after them: a null fid would be dereferenced, and the spectrum is compared after
// ReadFID has returned 0.
TEST(Alice, DescriptorDetailsAndPoints) {
  TempDir dir;
  Opened o = OpenThroughDetection(WriteAlice(dir.file("s.als"), AliceSet{}));
  ASSERT_TRUE(o.fid);
  EXPECT_EQ(o.format, kFormatAlice);
  ASSERT_EQ(o.decoded, 0);
  const FID& fid = *o.fid;
  EXPECT_EQ(fid.flags, 0x127u);
  EXPECT_EQ(fid.numberType, kFloat32);
  EXPECT_EQ(fid.version, 141u);
  EXPECT_EQ(fid.header, 1536u);
  // One block holds one part of the spectrum: 64 points of 4 bytes are 256 bytes. WriteAlice puts
  // the block of real parts first and the imaginary parts after it.
  EXPECT_EQ(fid.blockSize, 256u);
  EXPECT_EQ(fid.FTpref[1], 32);
  EXPECT_EQ(fid.tIndex, 1);
  const NMRFrame& f = fid.frame[1];
  EXPECT_EQ(f.pts, 64);
  EXPECT_NEAR(f.MHz, 400.13, 1e-4);
  // The width in Hz comes from the dwell time: 1e6 / 100 is 10000 Hz, and divided by 400.13 MHz
  // that is about 24.99 ppm.
  EXPECT_NEAR(f.range, 1e6 / (400.13 * 100), 1e-4);
  // Reference index 0 at 10 ppm: the centre of the first point is there.
  EXPECT_NEAR(IndexToPpm(f, 0), 10, 1e-4);
  EXPECT_EQ(NucleusText(f), "13C");
  ASSERT_TRUE(fid.details);
  EXPECT_STREQ(fid.details->solvent, "CDCl3");
  EXPECT_STREQ(fid.details->pulseProgram, "zg30_with_a_lon");
  // The fixture's field is in Celsius and the detail is in kelvin, so 298.15 stands for 25 +
  // 273.15.
  EXPECT_NEAR(fid.details->temperature, 298.15, 1e-3);
  EXPECT_EQ(Title(*o.fid), "<none>");
  ASSERT_EQ(o.spectrum.Rdata.size(), 64u);
  // Exact comparison works because whole and half numbers of this size have exact floats. Point 3,
  // for example, must come back as 4 and -2.
  for (int k = 0; k < 64; ++k) {
    EXPECT_EQ(o.spectrum.Rdata[k], AliceValue(0, k)) << k;
    EXPECT_EQ(o.spectrum.Idata[k], AliceValue(1, k)) << k;
  }
}

// Each case changes one property of a fresh AliceSet, so a refusal can be put down to that
// property. For refused cases the last three columns are filler and are not read.
TEST(Alice, HeaderCases) {
  struct Case {
    const char* what;
    void (*change)(AliceSet&);
    bool opens;
    int tIndex;
    int refIndex;
    double refPpm;
  } cases[] = {
      {"reference index 10 at 5 ppm", [](AliceSet& s) { s.refIndex = 10; s.refPpm = 5; }, true, 1, 10, 5},
      {"processed data", [](AliceSet& s) { s.domain = 1; }, true, 0, 0, 10},
      {"first byte not 0", [](AliceSet& s) { s.first = 1; }, false, 0, 0, 0},
      {"dwell time 0", [](AliceSet& s) { s.dwell = 0; }, false, 0, 0, 0},
      {"carrier 0", [](AliceSet& s) { s.mhz[0] = s.mhz[1] = 0; }, false, 0, 0, 0},
      {"no points", [](AliceSet& s) { s.points = 0; }, false, 0, 0, 0},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AliceSet set;
    c.change(set);
    Opened o = OpenThroughDetection(WriteAlice(dir.file("c.als"), set));
    // A mismatch here ends the whole test, so later cases do not run; this also keeps the lines
    // below from using a null fid.
    ASSERT_EQ(bool(o.fid), c.opens);
    if (!c.opens) continue;
    EXPECT_EQ(o.decoded, 0);
    EXPECT_EQ(o.fid->tIndex, c.tIndex);
    EXPECT_NEAR(IndexToPpm(o.fid->frame[1], c.refIndex), c.refPpm, 1e-4);
  }
}

// Checks AspectFloat against hand-written bytes first and then against AspectBytes, so an error
// made alike in both directions would still show in the fixed patterns.
TEST(Aspect, SixByteReals) {
  auto bytes = [](std::initializer_list<int> v) {
    std::vector<uint8_t> b;
    for (int x : v) b.push_back(static_cast<uint8_t>(x));
    return b;
  };
  // Here the mantissa is exactly 1 and the exponent 0, which must read as +1. AspectBytes writes
  // the same number as 0.5 x 2^1, bytes 40 00 00 00 20 00, so this pattern covers a second
  // spelling.
  EXPECT_EQ(AspectFloat(bytes({0x80, 0, 0, 0, 0, 0}).data(), false), 1.0f);
  // 0xA0 is a mantissa of 1.25, which stands for 1.25 - 2 = -0.75; the 0x20 in the fifth byte is
  // exponent 1, and -0.75 x 2 is -1.5.
  EXPECT_EQ(AspectFloat(bytes({0xA0, 0, 0, 0, 0x20, 0}).data(), false), -1.5f);
  EXPECT_EQ(AspectFloat(bytes({0, 0, 0, 0, 0, 0}).data(), false), 0.0f);
  // Exchanged bytes 0/2 and 3/5 in little-endian files.
  EXPECT_EQ(AspectFloat(bytes({0, 0, 0xA0, 0, 0x20, 0}).data(), true), -1.5f);
  for (double v : {400.13, -1.5, 1.0, 1e-3, -12345.678, 0.0})
    for (bool little : {false, true}) {
      std::string b = AspectBytes(v, little);
      // The format keeps 36 fraction bits, more than a float can hold, so the round trip is
      // expected to end exactly on the float nearest to v.
      EXPECT_EQ(AspectFloat(reinterpret_cast<const uint8_t*>(b.data()), little), static_cast<float>(v))
          << v << (little ? " little-endian" : "");
    }
}

TEST(Aspect, BigAndLittleEndianTwinsOneRow) {
  TempDir dir;
  // Both files carry the same values, so the expectations below are shared except for flag 0x1 and
  // the code in FTpref[1].
  for (bool little : {false, true}) {
    SCOPED_TRACE(little ? "little-endian" : "big-endian");
    AspectSet set;
    set.little = little;
    set.title = "\xC1spect title";  // top bit cleared: "Aspect title"
    // A row is 32 values of 3 bytes, 96 bytes in all, so these 40 cannot count as a second one.
    set.extraBytes = 40;             // less than a row: still one row
    Opened o = OpenThroughDetection(WriteAspect(dir.file(little ? "le" : "be"), set));
    ASSERT_TRUE(o.fid);
    EXPECT_EQ(o.format, kFormatAspect);
    ASSERT_EQ(o.decoded, 0);
    FID& fid = *o.fid;
    EXPECT_EQ(fid.flags, 0x106u | (little ? 0x1u : 0u));
    EXPECT_EQ(fid.numberType, kInt24);
    EXPECT_EQ(fid.header, 768u);
    EXPECT_EQ(fid.tIndex, 1);
    EXPECT_EQ(fid.FTpref[1], little ? 2 : 0);
    const NMRFrame& f = fid.frame[1];
    EXPECT_EQ(f.pts, 16);
    EXPECT_EQ(fid.frame[2].pts, 1);
    EXPECT_NEAR(f.MHz, 400.13, 1e-4);
    EXPECT_NEAR(f.range, 5000 / 400.13, 1e-4);
    EXPECT_NEAR(f.start, -400 / 400.13, 1e-4);
    ASSERT_TRUE(fid.details);
    EXPECT_EQ(fid.details->temperature, 300);
    EXPECT_EQ(Title(fid), "Aspect title");
    ASSERT_EQ(o.spectrum.Rdata.size(), 16u);
    for (int k = 0; k < 16; ++k) {
      // Real and imaginary values alternate within a row. Point 5 takes values 10 and 11, which
      // AspectSample makes 10 and -11, so swapped parts would show in the sign.
      EXPECT_EQ(o.spectrum.Rdata[k], AspectSample(0, 2 * k));
      EXPECT_EQ(o.spectrum.Idata[k], AspectSample(0, 2 * k + 1));
    }
  }
}

// Row count, mode words and refusals, each as one change to the default set. The 90 extra bytes
// without a row fall short of the 96 that one row needs, so that file must be refused.
TEST(Aspect, HeaderCases) {
  struct Case {
    const char* what;
    void (*change)(AspectSet&);
    bool opens;
    int rows, code;
  } cases[] = {
      {"three rows: 2D", [](AspectSet& s) { s.rows = 3; }, true, 3, 0},
      {"word at 166 set", [](AspectSet& s) { s.word166 = 1; }, true, 1, 1},
      {"word at 238 set", [](AspectSet& s) { s.word238 = 1; }, true, 1, 2},
      {"no values per row", [](AspectSet& s) { s.c = 0; }, false, 0, 0},
      {"no whole row", [](AspectSet& s) { s.rows = 0; s.extraBytes = 90; }, false, 0, 0},
      {"carrier 0", [](AspectSet& s) { s.carrier = 0; }, false, 0, 0},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AspectSet set;
    c.change(set);
    Opened o = OpenThroughDetection(WriteAspect(dir.file("a"), set));
    ASSERT_EQ(bool(o.fid), c.opens);
    if (!c.opens) continue;
    ASSERT_EQ(o.decoded, 0);
    // One row gives a 1D spectrum, whose code sits in FTpref[1]. With more rows the points move to
    // frame 2 and frame 1 counts the rows, so the checks below apply to the 2D case.
    if (c.rows == 1) {
      EXPECT_EQ(o.fid->FTpref[1], c.code);
      continue;
    }
    EXPECT_EQ(o.fid->frame[1].pts, c.rows);
    EXPECT_EQ(o.fid->frame[2].pts, 16);
    EXPECT_EQ(o.fid->FTpref[1], 1);
    EXPECT_EQ(o.fid->FTpref[2], c.code);
    EXPECT_EQ(o.fid->tIndex, 2);
    EXPECT_EQ(o.fid->Xindex, 2);
    // Row 2, point 5 is element 37 and holds value 10 of its row: 2 * 1000 + 10 = 2010. A wrong
    // row stride would give a different number.
    EXPECT_EQ(o.spectrum.Rdata[2 * 16 + 5], AspectSample(2, 10));
  }
  // A file cut inside its header.
  std::string bytes = ReadTestFile(WriteAspect(dir.file("a"), AspectSet{}));
  // The header alone takes 768 bytes, so 700 bytes leave it incomplete and no points at all.
  WriteTestFile(dir.file("a"), bytes.substr(0, 700));
  EXPECT_FALSE(OpenThroughDetection(dir.file("a")).fid);
}

// Varies the fields that decide the number of dimensions, along with byte order and value size,
// and expects the measured axis in the last frame, with the index axes before it.
TEST(GE, DimensionsByteOrderAndIndexAxes) {
  struct Case {
    const char* what;
    GESet set;
    int d;
    // Sizes of frames 1 and 2 as far as they are index axes. With six scans, x at its default, the
    // index has 6 - 2 = 4 points; sizes 3 and 2 give two axes of 2 and 3 when x is 2, but one axis
    // of 6 when x is 1.
    int32_t indexPts[2];
  } cases[] = {
      {"1D, little-endian 32-bit", GESet{}, 1, {0, 0}},
      {"f scans make a 2D", [] { GESet s; s.f = 6; s.big = true; s.bytesPerValue = 2; return s; }(), 2, {4, 0}},
      {"three dimensions", [] { GESet s; s.x = 2; s.s1 = 3; s.s2 = 2; return s; }(), 3, {2, 3}},
      {"two sizes in one index", [] { GESet s; s.x = 1; s.s1 = 3; s.s2 = 2; s.big = true; return s; }(), 2, {6, 0}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = WriteGE(dir.file("g.dat"), c.set);
    Opened o = OpenThroughDetection(path);
    ASSERT_TRUE(o.fid);
    EXPECT_EQ(o.format, kFormatGEmedical);
    ASSERT_EQ(o.decoded, 0);
    const FID& fid = *o.fid;
    EXPECT_EQ(fid.version, 142u);
    EXPECT_EQ(bool(fid.flags & kFIDLittleEndian), !c.set.big) << "big-endian: swapped, and flag 0x1 clear";
    EXPECT_EQ(fid.numberType, c.set.bytesPerValue == 2 ? kInt16 : kInt32);
    EXPECT_EQ(fid.tIndex, c.d);
    EXPECT_EQ(fid.FTpref[c.d], 32);
    const NMRFrame& f = fid.frame[c.d];
    EXPECT_EQ(f.pts, 16);
    EXPECT_NEAR(f.MHz, 127.7, 1e-4);
    EXPECT_NEAR(f.range, 4000 / 127.7, 1e-3);
    // The axis is centred on 0: 4000 Hz at 127.7 MHz is about 31.32 ppm, so it starts near -15.66.
    EXPECT_FLOAT_EQ(f.start, -f.range / 2);
    // Index axes have no nucleus or ppm scale; they carry '.' as the atom and start at minus their
    // number of points. A 1D case skips this loop.
    for (int i = 1; i < c.d; ++i) {
      EXPECT_EQ(fid.frame[i].pts, c.indexPts[i - 1]);
      EXPECT_EQ(fid.frame[i].atom, '.');
      EXPECT_EQ(fid.frame[i].start, -fid.frame[i].pts);
    }
    // The points are the last bytes of the file, whatever lies between.
    const size_t values = o.spectrum.Rdata.size();
    // Each point is two values, so a 1D file of 16 points in 32-bit form has 2 * 16 * 4 = 128 data
    // bytes, and the header is everything before them, padding included.
    EXPECT_EQ(fid.header, ReadTestFile(path).size() - 2 * values * c.set.bytesPerValue);
    for (size_t k = 0; k < values; ++k) {
      ASSERT_EQ(o.spectrum.Rdata[k], GEValue(int64_t(2 * k))) << k;
      ASSERT_EQ(o.spectrum.Idata[k], GEValue(int64_t(2 * k + 1))) << k;
    }
  }
  // Refused: more data than the file holds; no carrier.
  GESet big;
  // 4000 points of two 4-byte values need 32000 bytes, while the file gets 100 values, or 400
  // bytes.
  big.points = 4000;
  big.dataValues = 100;
  EXPECT_FALSE(OpenThroughDetection(WriteGE(dir.file("g.dat"), big)).fid);
  GESet noCarrier;
  noCarrier.carrier = 0;
  EXPECT_FALSE(OpenThroughDetection(WriteGE(dir.file("g.dat"), noCarrier)).fid);
}

// The accepted files hold the largest power of two of points that fits behind the 3072-byte
// header: 4796 bytes leave room for 215 pairs, giving 128, and 12988 leave room for 1239, giving
// 1024. The refused sizes lie one byte outside the accepted range at either end.
TEST(MacFID, FileSizeDecidesTheBlock) {
  struct Case {
    uint64_t size;
    int32_t pts;  // 0: refused
  } cases[] = {{4795, 0}, {4796, 128}, {4796 + 8192, 1024}, {4796 + 523264, 65536}, {4796 + 523264 + 1, 0}};
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    MacFIDSet set;
    set.size = c.size;
    Opened o = OpenThroughDetection(WriteMacFID(dir.file("fid"), set));
    // Checked before looking at fid, since detection names the format even where the importer then
    // refuses the size.
    EXPECT_EQ(o.format, kFormatMacFID) << "the Finder type alone";
    ASSERT_EQ(bool(o.fid), c.pts != 0);
    if (!o.fid) continue;
    ASSERT_EQ(o.decoded, 0);
    EXPECT_EQ(o.fid->frame[1].pts, c.pts);
    EXPECT_EQ(o.fid->blockSize, uint32_t(8 * c.pts));
    // The fixture's floats count up from 0, so the last point of 1024 must hold 2046 and 2047.
    // This shows that the block begins right behind the header and is read to its end.
    EXPECT_EQ(o.spectrum.Rdata[c.pts - 1], 2 * (c.pts - 1));
    EXPECT_EQ(o.spectrum.Idata[c.pts - 1], 2 * c.pts - 1);
  }
}

// The letters-first nucleus of the file must come out with its mass number in front. The start is
// -5 ppm for H1 and -34.1 for the two others, and a nonzero word at 1032 leaves tIndex at 0.
TEST(MacFID, FrameAndNucleus) {
  struct Case {
    const char* nucleus;
    uint32_t word1032;
    const char* name;
    float start;
    int tIndex;
  } cases[] = {{"H1", 0, "1H", -5, 1}, {"C13", 1, "13C", -34.1f, 0}, {"Si29", 0, "29Si", -34.1f, 1}};
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nucleus);
    MacFIDSet set;
    set.nucleus = c.nucleus;
    set.word1032 = c.word1032;
    Opened o = OpenThroughDetection(WriteMacFID(dir.file("fid"), set));
    ASSERT_TRUE(o.fid);
    const FID& fid = *o.fid;
    EXPECT_EQ(fid.header, 3072u);
    EXPECT_EQ(fid.numberType, kFloat32);
    EXPECT_EQ(fid.flags & kFIDLittleEndian, 0u);
    EXPECT_EQ(fid.tIndex, c.tIndex);
    EXPECT_EQ(NucleusText(fid.frame[1]), c.name);
    EXPECT_FLOAT_EQ(fid.frame[1].start, c.start);
    EXPECT_NEAR(fid.frame[1].range, 5000 / 400.13, 1e-4);
    EXPECT_NEAR(fid.frame[1].MHz, 400.13, 1e-4);
  }
}

// Tries both ends of the version range, 9001 and 9712, and their outside neighbours, then the
// sizes and the offset that set the start of the axis. With an offset of 12000 Hz, 12000 - 10000
// leaves 2000 Hz, or about 19.88 ppm.
TEST(MacNMR, VersionTitleAndAxis) {
  struct Case {
    const char* what;
    void (*change)(MacNMRSet&);
    bool opens;
    double start;  // ppm, with the carrier of 100.6 MHz and 20000 Hz
  } cases[] = {
      {"plain", [](MacNMRSet&) {}, true, 0},
      {"lowest version", [](MacNMRSet& s) { s.version = 9001; }, true, 0},
      {"highest version", [](MacNMRSet& s) { s.version = 9712; }, true, 0},
      {"version 9713", [](MacNMRSet& s) { s.version = 9713; }, false, 0},
      {"version 9000", [](MacNMRSet& s) { s.version = 9000; }, false, 0},
      {"no title", [](MacNMRSet& s) { s.title.clear(); }, true, 0},
      // g = 128 for m = 100: the offset moves by the 28 missing points.
      {"stored size 100", [](MacNMRSet& s) { s.m = 100; }, true, -20000.0 * 28 / 128 / 100.6},
      {"offset past half the width", [](MacNMRSet& s) { s.o = 12000; }, true, (12000 - 20000.0 * 64 / 128) / 100.6},
      // A garbage size is capped at the file's size instead of doubling for ever.
      {"huge stored size", [](MacNMRSet& s) { s.m = 0x7FFFFFFF; }, true, 0.5},
      {"no carrier", [](MacNMRSet& s) { s.carrier = 0; }, false, 0},
      {"no points", [](MacNMRSet& s) { s.n = 0; }, false, 0},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MacNMRSet set;
    c.change(set);
    Opened o = OpenThroughDetection(WriteMacNMR(dir.file("m"), set));
    ASSERT_EQ(bool(o.fid), c.opens);
    if (!c.opens) continue;
    EXPECT_EQ(o.format, kFormatMacNMR);
    ASSERT_EQ(o.decoded, 0);
    FID& fid = *o.fid;
    const NMRFrame& f = fid.frame[1];
    EXPECT_EQ(f.pts, 64);
    EXPECT_NEAR(f.range, 20000 / 100.6, 1e-3);
    // A start of 0.5 marks the case whose position is not compared: with the huge size it is
    // enough that the file opens and its points are right. A new case that really expects 0.5
    // would be skipped here too.
    if (c.start != 0.5) EXPECT_NEAR(f.start, c.start, 1e-3);
    EXPECT_EQ(NucleusText(f), "13C");
    EXPECT_EQ(fid.FTpref[1], 1);
    EXPECT_EQ(Title(fid), set.title.empty() ? "<none>" : set.title);
    EXPECT_EQ(bool(fid.flags & kFIDHasTitle), false) << "handed over";
    EXPECT_EQ(o.spectrum.Rdata[63], 126);
    EXPECT_EQ(o.spectrum.Idata[63], 127);
  }
}

// Writes a parameter file and its data file side by side, opens the pair by either name, then
// rewrites both with altered parameter lines.
TEST(XEasy, ParametersAndPoints) {
  TempDir dir;
  // Overwrites both files on each call, so later calls replace the earlier spectrum. The returned
  // bytes let the test decode them on its own.
  auto write = [&](const std::vector<std::string>& lines) {
    WriteTestFile(dir.file("n.param"), XEasyParameters(lines));
    std::string data;
    for (int k = 0; k < 8 * 16; ++k) {
      // The first byte of each value stays within 1 to 90 and the second follows k, so neighbours
      // differ: k = 100 gives the bytes 11 and 100.
      data += static_cast<char>(1 + k % 90);
      data += static_cast<char>(k);
    }
    WriteTestFile(dir.file("n.16"), data);
    return data;
  };
  const std::vector<std::string> base = {
      XEasyLine("Version ....................", "1"),
      XEasyLine("Number of dimensions .......", "2"),
      XEasyLine("Spectrometer frequency in w1", "600.13"),
      XEasyLine("Spectrometer frequency in w2", "60.8"),
      XEasyLine("Spectral sweep width in w1 .", "12.5"),
      XEasyLine("Spectral sweep width in w2 .", "30"),
      XEasyLine("Maximum chemical shift in w1", "11.0"),
      XEasyLine("Maximum chemical shift in w2", "135"),
      XEasyLine("Size of spectrum in w1 .....", "8"),
      XEasyLine("Size of spectrum in w2 .....", "16"),
      XEasyLine("Identifier for dimension w1 ", "HN"),
      XEasyLine("Identifier for dimension w2 ", "N"),
  };
  const std::string data = write(base);
  for (const char* name : {"n.param", "n.16"}) {
    SCOPED_TRACE(name);
    Opened o = OpenThroughDetection(dir.file(name));
    ASSERT_TRUE(o.fid);
    EXPECT_EQ(o.format, kFormatXEasy);
    ASSERT_EQ(o.decoded, 0);
    const FID& fid = *o.fid;
    // Whichever file was opened, the FID must point at the data file, because the decoder reads
    // its points from there.
    EXPECT_EQ(fid.file, dir.file("n.16"));
    EXPECT_EQ(fid.numberType, kXEasy16);
    EXPECT_EQ(fid.tIndex, 0);
    EXPECT_TRUE(fid.flags & kFIDRealOnly);
    EXPECT_EQ(fid.frame[1].pts, 8);
    EXPECT_EQ(fid.frame[2].pts, 16);
    EXPECT_FLOAT_EQ(fid.frame[1].MHz, 600.13f);
    // The file states the highest shift, and the axis starts at the lowest: 11.0 - 12.5 = -1.5 ppm
    // here and 135 - 30 = 105 for w2.
    EXPECT_FLOAT_EQ(fid.frame[1].start, 11.0f - 12.5f);
    EXPECT_FLOAT_EQ(fid.frame[2].start, 105);
    EXPECT_EQ(NucleusText(fid.frame[1]), "1H");
    EXPECT_EQ(NucleusText(fid.frame[2]), "15N");
    std::vector<float> expected(8 * 16);
    // Expected values come from the decoder's own DecodeXEasy16, so this compares the position and
    // order of the points, not the arithmetic of the number format.
    DecodeXEasy16(expected.data(), reinterpret_cast<const uint8_t*>(data.data()), 8 * 16);
    EXPECT_EQ(o.spectrum.Rdata, expected);
    EXPECT_TRUE(o.spectrum.Idata.empty());
  }
  // The maximum shift read before the width: the width was still 0.
  std::vector<std::string> early = base;
  std::swap(early[4], early[6]);
  write(early);
  Opened o = OpenThroughDetection(dir.file("n.16"));
  ASSERT_TRUE(o.fid);
  EXPECT_FLOAT_EQ(o.fid->frame[1].start, 11.0f);
  // Three dimensions, or none stated: refused.
  for (const char* dimensions : {"3", ""}) {
    std::vector<std::string> other = base;
    other[1] = XEasyLine(*dimensions ? "Number of dimensions ......." : "Nothing", dimensions);
    write(other);
    EXPECT_FALSE(OpenThroughDetection(dir.file("n.16")).fid) << dimensions;
  }
}
