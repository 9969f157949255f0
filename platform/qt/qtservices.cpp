/*
 * Carries out alerts, sounds, cursors, file opening and posted calls with Qt. The two alert
 * methods block in exec() until the box is answered. For cursors, setCursor asks cursorFor, which
 * tries the cache, then the tool images, then Qt's own shapes. overriding_ records whether an
 * override cursor of ours is in force.
 */
#include "platform/qt/qtservices.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QMessageBox>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace {

struct ToolCursor {
  int code;
  const char* image;
  int hotX, hotY;
};

// Tool cursors: image in the "cursors" resource folder and its hot spot in image points.
const ToolCursor kToolCursors[] = {
    {1, "zoom", 7, 7},       {2, "scissors", 20, 19}, {3, "monitor", 12, 12},    {4, "flag", 2, 24},
    {6, "integral", 7, 17},  {7, "truck", 10, 13},    {8, "bracket", 2, 22},     {9, "colorarrow", 1, 20},
    {10, "writer", 2, 16},   {11, "crosshair", 13, 13}, {30, "gears", 16, 16},
};

// Serves codes that have no usable tool image. Unknown codes become the arrow, which setCursor
// takes as a request to remove the override.
Qt::CursorShape ShapeFor(int code) {
  switch (code) {
    case 5: return Qt::PointingHandCursor;
    case 101: return Qt::DragCopyCursor;
    case 102: return Qt::DragLinkCursor;
    case 103: return Qt::WhatsThisCursor;  // contextual menu
    case 104: return Qt::IBeamCursor;
    case 105: return Qt::CrossCursor;
    case 108: return Qt::ClosedHandCursor;
    case 109: return Qt::OpenHandCursor;
    case 115:
    case 116:
    case 117: return Qt::SizeHorCursor;
    case 118: return Qt::ForbiddenCursor;
    case 119:
    case 120:
    case 121: return Qt::SizeVerCursor;
    case 122: return Qt::ForbiddenCursor;  // disappearing item
    default: return Qt::ArrowCursor;
  }
}

}  // namespace

void QtServiceBackend::runSimpleAlert(const std::string& title, const std::string& message) {
  // The title is passed twice, as window title and as the box's main text; the message goes below
  // it as informative text.
  QMessageBox box(QMessageBox::Warning, QString::fromStdString(title), QString::fromStdString(title),
                  QMessageBox::Ok, QApplication::activeWindow());
  box.setInformativeText(QString::fromStdString(message));
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

bool QtServiceBackend::runQuestion(const std::string& message, const std::string& informative,
                                   const std::string& defaultButton, const std::string& alternateButton) {
  QMessageBox box(QMessageBox::Warning, QString::fromStdString(message), QString::fromStdString(message),
                  QMessageBox::NoButton, QApplication::activeWindow());
  box.setInformativeText(QString::fromStdString(informative));
  QPushButton* defaultOne = box.addButton(QString::fromStdString(defaultButton), QMessageBox::AcceptRole);
  box.addButton(QString::fromStdString(alternateButton), QMessageBox::RejectRole);
  box.setDefaultButton(defaultOne);
  // Escape or closing the box counts as pressing the default button, so runQuestion then returns
  // true. The alternate button must be chosen explicitly to get false.
  box.setEscapeButton(defaultOne);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
  return box.clickedButton() == defaultOne;
}

void QtServiceBackend::playSound(const std::string& name) {
  if (!name.empty()) {
    QString path = QString::fromStdString(ResourceFolder() + "/sounds/" + name + ".wav");
    QString player = QStandardPaths::findExecutable("aplay");
    if (QFile::exists(path) && !player.isEmpty()) {
      // The player runs detached, so the call returns without waiting for the sound to end. An
      // empty name, a missing file or no aplay on the path ends in the beep below.
      QProcess::startDetached(player, {"-q", path});
      return;
    }
  }
  QApplication::beep();
}

QCursor QtServiceBackend::cursorFor(int code) {
  if (auto it = toolCursors_.find(code); it != toolCursors_.end()) return it->second;
  for (const auto& t : kToolCursors) {
    if (t.code != code) continue;
    QPixmap image(QString::fromStdString(ResourceFolder() + "/cursors/" + t.image + ".png"));
    // A missing image leads to ShapeFor, which has no case for the tool codes, so code 2 without
    // its picture shows the arrow. The failure is not cached, and the next call tries the file
    // again.
    if (image.isNull()) break;
    QCursor c(image, t.hotX, t.hotY);
    toolCursors_.emplace(code, c);
    return c;
  }
  return QCursor(ShapeFor(code));
}

void QtServiceBackend::setCursor(int code) {
  QCursor c = cursorFor(code);
  // A cursor made from a pixmap reports BitmapCursor as its shape, so tool cursors do not end up
  // in this branch.
  if (c.shape() == Qt::ArrowCursor) {
    // The arrow: let each widget show its own cursor again.
    if (overriding_) QApplication::restoreOverrideCursor();
    overriding_ = false;
    return;
  }
  // Qt keeps override cursors on a stack. Changing the top one instead of pushing another keeps
  // ours to a single entry, so one restore is enough to remove it.
  if (overriding_)
    QApplication::changeOverrideCursor(c);
  else
    QApplication::setOverrideCursor(c);
  overriding_ = true;
}

bool QtServiceBackend::openWithDefaultApplication(const std::string& path) {
  // fromLocalFile treats the text as a path, so a '#' or '%' in a file name is not read as URL
  // syntax.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

// fn runs on a later pass of the event loop, after the caller has returned, in the application
// object's thread. It is dropped if that object is destroyed first.
void QtServiceBackend::post(std::function<void()> fn) { QTimer::singleShot(0, QCoreApplication::instance(), std::move(fn)); }
