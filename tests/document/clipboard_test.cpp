// Copy, cut and paste of pages, integral regions and notes through a pasteboard in memory.
#include <gtest/gtest.h>

#include "core/integrals.h"
#include "document/clipboard.h"
#include "document/labeltokens.h"
#include "document/pagecommands.h"
#include "document/pageplist.h"
#include "document/pasteitems.h"
#include "tests/document/babelfixture.h"
#include "tests/document/dochelpers.h"
#include "tests/document/notefixture.h"

namespace {

Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }
// Low byte first and no byte-order mark, so a delta (U+03B4) becomes B4 03, and the result has two
// bytes for each code unit, which the length rule for text flavours depends on.
Bytes UTF16(const std::u16string& s) {
  Bytes b;
  for (char16_t c : s) {
    b.push_back(static_cast<uint8_t>(c & 0xFF));
    b.push_back(static_cast<uint8_t>(c >> 8));
  }
  return b;
}
// Just the signature and the header chunk, without pixel data, which is enough for the paste of a
// picture to be accepted below.
const Bytes kPNG = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                    0, 0, 0, 40, 0, 0, 0, 20, 8, 6, 0, 0, 0};

// The document owns the note through a unique_ptr in its list, so the reference stays valid when
// more notes are appended, but not once the note is purged or the list is cleared.
Note& TextNoteAt(NoteDoc& d, const std::u16string& text, NotePoint at) {
  Note* n = NewTextNote(d.doc, &text, at);
  EXPECT_NE(n, nullptr);
  return *n;
}

// A null best means that the item offers nothing the program can take; cdx is passed on as the
// second argument of SummarizeItem.
struct RankCase {
  std::vector<std::string> flavours;
  bool cdx;
  const char* best;
};

TEST(Clipboard, TheBestFlavourOfAnItem) {
  // The winner often stands last in its row, so picking the first flavour listed would fail. Read
  // together, the rows put a file URL above regions, and PNG above PDF above TIFF and JPEG.
  const RankCase cases[] = {
      {{kUTF8PlainText, kUTF16PlainText}, false, kUTF16PlainText},
      {{kMacPlainText, kArrowFlavour}, false, kArrowFlavour},
      {{kTIFFFlavour, kJPEGFlavour, kPDFFlavour}, false, kPDFFlavour},
      {{kPDFFlavour, kPNGFlavour}, false, kPNGFlavour},
      {{kPNGFlavour, kCDXFlavour}, false, kPNGFlavour},  // no CDX without Open Babel
      {{kPNGFlavour, kCDXFlavour}, true, kCDXFlavour},
      {{kMolFlavour, kCDXFlavour}, true, kMolFlavour},   // not after something above a PNG
      {{kMolFlavour, kPageFlavour, kRegionsFlavour}, false, kRegionsFlavour},
      {{kRegionsFlavour, kFileURLFlavour}, false, kFileURLFlavour},
      {{kLabelFlavour, "public.html"}, false, nullptr},
  };
  for (const auto& c : cases) {
    PasteboardItem item{1, {}};
    // The same single byte goes under each type, so the choice can rest on the type alone and not
    // on readable content.
    for (const auto& f : c.flavours) item.flavours.push_back({f, B("x"), false});
    const ItemSummary s = SummarizeItem(item, c.cdx);
    SCOPED_TRACE(c.flavours.back());
    if (!c.best) {
      EXPECT_EQ(s.best, nullptr);
      continue;
    }
    ASSERT_NE(s.best, nullptr);
    EXPECT_EQ(s.best->type, c.best);
  }
}

TEST(Clipboard, PagesGoOnlyToADocumentOfTheirDimensionality) {
  ScopedRecordingServices services;
  NoteDoc one(false), two(true);
  // The grid bit marks the source page, so that its arrival in another document can be recognised
  // afterwards.
  two.layout().mode |= kModeGrid;
  MemoryPasteboard pb;
  // The item number carries the dimensionality of the source, 2 for a 2D page and 1 for a 1D page.
  // The pasteboard is emptied first, so just one page is on offer at a time.
  auto pagePut = [&](NoteDoc& from) {
    pb.clear();
    const std::string xml = PlistToXML(PageToProperty(*from.doc.page));
    pb.put(from.layout().is2D() ? 2 : 1, kPageFlavour, B(xml), false);
  };
  pagePut(two);
  EXPECT_TRUE(IsPasteboardGood(pb, 0, nullptr, nullptr));  // without a document: only a test
  // An accepted page replaces the Page object, so comparing pointers is enough to tell a refusal
  // from a paste.
  Page* before = one.doc.page;
  EXPECT_FALSE(IsPasteboardGood(pb, 0, nullptr, &one.doc));
  EXPECT_EQ(one.doc.page, before);

  NoteDoc source(false);
  source.layout().mode |= kModeGrid;
  pagePut(source);
  EXPECT_TRUE(IsPasteboardGood(pb, 0, nullptr, &one.doc));
  EXPECT_NE(one.doc.page, before);
  EXPECT_TRUE(one.layout().mode & kModeGrid);

  // A malformed page beeps and changes nothing.
  pb.clear();
  pb.put(1, kPageFlavour, B("<plist><dict><key>x</key></dict></plist>"), false);
  before = one.doc.page;
  EXPECT_FALSE(IsPasteboardGood(pb, 0, nullptr, &one.doc));
  EXPECT_EQ(one.doc.page, before);
  // The recorder has been running since the start of the test, so a single sound also shows that
  // refusing the 2D page above was silent.
  EXPECT_EQ(services->sounds, std::vector<std::string>{""});
}

TEST(Clipboard, RegionsBecomeIntegralsOrTheirTableText) {
  ScopedRecordingServices services;
  NoteDoc d(false);
  IntegralList regions;
  IntegralRegion r;
  r.xLow = 2;
  r.xHigh = 3;
  InsertIntegral(regions, r);
  MemoryPasteboard pb;
  const std::string xml = PlistToXML(IntegralsToProperty(regions, 1));
  // Both flavours sit in item 1, as two forms of the same data; what the document already holds
  // decides which one is used.
  pb.put(1, kMacPlainText, B("Integral\t1.00"), false);
  pb.put(1, kRegionsFlavour, B(xml), false);

  ASSERT_TRUE(IsPasteboardGood(pb, 0, nullptr, &d.doc));
  ASSERT_EQ(d.doc.integrals.size(), 1u);
  // Pasting regions also switches on the display of their values, which the fresh layout was not
  // asked for here.
  EXPECT_TRUE(d.layout().mode & kModeIntegralValues);
  EXPECT_TRUE(d.doc.notes.empty());

  // Now that the document has integrals the table comes as a text note.
  ASSERT_TRUE(IsPasteboardGood(pb, 0, nullptr, &d.doc));
  EXPECT_EQ(d.doc.integrals.size(), 1u);
  ASSERT_EQ(d.doc.notes.size(), 1u);
  EXPECT_EQ(d.note(0).type, kNoteText);
  EXPECT_EQ(NoteText(d.note(0)), u"Integral 1.00");  // the tab cleaned

  // Regions of a 2D document are not for a 1D one: their text is.
  NoteDoc e(false);
  MemoryPasteboard two;
  two.put(2, kMacPlainText, B("table"), false);
  // The XML is the same that the 1D document accepted above, so the item number 2 alone makes the
  // difference.
  two.put(2, kRegionsFlavour, B(xml), false);
  ASSERT_TRUE(IsPasteboardGood(two, 0, nullptr, &e.doc));
  EXPECT_TRUE(e.doc.integrals.empty());
  EXPECT_EQ(e.doc.notes.size(), 1u);
}

TEST(Clipboard, ACopiedNotePastesAtItsAnchorAndADragMovesIt) {
  NoteDoc d(false);
  Note& original = TextNoteAt(d, u"CH3", {4, 20});
  original.rect = {150, 300, 162, 330};
  original.flags |= kNoteSelected | kNoteDrawn;
  MemoryPasteboard pb;
  ASSERT_TRUE(CopyCutClear(d.doc, pb, true, false));
  ASSERT_EQ(pb.items().size(), 1u);
  const PasteboardItem item = pb.items().front();
  EXPECT_EQ(item.find(kMacPlainText)->data, B("CH3"));
  ASSERT_NE(item.find(kLabelFlavour), nullptr);
  EXPECT_TRUE(item.find(kLabelFlavour)->senderOnly);

  // The third argument 0 or 1 of the calls in this test separates a paste from a drop: 0 adds a
  // note, while 1 moves the recorded one.
  ASSERT_TRUE(IsPasteboardGood(pb, 0, nullptr, &d.doc));
  ASSERT_EQ(d.doc.notes.size(), 2u);
  const Note& copy = d.note(1);
  EXPECT_EQ(copy.main, d.note(0).main);
  EXPECT_EQ(copy.font, d.note(0).font);
  EXPECT_TRUE(copy.has(kNoteAnchored));
  EXPECT_FALSE(copy.has(kNoteSelected));

  // Dragged within the view: the same note moves, no copy is made.
  SetDraggedNote(&d.doc, &d.note(0));
  const PageRect drop{100, 400, 30, 12};  // view points, y up
  ASSERT_TRUE(IsPasteboardGood(pb, 1, &drop, &d.doc));
  SetDraggedNote(nullptr, nullptr);
  EXPECT_EQ(d.doc.notes.size(), 2u);
  EXPECT_EQ(d.note(0).rect.left, 100);
  // Note rectangles run downwards from the top of the page, which is 700 points high here: 700 -
  // 400 = 300.
  EXPECT_EQ(d.note(0).rect.bottom, 300);
  EXPECT_NEAR(d.note(0).main.x, 8, 1e-9);  // re-anchored: 10 - 100 / 50 ppm
  // A drag whose note has gone, or without the record, takes nothing.
  EXPECT_FALSE(IsPasteboardGood(pb, 1, &drop, &d.doc));
}

TEST(Clipboard, ForeignRecordTokensAreIgnored) {
  NoteDoc d(false);
  MemoryPasteboard pb;
  pb.put(kFirstNoteItem, kMacPlainText, B("hello"), false);
  // Shaped like a label of the program but not issued by it, so the paste has to fall back on the
  // plain text in the same item.
  pb.put(kFirstNoteItem, kLabelFlavour, B("vosk-label:0123456789abcdef0123456789abcdef:1"), true);
  SetDraggedNote(&d.doc, nullptr);
  EXPECT_FALSE(IsPasteboardGood(pb, 1, nullptr, &d.doc));  // no record: no move
  ASSERT_TRUE(IsPasteboardGood(pb, 0, nullptr, &d.doc));
  ASSERT_EQ(d.doc.notes.size(), 1u);
  // A new note: anchored at a quarter of the page, in the page font.
  const Note& n = d.note(0);
  // A quarter of 500 x 700 points: 500 / 4 = 125 from the left and 700 / 4 = 175 from the top.
  EXPECT_EQ(n.rect.left, 125);
  EXPECT_EQ(n.rect.top, 175);
  EXPECT_EQ(n.font, "Geneva");
  EXPECT_TRUE(n.has(kNoteAnchored | kNoteResize | kNote1D));
  // At 50 points per ppm from 10 ppm at the left edge, 125 points give 7.5 ppm.
  EXPECT_NEAR(n.main.x, 10 - 125 / 50.0, 1e-9);
}

struct TextCase {
  const char* name;
  Bytes utf16;
  // With nullopt the item has no 8-bit flavour at all, which is not the same as an empty text.
  std::optional<std::string> mac;
  uint8_t kind;
  std::u16string text;
};

TEST(Clipboard, UnicodeTextTwiceAsLongAsTheEightBitTextIsPlain) {
  // The byte counts decide. "accented" has 8 bytes against 4, exactly twice, so the 8-bit text
  // wins; "greek" has 16 against 6, so the delta would be lost and the Unicode text is kept.
  // "unreadable" has 3 bytes, which is no whole number of code units, and falls back to the 8-bit
  // text.
  const TextCase cases[] = {
      {"ascii", UTF16(u"abc"), "abc", kNoteText, u"abc"},
      {"accented", UTF16(u"d\u00e9j\u00e0"), "deja", kNoteText, u"deja"},  // same length: the 8-bit text
      {"greek", UTF16(u"\u03b4 = 7.26"), "= 7.26", kNoteUnicode, u"\u03b4 = 7.26"},
      {"unreadable", Bytes{'a', 0, 'b'}, "ab", kNoteText, u"ab"},
      {"alone", UTF16(u"\u03b4 ppm"), std::nullopt, kNoteUnicode, u"\u03b4 ppm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NoteDoc d(true);
    MemoryPasteboard pb;
    pb.put(1, kUTF16PlainText, c.utf16, false);
    if (c.mac) pb.put(1, kMacPlainText, B(*c.mac), false);
    ASSERT_TRUE(IsPasteboardGood(pb, 0, nullptr, &d.doc));
    ASSERT_EQ(d.doc.notes.size(), 1u);
    EXPECT_EQ(d.note(0).type, c.kind);
    EXPECT_EQ(NoteText(d.note(0)), c.text);
    // The document is 2D, so the note lacks the flag that a note pasted into a 1D document gets.
    EXPECT_FALSE(d.note(0).has(kNote1D));
  }
}

TEST(Clipboard, CutNotesComeBackByUndoAndASecondCutPurges) {
  ScopedRecordingServices services;
  // InstallPasteboard takes ownership; the raw pointer is kept for inspection and is valid until
  // another pasteboard is installed at the end.
  MemoryPasteboard* clipboard = new MemoryPasteboard;
  InstallPasteboard(std::unique_ptr<Pasteboard>(clipboard));
  NoteDoc d(false);
  RecordingWindow window;
  d.doc.window = &window;
  for (const char16_t* t : {u"a", u"b", u"c"}) TextNoteAt(d, t, {5, 10}).flags |= kNoteSelected;
  // Only a and b stay selected, so c shows that a cut leaves unselected notes alone.
  d.note(2).flags &= ~kNoteSelected;
  d.doc.selectionState = 2;
  d.doc.pages[0] = PageClone(*d.doc.page, false);  // a page undo pending

  DoCopyCutClear(d.doc, 2);
  EXPECT_EQ(clipboard->items().size(), 2u);
  // Cut notes stay in the list with a flag, and undo merely clears it. Indexes therefore do not
  // shift until a later cut purges them.
  EXPECT_TRUE(d.note(0).has(kNoteCut));
  EXPECT_TRUE(d.note(1).has(kNoteCut));
  EXPECT_FALSE(d.note(0).has(kNoteSelected));
  EXPECT_EQ(d.doc.selectionState, 0);
  // The pending page undo is dropped, so the next undo brings back the notes and not an older
  // page.
  EXPECT_EQ(d.doc.pages[0], nullptr);

  UndoMouse(d.doc);
  ASSERT_EQ(d.doc.notes.size(), 3u);
  EXPECT_FALSE(d.note(0).has(kNoteCut));
  EXPECT_FALSE(d.note(1).has(kNoteCut));

  // Cut a, then cut c: a is purged first.
  d.note(0).flags |= kNoteSelected;
  DoCopyCutClear(d.doc, 2);
  // c is still at index 2, because a is flagged as cut but remains in the list.
  d.note(2).flags |= kNoteSelected;
  d.doc.selectionState = 2;
  DoCopyCutClear(d.doc, 3);  // delete puts nothing on the clipboard
  // a has been purged, leaving b and the flagged c.
  ASSERT_EQ(d.doc.notes.size(), 2u);
  EXPECT_EQ(NoteText(d.note(0)), u"b");
  EXPECT_TRUE(d.note(1).has(kNoteCut));
  // The one item is a from the previous cut: deleting c neither added to the clipboard nor emptied
  // it.
  EXPECT_EQ(clipboard->items().size(), 1u);
  // The window is declared after the document and so is destroyed first; the document must not
  // keep a pointer to it.
  d.doc.window = nullptr;
  InstallPasteboard(nullptr);
}

TEST(Clipboard, CopiedKindsAndTheirFlavours) {
  NoteDoc d(true);
  auto add = [&](uint8_t type, Bytes content) {
    auto n = std::make_unique<Note>();
    n->type = type;
    n->content = std::make_shared<const NoteBytes>(content);
    n->flags = kNoteSelected | kNoteDrawn;
    n->rect = {10, 10, 60, 110};
    n->fontSize = 10;
    d.doc.notes.push_back(std::move(n));
  };
  const std::string mol = ReadTestFile(TestDataDir() + "/molecules/ethanol.mol");
  add(kNoteUnicode, UTF16(u"\u03b4"));
  add(kNoteFrame, Bytes(8, 0));
  add(kNotePNG, kPNG);
  add(kNoteMolecule, B(mol));
  MemoryPasteboard pb;
  ASSERT_TRUE(CopyCutClear(d.doc, pb, true, false));
  const auto items = pb.items();
  ASSERT_EQ(items.size(), 4u);
  // Last note first.
  EXPECT_NE(items[0].find(kMolFlavour), nullptr);
  EXPECT_EQ(items[0].find(kMacPlainText)->data, B(mol));
  EXPECT_NE(items[1].find(kPNGFlavour), nullptr);
  EXPECT_NE(items[2].find(kArrowFlavour), nullptr);
  EXPECT_NE(items[3].find(kUTF16PlainText), nullptr);
  // The label comes after the flavours that other programs can read.
  for (const auto& item : items) EXPECT_EQ(item.flavours.back().type, kLabelFlavour);

  // Pasted back: a frame stays a frame, the picture and the structure wait for their size.
  d.doc.notes.clear();
  ASSERT_TRUE(IsPasteboardGood(pb, 0, nullptr, &d.doc));
  ASSERT_EQ(d.doc.notes.size(), 4u);
  EXPECT_EQ(d.note(0).type, kNoteUnicode);
  EXPECT_EQ(d.note(1).type, kNoteFrame);
  EXPECT_FALSE(d.note(1).has(kNoteResize));
  EXPECT_EQ(d.note(2).type, kNotePNG);
  // An empty rectangle at the centre of the copied one, {10, 10, 60, 110}: (10 + 60) / 2 = 35 down
  // and (10 + 110) / 2 = 60 across.
  EXPECT_EQ(d.note(2).rect, (NoteRect{35, 60, 35, 60}));
  EXPECT_EQ(d.note(3).type, kNoteMolecule);
  EXPECT_TRUE(d.note(3).has(kNoteResize));
}

TEST(Clipboard, UnreadablePicturesAndStructuresAreSkipped) {
  NoteDoc d(false);
  // Three separate items, each unusable in its own way. A bad item adds no note, and with none
  // taken the whole paste reports false.
  MemoryPasteboard pb;
  pb.put(1, kPNGFlavour, B("not a png"), false);
  pb.put(2, kMolFlavour, B("one line"), false);
  pb.put(3, kPDFFlavour, Bytes{}, false);
  EXPECT_FALSE(IsPasteboardGood(pb, 0, nullptr, &d.doc));
  EXPECT_TRUE(d.doc.notes.empty());
}

TEST(Clipboard, CDXDrawingsGoThroughOpenBabelElseTheirTIFF) {
  NoteDoc d(false);
  ScopedOpenBabel babel;
  // The formula checked below comes from this canned reply and is not computed from the molecule.
  babel.useFakes("formula          C2H6O\n");
  const std::string mol = ReadTestFile(TestDataDir() + "/molecules/ethanol.mol");
  const Bytes tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 2, 0,                        // two entries:
                      0x00, 0x01, 3, 0, 1, 0, 0, 0, 40, 0, 0, 0,               // width 40
                      0x01, 0x01, 3, 0, 1, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0};  // height 20
  MemoryPasteboard pb;
  pb.put(1, kCDXFlavour, B(mol), false);  // the fake converter copies its input
  ASSERT_TRUE(IsPasteboardGood(pb, 0, nullptr, &d.doc));
  ASSERT_EQ(d.doc.notes.size(), 1u);
  EXPECT_EQ(d.note(0).type, kNoteMolecule);
  EXPECT_EQ(d.doc.formula, "C2H6O");

  pb.clear();
  // The fake copies this through unchanged, and it is no molfile. Although CDX ranks higher, the
  // TIFF in the same item is then used.
  pb.put(1, kCDXFlavour, B("x"), false);
  pb.put(1, kTIFFFlavour, tiff, false);
  ASSERT_TRUE(IsPasteboardGood(pb, 0, nullptr, &d.doc));
  ASSERT_EQ(d.doc.notes.size(), 2u);
  EXPECT_EQ(d.note(1).type, kNoteTiff);
}

}  // namespace
