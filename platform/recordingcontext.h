// A drawing context that records what is drawn instead of rendering it: each operation with its
// geometry in base (page) coordinates, after the current transform, and the graphics state at
// that moment. Fonts have fixed made-up metrics, so that layout checks do not depend on the fonts
// installed: every character advances 0.6 of the font size; ascent 0.75, descent 0.25, no leading.
// Picture sizes come from the files' headers (PNG, JPEG, TIFF; a PDF's first media box).
#pragma once

#include <string>
#include <vector>

#include "platform/drawcontext.h"

inline constexpr double kRecordedAdvance = 0.6;   // per character, times the font size
inline constexpr double kRecordedAscent = 0.75;   // times the font size
inline constexpr double kRecordedDescent = 0.25;

struct DrawOp {
  enum class Kind { Stroke, Fill, Clip, Text, Image, EncodedImage, PDFPage };
  Kind kind = Kind::Stroke;
  DrawPath path;          // Stroke, Fill, Clip: the path in base coordinates
  FillRule rule = FillRule::Winding;
  std::string text;       // Text: the UTF-8 text
  AffineTransform textToBase;  // Text: glyph space to base coordinates (CTM after text matrix)
  DPoint origin;          // Text: the text position in base coordinates
  double advance = 0;     // Text: the advance in text space
  DRect rect;             // images and PDF pages: bounding box of the rectangle, base coordinates
  int imageWidth = 0, imageHeight = 0;  // Image: size in pixels
  PixelImage image;       // Image: the pixels (shared, not copied)
  size_t dataSize = 0;    // EncodedImage, PDFPage: bytes given
  int page = 0;           // PDFPage
  TextMode textMode = TextMode::Fill;
  TextStyle style;        // Text: the style of a run of a text frame (plain for showText)
  GraphicsState state;    // the state when the operation ran (CTM included)
  double deviceLineWidth = 0;  // the line width after the transform (times sqrt |det CTM|)
};

class RecordingDrawContext : public DrawContext {
 public:
  explicit RecordingDrawContext(const DRect& bounds = {0, 0, 612, 792}) : DrawContext(bounds) {}

  std::vector<DrawOp> ops;
  // The operations of one kind, in order.
  std::vector<const DrawOp*> opsOf(DrawOp::Kind kind) const;
  // Every text drawn, in order.
  std::vector<std::string> texts() const;

 protected:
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
  void onShowStyledText(std::string_view utf8, const TextStyle& style,
                        const AffineTransform& textMatrix, const GraphicsState& s) override;

 private:
  DrawOp& add(DrawOp::Kind kind, const GraphicsState& s);
};
