// The Varian importer on small folders written for each case, decoded through the point decoder,
// and on the real data sets.
#include <cmath>
#include <cstring>
#include <numbers>

#include "import/decoder.h"
#include "import/varianaxes.h"
#include "import/importers.h"
#include "tests/import/vendorfixtures.h"
#include "tests/support/testsupport.h"

namespace {

// The tests call VarianFile directly, without format detection, so Decode passes the format code
// to FinishForTest itself.
constexpr int kVarianCode = 3;

// Null when the importer refuses the folder. Loops reuse the default name, so each case writes
// over the one before.
std::unique_ptr<FID> ImportSet(const TempDir& dir, const VarianSet& set, const std::string& name = "x.fid") {
  return VarianFile(WriteVarianSet(dir.file(name), set));
}

// Finishes the descriptor as format detection does and decodes it; fails the test on an error.
Spectrum Decode(FID& fid) {
  FinishForTest(fid, kVarianCode);
  Spectrum s;
  ScopedRecordingServices services;
  EXPECT_EQ(ReadFID(fid, s), 0);
  EXPECT_TRUE(services->alerts.empty());
  return s;
}

// Installs an answerer for the scope, recording the questions.
struct ScopedAnswerer {
  explicit ScopedAnswerer(VarianAxisAnswer answer) {
    // The callback keeps this, so the object must stay where it was built while it is installed.
    // The answer is captured by value and is the same for each question; the answerer in place
    // before is kept for the destructor.
    previous = SetVarianAxisAnswerer([this, answer](const VarianAxisQuestion& q) {
      questions.push_back(q);
      return answer;
    });
  }
  ~ScopedAnswerer() { SetVarianAxisAnswerer(previous); }
  std::vector<VarianAxisQuestion> questions;
  VarianAxisAnswerer previous;
};

constexpr double kDegree = std::numbers::pi / 180;

}  // namespace

TEST(Varian, StorageFromTheFileHeader) {
  TempDir dir;
  // The status bits and the element size decide the storage together. 0x15 and 0x05 differ only in
  // bit 0x10, and without it the 16 values are 16 real points instead of 8 complex ones. Status
  // 0x11 means 16-bit integers with 2-byte elements but floats with 4-byte ones.
  struct Case {
    const char* name;
    int16_t status;
    int32_t elementBytes, np;
    uint8_t type;
    bool realOnly, spectrum;
  } cases[] = {
      {"status 0x15: complex 32-bit integers", 0x15, 4, 65536, kInt32, false, false},
      {"floats, hypercomplex bit", 0xc9, 4, 16, kFloat32, false, false},
      {"16-bit integers", 0x11, 2, 16, kInt16, false, false},
      {"16-bit status with 4-byte elements: floats", 0x11, 4, 16, kFloat32, false, false},
      {"neither complex nor hypercomplex: real only", 0x05, 4, 16, kInt32, true, false},
      {"a spectrum", 0x1a, 4, 16, kFloat32, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VarianSet set;
    set.status = c.status;
    set.elementBytes = c.elementBytes;
    set.np = c.np;
    auto fid = ImportSet(dir, set);
    ASSERT_TRUE(fid);
    EXPECT_EQ(fid->numberType, c.type);
    EXPECT_EQ(fid->flags & (kFIDVarianBinary | kFIDRealOnly), uint32_t(kFIDVarianBinary) | (c.realOnly ? uint32_t(kFIDRealOnly) : 0u));
    EXPECT_EQ(fid->header, 32u);
    EXPECT_EQ(fid->blockSize, uint32_t(c.np * c.elementBytes));
    EXPECT_EQ(fid->tIndex, c.spectrum ? 0 : 1);
    EXPECT_EQ(fid->FTpref[1], 32);
    // np counts stored values: 65536 of them make 32768 complex points, while 16 real-only values
    // stay 16 points.
    const int32_t points = c.realOnly ? c.np : c.np / 2;
    EXPECT_EQ(fid->frame[1].pts, points);
    EXPECT_EQ(FidDimensionality(*fid), 1);
    Spectrum s = Decode(*fid);
    EXPECT_EQ(s.Xindex, 1);
    ASSERT_EQ(s.Rdata.size(), size_t(points));
    ASSERT_EQ(s.Idata.size(), c.realOnly ? 0u : size_t(points));
    for (int32_t j : {0, 1, points - 1}) {
      if (c.realOnly) {
        EXPECT_EQ(s.Rdata[j], VarianSample(0, 0, j));
      } else {
        EXPECT_EQ(s.Rdata[j], VarianSample(0, 0, 2 * j)) << j;
        EXPECT_EQ(s.Idata[j], VarianSample(0, 0, 2 * j + 1)) << j;
      }
    }
  }
}

TEST(Varian, BlockHeadersScaleEmptyBlocksAndDisagreeingStatus) {
  TempDir dir;
  for (int32_t bytes : {4, 2}) {
    SCOPED_TRACE(bytes);
    VarianSet set;
    set.blocks = 4;
    set.elementBytes = bytes;
    set.status = bytes == 4 ? 0xc9 : 0x11;
    set.blockHeader = [bytes](int b, int16_t& scale, int16_t& status, int32_t& scans) {
      // The scale is a power of two: 2 stands for 2^2 = 4, the factor expected in row 1.
      if (b == 1) scale = 2;  // values times 4
      if (b == 2) scans = 0;  // an empty block
      if (b == 3) status = bytes == 4 ? 0x11 : 0xc9;  // a block that claims the other width
    };
    auto fid = ImportSet(dir, set);
    ASSERT_TRUE(fid);
    ASSERT_EQ(fid->frame[1].pts, 4) << "an arrayed 1D: one row per block";
    Spectrum s = Decode(*fid);
    ASSERT_EQ(s.Rdata.size(), 16u);
    for (int j = 0; j < 4; ++j) {
      EXPECT_EQ(s.Rdata[j], VarianSample(0, 0, 2 * j));
      EXPECT_EQ(s.Rdata[4 + j], 4 * VarianSample(1, 0, 2 * j));
      // A block without scans stays as a row of zeros; leaving it out would shift block 3 to index
      // 8.
      EXPECT_EQ(s.Rdata[8 + j], 0);
      EXPECT_EQ(s.Idata[8 + j], 0);
      // The block is read with the file's own sample width.
      EXPECT_EQ(s.Rdata[12 + j], VarianSample(3, 0, 2 * j));
      EXPECT_EQ(s.Idata[12 + j], VarianSample(3, 0, 2 * j + 1));
    }
  }
}

TEST(Varian, ArrayedRowsAndInterruptedAcquisitions) {
  TempDir dir;
  // The rows field is what must reach frame 1: the blocks really stored, or celem when it is above
  // 1 and lower. The indexAxis field tells a plain array of spectra from an indirect frequency
  // axis.
  struct Case {
    const char* name;
    int32_t blocks, stored;
    std::vector<std::pair<std::string, std::string>> parameters;
    int32_t rows;
    bool indexAxis;
  } cases[] = {
      {"arrayed 1D: 20 rows, ni 1", 20, -1, {{"ni", "1 1"}, {"array", Txt("d1")}}, 20, true},
      {"arrayed 1D of 200 rows", 200, -1, {{"ni", "1 0"}}, 200, true},
      {"celem 37 of 128 increments", 128, -1, {{"ni", "1 128"}, {"celem", "1 37"}, {"axis", Txt("pp")}}, 37, false},
      {"a file holding 37 of 128 blocks", 128, 37, {{"ni", "1 128"}, {"axis", Txt("pp")}}, 37, false},
      {"celem 1 does not lower the rows", 12, -1, {{"ni", "1 12"}, {"celem", "1 1"}, {"axis", Txt("pp")}}, 12, false},
      {"axis shorter than the dimensions, 64 rows: index axis", 64, -1, {{"ni", "1 64"}}, 64, true},
      {"axis shorter than the dimensions, 128 rows: observe", 128, -1, {{"ni", "1 128"}}, 128, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VarianSet set;
    set.blocks = c.blocks;
    set.storedBlocks = c.stored;
    set.np = 4;
    set.parameters = c.parameters;
    auto fid = ImportSet(dir, set);
    ASSERT_TRUE(fid);
    const NMRFrame& f = fid->frame[1];
    EXPECT_EQ(f.pts, c.rows);
    EXPECT_EQ(fid->frame[2].pts, 2);
    EXPECT_EQ(fid->tIndex, 2);
    EXPECT_EQ(fid->FTpref[1], 1) << "no \"phase\" in the array";
    if (c.indexAxis) {
      EXPECT_EQ(f.atom, '.');
      EXPECT_EQ(f.lower, '.');
      // An index axis uses the row count as range and frequency and its negative as start: 20 rows
      // give 20, 20 and -20.
      EXPECT_EQ(f.range, c.rows);
      EXPECT_EQ(f.MHz, c.rows);
      EXPECT_EQ(f.start, -c.rows);
      EXPECT_EQ(FidDimensionality(*fid), 1);
    } else {
      EXPECT_EQ(f.atom, 'H');
      EXPECT_FLOAT_EQ(f.MHz, 400.1f);
      EXPECT_EQ(FidDimensionality(*fid), 2);
    }
    Spectrum s = Decode(*fid);
    ASSERT_EQ(s.Rdata.size(), size_t(2 * c.rows));
    // The second point of the last row. With 37 rows it is index 2 * 36 + 1 = 73, filled from
    // value 2 of block 36, the real half of its second pair. A wrong row count or row length would
    // miss it.
    EXPECT_EQ(s.Rdata[2 * (c.rows - 1) + 1], VarianSample(c.rows - 1, 0, 2));
  }
}

TEST(Varian, AxisLettersAndTheNucleusOfEachDimension) {
  TempDir dir;
  // The letters of axis are read direct dimension first: p takes the observed nucleus tn, d the
  // first decoupler dn, and 2 the second, dn2. So "pd" gives 1H direct and 13C indirect, and "dp"
  // swaps them. In "p1" the digit 1 has the same effect as d. The letter q settles nothing, so the
  // sequence name or the user decides.
  struct Case {
    const char* name;
    std::string axis, seqfil;
    // Expected nucleus and frequency of the direct (frame 2) and indirect (frame 1) dimension.
    const char* direct;
    double directMHz;
    const char* indirect;
    double indirectMHz;
    bool asked, inadequate;
  } cases[] = {
      {"pd: HSQC-like", "pd", "gHSQC", "1H", 400.1, "13C", 100.6, false, false},
      {"p1", "p1", "gHSQC", "1H", 400.1, "13C", 100.6, false, false},
      {"p2: second decoupler", "p2", "ghnco", "1H", 400.1, "15N", 40.5, false, false},
      {"dp", "dp", "x", "13C", 100.6, "1H", 400.1, false, false},
      {"pq: the user is asked", "pq", "cosy", "1H", 400.1, "15N", 40.5, true, false},
      {"pq with an INADEQUATE sequence", "pq", "inadqt", "X", 400.1, "X", 400.1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VarianSet set;
    set.blocks = 8;
    set.np = 4;
    set.parameters = {{"ni", "1 4"},          {"array", Txt("phase")}, {"axis", Txt(c.axis)},
                      {"seqfil", Txt(c.seqfil)}, {"tn", Txt("H1")},       {"dn", Txt("C13")},
                      {"dn2", Txt("N15")},     {"dfrq", Num(100.6)},    {"dfrq2", Num(40.5)},
                      {"sw", Num(4000)},       {"sw1", Num(12000)},     {"rfl", Num(1000)},
                      {"rfp", Num(200)},       {"rfl1", Num(5000)},     {"rfp1", Num(3000)}};
    VarianAxisAnswer answer;
    // Entry 0 answers for the direct dimension and entry 1 for the indirect one, as the expected
    // 1H with centre 4.7 and 15N show. With two dimensions the third entry has nothing to answer.
    answer.codes = {kVarianObserve, kVarianSecondDecoupler, kVarianObserve};
    answer.centres = {4.7f, 0, 0};
    ScopedAnswerer answerer(answer);
    auto fid = ImportSet(dir, set);
    ASSERT_TRUE(fid);
    ASSERT_EQ(answerer.questions.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(answerer.questions[0].n, 2);
      EXPECT_EQ(answerer.questions[0].nuclei, (std::array<std::string, 3>{"H1", "C13", "N15"}));
    }
    const NMRFrame& d = fid->frame[2];
    const NMRFrame& i = fid->frame[1];
    EXPECT_EQ(NucleusText(d), c.direct);
    EXPECT_EQ(NucleusText(i), c.indirect);
    EXPECT_FLOAT_EQ(d.MHz, c.directMHz);
    EXPECT_FLOAT_EQ(i.MHz, c.indirectMHz);
    // Each width is divided by the frequency of its own nucleus, so for "dp" the 4000 Hz belong to
    // 100.6 MHz and make about 39.8 ppm.
    EXPECT_FLOAT_EQ(d.range, 4000 / c.directMHz);
    EXPECT_FLOAT_EQ(i.range, 12000 / c.indirectMHz);
    // For INADEQUATE neither reference is used: both axes keep the observe frequency and are
    // centred on zero, the indirect one starting at about -15 ppm, half of 12000 / 400.1.
    if (c.inadequate) {
      EXPECT_FLOAT_EQ(d.start, -d.range / 2);
      EXPECT_FLOAT_EQ(i.start, -i.range / 2);
    } else if (c.asked) {
      EXPECT_FLOAT_EQ(d.start, 4.7f - d.range / 2) << "the centre typed";
      EXPECT_EQ(i.start, 0) << "no centre typed";
    } else {
      // The start is rfp minus rfl over the frequency of the axis: -800 / 400.1 is about -2 ppm
      // for 1H, and -2000 / 100.6 about -19.9 ppm for 13C.
      EXPECT_FLOAT_EQ(d.start, (200 - 1000) / c.directMHz);
      EXPECT_FLOAT_EQ(i.start, (3000 - 5000) / c.indirectMHz);
    }
    EXPECT_EQ(FidDimensionality(*fid), 2);
  }
}

TEST(Varian, UnreadableLettersWithoutAnAnswererTakeTheDialogDefaults) {
  TempDir dir;
  // The nucleus in tn is the default choice; when it is empty, the frequency falls to the
  // decoupler's dfrq of 100.6 MHz, for both frames alike.
  struct Case {
    const char* tn;
    const char* dn;
    double MHz;
  } cases[] = {{"H1", "C13", 400.1}, {"", "C13", 100.6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tn);
    VarianSet set;
    set.blocks = 8;
    set.np = 4;
    set.parameters = {{"ni", "1 8"}, {"axis", Txt("kk")}, {"tn", Txt(c.tn)}, {"dn", Txt(c.dn)}, {"dfrq", Num(100.6)}};
    auto fid = ImportSet(dir, set);
    ASSERT_TRUE(fid);
    for (int f : {1, 2}) {
      EXPECT_FLOAT_EQ(fid->frame[f].MHz, c.MHz) << f;
      EXPECT_EQ(fid->frame[f].start, 0) << f;
    }
  }
}

TEST(Varian, WithoutAxisLettersTheDirectDimensionKeepsItsNucleus) {
  TempDir dir;
  for (int32_t rows : {1, 20}) {
    SCOPED_TRACE(rows);
    VarianSet set;
    set.blocks = rows;
    set.np = 4;
    set.parameters = {{"axis", ""}, {"ni", "1 1"}};
    auto fid = ImportSet(dir, set);
    ASSERT_TRUE(fid);
    // A single row needs no second axis, so the points move down to frame 1; with 20 rows frame 1
    // is the index axis.
    const int direct = rows > 1 ? 2 : 1;
    EXPECT_EQ(fid->frame[direct].pts, 2);
    EXPECT_EQ(NucleusText(fid->frame[direct]), "1H");
    EXPECT_FLOAT_EQ(fid->frame[direct].MHz, 400.1f);
    if (rows > 1) {
      EXPECT_EQ(fid->frame[1].atom, '.');
      EXPECT_EQ(fid->frame[1].pts, rows);
    }
  }
}

// The parameter writes the symbol before the mass, as in Si29; the import splits it into first
// letter, second letter or 0, and mass. An empty name leaves all three at 0 and must not stop the
// import.
TEST(Varian, NucleusTexts) {
  TempDir dir;
  struct Case {
    const char* tn;
    uint8_t atom, lower, mass;
  } cases[] = {{"H1", 'H', 0, 1}, {"C13", 'C', 0, 13}, {"Si29", 'S', 'i', 29}, {"Rb87", 'R', 'b', 87}, {"", 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tn);
    VarianSet set;
    set.parameters = {{"tn", Txt(c.tn)}};
    auto fid = ImportSet(dir, set);
    ASSERT_TRUE(fid);
    EXPECT_EQ(fid->frame[1].atom, c.atom);
    EXPECT_EQ(fid->frame[1].lower, c.lower);
    EXPECT_EQ(fid->frame[1].mass, c.mass);
  }
}

TEST(Varian, PhasesShiftDetailsAndTitle) {
  TempDir dir;
  VarianSet set;
  set.parameters = {{"lp", Num(30)},           {"rp", Num(10)},          {"lsfid", "1 5"}, {"temp", Num(25)},
                    {"solvent", Txt("cdcl3")}, {"seqfil", Txt("s2pul")}, {"sfrq", Num(150.9)}};
  set.text = "first line\nsecond line\n\n";
  auto fid = ImportSet(dir, set);
  ASSERT_TRUE(fid);
  const NMRFrame& f = fid->frame[1];
  // ph[0] is rp + lp = 10 + 30 = 40 degrees and ph[1] is -lp = -30 degrees, both turned into
  // radians.
  EXPECT_NEAR(f.ph[0], 40 * kDegree, 1e-6);
  EXPECT_NEAR(f.ph[1], -30 * kDegree, 1e-6);
  // In "1 5" the first number is the count of values and 5 the value; its sign is turned for the
  // time shift.
  EXPECT_EQ(f.timeshift, -5);
  ASSERT_TRUE(fid->details);
  EXPECT_STREQ(fid->details->solvent, "cdcl3");
  EXPECT_STREQ(fid->details->pulseProgram, "s2pul");
  EXPECT_FLOAT_EQ(fid->details->temperature, 298.15f);
  EXPECT_EQ(fid->flags & (kFIDHasTitle | kFIDOldExtrasWaiting), kFIDHasTitle | kFIDOldExtrasWaiting);
  // Line ends at the close of the text are dropped, the one between the lines is kept.
  EXPECT_EQ(NMRtitle(*fid), "first line\nsecond line");

  // Without "text" there is no title to hand over.
  set.text.clear();
  fid = ImportSet(dir, set, "untitled.fid");
  ASSERT_TRUE(fid);
  EXPECT_FALSE(fid->flags & kFIDHasTitle);
}

TEST(Varian, AcquisitionOrderOfTheIndirectDimensions) {
  TempDir dir;
  // The array order and f1coef decide FTpref[1]. Turning the signs of the echo-antiecho
  // coefficients changes 6 into 34, and the 2D coefficients that fit neither pattern give 33. pts2
  // and pts1 stay 0 for the 2D cases, which do not use them.
  struct Case {
    const char* name;
    const char* array;
    const char* f1coef;
    int ni, ni2;
    int8_t FTpref1;
    int32_t pts2, pts1;  // 3D: frames 2 and 1
  } cases[] = {
      {"2D without phase array", "", "", 4, 0, 1, 0, 0},
      {"2D States, unknown coefficients", "phase", "1 0 0 0 0 0 -1 0", 4, 0, 33, 0, 0},
      {"2D echo-antiecho", "phase", "1 0 1 0 0 1 0 -1", 4, 0, 6, 0, 0},
      {"2D echo-antiecho, opposite sense", "phase", "1 0 -1 0 0 -1 0 -1", 4, 0, 34, 0, 0},
      {"3D, paired rows", "phase2,phase", "", 2, 3, 0x10, 4, 3},
      {"3D, phase first", "phase,phase2", "1 0 0 1 0 -1 -1 0", 2, 3, 34, 4, 3},
      {"3D without phase array", "d2", "", 4, 3, 1, 4, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VarianSet set;
    // The cases share 12 rows. In 3D, phase doubles ni = 2 to 4 points in frame 2, and the rows
    // left over give frame 1: 12 / 4 = 3. Without phase, ni = 4 gives the same split.
    set.blocks = 12;
    set.np = 4;
    set.parameters = {{"array", Txt(c.array)}, {"f1coef", Txt(c.f1coef)}, {"ni", "1 " + std::to_string(c.ni)},
                      {"ni2", "1 " + std::to_string(c.ni2)}, {"axis", Txt("ppp")}};
    auto fid = ImportSet(dir, set);
    ASSERT_TRUE(fid);
    EXPECT_EQ(fid->FTpref[1], c.FTpref1);
    if (c.ni2 < 2) {
      EXPECT_EQ(fid->frame[1].pts, 12);
      EXPECT_EQ(fid->frame[2].pts, 2);
      EXPECT_EQ(fid->FTpref[2], 32);
      EXPECT_FALSE(fid->flags & kFIDRanceKay);
      continue;
    }
    EXPECT_EQ(fid->frame[3].pts, 2);
    EXPECT_EQ(fid->frame[2].pts, c.pts2);
    EXPECT_EQ(fid->frame[1].pts, c.pts1);
    EXPECT_EQ(fid->FTpref[2], 33);
    EXPECT_EQ(fid->FTpref[3], 32);
    EXPECT_TRUE(fid->flags & kFIDRanceKay);
    EXPECT_EQ(fid->tIndex, 3);
    Spectrum s = Decode(*fid);
    EXPECT_EQ(s.Zindex, 1);
    EXPECT_EQ(s.Rdata.size(), 24u);
  }
}

TEST(Varian, BadFoldersGiveNone) {
  TempDir dir;
  struct Case {
    const char* name;
    // Spoils a set that imports well by default. A default block is 8 values of 4 bytes after a
    // 28-byte header, 60 bytes in all, so the cases that write other block sizes contradict the
    // trace size. In the last case, 1000 increments in 4 rows would leave no complete plane for
    // the third dimension.
    std::function<void(VarianSet&)> change;
  } cases[] = {
      {"no procpar", [](VarianSet& s) { s.writeProcpar = false; }},
      {"no block", [](VarianSet& s) { s.blocks = 0; }},
      {"no point", [](VarianSet& s) { s.np = 0; }},
      {"odd number of complex values", [](VarianSet& s) { s.np = 7; }},
      {"2-byte elements for 32-bit integers", [](VarianSet& s) { s.elementBytes = 2; }},
      {"3-byte elements", [](VarianSet& s) { s.elementBytes = 3; s.status = 0x11; }},
      {"block size disagreeing with the traces", [](VarianSet& s) { s.blockBytes = 8 * 4 + 28 + 4; }},
      {"two block headers per block", [](VarianSet& s) { s.blockBytes = 8 * 4 + 56; }},
      {"negative block size", [](VarianSet& s) { s.blockBytes = -100; }},
      {"header only, no block stored", [](VarianSet& s) { s.storedBlocks = 0; }},
      {"sfrq 0", [](VarianSet& s) { s.parameters = {{"sfrq", Num(0)}}; }},
      {"sfrq negative", [](VarianSet& s) { s.parameters = {{"sfrq", Num(-400)}}; }},
      {"sfrq absent", [](VarianSet& s) { s.parameters = {{"sfrq", ""}}; }},
      {"sfrq not a number", [](VarianSet& s) { s.parameters = {{"sfrq", "1 nan"}}; }},
      {"sw infinite", [](VarianSet& s) { s.parameters = {{"sw", "1 1e999"}}; }},
      {"rp infinite", [](VarianSet& s) { s.parameters = {{"rp", "1 inf"}}; }},
      {"decoupler axis without dfrq",
       [](VarianSet& s) { s.blocks = 4; s.parameters = {{"ni", "1 4"}, {"axis", Txt("pd")}}; }},
      {"3D with more increments than rows",
       [](VarianSet& s) { s.blocks = 4; s.parameters = {{"ni", "1 1000"}, {"ni2", "1 2"}, {"axis", Txt("ppp")}}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VarianSet set;
    c.change(set);
    EXPECT_FALSE(ImportSet(dir, set)) << "a descriptor was made";
  }
  EXPECT_FALSE(VarianFile(dir.file("nowhere/fid")));
  VarianSet set;
  std::string fid = WriteVarianSet(dir.file("short.fid"), set);
  WriteTestFile(fid, std::string(20, '\0'));
  EXPECT_FALSE(VarianFile(fid)) << "a fid shorter than its header";

  // Counts whose products overflow 32 bits.
  fid = WriteVarianSet(dir.file("huge.fid"), set);
  std::string bytes = ReadTestFile(fid);
  // The first two big-endian counts become 2147483647. Multiplied in 32 bits they could wrap to a
  // small size that seems to fit the file, so the sizes need wider arithmetic or a check before
  // use.
  bytes.replace(0, 8, std::string("\x7f\xff\xff\xff\x7f\xff\xff\xff", 8));
  WriteTestFile(fid, bytes);
  EXPECT_FALSE(VarianFile(fid)) << "huge block and trace counts";
}

// ---- The real data sets.

TEST(Varian, RealDataSetsAgreeWithTheirParameters) {
  // The dims field is the frame of the direct points, not the number of frequency axes: the
  // arrayed set has 2 here and still counts as one-dimensional.
  struct Case {
    const char* folder;
    int dims;
    uint8_t type;
    int32_t np, rows;
    double sw, sfrq, rfl, rfp;
    const char* tn;
    double lp, rp;
    int lsfid;
  } cases[] = {
      {"varian/c13_s2pul_float.fid", 1, kFloat32, 65536, 1, 37878.7878788, 150.8341007, 2349.43657585, 0, "13C", 0,
       -142.5202627, 0},
      {"varian/ketobutyric_tnnoesy_int32.fid", 1, kInt32, 57600, 1, 7200.07200072, 599.4094446, 745.100224488, 0,
       "1H", -18.304084092, 76.7714115251, 0},
      {"varian/problem74_ghsqc_2d.fid", 2, kInt32, 1356, 256, 2259.88700565, 500.1153634, -442.563406672, 0, "1H",
       -21.6815479295, 70, 0},
      {"varian/satrec_rb87_arrayed.fid", 2, kFloat32, 3846, 12, 192307.692308, 196.3444528, 70338.2883968, 0, "87Rb",
       0, -549.821843819, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    // GTEST_SKIP leaves the whole test, so the first missing folder also skips the cases after it.
    if (!SharedDataExists(c.folder)) GTEST_SKIP() << "shared data not found: " << SharedDataPath(c.folder);
    auto fid = VarianFile(SharedDataPath(c.folder) + "/fid");
    ASSERT_TRUE(fid);
    EXPECT_EQ(fid->numberType, c.type);
    EXPECT_EQ(fid->tIndex, c.dims);
    const NMRFrame& d = fid->frame[c.dims];
    EXPECT_EQ(d.pts, c.np / 2);
    EXPECT_EQ(NucleusText(d), c.tn);
    EXPECT_FLOAT_EQ(d.MHz, c.sfrq);
    EXPECT_FLOAT_EQ(d.range * d.MHz, c.sw);
    EXPECT_NEAR(d.ph[0], (c.rp + c.lp) * kDegree, 1e-5);
    EXPECT_NEAR(d.ph[1], -c.lp * kDegree, 1e-5);
    EXPECT_EQ(d.timeshift, -c.lsfid);
    if (c.dims == 2) {
      EXPECT_EQ(fid->frame[1].pts, c.rows);
    }
    Spectrum s = Decode(*fid);
    ASSERT_EQ(s.Rdata.size(), size_t(c.np / 2) * c.rows);
    // The first stored value, read here from the file itself (big-endian after the 32-byte file
    // header and the first block header).
    std::string bytes = ReadTestFile(SharedDataPath(c.folder) + "/fid").substr(60, 4);
    // The offset 60 is 32 bytes of file header plus 28 of block header. Shifting byte by byte
    // gives the big-endian value on any machine, without relying on the decoder under test.
    uint32_t word = 0;
    for (char b : bytes) word = (word << 8) | static_cast<uint8_t>(b);
    float first;
    // Float samples keep their bits, so the word is copied and not converted; integer samples are
    // converted by value, through a signed type so that negatives survive.
    if (c.type == kFloat32) std::memcpy(&first, &word, 4);
    else first = static_cast<float>(static_cast<int32_t>(word));
    EXPECT_EQ(s.Rdata[0], first);
  }
}

TEST(Varian, RealDataSetsFrameDetails) {
  REQUIRE_SHARED_DATA("varian/problem74_ghsqc_2d.fid");
  // gHSQC: "axis" pd, 13C on the first decoupler; "array" phase with echo-antiecho coefficients.
  auto hsqc = VarianFile(SharedDataPath("varian/problem74_ghsqc_2d.fid/fid"));
  ASSERT_TRUE(hsqc);
  const NMRFrame& c13 = hsqc->frame[1];
  EXPECT_EQ(NucleusText(c13), "13C");
  EXPECT_FLOAT_EQ(c13.MHz, 125.7622059f);
  EXPECT_FLOAT_EQ(c13.range, 11782.0324006 / 125.7622059);
  // The same difference of reference values as in the small folders: 2547.39 Hz / 125.762 MHz is
  // about 20.26 ppm.
  EXPECT_FLOAT_EQ(c13.start, (7921.22981413 - 5373.83498561) / 125.7622059);
  EXPECT_EQ(hsqc->FTpref[1], 6);
  // The reference offset is negative here, so subtracting it moves the start up, to about 0.885
  // ppm.
  EXPECT_FLOAT_EQ(hsqc->frame[2].start, (0 + 442.563406672) / 500.1153634);
  ASSERT_TRUE(hsqc->details);
  EXPECT_STREQ(hsqc->details->solvent, "dmso");
  EXPECT_STREQ(hsqc->details->pulseProgram, "gHSQC");

  // Saturation recovery: 12 rows of an index axis; "axis" k is not a nucleus letter, so the
  // question is asked (here answered by the dialog's defaults: observe, no centre).
  REQUIRE_SHARED_DATA("varian/satrec_rb87_arrayed.fid");
  auto satrec = VarianFile(SharedDataPath("varian/satrec_rb87_arrayed.fid/fid"));
  ASSERT_TRUE(satrec);
  EXPECT_EQ(satrec->frame[1].atom, '.');
  EXPECT_EQ(satrec->frame[1].pts, 12);
  // The default answer gives no centre, so the start is 0 although this set has an rfl of about
  // 70338 Hz.
  EXPECT_EQ(satrec->frame[2].start, 0);
  EXPECT_EQ(FidDimensionality(*satrec), 1);
}
