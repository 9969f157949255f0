/*
 * Splits input between a sheet and the document behind it: keys that work the sheet go to QDialog,
 * the rest is sent on by forward, which then calls refresh.
 */
#include "shell/keysheet.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWheelEvent>

#include "document/nmrdocument.h"
#include "shell/dialogcontroller.h"

bool KeySheet::forward(QEvent* event) {
  QWidget* view = ContentViewOf(gFrontDocument);
  if (!view) return false;
  QCoreApplication::sendEvent(view, event);
  if (refresh) refresh();
  return true;
}

void KeySheet::keyPressEvent(QKeyEvent* event) {
  QString text = event->text();
  bool own = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab || event->key() == Qt::Key_Return ||
             event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape;
  // Text, when there is some, overrules the key code: a key that arrives as character 9 counts as
  // Tab.
  if (!text.isEmpty()) {
    char16_t c = text.at(0).unicode();
    own = c == 9 || c == 13 || c == 27;
  }
  if (own) {
    QDialog::keyPressEvent(event);
    return;
  }
  forward(event);
  // Accepted even when there was no view to take it, so the key does not travel on to the sheet's
  // parent.
  event->accept();
}

void KeySheet::wheelEvent(QWheelEvent* event) {
  forward(event);
  event->accept();
}
