// Quitting the launched program with Ctrl+Q while a document has changes: "Cancel" keeps the
// program running with its window, "Don't Save" quits without writing beside the data; at quit
// the recent files and the palette's state are written to the user defaults.
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>

#include "app/launch.h"
#include "core/preferences.h"
#include "document/integralcommands.h"
#include "document/nmrdocument.h"
#include "platform/plist.h"
#include "platform/qt/qtplatform.h"
#include "platform/services.h"
#include "shell/applicationcommands.h"
#include "platform/userdefaults.h"
#include "shell/palette.h"
#include "shell/wrapper.h"
#include "tests/support/testsupport.h"

namespace {

void WaitFor(const std::function<bool()>& done, int ms = 20000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// A copy of a shared data set opened by the real program, with a private home.
struct LaunchedCopy {
  TempDir home, data;
  std::filesystem::path copy;
  QApplication* app = nullptr;
};

bool LaunchOnCopy(LaunchedCopy& l, const std::string& relative) {
  setenv("XDG_CONFIG_HOME", l.home.path().c_str(), 1);
  setenv("XDG_DATA_HOME", l.home.path().c_str(), 1);
  l.copy = std::filesystem::path(l.data.path()) / "1";
  std::filesystem::copy(SharedDataPath(relative), l.copy, std::filesystem::copy_options::recursive);
  static int argc = 1;
  static char name[] = "vosk";
  static char* argv[] = {name, nullptr};
  l.app = new QApplication(argc, argv);
  InstallQtPlatform();
  if (!LaunchVosk({QString::fromStdString(l.copy.string())})) return false;
  WaitFor([] { return gFrontDocument != nullptr; });
  return gFrontDocument != nullptr;
}

}  // namespace

TEST(AppDelegateQuit, CtrlQAsksForChangedDocuments) {
  const std::string relative = "bruker/cyclosporin_1h/1";
  REQUIRE_SHARED_DATA(relative);
  LaunchedCopy launched;
  ASSERT_TRUE(LaunchOnCopy(launched, relative));
  const std::filesystem::path& copy = launched.copy;
  QApplication* app = launched.app;
  QPointer<Wrapper> w = dynamic_cast<Wrapper*>(gFrontDocument->window);
  ASSERT_TRUE(w);
  global->flags &= ~uint32_t(kPrefAutoSaving);  // ask rather than save
  EXPECT_TRUE(ThePalette()) << "the first launch shows the palette";
  NMRdocument* doc = w->doc();
  doc->selection.left = 7.5f;
  doc->selection.right = 6.5f;
  ASSERT_EQ(CreateIntegral(*doc, true), 0);

  int asked = 0;
  CloseAnswer answer = CloseAnswer::Cancel;
  w->answerQuestion = [&](const CloseQuestion& q) {
    EXPECT_EQ(q.action, CloseAction::Ask);
    ++asked;
    return answer;
  };
  auto pressCtrlQ = [&] {
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    QTest::keyClick(w, Qt::Key_Q, Qt::ControlModifier);
  };
  bool stillRunningAfterCancel = false;
  QTimer::singleShot(100, [&] {
    pressCtrlQ();
    stillRunningAfterCancel = w && w->isVisible() && asked == 1;
    answer = CloseAnswer::DontSave;
    QTimer::singleShot(100, pressCtrlQ);
  });
  QTimer::singleShot(20000, [] { QCoreApplication::exit(7); });  // the quit never came
  EXPECT_EQ(app->exec(), 0);
  EXPECT_TRUE(stillRunningAfterCancel) << "Cancel stopped the quit";
  EXPECT_EQ(asked, 2);
  FinishVosk();
  EXPECT_FALSE(std::filesystem::exists(copy / "plist.vosk")) << "Don't Save wrote the document";

  DefaultsStore written(DefaultUserDefaultsPath());
  const PValue* recent = written.objectForKey("iRecentPaths");
  ASSERT_TRUE(recent && recent->size() == 1);
  EXPECT_EQ(written.boolForKey("iDashboard_FromStart"), std::optional<bool>(true));
  EXPECT_TRUE(written.hasKey("iDashboard_TopLeft")) << "the shown palette's corner";
  EXPECT_FALSE(written.hasKey("iFormats"));
  delete app;
}

// Told to end (SIGTERM) while an alert waits and a changed document would be saved automatically:
// the alert goes, no question is asked, nothing is written and the program ends.
TEST(AppDelegateQuit, TerminationNeitherAsksNorWrites) {
  const std::string relative = "bruker/cyclosporin_1h/1";
  REQUIRE_SHARED_DATA(relative);
  LaunchedCopy launched;
  ASSERT_TRUE(LaunchOnCopy(launched, relative));
  const std::filesystem::path& copy = launched.copy;
  QApplication* app = launched.app;
  global->flags |= kPrefAutoSaving;
  NMRdocument* doc = gFrontDocument;
  doc->selection.left = 7.5f;
  doc->selection.right = 6.5f;
  ASSERT_EQ(CreateIntegral(*doc, true), 0);
  QTimer::singleShot(100, [] {
    QTimer::singleShot(100, [] { QuitUnattended(); });  // the signal arrives during the alert
    RunSimpleAlert("Busy", "an alert nobody answers");
  });
  QTimer::singleShot(20000, [] { QCoreApplication::exit(7); });
  EXPECT_EQ(app->exec(), 0);
  FinishVosk();
  EXPECT_FALSE(std::filesystem::exists(copy / "plist.vosk"));
  EXPECT_TRUE(global->has(kPrefAutoSaving)) << "the preference itself is kept";
  delete app;
}
