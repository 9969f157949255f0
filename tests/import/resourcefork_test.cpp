// AppleDouble sidecars and the resource-map parser, on well-formed and hostile bytes.
#include "import/resourcefork.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <random>

#include "import/fid.h"
#include "tests/import/singlefilefixtures.h"
#include "tests/support/testsupport.h"

namespace {

// The two types are interleaved, so a parser that kept this order would put Comm 128 second, where
// Phas 2 is expected.
const std::vector<ResourceEntry> kResources = {
    {"Phas", 1, "", std::string(8, '\x11')},
    {"Comm", 128, "xt", "some text and a tail"},
    {"Comm", 129, "xr", std::string(40, '\x22')},
    {"Phas", 2, "", std::string(8, '\x33')},
};

}  // namespace

TEST(ResourceFork, ResourcesByTypeInIndexOrder) {
  const std::string fork = ResourceFork(kResources);
  // The data of each resource lie inside the bytes that were parsed, so fork has to outlive the
  // result.
  auto resources = ParseResourceMap(fork);
  ASSERT_TRUE(resources);
  ASSERT_EQ(resources->size(), 4u);
  const Resource& first = (*resources)[0];
  EXPECT_EQ(first.type, OSType("Phas"));
  EXPECT_EQ(first.id, 1);
  EXPECT_EQ(first.name, "");
  EXPECT_EQ(first.data, kResources[0].data);
  EXPECT_EQ((*resources)[1].id, 2) << "same type together, in index order";
  EXPECT_EQ((*resources)[2].type, OSType("Comm"));
  EXPECT_EQ((*resources)[2].name, "xt");
  EXPECT_EQ((*resources)[2].data, "some text and a tail");
  EXPECT_EQ((*resources)[3].name, "xr");
  EXPECT_EQ((*resources)[3].data.size(), 40u);
}

// The bytes are damaged in two ways, by cutting at each length and by overwriting. Refusing the
// input is a valid answer; a range that is returned must stay within the buffer it came from.
TEST(ResourceFork, HostileMapsAndSidecarsNeverReadOutside) {
  const std::string fork = ResourceFork(kResources);
  const std::string sidecar = AppleDouble("MR4D", fork);
  // Every prefix: none, or resources lying inside the prefix.
  for (size_t n = 0; n < fork.size(); ++n) {
    // The prefix is copied into a string of its own, so the bounds compared below are exactly
    // those the parser was given.
    std::string cut = fork.substr(0, n);
    auto r = ParseResourceMap(cut);
    if (r)
      for (const Resource& res : *r) ASSERT_TRUE(res.data.data() >= cut.data() && res.data.data() + res.data.size() <= cut.data() + cut.size());
  }
  for (size_t n = 0; n < sidecar.size(); ++n) {
    std::string cut = sidecar.substr(0, n);
    auto e = AppleDoubleEntry(cut, kAppleDoubleResourceFork);
    if (e) ASSERT_LE(e->data() + e->size(), cut.data() + cut.size());
  }
  // Mutated bytes: counts, offsets and lengths at their extremes.
  std::mt19937 random(3141);
  int parsed = 0;
  for (int i = 0; i < 4000; ++i) {
    // Odd rounds damage the bare fork and even rounds the sidecar around it, so both parsers meet
    // damaged input.
    std::string f = i % 2 ? fork : sidecar;
    for (int k = 1 + static_cast<int>(random() % 4); k > 0; --k) {
      size_t at = random() % f.size();
      // One draw in three gives 0xFF, 2 in 9 give 0 and the other 4 in 9 a random byte. The first
      // two push count and offset fields to their limits.
      f[at] = static_cast<char>(random() % 3 == 0 ? 0xFF : random() % 3 == 0 ? 0 : random() % 256);
    }
    std::string bytes = f;
    if (i % 2 == 0) {
      auto e = AppleDoubleEntry(f, kAppleDoubleResourceFork);
      if (!e) continue;
      // The copy ends where the fork ends, so the checks below do not count the rest of the
      // sidecar as valid room.
      bytes = std::string(*e);
    }
    auto r = ParseResourceMap(bytes);
    if (!r) continue;
    ++parsed;
    // A reference in a resource map takes 12 bytes, which limits the count: 1200 bytes may give at
    // most 101 resources, even if a damaged count claims 65535.
    ASSERT_LE(r->size(), bytes.size() / 12 + 1);
    for (const Resource& res : *r) ASSERT_LE(res.data.data() + res.data.size(), bytes.data() + bytes.size());
  }
  // Keeps the loop from passing merely because nearly all inputs were refused.
  EXPECT_GT(parsed, 100);
}

TEST(ResourceFork, FoundBesideInAnArchiveOrInTheAttribute) {
  TempDir dir;
  const std::string fork = ResourceFork(kResources);
  WriteTestFile(dir.file("a"), "data");
  EXPECT_FALSE(ReadResourceFork(dir.file("a")));
  WriteTestFile(dir.file("._a"), AppleDouble("MR4D", fork));
  EXPECT_EQ(ReadResourceFork(dir.file("a")), fork);
  // An unzipped archive keeps the sidecars in a parallel "__MACOSX" tree.
  ASSERT_EQ(::mkdir(dir.file("x").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(dir.file("__MACOSX").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(dir.file("__MACOSX/x").c_str(), 0755), 0);
  WriteTestFile(dir.file("x/b"), "data");
  // The type differs from the one in the sidecar of "a", so the check below tells which sidecar
  // was read.
  WriteTestFile(dir.file("__MACOSX/x/._b"), AppleDouble("MDAT", fork));
  EXPECT_EQ(ReadResourceFork(dir.file("x/b")), fork);
  uint32_t type = 0, creator = 0;
  ASSERT_TRUE(ReadFinderInfo(dir.file("x/b"), type, creator));
  EXPECT_EQ(type, OSType("MDAT"));
  // A sidecar without the fork entry: no fork.
  WriteTestFile(dir.file("._a"), AppleDouble("MR4D", ""));
  EXPECT_FALSE(ReadResourceFork(dir.file("a")));
  // The extended attribute, where the file system keeps user attributes.
  if (::setxattr(dir.file("a").c_str(), "user.com.apple.ResourceFork", fork.data(), fork.size(), 0) != 0)
    GTEST_SKIP() << "no user extended attributes here";
  // The sidecar still lacks a fork at this point, so these bytes can come from the attribute
  // alone. The skip above stands last, after the sidecar checks have run.
  EXPECT_EQ(ReadResourceFork(dir.file("a")), fork);
}
