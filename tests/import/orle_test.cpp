// The Orle-MR importer on files written for each case, with their phases and notes in an
// AppleDouble sidecar, opened the program's way (the Finder type "MR4D" names the format).
#include <sys/stat.h>

#include <cmath>

#include <algorithm>

#include "core/preferences.h"
#include "document/nmrdocument.h"
#include "import/decoder.h"
#include "import/oldnotes.h"
#include "tests/import/singlefilefixtures.h"
#include "tests/import/vendorfixtures.h"
#include "tests/support/testsupport.h"

namespace {

// Writes the file and its "._name" sidecar (Finder type and resource fork).
std::string WriteWithSidecar(const TempDir& dir, const std::string& name, const OrleSet& set,
                             const std::vector<ResourceEntry>& resources) {
  WriteOrle(dir.file(name), set);
  // With no resources the fork is an empty string rather than a fork with an empty map. The
  // sidecar then still carries the Finder type but holds nothing to read phases or notes from.
  WriteTestFile(dir.file("._" + name), AppleDouble("MR4D", resources.empty() ? "" : ResourceFork(resources)));
  // The path returned is that of the data file, so the importer has to find the "._" sidecar by
  // itself.
  return dir.file(name);
}

}  // namespace

// One 1D set with several optional parts filled is followed from header and sidecar to the frame
// and the points. The baseline and the integrals are then fetched separately, by GetOldBaseline
// and GetOldIntegrals.
TEST(Orle, OneDimensionalSpectrumWithBaselineIntegralsAndPhase) {
  TempDir dir;
  OrleSet set = Orle1D();
  set.baseline = 1;
  // Coefficient 1 stays 0, which must not end the polynomial early: the order comes from the
  // highest coefficient in use, so the step is expected with order 2 and 128, 0 and 64.
  set.coefficients[0] = 1;
  set.coefficients[2] = 0.5f;
  set.timeShift = 12;
  // The later range comes first, so the sorted order expected below cannot come from merely
  // copying the table.
  set.integrals = {{100, 200}, {0, 1024}};
  set.tIndex = 1;  // an FID: its points are not phased when read
  // Resource id 3 selects frame 3, the frame that holds the single dimension here.
  Opened o = OpenThroughDetection(WriteWithSidecar(dir, "spectrum", set, {{"Phas", 3, "", OrlePhase(0.5f, -1.25f)}}));
  ASSERT_TRUE(o.fid);
  EXPECT_EQ(o.format, kFormatOrle);
  ASSERT_EQ(o.decoded, 0);
  FID& fid = *o.fid;
  EXPECT_EQ(fid.label, "Orle-MR");
  EXPECT_EQ(fid.version, 141u);
  EXPECT_EQ(fid.header, 512u);
  EXPECT_EQ(fid.numberType, kFloat32);
  // The whole flag word is compared, so an extra flag fails as surely as a missing one.
  EXPECT_EQ(fid.flags, uint32_t(kFIDOldFormatExtras | kFIDOldExtrasWaiting | kFIDLooseNativeFile));
  EXPECT_EQ(fid.Xindex, 3);
  const NMRFrame& f = fid.frame[3];
  EXPECT_EQ(f.pts, 256);
  EXPECT_FLOAT_EQ(f.range, 5);
  EXPECT_FLOAT_EQ(f.start, -1);
  EXPECT_FLOAT_EQ(f.MHz, 400);
  // The sign is turned round on import: 12 in the header becomes -12 in the frame.
  EXPECT_FLOAT_EQ(f.timeshift, -12);
  EXPECT_FLOAT_EQ(f.ph[0], 0.5f);
  EXPECT_FLOAT_EQ(f.ph[1], -1.25f);
  EXPECT_EQ(fid.FTpref[3], 3);
  EXPECT_EQ(fid.tIndex, 1);
  // Point k is expected as the pair (2k, 2k + 1), so the last of the 256 gives 510 and 511.
  // Turning by the phases above would mix the two values.
  EXPECT_EQ(o.spectrum.Rdata[255], 510);
  EXPECT_EQ(o.spectrum.Idata[255], 511);
  // The polynomial, scaled by processed size x 32 / points = 128.
  auto baseline = GetOldBaseline(fid);
  ASSERT_TRUE(baseline);
  EXPECT_EQ(baseline->key, 0x10003);
  const PolynomialStep* poly = baseline->as<PolynomialStep>();
  ASSERT_TRUE(poly);
  EXPECT_EQ(poly->order, 2);
  EXPECT_EQ(poly->coefficients[0], 128);
  EXPECT_EQ(poly->coefficients[1], 0);
  EXPECT_EQ(poly->coefficients[2], 64);
  // Integrals in processed points, sorted: 0..1024 spans 4 ppm (hi) down to the lowest, -1 ppm.
  auto integrals = GetOldIntegrals(fid);
  ASSERT_TRUE(integrals);
  ASSERT_EQ(integrals->size(), 2u);
  // The highest position is start + range = -1 + 5 = 4 ppm, and processed point p lies at 4 - p x
  // 5 / 1024. Ppm fall as points rise, so the start of a stored range becomes xHigh and its end
  // xLow.
  EXPECT_FLOAT_EQ((*integrals)[0].xHigh, 4);
  EXPECT_FLOAT_EQ((*integrals)[0].xLow, -1);
  // Point 100 lies at about 3.512 ppm and point 200 at about 3.023 ppm.
  EXPECT_FLOAT_EQ((*integrals)[1].xHigh, 4 - 100 * 5.0f / 1024);
  EXPECT_FLOAT_EQ((*integrals)[1].xLow, 4 - 200 * 5.0f / 1024);
  // The table gives two positions per integral, so the bounds in y and z are filled in by the
  // importer, not read.
  EXPECT_EQ((*integrals)[1].yHigh, 10000);
  EXPECT_EQ((*integrals)[1].zLow, 0);
}

// Every row starts from the same valid 1D set and alters it, to separate what makes a file
// unreadable from what merely drops an extra. A damaged integral table costs the integrals while
// the spectrum still opens; a missing carrier or a lone dimension of one point refuses the file.
TEST(Orle, HeaderCases) {
  struct Case {
    const char* what;
    void (*change)(OrleSet&);
    bool opens;
    // -1 is a step without a polynomial. A set with no stored baseline gives it even when
    // coefficient 1 is 3, and so does a stored baseline of zeros.
    int order;     // of the baseline step; -2: no step
    size_t integrals;
    uint32_t flags;  // beyond 0x2 and, with a step, 0x204
  } cases[] = {
      {"first value not 32", [](OrleSet& s) { s.magic = 33; }, false, 0, 0, 0},
      {"no baseline stored", [](OrleSet& s) { s.coefficients[1] = 3; }, true, -1, 1, 0},
      {"stored baseline of zeros", [](OrleSet& s) { s.baseline = 1; }, true, -1, 1, 0},
      {"magnitude, real only", [](OrleSet& s) { s.magnitude = 1; s.realOnly = 1; }, true, -1, 1, 0x18},
      {"processed size 0: no integrals", [](OrleSet& s) { s.dims[2].processed = 0; }, true, -1, 0, 0},
      {"integral table past the end", [](OrleSet& s) { s.L = 800; }, true, -1, 0, 0},
      {"integral offset past the end", [](OrleSet& s) { s.O = 0x7FFFFFF0; }, true, -1, 0, 0},
      {"no carrier", [](OrleSet& s) { s.dims[2].carrier = 0; }, false, 0, 0, 0},
      {"no dimension with points", [](OrleSet& s) { s.dims[2].points = 1; }, false, 0, 0, 0},
      {"2D: no baseline, no integrals",
       [](OrleSet& s) { s.dims[1] = {8, 16, 1000, 100, 100, 0, 0}; }, true, -2, 0, 0},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OrleSet set = Orle1D();
    // Set before the change is applied, so a row expecting 0 integrals shows that this one was
    // dropped.
    set.integrals = {{10, 20}};
    c.change(set);
    // The sidecar carries the type "MR4D" in each row, so a refused row shows that the type alone
    // does not open a file.
    Opened o = OpenThroughDetection(WriteWithSidecar(dir, "s", set, {}));
    ASSERT_EQ(bool(o.fid), c.opens);
    if (!o.fid) continue;
    EXPECT_EQ(o.decoded, 0);
    // A 2D has neither the step nor waiting extras, so both flags must be absent together. The 1D
    // rows carry them even when the step has order -1 and there are no integrals.
    const uint32_t extras = c.order == -2 ? 0u : uint32_t(kFIDOldFormatExtras | kFIDOldExtrasWaiting);
    EXPECT_EQ(o.fid->flags, kFIDLooseNativeFile | extras | c.flags);
    auto baseline = GetOldBaseline(*o.fid);
    ASSERT_EQ(bool(baseline), c.order != -2);
    if (baseline) EXPECT_EQ(baseline->as<PolynomialStep>()->order, c.order);
    EXPECT_EQ(o.fid->oldIntegrals.size(), c.integrals);
  }
}

TEST(Orle, AcquisitionModes) {
  // Two dimensions: frame 2 is the last (e), frame 1 the indirect one.
  struct Case {
    // The two values act jointly. Bit 0x8 turns the direct 3 into 32, while the indirect code
    // depends on the rest: 1 stays 1, 5 becomes 33 and 6 becomes 34. Mode 0x1 turns the indirect 5
    // into 4. 421 is 0x1A5 and shares its low four bits with 5, yet the two give 6 and 5, so those
    // bits alone do not decide the indirect code.
    uint16_t quadrature, mode;
    int direct, indirect;
  } cases[] = {
      {0, 0, 3, 1},   {0x8, 0, 32, 1}, {0, 0x2, 0, 0}, {0, 0x3, 2, 2}, {421, 0, 3, 6},
      {421 | 0x8, 0, 32, 34}, {5, 0, 3, 5}, {5, 0x1, 3, 4}, {5 | 0x8, 0, 32, 33},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "quadrature " << c.quadrature << " mode " << c.mode);
    OrleSet set;
    // Both dimensions get the same quadrature and mode, so differing direct and indirect codes do
    // not come from these two values.
    set.dims[0] = {8, 16, 1000, 100, 100, c.quadrature, c.mode};
    set.dims[1] = {32, 64, 4000, -400, 400, c.quadrature, c.mode};
    set.tIndex = 2;
    Opened o = OpenThroughDetection(WriteWithSidecar(dir, "m", set, {}));
    ASSERT_TRUE(o.fid);
    EXPECT_EQ(o.fid->FTpref[2], c.direct);
    EXPECT_EQ(o.fid->FTpref[1], c.indirect);
    EXPECT_EQ(o.fid->tIndex, 2);
  }
}

// The same data and the same fork are opened from two places, with the sidecar beside the file and
// with it in a parallel tree, and must give equal phases.
TEST(Orle, PhasesOfTwoDimensionsFromTheSidecarOrAnUnzippedArchive) {
  TempDir dir;
  OrleSet set;
  set.dims[1] = {8, 16, 1000, 100, 100, 0, 0};
  set.dims[2] = {32, 64, 4000, -400, 400, 0, 0};
  // The ids follow the set's dimensions counted from 1: dims[1] is id 2 and frame 2, dims[2] is id
  // 3 and frame 3. They are listed out of order, so the id and not the position has to choose the
  // frame.
  const std::vector<ResourceEntry> phases = {{"Phas", 2, "", OrlePhase(0.25f, 0.5f)},
                                             {"Phas", 3, "", OrlePhase(-1, 2)},
                                             {"Phas", 1, "", OrlePhase(7, 7)}};  // a dimension of 1 point
  const std::string fork = ResourceFork(phases);
  // mkdir makes one level at a time, so each parent has to exist before its child.
  ASSERT_EQ(::mkdir(dir.file("archive").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(dir.file("archive/set").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(dir.file("__MACOSX").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(dir.file("__MACOSX/archive").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(dir.file("__MACOSX/archive/set").c_str(), 0755), 0);
  WriteOrle(dir.file("archive/set/two"), set);
  WriteTestFile(dir.file("__MACOSX/archive/set/._two"), AppleDouble("MR4D", fork));
  WriteTestFile(dir.file("beside"), ReadTestFile(dir.file("archive/set/two")));
  WriteTestFile(dir.file("._beside"), AppleDouble("MR4D", fork));
  for (const char* name : {"beside", "archive/set/two"}) {
    SCOPED_TRACE(name);
    Opened o = OpenThroughDetection(dir.file(name));
    ASSERT_TRUE(o.fid);
    EXPECT_EQ(o.format, kFormatOrle);
    EXPECT_EQ(o.fid->frame[2].ph[0], 0.25f);
    EXPECT_EQ(o.fid->frame[2].ph[1], 0.5f);
    EXPECT_EQ(o.fid->frame[3].ph[0], -1);
    EXPECT_EQ(o.fid->frame[3].ph[1], 2);
    // The resource of id 1 holds 7 and 7, so a 0 here shows that it was passed over.
    EXPECT_EQ(o.fid->frame[1].ph[0], 0);
  }
  // Without a fork: no phases.
  WriteTestFile(dir.file("._beside"), AppleDouble("MR4D", ""));
  Opened o = OpenThroughDetection(dir.file("beside"));
  ASSERT_TRUE(o.fid);
  EXPECT_EQ(o.fid->frame[3].ph[0], 0);
}

TEST(Orle, TextAndArrowNotesTakenByTheNewDocument) {
  TempDir dir;
  const int16_t box[4] = {10, 20, 30, 40};
  // Positions in processed points: hi 4 ppm, 5 / 1024 ppm per point; intensities times 128.
  const std::vector<ResourceEntry> comments = {
      {"Comm", 128, "xt", OrleComment("a note", 9, 512, 2, box)},
      {"Comm", 129, "xr", OrleComment(OrleArrowContent(1024, 4), 0, 0, 1, box)},
      {"Comm", 130, "xq", OrleComment("passed by", 9, 0, 0, box)},
      {"Comm", 131, "xt", std::string(23, 'x')},                          // no whole tail
      {"Comm", 132, "xr", OrleComment(std::string(15, 'x'), 0, 0, 0, box)},  // no other end
  };
  ASSERT_EQ(::mkdir(dir.file("zip").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(dir.file("zip/__MACOSX").c_str(), 0755), 0);
  WriteOrle(dir.file("zip/one"), Orle1D());
  WriteTestFile(dir.file("zip/__MACOSX/._one"), AppleDouble("MR4D", ResourceFork(comments)));
  // The first path has its sidecar beside it, the second in zip/__MACOSX, and both must lead to
  // the same notes.
  for (const std::string& path : {WriteWithSidecar(dir, "one", Orle1D(), comments), dir.file("zip/one")}) {
    SCOPED_TRACE(path);
    Opened o = OpenThroughDetection(path);
    ASSERT_TRUE(o.fid);
    EXPECT_EQ(o.format, kFormatOrle) << "\"MR4D\" read from the sidecar";
    // The cast also checks that the importer attached notes of this type, before they are counted.
    auto* old = dynamic_cast<OldNotes*>(o.fid->oldNotes.get());
    ASSERT_TRUE(old);
    ASSERT_EQ(old->notes.size(), 2u);
    const Note& text = *old->notes[0];
    EXPECT_EQ(text.type, kNoteText);
    EXPECT_EQ(text.flags, uint32_t(kNoteAnchored | kNote1D));
    EXPECT_EQ(std::string(text.bytes(), text.bytes() + text.size()), "a note");
    EXPECT_EQ(text.font, "Geneva");
    EXPECT_EQ(text.fontSize, 12);
    EXPECT_EQ(text.rect, (NoteRect{10, 20, 30, 40}));
    // 512 points down from 4 ppm at 5 / 1024 ppm each gives 1.5 ppm, and the stored intensity 2
    // becomes 256.
    EXPECT_DOUBLE_EQ(text.main.x, 4 - 512 * 5.0 / 1024);
    EXPECT_DOUBLE_EQ(text.main.y, 2 * 128);
    EXPECT_EQ(text.aux, (NotePoint{0, 0}));
    const Note& arrow = *old->notes[1];
    EXPECT_EQ(arrow.type, kNoteArrow);
    EXPECT_EQ(arrow.size(), 16u);
    // 1024 points are one whole width, so this end lies at 4 - 5 = -1 ppm, with intensity 4 x 128
    // = 512. The tail's 0 and 1 give 4 ppm and 128 for the other.
    EXPECT_EQ(arrow.main, (NotePoint{-1, 4 * 128})) << "the other end, from the content";
    EXPECT_EQ(arrow.aux, (NotePoint{4, 128})) << "the point, from the tail";
  }
  // The new document takes the notes, the baseline step and the integrals.
  SetUpPreferences();
  OrleSet set = Orle1D();
  set.integrals = {{0, 1024}};
  Opened o = OpenThroughDetection(WriteWithSidecar(dir, "two", set, comments));
  ASSERT_TRUE(o.fid);
  ScopedRecordingServices services;
  // The descriptor is moved into the document, so o.fid is empty from here on and the checks go
  // through doc.
  std::unique_ptr<NMRdocument> doc = NewNMRdocument(std::move(o.fid), false);
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->notes.size(), 2u);
  EXPECT_EQ(doc->integrals.size(), 1u);
  ASSERT_TRUE(doc->plan);
  // The step may stand anywhere in the plan, hence the search by key. No baseline is set for this
  // file, so a step without a polynomial is taken over too.
  EXPECT_TRUE(std::any_of(doc->plan->begin(), doc->plan->end(), [](const auto& s) { return s->key == 0x10003; }));
}

// In 2D the second stored position is a point on the indirect axis and not an intensity, so it is
// turned into ppm with that axis's own numbers.
TEST(Orle, TwoDimensionalNotesUseTheSecondToLastAxis) {
  TempDir dir;
  OrleSet set;
  // The width and the lowest value are divided by the carrier: 1000 / 100 = 10 ppm, from 100 / 100
  // = 1 ppm up to 11. The step per point uses the processed size 16, not the 8 stored points.
  set.dims[1] = {8, 16, 1000, 100, 100, 0, 0};      // hi' 11 ppm, 10 / 16 ppm per point
  set.dims[2] = {32, 64, 4000, -400, 400, 0, 0};    // hi 9 ppm, 10 / 64 ppm per point
  const int16_t box[4] = {0, 0, 0, 0};
  Opened o = OpenThroughDetection(
      WriteWithSidecar(dir, "two", set, {{"Comm", 128, "xt", OrleComment("2D", 0, 32, 8, box)}}));
  ASSERT_TRUE(o.fid);
  auto comments = GetOldComments(*o.fid);
  auto* old = dynamic_cast<OldNotes*>(comments.get());
  ASSERT_TRUE(old);
  ASSERT_EQ(old->notes.size(), 1u);
  const Note& n = *old->notes[0];
  // kNote1D is absent here, unlike in the notes of a 1D spectrum.
  EXPECT_EQ(n.flags, uint32_t(kNoteAnchored));
  // 32 x 10 / 64 = 5 below 9 gives 4 ppm; in y, 8 x 10 / 16 = 5 below 11 gives 6 ppm.
  EXPECT_DOUBLE_EQ(n.main.x, 9 - 32 * 10.0 / 64);
  EXPECT_DOUBLE_EQ(n.main.y, 11 - 8 * 10.0 / 16);
  // The second position starts at the top of the indirect axis, whereas a 1D text has 0 there.
  EXPECT_DOUBLE_EQ(n.aux.y, 11);
  // Both calls come back empty for a 2D, so a caller has to test the result before using it.
  EXPECT_FALSE(GetOldBaseline(*o.fid));
  EXPECT_FALSE(GetOldIntegrals(*o.fid));
}
