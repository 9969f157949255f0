// Format detection: generated files landing on their format code (including the cases where the
// order of the rules decides), the failure alerts, the hooks of other subsystems, finishing and
// the byte-order guess.
#include <sys/stat.h>

#include "core/preferences.h"
#include "import/detect.h"
#include "import/importhooks.h"
#include "tests/import/brukerfixture.h"
#include "tests/support/testsupport.h"

namespace {

// An AppleDouble "._name" file holding a Finder type.
std::string AppleDouble(const char* type) {
  std::string b;
  auto be32 = [&](uint32_t v) {
    // Shifts of 24, 16, 8 and 0 put the high byte first, whatever the byte order of the machine
    // running the test.
    for (int i = 3; i >= 0; --i) b += static_cast<char>(v >> (8 * i));
  };
  be32(0x00051607);
  be32(0x00020000);
  b.append(16, '\0');
  // The explicit length is needed because the literal starts with a zero byte, at which a plain C
  // string would end.
  b += std::string("\0\1", 2);  // one entry: the Finder info
  be32(9);
  // Offset of the Finder info: 4 + 4 + 16 + 2 bytes of header plus one 12-byte entry make 38.
  // Adding an entry or changing the filler moves it.
  be32(38);
  be32(32);
  b.append(type, 4);
  b.append("VOSK");
  // Fills the Finder info to its stated length: 4 (type) + 4 (creator) + 24 = 32.
  b.append(24, '\0');
  return b;
}

// Takes ints so that bytes above 0x7F, such as 0xF0, can be listed without a narrowing error.
// Appending one by one also keeps zero bytes.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// One row of the detection table. Each row gets a folder of its own holding the chosen file, its
// siblings and, unless finderType is null, a "._" companion with that type.
struct DetectCase {
  const char* what;
  std::string name;                   // the file chosen
  std::string content;                // its first bytes (filled up to 64 bytes with 'x')
  std::vector<std::string> siblings;  // other files beside it
  const char* finderType;
  int code;
  bool exact = false;  // the content is the whole file
};

// Uses EXPECT because ASSERT returns without a value and so cannot stand in a function that
// returns a Dossier. The tests put the files in place before calling it.
Dossier FilledDossier(const std::string& path) {
  Dossier d;
  d.file = d.path = path;
  EXPECT_EQ(FillDossier(d), 0);
  return d;
}

// Gives each test its own temporary folder and its own record of alerts. Preferences and hooks are
// global, so whatever a test changes there must be undone in TearDown.
class DetectTest : public ::testing::Test {
 protected:
  void SetUp() override { SetUpPreferences(); }
  void TearDown() override {
    global->flags &= ~kPrefReadProcessedData;
    // The hooks outlive the test body. Those set below capture a local vector by reference, so one
    // left installed would write to a destroyed object when a later test triggers it.
    SetCrossPeaksManagerOpener(nullptr);
    SetPictureInserter(nullptr);
    SetMoleculeInserter(nullptr);
    SetTheoryRestorer(nullptr);
    SetTheoryFrequency(nullptr);
  }
  TempDir dir;
  ScopedRecordingServices services;
};

}  // namespace

TEST_F(DetectTest, GeneratedFilesLandOnTheirFormatCode) {
  std::string title = "  \r\n##TITLE= a spectrum\n##JCAMP-DX= 5.01";
  // The 41 filler bytes put the "N" at offset 41, counted from zero.
  std::string nmrAt41 = std::string(41, 'y') + "NMR";
  // "##TITLE= x" is 10 characters, and 31 blanks bring "NMR" to offset 41. Both the JCAMP and the
  // GE rule match this content, so the row tests which comes first.
  std::string jcampWithNMR = "##TITLE= x" + std::string(31, ' ') + "NMR";
  // The first word is zero, and the four bytes at offset 8 are the mark that tells the byte order.
  // The next string holds the same four bytes reversed.
  std::string pipeBig = Bytes({0, 0, 0, 0, 1, 2, 3, 4, 0x40, 0x16, 0x14, 0x7B});
  std::string pipeLittle = Bytes({0, 0, 0, 0, 1, 2, 3, 4, 0x7B, 0x14, 0x16, 0x40});
  // Many rows satisfy two rules at once and pin down which one wins. Finder types, for instance,
  // act at two levels: MR00 beats a saved document beside the file, while MDAT gives way to it.
  // When a rule is added or moved, a row that changes its code shows which files are now read
  // differently.
  const DetectCase cases[] = {
      // Finder types, which come first.
      {"Finder type MR00", "old", "", {}, "MR00", kFormatVoskMR00},
      {"Finder type VURE", "peaks", "", {}, "VURE", kFormatCrossPeaks},
      {"Finder type MR3D", "doc3d", "", {}, "MR3D", kFormatVosk},
      {"Finder type SpSy", "system", "", {}, "SpSy", kFormatSpinSystem},
      {"Finder type before a saved document", "old.jdf", "", {"old.vosk"}, "MR00", kFormatVoskMR00},
      // A saved document beside the data.
      {"document named after the file", "spectrum.jdf", "JEOL.NMR", {"spectrum.vosk"}, nullptr, kFormatVosk},
      {"folder document before acqus", "fid", "", {"plist.vosk", "acqus"}, nullptr, kFormatVosk},
      {"document before MDAT", "mac", "", {"mac.vosk"}, "MDAT", kFormatVosk},
      {"Finder type MDAT", "mac", "", {}, "MDAT", kFormatMacFID},
      {"Finder type MR4D", "orle", "", {}, "MR4D", kFormatOrle},
      // Parameter files beside the data, in order.
      {"acqus", "fid", "", {"acqus"}, nullptr, kFormatBruker},
      {"acqus before procpar", "fid", "", {"procpar", "acqus"}, nullptr, kFormatBruker},
      {"procpar", "fid", "", {"procpar"}, nullptr, kFormatVarian},
      {"acq before acqp", "data", "", {"acqp", "acq"}, nullptr, kFormatSpinsight},
      {"acqp", "fid", "", {"acqp"}, nullptr, kFormatParaVision},
      {"siblings before the extension", "x.jdf", "", {"procpar"}, nullptr, kFormatVarian},
      // Extensions.
      {"tnt", "a.tnt", "", {}, nullptr, kFormatTecmag},
      {"rda", "a.rda", "", {}, nullptr, kFormatSiemens},
      {"txt before JCAMP content", "a.txt", title, {}, nullptr, kFormatASCII},
      {"als", "a.als", "", {}, nullptr, kFormatAlice},
      {"mnova", "a.mnova", "", {}, nullptr, kFormatMnova},
      {"jdf before JCAMP content", "a.jdf", title, {}, nullptr, kFormatJeolDelta},
      {"GX extension", "a.GX1", "", {}, nullptr, kFormatJeolGX},
      {"gx extension", "a.gxd", "", {}, nullptr, kFormatJeolGX},
      {"Gx is no GX", "a.Gx", "", {}, nullptr, kFormatUnknown},
      {"SDAT", "a.SDAT", "", {}, nullptr, kFormatPhilips},
      {"SPAR", "a.SPAR", "", {}, nullptr, kFormatPhilips},
      {"vosk", "a.vosk", "", {}, nullptr, kFormatVosk},
      {"spins", "a.spins", "", {}, nullptr, kFormatSpinSystem},
      {"cpm", "a.cpm", "", {}, nullptr, kFormatCrossPeaks},
      {"16", "a.16", "", {}, nullptr, kFormatXEasy},
      {"param", "a.param", "", {}, nullptr, kFormatXEasy},
      {"extensions compare exactly", "a.TXT", "", {}, nullptr, kFormatUnknown},
      {"a pdf nobody takes", "a.pdf", "SIMP", {}, nullptr, kFormatSimpson},
      // Content.
      {"JCAMP after blanks", "a.dx", title, {}, nullptr, kFormatJCAMP},
      {"JCAMP before NMR at byte 41", "a.dx", jcampWithNMR, {}, nullptr, kFormatJCAMP},
      {"SIMPSON", "a.fid", "\nSIMP\nNP=4096", {}, nullptr, kFormatSimpson},
      {"Jeol Delta", "a.bin", "JEOL.NMR", {}, nullptr, kFormatJeolDelta},
      {"Jeol Delta, other byte order", "a.bin", "RMN.LOEJ", {}, nullptr, kFormatJeolDelta},
      {"GE medical", "P12345", nmrAt41, {}, nullptr, kFormatGEmedical},
      {"Nuts", "a.nts", Bytes({1, 2, 3, 4, 0}), {}, nullptr, kFormatNuts},
      {"Nuts needs the zero", "a.nts", Bytes({1, 2, 3, 4, 5}), {}, nullptr, kFormatUnknown},
      {"MacNMR 9001", "a.mac", Bytes({'x', 'x', 'x', 'x', 'x', 'x', 0x23, 0x29}), {}, nullptr, kFormatMacNMR},
      {"MacNMR 9712", "a.mac", Bytes({'x', 'x', 'x', 'x', 'x', 'x', 0x25, 0xF0}), {}, nullptr, kFormatMacNMR},
      {"MacNMR 9713 is not", "a.mac", Bytes({'x', 'x', 'x', 'x', 'x', 'x', 0x25, 0xF1}), {}, nullptr,
       kFormatUnknown},
      {"Aspect", "a.asp", Bytes({'G', 0x84, 0xF5}), {}, nullptr, kFormatAspect},
      {"Aspect, other byte order", "a.asp", Bytes({0xF5, 0x84, 'G'}), {}, nullptr, kFormatAspect},
      {"NMRPipe big-endian", "a.ft2", pipeBig, {}, nullptr, kFormatPipe},
      {"NMRPipe little-endian", "a.ft2", pipeLittle, {}, nullptr, kFormatPipe},
      {"NMRPipe needs a zero first word", "a.ft2", "\1" + pipeBig.substr(1), {}, nullptr, kFormatUnknown},
      {"Win-NMR name", "menth1.fid", "", {}, nullptr, kFormatWinNMR},
      {"Win-NMR name needs a digit", "mentha.fid", "", {}, nullptr, kFormatUnknown},
      {"Win-NMR name needs six characters", "ment1.fid", "", {}, nullptr, kFormatUnknown},
      {"a 20-byte file is not read", "a.dx", "##TITLE= short file\n", {}, nullptr, kFormatUnknown, true},
      {"a 20-byte Win-NMR name", "menth1.fid", std::string(20, 'x'), {}, nullptr, kFormatUnknown, true},
  };
  int n = 0;
  for (const DetectCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each row, since detection looks at neighbouring files: an "acqus" left from
    // one row would turn the following ones into Bruker data.
    std::string folder = dir.file("case" + std::to_string(++n));
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    std::string content = c.content;
    // Files of 20 bytes are not examined at all, so short contents are filled up to get past that
    // limit. The rows that test the limit set exact and keep their length, and even a valid
    // Win-NMR name does not help them.
    if (!c.exact && content.size() < 64) content.append(64 - content.size(), 'x');
    WriteTestFile(folder + "/" + c.name, content);
    // The siblings are empty because their names alone decide the format code.
    for (const std::string& s : c.siblings) WriteTestFile(folder + "/" + s, "");
    if (c.finderType) WriteTestFile(folder + "/._" + c.name, AppleDouble(c.finderType));
    Dossier d = FilledDossier(folder + "/" + c.name);
    // Alerts are switched off here, so the check after the loop expects none although nearly all
    // of these reads yield no data set.
    XFileResult r = ReadXFile(&d, false);
    EXPECT_EQ(r.format, c.code);
    // A fid beside an empty "acqus" opens with the points the file holds; nothing else does.
    if (c.code != kFormatBruker) {
      EXPECT_TRUE(r.isNone()) << "these files are not data sets";
    }
  }
  EXPECT_TRUE(services->alerts.empty());
}

// Each row is read twice, first without and then with alerts, and each time from a newly filled
// dossier. The message names the format when one was recognised, even if its content could not be
// used.
TEST_F(DetectTest, FailureAlerts) {
  struct Row {
    const char* name;
    std::string content;
    const char* message;
  } rows[] = {
      {"noise.bin", std::string(100, '\x07'), "This format is unknown"},
      {"varian/fid", "", "This Varian file seems incoherent"},  // with "procpar" beside it
      {"bad.vosk", "<plist>", "This Vosk file seems incoherent"},
      {"a.jdf", "", "This Jeol Delta file seems incoherent"},
      {"a.spins", "", "This Vosk file seems incoherent"},
  };
  // The Varian pair needs its own folder: a "procpar" in the shared one would make Varian files of
  // "noise.bin" and "a.jdf" too. The files of earlier rows stay in place, so none may be called
  // "plist.vosk" or "a.vosk" either, or later rows would be taken for saved documents.
  ASSERT_EQ(::mkdir(dir.file("varian").c_str(), 0755), 0);
  WriteTestFile(dir.file("varian/procpar"), "");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WriteTestFile(dir.file(row.name), row.content);
    // The recorder is shared by all rows. Without clearing it, the count of one alert below would
    // fail from the second row on.
    services->alerts.clear();
    Dossier quiet = FilledDossier(dir.file(row.name));
    EXPECT_TRUE(ReadXFile(&quiet, false).isNone());
    EXPECT_TRUE(services->alerts.empty()) << "no alert unless asked for";
    Dossier d = FilledDossier(dir.file(row.name));
    EXPECT_TRUE(ReadXFile(&d, true).isNone());
    ASSERT_EQ(services->alerts.size(), 1u);
    EXPECT_EQ(services->alerts[0].title, "Failed to Read the file");
    EXPECT_EQ(services->alerts[0].message, row.message);
  }
}

TEST_F(DetectTest, CrossPeaksPicturesAndMoleculesGoToTheirHooks) {
  WriteTestFile(dir.file("assignments.cpm"), "<plist/>");
  WriteTestFile(dir.file("figure.pdf"), "%PDF-1.4");
  WriteTestFile(dir.file("aspirin.mol"), "\n  molfile\n\n 13 13  0");
  Dossier cpm = FilledDossier(dir.file("assignments.cpm"));
  XFileResult none = ReadXFile(&cpm, true);
  EXPECT_TRUE(none.isNone()) << "until the manager is there, the file cannot be opened";
  // The format is reported even though nothing was opened, so a caller can tell a recognised file
  // from an unknown one.
  EXPECT_EQ(none.format, kFormatCrossPeaks);
  ASSERT_EQ(services->alerts.size(), 1u) << "a manager file that does not open fails like any other";
  EXPECT_EQ(services->alerts[0].title, "Failed to Read the file");
  // Drops the expected alert, so that the final check covers only the reads made with hooks
  // installed.
  services->alerts.clear();

  std::vector<std::string> calls;
  SetCrossPeaksManagerOpener([&](const std::string& p) {
    calls.push_back("cpm " + p);
    return true;
  });
  // The return value tells whether the hook took the file. This one and the molecule hook accept a
  // single extension each, and an accepted file ends the read without an alert.
  SetPictureInserter([&](const std::string& p) {
    calls.push_back("picture " + p);
    return p.ends_with(".pdf");
  });
  SetMoleculeInserter([&](const std::string& p) {
    calls.push_back("molecule " + p);
    return p.ends_with(".mol");
  });
  Dossier d1 = FilledDossier(dir.file("assignments.cpm"));
  XFileResult manager = ReadXFile(&d1, true);
  // An opened manager is reported by this flag and not by a descriptor. Callers have to check it
  // before treating an empty fid as a failure.
  EXPECT_TRUE(manager.crossPeaksManager);
  EXPECT_FALSE(manager.fid);
  Dossier d2 = FilledDossier(dir.file("figure.pdf"));
  XFileResult picture = ReadXFile(&d2, true);
  EXPECT_EQ(picture.format, kFormatFrontDocument);
  Dossier d3 = FilledDossier(dir.file("aspirin.mol"));
  XFileResult molecule = ReadXFile(&d3, true);
  EXPECT_EQ(molecule.format, kFormatFrontDocument);
  EXPECT_TRUE(molecule.isNone());
  EXPECT_TRUE(services->alerts.empty()) << "what went into the front document is no failure";
  // Comparing the whole list also shows that no hook was offered another's file: the picture hook
  // never saw the molecule, nor the molecule hook the picture.
  EXPECT_EQ(calls, (std::vector<std::string>{"cpm " + dir.file("assignments.cpm"), "picture " + dir.file("figure.pdf"),
                                             "molecule " + dir.file("aspirin.mol")}));
}

TEST_F(DetectTest, AFolderIsProbedFromInside) {
  std::string exp = dir.file("7");
  ASSERT_EQ(::mkdir(exp.c_str(), 0755), 0);
  // The parameters and the "fid" below agree on 2048 samples, so the folder holds a complete data
  // set that yields a descriptor and not just a format code.
  WriteTestFile(exp + "/acqus", ParameterText(DirectKeys(2048)));
  WriteTestFile(exp + "/fid", Int32Bytes(SmallSamples(2048), false));
  Dossier d = FilledDossier(exp);
  XFileResult r = ReadXFile(&d, true);
  ASSERT_TRUE(r.fid);
  EXPECT_EQ(r.format, kFormatBruker);
  // The descriptor must point to the data inside the folder, not to the folder that was chosen,
  // because the points are later read from this path.
  EXPECT_EQ(r.fid->file, exp + "/fid");

  // With nothing to recognise inside, a folder fails with the same message as an unknown file.
  std::string empty = dir.file("empty");
  ASSERT_EQ(::mkdir(empty.c_str(), 0755), 0);
  Dossier e = FilledDossier(empty);
  EXPECT_TRUE(ReadXFile(&e, true).isNone());
  ASSERT_EQ(services->alerts.size(), 1u);
  EXPECT_EQ(services->alerts[0].message, "This format is unknown");
}

TEST_F(DetectTest, WithoutADossierABlankDataSetOrASimulation) {
  XFileResult blank = ReadXFile(nullptr, true);
  ASSERT_TRUE(blank.fid);
  EXPECT_EQ(blank.format, kFormatSpinSystem);
  EXPECT_EQ(blank.fid->numberType, kBlank);
  EXPECT_EQ(blank.fid->label, "Vosk");
  EXPECT_EQ(blank.fid->docName, "plist.vosk");
  // Compared for equality, so an additional flag on the blank descriptor fails here as well.
  EXPECT_EQ(blank.fid->flags, kFIDNoFile | kFIDLooseNativeFile | kFIDRealOnly);

  // An empty attachment is enough: the frequency hook below ignores its argument, and passing a
  // theory is what turns the blank result into a simulation.
  struct Theory : FIDAttachment {};
  // Must be installed before the read, which asks it for the spectrometer frequency. The 360
  // reappears in frame 1.
  SetTheoryFrequency([](const FIDAttachment&) { return 360.0f; });
  XFileResult simulation = ReadXFile(nullptr, true, std::make_unique<Theory>());
  ASSERT_TRUE(simulation.fid);
  EXPECT_EQ(simulation.fid->numberType, kSimulation);
  EXPECT_FLOAT_EQ(simulation.fid->frame[1].MHz, 360);
  EXPECT_TRUE(simulation.fid->oldNotes);
}

// Two descriptors are finished with the same dossier. The first leaves tIndex and blockSize unset
// and has values that need correcting; the second sets both, to show what finishing leaves alone.
TEST_F(DetectTest, FinishingAssignsAxesLimitsLabelAndDocumentName) {
  FID fid;
  fid.frame[1].pts = 128;   // Y: rows
  fid.frame[2].pts = 0;     // unused
  fid.frame[3].pts = 2048;  // X
  fid.frame[3].range = 0.001f;
  fid.frame[3].MHz = 0.5f;
  fid.frame[1].range = 20;
  fid.frame[1].MHz = 100;
  fid.numberType = kFloat32;
  Dossier d;
  d.name = "run.vosk";
  FinishDescriptor(fid, kFormatAlice, &d);
  // Axes are given out from the highest frame down, skipping those without points: X gets frame 3,
  // frame 2 has 0 points and is passed over, and Y gets frame 1.
  EXPECT_EQ(fid.Xindex, 3);
  EXPECT_EQ(fid.Yindex, 1);
  EXPECT_EQ(fid.Zindex, 0);
  EXPECT_EQ(fid.frame[0].pts, 1);
  // An unused frame ends up with 1 point, not 0, so that a product over all the frames still gives
  // the number of points.
  EXPECT_EQ(fid.frame[2].pts, 1);
  // A range of 0.001 and a frequency of 0.5 are too small to be used and are raised to 10 and 1.
  // The 20 in frame 1 is acceptable and stays.
  EXPECT_FLOAT_EQ(fid.frame[3].range, 10);
  EXPECT_FLOAT_EQ(fid.frame[3].MHz, 1);
  EXPECT_FLOAT_EQ(fid.frame[1].range, 20);
  EXPECT_EQ(fid.label, "Alice");
  EXPECT_EQ(fid.phaseable[0], 3) << "processed data: X carries the imaginary part";
  EXPECT_TRUE(fid.flags & kFIDLooseNativeFile);
  EXPECT_EQ(fid.docName, "run.vosk");
  // The block size was not set, so it becomes 0x100000, or 1048576 bytes. The 4096 set on the
  // second descriptor is kept.
  EXPECT_EQ(fid.blockSize, 0x100000u);

  FID folder;
  folder.frame[1].pts = 64;
  folder.tIndex = 1;
  folder.blockSize = 4096;
  folder.numberType = kFloat32;
  FinishDescriptor(folder, kFormatVarian, &d);
  // The dossier still says "run.vosk", but Varian data live in a folder, so the document takes the
  // fixed folder name and is not marked as a loose file.
  EXPECT_EQ(folder.docName, "plist.vosk");
  EXPECT_FALSE(folder.flags & kFIDLooseNativeFile);
  EXPECT_EQ(folder.phaseable[0], 0);
  EXPECT_EQ(folder.blockSize, 4096u);
}

TEST_F(DetectTest, ByteOrderGuess) {
  // 1024 complex 16-bit points of small values: the guess reads the middle of the row.
  std::vector<int16_t> small(2048);
  // Gives values from -100 to 100. Read in the wrong order they become far larger: the second one,
  // -63, is 0xFFC1, and swapped it is 0xC1FF, or -15873. This contrast is what the guess can go
  // by.
  for (size_t i = 0; i < small.size(); ++i) small[i] = static_cast<int16_t>((i * 37) % 201 - 100);
  auto store16 = [&](bool bigEndian) {
    std::string s;
    for (int16_t v : small) {
      // Going through the unsigned type keeps the bit pattern of negative values: -100 becomes
      // 0xFF9C, stored as FF 9C when big-endian and as 9C FF otherwise.
      auto u = static_cast<uint16_t>(v);
      s += static_cast<char>(bigEndian ? u >> 8 : u & 0xFF);
      s += static_cast<char>(bigEndian ? u & 0xFF : u >> 8);
    }
    return s;
  };
  struct Row {
    const char* what;
    uint8_t type;
    std::string bytes;
    uint32_t flagsBefore;
    // The rows marked "no guess" hold little-endian bytes but expect false. Had the guess run on
    // them, it could have set the flag, so a clear flag shows that it was skipped. The short file
    // has 100 bytes where 1024 complex 32-bit points need 8192.
    bool littleAfter;
  } rows[] = {
      {"16-bit big-endian", kInt16, store16(true), kFIDLittleEndian * 0, false},
      {"16-bit little-endian", kInt16, store16(false), 0, true},
      {"32-bit big-endian", kInt32, Int32Bytes(SmallSamples(2048), true), 0, false},
      {"32-bit little-endian", kInt32, Int32Bytes(SmallSamples(2048), false), 0, true},
      {"stated big-endian: no guess", kInt32, Int32Bytes(SmallSamples(2048), false), kFIDByteOrderKnown, false},
      {"Varian blocks: no guess", kInt32, Int32Bytes(SmallSamples(2048), false), kFIDVarianBinary, false},
      {"floats: no guess", kFloat32, Int32Bytes(SmallSamples(2048), false), 0, false},
      {"file too short: unchanged", kInt32, std::string(100, '\0'), 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    WriteTestFile(dir.file("data"), row.bytes);
    FID fid;
    fid.file = dir.file("data");
    fid.numberType = row.type;
    fid.frame[1].pts = row.type == kInt16 ? 1024 : 1024;
    // Frame 1 has to be named as X, since the row to be sampled is found through this index.
    fid.Xindex = 1;
    fid.flags = row.flagsBefore;
    GuessByteOrder(fid);
    EXPECT_EQ(bool(fid.flags & kFIDLittleEndian), row.littleAfter);
  }
}
