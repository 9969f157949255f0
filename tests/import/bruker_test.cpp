// The Bruker importer on generated experiment folders: frames from the parameter files, 2D rows
// and their padding, arrayed series, processed data, the stated sample format and byte order,
// Win-NMR data sets, and bad input.
#include <sys/stat.h>

#include <cmath>
#include <functional>

#include "core/preferences.h"
#include "import/decoder.h"
#include "import/detect.h"
#include "import/importers.h"
#include "tests/import/brukerfixture.h"
#include "tests/support/testsupport.h"

namespace {

// Each test builds an experiment folder in a temporary directory with write, write1D or write2D,
// then opens it in one of two ways: open() goes through format detection and can raise the alert,
// while a direct call of BrukerFile tests the importer alone. Paths are made from `experiment` at
// each call, so changing that name moves all later writes and opens to another folder, which must
// be created first. The recorded alerts and the global preference flags last for the whole test.
class BrukerTest : public ::testing::Test {
 public:
  void SetUp() override {
    SetUpPreferences();
    ASSERT_EQ(::mkdir(exp().c_str(), 0755), 0);
  }
  // The preference is global, so it is cleared here even when a failed assertion ended the test
  // early; otherwise the next test would read processed data.
  void TearDown() override { global->flags &= ~kPrefReadProcessedData; }

  std::string exp() const { return dir.path() + "/" + experiment; }
  std::string at(const std::string& name) const { return exp() + "/" + name; }
  void write(const std::string& name, const std::string& bytes) {
    std::string path = at(name);
    // Creates each folder on the way to the file: "pdata/1/procs" makes "pdata", then "pdata/1".
    // The search starts behind the experiment folder, which exists already. The result of mkdir is
    // ignored because a second file in the same folder finds it present.
    for (size_t slash = path.find('/', exp().size() + 1); slash != std::string::npos; slash = path.find('/', slash + 1))
      ::mkdir(path.substr(0, slash).c_str(), 0755);
    WriteTestFile(path, bytes);
  }
  // A 1D experiment with TD values of little-endian samples.
  void write1D(int td, const BrukerKeys& extra = {}) {
    BrukerKeys keys = DirectKeys(td);
    // The extra keys replace the defaults in the parameter file only; the fid still holds td
    // samples. A test can thus state a TD that contradicts the data.
    for (const auto& [k, v] : extra) keys[k] = v;
    write("acqus", ParameterText(keys));
    write("fid", Int32Bytes(SmallSamples(static_cast<size_t>(td)), false));
  }
  // A 2D experiment: rows of td2 values, each padded to 1024 bytes, `rows` of them stored.
  void write2D(int td2, int td1, int rows, const std::string& pulseProgram = "go=2 ph31\n zd id0\nexit\n") {
    write("acqus", ParameterText(DirectKeys(td2)));
    write("acqu2s", ParameterText(IndirectKeys(td1)));
    write("pulseprogram", pulseProgram);
    std::string ser;
    // The number of rows stored is independent of td1, the number the parameters state, which lets
    // a test imitate an acquisition that was stopped early.
    for (int r = 0; r < rows; ++r) {
      std::vector<int32_t> row = SmallSamples(static_cast<size_t>(td2), r + 1);
      row[0] = 1000 + r;  // marks the row
      ser += Int32Bytes(row, false);
      // Every earlier row ended on a multiple of 1024, so the total length gives the padding of
      // this one: 4000 bytes need 96. The outer remainder turns 1024 into 0 for a row that already
      // fits.
      ser.append((1024 - ser.size() % 1024) % 1024, '\0');
    }
    write("ser", ser);
  }
  // Either the data file or a parameter file may be named; the importer finds the rest of the
  // folder from it.
  XFileResult open(const std::string& name = "acqus", bool alert = true) {
    Dossier d;
    d.file = d.path = at(name);
    EXPECT_EQ(FillDossier(d), 0);
    return ReadXFile(&d, alert);
  }

  TempDir dir;
  std::string experiment = "10";
  ScopedRecordingServices services;
};

}  // namespace

// TD counts single values, so 16384 make 8192 complex points. The carrier lies 1920.624 / 400.13 =
// 4.8 ppm above BF1 and half the width is 6 ppm, so the axis starts near -1.2 ppm.
TEST_F(BrukerTest, OneDimensionalFrameFromTheAcquisitionParameters) {
  write1D(16384);
  write("pdata/1/title", "Menthol in CDCl3\n");
  XFileResult r = open("fid");
  ASSERT_TRUE(r.fid);
  const FID& fid = *r.fid;
  EXPECT_EQ(r.format, kFormatBruker);
  EXPECT_EQ(fid.label, "Bruker");
  EXPECT_EQ(fid.file, at("fid"));
  EXPECT_EQ(fid.docName, "plist.vosk");
  EXPECT_EQ(fid.numberType, kInt32);
  EXPECT_EQ(fid.tIndex, 1);
  EXPECT_EQ(fid.Xindex, 1);
  const NMRFrame& f = fid.frame[1];
  EXPECT_EQ(f.pts, 8192);
  // In ppm of BF1 (no processing parameters): 12 ppm of SFO1 wide, the carrier O1 above BF1.
  EXPECT_FLOAT_EQ(f.range, static_cast<float>(12 * 400.1319206 / 400.13));
  EXPECT_FLOAT_EQ(f.MHz, 400.13f);
  EXPECT_FLOAT_EQ(f.start, static_cast<float>((1920.624 - 6 * 400.1319206) / 400.13));
  EXPECT_FLOAT_EQ(f.timeshift, -67.98f);
  EXPECT_EQ(f.mass, 1);
  EXPECT_EQ(f.atom, 'H');
  EXPECT_EQ(fid.FTpref[1], 3);
  ASSERT_TRUE(fid.details);
  EXPECT_STREQ(fid.details->solvent, "CDCl3");
  EXPECT_STREQ(fid.details->pulseProgram, "zg30");
  EXPECT_FLOAT_EQ(fid.details->temperature, 298.2f);
  // Comparing the masked flags with the same mask requires both bits to be set, not just one of
  // them.
  EXPECT_EQ(fid.flags & (kFIDHasTitle | kFIDOldExtrasWaiting), kFIDHasTitle | kFIDOldExtrasWaiting);
  EXPECT_EQ(std::get<std::string>(fid.extra), "Menthol in CDCl3");
  EXPECT_TRUE(fid.flags & kFIDLittleEndian);
  // The fid has 65536 bytes, so in this 1D the block size is not the length of a row as it is in
  // the 2D tests.
  EXPECT_EQ(fid.blockSize, 0x100000u);
  EXPECT_TRUE(services->alerts.empty());
}

// blockSize is the data of one row in bytes and blockHeader the padding up to the next multiple of
// 1024. 1000 values of 4 bytes leave 96 over, 1000 doubles leave 192, and rows of exactly 1024 or
// 131072 bytes get none.
TEST_F(BrukerTest, RowsArePaddedTo1024Bytes) {
  struct Row {
    int td;
    const char* dtypa;
    uint32_t blockSize, padding;
  } rows[] = {{1000, "0", 4000, 96}, {32768, "0", 131072, 0}, {1000, "2", 8000, 192}, {256, "0", 1024, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "TD " << row.td << " DTYPA " << row.dtypa);
    BrukerKeys keys = DirectKeys(row.td);
    keys["DTYPA"] = row.dtypa;
    write("acqus", ParameterText(keys));
    write("acqu2s", ParameterText(IndirectKeys(4)));
    // Four complete rows, padding included, so that the row count stays at the 4 stated by the
    // parameters.
    write("ser", std::string(4 * (row.blockSize + row.padding), '\0'));
    // The tests pass 1 for an experiment folder and 0 for a Win-NMR base name.
    auto fid = BrukerFile(at("acqus"), 1);
    ASSERT_TRUE(fid);
    EXPECT_EQ(fid->blockSize, row.blockSize);
    EXPECT_EQ(fid->blockHeader, row.padding);
    EXPECT_EQ(fid->frame[1].pts, 4);
  }
}

TEST_F(BrukerTest, PaddedRowsDecodeRowByRow) {
  write2D(1000, 8, 8);
  XFileResult r = open();
  ASSERT_TRUE(r.fid);
  const FID& fid = *r.fid;
  EXPECT_EQ(fid.Xindex, 2);
  EXPECT_EQ(fid.Yindex, 1);
  EXPECT_EQ(fid.frame[2].pts, 500);
  EXPECT_EQ(fid.frame[1].pts, 8);
  EXPECT_EQ(fid.frame[1].atom, 'C');
  EXPECT_EQ(fid.FTpref[1], 4);
  Spectrum s;
  ASSERT_EQ(ReadFID(*r.fid, s), 0);
  ASSERT_EQ(s.Rdata.size(), 8u * 500);
  for (int row = 0; row < 8; ++row) {
    // The same arguments as in write2D, so the stored row can be rebuilt. Only its first value was
    // overwritten by the marker; the last one, the imaginary part of point 499, is unchanged. Had
    // the padding been decoded as data, each row would begin 24 values too late.
    std::vector<int32_t> stored = SmallSamples(1000, row + 1);
    EXPECT_EQ(s.Rdata[row * 500], 1000 + row);
    EXPECT_EQ(s.Idata[row * 500 + 499], stored[999]);
  }
}

TEST_F(BrukerTest, InterruptedAcquisitionKeepsTheRowsPresent) {
  // The parameters promise 64 rows and the file holds 10. The 3000 bytes added below are less than
  // the 4096 of a padded row, so the count must round down.
  write2D(1000, 64, 10);
  // A last row cut short does not count.
  WriteTestFile(at("ser"), ReadTestFile(at("ser")) + std::string(3000, '\x01'));
  XFileResult r = open();
  ASSERT_TRUE(r.fid);
  EXPECT_EQ(r.fid->frame[1].pts, 10);
  Spectrum s;
  ASSERT_EQ(ReadFID(*r.fid, s), 0);
  EXPECT_EQ(s.Rdata[9 * 500], 1009);
}

// Both programs write with "wr #0 if #0", so that alone decides nothing: the one with "ivd" and a
// loop over td1 is a series, the one with "id0" a true 2D. A series gets an index axis of one unit
// per row, here from -6 to 0, and counts as one-dimensional.
TEST_F(BrukerTest, PulseProgramDecidesArrayedSeriesOrTrue2D) {
  write2D(512, 6, 6, "go=2 ph31\n  d11 wr #0 if #0 ivd\n  lo to 1 times td1\nexit\n");
  auto arrayed = BrukerFile(at("acqus"), 1);
  ASSERT_TRUE(arrayed);
  const NMRFrame& index = arrayed->frame[1];
  EXPECT_EQ(index.atom, '.');
  EXPECT_EQ(index.lower, '.');
  EXPECT_EQ(index.mass, 0);
  EXPECT_FLOAT_EQ(index.range, 6);
  EXPECT_FLOAT_EQ(index.MHz, 6);
  EXPECT_FLOAT_EQ(index.start, -6);
  EXPECT_EQ(FidDimensionality(*arrayed), 1);

  // Only the pulse program is replaced; parameters and data stay, so the changed result can come
  // from nothing else.
  write("pulseprogram", "go=2 ph31\n  wr #0 if #0 zd id0\nexit\n");
  auto twoD = BrukerFile(at("acqus"), 1);
  ASSERT_TRUE(twoD);
  EXPECT_EQ(twoD->frame[1].atom, 'C');
  EXPECT_EQ(FidDimensionality(*twoD), 2);
  ::unlink(at("pulseprogram").c_str());
  EXPECT_EQ(BrukerFile(at("acqus"), 1)->frame[1].atom, 'C') << "no pulse program: not arrayed";
}

TEST_F(BrukerTest, IndirectDimensionsCarriersModesAndINADEQUATE) {
  // This supplies the ser and the pulse program; the two parameter files are then written again
  // with the keys under test.
  write2D(512, 8, 8);
  BrukerKeys direct = DirectKeys(512), indirect = IndirectKeys(8);
  // Without FnMODE the pulse-program name gives the mode; without O1 the carrier of the same
  // nucleus is taken.
  direct["PULPROG"] = "<noesygpphtp.2>";
  // A zero counts as no mode given, so the name in PULPROG decides.
  indirect["FnMODE"] = "0";
  indirect["NUC1"] = "<1H>";
  // The same width as the direct dimension, so that equal carriers must give equal starts.
  indirect["SW"] = "12.0";
  indirect["O1"] = "0";
  write("acqus", ParameterText(direct));
  write("acqu2s", ParameterText(indirect));
  auto fid = BrukerFile(at("acqus"), 1);
  ASSERT_TRUE(fid);
  EXPECT_EQ(fid->FTpref[1], 3);  // "tp"
  EXPECT_FLOAT_EQ(fid->frame[1].start, fid->frame[2].start);

  struct Mode {
    const char* pulseProgram;
    int mode;
  } modes[] = {{"<hsqcetgpsi.2>", 1}, {"<cosydfst>", 5}, {"<dipsi2gs>", 6}, {"<roesysh>", 4}, {"<x>", 1}};
  // Only acqus changes from turn to turn; acqu2s keeps its zero FnMODE, so each mode comes from
  // the name. "<x>" shows that a name without any hint gives mode 1.
  for (const Mode& m : modes) {
    direct["PULPROG"] = m.pulseProgram;
    write("acqus", ParameterText(direct));
    EXPECT_EQ(BrukerFile(at("acqus"), 1)->FTpref[1], m.mode) << m.pulseProgram;
  }

  // INADEQUATE: the indirect dimension is a double-quantum X axis centred on zero.
  direct = DirectKeys(512);
  // The indirect axis of 165 ppm is centred on zero and so starts at -82.5. A double-quantum
  // frequency is the sum of two carbon frequencies, hence twice 125.7 MHz.
  direct["PULPROG"] = "<inadqf>";
  direct["NUC1"] = "<13C>";
  direct["SFO1"] = "125.7";
  write("acqus", ParameterText(direct));
  write("acqu2s", ParameterText(IndirectKeys(8)));
  auto inad = BrukerFile(at("acqus"), 1);
  ASSERT_TRUE(inad);
  EXPECT_EQ(inad->frame[1].atom, 'X');
  EXPECT_EQ(inad->frame[1].mass, 0);
  EXPECT_FLOAT_EQ(inad->frame[1].start, -165.0f / 2);
  EXPECT_FLOAT_EQ(inad->frame[1].MHz, 2 * 125.7f);
}

// The file 1r is present from the start, so the first check shows that a fid wins while the
// preference is off. STSI keeps 2048 of the 4096 points of SI, and the range is halved with them.
// That range comes from SW x SFO1: SW_p, 4800 Hz, would give about 5.998 ppm instead of 6.00003.
TEST_F(BrukerTest, ProcessedDataWhenAskedForOrWhenNoFIDIsLeft) {
  write1D(16384);
  write("pdata/1/procs",
        "##TITLE= x\n##$BYTORDP= 1\n##$DTYPP= 0\n##$OFFSET= 10.5\n##$PHC0= 30\n##$SI= 4096\n##$STSI= 2048\n"
        "##$STSR= 512\n##$SW_p= 4800\n##END=");
  write("pdata/1/1r", Int32Bytes(SmallSamples(4096), true));
  EXPECT_EQ(BrukerFile(at("acqus"), 1)->file, at("fid")) << "the preference is off";

  global->flags |= kPrefReadProcessedData;
  XFileResult r = open();
  ASSERT_TRUE(r.fid);
  const FID& fid = *r.fid;
  EXPECT_EQ(fid.file, at("pdata/1/1r"));
  EXPECT_TRUE(fid.flags & kFIDRealOnly);
  EXPECT_EQ(fid.tIndex, 0);
  EXPECT_EQ(fid.phaseable[0], 1);
  EXPECT_EQ(fid.frame[1].pts, 2048);
  EXPECT_FLOAT_EQ(fid.frame[1].range, static_cast<float>(6 * 400.1319206 / 400.13));  // half of SI
  EXPECT_EQ(fid.frame[1].ph[0], 0) << "processed 1D data keep no phase";
  EXPECT_EQ(fid.blockSize, 2048u * 4);
  EXPECT_FALSE(fid.flags & kFIDLittleEndian) << "BYTORDP 1 is big-endian, not guessed";
  Spectrum s;
  ASSERT_EQ(ReadFID(*r.fid, s), 0);
  EXPECT_EQ(s.Rdata[0], SmallSamples(4096)[0]);

  // Processed data only (the FID was not kept): opened as such whatever the preference.
  global->flags &= ~kPrefReadProcessedData;
  ::unlink(at("fid").c_str());
  // With the fid gone and the preference off, the processed file is the only data left.
  auto only = BrukerFile(at("acqus"), 1);
  ASSERT_TRUE(only);
  EXPECT_EQ(only->file, at("pdata/1/1r"));
  EXPECT_EQ(only->tIndex, 0);
}

// The axes lie where the vendor's processed spectrum has them: in ppm of the spectral reference
// the user set (SF of "procs" and "proc2s", SR = SF - BF1), or of BF1 without one, the ppm of a
// frequency being (frequency - reference) / reference; the width stays SW x SFO1 Hz. Here SR is
// -46.8 Hz at 400.13 MHz and +20.1 Hz at the carbon's 100.61 MHz, whose carrier 75 ppm above BF1
// shows the difference from ppm of SFO1 (0.006 ppm at the carrier, 0.012 at the edges). Without
// BF1 the axis stays in ppm of SFO1; an arrayed series' index axis stays.
TEST_F(BrukerTest, AxesLieInPpmOfTheSpectralReference) {
  const std::string procs = "##TITLE= x\n##$OFFSET= 10.5\n##$PHC0= 0\n##$SF= 400.1299532\n##$SI= 4096\n"
                            "##$STSI= 4096\n##$STSR= 0\n##$SW_p= 4801.5\n##END=\n";
  const std::string sameSF = "##TITLE= x\n##$OFFSET= 10.5\n##$SF= 400.13\n##$SI= 4096\n##END=\n";
  const std::string noSF = "##TITLE= x\n##$OFFSET= 10.5\n##$SI= 4096\n##END=\n";
  const std::string proc2s = "##TITLE= x\n##$OFFSET= 150\n##$SF= 100.6100201\n##$SI= 8\n##END=\n";
  const std::string arrayedProgram = "go=2 ph31\n  d11 wr #0 if #0 ivd\n  lo to 1 times td1\nexit\n";
  // Carriers that agree with BF1 + O1: 400.13 MHz + 1920.624 Hz, 100.61 MHz + 7545 Hz.
  const double protonMHz = 400.131920624, carbonMHz = 100.617545;
  BrukerKeys direct = DirectKeys(8192), indirect = IndirectKeys(8), noBF1 = direct;
  // SFO1 is written with all its digits. The 400.1319206 of the 1D test is 0.024 Hz lower, about
  // 6e-5 ppm, which is more than the 2e-6 ppm allowed here.
  direct["SFO1"] = noBF1["SFO1"] = "400.131920624";
  indirect["SFO1"] = "100.617545";
  noBF1.erase("BF1");
  struct Axis {
    double reference;  // MHz; 0: an index axis of `pts` points
    double carrier;    // MHz
    double widthHz;
    double carrierPpm = 0;  // the ppm of the reference itself (without BF1: the carrier's, O1 / SFO1)
  };
  const Axis protonSF = {400.1299532, protonMHz, 12 * protonMHz}, protonBF = {400.13, protonMHz, 12 * protonMHz};
  // Here the reference is the carrier itself, so its own ppm, O1 / SFO1 = 4.79998, has to be
  // added.
  const Axis protonSFO1 = {protonMHz, protonMHz, 12 * protonMHz, 1920.624 / protonMHz};
  // For the index axis the third number is the count of rows, not a width in Hz.
  const Axis carbonSF = {100.6100201, carbonMHz, 165 * carbonMHz}, index = {0, 0, 8};
  struct Case {
    const char* name;
    bool twoD, processed;
    // A reference, so the key sets above must outlive the table.
    const BrukerKeys& acqus;
    std::string procs, proc2s, pulseProgram;
    Axis axis1, axis2;  // frame 1 (2D) and the direct frame
  } cases[] = {
      {"1D, SF below BF1", false, false, direct, procs, "", "", {}, protonSF},
      {"1D, SF equal to BF1", false, false, direct, sameSF, "", "", {}, protonBF},
      {"1D, no SF", false, false, direct, noSF, "", "", {}, protonBF},
      {"1D, no BF1", false, false, noBF1, procs, "", "", {}, protonSFO1},
      {"1D processed data", false, true, direct, procs, "", "", {}, protonSF},
      {"2D, both references", true, false, direct, procs, proc2s, "go=2 ph31\n zd id0\nexit\n", carbonSF, protonSF},
      {"arrayed series", true, false, direct, procs, proc2s, arrayedProgram, index, protonSF},
  };
  auto expectAxis = [](const NMRFrame& f, const Axis& a) {
    // Returns before the ppm formula, which would divide by the zero reference.
    if (a.reference == 0) {
      EXPECT_EQ(f.atom, '.');
      EXPECT_EQ(f.start, -a.widthHz);
      return;
    }
    auto ppm = [&](double MHz) { return a.carrierPpm + (MHz - a.reference) / a.reference * 1e6; };
    EXPECT_FLOAT_EQ(f.MHz, static_cast<float>(a.reference));
    // Half the width in MHz is widthHz / 2e6. With SF the proton carrier lies at 1967.424 Hz /
    // 400.13 MHz = 4.917 ppm, against 4.8 with BF1, far outside the tolerance.
    EXPECT_NEAR(f.start, ppm(a.carrier - a.widthHz / 2e6), 2e-6);
    // The tolerance is wider than for the start because a float near 165, the carbon range, has
    // steps of about 1.5e-5.
    EXPECT_NEAR(double(f.start) + f.range, ppm(a.carrier + a.widthHz / 2e6), 2e-5);
    EXPECT_NEAR(double(f.range) * f.MHz, a.widthHz, 1e-3);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one folder, so files of the case before are removed: a leftover fid, ser or
    // 1r could be opened in place of the new data. Removing a file that is not there fails
    // harmlessly.
    for (const char* name : {"fid", "ser", "acqu2s", "pdata/1/procs", "pdata/1/proc2s", "pdata/1/1r"})
      ::unlink(at(name).c_str());
    if (c.twoD) {
      write2D(512, 8, 8, c.pulseProgram);
      write("acqu2s", ParameterText(indirect));
      BrukerKeys twoD = c.acqus;
      // The shared keys state 8192 values, but the rows just written have 512; without this the
      // parameters and the ser would disagree.
      twoD["TD"] = "512";
      write("acqus", ParameterText(twoD));
    } else {
      write("acqus", ParameterText(c.acqus));
      write("fid", Int32Bytes(SmallSamples(8192), false));
    }
    write("pdata/1/procs", c.procs);
    if (!c.proc2s.empty()) write("pdata/1/proc2s", c.proc2s);
    if (c.processed) write("pdata/1/1r", Int32Bytes(SmallSamples(4096), false));
    // Set or cleared for each case, since the flag would otherwise carry over from the processed
    // case to the 2D cases after it.
    global->flags = c.processed ? global->flags | kPrefReadProcessedData : global->flags & ~kPrefReadProcessedData;
    auto fid = BrukerFile(at("acqus"), 1);
    ASSERT_TRUE(fid);
    EXPECT_EQ(fid->tIndex, c.processed ? 0 : (c.twoD ? 2 : 1));
    expectAxis(fid->frame[c.twoD ? 2 : 1], c.axis2);
    if (c.twoD) expectAxis(fid->frame[1], c.axis1);
  }
}

// Covers all four pairs of type and byte order. The samples are written as the keys say, so a
// reader that ignored either key would get other numbers.
TEST_F(BrukerTest, StatedSampleTypeAndByteOrderWinOverTheGuess) {
  const size_t td = 4096;
  std::vector<int32_t> small = SmallSamples(td);
  struct Row {
    const char* bytorda;
    const char* dtypa;
    bool bigEndian, doubles;
  } rows[] = {{"0", "0", false, false}, {"1", "0", true, false}, {"1", "2", true, true}, {"0", "2", false, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "BYTORDA " << row.bytorda << " DTYPA " << row.dtypa);
    BrukerKeys keys = DirectKeys(static_cast<int>(td));
    keys["BYTORDA"] = row.bytorda;
    keys["DTYPA"] = row.dtypa;
    write("acqus", ParameterText(keys));
    std::vector<double> values(small.begin(), small.end());
    // The quarter makes the stored doubles differ from the integers they are made from.
    for (double& v : values) v += 0.25;
    write("fid", row.doubles ? Float64Bytes(values, row.bigEndian) : Int32Bytes(small, row.bigEndian));
    XFileResult r = open();
    ASSERT_TRUE(r.fid);
    EXPECT_EQ(r.fid->numberType, row.doubles ? kFloat64 : kInt32);
    EXPECT_EQ(bool(r.fid->flags & kFIDLittleEndian), !row.bigEndian);
    Spectrum s;
    ASSERT_EQ(ReadFID(*r.fid, s), 0);
    // Real and imaginary values alternate, so point 10 is made of values 20 and 21.
    EXPECT_FLOAT_EQ(s.Rdata[10], static_cast<float>(row.doubles ? values[20] : small[20]));
    EXPECT_FLOAT_EQ(s.Idata[10], static_cast<float>(row.doubles ? values[21] : small[21]));
  }
  // Neither key: 32-bit integers, byte order guessed from the data.
  for (bool bigEndian : {false, true}) {
    // Both keys are erased, so only the samples can tell the byte order; it is tried both ways.
    BrukerKeys keys = DirectKeys(static_cast<int>(td));
    keys.erase("BYTORDA");
    keys.erase("DTYPA");
    write("acqus", ParameterText(keys));
    write("fid", Int32Bytes(small, bigEndian));
    XFileResult r = open();
    ASSERT_TRUE(r.fid);
    EXPECT_EQ(bool(r.fid->flags & kFIDLittleEndian), !bigEndian);
  }
}

TEST_F(BrukerTest, WinNMRDataSetsShareOneBaseName) {
  std::vector<float> samples(2048);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = std::sin(0.01f * i) * 1000;
  // Copies the floats as they lie in memory, so the little-endian flag expected below presumes a
  // little-endian host.
  std::string bytes(reinterpret_cast<const char*>(samples.data()), samples.size() * 4);
  write("menth1.fid", bytes);
  write("menth1.aqs", ParameterText(DirectKeys(2048)));
  write("menth1.fqs", "##$OFFSET= 11\n##$PHC0= 0\n##$SI= 1024\n");
  XFileResult r = open("menth1.fid");
  EXPECT_EQ(r.format, kFormatWinNMR);
  ASSERT_TRUE(r.fid);
  EXPECT_EQ(r.fid->label, "Win-NMR");
  EXPECT_EQ(r.fid->numberType, kFloat32);
  EXPECT_TRUE(r.fid->flags & kFIDLittleEndian);
  EXPECT_EQ(r.fid->frame[1].pts, 1024);
  EXPECT_EQ(r.fid->extra.index(), 0u) << "no title file for Win-NMR";
  Spectrum s;
  ASSERT_EQ(ReadFID(*r.fid, s), 0);
  // Value 6 is the real part of point 3.
  EXPECT_FLOAT_EQ(s.Rdata[3], samples[6]);

  // A 2D: "ser" with "fa2" (direct) and "fa1".
  write("menth1.ser", std::string(8 * 256 * 4, '\0'));
  write("menth1.fa2", ParameterText(DirectKeys(256)));
  write("menth1.fa1", ParameterText(IndirectKeys(8)));
  // Named by the parameter file of the indirect dimension; the importer must still find the ser
  // and the direct parameters by the common base name. A row of 256 values gives 128 complex
  // points.
  auto twoD = BrukerFile(at("menth1.fa1"), 0);
  ASSERT_TRUE(twoD);
  EXPECT_EQ(twoD->frame[2].pts, 128);
  EXPECT_EQ(twoD->frame[1].pts, 8);
  EXPECT_FALSE(BrukerFile(at("noextension"), 0));
}

// Each row fills a folder of its own with one contradiction, then expects no data, the format
// still recognised as Bruker, and exactly one alert.
TEST_F(BrukerTest, BadInputGivesNoneAndTheAlert) {
  struct Row {
    const char* what;
    std::function<void(BrukerTest&)> make;
  } rows[] = {
      {"no fid, no ser", [](BrukerTest& t) { t.write("acqus", ParameterText(DirectKeys(1024))); }},
      {"TD larger than the fid", [](BrukerTest& t) {
         // 65536 values of 4 bytes need 262144 bytes, and the fid has 4096.
         t.write("acqus", ParameterText(DirectKeys(65536)));
         t.write("fid", std::string(4096, '\0'));
       }},
      {"TD near 2^31", [](BrukerTest& t) { t.write1D(1024, {{"TD", "2147483647"}}); }},
      {"ser without acqu2s", [](BrukerTest& t) {
         t.write("acqus", ParameterText(DirectKeys(1024)));
         t.write("ser", std::string(8192, '\0'));
       }},
      {"ser shorter than one row", [](BrukerTest& t) {
         t.write2D(1024, 16, 1);
         // A row takes 4096 bytes, so not even one complete row is left to keep, unlike in the
         // interrupted acquisition.
         WriteTestFile(t.at("ser"), std::string(1000, '\0'));
       }},
      {"garbage TD in a 2D", [](BrukerTest& t) {
         t.write2D(1024, 16, 16);
         BrukerKeys k = IndirectKeys(16);
         // In a 2D an unreadable TD is fatal, whereas a 1D takes its length from the fid.
         k["TD"] = "sixteen";
         t.write("acqu2s", ParameterText(k));
       }},
      {"acqu2s is a folder", [](BrukerTest& t) {
         t.write2D(256, 4, 4);
         ::unlink(t.at("acqu2s").c_str());
         ::mkdir(t.at("acqu2s").c_str(), 0755);
       }},
      {"3D ser too short", [](BrukerTest& t) {
         t.write2D(256, 4, 4);
         // Now 4 x 64 = 256 rows of 1024 bytes are stated and only 4 are stored. A 3D is refused
         // here rather than cut down to the rows present.
         t.write("acqu3s", ParameterText(IndirectKeys(64)));
       }},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A new name for each row, so no file of an earlier row can complete the broken set.
    experiment = "bad" + std::to_string(++n);
    ASSERT_EQ(::mkdir(exp().c_str(), 0755), 0);
    row.make(*this);
    // The recorder serves all rows, so it is emptied before each opening to make the count of one
    // meaningful.
    services->alerts.clear();
    XFileResult r = open();
    EXPECT_TRUE(r.isNone());
    EXPECT_EQ(r.format, kFormatBruker);
    ASSERT_EQ(services->alerts.size(), 1u);
    EXPECT_EQ(services->alerts[0].title, "Failed to Read the file");
    EXPECT_EQ(services->alerts[0].message, "This Bruker file seems incoherent");
  }
}

// When TD is no positive number the file size decides: 2048 values of 4 bytes are 8192 bytes, or
// 1024 complex points of 8 bytes.
TEST_F(BrukerTest, A1DWithoutUsableTDTakesThePointsTheFidHolds) {
  for (const char* td : {"junk", "-5", "0"}) {
    SCOPED_TRACE(td);
    write1D(2048, {{"TD", td}});
    WriteTestFile(at("fid"), Int32Bytes(SmallSamples(2048), false));
    XFileResult r = open();
    ASSERT_TRUE(r.fid);
    EXPECT_EQ(r.fid->frame[1].pts, 1024);
    Spectrum s;
    EXPECT_EQ(ReadFID(*r.fid, s), 0);
  }
  // A carrier frequency of zero leaves no infinity behind.
  write1D(2048, {{"SFO1", "0"}});
  XFileResult r = open();
  ASSERT_TRUE(r.fid);
  // With no usable carrier frequency the frame falls back to 1 MHz and a start of 0, so nothing is
  // divided by zero.
  EXPECT_FLOAT_EQ(r.fid->frame[1].MHz, 1);
  EXPECT_EQ(r.fid->frame[1].start, 0);
}

// The first index to run is the direct one, frame 3, then frame 2, then frame 1. The 4 x 2 = 8
// rows are marked 100 to 107, and row 7 begins at point 7 x 128.
TEST_F(BrukerTest, ThreeDimensionalSeriesWithAcqu3s) {
  write("acqus", ParameterText(DirectKeys(256)));  // 1H, 128 complex points: rows of 1024 bytes
  write("acqu2s", ParameterText(IndirectKeys(4)));  // 13C, 4 rows
  BrukerKeys third = IndirectKeys(2);
  third["NUC1"] = "<1H>";
  third["O1"] = "0";  // no carrier of its own: the one of the 1H direct dimension
  write("acqu3s", ParameterText(third));
  std::string ser;
  for (int row = 0; row < 8; ++row) {
    std::vector<int32_t> values = SmallSamples(256, row);
    values[0] = 100 + row;
    ser += Int32Bytes(values, false);
  }
  write("ser", ser);
  XFileResult r = open();
  ASSERT_TRUE(r.fid);
  const FID& fid = *r.fid;
  EXPECT_EQ(fid.tIndex, 3);
  EXPECT_EQ(fid.Xindex, 3);
  EXPECT_EQ(fid.Yindex, 2);
  EXPECT_EQ(fid.Zindex, 1);
  EXPECT_EQ(fid.frame[3].pts, 128);
  EXPECT_EQ(fid.frame[2].pts, 4);
  EXPECT_EQ(fid.frame[1].pts, 2);
  EXPECT_EQ(fid.frame[1].atom, 'H');
  EXPECT_FLOAT_EQ(fid.frame[1].start, fid.frame[3].start);
  EXPECT_EQ(fid.blockHeader, 0u);
  Spectrum s;
  ASSERT_EQ(ReadFID(*r.fid, s), 0);
  EXPECT_EQ(s.Rdata[7 * 128], 107);

  // With the processed cube the descriptor names "3rrr".
  global->flags |= kPrefReadProcessedData;
  // Zeros of the right size, 128 x 4 x 2 points of 4 bytes, are enough because only the choice of
  // file is checked.
  write("pdata/1/3rrr", std::string(128 * 4 * 8, '\0'));
  auto processed = BrukerFile(at("acqus"), 1);
  ASSERT_TRUE(processed);
  EXPECT_EQ(processed->file, at("pdata/1/3rrr"));
}

// Opening a pipe for reading normally waits until something writes to it, so an importer that
// opened these names unchecked would hang. A pipe in place of an optional file leaves the fid
// readable; in place of acqus it gives no data.
TEST_F(BrukerTest, APipeForAParameterFileHoldsNothingUp) {
  write1D(2048);
  ASSERT_EQ(::mkfifo(at("pulseprogram").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo(at("pdata").c_str(), 0644), 0);
  XFileResult r = open();
  EXPECT_TRUE(r.fid);
  ::unlink(at("acqus").c_str());
  ASSERT_EQ(::mkfifo(at("acqus").c_str(), 0644), 0);
  XFileResult none = open("fid");
  EXPECT_TRUE(none.isNone());
}

TEST_F(BrukerTest, ProcessedCubeInSubMatricesAtTheVendorScale) {
  write("acqus", ParameterText(DirectKeys(16)));
  write("acqu2s", ParameterText(IndirectKeys(4)));
  write("acqu3s", ParameterText(IndirectKeys(2)));
  // Sub-matrices of 4 x 2 x 1 points: procs is the direct dimension (frame 3), proc2s frame 2,
  // proc3s frame 1.
  auto processing = [](int si, int xdim) {
    // SI is the size of the whole dimension and XDIM that of one sub-matrix. NC_proc of -1 means
    // that the stored integers are to be multiplied by 2^-1.
    return ParameterText({{"BYTORDP", "0"}, {"DTYPP", "0"}, {"NC_proc", "-1"}, {"OFFSET", "10"}, {"SI", std::to_string(si)},
                          {"STSI", std::to_string(si)}, {"STSR", "0"}, {"XDIM", std::to_string(xdim)}});
  };
  write("pdata/1/procs", processing(8, 4));
  write("pdata/1/proc2s", processing(4, 2));
  write("pdata/1/proc3s", processing(2, 1));
  // Gives each point a number that shows its place, since x stays below 8 and y below 4; a
  // misplaced point cannot go unnoticed.
  auto value = [](int x, int y, int z) { return z * 100 + y * 10 + x; };
  // Filled in file order: sub-matrix after sub-matrix, and row by row within each. The ninth
  // value, the first of the second sub-matrix, belongs to x = 4, y = 0, so it must decode to index
  // 4 with the value 4 x 0.5 = 2.
  std::vector<int32_t> stored;
  for (int tz = 0; tz < 2; ++tz)
    for (int ty = 0; ty < 2; ++ty)
      for (int tx = 0; tx < 2; ++tx)
        for (int y = 0; y < 2; ++y)
          for (int x = 0; x < 4; ++x) stored.push_back(value(tx * 4 + x, ty * 2 + y, tz));
  write("pdata/1/3rrr", Int32Bytes(stored, false));
  // The folder has neither fid nor ser, so the cube is opened although the preference is not set.
  XFileResult r = open();
  ASSERT_TRUE(r.fid);
  EXPECT_EQ(r.fid->intensityExponent, -1);
  EXPECT_EQ(r.fid->subMatrix[3], 4);
  EXPECT_EQ(r.fid->subMatrix[2], 2);
  EXPECT_EQ(r.fid->subMatrix[1], 1);
  Spectrum s;
  ASSERT_EQ(ReadFID(*r.fid, s), 0);
  ASSERT_EQ(s.Rdata.size(), 64u);
  for (int z = 0; z < 2; ++z)
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(s.Rdata[(z * 4 + y) * 8 + x], value(x, y, z) * 0.5f) << x << " " << y << " " << z;
}
