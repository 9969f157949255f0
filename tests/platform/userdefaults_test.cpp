/*
 * Checks that preferences survive a round trip through their file and that a file is replaced
 * whole or not at all. A later run of the program is played by a second DefaultsStore on the same
 * path, which sees what the first one wrote with synchronize. Each test has its own temporary
 * folder, so the user's real defaults are not touched.
 */
#include <sys/stat.h>

#include <filesystem>

#include "platform/atomicfile.h"
#include "platform/userdefaults.h"
#include "tests/support/testsupport.h"

TEST(UserDefaults, FileStoreKeepsTypesAcrossRuns) {
  TempDir dir;
  std::string path = dir.file("defaults.plist");
  {
    DefaultsStore d(path);
    d.setBool("iPrintFrame", true);
    d.setInteger("iFontSize", 12);
    d.setReal("iFillingFactor", 1.5);
    d.setString("iFontFace", "DejaVu Sans");
    PValue colors = PValue::Array();
    for (int i = 0; i < 3; ++i) colors.append(PValue::Integer(i * 1000));
    d.setObject("iColors", colors);
    ASSERT_TRUE(d.synchronize());
  }
  DefaultsStore again(path);
  // The kinds are compared as well as the values, since a true that came back as the integer 1
  // would have changed its type.
  EXPECT_EQ(again.objectForKey("iPrintFrame")->kind(), PValue::Kind::Boolean);
  EXPECT_EQ(again.objectForKey("iFontSize")->kind(), PValue::Kind::Integer);
  EXPECT_EQ(again.objectForKey("iFillingFactor")->kind(), PValue::Kind::Real);
  EXPECT_EQ(again.boolForKey("iPrintFrame"), true);
  EXPECT_EQ(again.integerForKey("iFontSize"), 12);
  EXPECT_EQ(again.realForKey("iFillingFactor"), 1.5);
  EXPECT_EQ(*again.stringForKey("iFontFace"), "DejaVu Sans");
  EXPECT_EQ(again.objectForKey("iColors")->size(), 3u);
  again.removeObject("iFontSize");
  ASSERT_TRUE(again.synchronize());
  // A third store reads the file afresh, which shows that the removal reached the disk and not
  // just the memory of again.
  EXPECT_FALSE(DefaultsStore(path).hasKey("iFontSize"));
}

TEST(UserDefaults, WritesAtomicallyAndLeavesNoTemporaryFiles) {
  TempDir dir;
  std::string path = dir.file("defaults.plist");
  WriteTestFile(path, "old contents");
  ASSERT_TRUE(WriteFileAtomically(path, "new contents"));
  EXPECT_EQ(ReadTestFile(path), "new contents");
  // A folder that cannot be written to: the write fails and nothing is left half done.
  EXPECT_FALSE(WriteFileAtomically(dir.file("missing/defaults.plist"), "x"));
  // Counts what both writes left behind: only defaults.plist may remain, and a forgotten temporary
  // file would make it two.
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST(UserDefaults, AGarbledFileStartsEmpty) {
  TempDir dir;
  std::string path = dir.file("defaults.plist");
  // Breaks off in the middle of the value's tag. The constructor has to cope with that, and the
  // key read before the break is not kept.
  WriteTestFile(path, "<plist><dict><key>iPrintFrame</key><tru");
  DefaultsStore d(path);
  EXPECT_FALSE(d.hasKey("iPrintFrame"));
}
