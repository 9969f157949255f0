// Structures drawn from molfiles into the recording context.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "document/chemstructure.h"
#include "platform/recordingcontext.h"
#include "tests/document/drawfixtures.h"
#include "tests/support/testsupport.h"

namespace {

std::string Fixture(const std::string& name) {
  std::ifstream in(TestDataDir() + "/document/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A structure note of the text in a 220 x 220 box at the page's top-left corner, 10-point labels.
Note Structure(const std::string& molfile, uint32_t flags = 0) {
  Note n;
  n.type = kNoteMolecule;
  n.flags = flags;
  n.font = "Helvetica";
  n.fontSize = 10;
  n.rect = {0, 0, 220, 220};
  n.content = std::make_shared<NoteBytes>(molfile.begin(), molfile.end());
  return n;
}

// A chain of n carbons, zig-zagging, in V2000 columns.
std::string Chain(int n) {
  std::string text = "chain\n  Vosk tests\n\n";
  char line[96];
  std::snprintf(line, sizeof line, "%3d%3d  0  0  0  0  0  0  0  0999 V2000\n", n, n - 1);
  text += line;
  for (int k = 0; k < n; ++k) {
    std::snprintf(line, sizeof line, "%10.4f%10.4f%10.4f C   0  0  0  0\n", 1.3 * k, k % 2 ? 0.75 : 0.0, 0.0);
    text += line;
  }
  for (int k = 1; k < n; ++k) {
    std::snprintf(line, sizeof line, "%3d%3d  1  0\n", k, k + 1);
    text += line;
  }
  return text + "M  END\n";
}

}  // namespace

TEST(ChemStructure, GroupLabelsFollowTheNeighboursSide) {
  ScopedPreferences prefs;
  struct Case {
    const char* file;
    uint32_t flags;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"ethanol.mol", 0, {"OH"}},
      {"ethanol_mirrored.mol", 0, {"HO"}},
      {"ethanol.mol", kNoteShowCarbons, {"CH", "3", "CH", "2", "OH"}},
  };
  for (const Case& c : cases) {
    RecordingDrawContext ctx;
    Note n = Structure(Fixture(c.file), c.flags);
    DrawChemStructure(n, ctx);
    EXPECT_EQ(ctx.texts(), c.texts) << c.file;
  }
}

TEST(ChemStructure, MethylCarbonsShownReadCH3WithASubscript) {
  ScopedPreferences prefs;
  RecordingDrawContext ctx;
  Note n = Structure(Fixture("ethane.mol"), kNoteShowCarbons);
  DrawChemStructure(n, ctx);
  auto texts = ctx.opsOf(DrawOp::Kind::Text);
  ASSERT_EQ(ctx.texts(), (std::vector<std::string>{"CH", "3", "CH", "3"}));
  // The digit is 0.3 of the size lower, at 0.8 of it; both labels stand centred on their atom
  // (the two atoms 200 points apart on the box's middle line), 0.4 of the size below it.
  EXPECT_NEAR(texts[0]->origin.y - texts[1]->origin.y, 3, 1e-9);
  EXPECT_DOUBLE_EQ(texts[1]->state.fontSize, 8);
  const double width = 2 * 6 + 4.8;  // "CH" at 10 points and "3" at 8
  EXPECT_NEAR(texts[0]->origin.x, 10 - width / 2, 1e-9);
  EXPECT_NEAR(texts[2]->origin.x, 210 - width / 2, 1e-9);
  EXPECT_NEAR(texts[0]->origin.y, 110 - 4, 1e-9);
  // The bond leaves room for the labels: trimmed by the font size at both ends.
  auto strokes = ctx.opsOf(DrawOp::Kind::Stroke);
  ASSERT_EQ(strokes.size(), 1u);
  DRect bond = strokes[0]->path.boundingBox();
  EXPECT_NEAR(bond.x, 20, 1e-9);
  EXPECT_NEAR(bond.maxX(), 200, 1e-9);
}

TEST(ChemStructure, TheBoxFitsTheMoleculeAboutItsCentre) {
  ScopedPreferences prefs;
  RecordingDrawContext ctx;
  // Ethanol is 2.598 wide and 0.75 high: the width fills 200 points, the height follows.
  Note n = Structure(Fixture("ethanol.mol"));
  DrawChemStructure(n, ctx);
  const double s = 200 / 2.598, hh = std::round(10 + s * 0.75 / 2);
  EXPECT_EQ(n.rect, (NoteRect{int16_t(110 - hh), 0, int16_t(110 + hh), 220}));
  EXPECT_NEAR(n.aux.x, 110 / hh, 1e-12);
}

TEST(ChemStructure, WedgesAndAromaticBonds) {
  ScopedPreferences prefs;
  {
    // Two unlabelled carbons 200 points apart: strokes of 200 / 10, limited to 10, every 18.
    RecordingDrawContext ctx;
    Note n = Structure(Fixture("hashed_wedge.mol"));
    DrawChemStructure(n, ctx);
    auto strokes = ctx.opsOf(DrawOp::Kind::Stroke);
    ASSERT_EQ(strokes.size(), 12u);
    for (const DrawOp* op : strokes) EXPECT_DOUBLE_EQ(op->deviceLineWidth, 10);
    EXPECT_NEAR(strokes[0]->path.boundingBox().x, 10 + 1, 1e-9);
    EXPECT_NEAR(strokes[1]->path.boundingBox().x, 10 + 1 + 18, 1e-9);
    // Inside the triangle whose base (the font size / 2 wide) is at the start.
    auto clips = ctx.opsOf(DrawOp::Kind::Clip);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_NEAR(clips[0]->path.boundingBox().height, 5, 1e-9);
  }
  {
    RecordingDrawContext ctx;
    Note n = Structure(Fixture("benzene_aromatic.mol"));
    DrawChemStructure(n, ctx);
    int solid = 0, dashed = 0;
    for (const DrawOp* op : ctx.opsOf(DrawOp::Kind::Stroke))
      (op->state.dash == std::vector<double>{3, 3} ? dashed : solid)++;
    EXPECT_EQ(solid, 6);
    EXPECT_EQ(dashed, 6);
  }
}

TEST(ChemStructure, CountsAndBadTextDrawNothingOrStopCleanly) {
  ScopedPreferences prefs;
  struct Case {
    const char* name;
    std::string text;
    size_t strokes;  // bonds drawn
    bool labels;
  };
  std::string shortAtoms = Fixture("ethanol.mol");
  shortAtoms.resize(shortAtoms.find("O   0"));  // the text ends inside the atom block
  const Case cases[] = {
      {"one atom", Fixture("one_atom.mol"), 0, false},
      {"201 atoms", Chain(201), 0, false},
      {"150 atoms, counts running together", Chain(150), 149, false},
      {"bond to atom 9 of 3", Fixture("bad_bond_index.mol"), 1, false},
      {"atom lines end early", shortAtoms, 0, false},
      {"nothing", "", 0, false},
      {"garbage", std::string(500, '\xff'), 0, false},
  };
  for (const Case& c : cases) {
    RecordingDrawContext ctx;
    Note n = Structure(c.text);
    const NoteRect before = n.rect;
    DrawChemStructure(n, ctx);
    EXPECT_EQ(ctx.opsOf(DrawOp::Kind::Stroke).size(), c.strokes) << c.name;
    EXPECT_EQ(!ctx.texts().empty(), c.labels) << c.name;
    if (c.strokes == 0) EXPECT_EQ(n.rect, before) << c.name;
  }
}

TEST(ChemStructure, NumbersInTheOwnColourAndNoRatioFromNothing) {
  ScopedPreferences prefs;
  RecordingDrawContext ctx;
  Note n = Structure(Fixture("ethanol.mol"), kNoteOwnColor);
  n.color = {65535, 0, 0};
  DrawChemStructure(n, ctx);
  EXPECT_EQ(ctx.texts(), (std::vector<std::string>{"OH", "1", "2", "3"}));
  auto texts = ctx.opsOf(DrawOp::Kind::Text);
  EXPECT_EQ(texts[1]->state.fillColor, (Color{1, 0, 0, 1}));
  EXPECT_DOUBLE_EQ(texts[1]->state.fontSize, 8);
  // Font size 0 on a flat molecule: a box without height keeps its ratio.
  Note flat = Structure(Fixture("ethane.mol"));
  flat.fontSize = 0;
  flat.aux.x = 1.5;
  RecordingDrawContext other;
  DrawChemStructure(flat, other);
  EXPECT_DOUBLE_EQ(flat.aux.x, 1.5);
  EXPECT_EQ(flat.rect.top, flat.rect.bottom);
}
