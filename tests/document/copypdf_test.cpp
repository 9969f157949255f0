// The page as PDF on the clipboard, and structures as PDF, with the Qt drawing backend.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>

#include "document/clipboard.h"
#include "document/nmrdocument.h"
#include "import/detect.h"
#include "platform/imageheaders.h"
#include "platform/pagedoutput.h"
#include "platform/program.h"
#include "platform/qt/qtdrawcontext.h"
#include "platform/qt/qtpasteboard.h"
#include "platform/qt/qtprogram.h"
#include "tests/document/dochelpers.h"
#include "tests/document/notefixture.h"
#include "tests/support/testsupport.h"

namespace {

// Gives a test the Qt PDF maker and process runner for its scope. The constructor keeps the hooks
// that were installed before and the destructor puts them back, so they don't leak into the next
// test.
struct QtBackends {
  QtBackends() {
    static int argc = 1;
    static char name[] = "test_document";
    static char* argv[] = {name, nullptr};
    // Qt allows one application object per process, so it is created only when none exists and
    // outlives this struct. It keeps references to argc and argv, which is why both are static.
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
    pdf = InstallPDFMaker([](double w, double h, int n, const PageDrawer& draw) { return RenderPDF(w, h, n, draw); });
    runner = InstallProgramRunner(RunQtProcess);
  }
  ~QtBackends() {
    InstallPDFMaker(pdf);
    InstallProgramRunner(runner);
  }
  PDFMaker pdf;
  ProgramRunner runner;
};

// The output of a poppler tool on a file; empty when the tool is missing or failed.
std::string Poppler(const char* tool, const std::vector<std::string>& arguments) {
  const std::string program = FindProgram(tool);
  if (program.empty()) return {};
  const ProgramResult r = RunProgram(program, arguments);
  return r.ok() ? r.output : std::string();
}

// The value of a "Key: value" line of pdfinfo.
std::string InfoValue(const std::string& info, const std::string& key) {
  // Matches the key anywhere in the text, not just at a line start; the colon keeps "Page" from
  // matching "Pages".
  const size_t at = info.find(key + ":");
  if (at == std::string::npos) return {};
  size_t i = at + key.size() + 1;
  while (i < info.size() && info[i] == ' ') ++i;
  // "Pages:   1" followed by a newline gives "1". On a last line without a newline, find returns
  // npos and substr stops at the end of the text.
  return info.substr(i, info.find('\n', i) - i);
}

TEST(CopyAsPDF, ARealCosyPageIsOnePageOfItsSizeWithItsScale) {
  REQUIRE_SHARED_DATA("bruker/cyclosporin_cosy/1");
  if (FindProgram("pdfinfo").empty() || FindProgram("pdftotext").empty()) GTEST_SKIP() << "poppler-utils are not installed";
  QtBackends qt;
  ScopedRecordingServices services;
  FactoryPreferences prefs;
  Dossier dossier;
  dossier.file = dossier.path = SharedDataPath("bruker/cyclosporin_cosy/1/acqus");
  FillDossier(dossier);
  std::unique_ptr<FID> fid = ReadXFile(&dossier, true).fid;
  ASSERT_TRUE(fid);
  std::unique_ptr<NMRdocument> doc = NewNMRdocument(std::move(fid), false);
  ASSERT_TRUE(doc && doc->page);

  InstallPasteboard(std::make_unique<QtPasteboard>());
  DoCopyCutClear(*doc, 1);  // no notes selected: the whole page
  EXPECT_FALSE(doc->flags & kDocPDFCopy);
  // pdf points into this local list, so items must stay in scope until the bytes are written out,
  // which happens after the pasteboard is replaced.
  const auto items = GetPasteboard()->items();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].id, 1u);
  const PasteboardFlavour* pdf = items[0].find(kPDFFlavour);
  ASSERT_NE(pdf, nullptr);
  InstallPasteboard(nullptr);

  TempDir dir;
  WriteTestFile(dir.file("page.pdf"), std::string(pdf->data.begin(), pdf->data.end()));
  const std::string info = Poppler("pdfinfo", {dir.file("page.pdf")});
  EXPECT_EQ(InfoValue(info, "Pages"), "1");
  // Compared as text, so the whole value must match, including how the numbers print and that
  // nothing follows "pts".
  EXPECT_EQ(InfoValue(info, "Page size"),
            std::to_string(doc->page->width) + " x " + std::to_string(doc->page->height) + " pts");
  // The "-" sends the text to standard output, which Poppler returns. A failed run gives an empty
  // string, so it fails the check too.
  EXPECT_NE(Poppler("pdftotext", {dir.file("page.pdf"), "-"}).find("ppm"), std::string::npos);

  // With a drag image, a bitmap of the page size.
  MemoryPasteboard drag;
  PixelImage image;
  ASSERT_TRUE(CopyAsPDF(*doc, drag, &image));
  EXPECT_EQ(image.width, doc->page->width);
  EXPECT_EQ(image.height, doc->page->height);
}

TEST(CopyAsPDF, AStructureGoesOutAsAPDFOfItsBox) {
  QtBackends qt;
  NoteDoc d(false);
  auto n = std::make_unique<Note>();
  n->type = kNoteMolecule;
  const std::string mol = ReadTestFile(TestDataDir() + "/molecules/ethanol.mol");
  n->content = std::make_shared<const NoteBytes>(mol.begin(), mol.end());
  // The order is top, left, bottom, right: 220 - 100 = 120 wide and 180 - 100 = 80 high, as the
  // media box is checked below.
  n->rect = {100, 100, 180, 220};
  n->fontSize = 12;
  n->font = "Helvetica";
  n->flags = kNoteSelected | kNoteDrawn;
  d.doc.notes.push_back(std::move(n));
  MemoryPasteboard pb;
  ASSERT_TRUE(CopyCutClear(d.doc, pb, true, false));
  const auto items = pb.items();
  const PasteboardFlavour* pdf = items.at(0).find(kPDFFlavour);
  ASSERT_NE(pdf, nullptr);
  // The size is read from the PDF bytes directly, so this test needs no poppler tools.
  const auto box = FirstPDFMediaBox(pdf->data);
  ASSERT_TRUE(box.has_value());
  EXPECT_NEAR(box->width, 120, 0.5);
  EXPECT_NEAR(box->height, 80, 0.5);
  EXPECT_EQ(d.note(0).rect, (NoteRect{100, 100, 180, 220}));  // the note keeps its box
}

}  // namespace
