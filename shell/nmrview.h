// The document view: the content view of a document window. It turns Qt events into calls of
// the document core, draws the page, runs the "Contextual" menus, the tooltips of the info tool,
// drops, printing and the add-page animation. It is a page surface: the page is drawn into a
// cached image and blitted, and its overlay child is a TransparentView. Points of the view are
// y up, origin at the bottom-left corner of the page area.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "document/page.h"
#include "platform/pagedoutput.h"
#include "platform/qt/pagesurface.h"
#include "shell/contextualmenus.h"
#include "shell/tooltipwindow.h"

class QMenu;
class TooltipWindow;
class TransparentView;
struct NMRdocument;

// Where the last contextual menu was asked for, view points.
extern PagePoint RightClickPosition;
// The last mouse-down in a document view (a drag out of the window starts from it): widget and
// screen positions.
struct MouseDownRecord {
  QPointF position, globalPosition;
};
extern MouseDownRecord lastMouseDownEvent;

class NMRView : public PageSurface {
 public:
  explicit NMRView(NMRdocument* doc, QWidget* parent = nullptr);
  ~NMRView() override;

  NMRdocument* doc() const { return doc_; }
  void setDoc(NMRdocument* doc) { doc_ = doc; }
  TransparentView* overlay() const { return overlay_; }

  // The "Contextual" menu at a view point; none for a container, time-domain data or a
  // simulation (the document menu) and for a note menu where nothing applies.
  QMenu* menuForPoint(PagePoint viewPoint);
  // Runs a menu item by its entry.
  void perform(const MenuEntry& entry, Note* note);

  void selectAll();
  void deleteSelection();
  void paste();
  void copy();
  void cut();
  void undo();
  void closeView();
  void addPage();
  // A menu item whose tag is a key code acts as that key.
  void keyEquivalent(int tag);
  // The font chooser's choice becomes the page font.
  void changeFont(const QFont& font);

  // Tooltips: a text at a view point (zero: the centre of the view), closed after 15 s.
  void createTip(const std::string& text, PagePoint viewPoint);
  void removeTips();
  TooltipWindow* tip() const { return tip_; }
  bool tipPending() const { return tipCreation != nullptr; }
  // A pointer move without a button (mouseMoved:): the cursor and cross-hair, and with the info
  // tool a tooltip 0.2 s later.
  void mouseMoved(PagePoint viewPoint, uint32_t modifiers);
  // The information tooltip of a view point (showTip:).
  void showTip(PagePoint viewPoint);
  // The current tooltip becomes a text note at its ppm point (the key J).
  void noteFromTip();

  // Prints every page on the device (a printer, or a PDF in tests): a free-size document is
  // first made fixed-size with its alert; each page is made current and drawn with the print
  // frame of the preferences; the page current before comes back. False when the device failed.
  bool printOn(const PagedDevice& device);
  // The print dialog of the window, then printOn.
  void print();
  int savedPage() const { return SavedPage; }

  // The page drawn into a context of the view's size (drawRect:).
  void drawPage(DrawContext& ctx);
  // The view point of a widget position (y up).
  PagePoint viewPoint(QPointF widgetPos) const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void rectForPage(int n);
  void endDocument();
  void drawPrintFrame(DrawContext& ctx);
  void mouseDown(QMouseEvent* event);
  int clickCount(QPointF at);

  NMRdocument* doc_;
  TransparentView* overlay_;
  int SavedPage = 0;
  QPointer<QTimer> tipCreation;
  QPointer<TooltipWindow> tip_;
  bool dragFromHere_ = false;
  // Clicks in a row at one place (Qt reports double clicks only).
  QElapsedTimer lastClick_;
  QPointF lastClickAt_;
  int clicks_ = 0;
};

// Fills the tool hooks of the document core that reach the document view: tooltips, the
// platform drag out of the window and its pasteboard, and the key J's note from the tooltip.
void InstallViewHooks();
// The document view of a document's window; none without one.
NMRView* ViewOf(const NMRdocument* doc);
