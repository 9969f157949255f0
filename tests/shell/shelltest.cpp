/*
 * Starts a single application object on demand, flushes pending deletions and events, and stores
 * what reaches the recording view, so that tests can assert on it afterwards.
 */
#include "tests/shell/shelltest.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWheelEvent>

void EnsureApplication() {
  // These are static because QApplication keeps references to argc and argv for its whole life.
  static int argc = 1;
  static char name[] = "test_shell";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

void EndOfEvent() {
  // processEvents alone does not carry out deleteLater outside an event loop, so those deletions
  // are sent explicitly.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

void RecordingView::keyPressEvent(QKeyEvent* event) { keys.push_back(event->text()); }
void RecordingView::wheelEvent(QWheelEvent*) { ++wheels; }
