/*
 * Builds one small main window when first needed and reuses it while it exists. Qt sets the
 * guarded pointer gStartWindow to null when the window is deleted, so StartWindow then returns
 * null and the next ShowStartWindow builds a new one.
 */
#include "shell/startwindow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>

#include "shell/applicationmenus.h"
#include "shell/openpanel.h"

namespace {

QPointer<QMainWindow> gStartWindow;

}  // namespace

QWidget* ShowStartWindow(bool showPanel) {
  if (!gStartWindow) {
    gStartWindow = new QMainWindow;
    gStartWindow->setAttribute(Qt::WA_DeleteOnClose);
    gStartWindow->setWindowTitle("Vosk");
    auto* label = new QLabel("Vosk\n\nFile > Open\u2026 (Ctrl+O) opens a spectrum or a folder of experiments.");
    label->setAlignment(Qt::AlignCenter);
    gStartWindow->setCentralWidget(label);
    gStartWindow->resize(480, 320);
    // The size must be set before this: half of 480 by 320 is taken from the screen's centre to
    // get the top-left corner.
    if (QScreen* screen = QGuiApplication::primaryScreen())  // clear of the palette in its corner
      gStartWindow->move(screen->availableGeometry().center() - gStartWindow->rect().center());
    AddApplicationMenus(gStartWindow);
  }
  gStartWindow->show();
  if (showPanel) ShowOpenPanel(gStartWindow, true);
  return gStartWindow;
}

QWidget* StartWindow() { return gStartWindow.data(); }
