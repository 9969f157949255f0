// The one drawing context every page, spectrum, scale and note is drawn into, in the terms of a
// PostScript-like imaging model: y-up page points, a current transform (CTM) with a stack of
// graphics states, paths as values, stroke and fill, clips that only intersect, dashes in user
// units, colours with alpha and a global alpha, text at a point with a text matrix and an advancing
// text position, pixel and encoded images and PDF pages drawn upright, and laid-out text frames.
//
// The base class keeps the graphics state; a backend only renders (the Qt one for windows, images,
// PDF and printing; the recording one for tests). Drawing code calls only this interface.
//
// Defaults of a fresh context: identity CTM over the page (origin at the bottom-left corner, y up),
// black fill and stroke, line width 1, no dash, butt caps, miter joins (limit 10), alpha 1,
// antialiasing on, default interpolation, non-zero winding fill, text matrix identity at (0, 0),
// font "Helvetica" 12 points, fill text mode. As in that model, the text matrix (and so the text
// position) is not part of the saved graphics state; the font and the text mode are.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/color.h"

struct DPoint {
  double x = 0, y = 0;
  bool operator==(const DPoint&) const = default;
};

struct DRect {
  double x = 0, y = 0, width = 0, height = 0;  // origin is the bottom-left corner
  double maxX() const { return x + width; }
  double maxY() const { return y + height; }
  bool isEmpty() const { return !(width > 0) || !(height > 0); }
  bool operator==(const DRect&) const = default;
};
// The intersection of two rectangles (empty, at the origin of a, when they do not meet).
DRect IntersectRects(const DRect& a, const DRect& b);

// x' = a x + c y + tx, y' = b x + d y + ty.
struct AffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static AffineTransform Translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static AffineTransform Scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static AffineTransform Rotation(double radians);  // counter-clockwise in a y-up space

  DPoint apply(DPoint p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  DPoint applyToVector(DPoint v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  // this then next: (this.then(next)).apply(p) == next.apply(this.apply(p)).
  AffineTransform then(const AffineTransform& next) const;
  // The transform that applies m before this one (as a concatenation to the CTM does).
  AffineTransform preConcat(const AffineTransform& m) const { return m.then(*this); }
  AffineTransform translated(double x, double y) const { return preConcat(Translation(x, y)); }
  AffineTransform scaled(double sx, double sy) const { return preConcat(Scale(sx, sy)); }
  AffineTransform rotated(double radians) const { return preConcat(Rotation(radians)); }
  std::optional<AffineTransform> inverted() const;
  bool operator==(const AffineTransform&) const = default;
};
// The bounding box of a rectangle after a transform.
DRect TransformRect(const AffineTransform& m, const DRect& r);

enum class FillRule : uint8_t { Winding, EvenOdd };
enum class LineCap : uint8_t { Butt, Round, Square };
enum class LineJoin : uint8_t { Miter, Round, Bevel };
enum class TextMode : uint8_t { Fill, Stroke, FillStroke, Invisible };
enum class InterpolationQuality : uint8_t { Default, None, Low, High };

// A path as a value: subpaths of lines and cubic curves, in the coordinates they were given in.
// Stored compactly (one byte per element and the points after one another), since contour maps
// and long traces make paths of millions of elements.
class DrawPath {
 public:
  enum class Op : uint8_t { Move, Line, Curve, Close };
  struct Element {
    Op op;
    DPoint p[3];  // Move, Line: p[0]; Curve: control points p[0], p[1], end p[2]; Close: start
  };

  void moveTo(double x, double y);
  void lineTo(double x, double y);  // without a current point, a move
  void curveTo(double c1x, double c1y, double c2x, double c2y, double x, double y);
  // A circular arc around (cx, cy) from angle start to end (radians, counter-clockwise unless
  // clockwise), joined to the current point by a line (or starting a subpath).
  void addArc(double cx, double cy, double radius, double start, double end, bool clockwise);
  void addRect(const DRect& r);  // a closed subpath, counter-clockwise from the origin
  void closeSubpath();
  // Appends another path, its points mapped by m.
  void addPath(const DrawPath& other, const AffineTransform& m = {});

  bool isEmpty() const { return ops_.empty(); }
  size_t elementCount() const { return ops_.size(); }
  // Calls f(op, points) for each element; points as in Element::p.
  template <class F>
  void forEach(F&& f) const {
    size_t k = 0;
    for (Op op : ops_) {
      f(op, &points_[k]);
      k += op == Op::Curve ? 3 : 1;
    }
  }
  // A copy of the elements, for inspection.
  std::vector<Element> elements() const;
  std::optional<DPoint> currentPoint() const;
  // The bounding box of every point (control points included); empty for an empty path.
  DRect boundingBox() const;
  DrawPath transformed(const AffineTransform& m) const;
  void reserve(size_t elements) {
    ops_.reserve(elements);
    points_.reserve(elements);
  }

 private:
  std::vector<Op> ops_;
  std::vector<DPoint> points_;
  DPoint start_{};  // start of the current subpath, where Close returns
  bool hasCurrent_ = false;
};

// A pixel image: premultiplied RGBA, 8 bits per channel in the byte order R, G, B, A, rows from the
// top down. The pixels are shared, not copied: the holder's deleter frees them when the last user
// lets go (so a backend may keep them while its device still needs them).
struct PixelImage {
  int width = 0, height = 0;
  int64_t bytesPerRow = 0;
  std::shared_ptr<const uint8_t> pixels;
};

// The metrics of a font at its size, in user units.
struct FontMetrics {
  double ascent = 0, descent = 0, leading = 0;  // descent is positive below the baseline
};

// The style of a run of laid-out text. Bold, italic and condensed pick those faces of the font
// where it has them; outlined letters are stroked, not filled, with a line 3 % of the size wide.
struct TextStyle {
  bool bold = false, italic = false, condensed = false, underline = false, outline = false;
  bool operator==(const TextStyle&) const = default;
};
inline constexpr double kOutlineWidth = 0.03;  // outline line width, times the font size

// A laid-out text frame: runs of text, each with its font, size, colour and style, wrapped into
// a width.
struct TextRun {
  std::string text;  // UTF-8; a LF or CR starts a new paragraph
  std::string font;
  double size = 12;
  Color color;
  TextStyle style;
};
enum class TextAlignment : uint8_t { Left, Center, Right };
struct TextFrame {
  std::vector<TextRun> runs;
  TextAlignment alignment = TextAlignment::Left;
};

// The size of an image in pixels.
struct PixelSize {
  int width = 0, height = 0;
  bool operator==(const PixelSize&) const = default;
};

// The state saved and restored as a whole.
struct GraphicsState {
  AffineTransform ctm;
  DRect clipBox;           // bounding box of the clip, in base (page) coordinates
  bool clipped = false;    // a clip was set (clipBox is the whole surface otherwise)
  Color strokeColor{0, 0, 0, 1}, fillColor{0, 0, 0, 1};
  double alpha = 1;
  double lineWidth = 1;
  std::vector<double> dash;  // on, off, ... in user units; empty: solid
  double dashPhase = 0;
  LineCap cap = LineCap::Butt;
  LineJoin join = LineJoin::Miter;
  double miterLimit = 10;
  bool antialias = true;
  InterpolationQuality interpolation = InterpolationQuality::Default;
  std::string font = "Helvetica";
  double fontSize = 12;
  TextMode textMode = TextMode::Fill;
};

class DrawContext {
 public:
  virtual ~DrawContext();
  DrawContext(const DrawContext&) = delete;
  DrawContext& operator=(const DrawContext&) = delete;

  // The drawing surface in base (page) coordinates.
  const DRect& bounds() const { return bounds_; }

  // Graphics state.
  void saveGState();
  void restoreGState();  // nothing when nothing was saved
  const GraphicsState& state() const { return state_; }
  int saveDepth() const { return static_cast<int>(saved_.size()); }

  // Transforms act on the current transform like their Quartz namesakes (the new transform is
  // applied to user coordinates before the old one).
  void concatCTM(const AffineTransform& m);
  void translateCTM(double x, double y) { concatCTM(AffineTransform::Translation(x, y)); }
  void scaleCTM(double sx, double sy) { concatCTM(AffineTransform::Scale(sx, sy)); }
  void rotateCTM(double radians) { concatCTM(AffineTransform::Rotation(radians)); }
  const AffineTransform& getCTM() const { return state_.ctm; }

  void setStrokeColor(const Color& c) { state_.strokeColor = c; }
  void setFillColor(const Color& c) { state_.fillColor = c; }
  void setAlpha(double alpha);  // global alpha, clamped to 0-1
  void setLineWidth(double width) { state_.lineWidth = width < 0 ? 0 : width; }
  // Dash lengths in user units (on, off, ...); none or all zero: solid.
  void setLineDash(double phase, std::vector<double> lengths);
  void setLineCap(LineCap cap) { state_.cap = cap; }
  void setLineJoin(LineJoin join) { state_.join = join; }
  void setMiterLimit(double limit) { state_.miterLimit = limit; }
  void setShouldAntialias(bool on) { state_.antialias = on; }
  void setInterpolationQuality(InterpolationQuality q) { state_.interpolation = q; }

  // Clipping: the new clip is the intersection of the current one with the area (only shrinks).
  void clipToRect(const DRect& r);
  void clipToPath(const DrawPath& path, FillRule rule = FillRule::Winding);
  // The bounding box of the current clip in user coordinates.
  DRect getClipBoundingBox() const;

  // Painting; paths are in user coordinates (the current CTM).
  void strokePath(const DrawPath& path);
  void fillPath(const DrawPath& path, FillRule rule = FillRule::Winding);
  void strokeRect(const DRect& r);
  void fillRect(const DRect& r);
  void strokeLine(double x1, double y1, double x2, double y2);

  // Text. The text matrix maps glyph space to user space; its translation is the text position.
  void selectFont(std::string_view name, double size);
  void setFontSize(double size) { state_.fontSize = size; }
  void setTextDrawingMode(TextMode mode) { state_.textMode = mode; }
  void setTextMatrix(const AffineTransform& m) { textMatrix_ = m; }
  const AffineTransform& getTextMatrix() const { return textMatrix_; }
  void setTextPosition(double x, double y) {
    textMatrix_.tx = x;
    textMatrix_.ty = y;
  }
  DPoint getTextPosition() const { return {textMatrix_.tx, textMatrix_.ty}; }
  // Draws UTF-8 text at the text position and advances the position by its width (along the text
  // matrix's baseline). Invisible mode only advances.
  void showText(std::string_view utf8);
  void showTextAtPoint(double x, double y, std::string_view utf8);
  // The advance of text in the current font and size (text space, before the text matrix).
  double textAdvance(std::string_view utf8);
  FontMetrics fontMetrics();

  // Images drawn upright into a rectangle of user space (the first row at the top).
  void drawImage(const DRect& r, const PixelImage& image);
  // PNG, JPEG or TIFF data (the first image); false when the data do not decode.
  bool drawEncodedImage(const DRect& r, const std::vector<uint8_t>& data);
  // A page (from 0) of PDF data scaled into the rectangle, vector output where the device allows;
  // false when the data or the page are not there.
  bool drawPDFPage(const DRect& r, const std::vector<uint8_t>& data, int page = 0);
  // The pixel size of the first image of PNG, JPEG, TIFF (or other decodable) data, read without
  // decoding the pixels where the format allows; none when the data do not decode or are empty.
  std::optional<PixelSize> imagePixelSize(const std::vector<uint8_t>& data);
  // The media box of a page (from 0) of PDF data, in points; none when the data or the page are
  // not there or when the box has no width or no height.
  std::optional<DRect> pdfMediaBox(const std::vector<uint8_t>& data, int page = 0);

  // Laid-out text: the size a frame takes when wrapped into width (no limit when width <= 0),
  // counting only the lines that fit within maxHeight (no limit when maxHeight <= 0), and the
  // frame drawn from the top-left corner of r, wrapped into r's width, lines that do not fit in
  // r's height left out. Lines break at spaces (a word wider than the width stands alone on its
  // line); each line is as high as the largest ascent + descent + leading of its runs.
  DPoint textFrameSize(const TextFrame& frame, double width, double maxHeight = 0);
  void drawTextFrame(const TextFrame& frame, const DRect& r);

 protected:
  explicit DrawContext(const DRect& bounds);

  // Backend hooks. State is passed as it stands at the call; paths are in user coordinates of
  // state.ctm. The base has already handled empty paths and invisible text.
  virtual void onSave() {}
  virtual void onRestore() {}
  virtual void onClip(const DrawPath& path, FillRule rule, const GraphicsState& s) = 0;
  virtual void onStroke(const DrawPath& path, const GraphicsState& s) = 0;
  virtual void onFill(const DrawPath& path, FillRule rule, const GraphicsState& s) = 0;
  // Draws glyphs with glyph space mapped by s.ctm * textMatrix; returns nothing.
  virtual void onShowText(std::string_view utf8, const AffineTransform& textMatrix, TextMode mode,
                          const GraphicsState& s) = 0;
  virtual double onTextAdvance(std::string_view utf8, const std::string& font, double size) = 0;
  virtual FontMetrics onFontMetrics(const std::string& font, double size) = 0;
  virtual void onDrawImage(const DRect& r, const PixelImage& image, const GraphicsState& s) = 0;
  virtual bool onDrawEncodedImage(const DRect& r, const std::vector<uint8_t>& data,
                                  const GraphicsState& s) = 0;
  virtual bool onDrawPDFPage(const DRect& r, const std::vector<uint8_t>& data, int page,
                             const GraphicsState& s) = 0;
  virtual std::optional<PixelSize> onImagePixelSize(const std::vector<uint8_t>& data) = 0;
  virtual std::optional<DRect> onPDFMediaBox(const std::vector<uint8_t>& data, int page) = 0;
  // Text frames. The defaults lay the runs out with onTextAdvance and onFontMetrics and draw each
  // piece of a line with onShowStyledText, whose default draws it as plain text (filled, or
  // stroked for outlined letters); a backend with a layout engine of its own replaces them.
  virtual DPoint onTextFrameSize(const TextFrame& frame, double width, double maxHeight);
  virtual void onDrawTextFrame(const TextFrame& frame, const DRect& r, const GraphicsState& s);
  virtual void onShowStyledText(std::string_view utf8, const TextStyle& style,
                                const AffineTransform& textMatrix, const GraphicsState& s);

 private:
  DRect bounds_;
  GraphicsState state_;
  std::vector<GraphicsState> saved_;
  AffineTransform textMatrix_;

  struct FrameLine;
  std::vector<FrameLine> layoutFrame(const TextFrame& frame, double width);
};

// Counts UTF-8 code points (a malformed byte counts as one).
size_t Utf8Length(std::string_view utf8);
