/*
 * Keeps the geometry and graphics state that backends share and leaves the rendering to virtual
 * hooks. Transforms and paths are plain values; a context folds transforms into its CTM, narrows
 * its clip and hands painting to a hook together with the current state. Save and restore move
 * that state as a whole, while the text matrix stays outside the stack. Frame text is first broken
 * into measured lines, and the default size query and the default drawing both use that layout, so
 * they agree on where lines break.
 */
#include "platform/drawcontext.h"

#include <algorithm>
#include <cmath>
#include <limits>

DRect IntersectRects(const DRect& a, const DRect& b) {
  double x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  double x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
  // The negated comparisons also catch NaN edges, and rectangles that merely touch count as not
  // meeting.
  if (!(x1 > x0) || !(y1 > y0)) return {a.x, a.y, 0, 0};
  return {x0, y0, x1 - x0, y1 - y0};
}

AffineTransform AffineTransform::Rotation(double radians) {
  double c = std::cos(radians), s = std::sin(radians);
  return {c, s, -s, c, 0, 0};
}

AffineTransform AffineTransform::then(const AffineTransform& n) const {
  return {a * n.a + b * n.c,           a * n.b + b * n.d,           c * n.a + d * n.c,
          c * n.b + d * n.d,           tx * n.a + ty * n.c + n.tx, tx * n.b + ty * n.d + n.ty};
}

std::optional<AffineTransform> AffineTransform::inverted() const {
  double det = a * d - b * c;
  // A collapsed transform, such as a scale by 0, has no inverse; the finite test keeps NaN and
  // infinity out of the divisions below.
  if (!std::isfinite(det) || std::fabs(det) < 1e-300) return std::nullopt;
  AffineTransform r{d / det, -b / det, -c / det, a / det, 0, 0};
  // The old translation goes through the inverted linear part and is negated, so the result maps
  // (tx, ty) back to the origin.
  r.tx = -(r.a * tx + r.c * ty);
  r.ty = -(r.b * tx + r.d * ty);
  return r;
}

// All four corners are mapped because rotation can make any of them the extreme one: the unit
// square turned 90 degrees spans x from -1 to 0.
DRect TransformRect(const AffineTransform& m, const DRect& r) {
  DPoint p[4] = {m.apply({r.x, r.y}), m.apply({r.maxX(), r.y}), m.apply({r.x, r.maxY()}),
                 m.apply({r.maxX(), r.maxY()})};
  double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (const DPoint& q : p) {
    x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

// --- paths

void DrawPath::moveTo(double x, double y) {
  ops_.push_back(Op::Move);
  points_.push_back({x, y});
  start_ = {x, y};
  hasCurrent_ = true;
}

void DrawPath::lineTo(double x, double y) {
  if (!hasCurrent_) return moveTo(x, y);
  ops_.push_back(Op::Line);
  points_.push_back({x, y});
}

void DrawPath::curveTo(double c1x, double c1y, double c2x, double c2y, double x, double y) {
  // Without a current point the curve starts at its own first control point, so the path still
  // begins with a move.
  if (!hasCurrent_) moveTo(c1x, c1y);
  ops_.push_back(Op::Curve);
  points_.push_back({c1x, c1y});
  points_.push_back({c2x, c2y});
  points_.push_back({x, y});
}

void DrawPath::addArc(double cx, double cy, double r, double start, double end, bool clockwise) {
  constexpr double kTwoPi = 6.283185307179586;
  // Whole turns are added until the sign fits the direction: from 0 to a quarter turn, clockwise,
  // the sweep becomes minus three quarters of a turn. Equal angles keep a sweep of 0.
  double sweep = end - start;
  // Sweep in the asked direction, at most one full turn.
  if (clockwise) {
    while (sweep > 0) sweep -= kTwoPi;
    if (sweep < -kTwoPi) sweep = -kTwoPi;
  } else {
    while (sweep < 0) sweep += kTwoPi;
    if (sweep > kTwoPi) sweep = kTwoPi;
  }
  DPoint p0{cx + r * std::cos(start), cy + r * std::sin(start)};
  if (hasCurrent_)
    lineTo(p0.x, p0.y);
  else
    moveTo(p0.x, p0.y);
  // One cubic covers at most a quarter turn. The 1e-9 stops rounding error from adding a piece to
  // an exact multiple, so three quarters of a turn gives 3, and a zero sweep still gets one piece,
  // which avoids dividing by 0.
  int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (kTwoPi / 4) - 1e-9)));
  double step = sweep / pieces;
  // For a quarter turn k is about 0.5523, the distance of the control points along the tangents in
  // units of the radius. A clockwise step makes k negative, which turns the tangents round.
  double k = 4.0 / 3.0 * std::tan(step / 4);  // cubic approximation of an arc of angle step
  double a = start;
  for (int i = 0; i < pieces; ++i) {
    double b = a + step;
    double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    curveTo(cx + r * (ca - k * sa), cy + r * (sa + k * ca), cx + r * (cb + k * sb),
            cy + r * (sb - k * cb), cx + r * cb, cy + r * sb);
    a = b;
  }
}

void DrawPath::addRect(const DRect& r) {
  moveTo(r.x, r.y);
  lineTo(r.maxX(), r.y);
  lineTo(r.maxX(), r.maxY());
  lineTo(r.x, r.maxY());
  closeSubpath();
}

void DrawPath::closeSubpath() {
  // A second close in a row is dropped, so it adds no extra element.
  if (!hasCurrent_ || ops_.empty() || ops_.back() == Op::Close) return;
  ops_.push_back(Op::Close);
  // Close stores a point too. forEach relies on one point for each element that is not a curve,
  // and currentPoint finds the subpath's start at the back of the list.
  points_.push_back(start_);
}

void DrawPath::addPath(const DrawPath& other, const AffineTransform& m) {
  // Replaying through the building methods, rather than copying the arrays, keeps start_ and
  // hasCurrent_ right for whatever is appended next.
  other.forEach([&](Op op, const DPoint* p) {
    switch (op) {
      case Op::Move: {
        DPoint q = m.apply(p[0]);
        moveTo(q.x, q.y);
        break;
      }
      case Op::Line: {
        DPoint q = m.apply(p[0]);
        lineTo(q.x, q.y);
        break;
      }
      case Op::Curve: {
        DPoint a = m.apply(p[0]), b = m.apply(p[1]), c = m.apply(p[2]);
        curveTo(a.x, a.y, b.x, b.y, c.x, c.y);
        break;
      }
      case Op::Close: closeSubpath(); break;
    }
  });
}

std::vector<DrawPath::Element> DrawPath::elements() const {
  std::vector<Element> out;
  out.reserve(ops_.size());
  forEach([&](Op op, const DPoint* p) {
    Element e{op, {p[0], {}, {}}};
    if (op == Op::Curve) e.p[1] = p[1], e.p[2] = p[2];
    out.push_back(e);
  });
  return out;
}

std::optional<DPoint> DrawPath::currentPoint() const {
  if (ops_.empty()) return std::nullopt;
  return points_.back();
}

DRect DrawPath::boundingBox() const {
  if (points_.empty()) return {};
  double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
  for (const DPoint& p : points_) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

DrawPath DrawPath::transformed(const AffineTransform& m) const {
  DrawPath out;
  out.ops_ = ops_;
  out.points_.resize(points_.size());
  // An affine map of a cubic is the cubic of its mapped control points, so the elements stay as
  // they are and only points change.
  for (size_t i = 0; i < points_.size(); ++i) out.points_[i] = m.apply(points_[i]);
  out.start_ = m.apply(start_);
  out.hasCurrent_ = hasCurrent_;
  return out;
}

// --- context

DrawContext::DrawContext(const DRect& bounds) : bounds_(bounds) { state_.clipBox = bounds; }

DrawContext::~DrawContext() = default;

void DrawContext::saveGState() {
  saved_.push_back(state_);
  onSave();
}

void DrawContext::restoreGState() {
  if (saved_.empty()) return;
  state_ = std::move(saved_.back());
  saved_.pop_back();
  onRestore();
}

// The new transform acts on user coordinates first: after a scale by 2, a translation by 10 moves
// the drawing 20 page units.
void DrawContext::concatCTM(const AffineTransform& m) { state_.ctm = state_.ctm.preConcat(m); }

void DrawContext::setAlpha(double alpha) {
  // clamp would let NaN through, so it is turned into opaque first.
  state_.alpha = std::isnan(alpha) ? 1 : std::clamp(alpha, 0.0, 1.0);
}

void DrawContext::setLineDash(double phase, std::vector<double> lengths) {
  bool any = false;
  for (double& l : lengths) {
    // Written this way round, the test also turns NaN into 0.
    if (!(l >= 0)) l = 0;
    any = any || l > 0;
  }
  // A pattern of zero total length could never advance along a line, so it becomes the empty list
  // that means solid.
  if (!any) lengths.clear();
  state_.dash = std::move(lengths);
  state_.dashPhase = state_.dash.empty() ? 0 : phase;
}

void DrawContext::clipToRect(const DRect& r) {
  DrawPath p;
  p.addRect(r);
  clipToPath(p);
}

void DrawContext::clipToPath(const DrawPath& path, FillRule rule) {
  // The box of the transformed box can be larger than the clipped area, so clipBox is an outer
  // bound under rotation. An empty path yields a zero rectangle and thereby an empty clip, and it
  // still reaches the backend, unlike in stroke and fill.
  DRect box = path.isEmpty() ? DRect{} : TransformRect(state_.ctm, path.boundingBox());
  state_.clipBox = IntersectRects(state_.clipBox, box);
  state_.clipped = true;
  onClip(path, rule, state_);
}

DRect DrawContext::getClipBoundingBox() const {
  auto inverse = state_.ctm.inverted();
  if (!inverse) return {};
  return TransformRect(*inverse, state_.clipBox);
}

void DrawContext::strokePath(const DrawPath& path) {
  if (!path.isEmpty()) onStroke(path, state_);
}

void DrawContext::fillPath(const DrawPath& path, FillRule rule) {
  if (!path.isEmpty()) onFill(path, rule, state_);
}

void DrawContext::strokeRect(const DRect& r) {
  DrawPath p;
  p.addRect(r);
  strokePath(p);
}

void DrawContext::fillRect(const DRect& r) {
  DrawPath p;
  p.addRect(r);
  fillPath(p);
}

void DrawContext::strokeLine(double x1, double y1, double x2, double y2) {
  DrawPath p;
  p.moveTo(x1, y1);
  p.lineTo(x2, y2);
  strokePath(p);
}

void DrawContext::selectFont(std::string_view name, double size) {
  state_.font = std::string(name);
  state_.fontSize = size;
}

void DrawContext::showText(std::string_view utf8) {
  if (utf8.empty()) return;
  // The width is measured in invisible mode too, because the text position has to move on either
  // way.
  double advance = onTextAdvance(utf8, state_.font, state_.fontSize);
  if (state_.textMode != TextMode::Invisible) onShowText(utf8, textMatrix_, state_.textMode, state_);
  // Mapping the advance as a vector leaves the translation out: with a text matrix that scales by
  // 2, an advance of 10 moves the position by 20.
  DPoint v = textMatrix_.applyToVector({advance, 0});
  textMatrix_.tx += v.x;
  textMatrix_.ty += v.y;
}

void DrawContext::showTextAtPoint(double x, double y, std::string_view utf8) {
  setTextPosition(x, y);
  showText(utf8);
}

double DrawContext::textAdvance(std::string_view utf8) {
  return utf8.empty() ? 0 : onTextAdvance(utf8, state_.font, state_.fontSize);
}

FontMetrics DrawContext::fontMetrics() { return onFontMetrics(state_.font, state_.fontSize); }

void DrawContext::drawImage(const DRect& r, const PixelImage& image) {
  if (image.width <= 0 || image.height <= 0 || !image.pixels || r.isEmpty()) return;
  // Rows shorter than 4 bytes a pixel are refused, since a backend reading width pixels would run
  // past the row.
  if (image.bytesPerRow < 4 * static_cast<int64_t>(image.width)) return;
  onDrawImage(r, image, state_);
}

bool DrawContext::drawEncodedImage(const DRect& r, const std::vector<uint8_t>& data) {
  if (data.empty()) return false;
  return onDrawEncodedImage(r, data, state_);
}

bool DrawContext::drawPDFPage(const DRect& r, const std::vector<uint8_t>& data, int page) {
  if (data.empty() || page < 0) return false;
  return onDrawPDFPage(r, data, page, state_);
}

std::optional<PixelSize> DrawContext::imagePixelSize(const std::vector<uint8_t>& data) {
  if (data.empty()) return std::nullopt;
  auto size = onImagePixelSize(data);
  if (!size || size->width <= 0 || size->height <= 0) return std::nullopt;
  return size;
}

std::optional<DRect> DrawContext::pdfMediaBox(const std::vector<uint8_t>& data, int page) {
  if (data.empty() || page < 0) return std::nullopt;
  auto box = onPDFMediaBox(data, page);
  // A page without width or height cannot be scaled into anything.
  if (!box || !std::isfinite(box->x) || !std::isfinite(box->y) || !(box->width > 0) ||
      !(box->height > 0) || !std::isfinite(box->width) || !std::isfinite(box->height))
    return std::nullopt;
  return box;
}

// --- text frames

struct DrawContext::FrameLine {
  struct Piece {
    std::string text;
    // Points into the runs of the frame that was laid out, so the lines must not outlive that
    // frame.
    const TextRun* run;
    double x;  // from the line's left edge
  };
  std::vector<Piece> pieces;
  double width = 0, ascent = 0, height = 0;
};

// Fills lines greedily in one pass over the runs. A line can hold pieces of several runs, and its
// ascent and height grow to the largest seen.
std::vector<DrawContext::FrameLine> DrawContext::layoutFrame(const TextFrame& frame, double width) {
  // There is at least one line from the start, so lines.back() is valid; a frame without runs
  // gives one line of zero height.
  std::vector<FrameLine> lines(1);
  auto growLine = [&](FrameLine& line, const TextRun& run) {
    FontMetrics m = onFontMetrics(run.font, run.size);
    line.ascent = std::max(line.ascent, m.ascent);
    line.height = std::max(line.height, m.ascent + m.descent + m.leading);
  };
  for (const TextRun& run : frame.runs) {
    growLine(lines.back(), run);
    std::string_view t = run.text;
    size_t i = 0;
    while (i < t.size()) {
      if (t[i] == '\n' || t[i] == '\r') {
        // CR followed by LF counts as a single break.
        if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
        ++i;
        lines.emplace_back();
        // The new line takes the run's height at once, so a blank line between two breaks still
        // takes up room.
        growLine(lines.back(), run);
        continue;
      }
      // A word with the spaces that follow it.
      size_t j = i;
      while (j < t.size() && t[j] != ' ' && t[j] != '\n' && t[j] != '\r') ++j;
      size_t wordEnd = j;
      while (j < t.size() && t[j] == ' ') ++j;
      std::string word(t.substr(i, wordEnd - i)), piece(t.substr(i, j - i));
      double wordWidth = onTextAdvance(word, run.font, run.size);
      double pieceWidth = onTextAdvance(piece, run.font, run.size);
      FrameLine* line = &lines.back();
      // The test uses the word without its trailing spaces. With width 50 and 30 used, a word of
      // 20 stays even if its space then brings the line to 55. A line without pieces takes any
      // word, so one that is too wide does not leave an empty line before it.
      if (width > 0 && !line->pieces.empty() && line->width + wordWidth > width) {
        lines.emplace_back();
        line = &lines.back();
        growLine(*line, run);
      }
      // The piece's x is the line width before it is added, so this must come before the width
      // grows.
      line->pieces.push_back({std::move(piece), &run, line->width});
      line->width += pieceWidth;
      i = j;
    }
  }
  // Spaces take no room at the end of a line.
  for (FrameLine& line : lines) {
    if (line.pieces.empty()) continue;
    FrameLine::Piece& last = line.pieces.back();
    size_t end = last.text.find_last_not_of(' ');
    std::string trimmed = end == std::string::npos ? std::string() : last.text.substr(0, end + 1);
    // Only the measured width is trimmed, for alignment and size; the piece keeps its spaces. If
    // the last piece is all spaces, the line ends where that piece began.
    line.width = last.x + (trimmed.empty() ? 0 : onTextAdvance(trimmed, last.run->font, last.run->size));
  }
  return lines;
}

DPoint DrawContext::textFrameSize(const TextFrame& frame, double width, double maxHeight) {
  return onTextFrameSize(frame, width, maxHeight);
}

void DrawContext::drawTextFrame(const TextFrame& frame, const DRect& r) {
  if (!frame.runs.empty()) onDrawTextFrame(frame, r, state_);
}

DPoint DrawContext::onTextFrameSize(const TextFrame& frame, double width, double maxHeight) {
  DPoint size;
  for (const FrameLine& line : layoutFrame(frame, width)) {
    if (maxHeight > 0 && size.y + line.height > maxHeight) break;
    size.x = std::max(size.x, line.width);
    size.y += line.height;
  }
  return size;
}

void DrawContext::onDrawTextFrame(const TextFrame& frame, const DRect& r, const GraphicsState& s) {
  double top = r.maxY();
  // A copy takes each run's font, colour and mode, so the context's own state is unchanged while
  // CTM, alpha and clip carry over.
  GraphicsState run = s;
  for (const FrameLine& line : layoutFrame(frame, r.width)) {
    // The small tolerance keeps rounding error from dropping the last line of a frame that fits
    // exactly.
    if (top - line.height < r.y - 1e-9) break;  // the rest does not fit
    // The line's largest ascent sets one baseline, so runs of different sizes line up.
    double baseline = top - line.ascent;
    double shift = frame.alignment == TextAlignment::Right    ? r.width - line.width
                   : frame.alignment == TextAlignment::Center ? (r.width - line.width) / 2
                                                              : 0;
    for (const FrameLine::Piece& p : line.pieces) {
      run.font = p.run->font;
      run.fontSize = p.run->size;
      run.fillColor = p.run->color;
      run.strokeColor = p.run->color;
      run.lineWidth = kOutlineWidth * p.run->size;
      run.textMode = p.run->style.outline ? TextMode::Stroke : TextMode::Fill;
      if (!p.text.empty())
        onShowStyledText(p.text, p.run->style,
                         AffineTransform::Translation(r.x + shift + p.x, baseline), run);
    }
    top -= line.height;
  }
}

void DrawContext::onShowStyledText(std::string_view utf8, const TextStyle&,
                                   const AffineTransform& textMatrix, const GraphicsState& s) {
  // The style is ignored here because the caller has already expressed outlining through the text
  // mode and line width.
  onShowText(utf8, textMatrix, s.textMode, s);
}

size_t Utf8Length(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length: 0xE2 shifted right by 4 is 14, so 3 bytes. A
    // stray continuation byte falls through to 1.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    // A sequence cut off by the end counts byte by byte, so 0xE2 0x82 alone gives 2, and the loop
    // below never reads past the end.
    if (i + len > s.size()) len = 1;
    for (size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
        // Only the lead byte is consumed, so the byte that broke the sequence is examined afresh
        // as a possible start.
        len = 1;
        break;
      }
    i += len;
  }
  return n;
}
