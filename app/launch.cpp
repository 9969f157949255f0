#include "app/launch.h"

#include <QApplication>
#include <QTimer>

#include <string>
#include <vector>

#include "core/preferences.h"
#include "crosspeaks/crosspeaks.h"
#include "document/guest.h"
#include "document/molecules.h"
#include "document/tools.h"
#include "platform/userdefaults.h"
#include "shell/appdelegate.h"
#include "shell/fontpanel.h"
#include "shell/startwindow.h"
#include "shell/variandialog.h"
#include "shell/viewwindow.h"
#include "shell/wrapper.h"
#include "simulation/simulationhooks.h"

bool LaunchVosk(const QStringList& files) {
  InstallStandardUserDefaults(std::make_unique<DefaultsStore>(DefaultUserDefaultsPath()));
  SetUpPreferences();
  InstallCrossPeaksHooks();
  InstallSimulationHooks();
  InstallPictureAndMoleculeHooks();
  InstallToolInputHooks();
  InstallGuestHooks();
  InstallWrapperWindows();
  InstallVarianDialog();
  InstallFontPanel();
  InstallWindowKeeper();
  std::vector<std::string> paths;
  for (const QString& f : files) paths.push_back(f.toStdString());
  // Once the event loop runs, as the desktop's open requests would arrive: an alert shown while
  // opening then ends with the program when the desktop quits it.
  QTimer::singleShot(0, [paths] {
    if (DelegateDidFinishLaunching(QCoreApplication::applicationFilePath().toStdString(), paths)) return;
    if (!QCoreApplication::closingDown()) ShowStartWindow(true);
  });
  return true;
}

void FinishVosk() {
  DelegateWillTerminate();
  StandardUserDefaults().synchronize();
}
