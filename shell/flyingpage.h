// The add-page animation: the current page's picture in a borderless square window at the
// document window's origin, its bottom-left corner folding away in 0.04 s steps.
#pragma once

#include <QImage>
#include <QWidget>

#include "platform/drawcontext.h"

struct NMRdocument;

class FlyingPage : public QWidget {
 public:
  FlyingPage(PixelImage image, QWidget* parent);
  // One step of the animation; false once it is over.
  bool motion();
  int stage() const { return stage_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void draw(DrawContext& ctx, double side);
  PixelImage image_;
  int stage_ = 0;
};

// A frameless window that may lie partly off screen, holding one FlyingPage.
class FlyingWindow : public QWidget {
 public:
  explicit FlyingWindow(PixelImage image);
  FlyingPage* page() const { return page_; }

 private:
  FlyingPage* page_;
};

// The page drawn into an RGBA bitmap of the page area times the zoom, with the ten fading
// outlines of the animation; none when it cannot be made.
std::optional<PixelImage> PageAnimationImage(NMRdocument& doc);
// Starts the animation over the window at its top-left corner (Qt screen coordinates); the
// window closes itself when it is over. Returns it (tests step it).
FlyingWindow* StartPageAnimation(NMRdocument& doc, QPoint origin);
