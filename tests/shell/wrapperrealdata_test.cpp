// A real COSY in its document window: plot modes from the menu, a page deleted, the window
// closed with the document disposed once.
#include <gtest/gtest.h>

#include <QPointer>

#include <filesystem>

#include "document/documenthooks.h"
#include "document/nmrdocument.h"
#include "shell/wrapper.h"
#include "shell/wrapperhooks.h"
#include "tests/shell/shelltest.h"
#include "tests/support/testsupport.h"

namespace {

TEST(WrapperRealData, CosyPlotModesAndPageDeletion) {
  const std::string relative = "bruker/cyclosporin_cosy/1";
  REQUIRE_SHARED_DATA(relative);
  EnsureApplication();
  ScopedRecordingServices services;
  DocumentHooks previous = Hooks();
  InstallWrapperWindows();
  TempDir dir;
  std::filesystem::path copy = std::filesystem::path(dir.path()) / "data";
  std::filesystem::copy(SharedDataPath(relative), copy, std::filesystem::copy_options::recursive);
  std::filesystem::remove(copy / "plist.vosk");
  ASSERT_TRUE(OpenWrapperWindow(copy.string()));
  ASSERT_FALSE(gDocuments.empty());
  NMRdocument* doc = gDocuments.front();
  QPointer<Wrapper> w = dynamic_cast<Wrapper*>(doc->window);
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->title().empty());
  const Layout& main = doc->page->layouts.front();
  for (auto [tag, mode] : {std::pair{406, kContourMap}, {408, kStackedPlot}, {405, kFastPlot}}) {
    EXPECT_TRUE(w->trigger(tag)) << tag;
    EXPECT_EQ(main.plotMode(), mode) << tag;
  }
  // Delete the only page: a fresh generic page takes its place.
  ASSERT_EQ(NumberOfPages(*doc), 1);
  EXPECT_TRUE(w->trigger(306));
  EXPECT_EQ(NumberOfPages(*doc), 1);
  ASSERT_TRUE(doc->page);
  EXPECT_TRUE(doc->page->layouts.front().is2D());
  services->runPosted();
  w->QMainWindow::close();  // nothing to save here: no question
  EndOfEvent();
  EXPECT_FALSE(w);
  EXPECT_TRUE(std::find(gDocuments.begin(), gDocuments.end(), doc) == gDocuments.end());
  InstallDocumentHooks(previous);
}

}  // namespace
