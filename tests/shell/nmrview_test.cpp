// The document view on real data sets, headless.
#include "shell/nmrview.h"

#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>

#include <filesystem>

#include "core/noterecord.h"
#include "document/documenthooks.h"
#include "document/inputhooks.h"
#include "document/toolhooks.h"
#include "document/nmrdocument.h"
#include "document/page.h"
#include "document/pagecommands.h"
#include "import/fid.h"
#include "import/detect.h"
#include "platform/qt/qtbitmap.h"
#include "platform/qt/qtprinting.h"
#include "shell/menuvalidation.h"
#include "shell/tags.h"
#include "shell/transparentview.h"
#include "shell/viewwindow.h"
#include "tests/shell/shelltest.h"
#include "tests/support/testsupport.h"

namespace {

// A data set in its window, as the program opens it.
class ViewFixture : public testing::Test {
 protected:
  // Each set of hooks is saved before the shell windows are installed, as the hooks are global and
  // would otherwise leak into the tests that run next. The bitmap maker needs no separate read,
  // since installing one returns the one it replaces.
  void SetUp() override {
    EnsureApplication();
    previous_ = Hooks();
    previousInput_ = TheInputHooks();
    previousTools_ = TheToolHooks();
    InstallShellWindows();
    previousBitmap_ = InstallBitmapMaker(MakeQtBitmap);
  }
  // The window goes first, and the end of the event is run, while the hooks it was opened with are
  // still in place; only then are the earlier ones restored. The pointer is still null when a test
  // skipped or the opening failed.
  void TearDown() override {
    if (window) window->QWidget::close();
    EndOfEvent();
    InstallDocumentHooks(previous_);
    InstallInputHooks(previousInput_);
    InstallToolHooks(previousTools_);
    InstallBitmapMaker(previousBitmap_);
  }
  // Opens a shared data set; null (the test skips) when it is absent.
  ViewWindow* Open(const std::string& relative) {
    if (!SharedDataExists(relative)) return nullptr;
    // A copy of the data set as it came from the spectrometer: a document another program saved
    // beside it is left out.
    std::filesystem::path copy = std::filesystem::path(dir_.path()) / "data";
    // The contents of the experiment folder land directly in "data", which therefore stands for
    // the experiment itself. Removing the saved document afterwards does nothing when there is
    // none.
    std::filesystem::copy(SharedDataPath(relative), copy, std::filesystem::copy_options::recursive);
    std::filesystem::remove(copy / "plist.vosk");
    Dossier dossier;
    dossier.file = dossier.path = copy.string();
    FillDossier(dossier);
    std::unique_ptr<FID> fid = ReadXFile(&dossier, true).fid;
    // Alerts are only recorded during tests, so they are turned into failures here; otherwise the
    // reason for an unreadable data set would be lost behind a null result.
    if (!fid) {
      for (auto& a : services->alerts) ADD_FAILURE() << a.title << ": " << a.message;
      return nullptr;
    }
    std::unique_ptr<NMRdocument> doc = NewNMRdocument(std::move(fid), true);
    if (!doc) return nullptr;
    // Read from the document before the move, which leaves the local pointer empty.
    window = dynamic_cast<ViewWindow*>(doc->window);
    window->adopt(std::move(doc));
    window->resize(600, 500);
    window->show();
    return window;
  }
  // Usable only after Open has returned a window, as nothing here checks for null.
  NMRdocument& Doc() { return *window->view()->doc(); }

  ViewWindow* window = nullptr;
  ScopedRecordingServices services;

 private:
  // A member, so it is removed only after TearDown has closed the document whose data lies in it.
  TempDir dir_;
  DocumentHooks previous_;
  InputHooks previousInput_;
  ToolHooks previousTools_;
  BitmapMaker previousBitmap_;
};

// Reduces a menu to what the tests compare, in menu order. Submenus, marks and the enabled state
// are dropped.
std::vector<std::pair<std::string, int>> TitlesAndTags(const std::vector<MenuEntry>& entries) {
  std::vector<std::pair<std::string, int>> out;
  for (const MenuEntry& e : entries) out.emplace_back(e.title, e.tag);
  return out;
}

TEST_F(ViewFixture, DocumentMenusOfA1DAndA2DSpectrum) {
  REQUIRE_SHARED_DATA("bruker/cyclosporin_cosy/1");
  ASSERT_TRUE(Open("bruker/cyclosporin_cosy/1"));
  using P = std::pair<std::string, int>;
  // A 2D spectrum offers extraction of a row or a column; the 1D list in ValidationByTag has the
  // two picking commands instead.
  EXPECT_EQ(TitlesAndTags(DocumentMenuEntries(Doc())),
            (std::vector<P>{{"Reference Scale", 402}, {"", 0}, {"Extract Row", 13}, {"Extract Column", 14},
                            {"Connect", 15}, {"", 0}, {"Copy Frequency", 16}, {"Create Label", 17}}));
  QMenu* menu = window->view()->menuForPoint({100, 100});
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->title(), "Contextual");
  // Entries without a title take a place among the actions too: 0 is Reference Scale, 1 the
  // untitled entry, 2 Extract Row with tag 13.
  EXPECT_EQ(TagOf(menu->actions().at(2)), 13);
  // The menu belongs to the caller. The click position is global and outlives it, as the next
  // check shows.
  delete menu;
  EXPECT_EQ(RightClickPosition.x, 100);

  // Still in the time domain ("iShowPlan" would show it so): no menu at all.
  Doc().spectrum->level = 1;
  EXPECT_TRUE(DocumentMenuEntries(Doc()).empty());
  EXPECT_EQ(window->view()->menuForPoint({100, 100}), nullptr);
  EXPECT_FALSE(ValidateViewMenuItem(Doc(), 206, true).enabled);
  EXPECT_FALSE(ValidateViewMenuItem(Doc(), 204, true).enabled);
  // Back to the level that has a menu, so that the empty list below is due to the container flag
  // alone.
  Doc().spectrum->level = 0;
  // A simulation (no plan) and a container of replica boxes get none either.
  Doc().flags |= kDocReplicaContainer;
  EXPECT_TRUE(DocumentMenuEntries(Doc()).empty());
}

// Needs no window: each row builds a note from a type and flags, then looks up one entry by its
// tag. The title depends on the type as well as the tag: 73 is "Double Pointed" for an arrow but
// "Draw Carbons" for a molecule.
TEST(NoteMenus, ByTypeAndFlags) {
  struct Case {
    uint8_t type;
    uint32_t flags;
    int tag;
    std::string title;
    bool mark, enabled;
  } cases[] = {
      {kNoteText, kNoteAnchored, 41, "Peak Label", true, true},
      {kNoteText, 0, 42, "Doc Note", true, true},
      {kNoteArrow, 0, 42, "Doc Note", true, false},
      {kNoteText, 0, 61, "Make Unicode", false, true},
      {kNoteUnicode, kNoteStyle2, 72, "Italic", true, true},
      {kNoteUnicode, 0, 62, "Make Plain Text", false, true},
      {kNoteArrow, kNoteStyle3, 73, "Double Pointed", true, true},
      {kNoteFrame, kNoteStyle5, 75, "Translucent", true, true},
      {kNoteMolecule, kNoteStyle3, 73, "Draw Carbons", true, true},
      {kNoteMolecule, kNoteOwnColor, 46, "Colored Numbers...", false, true},
      {kNoteMolecule, kNoteOwnColor, 47, "Hide Numbers", false, true},
      {kNotePNG, kNoteOwnColor, 47, "Remove Color", false, true},
      {kNotePdf, 0, 83, "x 2", false, true},
      {kNoteFrame, 0, 202, "Cut", false, true},
  };
  for (const Case& c : cases) {
    Note note;
    note.type = c.type;
    note.flags = c.flags;
    std::vector<MenuEntry> menu = NoteMenuEntries(note);
    auto it = std::find_if(menu.begin(), menu.end(), [&](const MenuEntry& e) { return e.tag == c.tag; });
    // Stops the test when the tag is absent, as the lines below would dereference the end
    // iterator.
    ASSERT_NE(it, menu.end()) << int(c.type) << " tag " << c.tag;
    EXPECT_EQ(it->title, c.title);
    EXPECT_EQ(it->mark, c.mark) << c.title;
    EXPECT_EQ(it->enabled, c.enabled) << c.title;
  }
  Note plain;
  plain.type = kNoteText;
  std::vector<MenuEntry> menu = NoteMenuEntries(plain);
  // Tag 47 would follow 46 here; the picture row above has it because its own-colour flag is set.
  EXPECT_EQ(menu.back().tag, 46) << "no Remove Color without an own colour";
  auto align = std::find_if(menu.begin(), menu.end(), [](const MenuEntry& e) { return e.title == "Align"; });
  ASSERT_NE(align, menu.end());
  EXPECT_EQ(align->submenuTitle, "Align Submenu");
  EXPECT_EQ(align->submenu.size(), 6u);
}

TEST_F(ViewFixture, ValidationByTag) {
  REQUIRE_SHARED_DATA("bruker/cyclosporin_1h/1");
  ASSERT_TRUE(Open("bruker/cyclosporin_1h/1"));
  EXPECT_EQ(ValidateViewMenuItem(Doc(), 103, false).title, "Close");
  // The last argument alone decides for tag 204: true enables it, false disables it.
  EXPECT_TRUE(ValidateViewMenuItem(Doc(), 204, true).enabled);
  EXPECT_FALSE(ValidateViewMenuItem(Doc(), 204, false).enabled);
  EXPECT_FALSE(ValidateViewMenuItem(Doc(), 202, false).enabled) << "no notes selected";
  EXPECT_TRUE(ValidateViewMenuItem(Doc(), 301, false).enabled);
  // A tag that none of the menus checked here carries still comes back enabled.
  EXPECT_TRUE(ValidateViewMenuItem(Doc(), 999, false).enabled);
  using P = std::pair<std::string, int>;
  EXPECT_EQ(TitlesAndTags(DocumentMenuEntries(Doc())),
            (std::vector<P>{{"Reference Scale", 402}, {"", 0}, {"Pick Peak", 11}, {"Pick Mouse", 12}, {"", 0},
                            {"Copy Frequency", 16}, {"Create Label", 17}}));
}

TEST_F(ViewFixture, KeysAndTheWheelReachTheDocument) {
  REQUIRE_SHARED_DATA("bruker/cyclosporin_cosy/1");
  ASSERT_TRUE(Open("bruker/cyclosporin_cosy/1"));
  EndOfEvent();  // the first drawing settles the automatic threshold
  window->view()->grab();
  Layout& main = Doc().page->layouts[0];
  const double before = main.threshold;
  // With a threshold of zero the halving below would hold even if the key did nothing.
  ASSERT_GT(before, 0);
  QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, "+");
  QCoreApplication::sendEvent(window->view(), &plus);
  // The plus key halves the threshold, so 8 would become 4. Had the command key press below worked
  // too, it would be 2, a quarter of the start.
  EXPECT_NEAR(main.threshold, before / 2, before * 1e-6);
  // With command (Ctrl) held the key is left to the menus: nothing changes.
  QKeyEvent command(QEvent::KeyPress, Qt::Key_Plus, Qt::ControlModifier, "+");
  QCoreApplication::sendEvent(window->view(), &command);
  EXPECT_NEAR(main.threshold, before / 2, before * 1e-6);
  // Qt creates key events accepted, so false means that the view ignored this one.
  EXPECT_FALSE(command.isAccepted()) << "passed on";
}

TEST_F(ViewFixture, OverlayModesShowOnce) {
  REQUIRE_SHARED_DATA("bruker/cyclosporin_cosy/1");
  ASSERT_TRUE(Open("bruker/cyclosporin_cosy/1"));
  // Modes 1, 2, 4 and 5 fall back to 0 once painted, while 3 stays 3 until something else changes
  // it. The mode is set anew on each turn, so the order does not matter.
  for (int mode : {1, 2, 4, 5, 3, 0}) {
    Doc().overlayMode = uint8_t(mode);
    // Grabbing forces the overlay to paint at once; the test is after that side effect, not the
    // image.
    QImage image = window->view()->overlay()->grab().toImage();
    (void)image;
    bool once = mode == 1 || mode == 2 || mode == 4 || mode == 5;
    EXPECT_EQ(Doc().overlayMode, once ? 0 : mode) << "mode " << mode;
  }
  // The page and the highlight: the picture a user sees.
  Doc().overlayMode = 5;
  QImage picture = window->grab().toImage();
  // Written for looking at; only the picture in memory is checked.
  picture.save("/tmp/vosk-view-cosy.png");
  EXPECT_FALSE(picture.isNull());
}

TEST_F(ViewFixture, DropHighlightOnEnterGoneOnLeave) {
  REQUIRE_SHARED_DATA("bruker/cyclosporin_1h/1");
  ASSERT_TRUE(Open("bruker/cyclosporin_1h/1"));
  QMimeData text;
  text.setText("a note from elsewhere");
  QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction | Qt::MoveAction, &text, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window->view(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  // Entering sets overlay mode 5, and leaving puts it back to 0. No paint comes between the two
  // checks on purpose of the test, so the leave event has to clear it.
  EXPECT_EQ(Doc().overlayMode, 5);
  QDragLeaveEvent leave;
  QCoreApplication::sendEvent(window->view(), &leave);
  EXPECT_EQ(Doc().overlayMode, 0);

  QMimeData nothing;  // nothing the document can take: refused, no highlight
  nothing.setData("application/x-unknown", "x");
  QDragEnterEvent refused(QPoint(50, 50), Qt::CopyAction, &nothing, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window->view(), &refused);
  EXPECT_FALSE(refused.isAccepted());
  EXPECT_EQ(Doc().overlayMode, 0);
}

TEST_F(ViewFixture, PrintsEveryPageAndComesBack) {
  REQUIRE_SHARED_DATA("bruker/cyclosporin_1h/1");
  ASSERT_TRUE(Open("bruker/cyclosporin_1h/1"));
  NMRdocument& doc = Doc();
  window->view()->addPage();
  window->view()->addPage();
  ASSERT_EQ(NumberOfPages(doc), 3);
  TurnPage(doc, 2);
  // Read before printing, which clears the flag; it decides whether one alert or none is expected.
  const bool freeSize = doc.flags & kDocFreeSize;
  TempDir dir;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(dir.file("pages.pdf")));
  ASSERT_TRUE(window->view()->printOn(PrinterDevice(printer)));
  // Printing walks through the pages, so the page shown before, the saved page and the printing
  // flag must all be back afterwards.
  EXPECT_EQ(doc.pageNumber, 2);
  EXPECT_EQ(window->view()->savedPage(), 0);
  EXPECT_EQ(doc.flags & kDocPrinting, 0);
  EXPECT_EQ(services->alerts.size(), freeSize ? 1u : 0u);
  if (freeSize) EXPECT_EQ(services->alerts[0].title, "Window Switched from Free Size to Printable Size");
  // The document is fixed-size now: printing again asks nothing.
  ASSERT_TRUE(window->view()->printOn(PrinterDevice(printer)));
  EXPECT_FALSE(doc.flags & kDocFreeSize);
  // The count is a running total: one alert from the first run stays one after the second.
  EXPECT_EQ(services->alerts.size(), freeSize ? 1u : 0u);
  QProcess info;
  info.start("pdfinfo", {QString::fromStdString(dir.file("pages.pdf"))});
  // Also false when the program cannot be started. Only the page count is skipped then, as the
  // checks above have already run.
  if (!info.waitForFinished(20000)) GTEST_SKIP() << "pdfinfo is not available";
  // The spaces are the padding that pdfinfo puts in its columns, so they must match exactly.
  EXPECT_TRUE(info.readAllStandardOutput().contains("Pages:           3"));
}

}  // namespace
