// The program's own launch in the test process, given a real data set as on the command line:
// the spectrum opens in a document window whose page shows the trace.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <cstdlib>
#include <filesystem>

#include "app/launch.h"
#include "document/nmrdocument.h"
#include "platform/qt/qtplatform.h"
#include "shell/palette.h"
#include "shell/wrapper.h"
#include "tests/support/testsupport.h"

namespace {

// Pixels of the image that differ from its corner colour (the page's background).
int InkedPixels(const QImage& image, const QRect& area) {
  const QRgb background = image.pixel(area.topLeft());
  int inked = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) inked += image.pixel(x, y) != background;
  return inked;
}

}  // namespace

TEST(AppDelegateLaunch, RealSpectrumDrawnInItsWindow) {
  const std::string relative = "bruker/cyclosporin_1h/1";
  REQUIRE_SHARED_DATA(relative);
  TempDir home, data;
  // A copy: closing saves a changed document beside its data.
  const std::filesystem::path copy = std::filesystem::path(data.path()) / "1";
  std::filesystem::copy(SharedDataPath(relative), copy, std::filesystem::copy_options::recursive);
  setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
  setenv("XDG_DATA_HOME", home.path().c_str(), 1);
  static int argc = 1;
  static char name[] = "vosk";
  static char* argv[] = {name, nullptr};
  auto* app = new QApplication(argc, argv);
  InstallQtPlatform();
  ASSERT_TRUE(LaunchVosk({QString::fromStdString(copy.string())}));
  QElapsedTimer clock;
  clock.start();
  while (!gFrontDocument && clock.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  ASSERT_TRUE(gFrontDocument) << "no document window opened";
  auto* w = dynamic_cast<Wrapper*>(gFrontDocument->window);
  ASSERT_TRUE(w);
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_TRUE(ThePalette()) << "the first launch shows the palette";
  QWidget* page = w->centralWidget();
  const QImage image = page->grab().toImage();
  ASSERT_FALSE(image.isNull());
  // The plot area: the page less its outer tenth, where the scale and the title lie.
  const QRect plot(image.width() / 10, image.height() / 10, image.width() * 8 / 10, image.height() * 6 / 10);
  EXPECT_GT(InkedPixels(image, plot), image.width() / 4) << "no trace in the plot area";
  w->answerQuestion = [](const CloseQuestion&) { return CloseAnswer::DontSave; };
  CloseAllDocumentWindows();
  EXPECT_FALSE(std::filesystem::exists(copy / "plist.vosk")) << "a document only looked at was saved";
  FinishVosk();
  delete app;
}
