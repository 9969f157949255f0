// Opening the program's own saved documents and spin-system files through format detection: the
// raw-data descriptor rebuilt from "spectroscopy", the data file found beside the document, the
// read-only flag, blank and simulated documents.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/preferences.h"
#include "import/detect.h"
#include "import/importhooks.h"
#include "import/restorefid.h"
#include "tests/support/testsupport.h"

namespace {

// One entry of "NMR coordinates". Width, lowest value, phases and shift are the same in each
// frame, so tests tell frames apart by index, points, carrier and atom.
PValue FrameDictionary(int index, int pts, double MHz, const char* atom) {
  PValue d = PValue::Dict();
  d.set("f-index", PValue::Integer(index));
  // Frame 3 gets 3 and the others 4, so a mix-up between FTpref[3] and FTpref[2] would show.
  d.set("FT preferences", PValue::Integer(index == 3 ? 3 : 4));
  d.set("carrier (MHz)", PValue::Real(MHz));
  d.set("no. of points", PValue::Integer(pts));
  d.set("spectral width (ppm)", PValue::Real(12));
  d.set("lowest ppm value", PValue::Real(-1));
  PValue phase = PValue::Array();
  phase.append(PValue::Real(0.5));
  phase.append(PValue::Real(-0.25));
  d.set("phase correction", std::move(phase));
  d.set("time shift (pts)", PValue::Real(-67.5));
  d.set("isotope", PValue::Integer(1));
  d.set("atom", PValue::String(atom));
  return d;
}

// The "spectroscopy" dictionary of a 2D data set stored in data.bin.
PValue Spectroscopy() {
  // Tests start from this complete dictionary and change or remove keys. Some values come back
  // different from what is stored: the block size 0 as 0x100000, and the empty frames 0 and 1 with
  // 2 and 1 points.
  PValue s = PValue::Dict();
  s.set("block size", PValue::Integer(0));
  s.set("type of numbers", PValue::String("long integers"));
  s.set("raw data file", PValue::String("data.bin"));
  s.set("header size", PValue::Integer(32));
  s.set("block header", PValue::Integer(96));
  PValue frames = PValue::Array();
  frames.append(FrameDictionary(0, 0, 0, "-"));
  frames.append(FrameDictionary(1, 0, 0, "-"));
  frames.append(FrameDictionary(2, 64, 100.6, "C"));
  frames.append(FrameDictionary(3, 1000, 400.1, "H"));
  s.set("NMR coordinates", std::move(frames));
  PValue phaseable = PValue::Array();
  // The closing 0 does not count as a dimension. That leaves 3 and 2, the two that give frame 0
  // its 2 points.
  for (int v : {3, 2, 0}) phaseable.append(PValue::Integer(v));
  s.set("phaseable dimensions", std::move(phaseable));
  s.set("provenance", PValue::String("Bruker"));
  s.set("little endian", PValue::Boolean(true));
  s.set("interleaved", PValue::Boolean(true));
  s.set("real only", PValue::Boolean(true));  // loses to "interleaved"
  s.set("VAX floats", PValue::Boolean(true));
  s.set("highest t-index", PValue::Integer(3));
  s.set("x index", PValue::Integer(3));
  s.set("y index", PValue::Integer(2));
  return s;
}

// Without either argument the result describes a blank data set. otherKey adds an empty
// dictionary, which is enough to mark a spin-system file. The spectroscopy value is moved in, so a
// caller that needs its own again has to pass a copy.
PValue Document(std::optional<PValue> spectroscopy, const char* otherKey = nullptr) {
  PValue d = PValue::Dict();
  d.set("! read with version", PValue::Integer(344));
  d.set("! content", PValue::String("spectrum"));
  d.set("! write with version", PValue::Integer(344));
  if (spectroscopy) d.set("spectroscopy", std::move(*spectroscopy));
  if (otherKey) d.set(otherKey, PValue::Dict());
  return d;
}

Dossier FilledDossier(const std::string& path) {
  Dossier d;
  d.file = d.path = path;
  // EXPECT and not ASSERT, because a failed ASSERT returns without a value and so does not compile
  // in a function that returns a Dossier.
  EXPECT_EQ(FillDossier(d), 0);
  return d;
}

// Makes a file unwritable even for root (chattr +i), and writable again at the end.
class Unwritable {
 public:
  // Mode 0444 is enough to stop an ordinary user. Root passes over permission bits, so root also
  // sets the immutable flag, and on_ stays false when the file system or the rights of the process
  // do not allow that.
  explicit Unwritable(std::string path) : path_(std::move(path)) {
    ::chmod(path_.c_str(), 0444);
    if (::geteuid() == 0) on_ = Set(true);
    else on_ = true;
  }
  ~Unwritable() {
    // The immutable flag has to go first: while it is set, chmod fails and the file cannot be
    // deleted with its folder.
    if (::geteuid() == 0) Set(false);
    ::chmod(path_.c_str(), 0644);
  }
  // False means that the file may still be writable, so a test has to ask before it expects
  // read-only behaviour.
  bool active() const { return on_; }

 private:
  bool Set(bool immutable) {
    // Opened for reading because an immutable file cannot be opened for writing, which would make
    // the flag impossible to clear.
    int fd = ::open(path_.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    // One bit is set or cleared and the file's other attribute flags are kept.
    flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    // Nothing is written if the flags could not be read. They would start from 0 and wipe the
    // file's other attributes.
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
  }
  std::string path_;
  bool on_ = false;
};

class SavedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUpPreferences();
    // The 2D described by Spectroscopy would need far more, 64 x 1000 x 4 = 256,000 bytes for its
    // real points alone. 8192 are enough because the tests that use this file stop at the
    // descriptor and do not read points.
    WriteTestFile(dir.file("data.bin"), std::string(8192, '\0'));
  }
  // The preference bit and the two hooks are global and would otherwise carry over into later
  // tests of the same process.
  void TearDown() override {
    global->flags &= ~kPrefReadProcessedData;
    SetTheoryRestorer(nullptr);
    SetTheoryFrequency(nullptr);
  }
  TempDir dir;
  ScopedRecordingServices services;
};

}  // namespace

TEST_F(SavedFileTest, TheDocumentBesideTheDataRebuildsTheDescriptor) {
  ASSERT_TRUE(WritePlistFile(dir.file("data.vosk"), Document(Spectroscopy())));
  // The data file is the one opened. The document is found beside it and decides the format, which
  // is why kFormatVosk is expected.
  Dossier d = FilledDossier(dir.file("data.bin"));
  XFileResult r = ReadXFile(&d, true);
  ASSERT_TRUE(r.fid);
  EXPECT_EQ(r.format, kFormatVosk);
  const FID& fid = *r.fid;
  EXPECT_EQ(fid.file, dir.file("data.bin"));
  EXPECT_EQ(fid.docName, "data.vosk");
  EXPECT_EQ(fid.label, "Bruker") << "the provenance, not finished into another label";
  EXPECT_EQ(fid.numberType, kInt32);
  // 0 in the document stands for this default of 1,048,576 bytes.
  EXPECT_EQ(fid.blockSize, 0x100000u);
  EXPECT_EQ(fid.header, 32u);
  EXPECT_EQ(fid.blockHeader, 96u);
  EXPECT_EQ(fid.frame[3].pts, 1000);
  EXPECT_FLOAT_EQ(fid.frame[3].MHz, 400.1f);
  EXPECT_FLOAT_EQ(fid.frame[3].ph[1], -0.25f);
  EXPECT_EQ(fid.frame[3].atom, 'H');
  EXPECT_EQ(fid.frame[2].pts, 64);
  EXPECT_EQ(fid.frame[1].pts, 1) << "frames without points get 1";
  EXPECT_EQ(fid.frame[0].pts, 2) << "two phaseable dimensions: two hypercomplex blocks";
  EXPECT_EQ(fid.FTpref[3], 3);
  EXPECT_EQ(fid.FTpref[2], 4);
  EXPECT_EQ(fid.phaseable[0], 3);
  EXPECT_EQ(fid.phaseable[1], 2);
  // Equality covers absent flags as well: "real only" left no trace beside "interleaved", and a
  // writable document does not set kFIDReadOnly.
  EXPECT_EQ(fid.flags, kFIDLittleEndian | kFIDInterleaved | kFIDVaxFloats | kFIDHasParameters);
  EXPECT_EQ(fid.tIndex, 3);
  EXPECT_EQ(fid.Xindex, 3);
  EXPECT_EQ(fid.Yindex, 2);
  // The whole document stays attached to the descriptor, so keys outside "spectroscopy" can still
  // be read later.
  ASSERT_TRUE(std::holds_alternative<PValue>(fid.extra));
  EXPECT_EQ(std::get<PValue>(fid.extra).integerFor("! write with version"), 344);
}

TEST_F(SavedFileTest, DataFileFoundAfterBothGotANewBaseName) {
  ASSERT_TRUE(WritePlistFile(dir.file("run2.vosk"), Document(Spectroscopy())));
  // The document still names data.bin. The file is found by joining the document's own base name
  // to the stored extension: run2.vosk and data.bin give run2.bin.
  ASSERT_EQ(::rename(dir.file("data.bin").c_str(), dir.file("run2.bin").c_str()), 0);
  Dossier d = FilledDossier(dir.file("run2.bin"));
  XFileResult r = ReadXFile(&d, true);
  ASSERT_TRUE(r.fid);
  EXPECT_EQ(r.fid->file, dir.file("run2.bin"));

  // Neither name exists: incoherent.
  ASSERT_EQ(::rename(dir.file("run2.bin").c_str(), dir.file("other.bin").c_str()), 0);
  // With both data.bin and run2.bin gone, a search that starts from run2.vosk has no candidate
  // left.
  Dossier gone = FilledDossier(dir.file("run2.vosk"));
  EXPECT_TRUE(ReadXFile(&gone, true).isNone());
  // A count of 1 also shows that the successful opening above raised no alert.
  ASSERT_EQ(services->alerts.size(), 1u);
  EXPECT_EQ(services->alerts[0].message, "This Vosk file seems incoherent");
}

TEST_F(SavedFileTest, AMissingOrMalformedRequiredKeyMakesTheDocumentIncoherent) {
  for (const char* key : {"block size", "type of numbers", "raw data file", "header size", "block header",
                          "NMR coordinates", "highest t-index", "x index"}) {
    SCOPED_TRACE(key);
    // A fresh dictionary for each key, so a refusal has one missing key as its cause.
    PValue s = Spectroscopy();
    s.remove(key);
    EXPECT_FALSE(RestoreFID(&s, dir.file("data.vosk")));
  }
  // These keys are present but unusable: an unknown type word, a path that leaves the folder, an
  // empty name, indices outside frames 0 to 3, a negative size, and a string where an array
  // belongs.
  struct Bad {
    const char* key;
    PValue value;
  } bad[] = {{"type of numbers", PValue::String("q")},       {"raw data file", PValue::String("../data.bin")},
             {"raw data file", PValue::String("")},          {"x index", PValue::Integer(9)},
             {"y index", PValue::Integer(-1)},               {"header size", PValue::Integer(-4)},
             {"NMR coordinates", PValue::String("frames")}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.key);
    PValue s = Spectroscopy();
    s.set(b.key, b.value);
    EXPECT_FALSE(RestoreFID(&s, dir.file("data.vosk")));
  }
  PValue s = Spectroscopy();
  PValue frames = PValue::Array();
  // The frames run from 0 to 3, so index 4 would fall one past the last. The restorer has to
  // refuse it rather than skip the entry.
  PValue frame = FrameDictionary(4, 10, 1, "H");
  frames.append(frame);
  s.set("NMR coordinates", frames);
  EXPECT_FALSE(RestoreFID(&s, dir.file("data.vosk"))) << "f-index beyond 3";

  // A null dictionary: only the document name.
  auto bare = RestoreFID(nullptr, dir.file("x/plist.vosk"));
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->docName, "plist.vosk");
  EXPECT_TRUE(bare->file.empty());
}

TEST_F(SavedFileTest, JCAMPScaleFactorsAndOptionBits) {
  PValue s = Spectroscopy();
  s.set("type of numbers", PValue::String("ASCII JCAMP"));
  s.set("Y factor (real)", PValue::Real(0.5));
  s.set("Y factor (imaginary)", PValue::Real(0.25));
  s.set("reverse order", PValue::Boolean(false));  // read by presence
  // The list is replaced by one with frame 1 alone, which leaves frame 3 free to carry the two
  // factors.
  PValue frames = PValue::Array();
  frames.append(FrameDictionary(1, 4096, 400, "H"));
  s.set("NMR coordinates", frames);
  auto fid = RestoreFID(&s, dir.file("data.vosk"));
  ASSERT_TRUE(fid);
  EXPECT_EQ(fid->numberType, kJCAMPText);
  // The presence of "reverse order" adds 0x2 to the default block size, although its value is
  // false.
  EXPECT_EQ(fid->blockSize, 0x100000u + 0x2);
  // For this number type, range and start of frame 3 hold the real and the imaginary factor, so
  // they must not be read as ppm values.
  EXPECT_FLOAT_EQ(fid->frame[3].range, 0.5f);
  EXPECT_FLOAT_EQ(fid->frame[3].start, 0.25f);
}

TEST_F(SavedFileTest, AnUnwritableDocumentOpensReadOnly) {
  ASSERT_TRUE(WritePlistFile(dir.file("data.vosk"), Document(Spectroscopy())));
  // A control: the same document must open without the flag before its permissions change.
  Dossier writable = FilledDossier(dir.file("data.bin"));
  XFileResult w = ReadXFile(&writable, true);
  ASSERT_TRUE(w.fid);
  EXPECT_FALSE(w.fid->flags & kFIDReadOnly);

  // The guard is local to the test body and the folder belongs to the fixture, so the guard is
  // destroyed first and the file can be deleted with the folder.
  Unwritable guard(dir.file("data.vosk"));
  if (!guard.active()) GTEST_SKIP() << "this file system cannot make a file unwritable for root";
  Dossier d = FilledDossier(dir.file("data.bin"));
  XFileResult r = ReadXFile(&d, true);
  ASSERT_TRUE(r.fid);
  EXPECT_TRUE(r.fid->flags & kFIDReadOnly);
}

TEST_F(SavedFileTest, BlankAndSimulatedDocumentsAndSpinSystemFiles) {
  // Neither "spectroscopy" nor "spin systems": a blank data set kept in the document itself.
  ASSERT_TRUE(WritePlistFile(dir.file("blank.vosk"), Document(std::nullopt)));
  Dossier b = FilledDossier(dir.file("blank.vosk"));
  XFileResult blank = ReadXFile(&b, true);
  ASSERT_TRUE(blank.fid);
  EXPECT_EQ(blank.fid->numberType, kBlank);
  // With no raw data to point to, the descriptor names the document itself as its file.
  EXPECT_EQ(blank.fid->file, dir.file("blank.vosk"));
  EXPECT_EQ(blank.fid->docName, "blank.vosk");
  EXPECT_TRUE(blank.fid->flags & kFIDHasParameters);

  // A spin-system file cannot be opened before the spin simulation restores it.
  ASSERT_TRUE(WritePlistFile(dir.file("ab.spins"), Document(std::nullopt, "spin systems")));
  Dossier s1 = FilledDossier(dir.file("ab.spins"));
  // No restorer is registered yet, so "spin systems" leads to a refusal and not to a blank data
  // set.
  EXPECT_TRUE(ReadXFile(&s1, true).isNone());
  ASSERT_EQ(services->alerts.size(), 1u);
  EXPECT_EQ(services->alerts[0].message, "This Vosk file seems incoherent");

  // An attachment without members is enough, because the frequency hook below ignores its
  // argument.
  struct Theory : FIDAttachment {};
  SetTheoryRestorer([](const PValue& spins) -> std::unique_ptr<FIDAttachment> {
    // A null result stands for a value that cannot be restored. The empty dictionary written by
    // Document passes this test.
    return spins.isDict() ? std::make_unique<Theory>() : nullptr;
  });
  SetTheoryFrequency([](const FIDAttachment&) { return 500.0f; });
  Dossier s2 = FilledDossier(dir.file("ab.spins"));
  XFileResult simulation = ReadXFile(&s2, true);
  ASSERT_TRUE(simulation.fid);
  EXPECT_EQ(simulation.format, kFormatSpinSystem);
  EXPECT_EQ(simulation.fid->numberType, kSimulation);
  EXPECT_EQ(simulation.fid->file, dir.file("ab.spins"));
  // The 500 comes from the frequency hook and is placed in frame 1.
  EXPECT_FLOAT_EQ(simulation.fid->frame[1].MHz, 500);
  EXPECT_EQ(simulation.fid->label, "Vosk");
  EXPECT_TRUE(simulation.fid->flags & kFIDLooseNativeFile);
}

TEST_F(SavedFileTest, BrukerProcessedDataKeepTheirDocumentInPdata) {
  std::string exp = dir.file("1");
  ASSERT_EQ(::mkdir(exp.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((exp + "/pdata").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((exp + "/pdata/1").c_str(), 0755), 0);
  WriteTestFile(exp + "/acqus", "##$AQ_mod= 1\n##$TD= 2048\n##END=");
  WriteTestFile(exp + "/fid", std::string(8192, '\0'));
  WriteTestFile(exp + "/pdata/1/1r", std::string(8192, '\0'));
  PValue s = Spectroscopy();
  // The name is relative to the document's folder, pdata/1, and not to the experiment folder.
  s.set("raw data file", PValue::String("1r"));
  ASSERT_TRUE(WritePlistFile(exp + "/pdata/1/plist.vosk", Document(s)));

  // Both openings start from this same fid file. The preference alone decides between the raw data
  // and the saved document in pdata/1.
  Dossier raw = FilledDossier(exp + "/fid");
  XFileResult r = ReadXFile(&raw, true);
  EXPECT_EQ(r.format, kFormatBruker) << "the preference is off";

  global->flags |= kPrefReadProcessedData;
  Dossier processed = FilledDossier(exp + "/fid");
  XFileResult p = ReadXFile(&processed, true);
  EXPECT_EQ(p.format, kFormatVosk);
  ASSERT_TRUE(p.fid);
  EXPECT_EQ(p.fid->file, exp + "/pdata/1/1r");
}

// A saved document of processed Bruker data takes the storage of the points from the processing
// parameters beside them again.
TEST(SavedBrukerProcessed, SubMatricesAndScaleFromTheProcessingParameters) {
  TempDir dir;
  PValue s = Spectroscopy();
  s.set("raw data file", PValue::String("2rr"));
  // Index 0 is the condition for looking into procs and proc2s. The end of this test sets it to 2,
  // and the same files are then ignored.
  s.set("highest t-index", PValue::Integer(0));
  s.remove("interleaved");
  // As the importer leaves a 2D: the direct dimension is frame 2.
  PValue frames = PValue::Array();
  frames.append(FrameDictionary(0, 0, 0, "-"));
  frames.append(FrameDictionary(1, 64, 100.6, "C"));
  frames.append(FrameDictionary(2, 1000, 400.1, "H"));
  frames.append(FrameDictionary(3, 0, 0, "-"));
  s.set("NMR coordinates", std::move(frames));
  s.set("x index", PValue::Integer(2));
  s.set("y index", PValue::Integer(1));
  // 64 x 1000 points of 4 bytes each, the size of the whole matrix.
  WriteTestFile(dir.file("2rr"), std::string(64 * 1000 * 4, '\0'));
  // procs belongs to the direct dimension, here frame 2, and proc2s to frame 1. With 250 of 1000
  // points and 16 of 64, each side is cut in four, which makes 16 sub-matrices of 250 x 16 points.
  WriteTestFile(dir.file("procs"), "##$NC_proc= -3\n##$SI= 1000\n##$XDIM= 250\n");
  WriteTestFile(dir.file("proc2s"), "##$SI= 64\n##$XDIM= 16\n");
  std::unique_ptr<FID> fid = RestoreFID(&s, dir.file("plist.vosk"));
  ASSERT_TRUE(fid);
  EXPECT_EQ(fid->intensityExponent, -3);
  EXPECT_EQ(fid->subMatrix[2], 250);
  EXPECT_EQ(fid->subMatrix[1], 16);
  // Not processed data: nothing is looked for.
  s.set("highest t-index", PValue::Integer(2));
  fid = RestoreFID(&s, dir.file("plist.vosk"));
  ASSERT_TRUE(fid);
  EXPECT_EQ(fid->intensityExponent, 0);
  EXPECT_EQ(fid->subMatrix[2], 0);
}
