/*
 * Connects a document to its window: Qt events are converted to view points and modifier flags and
 * passed to functions of the document core, which change the document; Refresh then brings the
 * display up to date. The same drawPage serves the cached screen image and the printer, with
 * kDocPrinting choosing the page frame or clip. Menus, drags and dialogs can run nested event
 * loops, so delayed callbacks hold the view by QPointer, and most entry points first test doc_, a
 * sheet being up, or kDocDisposed.
 */
#include "shell/nmrview.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include "core/preferences.h"
#include "document/clipboard.h"
#include "document/documenthooks.h"
#include "document/extraction.h"
#include "document/keyboard.h"
#include "document/overlay.h"
#include "document/nmrdocument.h"
#include "document/note.h"
#include "document/pagecommands.h"
#include "document/pagecomposition.h"
#include "platform/pasteboard.h"
#include "platform/qt/qtdrawcontext.h"
#include "platform/qt/qtkeys.h"
#include "platform/qt/qtmimedata.h"
#include "platform/qt/qtprinting.h"
#include "platform/services.h"
#include "shell/dialogcontroller.h"
#include "shell/flyingpage.h"
#include "shell/guardedtimer.h"
#include "shell/menuvalidation.h"
#include "shell/printinfo.h"
#include "shell/tags.h"
#include "shell/tooltipwindow.h"
#include "shell/transparentview.h"
#include "document/tools.h"
#include "platform/mousetracking.h"
#include "platform/qt/qtmousetracking.h"

PagePoint RightClickPosition;
MouseDownRecord lastMouseDownEvent;

NMRView::NMRView(NMRdocument* doc, QWidget* parent) : PageSurface(parent), doc_(doc) {
  setAcceptDrops(true);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  overlay_ = new TransparentView(doc, this);
  setOverlayView(overlay_);
  // The size arguments are ignored: drawPage takes its measures from the document.
  setPagePainter([this](DrawContext& ctx, double, double) { drawPage(ctx); });
}

// The tooltip window is not created as a child of this view, so it has to be closed here.
NMRView::~NMRView() { removeTips(); }

// Turns the y axis over: in a view 600 high, widget y 10 becomes view y 590. Applying the same
// subtraction again gives the widget y back, as createTip does.
PagePoint NMRView::viewPoint(QPointF p) const { return {p.x(), height() - p.y()}; }

// ---- drawing ----

void NMRView::paintEvent(QPaintEvent* event) {
  // The cached page follows the document's zoom (a change draws it again).
  if (doc_ && std::isfinite(doc_->zoom) && doc_->zoom > 0) setZoom(doc_->zoom);
  PageSurface::paintEvent(event);
}

void NMRView::drawPrintFrame(DrawContext& ctx) {
  // The line width in points grows by 1/32 per step of printingLine: a value of 3 gives 4/32 =
  // 0.125. Without preferences it is 1/32.
  const double w = (global ? global->printingLine + 1 : 1) / 32.0;
  const DRect page{0, 0, double(doc_->pageWidth), double(doc_->pageHeight)};
  ctx.setLineWidth(w);
  ctx.setStrokeColor({0, 0, 0, 1});
  // A stroke lies half on each side of its path, so insetting by w / 2 puts its outer edge on the
  // page edge. The clip below is inset by the full w and keeps the page content off the line.
  ctx.strokeRect({page.x + w / 2, page.y + w / 2, page.width - w, page.height - w});
  ctx.clipToRect({page.x + w, page.y + w, page.width - 2 * w, page.height - 2 * w});
}

void NMRView::drawPage(DrawContext& ctx) {
  // A repaint can arrive while the document has no page or is already disposed of; nothing is
  // drawn then.
  if (!doc_ || !doc_->page || (doc_->flags & kDocDisposed)) return;
  ctx.saveGState();
  ctx.setTextMatrix({});
  // Both branches clip to the page. The clip is undone by restoreGState, so it does not reach the
  // next drawing.
  if (doc_->flags & kDocPrinting) {
    if (global && global->has(kPrefPrintFrame))
      drawPrintFrame(ctx);
    else
      ctx.clipToRect({0, 0, double(doc_->pageWidth), double(doc_->pageHeight)});
  }
  DrawInContext(*doc_, ctx, 0);
  ctx.restoreGState();
}

// ---- printing ----

void NMRView::rectForPage(int n) {
  // Zero means that no print run is under way, so the current page is remembered at the first page
  // only; later calls must not overwrite it with a page being printed.
  if (SavedPage == 0) {
    SavedPage = doc_->pageNumber;
    doc_->flags |= kDocPrinting;
  }
  TurnPage(*doc_, n);
}

void NMRView::endDocument() {
  // The flag goes first, so that the refreshes below draw the page without the print frame or
  // clip.
  doc_->flags &= ~kDocPrinting;
  if (SavedPage != 0 && SavedPage != doc_->pageNumber) TurnPage(*doc_, SavedPage);
  // Back to zero, or the next print run would neither remember its page nor set kDocPrinting.
  SavedPage = 0;
  Refresh(*doc_, 1);
  refresh(1);
}

bool NMRView::printOn(const PagedDevice& device) {
  if (!doc_ || !device) return false;
  // The switch to a fixed size comes before the device runs, since the page callback reports
  // pageWidth and pageHeight as the paper size.
  if (doc_->flags & kDocFreeSize) {
    doc_->flags &= ~kDocFreeSize;
    EnsurePrintInfo(*doc_);  // the page area to print on
    AdjustWindow(*doc_);
    Refresh(*doc_, 3);
    RunSimpleAlert("Window Switched from Free Size to Printable Size", "The look of the spectrum may have changed too!");
  }
  // Every page is drawn here, on the main thread, between its turn and the next.
  bool ok = device(
      NumberOfPages(*doc_),
      [this](int i) {
        // The device counts from 0 and the document from 1: index 0 turns to page 1.
        rectForPage(i + 1);
        return PageSize{double(doc_->pageWidth), double(doc_->pageHeight)};
      },
      [this](DrawContext& ctx, int) { drawPage(ctx); });
  // Runs after a failed device too, so the flag and the current page are restored in both cases.
  endDocument();
  return ok;
}

void NMRView::print() {
  if (!doc_) return;
  // The printer must outlive this function because the dialog is opened without waiting. The
  // finished handler deletes it, whether the dialog was accepted or cancelled.
  auto* printer = new QPrinter(QPrinter::HighResolution);
  ToPrinter(EnsurePrintInfo(*doc_), *printer);
  auto* dialog = new QPrintDialog(printer, window());
  dialog->setWindowModality(Qt::WindowModal);
  QPointer<NMRView> self = this;
  QObject::connect(dialog, &QDialog::finished, dialog, [self, dialog, printer](int result) {
    // The view may have been destroyed while the dialog was open; the dialog and the printer are
    // still released then.
    if (self && result == QDialog::Accepted) self->printOn(PrinterDevice(*printer));
    dialog->deleteLater();
    delete printer;
  });
  dialog->open();
}

// ---- menus ----

QMenu* NMRView::menuForPoint(PagePoint p) {
  if (!doc_ || SheetIsUp(doc_)) return nullptr;
  // Kept for perform, which hands this position to ContextualMenu when a document entry is chosen
  // later.
  RightClickPosition = p;
  // Notes can be hit only while they are shown; a hit selects the note's menu in place of the
  // document's.
  Note* note = ShowsNotes(*doc_) ? NoteHit(*doc_, nullptr, p.x, p.y) : nullptr;
  std::vector<MenuEntry> entries = note ? NoteMenuEntries(*note) : DocumentMenuEntries(*doc_);
  if (entries.empty()) return nullptr;
  auto* menu = new QMenu("Contextual", this);
  // A std::function because the lambda calls itself for submenus, which may be nested to any
  // depth.
  std::function<void(QMenu*, const std::vector<MenuEntry>&)> fill = [&](QMenu* m, const std::vector<MenuEntry>& list) {
    for (const MenuEntry& e : list) {
      if (e.separator()) {
        m->addSeparator();
      } else if (!e.submenu.empty()) {
        QMenu* sub = m->addMenu(QString::fromStdString(e.title));
        sub->setObjectName(QString::fromStdString(e.submenuTitle));
        fill(sub, e.submenu);
      } else {
        QAction* a = m->addAction(QString::fromStdString(e.title));
        SetTag(a, e.tag);
        a->setEnabled(e.enabled);
        // An entry is checkable only when it carries a mark, so an unmarked one does not gain a
        // check by being chosen.
        a->setCheckable(e.mark);
        a->setChecked(e.mark);
        QPointer<NMRView> self = this;
        // The entry is captured by value, since the entries vector is gone by the time the action
        // is triggered.
        QObject::connect(a, &QAction::triggered, this, [self, e, note] {
          if (self) self->perform(e, note);
        });
      }
    }
  };
  fill(menu, entries);
  return menu;
}

void NMRView::perform(const MenuEntry& entry, Note* note) {
  // Tested again, because the state may have changed since the menu was built.
  if (!doc_ || SheetIsUp(doc_)) return;
  switch (entry.target) {
    case MenuEntry::kCut:
      cut();
      return;
    case MenuEntry::kCopy:
      copy();
      return;
    case MenuEntry::kNote: {
      if (!note) return;
      // The clicked note joins the selection (or becomes it) for the command, and the
      // selection is put back afterwards.
      const uint8_t state = doc_->selectionState;
      bool wasUnselected = true;
      // State 2 means that notes are selected: the clicked note is added to them, and
      // wasUnselected records whether it has to be taken out again. In other states SelectNotes
      // makes the selection, and the note is always deselected afterwards.
      if (state == 2) {
        wasUnselected = !note->has(kNoteSelected);
        note->flags |= kNoteSelected;
      } else {
        SelectNotes(*doc_, nullptr, note, true);
      }
      if (entry.tag != 46) ContextualNote(note, *doc_, entry.tag);
      if (wasUnselected) note->flags &= ~kNoteSelected;
      doc_->selectionState = state;
      Refresh(*doc_, 3);
      return;
    }
    case MenuEntry::kDocument:
      ContextualMenu(*doc_, entry.tag, RightClickPosition.x, RightClickPosition.y);
      return;
  }
}

void NMRView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = menuForPoint(viewPoint(event->pos()));
  if (!menu) return;
  // exec blocks until the menu closes. Deleting with deleteLater leaves the menu alive until
  // control is back in the event loop.
  menu->exec(event->globalPos());
  menu->deleteLater();
}

// ---- commands ----

void NMRView::selectAll() {
  if (!doc_) return;
  // Notes take precedence when they are shown and there are some; otherwise the selection goes to
  // SelectAll.
  if (ShowsNotes(*doc_) && !doc_->notes.empty())
    SelectNotes(*doc_, nullptr, nullptr, true);
  else
    SelectAll(*doc_);
  Refresh(*doc_, 2);
}

void NMRView::deleteSelection() {
  // The codes used here are 1 for copy, 2 for cut and 3 for delete.
  if (doc_) DoCopyCutClear(*doc_, 3);
}
void NMRView::copy() {
  if (doc_) DoCopyCutClear(*doc_, 1);
}
void NMRView::cut() {
  if (doc_) DoCopyCutClear(*doc_, 2);
}

void NMRView::paste() {
  if (!doc_) return;
  // Despite its name the call also takes the data into the document it is given, hence the refresh
  // on success.
  if (IsPasteboardGood(*GetPasteboard(), 0, nullptr, doc_)) Refresh(*doc_, 3);
}

void NMRView::undo() {
  if (doc_) UndoLastChange(*doc_);
}

void NMRView::closeView() {
  if (!doc_) return;
  // While an extract is shown, closing ends the extract and leaves the window open; the next close
  // then reaches the window.
  if (ShowsExtract(*doc_)) {
    LetExtractDie(*doc_, false);
    Refresh(*doc_, 3);
  } else {
    window()->close();
  }
}

void NMRView::addPage() {
  if (!doc_) return;
  // Checked here as well as in the menu, so that other callers respect the page limit. The
  // clipboard argument plays no part for tag 301.
  if (!ValidateViewMenuItem(*doc_, 301, false).enabled) return;
  // Must come before MakeAnotherPage: the animation shows the picture of the page that is current
  // now.
  StartPageAnimation(*doc_, window()->geometry().topLeft());
  MakeAnotherPage(*doc_);
}

void NMRView::keyEquivalent(int tag) {
  if (doc_ && !SheetIsUp(doc_)) DoKeyDown(*doc_, tag, 0);
}

void NMRView::changeFont(const QFont& font) {
  if (!doc_ || !doc_->page || doc_->page->font.empty()) return;
  // pointSizeF is -1 for a font sized in pixels, and the page's size is kept then. The cast drops
  // fractions: 12.5 becomes 12.
  int size = int(font.pointSizeF() > 0 ? font.pointSizeF() : doc_->page->fontSize);
  std::string name = font.family().toStdString();
  // Builds a name in the form SetFontPanelSelection reads: family Helvetica, bold and italic,
  // gives "Helvetica-BoldItalic"; a plain font gives the family alone.
  if (font.bold()) name += font.italic() ? "-BoldItalic" : "-Bold";
  else if (font.italic()) name += "-Italic";
  SetDocumentFont(*doc_, name, size);
}

void NMRView::keyPressEvent(QKeyEvent* event) {
  int key = KeyCharacterOf(*event);
  // Keys without a character code go to Qt's default handling, which lets them reach the parent.
  if (!doc_ || key == 0) {
    QWidget::keyPressEvent(event);
    return;
  }
  // 1: command was held, the key is the menus'.
  if (DoKeyDown(*doc_, key, KeyModifiersOf(*event)) == 1) QWidget::keyPressEvent(event);
}

void NMRView::wheelEvent(QWheelEvent* event) {
  if (!doc_) return;
  WheelLines lines = WheelLinesOf(*event);  // already halved
  PagePoint p = viewPoint(event->position());
  DoMouseWheel(*doc_, WheelModifiersOf(*event), p.x, p.y, lines.dx, lines.dy);
  event->accept();
}

// ---- tooltips ----

void NMRView::removeTips() {
  // Stops both stages, the timer still waiting and the tooltip already shown. deleteLater matters
  // because this can run inside a timer's own callback.
  if (tipCreation) tipCreation->deleteLater();
  tipCreation = nullptr;
  if (tip_) tip_->close();
  tip_ = nullptr;
}

void NMRView::mouseMoved(PagePoint p, uint32_t modifiers) {
  if (!doc_ || (doc_->flags & kDocDisposed)) return;
  DrawCursor(*doc_, modifiers, p.x, p.y);
  // The cursor is drawn for every tool, but leaving the info tool also drops a waiting or visible
  // tooltip.
  if (gTool != kToolDistance) {
    removeTips();
    return;
  }
  // Each move restarts the wait, so the tooltip appears only after the pointer has rested for 200
  // ms.
  if (tipCreation) tipCreation->deleteLater();
  tipCreation = nullptr;
  if (p.x < 0 || p.y < 0 || p.x > width() || p.y > height()) return;
  QPointer<NMRView> self = this;
  // Like every document timer it waits while a drag or a dialog runs.
  tipCreation = StartGuardedTimer(this, 200, false, [self, p] {
    // A tick during a drag is used up without a tooltip; the next move starts a new wait.
    if (self && !MouseDragInProgress()) self->showTip(p);
  });
}

void NMRView::showTip(PagePoint p) {
  // The timer deletes itself after its callback, so it is enough to forget it here; tipPending
  // then turns false.
  tipCreation = nullptr;
  if (!doc_ || (doc_->flags & kDocDisposed)) return;
  std::optional<std::string> text = InfoString(*doc_, p.x, p.y);
  if (!text) return;
  createTip(*text, p);
}

void NMRView::noteFromTip() {
  if (!doc_ || !tip_ || !doc_->page || (doc_->flags & kDocDisposed)) return;
  QPoint topLeft;
  // Fills topLeft with a screen position, which is taken back through widget and view points to
  // ppm, where the note is placed.
  const QString text = tip_->stringAndPosition(topLeft);
  PagePoint view = viewPoint(mapFromGlobal(topLeft));
  PagePoint ppm;
  int marks[2];
  DocCoordsFromViewCoords(*doc_, view, ppm, marks, false);
  const std::u16string note = text.toStdU16String();
  if (NewTextNote(*doc_, &note, NotePoint{ppm.x, ppm.y})) Refresh(*doc_, 3);
}

void NMRView::createTip(const std::string& text, PagePoint p) {
  removeTips();
  // The exact point (0, 0) stands for the centre: in a view of 800 by 600 it becomes (400, 300).
  if (p.x == 0 && p.y == 0) p = {width() / 2.0, height() / 2.0};
  QPoint screen = mapToGlobal(QPoint(int(p.x), int(height() - p.y)));
  auto* tip = new TooltipWindow(QString::fromStdString(text), screen);
  tip_ = tip;
  QPointer<TooltipWindow> shown = tip;
  QPointer<NMRView> self = this;
  // hideTip: closes the timer's tooltip when it is still the current one.
  StartGuardedTimer(tip, 15000, false, [self, shown] {
    if (self && shown && self->tip_ == shown) self->removeTips();
  });
}

// ---- the mouse ----

int NMRView::clickCount(QPointF at) {
  // A press continues the row when it follows the last one within the double-click interval and
  // near its place. Three quick presses give 1, 2, 3; one farther off starts again at 1. Time and
  // place are measured from the previous press, not the first.
  const bool again = clicks_ > 0 && lastClick_.isValid() &&
                     lastClick_.elapsed() <= QApplication::doubleClickInterval() &&
                     (at - lastClickAt_).manhattanLength() <= QApplication::startDragDistance();
  clicks_ = again ? clicks_ + 1 : 1;
  lastClick_.start();
  lastClickAt_ = at;
  return clicks_;
}

void NMRView::mouseDown(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  // Counted before the tests below, so a press that is then refused still belongs to the row.
  const int clicks = clickCount(event->position());
  if (!doc_ || SheetIsUp(doc_) || (doc_->flags & kDocDisposed)) return;
  setFocus(Qt::MouseFocusReason);
  removeTips();
  // Recorded before the click is handled, because a drag out of the window can start during
  // DoContentClick.
  lastMouseDownEvent = {event->position(), event->globalPosition()};
  const PagePoint at = viewPoint(event->position());
  // The drag runs here, in the loop of TrackMouse; the view may be gone when it returns.
  DoContentClick(*doc_, ModifierFlagsFromQt(event->modifiers(), CapsLockOn()), clicks, at);
}

void NMRView::mousePressEvent(QMouseEvent* event) { mouseDown(event); }
// Qt gives the second press of a double click as this event.
void NMRView::mouseDoubleClickEvent(QMouseEvent* event) { mouseDown(event); }

void NMRView::mouseMoveEvent(QMouseEvent* event) {
  // Moves with a button down belong to the drag that DoContentClick tracks.
  if (event->buttons() != Qt::NoButton) return;
  mouseMoved(viewPoint(event->position()), ModifierFlagsFromQt(event->modifiers(), CapsLockOn()));
}

// ---- drops ----

void NMRView::dragEnterEvent(QDragEnterEvent* event) {
  std::unique_ptr<MemoryPasteboard> pasteboard = DropPasteboard(*event->mimeData());
  // No document is passed, unlike in dropEvent, so this only asks whether the data is acceptable.
  if (!doc_ || SheetIsUp(doc_) || !pasteboard || !IsPasteboardGood(*pasteboard, 0, nullptr, nullptr)) {
    event->ignore();
    return;
  }
  dragFromHere_ = event->source() == this;
  if (dragFromHere_) {
    event->setDropAction(Qt::MoveAction);  // generic
  } else {
    // Overlay mode 5 marks a drop from outside this view; dragLeaveEvent and dropEvent take it
    // back.
    doc_->overlayMode = 5;
    Refresh(*doc_, 2);
    event->setDropAction(Qt::CopyAction);
  }
  event->accept();
}

void NMRView::dragLeaveEvent(QDragLeaveEvent*) {
  if (!doc_) return;
  // Other overlay modes are left alone, as they were not set by the drag.
  if (doc_->overlayMode == 5) doc_->overlayMode = 0;
  Refresh(*doc_, 2);
}

void NMRView::dropEvent(QDropEvent* event) {
  if (!doc_) return;
  if (doc_->overlayMode == 5) doc_->overlayMode = 0;
  std::unique_ptr<MemoryPasteboard> pasteboard = DropPasteboard(*event->mimeData());
  PagePoint at = viewPoint(event->position());
  // An empty rectangle carries the drop point. The operation code is 1 for a drag from this view
  // and 2 for one from elsewhere.
  PageRect rect{at.x, at.y, 0, 0};
  bool ok = pasteboard && IsPasteboardGood(*pasteboard, event->source() == this ? 1 : 2, &rect, doc_);
  if (ok) {
    Refresh(*doc_, 3);
    event->acceptProposedAction();
  } else {
    Refresh(*doc_, 2);
    event->ignore();
  }
}
