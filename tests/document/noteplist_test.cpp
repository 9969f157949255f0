/*
 * Checks the conversion of notes to property lists and back from three sides. A stored fixture is
 * read and compared field by field, notes built in memory are written, read and written again, and
 * the fixture is damaged at random to see what the reader still accepts. The last two tests
 * compare no field-by-field originals for most notes: one relies on equal XML, the other on
 * conditions that hold for whatever was read.
 */
#include <gtest/gtest.h>

#include <random>

#include "document/note.h"
#include "tests/document/drawfixtures.h"
#include "tests/support/testsupport.h"

namespace {

// The box is top 10, left 20, bottom 30, right 60, so 40 wide and 20 high; the ratio of 2 expected
// after reading comes from these numbers.
std::unique_ptr<Note> Make(uint8_t type, uint32_t flags, NoteBytes bytes = {1, 2, 3}) {
  auto n = std::make_unique<Note>();
  n->type = type;
  n->flags = flags;
  n->content = std::make_shared<const NoteBytes>(std::move(bytes));
  n->rect = {10, 20, 30, 60};
  if (n->hasFont()) {
    n->font = "Helvetica";
    n->fontSize = 13;
  }
  // The second anchor is set for lines only, because aux.x means a rotation in Unicode texts and
  // an aspect ratio in pictures. A third and 2e-5 show whether reals survive the text form without
  // rounding.
  if (flags & kNoteAnchored) {
    n->main = {7.125, -3.5};
    if (n->isLine()) n->aux = {1.0 / 3, 2e-5};
  }
  if (flags & kNoteOwnColor) n->color = {1, 65535, 300};
  return n;
}

}  // namespace

TEST(LabelsProperty, HandWrittenLabels) {
  ScopedPreferences prefs;
  prefs.prefs.fontName = "Geneva";
  auto array = ReadPlistFile(TestDataDir() + "/document/labels.plist");
  ASSERT_TRUE(array);
  NoteList notes = LabelsFromProperty(*array, kNote1D);
  ASSERT_EQ(notes.size(), 5u);  // the unknown kind, the note without content and the bad anchor are skipped

  const Note& u = *notes[0];
  EXPECT_EQ(u.type, kNoteUnicode);
  EXPECT_EQ(NoteText(u), u"\u00E9\u2028x");
  // kNote1D comes from the second argument of LabelsFromProperty, not from the dictionary; the
  // round trip below passes 0 and gets no such bit.
  EXPECT_EQ(u.flags, kNote1D | kNoteAnchored | kNoteBold | kNoteUnderline | kNoteFromJManager);
  EXPECT_EQ(u.main, (NotePoint{7.25, 3.5}));
  EXPECT_EQ(u.aux.x, 0.5);  // the rotation
  EXPECT_EQ(u.font, "Helvetica-Bold");
  EXPECT_EQ(u.fontSize, 18);
  EXPECT_EQ(u.rect, (NoteRect{10, 20, 30, 80}));

  const Note& f = *notes[1];
  EXPECT_EQ(f.type, kNoteFrame);
  EXPECT_EQ(f.flags, kNote1D | kNoteAnchored | kNoteZasY | kNoteDashed | kNoteRounded | kNoteTranslucent | kNoteOwnColor);
  EXPECT_EQ(f.main, (NotePoint{4, 60.5}));
  EXPECT_EQ(f.aux, (NotePoint{3, 61}));
  EXPECT_EQ(f.color, (RGBColor{1, 2, 3}));

  const Note& p = *notes[2];
  EXPECT_EQ(p.type, kNotePNG);  // "Pict" begins with P
  EXPECT_EQ(p.aux.x, 2.0);      // 100 wide, 50 high
  EXPECT_EQ(p.size(), 4u);

  const Note& m = *notes[3];
  EXPECT_EQ(m.type, kNoteMolecule);
  EXPECT_TRUE(m.has(kNoteShowCarbons));
  EXPECT_EQ(m.font, "Geneva");  // an empty name takes the preference font
  EXPECT_EQ(m.fontSize, 7);
  // Width over height would divide by zero here, so the ratio falls back to 1.
  EXPECT_EQ(m.aux.x, 1.0);  // a box of height 0

  const Note& j = *notes[4];
  EXPECT_EQ(j.type, kNoteJpeg);
  // Left and right are the limits of the 16-bit box edges.
  EXPECT_EQ(j.rect, (NoteRect{-32768, 0, 32767, 100}));
}

TEST(LabelsProperty, RoundTripsOfEveryKind) {
  NoteList notes;
  notes.push_back(Make(kNoteText, kNoteAnchored | kNoteFromJManager | kNoteOwnColor, {'a', '\r', 0x8E}));
  notes.push_back(Make(kNoteText, 0));
  notes.push_back(Make(kNoteUnicode, kNoteAnchored | kNoteZasX | kNoteBold | kNoteCondensed | kNoteExtended));
  notes.back()->aux.x = -1.25;  // rotation
  notes.push_back(Make(kNoteUnicode, kNoteItalic | kNoteUnderline));
  notes.push_back(Make(kNoteArrow, kNoteAnchored | kNoteDoublePointed | kNoteHollow | kNoteZasY, NoteBytes(8)));
  notes.push_back(Make(kNoteArrow, kNoteUpsideDown | kNoteThick | kNoteShortPoint, NoteBytes(8)));
  notes.push_back(Make(kNoteFrame, kNoteAnchored | kNoteRectangular | kNoteTranslucent | kNoteOwnColor, NoteBytes(8)));
  notes.push_back(Make(kNoteFrame, kNoteReversed | kNoteRounded | kNoteDashed, NoteBytes(8)));
  for (uint8_t picture : {kNoteTiff, kNoteJpeg, kNotePdf, kNotePNG})
    notes.push_back(Make(picture, kNoteAnchored, NoteBytes(300, 0xAB)));
  // The loop body is one statement, so back() is the PNG, the last picture added.
  notes.back()->aux.x = 2;  // the aspect ratio of its 40 x 20 box
  notes.push_back(Make(kNoteMolecule, kNoteShowCarbons));
  // Run-time bits are not stored, and a cut note is purged before writing.
  notes.push_back(Make(kNoteText, kNoteCut));
  notes[1]->flags |= kNoteDrawn | kNoteSelected | kNoteResize | kNoteStartHit;

  // Writing changes the list it is given: 14 notes go in and the cut one is removed. It was added
  // last, so the indices used below stay valid.
  const PValue first = LabelsToProperty(notes);
  ASSERT_EQ(notes.size(), 13u);
  ASSERT_EQ(first.size(), 13u);
  const std::string xml = PlistToXML(first);
  NoteList back = LabelsFromProperty(*PlistFromXML(xml), 0);
  ASSERT_EQ(back.size(), 13u);
  // Equal XML covers every stored key at once; the checks after it look at values that must also
  // match in memory.
  EXPECT_EQ(PlistToXML(LabelsToProperty(back)), xml);
  EXPECT_EQ(back[1]->flags, 0u);
  EXPECT_EQ(back[0]->flags, notes[0]->flags);
  // Compared exactly, so the reals must be written with enough digits to give back the same
  // double.
  EXPECT_EQ(back[4]->aux, (NotePoint{1.0 / 3, 2e-5}));
  EXPECT_EQ(back[12]->aux.x, 2.0);  // the structure takes the ratio of its 40 x 20 box

  // The keys of one dictionary per kind.
  auto keys = [](const PValue& d) {
    // Keys are gathered in stored order, so a reordering fails as well as a missing key.
    std::vector<std::string> k;
    for (const auto& [key, value] : d.items()) k.push_back(key);
    return k;
  };
  using K = std::vector<std::string>;
  // Text styles appear only when set: this note is italic and underlined, and there is no "bold"
  // key.
  EXPECT_EQ(keys(first.at(3)), (K{"nature", "content", "QDRect tlbr", "font name", "font size", "italic", "underline"}));
  // Line styles are written even when off: this arrow is neither dashed nor hollow. Being free, it
  // stores its orientation where an anchored line stores its anchors.
  EXPECT_EQ(keys(first.at(5)), (K{"nature", "content", "QDRect tlbr", "upside-down", "reversed", "thick", "dashed",
                                  "double pointed", "hollow", "short point"}));
  EXPECT_EQ(keys(first.at(6)), (K{"nature", "content", "QDRect tlbr", "color (rgb)", "main x", "main y", "aux x",
                                  "aux y", "thick", "dashed", "rounded", "rectangular", "translucent"}));
  EXPECT_EQ(keys(first.at(12)), (K{"nature", "content", "QDRect tlbr", "font name", "font size", "show carbons"}));

  // An empty list gives no value at all, not an empty array.
  NoteList none;
  EXPECT_TRUE(LabelsToProperty(none).isNone());
}

TEST(LabelsProperty, MutatedLabelsAreSkippedOrRead) {
  ScopedPreferences prefs;
  auto seed = ReadPlistFile(TestDataDir() + "/document/labels.plist");
  ASSERT_TRUE(seed);
  // The fixed seed makes a failing trial repeatable.
  std::mt19937 rng(19);
  const PValue replacements[] = {PValue(), PValue::Integer(-70000), PValue::Real(NAN), PValue::String(""),
                                 PValue::Boolean(0), PValue::Array(), PValue::Data({})};
  for (int trial = 0; trial < 3000; ++trial) {
    PValue d = *seed;
    PValue* v = &d;
    // Walks down from the root, stopping at a scalar, an empty container or, one time in five,
    // wherever it is. The root itself can therefore be replaced. Each trial damages one value in a
    // fresh copy.
    while ((v->isDict() || v->isArray()) && v->size() > 0 && rng() % 5 != 0) {
      const size_t i = rng() % v->size();
      v = v->isDict() ? v->find(v->items()[i].first) : &v->elements()[i];
    }
    *v = replacements[rng() % std::size(replacements)];
    NoteList notes = LabelsFromProperty(d, 0);
    // The intact fixture gives 5 notes, and one replacement can at best make one skipped entry
    // readable.
    ASSERT_LE(notes.size(), 6u);
    for (const auto& n : notes) {
      ASSERT_TRUE(n->content);
      // NoteKindWord gives an empty word for an unknown kind, so this proves that the type is a
      // known one.
      ASSERT_NE(NoteKindWord(n->type)[0], '\0');
      ASSERT_TRUE(std::isfinite(n->main.x) && std::isfinite(n->aux.x));
    }
  }
}
