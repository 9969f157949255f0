// The two base classes of every dialog and sheet. A controller owns itself: it is created by its
// launcher (a Show... function), shows itself and ends its own life once dismissed. A
// DialogController runs application-modal (runModal) or window-modal on a document window
// (attachTo); a SheetController hangs window-modal on the window of its document (go).
//
// Buttons carry a tag (shell/tags.h); tag 1 is OK / Apply. Escape or the window's close box
// take the cancel path (tag 0). Closing the window a dialog or sheet hangs on ends it first by
// that cancel path, so nothing is applied to a document that is going away.
#pragma once

#include <QDialog>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>

#include <functional>

class QAbstractButton;
struct NMRdocument;

// The window position that puts the centre of a w × h window on point, clamped so that the
// whole window stays inside the visible frame (the lower bound wins when the frame is too
// small). Returns the clamped centre.
QPointF ClampedCentre(QPointF point, double w, double h, const QRectF& visibleFrame);

class DialogController : public QObject {
 public:
  DialogController();

  int status() const { return status_; }  // 0 not shown, 1 application-modal, 2 sheet
  QDialog* dialog() const { return dialog_; }
  // Takes the window (the controller deletes it when it ends) and routes its close box and
  // Escape to dismiss(0).
  void setDialog(QDialog* dialog);
  // Points a button at dismiss with the button's tag.
  void connectButton(QAbstractButton* button, int tag);

  virtual void help();
  // Centres the dialog on a screen point (Qt screen coordinates), kept on the available
  // geometry of the primary screen.
  void placeAt(QPointF point);
  // Tag 1 saves first; then status 1 ends the modal run, status 2 ends the sheet and the
  // controller.
  void dismiss(int tag);
  virtual void saveChanges() {}
  void attachTo(QWidget* window);
  void didEndSheet();
  // Runs application-modal; when the run ends the window closes and the controller is deleted
  // at the end of the current event.
  void runModal();

 protected:
  ~DialogController() override;

 private:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeDialog();

  int status_ = 0;
  QPointer<QDialog> dialog_;
  QPointer<QWidget> host_;  // the window a sheet hangs on
  bool released_ = false;
};

class SheetController : public QObject {
 public:
  // The designated initialiser: stores the document; shows nothing.
  explicit SheetController(NMRdocument* document);

  NMRdocument* document() const { return document_; }
  QDialog* dialog() const { return dialog_; }
  void setDialog(QDialog* dialog);
  void connectButton(QAbstractButton* button, int tag);

  virtual void help() {}
  // Ends the sheet and the controller. Subclasses that apply something act on the tag first
  // and then call the base.
  virtual void close(int tag);
  // Shows the sheet window-modal on the document's window.
  void go();
  void didEndSheet();

 protected:
  ~SheetController() override;

 private:
  bool eventFilter(QObject* watched, QEvent* event) override;

  NMRdocument* document_;
  QPointer<QDialog> dialog_;
  QPointer<QWidget> host_;
  bool closing_ = false;
  bool shown_ = false;
  void forget();
};

// True while a sheet hangs on the document's window; commands from elsewhere leave such a
// document alone.
bool SheetIsUp(const NMRdocument* doc);

// The test seam: when set, runModal does not run an event loop but hands the controller to the
// answerer, which may fill the controls and returns the tag of the button it "pressed".
using ModalAnswerer = std::function<int(DialogController&)>;
ModalAnswerer SetModalAnswerer(ModalAnswerer answerer);

// The widget window of a document (the shell's own windows), null for a window-less document.
QWidget* WindowWidgetOf(const NMRdocument* doc);
// The content view of the document's window (its NMRView), null when none.
QWidget* ContentViewOf(const NMRdocument* doc);
