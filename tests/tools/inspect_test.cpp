// vosk-inspect on fixtures, compared with stored expected output.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstring>

#include "tests/support/testsupport.h"

namespace {

struct InspectRun {
  int status;
  std::string output;
};

// Runs vosk-inspect with the arguments, after a shell prefix (a change of folder) when given.
InspectRun Inspect(const std::string& args, const std::string& prefix = "") {
  std::string command = prefix + VOSK_INSPECT + " " + args + " 2>&1";
  InspectRun r{-1, {}};
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
  int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// Runs from the shared data folder, so that the paths in the summaries do not depend on where
// the checkout lies.
InspectRun InspectInDataFolder(const std::string& args) {
  return Inspect(args, "cd '" + SharedDataDir() + "' && ");
}

}  // namespace

TEST(Inspect, BlankDataSetMatchesItsExpectedSummary) {
  InspectRun r = Inspect("blank:");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, ReadTestFile(std::string(VOSK_INSPECT_EXPECTED) + "/blank.txt"));
}

TEST(Inspect, DumpsThePointsAsLittleEndianFloats) {
  TempDir dir;
  InspectRun r = Inspect("blank: --dump " + dir.file("ramp"));
  ASSERT_EQ(r.status, 0);
  std::string bytes = ReadTestFile(dir.file("ramp.re"));
  ASSERT_EQ(bytes.size(), 64u * 4);
  float first;
  std::memcpy(&first, bytes.data(), 4);
  EXPECT_EQ(first, 31 * 4096.0f);
  EXPECT_TRUE(ReadTestFile(dir.file("ramp.im")).empty()) << "a real data set has no imaginary file";
}

TEST(Inspect, AnUnreadableFileGivesTheAlertAndExitOne) {
  TempDir dir;
  WriteTestFile(dir.file("noise.bin"), std::string(200, '\x01'));
  InspectRun r = Inspect(dir.file("noise.bin"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("alert Failed to Read the file: "), std::string::npos) << r.output;
}

// Every public Bruker data set, as raw data and (where the vendor processed it) as processed
// data, against its stored summary. Run from the data folder so that the paths in the summaries
// do not depend on where the checkout lies.
TEST(Inspect, BrukerDataSetsMatchTheirExpectedSummaries) {
  const char* const sets[] = {"aspirin_1h_bigendian/1",  "aspirin_1h_processed_only/1", "cyclosporin_1h/1",
                              "nowick_1h_bigendian/1",   "nmrpy_13c_bigendian_processed/10",
                              "cyclosporin_cosy/1",      "hsqc_edited/3",               "inversion_recovery_t1/1"};
  REQUIRE_SHARED_DATA("bruker");
  for (const char* set : sets) {
    std::string name(set);
    for (char& c : name)
      if (c == '/') c = '_';
    for (bool processed : {false, true}) {
      std::string expected =
          std::string(VOSK_INSPECT_EXPECTED) + "/bruker_" + name + (processed ? "_processed" : "") + ".txt";
      if (processed && !SharedDataExists(std::string("bruker/") + set + "/pdata/1/1r") &&
          !SharedDataExists(std::string("bruker/") + set + "/pdata/1/2rr"))
        continue;
      SCOPED_TRACE(expected);
      InspectRun r = InspectInDataFolder(std::string("bruker/") + set + "/acqus" + (processed ? " --processed" : ""));
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.output, ReadTestFile(expected));
    }
  }
}

// The JCAMP-DX and text files of the shared data, each against its stored summary.
TEST(Inspect, JCAMPAndTextFilesMatchTheirExpectedSummaries) {
  const char* const files[] = {"jcamp/aspirin_1h_fid_ntuples/1h.fid.dx",
                               "jcamp/aspirin_1h_spectrum_ntuples/1h.dx",
                               "jcamp/jeol_1h_xydata_difdup/1h.dx",
                               "jcamp/varian_1h_xydata_affn/1h.jdx",
                               "jcamp/rutin_13c_link_mnova/13c.jdx",
                               "jcamp/ethylbenzene_cosy_2d_ntuples/cosy.jdx",
                               "jcamp/nanalysis_pseudo_t1_arrayed/pseudoT1.jdx",
                               "ascii/prospa_fid_csv/35/data.csv",
                               "ascii/semicolon_decimal_comma/csv_example.csv"};
  REQUIRE_SHARED_DATA("jcamp");
  for (const char* file : files) {
    std::string name(file);
    for (char& c : name)
      if (c == '/' || c == '.') c = '_';
    std::string expected = std::string(VOSK_INSPECT_EXPECTED) + "/" + name + ".txt";
    SCOPED_TRACE(expected);
    InspectRun r = InspectInDataFolder(file);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, ReadTestFile(expected));
  }
}

// The Varian folders (opened through their "fid") and the Jeol Delta files of the shared data,
// each against its stored summary.
TEST(Inspect, VarianAndJeolDataSetsMatchTheirExpectedSummaries) {
  const char* const paths[] = {"varian/c13_s2pul_float.fid/fid",        "varian/ketobutyric_tnnoesy_int32.fid/fid",
                               "varian/problem74_ghsqc_2d.fid/fid",     "varian/satrec_rb87_arrayed.fid/fid",
                               "jeol/rutin_1h/rutin_1h.jdf",            "jeol/rutin_13c/rutin_13c.jdf",
                               "jeol/fluorine_19f/fluorine.jdf"};
  REQUIRE_SHARED_DATA("varian");
  REQUIRE_SHARED_DATA("jeol");
  for (const char* path : paths) {
    std::string name(path);
    for (char& c : name)
      if (c == '/' || c == '.') c = '_';
    std::string expected = std::string(VOSK_INSPECT_EXPECTED) + "/" + name + ".txt";
    SCOPED_TRACE(expected);
    InspectRun r = InspectInDataFolder(path);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, ReadTestFile(expected));
  }
}

// The NMRPipe, Tecmag, SIMPSON, Philips and Siemens files of the shared data, each against its
// stored summary.
TEST(Inspect, OtherVendorFilesMatchTheirExpectedSummaries) {
  const char* const paths[] = {"nmrpipe/c13_1d_processed/1d_data.ft",
                               "nmrpipe/c13_2d_time_complex/time_complex.fid",
                               "nmrpipe/synthetic_nd_headers/nmrpipe_3d_time.fid",
                               "nmrpipe/synthetic_nd_headers/nmrpipe_2d_freq_tp.ft2",
                               "tecmag/dnplab_1d/1D.tnt",
                               "simpson/ethanol/ethanol.fid",
                               "simpson/ethanol/ethanol.spe",
                               "philips/svs_water/philips_spar_sdat_W.SDAT",
                               "siemens/svs_se_30/SVS_30.rda"};
  REQUIRE_SHARED_DATA("nmrpipe");
  for (const char* path : paths) {
    if (!SharedDataExists(path)) continue;
    std::string name(path);
    for (char& c : name)
      if (c == '/' || c == '.') c = '_';
    std::string expected = std::string(VOSK_INSPECT_EXPECTED) + "/" + name + ".txt";
    SCOPED_TRACE(expected);
    InspectRun r = InspectInDataFolder(path);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, ReadTestFile(expected));
  }
}

// What the legend and the title editor take from the vendor files of Bruker, Varian and JCAMP-DX
// data sets, and the parameter file each would show.
TEST(Inspect, DetailsOfTheVendorFiles) {
  REQUIRE_SHARED_DATA("bruker");
  REQUIRE_SHARED_DATA("varian");
  REQUIRE_SHARED_DATA("jcamp");
  InspectRun r = InspectInDataFolder(
      "--details bruker/cyclosporin_1h/1/acqus bruker/nowick_1h_bigendian/1/acqus bruker/aspirin_1h_bigendian/1/acqus "
      "varian/ketobutyric_tnnoesy_int32.fid/fid varian/problem74_ghsqc_2d.fid/fid jcamp/aspirin_1h_fid_ntuples/1h.fid.dx");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, ReadTestFile(std::string(VOSK_INSPECT_EXPECTED) + "/details.txt"));
}

// A manager file: its experiments with the paths resolved against where the file lies, peaks,
// resonances and options; a damaged one prints the detection's alert.
TEST(Inspect, AManagerFilePrintsTheManager) {
  TempDir dir;
  WriteTestFile(dir.file("sample.cpm"), ReadTestFile(TestDataDir() + "/crosspeaks/sample.cpm"));
  InspectRun r = Inspect(dir.file("sample.cpm"));
  EXPECT_EQ(r.status, 0) << r.output;
  for (size_t at; (at = r.output.find(dir.path())) != std::string::npos;) r.output.replace(at, dir.path().size(), "DIR");
  EXPECT_EQ(r.output, ReadTestFile(std::string(VOSK_INSPECT_EXPECTED) + "/sample_cpm.txt"));

  WriteTestFile(dir.file("damaged.cpm"), ReadTestFile(TestDataDir() + "/crosspeaks/sample.cpm").substr(0, 300));
  r = Inspect(dir.file("damaged.cpm"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("alert Failed to Read the file: "), std::string::npos) << r.output;
}
