// Dropped files and folders: which URLs and paths can be opened as guests.
#include <gtest/gtest.h>

#include <filesystem>

#include "document/clipboard.h"
#include "document/guest.h"
#include "document/pasteitems.h"
#include "tests/document/windowdocument.h"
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


// A dropped data set becomes a guest of the document it was dropped on: an overlay the document
// owns, or a replica box on a container. Anything that cannot be opened adds nothing.
TEST(DroppedFiles, ADroppedDataSetBecomesAGuest) {
  REQUIRE_SHARED_DATA("bruker/cyclosporin_1h/1");
  TempDir data;
  // A copy: guests owned by a document are saved beside their data when it goes.
  const std::string folder = data.file("h1");
  std::filesystem::copy(SharedDataPath("bruker/cyclosporin_1h"), folder, std::filesystem::copy_options::recursive);
  WriteTestFile(data.file("garbage.txt"), "not a spectrum\n");
  std::filesystem::create_directory(data.file("empty"));
  auto drop = [](NMRdocument& doc, const std::string& url) {
    MemoryPasteboard pb;
    pb.put(1, kFileURLFlavour, Bytes(url.begin(), url.end()), false);
    PageRect at{100, 100, 0, 0};
    return IsPasteboardGood(pb, 2, &at, &doc);
  };
  for (bool container : {false, true}) {
    SCOPED_TRACE(container ? "container" : "spectrum");
    WindowDocument host;
    if (container) host->flags |= kDocReplicaContainer;
    for (const std::string& refused : {std::string("https://example.org/h1/1"), "file://" + data.file("garbage.txt"),
                                       "file://" + data.file("empty"), "file://" + folder + "/missing"})
      EXPECT_FALSE(drop(*host, refused)) << refused;
    EXPECT_TRUE(host->guests->empty());
    EXPECT_TRUE(host.services->alerts.empty());
    ASSERT_TRUE(drop(*host, "file://" + folder + "/1"));
    ASSERT_EQ(host->guests->size(), 1u);
    const Guest& g = *host->guests->front();
    ASSERT_TRUE(g.document);
    EXPECT_TRUE(g.adopted) << "opened for the document, which owns it";
    EXPECT_EQ(DocumentPath(*g.document), folder + "/1/fid");
    EXPECT_EQ(g.replica, container ? 1 : 0);
    EXPECT_EQ(g.verticalOffset, container ? 40 : 0);
    EXPECT_TRUE(host->flags & kDocOwnsOverlays);
    EXPECT_FALSE(host->flags & kDocPasting);
    EXPECT_FALSE(drop(*host, "file://" + folder + "/1")) << "already its guest";
    EXPECT_EQ(host->guests->size(), 1u);
  }
  EXPECT_FALSE(std::filesystem::exists(SharedDataPath("bruker/cyclosporin_1h/1/plist.vosk")));
}

}  // namespace
