/*
 * Checks the helpers that work on a FID descriptor or a Dossier: counting dimensions, guessing
 * transform options, making titles, naming and matching documents, and taking out extras. Frames
 * builds most descriptors in memory, so only the dossier and sidecar tests write files, into a
 * TempDir. Tests that depend on preferences call SetUpPreferences first, because they read and
 * change the shared global.
 */
#include <sys/stat.h>

#include "core/preferences.h"
#include "import/fid.h"
#include "tests/support/testsupport.h"

namespace {

// Both loops start at frame 1, so the n-th point count pairs with the n-th mass: Frames({128,
// 256}, {13, 1}) gives 128 carbon points in frame 1 and 256 proton points in frame 2. Any mass but
// 1 gets 'C', even 15 or 0. There is no bounds check, so pass at most three values.
FID Frames(std::initializer_list<int32_t> pts, std::initializer_list<uint8_t> mass) {
  FID fid;
  int d = 1;
  for (int32_t p : pts) fid.frame[d++].pts = p;
  d = 1;
  for (uint8_t m : mass) {
    fid.frame[d].mass = m;
    fid.frame[d].atom = m == 1 ? 'H' : 'C';
    ++d;
  }
  fid.frame[0].pts = 1;
  return fid;
}

}  // namespace

TEST(FID, DimensionalityIgnoresIndexAxes) {
  FID pseudo = Frames({10, 8192}, {1, 1});
  // The atom '.' marks an index axis, so this two-frame set counts as one dimension.
  pseudo.frame[1].atom = '.';
  EXPECT_EQ(FidDimensionality(pseudo), 1);
  EXPECT_EQ(FidDimensionality(Frames({128, 1024}, {1, 1})), 2);
  EXPECT_EQ(FidDimensionality(Frames({64, 32, 512}, {15, 13, 1})), 3);
  FID sim = Frames({64}, {1});
  sim.numberType = kSimulation;
  EXPECT_EQ(FidDimensionality(sim), 1);
}

TEST(FID, DefaultTransformOptions) {
  SetUpPreferences();
  struct Case {
    const char* name;
    FID fid;
    int d;
    // Indexed like the frames, with entry 0 unused: {0, 4, 3} gives code 4 to frame 1 and 3 to
    // frame 2.
    int8_t pref[4];
    int32_t size;
    uint16_t flags;
    uint8_t shuffle;
  };
  // Flags are compared as whole words, so one extra bit fails a row. The sizes show the rounding:
  // 1000 points give 1024, while 100 indirect points beside a long direct dimension give 512.
  Case cases[] = {
      {"1H 1D, filling factor 1.5", Frames({16384}, {1}), 1, {0, 3}, 32768, 0x81, 0},
      {"13C 1D, digital quadrature", Frames({16384}, {13}), 1, {0, 3}, 16384, 0x189, 0},
      {"13C 1D, sequential", Frames({16384}, {13}), 1, {0, 2}, 16384, 0x18D, 0},
      {"1D without isotope, simultaneous opposite", Frames({1000}, {0}), 1, {0, 32}, 1024, 0x8B, 0},
      {"2D direct after QF", Frames({128, 1024}, {1, 1}), 2, {0, 1, 3}, 1024, 0x881, 0},
      {"2D direct after States: sine bells at 90", Frames({128, 1024}, {1, 1}), 2, {0, 4, 3}, 1024, 0x481, 0},
      {"2D direct after TPPI", Frames({128, 1024}, {1, 1}), 2, {0, 3, 3}, 1024, 0x481, 0},
      {"2D indirect States, long direct", Frames({100, 1024}, {13, 1}), 1, {0, 4, 3}, 512, 0x8C1, 1},
      {"2D indirect echo-antiecho", Frames({128, 256}, {13, 1}), 1, {0, 6, 3}, 256, 0x8E1, 2},
      {"2D indirect QF", Frames({128, 128}, {1, 1}), 1, {0, 1, 3}, 128, 0x893, 0},
      {"2D indirect unknown", Frames({128, 128}, {1, 1}), 1, {0, 9, 3}, 128, 0x881, 0},
      {"3D indirect", Frames({32, 64, 512}, {15, 13, 1}), 2, {0, 4, 4, 3}, 64, 0x20C1 | 0x800, 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // GuessFToptions reads the detection codes from the descriptor, so they must be copied in
    // before the call.
    std::copy(std::begin(c.pref), std::end(c.pref), c.fid.FTpref);
    FTOptions o;
    GuessFToptions(c.fid, o, c.d);
    EXPECT_EQ(o.size, c.size);
    EXPECT_EQ(o.flags, c.flags);
    EXPECT_EQ(o.shuffle, c.shuffle);
    EXPECT_EQ(o.coeff[4], 105);
    EXPECT_EQ(o.coeff[5], 0.5f);
  }
  // Linear prediction on by preference for phase-sensitive indirect dimensions.
  global->flags |= kPrefPreferLP;
  // Set up after the table has run, since its rows expect exact flags without this preference.
  FID f = Frames({128, 256}, {13, 1});
  f.FTpref[1] = 4;
  FTOptions o;
  GuessFToptions(f, o, 1);
  EXPECT_TRUE(o.flags & kFTLinearPrediction);
}

TEST(FID, TitlesFollowThePath) {
  SetUpPreferences();
  FID a = Frames({64}, {1});
  a.file = "/data/nmr/user/cyclosporin/10/fid";
  EXPECT_EQ(CreateTitle(a, 0), "user/cyclosporin/10");
  // The second argument is the number of "EXTRACT of " prefixes.
  EXPECT_EQ(CreateTitle(a, 2), "EXTRACT of EXTRACT of user/cyclosporin/10");
  FID single = Frames({64}, {1});
  single.file = "/data/jeol/rutin/rutin_1h.jdf";
  single.flags = kFIDLooseNativeFile;
  EXPECT_EQ(CreateTitle(single, 0), "jeol/rutin/rutin_1h.jdf");
  FID varian = Frames({64}, {1});
  varian.file = "/data/varian/c13.fid/fid";
  varian.flags = kFIDVarianBinary;
  global->pathComponents = 1;
  // The data file's own name is dropped and the folder loses its .fid ending.
  EXPECT_EQ(CreateTitle(varian, 0), "c13");
  auto first = EmptyBox(nullptr, nullptr);
  auto second = EmptyBox(nullptr, nullptr);
  // The declarators run left to right, so t1 takes its number before t2. Earlier tests may have
  // used up "untitled", hence the relative check: substr(9) skips "untitled " and reads the
  // number.
  std::string t1 = CreateTitle(*first, 0), t2 = CreateTitle(*second, 3);
  EXPECT_EQ(t2, t1 == "untitled" ? "untitled 2" : "untitled " + std::to_string(std::stoi(t1.substr(9)) + 1));
}

TEST(FID, DossierNamesAndSameFile) {
  TempDir dir;
  for (const char* name : {"spectrum", "exp.001", "data.jdf", ".hidden", "foo."}) WriteTestFile(dir.file(name), "x");
  struct Case {
    const char* file;
    const char* name;
  } cases[] = {{"spectrum", "spectrum.vosk"}, {"exp.001", "exp.001.vosk"}, {"data.jdf", "data.vosk"},
               {".hidden", ".hidden.vosk"}, {"foo.", "foo.vosk"}};
  // A numeric ending stays, .jdf is replaced, a leading dot does not start an extension, and a
  // trailing dot is dropped.
  for (const auto& c : cases) {
    Dossier d;
    d.file = d.path = dir.file(c.file);
    ASSERT_EQ(FillDossier(d), 0);
    EXPECT_EQ(d.name, c.name);
    EXPECT_EQ(d.parent, dir.path());
  }
  Dossier missing;
  missing.file = missing.path = dir.file("nothing");
  EXPECT_NE(FillDossier(missing), 0);

  ::mkdir(dir.file("A").c_str(), 0755);
  ::mkdir(dir.file("A/10").c_str(), 0755);
  // Only the folders are created, not fid or acqus, so the match cannot depend on file contents.
  FID folder = Frames({64}, {1});
  folder.file = dir.file("A/10/fid");
  Dossier acqus, processed;
  acqus.file = dir.file("A/10/acqus");
  processed.file = dir.file("A/10/pdata/1/1r");
  EXPECT_TRUE(SameFile(folder, acqus));
  EXPECT_FALSE(SameFile(folder, processed));
  FID loose = Frames({64}, {1});
  loose.flags = kFIDLooseNativeFile;
  loose.file = dir.file("data.jdf");
  loose.docName = "data.vosk";
  Dossier doc;
  doc.file = dir.file("data.vosk");
  doc.name = "data.vosk";
  EXPECT_TRUE(SameFile(loose, doc));
  // Only the document name changes here, which shows that a loose file is matched through docName
  // and not by its folder alone.
  doc.name = "other.vosk";
  EXPECT_FALSE(SameFile(loose, doc));
  auto blank = EmptyBox(nullptr, nullptr);
  EXPECT_FALSE(SameFile(*blank, acqus));
}

TEST(FID, ExtrasAreHandedOverOnce) {
  FID fid;
  fid.flags = kFIDHasTitle;
  fid.extra = std::string("Cyclosporin in C6D6");
  EXPECT_EQ(NMRtitle(fid), "Cyclosporin in C6D6");
  // The first call took the title out, so a second one finds nothing.
  EXPECT_FALSE(NMRtitle(fid));
  fid.flags = kFIDHasParameters;
  fid.extra = PValue::Dict();
  EXPECT_TRUE(GetAllParameters(fid));
  EXPECT_FALSE(GetAllParameters(fid));
  fid.flags = kFIDOldFormatExtras;
  PlanStep step;
  step.key = PlanStep::Key(1, kPolynomial);
  step.body = PolynomialStep{};
  // The old baseline travels in extra, while integrals and notes have their own fields. One flag
  // covers all three, so taking one must leave the others available.
  fid.extra = step;
  fid.oldIntegrals = {IntegralRegion{}};
  fid.oldNotes = std::make_unique<FIDAttachment>();
  EXPECT_TRUE(GetOldBaseline(fid));
  EXPECT_FALSE(GetOldBaseline(fid));
  EXPECT_TRUE(GetOldIntegrals(fid));
  EXPECT_FALSE(GetOldIntegrals(fid));
  EXPECT_TRUE(GetOldComments(fid));
  EXPECT_FALSE(GetOldComments(fid));
  FID none;
  none.extra = std::string("not flagged");
  EXPECT_FALSE(NMRtitle(none));
}

TEST(FID, FinderInfoFromAnAppleDoubleSidecar) {
  TempDir dir;
  WriteTestFile(dir.file("spectrum"), "data");
  // Header, one entry (Finder Info, id 9) at offset 38 of length 32.
  std::string ad = {0, 5, 0x16, 7, 0, 2, 0, 0};
  // Offset 38 is 8 header bytes, 16 filler bytes, a 2-byte count and one 12-byte entry. The 8 code
  // bytes and 24 zeros below make up the length of 32.
  ad.append(16, '\0');
  ad += std::string{0, 1};
  ad += std::string{0, 0, 0, 9, 0, 0, 0, 38, 0, 0, 0, 32};
  ad += "MR00Vosk";
  ad.append(24, '\0');
  WriteTestFile(dir.file("._spectrum"), ad);
  uint32_t type = 0, creator = 0;
  ASSERT_TRUE(ReadFinderInfo(dir.file("spectrum"), type, creator));
  EXPECT_EQ(type, OSType("MR00"));
  EXPECT_EQ(creator, OSType("Vosk"));
  EXPECT_FALSE(ReadFinderInfo(dir.file("._spectrum"), type, creator));
  // Of the 70 bytes, 30 end inside the entry that starts at byte 26, so its offset and length are
  // missing.
  WriteTestFile(dir.file("._broken"), ad.substr(0, 30));
  WriteTestFile(dir.file("broken"), "x");
  EXPECT_FALSE(ReadFinderInfo(dir.file("broken"), type, creator));
  Dossier d;
  d.file = d.path = dir.file("spectrum");
  ASSERT_EQ(FillDossier(d), 0);
  EXPECT_EQ(d.type, OSType("MR00"));
  // Without the sidecar's type the same file name would become "spectrum.vosk", as in the dossier
  // test.
  EXPECT_EQ(d.name, "spectrum") << "a saved document keeps its own name";
}
