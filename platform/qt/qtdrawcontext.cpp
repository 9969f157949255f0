/*
 * Maps a y-up drawing model onto QPainter's y-down pixels. Each context keeps a base transform
 * from page to device, and applyState joins it with the current matrix before each drawing step,
 * so a step does not depend on the transform the last one left; the clip lives in the painter's
 * own save stack. Text, images and text frames are y-down in Qt and put a second flip in front.
 * Measuring and drawing take their fonts from the same fontFor, so that they agree. RenderImage,
 * PaintPages and RenderPDF wrap contexts around a painter for a whole picture or document.
 */
#include "platform/qt/qtdrawcontext.h"

#include <poppler-qt6.h>

#include <QBuffer>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QImageReader>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPicture>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

namespace {

QColor ToQColor(const Color& c) {
  // clamp lets NaN through, so NaN is turned into 0 first; other values are held to 0 to 1, so 1.5
  // gives 1.
  auto ch = [](double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); };
  return QColor::fromRgbF(static_cast<float>(ch(c.red)), static_cast<float>(ch(c.green)),
                          static_cast<float>(ch(c.blue)), static_cast<float>(ch(c.alpha)));
}

QPainterPath ToQPath(const DrawPath& path, FillRule rule) {
  QPainterPath q;
  q.setFillRule(rule == FillRule::EvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
  // Only a hint for the allocation, capped so that the count fits an int.
  q.reserve(static_cast<int>(std::min<size_t>(path.elementCount(), 1u << 30)));
  path.forEach([&](DrawPath::Op op, const DPoint* p) {
    switch (op) {
      case DrawPath::Op::Move: q.moveTo(p[0].x, p[0].y); break;
      case DrawPath::Op::Line: q.lineTo(p[0].x, p[0].y); break;
      case DrawPath::Op::Curve: q.cubicTo(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y); break;
      case DrawPath::Op::Close: q.closeSubpath(); break;
    }
  });
  return q;
}

QPen PenFor(const GraphicsState& s, const Color& color) {
  QPen pen(ToQColor(color));
  // In user units, scaled by the world transform. A width of 0 makes a cosmetic pen in Qt, one
  // device pixel wide at any scale.
  pen.setWidthF(s.lineWidth);
  pen.setCapStyle(s.cap == LineCap::Round    ? Qt::RoundCap
                  : s.cap == LineCap::Square ? Qt::SquareCap
                                             : Qt::FlatCap);
  pen.setJoinStyle(s.join == LineJoin::Round   ? Qt::RoundJoin
                   : s.join == LineJoin::Bevel ? Qt::BevelJoin
                                               : Qt::MiterJoin);
  // The miter limit counts in line widths from the join in both models, but Qt measures half
  // the miter length.
  pen.setMiterLimit(s.miterLimit / 2);
  if (!s.dash.empty()) {
    // Qt counts dash lengths in pen widths and needs an even list; an odd list repeats.
    double unit = s.lineWidth > 0 ? s.lineWidth : 1;
    // With a line width of 2, the dash list 3, 1, 2 is walked twice and becomes 1.5, 0.5, 1, 1.5,
    // 0.5, 1. Entries of zero or less are raised to a tiny length first. The phase is divided by
    // the same unit, so it stays in step with the lengths.
    QList<qreal> pattern;
    int n = static_cast<int>(s.dash.size());
    int count = n % 2 ? 2 * n : n;
    for (int i = 0; i < count; ++i) pattern.push_back(std::max(s.dash[i % n], 1e-6) / unit);
    pen.setDashPattern(pattern);
    pen.setDashOffset(s.dashPhase / unit);
  }
  return pen;
}

// Splits a PostScript-style font name ("Helvetica-BoldOblique", "Times-Roman") into a family
// and a style.
void ParseFontName(const std::string& name, QFont& font) {
  std::string family = name, style;
  size_t dash = name.find('-');
  if (dash != std::string::npos) {
    family = name.substr(0, dash);
    style = name.substr(dash + 1);
  }
  // MT is cut before PS, so that TimesNewRomanPSMT loses both endings and becomes TimesNewRoman.
  // The length tests keep a family from being cut down to nothing.
  if (family.size() > 2 && family.compare(family.size() - 2, 2, "MT") == 0)
    family.resize(family.size() - 2);  // ArialMT, TimesNewRomanPSMT
  if (family.size() > 2 && family.compare(family.size() - 2, 2, "PS") == 0) family.resize(family.size() - 2);
  // The second family is the fallback when the first is not installed.
  font.setFamilies({QString::fromStdString(family), QStringLiteral("DejaVu Sans")});
  if (style.find("Bold") != std::string::npos) font.setWeight(QFont::Bold);
  if (style.find("Italic") != std::string::npos || style.find("Oblique") != std::string::npos)
    font.setItalic(true);
}

}  // namespace

QtDrawContext::QtDrawContext(QPainter& painter, const DRect& page, double scale)
    : DrawContext(page), painter_(painter) {
  // Paired with the restore in the destructor, so the caller gets its painter back as it was.
  painter_.save();
  // Flips y and puts the top of the page at device y 0. For a page of 200 by 100 at the origin and
  // a scale of 2, the point (10, 30) goes to x = 20 and y = 200 - 60 = 140. The transform the
  // painter already had is applied after that, so a context can be set up on a painter that is
  // itself moved or scaled.
  base_ = QTransform(scale, 0, 0, -scale, -page.x * scale, page.maxY() * scale) *
          painter_.worldTransform();
}

QtDrawContext::~QtDrawContext() {
  while (saveDepth() > 0) restoreGState();
  // The saves that the drawing code left open are undone above, so this restore meets the save of
  // the constructor. The painter must therefore outlive the context.
  painter_.restore();
}

QFont QtDrawContext::fontFor(const std::string& name, double size) {
  // Written as a negation so that NaN also ends up as the smallest size. The limits apply before
  // the key is made, so all sizes beyond them share one cached font.
  if (!(size > 0.01)) size = 0.01;
  if (size > 10000) size = 10000;
  auto key = std::make_pair(name, size);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  QFont font;
  ParseFontName(name, font);
  // A size in user units: the device's resolution turns points into its pixels, and one of its
  // pixels is one user unit before the transform.
  int dpi = painter_.device() ? painter_.device()->logicalDpiY() : 72;
  // At 96 dpi a size of 12 becomes 9 points, which Qt turns back into 9 * 96 / 72 = 12 pixels, and
  // so 12 user units. Without this, text would change its size with the device's resolution.
  font.setPointSizeF(size * 72.0 / (dpi > 0 ? dpi : 72));
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setKerning(false);
  // Glyphs as the text gives them: no ligatures, no kerning (measuring and drawing agree).
  font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::NoSubpixelAntialias | QFont::PreferNoShaping));
  // The cache is emptied as a whole once it holds more than 256 fonts. Callers get copies, so a
  // font in use is not affected.
  if (fonts_.size() > 256) fonts_.clear();
  fonts_.emplace(key, font);
  return font;
}

// The painter's stack is what brings back an outer clip on restore; applyState does not set the
// clip.
void QtDrawContext::onSave() { painter_.save(); }

void QtDrawContext::onRestore() { painter_.restore(); }

void QtDrawContext::applyState(const GraphicsState& s, const AffineTransform& userToBase) {
  // Qt applies the left factor first: user space to the base space, then base space to the device.
  painter_.setWorldTransform(ToQTransform(userToBase) * base_);
  painter_.setOpacity(s.alpha);
  painter_.setRenderHint(QPainter::Antialiasing, s.antialias);
  painter_.setRenderHint(QPainter::TextAntialiasing, s.antialias);
  painter_.setRenderHint(QPainter::SmoothPixmapTransform,
                         s.interpolation != InterpolationQuality::None);
}

void QtDrawContext::onClip(const DrawPath& path, FillRule rule, const GraphicsState& s) {
  // The clip path is read through the current world transform, so the transform has to be set
  // first.
  applyState(s, s.ctm);
  // The first clip replaces and later ones intersect, so clips can only shrink the area until a
  // restore brings back the earlier one.
  painter_.setClipPath(ToQPath(path, rule),
                       painter_.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void QtDrawContext::onStroke(const DrawPath& path, const GraphicsState& s) {
  applyState(s, s.ctm);
  painter_.strokePath(ToQPath(path, FillRule::Winding), PenFor(s, s.strokeColor));
}

void QtDrawContext::onFill(const DrawPath& path, FillRule rule, const GraphicsState& s) {
  applyState(s, s.ctm);
  painter_.fillPath(ToQPath(path, rule), QBrush(ToQColor(s.fillColor)));
}

void QtDrawContext::onShowText(std::string_view utf8, const AffineTransform& textMatrix,
                               TextMode mode, const GraphicsState& s) {
  applyState(s, s.ctm);
  // Glyphs are drawn y-down: flip them back into the y-up glyph space.
  painter_.setWorldTransform(QTransform(1, 0, 0, -1, 0, 0) * ToQTransform(textMatrix.then(s.ctm)) *
                             base_);
  QFont font = fontFor(s.font, s.fontSize);
  QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  // Plain filling can go through the text engine; the other modes need the letters as outlines for
  // the stroke.
  if (mode == TextMode::Fill) {
    painter_.setFont(font);
    painter_.setPen(ToQColor(s.fillColor));
    painter_.drawText(QPointF(0, 0), text);
    return;
  }
  QPainterPath glyphs;
  glyphs.addText(0, 0, font, text);
  // Filled before it is stroked, so that the inner half of the stroke is not covered. The stroke
  // is drawn under the text matrix, which therefore scales the line width too.
  if (mode == TextMode::FillStroke) painter_.fillPath(glyphs, QBrush(ToQColor(s.fillColor)));
  painter_.strokePath(glyphs, PenFor(s, s.strokeColor));
}

double QtDrawContext::onTextAdvance(std::string_view utf8, const std::string& font, double size) {
  // Measured for the painter's device, as the text is drawn: fontFor has made one of its pixels
  // equal to one user unit, so the result needs no conversion.
  QFontMetricsF metrics(fontFor(font, size), painter_.device());
  return metrics.horizontalAdvance(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

FontMetrics QtDrawContext::onFontMetrics(const std::string& font, double size) {
  QFontMetricsF metrics(fontFor(font, size), painter_.device());
  return {metrics.ascent(), metrics.descent(), metrics.leading()};
}

void QtDrawContext::drawQImage(const DRect& r, const QImage& image, const GraphicsState& s) {
  applyState(s, s.ctm);
  // The image's first row at the top of the rectangle.
  painter_.setWorldTransform(QTransform(1, 0, 0, -1, r.x, r.maxY()) * ToQTransform(s.ctm) * base_);
  painter_.drawImage(QRectF(0, 0, r.width, r.height), image,
                     QRectF(0, 0, image.width(), image.height()));
}

void QtDrawContext::onDrawImage(const DRect& r, const PixelImage& image, const GraphicsState& s) {
  // The pixels are used in place; the image holds a share of them for as long as Qt keeps it.
  auto* share = new (std::nothrow) std::shared_ptr<const uint8_t>(image.pixels);
  if (!share) return;
  QImage q(
      image.pixels.get(), image.width, image.height, static_cast<qsizetype>(image.bytesPerRow),
      QImage::Format_RGBA8888_Premultiplied,
      [](void* info) { delete static_cast<std::shared_ptr<const uint8_t>*>(info); }, share);
  // A null image has not taken over the share and will not run the cleanup function, so the share
  // is deleted here.
  if (q.isNull()) {
    delete share;
    return;
  }
  drawQImage(r, q, s);
}

bool QtDrawContext::onDrawEncodedImage(const DRect& r, const std::vector<uint8_t>& data,
                                       const GraphicsState& s) {
  // The length is passed on as an int, so larger data is turned away before the cast.
  if (data.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return false;
  QImage q = QImage::fromData(data.data(), static_cast<int>(data.size()));
  if (q.isNull()) return false;
  drawQImage(r, q, s);
  return true;
}

bool QtDrawContext::onDrawPDFPage(const DRect& r, const std::vector<uint8_t>& data, int page,
                                  const GraphicsState& s) {
  if (data.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return false;
  auto doc = Poppler::Document::loadFromData(
      QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size())));
  if (!doc || doc->isLocked() || page >= doc->numPages()) return false;
  doc->setRenderBackend(Poppler::Document::QPainterBackend);
  doc->setRenderHint(Poppler::Document::Antialiasing, true);
  doc->setRenderHint(Poppler::Document::TextAntialiasing, true);
  std::unique_ptr<Poppler::Page> p = doc->page(page);
  if (!p) return false;
  QSizeF size = p->pageSizeF();  // points
  if (!(size.width() > 0) || !(size.height() > 0)) return false;
  // Poppler draws in points, y down from the top-left corner. This fits the page into r and turns
  // it upright, then applies the user's matrix and the base. For an unrotated page the two flips
  // cancel, which leaves both scales positive.
  QTransform pageToDevice = QTransform(r.width / size.width(), 0, 0, -r.height / size.height(), r.x,
                                        r.maxY()) *
                             ToQTransform(s.ctm) * base_;
  applyState(s, s.ctm);
  // True for a page that is only moved and scaled, with no rotation, shear or mirroring; a
  // viewport can express just that.
  if (pageToDevice.type() <= QTransform::TxScale && pageToDevice.m11() > 0 && pageToDevice.m22() > 0) {
    // Poppler sets world transforms of its own, so the placement goes into the view transform,
    // which it leaves alone. That one takes integer rectangles: the page is rendered at K times
    // 72 dpi and a fine window grid keeps the placement error below 1/(2K) of the scale.
    constexpr int kGrid = 1 << 16;
    constexpr double kK = 4;
    auto axis = [&](double scale, double shift, int& viewportStart, int& viewportLength,
                    int& windowStart) {
      // The whole pixels of the shift go into the viewport, the rest into the window. With a scale
      // of 1 and a shift of 10.6 the viewport starts at 10 and is 16384 long, so a unit is 0.25
      // pixels. The window starts at -round(0.6 / 0.25) = -2, and the page's origin lands on 10 +
      // 2 * 0.25 = 10.5.
      viewportStart = static_cast<int>(std::floor(shift));
      viewportLength = static_cast<int>(std::lround(scale * kGrid / kK));
      double unit = static_cast<double>(viewportLength) / kGrid;  // device pixels per unit
      windowStart = -static_cast<int>(std::lround((shift - viewportStart) / unit));
    };
    int vx, vw, wx, vy, vh, wy;
    axis(pageToDevice.m11(), pageToDevice.dx(), vx, vw, wx);
    axis(pageToDevice.m22(), pageToDevice.dy(), vy, vh, wy);
    // Nothing to see counts as drawn, so it is not reported as a failure.
    if (vw < 1 || vh < 1) return true;  // smaller than a pixel
    // The view transform now holds the whole placement; a world transform left in place would be
    // applied on top of it.
    painter_.setWorldTransform(QTransform());
    painter_.setWindow(wx, wy, kGrid, kGrid);
    painter_.setViewport(vx, vy, vw, vh);
    bool ok = p->renderToPainter(&painter_, 72 * kK, 72 * kK);
    // applyState sets the world transform only, so later drawing would still go through this
    // window if it stayed on. The result is kept in ok first, so this also happens when rendering
    // fails.
    painter_.setViewTransformEnabled(false);
    return ok;
  }
  // Rotated or flipped: the page is recorded as vector operations and played back through the
  // painter with the whole transform.
  QPicture picture;
  {
    // The block ends the recorder, and with it the recording, before the picture is played back.
    // At 72 dpi one recorded unit is one point, as pageToDevice expects.
    QPainter recorder(&picture);
    if (!p->renderToPainter(&recorder, 72, 72)) return false;
  }
  // Playback scales by the device's resolution over the picture's: undo that.
  int deviceDpi = painter_.device() ? painter_.device()->logicalDpiX() : 0;
  // For a picture at 96 dpi on a device at 72, playback scales by 0.75 and k is 96 / 72 = 1.333,
  // which cancels it. As the left factor it is applied before the placement.
  double k = deviceDpi > 0 ? static_cast<double>(picture.logicalDpiX()) / deviceDpi : 1;
  painter_.setWorldTransform(QTransform::fromScale(k, k) * pageToDevice);
  painter_.drawPicture(QPointF(0, 0), picture);
  return true;
}

std::optional<QImage> RenderImage(double width, double height, double scale,
                                  const std::function<void(DrawContext&)>& draw,
                                  const std::optional<Color>& background) {
  // Rounded up so that a part of a pixel at the edge is kept: a width of 100.2 at a scale of 2
  // gives 201 pixels. The page's top edge stays on the first row, so the surplus falls at the
  // right and the bottom.
  double w = std::ceil(width * scale), h = std::ceil(height * scale);
  // Written so that NaN fails as well. The cap is 2^28 pixels, which is 1 GiB at four bytes each,
  // and it also keeps both casts to int in range.
  if (!(w >= 1 && h >= 1 && w * h <= 1 << 28)) return std::nullopt;
  QImage image(static_cast<int>(w), static_cast<int>(h), QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return std::nullopt;
  image.fill(background ? ToQColor(*background) : QColor(Qt::transparent));
  QPainter painter(&image);
  {
    // The block ends the context, which restores the painter, before the painter is ended.
    QtDrawContext ctx(painter, {0, 0, width, height}, scale);
    draw(ctx);
  }
  painter.end();
  return image;
}

bool PaintPages(QPagedPaintDevice& device, double width, double height, int pageCount,
                const std::function<void(DrawContext&, int)>& draw) {
  QPainter painter;
  if (!painter.begin(&device)) return false;
  // Points to device units: a device at 144 dpi gives a scale of 2.
  double scale = device.logicalDpiX() / 72.0;
  for (int i = 0; i < pageCount; ++i) {
    // begin has already opened the first page, so a new one is asked for only from the second on.
    if (i > 0 && !device.newPage()) return false;
    // A new context for each page, so that no matrix, clip or open save carries over to the next.
    QtDrawContext ctx(painter, {0, 0, width, height}, scale);
    draw(ctx, i);
  }
  return painter.end();
}

std::vector<uint8_t> RenderPDF(double width, double height, int pageCount,
                               const std::function<void(DrawContext&, int)>& draw,
                               const std::string& title) {
  if (!(width > 0 && height > 0) || pageCount < 1) return {};
  // Declared outside the block, so that the writer and the buffer are gone before the bytes are
  // copied out. An empty result stands for each failure.
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return {};
    QPdfWriter writer(&buffer);
    // Makes the scale in PaintPages 72 / 72 = 1, so one unit of the writer is one point.
    writer.setResolution(72);
    writer.setCreator(QStringLiteral("Vosk"));
    if (!title.empty()) writer.setTitle(QString::fromStdString(title));
    // An exact match keeps Qt from snapping a page of nearly standard size to the standard one.
    // With no margins, the drawing area is the whole page.
    QPageLayout layout(QPageSize(QSizeF(width, height), QPageSize::Point, QString(),
                                 QPageSize::ExactMatch),
                       QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    layout.setMinimumMargins(QMarginsF(0, 0, 0, 0));
    if (!writer.setPageLayout(layout)) return {};
    if (!PaintPages(writer, width, height, pageCount, draw)) return {};
  }
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// --- picture sizes

std::optional<PixelSize> QtDrawContext::onImagePixelSize(const std::vector<uint8_t>& data) {
  if (data.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return std::nullopt;
  // Wraps the caller's bytes without copying them; data outlives the buffer and the reader, which
  // are both local.
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()),
                                             static_cast<qsizetype>(data.size()));
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
  // The reader keeps its allocation limit: a picture too large to decode has no size here.
  QImageReader reader(&buffer);
  if (!reader.canRead()) return std::nullopt;
  // Normally read from the header alone, which is much cheaper than decoding the picture.
  QSize size = reader.size();
  if (!size.isValid()) {
    QImage image = reader.read();  // formats that tell their size only by decoding
    if (image.isNull()) return std::nullopt;
    size = image.size();
  }
  if (size.width() <= 0 || size.height() <= 0) return std::nullopt;
  return PixelSize{size.width(), size.height()};
}

std::optional<DRect> QtDrawContext::onPDFMediaBox(const std::vector<uint8_t>& data, int page) {
  if (data.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return std::nullopt;
  auto doc = Poppler::Document::loadFromData(
      QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size())));
  if (!doc || doc->isLocked() || page >= doc->numPages()) return std::nullopt;
  std::unique_ptr<Poppler::Page> p = doc->page(page);
  if (!p) return std::nullopt;
  QSizeF size = p->pageSizeF();  // points, as the page is drawn
  // The origin is given as 0, 0, and the size is the one onDrawPDFPage fits into its rectangle, so
  // proportions worked out from it match the drawing.
  return DRect{0, 0, size.width(), size.height()};
}

// --- text frames

std::unique_ptr<QTextLayout> QtDrawContext::layoutText(const TextFrame& frame, double width,
                                                       double maxHeight, DPoint& size) {
  QString text;
  QList<QTextLayout::FormatRange> formats;
  for (const TextRun& run : frame.runs) {
    QString part = QString::fromUtf8(run.text.data(), static_cast<qsizetype>(run.text.size()));
    // Paragraph breaks become line separators, which the layout breaks at.
    part.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    // Pairs of CR and LF are already replaced at this point; taken one by one they would give two
    // breaks.
    part.replace(QChar('\r'), QChar::LineSeparator);
    part.replace(QChar('\n'), QChar::LineSeparator);
    QTextLayout::FormatRange range;
    // Counted in UTF-16 units of the converted text, not in the bytes of the run: an "é" is two
    // bytes in UTF-8 but one unit here. Each run gets exactly one range, even an empty run, and
    // onDrawTextFrame relies on that order.
    range.start = static_cast<int>(text.size());
    range.length = static_cast<int>(part.size());
    QFont font = fontFor(run.font, run.size);
    // font is a copy, so the styles set here do not reach the cached font.
    if (run.style.bold) font.setBold(true);
    if (run.style.italic) font.setItalic(true);
    if (run.style.condensed) font.setStretch(QFont::Condensed);
    range.format.setFont(font);
    range.format.setFontUnderline(run.style.underline);
    // Outlined letters are drawn unfilled here and stroked glyph by glyph after the line.
    range.format.setForeground(QBrush(run.style.outline ? QColor(Qt::transparent) : ToQColor(run.color)));
    range.format.setUnderlineColor(ToQColor(run.color));
    formats.push_back(range);
    text += part;
  }
  // At least one run is needed here; its font is the layout's default.
  const TextRun& first = frame.runs.front();
  auto layout = std::make_unique<QTextLayout>(text, fontFor(first.font, first.size), painter_.device());
  layout->setFormats(formats);
  QTextOption option;
  option.setWrapMode(width > 0 ? QTextOption::WordWrap : QTextOption::NoWrap);
  // Without a width there is nothing to align within, so such text is set from the left whatever
  // the frame asks for.
  option.setAlignment(width <= 0 || frame.alignment == TextAlignment::Left ? Qt::AlignLeft
                      : frame.alignment == TextAlignment::Center         ? Qt::AlignHCenter
                                                                         : Qt::AlignRight);
  layout->setTextOption(option);
  layout->setCacheEnabled(true);
  size = {};
  layout->beginLayout();
  for (;;) {
    QTextLine line = layout->createLine();
    if (!line.isValid()) break;
    // Unwrapped text gets a line wide enough to hold it, and then breaks at line separators only.
    line.setLineWidth(width > 0 ? width : 1e7);
    if (maxHeight > 0 && size.y + line.height() > maxHeight) {
      line.setPosition(QPointF(0, 1e9));  // below the frame: never drawn
      break;
    }
    line.setPosition(QPointF(0, size.y));
    // The width is that of the widest line as set, not the width the frame offers.
    size.x = std::max(size.x, line.naturalTextWidth());
    size.y += line.height();
  }
  layout->endLayout();
  return layout;
}

DPoint QtDrawContext::onTextFrameSize(const TextFrame& frame, double width, double maxHeight) {
  DPoint size;
  if (frame.runs.empty()) return size;
  // The same layout as for drawing, made only for its size, so a frame measured here breaks its
  // lines as it will when drawn at that width.
  layoutText(frame, width, maxHeight, size);
  return size;
}

void QtDrawContext::onDrawTextFrame(const TextFrame& frame, const DRect& r, const GraphicsState& s) {
  DPoint size;
  auto layout = layoutText(frame, r.width, r.height, size);
  applyState(s, s.ctm);
  // Lines go down from the top-left corner of r.
  painter_.setWorldTransform(QTransform(1, 0, 0, -1, r.x, r.maxY()) * ToQTransform(s.ctm) * base_);
  const QList<QTextLayout::FormatRange> formats = layout->formats();
  for (int i = 0; i < layout->lineCount(); ++i) {
    QTextLine line = layout->lineAt(i);
    if (line.y() >= 1e8) continue;
    line.draw(&painter_, QPointF(0, 0));
    size_t k = 0;
    for (const QTextLayout::FormatRange& range : formats) {
      // The formats stand in the order of the runs, one for each, so counting along finds the run
      // of a range.
      const TextRun& run = frame.runs[k++];
      if (!run.style.outline) continue;
      QPen pen(ToQColor(run.color));
      // Set in proportion to the run's size, so outlined letters look alike at each size.
      pen.setWidthF(kOutlineWidth * run.size);
      // Gives just the glyphs of this run that stand on this line; a run that wraps is outlined
      // piece by piece, line after line.
      for (const QGlyphRun& glyphs : line.glyphRuns(range.start, range.length)) {
        const QRawFont font = glyphs.rawFont();
        const QList<quint32> indexes = glyphs.glyphIndexes();
        const QList<QPointF> positions = glyphs.positions();
        QPainterPath outline;
        for (qsizetype g = 0; g < indexes.size() && g < positions.size(); ++g)
          outline.addPath(font.pathForGlyph(indexes[g]).translated(positions[g]));
        painter_.strokePath(outline, pen);
      }
    }
  }
}
