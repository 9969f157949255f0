// Processed Bruker data stored as sub-matrices are read back into rows.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>

#include "core/preferences.h"
#include "import/decoder.h"
#include "import/detect.h"
#include "tests/support/testsupport.h"

TEST(BrukerProcessed, SubMatricesBackIntoRows) {
  struct Case {
    const char* what;
    // Sizes run from the fastest axis to the slowest; a tile depth of 0 is accepted for a single
    // plane.
    int64_t n[3], tile[3];
    std::vector<float> stored;
    bool ok;
  } cases[] = {
      {"two 2 x 2 tiles of a 4 x 2 plane", {4, 2, 1}, {2, 2, 0}, {0, 1, 4, 5, 2, 3, 6, 7}, true},
      {"tiles two planes deep", {2, 2, 2}, {2, 1, 2}, {0, 1, 4, 5, 2, 3, 6, 7}, true},
      {"whole axes: rows already", {4, 2, 1}, {4, 2, 1}, {0, 1, 2, 3, 4, 5, 6, 7}, true},
      {"an edge that does not divide its axis", {4, 2, 1}, {3, 2, 0}, {7, 6, 5, 4, 3, 2, 1, 0}, false},
  };
  // In the first case the tile 0 1 / 4 5 is stored before 2 3 / 6 7, so untiling must interleave
  // their rows to get 0 to 7. A refused layout must leave the data as it was.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float> data = c.stored;
    EXPECT_EQ(UntileSubMatrices(data, c.n, c.tile), c.ok);
    if (c.ok) EXPECT_EQ(data, (std::vector<float>{0, 1, 2, 3, 4, 5, 6, 7}));
    else EXPECT_EQ(data, c.stored);
  }
}

namespace {

const char* const kCosyFiles[] = {"acqus", "acqu2s", "pdata/1/procs", "pdata/1/proc2s", "pdata/1/2rr"};

// Changes the first match only. A missing match fails the test but still returns the text
// unchanged.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The plane of 1024 x 1024 4-byte values re-stored as 256 x 128 sub-matrices.
std::string Tiled(const std::string& rows) {
  // Each append copies one tile row of 256 values. For r = 0, t = 1, y = 0 it starts at byte 1024
  // and takes 1024 bytes.
  constexpr size_t X = 1024, Y = 1024, tx = 256, ty = 128;
  std::string out;
  out.reserve(rows.size());
  for (size_t r = 0; r < Y / ty; ++r)
    for (size_t t = 0; t < X / tx; ++t)
      for (size_t y = 0; y < ty; ++y) out.append(rows, ((r * ty + y) * X + t * tx) * 4, tx * 4);
  return out;
}

// Failures here don't stop the test: the caller may get an empty Spectrum, which its size check
// then catches.
Spectrum Open(const std::string& folder) {
  Dossier d;
  d.file = d.path = folder + "/acqus";
  EXPECT_EQ(FillDossier(d), 0);
  ScopedRecordingServices services;
  XFileResult r = ReadXFile(&d, false);
  Spectrum s;
  EXPECT_TRUE(r.fid);
  if (r.fid) EXPECT_EQ(ReadFID(*r.fid, s), 0);
  return s;
}

}  // namespace

TEST(BrukerProcessed, RetiledCosyDecodesLikeTheOriginal) {
  REQUIRE_SHARED_DATA("bruker/cyclosporin_cosy/1/pdata/1/2rr");
  SetUpPreferences();
  TempDir dir;
  for (const char* copy : {"plain", "tiled"}) {
    const std::string root = dir.file(copy);
    // mkdir makes one level at a time, so parents come first; the empty entry makes the root
    // itself.
    for (const char* sub : {"", "/pdata", "/pdata/1"}) ASSERT_EQ(::mkdir((root + sub).c_str(), 0755), 0);
    for (const char* name : kCosyFiles) {
      std::string bytes = ReadTestFile(SharedDataPath("bruker/cyclosporin_cosy/1/") + name);
      if (std::string(copy) == "tiled") {
        // The tile edges in both parameter files must change together with the data, or the
        // decoder would untile with the wrong shape. At 1024 the tile spans the whole axis, so the
        // plain copy is already in rows.
        if (std::string(name) == "pdata/1/procs") bytes = Replace(bytes, "##$XDIM= 1024", "##$XDIM= 256");
        if (std::string(name) == "pdata/1/proc2s") bytes = Replace(bytes, "##$XDIM= 1024", "##$XDIM= 128");
        if (std::string(name) == "pdata/1/2rr") bytes = Tiled(bytes);
      }
      WriteTestFile(root + "/" + name, bytes);
    }
  }
  Spectrum plain = Open(dir.file("plain")), tiled = Open(dir.file("tiled"));
  ASSERT_EQ(plain.Rdata.size(), 1024u * 1024u);
  // Comparing inside EXPECT_TRUE keeps a failure from printing the vectors.
  EXPECT_TRUE(plain.Rdata == tiled.Rdata);
  // Two equally wrong decodes would still match each other, so the highest point is also checked
  // against a known position. Its index splits into column (top % 1024) and row (top / 1024).
  const size_t top = std::max_element(tiled.Rdata.begin(), tiled.Rdata.end()) - tiled.Rdata.begin();
  EXPECT_NEAR(IndexToPpm(tiled.frame[tiled.Xindex], int64_t(top % 1024)), 3.043, 0.005);
  EXPECT_NEAR(IndexToPpm(tiled.frame[tiled.Yindex], int64_t(top / 1024)), 3.043, 0.005);
}
