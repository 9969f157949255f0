// Guests: saved links and their paths, the list, replica boxes, matching axes and the drawing of
// overlays.
#include <gtest/gtest.h>

#include "document/guest.h"
#include "platform/recordingcontext.h"
#include "tests/document/savedfixture.h"
#include "tests/document/windowdocument.h"

namespace {

// Checks guests, the other spectra shown with a host document, from their saved links to their
// drawing. A link is a number of levels up from the host's file plus a sub-path; it is resolved to
// a path, opened through a document hook and turned into an entry of the host's guest list. An
// entry is either a replica box with its own page size or an overlay drawn on the host's axes.
// HitUfo remembers the box and edge it found, and the calls that move, resize or open a box work
// on that memory, so a hit must come first.
TEST(GuestPath, LinksResolveOnlyBelowACommonFolder) {
  const std::string host = "/d/a/b/1/fid";
  struct Case {
    int64_t levels;
    const char* sub;
    std::optional<std::string> path;
  };
  // The levels count components removed from the end of the host's path, then the sub-path is
  // appended: two levels turn "/d/a/b/1/fid" into "/d/a/b", and "/2/fid" gives "/d/a/b/2/fid".
  // Five levels leave only the root, which is refused. A sub-path must begin with a slash and have
  // no empty, "." or ".." component.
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
  // The explicit length of 6 keeps the zero byte inside the string; built from the literal alone
  // it would end at "/2/f" and be a valid path.
  EXPECT_EQ(GuestPath(host, 2, std::string("/2/f\0d", 6)), std::nullopt);

  // The writer's link reads back to the guest's path.
  for (const std::string guest : {"/d/a/b/2/fid", "/d/a/b/1/ser", "/d/other/x.jdf"}) {
    // The last guest shares only "/d" with the host, so its link has to climb four levels.
    auto link = GuestLink(host, guest);
    ASSERT_TRUE(link) << guest;
    EXPECT_EQ(GuestPath(host, link->first, link->second), guest);
  }
  // The paths differ from the first component on, so no link can be written.
  EXPECT_EQ(GuestLink(host, "/e/x/fid"), std::nullopt) << "no common folder but the root";
}

// Saved links open through ProcessFile; a link that does not resolve, or resolves to the host,
// is dropped; more than 20 links open as owned overlays.
TEST(GuestFromProperty, OpensTheLinksItCanAndCountsTheRest) {
  ScopedDocumentHooks hooks;
  std::vector<std::string> asked;
  // Stands in for opening files: it notes each path asked for and hands back an empty document
  // that the caller owns.
  hooks->processFile = [&](const std::string& path, int, NMRdocument* host) {
    asked.push_back(path);
    EXPECT_TRUE(host);
    return OpenedDocument(std::make_unique<NMRdocument>());
  };
  NMRdocument host;
  host.fid = std::make_unique<FID>();
  host.fid->file = "/d/a/b/1/fid";
  // One offset is stored as an integer and the other as a real, so both kinds of number have to be
  // accepted for these keys.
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
  // Nine levels are more than the five components of the host's path, so this link has no path.
  links.append(link(9, "/x"));
  PValue replica = link(2, "/3/fid");
  replica.set("replica", PValue::Boolean(false));  // present, whatever its value
  links.append(replica);
  bool owned = false;
  int dropped = 0;
  GuestList guests = GuestFromProperty(links, host, owned, &dropped);
  // The two links that are dropped never reach the opening hook; the others are asked for in their
  // saved order.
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
  // The folders run from 2 to 22, which avoids folder 1, where the host itself lies. Twenty-one
  // links are the smallest number above the limit of 20.
  for (int i = 0; i < 21; ++i) many.append(link(2, "/" + std::to_string(i + 2) + "/fid"));
  EXPECT_EQ(GuestFromProperty(many, host, owned).size(), 21u);
  EXPECT_TRUE(owned);
  hooks->processFile = [](const std::string&, int, NMRdocument*) { return OpenedDocument(); };
  // The flag is still true from the call before, so the check after this one shows that it is
  // written even when nothing opens.
  EXPECT_TRUE(GuestFromProperty(many, host, owned).empty());
  EXPECT_FALSE(owned) << "none could be opened";
}

TEST(Guests, TheListKeepsOneEntryPerDocument) {
  WindowDocument host, other;
  EXPECT_EQ(AddGuest(*host, *other), 1);
  EXPECT_EQ(AddGuest(*host, *other), 0) << "already a guest";
  EXPECT_EQ(AddGuest(*host, *host), 0) << "no document is its own guest";
  ASSERT_EQ(host->guests->size(), 1u);
  // A guest added by hand starts as a replica box, 40 points up, whereas a saved link without the
  // replica key is an overlay.
  const Guest& g = *host->guests->front();
  EXPECT_EQ(g.replica, 1);
  EXPECT_EQ(g.verticalOffset, 40);
  // A document without a window cannot be added this way.
  NMRdocument windowless;
  EXPECT_EQ(AddGuest(*host, windowless), 0);
  other->flags |= kDocReplicaContainer;
  WindowDocument third;
  third->flags |= kDocReplicaContainer;
  EXPECT_EQ(AddGuest(*host, *third), 0) << "a container";
  // Forgetting a document that is not in the list returns 0 and leaves the entries alone.
  EXPECT_EQ(ForgetGuest(*host->guests, &windowless), 0);
  EXPECT_EQ(host->guests->size(), 1u);
  // Closing the guest's document takes it out of every list.
  DisposeDocument(*other);
  EXPECT_TRUE(host->guests->empty());

  GuestList list;
  for (int i = 0; i < 3; ++i) list.push_back(std::make_unique<Guest>());
  // The offsets grow from the last entry to the first: with a step of 10 the last of three gets 10
  // and the first gets 30.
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
  // With the starting offset of 40 both ways, these sizes fix the box whose corners the cases
  // below rely on.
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
    // The code is 9 inside, 7 on a left or right edge, 6 on the top or bottom and 0 for a miss. An
    // edge also catches points just outside it: with the left edge at 40, x = 38 still hits, while
    // 243 is 3 points past the right edge at 240 and misses. At the corner (38, 38) the left edge
    // is taken before the bottom.
    EXPECT_EQ(HitUfo(*host, c.x, c.y), c.code);
    // Zmin of the host's selection carries the edge: 2 top, 3 left, 4 bottom, 5 right, and 0 for
    // the inside. It is not checked after a miss.
    if (c.code) EXPECT_EQ(host->selection.Zmin, c.edge);
  }
  // Hits the inside again, because the last case was a miss and the next calls need a remembered
  // box.
  HitUfo(*host, 140, 90);
  EXPECT_EQ(HitReplica(), other.doc.get());
  MoveUfo(*host, 10, -5);
  // The move is added to the offsets: 40 + 10 = 50 across and 40 - 5 = 35 up.
  EXPECT_EQ(host->guests->front()->horizontalOffset, 50);
  EXPECT_EQ(host->guests->front()->verticalOffset, 35);

  // Sizes stay within 64 x 64 and 2000 x 1000 points.
  NMRdocument box;
  // Each row holds the width and height asked for, then those expected. The two are limited
  // separately, so a height cut to 1000 does not scale the width.
  const int sizes[][4] = {{10, 5000, 64, 1000}, {3000, 10, 2000, 64}, {300, 200, 300, 200}};
  for (const auto& s : sizes) {
    ResizeUfo(box, s[0], s[1]);
    EXPECT_EQ(box.pageWidth, s[2]);
    EXPECT_EQ(box.pageHeight, s[3]);
  }
  // A width of 0 makes the second number a scale in 64ths of the present size: 128 / 64 = 2 turns
  // 300 x 200 into 600 x 400.
  ResizeUfo(box, 0, 128);
  EXPECT_EQ(box.pageWidth, 600);
  EXPECT_EQ(box.pageHeight, 400);
  ResizeUfo(*other, 0, 65);
  // The scale is 65 / 64 here, so 200 becomes 203.125 and is rounded to 203.
  EXPECT_EQ(other->window->contentRect().width, std::round(200 * 65 / 64.0)) << "a window takes the size";
}

// The drag of a replica box's edges: the pointer arrives in the host's main layout (auxscale x,
// mainscale y); the left and bottom edges move the box only at zoom 1.
TEST(ReplicaBoxes, DraggedEdgesOutlinesAndOpening) {
  WindowDocument host;
  NMRdocument box;  // a window-less replica, as a saved container brings it back
  box.zoom = 1;
  // The entry is built by hand because AddGuest turns away a document without a window.
  auto entry = std::make_unique<Guest>();
  entry->document = &box;
  entry->replica = 1;
  // The entry itself does not move when its unique_ptr goes into the list, so this reference stays
  // good for the whole test.
  Guest& g = *entry;
  host->guests->push_back(std::move(entry));
  struct Case {
    double hitX, hitY, pointerX, pointerY;
    float zoom;
    int width, height, boxX, boxY;
  };
  // The box lies at (40, 40) with 200 x 100 points before each case.
  const Case cases[] = {
      {239, 90, 300, 0, 1, 260, 100, 40, 40},   // right edge
      {140, 139, 0, 180, 1, 200, 140, 40, 40},  // top edge
      {41, 90, 20, 0, 1, 220, 100, 20, 40},     // left edge
      {140, 41, 0, 30, 1, 200, 110, 40, 30},    // bottom edge
      {41, 90, 20, 0, 2, 200, 100, 40, 40},     // left edge at zoom 2: nothing
      {239, 90, 50, 0, 1, 64, 100, 40, 40},     // no narrower than 64 points
      {140, 90, 300, 300, 1, 200, 100, 40, 40}, // inside: a move, not a resize
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.hitX << "," << c.hitY << " zoom " << c.zoom);
    // Offsets, size and zoom are set anew for each case, since the drag before may have changed
    // them.
    g.horizontalOffset = g.verticalOffset = 40;
    box.pageWidth = 200;
    box.pageHeight = 100;
    box.zoom = c.zoom;
    // Must precede the drag: DraggedUfo is given only the host and takes the box and edge from
    // this hit.
    ASSERT_NE(HitUfo(*host, c.hitX, c.hitY), 0);
    host.main().auxscale = static_cast<float>(c.pointerX);
    host.main().mainscale = static_cast<float>(c.pointerY);
    // The edge opposite the dragged one stays put. Pulling the right edge to 300 gives 300 - 40 =
    // 260; pulling the left edge to 20 keeps the right one at 240, so the width is 220 and the box
    // starts at 20.
    DraggedUfo(*host);
    EXPECT_EQ(box.pageWidth, c.width);
    EXPECT_EQ(box.pageHeight, c.height);
    EXPECT_EQ(g.horizontalOffset, c.boxX);
    EXPECT_EQ(g.verticalOffset, c.boxY);
  }
  box.zoom = 1;
  g.horizontalOffset = 300;  // beside the next box

  // The outline: a dashed rectangle around each box, none for an overlay or a closed document.
  WindowDocument other, overlay;
  ASSERT_EQ(AddGuest(*host, *other), 1);
  // The replica field is left unset, which makes this entry an overlay rather than a box.
  auto o = std::make_unique<Guest>();
  o->document = overlay.doc.get();
  host->guests->push_back(std::move(o));
  NMRdocument gone;
  // The disposed flag alone must keep the box from being outlined, even though its entry is still
  // in the list.
  gone.flags |= kDocDisposed;
  auto d = std::make_unique<Guest>();
  d->document = &gone;
  d->replica = 1;
  host->guests->push_back(std::move(d));
  RecordingDrawContext ctx;
  HiliteUfo(*host, ctx);
  const auto strokes = ctx.opsOf(DrawOp::Kind::Stroke);
  // Four entries, but only the two boxes of open documents give a stroke.
  ASSERT_EQ(strokes.size(), 2u);
  // The first stroke belongs to the box added later, at its starting offset of 40; the hand-made
  // one at 300 comes second.
  const DRect outline = strokes[0]->path.boundingBox();
  EXPECT_EQ(outline.x, 40);
  EXPECT_EQ(outline.width, other->pageWidth);
  EXPECT_EQ(strokes[1]->path.boundingBox().x, 300);
  EXPECT_EQ(strokes[1]->path.boundingBox().width, 200);
  for (const DrawOp* op : strokes) EXPECT_FALSE(op->state.dash.empty());

  // A double click brings the hit box's window to the front; a window-less box has none.
  ASSERT_NE(HitUfo(*host, 45, 45), 0);
  EXPECT_EQ(HitReplica(), other.doc.get());
  // The count is kept so that the hit on the window-less box can be shown to bring nothing
  // forward: it must still be one higher at the end.
  const int shown = other.window.shown;
  OpenUfo();
  EXPECT_EQ(other.window.shown, shown + 1);
  ASSERT_NE(HitUfo(*host, 305, 45), 0);
  EXPECT_EQ(HitReplica(), &box);
  OpenUfo();
  EXPECT_EQ(other.window.shown, shown + 1);
}

TEST(GuestNames, ShortNamesOfTitles) {
  // The name is the last component of the title, or the experiment folder when the title ends in a
  // pdata folder. It holds at most 31 bytes and is cut between characters: the subscript takes 3
  // bytes in UTF-8, so after 30 letters it would end at 33 and is dropped, while after 28 it ends
  // at exactly 31 and stays.
  const std::pair<std::string, std::string> cases[] = {
      {"/data/cosy/10/pdata/1", "10"},
      {"/data/aspirin/1/fid", "fid"},
      {"rutin_1h.jdf", "rutin_1h.jdf"},
      {"/data/run/", "run"},
      {"", ""},
      {std::string(40, 'a'), std::string(31, 'a')},
      {std::string(30, 'a') + "\u2082O", std::string(30, 'a')},  // never half a character
      {std::string(28, 'a') + "\u2082O", std::string(28, 'a') + "\u2082"},
  };
  RecordingWindow window;
  NMRdocument doc;
  doc.window = &window;
  for (const auto& [title, name] : cases) {
    window.setTitle(title);
    EXPECT_EQ(NameOfSpectrum(doc), name) << title;
  }
  doc.window = nullptr;
}

// The host and the guests that can share its integral table: 1D spectra of its nucleus and of
// 0.5 to 2 times its ppm per point, the host first, then the guests from the last to the first.
TEST(GuestNames, NamedSpectraOfAHostAndItsGuests) {
  WindowDocument host;
  auto guest = [&](const std::string& name, const docfixture::Axis& axis) {
    auto d = NewNMRdocument(docfixture::OneD(host.dir.file(name), axis, {{1000, 1}}), false);
    EXPECT_TRUE(d);
    return d;
  };
  // This guest fails on its nucleus, whatever its ppm per point.
  const docfixture::Axis carbon{2048, 20000, 125.7, 80, 13, 'C'};
  // The width in ppm is hertz over MHz: 10000 / 500 = 20 ppm over 2048 points here, and 13000 /
  // 500 = 26 ppm for the next axis. Only the second passes twice the host's ppm per point.
  const docfixture::Axis wider{2048, 10000, 500, 4.7};     // 1.7 times the ppm per point
  const docfixture::Axis tooWide{2048, 13000, 500, 4.7};  // 2.2 times
  std::unique_ptr<NMRdocument> docs[] = {guest("same", kProtonAxis), guest("carbon", carbon), guest("wider", wider),
                                         guest("toowide", tooWide),
                                         NewNMRdocument(CrossPeaks(host.dir), false)};
  float amplification = 1;
  for (auto& d : docs) {
    ASSERT_TRUE(d);
    auto g = std::make_unique<Guest>();
    g->document = d.get();
    // Doubles the running value and stores it, so the guests get 2, 4, 8, 16 and 32 and each
    // amplification identifies its guest. The host counts as 1, which gives 1, 8, 2 in the order
    // listed.
    g->amplification = amplification *= 2;
    host->guests->push_back(std::move(g));
  }
  // Marks the display buffer as out of date; a cleared flag after the call shows that the spectrum
  // was made ready for use.
  docs[0]->spectrum->flags |= kSpecBufferStale;
  std::vector<Spectrum*> spectra;
  std::vector<std::string> names;
  std::vector<double> amplifications;
  ASSERT_EQ(GetNamedSpectra(*host, true, spectra, names, amplifications), 3);
  EXPECT_EQ(spectra, (std::vector<Spectrum*>{host->spectrum.get(), docs[2]->spectrum.get(), docs[0]->spectrum.get()}));
  EXPECT_EQ(names, (std::vector<std::string>{NameOfSpectrum(*host), NameOfSpectrum(*docs[2]), NameOfSpectrum(*docs[0])}));
  EXPECT_EQ(amplifications, (std::vector<double>{1, 8, 2}));
  EXPECT_FALSE(docs[0]->spectrum->flags & kSpecBufferStale) << "its display buffer was refreshed";
  // Without the matching test the host is joined by the four 1D guests; the 2D one is still left
  // out.
  EXPECT_EQ(GetNamedSpectra(*host, false, spectra, names, amplifications), 5) << "every 1D guest";
  // A 2D host and its 2D guest, or no 1D spectrum at all.
  host->guests->clear();
  WindowDocument map(CrossPeaks);
  auto g = std::make_unique<Guest>();
  g->document = docs[4].get();
  map->guests->push_back(std::move(g));
  EXPECT_EQ(GetNamedSpectra(*map, false, spectra, names, amplifications), 2);
  EXPECT_EQ(GetNamedSpectra(*map, true, spectra, names, amplifications), 0);
  // The call before had filled the lists with two spectra, so this shows that they are emptied and
  // not appended to.
  EXPECT_TRUE(spectra.empty());
}

// Frames 3, 2 and 1 are tried in that order: the shift is that of the first match.
TEST(GuestAxes, MatchingWindowTriesTheLastFrameFirst) {
  NMRdocument doc;
  double shift = 0;
  EXPECT_FALSE(MatchingWindow(doc, NMRFrame(), shift)) << "no spectrum";
  doc.spectrum = std::make_unique<Spectrum>();
  NMRFrame proton;
  proton.mass = 1;
  proton.MHz = 500;
  proton.range = 10;
  proton.start = -0.5;
  NMRFrame other = proton;
  // The two proton frames differ by 1 ppm in their start, so the shift tells which one matched:
  // frame 2 gives 0.5 - (-0.5) = 1, frame 1 would give 0.
  other.start = 0.5;
  NMRFrame carbon = proton;
  carbon.mass = 13;
  carbon.MHz = 125.7f;
  carbon.range = 200;
  Spectrum& s = *doc.spectrum;
  s.frame[1] = proton;
  s.frame[2] = other;
  s.frame[3] = carbon;
  ASSERT_TRUE(MatchingWindow(doc, proton, shift));
  EXPECT_NEAR(shift, 1, 1e-6) << "frame 2 before frame 1";
  ASSERT_TRUE(MatchingWindow(doc, carbon, shift));
  EXPECT_NEAR(shift, 0, 1e-6);
  // Frequency and range are those of the carbon frame, so the mass alone has to prevent the match.
  NMRFrame nitrogen = carbon;
  nitrogen.mass = 15;
  EXPECT_FALSE(MatchingWindow(doc, nitrogen, shift));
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
  // The cases straddle the tolerances. Against 500 MHz a difference of 4.5 passes and 5.5 fails;
  // against a range of 10 ppm an excess of 0.49 passes and 0.51 fails.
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
  // The centres are 0.5 + 5.1 = 5.6 and -0.5 + 5 = 4.5, so the shift is 1.1; comparing the starts
  // would give 1.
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
  // With no mass the guest's nucleus can no longer be matched by mass, which forces the choice
  // onto what else the frames hold.
  guest.frame[1].mass = 0;
  EXPECT_FALSE(BetterVertical(proton, index, guest));
  NMRFrame unknown = proton;
  unknown.mass = 0;
  unknown.atom = 'X';
  // The unknown Y axis has the guest's 500 MHz, while the carbon X axis has 125.7.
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
  // A zero hproj removes the trace above the map and a zero vproj the one at its left. A scale
  // drawn on top or on the left sends the trace to the opposite side. An amplification of zero
  // still draws both.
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
    // Clears both scale flags before adding those of the case, so the page's starting mode cannot
    // decide the side.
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
      // A division by a zero amplification or an empty range would show up here as a coordinate
      // that is not finite.
      ASSERT_TRUE(std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.width) && std::isfinite(b.height));
      // Y grows upwards, so a trace above the map starts at or beyond the top of the box. A stroke
      // that lies on none of the four sides overlaps the map and fails the test.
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
    // Only the presence of a trace is compared, as one trace may be drawn with several strokes.
    EXPECT_EQ(above > 0, c.above == 1);
    EXPECT_EQ(below > 0, c.below == 1);
    EXPECT_EQ(left > 0, c.left == 1);
    EXPECT_EQ(right > 0, c.right == 1);
  }
}

}  // namespace
