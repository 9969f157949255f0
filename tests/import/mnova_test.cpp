// MestReNova documents built by the test writer, opened the user's way: the walk to the first NMR
// item, the choice between the processed and the time-domain record, the nucleus, and documents
// whose lengths or flags are garbage.
#include <chrono>

#include "core/preferences.h"
#include "tests/import/vendorwriters.h"
#include "tests/support/testsupport.h"

namespace {

// A 13C time-domain record of 4 complex points and a processed 1H record of 8 real points.
MnovaDocument TwoRecords() {
  MnovaDocument doc;
  MnovaRecord& p = doc.processed;
  p.realOnly = 1;
  p.slots[1] = {"1H", -2, -400.0f, 400.0f, 4000.0f, 0.5f, 8};
  for (int k = 0; k < 8; ++k) p.points.push_back(100.0f + k);
  MnovaRecord& t = doc.timeDomain;
  t.tIndex = 1;
  t.dataFlags = 0;  // big-endian points
  t.slots[1] = {"13C", -2, 1006.0f, 100.6f, 25150.0f, 0.0f, 4};
  for (int k = 0; k < 4; ++k) {
    t.points.push_back(static_cast<float>(k));
    t.points.push_back(-0.5f * static_cast<float>(k));
  }
  return doc;
}

class Mnova : public ::testing::Test {
 protected:
  void SetUp() override { SetUpPreferences(); }
  void TearDown() override { global->flags &= ~kPrefReadProcessedData; }
  OpenedFile open(const MnovaDocument& doc) {
    WriteTestFile(dir.file("doc.mnova"), MnovaBytes(doc));
    return OpenAsUser(dir.file("doc.mnova"));
  }
  TempDir dir;
  ScopedRecordingServices services;
};

}  // namespace

TEST_F(Mnova, TheRecordChoiceFollowsTheProcessedDataPreference) {
  MnovaDocument doc = TwoRecords();
  doc.pages = {{7, 3}, {12, 109, 109}};  // text items first; the NMR item is on page 2
  OpenedFile raw = open(doc);
  ASSERT_TRUE(raw.result.fid);
  ASSERT_EQ(raw.status, 0);
  const FID& t = *raw.result.fid;
  EXPECT_EQ(t.label, "MestReNova");
  EXPECT_TRUE(t.flags & kFIDLooseNativeFile);
  EXPECT_EQ(t.flags & (kFIDLittleEndian | kFIDRealOnly), 0u);
  EXPECT_EQ(t.tIndex, 1);
  EXPECT_EQ(t.frame[1].pts, 4);
  EXPECT_FLOAT_EQ(t.frame[1].MHz, 100.6f);
  EXPECT_FLOAT_EQ(t.frame[1].start, 10.0f);
  EXPECT_FLOAT_EQ(t.frame[1].range, 250.0f);
  EXPECT_EQ(t.FTpref[1], 32) << "time value 0";
  EXPECT_EQ(t.frame[1].timeshift, 0.0f);
  EXPECT_EQ(t.frame[1].mass, 13);
  EXPECT_EQ(t.frame[1].atom, 'C');
  EXPECT_EQ(t.frame[1].lower, 0);
  ASSERT_EQ(raw.spectrum.Rdata.size(), 4u);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(raw.spectrum.Rdata[k], static_cast<float>(k));
    EXPECT_EQ(raw.spectrum.Idata[k], -0.5f * static_cast<float>(k));
  }

  global->flags |= kPrefReadProcessedData;
  OpenedFile processed = open(doc);
  ASSERT_TRUE(processed.result.fid);
  ASSERT_EQ(processed.status, 0);
  const FID& p = *processed.result.fid;
  EXPECT_EQ(p.flags & (kFIDLittleEndian | kFIDRealOnly), kFIDLittleEndian | kFIDRealOnly);
  EXPECT_EQ(p.tIndex, 0) << "the value written after the records";
  EXPECT_EQ(p.frame[1].pts, 8);
  EXPECT_FLOAT_EQ(p.frame[1].timeshift, -0.5f);
  EXPECT_EQ(p.FTpref[1], 1);
  EXPECT_EQ(p.frame[1].mass, 1);
  EXPECT_EQ(p.frame[1].atom, 'H');
  ASSERT_EQ(processed.spectrum.Rdata.size(), 8u);
  EXPECT_EQ(processed.spectrum.Rdata[7], 107.0f);
  EXPECT_TRUE(services->alerts.empty());
}

TEST_F(Mnova, NucleusTextsAndFlagBytes) {
  struct Case {
    const char* nucleus;
    int32_t bytes;
    int8_t dataFlags;
    uint8_t mass, atom, lower;
  } cases[] = {
      {"29Si", -2, 0, 29, 'S', 0},   // only "29S" lies in the six bytes looked at
      {"1H", 300, 1, 1, 'H', 0},     // a 300-byte text: 255 kept, the walk goes on after it
      {"19F", -2, -1, 19, 'F', 0},   // every flag bit set: only the byte order is taken
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nucleus);
    MnovaDocument doc = TwoRecords();
    doc.timeDomain.slots[1].nucleus = c.nucleus;
    doc.timeDomain.slots[1].nucleusBytes = c.bytes;
    doc.timeDomain.dataFlags = c.dataFlags;
    OpenedFile o = open(doc);
    ASSERT_TRUE(o.result.fid);
    ASSERT_EQ(o.status, 0);
    const FID& f = *o.result.fid;
    EXPECT_EQ(f.frame[1].mass, c.mass);
    EXPECT_EQ(f.frame[1].atom, c.atom);
    EXPECT_EQ(f.frame[1].lower, c.lower);
    EXPECT_EQ(f.frame[1].pts, 4);
    EXPECT_EQ(f.flags & ~(kFIDLooseNativeFile), static_cast<uint32_t>(c.dataFlags & 1)) << std::hex << f.flags;
    EXPECT_EQ(o.spectrum.Rdata[3], 3.0f);
  }
}

TEST_F(Mnova, ARecordWithoutPointsFallsBackOnTheProcessedOneOrNothing) {
  MnovaDocument doc = TwoRecords();
  doc.timeDomain.hasPoints = false;
  OpenedFile o = open(doc);
  ASSERT_TRUE(o.result.fid);
  ASSERT_EQ(o.status, 0);
  EXPECT_NE(o.result.fid->header, 0u);
  EXPECT_EQ(o.result.fid->frame[1].pts, 8);
  EXPECT_EQ(o.spectrum.Rdata[0], 100.0f);

  doc.processed.hasPoints = false;
  OpenedFile none = open(doc);
  EXPECT_FALSE(none.result.fid);
  ASSERT_EQ(services->alerts.size(), 1u);
  EXPECT_EQ(services->alerts[0].message, "This MestReNova file seems incoherent");
}

TEST_F(Mnova, DocumentsWithoutASpectrumOrWithGarbageLengthsGiveNone) {
  const std::string good = MnovaBytes(TwoRecords());
  MnovaDocument textOnly = TwoRecords();
  textOnly.pages = {{7}, {3, 4}};
  MnovaDocument noDimensions = TwoRecords();
  noDimensions.timeDomain.dimensions = 0;
  // Counts of two thousand million pages or items over blocks of no length: the walk gives up.
  BigEndianBytes head;
  head.Fill(27).Block().Block().Block().Int(0).Block().Block().Int(0);
  const std::string manyPages = BigEndianBytes(head).Int(0x7fffffff).Int(0).Fill(1 << 20, '\0').str();
  const std::string manyItems = BigEndianBytes(head).Int(1).Int(0).Block().Int(0).Block().Block().Fill(16).Block().Int(0)
                                    .Int(0x7fffffff).Int(0).Fill(1 << 20, '\0').str();
  std::vector<std::string> files = {MnovaBytes(textOnly), MnovaBytes(noDimensions), good.substr(0, good.size() - 9),
                                    manyPages, manyItems};
  // Every length word of the file set to garbage in turn: huge, negative, or looping back.
  for (size_t at = 27; at + 4 <= 400; at += 4)
    for (uint32_t v : {0x7fffffffu, 0xfffffff0u, 0xfffffff8u}) {
      std::string f = good;
      for (int i = 0; i < 4; ++i) f[at + i] = static_cast<char>(v >> (24 - 8 * i));
      files.push_back(f);
    }
  const auto began = std::chrono::steady_clock::now();
  int refused = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    WriteTestFile(dir.file("bad.mnova"), files[i]);
    OpenedFile o = OpenAsUser(dir.file("bad.mnova"));
    if (i < 5) EXPECT_FALSE(o.result.fid) << i;
    if (!o.result.fid) ++refused;
    else EXPECT_EQ(o.status, 0) << "what is accepted decodes";
  }
  EXPECT_GT(refused, static_cast<int>(files.size()) / 2);
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(20));
}
