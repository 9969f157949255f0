// The document view as its window sees it: made for a document, redrawn by the Refresh bits
// (1 the page, 2 the overlay).
#pragma once

class QWidget;
struct NMRdocument;

QWidget* NewDocumentView(NMRdocument* doc, QWidget* parent);
void RedrawDocumentView(QWidget* view, int mask);
