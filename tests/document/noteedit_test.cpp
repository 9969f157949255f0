#include <gtest/gtest.h>

#include <tuple>
#include <utility>

#include "document/brokenaxis.h"
#include "document/notehooks.h"
#include "platform/textcodec.h"
#include "tests/document/notefixture.h"
#include "tests/support/testsupport.h"

namespace {

Note& Add(NoteDoc& d, uint8_t type, NoteRect rect, uint32_t flags = kNoteDrawn) {
  auto n = std::make_unique<Note>();
  n->type = type;
  n->rect = rect;
  n->flags = flags;
  if (n->hasFont()) {
    n->font = "Helvetica";
    n->fontSize = 12;
  }
  if (type == kNoteUnicode) n->content = CreateUnicodeData(u"abc");
  d.doc.notes.push_back(std::move(n));
  return *d.doc.notes.back();
}

// View coordinates (y up, zoomed) of a point of a note box.
struct View {
  double x, y;
};
View ToView(const NoteDoc& d, double x, double yFromTop) {
  return {x * d.doc.zoom, (d.doc.page->height - yFromTop) * d.doc.zoom};
}

}  // namespace

// The start handle sits at (left, top), at the right when reversed, at the bottom when
// upside-down; the other end opposite.
TEST(NoteHit, HandlesOfTheFourArrowOrientations) {
  NoteDoc d(false);
  d.doc.zoom = 2;
  Note& a = Add(d, kNoteArrow, {100, 100, 150, 200});
  struct Case {
    uint32_t flags;
    double sx, sy, ex, ey;
  };
  const Case cases[] = {{0, 100, 100, 200, 150},
                        {kNoteReversed, 200, 100, 100, 150},
                        {kNoteUpsideDown, 100, 150, 200, 100},
                        {kNoteReversed | kNoteUpsideDown, 200, 150, 100, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    a.flags = kNoteDrawn | c.flags;
    // Points moved toward the middle of the box by (dx, dy).
    auto inward = [](double x, double y, double dx, double dy) {
      return std::pair{x + (x < 150 ? dx : -dx), y + (y < 125 ? dy : -dy)};
    };
    bool handle = false;
    auto [x, y] = inward(c.sx, c.sy, 8, 8);
    View v = ToView(d, x, y);
    EXPECT_EQ(NoteHit(d.doc, &handle, v.x, v.y), &a);
    EXPECT_TRUE(handle);
    EXPECT_TRUE(a.has(kNoteStartHit));
    std::tie(x, y) = inward(c.ex, c.ey, 8, 7);
    v = ToView(d, x, y);
    EXPECT_EQ(NoteHit(d.doc, &handle, v.x, v.y), &a);
    EXPECT_TRUE(handle);
    EXPECT_FALSE(a.has(kNoteStartHit));
    std::tie(x, y) = inward(c.ex, c.ey, 1, 8);  // 8 points vertically from the other end: no handle
    v = ToView(d, x, y);
    EXPECT_EQ(NoteHit(d.doc, &handle, v.x, v.y), &a);
    EXPECT_FALSE(handle);
    v = ToView(d, 150, 125);
    EXPECT_EQ(NoteHit(d.doc, &handle, v.x, v.y), &a);
    EXPECT_FALSE(handle);
  }
}

TEST(NoteHit, KindsTopmostAndMisses) {
  NoteDoc d(false);
  d.doc.zoom = 0;  // counts as 1
  Note& text = Add(d, kNoteText, {100, 100, 120, 200});
  Note& uni = Add(d, kNoteUnicode, {300, 100, 320, 200});
  Note& picture = Add(d, kNotePNG, {400, 100, 450, 200});
  Note& hidden = Add(d, kNoteText, {100, 100, 120, 200}, 0);  // not drawn: never hit
  bool handle = true;
  EXPECT_EQ(NoteHit(d.doc, &handle, 200, 700 - 120), &text);  // the corner of a text is no handle
  EXPECT_FALSE(handle);
  EXPECT_EQ(NoteHit(d.doc, &handle, 195, 700 - 310), &uni);  // within 6 points of the right edge
  EXPECT_TRUE(handle);
  EXPECT_EQ(NoteHit(d.doc, &handle, 190, 700 - 310), &uni);
  EXPECT_FALSE(handle);
  uni.content = CreateUnicodeData(u"ab");  // two characters: no handle
  EXPECT_EQ(NoteHit(d.doc, &handle, 195, 700 - 310), &uni);
  EXPECT_FALSE(handle);
  EXPECT_EQ(NoteHit(d.doc, &handle, 193, 700 - 443), &picture);
  EXPECT_TRUE(handle);
  EXPECT_EQ(NoteHit(d.doc, &handle, 205, 700 - 300), nullptr);  // 5 points out of the box
  // The topmost of two notes under the point.
  hidden.flags |= kNoteDrawn;
  EXPECT_EQ(NoteHit(d.doc, &handle, 150, 700 - 110), &hidden);
}

TEST(BendNote, FreeArrowsPicturesAndUnicodeTexts) {
  NoteDoc d(false);
  // A free arrow dragged from its start past its other end turns reversed.
  Note& a = Add(d, kNoteArrow, {100, 100, 150, 200}, kNoteDrawn | kNoteStartHit);
  BendNote(a, d.doc, 250, 700 - 120);
  EXPECT_EQ(a.rect, (NoteRect{120, 200, 150, 250}));
  EXPECT_TRUE(a.has(kNoteReversed));
  EXPECT_FALSE(a.has(kNoteUpsideDown));
  // Its other end (now at the left, bottom) dragged above the start: upside-down.
  a.flags &= ~kNoteStartHit;
  BendNote(a, d.doc, 210, 700 - 20);
  EXPECT_EQ(a.rect, (NoteRect{20, 210, 120, 250}));
  EXPECT_TRUE(a.has(kNoteReversed));
  EXPECT_TRUE(a.has(kNoteUpsideDown));

  // Pictures keep their aspect ratio and at least 32 points.
  Note& p = Add(d, kNoteJpeg, {100, 100, 150, 200});
  p.aux.x = 2;
  BendNote(p, d.doc, 110, 700 - 105);
  EXPECT_EQ(p.rect, (NoteRect{100, 100, 132, 164}));
  BendNote(p, d.doc, 300, 700 - 110);
  EXPECT_EQ(p.rect, (NoteRect{100, 100, 200, 300}));

  Note& u = Add(d, kNoteUnicode, {100, 100, 150, 200});
  BendNote(u, d.doc, 110, 700 - 120);
  EXPECT_EQ(u.rect.right, 124);  // not left of left + 2 font sizes
}

TEST(BendNote, AnchoredEndsStayInTheVisibleRange) {
  NoteDoc d(true);
  Note& f = Add(d, kNoteFrame, {}, kNoteDrawn | kNoteAnchored | kNoteStartHit);
  f.main = f.aux = {5, 5};
  BendNote(f, d.doc, 400, 700 - 350);  // 2 ppm, 5 ppm
  EXPECT_NEAR(f.main.x, 2, 1e-9);
  EXPECT_NEAR(f.main.y, 5, 1e-9);
  EXPECT_EQ(f.aux, (NotePoint{5, 5}));
  f.flags &= ~kNoteStartHit;
  BendNote(f, d.doc, 600, 700 - 20);  // beyond the right edge and the top of the box
  EXPECT_EQ(f.aux, (NotePoint{0, 0}));
}

TEST(FixNote, AnchorsFromTheBox) {
  NoteDoc d(true);
  Note& t = Add(d, kNoteText, {350, 250, 370, 300}, kNoteAnchored);
  FixNote(t, d.doc);
  EXPECT_NEAR(t.main.x, 5, 1e-9);
  EXPECT_NEAR(t.main.y, 5, 1e-9);
  // An arrow's anchors: main from (left, top), aux from (right, bottom), exchanged by its flags;
  // a horizontal constraint gives both the mean height.
  Note& a = Add(d, kNoteArrow, {100, 100, 200, 200}, kNoteAnchored | kNoteReversed | kNoteHorizontal);
  FixNote(a, d.doc);
  EXPECT_NEAR(a.main.x, 6, 1e-9);
  EXPECT_NEAR(a.aux.x, 8, 1e-9);
  EXPECT_NEAR(a.main.y, 1, 1e-9);
  EXPECT_NEAR(a.aux.y, 1, 1e-9);
  Note& p = Add(d, kNotePdf, {100, 100, 200, 200}, kNoteAnchored);
  FixNote(p, d.doc);
  EXPECT_NEAR(p.main.x, 7, 1e-9);  // the centre
  EXPECT_NEAR(p.main.y, 1, 1e-9);

  // Nudged anchored notes follow; free ones only move.
  t.flags |= kNoteSelected;
  Note& free = Add(d, kNoteText, {0, 0, 10, 10}, kNoteSelected);
  NudgeClips(d.doc, -50, 100);
  EXPECT_EQ(t.rect, (NoteRect{450, 200, 470, 250}));
  EXPECT_NEAR(t.main.x, 6, 1e-9);
  EXPECT_NEAR(t.main.y, 7, 1e-9);
  EXPECT_EQ(free.rect, (NoteRect{100, -50, 110, -40}));
  EXPECT_EQ(free.main, (NotePoint{}));
}

TEST(SelectNotes, RubberBandClearAndFont) {
  ScopedRecordingServices services;
  NoteDoc d(true);
  Note& in = Add(d, kNoteUnicode, {150, 150, 160, 200});  // 6-7 ppm across, 1-1.2 ppm down
  Note& out = Add(d, kNoteText, {150, 150, 160, 260});    // reaches 4.8 ppm
  Note& hidden = Add(d, kNoteText, {150, 150, 160, 200}, 0);
  out.flags |= kNoteSelected;
  d.doc.selection = {8, 5, 0, 2, 0, 0};
  EXPECT_TRUE(SelectNotes(d.doc, &d.layout(), nullptr, false));
  EXPECT_TRUE(in.has(kNoteSelected));
  EXPECT_TRUE(out.has(kNoteSelected));  // kept: no clearing
  EXPECT_FALSE(hidden.has(kNoteSelected));
  EXPECT_EQ(d.doc.selectionState, 2);
  ASSERT_EQ(services->fonts.size(), 1u);
  EXPECT_EQ(services->fonts[0].font, "Helvetica");

  EXPECT_TRUE(SelectNotes(d.doc, &d.layout(), &hidden, true));
  EXPECT_FALSE(in.has(kNoteSelected));
  EXPECT_FALSE(out.has(kNoteSelected));
  EXPECT_TRUE(hidden.has(kNoteSelected));

  EXPECT_TRUE(SelectNotes(d.doc, nullptr, nullptr, true));  // every drawn note
  EXPECT_TRUE(in.has(kNoteSelected) && out.has(kNoteSelected));
  EXPECT_FALSE(hidden.has(kNoteSelected));

  // Not while a dimension is in the time domain, nor when the layout hides notes.
  d.doc.spectrum->level = 1;
  EXPECT_FALSE(SelectNotes(d.doc, nullptr, &hidden, true));
  d.doc.spectrum->level = 0;
  d.layout().mode &= ~(kModeLabels | kModeNotes);
  EXPECT_FALSE(SelectNotes(d.doc, &d.layout(), &hidden, true));
}

TEST(SetNotePosition, ModesAndThePageTop) {
  NoteDoc d(false);
  d.doc.zoom = 2;
  Note n;
  PageRect drop{200, 1000, 60, 40};
  SetNotePosition(n, 0, &drop, d.doc);
  EXPECT_EQ(n.rect, (NoteRect{180, 100, 200, 130}));
  SetNotePosition(n, 1, &drop, d.doc);  // remembered, not scaled
  EXPECT_EQ(n.rect, (NoteRect{160, 100, 200, 160}));
  PageRect out;
  Note m;
  SetNotePosition(m, 2, &out, d.doc);
  EXPECT_EQ(out.x, drop.x);
  EXPECT_EQ(out.height, drop.height);
  EXPECT_EQ(m.rect, n.rect);
  PageRect high{0, 1390, 10, 40};  // reaches above the page: moved down to the top
  SetNotePosition(m, 0, &high, d.doc);
  EXPECT_EQ(m.rect, (NoteRect{0, 0, 20, 5}));
}
