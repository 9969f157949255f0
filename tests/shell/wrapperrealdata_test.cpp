// A real COSY in its document window: plot modes from the menu, a page deleted, the window
// closed with the document disposed once.
#include <gtest/gtest.h>

#include <QPointer>

#include <filesystem>

#include "core/preferences.h"
#include "document/documenthooks.h"
#include "document/integralcommands.h"
#include "document/nmrdocument.h"
#include "shell/savequestion.h"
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
  w->answerQuestion = [](const CloseQuestion&) { return CloseAnswer::DontSave; };
  w->QMainWindow::close();
  EndOfEvent();
  EXPECT_FALSE(w);
  EXPECT_TRUE(std::find(gDocuments.begin(), gDocuments.end(), doc) == gDocuments.end());
  InstallDocumentHooks(previous);
}

// A copy of a real 1D data set: an integral makes the document differ from its form when opened,
// so closing asks; "Don't Save" writes nothing, "Cancel" keeps the window, "Save" writes the
// document beside the data and reopening brings the integral back; an unchanged document closes
// without a question.
TEST(WrapperRealData, ClosingAChangedDocumentAsksAndSaves) {
  const std::string relative = "bruker/nowick_1h_bigendian/1";
  REQUIRE_SHARED_DATA(relative);
  EnsureApplication();
  ScopedRecordingServices services;
  DocumentHooks previous = Hooks();
  WrapperHooks previousShell = ShellHooks();
  InstallWrapperWindows();
  Preferences prefs;
  Preferences* previousPrefs = global;
  global = &prefs;
  FactoryDefaults(false);
  global->flags &= ~uint32_t(kPrefAutoSaving);
  TempDir dir;
  const std::filesystem::path copy = std::filesystem::path(dir.path()) / "1";
  std::filesystem::copy(SharedDataPath(relative), copy, std::filesystem::copy_options::recursive);
  const std::filesystem::path saved = copy / "plist.vosk";
  std::filesystem::remove(saved);

  auto open = [&]() -> QPointer<Wrapper> {
    if (!OpenWrapperWindow(copy.string()) || gDocuments.empty()) return nullptr;
    return dynamic_cast<Wrapper*>(gDocuments.front()->window);
  };
  QPointer<Wrapper> w = open();
  ASSERT_TRUE(w);
  NMRdocument* doc = w->doc();
  doc->selection.left = 7.5f;
  doc->selection.right = 6.5f;
  ASSERT_EQ(CreateIntegral(*doc, true), 0);

  std::vector<CloseAnswer> answers{CloseAnswer::DontSave, CloseAnswer::Cancel, CloseAnswer::Save};
  int asked = 0;
  w->answerQuestion = [&](const CloseQuestion& q) {
    EXPECT_EQ(q.action, CloseAction::Ask);
    return answers[asked++];
  };
  // "Cancel" keeps the window and writes nothing.
  answers = {CloseAnswer::Cancel};
  asked = 0;
  EXPECT_FALSE(w->QMainWindow::close());
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(w);
  EXPECT_FALSE(std::filesystem::exists(saved));
  // "Save" writes the document and closes.
  answers = {CloseAnswer::Save};
  asked = 0;
  EXPECT_TRUE(w->QMainWindow::close());
  EndOfEvent();
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(w);
  ASSERT_TRUE(std::filesystem::exists(saved));

  // Reopened: the integral is back, and an unchanged document closes without a question.
  w = open();
  ASSERT_TRUE(w);
  ASSERT_EQ(w->doc()->integrals.size(), 1u);
  EXPECT_NEAR(w->doc()->integrals[0].xHigh, 7.5, 1e-4);
  asked = 0;
  w->answerQuestion = [&](const CloseQuestion&) { return ++asked, CloseAnswer::Cancel; };
  EXPECT_TRUE(w->QMainWindow::close());
  EndOfEvent();
  EXPECT_EQ(asked, 0);

  // "Don't Save" closes a changed document and leaves the file as it was.
  const auto written = std::filesystem::last_write_time(saved);
  w = open();
  ASSERT_TRUE(w);
  doc = w->doc();
  doc->selection.left = 3.0f;
  doc->selection.right = 2.5f;
  ASSERT_GE(CreateIntegral(*doc, true), 0);
  asked = 0;
  w->answerQuestion = [&](const CloseQuestion&) { return ++asked, CloseAnswer::DontSave; };
  EXPECT_TRUE(w->QMainWindow::close());
  EndOfEvent();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(std::filesystem::last_write_time(saved), written);
  global = previousPrefs;
  InstallWrapperHooks(std::move(previousShell));
  InstallDocumentHooks(previous);
}

}  // namespace
