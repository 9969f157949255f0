#include "app/launch.h"

#include <QLabel>
#include <QMainWindow>

#include "core/preferences.h"
#include "document/molecules.h"
#include "platform/userdefaults.h"
#include "simulation/simulationhooks.h"

namespace {

// Until documents have windows of their own, an empty window stands for the program.
QMainWindow* gStartWindow = nullptr;

}  // namespace

bool LaunchVosk(const QStringList& files) {
  InstallStandardUserDefaults(std::make_unique<DefaultsStore>(DefaultUserDefaultsPath()));
  SetUpPreferences();
  InstallSimulationHooks();
  InstallPictureAndMoleculeHooks();
  (void)files;  // opened once the opening road exists
  gStartWindow = new QMainWindow;
  gStartWindow->setAttribute(Qt::WA_DeleteOnClose);
  gStartWindow->setWindowTitle("Vosk");
  gStartWindow->setCentralWidget(new QLabel("Vosk"));
  gStartWindow->resize(480, 320);
  gStartWindow->show();
  return true;
}

void FinishVosk() { StandardUserDefaults().synchronize(); }
