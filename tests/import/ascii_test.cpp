// Text tables: every layout the importer recognises and its loader, under a decimal-comma
// locale (numbers in files never follow the user's locale).
#include <clocale>
#include <cmath>
#include <functional>

#include "core/preferences.h"
#include "import/ascii.h"
#include "import/decoder.h"
#include "platform/numtext.h"
#include "tests/support/testsupport.h"

namespace {

// Each test writes a text table through Open, lets ASCIIFile recognise the layout, and compares
// the frames and decoded points with numbers known from the text. SetUp first switches the process
// to a decimal-comma locale where it is installed, so a parser that followed the locale would
// misread the periods in the tables.
class ASCIITest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The string setlocale returns may be overwritten by the next call, so it is copied into
    // saved_ before the switch.
    const char* old = std::setlocale(LC_ALL, nullptr);
    saved_ = old ? old : "C";
    // A missing locale gives null and leaves the current one in place; the layout tests then still
    // run, only without the comma.
    comma_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    SetUpPreferences();
  }
  void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

  // Writes a text, opens and decodes it.
  std::unique_ptr<FID> Open(const std::string& text, Spectrum* s = nullptr) {
    WriteTestFile(dir_.file("data.txt"), text);
    auto fid = ASCIIFile(dir_.file("data.txt"));
    // An importer result that names no X axis gets frame 1 before decoding; the 2D layouts set
    // Xindex themselves and keep it.
    if (fid && fid->Xindex == 0) fid->Xindex = 1;
    // Decoding is optional, so that tests of refused texts or failing loads can look at the result
    // of opening alone.
    if (fid && s) {
      EXPECT_EQ(ReadFID(*fid, *s), 0);
    }
    return fid;
  }

  TempDir dir_;
  std::string saved_;
  bool comma_ = false;
};

std::string Lines(int n, std::function<std::string(int)> line) {
  std::string s;
  for (int i = 0; i < n; ++i) s += line(i) + "\n";
  return s;
}

}  // namespace

// Guards the other tests: if the C library still printed a period, they would prove nothing about
// the locale. It is also why the tables are built with FormatC and not with snprintf.
TEST_F(ASCIITest, TheLocaleReallyHasADecimalComma) {
  if (!comma_) GTEST_SKIP() << "de_DE.UTF-8 not installed (run ./setup.sh)";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.1f", 1.5);
  EXPECT_STREQ(buf, "1,5");
}

// The stated frequencies are point centres, so the range gets one step more and the start lies
// half a step below the last point. The step is 60 Hz / 400 MHz = 0.15 ppm, which gives a range of
// 9.65 and a start of 0.425.
TEST_F(ASCIITest, FirstFrequencyHeader) {
  std::string text =
      "first frequency = 10.0 ppm\nlast frequency = 0.5 ppm\nnumber of points = 64\nstep = 60.0 Hz\n"
      "carrier frequency = 400.0 MHz\n\n" +
      Lines(64, [](int i) { return FormatC("%.2f", i * 0.25); });
  Spectrum s;
  auto fid = Open(text, &s);
  ASSERT_TRUE(fid);
  EXPECT_EQ(fid->blockHeader, kASCIIOnePerLine);
  EXPECT_EQ(fid->frame[1].pts, 64);
  EXPECT_FLOAT_EQ(fid->frame[1].range, 10.0f - 0.5f + 0.15f);
  EXPECT_FLOAT_EQ(fid->frame[1].start, 0.5f - 0.075f);
  ASSERT_EQ(s.Rdata.size(), 64u);
  EXPECT_EQ(s.Rdata[1], 0.25f);
  EXPECT_EQ(s.Rdata[63], 15.75f);
}

// Each line holds a real and an imaginary value, 8 x 4 = 32 lines in all. The dwell time is in
// milliseconds: 0.1 ms is 10000 Hz, or 25 ppm at 400 MHz; a zero cannot be inverted and gives 10
// ppm instead.
TEST_F(ASCIITest, DimensionsHeader) {
  std::string text =
      "number of dimensions = 2\nnumber of points = 8; 4\ncarrier frequency = 400; 100\n"
      "dwell time = 0.1; 0\n" +
      Lines(32, [](int i) { return FormatC("%d.5 %d", i, -i); });
  Spectrum s;
  auto fid = Open(text, &s);
  ASSERT_TRUE(fid);
  EXPECT_EQ(fid->frame[2].pts, 8) << "the first value belongs to the highest frame";
  EXPECT_EQ(fid->frame[1].pts, 4);
  EXPECT_FLOAT_EQ(fid->frame[2].range, 1 / (400 * 0.0001f));
  EXPECT_FLOAT_EQ(fid->frame[1].range, 10) << "a dwell time of 0";
  EXPECT_EQ(fid->Xindex, 2);
  EXPECT_EQ(fid->Yindex, 1);
  EXPECT_EQ(fid->tIndex, 2);
  ASSERT_EQ(s.Rdata.size(), 32u);
  EXPECT_EQ(s.Rdata[31], 31.5f);
  EXPECT_EQ(s.Idata[31], -31);
  EXPECT_FALSE(Open("number of dimensions = 4\nnumber of points = 1;1;1;1\n"));
  EXPECT_FALSE(Open("number of dimensions = 2\nnumber of points = 8; 4\n")) << "each list is required";
}

// Cells are 16 characters wide. The top row holds the ppm of frame 2 and the first column that of
// frame 1, both as point centres: 4 to 1 ppm in steps of 1 gives range 4 and start 0.5, and rows
// at 9, 8 and 7 ppm start at 6.5.
TEST_F(ASCIITest, FixedWidthTable) {
  auto cell = [](double v) { return FormatC("%16.7e", v); };
  std::string text = "   0.0000000e+00";
  for (double ppm : {4.0, 3.0, 2.0, 1.0}) text += cell(ppm);
  text += "\n";
  std::string rows;
  for (int r = 0; r < 3; ++r) {
    rows += cell(9.0 - r);
    for (int k = 0; k < 4; ++k) rows += cell(10 * r + k);
    rows += "\n";
  }
  Spectrum s;
  auto fid = Open(text + rows, &s);
  ASSERT_TRUE(fid);
  EXPECT_EQ(fid->blockHeader, kASCIIFixedWidth);
  EXPECT_EQ(fid->frame[2].pts, 4);
  EXPECT_FLOAT_EQ(fid->frame[2].range, 4.0f);
  EXPECT_FLOAT_EQ(fid->frame[2].start, 0.5f);
  EXPECT_EQ(fid->frame[1].pts, 3);
  EXPECT_FLOAT_EQ(fid->frame[1].start, 6.5f);
  EXPECT_EQ(s.Rdata, (std::vector<float>{0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23}));
  std::string oneRow = text + cell(9.0) + cell(1) + cell(2) + cell(3) + cell(4) + "\n";
  EXPECT_FALSE(Open(oneRow)) << "a table needs two rows";
}

TEST_F(ASCIITest, TablesWithAPpmAxis) {
  // 1D, comma separated: ppm and intensity columns.
  std::string oneD = "ppm,intensity\n" + Lines(40, [](int i) { return FormatC("%.3f,%d", 8.0 - i * 0.1, i * i); });
  Spectrum s;
  auto fid = Open(oneD, &s);
  ASSERT_TRUE(fid);
  EXPECT_EQ(fid->blockHeader, kASCIICommaColumns);
  EXPECT_EQ(fid->frame[1].pts, 40);
  EXPECT_NEAR(fid->frame[1].range, 8.0 - 4.1 + 0.1, 1e-5);
  ASSERT_EQ(s.Rdata.size(), 40u);
  EXPECT_EQ(s.Rdata[39], 39 * 39);

  // 2D, tab separated, with column labels that are not numbers: numbered columns.
  std::string header = "f1 ppm] f2 ppm ->\ta\tb\tc\n";
  std::string twoD = header + Lines(32, [](int r) { return FormatC("%.2f\t%d\t%d\t%d", 9.0 - r * 0.25, r, r + 1, r + 2); });
  fid = Open(twoD, &s);
  ASSERT_TRUE(fid);
  EXPECT_EQ(fid->blockHeader, kASCIITabColumns);
  EXPECT_EQ(fid->Xindex, 2);
  EXPECT_EQ(fid->Yindex, 1);
  EXPECT_EQ(fid->frame[2].pts, 3);
  EXPECT_FLOAT_EQ(fid->frame[2].start, 0.5f) << "columns numbered 3 down to 1";
  EXPECT_EQ(fid->frame[1].pts, 32);
  ASSERT_EQ(s.Rdata.size(), 96u);
  // Points are stored row by row, three to a row, so this is the last column of row 31: 31 + 2 =
  // 33.
  EXPECT_EQ(s.Rdata[3 * 31 + 2], 33);
}

// Without a header at least 32 lines are needed, and the width, which the text cannot give,
// becomes 20 ppm.
TEST_F(ASCIITest, BareTwoColumnFID) {
  auto pairs = [](int n) { return Lines(n, [](int i) { return FormatC("%.1f %.1f", i + 0.5, -i - 0.5); }); };
  EXPECT_FALSE(Open(pairs(31))) << "31 lines are too few";
  Spectrum s;
  auto fid = Open(pairs(32), &s);
  ASSERT_TRUE(fid);
  EXPECT_EQ(fid->frame[1].pts, 32);
  EXPECT_EQ(fid->tIndex, 1);
  EXPECT_EQ(fid->frame[1].range, 20);
  EXPECT_EQ(s.Rdata[31], 31.5f);
  EXPECT_EQ(s.Idata[31], -31.5f);
}

TEST_F(ASCIITest, ExportedFIDTables) {
  REQUIRE_SHARED_DATA("ascii");
  struct Case {
    const char* path;
    int32_t points;
    double widthHz;
    float re0, im0;
  } cases[] = {
      {"ascii/prospa_fid_csv/35/data.csv", 16384, 1e6 / 100.098, -0.113128f, -0.123159f},
      {"ascii/semicolon_decimal_comma/csv_example.csv", 1024, 1e6 / 20, 27000, 6000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Spectrum s;
    auto fid = Open(ReadTestFile(SharedDataPath(c.path)), &s);
    ASSERT_TRUE(fid);
    EXPECT_EQ(fid->frame[1].pts, c.points);
    // The range is in ppm, so times MHz it is in Hz; a time step of 20 microseconds, for instance,
    // means 1e6 / 20 = 50000 Hz. The tolerance is one part in a thousand.
    EXPECT_NEAR(fid->frame[1].range * fid->frame[1].MHz, c.widthHz, c.widthHz * 1e-3);
    EXPECT_EQ(s.Rdata.front(), c.re0);
    EXPECT_EQ(s.Idata.front(), c.im0);
  }
}

TEST_F(ASCIITest, ShortOrGarbledDataFailTheLoad) {
  ScopedRecordingServices rec;
  // The header promises 64 values; the text holds 10.
  std::string text =
      "first frequency = 10.0 ppm\nlast frequency = 0.5 ppm\nnumber of points = 64\nstep = 60.0 Hz\n"
      "carrier frequency = 400.0 MHz\n\n" +
      Lines(10, [](int i) { return std::to_string(i); });
  // Opened without a Spectrum because Open expects decoding to succeed. The missing values show
  // only in ReadFID, which must fail with a single alert.
  auto fid = Open(text);
  ASSERT_TRUE(fid);
  Spectrum s;
  EXPECT_NE(ReadFID(*fid, s), 0);
  ASSERT_EQ(rec->alerts.size(), 1u);
  EXPECT_EQ(rec->alerts[0].message, "Error found while trying to read the data-points");
  // NaN in the data is refused, not loaded.
  std::string pairs = Lines(40, [](int i) { return i == 7 ? std::string("nan 1") : FormatC("%d 1", i); });
  fid = Open(pairs);
  ASSERT_TRUE(fid);
  Spectrum t;
  EXPECT_NE(ReadFID(*fid, t), 0);
  EXPECT_FALSE(Open(""));
  EXPECT_FALSE(Open("just some words\nand more\n"));
}
