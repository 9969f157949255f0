// Guests: saved links and their paths, the list, replica boxes, matching axes and the drawing of
// overlays.
#include <gtest/gtest.h>

#include "document/guest.h"
#include "platform/recordingcontext.h"
#include "tests/document/savedfixture.h"
#include "tests/document/windowdocument.h"

namespace {

TEST(GuestPath, LinksResolveOnlyBelowACommonFolder) {
  const std::string host = "/d/a/b/1/fid";
  struct Case {
    int64_t levels;
    const char* sub;
    std::optional<std::string> path;
  };
  const Case cases[] = {
      {1, "/ser", "/d/a/b/1/ser"},
      {2, "/2/fid", "/d/a/b/2/fid"},
      {4, "/x/1/fid", "/d/x/1/fid"},
      {5, "/x/1/fid", std::nullopt},  // the root
      {0, "/fid", std::nullopt},
      {9, "/fid", std::nullopt},
      {-1, "/fid", std::nullopt},
      {1, "/../../etc/x", std::nullopt},
      {2, "/2/./fid", std::nullopt},
      {2, "/2//fid", std::nullopt},
      {2, "/2/fid/", std::nullopt},
      {2, "2/fid", std::nullopt},
      {2, "/", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(GuestPath(host, c.levels, c.sub), c.path) << c.levels << " " << c.sub;
  EXPECT_EQ(GuestPath(host, 2, std::string("/2/f\0d", 6)), std::nullopt);

  // The writer's link reads back to the guest's path.
  for (const std::string guest : {"/d/a/b/2/fid", "/d/a/b/1/ser", "/d/other/x.jdf"}) {
    auto link = GuestLink(host, guest);
    ASSERT_TRUE(link) << guest;
    EXPECT_EQ(GuestPath(host, link->first, link->second), guest);
  }
  EXPECT_EQ(GuestLink(host, "/e/x/fid"), std::nullopt) << "no common folder but the root";
}

// Saved links open through ProcessFile; a link that does not resolve, or resolves to the host,
// is dropped; more than 20 links open as owned overlays.
TEST(GuestFromProperty, OpensTheLinksItCanAndCountsTheRest) {
  ScopedDocumentHooks hooks;
  std::vector<std::string> asked;
  hooks->processFile = [&](const std::string& path, int, NMRdocument* host) {
    asked.push_back(path);
    EXPECT_TRUE(host);
    return OpenedDocument(std::make_unique<NMRdocument>());
  };
  NMRdocument host;
  host.fid = std::make_unique<FID>();
  host.fid->file = "/d/a/b/1/fid";
  auto link = [](int64_t levels, const std::string& sub) {
    PValue d = PValue::Dict();
    d.set("sub-path", PValue::String(sub));
    d.set("levels up", PValue::Integer(levels));
    d.set("amplification", PValue::Real(2.5));
    d.set("vertical offset", PValue::Integer(-12));
    d.set("horizontal offset", PValue::Real(7));
    return d;
  };
  PValue links = PValue::Array();
  links.append(link(2, "/2/fid"));
  links.append(link(1, "/fid"));  // the host itself
  links.append(link(9, "/x"));
  PValue replica = link(2, "/3/fid");
  replica.set("replica", PValue::Boolean(false));  // present, whatever its value
  links.append(replica);
  bool owned = false;
  int dropped = 0;
  GuestList guests = GuestFromProperty(links, host, owned, &dropped);
  EXPECT_EQ(asked, (std::vector<std::string>{"/d/a/b/2/fid", "/d/a/b/3/fid"}));
  ASSERT_EQ(guests.size(), 2u);
  EXPECT_EQ(dropped, 2);
  EXPECT_FALSE(owned);
  EXPECT_FLOAT_EQ(guests[0]->amplification, 2.5f);
  EXPECT_EQ(guests[0]->verticalOffset, -12);
  EXPECT_EQ(guests[0]->horizontalOffset, 7);
  EXPECT_EQ(guests[0]->replica, 0);
  EXPECT_EQ(guests[1]->replica, 1);
  EXPECT_TRUE(guests[0]->adopted) << "a document opened for the host goes with it";

  PValue many = PValue::Array();
  for (int i = 0; i < 21; ++i) many.append(link(2, "/" + std::to_string(i + 2) + "/fid"));
  EXPECT_EQ(GuestFromProperty(many, host, owned).size(), 21u);
  EXPECT_TRUE(owned);
  hooks->processFile = [](const std::string&, int, NMRdocument*) { return OpenedDocument(); };
  EXPECT_TRUE(GuestFromProperty(many, host, owned).empty());
  EXPECT_FALSE(owned) << "none could be opened";
}

TEST(Guests, TheListKeepsOneEntryPerDocument) {
  WindowDocument host, other;
  EXPECT_EQ(AddGuest(*host, *other), 1);
  EXPECT_EQ(AddGuest(*host, *other), 0) << "already a guest";
  EXPECT_EQ(AddGuest(*host, *host), 0) << "no document is its own guest";
  ASSERT_EQ(host->guests->size(), 1u);
  const Guest& g = *host->guests->front();
  EXPECT_EQ(g.replica, 1);
  EXPECT_EQ(g.verticalOffset, 40);
  NMRdocument windowless;
  EXPECT_EQ(AddGuest(*host, windowless), 0);
  other->flags |= kDocReplicaContainer;
  WindowDocument third;
  third->flags |= kDocReplicaContainer;
  EXPECT_EQ(AddGuest(*host, *third), 0) << "a container";
  EXPECT_EQ(ForgetGuest(*host->guests, &windowless), 0);
  EXPECT_EQ(host->guests->size(), 1u);
  // Closing the guest's document takes it out of every list.
  DisposeDocument(*other);
  EXPECT_TRUE(host->guests->empty());

  GuestList list;
  for (int i = 0; i < 3; ++i) list.push_back(std::make_unique<Guest>());
  SetProgressiveOffset(list, 10);
  EXPECT_EQ(list[2]->verticalOffset, 10);
  EXPECT_EQ(list[0]->verticalOffset, 30);
  EXPECT_EQ(FirstOffset(list), 10);
  ModifyGuest(list, 2, 5);
  EXPECT_FLOAT_EQ(list[0]->amplification, 2);
  EXPECT_EQ(list[0]->horizontalOffset, 5);
}

TEST(ReplicaBoxes, HitResizeAndMove) {
  WindowDocument host, other;
  ASSERT_EQ(AddGuest(*host, *other), 1);
  other->pageWidth = 200;
  other->pageHeight = 100;
  struct Case {
    double x, y;
    int code, edge;
  };
  // The box spans (40, 40) - (240, 140).
  const Case cases[] = {{140, 90, 9, 0},  {239, 90, 7, 5}, {140, 139, 6, 2}, {41, 90, 7, 3},
                        {140, 41, 6, 4},  {38, 38, 7, 3},  {243, 90, 0, 0},  {140, 37, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(HitUfo(*host, c.x, c.y), c.code);
    if (c.code) EXPECT_EQ(host->selection.Zmin, c.edge);
  }
  HitUfo(*host, 140, 90);
  EXPECT_EQ(HitReplica(), other.doc.get());
  MoveUfo(*host, 10, -5);
  EXPECT_EQ(host->guests->front()->horizontalOffset, 50);
  EXPECT_EQ(host->guests->front()->verticalOffset, 35);

  // Sizes stay within 64 x 64 and 2000 x 1000 points.
  NMRdocument box;
  const int sizes[][4] = {{10, 5000, 64, 1000}, {3000, 10, 2000, 64}, {300, 200, 300, 200}};
  for (const auto& s : sizes) {
    ResizeUfo(box, s[0], s[1]);
    EXPECT_EQ(box.pageWidth, s[2]);
    EXPECT_EQ(box.pageHeight, s[3]);
  }
  ResizeUfo(box, 0, 128);
  EXPECT_EQ(box.pageWidth, 600);
  EXPECT_EQ(box.pageHeight, 400);
  ResizeUfo(*other, 0, 65);
  EXPECT_EQ(other->window->contentRect().width, std::round(200 * 65 / 64.0)) << "a window takes the size";
}

TEST(GuestAxes, MatchingFramesAndTheVerticalTrace) {
  NMRFrame proton;
  proton.mass = 1;
  proton.atom = 'H';
  proton.MHz = 500;
  proton.range = 10;
  proton.start = -0.5;
  struct Case {
    double MHz, range;
    uint8_t mass;
    bool matches;
  };
  const Case cases[] = {{504.5, 10, 1, true}, {505.5, 10, 1, false}, {495.5, 10.49, 1, true},
                        {500, 10.51, 1, false}, {500, 10, 13, false}};
  for (const Case& c : cases) {
    NMRFrame a = proton;
    a.MHz = static_cast<float>(c.MHz);
    a.range = static_cast<float>(c.range);
    a.mass = c.mass;
    double shift = 0;
    EXPECT_EQ(MatchingFrame(a, proton, shift), c.matches) << c.MHz << " " << c.range;
  }
  NMRFrame a = proton;
  a.start = 0.5;
  a.range = 10.2f;
  double shift = 0;
  ASSERT_TRUE(MatchingFrame(a, proton, shift));
  EXPECT_NEAR(shift, 1.1, 1e-6) << "the difference of the centres";

  NMRFrame carbon = proton;
  carbon.mass = 13;
  carbon.atom = 'C';
  carbon.MHz = 125.7f;
  NMRFrame index = proton;
  index.mass = 0;
  index.atom = '.';
  Spectrum guest;
  guest.Xindex = 1;
  guest.frame[1] = proton;
  EXPECT_FALSE(BetterVertical(proton, carbon, guest)) << "a proton trace on a proton-carbon map";
  EXPECT_TRUE(BetterVertical(carbon, proton, guest));
  guest.frame[1].mass = 0;
  EXPECT_FALSE(BetterVertical(proton, index, guest));
  NMRFrame unknown = proton;
  unknown.mass = 0;
  unknown.atom = 'X';
  EXPECT_TRUE(BetterVertical(carbon, unknown, guest)) << "closer to Y than to X";
}

// A 1D guest on a 2D host: a trace above (or below) the map and a rotated one beside it.
TEST(DrawGuests, TracesOfAOneDimensionalGuest) {
  struct Case {
    float hproj, vproj, amplification;
    uint32_t mode;
    bool carbonY;
    int above, below, left, right;  // strokes of each trace expected (1 drawn, 0 not)
  };
  const Case cases[] = {
      {1, 1, 1, 0, false, 1, 0, 1, 0},
      {0, 1, 1, 0, false, 0, 0, 1, 0},
      {1, 0, 1, 0, false, 1, 0, 0, 0},
      {1, 1, 1, kModeScaleOnTop | kModeScaleOnLeft, false, 0, 1, 0, 1},
      {1, 1, 0, 0, false, 1, 0, 1, 0},
      {1, 1, 1, 0, true, 0, 0, 0, 0},  // a carbon axis: see below
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.hproj << c.vproj << c.amplification << c.mode << c.carbonY);
    ScopedRecordingServices services;
    FactoryPreferences prefs;
    TempDir dir;
    ScopedDocumentHooks hooks;
    RecordingWindow window;
    hooks->createWindow = [&](NMRdocument& d) {
      d.window = &window;
      return true;
    };
    const docfixture::Axis carbon{64, 20000, 125.7, 80, 13, 'C', 0.02};
    const docfixture::Axis proton{64, 6000, 500, 4.7, 1, 'H', 0.02};
    auto host = NewNMRdocument(docfixture::TwoD(dir.file("ser"), {128, 6000, 500, 4.7, 1, 'H', 0.02},
                                                c.carbonY ? carbon : proton, {{{1000, 1}, {-700, 1}}}),
                               true);
    auto guest = NewNMRdocument(TwoLines(dir), false);
    ASSERT_TRUE(host && guest);
    Layout& main = host->page->layouts.front();
    main.hproj = c.hproj;
    main.vproj = c.vproj;
    main.mode = (main.mode & ~uint32_t(kModeScaleOnTop | kModeScaleOnLeft)) | c.mode;
    main.threshold = 1;
    auto g = std::make_unique<Guest>();
    g->document = guest.get();
    g->amplification = c.amplification;
    host->guests->push_back(std::move(g));
    RecordingDrawContext ctx;
    DrawAllGuests(*host, ctx, 1, true);
    int above = 0, below = 0, left = 0, right = 0;
    const DRect box{main.box.x, main.box.y, main.box.width, main.box.height};
    for (const DrawOp* op : ctx.opsOf(DrawOp::Kind::Stroke)) {
      const DRect b = op->path.boundingBox();
      ASSERT_TRUE(std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.width) && std::isfinite(b.height));
      if (b.y >= box.maxY()) ++above;
      else if (b.maxY() <= box.y) ++below;
      else if (b.maxX() <= box.x) ++left;
      else if (b.x >= box.maxX()) ++right;
      else ADD_FAILURE() << "a trace over the map";
    }
    if (c.carbonY) {
      // Only along the proton axis, whichever of X and Y it is.
      const bool protonOnX = host->spectrum->frame[host->spectrum->Xindex].mass == 1;
      EXPECT_EQ(above > 0, protonOnX);
      EXPECT_EQ(left > 0, !protonOnX);
      continue;
    }
    EXPECT_EQ(above > 0, c.above == 1);
    EXPECT_EQ(below > 0, c.below == 1);
    EXPECT_EQ(left > 0, c.left == 1);
    EXPECT_EQ(right > 0, c.right == 1);
  }
}

}  // namespace
