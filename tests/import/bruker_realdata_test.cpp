// Every public Bruker data set opens through format detection and the point decoder; the frames
// agree with the parameter files and the first decoded points are the stored values, read here
// independently by the stated sample type and byte order.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/peaks.h"
#include "core/preferences.h"
#include "document/nmrdocument.h"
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

// A frame on the vendor's processed axis of a processing parameter file: in ppm of SF (so Hz stay
// Hz), its left edge at OFFSET to the digits written there, its width SW_p / SF.
void ExpectOnTheVendorsAxis(const NMRFrame& f, const std::string& proc) {
  const double SF = Number(proc, "SF");
  const std::string offset = Value(proc, "OFFSET");
  const size_t dot = offset.find('.');
  const double written = dot == std::string::npos ? 0.5 : 0.5 * std::pow(10.0, -double(offset.size() - dot - 1));
  EXPECT_NEAR(f.MHz, SF, 1e-4);
  EXPECT_NEAR(f.range, Number(proc, "SW_p") / SF, 1e-4);
  EXPECT_NEAR(double(f.start) + f.range, Number(proc, "OFFSET"), written + 1e-5);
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
  // The width in Hz of the acquisition, on the axis of the spectral reference the user set.
  const double width = Number(acqus, "SW") * Number(acqus, "SFO1");  // Hz
  EXPECT_NEAR(double(direct.range) * direct.MHz, width, 1e-6 * width);
  {
    SCOPED_TRACE("procs");
    ExpectOnTheVendorsAxis(direct, ReadTestFile(path("pdata/1/procs")));
  }
  std::string nucleus = Value(acqus, "NUC1");
  EXPECT_EQ(direct.atom, static_cast<uint8_t>(nucleus.find('H') != std::string::npos ? 'H' : 'C'));
  if (set.dims == 2) {
    const std::string acqu2s = ReadTestFile(path("acqu2s"));
    EXPECT_EQ(s.frame[1].pts, static_cast<int>(Number(acqu2s, "TD")));
    if (set.arrayed) {
      EXPECT_EQ(s.frame[1].atom, '.');
    } else {
      const double width1 = Number(acqu2s, "SW") * Number(acqu2s, "SFO1");
      EXPECT_NEAR(double(s.frame[1].range) * s.frame[1].MHz, width1, 1e-6 * width1);
      SCOPED_TRACE("proc2s");
      ExpectOnTheVendorsAxis(s.frame[1], ReadTestFile(path("pdata/1/proc2s")));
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
  ExpectOnTheVendorsAxis(ps.frame[set.dims], procs);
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

namespace {

// The shift, in points of the vendor's processed 1D spectrum, that best aligns a document's
// spectrum with it (the sum of their products, which the tallest lines dominate), between -limit
// and +limit in steps of 0.02 point; positive when the document's lines lie at lower ppm. The
// vendor's point k lies at OFFSET - k x SW_p / SI Hz, in ppm of SF. With `magnitude`, both are
// compared as magnitudes (the vendor's 1r and 1i), which phase differences do not move: a line
// phased differently leans to one side in the real part.
double Misalignment(const Spectrum& ours, const std::vector<double>& vendor, bool magnitude, const std::string& procs,
                    double limit) {
  const NMRFrame& f = ours.frame[ours.Xindex];
  const double point = Number(procs, "SW_p") / Number(procs, "SF") / Number(procs, "SI");
  const double offset = Number(procs, "OFFSET");
  auto value = [&](int64_t k) {
    return magnitude ? std::hypot(double(ours.Rdata[k]), double(ours.Idata[k])) : double(ours.Rdata[k]);
  };
  auto at = [&](double ppm) {  // linear interpolation between the document's points
    double i = PpmToIndex(f, ppm) - 0.5;
    int64_t k = static_cast<int64_t>(std::floor(i));
    if (k < 0 || k + 1 >= f.pts) return 0.0;
    return (1 - (i - k)) * value(k) + (i - k) * value(k + 1);
  };
  // Only where the vendor's spectrum stands out, which is where the sum is made.
  const double tallest = *std::max_element(vendor.begin(), vendor.end());
  std::vector<int64_t> lines;
  for (int64_t k = 0; k < static_cast<int64_t>(vendor.size()); ++k)
    if (vendor[k] > 0.05 * tallest) lines.push_back(k);
  double best = -INFINITY, shift = NAN;
  for (double s = -limit; s <= limit + 1e-9; s += 0.02) {
    double sum = 0;
    for (int64_t k : lines) sum += vendor[k] * at(offset - (k + s) * point);
    if (sum > best) best = sum, shift = s;
  }
  return shift;
}

}  // namespace

// Raw FIDs opened as documents (transformed and phased), and the vendor's own processed 1r as the
// importer reads it, against that 1r on the vendor's axis: every shared set with a 1r, within one
// point. nowick and the 13C set were referenced by their users (procs SF differs from BF1 by
// +28.7 Hz and -21.3 Hz, 235 and 23 points); the others were not. The 13C carrier at 100 ppm,
// 15 kHz above BF1, is where ppm of SFO1 instead of ppm of SF showed (1.6 points at the carrier,
// 1.6 more at the edges of the width).
TEST(BrukerRealData, RawSpectraLieOnTheVendorsAxis) {
  const struct {
    const char* folder;
    bool hasFID;
  } sets[] = {{"bruker/nowick_1h_bigendian/1", true},
              {"bruker/nmrpy_13c_bigendian_processed/10", true},
              {"bruker/cyclosporin_1h/1", true},
              {"bruker/aspirin_1h_processed_only/1", false}};
  for (const auto& [folder, hasFID] : sets) {
    SCOPED_TRACE(folder);
    REQUIRE_SHARED_DATA(folder);
    ScopedRecordingServices services;
    SetUpPreferences();
    auto open = [folder = folder] {
      Dossier d;
      d.file = d.path = SharedDataPath(folder) + "/acqus";
      FillDossier(d);
      return ReadXFile(&d, true).fid;
    };
    global->flags |= kPrefReadProcessedData;
    std::unique_ptr<FID> processed = open();
    global->flags &= ~kPrefReadProcessedData;
    ASSERT_TRUE(processed);
    Spectrum vendor;
    ASSERT_EQ(ReadFID(*processed, vendor), 0);
    const std::string procs = ReadTestFile(SharedDataPath(folder) + "/pdata/1/procs");
    std::vector<double> real(vendor.Rdata.begin(), vendor.Rdata.end()), magnitude = real;
    const std::string imaginary = std::string(folder) + "/pdata/1/1i";
    const bool hasImaginary = SharedDataExists(imaginary);
    if (hasImaginary) {
      std::vector<double> i = Stored(SharedDataPath(imaginary), 0, vendor.frame[1].pts,
                                     static_cast<int>(Number(procs, "DTYPP")), Number(procs, "BYTORDP") == 1);
      const double scale = std::ldexp(1.0, static_cast<int>(Number(procs, "NC_proc")));
      for (size_t k = 0; k < magnitude.size(); ++k) magnitude[k] = std::hypot(real[k], i[k] * scale);
    }
    const double processedShift = Misalignment(vendor, real, false, procs, 8);
    EXPECT_LE(std::fabs(processedShift), 1);
    double shift = NAN;
    if (hasFID) {
      std::unique_ptr<NMRdocument> doc = NewNMRdocument(open(), false);
      ASSERT_TRUE(doc);
      ASSERT_EQ(doc->spectrum->level, 0);
      ASSERT_TRUE(doc->spectrum->hasImaginary());
      shift = Misalignment(*doc->spectrum, hasImaginary ? magnitude : real, hasImaginary, procs, 8);
      EXPECT_LE(std::fabs(shift), 1);
      DisposeDocument(*doc);
    }
    std::printf("%s: %+.2f points from the vendor's axis (its 1r read: %+.2f)\n", folder, shift, processedShift);
    EXPECT_TRUE(services->alerts.empty());
  }
}
