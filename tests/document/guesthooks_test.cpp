// The guests as the program reaches them once their hooks are installed: the tools on the replica
// boxes of a container, the keys on the first guest and extraction followed by the guests.
#include <gtest/gtest.h>

#include "document/documenthooks.h"
#include "document/extraction.h"
#include "document/guest.h"
#include "document/inputhooks.h"
#include "document/tool.h"
#include "document/toolhooks.h"
#include "document/tools.h"
#include "platform/recordingcontext.h"
#include "tests/document/mousefixture.h"
#include "tests/document/windowdocument.h"

namespace {

struct ScopedGuestHooks {
  InputHooks input = TheInputHooks();
  ToolHooks tools = TheToolHooks();
  ScopedGuestHooks() { InstallGuestHooks(); }
  ~ScopedGuestHooks() {
    InstallInputHooks(std::move(input));
    InstallToolHooks(std::move(tools));
  }
};

// A container of replica boxes holding the page of another window's document, at zoom 1.
struct Container {
  ScopedGuestHooks hooks;
  WindowDocument host, other;
  ScopedMouseScript mouse;
  int savedTool = gTool;
  Container() {
    host->flags |= kDocReplicaContainer;
    host->zoom = 1;
    EXPECT_EQ(AddGuest(*host, *other), 1);
    other->pageWidth = 200;
    other->pageHeight = 100;
    other->zoom = 1;
  }
  ~Container() { gTool = savedTool; }
  Guest& box() { return *host->guests->front(); }
  void drag(int tool, PagePoint from, PagePoint to) {
    gTool = tool;
    mouse->drag((from.x + to.x) / 2, (from.y + to.y) / 2);
    mouse->drag(to.x, to.y);
    mouse->release(to.x, to.y);
    DoContentClick(*host, 0, 1, from);
  }
};

TEST(GuestHooks, ToolsMoveResizeAndOpenReplicaBoxes) {
  Container c;
  // Any tool of the spectrum acts as the arrow on a container: a drag inside moves the box.
  c.drag(kToolIntegral, {140, 90}, {170, 110});
  EXPECT_EQ(c.box().horizontalOffset, 70);
  EXPECT_EQ(c.box().verticalOffset, 60);
  // Its right edge (now at x = 270) resizes the document's window.
  c.drag(kToolArrow, {269, 110}, {330, 110});
  EXPECT_EQ(c.other.window.content.width, 260);
  EXPECT_EQ(c.box().horizontalOffset, 70);
  // A double click on it brings the window to the front; beside it, nothing.
  const int shown = c.other.window.shown;
  DoContentClick(*c.host, 0, 2, {100, 100});
  EXPECT_EQ(c.other.window.shown, shown + 1);
  DoContentClick(*c.host, 0, 2, {500, 300});
  EXPECT_EQ(c.other.window.shown, shown + 1);
}

TEST(GuestHooks, KeysReachTheFirstGuest) {
  ScopedGuestHooks hooks;
  WindowDocument host, other;
  ASSERT_EQ(AddGuest(*host, *other), 1);
  auto overlay = NewNMRdocument(TwoLines(host.dir), false);
  ASSERT_TRUE(overlay);
  AdoptGuest(*host, std::move(overlay));
  hook::ModifyFirstGuest(*host, 2, 5);
  const Guest& first = *host->guests->front();
  EXPECT_FLOAT_EQ(first.amplification, 2);
  EXPECT_EQ(first.horizontalOffset, 5);
  // The stacking offset of the overlays, from the last entry to the first.
  TheToolHooks().setProgressiveOffset(*host, 12);
  EXPECT_EQ(host->guests->back()->verticalOffset, 12);
  EXPECT_EQ(first.verticalOffset, 24);
  RecordingDrawContext ctx;
  hook::HiliteUfo(*host, ctx);
  EXPECT_EQ(ctx.opsOf(DrawOp::Kind::Stroke).size(), 1u) << "the one replica box";
}

// Guests whose three frames match the host's take the same rows, and leave them with it; others
// stay as they are.
TEST(GuestHooks, GuestsOfTheSameKindFollowAnExtraction) {
  ScopedGuestHooks hooks;
  WindowDocument host(CrossPeaks);
  auto same = NewNMRdocument(CrossPeaks(host.dir), false);
  TempDir other;
  auto carbon = NewNMRdocument(docfixture::TwoD(other.file("ser"), {128, 6000, 500, 4.7, 1, 'H', 0.02},
                                                 {64, 20000, 125.7, 80, 13, 'C', 0.02}, {{{1000, 1}, {-700, 1}}}),
                                false);
  ASSERT_TRUE(same && carbon);
  NMRdocument* follower = same.get();
  NMRdocument* stays = carbon.get();
  Page* followerPage = follower->page;
  AdoptGuest(*host, std::move(carbon));
  AdoptGuest(*host, std::move(same));
  host->yMarks = {4.7};
  Extract(*host, 0);
  ASSERT_TRUE(host->spectrum->father);
  ASSERT_TRUE(follower->spectrum->father);
  EXPECT_EQ(follower->spectrum->Yindex, 0) << "a row";
  EXPECT_EQ(follower->spectrum->Rdata.size(), host->spectrum->Rdata.size());
  EXPECT_NE(follower->page, followerPage) << "on a page of its own";
  EXPECT_FALSE(stays->spectrum->father);

  // Leaving the extract and extracting again with the kept recipe.
  ASSERT_TRUE(LetExtractDie(*host, true));
  ASSERT_TRUE(host->spectrum->father);
  EXPECT_TRUE(follower->spectrum->father);
  ASSERT_TRUE(LetExtractDie(*host, false));
  EXPECT_FALSE(host->spectrum->father);
  EXPECT_FALSE(follower->spectrum->father);
  EXPECT_EQ(follower->page, followerPage) << "its old page back";
  EXPECT_FALSE(stays->spectrum->father);
}

}  // namespace
