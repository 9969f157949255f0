/*
 * Runs dialogs and sheets whose controllers delete themselves when they end. Buttons, Escape, the
 * close box and the closing of the host window all lead to dismiss or close, where a flag
 * (released_ or closing_) keeps the ending from running twice. The dialog and host are held by
 * QPointer, which turns null when Qt deletes the widget, so they are tested before use. A
 * process-wide record of documents with sheets is filled by go and emptied by forget; SheetIsUp
 * reads it.
 */
#include "shell/dialogcontroller.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <set>
#include <utility>

#include "document/nmrdocument.h"
#include "platform/modal.h"
#include "platform/services.h"
#include "shell/shellwindow.h"
#include "shell/tags.h"

namespace {

ModalAnswerer& Answerer() {
  static ModalAnswerer answerer;
  return answerer;
}

// A multiset, so that with two sheets on one document the end of the first still leaves the
// document marked.
std::multiset<const NMRdocument*>& DocumentsWithSheets() {
  static std::multiset<const NMRdocument*> docs;
  return docs;
}

double Clamp(double v, double lo, double hi) { return std::max(lo, std::min(v, hi)); }

}  // namespace

// For a window 400 wide in a frame from 0 to 1920 the centre stays between 200 and 1720. In a
// frame 300 wide the bounds are 200 and 100; 200 wins and the left edge stays at 0.
QPointF ClampedCentre(QPointF point, double w, double h, const QRectF& frame) {
  // max after min: where the frame is smaller than the window the lower bound wins.
  return {Clamp(point.x(), frame.left() + w / 2, frame.left() + frame.width() - w / 2),
          Clamp(point.y(), frame.top() + h / 2, frame.top() + frame.height() - h / 2)};
}

ModalAnswerer SetModalAnswerer(ModalAnswerer answerer) { return std::exchange(Answerer(), std::move(answerer)); }

bool SheetIsUp(const NMRdocument* doc) { return doc && DocumentsWithSheets().count(doc) > 0; }

QWidget* WindowWidgetOf(const NMRdocument* doc) {
  auto* w = doc ? dynamic_cast<ShellWindow*>(doc->window) : nullptr;
  return w ? w->widget() : nullptr;
}

QWidget* ContentViewOf(const NMRdocument* doc) {
  auto* w = doc ? dynamic_cast<ShellWindow*>(doc->window) : nullptr;
  return w ? w->contentView() : nullptr;
}

// ---- DialogController ----

DialogController::DialogController() = default;

DialogController::~DialogController() {
  if (host_) host_->removeEventFilter(this);
  // Null once closeDialog has run or a parent window has deleted the dialog, and then this does
  // nothing.
  delete dialog_.data();
}

void DialogController::setDialog(QDialog* dialog) {
  dialog_ = dialog;
  if (!dialog) return;
  dialog->installEventFilter(this);
  QObject::connect(dialog, &QDialog::rejected, this, [this] { dismiss(0); });
}

void DialogController::connectButton(QAbstractButton* button, int tag) {
  SetTag(button, tag);
  QObject::connect(button, &QAbstractButton::clicked, this, [this, tag] { dismiss(tag); });
}

void DialogController::help() { OpenHelpAtPage("access.html"); }

void DialogController::placeAt(QPointF point) {
  if (!dialog_) return;
  QScreen* screen = QGuiApplication::primaryScreen();
  QRectF frame = screen ? QRectF(screen->availableGeometry()) : QRectF();
  QSizeF size = dialog_->frameGeometry().size();
  QPointF centre = screen ? ClampedCentre(point, size.width(), size.height(), frame) : point;
  // The clamping works on the centre, while move takes the top left corner.
  dialog_->move(int(centre.x() - size.width() / 2), int(centre.y() - size.height() / 2));
}

void DialogController::dismiss(int tag) {
  if (released_) return;
  // Saved while the dialog still exists, so that an override can read its controls.
  if (tag == 1) saveChanges();
  if (status_ == 1) {
    // done(0) emits rejected, which leads back into dismiss. The dialog is already hidden by then,
    // so the test for visibility stops a second done.
    if (dialog_ && dialog_->isVisible()) dialog_->done(tag);
  } else if (status_ == 2) {
    if (dialog_) didEndSheet();
    closeDialog();
    released_ = true;
    deleteLater();
  }
}

void DialogController::closeDialog() {
  if (!dialog_) return;
  QDialog* d = dialog_;
  dialog_ = nullptr;
  // The filter and signals are cut before hiding, so that nothing from the dialog re-enters
  // dismiss. Deletion is deferred because the call may come from one of the dialog's own signals
  // or events.
  d->removeEventFilter(this);
  QObject::disconnect(d, nullptr, this, nullptr);
  d->hide();
  d->deleteLater();
}

void DialogController::attachTo(QWidget* window) {
  // Set even without a dialog, so that a later dismiss can still release the controller.
  status_ = 2;
  if (!dialog_) return;
  host_ = window;
  if (window) {
    // The flags are passed again because setParent without them would turn the dialog into a child
    // widget inside the window.
    dialog_->setParent(window, dialog_->windowFlags() | Qt::Sheet);
    window->installEventFilter(this);
    // A window deleted without closing took the dialog with it: only the controller is left.
    QObject::connect(window, &QObject::destroyed, this, [this] {
      if (released_) return;
      released_ = true;
      deleteLater();
    });
  }
  dialog_->setWindowModality(Qt::WindowModal);
  dialog_->open();
}

void DialogController::didEndSheet() { closeDialog(); }

void DialogController::runModal() {
  status_ = 1;
  if (dialog_) {
    ModalScope modal;
    if (Answerer()) {
      // The dialog has not been shown by this function, so dismiss saves on tag 1 and leaves the
      // closing to closeDialog below.
      dismiss(Answerer()(*this));
    } else {
      dialog_->setWindowModality(Qt::ApplicationModal);
      dialog_->exec();
    }
  }
  closeDialog();
  released_ = true;
  deleteLater();
}

bool DialogController::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Close && !released_) {
    if (watched == host_.data()) {
      dismiss(0);  // the window goes: the sheet ends by its cancel path first
    } else if (watched == dialog_.data() && status_ == 2) {
      // A sheet's close event is swallowed because dismiss takes the dialog down itself. An
      // application-modal dialog does not come here: Qt's own handling rejects it, which ends in
      // dismiss(0).
      event->ignore();
      dismiss(0);
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

// ---- SheetController ----

SheetController::SheetController(NMRdocument* document) : document_(document) {}

SheetController::~SheetController() {
  // Removes the record when the controller is destroyed without passing through close.
  forget();
  if (host_) host_->removeEventFilter(this);
  delete dialog_.data();
}

void SheetController::setDialog(QDialog* dialog) {
  dialog_ = dialog;
  if (!dialog) return;
  dialog->installEventFilter(this);
  QObject::connect(dialog, &QDialog::rejected, this, [this] { close(0); });
}

void SheetController::connectButton(QAbstractButton* button, int tag) {
  SetTag(button, tag);
  // close is virtual, so a subclass sees the tag first; the base ends the sheet whatever the tag
  // is.
  QObject::connect(button, &QAbstractButton::clicked, this, [this, tag] { close(tag); });
}

void SheetController::go() {
  if (!dialog_) return;
  QWidget* window = WindowWidgetOf(document_);
  host_ = window;
  if (window) {
    dialog_->setParent(window, dialog_->windowFlags() | Qt::Sheet);
    window->installEventFilter(this);
    // Goes round the virtual close, so a subclass gets no tag when the window is destroyed without
    // a close event.
    QObject::connect(window, &QObject::destroyed, this, [this] {
      if (closing_) return;
      closing_ = true;
      forget();
      deleteLater();
    });
  }
  // A document without a window is recorded too; its dialog then opens without a parent.
  DocumentsWithSheets().insert(document_);
  shown_ = true;
  dialog_->setWindowModality(Qt::WindowModal);
  dialog_->open();
}

void SheetController::didEndSheet() {
  if (!dialog_) return;
  QDialog* d = dialog_;
  dialog_ = nullptr;
  d->removeEventFilter(this);
  QObject::disconnect(d, nullptr, this, nullptr);
  d->hide();
  d->deleteLater();
}

void SheetController::close(int) {
  if (closing_) return;
  closing_ = true;
  didEndSheet();
  forget();
  deleteLater();
}

void SheetController::forget() {
  if (!shown_) return;
  shown_ = false;
  auto it = DocumentsWithSheets().find(document_);
  // Erasing by iterator removes one entry; erasing by value would also drop those of other sheets
  // on the document.
  if (it != DocumentsWithSheets().end()) DocumentsWithSheets().erase(it);
}

bool SheetController::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Close && !closing_) {
    if (watched == host_.data()) {
      // The event is passed on afterwards, so the window goes on closing once the sheet has ended.
      close(0);
    } else if (watched == dialog_.data()) {
      event->ignore();
      close(0);
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}
