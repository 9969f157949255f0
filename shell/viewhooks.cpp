// What the tools of the document core reach in the document view: its tooltips, the platform
// drag out of the window with the "Vosk drag" pasteboard, and the note the key J makes of a
// tooltip.
#include <QDrag>
#include <QImage>
#include <QMimeData>
#include <QPixmap>

#include "document/inputhooks.h"
#include "document/nmrdocument.h"
#include "document/toolhooks.h"
#include "platform/qt/qtmimedata.h"
#include "shell/dialogcontroller.h"
#include "shell/nmrview.h"
#include "shell/tooltipwindow.h"

namespace {

// The drag picture: a copy of the premultiplied RGBA pixels.
QPixmap DragPicture(const PixelImage& image) {
  if (!image.pixels || image.width <= 0 || image.height <= 0 || image.bytesPerRow < 4LL * image.width) return {};
  const QImage shared(image.pixels.get(), image.width, image.height, static_cast<qsizetype>(image.bytesPerRow),
                      QImage::Format_RGBA8888_Premultiplied);
  return QPixmap::fromImage(shared.copy());
}

void StartDragFromView(NMRdocument& doc, const DragOut& out) {
  NMRView* view = ViewOf(&doc);
  if (!view || !out.pasteboard) return;
  auto* drag = new QDrag(view);
  drag->setMimeData(MimeDataFromItems(out.pasteboard->items(), true));
  if (out.image) {
    const QPixmap picture = DragPicture(*out.image);
    if (!picture.isNull()) {
      drag->setPixmap(picture);
      // The picture's bottom-left corner sits at its origin (view points, y up); the pointer
      // keeps its place on it from the mouse-down on.
      const QPointF topLeft(out.origin.x, view->height() - out.origin.y - out.image->height);
      drag->setHotSpot((lastMouseDownEvent.position - topLeft).toPoint());
    }
  }
  // QDrag runs its own loop until the drop or the refusal.
  drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

void ShowNumberInTip(NMRdocument& doc, const std::string& text) {
  NMRView* view = ViewOf(&doc);
  if (!view) return;
  if (TooltipWindow* tip = view->tip())
    tip->setText(QString::fromStdString(text));
  else
    view->createTip(text, view->viewPoint(lastMouseDownEvent.position));
}

}  // namespace

NMRView* ViewOf(const NMRdocument* doc) { return dynamic_cast<NMRView*>(ContentViewOf(doc)); }

void InstallViewHooks() {
  ToolHooks& tools = TheToolHooks();
  tools.createTooltip = [](NMRdocument& doc, const std::string& text, PagePoint at) {
    if (NMRView* view = ViewOf(&doc)) view->createTip(text, at);
  };
  tools.hideTooltip = [](NMRdocument& doc) {
    if (NMRView* view = ViewOf(&doc)) view->removeTips();
  };
  tools.tooltipWithNumber = ShowNumberInTip;
  tools.startDrag = StartDragFromView;
  tools.dragPasteboard = []() -> Pasteboard* { return &DragPasteboard(); };
  TheInputHooks().noteFromTip = [](NMRdocument& doc) {
    if (NMRView* view = ViewOf(&doc)) view->noteFromTip();
  };
}
