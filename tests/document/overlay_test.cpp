// The overlay on the recording context: marks and their label rows, multiplet labels and trees,
// the cross-hair read-out.
#include <gtest/gtest.h>

#include <cmath>

#include "core/displaybuffer.h"
#include "core/preferences.h"
#include "document/brokenaxis.h"
#include "document/inputhooks.h"
#include "document/note.h"
#include "document/overlay.h"
#include "document/tool.h"
#include "platform/recordingcontext.h"
#include "tests/document/windowdocument.h"

namespace {

// Draws into a RecordingDrawContext and checks the recorded strokes, fills and texts instead of
// pixels. A typical test puts marks, a multiplet, a selection or a cross-hair on a WindowDocument,
// calls DrawOverlay and works out the expected places by converting between ppm and page points.
// Drawing also changes the document: marks off the page are erased and the label box of a
// multiplet is stored. Input hooks and gTool are shared by the whole process, so scope objects
// that put them back must be declared before a test changes them; the hooks start out empty.
struct ScopedInputHooks {
  InputHooks previous = InstallInputHooks({});
  ~ScopedInputHooks() { InstallInputHooks(std::move(previous)); }
  InputHooks* operator->() { return &TheInputHooks(); }
};

// Saves the tool when constructed, so it has to exist before the test assigns gTool.
struct ToolReset {
  int saved = gTool;
  ~ToolReset() { gTool = saved; }
};

// Compares whole strings; a label that is only part of a longer text is not counted.
std::vector<const DrawOp*> TextsOf(const RecordingDrawContext& ctx, const std::string& text) {
  std::vector<const DrawOp*> out;
  for (const DrawOp* op : ctx.opsOf(DrawOp::Kind::Text))
    if (op->text == text) out.push_back(op);
  return out;
}

// One NaN or infinite coordinate is enough to fail, since isfinite rejects both.
bool AllFinite(const RecordingDrawContext& ctx) {
  for (const DrawOp& op : ctx.ops) {
    bool finite = std::isfinite(op.origin.x) && std::isfinite(op.origin.y);
    op.path.forEach([&](DrawPath::Op, const DPoint* p) { finite = finite && std::isfinite(p->x) && std::isfinite(p->y); });
    if (!finite) return false;
  }
  return true;
}

}  // namespace

TEST(Overlay, MarkLabelRowsAndMarksOffThePage) {
  FactoryPreferences prefs;
  WindowDocument d;
  Layout& L = d.main();
  const Page& page = *d->page;
  const double s = page.fontSize, q = page.height / 4.0;
  // Labels are stacked in a band a quarter of the page high, which holds this many lines of the
  // page font.
  const int rows = static_cast<int>(q / s);
  // With a single row the step to the next row would wrap onto itself and prove nothing.
  ASSERT_GE(rows, 2);
  // Two marks in one font-size column share a row; one a font size further goes one row up.
  const double x0 = 10 * s + 1;
  const double a = DocXtoppm(L, x0), b = DocXtoppm(L, x0 + s / 2), c = DocXtoppm(L, x0 + s);
  global->markDigits = 6;
  // Ppm falls towards the right, so this order is ascending; the mark inserted later at the front
  // has the lowest ppm and keeps it so.
  d->xMarks = {c, b, a};
  // A mark that is not a number must be erased, not drawn.
  d->yMarks = {NAN};
  RecordingDrawContext ctx;
  DrawOverlay(*d, ctx);
  EXPECT_TRUE(d->yMarks.empty());
  // Finds a mark's label by its text, formatted with the same six digits as markDigits, and solves
  // y = 2.5 q + 4 + row * s for the row. A missing label gives -1, which no row can equal.
  auto rowOf = [&](double ppm) {
    const char* fmt = "%.*g";
    char text[64];
    std::snprintf(text, sizeof text, fmt, 6, ppm);
    auto ops = TextsOf(ctx, text);
    EXPECT_EQ(ops.size(), 1u) << text;
    return ops.empty() ? -1.0 : (ops[0]->origin.y - 4 - 2.5 * q) / s;
  };
  // The column number modulo the row count: 101 / 10 gives column 10, which is row 10 if there are
  // 17 rows. The column after the top row starts again at row 0.
  const int k = static_cast<int>(x0 / s) % rows;
  EXPECT_NEAR(rowOf(a), k, 1e-6);
  EXPECT_NEAR(rowOf(b), k, 1e-6);
  EXPECT_NEAR(rowOf(c), (k + 1) % rows, 1e-6);
  // Each mark's line is broken around its label: two strokes per mark.
  EXPECT_EQ(ctx.opsOf(DrawOp::Kind::Stroke).size(), 6u);
  // Zoomed so that they leave the page, they are gone for good; a mark still on it stays.
  const std::vector<float> full = L.X.values;
  const double kept = DocXtoppm(L, x0 + 2.5 * s);
  d->xMarks.insert(d->xMarks.begin(), kept);
  // The window now runs from 2 to 3 font sizes right of x0. The kept mark at 2.5 is inside; the
  // others, at 0, 0.5 and 1, are not.
  ZoomSingleAxis(L.X, DocXtoppm(L, x0 + 3 * s), DocXtoppm(L, x0 + 2 * s));
  RecordingDrawContext zoomed;
  DrawOverlay(*d, zoomed);
  EXPECT_EQ(d->xMarks, std::vector<double>{kept});
  // Back at the full window the erased marks would be visible again if they had only been hidden.
  L.X.values = full;
  RecordingDrawContext back;
  DrawOverlay(*d, back);
  EXPECT_EQ(d->xMarks, std::vector<double>{kept});
  EXPECT_TRUE(AllFinite(back));
}

TEST(Overlay, MultipletLabelAndTree) {
  ScopedInputHooks input;
  FactoryPreferences prefs;
  WindowDocument d;
  Layout& L = d.main();
  Spectrum& sp = *d->spectrum;
  ASSERT_EQ(FillBuffer(sp), 0);
  d->flags |= kDocJManager;
  auto m = std::make_unique<Multiplet>();
  m->name = "H-7";
  m->maxPpm = 7.30f, m->minPpm = 7.20f;
  m->J[0] = 8, m->J[1] = 4, m->J[2] = 2;
  std::snprintf(m->classText, sizeof m->classText, "ddt");
  // Moving the unique_ptr into the list leaves the object where it is, so this reference stays
  // valid and the hook can compare addresses.
  Multiplet& mp = *m;
  d->multiplets.emplace().push_back(std::move(m));
  int asked = 0;
  // The comma counts the question first, then answers yes for this multiplet only.
  input->multipletSelected = [&](NMRdocument&, const Multiplet& x) { return ++asked, &x == &mp; };
  RecordingDrawContext ctx;
  DrawOverlay(*d, ctx);
  EXPECT_EQ(asked, 1);
  const double x = PpmToDocX(L, 7.25);
  EXPECT_GT(mp.label.width, 0);
  // The box is wider than the part that is centred, by 4 points and a tenth of the truncated 4/3
  // font size: for a 10-point font 1.3 + 4 = 5.3. What remains is centred on 7.25, midway between
  // 7.20 and 7.30.
  EXPECT_NEAR(mp.label.x + (mp.label.width - 0.1 * static_cast<int>(d->page->fontSize * 4 / 3) - 4) / 2, x, 1e-6);
  ASSERT_EQ(TextsOf(ctx, "H-7").size(), 1u);
  // Rectangle, drop line and 2 + 4 + 12 branches.
  EXPECT_EQ(ctx.opsOf(DrawOp::Kind::Stroke).size(), 2u + 18u);
  EXPECT_TRUE(AllFinite(ctx));
  // No frequency, no label.
  sp.frame[sp.Xindex].MHz = 0;
  // Cleared so that the box left by the first drawing cannot pass for a new one.
  mp.label = {};
  RecordingDrawContext none;
  DrawOverlay(*d, none);
  EXPECT_TRUE(TextsOf(none, "H-7").empty());
  EXPECT_EQ(mp.label.width, 0);
}

TEST(Overlay, SplittingTrees) {
  struct Case {
    // Either one letter per coupling, a digit giving the number of lines, or a whole word:
    // "quintet" makes 5 branches, not the 4 of its first letter.
    const char* text;
    // The tree ends at the first zero coupling, so {7, 0, 5} draws one level and ignores the 5.
    std::vector<float> J;
    // Each level multiplies the branches of the one above: "ddt" gives 2, 2 * 2 = 4 and 4 * 3 =
    // 12. Eight couplings still stop after four levels, at 4096.
    std::vector<size_t> perLevel;
  } cases[] = {
      {"ddt", {8, 4, 2}, {2, 4, 12}},
      {"7", {7}, {7}},
      {"8", {7}, {8}},
      {"quintet", {7}, {5}},
      {"q", {7}, {4}},
      {"dt", {7, 0, 5}, {2}},
      {"s", {0}, {}},
      {"88888888", {1, 1, 1, 1, 1, 1, 1, 1}, {8, 64, 512, 4096}},
  };
  for (const Case& c : cases) {
    RecordingDrawContext ctx;
    std::vector<float> J = c.J;
    JTree(J.data(), static_cast<int>(J.size()), c.text, ctx, 100, 500, 10, 2);
    std::vector<size_t> levels;
    for (const DrawOp* op : ctx.opsOf(DrawOp::Kind::Stroke)) {
      const auto e = op->path.elements();
      // Levels are 20 points high and grow downwards from 500, so a branch starting at 460 belongs
      // to level 2.
      const size_t level = static_cast<size_t>(std::lround((500 - e[0].p[0].y) / 20));
      if (levels.size() <= level) levels.resize(level + 1);
      ++levels[level];
      EXPECT_DOUBLE_EQ(e[2].p[0].y, e[0].p[0].y - 20);
    }
    EXPECT_EQ(levels, c.perLevel) << c.text;
  }
  // Branches of "d" 8 Hz at 2 points per Hz: 16 points apart, centred.
  RecordingDrawContext ctx;
  const float J[] = {8};
  JTree(J, 1, "d", ctx, 100, 500, 10, 2);
  ASSERT_EQ(ctx.opsOf(DrawOp::Kind::Stroke).size(), 2u);
  // 8 Hz at 2 points per Hz is 16 points, half of it on either side of 100.
  EXPECT_DOUBLE_EQ(ctx.opsOf(DrawOp::Kind::Stroke)[0]->path.elements()[2].p[0].x, 92);
  EXPECT_DOUBLE_EQ(ctx.opsOf(DrawOp::Kind::Stroke)[1]->path.elements()[2].p[0].x, 108);
}

TEST(Overlay, CrossHairReadOutFlipsByQuadrant) {
  ToolReset tool;
  ScopedInputHooks input;
  FactoryPreferences prefs;
  // NaN fails the comparison below if the hook is never called. Neighbouring quadrants differ in
  // x, so a value left from the previous one fails too.
  PagePoint married{NAN, NAN};
  input->marriedX = [&](NMRdocument&, PagePoint p) { return married = p, true; };
  int universal = 0;
  input->universalX = [&](NMRdocument&, PagePoint) { ++universal; };
  for (bool twoD : {false, true}) {
    WindowDocument d(twoD ? CrossPeaks : TwoLines);
    gTool = kToolCrossHair;
    const double W = d->page->width, H = d->page->height;
    struct Quadrant {
      double x, y;
      // Sideways the box goes towards the middle of the page, vertically towards the nearer edge:
      // at a quarter of the width and height it lies right of the cross and below it.
      bool right, above;
    } quadrants[] = {{W * 0.25, H * 0.25, true, false}, {W * 0.75, H * 0.25, false, false},
                     {W * 0.25, H * 0.75, true, true}, {W * 0.75, H * 0.75, false, true}};
    for (const Quadrant& q : quadrants) {
      // The cross-hair is kept in zoomed view coordinates, while the drawing is checked in page
      // points.
      d->crossHair = {q.x * d->zoom, q.y * d->zoom};
      RecordingDrawContext ctx;
      DrawOverlay(*d, ctx);
      const auto fills = ctx.opsOf(DrawOp::Kind::Fill);
      ASSERT_EQ(fills.size(), 1u);
      const DRect box = fills[0]->path.boundingBox();
      EXPECT_EQ(box.x > q.x, q.right) << q.x << "," << q.y;
      EXPECT_EQ(box.maxX() < q.x, !q.right) << q.x << "," << q.y;
      EXPECT_EQ(box.y > q.y, q.above) << q.x << "," << q.y;
      EXPECT_EQ(box.maxY() < q.y, !q.above) << q.x << "," << q.y;
      const auto texts = ctx.opsOf(DrawOp::Kind::Text);
      // A 2D plot puts one more line before the y and x lines, hence the indexing from the back.
      ASSERT_EQ(texts.size(), twoD ? 3u : 2u);
      EXPECT_EQ(texts.back()->text.rfind("x = ", 0), 0u);
      EXPECT_EQ(texts[texts.size() - 2]->text.rfind("y = ", 0), 0u);
      if (twoD) EXPECT_EQ(texts[0]->text.rfind(" ", 0), 0u);
      EXPECT_EQ(ctx.opsOf(DrawOp::Kind::Stroke).size(), 2u);
      EXPECT_FALSE(ctx.opsOf(DrawOp::Kind::Stroke)[0]->state.antialias);
      EXPECT_NEAR(married.x, DocXtoppm(d.main(), q.x), 1e-6);
    }
    EXPECT_EQ(universal, 0);  // the global cross-hair is off
  }
}

TEST(Overlay, BigCross) {
  WindowDocument d;
  d->zoom = 2;
  RecordingDrawContext ctx;
  DrawBigX(*d, ctx, {DocXtoppm(d.main(), 100), 0});
  const auto strokes = ctx.opsOf(DrawOp::Kind::Stroke);
  ASSERT_EQ(strokes.size(), 2u);
  // The cross is drawn in zoomed coordinates: page point 100 at zoom 2 lands on 200.
  EXPECT_DOUBLE_EQ(strokes[1]->path.boundingBox().x, 200);
  EXPECT_DOUBLE_EQ(strokes[1]->path.boundingBox().height, d->page->height * 2.0);
  EXPECT_DOUBLE_EQ(strokes[0]->state.lineWidth, 0.5);
  RecordingDrawContext none;
  // A position that is not a number draws nothing at all.
  DrawBigX(*d, none, {NAN, NAN});
  EXPECT_TRUE(none.ops.empty());
}

TEST(DocumentFont, PageFontMakesRoomOrNotesTakeIt) {
  WindowDocument d;
  Layout& L = d.main();
  const int old = d->page->fontSize;
  SetDocumentFont(*d, "Times-Roman", old + 4);
  EXPECT_EQ(d->page->font, "Times-Roman");
  EXPECT_EQ(d->page->fontSize, old + 4);
  EXPECT_TRUE(std::isfinite(L.box.y) && L.box.height > 0);
  // Selected text notes take the font instead; the page keeps its own.
  const std::u16string text = u"note";
  Note* n = NewTextNote(*d, &text, {5, 0});
  ASSERT_TRUE(n);
  n->flags |= kNoteSelected;
  d->selectionState = 2;
  SetDocumentFont(*d, "Courier", 20);
  EXPECT_EQ(d->page->font, "Times-Roman");
  EXPECT_EQ(n->fontSize, 20);
  EXPECT_EQ(n->font, "Courier");
  // A null name falls back to Helvetica.
  EXPECT_EQ(MyCreateFontRef(nullptr, 0).name, "Helvetica");
  EXPECT_EQ(MyCreateFontRef("Courier", 9).size, 9);
}

namespace {

// Closing a path adds no point, so a closed parallelogram yields its four corners.
std::vector<DPoint> PointsOf(const DrawPath& path) {
  std::vector<DPoint> out;
  path.forEach([&](DrawPath::Op op, const DPoint* p) {
    if (op == DrawPath::Op::Move || op == DrawPath::Op::Line) out.push_back(p[0]);
  });
  return out;
}

void ExpectPoints(const std::vector<DPoint>& got, const std::vector<DPoint>& want) {
  // Ends this helper before the loop could read past a shorter result.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-6) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-6) << i;
  }
}

}  // namespace

// In a stacked plot whose traces lean 60 points to the right at the top, an x mark follows the
// lean through the box (no label), and the selection becomes a parallelogram; in a contour map
// the mark is broken by its label and the selection is a rectangle.
TEST(Overlay, SkewedMarksAndSelection) {
  FactoryPreferences prefs;
  WindowDocument d(CrossPeaks);
  Layout& L = d.main();
  const PageRect b = L.box;
  const double H = d->page->height, top = b.y + b.height;
  // The lean is the distance of auxscale from the right edge of the box, here 60 points.
  L.auxscale = static_cast<float>(b.x + b.width + 60);
  const double mark = DocXtoppm(L, b.x + b.width / 2);
  const double x = PpmToDocX(L, mark);
  // The left one of the two points has the higher ppm.
  const double xHigh = DocXtoppm(L, b.x + 100), xLow = DocXtoppm(L, b.x + 200);
  const double yLowPage = b.y + 50, yHighPage = b.y + 150;
  d.select(xHigh, xLow, DocYtoppm(L, yLowPage), DocYtoppm(L, yHighPage));
  for (uint32_t mode : {kStackedPlot, kWhiteWashed, kContourMap}) {
    SCOPED_TRACE(mode);
    // Replaces the plot mode alone and keeps the other bits of the mode word.
    L.mode = (L.mode & ~uint32_t(kPlotModeMask)) | mode;
    d->xMarks = {mark};
    RecordingDrawContext ctx;
    DrawOverlay(*d, ctx);
    const auto strokes = ctx.opsOf(DrawOp::Kind::Stroke);
    const auto fills = ctx.opsOf(DrawOp::Kind::Fill);
    ASSERT_EQ(fills.size(), 1u);
    const double y1 = PpmToDocY(L, d->selection.bottom), y2 = PpmToDocY(L, d->selection.top);
    const double x1 = PpmToDocX(L, d->selection.left), x2 = PpmToDocX(L, d->selection.right);
    if (mode == kContourMap) {
      EXPECT_EQ(strokes.size(), 2u);
      EXPECT_EQ(ctx.texts().size(), 1u);
      const DRect r = fills[0]->path.boundingBox();
      EXPECT_NEAR(r.x, std::min(x1, x2), 1e-6);
      EXPECT_NEAR(r.width, std::fabs(x2 - x1), 1e-6);
      EXPECT_NEAR(r.y, std::min(y1, y2), 1e-6);
      continue;
    }
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_TRUE(ctx.texts().empty());
    // Straight up to the box, slanted through it to 60 points right at its top, then back to the
    // mark's own x at the page edge.
    ExpectPoints(PointsOf(strokes[0]->path), {{x, 0}, {x, b.y}, {x + 60, top}, {x, H}});
    // The shift grows linearly with height in the box: in one 600 points high, an edge 50 points
    // up moves by 60 * 50 / 600 = 5, one at 150 by 15.
    const double s1 = 60 * (y1 - b.y) / b.height, s2 = 60 * (y2 - b.y) / b.height;
    ExpectPoints(PointsOf(fills[0]->path), {{x1 + s1, y1}, {x2 + s1, y1}, {x2 + s2, y2}, {x1 + s2, y2}});
    EXPECT_TRUE(AllFinite(ctx));
  }
  // A lean of 2 points or less draws the mark as in any other plot.
  L.mode = (L.mode & ~uint32_t(kPlotModeMask)) | kStackedPlot;
  L.auxscale = static_cast<float>(b.x + b.width + 2);
  d->selectionState = 0;
  RecordingDrawContext flat;
  DrawOverlay(*d, flat);
  EXPECT_EQ(flat.opsOf(DrawOp::Kind::Stroke).size(), 2u);
}
