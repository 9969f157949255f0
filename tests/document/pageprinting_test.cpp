// Printing every page of a document and the PDF copy of the current page: the flags they set
// and always clear, the page current afterwards, and a real print job written as a PDF file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QPrinter>
#include <QProcess>

#include "document/pagecommands.h"
#include "document/pagecomposition.h"
#include "platform/qt/qtdrawcontext.h"
#include "platform/qt/qtprinting.h"
#include "platform/recordingcontext.h"
#include "platform/services.h"
#include "tests/document/pagefixture.h"
#include "tests/support/testsupport.h"

namespace {

void EnsureApp() {
  static int argc = 1;
  static char name[] = "test_document";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

// A document of three pages, page 2 current, with a page area of 500 x 360 points.
struct ThreePages : PageDoc {
  ThreePages() {
    doc.pages.push_back(MakePage(true));
    doc.pages.push_back(MakePage(true));
    doc.pageHeight = 360;
    TurnPage(doc, 2);
  }
};

// A device that draws each page into a recording context, noting what it saw; it fails after
// failAfter pages when asked to.
struct FakeDevice {
  struct Sheet {
    PageSize size;
    bool printing = false;
    const Page* page = nullptr;
    size_t ops = 0;
  };
  NMRdocument* doc = nullptr;
  int failAfter = -1;
  std::vector<Sheet> sheets;

  PagedDevice device() {
    return [this](int count, const PageSizer& sizer, const PageDrawer& draw) {
      for (int i = 0; i < count; ++i) {
        if (i == failAfter) return false;
        Sheet sheet;
        sheet.size = sizer(i);
        RecordingDrawContext ctx({0, 0, sheet.size.width, sheet.size.height});
        draw(ctx, i);
        sheet.printing = doc->flags & kDocPrinting;
        sheet.page = doc->page;
        sheet.ops = ctx.ops.size();
        sheets.push_back(sheet);
      }
      return true;
    };
  }
};

std::string RunTool(const QString& tool, const QStringList& args) {
  QProcess p;
  p.start(tool, args);
  if (!p.waitForFinished(30000)) return {};
  return p.readAllStandardOutput().toStdString();
}

}  // namespace

TEST(PagePrinting, EveryPageIsPrintedAtItsSizeAndTheCurrentPageComesBack) {
  ThreePages d;
  FakeDevice fake{&d.doc};
  EXPECT_TRUE(PrintDocument(d.doc, fake.device()));
  ASSERT_EQ(fake.sheets.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(fake.sheets[i].page, d.doc.pages[i + 1].get()) << i;
    EXPECT_TRUE(fake.sheets[i].printing) << i;
    EXPECT_DOUBLE_EQ(fake.sheets[i].size.width, 500);
    EXPECT_DOUBLE_EQ(fake.sheets[i].size.height, 360);
    EXPECT_GT(fake.sheets[i].ops, 0u);
  }
  EXPECT_FALSE(d.doc.flags & kDocPrinting);
  EXPECT_EQ(d.doc.pageNumber, 2);
  EXPECT_EQ(d.doc.page, d.doc.pages[2].get());
}

TEST(PagePrinting, AFailedJobStillClearsTheFlagAndTurnsBack) {
  ThreePages d;
  FakeDevice fake{&d.doc, 1};
  EXPECT_FALSE(PrintDocument(d.doc, fake.device()));
  EXPECT_EQ(fake.sheets.size(), 1u);
  EXPECT_FALSE(d.doc.flags & kDocPrinting);
  EXPECT_EQ(d.doc.pageNumber, 2);

  // A device that fails before any page never sets the flag; a document without pages prints
  // nothing.
  FakeDevice none{&d.doc, 0};
  EXPECT_FALSE(PrintDocument(d.doc, none.device()));
  EXPECT_FALSE(d.doc.flags & kDocPrinting);
  NMRdocument empty;
  EXPECT_FALSE(PrintDocument(empty, fake.device()));
}

TEST(PagePrinting, ThePdfCopyIsDrawnAsSuchAndClearsItsFlagEvenWhenItFails) {
  PageDoc d;
  d.prefs.prefs.flags |= kPrefPrintDate | kPrefPrintFileName;
  // Headless, without a PDF maker: drawn, but no PDF.
  EXPECT_TRUE(PageAsPDF(d.doc).empty());
  EXPECT_FALSE(d.doc.flags & kDocPDFCopy);

  bool flagged = false;
  std::vector<std::string> texts;
  PDFMaker previous = InstallPDFMaker([&](double w, double h, int n, const PageDrawer& draw) {
    EXPECT_EQ(n, 1);
    RecordingDrawContext ctx({0, 0, w, h});
    draw(ctx, 0);
    flagged = d.doc.flags & kDocPDFCopy;
    texts = ctx.texts();
    return std::vector<uint8_t>{'%', 'P', 'D', 'F'};
  });
  EXPECT_EQ(PageAsPDF(d.doc).size(), 4u);
  InstallPDFMaker(std::move(previous));
  EXPECT_TRUE(flagged);
  EXPECT_TRUE(texts.empty());  // no header lines on a PDF copy
  EXPECT_FALSE(d.doc.flags & kDocPDFCopy);
}

TEST(PagePrinting, AThreePageJobOnAPrinterWritesAPdfFileOfThreePages) {
  EnsureApp();
  ThreePages d;
  d.prefs.prefs.flags |= kPrefPrintFileName | kPrefPrintDate;
  d.doc.fid = std::make_unique<FID>();
  d.doc.fid->file = "/data/user/ethyl/1/fid";
  TempDir dir;
  const std::string out = dir.file("job.pdf");
  {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(out));
    ASSERT_TRUE(PrintDocument(d.doc, PrinterDevice(printer)));
  }
  EXPECT_FALSE(d.doc.flags & kDocPrinting);
  EXPECT_EQ(d.doc.pageNumber, 2);
  const std::string info = RunTool("pdfinfo", {QString::fromStdString(out)});
  EXPECT_NE(info.find("Pages:           3\n"), std::string::npos) << info;
  EXPECT_NE(info.find("500 x 360 pts"), std::string::npos) << info;
  const std::string text = RunTool("pdftotext", {QString::fromStdString(out), "-"});
  const size_t name = text.find("user/ethyl/1"), date = text.find(TodayDate());
  ASSERT_NE(name, std::string::npos) << text;
  ASSERT_NE(date, std::string::npos) << text;
  EXPECT_LT(name, date);
}

TEST(PagePrinting, AnUnwritablePrinterFileIsAFailure) {
  EnsureApp();
  ThreePages d;
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName("/nonexistent-folder/job.pdf");
  EXPECT_FALSE(PrintDocument(d.doc, PrinterDevice(printer)));
  EXPECT_FALSE(d.doc.flags & kDocPrinting);
  EXPECT_EQ(d.doc.pageNumber, 2);
}
