#include <gtest/gtest.h>

#include "document/tool.h"
#include "platform/textcodec.h"
#include "tests/document/notefixture.h"

TEST(NoteText, PlainUnicodeAndTheLastText) {
  NoteDoc d(false);
  const std::u16string ascii = u"CH3", cafe = u"caf\u00E9";
  Note* a = NewTextNote(d.doc, &ascii, {4, 100});
  ASSERT_TRUE(a);
  EXPECT_EQ(a->type, kNoteText);
  EXPECT_EQ(NoteText(*a), ascii);
  EXPECT_EQ(a->flags, kNoteAnchored | kNote1D | kNoteResize);
  EXPECT_EQ(a->font, "Geneva");  // the page font without a note font
  EXPECT_EQ(a->fontSize, 12);
  EXPECT_EQ(a->rect.left, 300);  // 4 ppm: 6 ppm left of the right edge
  EXPECT_EQ(a->rect.top, 500);   // intensity 100 is 200 points up a 700-point page

  Note* u = NewTextNote(d.doc, &cafe, {4, 100});
  ASSERT_TRUE(u);
  EXPECT_EQ(u->type, kNoteUnicode);
  EXPECT_EQ(u->size(), 8u);
  EXPECT_EQ(NoteText(*u), cafe);

  Note* again = NewTextNote(d.doc, nullptr, {4, 100});
  ASSERT_TRUE(again);
  EXPECT_EQ(again->type, kNoteUnicode);
  EXPECT_EQ(NoteText(*again), cafe);
  EXPECT_EQ(d.doc.notes.size(), 3u);
}

TEST(NoteText, NoteFontAndFreeNotes) {
  NoteDoc d(true, kModeNotes);
  d.prefs.prefs.noteFont = "Courier";
  d.prefs.prefs.noteSize = 9;
  const std::u16string text = u"x";
  Note* n = NewTextNote(d.doc, &text, {5, 5});
  ASSERT_TRUE(n);
  EXPECT_EQ(n->flags, kNoteResize);  // only free notes shown: a free note
  EXPECT_EQ(n->font, "Courier");
  EXPECT_EQ(n->fontSize, 9);
  EXPECT_EQ(n->rect.top, 350);  // 5 ppm in the middle of the box
  EXPECT_FALSE(d.layout().mode & kModeLabels);
}

TEST(NoteText, NoPageNoNote) {
  NMRdocument doc;
  const std::u16string text = u"x";
  EXPECT_FALSE(NewTextNote(doc, &text, {0, 0}));
  EXPECT_TRUE(doc.notes.empty());
}

TEST(NoteText, Conversions) {
  Note n;
  const std::u16string cafe = u"caf\u00E9";
  ASSERT_TRUE(RenewUniNote(n, cafe));
  n.flags = kNoteBold | kNoteSelected;
  // A character above 127 keeps the note Unicode, untouched.
  EXPECT_FALSE(DownGradeToTextNote(n, cafe));
  EXPECT_EQ(n.type, kNoteUnicode);
  EXPECT_EQ(n.flags, kNoteBold | kNoteSelected);
  ToggleTextNote(n);
  EXPECT_EQ(n.type, kNoteUnicode);

  // ASCII with a tab, a line feed and a line separator: plain text with carriage returns.
  ASSERT_TRUE(RenewUniNote(n, u"a\tb\nc\u2028d"));
  n.flags |= kNoteItalic;
  n.aux.x = 0.5;
  ToggleTextNote(n);
  EXPECT_EQ(n.type, kNoteText);
  EXPECT_EQ(NoteText(n), u"a b\rc\rd");
  EXPECT_EQ(n.flags & kNoteStyleBits, 0u);
  EXPECT_TRUE(n.has(kNoteResize));
  EXPECT_EQ(n.aux.x, 0);

  // Plain text read as Mac OS Roman: the byte 0x8E is é.
  n.content = std::make_shared<const NoteBytes>(NoteBytes{'c', 'a', 'f', 0x8E});
  n.flags &= ~kNoteResize;
  ToggleTextNote(n);
  EXPECT_EQ(n.type, kNoteUnicode);
  EXPECT_EQ(NoteText(n), cafe);
  EXPECT_TRUE(n.has(kNoteResize));

  n.flags &= ~kNoteSelected;  // unselected notes are not toggled
  ToggleTextNote(n);
  EXPECT_EQ(n.type, kNoteUnicode);

  EXPECT_FALSE(CreateTextData(u"\u4E2D"));
  EXPECT_EQ(*CreateTextData(u"\u00E9"), (NoteBytes{0x8E}));
}

TEST(NoteShapes, ArrowsFramesSquaresAndDistances) {
  NoteDoc d(false, kModeNotes);
  gTool = kToolLine;
  Note* free = CreateArrow(d.doc.notes, d.layout(), {2, 3}, 40, 60);
  ASSERT_TRUE(free);
  EXPECT_EQ(free->type, kNoteArrow);
  EXPECT_EQ(free->flags, kNote1D);
  EXPECT_EQ(free->rect, (NoteRect{60, 40, 60, 40}));
  EXPECT_EQ(free->size(), 8u);

  d.layout().mode = kModeLabels;
  gTool = kToolBracket;
  Note* frame = CreateArrow(d.doc.notes, d.layout(), {2, 3}, 40, 60);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->type, kNoteFrame);
  EXPECT_EQ(frame->flags, kNoteAnchored | kNote1D | kNoteRectangular);
  EXPECT_EQ(frame->main, (NotePoint{2, 3}));
  EXPECT_EQ(frame->aux, (NotePoint{2, 3}));
  gTool = kToolArrow;

  Note* square = CreateSquare({1, 2}, d.doc.notes);
  ASSERT_TRUE(square);
  EXPECT_EQ(square->flags, 0x141u);
  EXPECT_EQ(square->aux, (NotePoint{2, 1}));

  // 1D distance: the arrow at 0.7 of the box height (threshold 1), the text in ppm.
  d.doc.notes.clear();
  d.doc.selection.left = 6;
  d.doc.selection.right = 4.5;
  ShowDistance(d.doc);
  ASSERT_EQ(d.doc.notes.size(), 2u);
  EXPECT_EQ(d.note(0).flags, 0x83u);
  EXPECT_EQ(d.note(0).main, (NotePoint{6, 0.7 * 600}));
  EXPECT_EQ(d.note(0).aux, (NotePoint{4.5, 0.7 * 600}));
  EXPECT_EQ(NoteText(d.note(1)), u"1.50");
  EXPECT_EQ(d.note(1).main, (NotePoint{5.25, 0.7 * 600}));

  // 2D in Hz: the vertical middle of the selection, the width at 400 MHz.
  NoteDoc t(true);
  t.doc.page->scaleUnit = 1;
  t.doc.selection = {6, 4.5, 8, 2, 0, 0};
  ShowDistance(t.doc);
  ASSERT_EQ(t.doc.notes.size(), 2u);
  EXPECT_EQ(t.note(0).flags, 0x81u);
  EXPECT_EQ(t.note(0).main.y, 5);
  EXPECT_EQ(NoteText(t.note(1)), u"600.0 Hz");
}

TEST(NoteShapes, ProgrammaticAndTitleNotes) {
  NoteDoc d(false, 0);
  ASSERT_TRUE(ProgrammaticNote(d.doc, {'H', 'i'}));
  EXPECT_EQ(d.note(0).flags, 0x5002u);
  EXPECT_EQ(d.note(0).font, "Monaco");
  EXPECT_EQ(d.note(0).rect, (NoteRect{50, 50, 50, 50}));
  EXPECT_TRUE(d.layout().mode & kModeNotes);

  EXPECT_FALSE(Title2Note(d.doc));
  d.doc.optionalTitle = "caf\xC3\xA9 \xE4\xB8\xAD";
  ASSERT_TRUE(Title2Note(d.doc));
  EXPECT_EQ(NoteText(d.note(1)), u"caf\u00E9 ?");
}
