#include "shell/startwindow.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>

#include "shell/openpanel.h"

namespace {

QPointer<QMainWindow> gStartWindow;

// Quit: every window is asked to close (documents through their save question); the program
// ends when none refused.
void Quit() {
  QApplication::closeAllWindows();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->isWindow() && !w->inherits("QMenu")) return;
  QCoreApplication::quit();
}

}  // namespace

void AddApplicationItems(QWidget* window) {
  auto* main = qobject_cast<QMainWindow*>(window);
  if (!main) return;
  QMenu* file = main->menuBar()->addMenu("File");
  QAction* open = file->addAction("Open…");
  open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  QObject::connect(open, &QAction::triggered, window, [window] { ShowOpenPanel(window); });
  file->addSeparator();
  QAction* quit = file->addAction("Quit Vosk");
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  quit->setMenuRole(QAction::QuitRole);
  QObject::connect(quit, &QAction::triggered, window, [] { Quit(); });
}

QWidget* ShowStartWindow(bool showPanel) {
  if (!gStartWindow) {
    gStartWindow = new QMainWindow;
    gStartWindow->setAttribute(Qt::WA_DeleteOnClose);
    gStartWindow->setWindowTitle("Vosk");
    gStartWindow->setCentralWidget(new QLabel("Vosk"));
    gStartWindow->resize(480, 320);
    AddApplicationItems(gStartWindow);
  }
  gStartWindow->show();
  if (showPanel) ShowOpenPanel(gStartWindow, true);
  return gStartWindow;
}
