/*
 * Pastes property-list pages, read from the test data folder, into a document through
 * CommonPastePage and checks what the new page takes from the list and what it keeps from the page
 * it replaces. The presence of "bidimensional" makes a list a saved format; without it the list
 * counts as a copied page. Notes belong to the document, so those from successive pastes add up.
 * The opposite direction, notes written out as "labels", goes through PageToProperty and then
 * StoreDocNotes, which adds to the list it is given.
 */
#include <gtest/gtest.h>

#include "document/pageplist.h"
#include "import/detect.h"
#include "tests/document/dochelpers.h"
#include "tests/document/notefixture.h"
#include "tests/support/testsupport.h"

namespace {

// A file that can't be read fails the test but still yields an empty value, so the caller runs on.
PValue Fixture(const std::string& name) {
  auto v = ReadPlistFile(TestDataDir() + "/document/" + name);
  EXPECT_TRUE(v) << name;
  return v ? *v : PValue();
}

}  // namespace

// The three pastes share one document and depend on their order: the note count goes from 2, stays
// at 2, then reaches 4.
TEST(CommonPastePage, FormatsKeepThresholdAndNormalisationPagesBringTheirOwn) {
  NoteDoc d(false);
  d.doc.pageWidth = 600;
  d.doc.pageHeight = 800;
  d.layout().threshold = 77;
  d.doc.page->normalization = 0.25f;
  Page* before = d.doc.page;

  // A 1D format: its free notes come along as 1D notes.
  ASSERT_TRUE(CommonPastePage(d.doc, Fixture("format_1d.plist")));
  EXPECT_NE(d.doc.page, before);
  EXPECT_EQ(d.doc.page, d.doc.pages[1].get());
  EXPECT_EQ(d.doc.page->width, 600);  // fitted to the page area
  EXPECT_EQ(d.doc.page->height, 800);
  EXPECT_EQ(d.layout().threshold, 77);
  EXPECT_EQ(d.doc.page->normalization, 0.25f);
  EXPECT_EQ(d.doc.page->scaleUnit, 1);
  ASSERT_EQ(d.doc.notes.size(), 2u);
  EXPECT_EQ(d.note(0).flags, kNote1D);
  EXPECT_EQ(NoteText(d.note(0)), u"Hello\rWorld");
  EXPECT_EQ(d.note(1).flags, kNote1D | kNoteOwnColor | kNoteUpsideDown | kNoteThick | kNoteShortPoint);

  // A copied page brings its own threshold and normalisation.
  PValue copied = Fixture("format_1d.plist");
  // Without this key the format becomes a copied page, so 123.5 and 4.5 from the list replace the
  // kept 77 and 0.25.
  copied.remove("bidimensional");
  copied.remove("labels");
  ASSERT_TRUE(CommonPastePage(d.doc, copied));
  EXPECT_EQ(d.layout().threshold, 123.5f);
  EXPECT_EQ(d.doc.page->normalization, 4.5f);
  EXPECT_EQ(d.doc.notes.size(), 2u);

  // A 2D format's labels are 2D notes.
  PValue twoD = Fixture("page_2d.plist");
  twoD.set("bidimensional", PValue::Boolean(true));
  // The same labels as in the first paste, so the missing kNote1D on note 2 can only come from the
  // flag set to true.
  twoD.set("labels", *Fixture("format_1d.plist").find("labels"));
  ASSERT_TRUE(CommonPastePage(d.doc, twoD));
  ASSERT_EQ(d.doc.notes.size(), 4u);
  EXPECT_EQ(d.note(2).flags, 0u);
}

// The lists are refused in turn and the state is compared once at the end, so a partial change by
// any of them would show.
TEST(CommonPastePage, MalformedChangesNothing) {
  NoteDoc d(false);
  Page* before = d.doc.page;
  const uint32_t mode = d.layout().mode;
  PValue bad = Fixture("format_1d.plist");
  bad.find("the insets")->elements()[0].remove("limits");
  EXPECT_FALSE(CommonPastePage(d.doc, bad));
  PValue badFlag = Fixture("format_1d.plist");
  badFlag.set("bidimensional", PValue::String("yes"));
  EXPECT_FALSE(CommonPastePage(d.doc, badFlag));
  EXPECT_FALSE(CommonPastePage(d.doc, PValue::Array()));
  EXPECT_EQ(d.doc.page, before);
  EXPECT_EQ(d.layout().mode, mode);
  EXPECT_TRUE(d.doc.notes.empty());
}

TEST(StoreDocNotes, FreeNotesLastFirst) {
  NoteDoc d(false);
  for (const char16_t* text : {u"one", u"two"}) {
    const std::u16string s = text;
    NewTextNote(d.doc, &s, {5, 5});
  }
  // New text notes start out anchored; clearing the flag makes these two free, while the third
  // stays as created.
  d.note(0).flags &= ~kNoteAnchored;
  d.note(1).flags &= ~kNoteAnchored;
  const std::u16string anchored = u"anchored";
  NewTextNote(d.doc, &anchored, {5, 5});
  PValue format = PageToProperty(*d.doc.page);
  StoreDocNotes(d.doc.notes, format);
  const PValue* labels = format.find("labels");
  ASSERT_TRUE(labels);
  ASSERT_EQ(labels->size(), 2u);
  // "two" was created after "one" yet is stored first, and its text is held as bytes, not as a
  // string.
  EXPECT_EQ(*labels->at(0).find("content"), PValue::Data({'t', 'w', 'o'}));

  // Not when notes are shown from the start, nor without free notes.
  PValue again = PageToProperty(*d.doc.page);
  // StoreDocNotes isn't passed the preferences; it consults the current ones.
  d.prefs.prefs.flags |= kPrefDocNotesSinceTheStart;
  StoreDocNotes(d.doc.notes, again);
  EXPECT_FALSE(again.find("labels"));
  d.prefs.prefs.flags &= ~kPrefDocNotesSinceTheStart;
  d.doc.notes.erase(d.doc.notes.begin(), d.doc.notes.begin() + 2);  // only the anchored note left
  StoreDocNotes(d.doc.notes, again);
  EXPECT_FALSE(again.find("labels"));
}

// A real 2D document takes a saved format and a copied page.
TEST(CommonPastePage, RealCosy) {
  REQUIRE_SHARED_DATA("bruker/cyclosporin_cosy/1");
  // Declared before the document, so both outlive it.
  ScopedRecordingServices services;
  FactoryPreferences prefs;
  Dossier dossier;
  dossier.file = dossier.path = SharedDataPath("bruker/cyclosporin_cosy/1/acqus");
  FillDossier(dossier);
  std::unique_ptr<FID> fid = ReadXFile(&dossier, true).fid;
  ASSERT_TRUE(fid);
  std::unique_ptr<NMRdocument> doc = NewNMRdocument(std::move(fid), false);
  ASSERT_TRUE(doc && doc->page && doc->spectrum);
  ASSERT_NE(doc->spectrum->Yindex, 0);
  // Refers into the page that the paste replaces; later checks go through doc->page again.
  Layout& main = doc->page->layouts[0];
  main.threshold = 5e4f;
  doc->page->normalization = 2;

  // The saved format of this page, made on another spectrum: broken axes are fitted to this one.
  PValue format = PageToProperty(*doc->page);
  format.set("bidimensional", PValue::Boolean(true));
  // Differs from the 5e4 set above, so finding 5e4 after the paste proves the list's threshold was
  // ignored.
  format.find("the insets")->elements()[0].set("threshold", PValue::Real(1));
  format.set("labels", *Fixture("format_1d.plist").find("labels"));
  ASSERT_TRUE(CommonPastePage(*doc, format));
  EXPECT_EQ(doc->page->layouts[0].threshold, 5e4f);
  EXPECT_EQ(doc->page->normalization, 2);
  ASSERT_EQ(doc->notes.size(), 2u);
  EXPECT_FALSE(doc->notes[0]->has(kNote1D));
  const NMRFrame& x = doc->spectrum->frame[doc->spectrum->Xindex];
  const Layout& L = doc->page->layouts[0];
  EXPECT_EQ(L.X.index, doc->spectrum->Xindex);
  // The outer ends of the first and last fragments must lie within the spectrum's window, with a
  // small allowance for rounding.
  EXPECT_GE(L.X.low(0), x.start - 1e-3);
  EXPECT_LE(L.X.high(L.X.NumFrags - 1), x.start + x.range + 1e-3);

  // A copied page (the 2D fixture) brings its threshold; its axes get this spectrum's windows.
  ASSERT_TRUE(CommonPastePage(*doc, Fixture("page_2d.plist")));
  EXPECT_EQ(doc->page->layouts[0].threshold, 1000);
  EXPECT_EQ(doc->page->layouts.size(), 2u);
  EXPECT_EQ(doc->page->width, doc->pageWidth);
  DisposeDocument(*doc);
}
