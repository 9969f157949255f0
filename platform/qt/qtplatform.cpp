/*
 * Registers the Qt backends with the platform layer through its install functions, then makes two
 * process-wide settings.
 */
#include "platform/qt/qtplatform.h"

#include <QGuiApplication>
#include <QScreen>

#include "platform/hugepages.h"
#include "platform/imagepdf.h"
#include "platform/numtext.h"
#include "platform/pagedoutput.h"
#include "platform/program.h"
#include "platform/qt/qtbitmap.h"
#include "platform/qt/qtmousetracking.h"
#include "platform/qt/qtdrawcontext.h"
#include "platform/qt/qtpasteboard.h"
#include "platform/qt/qtprogram.h"
#include "platform/qt/qtservices.h"

void InstallQtPlatform() {
  InstallServices(std::make_unique<QtServiceBackend>());
  InstallPasteboard(std::make_unique<QtPasteboard>());
  InstallBitmapMaker(MakeQtBitmap);
  // The mouse source hooks its event filter in its constructor, and only if an application object
  // exists, hence the need for an earlier QApplication.
  InstallMouseSource(std::make_unique<QtMouseSource>());
  // RenderPDF has a further title parameter, so a lambda adapts it and the title stays empty.
  InstallPDFMaker([](double width, double height, int pageCount, const PageDrawer& draw) {
    return RenderPDF(width, height, pageCount, draw);
  });
  InstallProgramRunner(RunQtProcess);
  InstallImagePDFConverter(QtImageFileAsPDF);
  // The screen is looked up when the probe runs; no screen, or a ratio of 1.5, answers false.
  SetHighResolutionDisplayProbe([] {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen && screen->devicePixelRatio() >= 2.0;
  });
  // Qt sets the locale from the environment when it starts; numbers stay in the C form.
  SetProcessNumericLocaleC();
  KeepArraysForReuse();
}
