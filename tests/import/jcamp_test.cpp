// JCAMP-DX files: the descriptor from the labels, the decoded points, and refusals.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "core/peaks.h"
#include "core/preferences.h"
#include "document/nmrdocument.h"
#include "import/decoder.h"
#include "import/detect.h"
#include "import/jcamp.h"
#include "tests/support/testsupport.h"

namespace {

// A small XYDATA file; the data section is given.
std::string XYFile(const std::string& type, const std::string& units, double first, double last, int points,
                   const std::string& data, const std::string& extra = "") {
  std::string s = "##TITLE= test\n##JCAMP-DX= 5.01\n##DATA TYPE= " + type + "\n##DATA CLASS= XYDATA\n";
  s += "##.OBSERVE FREQUENCY= 400\n##.OBSERVE NUCLEUS= ^13C\n##.ACQUISITION MODE= SEQUENTIAL\n";
  s += "##XUNITS= " + units + "\n##FIRSTX= " + std::to_string(first) + "\n##LASTX= " + std::to_string(last) + "\n";
  s += "##XFACTOR= 1\n##YFACTOR= 2\n##NPOINTS= " + std::to_string(points) + "\n" + extra;
  s += "##XYDATA= (X++(Y..Y))\n" + data + "##END=\n";
  return s;
}

// n ordinates 1..n in AFFN lines of 8, each line beginning with its abscissa.
std::string Ramp(int n, double first, double step) {
  std::string s;
  for (int i = 0; i < n; i += 8) {
    s += std::to_string(first + i * step);
    for (int k = i; k < std::min(n, i + 8); ++k) s += " " + std::to_string(k + 1);
    s += "\n";
  }
  return s;
}

std::unique_ptr<FID> Open(const std::string& path) {
  auto fid = JCAMP_File(path);
  if (fid && fid->Xindex == 0) fid->Xindex = 1;  // what detection's finishing does for 1D data
  return fid;
}

// The text with the first number of every data line (the lines after a "##DATA TABLE=" label)
// replaced by abscissa(k), k the point of the line's first ordinate, lines of `perLine` points.
std::string RewriteAbscissae(const std::string& text, int perLine, const std::function<std::string(int)>& abscissa) {
  std::string out;
  size_t pos = 0;
  int k = -1;  // -1: not in a data table
  while (pos < text.size()) {
    size_t eol = text.find('\n', pos);
    std::string line = text.substr(pos, eol == std::string::npos ? std::string::npos : eol - pos + 1);
    pos = eol == std::string::npos ? text.size() : eol + 1;
    if (line.rfind("##", 0) == 0) {
      k = line.rfind("##DATA TABLE=", 0) == 0 ? 0 : -1;
    } else if (k >= 0) {
      size_t end = line.find_first_not_of("0123456789.");
      line = abscissa(k) + line.substr(end);
      k += perLine;
    }
    out += line;
  }
  return out;
}

// The ppm of the two tallest local maxima of the real part, tallest first.
std::vector<double> TwoTallestLines(const Spectrum& s) {
  const NMRFrame& f = s.frame[s.Xindex];
  std::vector<int32_t> tops;
  for (int32_t k = 1; k + 1 < f.pts; ++k)
    if (s.Rdata[k] > s.Rdata[k - 1] && s.Rdata[k] >= s.Rdata[k + 1]) tops.push_back(k);
  std::sort(tops.begin(), tops.end(), [&s](int32_t a, int32_t b) { return s.Rdata[a] > s.Rdata[b]; });
  std::vector<double> ppm;
  for (size_t i = 0; i < 2 && i < tops.size(); ++i)
    ppm.push_back(index2ppm(f, PeakFind(s.Rdata.data(), f.pts, tops[i], nullptr, nullptr)));
  return ppm;
}

}  // namespace

TEST(JCAMP, FramesFromTheLabels) {
  SetUpPreferences();
  TempDir dir;
  struct Case {
    const char* name;
    std::string text;
    float range, start;
    bool reverse, fid;
  } cases[] = {
      {"ppm spectrum", XYFile("NMR SPECTRUM", "PPM", 12.0, -1.0, 1301, Ramp(1301, 12.0, -0.01)), 13.01f, -1.005f,
       false, false},
      {"Hz spectrum in ascending order", XYFile("NMR SPECTRUM", "HZ", -400, 4400, 4801, Ramp(4801, -400, 1)),
       4801 / 400.0f, -400.5f / 400, true, false},
      {"FID", XYFile("NMR FID", "SECONDS", 0, 0.5, 4096, Ramp(4096, 0, 0.5 / 4095)), 20.475f, -10.2375f, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteTestFile(dir.file("f.dx"), c.text);
    auto fid = Open(dir.file("f.dx"));
    ASSERT_TRUE(fid);
    EXPECT_NEAR(fid->frame[1].range, c.range, 1e-3);
    EXPECT_NEAR(fid->frame[1].start, c.start, 1e-4);
    EXPECT_EQ((fid->blockSize & kJCAMPReverse) != 0, c.reverse);
    EXPECT_EQ(fid->tIndex, c.fid ? 1 : 0);
    EXPECT_EQ(fid->frame[1].mass, 13);
    EXPECT_EQ(fid->frame[1].atom, 'C');
    EXPECT_EQ(fid->FTpref[1], 1);
    EXPECT_EQ(NMRtitle(*fid), "test");
    Spectrum s;
    ASSERT_EQ(ReadFID(*fid, s), 0);
    int32_t n = fid->frame[1].pts;
    ASSERT_EQ(s.Rdata.size(), size_t(n));
    // Ordinates times YFACTOR, in stored order or reversed.
    EXPECT_EQ(s.Rdata[0], c.reverse ? 2.0f * n : 2.0f);
    EXPECT_EQ(s.Rdata[n - 1], c.reverse ? 2.0f : 2.0f * n);
  }
}

TEST(JCAMP, OrdinatesOnlyAndPointCounters) {
  SetUpPreferences();
  TempDir dir;
  // Lines without an abscissa.
  std::string yOnly;
  for (int i = 1; i <= 64; ++i) yOnly += std::to_string(i) + (i % 8 == 0 ? "\n" : " ");
  WriteTestFile(dir.file("y.dx"), XYFile("NMR SPECTRUM", "PPM", 10, 0, 64, yOnly));
  auto fid = Open(dir.file("y.dx"));
  ASSERT_TRUE(fid);
  EXPECT_TRUE(fid->blockSize & kJCAMPYOnly);
  Spectrum s;
  ASSERT_EQ(ReadFID(*fid, s), 0);
  EXPECT_EQ(s.Rdata[0], 2);
  EXPECT_EQ(s.Rdata[63], 128);
  // Abscissae written as point counters (0, 8, 16...), not in X units: still abscissae.
  std::string counters;
  for (int i = 0; i < 64; i += 8) {
    counters += std::to_string(i);
    for (int k = i; k < i + 8; ++k) counters += " " + std::to_string(k + 1);
    counters += "\n";
  }
  WriteTestFile(dir.file("c.dx"), XYFile("NMR SPECTRUM", "PPM", 10, 0, 64, counters));
  fid = Open(dir.file("c.dx"));
  ASSERT_TRUE(fid);
  EXPECT_FALSE(fid->blockSize & kJCAMPYOnly);
}

TEST(JCAMP, RefusedFiles) {
  SetUpPreferences();
  TempDir dir;
  std::string good = Ramp(64, 10, -10.0 / 63);
  std::string dif = "10 A0JJ\n";  // a DIF line whose next check value is wrong
  std::string lateLine = good;      // the second line's abscissa a point step too low
  lateLine.replace(lateLine.find(std::to_string(10 - 8 * 10.0 / 63)), 8, std::to_string(10 - 9 * 10.0 / 63));
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"peak table", XYFile("NMR PEAK TABLE", "PPM", 10, 0, 64, good)},
      {"not NMR", XYFile("INFRARED SPECTRUM", "1/CM", 10, 0, 64, good)},
      {"fewer than 12 labels", "##TITLE= t\n##DATA TYPE= NMR SPECTRUM\n##NPOINTS= 64\n##XYDATA= (X++(Y..Y))\n" + good},
      {"no data", "##TITLE= t\n##DATA TYPE= NMR SPECTRUM\n"},
      {"more points than data", XYFile("NMR SPECTRUM", "PPM", 10, 0, 70, good)},
      {"fewer points than data", XYFile("NMR SPECTRUM", "PPM", 10, 0, 60, good)},
      {"a broken number", XYFile("NMR SPECTRUM", "PPM", 10, 0, 64, "10 1 2 3 ?4\n" + good)},
      {"a failed check value", XYFile("NMR SPECTRUM", "PPM", 10, 0, 5, dif + "8 C0 J\n")},
      {"an abscissa away from its point", XYFile("NMR SPECTRUM", "PPM", 10, 0, 64, lateLine)},
      {"one point", XYFile("NMR SPECTRUM", "PPM", 10, 0, 1, "10 1\n")},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    WriteTestFile(dir.file("bad.dx"), c.text);
    EXPECT_FALSE(JCAMP_File(dir.file("bad.dx"))) << c.name;
  }
  EXPECT_FALSE(JCAMP_File(dir.file("missing.dx")));
  EXPECT_FALSE(JCAMP_File("/dev/zero")) << "not a regular file: never read without end";
}

TEST(JCAMP, RealFilesOpenAndMatchTheirOwnChecks) {
  REQUIRE_SHARED_DATA("jcamp");
  SetUpPreferences();
  struct Case {
    const char* path;
    int32_t rows, columns;
    bool complex;
    int8_t level;
    // The file's own first and last ordinates (FIRST/LAST, FIRSTY), checked within one
    // ordinate step.
    std::function<void(const Spectrum&)> check;
  } cases[] = {
      {"jcamp/aspirin_1h_fid_ntuples/1h.fid.dx", 1, 8192, true, 1,
       [](const Spectrum& s) {
         EXPECT_EQ(s.Rdata.front(), 0);
         EXPECT_EQ(s.Rdata.back(), 4422);
         EXPECT_EQ(s.Idata.back(), -2326);
         EXPECT_NEAR(s.frame[1].range * s.frame[1].MHz, 1 / 0.0002088, 1);
         // The same experiment's Bruker folder: its axis and its sense of detection.
         EXPECT_NEAR(s.frame[1].start, -0.4787, 2e-3);
         EXPECT_EQ(s.frame[1].ph[0], 0);
       }},
      {"jcamp/aspirin_1h_spectrum_ntuples/1h.dx", 1, 32768, true, 0,
       [](const Spectrum& s) {
         EXPECT_EQ(s.Rdata.front(), -118793);
         EXPECT_EQ(s.Idata.front(), -119285);
         EXPECT_EQ(s.Rdata.back(), -78595);
         EXPECT_EQ(s.Idata.back(), -150583);
         EXPECT_NEAR(IndexToPpm(s.frame[1], 0), 15.47866, 1e-4) << "the shift reference";
       }},
      {"jcamp/jeol_1h_xydata_difdup/1h.dx", 1, 16384, false, 0,
       [](const Spectrum& s) {
         EXPECT_EQ(s.Rdata.front(), 0);  // FIRSTY
         EXPECT_NEAR(index2ppm(s.frame[1], 0) * s.frame[1].MHz, 6037.907 + 0.4878 / 2, 0.01);
         EXPECT_NEAR(index2ppm(s.frame[1], 16384) * s.frame[1].MHz, -1953.613 - 0.4878 / 2, 0.01);
       }},
      {"jcamp/varian_1h_xydata_affn/1h.jdx", 1, 16384, false, 0,
       [](const Spectrum& s) {
         EXPECT_NEAR(s.Rdata.front(), -0.000111519 * 160.199999131, 1e-7);
         EXPECT_NEAR(IndexToPpm(s.frame[1], 0), 16.089531599, 1e-4);
         EXPECT_NEAR(IndexToPpm(s.frame[1], 16383), -0.746542441, 1e-4);
       }},
      {"jcamp/rutin_13c_link_mnova/13c.jdx", 1, 52430, false, 0,
       [](const Spectrum& s) {
         EXPECT_NEAR(s.Rdata.front(), 9.4438801170326769352e-06, 6.84e-8);  // FIRSTY, one YFACTOR
         EXPECT_EQ(s.frame[1].mass, 13);
       }},
      {"jcamp/ethylbenzene_cosy_2d_ntuples/cosy.jdx", 1024, 1024, false, 0,
       [](const Spectrum& s) {
         EXPECT_EQ(s.Rdata.front(), 229);
         EXPECT_EQ(s.Rdata.back(), 503);
         EXPECT_NEAR(IndexToPpm(s.frame[1], 0) * s.frame[1].MHz, 3638.624, 0.01);
         // ".SHIFT REFERENCE= INTERNAL, DMSO, 1, 9.094742": the first column at 9.094742 ppm,
         // which makes the axes of this homonuclear map equal.
         EXPECT_NEAR(IndexToPpm(s.frame[2], 0), 9.094742, 1e-4);
         EXPECT_NEAR(s.frame[2].start, s.frame[1].start, 1e-3);
       }},
      {"jcamp/nanalysis_pseudo_t1_arrayed/pseudoT1.jdx", 8, 2048, true, 2,
       [](const Spectrum& s) {
         EXPECT_EQ(s.frame[1].atom, '.') << "the delays are an index axis";
         EXPECT_NEAR(s.Rdata.front(), -1936.20389772, 1e-2);
         EXPECT_NEAR(s.Idata.front(), -288.25158209, 1e-2);
         EXPECT_NEAR(s.frame[2].range * s.frame[2].MHz, 1 / 0.00412, 0.5);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto fid = Open(SharedDataPath(c.path));
    ASSERT_TRUE(fid);
    Spectrum s;
    ASSERT_EQ(ReadFID(*fid, s), 0);
    int x = s.Xindex, y = s.Yindex;
    EXPECT_EQ(s.frame[x].pts, c.columns);
    EXPECT_EQ(y ? s.frame[y].pts : 1, c.rows);
    EXPECT_EQ(s.hasImaginary(), c.complex);
    EXPECT_EQ(s.level, c.level);
    c.check(s);
  }
}

TEST(JCAMP, AcquisitionModeAndShiftReference) {
  SetUpPreferences();
  TempDir dir;
  struct Case {
    const char* mode;
    int8_t code;
  } cases[] = {{"SEQUENTIAL", 1}, {"SINGLE", 2}, {"SIMULTANEOUS", 1}, {"SIMULTANEOUS (DQD)", 3}, {"OTHER", 32}};
  for (const auto& c : cases) {
    std::string text = XYFile("NMR FID", "SECONDS", 0, 0.5, 4096, Ramp(4096, 0, 0.5 / 4095));
    size_t at = text.find("SEQUENTIAL");
    text.replace(at, 10, c.mode);
    WriteTestFile(dir.file("m.dx"), text);
    auto fid = Open(dir.file("m.dx"));
    ASSERT_TRUE(fid) << c.mode;
    EXPECT_EQ(fid->FTpref[1], c.code) << c.mode;
  }
  // The reference point of a spectrum in ascending order counts in stored order.
  std::string ref = "##.SHIFT REFERENCE= INTERNAL, CDCl3, 1, 7.26\n";
  WriteTestFile(dir.file("r.dx"), XYFile("NMR SPECTRUM", "PPM", 0, 10, 1001, Ramp(1001, 0, 0.01), ref));
  auto fid = Open(dir.file("r.dx"));
  ASSERT_TRUE(fid);
  ASSERT_TRUE(fid->blockSize & kJCAMPReverse);
  EXPECT_NEAR(IndexToPpm(fid->frame[1], 1000), 7.26, 1e-5) << "the first stored point is the lowest ppm";
  ref = "##.SHIFT REFERENCE= INTERNAL, CDCl3, 5000, 7.26\n";  // outside the data: ignored
  WriteTestFile(dir.file("r.dx"), XYFile("NMR SPECTRUM", "PPM", 0, 10, 1001, Ramp(1001, 0, 0.01), ref));
  fid = Open(dir.file("r.dx"));
  ASSERT_TRUE(fid);
  EXPECT_NEAR(IndexToPpm(fid->frame[1], 0), 10, 1e-4);
}

// A benchtop spectrometer's FID export: NTUPLES with two pages (R, I) of plain SQZ lines, each
// beginning with its time in seconds as a decimal ("0.006000", some followed by an ordinate whose
// SQZ form begins with "E" or "e"), twelve ordinates a line and four on the last. The header
// spells "##JCAMP-DX=", puts "$$" comments after values, gives ".SHIFT REFERENCE= INTERNAL,
// ,194.5  ,4.5" (no solvent; the middle of the 388 points at 4.5 ppm), FIRST ordinates that are
// not integers while the ordinates are, and a fourth variable, the page number. Two lines, at
// +150 Hz (6000) and -90 Hz (3000) from the carrier, at 60 MHz.
TEST(JCAMP, DecimalAbscissaeInTwoPagesOfABenchtopExport) {
  SetUpPreferences();
  ScopedRecordingServices services;
  const std::string fixture = TestDataDir() + "/import/benchtop_fid.jdx";
  Dossier dossier;
  dossier.file = dossier.path = fixture;
  FillDossier(dossier);
  XFileResult opened = ReadXFile(&dossier, true);
  ASSERT_TRUE(opened.fid);
  EXPECT_TRUE(services->alerts.empty());
  FID& fid = *opened.fid;
  EXPECT_EQ(fid.numberType, kJCAMPText);
  EXPECT_EQ(fid.frame[1].pts, 388);
  EXPECT_EQ(fid.tIndex, 1);
  EXPECT_NEAR(fid.frame[1].range * fid.frame[1].MHz, 2000, 1e-2) << "1 / 0.0005 s";
  Spectrum reference;
  ASSERT_EQ(ReadFID(fid, reference), 0);
  ASSERT_EQ(reference.Rdata.size(), 388u);
  ASSERT_EQ(reference.Idata.size(), 388u);
  EXPECT_EQ((std::vector<float>(reference.Rdata.begin(), reference.Rdata.begin() + 3)),
            (std::vector<float>{9000, 8176, 5985}));
  EXPECT_EQ((std::vector<float>(reference.Idata.begin(), reference.Idata.begin() + 3)),
            (std::vector<float>{0, 1875, 3207}));
  EXPECT_EQ(reference.Rdata.back(), 298);
  EXPECT_EQ(reference.Idata.back(), -52);

  // The same pages with their abscissae written in other forms: the same points. An abscissa
  // away from its point by a point step is a fault.
  const std::string text = ReadTestFile(fixture);
  auto seconds = [](const char* format, double shift = 0) {
    return [format, shift](int k) {
      char b[32];
      std::snprintf(b, sizeof b, format, k * 0.0005 + (k == 120 ? shift : 0));
      return std::string(b);
    };
  };
  struct Case {
    const char* name;
    std::function<std::string(int)> abscissa;
    bool opens;
  } cases[] = {
      {"signed exponents", seconds("%.4E"), true},
      {"explicit plus signs", seconds("%+.6f"), true},
      {"point counters", [](int k) { return std::to_string(k); }, true},
      {"one line a point step late", seconds("%.6f", 0.0005), false},
      {"one line nearly half a step late", seconds("%.6f", 0.0002), true},
      {"a point counter one off", [](int k) { return std::to_string(k == 120 ? 121 : k); }, false},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteTestFile(dir.file("v.jdx"), RewriteAbscissae(text, 12, c.abscissa));
    auto variant = Open(dir.file("v.jdx"));
    ASSERT_EQ(variant != nullptr, c.opens);
    if (!variant) continue;
    Spectrum s;
    ASSERT_EQ(ReadFID(*variant, s), 0);
    EXPECT_EQ(s.Rdata, reference.Rdata);
    EXPECT_EQ(s.Idata, reference.Idata);
  }

  // The document transforms it: the lines at 4.5 + 150 / 60 and 4.5 - 90 / 60 ppm, within a point.
  std::unique_ptr<NMRdocument> doc = NewNMRdocument(std::move(opened.fid), false);
  ASSERT_TRUE(doc);
  const Spectrum& s = *doc->spectrum;
  ASSERT_EQ(s.level, 0);
  const NMRFrame& f = s.frame[s.Xindex];
  const double point = f.range / f.pts;
  std::vector<double> lines = TwoTallestLines(s);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NEAR(lines[0], 7.0, point);
  EXPECT_NEAR(lines[1], 3.0, point);
  EXPECT_TRUE(services->alerts.empty());
  DisposeDocument(*doc);
}
