// Varian folders and JEOL files through format detection and the point decoder: the road a
// user's file takes when it is opened.
#include <sys/stat.h>

#include "core/preferences.h"
#include "import/decoder.h"
#include "import/detect.h"
#include "tests/import/vendorfixtures.h"
#include "tests/support/testsupport.h"

TEST(VendorDetection, VarianAndJeolDataSetsOpenThroughDetection) {
  SetUpPreferences();
  TempDir dir;
  ScopedRecordingServices services;
  WriteVarianSet(dir.file("exp.fid"), VarianSet{});
  WriteDeltaSet(dir.file("spectrum.jdf"), DeltaSet{});
  WriteDeltaSet(dir.file("spectrum.dat"), DeltaSet{});
  std::string gx;
  // The samples run from -30 to 33 in big-endian order. Small numbers of both signs look plausible
  // in only one byte order, which gives the importer's guess something to work with.
  for (int k = 0; k < 64; ++k) PutBytes(gx, static_cast<uint32_t>(k - 30), 4, false);
  WriteTestFile(dir.file("SAMPLE.GXD"), gx);
  WriteTestFile(dir.file("SAMPLE.GXP"), GXParameters({{"ACQTM", "1"}, {"OBFRQ", "100.5"}, {"OBNUC", "13C"}, {"POINT", "64"}}));
  // The chosen file need not be the data file: "text" inside the Varian folder must lead to its
  // "fid", and the .GXP parameters to the .GXD data.
  struct Case {
    const char* chosen;
    int code;
    const char* label;
    const char* data;
    const char* docName;
    bool loose;
  } cases[] = {
      {"exp.fid", kFormatVarian, "Varian", "exp.fid/fid", "plist.vosk", false},
      {"exp.fid/text", kFormatVarian, "Varian", "exp.fid/fid", "plist.vosk", false},
      {"spectrum.jdf", kFormatJeolDelta, "Jeol Delta", "spectrum.jdf", "spectrum.vosk", true},
      {"spectrum.dat", kFormatJeolDelta, "Jeol Delta", "spectrum.dat", "spectrum.vosk", true},
      {"SAMPLE.GXP", kFormatJeolGX, "Jeol GX", "SAMPLE.GXD", "SAMPLE.vosk", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    Dossier d;
    d.file = d.path = dir.file(c.chosen);
    // The dossier must be filled before ReadXFile gets it, so a failure here ends the test.
    ASSERT_EQ(FillDossier(d), 0);
    XFileResult r = ReadXFile(&d, true);
    ASSERT_TRUE(r.fid);
    EXPECT_EQ(r.format, c.code);
    EXPECT_EQ(r.fid->label, c.label);
    EXPECT_EQ(r.fid->file, dir.file(c.data));
    EXPECT_EQ(r.fid->docName, c.docName);
    EXPECT_EQ(bool(r.fid->flags & kFIDLooseNativeFile), c.loose);
    Spectrum s;
    EXPECT_EQ(ReadFID(*r.fid, s), 0);
    EXPECT_EQ(static_cast<int64_t>(s.Rdata.size()), TotalSize(s));
    if (c.code == kFormatJeolGX) {
      EXPECT_FALSE(r.fid->flags & kFIDLittleEndian) << "big-endian integers, as the guess finds";
      // Real parts are every second integer, so Rdata[1] is the sample with k = 2, and 2 - 30 =
      // -28. A wrong byte order or a non-alternating layout would give another number.
      EXPECT_EQ(s.Rdata[1], -28);
    }
  }
  EXPECT_TRUE(services->alerts.empty());
}
