// Drags on the page surface of a test view, offscreen, on real Bruker data: the zoom tool's
// rubber band through the Qt mouse loop, and a window closed in the middle of a drag.
#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

#include "document/brokenaxis.h"
#include "document/tools.h"
#include "import/fid.h"
#include "import/detect.h"
#include "platform/qt/qtmousetracking.h"
#include "tests/document/dochelpers.h"
#include "tests/support/testsupport.h"
#include "tests/support/testview.h"

namespace {
// Forwards to the Qt source and keeps what each call answered.
class RecordingSource : public MouseSource {
 public:
  int next(void* window, double& x, double& y) override {
    const int type = qt.next(window, x, y);
    if (type != kMouseIdle) events.push_back({type, x, y});
    return type;
  }
  uint32_t modifiers() override { return qt.modifiers(); }
  struct Event {
    int type;
    double x, y;
  };
  std::vector<Event> events;
  QtMouseSource qt;
};

struct ViewDocument {
  ScopedRecordingServices services;
  FactoryPreferences prefs;
  ScopedDocumentHooks hooks;
  std::unique_ptr<TestDocumentView> view;
  std::unique_ptr<NMRdocument> doc;
  RecordingSource* source = nullptr;
  std::unique_ptr<MouseSource> previous;
  int savedTool = gTool;

  explicit ViewDocument(const std::string& relative) {
    EnsureTestApplication();
    auto s = std::make_unique<RecordingSource>();
    source = s.get();
    previous = InstallMouseSource(std::move(s));
    hooks->createWindow = [this](NMRdocument& d) {
      view = std::make_unique<TestDocumentView>(d, 1200, 900);
      return true;
    };
    Dossier dossier;
    dossier.file = dossier.path = SharedDataPath(relative);
    FillDossier(dossier);
    doc = NewNMRdocument(ReadXFile(&dossier, true).fid, true);
    services->runPosted();
    if (!doc || !view) return;
    doc->zoom = 1;
    view->showNow();
    for (int i = 0; i < 100 && !view->surface().windowHandle(); ++i) QCoreApplication::processEvents();
    for (int i = 0; i < 100 && !view->topLevel().windowHandle()->isExposed(); ++i) run(5);
    view->drawNow(1);  // the first drawing settles the intensity scale
  }
  ~ViewDocument() {
    gTool = savedTool;
    if (doc && !(doc->flags & kDocDisposed)) DisposeDocument(*doc);
    view.reset();
    InstallMouseSource(std::move(previous));
  }
  static void run(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  }
  // A mouse event on the surface at a view point (y up) after ms.
  void send(int ms, QEvent::Type type, PagePoint at, Qt::MouseButtons buttons, Qt::MouseButton button) {
    QWidget* w = &view->surface();
    QTimer::singleShot(ms, w, [=] {
      const QPointF p(at.x, w->height() - at.y);
      QMouseEvent e(type, p, w->mapToGlobal(p), button, buttons, Qt::NoModifier);
      QApplication::sendEvent(w, &e);
    });
  }
  // Press at from, moves through the points, release at to.
  void dragThrough(PagePoint from, std::vector<PagePoint> moves, PagePoint to) {
    send(0, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    int ms = 5;
    for (PagePoint p : moves) send(ms += 5, QEvent::MouseMove, p, Qt::LeftButton, Qt::NoButton);
    send(ms + 5, QEvent::MouseButtonRelease, to, Qt::NoButton, Qt::LeftButton);
    run(ms + 60);
  }
  Layout& main() { return doc->page->layouts.front(); }
  PagePoint at(double x, double y) {  // ppm X, and ppm Y (2D) or a page height (1D)
    const Layout& L = main();
    return {PpmToDocX(L, x) * doc->zoom, (L.is2D() ? PpmToDocY(L, y) : y) * doc->zoom};
  }
};

void ExpectZoomDrag(ViewDocument& t, double x0, double x1, double y0, double y1) {
  const bool twoD = t.main().is2D();
  const double py0 = twoD ? y0 : t.main().box.y + 40, py1 = twoD ? y1 : t.main().box.y + 80;
  const PagePoint from = t.at(x0, py0), to = t.at(x1, py1);
  const PagePoint mid{(from.x + to.x) / 2, (from.y + to.y) / 2};
  // Events land on whole view points: one point of the page before the zoom, in ppm.
  const double px = 1.5 / PixelPerPPM(t.main().X, t.main().box.width);
  const double py = twoD ? 1.5 / PixelPerPPM(t.main().Y, t.main().box.height) : 0;
  gTool = kToolZoom;
  t.dragThrough(from, {mid, to}, to);
  ASSERT_EQ(t.source->events.size(), 3u);
  EXPECT_EQ(t.source->events[0].type, kMouseDragged);
  EXPECT_EQ(t.source->events[1].type, kMouseDragged);
  EXPECT_EQ(t.source->events[2].type, kMouseUp);
  EXPECT_NEAR(t.source->events[0].y, mid.y, 1);  // y up, as sent
  const LayoutAxis& X = t.main().X;
  ASSERT_EQ(FragmentCount(X), 1);
  EXPECT_NEAR(X.high(0), x0, px);
  EXPECT_NEAR(X.low(0), x1, px);
  if (twoD) {
    EXPECT_NEAR(t.main().Y.high(0), std::max(y0, y1), py);
    EXPECT_NEAR(t.main().Y.low(0), std::min(y0, y1), py);
  }
}
}  // namespace

TEST(ToolView, ZoomDragOnAProtonSpectrum) {
  REQUIRE_SHARED_DATA("bruker/cyclosporin_1h/1");
  ViewDocument t("bruker/cyclosporin_1h/1/acqus");
  ASSERT_TRUE(t.doc && t.view);
  ExpectZoomDrag(t, 7.5, 6.5, 0, 0);
}

TEST(ToolView, ZoomDragOnACosy) {
  REQUIRE_SHARED_DATA("bruker/cyclosporin_cosy/1");
  ViewDocument t("bruker/cyclosporin_cosy/1/acqus");
  ASSERT_TRUE(t.doc && t.view);
  ExpectZoomDrag(t, 5.0, 3.0, 4.5, 2.5);
}

TEST(ToolView, CloseDuringADragWaitsForTheRelease) {
  REQUIRE_SHARED_DATA("bruker/cyclosporin_1h/1");
  ViewDocument t("bruker/cyclosporin_1h/1/acqus");
  ASSERT_TRUE(t.doc && t.view);
  bool closedDuringDrag = false;
  t.view->onClose = [&] {
    closedDuringDrag = MouseDragInProgress();
    DisposeDocument(*t.doc);
  };
  const double y = t.main().box.y + 40;
  const PagePoint from = t.at(8, y), to = t.at(6, y);
  gTool = kToolZoom;
  QTimer::singleShot(12, &t.view->topLevel(), [&] { t.view->close(); });
  t.dragThrough(from, {t.at(7.5, y), t.at(7, y), to}, to);
  EXPECT_EQ(t.view->closes, 1);
  EXPECT_FALSE(closedDuringDrag);
  EXPECT_TRUE(t.doc->flags & kDocDisposed);
  // The drag ended at the close: the zoom was done with the point reached, before disposal.
  ASSERT_FALSE(t.source->events.empty());
  EXPECT_EQ(t.source->events.back().type, kMouseUp);
}
