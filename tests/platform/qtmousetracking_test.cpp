// TrackMouse on Qt, offscreen: queued moves and the release, swallowed input, the drag ended by
// a hide or a close, guarded timers and the page surface's cached image.
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include "platform/drawcontext.h"
#include "platform/qt/pagesurface.h"
#include "platform/qt/qtmousetracking.h"
#include "tests/support/testsupport.h"

namespace {
// Makes the one QApplication the process may have, on first use, and leaves it alive for the tests
// that follow. The arguments are static because Qt keeps references to them for as long as the
// application exists.
void MakeApp() {
  if (QApplication::instance()) return;
  static int argc = 1;
  static char name[] = "test_platform";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

// Counts the key presses and close requests that reach the window itself, which tells input that
// was swallowed from input that was delivered.
struct KeyCounter : QWidget {
  int keys = 0, closes = 0;
  bool acceptClose = true;
  void keyPressEvent(QKeyEvent*) override { ++keys; }
  void closeEvent(QCloseEvent* e) override {
    ++closes;
    e->setAccepted(acceptClose);
  }
};

// Base classes are constructed before members, so deriving from this creates the application ahead
// of Window's widgets. Qt aborts when a QWidget is made without one.
struct AppFirst {
  AppFirst() { MakeApp(); }
};

// A top-level widget with a view inside, 200 x 100.
struct Window : AppFirst {
  KeyCounter top;
  // A child of top, which deletes it.
  QWidget* view;
  QtMouseSource source;
  Window() {
    view = new QWidget(&top);
    view->setGeometry(0, 0, 200, 100);
    top.resize(200, 100);
    top.show();
  }
  // Queues a mouse event straight away. Qt takes ownership of a posted event, so it has to come
  // from new.
  void post(QEvent::Type type, QPointF at, Qt::MouseButtons buttons, Qt::MouseButton button = Qt::NoButton) {
    QCoreApplication::postEvent(
        view, new QMouseEvent(type, at, view->mapToGlobal(at), button, buttons, Qt::NoModifier));
  }
  // Sent from a timer after ms, while a TrackMouse loop runs (posted moves would be merged).
  void send(int ms, QEvent::Type type, QPointF at, Qt::MouseButtons buttons, Qt::MouseButton button = Qt::NoButton) {
    // The arguments are captured by copy because they are gone when the timer fires. With view as
    // the context object, the call is dropped if the view dies first.
    QTimer::singleShot(ms, view, [=, this] {
      QMouseEvent e(type, at, view->mapToGlobal(at), button, buttons, Qt::NoModifier);
      QApplication::sendEvent(view, &e);
    });
  }
  int next(double& x, double& y) { return source.next(view, x, y); }
};

void RunEventsFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Polls for about half a second (100 turns of 5 ms) and then goes on regardless. The window handle
// is null until Qt has created the native window.
void WaitExposed(QWidget& w) {
  for (int i = 0; i < 100 && !(w.windowHandle() && w.windowHandle()->isExposed()); ++i) RunEventsFor(5);
}
}  // namespace

TEST(QtTrackMouse, MovesThenReleaseInViewPointsYUp) {
  Window w;
  w.send(1, QEvent::MouseMove, {10, 20}, Qt::LeftButton);
  w.send(2, QEvent::MouseMove, {30, 40}, Qt::LeftButton);
  w.send(3, QEvent::MouseMove, {35, 45}, Qt::NoButton);  // not a drag: dropped
  w.send(4, QEvent::MouseButtonRelease, {50, 60}, Qt::NoButton, Qt::LeftButton);
  double x = 0, y = 0;
  EXPECT_EQ(w.next(x, y), kMouseDragged);
  EXPECT_DOUBLE_EQ(x, 10);
  // The view is 100 high and its points count upwards, so Qt's y of 20 becomes 100 - 20 = 80.
  // Likewise 40 gives 60, and the release at 60 gives 40.
  EXPECT_DOUBLE_EQ(y, 80);
  EXPECT_EQ(w.next(x, y), kMouseDragged);
  EXPECT_DOUBLE_EQ(y, 60);
  EXPECT_EQ(w.next(x, y), kMouseUp);
  EXPECT_DOUBLE_EQ(x, 50);
  EXPECT_DOUBLE_EQ(y, 40);
  EXPECT_EQ(w.next(x, y), kMouseIdle);  // nothing more came
}

TEST(QtTrackMouse, KeysAreSwallowedAndAHideEndsTheDrag) {
  Window w;
  // Queued ahead of the move, so next() meets the key first and has to discard it to get to the
  // drag.
  QCoreApplication::postEvent(&w.top, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
  w.post(QEvent::MouseMove, {10, 20}, Qt::LeftButton);
  double x = 0, y = 0;
  EXPECT_EQ(w.next(x, y), kMouseDragged);
  // No release is ever sent here: the kMouseUp below can only come from the hide. Until the 5 ms
  // are over next() may report idle, hence the loop of up to ten tries.
  QTimer::singleShot(5, &w.top, [&] { w.top.hide(); });
  int type = kMouseIdle;
  for (int i = 0; i < 10 && type == kMouseIdle; ++i) type = w.next(x, y);
  EXPECT_EQ(type, kMouseUp);
  EXPECT_DOUBLE_EQ(x, 10);  // the release is where the pointer was last
  EXPECT_EQ(w.top.keys, 0);
}

TEST(QtTrackMouse, CloseDuringTheDragWaitsForTheRelease) {
  Window w;
  QPointer<QWidget> top(&w.top);
  w.post(QEvent::MouseMove, {10, 20}, Qt::LeftButton);
  // Fires as soon as events are handled, while the drag is still going on.
  QTimer::singleShot(0, &w.top, [&] { w.top.close(); });
  double x = 0, y = 0;
  EXPECT_EQ(w.next(x, y), kMouseDragged);
  int type = kMouseIdle;
  for (int i = 0; i < 10 && type == kMouseIdle; ++i) type = w.next(x, y);
  EXPECT_EQ(type, kMouseUp);
  EXPECT_TRUE(w.top.isVisible());  // still there while the caller finishes its drag
  // The close takes effect only now, when events run again after next() has handed out the
  // release.
  QCoreApplication::processEvents();
  EXPECT_FALSE(w.top.isVisible());
  EXPECT_GE(w.top.closes, 1);
}

TEST(QtTrackMouse, GuardedTimerActsAfterTheRelease) {
  Window w;
  bool fired = false, firedDuringDrag = false;
  {
    MouseDragScope dragging;
    // Due at 100 ms, well before the release at 250 ms, so the action comes due in mid-drag and
    // has to be held back.
    StartGuardedTimer(&w.top, 100, [&] {
      fired = true;
      firedDuringDrag = MouseDragInProgress();
    });
    QTimer::singleShot(250, &w.top, [&] { w.post(QEvent::MouseButtonRelease, {5, 5}, Qt::NoButton, Qt::LeftButton); });
    double x, y;
    int type = kMouseIdle;
    for (int i = 0; i < 40 && type != kMouseUp; ++i) type = w.next(x, y);
    EXPECT_EQ(type, kMouseUp);
    EXPECT_FALSE(fired);
  }
  // The drag scope has ended. The postponed action gets up to 500 ms (10 turns of 50) to run, and
  // must then see no drag in progress.
  for (int i = 0; i < 10 && !fired; ++i) RunEventsFor(50);
  EXPECT_TRUE(fired);
  EXPECT_FALSE(firedDuringDrag);
}

// Qt's Control stands for the command key and its Meta for the control key. Caps lock is no Qt
// modifier, so it is passed separately and adds its own bit, as in the shift case.
TEST(QtTrackMouse, ModifierFlags) {
  struct Case {
    Qt::KeyboardModifiers qt;
    bool caps;
    uint32_t flags;
  } cases[] = {
      {Qt::ControlModifier, false, kCommandKey},
      {Qt::AltModifier, false, kOptionKey},
      {Qt::MetaModifier, false, kControlKey},
      {Qt::ShiftModifier, true, kShiftKey | kCapsLockKey},
      {Qt::ControlModifier | Qt::AltModifier, false, kCommandKey | kOptionKey},
      {Qt::NoModifier, false, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ModifierFlagsFromQt(c.qt, c.caps), c.flags);
  SetCapsLockForTesting(true);
  EXPECT_TRUE(CapsLockOn());
  // Takes the forced state off again, so that it does not carry over into later tests.
  SetCapsLockForTesting(std::nullopt);
}

TEST(PageSurface, OverlayRedrawsBlitTheCachedPage) {
  MakeApp();
  PageSurface surface;
  surface.resize(300, 200);
  int pages = 0, overlays = 0;
  surface.setPagePainter([&](DrawContext& ctx, double w, double h) {
    ++pages;
    ctx.setFillColor({1, 0, 0, 1});
    ctx.fillRect({0, 0, w / 2, h / 2});  // the bottom-left quarter, y up
  });
  surface.setOverlayPainter([&](DrawContext&, double, double) { ++overlays; });
  surface.show();
  WaitExposed(surface);
  surface.drawNow(1);
  // Showing the window may already have rendered the page, so the counts below are compared with
  // this one and not with fixed numbers.
  const int renders = surface.pageRenders();
  const QImage& image = surface.cachedImage();
  const qreal dpr = image.devicePixelRatio();
  // Image rows count downwards: the painted quarter, 150 x 100 at the bottom left, covers rows 100
  // to 200. Row 190 is therefore red and row 10 still white. The factor turns points into image
  // pixels.
  EXPECT_EQ(image.pixelColor(int(10 * dpr), int(190 * dpr)), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(int(10 * dpr), int(10 * dpr)), QColor(Qt::white));
  const int overlaysBefore = overlays;
  for (int i = 0; i < 3; ++i) surface.drawNow(2);
  EXPECT_EQ(surface.pageRenders(), renders);  // blitted, not drawn again
  EXPECT_EQ(overlays, overlaysBefore + 3);
  // A new zoom makes the cached page stale. The page is drawn again from the event loop, exactly
  // once.
  surface.setZoom(2);
  RunEventsFor(20);
  EXPECT_EQ(surface.pageRenders(), renders + 1);
  EXPECT_GE(pages, 2);
}
