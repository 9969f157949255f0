// A document view for tests, until the application's own: a top-level widget holding the page
// surface of a document. Clicks go to DoContentClick, moves to DrawCursor; the page is the main
// plot's spectrum and notes at the document's zoom, the overlay the selection, marks and note
// highlights.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "document/documentwindow.h"
#include "platform/qt/pagesurface.h"

struct NMRdocument;

class TestDocumentView : public DocumentWindow {
 public:
  // A view of width x height points; it becomes the document's window.
  TestDocumentView(NMRdocument& doc, int width, int height);
  ~TestDocumentView() override;

  void redraw(int mask) override;
  void drawNow(int mask) override;
  void* mouseView() override;
  void close() override;
  void showNow() override;
  PageRect contentRect() const override;

  PageSurface& surface() { return *surface_; }
  QWidget& topLevel() { return *top_; }
  // Called when the window really closes (after a drag, when it was asked during one).
  std::function<void()> onClose;
  int closes = 0;

 private:
  NMRdocument& doc_;
  std::unique_ptr<QWidget> top_;
  PageSurface* surface_ = nullptr;
};

// The QApplication of the test executable (made on first use, offscreen).
void EnsureTestApplication();
