// Mutated parameter files and data sets (deterministic seed): the parameter scanner and format
// detection never crash, never leave a non-finite frame, and every Bruker descriptor they give
// decodes; every failure is one alert.
#include <sys/stat.h>

#include <cmath>
#include <random>

#include "core/preferences.h"
#include "import/bruker.h"
#include "import/decoder.h"
#include "import/detect.h"
#include "import/restorefid.h"
#include "tests/import/brukerfixture.h"
#include "tests/support/testsupport.h"

namespace {

// Labels that end in "=" take whatever text follows the insertion point as their value. The bare
// numbers include the int32 limits and 1e999, which overflows a double.
const char* const kTokens[] = {"##$",      "##$TD= ",   "##$SW= ",     "\n",         "\r",        "<",
                               ">",        "-",         "nan",         "1e999",      "2147483647", "-2147483648",
                               "0",        "##$AQ_mod=", "##$DSPFVS= 12", "##$DECIM= 2048", "##$SI= ", "##$STSI= ",
                               "##$PHC0=", "go=2",      "exit",        "ivd",        "id0",       "##$OFFSET=",
                               "##$NUC1= <", "##$SFO1= 1e-30", "##$TD= -9", "##$GRPDLY= 1e30", "##$BYTORDA= 1",
                               "##$DTYPA= 2"};

std::string Mutate(std::string s, std::mt19937& rng) {
  // Gives an index from 0 to n - 1. Zero needs its own case because n - 1 would wrap round to the
  // largest size_t.
  auto pick = [&](size_t n) { return n == 0 ? size_t(0) : std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  int operations = 1 + static_cast<int>(pick(4));
  for (int k = 0; k < operations; ++k) {
    switch (pick(6)) {
      case 0:  // a byte changed
        // An earlier operation may have emptied the string, leaving no byte to change.
        if (!s.empty()) s[pick(s.size())] = static_cast<char>(pick(256));
        break;
      case 1:  // a token inserted
        // The + 1 allows insertion at the very end; a position beyond size() would throw.
        s.insert(pick(s.size() + 1), kTokens[pick(std::size(kTokens))]);
        break;
      case 2: {  // a range removed
        size_t at = pick(s.size() + 1);
        s.erase(at, pick(64));
        break;
      }
      case 3: {  // a range repeated
        size_t at = pick(s.size() + 1);
        // The part is copied first, as the insertion shifts the text it came from.
        std::string part = s.substr(at, pick(200));
        s.insert(pick(s.size() + 1), part);
        break;
      }
      case 4:  // cut short
        s.resize(pick(s.size() + 1));
        break;
      default: {  // a number changed to another
        size_t at = s.find_first_of("0123456789", pick(s.size() + 1));
        // One digit gives way to up to five, so values can grow by orders of magnitude: 1024 with
        // its 2 replaced by 70000 becomes 10700004.
        if (at != std::string::npos) s.replace(at, 1, std::to_string(pick(100000)));
        break;
      }
    }
  }
  return s;
}

// Taking the array by reference fixes its length at four, so the unused frames are checked too.
bool FramesFinite(const NMRFrame (&frames)[4]) {
  for (const NMRFrame& f : frames)
    for (float v : {f.range, f.start, f.MHz, f.ph[0], f.ph[1], f.timeshift})
      if (!std::isfinite(v)) return false;
  return true;
}

const char* kProcs =
    "##TITLE= x\n##$BYTORDP= 0\n##$DTYPP= 0\n##$OFFSET= 10.5\n##$PHC0= 30\n##$PHC1= -12\n##$SI= 1024\n"
    "##$STSI= 1024\n##$STSR= 0\n##$SW_p= 4800\n##END=\n";
const char* kPulseProgram = "1 ze\n  go=2 ph31\n  d11 wr #0 if #0 id0\n  lo to 1 times td1\nexit\n";

}  // namespace

TEST(Fuzz, ParameterScanner) {
  // The generator's sequence is fixed by the standard but the distributions are not, so another
  // library may produce other texts from this seed.
  std::mt19937 rng(20240611);
  const std::string bases[] = {ParameterText(DirectKeys(65536)), ParameterText(IndirectKeys(256), "\r\n"),
                               ParameterText(DirectKeys(1000), "\r"), kProcs, kPulseProgram};
  // With five bases and an alternating flag, each pairing comes up once in ten rounds, 2000 times
  // in all.
  for (int i = 0; i < 20000; ++i) {
    std::string text = Mutate(bases[i % std::size(bases)], rng);
    BrukerParameters p = ScanAcquisitionParameters(text, i % 2 == 0);
    for (double v : {p.GRPDLY, p.O1, p.SFO1, p.SW, p.TE}) ASSERT_TRUE(std::isfinite(v)) << text;
    ASSERT_LE(p.NUC1.size(), 16u);
    ASSERT_LE(p.PULPROG.size(), 32u);
    NMRFrame frames[4];
    // A finite double can still be too large for a float, so the check on the frames below also
    // needs SW and SFO1 to be within float range.
    frames[1].range = static_cast<float>(p.SW);
    frames[1].MHz = static_cast<float>(p.SFO1);
    ParseNucleus(p.NUC1, frames[1]);
    Stripe(text, frames[1]);
    ExtractPhase(text, frames[1]);
    ASSERT_TRUE(FramesFinite(frames)) << text;
    // The results of these last two calls are ignored; they only have to return.
    IsArrayedSeries(text);
    (void)DigitalFilterDelay(p.DSPFVS, p.DECIM, p.GRPDLY);
  }
}

TEST(Fuzz, DetectionOfMutatedDataSets) {
  SetUpPreferences();
  ScopedRecordingServices services;
  TempDir dir;
  std::mt19937 rng(777);
  // Unlike the one in Mutate, this has no case for zero, so n must be at least 1.
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  const std::string acqus = ParameterText(DirectKeys(2048)), acqu2s = ParameterText(IndirectKeys(8));
  // The second argument is drawn once, so all rounds share it. The 2048 * 8 samples match the
  // sizes given to the two parameter sets.
  const std::string samples = Int32Bytes(SmallSamples(2048 * 8), pick(2) == 0);
  int opened = 0, failed = 0;
  for (int i = 0; i < 2500; ++i) {
    std::string exp = dir.file(std::to_string(i));
    ASSERT_EQ(::mkdir(exp.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((exp + "/pdata").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((exp + "/pdata/1").c_str(), 0755), 0);
    auto put = [&](const std::string& name, const std::string& bytes) {
      if (pick(8) != 0) WriteTestFile(exp + "/" + name, bytes);  // now and then a file is missing
    };
    // One round in four keeps acqus intact, though put may still leave it out.
    put("acqus", pick(4) ? Mutate(acqus, rng) : acqus);
    put("acqu2s", Mutate(acqu2s, rng));
    put("pulseprogram", Mutate(kPulseProgram, rng));
    put("pdata/1/procs", Mutate(kProcs, rng));
    put("pdata/1/proc2s", Mutate(kProcs, rng));
    // The cut can fall at any byte, even inside a sample, and may leave nothing.
    std::string data = samples.substr(0, pick(samples.size()));
    if (pick(3) == 0) data = Mutate(data, rng);
    put(pick(2) ? "fid" : "ser", data);
    put(pick(2) ? "pdata/1/1r" : "pdata/1/2rr", data.substr(0, data.size() / 2));
    // Now and then a single file of another kind, by name and first bytes.
    std::string chosen = exp + "/" + (pick(3) ? "acqus" : "fid");
    // The name and first bytes are picked separately, so extension and content often disagree.
    if (pick(5) == 0) {
      static const char* const names[] = {"menth1.fid", "a.dx", "x.ft2", "y.bin", "z.vosk"};
      static const char* const heads[] = {"##TITLE= x\n", "JEOL.NMR", "SIMP\n", "", "<?xml version=\"1.0\"?>"};
      chosen = exp + "/" + names[pick(std::size(names))];
      WriteTestFile(chosen, Mutate(std::string(heads[pick(std::size(heads))]) + data.substr(0, 300), rng));
    }
    if (pick(2)) global->flags |= kPrefReadProcessedData;
    else global->flags &= ~kPrefReadProcessedData;

    // Cleared each round, so the counts below belong to this file alone.
    services->alerts.clear();
    Dossier d;
    d.file = d.path = chosen;
    // The result is ignored because the chosen file may not exist; ReadXFile must then fail with
    // its one alert.
    FillDossier(d);
    XFileResult r = ReadXFile(&d, true);
    if (r.isNone()) {
      ++failed;
      ASSERT_EQ(services->alerts.size(), 1u) << chosen;
      continue;
    }
    ++opened;
    ASSERT_TRUE(r.fid);
    ASSERT_TRUE(services->alerts.empty());
    const FID& fid = *r.fid;
    // Unused frames must hold 1 as well, so that a product of the point counts stays above zero.
    for (const NMRFrame& f : fid.frame) ASSERT_GE(f.pts, 1);
    ASSERT_GE(fid.Xindex, 1) << chosen << " format " << r.format;
    ASSERT_LE(fid.Xindex, 3);
    ASSERT_GT(fid.blockSize, 0u);
    ASSERT_TRUE(FramesFinite(fid.frame));
    // Only these two formats are decoded here; for others the descriptor checks above are enough.
    if (r.format == kFormatBruker || r.format == kFormatWinNMR) {
      Spectrum s;
      ASSERT_EQ(ReadFID(*r.fid, s), 0) << chosen;
      ASSERT_EQ(static_cast<int64_t>(s.Rdata.size()), TotalSize(s));
    }
  }
  // The preference lives in the shared global, so the last round's random choice must not reach
  // later tests.
  global->flags &= ~kPrefReadProcessedData;
  // The mutations leave both outcomes well represented.
  EXPECT_GT(opened, 300);
  // If nearly all files were refused, or nearly all opened, the loop would pass while hardly
  // testing the other path.
  EXPECT_GT(failed, 300);
}

TEST(Fuzz, SavedDescriptorDictionaries) {
  TempDir dir;
  WriteTestFile(dir.file("data.bin"), std::string(4096, '\0'));
  std::mt19937 rng(99);
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  // Wrong types, negative numbers, one integer beyond 32 bits, a real beyond float range, and
  // paths that do and do not name the data file.
  const PValue values[] = {PValue(),
                           PValue::Integer(-1),
                           PValue::Integer(0),
                           PValue::Integer(3),
                           PValue::Integer(1ll << 40),
                           PValue::Real(1e300),
                           PValue::String(""),
                           PValue::String("data.bin"),
                           PValue::String("/etc/passwd"),
                           PValue::Boolean(true),
                           PValue::Array(),
                           PValue::Dict()};
  const char* const keys[] = {"block size", "type of numbers", "raw data file", "header size", "block header",
                              "NMR coordinates", "phaseable dimensions", "provenance", "little endian",
                              "highest t-index", "x index", "y index", "z index", "interleaved"};
  for (int i = 0; i < 3000; ++i) {
    // Each round starts from a full dictionary and makes one to four changes, so most entries stay
    // valid and faults are met singly as well as together. A key may be drawn twice; the last
    // change counts.
    PValue s = PValue::Dict();
    s.set("block size", PValue::Integer(4096));
    s.set("type of numbers", PValue::String("float"));
    s.set("raw data file", PValue::String("data.bin"));
    s.set("header size", PValue::Integer(0));
    s.set("block header", PValue::Integer(0));
    s.set("NMR coordinates", PValue::Array());
    s.set("highest t-index", PValue::Integer(1));
    s.set("x index", PValue::Integer(1));
    for (int k = 0, n = 1 + static_cast<int>(pick(4)); k < n; ++k) {
      const char* key = keys[pick(std::size(keys))];
      if (pick(3) == 0) s.remove(key);
      else s.set(key, values[pick(std::size(values))]);
    }
    auto fid = RestoreFID(&s, dir.file("data.vosk"));
    // Refusing a damaged dictionary is a valid outcome; only restored descriptors are checked.
    if (!fid) continue;
    // Whatever value the path entry received, a restored descriptor must name the data file beside
    // the document, not the absolute path from the list.
    EXPECT_EQ(fid->file, dir.file("data.bin"));
    // Zero is allowed here, whereas detection must deliver an index of at least 1.
    EXPECT_GE(fid->Xindex, 0);
    EXPECT_LE(fid->Xindex, 3);
    EXPECT_LE(fid->numberType, kXEasy16);
  }
}
