// Multi-line blocks and chemical formulae on the recording context (fixed character advances).
#include <gtest/gtest.h>

#include "document/textdrawing.h"
#include "platform/recordingcontext.h"

namespace {

// A drawn piece of text: its characters, rise above the baseline and size, in units of s.
struct Piece {
  std::string text;
  double rise, size;
};

std::vector<Piece> Pieces(const RecordingDrawContext& ctx, double baseline, double s) {
  std::vector<Piece> out;
  for (const DrawOp* op : ctx.opsOf(DrawOp::Kind::Text))
    out.push_back({op->text, (op->origin.y - baseline) / s, op->state.fontSize / s});
  return out;
}

}  // namespace

TEST(ChemicalString, ScriptsFollowTheFormulaRules) {
  struct Case {
    std::string formula;
    std::vector<Piece> pieces;
  };
  const Case cases[] = {
      {"CH3CH2OH", {{"CH", 0, 1}, {"3", -0.3, 0.8}, {"CH", 0, 1}, {"2", -0.3, 0.8}, {"OH", 0, 1}}},
      {"13C", {{"13", 0.4, 0.8}, {"C", 0, 1}}},
      {"x^{2}", {{"x", 0, 1}, {"2", 0.4, 0.8}}},
      {"Cl2", {{"Cl", 0, 1}, {"2", -0.3, 0.8}}},
      {"(CH3)2N", {{"(CH", 0, 1}, {"3", -0.3, 0.8}, {")", 0, 1}, {"2", -0.3, 0.8}, {"N", 0, 1}}},
      {"T_{1} = 2 s", {{"T", 0, 1}, {"1", -0.3, 0.8}, {" = 2 s", 0, 1}}},
      {"a={bc}d", {{"a", 0, 1}, {"bc", 0, 1}, {"d", 0, 1}}},
      {"x2 ab12", {{"x2 ab12", 0, 1}}},  // digits after lower-case letters stay plain
      {"y^{3", {{"y", 0, 1}, {"3", 0.4, 0.8}}},  // an unclosed group runs to the end
      {"5^x", {{"5^x", 0, 1}}},                  // a marker without braces is text
  };
  for (const Case& c : cases) {
    RecordingDrawContext ctx;
    ctx.setTextPosition(10, 100);
    ChemicalString(ctx, c.formula, 10);
    auto got = Pieces(ctx, 100, 10);
    ASSERT_EQ(got.size(), c.pieces.size()) << c.formula;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].text, c.pieces[i].text) << c.formula;
      EXPECT_NEAR(got[i].rise, c.pieces[i].rise, 1e-12) << c.formula << " " << got[i].text;
      EXPECT_NEAR(got[i].size, c.pieces[i].size, 1e-12) << c.formula << " " << got[i].text;
    }
    // The pen ends on the baseline, at size s, past every character drawn.
    EXPECT_DOUBLE_EQ(ctx.getTextPosition().y, 100);
    EXPECT_DOUBLE_EQ(ctx.state().fontSize, 10);
  }
  // Pieces follow each other: "13C" advances 2 characters at 8 points, then one at 10.
  RecordingDrawContext ctx;
  ChemicalString(ctx, "13C", 10);
  EXPECT_NEAR(ctx.getTextPosition().x, kRecordedAdvance * (2 * 8 + 10), 1e-12);
}

TEST(ChemicalText, DrawsLineByLineAndReturnsTheLargestX) {
  RecordingDrawContext ctx;
  double y = 200;
  double reached = ChemicalText(ctx, "H2O\r\nCH3CH2OH\rNa", 50, y, 10);
  EXPECT_DOUBLE_EQ(y, 200 - 3 * 11);
  // The longest line: 6 capitals at 10 points and 2 subscripts at 8.
  EXPECT_NEAR(reached, 50 + kRecordedAdvance * (6 * 10 + 2 * 8), 1e-12);
  auto texts = ctx.opsOf(DrawOp::Kind::Text);
  ASSERT_EQ(texts.size(), 9u);
  EXPECT_EQ(texts[0]->origin.y, 189);
  EXPECT_EQ(texts[8]->text, "Na");
  EXPECT_EQ(texts[8]->origin, (DPoint{50, 167}));
}

TEST(WriteTextBlock, StacksLinesBelowTheStartingPoint) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"one\rtwo\rthree", {"one", "two", "three"}},
      {"one\ntwo", {"one", "two"}},          // no CR: LF breaks
      {"one\r\ntwo\r\n", {"one", "two"}},     // CR LF is one break; the last one ends the text
      {"a\nb\rc", {"a\nb", "c"}},             // a CR further on: the LF stays in its line
      {"", {}},
  };
  for (const Case& c : cases) {
    RecordingDrawContext ctx;
    WriteTextBlock(ctx, c.text, 20, 300, 12);
    auto texts = ctx.opsOf(DrawOp::Kind::Text);
    ASSERT_EQ(texts.size(), c.lines.size()) << c.text;
    for (size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(texts[i]->text, c.lines[i]);
      EXPECT_EQ(texts[i]->origin, (DPoint{20, 300 - 13.0 * static_cast<double>(i + 1)}));
    }
  }
}

TEST(StringSpace, MeasuresWithoutDrawingOrMovingThePen) {
  RecordingDrawContext ctx;
  ctx.selectFont("Helvetica", 10);
  ctx.setTextMatrix(AffineTransform::Rotation(3.14159265358979323846 / 2));
  ctx.setTextPosition(5, 5);
  DPoint xy = StringSpaceXY(ctx, "abcd");
  EXPECT_NEAR(xy.x, 0, 1e-12);
  EXPECT_NEAR(xy.y, 24, 1e-12);
  ctx.setTextMatrix({});
  EXPECT_NEAR(StringSpace(ctx, "abcd"), 24, 1e-12);
  EXPECT_TRUE(ctx.ops.empty());
  EXPECT_EQ(ctx.getTextPosition(), (DPoint{0, 0}));
  EXPECT_EQ(ctx.state().textMode, TextMode::Fill);
}
