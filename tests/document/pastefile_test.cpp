// Dropped files and folders: which URLs and paths can be opened as guests.
#include <gtest/gtest.h>

#include "document/pasteitems.h"
#include "tests/support/testsupport.h"

namespace {

TEST(DroppedFiles, OnlyLocalFileURLs) {
  struct Case {
    const char* url;
    const char* path;  // none: refused
  } cases[] = {
      {"file:///data/a%20b/fid", "/data/a b/fid"},
      {"file://localhost/data/1", "/data/1"},
      {"file://otherhost/data/1", nullptr},
      {"https://example.org/fid", nullptr},
      {"file:relative/fid", nullptr},
      {"file:///data/%00fid", nullptr},
      {"file:///data/%4", nullptr},
      {"file:///data/fid?x=1", nullptr},
  };
  for (const auto& c : cases) {
    const auto path = LocalFilePath(c.url);
    if (c.path) EXPECT_EQ(path.value_or("-"), c.path) << c.url;
    else EXPECT_FALSE(path) << c.url;
  }
}

TEST(DroppedFiles, FilesAndDataSetFoldersCanBeGuestsOtherFoldersNot) {
  TempDir dir;
  WriteTestFile(dir.file("fid"), "x");
  EXPECT_TRUE(CanBeGuest(dir.file("fid")));
  EXPECT_FALSE(CanBeGuest(dir.path()));  // a folder of nothing
  EXPECT_FALSE(CanBeGuest(dir.file("missing")));
  WriteTestFile(dir.file("plist.vosk"), "<plist/>");
  EXPECT_TRUE(CanBeGuest(dir.path()));
  if (SharedDataExists("bruker/cyclosporin_1h/1")) EXPECT_TRUE(CanBeGuest(SharedDataPath("bruker/cyclosporin_1h/1")));
}

}  // namespace
