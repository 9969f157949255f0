/*
 * Runs the platform services against doubles that record instead of acting, so no alert, sound or
 * browser appears. ScopedRecordingServices collects the calls in lists and holds posted work until
 * a test calls runPosted, which makes one turn of the event loop an explicit step. The pasteboard
 * test installs an in-memory pasteboard for the whole process and has to uninstall it at the end.
 * Only the help pages and HugeString touch real files.
 */
#include "platform/pasteboard.h"
#include "platform/services.h"
#include "tests/support/testsupport.h"

namespace {

// Keeps the mask of every redraw, so a test sees both how often it was called and which bits were
// merged.
struct CountingTarget : RedrawTarget {
  std::vector<int> calls;
  void redraw(int mask) override { calls.push_back(mask); }
};

}  // namespace

TEST(Services, RecordingDoublesRecordTheirCalls) {
  ScopedRecordingServices rec;
  RunSimpleAlert("Failed to Read the file", "This Bruker file seems incoherent");
  PlaySound("Ping");
  // Without a name the sound is recorded as an empty string.
  PlaySound();
  SetCursor(30);
  SetCursor(0);
  ASSERT_EQ(rec->alerts.size(), 1u);
  EXPECT_EQ(rec->alerts[0].title, "Failed to Read the file");
  EXPECT_EQ(rec->alerts[0].message, "This Bruker file seems incoherent");
  EXPECT_EQ(rec->sounds, (std::vector<std::string>{"Ping", ""}));
  EXPECT_EQ(rec->cursors, (std::vector<int>{30, 0}));
}

TEST(Services, RedrawRequestsMergeUntilTheNextLoopTurn) {
  ScopedRecordingServices rec;
  CountingTarget a, b;
  RequestRedraw(&a, 1);
  RequestRedraw(&a, 2);
  RequestRedraw(&b, 4);
  RequestRedraw(nullptr, 7);  // a window-less document: nothing, no failure
  RequestRedraw(&b, 0);
  EXPECT_TRUE(a.calls.empty()) << "never inside the call";
  EXPECT_EQ(rec->posted.size(), 1u) << "one flush per batch";
  rec->runPosted();
  // The masks of one target are combined bit by bit: 1 | 2 = 3 for a, and 4 | 0 = 4 for b.
  EXPECT_EQ(a.calls, (std::vector<int>{3}));
  EXPECT_EQ(b.calls, (std::vector<int>{4}));
  {
    CountingTarget gone;
    RequestRedraw(&gone, 1);
  }  // destroyed with a redraw pending
  // The request of the destroyed target must not be carried out, and a, already served, is not
  // redrawn a second time.
  rec->runPosted();
  EXPECT_EQ(a.calls.size(), 1u);
}

TEST(Services, HelpPagesComeFromTheHelpFolder) {
  ScopedRecordingServices rec;
  EXPECT_TRUE(OpenHelpAtPage("index.html"));
  ASSERT_EQ(rec->opened.size(), 1u);
  EXPECT_NE(rec->opened[0].find("/help/index.html"), std::string::npos);
  EXPECT_FALSE(OpenHelpAtPage("task/no-such-page.html"));
  // Climbing out of the help folder is refused even where the file exists. Like the missing page,
  // it raises an alert and opens nothing.
  EXPECT_FALSE(OpenHelpAtPage("../../etc/passwd"));
  ASSERT_EQ(rec->alerts.size(), 2u);
  EXPECT_NE(rec->alerts[0].message.find("task/no-such-page.html"), std::string::npos);
  EXPECT_EQ(rec->opened.size(), 1u);
}

// All line ends at the end go, however many, while those inside stay: "a\r\nb\n" keeps its first
// one. An empty file gives an empty string, a missing one no value at all.
TEST(Services, HugeStringDropsTrailingLineEnds) {
  TempDir dir;
  struct Case {
    const char* content;
    const char* text;
  } cases[] = {{"abc\r\n\r\n", "abc"}, {"", ""}, {"a\r\nb\n", "a\r\nb"}, {"\n\n", ""}, {"x", "x"}};
  for (const auto& c : cases) {
    WriteTestFile(dir.file("f"), c.content);
    auto s = HugeString(dir.file("f"));
    ASSERT_TRUE(s);
    EXPECT_EQ(*s, c.text);
  }
  EXPECT_FALSE(HugeString(dir.file("missing")));
}

TEST(Pasteboard, TextGoesOutAndComesBackInMemory) {
  InstallPasteboard(std::make_unique<MemoryPasteboard>());
  int told = 0;
  // The watcher refers to the local counter, so it has to be removed before the test returns.
  int token = AddClipboardWatcher([&told] { ++told; });
  EXPECT_EQ(CopyThisText("7.261\t100.0\n"), 0);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(TextFromClipboard(), "7.261\t100.0\n");
  auto items = GetPasteboard()->items();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].id, 1u);
  EXPECT_EQ(items[0].flavours[0].type, kMacPlainText);
  // The clipboard is left alone and the watcher is not told, yet the result is still 0, as for a
  // success.
  EXPECT_EQ(CopyThisText(nullptr, 3), 0);  // null bytes: nothing happens
  EXPECT_EQ(told, 1);
  RemoveClipboardWatcher(token);

  // Only a picture on the clipboard: no text.
  GetPasteboard()->clear();
  GetPasteboard()->put(1, "public.png", Bytes{0x89, 'P', 'N', 'G'}, false);
  EXPECT_FALSE(TextFromClipboard());
  InstallPasteboard(nullptr);
}
