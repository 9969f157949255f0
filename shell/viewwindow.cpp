/*
 * Runs a bare document window: an NMRView fills it, and the window calls of the document core are
 * passed on to that view or to Qt. The constructor only points at the document; adopt takes
 * ownership later. Closing and deleting both go through dropDocument, which cuts the links between
 * view, overlay, document and window before the document is freed. InstallShellWindows makes the
 * document core create these windows.
 */
#include "shell/viewwindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include "document/documenthooks.h"
#include "document/nmrdocument.h"
#include "shell/nmrview.h"
#include "shell/printinfo.h"
#include "shell/transparentview.h"

ViewWindow::ViewWindow(NMRdocument* doc) : doc_(doc) {
  setAttribute(Qt::WA_DeleteOnClose);
  view_ = new NMRView(doc, this);
  resize(720, 640);
  view_->setGeometry(rect());
}

ViewWindow::~ViewWindow() {
  CancelRedraw(this);
  dropDocument();
}

void ViewWindow::adopt(std::unique_ptr<NMRdocument> doc) { owned_ = std::move(doc); }

// Reached from closeEvent and again from the destructor: clearing doc_ first makes the second call
// return at once. The document is freed last, since the steps before still use it; one that was
// not adopted is only unlinked.
void ViewWindow::dropDocument() {
  if (!doc_) return;
  NMRdocument* doc = doc_;
  doc_ = nullptr;
  view_->setDoc(nullptr);
  view_->overlay()->setDoc(nullptr);
  UnregisterDocument(*doc);
  doc->window = nullptr;  // the window is going: the document must not close it again
  owned_.reset();
}

QWidget* ViewWindow::contentView() { return view_; }

void ViewWindow::redraw(int mask) { view_->refresh(mask); }
void ViewWindow::drawNow(int mask) { view_->drawNow(mask); }
void* ViewWindow::mouseView() { return view_; }

void ViewWindow::setTitle(const std::string& title) { setWindowTitle(QString::fromStdString(title)); }
std::string ViewWindow::title() const { return windowTitle().toStdString(); }

// Screen points with the origin at the bottom-left of the primary screen.
PageRect ViewWindow::contentRect() const {
  QScreen* screen = QGuiApplication::primaryScreen();
  double screenHeight = screen ? screen->geometry().height() : 0;
  QRect g = geometry();
  // Qt counts y downwards: on a screen 1000 high, a window at y 100 and 640 high has its bottom at
  // 1000 - 740 = 260.
  return {double(g.x()), screenHeight - (g.y() + g.height()), double(g.width()), double(g.height())};
}

void ViewWindow::setContentRect(const PageRect& r) {
  QScreen* screen = QGuiApplication::primaryScreen();
  double screenHeight = screen ? screen->geometry().height() : 0;
  setGeometry(int(r.x), int(screenHeight - (r.y + r.height)), int(r.width), int(r.height));
  view_->refresh(3);
}

void ViewWindow::showNow() {
  show();
  raise();
  activateWindow();
}

void ViewWindow::closeEvent(QCloseEvent* event) {
  if (closing_) return;
  closing_ = true;
  QWidget::closeEvent(event);
  dropDocument();
}

void ViewWindow::resizeEvent(QResizeEvent* event) {
  view_->setGeometry(rect());
  // A free-size page follows the window.
  if (doc_ && (doc_->flags & kDocFreeSize) && doc_->page) {
    AdjustWindow(*doc_);
    Refresh(*doc_, 3);
  }
  QWidget::resizeEvent(event);
}

void InstallShellWindows() {
  // Changes a copy of the current hooks, so those other than createWindow stay as they were.
  DocumentHooks hooks = Hooks();
  hooks.createWindow = [](NMRdocument& doc) {
    auto* window = new ViewWindow(&doc);
    doc.window = window;
    return true;
  };
  InstallDocumentHooks(std::move(hooks));
  InstallViewHooks();
  InstallPageSetupHooks();
}
