#include "app/launch.h"

#include <QLabel>
#include <QMainWindow>

#include "core/preferences.h"
#include "crosspeaks/crosspeaks.h"
#include "document/molecules.h"
#include "document/tools.h"
#include "platform/userdefaults.h"
#include "shell/fontpanel.h"
#include "shell/variandialog.h"
#include "shell/viewwindow.h"
#include "shell/wrapper.h"
#include "simulation/simulationhooks.h"

namespace {

// Until documents have windows of their own, an empty window stands for the program.
QMainWindow* gStartWindow = nullptr;

}  // namespace

bool LaunchVosk(const QStringList& files) {
  InstallStandardUserDefaults(std::make_unique<DefaultsStore>(DefaultUserDefaultsPath()));
  SetUpPreferences();
  InstallCrossPeaksHooks();
  InstallSimulationHooks();
  InstallPictureAndMoleculeHooks();
  InstallToolInputHooks();
  InstallWrapperWindows();
  InstallVarianDialog();
  InstallFontPanel();
  // Until files are opened through the application, each opens in its document window.
  bool opened = false;
  for (const QString& file : files) opened = OpenWrapperWindow(file.toStdString()) || opened;
  if (opened) return true;
  gStartWindow = new QMainWindow;
  gStartWindow->setAttribute(Qt::WA_DeleteOnClose);
  gStartWindow->setWindowTitle("Vosk");
  gStartWindow->setCentralWidget(new QLabel("Vosk"));
  gStartWindow->resize(480, 320);
  gStartWindow->show();
  return true;
}

void FinishVosk() { StandardUserDefaults().synchronize(); }
