// vosk-render: whole pages of made-up documents against golden PNGs (drawn with the pinned DejaVu
// font, compared with a small tolerance), the PDF copy and the printed pages, and real data sets
// through the opening road.
#include <sys/wait.h>

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "tests/support/testsupport.h"

namespace {

int Render(const QStringList& args, std::string* output = nullptr) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(VOSK_RENDER, args);
  if (!p.waitForFinished(120000)) return -1;
  if (output) *output = p.readAll().toStdString();
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

std::string RunTool(const QString& tool, const QStringList& args) {
  QProcess p;
  p.start(tool, args);
  if (!p.waitForFinished(30000)) return {};
  return p.readAllStandardOutput().toStdString();
}

void EnsureApp() {
  static int argc = 1;
  static char name[] = "test_render";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QGuiApplication(argc, argv);
}

// The share of pixels whose channels differ by more than 64, and the mean difference.
struct Difference {
  double badShare = 1, mean = 255;
};
Difference Compare(const QImage& a, const QImage& b) {
  Difference d;
  if (a.size() != b.size()) return d;
  QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
  int64_t bad = 0;
  double sum = 0;
  for (int r = 0; r < x.height(); ++r) {
    const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(r));
    const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(r));
    for (int c = 0; c < x.width(); ++c) {
      int e = std::max({std::abs(qRed(p[c]) - qRed(q[c])), std::abs(qGreen(p[c]) - qGreen(q[c])),
                        std::abs(qBlue(p[c]) - qBlue(q[c]))});
      bad += e > 64;
      sum += e;
    }
  }
  double n = static_cast<double>(x.width()) * x.height();
  return {static_cast<double>(bad) / n, sum / n};
}

// Pixels clearly darker than the white page inside a rectangle of the image (pixels, y down).
int64_t InkIn(const QImage& image, QRect r) {
  int64_t n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) n += qGray(image.pixel(x, y)) < 200;
  return n;
}

}  // namespace

TEST(Render, MadeUpSpectraMatchTheirGoldenImages) {
  EnsureApp();
  struct Case {
    const char* golden;
    QStringList args;
  };
  const Case cases[] = {
      {"1d_integrals", {"fixture:1d-integrals"}},
      {"fid", {"fixture:fid"}},
      {"2d_contours", {"--mode", "1", "--dashed", "fixture:2d"}},
      {"2d_fast_redblue", {"--mode", "0", "--map", "2", "fixture:2d"}},
      {"rows_whitewashed", {"--mode", "4", "fixture:rows"}},
      {"rows_mosaic", {"--mode", "6", "fixture:rows"}},
      {"1d_notes", {"--notes", "fixture:every-kind", "fixture:1d"}},
      {"1d_page", {"--peaks", "0.3", "--notes", "fixture:every-kind", "--title", "Ethyl group", "fixture:1d-integrals"}},
      {"2d_page",
       {"--page", QString::fromStdString(TestDataDir() + "/render/contour_page.plist"), "--peaks", "0.3", "--xmark",
        "5.1", "--ymark", "4.7", "fixture:2d"}},
      // Saved page formats: a broken axis and free notes; a 2D main plot with a contour inset.
      {"1d_format", {"--page", QString::fromStdString(TestDataDir() + "/document/format_1d.plist"), "fixture:1d"}},
      {"2d_format", {"--page", QString::fromStdString(TestDataDir() + "/document/format_2d.plist"), "fixture:2d"}},
  };
  const bool update = std::getenv("VOSK_UPDATE_GOLDEN") != nullptr;
  TempDir dir;
  for (const Case& c : cases) {
    const std::string out = dir.file(std::string(c.golden) + ".png");
    const std::string golden = std::string(VOSK_RENDER_EXPECTED) + "/" + c.golden + ".png";
    std::string log;
    ASSERT_EQ(Render(QStringList(c.args) << QString::fromStdString(out), &log), 0) << c.golden << ": " << log;
    QImage got(QString::fromStdString(out));
    ASSERT_EQ(got.size(), QSize(600, 400)) << c.golden;
    if (update) got.save(QString::fromStdString(golden));
    QImage want(QString::fromStdString(golden));
    ASSERT_FALSE(want.isNull()) << "missing golden " << golden << " (VOSK_UPDATE_GOLDEN=1 writes it)";
    Difference d = Compare(got, want);
    EXPECT_LT(d.badShare, 0.003) << c.golden;
    EXPECT_LT(d.mean, 1.5) << c.golden;
  }
}

TEST(Render, ThePdfCopyHasThePageSizeTheIntegralValuesAndNoHeader) {
  TempDir dir;
  ASSERT_EQ(Render({"--size", "500x300", "--header", "--title", "Ethyl group", "fixture:1d-integrals",
                    QString::fromStdString(dir.file("a.png")), QString::fromStdString(dir.file("a.pdf"))}),
            0);
  std::string info = RunTool("pdfinfo", {QString::fromStdString(dir.file("a.pdf"))});
  EXPECT_NE(info.find(" 500 x 300 pts"), std::string::npos) << info;
  std::string text = RunTool("pdftotext", {QString::fromStdString(dir.file("a.pdf")), "-"});
  EXPECT_EQ(text.find("fixture:1d-integrals"), std::string::npos) << text;
  EXPECT_EQ(text.find("Ethyl group"), std::string::npos) << text;
  EXPECT_NE(text.find("ppm"), std::string::npos) << text;
  // The tilt-corrected doublet's value stands in parentheses.
  EXPECT_NE(text.find("("), std::string::npos) << text;
  // The PNG is the own view at the scale asked.
  ASSERT_EQ(Render({"--size", "500x300", "--scale", "2", "fixture:1d", QString::fromStdString(dir.file("b.png"))}), 0);
  EXPECT_EQ(QImage(QString::fromStdString(dir.file("b.png"))).size(), QSize(1000, 600));
}

TEST(Render, PrintedPagesCarryTheHeaderInOrder) {
  const char* set = "bruker/cyclosporin_cosy/1";
  if (!SharedDataExists(set)) GTEST_SKIP() << "shared data not found: " << set;
  TempDir dir;
  std::string log;
  ASSERT_EQ(Render({"--ymark", "3.0", "--header", "--title", "COSY of cyclosporin", "--print",
                    QString::fromStdString(dir.file("p.pdf")), QString::fromStdString(SharedDataPath(set)),
                    QString::fromStdString(dir.file("c.png"))},
                   &log),
            0)
      << log;
  std::string info = RunTool("pdfinfo", {QString::fromStdString(dir.file("p.pdf"))});
  EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
  EXPECT_NE(info.find(" 600 x 400 pts"), std::string::npos) << info;
  const std::string text = RunTool("pdftotext", {QString::fromStdString(dir.file("p.pdf")), "-"});
  const size_t name = text.find("cyclosporin_cosy/1"), title = text.find("COSY of cyclosporin");
  ASSERT_NE(name, std::string::npos) << text;
  ASSERT_NE(title, std::string::npos) << text;
  EXPECT_LT(name, title);
  EXPECT_NE(text.find("ppm"), std::string::npos) << text;
  // No temporary file is left beside the printed one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST(Render, PeakLabelsOfARealSpectrum) {
  const char* set = "bruker/aspirin_1h_bigendian/1";
  if (!SharedDataExists(set)) GTEST_SKIP() << "shared data not found: " << set;
  TempDir dir;
  ASSERT_EQ(Render({"--peaks", "0.05", QString::fromStdString(SharedDataPath(set)), QString::fromStdString(dir.file("a.png")),
                    QString::fromStdString(dir.file("a.pdf"))}),
            0);
  std::istringstream words(RunTool("pdftotext", {QString::fromStdString(dir.file("a.pdf")), "-"}));
  std::vector<std::string> all;
  for (std::string w; words >> w;) all.push_back(w);
  EXPECT_NE(std::find(all.begin(), all.end(), "ppm"), all.end());
  EXPECT_NE(std::find(all.begin(), all.end(), "5"), all.end());  // a tick label
  // Peak values with three decimals ("PeakingDigits"): the methyl group near 2.3 ppm and the
  // aromatic protons.
  int methyl = 0, aromatic = 0;
  for (const std::string& w : all) {
    if (w.size() != 5 || w[1] != '.') continue;
    methyl += w.rfind("2.", 0) == 0;
    aromatic += w.rfind("7.", 0) == 0 || w.rfind("8.", 0) == 0;
  }
  EXPECT_GE(methyl, 1);
  EXPECT_GE(aromatic, 4);
}

TEST(Render, NotesInThePdfKeepTheirWordsAndThePdfNoteStaysVector) {
  TempDir dir;
  ASSERT_EQ(Render({"--notes", "fixture:every-kind", "fixture:1d", QString::fromStdString(dir.file("n.png")),
                    QString::fromStdString(dir.file("n.pdf"))}),
            0);
  std::string text = RunTool("pdftotext", {QString::fromStdString(dir.file("n.pdf")), "-"});
  for (const char* words : {"Vosk note CH", "second line", "Unicode caf\xC3\xA9 note", "Outlined", "anchored label"})
    EXPECT_NE(text.find(words), std::string::npos) << words << " in " << text;
  // The one raster image is the PNG note's (40 x 30); the PDF note came through as vector drawing.
  std::string images = RunTool("pdfimages", {"-list", QString::fromStdString(dir.file("n.pdf"))});
  EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 3) << images;
  EXPECT_NE(images.find("   40    30 "), std::string::npos) << images;
}

// A data set integrated from the command line: the first region reads 1.00, the automatic
// integration adds the others; a range that is no range is refused.
TEST(Render, IntegralsOfADataSet) {
  const char* set = "bruker/aspirin_1h_bigendian/1";
  if (!SharedDataExists(set)) GTEST_SKIP() << "shared data not found: " << set;
  TempDir dir;
  std::string log;
  ASSERT_EQ(Render({"--integrate", "7.6:7.47", "--integrate", "auto", "--baseline", QString::fromStdString(SharedDataPath(set)),
                    QString::fromStdString(dir.file("a.png")), QString::fromStdString(dir.file("a.pdf"))},
                   &log),
            0)
      << log;
  // Three significant digits by default: the first region reads "1", the automatic regions
  // (the aromatic signals together, the methyl group) follow.
  std::istringstream words(RunTool("pdftotext", {QString::fromStdString(dir.file("a.pdf")), "-"}));
  std::vector<std::string> values;
  for (std::string w; words >> w;)
    if (w.find_first_not_of("0123456789.") == std::string::npos) values.push_back(w);
  EXPECT_NE(std::find(values.begin(), values.end(), "1"), values.end());
  EXPECT_GE(values.size(), 3u);
  EXPECT_EQ(Render({"--integrate", "7:7", "fixture:1d", QString::fromStdString(dir.file("n.png"))}), 2);
  EXPECT_EQ(Render({"--integrate", "7.5", "fixture:1d", QString::fromStdString(dir.file("n.png"))}), 2);
}

// A copied page brings its insets and its own scale; its text stays text in the PDF; a file
// that holds no page gives the error.
TEST(Render, PagesFromFiles) {
  EnsureApp();
  TempDir dir;
  const QString png = QString::fromStdString(dir.file("p.png"));
  std::string log;
  ASSERT_EQ(Render({"--page", QString::fromStdString(TestDataDir() + "/document/format_2d.plist"), "fixture:2d", png,
                    QString::fromStdString(dir.file("p.pdf"))},
                   &log),
            0)
      << log;
  EXPECT_NE(RunTool("pdftotext", {QString::fromStdString(dir.file("p.pdf")), "-"}).find("COSY"), std::string::npos);
  QImage image(png);
  ASSERT_FALSE(image.isNull());
  // The contours of the inset, at the right of the main plot (the page follows the 600 x 400
  // point page area).
  EXPECT_GT(InkIn(image, QRect(440, 100, 100, 100)), 20);

  WriteTestFile(dir.file("labels.plist"), "<plist><array/></plist>");
  EXPECT_EQ(Render({"--page", QString::fromStdString(dir.file("labels.plist")), "fixture:1d", png}, &log), 1);
  EXPECT_NE(log.find("holds no page"), std::string::npos) << log;
  EXPECT_EQ(Render({"--page", QString::fromStdString(dir.file("missing.plist")), "fixture:1d", png}), 1);
  EXPECT_EQ(Render({"fixture:1d", png, "--page"}), 2);
}

TEST(Render, BadInputGivesTheAlertOrTheUsage) {
  TempDir dir;
  WriteTestFile(dir.file("noise.bin"), std::string(300, '\x02'));
  std::string log;
  EXPECT_EQ(Render({QString::fromStdString(dir.file("noise.bin")), QString::fromStdString(dir.file("n.png"))}, &log), 1);
  EXPECT_NE(log.find("alert Failed to Read the file"), std::string::npos) << log;
  EXPECT_EQ(Render({"fixture:nothing", QString::fromStdString(dir.file("n.png"))}), 2);
  EXPECT_EQ(Render({"only-one-argument"}), 2);
  EXPECT_EQ(Render({"--scale", "100", "fixture:1d", QString::fromStdString(dir.file("n.png"))}), 2);
  EXPECT_EQ(Render({"--peaks", "2", "fixture:1d", QString::fromStdString(dir.file("n.png"))}), 2);
  // Page and note files that cannot be used: a message, exit 1, nothing written.
  WriteTestFile(dir.file("garbage.plist"), "<plist><dict><key>page width</key>");
  WriteTestFile(dir.file("empty.plist"), "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>");
  for (const char* option : {"--page", "--notes"})
    for (const char* file : {"garbage.plist", "empty.plist", "missing.plist"}) {
      EXPECT_EQ(Render({option, QString::fromStdString(dir.file(file)), "fixture:1d", QString::fromStdString(dir.file("n.png")),
                        QString::fromStdString(dir.file("n.pdf"))},
                       &log),
                1)
          << option << " " << file;
      EXPECT_NE(log.find("vosk-render:"), std::string::npos) << log;
    }
  EXPECT_FALSE(std::filesystem::exists(dir.file("n.png")));
  // An output that cannot be written: a status, and no file left.
  EXPECT_EQ(Render({"fixture:1d", QString::fromStdString(dir.file("n.png")), "/nonexistent-folder/n.pdf"}), 1);
  EXPECT_EQ(Render({"--print", "/nonexistent-folder/p.pdf", "fixture:1d", QString::fromStdString(dir.file("m.png"))}), 1);
  EXPECT_FALSE(std::filesystem::exists(dir.file("n.pdf")));
}

TEST(Render, RealDataSetsThroughTheOpeningRoad) {
  EnsureApp();
  struct Case {
    const char* path;
    QStringList options;
  };
  for (const Case& c : {Case{"bruker/aspirin_1h_processed_only/1", {"--processed"}}, Case{"bruker/cyclosporin_1h/1", {}},
                        Case{"bruker/cyclosporin_cosy/1", {"--processed", "--mode", "1"}}}) {
    if (!SharedDataExists(c.path)) GTEST_SKIP() << "shared data not found: " << c.path;
    TempDir dir;
    QStringList args = c.options;
    args << QString::fromStdString(SharedDataPath(c.path)) << QString::fromStdString(dir.file("r.png"));
    std::string log;
    ASSERT_EQ(Render(args, &log), 0) << c.path << ": " << log;
    QImage image(QString::fromStdString(dir.file("r.png")));
    ASSERT_FALSE(image.isNull());
    // Something is drawn inside the plotting box (the box of a new page on 600 x 400 points).
    EXPECT_GT(InkIn(image, QRect(60, 60, 480, 280)), 200) << c.path;
  }
}

// A molecule and a picture inserted as opening them puts them into the front document.
TEST(Render, InsertedMoleculeAndPicture) {
  REQUIRE_SHARED_DATA("bruker/aspirin_1h_bigendian/1");
  EnsureApp();
  TempDir dir;
  const QString png = QString::fromStdString(dir.file("a.png")), pdf = QString::fromStdString(dir.file("a.pdf"));
  ASSERT_EQ(Render({"--insert", QString::fromStdString(TestDataDir() + "/molecules/ethanol.mol"), "--insert",
                    QString::fromStdString(TestDataDir() + "/pictures/red30x20.gif"),
                    QString::fromStdString(SharedDataPath("bruker/aspirin_1h_bigendian/1")), png, pdf}),
            0);
  EXPECT_NE(RunTool("pdftotext", {pdf, "-"}).find("HO"), std::string::npos);
  // The GIF's red, about its natural size, at a quarter of the page.
  QImage image(png);
  ASSERT_FALSE(image.isNull());
  auto isRed = [](QRgb c) { return qRed(c) > 230 && qGreen(c) < 30 && qBlue(c) < 30; };
  int red = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) red += isRed(image.pixel(x, y));
  EXPECT_NEAR(red, 30 * 20, 100);
  EXPECT_TRUE(isRed(image.pixel(image.width() / 4, image.height() / 4)));
  // A file that is no picture or molecule is refused.
  WriteTestFile(dir.file("notes.xyz"), "text\n");
  EXPECT_NE(Render({"--insert", QString::fromStdString(dir.file("notes.xyz")),
                    QString::fromStdString(SharedDataPath("bruker/aspirin_1h_bigendian/1")), png}),
            0);
}
