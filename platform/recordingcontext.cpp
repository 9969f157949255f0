/*
 * Turns drawing calls into a list of DrawOp records that can be inspected afterwards. Each drawing
 * hook reaches add, directly or through onShowText; add appends a record with the graphics state,
 * and the hook fills in the fields of its kind, with geometry already carried through s.ctm. The
 * measuring hooks append nothing and answer from fixed font ratios or picture headers. Records
 * stay in call order for opsOf and texts.
 */
#include "platform/recordingcontext.h"

#include <cmath>

#include "platform/imageheaders.h"

// The pointers lead into ops, so they hold only until ops changes.
std::vector<const DrawOp*> RecordingDrawContext::opsOf(DrawOp::Kind kind) const {
  std::vector<const DrawOp*> out;
  for (const DrawOp& op : ops)
    if (op.kind == kind) out.push_back(&op);
  return out;
}

std::vector<std::string> RecordingDrawContext::texts() const {
  std::vector<std::string> out;
  for (const DrawOp& op : ops)
    if (op.kind == DrawOp::Kind::Text) out.push_back(op.text);
  return out;
}

// The returned reference is good only until the next add, which may reallocate ops.
DrawOp& RecordingDrawContext::add(DrawOp::Kind kind, const GraphicsState& s) {
  DrawOp& op = ops.emplace_back();
  op.kind = kind;
  op.state = s;
  const AffineTransform& m = s.ctm;
  // The root of the area factor gives one width even for uneven scaling: factors 2 and 8 have
  // determinant 16, so a width of 1 becomes 4. A mirrored transform has a negative determinant,
  // hence fabs before the root.
  op.deviceLineWidth = s.lineWidth * std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
  return op;
}

void RecordingDrawContext::onClip(const DrawPath& path, FillRule rule, const GraphicsState& s) {
  DrawOp& op = add(DrawOp::Kind::Clip, s);
  op.path = path.transformed(s.ctm);
  op.rule = rule;
}

void RecordingDrawContext::onStroke(const DrawPath& path, const GraphicsState& s) {
  add(DrawOp::Kind::Stroke, s).path = path.transformed(s.ctm);
}

void RecordingDrawContext::onFill(const DrawPath& path, FillRule rule, const GraphicsState& s) {
  DrawOp& op = add(DrawOp::Kind::Fill, s);
  op.path = path.transformed(s.ctm);
  op.rule = rule;
}

void RecordingDrawContext::onShowText(std::string_view utf8, const AffineTransform& textMatrix,
                                      TextMode mode, const GraphicsState& s) {
  DrawOp& op = add(DrawOp::Kind::Text, s);
  op.text = std::string(utf8);
  // The text matrix applies first, then the CTM; the origin is where glyph-space (0, 0) lands.
  op.textToBase = textMatrix.then(s.ctm);
  op.origin = op.textToBase.apply({0, 0});
  op.advance = onTextAdvance(utf8, s.font, s.fontSize);
  op.textMode = mode;
}

double RecordingDrawContext::onTextAdvance(std::string_view utf8, const std::string&, double size) {
  // Five characters at size 10 advance 0.6 * 10 * 5 = 30.
  return kRecordedAdvance * size * static_cast<double>(Utf8Length(utf8));
}

FontMetrics RecordingDrawContext::onFontMetrics(const std::string&, double size) {
  return {kRecordedAscent * size, kRecordedDescent * size, 0};
}

void RecordingDrawContext::onDrawImage(const DRect& r, const PixelImage& image,
                                       const GraphicsState& s) {
  DrawOp& op = add(DrawOp::Kind::Image, s);
  op.rect = TransformRect(s.ctm, r);
  op.imageWidth = image.width;
  op.imageHeight = image.height;
  op.image = image;
}

bool RecordingDrawContext::onDrawEncodedImage(const DRect& r, const std::vector<uint8_t>& data,
                                              const GraphicsState& s) {
  DrawOp& op = add(DrawOp::Kind::EncodedImage, s);
  op.rect = TransformRect(s.ctm, r);
  op.dataSize = data.size();
  return true;
}

bool RecordingDrawContext::onDrawPDFPage(const DRect& r, const std::vector<uint8_t>& data, int page,
                                         const GraphicsState& s) {
  DrawOp& op = add(DrawOp::Kind::PDFPage, s);
  op.rect = TransformRect(s.ctm, r);
  op.dataSize = data.size();
  op.page = page;
  return true;
}

std::optional<PixelSize> RecordingDrawContext::onImagePixelSize(const std::vector<uint8_t>& data) {
  return ImageHeaderSize(data);
}

std::optional<DRect> RecordingDrawContext::onPDFMediaBox(const std::vector<uint8_t>& data, int page) {
  // The header reader finds the first page's box, so another index gives none.
  if (page != 0) return std::nullopt;
  return FirstPDFMediaBox(data);
}

void RecordingDrawContext::onShowStyledText(std::string_view utf8, const TextStyle& style,
                                            const AffineTransform& textMatrix,
                                            const GraphicsState& s) {
  // onShowText appends the record, so ops.back() is the one to receive the style.
  onShowText(utf8, textMatrix, s.textMode, s);
  ops.back().style = style;
}
