// Notes drawn into the recording context: placement, visibility, the boxes drawing settles and
// the shapes of each kind.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <cmath>

#include "document/notedrawing.h"
#include "platform/bitmapcontext.h"
#include "platform/qt/qtbitmap.h"
#include "platform/qt/qtdrawcontext.h"
#include "platform/recordingcontext.h"
#include "platform/textcodec.h"
#include "tests/document/dochelpers.h"
#include "tests/document/notefixture.h"

namespace {

void EnsureApp() {
  static int argc = 1;
  static char name[] = "test_document";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

Note& Add(NoteDoc& d, uint8_t type, NoteRect rect, uint32_t flags = 0) {
  auto n = std::make_unique<Note>();
  n->type = type;
  n->rect = rect;
  n->flags = flags;
  n->font = "Helvetica";
  n->fontSize = 10;
  n->content = std::make_shared<NoteBytes>(8, 0);
  d.doc.notes.push_back(std::move(n));
  return *d.doc.notes.back();
}

void SetText(Note& n, const std::u16string& text) { n.content = CreateUnicodeData(text); }

void Draw(NoteDoc& d, RecordingDrawContext& ctx) { DrawAllNotes(d.doc, ctx, d.layout()); }

// The page point (y up) of a box point (y down) of the 700-point page.
DPoint Up(double x, double y) { return {x, 700 - y}; }

}  // namespace

TEST(NoteDrawing, WhichNotesAreDrawnAndTheFlagsTheyKeep) {
  struct Case {
    const char* name;
    bool twoD;
    uint32_t mode, flags;
    uint8_t type;
    NotePoint main;
    bool drawn;
  };
  const uint32_t both = kModeLabels | kModeNotes;
  const Case cases[] = {
      {"free, notes shown", true, kModeNotes, 0, kNoteFrame, {}, true},
      {"free, only labels", true, kModeLabels, 0, kNoteFrame, {}, false},
      {"anchored, only notes", true, kModeNotes, kNoteAnchored, kNoteFrame, {5, 5}, false},
      {"anchored inside", true, both, kNoteAnchored, kNoteFrame, {5, 5}, true},
      {"anchored within 8 points", true, both, kNoteAnchored, kNoteFrame, {10.1, 5}, true},
      {"anchored beyond X", true, both, kNoteAnchored, kNoteFrame, {12, 5}, false},
      {"anchored beyond Y", true, both, kNoteAnchored, kNoteFrame, {5, -3}, false},
      {"1D note on a 2D plot", true, both, kNoteAnchored | kNote1D, kNoteFrame, {5, 5}, false},
      {"third dimension on a 2D plot", true, both, kNoteAnchored | kNoteZasX, kNoteFrame, {5, 5}, false},
      {"arrow beyond X", true, both, kNoteAnchored, kNoteArrow, {40, 5}, true},
      {"pending box beyond X", true, both, kNoteAnchored | kNoteResize, kNoteFrame, {40, 5}, true},
      {"1D note on a 1D plot", false, both, kNoteAnchored | kNote1D, kNoteFrame, {5, 1e6}, true},
      {"2D note on a 1D plot", false, both, kNoteAnchored, kNoteFrame, {5, 5}, false},
      {"cut", true, both, kNoteCut, kNoteFrame, {}, false},
  };
  for (const Case& c : cases) {
    NoteDoc d(c.twoD, c.mode);
    Note& n = Add(d, c.type, {100, 100, 150, 200}, c.flags | kNoteDrawn | kNoteSelected | kNoteRectangular);
    n.main = c.main;
    n.aux = {c.main.x + 1, c.main.y + 1};
    RecordingDrawContext ctx;
    Draw(d, ctx);
    EXPECT_EQ(!ctx.ops.empty(), c.drawn) << c.name;
    EXPECT_EQ(n.has(kNoteDrawn), c.drawn) << c.name;
    EXPECT_EQ(n.has(kNoteSelected), c.drawn) << c.name;
    if (c.drawn) EXPECT_FALSE(n.has(kNoteResize)) << c.name;
    EXPECT_EQ(n.has(kNoteCut), (c.flags & kNoteCut) != 0) << c.name;
  }
}

TEST(NoteDrawing, FreeNotesStayAtLeastHalfOnThePage) {
  NoteDoc d(true);
  Note& above = Add(d, kNoteFrame, {-300, 10, -240, 110}, kNoteRectangular);
  Note& right = Add(d, kNoteFrame, {100, 900, 150, 1000}, kNoteRectangular);
  Note& inside = Add(d, kNoteFrame, {100, 100, 150, 200}, kNoteRectangular);
  RecordingDrawContext ctx;
  Draw(d, ctx);
  EXPECT_EQ(above.rect, (NoteRect{-30, 10, 30, 110}));
  EXPECT_EQ(right.rect, (NoteRect{100, 450, 150, 550}));
  EXPECT_EQ(inside.rect, (NoteRect{100, 100, 150, 200}));
  // The rectangle drawn is the box, y up.
  auto strokes = ctx.opsOf(DrawOp::Kind::Stroke);
  ASSERT_EQ(strokes.size(), 3u);
  EXPECT_EQ(strokes[0]->path.boundingBox(), (DRect{10, 670, 100, 60}));
}

TEST(NoteDrawing, AnchoredNotesArePlacedFromMain) {
  NoteDoc d(true);
  // 4 ppm is 300 points from the left; 6 ppm vertically 200 points up the box (box y 100, the
  // lowest ppm at its top).
  Note& text = Add(d, kNoteUnicode, {0, 0, 40, 80}, kNoteAnchored);
  SetText(text, u"ab");
  text.main = {4, 6};
  Note& picture = Add(d, kNotePNG, {0, 0, 40, 80}, kNoteAnchored);
  picture.main = {4, 6};
  RecordingDrawContext ctx;
  Draw(d, ctx);
  EXPECT_EQ(text.rect.left, 300);
  EXPECT_EQ(text.rect.top, 700 - 300);
  // Pictures are centred on their anchor (this one has no decodable data: nothing drawn).
  EXPECT_EQ(picture.rect, (NoteRect{380, 260, 420, 340}));
}

TEST(NoteDrawing, SettledPendingAnchoredBoxesAreReanchored) {
  EnsureApp();
  QImage source(40, 30, QImage::Format_RGB32);
  source.fill(Qt::blue);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(source.save(&buffer, "PNG"));
  NoteDoc d(true);
  // A picture collapsed to its centre (250, 300 from the top) takes its natural size there and
  // is anchored at that centre: 5 ppm across, 4 ppm down the vertical axis.
  Note& png = Add(d, kNotePNG, {300, 250, 300, 250}, kNoteAnchored | kNoteResize);
  png.content = std::make_shared<NoteBytes>(bytes.begin(), bytes.end());
  png.main = {9, 9};
  // A settled text is anchored at its top-left corner; a settled box stays where it is.
  Note& text = Add(d, kNoteUnicode, {200, 100, 200, 100}, kNoteAnchored | kNoteResize);
  SetText(text, u"abc");
  RecordingDrawContext ctx;
  Draw(d, ctx);
  EXPECT_EQ(png.rect, (NoteRect{285, 230, 315, 270}));
  EXPECT_NEAR(png.main.x, 5, 1e-9);
  EXPECT_NEAR(png.main.y, 4, 1e-9);
  EXPECT_NEAR(text.main.x, 8, 1e-9);
  EXPECT_NEAR(text.main.y, 2, 1e-9);
  const NotePoint anchor = png.main;
  Draw(d, ctx);
  EXPECT_EQ(png.rect, (NoteRect{285, 230, 315, 270}));
  EXPECT_EQ(png.main, anchor);
}

TEST(NoteDrawing, UnicodeTextTurnsAboutItsBoxCentreAndTakesItsLaidOutSize) {
  NoteDoc d(true, kModeNotes);
  Note& n = Add(d, kNoteUnicode, {100, 50, 160, 250}, kNoteBold | kNoteUnderline | kNoteExtended);
  SetText(n, u"caf\u00E9 au lait");
  n.aux.x = 0.5;
  RecordingDrawContext ctx;
  Draw(d, ctx);
  auto texts = ctx.opsOf(DrawOp::Kind::Text);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0]->text, "caf\xC3\xA9 ");
  const AffineTransform& m = texts[0]->state.ctm;
  EXPECT_NEAR(m.a, std::cos(0.5), 1e-12);
  EXPECT_NEAR(m.b, std::sin(0.5), 1e-12);
  // The box centre (150, 130 from the top) stays where it was.
  DPoint centre = m.apply({100, -30});
  EXPECT_NEAR(centre.x, 150, 1e-9);
  EXPECT_NEAR(centre.y, 700 - 130, 1e-9);
  EXPECT_EQ(texts[0]->style, (TextStyle{.bold = true, .underline = true, .outline = true}));
  // One line of 12 characters at 6 points: right = left + 72 + 10, bottom = top + 10 + 5.
  EXPECT_EQ(n.rect, (NoteRect{100, 50, 115, 132}));
}

TEST(NoteDrawing, PendingUnicodeBoxIsAQuarterOfThePageWide) {
  NoteDoc d(true, kModeNotes);
  Note& n = Add(d, kNoteUnicode, {100, 50, 100, 50}, kNoteResize);
  // 30 characters of 6 points wrap into 125 points (500 / 4): "aaaa " words, 4 per line.
  std::u16string text;
  for (int k = 0; k < 6; ++k) text += u"aaaa ";
  SetText(n, text);
  RecordingDrawContext ctx;
  Draw(d, ctx);
  // Four words a line: 114 points, and the font size.
  EXPECT_EQ(n.rect.right, 50 + 114 + 10);
  EXPECT_EQ(n.rect.bottom, 100 + 20 + 5);  // two lines of 10 points
  EXPECT_FALSE(n.has(kNoteResize));
}

TEST(NoteDrawing, PlainTextBoxTakesTheTextsExtent) {
  NoteDoc d(true, kModeNotes);
  Note& n = Add(d, kNoteText, {100, 50, 101, 51});
  const std::string text = "CH3\rab";
  n.content = std::make_shared<NoteBytes>(text.begin(), text.end());
  RecordingDrawContext ctx;
  Draw(d, ctx);
  EXPECT_EQ(ctx.texts(), (std::vector<std::string>{"CH", "3", "ab"}));
  // "CH" and a subscript 3 at 8 points: 12 + 4.8; two lines of 11 points.
  EXPECT_EQ(n.rect, (NoteRect{100, 50, 122, 67}));
  EXPECT_EQ(ctx.opsOf(DrawOp::Kind::Text)[0]->origin, Up(50, 111));
}

TEST(NoteDrawing, AnchoredArrowsRebuildTheirBoxFromTheirEnds) {
  struct Case {
    const char* name;
    NotePoint main, aux;
    NoteRect box;
    uint32_t set, clear;
  };
  const Case cases[] = {
      // From the top: x 250 and y 350 for 5 ppm, y 200 for 2 ppm and 450 for 7 ppm.
      {"vertical", {5, 5}, {5, 2}, {200, 246, 350, 254}, kNoteVertical | kNoteUpsideDown,
       kNoteReversed | kNoteHorizontal},
      {"end left of start", {5, 5}, {6, 7}, {350, 200, 450, 250}, kNoteReversed,
       kNoteUpsideDown | kNoteVertical | kNoteHorizontal},
      {"horizontal", {5, 5}, {4, 5}, {346, 250, 354, 300}, kNoteHorizontal, kNoteReversed | kNoteVertical},
  };
  for (const Case& c : cases) {
    NoteDoc d(true);
    Note& n = Add(d, kNoteArrow, {0, 0, 0, 0}, kNoteAnchored | kNoteReversed);
    n.main = c.main;
    n.aux = c.aux;
    RecordingDrawContext ctx;
    Draw(d, ctx);
    EXPECT_EQ(n.rect, c.box) << c.name;
    EXPECT_EQ(n.flags & c.set, c.set) << c.name;
    EXPECT_EQ(n.flags & c.clear, 0u) << c.name;
  }
}

TEST(NoteDrawing, ArrowShapes) {
  NoteDoc d(true, kModeNotes);
  // A free arrow from (100, 100) to (200, 100) from the top, reversed: it points left to right
  // towards its start at the right.
  Note& plain = Add(d, kNoteArrow, {100, 100, 100, 200}, kNoteReversed | kNoteDashed | kNoteDoublePointed);
  RecordingDrawContext ctx;
  Draw(d, ctx);
  auto strokes = ctx.opsOf(DrawOp::Kind::Stroke);
  ASSERT_EQ(strokes.size(), 2u);
  // Both heads with barbs of 10 points at 45 degrees, solid; then the dashed shaft.
  std::vector<DPoint> barbs = Vertices(strokes[0]->path);
  ASSERT_EQ(barbs.size(), 6u);
  EXPECT_NEAR(barbs[1].x, 200, 1e-9);
  EXPECT_NEAR(barbs[0].x, 200 - 10 * std::sqrt(0.5), 1e-9);
  EXPECT_TRUE(strokes[0]->state.dash.empty());
  EXPECT_EQ(strokes[1]->state.dash, (std::vector<double>{4, 4}));
  EXPECT_EQ(strokes[1]->state.cap, LineCap::Round);
  EXPECT_EQ(Vertices(strokes[1]->path), (std::vector<DPoint>{Up(100, 100), Up(200, 100)}));
  (void)plain;

  NoteDoc h(true, kModeNotes);
  Note& hollow = Add(h, kNoteArrow, {100, 100, 100, 200}, kNoteHollow | kNoteThick | kNoteOwnColor);
  hollow.color = {0, 0, 65535};
  RecordingDrawContext hc;
  Draw(h, hc);
  auto clips = hc.opsOf(DrawOp::Kind::Clip);
  auto hs = hc.opsOf(DrawOp::Kind::Stroke);
  ASSERT_EQ(clips.size(), 1u);
  ASSERT_EQ(hs.size(), 2u);
  EXPECT_NEAR(Vertices(hs[0]->path)[0].x, 100 + 14 * std::sqrt(0.5), 1e-9);  // barbs of 14
  EXPECT_GT(clips[0]->path.boundingBox().width, 20000);  // the wedge of the head at the start
  // The outline of a bar 5 points wide and as long as the arrow, from its end.
  DRect bar = hs[1]->path.boundingBox();
  EXPECT_NEAR(bar.x, 100, 1e-9);
  EXPECT_NEAR(bar.width, 100, 1e-9);
  EXPECT_NEAR(bar.height, 5, 1e-9);
  EXPECT_DOUBLE_EQ(hs[1]->deviceLineWidth, 3);
  EXPECT_EQ(hs[1]->state.strokeColor, (Color{0, 0, 1, 1}));
}

TEST(NoteDrawing, FramesBracketsAndTranslucentFills) {
  struct Case {
    const char* name;
    uint32_t flags;
    std::vector<DPoint> vertices;
  };
  // The box 100-200 across, 100-150 from the top: y up 550-600.
  const Case cases[] = {
      {"open left", 0, {{100, 600}, {200, 600}, {200, 550}, {100, 550}, {200, 575}, {208, 575}}},
      {"open at the top", kNoteReversed, {{100, 600}, {100, 550}, {200, 550}, {200, 600}, {150, 550}, {150, 542}}},
      {"open right", kNoteUpsideDown, {{200, 600}, {100, 600}, {100, 550}, {200, 550}, {100, 575}, {92, 575}}},
      {"open at the bottom", kNoteReversed | kNoteUpsideDown,
       {{100, 550}, {100, 600}, {200, 600}, {200, 550}, {150, 600}, {150, 608}}},
  };
  for (const Case& c : cases) {
    NoteDoc d(true, kModeNotes);
    Add(d, kNoteFrame, {100, 100, 150, 200}, c.flags | kNoteTranslucent);
    RecordingDrawContext ctx;
    Draw(d, ctx);
    auto strokes = ctx.opsOf(DrawOp::Kind::Stroke);
    auto fills = ctx.opsOf(DrawOp::Kind::Fill);
    ASSERT_EQ(strokes.size(), 1u) << c.name;
    EXPECT_EQ(Vertices(strokes[0]->path), c.vertices) << c.name;
    ASSERT_EQ(fills.size(), 1u) << c.name;
    EXPECT_EQ(fills[0]->path.boundingBox(), (DRect{100, 550, 100, 50})) << c.name;
    EXPECT_DOUBLE_EQ(fills[0]->state.fillColor.alpha, 0.1) << c.name;
  }
  // Rounded and rectangular: a rounded rectangle, radius 20 % of 50 points.
  NoteDoc d(true, kModeNotes);
  Add(d, kNoteFrame, {100, 100, 150, 200}, kNoteRounded | kNoteRectangular | kNoteDashed);
  Add(d, kNoteFrame, {100, 100, 150, 200}, kNoteRounded);
  RecordingDrawContext ctx;
  Draw(d, ctx);
  auto strokes = ctx.opsOf(DrawOp::Kind::Stroke);
  ASSERT_EQ(strokes.size(), 2u);
  EXPECT_EQ(strokes[0]->path.elements()[0].p[0], (DPoint{110, 550}));
  EXPECT_EQ(strokes[0]->state.dash, (std::vector<double>{4, 4}));
  EXPECT_EQ(strokes[1]->path.boundingBox(), (DRect{100, 550, 100, 50}));  // the ellipse
}

TEST(NoteDrawing, PdfNotesHalveBelowThePageWidthLessItsMargins) {
  EnsureApp();
  const std::vector<uint8_t> pdf = RenderPDF(2000, 1000, 1, [](DrawContext& c, int) { c.fillRect({0, 0, 50, 50}); });
  ASSERT_FALSE(pdf.empty());
  struct Case {
    int pageWidth;
    NoteRect box;
  };
  // 600 points: 2000 halves to 500, below 536; 50 points: down to 15.6, below 16.
  const Case cases[] = {{600, {175, 50, 425, 550}}, {50, {296, 292, 303, 307}}};
  for (const Case& c : cases) {
    NoteDoc d(true, kModeNotes);
    d.doc.page->width = static_cast<uint16_t>(c.pageWidth);
    Note& n = Add(d, kNotePdf, {300, 300, 300, 300}, kNoteResize);
    n.content = std::make_shared<NoteBytes>(pdf);
    RecordingDrawContext ctx;
    Draw(d, ctx);
    EXPECT_EQ(n.rect, c.box) << c.pageWidth;
    EXPECT_DOUBLE_EQ(n.aux.x, 2);
    auto pages = ctx.opsOf(DrawOp::Kind::PDFPage);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(ctx.opsOf(DrawOp::Kind::Clip).size(), 1u);
    EXPECT_EQ(ctx.opsOf(DrawOp::Kind::Clip)[0]->path.boundingBox(),
              (DRect{double(n.rect.left), 700.0 - n.rect.bottom, double(n.rect.right - n.rect.left),
                     double(n.rect.bottom - n.rect.top)}));
  }
  // A drawn note is scaled by its width; junk and a page without width draw nothing and stay.
  NoteDoc d(true, kModeNotes);
  Note& junk = Add(d, kNotePdf, {10, 10, 20, 20}, kNoteResize);
  const std::string flat = "%PDF-1.4\n1 0 obj << /Type /Page /MediaBox [0 0 0 300] >> endobj\n";
  junk.content = std::make_shared<NoteBytes>(flat.begin(), flat.end());
  RecordingDrawContext ctx;
  Draw(d, ctx);
  EXPECT_TRUE(ctx.ops.empty());
  EXPECT_EQ(junk.rect, (NoteRect{10, 10, 20, 20}));
  EXPECT_EQ(d.doc.notes.size(), 1u);
}

TEST(NoteDrawing, PicturesTakeTheirPixelSizeAndStructuresASquare) {
  EnsureApp();
  QImage source(40, 30, QImage::Format_RGB32);
  source.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(source.save(&buffer, "PNG"));
  NoteDoc d(true, kModeNotes);
  Note& png = Add(d, kNotePNG, {100, 100, 100, 100}, kNoteResize | kNoteOwnColor);
  png.content = std::make_shared<NoteBytes>(bytes.begin(), bytes.end());
  Note& mol = Add(d, kNoteMolecule, {300, 300, 300, 300}, kNoteResize);
  mol.content = std::make_shared<NoteBytes>(1, 'x');  // no molfile: the square stays
  RecordingDrawContext ctx;
  Draw(d, ctx);
  EXPECT_EQ(png.rect, (NoteRect{85, 80, 115, 120}));
  EXPECT_NEAR(png.aux.x, 4.0 / 3, 1e-12);
  auto images = ctx.opsOf(DrawOp::Kind::EncodedImage);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0]->rect, (DRect{80, 585, 40, 30}));
  EXPECT_EQ(ctx.opsOf(DrawOp::Kind::Stroke).size(), 1u);  // the box in the own colour
  EXPECT_EQ(mol.rect, (NoteRect{196, 196, 404, 404}));     // 8 * 10 + 128 points
}

TEST(NoteDrawing, ImagesOfNotesAtTheZoom) {
  EnsureApp();
  NoteDoc d(true, kModeNotes);
  d.doc.zoom = 2;
  Note& arrow = Add(d, kNoteArrow, {100, 50, 120, 61});
  // An arrow gets one font size more below: 11 x (20 + 10) points at zoom 2.
  auto image = CreateImageFromNote(d.doc, arrow);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->image.width, 22);
  EXPECT_EQ(image->image.height, 60);
  EXPECT_EQ(image->image.bytesPerRow, 24 * 4);  // rows padded to 4 pixels
  EXPECT_DOUBLE_EQ(image->origin.x, 100);
  EXPECT_DOUBLE_EQ(image->origin.y, (700 - 130) * 2);

  // Drawn for real, offscreen: the arrow's shaft runs along the top of the bitmap.
  BitmapMaker previous = InstallBitmapMaker(MakeQtBitmap);
  Note& frame = Add(d, kNoteFrame, {100, 50, 120, 70}, kNoteRectangular | kNoteThick);
  auto drawn = CreateImageFromNote(d.doc, frame);
  ASSERT_TRUE(drawn);
  ASSERT_EQ(drawn->image.width, 40);
  const uint8_t* px = drawn->image.pixels.get();
  auto alpha = [&](int x, int y) { return px[y * drawn->image.bytesPerRow + 4 * x + 3]; };
  EXPECT_GT(alpha(20, 1), 128);   // the top side, inside the bitmap
  EXPECT_EQ(alpha(20, 20), 0);    // the middle stays clear
  EXPECT_GT(alpha(1, 20), 128);   // the left side

  // A font that is not installed: the text is drawn in the fallback font.
  Note& missing = Add(d, kNoteUnicode, {200, 50, 230, 150});
  missing.font = "NoSuchFont-Bold";
  missing.fontSize = 14;
  SetText(missing, u"Wxyz");
  auto fallback = CreateImageFromNote(d.doc, missing);
  ASSERT_TRUE(fallback);
  int inked = 0;
  for (int y = 0; y < fallback->image.height; ++y)
    for (int x = 0; x < fallback->image.width; ++x)
      inked += fallback->image.pixels.get()[y * fallback->image.bytesPerRow + 4 * x + 3] > 128;
  EXPECT_GT(inked, 40);

  const std::vector<uint8_t> pdf = RenderPDF(100, 50, 1, [](DrawContext& c, int) { c.fillRect({0, 0, 100, 50}); });
  auto page = CreateImageFromPDF(pdf, 30, 20);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->width, 30);
  EXPECT_GT(page->pixels.get()[10 * page->bytesPerRow + 4 * 15 + 3], 128);
  EXPECT_FALSE(CreateImageFromPDF({'%', 'P', 'D', 'F'}, 30, 20));
  InstallBitmapMaker(previous);
}
