// The document record: building from a descriptor (headless and with a window), the automatic
// processing of a new data set, disposal, the global lists and the small accessors.
#include <gtest/gtest.h>

#include <cstring>

#include "core/preferences.h"
#include "document/commands.h"
#include "document/marks.h"
#include "document/nmrdocument.h"
#include "tests/document/dochelpers.h"
#include "tests/document/docfixture.h"
#include "tests/support/testsupport.h"

using docfixture::Axis;
using docfixture::Line;

namespace {

const Axis kProton{2048, 6000, 500, 4.7};
const Axis kCarbon{64, 12000, 125, 70, 13, 'C', 0.01};


std::unique_ptr<NMRdocument> Open1D(const TempDir& dir, double phase0 = 0, double phase1 = 0) {
  return NewNMRdocument(docfixture::OneD(dir.file("fid"), kProton, {{1234.5, 1}, {-1777.7, 0.6}}, phase0, phase1),
                        false);
}

}  // namespace

// A new 1D data set with a phase error opens transformed and phased, with its lines at their ppm
// in absorption, and the bookkeeping of a first transform: FT bit of dimension 1, previous word
// without it, page undo code.
TEST(NewNMRdocument, HeadlessOneDimensionalDataSetIsTransformedAndPhased) {
  ScopedRecordingServices services;
  FactoryPreferences prefs;
  TempDir dir;
  auto doc = Open1D(dir, 1.1, 0.6);
  ASSERT_TRUE(doc);
  const Spectrum& s = *doc->spectrum;
  EXPECT_EQ(s.level, 0);
  EXPECT_EQ(doc->performed, PerformedFT(1));
  EXPECT_EQ(doc->previous, 0u);
  EXPECT_EQ(doc->undoCode, kUndoPage);
  EXPECT_FALSE(doc->flags & kDocBeingBuilt);
  EXPECT_TRUE(doc->flags & kDocFreeSize);
  EXPECT_EQ(doc->pageWidth, 512);
  EXPECT_EQ(doc->pageHeight, 512);
  ASSERT_EQ(doc->pages.size(), 2u);
  EXPECT_FALSE(doc->pages[0]) << "the undo slot starts empty";
  EXPECT_EQ(doc->page, doc->pages[1].get());
  EXPECT_EQ(doc->pageNumber, 1);
  EXPECT_FALSE(doc->guests) << "a window-less document has no guests list";
  ASSERT_TRUE(doc->plan);
  ASSERT_EQ(doc->plan->size(), 1u);
  EXPECT_EQ(doc->plan->front()->key, PlanStep::Key(1, kFourierTransform));
  const LargestPoint p = FindLargest(s);
  EXPECT_NEAR(static_cast<double>(p.x), PpmToIndex(s.frame[1], docfixture::PpmOf(kProton, 1234.5)), 1);
  EXPECT_GT(p.realFraction, 0.99) << "absorption";
  EXPECT_NE(s.frame[1].ph[0], 0) << "the phase found is kept in the frame";
  EXPECT_TRUE(services->alerts.empty());
}

// A 2D data set of five cross peaks with a phase error on the direct dimension is transformed in
// both dimensions and phased: the largest peak lands at its ppm on both axes, in absorption.
TEST(NewNMRdocument, HeadlessTwoDimensionalDataSetIsTransformedInBothDimensionsAndPhased) {
  ScopedRecordingServices services;
  FactoryPreferences prefs;
  TempDir dir;
  const Axis direct{512, 6000, 500, 4.7, 1, 'H', 0.1}, indirect{128, 12000, 125, 70, 13, 'C', 0.01};
  const std::vector<std::pair<Line, Line>> peaks = {{{-1100.3, 1}, {2345.6, 1}},
                                                    {{1500.2, 0.8}, {-3000.1, 0.7}},
                                                    {{300.7, 0.6}, {1000.1, 0.9}},
                                                    {{-2500.5, 0.9}, {-4000.3, 0.5}},
                                                    {{2200.2, 0.7}, {4500.9, 0.6}}};
  auto doc = NewNMRdocument(docfixture::TwoD(dir.file("ser"), direct, indirect, peaks, 0.8), false);
  ASSERT_TRUE(doc);
  const Spectrum& s = *doc->spectrum;
  EXPECT_EQ(s.level, 0);
  EXPECT_EQ(doc->performed, PerformedFT(1) | PerformedFT(2));
  EXPECT_EQ(doc->previous, PerformedFT(2)) << "previous is the word before the last command";
  int8_t order[3];
  GetPermutation(s, order);
  EXPECT_TRUE(std::equal(order, order + 3, doc->xyzIndex)) << "the document follows the spectrum's axes";
  ASSERT_EQ(s.Xindex, 1) << "the last dimension transformed is stored fastest";
  ASSERT_EQ(s.Yindex, 2);
  const LargestPoint p = FindLargest(s);
  EXPECT_NEAR(static_cast<double>(p.x), PpmToIndex(s.frame[1], docfixture::PpmOf(indirect, 2345.6)), 1);
  EXPECT_NEAR(static_cast<double>(p.y), PpmToIndex(s.frame[2], docfixture::PpmOf(direct, -1100.3)), 1);
  EXPECT_GT(p.realFraction, 0.9) << "absorption";
  EXPECT_NEAR(s.frame[2].ph[0], -0.8, 0.15) << "the direct dimension's error is taken out";
}

// With "iShowPlan" a new data set stays in the time domain: nothing transformed, nothing recorded.
TEST(NewNMRdocument, ShowPlanLeavesTheDataInTheTimeDomain) {
  ScopedRecordingServices services;
  FactoryPreferences prefs(kPrefShowPlan);
  TempDir dir;
  auto doc = Open1D(dir, 0.7);
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->spectrum->level, 1);
  EXPECT_EQ(doc->performed, 0u);
  EXPECT_EQ(doc->spectrum->frame[1].ph[0], 0) << "not phased";
  ASSERT_TRUE(doc->plan);
  EXPECT_TRUE(doc->plan->empty());
}

// A data set with a saved document: the loader fills the document, and the saved performed word
// is replayed unless it is 0, the document asks to run its internal script or "iShowPlan" is
// set; the word is cleared for the replay to set again. A loader that refuses gives none.
TEST(NewNMRdocument, SavedDocumentIsRestoredAndItsWordReplayed) {
  struct Case {
    uint32_t word;
    bool internalScript, showPlan, replayed;
  };
  const Case cases[] = {{PerformedFT(1), false, false, true},
                        {0, false, false, false},
                        {PerformedFT(1), true, false, false},
                        {PerformedFT(1), false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    ScopedRecordingServices services;
    FactoryPreferences prefs(c.showPlan ? uint32_t{kPrefShowPlan} : 0u);
    TempDir dir;
    auto fid = docfixture::OneD(dir.file("fid"), kProton, {{1234.5, 1}});
    fid->flags |= kFIDHasParameters;
    fid->extra = PValue::Dict();
    ScopedDocumentHooks hooks;
    hooks->restoreDocument = [&](NMRdocument& d, const PValue&, bool& drawer) {
      d.plan.emplace();
      d.performed = c.word;
      if (c.internalScript) d.flags |= kDocRunInternalScript;
      drawer = false;
      return true;
    };
    std::optional<uint32_t> replayed;
    uint32_t performedDuringReplay = 1;
    hooks->performPlan = [&](NMRdocument& d, uint32_t word) {
      replayed = word;
      performedDuringReplay = d.performed;
    };
    auto doc = NewNMRdocument(std::move(fid), false);
    ASSERT_TRUE(doc);
    EXPECT_EQ(replayed.has_value(), c.replayed);
    if (replayed) {
      EXPECT_EQ(*replayed, c.word);
      EXPECT_EQ(performedDuringReplay, 0u);
    }
    EXPECT_EQ(doc->performed, 0u) << "only the replay sets the bits again";
    EXPECT_EQ(doc->spectrum->level, 1) << "a saved document is not processed automatically";
    EXPECT_EQ(doc->undoCode, kUndoPage);
    EXPECT_EQ(doc->pageWidth, 512);
  }
  ScopedRecordingServices services;
  FactoryPreferences prefs;
  TempDir dir;
  auto fid = docfixture::OneD(dir.file("fid"), kProton, {{1234.5, 1}});
  fid->flags |= kFIDHasParameters;
  fid->extra = PValue::Dict();
  ScopedDocumentHooks hooks;
  hooks->restoreDocument = [](NMRdocument&, const PValue&, bool&) { return false; };
  EXPECT_FALSE(NewNMRdocument(std::move(fid), false)) << "a file that needs a newer version";
}

// A new data set takes over what its descriptor hands over once: the vendor title, baseline step
// and integrals of an old-format file, and the acquisition details.
TEST(NewNMRdocument, TakesOverTheDescriptorsExtras) {
  ScopedRecordingServices services;
  FactoryPreferences prefs;
  TempDir dir;
  auto fid = docfixture::OneD(dir.file("fid"), kProton, {{1234.5, 1}});
  fid->flags |= kFIDOldExtrasWaiting | kFIDHasTitle | kFIDOldFormatExtras;
  fid->extra = std::string("vendor title");
  IntegralRegion r;
  r.xLow = 1;
  r.xHigh = 2;
  fid->oldIntegrals = {r};
  fid->details = std::make_unique<AcquisitionDetails>();
  std::memcpy(fid->details->pulseProgram, "zg30", 5);
  std::memset(fid->details->solvent, 'x', sizeof fid->details->solvent);  // no terminating zero
  fid->details->temperature = 298.2f;
  auto doc = NewNMRdocument(std::move(fid), false);
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->optionalTitle, "vendor title");
  ASSERT_EQ(doc->integrals.size(), 1u);
  EXPECT_EQ(doc->integrals[0].xLow, 1);
  EXPECT_EQ(doc->pulseSequence, "zg30");
  EXPECT_EQ(doc->solvent, std::string(16, 'x'));
  EXPECT_FLOAT_EQ(doc->temperature, 298.2f);
}

// HelloSpectrum: the manual baseline polynomial of X becomes the spectrum's; with refit and a
// window the marks go, page and overlay are redrawn, and the title counts the extraction depth.
TEST(HelloSpectrum, PolynomialMarksAndTitle) {
  ScopedRecordingServices services;
  FactoryPreferences prefs;
  TempDir dir;
  RecordingWindow window;
  ScopedDocumentHooks hooks;
  hooks->createWindow = [&](NMRdocument& d) {
    d.window = &window;
    return true;
  };
  auto doc = NewNMRdocument(
      docfixture::TwoD(dir.file("ser"), {256, 6000, 500, 4.7}, kCarbon, {{{-1100.3, 1}, {2345.6, 1}}}), true);
  ASSERT_TRUE(doc);
  const std::string title = window.title();
  const std::vector<uint8_t> row = MakeRecipe({3}, doc->spectrum->Yindex);
  doc->spectrum = SonOf(doc->spectrum, &row, doc->page, false);
  ASSERT_TRUE(doc->spectrum);
  doc->page = doc->extractPages.emplace_back(CreateGenericPage(false, 512, 512, 2)).get();
  PolynomialStep& p =
      *AddPlanStep(*doc->plan, PlanStep::Key(doc->spectrum->Xindex, kPolynomial))->as<PolynomialStep>();
  p.order = 2;
  doc->xMarks = {1};
  services->runPosted();
  window.redraws.clear();
  HelloSpectrum(*doc, true);
  EXPECT_EQ(doc->spectrum->poly, p.coefficients);
  EXPECT_EQ(doc->spectrum->corrNo, 2);
  EXPECT_TRUE(doc->xMarks.empty());
  EXPECT_EQ(window.title(), "EXTRACT of " + title);
  services->runPosted();
  ASSERT_EQ(window.redraws.size(), 1u);
  EXPECT_EQ(window.redraws[0], 3);
}

// "iFixedSize" keeps the document zoomed rather than free size.
TEST(NewNMRdocument, FixedSizePreferenceKeepsTheDocumentZoomed) {
  ScopedRecordingServices services;
  FactoryPreferences prefs(kPrefFixedSize);
  TempDir dir;
  auto doc = Open1D(dir);
  ASSERT_TRUE(doc);
  EXPECT_FALSE(doc->flags & kDocFreeSize);
}

// Every failure gives none: an unreadable file (the decoder's alert), a window that cannot be
// made, a simulation without a window.
TEST(NewNMRdocument, FailuresGiveNone) {
  ScopedRecordingServices services;
  FactoryPreferences prefs;
  TempDir dir;
  auto missing = docfixture::OneD(dir.file("fid"), kProton, {{100, 1}});
  missing->file = dir.file("nothing here");
  EXPECT_FALSE(NewNMRdocument(std::move(missing), false));
  ASSERT_EQ(services->alerts.size(), 1u);
  EXPECT_EQ(services->alerts[0].title, "Failed to Read the file");

  services->alerts.clear();
  EXPECT_FALSE(NewNMRdocument(docfixture::OneD(dir.file("fid"), kProton, {{100, 1}}), true))
      << "no window can be made without the shell";
  EXPECT_TRUE(gDocuments.empty());

  struct Theory : FIDAttachment {};
  EXPECT_FALSE(NewNMRdocument(EmptyBox(std::make_unique<Theory>(), nullptr, 400), false));
  EXPECT_FALSE(NewNMRdocument(nullptr, false));
}

// A document with a window: registered and in front, guests list, page area from the window,
// title, proxy, shown; redraw requests reach the window; disposal unregisters and closes it.
TEST(NewNMRdocument, DocumentWithAWindowIsRegisteredAndDisposedWithIt) {
  ScopedRecordingServices services;
  FactoryPreferences prefs;
  TempDir dir;
  RecordingWindow window;
  int seenBuilding = -1;
  Dossier dossier;
  dossier.file = dir.file("fid");
  DocumentHooks hooks;
  hooks.createWindow = [&](NMRdocument& d) {
    d.window = &window;
    seenBuilding = IsDocumentOpen(d, dossier);
    return true;
  };
  ScopedDocumentHooks scoped(std::move(hooks));
  auto doc = NewNMRdocument(docfixture::OneD(dir.file("fid"), kProton, {{100, 1}}), true);
  ASSERT_TRUE(doc);
  EXPECT_EQ(seenBuilding, 128) << "while being built the document answers 128";
  EXPECT_EQ(IsDocumentOpen(*doc, dossier), 1);
  ASSERT_EQ(gDocuments.size(), 1u);
  EXPECT_EQ(gDocuments[0], doc.get());
  EXPECT_EQ(gFrontDocument, doc.get());
  EXPECT_TRUE(doc->guests);
  EXPECT_EQ(doc->pageWidth, 600);
  EXPECT_EQ(doc->pageHeight, 400);
  EXPECT_EQ(window.shown, 1);
  EXPECT_EQ(window.represented, dir.path()) << "the proxy stands for the folder of the data";
  EXPECT_EQ(CopyDocumentTitle(*doc), window.title());
  services->runPosted();
  ASSERT_FALSE(window.redraws.empty());
  EXPECT_TRUE(window.redraws.back() & 1);

  DisposeDocument(*doc);
  EXPECT_TRUE(gDocuments.empty());
  EXPECT_EQ(gFrontDocument, nullptr);
  EXPECT_EQ(window.closed, 1);
  EXPECT_EQ(IsDocumentOpen(*doc, dossier), 0);
}

// Disposal frees everything once; a second call (and the destructor after it) does nothing.
// Along an extraction chain each parent gets its page back before it goes. The sanitizers check
// that nothing leaks.
TEST(DisposeDocument, TwiceAndAlongAnExtractionChain) {
  ScopedRecordingServices services;
  FactoryPreferences prefs;
  TempDir dir;
  auto doc = NewNMRdocument(
      docfixture::TwoD(dir.file("ser"), {256, 6000, 500, 4.7}, kCarbon, {{{-1100.3, 1}, {2345.6, 1}}}), false);
  ASSERT_TRUE(doc);
  // Two levels of extraction, as the extract command makes them: the child keeps the page of
  // the moment in its parent, and gets a page of its own.
  Page* userPage = doc->page;
  const std::vector<uint8_t> row = MakeRecipe({3}, doc->spectrum->Yindex);
  std::unique_ptr<Spectrum> child = SonOf(doc->spectrum, &row, doc->page, false);
  ASSERT_TRUE(child);
  doc->spectrum = std::move(child);
  doc->extractPages.push_back(CreateGenericPage(false, 512, 512, 2));
  doc->page = doc->extractPages.back().get();
  EXPECT_EQ(doc->spectrum->father->face, userPage);

  // A command on the extract leaves the words alone.
  const uint32_t performed = doc->performed, previous = doc->previous;
  RecordPerformed(*doc, kPerformedBinning);
  EXPECT_EQ(doc->performed, performed);
  EXPECT_EQ(doc->previous, previous);

  TakeYourOldFace(*doc);  // back to the user's page, the extract's page freed
  EXPECT_EQ(doc->page, userPage);
  EXPECT_TRUE(doc->extractPages.empty());
  doc->page = doc->extractPages.emplace_back(CreateGenericPage(false, 512, 512, 2)).get();
  doc->spectrum->father->face = userPage;

  doc->xMarks = {1, 2};
  doc->notes.push_back(std::make_unique<Note>());
  doc->observedPeaks.push_back(std::make_unique<ObservedPeak>());
  doc->multiplets.emplace().push_back(std::make_unique<Multiplet>());
  DisposeDocument(*doc);
  EXPECT_TRUE(doc->flags & kDocDisposed);
  EXPECT_FALSE(doc->spectrum);
  EXPECT_FALSE(doc->fid);
  EXPECT_TRUE(doc->pages.empty());
  EXPECT_TRUE(doc->extractPages.empty());
  EXPECT_EQ(doc->page, nullptr);
  EXPECT_FALSE(doc->plan);
  DisposeDocument(*doc);
  EXPECT_TRUE(doc->flags & kDocDisposed);
}

// A host that owns its overlays disposes its guest documents with it; one that does not leaves
// them open.
TEST(DisposeDocument, OwnedGuestsGoWithTheirHost) {
  ScopedRecordingServices services;
  FactoryPreferences prefs;
  TempDir dir;
  for (bool owns : {false, true}) {
    auto host = Open1D(dir);
    auto other = Open1D(dir);
    ASSERT_TRUE(host && other);
    host->guests.emplace();
    auto g = std::make_unique<Guest>();
    g->document = other.get();
    if (owns) {
      host->flags |= kDocOwnsOverlays;
      g->adopted = std::move(other);
    }
    NMRdocument* guest = g->document;
    host->guests->push_back(std::move(g));
    if (!owns) {
      DisposeDocument(*host);
      EXPECT_FALSE(guest->flags & kDocDisposed);
    } else {
      host.reset();  // the destructor disposes, and the adopted document goes with its entry
    }
  }
}

// The sorted marks and their lookup.
TEST(Marks, SortedInsertionAndLookupWithinTolerance) {
  std::vector<double> marks;
  EXPECT_EQ(MarkIndex(marks, 1.0, 0.1), -1) << "empty list";
  for (double v : {5.0, 1.0, 3.0, 3.0, 7.5}) InsertFloatItem(marks, v);
  EXPECT_EQ(marks, (std::vector<double>{1.0, 3.0, 3.0, 5.0, 7.5}));
  EXPECT_EQ(InsertFloatItem(marks, 4.0), 3);
  EXPECT_EQ(GetFloatItem(marks, 3), 4.0);
  EXPECT_EQ(PPMCompare(1, 2), -1);
  EXPECT_EQ(PPMCompare(2, 1), 1);
  EXPECT_EQ(PPMCompare(2, 2), 0);
  struct Case {
    double ppm, tolerance;
    int index;
  };
  const Case cases[] = {{3.05, 0.1, 1}, {2.95, 0.1, 1}, {7.45, 0.1, 5}, {6.0, 0.1, -1},
                        {7.0, 0.5, -1},  // the mark lies exactly at ppm + tolerance: not found
                        {9.0, 0.1, -1},  {0.0, 0.5, -1}};
  for (const Case& c : cases) EXPECT_EQ(MarkIndex(marks, c.ppm, c.tolerance), c.index) << c.ppm << " " << c.tolerance;
}

// Accessors: dimensionality, pages, selecting everything, the first mark as a fraction, the
// metadata frames moved between descriptors.
TEST(NMRdocumentAccessors, SelectionMarksAndFrames) {
  ScopedRecordingServices services;
  FactoryPreferences prefs;
  TempDir dir;
  auto doc = Open1D(dir);
  ASSERT_TRUE(doc);
  EXPECT_EQ(Dimensionality(*doc), 1);
  EXPECT_EQ(NumberOfPages(*doc), 1);
  EXPECT_FALSE(FolderBased(*doc));
  EXPECT_EQ(DocumentPath(*doc), dir.file("fid"));
  EXPECT_EQ(CopyDocumentTitle(*doc), CreateTitle(*doc->fid, 0));
  SelectAll(*doc);
  const NMRFrame& f = doc->spectrum->frame[1];
  EXPECT_EQ(doc->selectionState, 1);
  EXPECT_FLOAT_EQ(doc->selection.left, f.start + f.range);
  EXPECT_FLOAT_EQ(doc->selection.right, f.start);
  EXPECT_EQ(GetFirstMarkAsFraction(*doc, false), 0);
  doc->xMarks = {f.start + f.range / 4};
  EXPECT_NEAR(GetFirstMarkAsFraction(*doc, false), 0.75, 1e-6);

  // Frames of one point are left alone; the counts follow when the sizes multiply to the same.
  struct Case {
    int32_t dst1, dst2, src1, src2, out1, out2;
  };
  for (const Case& c : {Case{64, 32, 128, 16, 128, 16}, Case{64, 32, 128, 32, 64, 32}, Case{64, 1, 128, 7, 64, 1}}) {
    NMRFrame dst[4], src[4];
    dst[1].pts = c.dst1;
    dst[2].pts = c.dst2;
    src[1] = f;
    src[1].pts = c.src1;
    src[2] = f;
    src[2].MHz = 99;
    src[2].pts = c.src2;
    MoveNMRinfo(dst, src);
    EXPECT_EQ(dst[1].MHz, f.MHz);
    EXPECT_EQ(dst[1].atom, 'H');
    EXPECT_EQ(dst[2].MHz, c.dst2 > 1 ? 99 : 0);
    EXPECT_EQ(dst[1].pts, c.out1);
    EXPECT_EQ(dst[2].pts, c.out2);
  }
}
