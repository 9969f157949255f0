// Pictures and molecule files opened into the front document.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>

#include "document/clipboard.h"
#include "document/molecules.h"
#include "import/importhooks.h"
#include "platform/imageheaders.h"
#include "platform/imagepdf.h"
#include "platform/qt/qtdrawcontext.h"
#include "tests/document/babelfixture.h"
#include "tests/document/notefixture.h"

namespace {

// QApplication keeps referring to argc and argv after its constructor returns, so they are static
// and outlive it. Qt allows one application object per process: an existing one is reused, and a
// new one is never deleted.
void EnsureApp() {
  static int argc = 1;
  static char name[] = "test_document";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

// The document is the front one for the scope; the platform's image converter is installed.
struct FrontDoc : NoteDoc {
  // Both installs hand back what was there before, the front document through the global and the
  // converter through the return value, so the destructor can restore them and tests can follow
  // each other in one process.
  FrontDoc() : NoteDoc(false), previous(gFrontDocument), converter(InstallImagePDFConverter(QtImageFileAsPDF)) {
    EnsureApp();
    gFrontDocument = &doc;
  }
  ~FrontDoc() {
    gFrontDocument = previous;
    InstallImagePDFConverter(converter);
  }
  NMRdocument* previous;
  ImagePDFConverter converter;
  // Declared last, so the recording services are set up after the NoteDoc base and torn down
  // before it.
  ScopedRecordingServices services;
};

// The format is passed explicitly, so the file's contents do not depend on how the extension is
// spelled. A failed save is reported with EXPECT because ASSERT cannot be used in a function that
// returns a value.
std::string SavedImage(const TempDir& dir, const char* name, const char* format) {
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(Qt::blue);
  const std::string path = dir.file(name);
  EXPECT_TRUE(image.save(QString::fromStdString(path), format)) << name;
  return path;
}

TEST(Pictures, WithoutADocumentTheUserIsToldAndNothingIsInserted) {
  EnsureApp();
  ScopedRecordingServices services;
  NMRdocument* previous = gFrontDocument;
  gFrontDocument = nullptr;
  TempDir dir;
  // The return value 1 means the file was dealt with, here by an alert, and not that a note was
  // made.
  EXPECT_EQ(ReadImageFile(SavedImage(dir, "a.png", "PNG")), 1);
  // Restored before the ASSERT, which leaves the test at once when it fails.
  gFrontDocument = previous;
  ASSERT_EQ(services->alerts.size(), 1u);
  EXPECT_EQ(services->alerts[0].title, "Open an NMR spectrum first");
}

TEST(Pictures, EveryKindBecomesAPictureNote) {
  FrontDoc d;
  TempDir dir;
  const std::string pdf = dir.file("page.PDF");
  const auto bytes = RenderPDF(300, 200, 1, [](DrawContext& c, int) { c.fillRect({0, 0, 50, 50}); });
  WriteTestFile(pdf, std::string(bytes.begin(), bytes.end()));
  struct Case {
    std::string path;
    uint8_t kind;
  } cases[] = {
      {SavedImage(dir, "a.Png", "PNG"), kNotePNG},     {SavedImage(dir, "b.jpeg", "JPEG"), kNoteJpeg},
      {SavedImage(dir, "c.JPG", "JPEG"), kNoteJpeg},   {SavedImage(dir, "d.tif", "TIFF"), kNoteTiff},
      {pdf, kNotePdf},                                 {TestDataDir() + "/pictures/red30x20.gif", kNotePdf},
  };
  // All cases go into the same document, so each is checked against the count just before it. The
  // mixed-case extensions show that case does not matter.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const size_t before = d.doc.notes.size();
    ASSERT_EQ(ReadImageFile(c.path), 1);
    ASSERT_EQ(d.doc.notes.size(), before + 1);
    EXPECT_EQ(d.doc.notes.back()->type, c.kind);
    EXPECT_TRUE(d.doc.notes.back()->has(kNoteResize));
  }
  // The GIF came as a PDF of its size.
  const Note& gif = *d.doc.notes.back();
  // The GIF is the last case, so the last note is the one made from it.
  const auto box = FirstPDFMediaBox(NoteBytes(gif.content->begin(), gif.content->end()));
  ASSERT_TRUE(box.has_value());
  EXPECT_NEAR(box->width, 30, 0.5);
  EXPECT_NEAR(box->height, 20, 0.5);
  EXPECT_TRUE(d.services->alerts.empty());
}

// A picture file dropped on the document opens into it where it was dropped, as a picture pasted
// there would; the document's paste flag is set only while the file opens.
TEST(Pictures, ADroppedPictureFileLandsWhereItWasDropped) {
  FrontDoc d;
  // The inserter captures the document by reference, so it has to be replaced before the document
  // goes out of scope.
  const FrontDocumentInserter previous = SetPictureInserter([&](const std::string& path) {
    EXPECT_TRUE(d.doc.flags & kDocPasting);
    return ReadImageFile(path) != 0;
  });
  TempDir dir;
  const std::string url = "file://" + SavedImage(dir, "drop.png", "PNG");
  MemoryPasteboard pb;
  pb.put(1, kFileURLFlavour, Bytes(url.begin(), url.end()), false);
  PageRect at{120, 300, 0, 0};  // view points, y up
  EXPECT_TRUE(IsPasteboardGood(pb, 2, &at, &d.doc));
  SetPictureInserter(previous);
  ASSERT_EQ(d.doc.notes.size(), 1u);
  const Note& n = *d.doc.notes.back();
  EXPECT_EQ(n.type, kNotePNG);
  EXPECT_NEAR((n.rect.left + n.rect.right) / 2.0, 120, 1);
  // The drop point is measured from the bottom and the note's rectangle from the top, so 300
  // becomes the page height minus 300. The note is centred on the point.
  EXPECT_NEAR((n.rect.top + n.rect.bottom) / 2.0, d.doc.page->height - 300, 1);
  EXPECT_FALSE(d.doc.flags & kDocPasting);
  EXPECT_TRUE(d.doc.guests ? d.doc.guests->empty() : true);
}

TEST(Pictures, FilesThatAreNoPicturesAreNotTaken) {
  FrontDoc d;
  TempDir dir;
  // Three ways to fail: an unknown extension, a known extension over the wrong contents, and no
  // extension at all.
  WriteTestFile(dir.file("notes.xyz"), "some text, no picture\n");
  WriteTestFile(dir.file("fake.png"), "not a png");
  WriteTestFile(dir.file("noextension"), "x");
  for (const char* name : {"notes.xyz", "fake.png", "noextension"}) EXPECT_EQ(ReadImageFile(dir.file(name)), 0) << name;
  EXPECT_TRUE(d.doc.notes.empty());
}

TEST(Molecules, AMolfileIsTakenEvenWithoutOpenBabelOtherFormatsNot) {
  FrontDoc d;
  ScopedOpenBabel babel;
  babel.useNone();
  // The SDF is tried first, while the document is empty, so the single note counted below can only
  // come from the molfile.
  EXPECT_EQ(ReadMolFile(TestDataDir() + "/molecules/ethanol.sdf"), 0);
  EXPECT_EQ(ReadMolFile(TestDataDir() + "/molecules/ethanol.mol"), 1);
  ASSERT_EQ(d.doc.notes.size(), 1u);
  EXPECT_EQ(d.note(0).type, kNoteMolecule);
  EXPECT_TRUE(d.doc.formula.empty());

  TempDir dir;
  // The extension alone is not enough: a .mol file that cannot be read returns 0 and leaves the
  // earlier note as the only one.
  WriteTestFile(dir.file("broken.mol"), "no molfile");
  EXPECT_EQ(ReadMolFile(dir.file("broken.mol")), 0);
  EXPECT_EQ(d.doc.notes.size(), 1u);
}

TEST(Molecules, RealOpenBabelMakesAStructureOfAnSDF) {
  FrontDoc d;
  ScopedOpenBabel babel;
  if (!babel.useReal()) GTEST_SKIP() << "Open Babel (obabel, obprop) is not installed";
  ASSERT_EQ(ReadMolFile(TestDataDir() + "/molecules/ethanol.sdf"), 1);
  ASSERT_EQ(d.doc.notes.size(), 1u);
  EXPECT_EQ(d.note(0).type, kNoteMolecule);
  // Formula and SMILES are filled in when Open Babel is there; the molfile read without it left
  // the formula empty.
  EXPECT_EQ(d.doc.formula, "C2H6O");
  EXPECT_EQ(d.doc.smiles, "CCO");
}

}  // namespace
