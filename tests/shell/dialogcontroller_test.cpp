/*
 * Drives dialog and sheet controllers through their whole life, from showing to the deferred
 * deletion that EndOfEvent completes, and checks that changes are saved on OK and not on the
 * cancelling paths. The other tests cover the clamping of a window to the screen, the forwarding
 * of keys and wheel turns to the front document, number fields bound to variables, and a timer
 * held back during modal runs. The modal answerer and gFrontDocument are global, so tests that set
 * them put them back before they end.
 */
#include "shell/dialogcontroller.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWheelEvent>
#include <QElapsedTimer>

#include "document/nmrdocument.h"
#include "platform/modal.h"
#include "shell/boundfields.h"
#include "shell/guardedtimer.h"
#include "shell/keysheet.h"
#include "shell/tags.h"
#include "tests/shell/shelltest.h"

namespace {

// A dialog with an OK (1) and a Cancel (2) button that counts its saves.
class CountingDialog : public DialogController {
 public:
  // The caller's QPointer turns null when the dialog is deleted, which lets a test see that the
  // window has gone without touching freed memory.
  explicit CountingDialog(int* saves, QPointer<QDialog>* window) : saves_(saves) {
    auto* d = new QDialog;
    auto* ok = new QPushButton("OK", d);
    auto* cancel = new QPushButton("Cancel", d);
    setDialog(d);
    connectButton(ok, 1);
    connectButton(cancel, 2);
    *window = d;
  }
  // A sheet must still be visible when it saves. A modal run has status 1 and passes on that
  // alone, since the answerer may reply without the window being shown.
  void saveChanges() override {
    EXPECT_TRUE((dialog() && dialog()->isVisible()) || status() == 1) << "saved after the window closed";
    ++*saves_;
  }

 private:
  int* saves_;
};

// Tag 1 saves once, and tag 2 saves nothing. Tag 0 stands for Escape and is tried on the sheet
// only.
TEST(DialogController, DismissByTagAndStatus) {
  EnsureApplication();
  struct Case {
    int tag;
    bool sheet;
    int saves;
  } cases[] = {{1, true, 1}, {2, true, 0}, {0, true, 0}, {1, false, 1}, {2, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tag " << c.tag << (c.sheet ? " sheet" : " modal"));
    int saves = 0;
    QPointer<QDialog> window;
    QWidget host;
    host.show();
    // The controller deletes itself, so it is held by a QPointer and never deleted here.
    QPointer<DialogController> controller = new CountingDialog(&saves, &window);
    if (c.sheet) {
      controller->attachTo(&host);
      EXPECT_EQ(controller->status(), 2);
      EXPECT_TRUE(window->isVisible());
      if (c.tag) {
        ControlWithTag<QPushButton>(window, c.tag)->click();
      } else {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b");
        QCoreApplication::sendEvent(window, &esc);
      }
    } else {
      // The answerer replaces the user: its return value acts as the tag of the button pressed. It
      // must be installed before runModal, and is cleared afterwards so that it can't answer for a
      // later test.
      SetModalAnswerer([&](DialogController& d) {
        EXPECT_EQ(d.status(), 1);
        EXPECT_EQ(ModalDepth(), 1);
        return c.tag;
      });
      controller->runModal();
      SetModalAnswerer({});
    }
    EXPECT_EQ(saves, c.saves);
    // At this point the window may be hidden or already deleted; only after EndOfEvent must both
    // it and the controller be gone.
    EXPECT_TRUE(!window || !window->isVisible());
    EndOfEvent();
    EXPECT_TRUE(controller.isNull()) << "the controller ends its own life";
    EXPECT_TRUE(window.isNull());
  }
  EXPECT_EQ(ModalDepth(), 0);
}

// The centre stays at least half the window's size from each edge of the frame. For {990, 30} and
// 300 x 300, x is limited to 1000 - 150 = 850 and y raised to 20 + 150 = 170. A 1200 wide window
// has bounds 600 and 400, which cross, and 600 is used.
TEST(DialogController, PlaceAtKeepsTheWindowOnTheFrame) {
  const QRectF frame(0, 20, 1000, 700);  // visible frame of a 1000 x 720 screen under a menu bar
  struct Case {
    QPointF point;
    double w, h;
    QPointF centre;
  } cases[] = {
      {{500, 400}, 200, 100, {500, 400}},      // middle: centred on the point
      {{0, 0}, 200, 100, {100, 70}},           // top-left corner
      {{1000, 720}, 200, 100, {900, 670}},     // bottom-right corner
      {{990, 30}, 300, 300, {850, 170}},       // near a corner on both axes
      {{500, 400}, 1200, 800, {600, 420}},     // larger than the frame: the lower bound wins
  };
  for (const Case& c : cases) {
    QPointF got = ClampedCentre(c.point, c.w, c.h, frame);
    EXPECT_EQ(got, c.centre) << c.point.x() << "," << c.point.y();
  }
}

TEST(DialogController, WindowClosedUnderASheetEndsItByCancel) {
  EnsureApplication();
  int saves = 0;
  QPointer<QDialog> window;
  auto* host = new QWidget;
  host->show();
  QPointer<DialogController> dialog = new CountingDialog(&saves, &window);
  dialog->attachTo(host);

  // Records each closing tag before passing it on, so the test can tell how the sheet was ended
  // and that it was ended once.
  struct Sheet : SheetController {
    using SheetController::SheetController;
    void close(int tag) override {
      tags.push_back(tag);
      SheetController::close(tag);
    }
    std::vector<int> tags;
  };
  auto* doc = new NMRdocument;
  TestWindow docWindow;
  doc->window = &docWindow;
  docWindow.show();
  auto* sheet = new Sheet(doc);
  sheet->setDialog(new QDialog);
  sheet->go();
  QPointer<Sheet> sheetAlive = sheet;
  EXPECT_TRUE(SheetIsUp(doc));

  host->close();
  delete host;
  EXPECT_EQ(saves, 0);
  docWindow.close();
  EXPECT_TRUE(SheetIsUp(doc) == false);
  // The sheet object outlives its closing until EndOfEvent, so its tags can still be read here.
  // The single 0 shows that closing the window counts as a cancel.
  EXPECT_EQ(sheetAlive->tags, std::vector<int>{0});
  delete doc;  // the document goes after its window; the sheet must not touch it any more
  EndOfEvent();
  EXPECT_TRUE(dialog.isNull());
  EXPECT_TRUE(sheetAlive.isNull());
}

TEST(KeySheet, PassesKeysToTheFrontDocument) {
  EnsureApplication();
  TestWindow window;
  NMRdocument doc;  // goes first: a document closes its window when it goes
  doc.window = &window;
  KeySheet sheet;
  int refreshes = 0;
  sheet.refresh = [&] { ++refreshes; };
  auto press = [&](Qt::Key key, const char* text) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&sheet, &e);
  };
  // The previous front document is restored at the end, because doc lives on the stack and the
  // global would otherwise point to a dead object.
  NMRdocument* before = gFrontDocument;
  gFrontDocument = nullptr;
  // Without a front document the key goes nowhere, and refresh isn't called either.
  press(Qt::Key_Plus, "+");
  EXPECT_TRUE(window.view->keys.empty());
  EXPECT_EQ(refreshes, 0);

  gFrontDocument = &doc;
  press(Qt::Key_Plus, "+");
  press(Qt::Key_Left, "");
  EXPECT_EQ(window.view->keys, (std::vector<QString>{"+", ""}));
  EXPECT_EQ(refreshes, 2);
  press(Qt::Key_Escape, "\x1b");  // the sheet's own: rejected, not forwarded
  EXPECT_EQ(window.view->keys.size(), 2u);
  EXPECT_EQ(refreshes, 2);

  // An angle delta of 120 is one notch of an ordinary wheel. It reaches the view and brings the
  // third refresh, after the two forwarded keys.
  QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(&sheet, &wheel);
  EXPECT_EQ(window.view->wheels, 1);
  EXPECT_EQ(refreshes, 3);
  gFrontDocument = before;
}

// A rejected entry leaves the variable alone and puts its value back in the field. Only "7.25" and
// " -3e-2 " are accepted, hence two change calls for six entries.
TEST(BoundFields, EmptyOrUnreadableFieldKeepsTheValue) {
  EnsureApplication();
  double ppm = 4.5;
  int points = 1024;
  int changes = 0;
  QLineEdit field, count;
  BindNumber(&field, ppm, [&] { ++changes; });
  BindNumber(&count, points);
  EXPECT_EQ(field.text(), "4.5");
  struct Case {
    const char* typed;
    double expected;
  } cases[] = {{"7.25", 7.25}, {"", 7.25}, {"abc", 7.25}, {"1,5", 7.25}, {"nan", 7.25}, {" -3e-2 ", -0.03}};
  for (const Case& c : cases) {
    field.setText(c.typed);
    // setText doesn't emit editingFinished, so the signal is sent by hand to make the binding read
    // the field.
    Q_EMIT field.editingFinished();
    EXPECT_DOUBLE_EQ(ppm, c.expected) << '"' << c.typed << '"';
    EXPECT_EQ(field.text(), NumberText(ppm));
  }
  EXPECT_EQ(changes, 2);
  // 1e12 is a valid number but exceeds the range of a 32-bit int, so points stays 1024.
  count.setText("1e12");  // does not fit: kept
  Q_EMIT count.editingFinished();
  EXPECT_EQ(points, 1024);
}

TEST(GuardedTimer, IdleWhileAModalDialogRuns) {
  EnsureApplication();
  QObject owner;
  int ticks = 0;
  // The 1 ms interval falls due well within the 30 ms spent in the modal run, so a count of 0
  // there means the tick was held back, not that it was early.
  StartGuardedTimer(&owner, 1, false, [&] { ++ticks; });
  int ticksInModal = -1;
  int saves = 0;
  QPointer<QDialog> window;
  auto* controller = new CountingDialog(&saves, &window);
  // The answerer runs inside runModal and processes events itself, which gives the timer its
  // chance to fire while the dialog is up.
  SetModalAnswerer([&](DialogController&) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ticksInModal = ticks;
    return 2;
  });
  controller->runModal();
  SetModalAnswerer({});
  EXPECT_EQ(ticksInModal, 0);
  QElapsedTimer t;
  // The tick must arrive once the modal run is over. The 2 s limit makes a lost tick fail the test
  // instead of hanging it.
  t.start();
  while (ticks == 0 && t.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_EQ(ticks, 1);
  EndOfEvent();
}

}  // namespace
