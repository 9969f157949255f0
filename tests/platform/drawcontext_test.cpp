// The drawing context's own state keeping, on the recording backend.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/recordingcontext.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

void ExpectPoint(DPoint p, double x, double y) {
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
}

}  // namespace

TEST(DrawContext, RecordsGeometryAfterTheTransformAndTheStateOfTheMoment) {
  RecordingDrawContext ctx({0, 0, 200, 100});
  ctx.translateCTM(10, 20);
  ctx.scaleCTM(2, 3);
  ctx.setLineWidth(0.5);
  ctx.setStrokeColor({1, 0, 0, 1});
  ctx.setLineDash(1, {3, 2});
  ctx.strokeLine(1, 1, 4, 2);
  ASSERT_EQ(ctx.ops.size(), 1u);
  const DrawOp& op = ctx.ops[0];
  ASSERT_EQ(op.path.elements().size(), 2u);
  ExpectPoint(op.path.elements()[0].p[0], 12, 23);
  ExpectPoint(op.path.elements()[1].p[0], 18, 26);
  EXPECT_EQ(op.state.strokeColor, (Color{1, 0, 0, 1}));
  EXPECT_EQ(op.state.dash, (std::vector<double>{3, 2}));
  EXPECT_EQ(op.state.cap, LineCap::Butt);
  EXPECT_EQ(op.state.join, LineJoin::Miter);
  EXPECT_NEAR(op.deviceLineWidth, 0.5 * std::sqrt(6.0), 1e-12);
  // A dash of nothing but zeros is solid.
  ctx.setLineDash(0, {0, 0});
  EXPECT_TRUE(ctx.state().dash.empty());
}

TEST(DrawContext, SaveRestoreCoversTheGraphicsStateButNotTheTextMatrix) {
  RecordingDrawContext ctx({0, 0, 100, 100});
  ctx.setTextPosition(5, 6);
  ctx.saveGState();
  ctx.rotateCTM(kPi / 2);
  ctx.setFillColor({0, 1, 0, 1});
  ctx.setAlpha(0.5);
  ctx.selectFont("Times-Roman", 9);
  ctx.clipToRect({10, 10, 20, 20});
  ctx.setTextPosition(7, 8);
  ctx.restoreGState();
  EXPECT_EQ(ctx.getCTM(), AffineTransform{});
  EXPECT_EQ(ctx.state().fillColor, (Color{0, 0, 0, 1}));
  EXPECT_EQ(ctx.state().alpha, 1);
  EXPECT_EQ(ctx.state().font, "Helvetica");
  EXPECT_EQ(ctx.getClipBoundingBox(), (DRect{0, 0, 100, 100}));
  ExpectPoint(ctx.getTextPosition(), 7, 8);
  ctx.restoreGState();  // unbalanced: nothing happens
  EXPECT_EQ(ctx.saveDepth(), 0);
}

TEST(DrawContext, ClipsOnlyIntersectAndReportTheirBoxInUserUnits) {
  RecordingDrawContext ctx({0, 0, 100, 100});
  ctx.clipToRect({10, 10, 50, 50});
  ctx.clipToRect({0, 0, 200, 30});  // larger on three sides: only the intersection remains
  EXPECT_EQ(ctx.getClipBoundingBox(), (DRect{10, 10, 50, 20}));
  ctx.translateCTM(10, 10);
  ctx.scaleCTM(2, 2);
  EXPECT_EQ(ctx.getClipBoundingBox(), (DRect{0, 0, 25, 10}));
  ctx.clipToRect({100, 100, 1, 1});  // disjoint: nothing is left
  EXPECT_TRUE(ctx.getClipBoundingBox().isEmpty());
}

TEST(DrawContext, TextAdvancesAlongTheTextMatrixAndInvisibleTextOnlyMoves) {
  RecordingDrawContext ctx;
  ctx.selectFont("Helvetica", 10);
  ctx.setTextMatrix(AffineTransform::Rotation(kPi / 2));
  ctx.showTextAtPoint(50, 10, "abc");
  // Each recorded character advances 6 points at size 10: upward along the rotated baseline.
  ExpectPoint(ctx.getTextPosition(), 50, 28);
  ASSERT_EQ(ctx.texts(), std::vector<std::string>{"abc"});
  ExpectPoint(ctx.ops[0].origin, 50, 10);
  ctx.setTextDrawingMode(TextMode::Invisible);
  ctx.showText("δδ");  // two characters, four bytes
  ExpectPoint(ctx.getTextPosition(), 50, 40);
  EXPECT_EQ(ctx.ops.size(), 1u);
}

TEST(DrawContext, PathsKeepTheirSubpathsAndArcsEndWhereAsked) {
  DrawPath p;
  p.lineTo(1, 1);  // without a current point: a move
  EXPECT_EQ(p.elements()[0].op, DrawPath::Op::Move);
  p.addArc(0, 0, 2, 0, kPi / 2, false);
  ExpectPoint(*p.currentPoint(), 0, 2);
  // A quarter circle bulges out to the radius between its ends.
  DRect box = p.boundingBox();
  EXPECT_NEAR(box.maxX(), 2, 1e-9);
  p.closeSubpath();
  p.closeSubpath();  // a second close adds nothing
  EXPECT_EQ(p.elements().back().op, DrawPath::Op::Close);
  EXPECT_NE(p.elements()[p.elements().size() - 2].op, DrawPath::Op::Close);
  DrawPath clockwise;
  clockwise.addArc(0, 0, 1, 0, kPi / 2, true);  // three quarters the other way round
  EXPECT_NEAR(clockwise.boundingBox().y, -1, 1e-9);
}

TEST(DrawContext, TextFramesWrapAtSpacesAndStackTheirLines) {
  RecordingDrawContext ctx;
  TextFrame frame;
  frame.runs.push_back({"aaaa bb cc\nd", "Helvetica", 10, {0, 0, 1, 1}, {}});
  // At 6 points a character: "aaaa bb" is 42 wide and fits 45; "cc" goes to the next line.
  DPoint size = ctx.textFrameSize(frame, 45);
  EXPECT_NEAR(size.x, 42, 1e-9);
  EXPECT_NEAR(size.y, 30, 1e-9);  // three lines of 10
  ctx.drawTextFrame(frame, {100, 200, 45, 30});
  auto texts = ctx.opsOf(DrawOp::Kind::Text);
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0]->text, "aaaa ");
  ExpectPoint(texts[0]->origin, 100, 230 - 7.5);
  ExpectPoint(texts[1]->origin, 130, 230 - 7.5);
  ExpectPoint(texts[2]->origin, 100, 220 - 7.5);
  ExpectPoint(texts[3]->origin, 100, 210 - 7.5);
  EXPECT_EQ(texts[3]->state.fillColor, (Color{0, 0, 1, 1}));
  // Without a width nothing wraps.
  EXPECT_NEAR(ctx.textFrameSize(frame, 0).x, 60, 1e-9);
}
