// Sheets printed on a QPrinter writing a PDF file: each at the size it asks for, drawn the right
// way up; a printer that cannot start prints nothing.
#include <QApplication>
#include <QPrinter>
#include <QProcess>

#include "platform/qt/qtprinting.h"
#include "tests/support/testsupport.h"

namespace {

// Looks for any application object, so one that another test has made is used again.
void EnsureApp() {
  static int argc = 1;
  static char name[] = "test_platform";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

// Returns what the tool prints. If it cannot be started or takes longer than 30 seconds the result
// is empty, so the searches in the tests fail instead of passing unnoticed. The exit code is not
// looked at.
std::string RunTool(const QString& tool, const QStringList& args) {
  QProcess p;
  p.start(tool, args);
  if (!p.waitForFinished(30000)) return {};
  return p.readAllStandardOutput().toStdString();
}

}  // namespace

TEST(QtPrinting, EachSheetTakesItsOwnSizeWithoutMargins) {
  EnsureApp();
  TempDir dir;
  const std::string out = dir.file("sheets.pdf");
  const PageSize sizes[] = {{300, 200}, {200, 500}, {612, 792}};
  // The order in which PaintPages calls back: both the size and the drawing are asked for once per
  // sheet, from 0 upwards.
  std::vector<int> asked, drawn;
  std::vector<DRect> bounds;
  {
    // The printer lives only in this block, so it is gone before the tools read the file.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(out));
    ASSERT_TRUE(PaintPages(
        printer, 3,
        [&](int i) {
          asked.push_back(i);
          return sizes[i];
        },
        [&](DrawContext& ctx, int i) {
          drawn.push_back(i);
          bounds.push_back(ctx.bounds());
          ctx.selectFont("DejaVu Sans", 12);
          ctx.showTextAtPoint(10, 10, "sheet " + std::to_string(i + 1));
        }));
  }
  EXPECT_EQ(asked, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(drawn, (std::vector<int>{0, 1, 2}));
  // The drawing area is the whole sheet in points, starting at 0, 0, even though the printer works
  // at high resolution. A margin would show up here as a smaller rectangle.
  EXPECT_EQ(bounds[1], (DRect{0, 0, 200, 500}));
  // Sheets count from 0 and PDF pages from 1, so sizes[1] is page 2. The searches match the tool's
  // column spacing exactly.
  const std::string info = RunTool("pdfinfo", {"-f", "1", "-l", "3", QString::fromStdString(out)});
  EXPECT_NE(info.find("Page    1 size:  300 x 200 pts"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    2 size:  200 x 500 pts"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    3 size:  612 x 792 pts"), std::string::npos) << info;
  // The text at y = 10 points above the bottom edge reads the right way up.
  const std::string text = RunTool("pdftotext", {"-f", "2", "-l", "2", QString::fromStdString(out), "-"});
  EXPECT_NE(text.find("sheet 2"), std::string::npos) << text;
}

TEST(QtPrinting, APrinterThatCannotStartOrASheetOfNoSizeFails) {
  EnsureApp();
  TempDir dir;
  int drawn = 0;
  auto draw = [&](DrawContext&, int) { ++drawn; };
  QPrinter unwritable;
  unwritable.setOutputFormat(QPrinter::PdfFormat);
  // The folder does not exist, so the job cannot start, and draw must not be called for it.
  unwritable.setOutputFileName("/nonexistent-folder/x.pdf");
  EXPECT_FALSE(PaintPages(unwritable, 1, [](int) { return PageSize{100, 100}; }, draw));
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(dir.file("y.pdf")));
  // The first sheet is drawn before the second, of width 0, makes the job fail. That gives the
  // single drawing counted below, which also shows that the unwritable printer drew none.
  EXPECT_FALSE(PaintPages(printer, 2, [](int i) { return i == 0 ? PageSize{100, 100} : PageSize{0, 100}; }, draw));
  EXPECT_EQ(drawn, 1);
  // A job without sheets counts as a failure too.
  EXPECT_FALSE(PaintPages(printer, 0, [](int) { return PageSize{100, 100}; }, draw));
}
