// Saved documents of real data sets: what the user did survives saving, closing and reopening,
// and a second save writes the same bytes.
#include <gtest/gtest.h>

#include <cmath>

#include "core/phase.h"
#include "core/readouts.h"
#include "document/guest.h"
#include "document/integralcommands.h"
#include "document/note.h"
#include "document/pageplist.h"
#include "document/peakcommands.h"
#include "import/fid.h"
#include "tests/document/savedfixture.h"

namespace {

// What must come back identical.
struct Snapshot {
  // Plan, pages and notes are kept in their stored form, so two snapshots compare by what a save
  // would hold and not by object identity.
  PValue plan, pages, notes;
  uint32_t performed = 0;
  std::vector<float> points;
  IntegralList integrals;
  std::vector<float> peaks;
  std::vector<std::string> texts;
  int pageNumber = 0;
  std::vector<int> axes;
};

// The points, integrals and texts are copied out, so the snapshot stays usable after the document
// it was taken from is destroyed.
Snapshot Take(const NMRdocument& doc) {
  Snapshot s;
  s.plan = StoreHistory(*doc.plan);
  s.pages = PValue::Array();
  // Starts at 1 because entry 0 is the slot of the page undo, not a page of the document.
  for (size_t i = 1; i < doc.pages.size(); ++i) s.pages.append(PageToProperty(*doc.pages[i]));
  s.notes = PValue::Array();
  for (const auto& n : doc.notes) s.notes.append(LabelToProperty(*n));
  s.performed = doc.performed;
  s.points = doc.spectrum->Rdata;
  s.integrals = doc.integrals;
  s.peaks = doc.peaks.values;
  s.texts = {doc.optionalTitle, doc.formula, doc.smiles, doc.solvent, doc.pulseSequence};
  s.pageNumber = doc.pageNumber;
  s.axes = {doc.xyzIndex[0], doc.xyzIndex[1], doc.xyzIndex[2], doc.spectrum->Xindex, doc.spectrum->Yindex};
  return s;
}

// The stored values must match exactly, the points within a tolerance. A fatal assertion here
// leaves this helper, not the test that called it.
void ExpectSame(const Snapshot& a, const Snapshot& b) {
  EXPECT_EQ(a.plan, b.plan);
  EXPECT_EQ(a.performed, b.performed);
  EXPECT_EQ(a.pages, b.pages);
  EXPECT_EQ(a.notes, b.notes);
  EXPECT_EQ(a.peaks, b.peaks);
  EXPECT_EQ(a.texts, b.texts);
  EXPECT_EQ(a.pageNumber, b.pageNumber);
  EXPECT_EQ(a.axes, b.axes);
  // The sizes must agree first, since the loop indexes b with the range of a; the same holds for
  // the points below.
  ASSERT_EQ(a.integrals.size(), b.integrals.size());
  for (size_t i = 0; i < a.integrals.size(); ++i) EXPECT_EQ(CompareRegions(a.integrals[i], b.integrals[i]), 0) << i;
  ASSERT_EQ(a.points.size(), b.points.size());
  float largest = 0, worst = 0;
  for (size_t i = 0; i < a.points.size(); ++i) {
    largest = std::max(largest, std::fabs(a.points[i]));
    worst = std::max(worst, std::fabs(a.points[i] - b.points[i]));
  }
  // The tolerance is relative to the tallest point of a: with a largest value of 2,000,000 a point
  // may differ by 20. A spectrum of zeros must match exactly.
  EXPECT_LE(worst, 1e-5f * largest);
}

// Saves, disposes, reopens: the same document, and a second save with the same bytes.
void RoundTrip(std::unique_ptr<NMRdocument>& doc, const std::string& data, const std::string& saved) {
  // Taken before the save, so a change that saving itself makes to the document would show up as a
  // difference.
  const Snapshot before = Take(*doc);
  ASSERT_TRUE(SaveDocument(*doc));
  // Read now, because the second save writes to the same path and would replace these bytes.
  const std::string first = FileBytes(saved);
  ASSERT_FALSE(first.empty());
  // A separate reset is needed: in a plain assignment OpenDocument would run while the old
  // document still existed. As doc is a reference, the caller goes on with the reopened document.
  doc.reset();
  doc = OpenDocument(data);
  ASSERT_TRUE(doc);
  ExpectSame(before, Take(*doc));
  ASSERT_TRUE(SaveDocument(*doc));
  EXPECT_EQ(FileBytes(saved), first);
}

TEST(SavedDocumentRealData, BrukerOneDimensionalWorkSurvivesReopening) {
  REQUIRE_SHARED_DATA("bruker/aspirin_1h_bigendian/1");
  // The order of these locals matters: they are destroyed in reverse, so the document declared
  // last goes before the windows, the folder, the preferences and the services.
  ScopedRecordingServices services;
  FactoryPreferences prefs;
  TestWindows windows;
  TempDir dir;
  // Works on a copy, because the saved document is written into the data folder itself.
  const std::string data = CopySharedData(dir, "bruker/aspirin_1h_bigendian", "a") + "/1";
  auto doc = OpenDocument(data);
  ASSERT_TRUE(doc);
  // A phase change, integrals by hand and automatic, peaks.
  Spectrum& s = *doc->spectrum;
  SetSpectrumPhase(s, s.Xindex, 1, 0.05, 0);
  // The phase was set directly on the spectrum, so the buffer has to be marked stale by hand.
  s.flags |= kSpecBufferStale;
  // The selection has its larger value at the left, as on a ppm scale, while the axis values set
  // further down run upwards.
  doc->selection.left = 7.9f;
  doc->selection.right = 7.0f;
  doc->selection.Zmin = 0;
  CreateIntegral(*doc, true);
  AutoCutting(*doc, nullptr, 0);
  doc->selection.left = 12;
  doc->selection.right = 0;
  Layout& main = doc->page->layouts[0];
  // Done before the peak picking, whose limit is 5% of threshold times box height: a threshold of
  // 200 and a height of 500 would give 5000.
  AdjustIntensityScale(s, main.X, nullptr, main.box.height, main.threshold, main.ContourLev, main.mode);
  DoPeakPicking(*doc, false, 0.05 * main.threshold * main.box.height);
  ASSERT_GT(doc->peaks.count(), 0u);
  // A text note, an arrow, texts, a zoom and a second page.
  const std::u16string text = u"acetyl CH\u2083";
  ASSERT_TRUE(NewTextNote(*doc, &text, {2.3, 0}));
  ASSERT_TRUE(CreateArrow(doc->notes, doc->page->layouts[0], {7.5, 0}, 100, 80));
  doc->optionalTitle = "aspirin";
  doc->solvent = "D\u2082O";
  doc->formula = "C9H8O4";
  doc->temperature = 298.5f;
  // The zoom is set before the clone, so the second page is made from the zoomed one.
  doc->page->layouts[0].X.values = {1.5f, 8.5f};
  doc->pages.push_back(PageClone(*doc->page, true));
  ASSERT_GE(doc->integrals.size(), 3u);
  RoundTrip(doc, data, data + "/plist.vosk");
  EXPECT_EQ(doc->notes.size(), 2u);
  EXPECT_EQ(doc->solvent, "D\u2082O");
  // The temperature is not part of the snapshot, so it needs its own check on the reopened
  // document.
  EXPECT_FLOAT_EQ(doc->temperature, 298.5f);
  EXPECT_EQ(NumberOfPages(*doc), 2);
  EXPECT_TRUE(services->alerts.empty()) << services->alerts[0].message;
}

TEST(SavedDocumentRealData, JeolDocumentFollowsItsRenamedData) {
  REQUIRE_SHARED_DATA("jeol/rutin_1h/rutin_1h.jdf");
  ScopedRecordingServices services;
  FactoryPreferences prefs;
  TestWindows windows;
  TempDir dir;
  const std::string folder = CopySharedData(dir, "jeol/rutin_1h", "r");
  auto doc = OpenDocument(folder + "/rutin_1h.jdf");
  ASSERT_TRUE(doc);
  doc->selection.left = 8;
  doc->selection.right = 6;
  doc->selection.Zmin = 0;
  CreateIntegral(*doc, true);
  RoundTrip(doc, folder + "/rutin_1h.jdf", folder + "/rutin_1h.vosk");
  // Taken from the reopened document, which is then closed so that nothing is open while its files
  // are renamed.
  const Snapshot before = Take(*doc);
  doc.reset();
  // Data and saved document get the same new stem, since they belong together by name: run2.jdf
  // goes with run2.vosk.
  std::filesystem::rename(folder + "/rutin_1h.jdf", folder + "/run2.jdf");
  std::filesystem::rename(folder + "/rutin_1h.vosk", folder + "/run2.vosk");
  doc = OpenDocument(folder + "/run2.jdf");
  ASSERT_TRUE(doc);
  ExpectSame(before, Take(*doc));
  EXPECT_TRUE(services->alerts.empty());
}

// The guests as saved: which document, overlay or replica box, offsets and amplification.
struct SavedGuest {
  // The path identifies the guest's document, because reopening creates new objects and pointers
  // could not be compared.
  std::string path;
  int replica, vertical, horizontal;
  float amplification;
  bool operator==(const SavedGuest&) const = default;
};

// A document without a guest list gives an empty vector.
std::vector<SavedGuest> Guests(const NMRdocument& doc) {
  std::vector<SavedGuest> out;
  if (doc.guests)
    for (const auto& g : *doc.guests)
      out.push_back({DocumentPath(*g->document), g->replica, g->verticalOffset, g->horizontalOffset, g->amplification});
  return out;
}

// Saves the host, closes it (an owned guest goes with it) and the other documents, reopens it:
// the same guests, opened for it, and a second save with the same bytes.
void GuestsRoundTrip(std::unique_ptr<NMRdocument>& host, std::vector<std::unique_ptr<NMRdocument>> others,
                     const std::string& data, const std::string& saved) {
  const std::vector<SavedGuest> before = Guests(*host);
  // Without this check two empty lists would compare equal and the test would prove nothing.
  ASSERT_FALSE(before.empty());
  ASSERT_TRUE(SaveDocument(*host));
  const std::string first = FileBytes(saved);
  host.reset();
  // Closes the guests that the host does not own, after the host that refers to them. Left open,
  // they would not have to be opened again for the host.
  others.clear();
  host = OpenDocument(data);
  ASSERT_TRUE(host);
  EXPECT_EQ(Guests(*host), before);
  for (const auto& g : *host->guests) EXPECT_TRUE(g->adopted) << "no window of its own";
  ASSERT_TRUE(SaveDocument(*host));
  EXPECT_EQ(FileBytes(saved), first);
}

TEST(SavedDocumentRealData, GuestsOfAMapAndOfAContainerComeBack) {
  REQUIRE_SHARED_DATA("bruker/cyclosporin_cosy/1");
  REQUIRE_SHARED_DATA("bruker/cyclosporin_1h/1");
  ScopedRecordingServices services;
  FactoryPreferences prefs;
  TestWindows windows;
  TempDir dir;
  const std::string cosy = CopySharedData(dir, "bruker/cyclosporin_cosy", "cosy") + "/1";
  const std::string proton = CopySharedData(dir, "bruker/cyclosporin_1h", "h1") + "/1";
  std::filesystem::remove(cosy + "/plist.vosk");  // a fresh start: only what is saved here

  // The 1D spectrum overlaid on the map, owned by it.
  auto map = OpenDocument(cosy);
  auto overlay = OpenDocument(proton, false);
  ASSERT_TRUE(map && overlay);
  AdoptGuest(*map, std::move(overlay));
  Guest& g = *map->guests->front();
  // Three different values, one of them negative, so that swapped offsets or a lost sign would be
  // noticed.
  g.amplification = 2.5f;
  g.verticalOffset = -12;
  g.horizontalOffset = 7;
  GuestsRoundTrip(map, {}, cosy, cosy + "/plist.vosk");
  EXPECT_TRUE(map->flags & kDocOwnsOverlays);
  // Closes the map and its adopted overlay before the same proton data are opened again below.
  map.reset();

  // A replica box of the spectrum's window on a blank container.
  auto container = NewNMRdocument(EmptyBox(nullptr, dir.file("sheet.vosk").c_str(), 0), true);
  auto shown = OpenDocument(proton);
  ASSERT_TRUE(container && shown);
  ASSERT_TRUE(container->flags & kDocReplicaContainer);
  // The guest is passed by reference, so shown keeps ownership and must stay alive until it is
  // moved into others.
  ASSERT_EQ(AddGuest(*container, *shown), 1);
  container->guests->front()->horizontalOffset = 100;
  std::vector<std::unique_ptr<NMRdocument>> others;
  others.push_back(std::move(shown));
  // The container has no data file, so its saved document is also the path to reopen.
  GuestsRoundTrip(container, std::move(others), dir.file("sheet.vosk"), dir.file("sheet.vosk"));
  EXPECT_TRUE(services->alerts.empty()) << services->alerts[0].message;
}

// A saved document that cannot be read at all: the data open as new, with the alert, and the
// file stays as it was.
TEST(SavedDocumentRealData, AnUnreadableDocumentLeavesTheDataToOpenAsNew) {
  REQUIRE_SHARED_DATA("jeol/rutin_1h/rutin_1h.jdf");
  ScopedRecordingServices services;
  FactoryPreferences prefs;
  TestWindows windows;
  TempDir dir;
  const std::string folder = CopySharedData(dir, "jeol/rutin_1h", "r");
  // The first text is cut off in the middle, the second is well-formed but has an empty
  // dictionary.
  for (const std::string garbage : {"<plist><dict>", "<?xml version=\"1.0\"?><plist><dict></dict></plist>"}) {
    WriteFileAtomically(folder + "/rutin_1h.vosk", garbage);
    // Cleared in each round, so the count of one below covers this opening alone.
    services->alerts.clear();
    auto doc = OpenDocument(folder + "/rutin_1h.jdf");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->spectrum->level, 0) << "processed as a new data set";
    ASSERT_EQ(services->alerts.size(), 1u);
    EXPECT_EQ(services->alerts[0].title, "Part of the saved document could not be read");
    EXPECT_EQ(services->alerts[0].message, "Skipped: rutin_1h.vosk");
    EXPECT_EQ(FileBytes(folder + "/rutin_1h.vosk"), garbage);
  }
}

}  // namespace
