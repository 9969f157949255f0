// Opening files and folders on generated trees of small experiments.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "shell/processfile.h"
#include "tests/shell/openingfixture.h"

using namespace opening;

namespace {

int64_t ModificationTime(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec : -1;
}

}  // namespace

// An experiment folder is one data set: one document, and the walk stops.
TEST(OpeningFolders, ExperimentFolderOpensOneDocument) {
  OpeningScope s;
  WriteExperiment(s.path("1"));
  Opened opened = ProcessFile(s.path("1"), 1);
  ASSERT_TRUE(opened.document);
  EXPECT_EQ(gDocuments.size(), 1u);
  EXPECT_EQ(opened.document, gFrontDocument);
  EXPECT_TRUE(s.services->alerts.empty());
}

// A folder of experiments 1, 2, 3 (and files the walk never tries): three documents, the first
// one alone in the recent files.
TEST(OpeningFolders, FolderOfExperimentsOpensEach) {
  OpeningScope s;
  const std::string top = s.path("study");
  MakeFolder(top);
  for (const char* e : {"1", "2", "3"}) WriteExperiment(top + "/" + e);
  WriteText(top + "/.hidden", "x");
  WriteText(top + "/old.back", "x");
  EXPECT_EQ(ProcessFolder(top), 0);
  EXPECT_EQ(gDocuments.size(), 3u);
  EXPECT_TRUE(s.services->alerts.empty());
  ASSERT_EQ(TheRecentFiles().paths.size(), 1u);
  EXPECT_EQ(TheRecentFiles().paths[0].rfind(top, 0), 0u);
}

// Forty experiments: thirty windows, then the alert and -108.
TEST(OpeningFolders, FortyExperimentsStopAtThirty) {
  OpeningScope s;
  const std::string top = s.path("many");
  MakeFolder(top);
  for (int e = 1; e <= 40; ++e) WriteExperiment(top + "/" + std::to_string(e));
  EXPECT_EQ(ProcessFolder(top), -108);
  EXPECT_EQ(gDocuments.size(), 30u);
  EXPECT_EQ(s.alertsTitled("Too Many Document Windows"), 1u);
}

// Only names the walk skips, or sub-folders with nothing visible: "Complete Failure".
TEST(OpeningFolders, NothingRecognisedIsACompleteFailure) {
  OpeningScope s;
  const std::string top = s.path("skipped");
  MakeFolder(top);
  for (const char* name : {".acqus", "a.back", "b.vosk", "c.cpm"}) WriteText(top + "/" + name, "x");
  MakeFolder(top + "/empty");
  MakeFolder(top + "/onlyhidden");
  WriteText(top + "/onlyhidden/.fid", "x");
  EXPECT_EQ(ProcessFolder(top), 0);
  EXPECT_TRUE(gDocuments.empty());
  ASSERT_EQ(s.services->alerts.size(), 1u);
  EXPECT_EQ(s.services->alerts[0].title, "Complete Failure: no file was recognized");
  EXPECT_EQ(s.services->alerts[0].message, "Hint: try starting from an outer or an inner folder");
}

// Before the first success every file is tried in mode 1 (its format alert shows); after it,
// silently.
TEST(OpeningFolders, FilesBeforeTheFirstSuccessAlert) {
  OpeningScope s;
  const std::string top = s.path("mixed");
  MakeFolder(top);
  WriteExperiment(top + "/1");
  WriteText(top + "/notes.txt", "not a spectrum");
  ProcessFolder(top);
  EXPECT_EQ(gDocuments.size(), 1u);
  // Whatever the order, the text file alerted only when it came first.
  EXPECT_LE(s.alertsTitled("Failed to Read the file"), 1u);
  EXPECT_EQ(TheRecentFiles().paths.size(), 1u);
}

// Opening what an open document shows raises its window and opens nothing.
TEST(OpeningFiles, AlreadyOpenIsRaised) {
  OpeningScope s;
  WriteExperiment(s.path("1"));
  Opened first = ProcessFile(s.path("1/acqus"), 1);
  ASSERT_TRUE(first.document);
  auto* window = static_cast<RecordingWindow*>(first.document->window);
  const int shown = window->shown;
  Opened again = ProcessFile(s.path("1/acqus"), 1);
  EXPECT_EQ(again.document, first.document);
  EXPECT_EQ(gDocuments.size(), 1u);
  EXPECT_EQ(window->shown, shown + 1);
  EXPECT_TRUE(StillAlive(first.document));
  DiscardDocument(*first.document);
  EXPECT_FALSE(StillAlive(first.document));
  EXPECT_FALSE(StillAlive(nullptr));
}

// A file shown by another open document, opened for a host: that document is saved, closed and
// replaced by a window-less one for the host; unsaved, nothing is replaced.
TEST(OpeningFiles, ShownElsewhereIsSavedAndReplaced) {
  OpeningScope s;
  WriteExperiment(s.path("1"));
  WriteExperiment(s.path("2"));
  NMRdocument* host = ProcessFile(s.path("2/acqus"), 1).document;
  NMRdocument* shown = ProcessFile(s.path("1/acqus"), 1).document;
  ASSERT_TRUE(host && shown);
  ASSERT_EQ(ProcessFile(s.path("1/acqus"), 0, host).guest, nullptr);  // cannot be saved yet

  const std::string saved = s.path("1.vosk");
  ShellHooks().saveDocument = [&](NMRdocument& d) {
    EXPECT_EQ(&d, shown);
    WriteText(saved, "saved");
    return true;
  };
  Opened replaced = ProcessFile(s.path("1/acqus"), 0, host);
  EXPECT_GT(ModificationTime(saved), 0);
  ASSERT_TRUE(replaced.guest);
  EXPECT_EQ(replaced.guest->window, nullptr);
  EXPECT_FALSE(StillAlive(shown));
  EXPECT_EQ(gDocuments.size(), 1u);
}

// With 31 documents open a new file is not compared any further: mode 1 says why, mode 0 is
// silent.
TEST(OpeningFiles, ThirtyOneOpenGivesUp) {
  OpeningScope s;
  std::vector<NMRdocument> others(31);
  for (NMRdocument& d : others) gDocuments.push_back(&d);
  WriteExperiment(s.path("1"));
  EXPECT_FALSE(ProcessFile(s.path("1/acqus"), 0));
  EXPECT_TRUE(s.services->alerts.empty());
  EXPECT_FALSE(ProcessFile(s.path("1/acqus"), 1));
  EXPECT_EQ(s.alertsTitled("Too Many Document Windows"), 1u);
  gDocuments.clear();
}

// Missing, fifo, folder-less garbage: mode 1 alerts, mode 0 is silent, nothing hangs.
TEST(OpeningFiles, BadPathsFailCleanly) {
  OpeningScope s;
  const std::string fifo = s.path("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  WriteText(s.path("garbage"), std::string(300, '\x7f'));
  for (const std::string& path : {s.path("missing"), fifo, s.path("garbage"), std::string()}) {
    SCOPED_TRACE(path);
    s.services->alerts.clear();
    EXPECT_FALSE(ProcessFile(path, 0));
    EXPECT_TRUE(s.services->alerts.empty());
    EXPECT_FALSE(ProcessFile(path, 1));
    EXPECT_EQ(s.services->alerts.size(), 1u);
  }
  EXPECT_TRUE(gDocuments.empty());
}

// Closing a document forgets it as a guest of the others, and the front rule picks the first
// document only when two or more remain.
TEST(OpeningFiles, UnregisterForgetsGuestsAndFront) {
  OpeningScope s;
  for (const char* e : {"1", "2", "3"}) WriteExperiment(s.path(e));
  NMRdocument* a = ProcessFile(s.path("1/acqus"), 0).document;
  NMRdocument* b = ProcessFile(s.path("2/acqus"), 0).document;
  NMRdocument* c = ProcessFile(s.path("3/acqus"), 0).document;
  ASSERT_TRUE(a && b && c);
  std::vector<std::pair<NMRdocument*, NMRdocument*>> forgotten;
  s.hooks->forgetGuest = [&](NMRdocument& host, NMRdocument& doc) {
    forgotten.push_back({&host, &doc});
    return &host == a;
  };
  auto* windowA = static_cast<RecordingWindow*>(a->window);
  s.services->runPosted();
  windowA->redraws.clear();
  ASSERT_EQ(gFrontDocument, c);
  DiscardDocument(*c);
  s.services->runPosted();
  EXPECT_EQ(forgotten.size(), 2u);
  EXPECT_EQ(windowA->redraws, std::vector<int>{1});
  EXPECT_EQ(gFrontDocument, b);
  DiscardDocument(*b);
  EXPECT_EQ(gFrontDocument, nullptr);
  EXPECT_TRUE(StillAlive(a));
}
