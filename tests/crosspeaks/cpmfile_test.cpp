// The manager file: a full manager saved and read back, presence rules, relative paths, bytes
// through Mac OS Roman, damaged files, and the failures of a save.
#include <gtest/gtest.h>

#include <cstring>

#include "crosspeaks/cpmfile.h"
#include "crosspeaks/cpmpath.h"
#include "import/detect.h"
#include "platform/plist.h"
#include "platform/userdefaults.h"
#include "tests/crosspeaks/cpmfixture.h"

using namespace cpmfixture;

namespace {

// A manager on two documents: resonances in all three classes (one of them with numHs 3), a
// fitted peak, an unfitted one, a reference peak, and the reference distances.
struct FullManager {
  // Declared in the fixture so they outlive the manager work below. A test can dispose of the
  // manager and open it again while these documents stay open, which is what lets the reader
  // attach to them by path.
  std::unique_ptr<NMRdocument> hsqc, hnco;

  // Builds the state that the round trip compares. The manager comes after the two documents are
  // open, and its path is set by hand because a manager made from nullopt has no file yet. Placing
  // m.cpm in the same folder as the documents is what makes the relative paths short: "/hnco.vosk"
  // with one level up.
  explicit FullManager(ManagerScope& scope, const std::string& folder) {
    hsqc = PlaneDocument(folder + "/hsqc/1/plist.vosk");
    hnco = PlaneDocument(folder + "/hnco.vosk", kProtonAxis, {64, 32.0f, 100.0f, 50.0f, 15});
    scope.Open(*hsqc);
    scope.Open(*hnco);
    EXPECT_EQ(NewCrossPeaksManager(std::nullopt), 1);
    gCPM->path = folder + "/m.cpm";
    ManagedExperiment& a = Manage(*hsqc, "hsqc");
    ManagedExperiment& b = Manage(*hnco, "hnco");
    // The last field marks the methyl peak as the reference integral; it comes back as "reference
    // integral" in the written file. The null names given for the third peak turn into "-" for
    // group and atom.
    AssignmentNames ala{"Ala1", "HA", "Ala1", "CA", false};
    AssignmentNames methyl{"Ala1", "HB", "Ala1", "CB", true};
    const float p1[2] = {8.125f, 155.5f}, p2[2] = {1.375f, 118.25f}, p3[2] = {8.5f, 120.75f};
    AddNewAssignment(a, &ala, p1);
    AddNewAssignment(a, &methyl, p2);
    AddNewAssignment(b, nullptr, p3);
    CrossPeak& fitted = *a.crossPeaks[0];
    // Both entries of a peak carry the same volume, while sigma belongs to one axis. The values
    // have no short decimal form, so a writer that rounds them would fail the exact comparison
    // after reading.
    for (CPEntry& e : fitted.entry) e.volume = 12345.678f;
    fitted.entry[0].sigma = 3.3333333f;
    fitted.entry[1].sigma = 7.1f;
    // The methyl assignment has already made this resonance, so the call finds it and changes its
    // numHs from 1 to 3.
    FindOrMakeResonance(*gCPM, 0, "Ala1", "HB").numHs = 3;
    const float distances[5] = {2.5f, 1.8f, 2.7f, 3.3f, 5.0f};
    std::copy(distances, distances + 5, gCPM->distances);
    gCPM->options[kFitIterations] = 777;
  }
};

// Holds the names of the resonance as strings instead of its pointer, because the resonances are
// new objects after the file is read. The defaulted comparison is exact, floats included.
struct EntrySnapshot {
  float ppm, volume, sigma;
  int fIndex, nucleusClass, which, reference;
  std::string group, atom;
  bool operator==(const EntrySnapshot&) const = default;
};

// Flattens the peaks in their order, two entries for a peak, so a changed order of peaks or of the
// entries within one shows up as a difference.
std::vector<EntrySnapshot> Snapshot(const ManagedExperiment& e) {
  std::vector<EntrySnapshot> out;
  for (const auto& p : e.crossPeaks)
    for (const CPEntry& x : p->entry)
      out.push_back({x.ppm, x.volume, x.sigma, x.fIndex, x.nucleusClass, x.which, x.reference, x.resonance->group,
                     x.resonance->atom});
  return out;
}

// Uses EXPECT_TRUE because gtest's ASSERT macros need a function that returns void. On failure the
// caller gets a default PValue, and the failure is still recorded.
PValue SavedRoot(const std::string& path) {
  std::optional<PValue> root = ReadPlistFile(path);
  EXPECT_TRUE(root);
  return root ? *root : PValue();
}

}  // namespace

TEST(CPMFile, AFullManagerComesBackFieldByField) {
  ManagerScope scope;
  TempDir dir;
  FullManager full(scope, dir.path());
  // Taken before the save, so that a save which altered the peaks in memory would be caught as
  // well.
  std::vector<std::vector<EntrySnapshot>> before;
  for (const auto& e : gCPM->experiments) before.push_back(Snapshot(*e));
  ASSERT_EQ(SaveTheManager(), 0);
  EXPECT_FALSE(gCPM->edited);

  // Presence rules, in the written file.
  const PValue root = SavedRoot(dir.file("m.cpm"));
  // The comparison covers the order of the keys too. The three resonance arrays come before the
  // experiments because a peak entry refers to its resonance by an index into them.
  std::vector<std::string> keys;
  for (const auto& [k, v] : root.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"H", "C", "X", "experiments", "fitting options", "reference distances"}));
  const PValue& protons = *root.find("H");
  ASSERT_EQ(protons.size(), 3u);  // HB (1.375), HA (8.125), "-" (8.5), ascending
  EXPECT_EQ(*protons.at(0).stringFor("atom"), "HB");
  EXPECT_EQ(protons.at(0).integerFor("numHs"), 3);
  EXPECT_EQ(protons.at(1).find("numHs"), nullptr) << "numHs 1 is not written";
  EXPECT_EQ(*protons.at(2).stringFor("group"), "-");
  // The entries lie flat in one array, two for a peak. Two peaks therefore give four entries: 0
  // and 1 are the fitted peak, 2 and 3 the methyl one.
  const PValue& peaks = *root.find("experiments")->at(0).find("cross peaks");
  ASSERT_EQ(peaks.size(), 4u);
  // The volume goes with the first entry of a fitted peak and sigma with both. The unfitted peak
  // that follows has neither key, so a reader must take their absence as "not fitted".
  EXPECT_TRUE(peaks.at(0).find("volume") && peaks.at(0).find("sigma") && peaks.at(1).find("sigma"));
  EXPECT_EQ(peaks.at(1).find("volume"), nullptr) << "the volume is written once";
  EXPECT_EQ(peaks.at(2).find("volume"), nullptr);
  EXPECT_EQ(peaks.at(2).find("sigma"), nullptr);
  EXPECT_EQ(peaks.at(2).boolFor("reference integral"), true);
  EXPECT_EQ(peaks.at(3).find("reference integral"), nullptr);
  EXPECT_EQ(peaks.at(0).integerFor("isotope"), 1);
  EXPECT_EQ(peaks.at(1).integerFor("isotope"), 13);
  // The document sits beside m.cpm, so taking one component off the manager's path leaves the
  // folder to which "/hnco.vosk" is added.
  const PValue& hnco = root.find("experiments")->at(1);
  EXPECT_EQ(*hnco.stringFor("subpath"), "/hnco.vosk");
  EXPECT_EQ(hnco.integerFor("levels up"), 1);
  // Value 2 of "nuclei" is the nucleus class of the second dimension. It is 2 here, the class
  // saved under "X", because that axis is 15N.
  int64_t nucleus = 0;
  EXPECT_TRUE(hnco.find("nuclei")->at(2).getInteger(nucleus));
  EXPECT_EQ(nucleus, 2);

  // Read back: the same experiments, peaks, resonances and options.
  DisposeCPM();
  // The old manager has to be gone before this call, since a second one is refused while the first
  // is open.
  ASSERT_EQ(NewCrossPeaksManager(dir.file("m.cpm")), 1);
  ASSERT_EQ(gCPM->experiments.size(), 2u);
  EXPECT_EQ(gCPM->experiments[0]->tag, "hsqc");
  EXPECT_EQ(gCPM->experiments[0]->path, dir.path() + "/hsqc/1/plist.vosk");
  EXPECT_EQ(gCPM->experiments[1]->path, dir.path() + "/hnco.vosk");
  // Byte 0 is 2 for this plane; bytes 1 and 2 are the classes of its two dimensions, proton (0)
  // and X (2). The last byte stays 0.
  const uint8_t hncoNuclei[4] = {2, 0, 2, 0};
  EXPECT_EQ(std::memcmp(gCPM->experiments[1]->dimensions, hncoNuclei, 4), 0);
  for (size_t i = 0; i < 2; ++i) EXPECT_EQ(Snapshot(*gCPM->experiments[i]), before[i]) << "experiment " << i;
  EXPECT_EQ(gCPM->experiments[0]->document, full.hsqc.get()) << "the open document is attached again";
  EXPECT_TRUE(full.hsqc->flags & kDocManaged);
  // The saved order is ascending in ppm, so HB at 1.375 comes first and HA at 8.125 second. HA has
  // no numHs in the file and must fall back to 1.
  EXPECT_EQ(gCPM->resonances[0][0]->numHs, 3);
  EXPECT_EQ(gCPM->resonances[0][1]->numHs, 1);
  EXPECT_EQ(gCPM->resonances[2].size(), 1u);
  EXPECT_EQ(gCPM->options[kFitIterations], 777);
  EXPECT_EQ(gCPM->distances[0], 2.5f);
  EXPECT_EQ(gCPM->distances[4], 5.0f);
  // Every entry points to the resonance at its index, and the name index finds each resonance.
  for (int c = 0; c < kNucleusClasses; ++c)
    for (const auto& r : gCPM->resonances[c]) {
      EXPECT_EQ(gCPM->names[c][r->group][r->atom], r.get());
      for (CPEntry* e : r->entries) EXPECT_EQ(e->resonance, r.get());
    }
  // Comparing addresses shows that the name was found and no second resonance was made. CB is at
  // position 0 because its 118.25 ppm sorts before the 155.5 of CA.
  EXPECT_EQ(&FindOrMakeResonance(*gCPM, 1, "Ala1", "CB"), gCPM->resonances[1][0].get());
}

// The resonance arrays and the reference distances are left out when there is nothing to store,
// and the reader has to accept a file without them. The experiments array is written even when
// empty, and so are the nine options when they still have their defaults.
TEST(CPMFile, AnEmptyManagerWritesOnlyExperimentsAndOptions) {
  ManagerScope scope;
  TempDir dir;
  ASSERT_EQ(NewCrossPeaksManager(std::nullopt), 1);
  gCPM->path = dir.file("empty.cpm");
  ASSERT_EQ(SaveTheManager(), 0);
  const PValue root = SavedRoot(dir.file("empty.cpm"));
  ASSERT_EQ(root.size(), 2u);
  EXPECT_EQ(root.find("experiments")->size(), 0u);
  EXPECT_EQ(root.find("fitting options")->size(), 9u);
  DisposeCPM();
  ASSERT_EQ(NewCrossPeaksManager(dir.file("empty.cpm")), 1);
  EXPECT_TRUE(gCPM->experiments.empty());
  for (int c = 0; c < kNucleusClasses; ++c) EXPECT_TRUE(gCPM->resonances[c].empty());
  EXPECT_TRUE(std::equal(gCPM->options, gCPM->options + 9, kDefaultFittingOptions));
  // A manager read from a file has its window as well, even with no experiment to show.
  EXPECT_TRUE(gCPM->window);
}

// The shared part of two paths is found by characters and then has to be cut back to a slash. For
// /a/bx/m.cpm and /a/by/e.vosk the characters agree up to "/a/b", but the split belongs at the
// slash before "b": the subpath is "/by/e.vosk", and "/bx/m.cpm" has two slashes, hence two levels
// up.
TEST(CPMFile, RelativePathsWalkTheCharactersOfBothPaths) {
  struct Case {
    const char *manager, *experiment, *subpath;
    int levels;
  };
  // The third and fifth cases have one name as the beginning of another, "b" of "bc" and "m.cpm"
  // of "m.cpmx". A comparison that accepted the match without going back to the slash would lose
  // part of a folder name.
  const Case cases[] = {
      {"/a/b/m.cpm", "/a/b/e/1/plist.vosk", "/e/1/plist.vosk", 1},
      {"/a/bx/m.cpm", "/a/by/e.vosk", "/by/e.vosk", 2},
      {"/a/bc/m.cpm", "/a/b/e.vosk", "/b/e.vosk", 2},
      {"/a/b/m.cpm", "/c/e.vosk", "/c/e.vosk", 3},
      {"/a/m.cpm", "/a/m.cpmx/plist.vosk", "/m.cpmx/plist.vosk", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.experiment);
    const RelativeExperimentPath r = RelativePath(c.experiment, c.manager);
    EXPECT_EQ(r.subpath, c.subpath);
    EXPECT_EQ(r.levelsUp, c.levels);
    // AbsolutePath undoes the split: it takes the given number of components off the manager's
    // path and appends the subpath.
    EXPECT_EQ(AbsolutePath(c.manager, r), c.experiment);
  }
  EXPECT_FALSE(AbsolutePath("/a/b/m.cpm", {"/e.vosk", 0})) << "levels up 0 is too deep";
  EXPECT_FALSE(AbsolutePath("/a/b/m.cpm", {"/e.vosk", 4}));
  // "/a/b/m.cpm" has three components, so three is the largest count accepted. It leaves an empty
  // string, and the result is the subpath itself.
  EXPECT_EQ(AbsolutePath("/a/b/m.cpm", {"/e.vosk", 3}), "/e.vosk");
}

TEST(CPMFile, BytesOfNamesAndPathsGoThroughMacRomanExactly) {
  ManagerScope scope;
  TempDir dir;
  // 0xE9 is a lone byte, no UTF-8; the folder name is only ever compared as bytes.
  const std::string folder = dir.path() + "/caf\xE9";
  auto doc = PlaneDocument(folder + "/1/plist.vosk");
  ASSERT_EQ(NewCrossPeaksManager(std::nullopt), 1);
  gCPM->path = dir.file("m.cpm");
  ManagedExperiment& e = Manage(*doc);
  // One name for each difficulty: a character that shrinks from two bytes to one, the three
  // characters that XML must escape, a missing group, and an atom of blanks. The last two both end
  // up as "-".
  AssignmentNames names{"Gly\xC3\xA9", "H<&>", std::nullopt, "  ", false};  // UTF-8 é
  const float ppm[2] = {8.0f, 110.0f};
  AddNewAssignment(e, &names, ppm);
  EXPECT_STREQ(e.crossPeaks[0]->entry[0].resonance->group, "Gly\x8E") << "é is 0x8E in Mac OS Roman";
  EXPECT_STREQ(e.crossPeaks[0]->entry[1].resonance->group, "-");
  EXPECT_STREQ(e.crossPeaks[0]->entry[1].resonance->atom, "-");
  ASSERT_EQ(SaveTheManager(), 0);
  DisposeCPM();
  ASSERT_EQ(NewCrossPeaksManager(dir.file("m.cpm")), 1);
  // The experiment must survive with its path even though no document is attached in this check;
  // the path is compared byte for byte with the one that was saved.
  ASSERT_EQ(gCPM->experiments.size(), 1u);
  EXPECT_EQ(gCPM->experiments[0]->path, folder + "/1/plist.vosk");
  const Resonance& r = *gCPM->experiments[0]->crossPeaks[0]->entry[0].resonance;
  EXPECT_STREQ(r.group, "Gly\x8E");
  EXPECT_STREQ(r.atom, "H<&>");
}

TEST(CPMFile, NamesAreTrimmedAndCutToTheirFields) {
  ManagerScope scope;
  TempDir dir;
  auto doc = PlaneDocument(dir.file("d.vosk"));
  ASSERT_EQ(NewCrossPeaksManager(std::nullopt), 1);
  ManagedExperiment& e = Manage(*doc);
  // Trimming has to come before cutting. The group loses its leading blank and tab first and then
  // keeps 15 characters; cut first, it would end at "LongGroupName". The atom field is one shorter
  // and keeps 14 of its 16 characters.
  AssignmentNames names{" \tLongGroupNameOf20ch\n", "AtomNameOf16Chrs", "", std::nullopt, false};
  const float ppm[2] = {8.0f, 110.0f};
  // The call returns the experiment that received the peak, and the peak itself is appended to
  // that experiment's list.
  ASSERT_EQ(AddNewAssignment(e, &names, ppm), &e);
  const CrossPeak& p = *e.crossPeaks[0];
  EXPECT_STREQ(p.entry[0].resonance->group, "LongGroupNameOf");
  EXPECT_STREQ(p.entry[0].resonance->atom, "AtomNameOf16Ch");
  EXPECT_STREQ(p.entry[1].resonance->group, "-");
  // fIndex counts dimensions from 1, while the position in entry and the nucleus class count from
  // 0.
  EXPECT_EQ(p.entry[0].fIndex, 1);
  EXPECT_EQ(p.entry[1].fIndex, 2);
  EXPECT_EQ(p.entry[1].nucleusClass, 1);
  // Blanks inside a name are kept; a string of nothing but white space becomes empty, which the
  // assignment then shows as "-".
  EXPECT_EQ(TrimWhiteSpace("  a b \r\n"), "a b");
  EXPECT_EQ(TrimWhiteSpace(" \t "), "");
}

TEST(CPMFile, AResonanceAveragesItsEntries) {
  ManagerScope scope;
  TempDir dir;
  auto doc = PlaneDocument(dir.file("d.vosk"));
  ASSERT_EQ(NewCrossPeaksManager(std::nullopt), 1);
  ManagedExperiment& e = Manage(*doc);
  AssignmentNames names{"Val2", "H", "Val2", "N", false};
  // Both peaks use the same names and so share their two resonances. The proton shifts 8.0 and 8.2
  // have the mean 8.1 and lie 0.1 from it. The expected sdev of 0.1 means dividing by the number
  // of entries; dividing by one less would give about 0.14.
  const float a[2] = {8.0f, 110.0f}, b[2] = {8.2f, 111.0f};
  AddNewAssignment(e, &names, a);
  AddNewAssignment(e, &names, b);
  // The reference stays usable through the rest of the test because disposing of a peak removes
  // its entries from the resonance but leaves the resonance in place.
  Resonance& h = *e.crossPeaks[0]->entry[0].resonance;
  EXPECT_EQ(&h, e.crossPeaks[1]->entry[0].resonance);
  EXPECT_NEAR(h.ppm, 8.1, 1e-6);
  EXPECT_NEAR(h.sdev, 0.1, 1e-5);
  // Without the second peak the resonance follows the first; without any it keeps its shift.
  std::unique_ptr<CrossPeak> second = std::move(e.crossPeaks[1]);
  e.crossPeaks.pop_back();
  DisposeAssignment(std::move(second));
  EXPECT_EQ(h.ppm, 8.0f);
  EXPECT_EQ(h.sdev, 0.0f);
  std::unique_ptr<CrossPeak> first = std::move(e.crossPeaks[0]);
  e.crossPeaks.pop_back();
  DisposeAssignment(std::move(first));
  EXPECT_TRUE(h.entries.empty());
  // With no entries there is nothing to average. The last shift is kept, as a division by a count
  // of zero would spoil it.
  EXPECT_EQ(h.ppm, 8.0f);
  // A changed shift can break the ascending order, so the proton class is marked for sorting.
  EXPECT_TRUE(gCPM->needsSort[0]);
}

TEST(CPMFile, DamagedFilesOpenNoManagerAndBadPiecesAreSkipped) {
  ManagerScope scope;
  TempDir dir;
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
  auto plist = [&head](const std::string& body) { return head + body + "\n</plist>\n"; };
  // Takes the numbers as text so that a case can put in values out of range. A peak needs two such
  // entries in a row, one with f-index 1 and one with 2.
  auto entry = [](const std::string& fIndex, const std::string& index) {
    return "<dict><key>ppm</key><real>8</real><key>f-index</key><integer>" + fIndex +
           "</integer><key>res. index</key><integer>" + index + "</integer><key>isotope</key><integer>1</integer></dict>";
  };
  const std::string resonances = "<key>H</key><array><dict><key>group</key><string>A</string><key>atom</key>"
                                 "<string>H</string><key>ppm</key><real>8</real></dict></array>";
  // The levels are text too, which lets the mistyped case write "x" where an integer belongs.
  auto experiment = [](const std::string& levels, const std::string& peaks) {
    return "<dict><key>tag</key><string>t</string><key>subpath</key><string>/e.vosk</string><key>levels up</key>"
           "<integer>" + levels + "</integer><key>cross peaks</key><array>" + peaks + "</array></dict>";
  };
  struct Case {
    const char* name;
    std::string text;
    int made;            // 1 when a manager is made
    size_t experiments;  // kept
    size_t peaks;        // in the first experiment kept
  };
  // One complete peak; both of its entries point to resonance 0, the single one these files
  // define.
  const std::string good = entry("1", "0") + entry("2", "0");
  // A root that cannot be read or is not a dictionary gives no manager, while damage further
  // inside costs just the piece it is in. Entries are taken in pairs: an index of 1 with one
  // resonance present drops that pair, and the pair before or after it is still read. An entry
  // left over at the end is dropped, as is an experiment whose path cannot be rebuilt.
  const Case cases[] = {
      {"not a plist", "garbage\x01\x02", 0, 0, 0},
      {"truncated", plist("<dict>" + resonances).substr(0, 150), 0, 0, 0},
      {"an array", plist("<array/>"), 0, 0, 0},
      {"one good peak", plist("<dict>" + resonances + "<key>experiments</key><array>" + experiment("2", good) + "</array></dict>"), 1, 1, 1},
      {"res. index out of range", plist("<dict>" + resonances + "<key>experiments</key><array>" + experiment("2", good + entry("1", "1") + entry("2", "0")) + "</array></dict>"), 1, 1, 1},
      {"negative res. index", plist("<dict>" + resonances + "<key>experiments</key><array>" + experiment("2", entry("1", "-1") + entry("2", "0") + good) + "</array></dict>"), 1, 1, 1},
      {"odd count", plist("<dict>" + resonances + "<key>experiments</key><array>" + experiment("2", good + entry("1", "0")) + "</array></dict>"), 1, 1, 1},
      {"f-index 7", plist("<dict>" + resonances + "<key>experiments</key><array>" + experiment("2", entry("7", "0") + entry("2", "0") + good) + "</array></dict>"), 1, 1, 1},
      {"levels up 0", plist("<dict>" + resonances + "<key>experiments</key><array>" + experiment("0", good) + experiment("2", good) + "</array></dict>"), 1, 1, 1},
      {"too deep", plist("<dict>" + resonances + "<key>experiments</key><array>" + experiment("99", good) + experiment("2", good) + "</array></dict>"), 1, 1, 1},
      {"mistyped", plist("<dict><key>H</key><string>x</string><key>experiments</key><array><string/>" + experiment("x", good) + experiment("2", "<string/><true/>") + "</array><key>fitting options</key><string/><key>reference distances</key><array><string/><real>1</real><real>2</real><real>3</real><real>4</real><real>5</real><real>6</real></array></dict>"), 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file("x.cpm");
    WriteTestFile(path, c.text);
    ASSERT_EQ(NewCrossPeaksManager(path), c.made);
    // Opening a damaged file directly shows no alert of its own; the caller works from the
    // returned 0.
    EXPECT_TRUE(scope.services().alerts.empty());
    if (!c.made) {
      EXPECT_FALSE(gCPM);
      continue;
    }
    ASSERT_EQ(gCPM->experiments.size(), c.experiments);
    if (c.experiments) {
      EXPECT_EQ(gCPM->experiments[0]->crossPeaks.size(), c.peaks);
      // Two levels up take off x.cpm and the temporary folder, so the experiment lies in the
      // parent of that folder. No document exists there, and the experiment is kept regardless.
      EXPECT_EQ(gCPM->experiments[0]->path, dir.path().substr(0, dir.path().rfind('/')) + "/e.vosk");
    }
    // Without this the next case would meet an open manager and be refused for that reason instead
    // of for its contents.
    DisposeCPM();
  }
}

TEST(CPMFile, EveryTruncationOfAFileIsHandled) {
  ManagerScope scope;
  TempDir dir;
  {
    FullManager full(scope, dir.path());
    ASSERT_EQ(SaveTheManager(), 0);
    DisposeCPM();
  }
  const std::string text = ReadTestFile(dir.file("m.cpm"));
  // Cuts at 0, 7, 14 and so on, beginning with an empty file, so they land in tags, keys, numbers
  // and text alike.
  for (size_t n = 0; n < text.size(); n += 7) {
    WriteTestFile(dir.file("cut.cpm"), text.substr(0, n));
    // Either result is accepted, since a cut may or may not leave something readable. What counts
    // is that the reader returns and stays silent, and that a manager it did make is closed before
    // the next round.
    if (NewCrossPeaksManager(dir.file("cut.cpm")) == 1) DisposeCPM();
  }
  EXPECT_TRUE(scope.services().alerts.empty());
}

TEST(CPMFile, ASecondManagerIsRefusedAndADamagedOneGivesTheDetectionAlert) {
  ManagerScope scope;
  TempDir dir;
  WriteTestFile(dir.file("bad.cpm"), "not a property list");
  // Goes through file detection as an ordinary open does, where alerts are raised, instead of
  // calling NewCrossPeaksManager directly.
  auto open = [](const std::string& path) {
    Dossier dossier;
    dossier.file = dossier.path = path;
    FillDossier(dossier);
    return ReadXFile(&dossier, true);
  };
  EXPECT_TRUE(open(dir.file("bad.cpm")).isNone());
  ASSERT_EQ(scope.services().alerts.size(), 1u);
  EXPECT_EQ(scope.services().alerts[0].title, "Failed to Read the file");
  EXPECT_FALSE(gCPM);

  ASSERT_EQ(NewCrossPeaksManager(std::nullopt), 1);
  gCPM->path = dir.file("good.cpm");
  ASSERT_EQ(SaveTheManager(), 0);
  CrossPeaksManager* first = gCPM.get();
  // Drops the alert of the bad file, so the count below belongs to the second open alone.
  scope.services().alerts.clear();
  // The result still says that a manager file was met although none was opened. This keeps
  // detection from adding its own "Failed to Read the file" to the alert already shown.
  EXPECT_TRUE(open(dir.file("good.cpm")).crossPeaksManager);
  ASSERT_EQ(scope.services().alerts.size(), 1u) << "no second alert";
  EXPECT_EQ(scope.services().alerts[0].title, "Can't Open more than one Manager");
  EXPECT_EQ(scope.services().alerts[0].message, "Close the current Cross Peaks Manager first.");
  EXPECT_EQ(gCPM.get(), first);
  // A damaged file leaves the open manager alone as well.
  EXPECT_EQ(NewCrossPeaksManager(dir.file("bad.cpm")), 0);
  EXPECT_EQ(gCPM.get(), first);
}

TEST(CPMFile, AFailedSaveKeepsTheOldFileAndTheDirtyMark) {
  ManagerScope scope;
  TempDir dir;
  auto doc = PlaneDocument(dir.file("d.vosk"));
  ASSERT_EQ(NewCrossPeaksManager(std::nullopt), 1);
  gCPM->path = dir.file("m.cpm");
  ManagedExperiment& e = Manage(*doc);
  ASSERT_EQ(SaveTheManager(), 0);
  // The bytes of a good save, against which both failures are compared.
  const std::string saved = ReadTestFile(dir.file("m.cpm"));

  // A tag the file cannot hold: the old file stays as it was.
  SetCPMDirty(true);
  // The bell is a control character that XML 1.0 does not allow, so the save fails with -2 before
  // the old file is touched.
  e.tag = "bell\a";
  EXPECT_EQ(SaveTheManager(), -2);
  EXPECT_TRUE(gCPM->edited);
  EXPECT_EQ(ReadTestFile(dir.file("m.cpm")), saved);
  ASSERT_EQ(scope.services().alerts.size(), 1u);
  EXPECT_EQ(scope.services().alerts[0].title, "The Cross Peaks Manager could not be saved");

  // A missing folder.
  e.tag = "ok";
  gCPM->path = dir.file("missing/m.cpm");
  EXPECT_EQ(SaveTheManager(), -3);
  EXPECT_TRUE(gCPM->edited);
  // The alerts were not cleared in between: one from each of the two failures.
  EXPECT_EQ(scope.services().alerts.size(), 2u);
  EXPECT_EQ(ReadTestFile(dir.file("m.cpm")), saved);
}

TEST(CPMFile, DisposalWritesThePreferencesAndARevertReadsTheFileAgain) {
  ManagerScope scope;
  TempDir dir;
  // The preferences store "hide" while the manager stores "show", so the values are inverted both
  // ways. This one has to be set before the manager is made, as the flags are taken from the
  // preferences then.
  StandardUserDefaults().setBool("CPM hide resonances", true);
  ASSERT_EQ(NewCrossPeaksManager(std::nullopt), 1);
  EXPECT_TRUE(gCPM->showAss);
  EXPECT_FALSE(gCPM->showRes);
  gCPM->showSect = 0;
  gCPM->path = dir.file("m.cpm");
  ASSERT_EQ(SaveTheManager(), 0);
  gCPM->options[0] = 55;  // not saved
  // DisposeCPM looks at this request: it closes the manager and then opens the file at the same
  // path again, which is why gCPM is not null afterwards.
  gCPM->selected = kRevertRequest;
  DisposeCPM();
  EXPECT_EQ(StandardUserDefaults().boolForKey("CPM hide assignments"), false);
  EXPECT_EQ(StandardUserDefaults().boolForKey("CPM hide sections"), true);
  ASSERT_TRUE(gCPM) << "reverted";
  // 10 is the value in the saved file. A revert that kept the options from memory would show 55.
  EXPECT_EQ(gCPM->options[0], 10);
  EXPECT_EQ(gCPM->path, dir.file("m.cpm"));
}

TEST(CPMFile, DocumentsAttachAndLetGo) {
  ManagerScope scope;
  TempDir dir;
  auto doc = PlaneDocument(dir.file("d.vosk"));
  scope.Open(*doc);
  ASSERT_EQ(NewCrossPeaksManager(std::nullopt), 1);
  ManagedExperiment& e = Manage(*doc);
  EXPECT_EQ(ManagerOf(*doc), &e);
  EXPECT_EQ(FrontManagedDoc(), &e);
  // Proton is class 0 and carbon class 1, listed by dimension: horizontal first, then vertical.
  const uint8_t expected[4] = {2, 0, 1, 0};
  EXPECT_EQ(std::memcmp(e.dimensions, expected, 4), 0);
  EXPECT_TRUE(doc->flags & kDocManaged);
  // The document object itself remains until the end of the test; what is checked is that the
  // manager drops its pointer and stays usable.
  DisposeDocument(*doc);  // the document core lets the manager know
  EXPECT_EQ(e.document, nullptr);
  EXPECT_EQ(FrontManagedDoc(), nullptr);
  EXPECT_EQ(gCPM->experiments.size(), 1u) << "the experiment and its peaks stay";
}

TEST(CPMFile, AnHSQCOpenedHeadlessAttachesAsProtonAndCarbon) {
  REQUIRE_SHARED_DATA("bruker/hsqc_edited/3");
  ManagerScope scope;
  TempDir dir;
  FactoryPreferences prefs;
  Dossier dossier;
  dossier.file = dossier.path = SharedDataPath("bruker/hsqc_edited/3");
  FillDossier(dossier);
  XFileResult read = ReadXFile(&dossier, true);
  ASSERT_TRUE(read.fid);
  std::unique_ptr<NMRdocument> doc = NewNMRdocument(std::move(read.fid), false);
  ASSERT_TRUE(doc);
  scope.Open(*doc);
  // A manager file naming the data set's path.
  ASSERT_EQ(NewCrossPeaksManager(std::nullopt), 1);
  gCPM->path = dir.file("m.cpm");
  // Added by hand without Manage, so it has neither a document nor its dimensions. Both must be
  // filled in when the file is read and the path matches the open document.
  auto e = std::make_unique<ManagedExperiment>();
  e->path = DocumentPath(*doc);
  e->tag = "3";
  gCPM->experiments.push_back(std::move(e));
  ASSERT_EQ(SaveTheManager(), 0);
  DisposeCPM();
  ASSERT_EQ(NewCrossPeaksManager(dir.file("m.cpm")), 1);
  ManagedExperiment& managed = *gCPM->experiments[0];
  ASSERT_EQ(managed.document, doc.get());
  EXPECT_TRUE(doc->flags & kDocManaged);
  // Dimension 1 of the data set is its 13C one, dimension 2 its 1H one.
  const uint8_t expected[4] = {2, 1, 0, 0};
  EXPECT_EQ(std::memcmp(managed.dimensions, expected, 4), 0);
  // Closing the manager has to clear the flag on a document that stays open, or that document
  // would still count as managed.
  DisposeCPM();
  EXPECT_FALSE(doc->flags & kDocManaged);
}

TEST(CPMFile, DuplicatesWithinAPointAreRemovedAfterTheQuestion) {
  ManagerScope scope;
  TempDir dir;
  // One point: 0.01 ppm horizontally, 0.1 ppm vertically (both exact in binary halves here).
  auto doc = PlaneDocument(dir.file("d.vosk"), {256, 2.56f, 7.0f, 500.0f, 1}, {128, 12.8f, 110.0f, 125.0f, 13});
  scope.Open(*doc);
  ASSERT_EQ(NewCrossPeaksManager(std::nullopt), 1);
  ManagedExperiment& e = Manage(*doc);
  const float x = 8.0f, y = 115.0f, px = 0.01f, py = 0.1f;
  struct Peak {
    float h, v;
    bool swapped;
  };
  // A peak goes when it lies within one point of a kept one on both axes. The fourth peak is one
  // point and half a point from the third, yet it stays because the third is already removed and
  // no longer counts.
  const Peak peaks[] = {
      {x, y, false},                  // kept: the first
      {x + 1.5f * px, y, false},      // kept: one and a half points away
      {x + px, y + py, false},        // removed: one point on both axes
      {x, y + 1.5f * py, false},      // kept
      {x - 0.5f * px, y, true},       // removed: stored the other way round
  };
  for (const Peak& p : peaks) {
    const float ppm[2] = {p.h, p.v};
    AddNewAssignment(e, nullptr, ppm);
    if (p.swapped) {
      // Exchanges shift and dimension together, so the peak describes the same place with the
      // vertical entry first. A comparison by position in entry would set 115 against 8 and miss
      // the duplicate; it has to go by fIndex.
      CrossPeak& last = *e.crossPeaks.back();
      std::swap(last.entry[0].ppm, last.entry[1].ppm);
      std::swap(last.entry[0].fIndex, last.entry[1].fIndex);
    }
  }
  // The answer true is the default button, so the question must leave the five peaks alone. The
  // answers are set again before each later call.
  scope.services().answers = {true};  // "Go Back"
  RemoveDuplicates();
  EXPECT_EQ(e.crossPeaks.size(), 5u);
  ASSERT_EQ(scope.services().questions.size(), 1u);
  EXPECT_EQ(scope.services().questions[0].message, "this action is destructive and irreversible");
  EXPECT_EQ(scope.services().questions[0].alternateButton, "Do it");

  scope.services().answers = {false};  // "Do it"
  RemoveDuplicates();
  ASSERT_EQ(e.crossPeaks.size(), 3u);
  // Exact comparison works because the same float expression made the peak. It also shows that the
  // kept peaks hold their order.
  EXPECT_EQ(e.crossPeaks[1]->entry[0].ppm, x + 1.5f * px);
  EXPECT_EQ(e.crossPeaks[2]->entry[1].ppm, y + 1.5f * py);
  ASSERT_EQ(scope.services().alerts.size(), 1u);
  EXPECT_EQ(scope.services().alerts[0].title, "2 duplicates found and deleted");
  EXPECT_EQ(scope.services().alerts[0].message, "to undo: quit Vosk without saving");
  // Unassigned peaks share the "-" resonance of their class, which had five entries and must lose
  // the two of the deleted peaks; otherwise it would point to freed entries.
  EXPECT_EQ(gCPM->resonances[0][0]->entries.size(), 3u) << "the removed peaks left their resonance";
  EXPECT_TRUE(gCPM->edited);

  scope.services().answers = {false};
  RemoveDuplicates();
  EXPECT_EQ(scope.services().alerts.size(), 1u) << "none found: nothing is shown";
}
