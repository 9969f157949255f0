// The QPainter drawing context, offscreen: orientation, dashes, fill rules, PDF output, and the
// recording backend against what Qt really draws.
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <algorithm>
#include <cmath>

#include "platform/qt/qtdrawcontext.h"
#include "platform/recordingcontext.h"
#include "tests/support/testsupport.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

void EnsureApp() {
  static int argc = 1;
  static char name[] = "test_platform";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

// Whether a pixel is clearly inked (darker than mid grey) on a white page.
bool Inked(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

// The bounding box of inked pixels, in image pixels (y down): left, top, right, bottom.
QRect InkBox(const QImage& image) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (Inked(image, x, y)) box |= QRect(x, y, 1, 1);
  return box;
}

std::string RunTool(const QString& tool, const QStringList& args) {
  QProcess p;
  p.start(tool, args);
  if (!p.waitForFinished(30000)) return {};
  return p.readAllStandardOutput().toStdString();
}

std::vector<uint8_t> TextPDF(const std::string& words) {
  return RenderPDF(400, 300, 1, [&](DrawContext& ctx, int) {
    ctx.selectFont("DejaVu Sans", 14);
    ctx.showTextAtPoint(20, 250, words);
  });
}

}  // namespace

TEST(QtDrawContext, YUpRectangleLandsAtTheBottomLeftOfTheImage) {
  EnsureApp();
  auto image = RenderImage(100, 50, 2, [](DrawContext& ctx) {
    ctx.setFillColor({1, 0, 0, 1});
    ctx.fillRect({0, 0, 10, 10});
  });
  ASSERT_TRUE(image);
  ASSERT_EQ(image->size(), QSize(200, 100));
  EXPECT_EQ(image->pixelColor(5, 95), QColor(255, 0, 0));  // near the bottom-left corner
  EXPECT_EQ(image->pixelColor(5, 5), QColor(255, 255, 255));
  EXPECT_EQ(InkBox(*image), QRect(0, 80, 20, 20));
}

TEST(QtDrawContext, TextRotatedByPlusNinetyDegreesReadsUpward) {
  EnsureApp();
  double advance = 0;
  auto image = RenderImage(100, 100, 1, [&](DrawContext& ctx) {
    ctx.selectFont("DejaVu Sans", 12);
    advance = ctx.textAdvance("Lxxxxx");
    ctx.setTextMatrix(AffineTransform::Rotation(kPi / 2));
    ctx.showTextAtPoint(50, 10, "Lxxxxx");
  });
  ASSERT_TRUE(image);
  QRect ink = InkBox(*image);
  // The baseline runs up from (50, 10); the glyphs stand to its left.
  EXPECT_GT(ink.height(), 2 * ink.width());
  EXPECT_NEAR(ink.bottom(), 100 - 10, 2);
  EXPECT_NEAR(ink.top(), 100 - 10 - advance, 3);
  EXPECT_LE(ink.right(), 50);
  EXPECT_GE(ink.left(), 50 - 12);
  // The L comes first, at the bottom: its stem, taller than the x's, is the ink farthest from the
  // baseline, and it lies in the lowest glyph cell.
  int farRow = -1;
  for (int y = ink.bottom(); y >= ink.top() && farRow < 0; --y)
    if (Inked(*image, ink.left(), y)) farRow = y;
  EXPECT_GT(farRow, ink.bottom() - 8);
}

TEST(QtDrawContext, DashLengthsAreInUserUnits) {
  EnsureApp();
  auto image = RenderImage(60, 20, 2, [](DrawContext& ctx) {
    ctx.setShouldAntialias(false);
    ctx.setLineWidth(3);
    ctx.setLineDash(0, {4, 4});
    ctx.strokeLine(0, 10, 48, 10);
  });
  ASSERT_TRUE(image);
  // Along the line's middle row: runs of 4 points (8 pixels) on and off, butt caps.
  std::vector<int> runs;
  int y = 20, run = 0;
  bool on = Inked(*image, 0, y);
  ASSERT_TRUE(on);
  for (int x = 0; x < 96; ++x) {
    if (Inked(*image, x, y) == on) {
      ++run;
    } else {
      runs.push_back(run);
      run = 1;
      on = !on;
    }
  }
  runs.push_back(run);
  ASSERT_EQ(runs.size(), 12u);
  for (int r : runs) EXPECT_NEAR(r, 8, 1);
  EXPECT_FALSE(Inked(*image, 97, y));  // no cap beyond the end
  // The line is 3 points (6 pixels) thick.
  int thick = 0;
  for (int yy = 0; yy < image->height(); ++yy) thick += Inked(*image, 2, yy);
  EXPECT_NEAR(thick, 6, 1);
}

TEST(QtDrawContext, SelfIntersectingPathFillsNonZeroUnlessEvenOddIsAsked) {
  EnsureApp();
  DrawPath star;  // a pentagram around (50, 50): its centre is wound twice
  for (int i = 0; i < 5; ++i) {
    double a = kPi / 2 + i * 4 * kPi / 5;
    if (i == 0)
      star.moveTo(50 + 40 * std::cos(a), 50 + 40 * std::sin(a));
    else
      star.lineTo(50 + 40 * std::cos(a), 50 + 40 * std::sin(a));
  }
  star.closeSubpath();
  for (FillRule rule : {FillRule::Winding, FillRule::EvenOdd}) {
    auto image = RenderImage(100, 100, 1, [&](DrawContext& ctx) {
      if (rule == FillRule::Winding)
        ctx.fillPath(star);  // the default rule
      else
        ctx.fillPath(star, rule);
    });
    ASSERT_TRUE(image);
    EXPECT_EQ(Inked(*image, 50, 50), rule == FillRule::Winding);
    EXPECT_TRUE(Inked(*image, 50, 100 - 85));  // the top point is filled either way
  }
}

TEST(QtDrawContext, PdfPagesHaveTheirExactSizeAndTextAndEmbeddedPagesStayVector) {
  EnsureApp();
  TempDir dir;
  std::vector<uint8_t> inner = TextPDF("embedded words");
  ASSERT_FALSE(inner.empty());
  std::vector<uint8_t> outer = RenderPDF(500, 320, 2, [&](DrawContext& ctx, int page) {
    ctx.selectFont("DejaVu Sans", 12);
    ctx.showTextAtPoint(30, 290, page == 0 ? "Vosk page one" : "second page");
    if (page == 0) {
      EXPECT_TRUE(ctx.drawPDFPage({50, 20, 200, 150}, inner));
    } else {
      // Turned a quarter left: the words (at the top of the page) read upward at the left.
      ctx.translateCTM(400, 50);
      ctx.rotateCTM(kPi / 2);
      EXPECT_TRUE(ctx.drawPDFPage({0, 0, 200, 150}, inner));
    }
  });
  ASSERT_FALSE(outer.empty());
  WriteTestFile(dir.file("out.pdf"), std::string(outer.begin(), outer.end()));
  std::string info = RunTool("pdfinfo", {QString::fromStdString(dir.file("out.pdf"))});
  EXPECT_NE(info.find(" 500 x 320 pts"), std::string::npos) << info;
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  std::string text = RunTool("pdftotext", {QString::fromStdString(dir.file("out.pdf")), "-"});
  EXPECT_NE(text.find("Vosk page one"), std::string::npos) << text;
  EXPECT_NE(text.find("second page"), std::string::npos) << text;
  // The inner page came through as vector drawing, not as pixels, scaled into its rectangle:
  // its words (at 20, 250 of a 400 x 300 page) stand at 60, 145 of the outer page.
  std::string images = RunTool("pdfimages", {"-list", QString::fromStdString(dir.file("out.pdf"))});
  EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 2) << images;  // the header alone
  RunTool("pdftoppm", {"-f", "1", "-l", "1", "-r", "72", "-png", "-singlefile",
                       QString::fromStdString(dir.file("out.pdf")), QString::fromStdString(dir.file("page"))});
  QImage page(QString::fromStdString(dir.file("page.png")));
  ASSERT_EQ(page.size(), QSize(500, 320));
  QRect ink = InkBox(page.copy(50, 150, 200, 150)).translated(50, 150);
  EXPECT_NEAR(ink.left(), 60, 2);
  EXPECT_NEAR(ink.bottom(), 320 - 145, 3);
  EXPECT_LT(ink.right(), 50 + 200 / 2);  // half size: the words end well inside the rectangle
  RunTool("pdftoppm", {"-f", "2", "-l", "2", "-r", "72", "-png", "-singlefile",
                       QString::fromStdString(dir.file("out.pdf")), QString::fromStdString(dir.file("turned"))});
  QImage turned(QString::fromStdString(dir.file("turned.png")));
  ASSERT_EQ(turned.size(), QSize(500, 320));
  // The page spans x 250-400, y 50-250; its words run up from (400 - 125, 50 + 10).
  QRect words = InkBox(turned.copy(250, 320 - 250, 150, 200)).translated(250, 320 - 250);
  EXPECT_NEAR(words.right(), 400 - 125, 3);
  EXPECT_NEAR(words.bottom(), 320 - 60, 3);
  EXPECT_GT(words.height(), 3 * words.width());

  RecordingDrawContext rec;
  EXPECT_TRUE(rec.drawPDFPage({0, 0, 10, 10}, inner));
  auto image = RenderImage(10, 10, 1, [&](DrawContext& ctx) {
    std::vector<uint8_t> junk{'%', 'P', 'D', 'F', 'x'};
    EXPECT_FALSE(ctx.drawPDFPage({0, 0, 10, 10}, junk));
    EXPECT_FALSE(ctx.drawPDFPage({0, 0, 10, 10}, inner, 3));
    EXPECT_FALSE(ctx.drawEncodedImage({0, 0, 10, 10}, junk));
  });
  EXPECT_TRUE(image);
}

TEST(QtDrawContext, ImagesStandUprightInTheirRectangle) {
  EnsureApp();
  // Two rows: red on top, blue below.
  auto pixels = std::shared_ptr<uint8_t>(new uint8_t[8]{255, 0, 0, 255, 0, 0, 255, 255},
                                         std::default_delete<uint8_t[]>());
  PixelImage picture{1, 2, 4, pixels};
  auto image = RenderImage(40, 40, 1, [&](DrawContext& ctx) {
    ctx.setInterpolationQuality(InterpolationQuality::None);
    ctx.drawImage({10, 10, 20, 20}, picture);
  });
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixelColor(20, 40 - 25), QColor(255, 0, 0));
  EXPECT_EQ(image->pixelColor(20, 40 - 15), QColor(0, 0, 255));
  EXPECT_EQ(image->pixelColor(20, 40 - 35), QColor(255, 255, 255));
}

TEST(QtDrawContext, RecordingOfASceneMatchesWhatQPainterDrew) {
  EnsureApp();
  auto scene = [](DrawContext& ctx) {
    ctx.saveGState();
    ctx.translateCTM(20, 30);
    ctx.scaleCTM(2, 1.5);
    ctx.setFillColor({0, 0.5, 0, 1});
    ctx.fillRect({0, 0, 10, 10});  // base (20, 30) - (40, 45)
    ctx.rotateCTM(kPi / 2);
    ctx.setFillColor({0, 0, 1, 1});
    ctx.fillRect({0, -30, 8, 8});  // base x 64-80, y 30-42
    ctx.restoreGState();
    ctx.clipToRect({100, 0, 50, 50});
    ctx.setFillColor({1, 0, 0, 1});
    ctx.fillRect({90, 10, 40, 20});  // clipped on its left: base x 100-130
    ctx.selectFont("DejaVu Sans", 10);
    ctx.setFillColor({0, 0, 0, 1});
    ctx.showTextAtPoint(105, 40, "Hi");
  };
  RecordingDrawContext rec({0, 0, 160, 60});
  scene(rec);
  auto image = RenderImage(160, 60, 1, scene);
  ASSERT_TRUE(image);
  auto fills = rec.opsOf(DrawOp::Kind::Fill);
  ASSERT_EQ(fills.size(), 3u);
  for (const DrawOp* op : fills) {
    DRect box = IntersectRects(op->path.boundingBox(), op->state.clipBox);
    QRgb expected = QColor::fromRgbF(op->state.fillColor.red, op->state.fillColor.green,
                                     op->state.fillColor.blue).rgb();
    // Inside the recorded (clipped) box the colour is there; just outside it is not.
    int cx = static_cast<int>(box.x + box.width / 2), cy = static_cast<int>(60 - (box.y + box.height / 2));
    EXPECT_EQ(image->pixel(cx, cy), expected) << box.x << "," << box.y;
    EXPECT_NE(image->pixel(static_cast<int>(box.x) - 2, cy), expected);
    EXPECT_NE(image->pixel(static_cast<int>(box.maxX()) + 1, cy), expected);
    EXPECT_NE(image->pixel(cx, static_cast<int>(60 - box.maxY()) - 2), expected);
  }
  DRect rotated = fills[1]->path.boundingBox();
  EXPECT_NEAR(rotated.x, 64, 1e-9);
  EXPECT_NEAR(rotated.y, 30, 1e-9);
  EXPECT_NEAR(rotated.width, 16, 1e-9);
  EXPECT_NEAR(rotated.height, 12, 1e-9);
  auto texts = rec.opsOf(DrawOp::Kind::Text);
  ASSERT_EQ(texts.size(), 1u);
  // The text's ink starts at the recorded origin and sits on its baseline.
  QImage textArea = image->copy(100, 0, 60, 60 - 35);
  QRect ink = InkBox(textArea);
  EXPECT_NEAR(ink.left() + 100, texts[0]->origin.x, 2);
  EXPECT_NEAR(ink.bottom(), 60 - texts[0]->origin.y, 1.5);
}

namespace {

// One run of large text drawn as a frame from the top-left corner of a 300 x 120 page.
QImage StyledRun(const std::string& text, const TextStyle& style) {
  TextFrame frame;
  frame.runs.push_back({text, "DejaVu Sans", 72, {0, 0, 0, 1}, style});
  auto image = RenderImage(300, 120, 1, [&](DrawContext& ctx) { ctx.drawTextFrame(frame, {10, 0, 290, 110}); });
  return image ? *image : QImage();
}

int64_t InkCount(const QImage& image) {
  int64_t n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += Inked(image, x, y);
  return n;
}

}  // namespace

TEST(QtDrawContext, TextFrameRunsTakeTheirStyles) {
  EnsureApp();
  const QImage plain = StyledRun("I", {});
  const QRect stem = InkBox(plain);
  ASSERT_GT(stem.width(), 6);
  ASSERT_GT(stem.height(), 40);
  // Outlined letters are stroked, not filled: the middle of the stem stays white, its edges inked
  // with a line 3 % of 72 points wide.
  const QImage outlined = StyledRun("I", {.outline = true});
  const QPoint middle = stem.center();
  EXPECT_TRUE(Inked(plain, middle.x(), middle.y()));
  EXPECT_FALSE(Inked(outlined, middle.x(), middle.y()));
  EXPECT_LT(InkCount(outlined), InkCount(plain));
  EXPECT_GT(InkCount(outlined), InkCount(plain) / 3);
  EXPECT_NEAR(InkBox(outlined).left(), stem.left(), 2);
  // Bold inks more; italic leans the stem to the right at its top; underline adds a bar below.
  EXPECT_GT(InkCount(StyledRun("I", {.bold = true})), InkCount(plain) * 5 / 4);
  const QImage italic = StyledRun("I", {.italic = true});
  auto firstInk = [](const QImage& image, int y) {
    for (int x = 0; x < image.width(); ++x)
      if (Inked(image, x, y)) return x;
    return -1;
  };
  const QRect lean = InkBox(italic);
  EXPECT_GT(firstInk(italic, lean.top() + 2) - firstInk(italic, lean.bottom() - 2), 5);
  const QImage underlined = StyledRun("I", {.underline = true});
  EXPECT_GT(InkBox(underlined).bottom(), stem.bottom() + 2);
  // Condensed letters are no wider than the plain ones (narrower where the font has the face).
  EXPECT_LE(InkBox(StyledRun("MMM", {.condensed = true})).width(), InkBox(StyledRun("MMM", {})).width());
}

TEST(QtDrawContext, TextFramesWrapAndStopAtTheirDepthAsRecorded) {
  EnsureApp();
  TextFrame frame;
  frame.runs.push_back({"one two three four five six seven eight", "DejaVu Sans", 12, {0, 0, 0, 1}, {}});
  frame.runs.push_back({" nine", "DejaVu Sans", 12, {1, 0, 0, 1}, {.bold = true}});
  DPoint all{}, shallow{};
  auto image = RenderImage(200, 200, 1, [&](DrawContext& ctx) {
    all = ctx.textFrameSize(frame, 80);
    shallow = ctx.textFrameSize(frame, 80, 30);
    ctx.drawTextFrame(frame, {0, 200 - 30, 80, 30});
  });
  ASSERT_TRUE(image);
  ASSERT_GT(all.y, 60);  // several lines of about 14 points
  EXPECT_LE(all.x, 80);
  EXPECT_LE(shallow.y, 30);
  EXPECT_GE(shallow.y, 25);
  // Only the lines that fit in 30 points are drawn.
  EXPECT_LE(InkBox(*image).bottom(), 31);
}

TEST(QtDrawContext, PicturesTellTheirPixelSizeAndPdfPagesTheirMediaBox) {
  EnsureApp();
  QImage source(37, 21, QImage::Format_RGB32);
  source.fill(Qt::green);
  RecordingDrawContext rec;
  auto image = RenderImage(10, 10, 1, [&](DrawContext& ctx) {
    for (const char* format : {"PNG", "JPEG", "TIFF"}) {
      QByteArray bytes;
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      ASSERT_TRUE(source.save(&buffer, format)) << format;
      std::vector<uint8_t> data(bytes.begin(), bytes.end());
      EXPECT_EQ(ctx.imagePixelSize(data), (PixelSize{37, 21})) << format;
      EXPECT_EQ(rec.imagePixelSize(data), (PixelSize{37, 21})) << format;
      data.resize(data.size() / 8);  // a truncated header or body
      if (std::string(format) == "PNG") data.resize(20);
      EXPECT_FALSE(rec.imagePixelSize(data)) << format;
    }
    std::vector<uint8_t> pdf = RenderPDF(2000, 1000, 1, [](DrawContext& c, int) { c.fillRect({0, 0, 5, 5}); });
    for (DrawContext* c : {static_cast<DrawContext*>(&ctx), static_cast<DrawContext*>(&rec)}) {
      auto box = c->pdfMediaBox(pdf);
      ASSERT_TRUE(box);
      EXPECT_NEAR(box->width, 2000, 0.5);
      EXPECT_NEAR(box->height, 1000, 0.5);
      EXPECT_FALSE(c->pdfMediaBox(pdf, 1));
      std::vector<uint8_t> junk{'%', 'P', 'D', 'F', '-', 'x'};
      EXPECT_FALSE(c->pdfMediaBox(junk));
      EXPECT_FALSE(c->imagePixelSize(junk));
      EXPECT_FALSE(c->imagePixelSize({}));
    }
    // A PNG header claiming 60000 x 60000 pixels: its size is told, its pixels stay undecoded
    // (the reader keeps its allocation limit).
    std::vector<uint8_t> huge{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                              0, 0, 0xEA, 0x60, 0, 0, 0xEA, 0x60, 8, 6, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(rec.imagePixelSize(huge), (PixelSize{60000, 60000}));
    EXPECT_FALSE(ctx.drawEncodedImage({0, 0, 10, 10}, huge));
    // A page without width is not drawable.
    std::string flat = "%PDF-1.4\n1 0 obj << /Type /Page /MediaBox [0 0 0 300] >> endobj\n";
    EXPECT_FALSE(rec.pdfMediaBox(std::vector<uint8_t>(flat.begin(), flat.end())));
  });
  EXPECT_TRUE(image);
}
