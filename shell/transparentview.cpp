#include "shell/transparentview.h"

#include <QPainter>

#include <algorithm>

#include "core/pure.h"
#include "document/nmrdocument.h"
#include "document/overlay.h"
#include "document/page.h"
#include "document/spectrumdrawing.h"
#include "platform/qt/qtdrawcontext.h"

TransparentView::TransparentView(NMRdocument* doc, QWidget* parent) : QWidget(parent), doc_(doc) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_TranslucentBackground);
}

void TransparentView::paintEvent(QPaintEvent*) {
  if (!doc_) return;
  QPainter painter(this);
  QtDrawContext ctx(painter, {0, 0, double(width()), double(height())}, 1);
  DrawTransparentView(*doc_, ctx);
}

namespace {

// Ten nested outlines 1 point wide from 1 point inside the page area, fading: the drop highlight.
void DrawDropHighlight(DrawContext& ctx, double w, double h) {
  ctx.setLineWidth(1);
  double alpha = 0.5;
  for (int i = 0; i < 10; ++i, alpha -= 0.05) {
    ctx.setStrokeColor({0.2, 0.6, 0.9, alpha});
    double inset = 1 + i;
    ctx.strokeRect({inset, inset, w - 2 * inset, h - 2 * inset});
  }
}

}  // namespace

void DrawTransparentView(NMRdocument& doc, DrawContext& ctx) {
  const double zoom = doc.zoom > 0 ? doc.zoom : 1;
  ctx.saveGState();
  if (doc.page) ctx.selectFont(doc.page->font, doc.page->fontSize);
  ctx.setStrokeColor(Pure(3));
  ctx.setFillColor(Pure(2));
  ctx.scaleCTM(zoom, zoom);
  ctx.setLineWidth(zoom > 1 ? 0.99 / zoom : 1);
  const double w = doc.pageWidth, h = doc.pageHeight;
  switch (doc.overlayMode) {
    case 1:  // the baseline preview: the spectrum once with the main inset
      if (doc.spectrum && doc.page && !doc.page->layouts.empty())
        DrawSpectrum(*doc.spectrum, ctx, doc.page->layouts[0], nullptr, 1 / zoom);
      break;
    case 4: {  // a disc on the middle of the page area
      ctx.restoreGState();
      ctx.saveGState();
      ctx.setFillColor(Pure(2));
      double cx = w * zoom / 2, cy = h * zoom / 2;
      double r = std::max(0.0, std::min(cx, cy) - 16);
      DrawPath disc;
      disc.addArc(cx, cy, r, 0, 6.283185307179586, false);
      ctx.fillPath(disc);
      break;
    }
    case 5:
      DrawDropHighlight(ctx, w, h);
      break;
    case 0:  // marks, selection, highlights, multiplet labels, cross-hair
      DrawOverlay(doc, ctx);
      break;
    case 2:  // the big cross at the cross-hair point
      DrawBigX(doc, ctx, doc.crossHair);
      break;
    default:  // 3: the note being dragged is drawn by its drag
      break;
  }
  ctx.restoreGState();
  if (doc.overlayMode == 1 || doc.overlayMode == 2 || doc.overlayMode == 4 || doc.overlayMode == 5)
    doc.overlayMode = 0;
}
