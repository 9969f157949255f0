// Saved documents read into new documents: the types older and foreign writers used, versions,
// damaged entries, entries of subsystems built later, and writing.
#include <gtest/gtest.h>

#include <cerrno>
#include <random>

#include "core/preferences.h"
#include "document/guest.h"
#include "document/note.h"
#include "import/restorefid.h"
#include "tests/document/docfixture.h"
#include "tests/document/savedfixture.h"

namespace {

// Opens data sets carrying saved property lists, checks the resulting documents and the recorded
// alerts, and writes documents back out. A test typically loads one fixture, changes an entry and
// hands it to Restored, which attaches it to a small FID and calls NewNMRdocument. Reading
// failures show as a null document or as an alert, so the tests look at both. The saving tests go
// the other way, through DocumentToProperty, SaveDocument and StoreBigList, and read the result
// again. The last test repeats the opening with random damage.
const docfixture::Axis kSmallAxis{256, 6000, 500, 4.7};

// An unreadable fixture records a failure and yields an empty dictionary, so the calling test goes
// on. ASSERT_TRUE cannot be used here because it needs a function returning void.
PValue SavedFixture(const std::string& name) {
  auto v = ReadPlistFile(TestDataDir() + "/document/saved/" + name);
  EXPECT_TRUE(v) << name;
  return v ? *v : PValue::Dict();
}

// A small 1D data set whose saved document is plist, opened the way a data set with a saved
// document opens.
struct Restored {
  ScopedRecordingServices services;
  FactoryPreferences prefs;
  TestWindows windows;
  TempDir dir;
  int drawers = 0;
  // Declared last so that it is destroyed first: the document holds a raw pointer to a window
  // owned by windows, and its data file lies in dir.
  std::unique_ptr<NMRdocument> doc;

  // The hook has to be in place before NewNMRdocument runs, or toggles made during opening would
  // not be counted. It captures this, so the object must stay where it was built.
  std::unique_ptr<NMRdocument> open(const PValue& plist, bool withWindow = true) {
    windows.hooks->toggleMiniatures = [this](NMRdocument&) { ++drawers; };
    auto fid = docfixture::OneD(dir.file("fid"), kSmallAxis, {{1000, 1}});
    // SaveDocument later writes under this name in the folder of the FID, which is where the
    // saving test looks for the file.
    fid->docName = "plist.vosk";
    fid->flags |= kFIDHasParameters;
    fid->extra = plist;
    return NewNMRdocument(std::move(fid), withWindow);
  }
  explicit Restored(const PValue& plist, bool withWindow = true) { doc = open(plist, withWindow); }
  std::string alert() { return services->alerts.empty() ? "" : services->alerts.back().message; }
};

TEST(RestoreDocument, ReadsTheTypesOfOlderWriters) {
  const PValue fixture = SavedFixture("mac_types.vosk");
  Restored r(fixture);
  ASSERT_TRUE(r.doc);
  NMRdocument& doc = *r.doc;
  EXPECT_TRUE(r.services->alerts.empty()) << r.alert();
  ASSERT_EQ(doc.plan->size(), 1u);
  const FTOptions* ft = (*doc.plan)[0]->as<FTOptions>();
  ASSERT_TRUE(ft);
  EXPECT_EQ(ft->size, 4096);
  EXPECT_EQ(doc.performed, PerformedFT(1)) << "the plan was replayed";
  EXPECT_EQ(doc.spectrum->level, 0);
  ASSERT_EQ(doc.integrals.size(), 2u);
  EXPECT_FLOAT_EQ(doc.integrals[0].xLow, 2);
  EXPECT_EQ(doc.notes.size(), 1u);
  EXPECT_EQ(doc.peaks.perPeak, 1);
  EXPECT_EQ(doc.peaks.values, (std::vector<float>{7.25f, 3}));
  EXPECT_EQ(doc.xyzIndex[0], 1);
  EXPECT_EQ(doc.optionalTitle, "r\u00e9gl\u00e9");
  EXPECT_EQ(doc.solvent, "D\u2082O");
  EXPECT_EQ(doc.pulseSequence, "zg30");
  EXPECT_FLOAT_EQ(doc.temperature, 298);
  EXPECT_TRUE(doc.flags & kDocFreeSize);
  EXPECT_EQ(doc.pageWidth, 300) << "the saved window frame";
  EXPECT_EQ(r.drawers, 1);

  // What no subsystem took over is written back as it was read.
  const PValue saved = DocumentToProperty(doc);
  // The pointers from find are dereferenced unchecked, so these keys must exist both in the
  // fixture and in the written document.
  for (const char* key : {"multiplets", "observed peaks"}) EXPECT_EQ(*saved.find(key), *fixture.find(key)) << key;
  EXPECT_EQ(*saved.find("window state")->find("print info"), *fixture.find("window state")->find("print info"));
  EXPECT_EQ(PlistFromXML(PlistToXML(saved)), saved) << "the written document reads back the same";
}

TEST(RestoreDocument, VersionsDecideWhetherAndHowTheDocumentOpens) {
  struct Case {
    double reading, writing;
    bool opens, readOnly;
  };
  // The cases bracket the limits: a reading version of 344 opens and 345 does not, while a writing
  // version of 344 leaves the document editable and 345 makes it read-only. 65536 + 300 has 300 in
  // its low 16 bits, so a comparison cut to 16 bits would wrongly let it open.
  const Case cases[] = {{344, 344, true, false},   {345, 344, false, false},     {300, 400, true, true},
                        {65536 + 300, 344, false, false}, {344.0, 345, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reading);
    // Read afresh for each case, so that one case's versions do not carry over into the next.
    PValue plist = SavedFixture("mac_types.vosk");
    plist.set("! read with version", PValue::Real(c.reading));
    plist.set("! write with version", PValue::Real(c.writing));
    Restored r(plist);
    ASSERT_EQ(r.doc != nullptr, c.opens);
    if (!c.opens) {
      ASSERT_EQ(r.services->alerts.size(), 1u);
      EXPECT_EQ(r.services->alerts[0].title, "This file requires another version of Vosk");
      continue;
    }
    EXPECT_EQ((r.doc->flags & kDocReadOnly) != 0, c.readOnly);
  }
}

TEST(RestoreDocument, ADamagedEntryIsSkippedAndNamed) {
  struct Case {
    const char* key;
    PValue value;
    const char* named;
  };
  auto array = [](std::vector<PValue> items) {
    PValue a = PValue::Array();
    for (auto& v : items) a.append(std::move(v));
    return a;
  };
  PValue badLink = PValue::Dict();
  badLink.set("sub-path", PValue::String("/../../etc/x"));
  badLink.set("levels up", PValue::Integer(1));
  // Each case spoils one entry of an otherwise good document, by a wrong type, a wrong element or
  // missing content, so exactly one alert naming that entry is expected.
  const Case cases[] = {
      {"pages", array({PValue::Dict()}), "pages"},
      {"clippings", array({PValue::String("note")}), "clippings"},
      {"integrals (1D)", array({PValue::Real(5), PValue::String("x"), PValue::Integer(1)}), "integrals (1D)"},
      {"peaks", array({PValue::Integer(9), PValue::Real(1)}), "peaks"},
      {"links", array({badLink}), "links"},
      {"xyz index", PValue::String("xyz"), "xyz index"},
      {"window state", PValue::Integer(5), "window state"},
      {"performed processing", array({}), "performed processing"},
      {"processing parameters", PValue::Dict(), "processing parameters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    PValue plist = SavedFixture("mac_types.vosk");
    plist.set(c.key, c.value);
    Restored r(plist);
    ASSERT_TRUE(r.doc) << "the rest is restored";
    ASSERT_EQ(r.services->alerts.size(), 1u);
    EXPECT_EQ(r.services->alerts[0].title, "Part of the saved document could not be read");
    EXPECT_EQ(r.services->alerts[0].message, std::string("Skipped: ") + c.named);
    // Solvent is not compared when the window state is damaged, nor the integral count when the
    // integrals are. Any other damage in the table must leave both as the fixture has them.
    if (std::string(c.key) != "window state") EXPECT_EQ(r.doc->solvent, "D\u2082O");
    if (std::string(c.key) != "integrals (1D)") EXPECT_EQ(r.doc->integrals.size(), 2u);
    // Holds for the damaged "pages" entry too: the document still gets a page.
    EXPECT_EQ(r.doc->page != nullptr, true);
  }
  // A missing required entry: the defaults of a new document.
  PValue plist = SavedFixture("mac_types.vosk");
  plist.remove("window state");
  plist.remove("xyz index");
  Restored r(plist);
  ASSERT_TRUE(r.doc);
  // Both missing entries share one message, and their order there is not the order of removal
  // above.
  EXPECT_EQ(r.alert(), "Skipped: xyz index, window state");
  EXPECT_EQ(r.doc->pageNumber, 1);
  EXPECT_EQ(r.doc->xyzIndex[0], 1);
}

TEST(RestoreDocument, PeakLists) {
  struct Case {
    std::vector<double> stored;
    uint8_t perPeak;
    size_t count;
  };
  // The first number is the count of values per peak and the rest are the values. 2 followed by
  // four values gives 4 / 2 = 2 peaks; 3 followed by four gives one whole peak, the leftover value
  // not counting; 1 alone is a valid empty list.
  const Case cases[] = {{{2, 7.5, 120.0, 3.2, 55.1}, 2, 2}, {{3, 1, 2, 3, 4}, 3, 1}, {{1}, 1, 0}};
  for (const Case& c : cases) {
    PValue plist = SavedFixture("mac_types.vosk");
    PValue peaks = PValue::Array();
    for (double v : c.stored) peaks.append(PValue::Real(v));
    plist.set("peaks", peaks);
    Restored r(plist);
    ASSERT_TRUE(r.doc);
    EXPECT_TRUE(r.services->alerts.empty());
    EXPECT_EQ(r.doc->peaks.perPeak, c.perPeak);
    EXPECT_EQ(r.doc->peaks.count(), c.count);
  }
}

TEST(RestoreDocument, PerformedProcessingWords) {
  auto dims = [](std::initializer_list<int> d) {
    PValue a = PValue::Array();
    for (int v : d) a.append(PValue::Integer(v));
    return a;
  };
  struct Case {
    std::vector<std::pair<const char*, PValue>> entries;
    std::optional<uint32_t> word;
  };
  // Per-dimension steps are shifted by 8 bits times the dimension: FFT in 1 and 2 sets 1 << 8 and
  // 1 << 16, and the high-pass filter in 2 sets 2 << 16. For autophase and binning the key's
  // presence counts, so false and 0 still set their bits. Indirect covariance wins over
  // covariance. FFT in dimension 4 would need a shift by 32, beyond the word, and gives no result,
  // as does a plain number in place of the list.
  const Case cases[] = {
      {{{"FFT", dims({1, 2})}, {"covariance", PValue::Boolean(true)}, {"QR-DOSY", PValue::Boolean(true)}},
       0x10000000u | (1u << 8) | (1u << 16)},
      {{{"high-pass filter", dims({2})}, {"stand-alone LP", dims({1})}, {"autophase", PValue::Boolean(false)}},
       (2u << 16) | (4u << 8) | 0x4u},
      {{{"binning", PValue::Integer(0)}, {"tilting", PValue::String("")}, {"t-1 noise removal", PValue::Boolean(true)}},
       0x1u | 0x10u | 0x80u},
      {{{"indirect covariance", PValue::Boolean(true)}, {"covariance", PValue::Boolean(true)}}, 0x20000000u},
      {{{"FFT", dims({4})}}, std::nullopt},
      {{{"FFT", PValue::Integer(1)}}, std::nullopt},
  };
  for (const Case& c : cases) {
    PValue d = PValue::Dict();
    for (const auto& [k, v] : c.entries) d.set(k, v);
    EXPECT_EQ(PerformedFromProperty(d), c.word) << PlistToXML(d);
    // The round trip compares words, not dictionaries, since different dictionaries can stand for
    // the same word: autophase stored as false still sets its bit.
    if (c.word) EXPECT_EQ(PerformedFromProperty(PerformedToProperty(*c.word)), c.word);
  }
}

TEST(RestoreDocument, SavedWindowFrameIsKeptInsideTheWindowArea) {
  // The window's content is (0, 0, 600, 400).
  struct Case {
    PageRect saved, expected;
  };
  // An origin coordinate outside the content becomes 0 and the size is kept: x = 700 is past 600,
  // so it moves to 0. An origin inside stays and the size is cut to what remains: from (500, 300),
  // 600 - 500 = 100 wide and 400 - 300 = 100 high.
  const Case cases[] = {{{10, 20, 300, 200}, {10, 20, 300, 200}},
                        {{700, 20, 300, 200}, {0, 20, 300, 200}},
                        {{-5, 450, 300, 200}, {0, 0, 300, 200}},
                        {{500, 300, 300, 200}, {500, 300, 100, 100}}};
  for (const Case& c : cases) {
    PValue plist = SavedFixture("mac_types.vosk");
    PValue frame = PValue::Array();
    for (double v : {c.saved.x, c.saved.y, c.saved.width, c.saved.height}) frame.append(PValue::Real(v));
    // Changes the frame inside the existing window state, leaving its other entries alone.
    plist.find("window state")->set("window frame", frame);
    Restored r(plist);
    ASSERT_TRUE(r.doc);
    const PageRect got = GetWindowContentRect(r.doc->window);
    EXPECT_EQ((std::vector<double>{got.x, got.y, got.width, got.height}),
              (std::vector<double>{c.expected.x, c.expected.y, c.expected.width, c.expected.height}));
  }
}

TEST(SaveDocument, WritesBesideTheDataAndFailsCleanly) {
  Restored r(SavedFixture("mac_types.vosk"));
  ASSERT_TRUE(r.doc);
  ASSERT_TRUE(SaveDocument(*r.doc));
  const std::string path = r.dir.file("plist.vosk");
  auto back = ReadPlistFile(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, DocumentToProperty(*r.doc));
  // "multiplets" come back with a re-save of the re-opened document.
  {
    // The inner scope destroys the second set of services, hooks and windows before the first
    // document is used again.
    Restored again(*back);
    ASSERT_TRUE(again.doc);
    EXPECT_EQ(*DocumentToProperty(*again.doc).find("multiplets"), *SavedFixture("mac_types.vosk").find("multiplets"));
  }

  // Into a folder that is not there: false, the alert, nothing written.
  r.doc->fid->file = r.dir.file("missing/fid");
  EXPECT_FALSE(SaveDocument(*r.doc));
  ASSERT_FALSE(r.services->alerts.empty());
  EXPECT_EQ(r.services->alerts.back().title, "Failed to Create the File");
  EXPECT_EQ(r.services->alerts.back().message, "system error " + std::to_string(ENOENT));
  EXPECT_FALSE(std::filesystem::exists(r.dir.file("missing")));

  // A document written by a newer version is left as that version wrote it.
  const std::string before = FileBytes(path);
  r.doc->fid->file = r.dir.file("fid");
  r.doc->flags |= kDocReadOnly;
  // The change makes a write visible: if the file were rewritten, its bytes would differ from
  // those kept in before.
  r.doc->solvent = "changed";
  // True here does not mean that anything was written; a read-only document reports success and
  // leaves the file alone.
  EXPECT_TRUE(SaveDocument(*r.doc));
  EXPECT_EQ(FileBytes(path), before);
}

// The saved document of a batch "data" file describes real little-endian floats named "data"
// with the spectrum's frames, and no plan.
TEST(StoreBigList, DescribesTheBatchDataFile) {
  Restored r(SavedFixture("mac_types.vosk"));
  ASSERT_TRUE(r.doc);
  const std::string path = r.dir.file("data.vosk");
  // 256 floats of four bytes each, under the name the restored FID must point to.
  WriteFileAtomically(r.dir.file("data"), std::string(4 * 256, '\0'));
  ASSERT_EQ(StoreBigList(*r.doc, 1, path), 0);
  auto plist = ReadPlistFile(path);
  ASSERT_TRUE(plist);
  EXPECT_FALSE(plist->find("processing parameters"));
  for (const char* key : {"! read with version", "! content", "! write with version", "xyz index", "window state"})
    EXPECT_TRUE(plist->find(key)) << key;
  auto fid = RestoreFID(plist->find("spectroscopy"), path);
  ASSERT_TRUE(fid);
  EXPECT_EQ(fid->file, r.dir.file("data"));
  EXPECT_EQ(fid->numberType, kFloat32);
  EXPECT_EQ(fid->flags & (kFIDRealOnly | kFIDLittleEndian), kFIDRealOnly | kFIDLittleEndian);
  EXPECT_EQ(fid->tIndex, 0);
  EXPECT_EQ(fid->Xindex, r.doc->spectrum->Xindex);
  EXPECT_EQ(fid->frame[1].pts, r.doc->spectrum->frame[1].pts);
  // The system error is returned to the caller, where SaveDocument gives false and raises an
  // alert.
  EXPECT_EQ(StoreBigList(*r.doc, 1, r.dir.file("missing/data.vosk")), ENOENT);
}

// Hand-edited, truncated or foreign documents: whatever the damage, a document or none, never
// a crash.
TEST(RestoreDocument, SurvivesThousandsOfMutatedDocuments) {
  const PValue base = SavedFixture("mac_types.vosk");
  // The fixed seed repeats the same damage on every run with the same standard library, so a
  // failing round can be reproduced.
  std::mt19937 random(22);
  // n must be at least 1: for 0, n - 1 wraps round to the largest size_t. The descent below checks
  // size() before picking.
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
  // Besides wrong types, these hold values at the edges: 1e300 is beyond the range of a float, and
  // \xC3 opens a two-byte UTF-8 character that never ends.
  const PValue junk[] = {PValue(), PValue::Integer(-1), PValue::Integer(1) , PValue::Real(1e300), PValue::Real(-0.5),
                         PValue::String("\xC3"), PValue::Boolean(true), PValue::Array(), PValue::Dict(),
                         PValue::Data({1, 2, 3}), PValue::Integer(INT64_MAX)};
  ScopedRecordingServices services;
  FactoryPreferences prefs;
  TestWindows windows;
  TempDir dir;
  auto fidFile = dir.file("fid");
  int opened = 0;
  for (int round = 0; round < 2000; ++round) {
    PValue plist = base;
    for (int m = 0; m < 3; ++m) {
      // A random node: a top-level entry, or one level below it.
      PValue* node = &plist;
      // Takes up to three steps down, each with a chance of two in three, and stops early at a
      // node without children.
      for (int depth = 0; depth < 3 && node->size() > 0 && pick(3) != 0; ++depth) {
        PValue* next = node->isDict() ? &const_cast<PValue&>(node->items()[pick(node->size())].second)
                                      : &node->elements()[pick(node->size())];
        node = next;
      }
      // With no step taken the node is still the root, which is left alone, so a round may change
      // fewer than three nodes.
      if (node != &plist) *node = junk[pick(std::size(junk))];
    }
    auto fid = docfixture::OneD(fidFile, kSmallAxis, {{1000, 1}});
    fid->flags |= kFIDHasParameters;
    fid->extra = plist;
    // Even rounds open with a window and odd ones without, so both ways meet damaged input.
    auto doc = NewNMRdocument(std::move(fid), round % 2 == 0);
    if (doc) {
      ++opened;
      // The result is discarded; writing out whatever was accepted only has to get through without
      // crashing.
      PlistToXML(DocumentToProperty(*doc));
    }
    services->alerts.clear();
  }
  // Guards against a reader that survives by refusing nearly everything: more than half of the
  // 2000 rounds must still give a document.
  EXPECT_GT(opened, 1000);
}

}  // namespace
