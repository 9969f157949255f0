// Every public Bruker data set opens through format detection and the point decoder; the frames
// agree with the parameter files and the first decoded points are the stored values, read here
// independently by the stated sample type and byte order.
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/preferences.h"
#include "import/decoder.h"
#include "import/detect.h"
#include "tests/support/testsupport.h"

namespace {

// The value of "##$KEY=" in a parameter file, read the simple way.
std::string Value(const std::string& text, const std::string& key) {
  size_t at = text.find("\n##$" + key + "=");
  if (at == std::string::npos) return {};
  at += key.size() + 5;
  size_t end = text.find_first_of("\r\n", at);
  std::string v = text.substr(at, end - at);
  while (!v.empty() && v.front() == ' ') v.erase(0, 1);
  return v;
}
double Number(const std::string& text, const std::string& key) {
  std::string v = Value(text, key);
  double d = NAN;
  std::from_chars(v.data(), v.data() + v.size(), d);
  return d;
}

// Stored values of a Bruker data file: 32-bit integers or 64-bit floats, either byte order.
std::vector<double> Stored(const std::string& path, uint64_t offset, int count, int type, bool bigEndian) {
  std::string bytes = ReadTestFile(path);
  const int size = type == 2 ? 8 : 4;
  std::vector<double> out;
  for (int i = 0; i < count; ++i) {
    uint64_t u = 0;
    for (int b = 0; b < size; ++b) {
      auto byte = static_cast<unsigned char>(bytes.at(offset + uint64_t(i) * size + b));
      u |= uint64_t(byte) << (8 * (bigEndian ? size - 1 - b : b));
    }
    if (type == 2) {
      double d;
      std::memcpy(&d, &u, 8);
      out.push_back(d);
    } else {
      out.push_back(static_cast<int32_t>(static_cast<uint32_t>(u)));
    }
  }
  return out;
}

struct DataSet {
  const char* folder;
  int dims;
  bool arrayed;
  const char* processed;  // the vendor-processed file, or null
};

const DataSet kDataSets[] = {
    {"bruker/aspirin_1h_bigendian/1", 1, false, nullptr},
    {"bruker/aspirin_1h_processed_only/1", 1, false, "pdata/1/1r"},
    {"bruker/cyclosporin_1h/1", 1, false, "pdata/1/1r"},
    {"bruker/nowick_1h_bigendian/1", 1, false, "pdata/1/1r"},
    {"bruker/nmrpy_13c_bigendian_processed/10", 1, false, "pdata/1/1r"},
    {"bruker/cyclosporin_cosy/1", 2, false, "pdata/1/2rr"},
    {"bruker/hsqc_edited/3", 2, false, nullptr},
    {"bruker/inversion_recovery_t1/1", 2, true, "pdata/1/2rr"},
};

void PrintTo(const DataSet& set, std::ostream* out) { *out << set.folder; }

class BrukerRealData : public ::testing::TestWithParam<DataSet> {
 protected:
  void SetUp() override {
    REQUIRE_SHARED_DATA(GetParam().folder);
    SetUpPreferences();
  }
  void TearDown() override {
    if (global) global->flags &= ~kPrefReadProcessedData;
  }
  std::string path(const std::string& name) const { return SharedDataPath(GetParam().folder) + "/" + name; }
  XFileResult open() {
    Dossier d;
    d.file = d.path = path("acqus");
    EXPECT_EQ(FillDossier(d), 0);
    return ReadXFile(&d, true);
  }
  ScopedRecordingServices services;
};

}  // namespace

TEST_P(BrukerRealData, FramesAgreeWithTheParametersAndPointsWithTheStoredValues) {
  const DataSet& set = GetParam();
  const bool hasFID = !set.processed || std::string(set.folder).find("processed_only") == std::string::npos;
  const std::string acqus = ReadTestFile(path("acqus"));
  XFileResult r = open();
  ASSERT_TRUE(r.fid) << (services->alerts.empty() ? "" : services->alerts[0].message);
  EXPECT_EQ(r.format, kFormatBruker);
  EXPECT_EQ(r.fid->label, "Bruker");
  Spectrum s;
  ASSERT_EQ(ReadFID(*r.fid, s), 0);
  EXPECT_TRUE(services->alerts.empty());

  const NMRFrame& direct = s.frame[set.dims];
  EXPECT_EQ(s.Xindex, set.dims);
  EXPECT_NEAR(direct.range, Number(acqus, "SW"), 1e-5);
  EXPECT_NEAR(direct.MHz, Number(acqus, "SFO1"), 1e-4);
  EXPECT_NEAR(direct.start, Number(acqus, "O1") / Number(acqus, "SFO1") - Number(acqus, "SW") / 2, 1e-4);
  std::string nucleus = Value(acqus, "NUC1");
  EXPECT_EQ(direct.atom, static_cast<uint8_t>(nucleus.find('H') != std::string::npos ? 'H' : 'C'));
  if (set.dims == 2) {
    const std::string acqu2s = ReadTestFile(path("acqu2s"));
    EXPECT_EQ(s.frame[1].pts, static_cast<int>(Number(acqu2s, "TD")));
    if (set.arrayed) {
      EXPECT_EQ(s.frame[1].atom, '.');
    } else {
      EXPECT_NEAR(s.frame[1].MHz, Number(acqu2s, "SFO1"), 1e-4);
      EXPECT_NEAR(s.frame[1].range, Number(acqu2s, "SW"), 1e-4);
    }
  }

  const int type = static_cast<int>(Number(acqus, "DTYPA"));
  const bool bigEndian = Number(acqus, "BYTORDA") == 1;
  if (hasFID) {
    // Raw data: complex points, TD / 2 of them per row.
    const int td = static_cast<int>(Number(acqus, "TD"));
    EXPECT_EQ(direct.pts, td / 2);
    EXPECT_EQ(s.level, set.dims);
    const uint64_t rowBytes = uint64_t(td) * (type == 2 ? 8 : 4);
    const uint64_t stride = (rowBytes + 1023) / 1024 * 1024;
    const std::string data = set.dims == 1 ? "fid" : "ser";
    for (int row = 0; row < (set.dims == 1 ? 1 : 2); ++row) {
      // Past the digital filter's leading zeros, where the values are not all alike.
      const int first = 256;
      std::vector<double> raw = Stored(path(data), row * stride + first * 2 * (type == 2 ? 8 : 4), 8, type, bigEndian);
      for (int k = 0; k < 4; ++k) {
        size_t at = size_t(row) * direct.pts + first + k;
        EXPECT_FLOAT_EQ(s.Rdata.at(at), static_cast<float>(raw[2 * k])) << "row " << row << " point " << k;
        EXPECT_FLOAT_EQ(s.Idata.at(at), static_cast<float>(raw[2 * k + 1])) << "row " << row << " point " << k;
      }
    }
  }

  if (!set.processed) return;
  // The vendor's processed data: real values in the byte order of the processing parameters.
  global->flags |= kPrefReadProcessedData;
  XFileResult p = open();
  ASSERT_TRUE(p.fid);
  EXPECT_EQ(p.fid->file, path(set.processed));
  Spectrum ps;
  ASSERT_EQ(ReadFID(*p.fid, ps), 0);
  const std::string procs = ReadTestFile(path("pdata/1/procs"));
  EXPECT_EQ(ps.level, 0);
  EXPECT_FALSE(ps.hasImaginary());
  EXPECT_EQ(ps.frame[set.dims].pts, static_cast<int>(Number(procs, "SI")));
  std::vector<double> raw = Stored(path(set.processed), 0, 8, static_cast<int>(Number(procs, "DTYPP")),
                                   Number(procs, "BYTORDP") == 1);
  // The stored integers times 2^NC_proc, the vendor's intensity scale.
  const double scale = std::ldexp(1.0, static_cast<int>(Number(procs, "NC_proc")));
  for (int k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(ps.Rdata.at(k), static_cast<float>(raw[k] * scale)) << "point " << k;
}

INSTANTIATE_TEST_SUITE_P(All, BrukerRealData, ::testing::ValuesIn(kDataSets),
                         [](const ::testing::TestParamInfo<DataSet>& info) {
                           std::string name = info.param.folder + 7;  // without "bruker/"
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });
