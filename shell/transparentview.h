// The overlay of the document view: a mouse-transparent child drawn over the page with
// everything transient, by the document's overlay mode. Modes 1, 2, 4 and 5 show once: after
// drawing them the mode returns to 0.
#pragma once

#include <QWidget>

class DrawContext;
struct NMRdocument;

class TransparentView : public QWidget {
 public:
  TransparentView(NMRdocument* doc, QWidget* parent);
  NMRdocument* doc() const { return doc_; }
  void setDoc(NMRdocument* doc) { doc_ = doc; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  NMRdocument* doc_;
};

// The overlay drawing into a context of the view's size, points y up.
void DrawTransparentView(NMRdocument& doc, DrawContext& ctx);
