// Thousands of mutated vendor data sets: every one is refused or decodes
// to exactly the points its descriptor promises, never a crash, a read past the end or a huge
// allocation (the sanitizers watch). Deterministic: the same mutations on every run.
#include <random>

#include "core/preferences.h"
#include "import/decoder.h"
#include "import/importers.h"
#include "tests/import/singlefilefixtures.h"
#include "tests/import/vendorfixtures.h"
#include "tests/import/vendorwriters.h"
#include "tests/support/testsupport.h"

namespace {

// The source of random changes for the tests below. Every draw comes from one std::mt19937, whose
// sequence for a given seed is fixed by the standard, and is reduced with a plain remainder
// because the library's distributions may differ between platforms. Adding, removing or reordering
// a draw changes the mutations that follow it, and with them the counts the tests compare with
// their limits.
class Mutator {
 public:
  explicit Mutator(uint32_t seed) : random_(seed) {}
  // Returns 0 to n - 1. n must be positive, since a remainder by 0 is undefined; callers therefore
  // check for empty strings and ranges first.
  int below(int n) { return static_cast<int>(random_() % static_cast<uint32_t>(n)); }
  // Changes 1 to 4 bytes in [from, to) of the bytes: random values or the edges of a 32-bit word.
  void bytes(std::string& b, size_t from, size_t to) {
    // Callers may name a range that is larger than the file. An empty range returns before
    // anything is drawn.
    to = std::min(to, b.size());
    if (from >= to) return;
    // Positions are drawn independently, so two changes can hit the same byte and a round may even
    // leave the bytes as they were.
    for (int n = 1 + below(4); n > 0; --n) {
      size_t at = from + static_cast<size_t>(below(static_cast<int>(to - from)));
      switch (below(4)) {
        case 0: b[at] = static_cast<char>(below(256)); break;
        // Flipping a single bit reaches neighbouring values and flags that a random byte would
        // seldom produce.
        case 1: b[at] = static_cast<char>(b[at] ^ (1 << below(8))); break;
        case 2: b[at] = below(2) ? '\xff' : '\0'; break;
        default: {
          // A whole aligned word: 0, 1, -1, the largest or smallest, or a small value.
          size_t w = at & ~size_t(3);
          // At the end of the string a whole word may not fit; this change is then dropped.
          if (w + 4 > b.size()) break;
          static const uint32_t words[] = {0, 1, 0xffffffffu, 0x7fffffffu, 0x80000000u, 2, 28, 0x10000};
          uint32_t v = words[below(8)];
          // The word is written with its highest byte first. A format that stores little-endian
          // numbers reads 1 as 0x01000000, so the same table yields large sizes there.
          for (int i = 0; i < 4; ++i) b[w + i] = static_cast<char>(v >> (24 - 8 * i));
        }
      }
    }
  }
  // One line of a text replaced by garbage, dropped, or cut short.
  void text(std::string& t) {
    std::vector<std::string> lines;
    size_t at = 0;
    // The comparison includes the end of the text, so a final newline yields one more, empty line.
    // "a\n" becomes "a" and "", and joining them restores the newline.
    while (at <= t.size()) {
      size_t eol = t.find('\n', at);
      if (eol == std::string::npos) eol = t.size();
      lines.push_back(t.substr(at, eol - at));
      at = eol + 1;
    }
    if (lines.empty()) return;
    std::string& line = lines[static_cast<size_t>(below(static_cast<int>(lines.size())))];
    static const char* const garbage[] = {"1 nan", "1 -1", "1 1e30", "1 -1e999", "1 0", "1 2147483648", "1 \"",
                                          "1 \"\"", "abc", "", "1 -2147483648", "1 \"zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz"};
    switch (below(4)) {
      // The bound must match the number of entries in the garbage table, which is 12.
      case 0: line = garbage[below(12)]; break;
      case 1: line.clear(); break;
      // The new length is at most one less than the old, so the line is shortened for certain and
      // may become empty.
      case 2: if (!line.empty()) line.resize(static_cast<size_t>(below(static_cast<int>(line.size())))); break;
      // The character is drawn from 0 to 127, which includes the newline and the zero byte. The
      // change can therefore split a line in two or put a terminator inside it.
      default: if (!line.empty()) line[static_cast<size_t>(below(static_cast<int>(line.size())))] = static_cast<char>(below(128));
    }
    t.clear();
    for (size_t i = 0; i < lines.size(); ++i) t += (i ? "\n" : "") + lines[i];
  }
  // Cut the file at a random length now and then.
  void truncate(std::string& b) {
    // This happens in about one call out of eight. The new length lies between 0 and one less than
    // the old, so both an empty file and one that lacks just its last byte can occur.
    if (below(8) == 0 && !b.empty()) b.resize(static_cast<size_t>(below(static_cast<int>(b.size()))));
  }

 private:
  std::mt19937 random_;
};

// Decodes what the importer accepted; the spectrum must hold the points the frames promise.
void DecodeAccepted(std::unique_ptr<FID> fid, int code, int& accepted, int& decoded) {
  // A null descriptor means that the importer refused the file. That is a valid outcome and counts
  // as neither accepted nor decoded.
  if (!fid) return;
  ++accepted;
  // The importers are called directly here, without format detection, so the finishing step has to
  // be done by hand before ReadFID.
  FinishForTest(*fid, code);
  Spectrum s;
  ScopedRecordingServices services;
  // A failed decode returns quietly but leaves decoded behind accepted. The tests compare the two
  // at the end, so one such file is enough to fail them.
  if (ReadFID(*fid, s) != 0) return;
  ++decoded;
  // A fatal assertion leaves only this helper. That is why the loops check HasFatalFailure after
  // each round; without it they would go on and report the same problem again and again.
  ASSERT_EQ(static_cast<int64_t>(s.Rdata.size()), TotalSize(s));
  if (!s.Idata.empty()) {
    ASSERT_EQ(s.Idata.size(), s.Rdata.size());
  }
}

}  // namespace

TEST(VendorFuzz, MutatedVarianFolders) {
  TempDir dir;
  VarianSet base;
  base.blocks = 4;
  base.traces = 2;
  base.parameters = {{"ni", "1 4"},     {"array", Txt("phase")}, {"axis", Txt("pd")},     {"dn", Txt("C13")},
                     {"dfrq", Num(100.6)}, {"sw1", Num(12000)}, {"f1coef", Txt("1 0 1 0 0 1 0 -1")}, {"celem", "1 8"},
                     {"lp", Num(10)},    {"ni2", "1 0"}};
  const std::string fidPath = WriteVarianSet(dir.file("x.fid"), base);
  // The intact bytes are kept in memory and copied in each round, so mutations don't build up from
  // one round to the next.
  const std::string fid = ReadTestFile(fidPath), procpar = ReadTestFile(dir.file("x.fid/procpar"));
  VarianSet cube = base;
  cube.blocks = 12;
  cube.traces = 1;
  // These come after the entries copied from base and replace them when the folder is written: ni
  // goes from 4 to 2, ni2 from 0 to 3, and array names two parameters instead of one.
  cube.parameters.push_back({"ni2", "1 3"});
  cube.parameters.push_back({"ni", "1 2"});
  cube.parameters.push_back({"array", Txt("phase2,phase")});
  const std::string cubePath = WriteVarianSet(dir.file("cube.fid"), cube);
  const std::string cubeFid = ReadTestFile(cubePath), cubeProcpar = ReadTestFile(dir.file("cube.fid/procpar"));
  Mutator m(20240613);
  int accepted = 0, decoded = 0;
  for (int i = 0; i < 1500; ++i) {
    // One round in three uses the cube, which makes 500 of the 1500.
    const bool threeD = i % 3 == 2;
    std::string f = threeD ? cubeFid : fid, p = threeD ? cubeProcpar : procpar;
    switch (m.below(4)) {
      case 0: m.bytes(f, 0, 32); break;                // the file header
      case 1: m.bytes(f, 32, f.size()); break;         // block headers and samples
      case 2: m.text(p); break;                        // a parameter
      default: m.bytes(f, 0, 32); m.text(p); break;
    }
    m.truncate(f);
    const std::string& path = threeD ? cubePath : fidPath;
    WriteTestFile(path, f);
    // Dropping the last three letters, "fid", leaves the folder with its slash. Both files are
    // written in every round, even if only one was changed, because the other may still carry an
    // earlier mutation.
    WriteTestFile(path.substr(0, path.size() - 3) + "procpar", p);
    DecodeAccepted(VarianFile(path), 3, accepted, decoded);
    if (HasFatalFailure()) return;
  }
  // Many mutations leave a readable data set, so the fuzz reaches the decoder; whatever the
  // importer accepts, the file holds.
  EXPECT_GT(decoded, 300);
  // At least one mutation must be refused. If all were accepted, the mutations would no longer
  // reach anything the importer checks.
  EXPECT_LT(accepted, 1500);
  EXPECT_EQ(decoded, accepted);
}

TEST(VendorFuzz, MutatedJeolDeltaFiles) {
  TempDir dir;
  DeltaSet oneD;
  oneD.filter = "TRUE";
  oneD.filterDescription = FilterDescription({10, 20, 30}, {2, 4, 8});
  // Offsets 0 to 31 give 32 columns and 32 rows, and axis type 3 doubles the rows. Each half fills
  // exactly one 32 x 32 tile, so the file holds 2 parts * 2 halves * 1024 = 4096 values without
  // padding.
  DeltaSet tiled;
  tiled.format = 2;
  tiled.types[1] = 3;
  tiled.offsetStop[0] = 31;
  tiled.offsetStop[1] = 31;
  tiled.axisStop[0] = 31e-4;
  tiled.axisStop[1] = 31e-4;
  tiled.base[1] = 100;
  tiled.yDomain = "13C";
  // The same layout with 4 x 4 tiles: 8 columns by 4 rows are two tiles for each half, 128 values
  // in all.
  DeltaSet small = tiled;
  small.format = 12;
  small.offsetStop[0] = 7;
  small.offsetStop[1] = 3;
  const std::string bases[3] = {ReadTestFile(WriteDeltaSet(dir.file("a.jdf"), oneD)),
                                ReadTestFile(WriteDeltaSet(dir.file("b.jdf"), tiled)),
                                ReadTestFile(WriteDeltaSet(dir.file("c.jdf"), small))};
  Mutator m(777);
  int accepted = 0, decoded = 0;
  for (int i = 0; i < 1500; ++i) {
    std::string f = bases[i % 3];
    // Each round mutates one region of the header. The values behind byte 4096 are not changed,
    // only cut off at times, since damaged samples would not test the layout.
    switch (m.below(3)) {
      case 0: m.bytes(f, 0, 48); break;         // signature, endian, formats, axis types, units
      case 1: m.bytes(f, 200, 1300); break;     // offsets, axes, frequencies, section and data start
      default: m.bytes(f, 1360, 4096); break;   // the parameter section
    }
    m.truncate(f);
    WriteTestFile(dir.file("m.jdf"), f);
    DecodeAccepted(JeolFile(dir.file("m.jdf")), 13, accepted, decoded);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(decoded, 300);
  EXPECT_LT(accepted, 1500);
  EXPECT_EQ(decoded, accepted);
}

TEST(VendorFuzz, MutatedJeolGXPairs) {
  TempDir dir;
  const std::string parameters = GXParameters({{"ACQTM", "1"}, {"CLFRQ", "1200"}, {"COMNT", "c"}, {"FREQU", "8000"},
                                               {"OBFRQ", "399.8"}, {"OBNUC", "1H"}, {"POINT", "64"},
                                               {"SLVNT", "CDCL3"}, {"TEMP.", "25"}});
  std::string data;
  // The integers run from -100 to 341, so both signs occur.
  for (int k = 0; k < 64; ++k) PutBytes(data, static_cast<uint32_t>(k * 7 - 100), 4, false);
  Mutator m(4242);
  int accepted = 0, decoded = 0;
  for (int i = 0; i < 600; ++i) {
    std::string p = parameters, d = data;
    m.text(p);
    // Half of the rounds damage the parameters twice, which can put two entries in conflict with
    // each other.
    if (m.below(2)) m.text(p);
    // The data file is changed only by shortening it. An accepted pair must still decode, so the
    // importer has to compare the size it derives from the parameters with the real length.
    m.truncate(d);
    WriteTestFile(dir.file("s.gxp"), p);
    WriteTestFile(dir.file("s.gxd"), d);
    DecodeAccepted(GXFile(dir.file("s.gxp")), 14, accepted, decoded);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(decoded, 100);
  EXPECT_EQ(decoded, accepted);
}

TEST(VendorFuzz, MutatedNMRPipeFiles) {
  TempDir dir;
  // The keys are word numbers in the header, not bytes: word 219 lies at byte 4 * 219 = 876.
  std::map<int, float> words = {{9, 3}, {99, 8}, {219, 3}, {119, 500}, {100, 5000}, {218, 125}, {229, 2500},
                                {10, 50}, {11, 1000}, {50, 2}, {51, 0}, {106, 0}, {442, 1}};
  std::vector<float> points(8 * 2 * 3 * 4, 1.5f);
  const std::string bases[2] = {PipeFileBytes(words, points, true), PipeFileBytes(words, points, false)};
  // The words that matter, so that mutations reach them often.
  static const int used[] = {2, 9, 10, 11, 12, 13, 50, 51, 99, 100, 101, 106, 119, 135, 200, 218, 219, 220, 221, 222, 442};
  Mutator m(2718);
  int accepted = 0, decoded = 0;
  for (int i = 0; i < 1200; ++i) {
    std::string f = bases[i % 2];
    // A change spread over all 512 words would seldom hit one of these. The range is exactly one
    // aligned word, so the whole-word replacement stays inside it.
    const size_t word = 4 * static_cast<size_t>(used[m.below(static_cast<int>(std::size(used)))]);
    m.bytes(f, word, word + 4);
    // Every other round on average also changes bytes anywhere in the 2048-byte header, including
    // words that are not in the list.
    if (m.below(2)) m.bytes(f, 0, 2048);
    m.truncate(f);
    WriteTestFile(dir.file("m.fid"), f);
    DecodeAccepted(PipeFile(dir.file("m.fid")), 22, accepted, decoded);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(decoded, 200);
  EXPECT_EQ(decoded, accepted);
}

TEST(VendorFuzz, MutatedTecmagNutsAndSiemensFiles) {
  TempDir dir;
  TecmagSet records;
  records.points[1] = 4;
  const std::string tecmag = TecmagBytes(records);
  const std::string nuts = NutsBytes(64, 0, 4000, 400, 800);
  const std::string siemens = SiemensBytes({{"DwellTime:", "500"}, {"MRFrequency:", "123.2"}, {"Nucleus:", "1H"},
                                            {"VectorSize:", "16"}, {"NumberOfRows:", "2"}, {"NumberOfColumns:", "1"},
                                            {"NumberOf3DParts:", "2"}},
                                           64);
  // The search starts at byte 30 to pass over a marker in the opening line and find the one that
  // closes the header. Adding 5, the length of the marker with its line end, gives the first byte
  // of the points.
  const size_t siemensHeader = siemens.find("<<<\r\n", 30) + 5;
  Mutator m(31415);
  // The three formats share these counters, with 500 rounds each. The lower limit at the end is
  // therefore a limit for their sum and doesn't prove that each format was decoded.
  int accepted = 0, decoded = 0;
  for (int i = 0; i < 1500; ++i) {
    switch (i % 3) {
      case 0: {
        std::string f = tecmag;
        m.bytes(f, 0, 1100);
        m.truncate(f);
        WriteTestFile(dir.file("m.tnt"), f);
        DecodeAccepted(TecmagFile(dir.file("m.tnt")), 12, accepted, decoded);
        break;
      }
      case 1: {
        std::string f = nuts;
        // Only this stretch is mutated, so most rounds change a field instead of a sample.
        m.bytes(f, 380, 460);
        m.truncate(f);
        WriteTestFile(dir.file("m.nts"), f);
        DecodeAccepted(NutsFile(dir.file("m.nts")), 25, accepted, decoded);
        break;
      }
      default: {
        std::string header = siemens.substr(0, siemensHeader);
        // The text mutator works on the header alone, because splitting the binary points at
        // newline bytes would damage them at random. A changed line may alter the header's length,
        // and the points simply follow it.
        m.text(header);
        std::string f = header + siemens.substr(siemensHeader);
        m.truncate(f);
        WriteTestFile(dir.file("m.rda"), f);
        DecodeAccepted(SiemensFile(dir.file("m.rda")), 17, accepted, decoded);
      }
    }
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(decoded, 300);
  EXPECT_EQ(decoded, accepted);
}

TEST(VendorFuzz, MutatedMestReNovaDocuments) {
  TempDir dir;
  MnovaDocument doc;
  doc.pages = {{7}, {3, 109}};
  doc.timeDomain.tIndex = 1;
  doc.timeDomain.slots[1] = {"13C", -2, 1006.0f, 100.6f, 25150.0f, 0.0f, 16};
  // Both data sets have 16 points. The time-domain one needs 32 floats for its real and imaginary
  // parts, the real-only processed one just 16.
  doc.timeDomain.points.assign(32, 2.0f);
  doc.processed.realOnly = 1;
  doc.processed.slots[1] = {"13C", -2, 1006.0f, 100.6f, 25150.0f, 0.0f, 16};
  doc.processed.points.assign(16, 1.0f);
  const std::string base = MnovaBytes(doc);
  Mutator m(1618);
  int accepted = 0, decoded = 0;
  for (int i = 0; i < 1500; ++i) {
    std::string f = base;
    // The whole document is open to mutation here, so the changes can hit its structure as well as
    // the stored points.
    m.bytes(f, 0, f.size());
    m.truncate(f);
    WriteTestFile(dir.file("m.mnova"), f);
    DecodeAccepted(MnovaFile(dir.file("m.mnova")), 10, accepted, decoded);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(decoded, 300);
  EXPECT_EQ(decoded, accepted);
}

TEST(VendorFuzz, MutatedPhilipsSpinsightParaVisionAndSimpsonParameters) {
  SetUpPreferences();
  TempDir dir;
  // The point files are written once and stay whole; only the parameter texts change in the loop.
  // A text that promises more points than the file holds must be refused, or the counts at the end
  // differ.
  const std::string spar = PhilipsParameters(32, 2, 127786142, 2000);
  WriteTestFile(dir.file("p.SDAT"), PhilipsPoints(64));
  WriteSpinsightFolder(dir.file("ss"), 16, 4, 1);
  const std::string acq = ReadTestFile(dir.file("ss/acq"));
  WriteParaVisionFolder(dir.file("pv"), ParaVisionAcqp(64), 32);
  const std::string acqp = ReadTestFile(dir.file("pv/acqp"));
  const std::string simpson = SimpsonText("NI=2\nSW1=2000\nNP=8\nSW=4000\nTYPE=FID\n", 16);
  Mutator m(1414);
  int accepted = 0, decoded = 0, textAccepted = 0;
  for (int i = 0; i < 1200; ++i) {
    std::string t;
    // Each of the four formats gets 300 of the 1200 rounds.
    switch (i % 4) {
      case 0:
        t = spar;
        m.text(t);
        WriteTestFile(dir.file("p.SPAR"), t);
        DecodeAccepted(PhilipsFile(dir.file("p.SPAR")), 18, accepted, decoded);
        break;
      case 1:
        t = acq;
        m.text(t);
        WriteTestFile(dir.file("ss/acq"), t);
        DecodeAccepted(SpinSightFile(dir.file("ss/data")), 4, accepted, decoded);
        break;
      case 2:
        t = acqp;
        m.text(t);
        WriteTestFile(dir.file("pv/acqp"), t);
        DecodeAccepted(BrukerPVFile(dir.file("pv/fid")), 2, accepted, decoded);
        break;
      default: {
        // The points are text read later: an accepted file may still fail to decode, never crash.
        t = simpson;
        m.text(t);
        WriteTestFile(dir.file("s.fid"), t);
        // Failed decodes are allowed for this format, so its files are counted apart. Adding them
        // to accepted would break the equality checked at the end.
        int ignored = 0;
        DecodeAccepted(SimpsonFile(dir.file("s.fid")), 24, textAccepted, ignored);
      }
    }
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(decoded, 300);
  EXPECT_EQ(decoded, accepted);
  EXPECT_GT(textAccepted, 50);
}

// ---- Single-file formats: every prefix of the header, then mutated headers.

namespace {

// Describes one format for FuzzSingleFile. Plain function pointers are enough because the lambdas
// in the table capture nothing. headerBytes limits both the prefixes that are tried and the range
// that is mutated.
struct SingleFileFormat {
  const char* name;
  int code;
  size_t headerBytes;
  std::unique_ptr<FID> (*importer)(const std::string&);
  std::string (*write)(const std::string& path);
};

void FuzzSingleFile(const SingleFileFormat& format, uint32_t seed, int minimumDecoded) {
  SCOPED_TRACE(format.name);
  TempDir dir;
  const std::string path = dir.file("f");
  const std::string bytes = ReadTestFile(format.write(path));
  int accepted = 0, decoded = 0;
  // The first pass cuts the file at each length from 0 to 64 bytes past the header, or to its full
  // size if that is less. A header field that is read without a length check is thus met with a
  // file that ends just before it or in its middle.
  for (size_t n = 0; n <= std::min(bytes.size(), format.headerBytes + 64); ++n) {
    WriteTestFile(path, bytes.substr(0, n));
    DecodeAccepted(format.importer(path), format.code, accepted, decoded);
    // This is a free function and not part of a test class, so the check needs its qualified name.
    if (::testing::Test::HasFatalFailure()) return;
  }
  Mutator m(seed);
  for (int i = 0; i < 600; ++i) {
    std::string f = bytes;
    m.bytes(f, 0, format.headerBytes);
    // About half of the rounds get a second set of changes, up to 8 in total, so that fields which
    // depend on each other can go wrong together.
    if (m.below(2)) m.bytes(f, 0, format.headerBytes);
    m.truncate(f);
    WriteTestFile(path, f);
    DecodeAccepted(format.importer(path), format.code, accepted, decoded);
    if (::testing::Test::HasFatalFailure()) return;
  }
  // Both passes count here, the prefixes as well as the mutations.
  EXPECT_GT(decoded, minimumDecoded);
  EXPECT_EQ(decoded, accepted);
}

}  // namespace

TEST(VendorFuzz, MutatedSingleFileHeaders) {
  const SingleFileFormat formats[] = {
      {"Alice", 20, 1536, AliceFile, [](const std::string& p) { return WriteAlice(p, AliceSet{}); }},
      {"Aspect", 11, 768, AspectFile, [](const std::string& p) {
         AspectSet s;
         s.rows = 3;
         return WriteAspect(p, s);
       }},
      {"GE", 16, 876, GEmedicalFile, [](const std::string& p) {
         GESet s;
         s.f = 5;
         return WriteGE(p, s);
       }},
      {"MacFID", 23, 3072, MacFIDFile, [](const std::string& p) { return WriteMacFID(p, MacFIDSet{}); }},
      {"MacNMR", 19, 2048, MacNMRFile, [](const std::string& p) { return WriteMacNMR(p, MacNMRSet{}); }},
      {"Orle-MR", 9, 512, OrleFile, [](const std::string& p) {
         OrleSet s = Orle1D();
         s.baseline = 1;
         s.integrals = {{1, 2}, {3, 4}};
         return WriteOrle(p, s);
       }},
  };
  // Each format gets its own seed, 9001 for the first to 9006 for the last. Inserting a format in
  // the middle of the table shifts the seeds of those after it and changes their mutations.
  uint32_t seed = 9001;
  for (const SingleFileFormat& f : formats) {
    FuzzSingleFile(f, seed++, 200);
    if (HasFatalFailure()) return;
  }
}

TEST(VendorFuzz, MutatedXEasyParametersAndOrleSidecars) {
  TempDir dir;
  const std::string parameters = XEasyParameters(
      {XEasyLine("Number of dimensions", "2"), XEasyLine("Spectrometer frequency in w1", "600"),
       XEasyLine("Spectrometer frequency in w2", "60"), XEasyLine("Spectral sweep width in w1", "12"),
       XEasyLine("Spectral sweep width in w2", "30"), XEasyLine("Maximum chemical shift in w1", "11"),
       XEasyLine("Maximum chemical shift in w2", "135"), XEasyLine("Size of spectrum in w1", "8"),
       XEasyLine("Size of spectrum in w2", "16"), XEasyLine("Identifier for dimension w1", "H"),
       XEasyLine("Identifier for dimension w2", "N")});
  // 8 x 16 points at two bytes each, 256 bytes in all. This file stays as it is, so sizes that no
  // longer fit have to be noticed from the parameters.
  WriteTestFile(dir.file("x.16"), std::string(2 * 8 * 16, '\x05'));
  const int16_t box[4] = {1, 2, 3, 4};
  const std::string sidecar = AppleDouble(
      "MR4D", ResourceFork({{"Phas", 3, "", OrlePhase(1, 2)},
                            {"Comm", 128, "xt", OrleComment("text", 9, 10, 1, box)},
                            {"Comm", 129, "xr", OrleComment(OrleArrowContent(20, 2), 0, 30, 3, box)}}));
  // The main file is written once and not mutated. Only the sidecar beside it, whose name is the
  // same with "._" in front, is replaced in the loop.
  WriteOrle(dir.file("o"), Orle1D());
  Mutator m(5150);
  int accepted = 0, decoded = 0;
  for (int i = 0; i < 800; ++i) {
    if (i % 2 == 0) {
      std::string t = parameters;
      m.text(t);
      if (m.below(2)) m.text(t);
      WriteTestFile(dir.file("x.param"), t);
      DecodeAccepted(XEasyFile(dir.file("x.param")), 6, accepted, decoded);
    } else {
      std::string s = sidecar;
      // Two passes over the whole sidecar make damage to both its outer structure and its
      // individual resources likely.
      m.bytes(s, 0, s.size());
      m.bytes(s, 0, s.size());
      m.truncate(s);
      WriteTestFile(dir.file("._o"), s);
      DecodeAccepted(OrleFile(dir.file("o")), 9, accepted, decoded);
    }
    if (HasFatalFailure()) return;
  }
  // Each kind of file gets 400 of the 800 rounds, so more than 400 decoded files means that both
  // kinds were decoded at least once.
  EXPECT_GT(decoded, 400);
  EXPECT_EQ(decoded, accepted);
}
