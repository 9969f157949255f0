// A copy of a real data set saved from its window: the page set-up travels inside the saved
// document (ours field by field, another program's byte for byte), and a save that cannot be
// written says so, keeps the window and leaves the old saved document whole.
#include <gtest/gtest.h>

#include <QPointer>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include "core/preferences.h"
#include "document/documenthooks.h"
#include "document/integralcommands.h"
#include "document/nmrdocument.h"
#include "platform/plist.h"
#include "shell/printinfo.h"
#include "shell/savequestion.h"
#include "shell/wrapper.h"
#include "shell/wrapperhooks.h"
#include "tests/shell/shelltest.h"
#include "tests/support/testsupport.h"

namespace {

namespace fs = std::filesystem;

const char* kData = "bruker/nowick_1h_bigendian/1";

// Document windows on a copy of the data set, and the hooks and preferences put back after.
class WrapperSaved : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SharedDataExists(kData)) GTEST_SKIP() << "shared data not found: " << kData;
    EnsureApplication();
    previous_ = Hooks();
    previousShell_ = ShellHooks();
    InstallWrapperWindows();
    previousPrefs_ = global;
    global = &prefs_;
    ready_ = true;
    FactoryDefaults(false);
    global->flags &= ~uint32_t(kPrefAutoSaving);
    copy = fs::path(dir_.path()) / "1";
    fs::copy(SharedDataPath(kData), copy, fs::copy_options::recursive);
    saved = copy / "plist.vosk";
    fs::remove(saved);
  }
  void TearDown() override {
    if (!ready_) return;
    for (QPointer<Wrapper>& w : opened_)
      if (w) {
        w->answerQuestion = [](const CloseQuestion&) { return CloseAnswer::DontSave; };
        w->QMainWindow::close();
      }
    EndOfEvent();
    global = previousPrefs_;
    InstallWrapperHooks(std::move(previousShell_));
    InstallDocumentHooks(previous_);
  }
  QPointer<Wrapper> open() {
    if (!OpenWrapperWindow(copy.string()) || gDocuments.empty()) return nullptr;
    opened_.emplace_back(dynamic_cast<Wrapper*>(gDocuments.front()->window));
    return opened_.back();
  }
  static bool closeSaying(Wrapper& w, CloseAnswer answer) {
    w.answerQuestion = [answer](const CloseQuestion&) { return answer; };
    const bool closed = w.QMainWindow::close();
    EndOfEvent();
    return closed;
  }
  std::vector<fs::path> leftovers() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(copy))
      if (e.path().filename().string().rfind("plist.vosk.", 0) == 0) out.push_back(e.path());
    return out;
  }

  ScopedRecordingServices services;
  fs::path copy, saved;

 private:
  TempDir dir_;
  DocumentHooks previous_;
  WrapperHooks previousShell_;
  Preferences prefs_;
  Preferences* previousPrefs_ = nullptr;
  bool ready_ = false;
  std::vector<QPointer<Wrapper>> opened_;
};

TEST_F(WrapperSaved, PageSetUpComesBackWithTheDocument) {
  QPointer<Wrapper> w = open();
  ASSERT_TRUE(w);
  PrintInfo info;
  info.paper = "Letter";
  info.paperWidth = 612;
  info.paperHeight = 792;
  info.orientation = 1;
  info.margins[0] = 30, info.margins[1] = 40.5, info.margins[2] = 20, info.margins[3] = 10;
  info.printer = "Lab printer";
  SetDocumentPrintInfo(*w->doc(), info);
  ASSERT_TRUE(w->trigger(115));
  ASSERT_TRUE(fs::exists(saved));
  EXPECT_TRUE(closeSaying(*w, CloseAnswer::Cancel));  // saved: no question

  w = open();
  ASSERT_TRUE(w);
  const PrintInfo* back = DocumentPrintInfo(*w->doc());
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->foreign);
  EXPECT_EQ(back->paper, "Letter");
  EXPECT_EQ(back->orientation, 1);
  EXPECT_EQ(back->paperWidth, 612);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(back->margins[i], info.margins[i]) << i;
  EXPECT_EQ(back->printer, "Lab printer");
  EXPECT_EQ(GetAdjustedPageRect(*w->doc()).width, 792 - 50);
  EXPECT_TRUE(closeSaying(*w, CloseAnswer::Cancel));

  // Another program's page set-up in the saved document: kept byte for byte through a save.
  const PValue::Bytes foreign = {'b', 'p', 'l', 'i', 's', 't', '0', '0', 0xD4, 0, 1, 0xFF, 0x7F};
  std::optional<PValue> plist = ReadPlistFile(saved.string());
  ASSERT_TRUE(plist && plist->find("window state"));
  PValue state = *plist->find("window state");
  state.set("print info", PValue::Data(foreign));
  plist->set("window state", std::move(state));
  ASSERT_TRUE(WritePlistFile(saved.string(), *plist));
  w = open();
  ASSERT_TRUE(w);
  ASSERT_TRUE(DocumentPrintInfo(*w->doc()) && DocumentPrintInfo(*w->doc())->foreign);
  ASSERT_TRUE(w->trigger(115));
  std::optional<PValue> again = ReadPlistFile(saved.string());
  ASSERT_TRUE(again && again->find("window state"));
  const PValue* data = again->find("window state")->find("print info");
  ASSERT_TRUE(data && data->data());
  EXPECT_EQ(*data->data(), foreign);
  EXPECT_TRUE(services->alerts.empty());
}

// Each way of failing: the folder refuses new files (not for root, who writes anywhere), or the
// disk takes only part of the document (a file size limit, which binds root too).
TEST_F(WrapperSaved, AFailedSaveAlertsKeepsTheWindowAndTheOldFile) {
  QPointer<Wrapper> w = open();
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->trigger(115));
  const std::string before = ReadTestFile(saved.string());
  ASSERT_FALSE(before.empty());
  NMRdocument* doc = w->doc();
  doc->selection.left = 7.5f;
  doc->selection.right = 6.5f;
  ASSERT_EQ(CreateIntegral(*doc, true), 0);

  struct Way {
    const char* what;
    std::function<bool()> apply;  // false: not here
    std::function<void()> undo;
  };
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  const Way ways[] = {
      {"read-only folder",
       [&] {
         if (geteuid() == 0) return false;
         fs::permissions(copy, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                         fs::perm_options::remove);
         return true;
       },
       [&] { fs::permissions(copy, fs::perms::owner_write, fs::perm_options::add); }},
      {"disk full",
       [&] {
         std::signal(SIGXFSZ, SIG_IGN);
         rlimit small = limit;
         small.rlim_cur = 256;
         return setrlimit(RLIMIT_FSIZE, &small) == 0;
       },
       [&] {
         setrlimit(RLIMIT_FSIZE, &limit);
         std::signal(SIGXFSZ, SIG_DFL);
       }},
  };
  int tried = 0;
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    if (!way.apply()) continue;
    ++tried;
    services->alerts.clear();
    const bool saveItem = w->trigger(115);
    const bool closed = closeSaying(*w, CloseAnswer::Save);
    way.undo();
    EXPECT_TRUE(saveItem);
    EXPECT_FALSE(closed);
    ASSERT_TRUE(w);
    ASSERT_EQ(services->alerts.size(), 2u);
    for (const auto& a : services->alerts) EXPECT_EQ(a.title, "Failed to Create the File");
    EXPECT_EQ(ReadTestFile(saved.string()), before);
    EXPECT_TRUE(leftovers().empty());
  }
  EXPECT_GE(tried, 1);
  // Writable again: the question's "Save" writes and closes.
  EXPECT_TRUE(closeSaying(*w, CloseAnswer::Save));
  EXPECT_FALSE(w);
  EXPECT_NE(ReadTestFile(saved.string()), before);
}

}  // namespace

namespace {

// A saved document only a newer version can read: the data set does not open, the window made
// for it goes again with nothing left behind.
TEST_F(WrapperSaved, ADocumentForANewerVersionLeavesNoWindow) {
  QPointer<Wrapper> w = open();
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->trigger(115));
  EXPECT_TRUE(closeSaying(*w, CloseAnswer::Cancel));
  std::optional<PValue> plist = ReadPlistFile(saved.string());
  ASSERT_TRUE(plist);
  plist->set("! read with version", PValue::Integer(1000000));
  ASSERT_TRUE(WritePlistFile(saved.string(), *plist));
  const size_t before = gDocuments.size();
  EXPECT_FALSE(open());
  EndOfEvent();
  ASSERT_EQ(services->alerts.size(), 1u);
  EXPECT_EQ(services->alerts[0].title, "This file requires another version of Vosk");
  EXPECT_EQ(gDocuments.size(), before);
  for (QWidget* top : QApplication::topLevelWidgets()) EXPECT_FALSE(dynamic_cast<Wrapper*>(top)) << "a window is left";
}

}  // namespace
