// Launched without files: the start window carries the application's menus, and its New items
// open a blank data set and a simulated spectrum of the default spin system in their windows.
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>

#include <cstdlib>

#include "app/launch.h"
#include "document/nmrdocument.h"
#include "import/fid.h"
#include "platform/qt/qtplatform.h"
#include "shell/applicationmenus.h"
#include "shell/openpanel.h"
#include "shell/startwindow.h"
#include "shell/wrapper.h"
#include "tests/support/testsupport.h"

TEST(AppDelegateLaunch, StartWindowMakesNewDocuments) {
  TempDir home;
  // Set before the launch, so settings are looked up in an empty folder rather than the user's
  // own.
  setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
  setenv("XDG_DATA_HOME", home.path().c_str(), 1);
  // QApplication keeps references to argc and argv, so both must outlive it; static storage
  // ensures that.
  static int argc = 1;
  static char name[] = "vosk";
  static char* argv[] = {name, nullptr};
  auto* app = new QApplication(argc, argv);
  InstallQtPlatform();
  ASSERT_TRUE(LaunchVosk({}));
  // The window may appear only once events are processed, so they are pumped for up to 10 seconds;
  // on a timeout the cast below gives null and the assertion ends the test.
  QElapsedTimer clock;
  clock.start();
  while (!StartWindow() && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  auto* start = qobject_cast<QMainWindow*>(StartWindow());
  ASSERT_TRUE(start) << "no document: the start window";
  EXPECT_TRUE(OpenPanel()) << "and the open panel over it";
  // The expectation above does not stop the test, so the panel may be null here.
  if (QWidget* panel = OpenPanel()) panel->close();

  ASSERT_TRUE(TriggerDelegateItem(DelegateAction(start, "newContainer:")));
  ASSERT_EQ(gDocuments.size(), 1u);
  NMRdocument* blank = gDocuments.front();
  EXPECT_TRUE(dynamic_cast<Wrapper*>(blank->window));
  EXPECT_EQ(blank->fid->numberType, kBlank);
  ASSERT_TRUE(TriggerDelegateItem(DelegateAction(start, "newSpectrum:")));
  ASSERT_EQ(gDocuments.size(), 2u);
  // The newest document is at the front, which is why blank had to be fetched before this one was
  // made.
  NMRdocument* simulated = gDocuments.front();
  EXPECT_NE(simulated, blank);
  ASSERT_TRUE(simulated->spectrum);
  EXPECT_TRUE(simulated->spectrum->flags & kSpecSimulated);
  EXPECT_FALSE(ValidateDelegateItem("synthesize:", 0).enabled) << "no peak-list window yet";

  // A preset answer keeps a close question from waiting for a user.
  for (NMRdocument* doc : {blank, simulated})
    if (auto* w = dynamic_cast<Wrapper*>(doc->window))
      w->answerQuestion = [](const CloseQuestion&) { return CloseAnswer::DontSave; };
  CloseAllDocumentWindows();
  // Widgets need a living QApplication, so the windows are closed and the program finished before
  // it is deleted.
  FinishVosk();
  delete app;
}
