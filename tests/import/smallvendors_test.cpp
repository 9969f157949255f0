// Tecmag, Nuts, Siemens, Philips, SIMPSON, Spinsight and ParaVision data sets built by the test
// writers, opened the user's way.
#include <sys/stat.h>

#include "core/preferences.h"
#include "import/filepaths.h"
#include "tests/import/vendorwriters.h"
#include "tests/support/testsupport.h"

namespace {

// Each test writes a vendor data set into the temporary folder, opens it with OpenAsUser and
// checks the descriptor in result.fid, the decoder status and decoded points. Where written points
// encode their own index, one value shows both the byte offset and the order. Refused files leave
// result.fid empty, and their alerts add up in services over the whole test.
class SmallVendors : public ::testing::Test {
 protected:
  void SetUp() override { SetUpPreferences(); }
  OpenedFile open(const std::string& name, const std::string& bytes) {
    WriteTestFile(dir.file(name), bytes);
    return OpenAsUser(dir.file(name));
  }
  TempDir dir;
  ScopedRecordingServices services;
};

// The order matters: the tests change entries by index, 0 for the dwell time and 4, 5 and 6 for
// rows, columns and parts, so a new key belongs at the end. A dwell of 500 microseconds is a width
// of 1 / 0.0005 = 2000 Hz.
std::vector<std::pair<std::string, std::string>> SiemensKeys() {
  return {{"DwellTime:", "500"},      {"MRFrequency:", "123.2"}, {"Nucleus:", "31P"},       {"VectorSize:", "8"},
          {"NumberOfRows:", "1"},     {"NumberOfColumns:", "1"}, {"NumberOf3DParts:", "1"}};
}

}  // namespace

TEST_F(SmallVendors, TecmagCarriersAxesAndRecords) {
  TecmagSet proton;  // 8 complex points of 1H at 400.13 MHz
  TecmagSet carbon;  // a 13C dimension whose channel was left at the proton frequency
  carbon.names[0] = "13C";
  carbon.channels[1] = 100.6;
  TecmagSet unnamed = proton;  // no nucleus name: still a frequency axis
  unnamed.names[0].clear();
  TecmagSet records = proton;  // 3 records of a 1D, and processed
  records.points[1] = 3;
  records.processedMarker = 1;
  struct Case {
    const char* what;
    TecmagSet set;
    float MHz;
    int Xindex, tIndex, mass;
  } cases[] = {{"1H", proton, 400.13f, 1, 1, 1},
               {"13C", carbon, 100.6f, 1, 1, 13},
               {"unnamed", unnamed, 400.13f, 1, 1, 0},
               {"records", records, 400.13f, 2, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenedFile o = open("exp.tnt", TecmagBytes(c.set));
    ASSERT_TRUE(o.result.fid);
    ASSERT_EQ(o.status, 0);
    const FID& f = *o.result.fid;
    EXPECT_EQ(f.label, "NT-NMR");
    EXPECT_EQ(f.Xindex, c.Xindex);
    const NMRFrame& x = f.frame[c.Xindex];
    EXPECT_EQ(x.pts, 8);
    EXPECT_FLOAT_EQ(x.MHz, c.MHz);
    // The width of 4000 Hz is expected in ppm: 4000 / 400.13 is about 9.997, and starting at half
    // of that below zero puts the carrier in the middle.
    EXPECT_FLOAT_EQ(x.range, static_cast<float>(4000 / double(c.MHz)));
    EXPECT_FLOAT_EQ(x.start, static_cast<float>(-2000 / double(c.MHz)));
    EXPECT_EQ(f.FTpref[c.Xindex], 32);
    EXPECT_EQ(x.mass, c.mass);
    EXPECT_EQ(f.tIndex, c.tIndex);
    if (c.Xindex == 2) {
      EXPECT_EQ(f.frame[1].atom, '.');
      EXPECT_EQ(f.frame[1].pts, 3);
      EXPECT_EQ(o.spectrum.Rdata[8], 8.0f) << "record 2 follows record 1";
    }
    EXPECT_EQ(o.spectrum.Rdata[5], 5.0f);
    EXPECT_EQ(o.spectrum.Idata[5], -5.0f);
  }
  TecmagSet noCarrier = proton;
  noCarrier.channels[0] = 0;
  EXPECT_FALSE(open("bad.tnt", TecmagBytes(noCarrier)).result.fid);
  EXPECT_FALSE(open("short.tnt", TecmagBytes(proton).substr(0, 1200)).result.fid);
  // The count covers the whole test, so it also shows that the four good files above raised no
  // alert.
  EXPECT_EQ(services->alerts.size(), 2u);
}

TEST_F(SmallVendors, NutsAxisAndDomain) {
  OpenedFile o = open("spectrum.nts", NutsBytes(16, 0, 4000, 400, 800));
  ASSERT_TRUE(o.result.fid);
  ASSERT_EQ(o.status, 0);
  const FID& f = *o.result.fid;
  EXPECT_EQ(f.label, "Nuts 2");
  EXPECT_EQ(f.tIndex, 1);
  EXPECT_EQ(f.frame[1].pts, 16);
  EXPECT_FLOAT_EQ(f.frame[1].range, 10.0f);
  // The offset of 800 Hz is 800 / 400 = 2 ppm, and half the 10 ppm width below it gives -3.
  EXPECT_FLOAT_EQ(f.frame[1].start, -3.0f);
  EXPECT_EQ(o.spectrum.Rdata[15], 15.0f);
  EXPECT_EQ(o.spectrum.Idata[15], 15.5f);
  EXPECT_EQ(open("processed.nts", NutsBytes(16, 1, 4000, 400, 800)).result.fid->tIndex, 0);
  EXPECT_FALSE(open("zero.nts", NutsBytes(16, 0, 4000, 0, 800)).result.fid);
  EXPECT_FALSE(open("long.nts", NutsBytes(16, 0, 4000, 400, 800).substr(0, 4096 + 100)).result.fid);
}

TEST_F(SmallVendors, SiemensKeysRowsAndParts) {
  OpenedFile o = open("svs.rda", SiemensBytes(SiemensKeys(), 8));
  ASSERT_TRUE(o.result.fid);
  ASSERT_EQ(o.status, 0);
  const FID& f = *o.result.fid;
  EXPECT_EQ(f.label, "Siemens");
  EXPECT_EQ(f.numberType, kFloat64);
  EXPECT_EQ(f.tIndex, 1);
  EXPECT_EQ(f.FTpref[1], 32);
  EXPECT_FLOAT_EQ(f.frame[1].range, static_cast<float>(2000 / 123.2));
  EXPECT_EQ(f.frame[1].mass, 31);
  EXPECT_EQ(f.frame[1].atom, 'P');
  EXPECT_EQ(f.blockSize, 128u);
  EXPECT_EQ(o.spectrum.Rdata[7], 7.25f);
  EXPECT_EQ(o.spectrum.Idata[7], -7.0f);

  // Rows and columns fold into one axis, so 2 x 2 gives 4 in frame 1, while an axis of size 1
  // takes no frame: 1 x 1 with 3 parts leaves the parts in frame 1. When both remain, the points
  // move to frame 3.
  struct Case {
    const char *rows, *columns, *parts;
    int Xindex, frame1, frame2;
  } cases[] = {{"2", "2", "1", 2, 4, 8}, {"1", "1", "3", 2, 3, 8}, {"2", "1", "2", 3, 2, 2}};
  for (const Case& c : cases) {
    auto keys = SiemensKeys();
    keys[4].second = c.rows;
    keys[5].second = c.columns;
    keys[6].second = c.parts;
    // 96 points exceed what the cases need, at most 2 * 2 * 8 = 32, so this also covers a file
    // longer than its keys promise.
    OpenedFile m = open("multi.rda", SiemensBytes(keys, 8 * 4 * 3));
    ASSERT_TRUE(m.result.fid) << c.rows << c.columns << c.parts;
    EXPECT_EQ(m.status, 0);
    EXPECT_EQ(m.result.fid->Xindex, c.Xindex);
    EXPECT_EQ(m.result.fid->frame[1].pts, c.frame1);
    EXPECT_EQ(m.result.fid->frame[1].atom, '.');
    EXPECT_EQ(m.result.fid->frame[2].pts, c.frame2);
  }

  auto noParts = SiemensKeys();
  noParts[6].second.clear();
  auto noDwell = SiemensKeys();
  noDwell[0].second = "0";
  std::string noEnd = SiemensBytes(SiemensKeys(), 8);
  // The replacement has the same length, so just the end marker is lost and the points keep their
  // offset.
  noEnd.replace(noEnd.find(">>> End"), 7, "xxxxxxx");
  services->alerts.clear();
  EXPECT_FALSE(open("a.rda", SiemensBytes(noParts, 8)).result.fid);
  EXPECT_FALSE(open("b.rda", SiemensBytes(noDwell, 8)).result.fid);
  EXPECT_FALSE(open("c.rda", noEnd).result.fid);
  EXPECT_FALSE(open("d.rda", SiemensBytes(SiemensKeys(), 7)).result.fid);
  ASSERT_EQ(services->alerts.size(), 4u);
  EXPECT_EQ(services->alerts[0].message, "This Siemens file seems incoherent");
}

TEST_F(SmallVendors, PhilipsSingleSpectrumAndRows) {
  for (int rows : {1, 16}) {
    SCOPED_TRACE(rows);
    WriteTestFile(dir.file("svs.SPAR"), PhilipsParameters(64, rows, 127786142, 2000));
    WriteTestFile(dir.file("svs.SDAT"), PhilipsPoints(64 * rows));
    // Either file of the pair may be picked: the one-row pass opens the points, the 16-row pass
    // the parameters, and both must end with the SDAT path in f.file.
    OpenedFile o = OpenAsUser(dir.file(rows == 1 ? "svs.SDAT" : "svs.SPAR"));
    ASSERT_TRUE(o.result.fid);
    ASSERT_EQ(o.status, 0);
    const FID& f = *o.result.fid;
    EXPECT_EQ(f.label, "Philips");
    EXPECT_EQ(f.file, dir.file("svs.SDAT"));
    EXPECT_EQ(FidDimensionality(f), 1);
    const int d = rows == 1 ? 1 : 2;
    EXPECT_EQ(f.Xindex, d);
    EXPECT_EQ(f.tIndex, d);
    EXPECT_EQ(f.frame[d].pts, 64);
    EXPECT_FLOAT_EQ(f.frame[d].MHz, 127.786142f);
    EXPECT_FLOAT_EQ(f.frame[d].range, static_cast<float>(2000 / 127.786142));
    if (rows > 1) EXPECT_EQ(f.frame[1].pts, 16);
    // VAX 1.0 and -2.0, scaled by 2^20 as the decoder keeps them.
    EXPECT_EQ(o.spectrum.Rdata.back(), 1048576.0f);
    EXPECT_EQ(o.spectrum.Idata.back(), -2097152.0f);
  }
  // The parameter file left by the last pass still asks for 64 points in 16 rows, so 63 points are
  // too few.
  WriteTestFile(dir.file("svs.SDAT"), PhilipsPoints(63));
  EXPECT_FALSE(OpenAsUser(dir.file("svs.SDAT")).result.fid);
}

TEST_F(SmallVendors, SimpsonTypesAndDimensions) {
  struct Case {
    const char* header;
    int Xindex, tIndex;
    // The real value expected at index 1. The stored reals count up from 0, so 1 means that file
    // order was kept and 7 that the last of 8 came next.
    float secondReal;
  } cases[] = {
      {"NP=8\nSW=4000\nTYPE=FID\n", 1, 1, 1},
      // A spectrum lists its lowest frequency first: -width/2 (also +width/2) stays at index 0,
      // the one listed last comes next.
      {"NP=8\nSW=4000\nTYPE=SPE\n", 1, 0, 7},
      {"NP=8\nSW=4000\nTYPE=fid\n", 1, 0, 7},
      {"NI=2\nSW1=2000\nNP=4\nSW=4000\nTYPE=FID\n", 2, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    OpenedFile o = open("sim.fid", SimpsonText(c.header, 8));
    ASSERT_TRUE(o.result.fid);
    ASSERT_EQ(o.status, 0);
    const FID& f = *o.result.fid;
    EXPECT_EQ(f.label, "Simpson");
    EXPECT_EQ(f.Xindex, c.Xindex);
    // The type is matched with its case: "fid" in small letters gives tIndex 0, like a spectrum.
    EXPECT_EQ(f.tIndex, c.tIndex);
    // 4000 Hz over the 400 MHz expected below gives 10 ppm; none of the headers in the table names
    // a frequency.
    EXPECT_FLOAT_EQ(f.frame[c.Xindex].range, 10.0f);
    EXPECT_FLOAT_EQ(f.frame[c.Xindex].start, -5.0f) << "the carrier in the middle";
    EXPECT_FLOAT_EQ(f.frame[c.Xindex].MHz, 400.0f);
    EXPECT_EQ(o.spectrum.Rdata[0], 0.0f);
    EXPECT_EQ(o.spectrum.Rdata[1], c.secondReal);
    EXPECT_EQ(o.spectrum.Idata[1], -c.secondReal);
  }
  // Left out in turn are NP, SW and TYPE; the fourth file promises 800 points and holds 8.
  EXPECT_FALSE(open("a.fid", SimpsonText("SW=4000\nTYPE=FID\n", 8)).result.fid);
  EXPECT_FALSE(open("b.fid", SimpsonText("NP=8\nTYPE=FID\n", 8)).result.fid);
  EXPECT_FALSE(open("c.fid", SimpsonText("NP=8\nSW=4000\n", 8)).result.fid);
  EXPECT_FALSE(open("d.fid", SimpsonText("NP=800\nSW=4000\nTYPE=FID\n", 8)).result.fid);
  EXPECT_EQ(services->alerts.size(), 4u);
  // Values that end early are the decoder's read error.
  OpenedFile cut = open("e.fid", SimpsonText("NP=12\nSW=4000\nTYPE=FID\n", 8) + std::string(100, ' '));
  // The added spaces lengthen the file without adding values, so NP=12 gets past the importer
  // where NP=800 did not, and the shortage shows up in the decoder status.
  ASSERT_TRUE(cut.result.fid);
  EXPECT_NE(cut.status, 0);
}

TEST_F(SmallVendors, SpinsightSeriesAndSecondFrequencyAxis) {
  // An al2 of 0 gives a plain 1D. With al2 32 and datatype 1 the second axis is an index axis
  // ('.', range 32); with al2 128 and datatype 0 it is a frequency axis that takes the width and
  // frequency of the direct one.
  struct Case {
    int al2, datatype;
    uint8_t atom1;
  } cases[] = {{0, 1, 0}, {32, 1, '.'}, {128, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.al2);
    const std::string folder = dir.file("exp" + std::to_string(c.al2));
    WriteSpinsightFolder(folder, 16, c.al2, c.datatype);
    OpenedFile o = OpenAsUser(folder + "/data");
    ASSERT_TRUE(o.result.fid);
    ASSERT_EQ(o.status, 0);
    const FID& f = *o.result.fid;
    EXPECT_EQ(f.label, "Spinsight");
    const int d = c.al2 > 1 ? 2 : 1;
    EXPECT_EQ(f.tIndex, d);
    EXPECT_EQ(f.FTpref[d], 1);
    EXPECT_FLOAT_EQ(f.frame[d].range, static_cast<float>(50000 / 100.6));
    EXPECT_FLOAT_EQ(f.frame[d].start, -f.frame[d].range / 2);
    EXPECT_EQ(f.frame[d].pts, 16);
    if (d == 2) {
      EXPECT_EQ(f.frame[1].pts, c.al2);
      EXPECT_EQ(f.frame[1].atom, c.atom1);
      EXPECT_FLOAT_EQ(f.frame[1].range, c.atom1 ? 32.0f : f.frame[2].range);
      EXPECT_FLOAT_EQ(f.frame[1].MHz, 100.6f);
    }
    const size_t last = o.spectrum.Rdata.size() - 1;
    EXPECT_EQ(o.spectrum.Rdata[last], static_cast<float>(last));
    EXPECT_EQ(o.spectrum.Idata[last], -static_cast<float>(last));
  }
  WriteTestFile(dir.file("exp0/proc"), "nothing\n");
  EXPECT_FALSE(OpenAsUser(dir.file("exp0/data")).result.fid);
}

TEST_F(SmallVendors, ParaVisionReadsItsParametersWithoutWritingIntoTheFolder) {
  const std::string folder = dir.file("pv");
  WriteParaVisionFolder(folder, ParaVisionAcqp(64, 8), 32);
  const std::string own = "the user's own file\n";
  WriteTestFile(folder + "/temp", own);
  ::chmod(folder.c_str(), 0555);  // read-only media
  OpenedFile o = OpenAsUser(folder + "/fid");
  ::chmod(folder.c_str(), 0755);
  // The folder is writable again before the first assertion that can end the test, so that
  // clean-up and the later rewrite of acqp work.
  ASSERT_TRUE(o.result.fid);
  ASSERT_EQ(o.status, 0);
  const FID& f = *o.result.fid;
  EXPECT_EQ(f.label, "ParaVision");
  // The first size of 64 counts real and imaginary values, so it makes 32 points.
  EXPECT_EQ(f.frame[1].pts, 32) << "TD is the first acquisition size";
  EXPECT_FLOAT_EQ(f.frame[1].MHz, 300.13f);
  EXPECT_FLOAT_EQ(f.frame[1].range, 10.0f);
  // 600 Hz is about 2 ppm at 300.13 MHz; minus half the 10 ppm width, the axis starts near -3.
  EXPECT_FLOAT_EQ(f.frame[1].start, static_cast<float>(600 / 300.13 - 5));
  EXPECT_FLOAT_EQ(f.frame[1].timeshift, -67.98f);
  EXPECT_EQ(f.frame[1].atom, 'H');
  EXPECT_EQ(f.tIndex, 1);
  EXPECT_EQ(f.FTpref[1], 2);
  EXPECT_EQ(o.spectrum.Rdata[31], 93.0f);
  EXPECT_EQ(o.spectrum.Idata[31], -31.0f);
  // Checked as well as the read-only mode, because a process running as root can write in spite of
  // it.
  EXPECT_EQ(ReadTestFile(folder + "/temp"), own);
  EXPECT_FALSE(IsFile(folder + "/acqus"));

  std::string noSize = ParaVisionAcqp(64);
  noSize.replace(noSize.find("ACQ_size"), 8, "ACQ_dims");
  WriteTestFile(folder + "/acqp", noSize);
  EXPECT_FALSE(OpenAsUser(folder + "/fid").result.fid);
  ASSERT_EQ(services->alerts.size(), 1u);
  EXPECT_EQ(services->alerts[0].message, "This ParaVision file seems incoherent");
}
