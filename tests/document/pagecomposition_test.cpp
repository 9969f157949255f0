// Whole pages composed into the recording context: traces of 2D plots, the time-domain rule, the
// header lines of each destination, the look (resolution, line width) and the own view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/pure.h"
#include "document/documenthooks.h"
#include "document/note.h"
#include "document/pagecomposition.h"
#include "document/spectrumdrawing.h"
#include "platform/recordingcontext.h"
#include "platform/services.h"
#include "tests/document/pagefixture.h"

namespace {

bool Inside(const DRect& inner, const DRect& outer, double slack = 0.5) {
  return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.maxX() <= outer.maxX() + slack &&
         inner.maxY() <= outer.maxY() + slack;
}

// The strokes in the spectrum's first colour (traces, positive contours) that reach out of the
// rectangle by more than half a point.
std::vector<const DrawOp*> StrokesOutside(const RecordingDrawContext& ctx, const DRect& r) {
  std::vector<const DrawOp*> out;
  for (const DrawOp* op : ctx.opsOf(DrawOp::Kind::Stroke))
    if (op->state.strokeColor == Color{1, 0, 0, 1} && !Inside(op->path.boundingBox(), r)) out.push_back(op);
  return out;
}

void AddGuest(NMRdocument& doc) {
  if (!doc.guests) doc.guests.emplace();
  doc.guests->push_back(std::make_unique<Guest>());
}

struct Spies {
  int guests = 0, crossPeaks = 0, shiftLabels = 0;
  bool guestReplicas = false, fastDuringDrawing = false;
  ScopedDocumentHooks hooks;
  Spies() {
    hooks->drawGuests = [this](NMRdocument&, DrawContext&, double, bool replicas) {
      ++guests;
      guestReplicas = replicas;
    };
    hooks->crossPeakDrawPage = [this](NMRdocument&, DrawContext&) {
      ++crossPeaks;
      fastDuringDrawing = gDrawingFast;
    };
    hooks->shiftLabels = [this](NMRdocument&, DrawContext&) { ++shiftLabels; };
  }
};

const DRect kBox{100, 100, 300, 200};

}  // namespace

TEST(PageComposition, RowAndColumnTracesOfA2DPlot) {
  struct Case {
    const char* name;
    uint32_t mode;
    int yMarks, xMarks;
    bool guest;
    float hproj, vproj;
    // Where the one stroke outside the box lies; an empty rectangle: no stroke outside.
    DRect trace;
  };
  // The peak of 40 at half the lowest level per point rises 80 points from a baseline 2 points
  // (the gap) outside the box; a row runs from the middle of its first point to the middle of its
  // last one (4.6875 points apart), a column likewise (6.25 points apart).
  const Case cases[] = {
      {"row above the box", 0, 1, 0, false, 0, 0, {102.34, 302, 295.31, 80}},
      {"row hanging below with scale on top", kModeScaleOnTop, 1, 0, false, 0, 0, {102.34, 18, 295.31, 80}},
      {"row amplified by hproj (threshold divided)", 0, 1, 0, false, 2, 0, {102.34, 302, 295.31, 160}},
      {"row left out beside a guest", 0, 1, 0, true, 2, 0, {}},
      {"row kept beside a guest with hproj 0", 0, 1, 0, true, 0, 0, {102.34, 302, 295.31, 80}},
      {"no row for two marks", 0, 2, 0, false, 0, 0, {}},
      {"column left of the box", 0, 0, 1, false, 0, 0, {18, 103.125, 80, 193.75}},
      {"column right of the box with scale on left", kModeScaleOnLeft, 0, 1, false, 0, 0, {402, 103.125, 80, 193.75}},
      {"column left out beside a guest", 0, 0, 1, true, 0, 4, {}},
      {"column kept beside a guest with vproj 0", 0, 0, 1, true, 4, 0, {18, 103.125, 80, 193.75}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageDoc d;
    Spies spies;
    d.main().mode |= c.mode;
    d.main().hproj = c.hproj;
    d.main().vproj = c.vproj;
    for (int i = 0; i < c.yMarks; ++i) d.doc.yMarks.push_back(d.ppmOfRow(PageDoc::kPeakRow) + i);
    for (int i = 0; i < c.xMarks; ++i) d.doc.xMarks.push_back(d.ppmOfColumn(PageDoc::kPeakColumn) + i);
    if (c.guest) AddGuest(d.doc);
    RecordingDrawContext ctx({0, 0, 500, 500});
    DrawInContext(d.doc, ctx, 0);
    // The contours stay in the box.
    EXPECT_FALSE(ctx.opsOf(DrawOp::Kind::Stroke).empty());
    const auto outside = StrokesOutside(ctx, kBox);
    if (c.trace.isEmpty()) {
      EXPECT_TRUE(outside.empty());
      continue;
    }
    ASSERT_EQ(outside.size(), 1u);
    const DRect got = outside[0]->path.boundingBox();
    EXPECT_NEAR(got.x, c.trace.x, 1.5);
    EXPECT_NEAR(got.y, c.trace.y, 1.5);
    EXPECT_NEAR(got.maxX(), c.trace.maxX(), 1.5);
    EXPECT_NEAR(got.maxY(), c.trace.maxY(), 1.5);
    // Not clipped away by the box of the main plot.
    if (outside[0]->state.clipped) EXPECT_TRUE(Inside(got, outside[0]->state.clipBox));
    EXPECT_EQ(outside[0]->state.strokeColor, (Color{1, 0, 0, 1}));
  }
}

TEST(PageComposition, AColumnThatCannotBeMadeLeavesTheRestDrawn) {
  PageDoc d;
  d.doc.xMarks = {d.ppmOfColumn(3)};
  d.doc.yMarks = {d.ppmOfRow(PageDoc::kPeakRow)};
  d.doc.spectrum->offset = 1 << 20;  // no column lies there
  RecordingDrawContext ctx({0, 0, 500, 500});
  DrawInContext(d.doc, ctx, 0);
  const auto outside = StrokesOutside(ctx, kBox);
  ASSERT_EQ(outside.size(), 1u);
  EXPECT_GE(outside[0]->path.boundingBox().y, 301);  // the row trace only
}

TEST(PageComposition, ATimeDomainDimensionShowsTheMainLayoutAndTheGuestsOnly) {
  PageDoc d;
  Spies spies;
  d.doc.spectrum->level = 2;  // rows not transformed yet
  d.doc.page->layouts.push_back(d.main());
  d.doc.page->layouts[1].box = {20, 320, 100, 100};
  d.doc.page->insetCount = 1;
  d.main().mode |= kModeNotes;
  d.doc.xMarks = {d.ppmOfColumn(PageDoc::kPeakColumn)};
  d.doc.yMarks = {d.ppmOfRow(PageDoc::kPeakRow)};
  d.doc.flags |= kDocManaged;
  AddGuest(d.doc);
  ProgrammaticNote(d.doc, NoteBytes{'h', 'i'});
  RecordingDrawContext ctx({0, 0, 500, 500});
  DrawInContext(d.doc, ctx, 0);
  // The main plot as a colour image, nothing for the inset, no trace.
  ASSERT_EQ(ctx.opsOf(DrawOp::Kind::Image).size(), 1u);
  EXPECT_TRUE(Inside(ctx.opsOf(DrawOp::Kind::Image)[0]->rect, kBox));
  EXPECT_TRUE(StrokesOutside(ctx, kBox).empty());
  EXPECT_EQ(spies.guests, 1);
  EXPECT_EQ(spies.crossPeaks, 0);
  EXPECT_TRUE(d.doc.notes[0]->has(kNoteResize));  // its box was never settled

  // Once transformed, the inset, the traces, the note and the cross peaks follow.
  d.doc.spectrum->level = 0;
  RecordingDrawContext after({0, 0, 500, 500});
  DrawInContext(d.doc, after, 0);
  EXPECT_EQ(StrokesOutside(after, kBox).size(), 2u + 1u);  // row, column, and the inset's contours
  EXPECT_EQ(spies.crossPeaks, 1);
  EXPECT_FALSE(d.doc.notes[0]->has(kNoteResize));
}

TEST(PageComposition, HeaderLinesOfEachDestination) {
  struct Case {
    const char* name;
    uint16_t flags;
    uint32_t prefs;
    std::vector<std::string> texts;  // in order
  };
  const uint32_t all = kPrefPrintFileName | kPrefPrintDate | kPrefPrintTitle | kPrefDisplayTitle;
  const std::string date = TodayDate();
  const Case cases[] = {
      {"printed", kDocPrinting, all, {"user/ethyl/1", date, "First line", "second"}},
      {"printed, date only", kDocPrinting, kPrefPrintDate, {date}},
      {"PDF copy", kDocPDFCopy, all, {}},
      {"screen", 0, all, {"First line", "second"}},
      {"screen without the title", 0, all & ~kPrefDisplayTitle, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageDoc d;
    d.prefs.prefs.flags = (d.prefs.prefs.flags & ~all) | c.prefs;
    d.doc.fid = std::make_unique<FID>();
    d.doc.fid->file = "/data/user/ethyl/1/fid";
    d.doc.optionalTitle = "First line\rsecond";
    d.doc.flags = c.flags;
    RecordingDrawContext ctx({0, 0, 500, 500});
    DrawInContext(d.doc, ctx, 0);
    const auto texts = ctx.opsOf(DrawOp::Kind::Text);
    ASSERT_EQ(texts.size(), c.texts.size());
    // Below the clipped box's top (300), fontSize + 2 apart, starting at 106 (fontSize / 2 + 1
    // right of the box); the title block one line of fontSize + 1 lower each.
    double y = 300;
    for (size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(texts[i]->text, c.texts[i]);
      EXPECT_DOUBLE_EQ(texts[i]->origin.x, 106);
      const bool titleLine = c.texts[i] == "First line" || c.texts[i] == "second";
      y -= titleLine ? 11 : 12;
      EXPECT_DOUBLE_EQ(texts[i]->origin.y, y) << c.texts[i];
    }
  }
}

TEST(PageComposition, TheHeaderMakesRoomForPeakLabelsAndStartsAtThePageTopWithoutClip) {
  PageDoc d(false);
  d.prefs.prefs.flags |= kPrefPrintDate;
  d.doc.flags = kDocPrinting;
  d.main().mode = kModeFrequencies;
  RecordingDrawContext ctx({0, 0, 500, 500});
  DrawInContext(d.doc, ctx, 0);
  ASSERT_EQ(ctx.opsOf(DrawOp::Kind::Text).size(), 1u);
  const DrawOp& date = *ctx.opsOf(DrawOp::Kind::Text)[0];
  EXPECT_DOUBLE_EQ(date.origin.x, 6);
  EXPECT_DOUBLE_EQ(date.origin.y, 500 - 16 * 6 - 12);
}

TEST(PageComposition, ResolutionAndLineWidthOfEachDestination) {
  struct Case {
    const char* name;
    uint16_t flags;
    bool retina;
    float docZoom;
    double zoom;
    bool ownView;
    double resolution, lineWidth;
  };
  const Case cases[] = {
      {"screen", 0, false, 1, 0, true, 1, 1},
      {"screen zoomed in", 0, false, 4, 0, true, 1, 0.999 / 4},
      {"screen zoomed out", 0, false, 0.5, 0, true, 1, 1},
      {"high-resolution screen", 0, true, 2, 0, true, 0.5, 0.5 * 0.999 / 2},
      {"replica box", 0, false, 1, 2, false, 1, 0.999 / 2},
      {"PDF copy", kDocPDFCopy, false, 3, 0, false, 16 / 64.0, 16 / 32.0},
      {"printing", kDocPrinting, false, 3, 0, false, 16 / 64.0, 8 / 32.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageDoc d;
    if (c.retina) d.prefs.prefs.flags |= kPrefRetinaDisplay;
    d.doc.flags = c.flags;
    d.doc.zoom = c.docZoom;
    const PageLook look = LookOfPage(d.doc, c.zoom);
    EXPECT_EQ(look.screen, c.flags == 0);
    EXPECT_EQ(look.ownView, c.ownView);
    EXPECT_DOUBLE_EQ(look.resolution, c.resolution);
    EXPECT_DOUBLE_EQ(look.lineWidth, c.lineWidth);
  }
}

TEST(PageComposition, TheOwnViewIsScaledAndFilledAndDrawnFast) {
  struct Case {
    const char* name;
    uint16_t flags;
    double zoom;
    DRect background;  // empty: none
    bool fast;
  };
  const Case cases[] = {
      {"own view", 0, 0, {0, 0, 1000, 1000}, true},
      {"printed", kDocPrinting, 0, {0, 0, 500, 500}, false},
      {"PDF copy", kDocPDFCopy, 0, {0, 0, 500, 500}, false},
      {"replica box", 0, 2, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageDoc d;
    Spies spies;
    d.doc.flags = c.flags | kDocManaged;
    d.doc.zoom = 2;
    d.main().mode |= kModeXAxis;
    Pure(8);
    RecordingDrawContext ctx({0, 0, 1000, 1000});
    DrawInContext(d.doc, ctx, c.zoom);
    const auto fills = ctx.opsOf(DrawOp::Kind::Fill);
    const bool filled = !fills.empty() && fills[0]->path.boundingBox() == c.background &&
                        fills[0]->state.fillColor == Pure(0);
    EXPECT_EQ(filled, !c.background.isEmpty());
    EXPECT_EQ(spies.fastDuringDrawing, c.fast);
    EXPECT_FALSE(gDrawingFast);
    EXPECT_EQ(spies.guests, 0);
    // Scale labels: the label colour in the own view, the ink elsewhere.
    const auto texts = ctx.opsOf(DrawOp::Kind::Text);
    const auto unit = std::find_if(texts.begin(), texts.end(), [](const DrawOp* op) { return op->text == "ppm"; });
    ASSERT_NE(unit, texts.end());
    EXPECT_EQ((*unit)->state.fillColor, c.fast ? Pure(3) : Pure(1));
  }
}

TEST(PageComposition, SimulatedShiftLabelsOnlyInTheOwnView) {
  for (uint16_t flags : {0, int(kDocPrinting), int(kDocPDFCopy)}) {
    PageDoc d(false);
    Spies spies;
    d.doc.plan.reset();
    d.doc.flags = flags;
    RecordingDrawContext ctx({0, 0, 500, 500});
    DrawInContext(d.doc, ctx, 0);
    EXPECT_EQ(spies.shiftLabels, flags == 0 ? 1 : 0) << flags;
  }
}

TEST(PageComposition, APendingAutomaticScaleIsSettledAndA1DBoxReachesThePageTop) {
  PageDoc d(false);
  d.main().mode |= kModeAutoScalePending;
  RecordingDrawContext ctx({0, 0, 500, 500});
  DrawInContext(d.doc, ctx, 0);
  EXPECT_FALSE(d.main().mode & kModeAutoScalePending);
  EXPECT_FLOAT_EQ(d.main().threshold, static_cast<float>(PageDoc::kPeak / (200 - 4)));
  EXPECT_DOUBLE_EQ(d.main().box.height, 400);

  // Without the bit nothing changes.
  d.main().threshold = 3;
  DrawInContext(d.doc, ctx, 0);
  EXPECT_FLOAT_EQ(d.main().threshold, 3);
}

TEST(PageComposition, AContainerOfReplicaBoxesDrawsItsGuestsButNoLayout) {
  PageDoc d;
  Spies spies;
  d.doc.flags |= kDocReplicaContainer;
  AddGuest(d.doc);
  RecordingDrawContext ctx({0, 0, 500, 500});
  DrawInContext(d.doc, ctx, 0);
  EXPECT_TRUE(ctx.opsOf(DrawOp::Kind::Stroke).empty());
  EXPECT_EQ(spies.guests, 1);
  EXPECT_TRUE(spies.guestReplicas);

  // A replica box drawn into another page passes its zoom: no replicas of its own.
  RecordingDrawContext box({0, 0, 500, 500});
  DrawInContext(d.doc, box, 1.5);
  EXPECT_EQ(spies.guests, 2);
  EXPECT_FALSE(spies.guestReplicas);
}

TEST(PageComposition, APrintedGridLiesUnderTheSpectrumAndTheScreenGridOverIt) {
  for (uint16_t flags : {uint16_t(kDocPrinting), uint16_t(0)}) {
    SCOPED_TRACE(flags ? "printed" : "screen");
    PageDoc d;
    Pure(8);
    d.doc.flags = flags;
    d.main().mode |= kModeGrid | kModeXAxis | kModeYAxis;
    RecordingDrawContext ctx({0, 0, 500, 500});
    DrawInContext(d.doc, ctx, 0);
    std::optional<size_t> firstSpectrum, firstLight, firstTranslucent, lastTranslucent;
    for (size_t i = 0; i < ctx.ops.size(); ++i) {
      const DrawOp& op = ctx.ops[i];
      if (op.kind != DrawOp::Kind::Stroke) continue;
      if (op.state.strokeColor == Color{1, 0, 0, 1} && !firstSpectrum) firstSpectrum = i;
      if (op.state.strokeColor == Pure(6) && !firstLight) firstLight = i;
      if (op.state.strokeColor == Pure(2)) {
        if (!firstTranslucent) firstTranslucent = i;
        lastTranslucent = i;
      }
    }
    ASSERT_TRUE(firstSpectrum);
    if (flags) {
      ASSERT_TRUE(firstLight);
      EXPECT_LT(*firstLight, *firstSpectrum);
      EXPECT_FALSE(firstTranslucent);  // drawn once, the light way
    } else {
      ASSERT_TRUE(firstTranslucent);
      EXPECT_GT(*firstTranslucent, *firstSpectrum);
      EXPECT_FALSE(firstLight);
    }
  }
}

TEST(PageComposition, AScaleWithXAxisAndBareAxisLinesOfAClippedLayout) {
  for (bool scaled : {true, false}) {
    SCOPED_TRACE(scaled ? "x axis" : "clip only");
    PageDoc d;
    Pure(8);
    if (scaled) d.main().mode |= kModeXAxis;
    RecordingDrawContext ctx({0, 0, 500, 500});
    DrawInContext(d.doc, ctx, 0);
    const auto texts = ctx.texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "ppm"), scaled ? 1 : 0);
    EXPECT_EQ(texts.size() > 1, scaled);
    // The four sides of the box get their axis lines (with ticks or not) in ink either way.
    int lines = 0;
    for (const DrawOp* op : ctx.opsOf(DrawOp::Kind::Stroke)) lines += op->state.strokeColor == Pure(1);
    EXPECT_GE(lines, 4);
  }
}

TEST(PageComposition, PeakLabelsOfThePlaneShownAndInHzWhenAsked) {
  // A 3D spectrum of four planes: two peaks in plane 1, one in plane 2; plane 1 is shown.
  PageDoc d;
  Spectrum& s = *d.doc.spectrum;
  s.Zindex = 3;
  s.frame[3] = {4, 4, 0, 500};
  s.Rdata.assign(size_t(PageDoc::kColumns) * PageDoc::kRows * 4, 0.f);
  const float z1 = static_cast<float>(IndexToPpm(s.frame[3], 1)), z2 = static_cast<float>(IndexToPpm(s.frame[3], 2));
  d.main().Z = z1;
  d.main().mode |= kModeFrequencies;
  d.doc.peaks.perPeak = 3;
  d.doc.peaks.values = {2, 3, z1, 7, 6, z1, 5, 5, z2};
  RecordingDrawContext ctx({0, 0, 500, 500});
  DrawInContext(d.doc, ctx, 0);
  std::vector<std::string> labels;
  for (const std::string& t : ctx.texts())
    if (t.find(", ") != std::string::npos) labels.push_back(t);
  EXPECT_EQ(labels.size(), 2u);

  // In Hz with a page unit of Hz (500 MHz on both axes); none while a dimension is in the time
  // domain.
  d.doc.page->scaleUnit = 1;
  RecordingDrawContext hz({0, 0, 500, 500});
  DrawInContext(d.doc, hz, 0);
  const auto texts = hz.texts();
  EXPECT_NE(std::find_if(texts.begin(), texts.end(), [](const std::string& t) { return t.rfind("1000", 0) == 0; }),
            texts.end());
  d.doc.spectrum->level = 1;
  RecordingDrawContext fid({0, 0, 500, 500});
  DrawInContext(d.doc, fid, 0);
  for (const std::string& t : fid.texts()) EXPECT_EQ(t.find(", "), std::string::npos) << t;
}
