#include "app/launch.h"

#include <QApplication>
#include <QTimer>

#include <string>
#include <vector>

#include "core/preferences.h"
#include "crosspeaks/crosspeaks.h"
#include "document/guest.h"
#include "document/molecules.h"
#include "document/nmrdocument.h"
#include "document/tools.h"
#include "platform/userdefaults.h"
#include "shell/appdelegate.h"
#include "shell/applicationcommands.h"
#include "shell/delegatehooks.h"
#include "shell/fontpanel.h"
#include "shell/openinghooks.h"
#include "shell/startwindow.h"
#include "shell/variandialog.h"
#include "shell/viewwindow.h"
#include "shell/wrapper.h"
#include "simulation/simulationhooks.h"
#include "simulation/theoric.h"

namespace {

// The delegate's launchers into the pieces the shell does not link: the cross peaks manager and
// the spin simulation.
void InstallDelegateParts() {
  DelegateHooks& h = TheDelegateHooks();
  h.crossPeaksManager = [] { NewCrossPeaksManager(std::nullopt); };
  h.crossPeaksManagerOpen = [] { return gCPM != nullptr; };
  h.dummyTheory = []() -> std::unique_ptr<FIDAttachment> { return DummyTheoric(); };
}

}  // namespace

bool LaunchVosk(const QStringList& files) {
  InstallStandardUserDefaults(std::make_unique<DefaultsStore>(DefaultUserDefaultsPath()));
  SetUpPreferences();
  InstallCrossPeaksHooks();
  InstallSimulationHooks();
  InstallPictureAndMoleculeHooks();
  InstallToolInputHooks();
  InstallGuestHooks();
  Opening().adoptGuest = AdoptGuest;  // a folder walk's documents for a host
  InstallWrapperWindows();
  InstallVarianDialog();
  InstallFontPanel();
  InstallApplicationDelegate();
  InstallDelegateParts();
  std::vector<std::string> paths;
  for (const QString& f : files) paths.push_back(f.toStdString());
  // Once the event loop runs, as the desktop's open requests would arrive: an alert shown while
  // opening then ends with the program when the desktop quits it.
  QTimer::singleShot(0, [paths] {
    const bool front = DelegateDidFinishLaunching(QCoreApplication::applicationFilePath().toStdString(), paths);
    if (QCoreApplication::closingDown() || Quitting()) return;
    if (!front) ShowStartWindow(true);
    // The palette after the windows: several windows shown in one pass after it could stay
    // undrawn (black) on an X server without a window manager.
    DelegateShowPaletteAtLaunch();
  });
  return true;
}

void FinishVosk() {
  DelegateWillTerminate();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the windows closed last
  StandardUserDefaults().synchronize();
}
