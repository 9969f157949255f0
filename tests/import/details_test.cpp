// Experiment details, the late rescue and the vendor parameter file on small parameter files
// written for each case and on processed data.
#include "import/details.h"

#include <sys/stat.h>

#include "import/detect.h"
#include "tests/support/testsupport.h"

namespace {

// Sets just what these tests rely on: the label names the format, and the file path tells where
// parameter files are looked for. The data file itself need not exist.
FID Descriptor(const std::string& label, const std::string& file, uint32_t flags = 0) {
  FID fid;
  fid.label = label;
  fid.file = file;
  fid.flags = flags;
  return fid;
}

}  // namespace

// The three entries are found in one order: date line, delay array, scan count. A count placed
// before the array is therefore missed, and without a date line nothing is filled in. The delay is
// the second number of the array, so "0 2.5 0" gives 2.5.
TEST(Details, BrukerDateDelayAndScans) {
  struct Case {
    const char* what;
    std::string acqus;
    const char* date;
    int scans;
    float delay;
  } cases[] = {
      {"date, delay array, then scans",
       "##TITLE= x\n$$ 2007-09-18 11:21:20.703 +0200  someone\n##$D= (0..63)\n0 2.5 0\n##$NS= 16\n",
       "2007-09-18 11:21:20.703", 16, 2.5f},
      {"carriage returns", "##TITLE= x\r$$ Tue Jan 31 10:24:56 2006 \"MET\r##$D= (0..63)\r0 1.2 0\r##$NS= 32\r",
       "Tue Jan 31 10:24:56 2006", 32, 1.2f},
      {"scans before the delay array: the delay only",
       "##TITLE= x\n$$ 2022-05-23 16:43:58.054 +0200\n##$NS= 64\n##$D= (0..63)\n0 0.1 0\n##$ZZ= 1\n",
       "2022-05-23 16:43:58.054", -1, 0.1f},
      {"no date line: nothing", "##TITLE= x\n##$D= (0..63)\n0 3 0\n##$NS= 8\n", "", -1, -1},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteTestFile(dir.file("acqus"), c.acqus);
    ExperimentSummary s;
    // Neither value occurs in the files, so a field that still holds -1 was left untouched rather
    // than read as zero.
    s.scans = -1;
    s.delay = -1;
    ExtractDetails(Descriptor("Bruker", dir.file("fid")), s);
    EXPECT_STREQ(s.date, c.date);
    EXPECT_EQ(s.scans, c.scans);
    EXPECT_FLOAT_EQ(s.delay, c.delay);
  }
  // Processed data: the experiment folder is three levels up.
  ASSERT_EQ(::mkdir(dir.file("pdata").c_str(), 0755), 0);
  // mkdir makes one level at a time, so "pdata" has to exist before this call.
  ASSERT_EQ(::mkdir(dir.file("pdata/1").c_str(), 0755), 0);
  // The loop ended on the case without a date, which would leave the delay unset, so the first
  // case is written back.
  WriteTestFile(dir.file("acqus"), cases[0].acqus);
  ExperimentSummary s;
  ExtractDetails(Descriptor("Bruker", dir.file("pdata/1/1r")), s);
  EXPECT_FLOAT_EQ(s.delay, 2.5f);
}

// The number in front of each value is a count: "1 2" under "nt" means one value, 2.
TEST(Details, VarianKeysOnTheNextLine) {
  TempDir dir;
  // Only "date " and "nt ": the date ends at its closing quote.
  WriteTestFile(dir.file("procpar"), "date 2 2 9 0 0 2 1 1 1 64\n1 \"Jun 20 2014\"\n0 \ndx 1\n1 0\nnt 7 1 9 1 1 2 1 2 1 64\n1 2\n");
  ExperimentSummary s;
  // A marker: this file has "dx" but no "d1", so 7 must survive the call.
  s.delay = 7;
  ExtractDetails(Descriptor("Varian", dir.file("fid"), kFIDVarianBinary), s);
  EXPECT_STREQ(s.date, "Jun 20 2014");
  EXPECT_EQ(s.scans, 2);
  EXPECT_EQ(s.delay, 7);
  // A date without closing quote keeps 31 characters.
  WriteTestFile(dir.file("procpar"), "d1 3 1\n1 0.9\ndate 2 2\n1 \"" + std::string(40, 'x') + "\n");
  ExtractDetails(Descriptor("Varian", dir.file("fid"), kFIDVarianBinary), s);
  EXPECT_EQ(std::string(s.date), std::string(31, 'x'));
  EXPECT_FLOAT_EQ(s.delay, 0.9f);
  // Other formats.
  ExtractDetails(Descriptor("JCAMP-DX", dir.file("x.dx")), s);
  // The summary still holds the 31 letters and the 0.9 from before. A format without details
  // resets the fields instead of leaving them alone.
  EXPECT_STREQ(s.date, "unknown");
  EXPECT_EQ(s.scans, 0);
  EXPECT_EQ(s.delay, 0);
}

TEST(Details, LateRescueAndParameterFileOfOtherFormats) {
  TempDir dir;
  WriteTestFile(dir.file("s00001.fid"), std::string(64, '\0'));
  // The temperature starts with a value while both strings are empty, which shows that the rescue
  // fills in defaults for the strings but keeps a known temperature.
  RescuedFields fields{"", "", 301.5f};
  LateRescue(Descriptor("Win-NMR", dir.file("s00001.fid")), fields);
  EXPECT_EQ(fields.solvent, "unknown");
  EXPECT_EQ(fields.pulseSequence, "??");
  EXPECT_EQ(fields.temperature, 301.5f);
  // A Bruker folder that does not import: the same defaults.
  RescuedFields bruker{"", "", 5};
  // This has to run before "acqus" is written further down, while the folder still holds nothing
  // that Bruker import could use.
  LateRescue(Descriptor("Bruker", dir.file("fid")), bruker);
  EXPECT_EQ(bruker.solvent, "unknown");
  EXPECT_EQ(bruker.temperature, 5);
  ScopedRecordingServices services;
  OriginalParameters(Descriptor("JCAMP-DX", dir.file("x.dx")));
  OriginalParameters(Descriptor("Bruker", dir.file("fid")));  // no "acqus": silent
  EXPECT_TRUE(services->opened.empty());
  WriteTestFile(dir.file("acqus"), "##TITLE= x\n");
  OriginalParameters(Descriptor("Bruker", dir.file("fid")));
  // Exactly one entry means that the two earlier calls added nothing, even after the parameter
  // file appeared.
  ASSERT_EQ(services->opened.size(), 1u);
  EXPECT_EQ(services->opened[0], dir.file("acqus"));
}
