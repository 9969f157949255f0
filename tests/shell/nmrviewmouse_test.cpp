// The mouse in a real document window, offscreen: a zoom drag through the Qt mouse loop, the
// page blitted from its cache under the overlay, and the info tool's tooltip turned into a note
// by the key J.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include "document/brokenaxis.h"
#include "document/documenthooks.h"
#include "document/inputhooks.h"
#include "document/nmrdocument.h"
#include "document/note.h"
#include "document/toolhooks.h"
#include "document/tools.h"
#include "platform/qt/qtmousetracking.h"
#include "document/extraction.h"
#include "shell/nmrview.h"
#include "shell/printinfo.h"
#include "shell/savequestion.h"
#include "shell/wrapper.h"
#include "tests/shell/shelltest.h"
#include "tests/support/testsupport.h"

namespace {

struct ZoomCase {
  const char* data;
  double x0, y0, x1, y1;  // ppm; y only in 2D
  bool fixedSize = false;  // the page of the page set-up, zoomed to the window
};

class MouseWindow : public testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    previousDoc_ = Hooks();
    previousTools_ = TheToolHooks();
    previousInput_ = TheInputHooks();
    previousMouse_ = InstallMouseSource(std::make_unique<QtMouseSource>());
    InstallWrapperWindows();
  }
  void TearDown() override {
    gTool = savedTool_;
    if (window) {
      window->answerQuestion = [](const CloseQuestion&) { return CloseAnswer::DontSave; };
      window->QMainWindow::close();
    }
    EndOfEvent();
    InstallMouseSource(std::move(previousMouse_));
    InstallDocumentHooks(previousDoc_);
    InstallToolHooks(previousTools_);
    InstallInputHooks(previousInput_);
  }
  // Opens a copy of a shared data set in its window, shown and drawn once; false when absent.
  bool Open(const std::string& relative) {
    if (!SharedDataExists(relative)) return false;
    const std::filesystem::path copy = std::filesystem::path(dir_.path()) / "data";
    std::filesystem::copy(SharedDataPath(relative), copy, std::filesystem::copy_options::recursive);
    std::filesystem::remove(copy / "plist.vosk");
    if (!OpenWrapperWindow(copy.string()) || gDocuments.empty()) return false;
    doc = gDocuments.front();
    window = dynamic_cast<Wrapper*>(doc->window);
    if (!window) return false;
    view = dynamic_cast<NMRView*>(window->contentView());
    if (!view || !QTest::qWaitForWindowExposed(window)) return false;
    services->runPosted();
    view->drawNow(1);  // the first drawing settles the intensity scale
    return true;
  }
  Layout& main() { return doc->page->layouts.front(); }
  void ExpectZoomDrag(const ZoomCase& z);
  // The widget position (y down) of a ppm point; in 1D y is a page height.
  QPoint At(double x, double y) {
    const Layout& L = main();
    const double vx = PpmToDocX(L, x) * doc->zoom, vy = (L.is2D() ? PpmToDocY(L, y) : y) * doc->zoom;
    return QPoint(int(std::lround(vx)), view->height() - int(std::lround(vy)));
  }
  // Press at from, the moves, the release at to: the moves and the release come from timers,
  // as the press runs the drag's loop until the release.
  void Drag(QPoint from, std::vector<QPoint> moves, QPoint to) {
    int ms = 0;
    for (QPoint p : moves) QTimer::singleShot(ms += 10, view, [this, p] { QTest::mouseMove(view, p); });
    QTimer::singleShot(ms + 10, view, [this, to] { QTest::mouseRelease(view, Qt::LeftButton, {}, to); });
    QTest::mousePress(view, Qt::LeftButton, {}, from);
  }

  ScopedRecordingServices services;
  NMRdocument* doc = nullptr;
  QPointer<Wrapper> window;
  NMRView* view = nullptr;

 private:
  TempDir dir_;
  DocumentHooks previousDoc_;
  ToolHooks previousTools_;
  InputHooks previousInput_;
  std::unique_ptr<MouseSource> previousMouse_;
  int savedTool_ = gTool;
};

// The zoom tool's rubber band from one ppm point to another: both axes show that range.
void MouseWindow::ExpectZoomDrag(const ZoomCase& z) {
  ASSERT_TRUE(Open(z.data));
  EXPECT_EQ(window->mouseView(), view);
  if (z.fixedSize) {
    doc->flags &= ~kDocFreeSize;
    EnsurePrintInfo(*doc);
    AdjustWindow(*doc);
    QTest::qWait(20);
    services->runPosted();
    ASSERT_FALSE(doc->flags & kDocFreeSize);
    ASSERT_NE(doc->zoom, 1);
    view->drawNow(1);
  }
  const bool twoD = main().is2D();
  const double y0 = twoD ? z.y0 : main().box.y + 40, y1 = twoD ? z.y1 : main().box.y + 80;
  // Whole widget pixels: one view point of the page in ppm, and a half for the rounding.
  const double px = 1.5 / doc->zoom / PixelPerPPM(main().X, main().box.width);
  const double py = twoD ? 1.5 / doc->zoom / PixelPerPPM(main().Y, main().box.height) : 0;
  gTool = kToolZoom;
  const QPoint from = At(z.x0, y0), to = At(z.x1, y1);
  Drag(from, {(from + to) / 2, to}, to);
  ASSERT_EQ(FragmentCount(main().X), 1);
  EXPECT_NEAR(main().X.high(0), z.x0, px);
  EXPECT_NEAR(main().X.low(0), z.x1, px);
  if (twoD) {
    EXPECT_NEAR(main().Y.high(0), z.y0, py);
    EXPECT_NEAR(main().Y.low(0), z.y1, py);
  }
  EXPECT_EQ(doc->selectionState, 0);
}

TEST_F(MouseWindow, ZoomDragOnAProtonSpectrum) {
  REQUIRE_SHARED_DATA("bruker/cyclosporin_1h/1");
  ExpectZoomDrag({"bruker/cyclosporin_1h/1", 7.5, 0, 6.5, 0});
}

TEST_F(MouseWindow, ZoomDragOnAZoomedPrintablePage) {
  REQUIRE_SHARED_DATA("bruker/cyclosporin_1h/1");
  ExpectZoomDrag({"bruker/cyclosporin_1h/1", 8.0, 0, 7.0, 0, true});
}

TEST_F(MouseWindow, ZoomDragOnACosy) {
  REQUIRE_SHARED_DATA("bruker/cyclosporin_cosy/1");
  ExpectZoomDrag({"bruker/cyclosporin_cosy/1", 5.0, 4.5, 3.0, 2.5});
}

TEST_F(MouseWindow, TheSelectionIsDrawnOverTheCachedPage) {
  REQUIRE_SHARED_DATA("bruker/cyclosporin_cosy/1");
  ASSERT_TRUE(Open("bruker/cyclosporin_cosy/1"));
  gTool = kToolArrow;
  const QPoint from = At(6, 6), to = At(2, 2);
  Drag(from, {to}, to);
  ASSERT_EQ(doc->selectionState, 1);
  const int renders = view->pageRenders();
  Refresh(*doc, 2);
  services->runPosted();
  const QImage shown = view->grab().toImage();
  EXPECT_EQ(view->pageRenders(), renders) << "an overlay redraw draws no page";
  const QImage& page = view->cachedImage();
  const qreal dpr = page.devicePixelRatio();
  const QPoint inside = (from + to) / 2, outside = At(8, 8);
  EXPECT_NE(shown.pixel(inside * dpr), page.pixel(inside * dpr)) << "the selection shows";
  EXPECT_EQ(shown.pixel(outside * dpr), page.pixel(outside * dpr)) << "elsewhere the cached page";
  Refresh(*doc, 1);
  services->runPosted();
  view->grab();
  EXPECT_EQ(view->pageRenders(), renders + 1);
}

TEST_F(MouseWindow, InfoToolTooltipAndTheKeyJ) {
  REQUIRE_SHARED_DATA("bruker/cyclosporin_1h/1");
  ASSERT_TRUE(Open("bruker/cyclosporin_1h/1"));
  QKeyEvent j(QEvent::KeyPress, Qt::Key_J, Qt::ShiftModifier, "J");
  const size_t notes = doc->notes.size();
  QCoreApplication::sendEvent(view, &j);  // no tooltip: nothing
  EXPECT_EQ(doc->notes.size(), notes);

  gTool = kToolDistance;
  const QPoint at = At(7.26, main().box.y + 50);
  QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view, &move);
  EXPECT_TRUE(view->tipPending());
  EXPECT_FALSE(view->tip());
  QTest::qWait(50);
  EXPECT_FALSE(view->tip()) << "not before 0.2 s";
  QTest::qWait(250);
  ASSERT_TRUE(view->tip());
  const PagePoint p = view->viewPoint(at);
  const std::optional<std::string> info = InfoString(*doc, p.x, p.y);
  ASSERT_TRUE(info);
  const QString text = QString::fromStdString(*info);
  EXPECT_EQ(view->tip()->text(), text);
  EXPECT_EQ(view->tip()->width(), QFontMetrics(view->tip()->font()).horizontalAdvance(text) + 4);

  QCoreApplication::sendEvent(view, &j);
  ASSERT_EQ(doc->notes.size(), notes + 1);
  const Note& note = *doc->notes.back();
  // Anchored at the ppm of the tooltip's top-left corner.
  QPoint topLeft;
  view->tip()->stringAndPosition(topLeft);
  const PagePoint corner = view->viewPoint(view->mapFromGlobal(topLeft));
  EXPECT_NEAR(note.main.x, DocXtoppm(main(), corner.x / doc->zoom), 0.01);

  gTool = kToolZoom;  // any other tool: the tooltip closes on the next move
  QCoreApplication::sendEvent(view, &move);
  EXPECT_FALSE(view->tip());
}

TEST_F(MouseWindow, AnEdgeDragShowsItsValuesInATooltipThenHidesIt) {
  REQUIRE_SHARED_DATA("bruker/cyclosporin_1h/1");
  ASSERT_TRUE(Open("bruker/cyclosporin_1h/1"));
  gTool = kToolArrow;
  const PageRect box = main().box;
  const double z = doc->zoom;
  const QPoint from(int(std::lround((box.x + box.width / 2) * z)), view->height() - int(std::lround(box.y * z)));
  const QPoint to = from - QPoint(0, 40);
  // What the window's tooltip shows each time the drag asks for a number.
  QStringList shown;
  const auto number = TheToolHooks().tooltipWithNumber;
  ASSERT_TRUE(number);
  TheToolHooks().tooltipWithNumber = [&](NMRdocument& d, const std::string& text) {
    number(d, text);
    shown << (view->tip() ? view->tip()->text() : QString("none"));
  };
  Drag(from, {from - QPoint(0, 20), to}, to);
  // The click position first, then the height of the box after each step.
  ASSERT_EQ(shown.size(), 3);
  EXPECT_TRUE(shown[0].contains(";")) << shown[0].toStdString();
  EXPECT_NEAR(shown[2].toDouble(), main().box.height, 1e-3 * main().box.height) << shown[2].toStdString();
  EXPECT_NEAR(main().box.y, box.y + 40 / z, 1.5 / z);
  EXPECT_FALSE(view->tip()) << "hidden at the release";
}

}  // namespace
