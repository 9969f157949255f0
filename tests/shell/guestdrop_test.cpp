// A data set dropped from the file manager on a document window becomes its guest.
#include <gtest/gtest.h>

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <filesystem>

#include "document/documenthooks.h"
#include "document/guest.h"
#include "document/nmrdocument.h"
#include "import/detect.h"
#include "shell/nmrview.h"
#include "shell/viewwindow.h"
#include "tests/shell/shelltest.h"
#include "tests/support/testsupport.h"

namespace {

TEST(GuestDrop, ADataFolderDroppedOnTheViewIsOverlaid) {
  REQUIRE_SHARED_DATA("bruker/cyclosporin_cosy/1");
  REQUIRE_SHARED_DATA("bruker/cyclosporin_1h/1");
  EnsureApplication();
  ScopedRecordingServices services;
  // Kept so that the last line can put the hooks back once the window and its document are gone.
  const DocumentHooks previous = Hooks();
  InstallShellWindows();
  {
    // Copies: the dropped spectrum is owned by the map and saved beside its data when it goes.
    TempDir dir;
    std::filesystem::copy(SharedDataPath("bruker/cyclosporin_cosy"), dir.file("cosy"),
                          std::filesystem::copy_options::recursive);
    std::filesystem::copy(SharedDataPath("bruker/cyclosporin_1h"), dir.file("h1"),
                          std::filesystem::copy_options::recursive);
    WriteTestFile(dir.file("notes.txt"), "not a spectrum");
    Dossier dossier;
    dossier.file = dossier.path = dir.file("cosy/1");
    ASSERT_EQ(FillDossier(dossier), 0);
    // The map is read straight from its folder: the dossier names experiment 1 inside the copy,
    // and the document takes over the data that was read.
    std::unique_ptr<NMRdocument> doc = NewNMRdocument(ReadXFile(&dossier, true).fid, true);
    ASSERT_TRUE(doc);
    auto* window = dynamic_cast<ViewWindow*>(doc->window);
    ASSERT_TRUE(window);
    // Taken before the move below, which empties the pointer; the document itself lives on in the
    // window and is reached through this reference.
    NMRdocument& map = *doc;
    window->adopt(std::move(doc));
    window->resize(600, 500);
    window->show();
    // Sends both events synchronously, so the mime data on this stack frame outlives their
    // handling. Qt creates drop events ignored, so a true result means that the view accepted this
    // one.
    auto drop = [&](const QString& path) {
      QMimeData mime;
      mime.setUrls({QUrl::fromLocalFile(path)});
      // As a drag arrives: entering, then the drop.
      QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(window->view(), &enter);
      QDropEvent event(QPointF(200, 200), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(window->view(), &event);
      return event.isAccepted();
    };
    // The refused file comes first and must leave no guest, so the single guest counted later can
    // come only from the folder.
    EXPECT_FALSE(drop(QString::fromStdString(dir.file("notes.txt"))));
    EXPECT_TRUE(map.guests->empty());
    ASSERT_TRUE(drop(QString::fromStdString(dir.file("h1/1"))));
    ASSERT_EQ(map.guests->size(), 1u);
    const Guest& g = *map.guests->front();
    EXPECT_EQ(g.replica, 0) << "an overlay";
    ASSERT_TRUE(g.document && g.document->spectrum);
    EXPECT_EQ(g.document->spectrum->Yindex, 0);
    // The guest is a full document with its own spectrum but without a window: it is shown in the
    // map's.
    EXPECT_EQ(g.document->window, nullptr);
    EXPECT_TRUE(map.notes.empty()) << "no note of the folder's name";
    EXPECT_TRUE(services->alerts.empty());
    // Closed inside this block, while the temporary folder still exists for the save and before
    // the earlier hooks return.
    window->QWidget::close();
    EndOfEvent();
  }
  InstallDocumentHooks(previous);
}

}  // namespace
