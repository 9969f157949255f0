// The drawing context on QPainter: windows, images, PDF and printing. The page's y-up points are
// flipped once at the base; text, images and PDF pages are flipped back so they stand upright.
// Dash lengths stay in user units, caps are butt and joins miter unless asked otherwise, fills
// are non-zero unless even-odd is asked, clips only intersect, the global alpha is the painter's
// opacity, a PDF page drawn into a PDF stays vector, and text frames are laid out by QTextLayout.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPagedPaintDevice>
#include <QTextLayout>
#include <QTransform>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/drawcontext.h"

class QtDrawContext : public DrawContext {
 public:
  // Draws the page rectangle `page` (points) onto the painter's device, `scale` device pixels per
  // point, the page's top-left corner at the painter's origin (its transform when given is kept
  // as the base: a scrolled window view, a printer's page).
  QtDrawContext(QPainter& painter, const DRect& page, double scale = 1);
  ~QtDrawContext() override;

  // The QFont a PostScript-style name and a size in user units stand for ("Helvetica-Bold",
  // "Times-Roman", "DejaVu Sans"), on this painter's device.
  QFont fontFor(const std::string& name, double size);

 protected:
  void onSave() override;
  void onRestore() override;
  void onClip(const DrawPath& path, FillRule rule, const GraphicsState& s) override;
  void onStroke(const DrawPath& path, const GraphicsState& s) override;
  void onFill(const DrawPath& path, FillRule rule, const GraphicsState& s) override;
  void onShowText(std::string_view utf8, const AffineTransform& textMatrix, TextMode mode,
                  const GraphicsState& s) override;
  double onTextAdvance(std::string_view utf8, const std::string& font, double size) override;
  FontMetrics onFontMetrics(const std::string& font, double size) override;
  void onDrawImage(const DRect& r, const PixelImage& image, const GraphicsState& s) override;
  bool onDrawEncodedImage(const DRect& r, const std::vector<uint8_t>& data,
                          const GraphicsState& s) override;
  bool onDrawPDFPage(const DRect& r, const std::vector<uint8_t>& data, int page,
                     const GraphicsState& s) override;
  std::optional<PixelSize> onImagePixelSize(const std::vector<uint8_t>& data) override;
  std::optional<DRect> onPDFMediaBox(const std::vector<uint8_t>& data, int page) override;
  DPoint onTextFrameSize(const TextFrame& frame, double width, double maxHeight) override;
  void onDrawTextFrame(const TextFrame& frame, const DRect& r, const GraphicsState& s) override;

 private:
  // Lays a frame out with QTextLayout into width (none: unlimited), lines going down from y 0,
  // only those that fit within maxHeight (none: all); the size taken is returned in size.
  std::unique_ptr<QTextLayout> layoutText(const TextFrame& frame, double width, double maxHeight,
                                          DPoint& size);
  void applyState(const GraphicsState& s, const AffineTransform& userToBase);
  void drawQImage(const DRect& r, const QImage& image, const GraphicsState& s);

  QPainter& painter_;
  QTransform base_;  // base (page) coordinates to the painter's device
  std::map<std::pair<std::string, double>, QFont> fonts_;
};

// Qt's form of a transform (same six numbers, same meaning).
inline QTransform ToQTransform(const AffineTransform& m) { return {m.a, m.b, m.c, m.d, m.tx, m.ty}; }

// Draws into a new image of ceil(width * scale) x ceil(height * scale) pixels (a page of width x
// height points), first filled with the background (transparent when none). None when the image
// cannot be allocated.
std::optional<QImage> RenderImage(double width, double height, double scale,
                                  const std::function<void(DrawContext&)>& draw,
                                  const std::optional<Color>& background = Color{1, 1, 1, 1});

// Draws pageCount pages of width x height points on a paged device (a PDF writer, a printer),
// the device already set to that page size; draw gets the context and the page number (from 0).
// False when the device cannot be painted on.
bool PaintPages(QPagedPaintDevice& device, double width, double height, int pageCount,
                const std::function<void(DrawContext&, int)>& draw);

// A PDF document (72 dpi, zero margins, each page exactly width x height points) of pageCount
// pages; empty when it cannot be made.
std::vector<uint8_t> RenderPDF(double width, double height, int pageCount,
                               const std::function<void(DrawContext&, int)>& draw,
                               const std::string& title = {});
