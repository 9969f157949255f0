#include <gtest/gtest.h>

#include <memory>

#include "document/note.h"
#include "import/oldnotes.h"

namespace {

std::unique_ptr<Note> Anchored(uint8_t type, NotePoint main, NotePoint aux, uint32_t flags = 0) {
  auto n = std::make_unique<Note>();
  n->type = type;
  n->flags = kNoteAnchored | flags;
  n->main = main;
  n->aux = aux;
  return n;
}

}  // namespace

TEST(NoteKinds, WordsAndFirstCharacters) {
  const uint8_t kinds[] = {kNoteText, kNoteUnicode, kNoteArrow, kNoteFrame, kNoteTiff,
                           kNoteJpeg, kNotePdf,     kNotePNG,   kNoteMolecule};
  for (uint8_t k : kinds) EXPECT_EQ(NoteKindFromWord(NoteKindWord(k)), k) << NoteKindWord(k);
  EXPECT_EQ(NoteKindFromWord("Pxyz"), kNotePNG);
  EXPECT_EQ(NoteKindFromWord("tiff"), kNoteText);  // lower-case t is a text
  EXPECT_EQ(NoteKindFromWord("xyz"), 0);
  EXPECT_EQ(NoteKindFromWord(""), 0);
  EXPECT_STREQ(NoteKindWord(9), "");
}

// A 2D transposition exchanges both anchors of an arrow and the anchor of a text; free and 1D
// notes stay.
TEST(TransposeNotes, TwoDimensionsExchangeAnchors) {
  NoteList notes;
  notes.push_back(Anchored(kNoteArrow, {1, 2}, {3, 4}));
  notes.push_back(Anchored(kNoteText, {5, 6}, {7, 8}));
  notes.push_back(Anchored(kNoteText, {9, 10}, {0, 0}, kNote1D));
  notes.push_back(Anchored(kNoteText, {11, 12}, {0, 0}));
  notes.back()->flags &= ~kNoteAnchored;
  const int8_t from[3] = {2, 1, 0}, to[3] = {1, 2, 0};
  TransposeNotes(notes, from, to);
  EXPECT_EQ(notes[0]->main, (NotePoint{2, 1}));
  EXPECT_EQ(notes[0]->aux, (NotePoint{4, 3}));
  EXPECT_EQ(notes[1]->main, (NotePoint{6, 5}));
  EXPECT_EQ(notes[1]->aux, (NotePoint{7, 8}));  // a text's aux is no anchor
  EXPECT_EQ(notes[2]->main, (NotePoint{9, 10}));
  EXPECT_EQ(notes[3]->main, (NotePoint{11, 12}));
}

// 3D: the anchors follow their dimensions; the dimension a note did not store takes the value
// stored for the new third dimension, flagged.
TEST(TransposeNotes, ThreeDimensions) {
  struct Case {
    const char* name;
    int8_t from[3], to[3];
    uint32_t flags;
    NotePoint main;
    NotePoint expected;
    uint32_t expectedZ;
  };
  // Dimensions 3 (X), 2 (Y), 1 (Z, not stored) hold 30, 20.
  const Case cases[] = {
      {"X and Y exchanged", {3, 2, 1}, {2, 3, 1}, 0, {30, 20}, {20, 30}, 0},
      {"Z comes to X", {3, 2, 1}, {1, 3, 2}, 0, {30, 20}, {20, 30}, kNoteZasX},
      {"Z comes to Y", {3, 2, 1}, {3, 1, 2}, 0, {30, 20}, {30, 20}, kNoteZasY},
      // Stored: x holds dimension 1 (the Z of the old order), y dimension 2.
      {"flagged x back in place", {3, 2, 1}, {1, 2, 3}, kNoteZasX, {10, 20}, {10, 20}, 0},
      {"flagged x, unchanged order", {3, 2, 1}, {2, 1, 3}, kNoteZasX, {10, 20}, {20, 10}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NoteList notes;
    notes.push_back(Anchored(kNoteFrame, c.main, c.main, c.flags));
    TransposeNotes(notes, c.from, c.to);
    EXPECT_EQ(notes[0]->main, c.expected);
    EXPECT_EQ(notes[0]->aux, c.expected);
    EXPECT_EQ(notes[0]->flags & (kNoteZasX | kNoteZasY), c.expectedZ);
    EXPECT_TRUE(notes[0]->has(kNoteAnchored));
  }
}

TEST(NoteList, ShiftPurgeAndOldNotes) {
  NoteList notes;
  notes.push_back(Anchored(kNoteArrow, {1, 2}, {3, 4}));
  notes.push_back(Anchored(kNoteText, {1, 2}, {0, 0}, kNote1D));
  notes.push_back(Anchored(kNoteText, {1, 2}, {0, 0}, kNoteZasX));
  ShiftNotes(notes, false, 0.5);
  ShiftNotes(notes, true, 1);
  EXPECT_EQ(notes[0]->main, (NotePoint{1.5, 3}));
  EXPECT_EQ(notes[0]->aux, (NotePoint{3.5, 5}));
  EXPECT_EQ(notes[1]->main, (NotePoint{1.5, 2}));  // an intensity does not shift
  EXPECT_EQ(notes[2]->main, (NotePoint{1, 3}));    // nor the third dimension's value

  notes[1]->flags |= kNoteCut;
  EXPECT_TRUE(HaveMercy(notes, true));
  EXPECT_FALSE(notes[1]->has(kNoteCut));
  notes[1]->flags |= kNoteCut;
  HaveMercy(notes, false);
  EXPECT_EQ(notes.size(), 2u);

  auto old = std::make_unique<OldNotes>();
  old->notes.push_back(Anchored(kNoteText, {7, 7}, {0, 0}));
  TakeOldNotes(notes, std::move(old));
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[2]->main, (NotePoint{7, 7}));
  TakeOldNotes(notes, std::make_unique<FIDAttachment>());  // something else: nothing
  EXPECT_EQ(notes.size(), 3u);
}
