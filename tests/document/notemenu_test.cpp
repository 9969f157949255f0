#include <gtest/gtest.h>

#include <algorithm>

#include "document/notehooks.h"
#include "platform/recordingcontext.h"
#include "tests/document/notefixture.h"
#include "tests/support/testsupport.h"

namespace {

Note& Add(NoteDoc& d, uint8_t type, NoteRect rect, uint32_t flags = kNoteDrawn | kNoteSelected) {
  auto n = std::make_unique<Note>();
  n->type = type;
  n->rect = rect;
  n->flags = flags;
  n->fontSize = 12;
  n->content = type == kNoteUnicode ? CreateUnicodeData(u"caf\u00E9") : CreateTextData(u"abc");
  d.doc.notes.push_back(std::move(n));
  return *d.doc.notes.back();
}

}  // namespace

TEST(ContextualNote, Alignments) {
  NoteDoc d(true);
  Note& a = Add(d, kNoteText, {100, 10, 120, 30});
  Note& b = Add(d, kNoteText, {200, 40, 230, 80});
  Note& c = Add(d, kNoteText, {300, 70, 340, 90}, kNoteDrawn | kNoteSelected | kNoteAnchored);
  Note& other = Add(d, kNoteText, {400, 5, 410, 15}, kNoteDrawn);  // not selected
  struct Case {
    int tag;
    Note* clicked;
    int16_t a, b, c;  // the aligned edge of each note afterwards
    int16_t NoteRect::*edge;
  };
  const Case cases[] = {
      {51, &b, 10, 10, 10, &NoteRect::left},     // left edges on the leftmost
      {52, &a, 50, 50, 50, &NoteRect::right},    // right edges on the rightmost (b, 40 wide)
      {54, &c, 100, 100, 100, &NoteRect::top},   // top edges on the topmost
      {55, &a, 140, 140, 140, &NoteRect::bottom},  // c is the tallest
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.tag);
    ContextualNote(k.clicked, d.doc, k.tag);
    EXPECT_EQ(a.rect.*k.edge, k.a);
    EXPECT_EQ(b.rect.*k.edge, k.b);
    EXPECT_EQ(c.rect.*k.edge, k.c);
  }
  EXPECT_EQ(other.rect, (NoteRect{400, 5, 410, 15}));
  EXPECT_EQ(b.rect.right - b.rect.left, 40);  // moved, not resized
  // The anchored note was re-anchored at its new corner.
  EXPECT_NEAR(c.main.x, (500 - c.rect.left) / 50.0, 1e-9);

  // Centres on the clicked note's centre.
  ContextualNote(&b, d.doc, 53);
  const double centre = (b.rect.left + b.rect.right) / 2.0;
  EXPECT_EQ((a.rect.left + a.rect.right) / 2.0, centre);
  EXPECT_EQ((c.rect.left + c.rect.right) / 2.0, centre);
  ContextualNote(&a, d.doc, 56);
  EXPECT_EQ(b.rect.top + b.rect.bottom, a.rect.top + a.rect.bottom);
}

TEST(ContextualNote, TogglesOrderAnchoringAndSizes) {
  ScopedRecordingServices services;
  NoteDoc d(false);
  Note& a = Add(d, kNoteArrow, {100, 100, 120, 200});
  Note& b = Add(d, kNoteArrow, {200, 100, 220, 200});
  b.flags |= kNoteDashed;
  // The clicked note lacks the bit: every selected note gets it; then all lose it.
  ContextualNote(&a, d.doc, 72);
  EXPECT_TRUE(a.has(kNoteDashed) && b.has(kNoteDashed));
  ContextualNote(&b, d.doc, 72);
  EXPECT_FALSE(a.has(kNoteDashed) || b.has(kNoteDashed));
  for (int tag : {71, 73, 74, 75, 47}) ContextualNote(&a, d.doc, tag);
  EXPECT_EQ(a.flags & (kNoteStyleBits | kNoteOwnColor), kNoteStyleBits & ~kNoteDashed | kNoteOwnColor);

  ContextualNote(&b, d.doc, 43);  // to the back
  EXPECT_EQ(d.doc.notes[0].get(), &b);

  ContextualNote(&a, d.doc, 41);  // anchored at the box
  EXPECT_TRUE(a.has(kNoteAnchored));
  EXPECT_NEAR(a.main.x, 8, 1e-9);
  EXPECT_NEAR(a.main.y, 500, 1e-9);  // 600 points up, 500 above the baseline
  ContextualNote(&a, d.doc, 42);
  EXPECT_FALSE(a.has(kNoteAnchored) || b.has(kNoteAnchored));

  // Half and double size about the centre, and the natural size.
  ContextualNote(&a, d.doc, 81);
  EXPECT_EQ(a.rect, (NoteRect{105, 125, 115, 175}));
  ContextualNote(&a, d.doc, 83);
  EXPECT_EQ(a.rect, (NoteRect{100, 100, 120, 200}));
  ContextualNote(&a, d.doc, 82);
  EXPECT_EQ(a.rect, (NoteRect{100, 100, 100, 100}));
  EXPECT_TRUE(a.has(kNoteResize));

  // The help command opens the page and does nothing else.
  const NoteList::size_type count = d.doc.notes.size();
  const uint32_t flags = a.flags;
  ContextualNote(&a, d.doc, 10);
  ASSERT_EQ(services->opened.size(), 1u);
  EXPECT_NE(services->opened[0].find("help/task/modify.html"), std::string::npos);
  EXPECT_TRUE(services->alerts.empty());
  EXPECT_EQ(d.doc.notes.size(), count);
  EXPECT_EQ(a.flags, flags);
}

TEST(ContextualNote, FontSizesConversionsAndHooks) {
  ScopedRecordingServices services;
  NoteDoc d(false);
  Note& t = Add(d, kNoteText, {100, 100, 120, 200});
  Note& u = Add(d, kNoteUnicode, {200, 100, 220, 200});
  Note& arrow = Add(d, kNoteArrow, {300, 100, 320, 200});
  struct Case {
    int from, tag, to;
  };
  // Sizes grow by 3/2 and shrink by 2/3, never beyond 7-255.
  const Case cases[] = {{12, 45, 18}, {12, 44, 8}, {8, 44, 7}, {7, 44, 7}, {200, 45, 255}, {255, 45, 255}, {10, 45, 15}};
  for (const Case& c : cases) {
    t.fontSize = static_cast<uint8_t>(c.from);
    ContextualNote(&t, d.doc, c.tag);
    EXPECT_EQ(t.fontSize, c.to) << c.from << " " << c.tag;
  }
  EXPECT_EQ(arrow.fontSize, 12);  // no font on arrows
  EXPECT_FALSE(services->fonts.empty());

  ContextualNote(&t, d.doc, 62);  // "café" stays Unicode; the plain text stays plain
  EXPECT_EQ(u.type, kNoteUnicode);
  EXPECT_EQ(t.type, kNoteText);
  ContextualNote(&t, d.doc, 61);
  EXPECT_EQ(t.type, kNoteUnicode);
  EXPECT_EQ(NoteText(t), u"abc");
  ContextualNote(&t, d.doc, 62);
  EXPECT_EQ(t.type, kNoteText);

  // Hydrogens and the editor go through hooks that do nothing until installed.
  Note& mol = Add(d, kNoteMolecule, {0, 0, 10, 10});
  ContextualNote(&mol, d.doc, 91);
  ContextualNote(&mol, d.doc, 101);
  std::string calls;
  NoteHooks previous = InstallNoteHooks({[&](Note&, char option) { calls += option; },
                                         [&](Note& n, NMRdocument&) { calls += n.type == kNoteMolecule ? 'E' : '?'; }});
  ContextualNote(&mol, d.doc, 91);
  ContextualNote(&mol, d.doc, 92);
  ContextualNote(&t, d.doc, 91);  // only structures
  ContextualNote(&mol, d.doc, 101);
  InstallNoteHooks(std::move(previous));
  EXPECT_EQ(calls, "hdE");
}

TEST(NoteStyles, ColoursFontsAndHighlights) {
  ScopedRecordingServices services;
  NoteDoc d(false);
  Note& t = Add(d, kNoteText, {100, 100, 120, 200}, kNoteDrawn);
  Note& u = Add(d, kNoteUnicode, {200, 100, 220, 200});
  Note& a = Add(d, kNoteArrow, {300, 100, 320, 200});
  Note& p = Add(d, kNotePNG, {400, 100, 420, 200});
  EXPECT_EQ(ChangeLabelsColor(d.doc.notes, nullptr), &u);
  const RGBColor red{65535, 0, 0};
  EXPECT_EQ(ChangeLabelsColor(d.doc.notes, &red), nullptr);
  EXPECT_TRUE(a.has(kNoteOwnColor) && a.color == red);
  EXPECT_FALSE(t.has(kNoteOwnColor));

  u.aux.x = 0.3;  // a rotated Unicode text keeps its box
  EXPECT_TRUE(ChangeFontToLabels(d.doc.notes, "Times-Bold", 20));
  EXPECT_EQ(u.font, "Times-Bold");
  EXPECT_EQ(u.fontSize, 20);
  EXPECT_FALSE(u.has(kNoteResize));
  EXPECT_TRUE(a.font.empty());
  EXPECT_TRUE(DeclareFontForNotes(d.doc.notes));
  EXPECT_EQ(services->fonts.back().font, "Times-Bold");

  // Boxes filled, then the handles: a strip for the Unicode text, the corners of the arrow
  // (bottom-left and top-right when reversed), the bottom-right corner of the picture.
  a.flags |= kNoteReversed;
  RecordingDrawContext ctx(DRect{0, 0, 500, 700});
  HiliteNotes(d.doc, ctx);
  std::vector<DRect> filled;
  for (const DrawOp* op : ctx.opsOf(DrawOp::Kind::Fill)) {
    const std::vector<DPoint> v = Vertices(op->path);
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const DPoint& q : v) {
      x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
    }
    filled.push_back({x0, y0, x1 - x0, y1 - y0});
  }
  const std::vector<DRect> expected = {
      {100, 480, 100, 20}, {190, 480, 10, 20},                    // Unicode text in 20 points
      {100, 380, 100, 20}, {96, 376, 8, 8},   {196, 396, 8, 8},   // arrow
      {100, 280, 100, 20}, {196, 276, 8, 8},                      // picture
  };
  EXPECT_EQ(filled, expected);
}
