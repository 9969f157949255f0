// The tools on synthetic documents with scripted drags: hits, marks, edges, scale areas, the
// rubber band of each tool and the clicks without one.
#include <gtest/gtest.h>

#include "core/integrals.h"
#include "core/readouts.h"
#include "document/inputhooks.h"
#include "document/note.h"
#include "document/pagecommands.h"
#include "platform/bitmapcontext.h"
#include "platform/pagedoutput.h"
#include "platform/pasteboard.h"
#include "platform/qt/qtbitmap.h"
#include "platform/qt/qtdrawcontext.h"
#include "tests/support/testview.h"
#include "document/toolhooks.h"
#include "document/tools.h"
#include "document/toolsupport.h"
#include "tests/document/mousefixture.h"
#include "tests/document/windowdocument.h"

namespace {
// Runs the mouse tools on synthetic 1D and 2D documents and checks what each gesture leaves behind
// in marks, box edges, axis ranges, integrals, peaks, notes and selection state. The fixture puts
// a scripted mouse under a window document: drag() queues the moves and the release first, then
// DoContentClick takes the press as an argument and reads the rest from that queue until the
// gesture ends. Positions given to the tools are view points, which are page points times the
// zoom, with y running up. The active tool is the global gTool, so the fixture saves it and puts
// it back. Tests that install hooks must restore the earlier ones before they finish.
struct ToolDocument : WindowDocument {
  ScopedMouseScript mouse;
  int savedTool = gTool;
  explicit ToolDocument(std::unique_ptr<FID> (*make)(const TempDir&) = TwoLines) : WindowDocument(make) {
    // At a zoom other than 1, view and page coordinates differ, so a tool that mixes them up
    // misses its target.
    doc->zoom = 1.5;
    Layout& L = main();  // the intensity scale a first drawing sets
    AdjustIntensityScale(*doc->spectrum, L.X, L.is2D() ? &L.Y : nullptr, L.box.height, L.threshold, L.ContourLev,
                         L.mode);
  }
  ~ToolDocument() { gTool = savedTool; }
  PagePoint boxCentre() {
    const PageRect& b = main().box;
    return {(b.x + b.width / 2) * doc->zoom, (b.y + b.height / 2) * doc->zoom};
  }
  // One press at from, drags through the points, the release at the last.
  void drag(int tool, PagePoint from, std::initializer_list<PagePoint> through, uint32_t mods = 0) {
    gTool = tool;
    PagePoint last = from;
    // The comma keeps both steps in the loop body, so last ends at the final point. With an empty
    // list it stays at from, and the gesture is a press and release on one spot, a plain click.
    for (PagePoint p : through) mouse->drag(p.x, p.y, mods), last = p;
    mouse->release(last.x, last.y, mods);
    // The queue has to be complete here, because the click handler reads the moves and the release
    // before it returns.
    DoContentClick(*doc, mods, 1, from);
  }
  double pointPpm() {  // ppm of one data point on X
    // Range over point count gives the spacing of the data, which the tests take as tolerance for
    // positions that come from a view point.
    const NMRFrame& f = doc->spectrum->frame[doc->spectrum->Xindex];
    return f.range / f.pts;
  }
};
}  // namespace

TEST(ToolHits, ZeroLineHitTable) {
  for (bool twoD : {false, true}) {
    ToolDocument t(twoD ? CrossPeaks : TwoLines);
    Layout& L = t.main();
    // The 1D table below includes the line of integral values, so their display is turned on
    // first.
    L.mode |= kModeIntegralValues;
    const PageRect b = L.box;
    if (twoD) {  // scales away from the edges they usually sit on
      // In 2D auxscale is an x position, that of the vertical scale; in 1D the same field is used
      // as a height, as the values line case below shows.
      L.auxscale = static_cast<float>(b.x + b.width + 20);
      L.mainscale = static_cast<float>(b.y - 20);
    }
    const double z = t->zoom, cx = b.x + b.width / 2, cy = b.y + b.height / 2;
    struct Case {
      double x, y;
      int hit;
    };
    // The cases are in page points and are multiplied by the zoom at the call. An edge is hit from
    // a small distance: 2 points inside the bottom, top and left edges, and 2 points outside the
    // right one.
    std::vector<Case> cases = {{cx, b.y + 2, kHitBottomEdge}, {cx, b.y + b.height - 2, kHitTopEdge},
                               {b.x + 2, cy, kHitLeftEdge},   {b.x + b.width + 2, cy, kHitRightEdge},
                               {cx, cy, kHitNothing}};
    if (twoD) {
      // Distance decides between a scale and the area beyond it: 1 point from the line is the
      // scale itself, 10 points is the area to its right. The horizontal scale below follows the
      // same pattern.
      cases.push_back({L.auxscale + 10, cy, kHitRightOfScale});
      cases.push_back({L.auxscale + 1, cy, kHitVerticalScale});
    } else {
      cases.push_back({cx, L.auxscale, kHitValuesLine});
    }
    cases.push_back({cx, L.mainscale - 1, kHitScaleLine});
    cases.push_back({cx, L.mainscale - 10, kHitBelowScale});
    for (const Case& c : cases)
      EXPECT_EQ(ZeroLineHit(*t, c.x * z, c.y * z), c.hit) << "2D " << twoD << " at " << c.x << ", " << c.y;
    L.mode |= kModeSameMmPerPpm;  // the side edges do not resize then
    EXPECT_NE(ZeroLineHit(*t, (b.x + 2) * z, cy * z), kHitLeftEdge);
  }
}

TEST(ToolHits, BoundsThatCrossKeepTheValue) {
  // Inside ordinary bounds this is a plain clamp: -1 in 0..10 gives 0. With low 10 above high 3,
  // or a NaN bound, the value 5 comes back unchanged, whereas std::clamp has undefined behaviour
  // when low exceeds high.
  struct Case {
    double v, low, high, expected;
  } cases[] = {{5, 0, 10, 5}, {-1, 0, 10, 0}, {11, 0, 10, 10}, {5, 10, 3, 5}, {5, 0, std::nan(""), 5}};
  for (const Case& c : cases) EXPECT_EQ(SafeClamp(c.v, c.low, c.high), c.expected);
}

TEST(ToolHits, ViewPointsClampToTheBoxAndFindMarks) {
  ToolDocument t(CrossPeaks);
  const PageRect b = t.main().box;
  // The point starts 50 page points left of the box and 50 above it. The call writes the clamped
  // position back into view as well as returning it in page points.
  PagePoint view{(b.x - 50) * t->zoom, (b.y + b.height + 50) * t->zoom}, ppm;
  int marks[2];
  const PagePoint page = DocCoordsFromViewCoords(*t, view, ppm, marks, true);
  EXPECT_DOUBLE_EQ(page.x, b.x);
  EXPECT_DOUBLE_EQ(page.y, b.y + b.height);
  EXPECT_DOUBLE_EQ(view.x, b.x * t->zoom);
  // A mark at the ppm value just reported must be found from the same point. marks[0] is then its
  // index, 0, and marks[1] is -1 because there is no y mark.
  t->xMarks = {ppm.x};
  PagePoint again = view;
  DocCoordsFromViewCoords(*t, again, ppm, marks, true);
  EXPECT_EQ(marks[0], 0);
  EXPECT_EQ(marks[1], -1);
}

TEST(ToolMarks, CommandClickAddsDragsRemovesAndClears) {
  ToolDocument t;
  const double y = t.main().box.y + 20;
  const PagePoint from = ViewAt(*t, 6, y), to = ViewAt(*t, 5, y);
  // The press at 6 ppm creates the mark and the drag carries it along, so one mark remains at 5,
  // where the last move was.
  t.drag(kToolArrow, from, {ViewAt(*t, 5.5, y), to}, kCommandKey);
  ASSERT_EQ(t->xMarks.size(), 1u);
  EXPECT_NEAR(t->xMarks[0], 5, t.pointPpm());
  EXPECT_TRUE(t->yMarks.empty());
  EXPECT_EQ(t->selectionState, 0);  // nothing else happened

  t.drag(kToolArrow, ViewAt(*t, 3, y), {}, kCommandKey);
  EXPECT_EQ(t->xMarks.size(), 2u);
  t.drag(kToolArrow, to, {}, kCommandKey);  // on the first mark: removed
  ASSERT_EQ(t->xMarks.size(), 1u);
  EXPECT_NEAR(t->xMarks[0], 3, t.pointPpm());

  // A second mark is added so that the double click has to clear more than the one under or near
  // the pointer.
  t->xMarks.push_back(1);
  DoContentClick(*t, kCommandKey, 2, ViewAt(*t, 8, y));
  EXPECT_TRUE(t->xMarks.empty());
  // The redraw request is posted, not carried out at once, so the queue must run before the window
  // has anything recorded.
  t.services->runPosted();
  ASSERT_FALSE(t.window.redraws.empty());
  EXPECT_EQ(t.window.redraws.back(), 2);  // 1D: the overlay only
}

TEST(ToolEdges, BottomEdgePastTheTopStopsAtNineViewPoints) {
  ToolDocument t;
  const PageRect before = t.main().box;
  const double cx = before.x + before.width / 2, z = t->zoom;
  // The bottom edge is pulled 40 page points beyond the top. The height stops at 9 view points,
  // which at zoom 1.5 is 6 page points, and the top edge stays where it was.
  t.drag(kToolArrow, {cx * z, before.y * z}, {{cx * z, (before.y + before.height + 40) * z}});
  EXPECT_NEAR(t.main().box.height, 9 / z, 1e-9);
  EXPECT_NEAR(t.main().box.y + t.main().box.height, before.y + before.height, 1e-9);
  UndoMouse(*t);
  EXPECT_DOUBLE_EQ(t.main().box.height, before.height);
  EXPECT_DOUBLE_EQ(t.main().box.y, before.y);
}

TEST(ToolEdges, ShiftRoundsTheEdgeToTens) {
  ToolDocument t;
  const PageRect b = t.main().box;
  const double cx = b.x + b.width / 2, z = t->zoom;
  // The key passed is Caps Lock. The top edge goes down 33 page points and then to the nearest
  // multiple of ten: from 500 it would reach 467 and settle at 470.
  t.drag(kToolArrow, {cx * z, (b.y + b.height) * z}, {{cx * z, (b.y + b.height - 33) * z}}, kCapsLockKey);
  const double top = t.main().box.y + t.main().box.height;
  EXPECT_NEAR(top, std::round((b.y + b.height - 33) / 10) * 10, 1e-6);
}

TEST(ToolScales, FourPointsPerStepAndControlShrinks) {
  for (bool shrink : {false, true}) {
    ToolDocument t;
    Layout& L = t.main();
    L.X.values = {3, 6};
    // The expected axis comes from applying the pan or shrink directly to a copy of the layout, so
    // the drag is compared with the same operation done in one go.
    Layout expected = L;
    const NMRFrame& frame = t->spectrum->frame[L.X.index];
    ScalePanOrShrink(expected.X, 2, shrink ? -2 : 2, frame);
    CleanLayout(expected);
    const double z = t->zoom, y = (L.mainscale - 10) * z, x = (L.box.x + 100) * z;
    ASSERT_EQ(ZeroLineHit(*t, x, y), kHitBelowScale);
    // Starts with a selection so that the drag can be seen to clear it.
    t->selectionState = 1;
    t.mouse->held = shrink ? kControlKey : 0;
    // The pointer ends 10 page points from the press. At four points a step that makes two whole
    // steps, matching the 2 used for the expected axis; the remaining 2 points have no effect.
    t.drag(kToolArrow, {x, y}, {{x + 2 * z, y}, {x + 10 * z, y}}, shrink ? kControlKey : 0);
    EXPECT_EQ(L.X.values, expected.X.values) << "shrink " << shrink;
    EXPECT_EQ(t->selectionState, 0);
  }
}

TEST(ToolBand, ZoomToTheDraggedRange) {
  ToolDocument t;
  const double y = t.main().box.y + 30;
  t.drag(kToolZoom, ViewAt(*t, 7, y), {ViewAt(*t, 5, y), ViewAt(*t, 3, y)});
  const LayoutAxis& X = t.main().X;
  ASSERT_EQ(FragmentCount(X), 1);
  EXPECT_NEAR(X.high(0), 7, 1.5 * t.pointPpm());
  EXPECT_NEAR(X.low(0), 3, 1.5 * t.pointPpm());
}

TEST(ToolBand, ShiftDragSelectsWithoutZooming) {
  ToolDocument t;
  const std::vector<float> before = t.main().X.values;
  const double y = t.main().box.y + 30;
  // With Shift the band stays as a valid selection, state 1, and the axis keeps its values;
  // without it the same drag would zoom.
  t.drag(kToolZoom, ViewAt(*t, 7, y), {ViewAt(*t, 3, y)}, kShiftKey);
  EXPECT_EQ(t.main().X.values, before);
  EXPECT_EQ(t->selectionState, 1);
  EXPECT_EQ(gTool, kToolZoom);
}

TEST(ToolBand, ADragShorterThanThreeViewPointsIsAClick) {
  ToolDocument t;
  const double y = t.main().box.y + 30;
  const PagePoint from = ViewAt(*t, 6, y);
  t.drag(kToolZoom, from, {{from.x + 2, from.y}});
  EXPECT_EQ(t->selectionState, 0);
  EXPECT_EQ(FragmentCount(t.main().X), 1);
}

TEST(ToolBand, PeakToolShortDragPicksOnePeak) {
  ToolDocument t;
  // The larger line: 1000 Hz above 4.7 ppm at 500 MHz.
  const double line = 4.7 + 1000.0 / 500;
  const double y = t.main().box.y + 20;
  const PagePoint from = ViewAt(*t, line, y);
  // Two view points is below the three that make a band, so the gesture counts as a click and
  // picks the peak near 4.7 + 1000/500 = 6.7 ppm.
  t.drag(kToolPeaks, from, {{from.x + 2, from.y}});
  ASSERT_EQ(t->peaks.count(), 1u);
  EXPECT_NEAR(t->peaks.peak(0)[0], line, 2 * t.pointPpm());
}

TEST(ToolIntegrals, DragMakesTheFirstIntegralReadOneAndCapsLockSplitsIt) {
  ToolDocument t;
  const double line = 4.7 + 1000.0 / 500, y = t.main().box.y + 20;
  t.drag(kToolIntegral, ViewAt(*t, line + 0.3, y), {ViewAt(*t, line - 0.3, y)});
  ASSERT_EQ(t->integrals.size(), 1u);
  // The raw integral depends on the data's scale. The first integral sets the page's normalization
  // so that the quotient reads 1.
  const double value = CalculateIntegral(*t->spectrum, t->integrals[0]) / t->page->normalization;
  EXPECT_NEAR(value, 1.0, 5e-4);

  // Caps Lock with a click at 6.7 ppm cuts the integral from 7.0 to 6.4 in two. The pieces are
  // stored in rising ppm and share the cut: the high end of the first is the low end of the
  // second.
  t.drag(kToolIntegral, ViewAt(*t, line, y), {}, kCapsLockKey);
  ASSERT_EQ(t->integrals.size(), 2u);
  EXPECT_EQ(t->undoCode, 0);
  EXPECT_NEAR(t->integrals[0].xHigh, line, t.pointPpm());
  EXPECT_FLOAT_EQ(t->integrals[0].xHigh, t->integrals[1].xLow);

  t.drag(kToolIntegral, ViewAt(*t, line + 0.1, y), {});  // a plain click deletes
  EXPECT_EQ(t->integrals.size(), 1u);
}

TEST(ToolIntegrals, ValidSelectionMakesTheIntegralAndKeepsTheTool) {
  ToolDocument t;
  gTool = kToolZoom;
  t.select(7.0, 6.4);
  // Choosing the tool while a selection is valid acts on that selection at once, turns the
  // integral values on and leaves gTool as it was.
  SetTool(*t, kToolIntegral);
  EXPECT_EQ(t->integrals.size(), 1u);
  EXPECT_EQ(gTool, kToolZoom);
  EXPECT_TRUE(t.main().mode & kModeIntegralValues);
}

TEST(ToolScissors, CutThenJoinTwoThenJoinAll) {
  ToolDocument t;
  const double y = t.main().box.y + 30;
  t.drag(kToolScissors, ViewAt(*t, 5, y), {ViewAt(*t, 4, y)});
  ASSERT_EQ(FragmentCount(t.main().X), 2);
  t.drag(kToolScissors, ViewAt(*t, 1, y), {ViewAt(*t, 0, y)});
  ASSERT_EQ(FragmentCount(t.main().X), 3);
  // The gap of the first cut, between its two fragments.
  const Layout& L = t.main();
  const double gapX = (PpmToDocX(L, L.X.high(0)) + PpmToDocX(L, L.X.low(1))) / 2;
  // The click count picks the action: 2 takes the three fragments to two, 3 joins all that remain.
  // The position is computed beforehand because joining changes the layout.
  DoContentClick(*t, 0, 2, {gapX * t->zoom, y * t->zoom});
  EXPECT_EQ(FragmentCount(t.main().X), 2);
  DoContentClick(*t, 0, 3, {gapX * t->zoom, y * t->zoom});
  EXPECT_EQ(FragmentCount(t.main().X), 1);
}

TEST(ToolDrags, DisposalMidDragEndsItWithoutActing) {
  ToolDocument t;
  const double y = t.main().box.y + 30;
  gTool = kToolZoom;
  t.mouse->drag(ViewAt(*t, 6, y).x, y * t->zoom);
  // This step carries a callback that disposes of the document while the drag is under way. The
  // loop must notice and stop before asking for another event, which leaves the release in the
  // queue.
  t.mouse->steps.push_back({kMouseDragged, ViewAt(*t, 4, y).x, y * t->zoom, 0, [&] { DisposeDocument(*t); }});
  t.mouse->release(ViewAt(*t, 3, y).x, y * t->zoom);
  DoContentClick(*t, 0, 1, ViewAt(*t, 7, y));
  EXPECT_TRUE(t->flags & kDocDisposed);
  EXPECT_EQ(t.mouse->steps.size(), 1u);  // the release was never asked for
}

TEST(ToolDrags, IdleTurnsKeepTheDragAndTheRubberBandFollows) {
  ToolDocument t;
  const double y = t.main().box.y + 30;
  gTool = kToolArrow;
  t.mouse->drag(ViewAt(*t, 5, y).x, y * t->zoom);
  t.mouse->idle();
  // The release is at 4 ppm, yet the selection ends at 5: the band follows the drag events, not
  // the release point.
  t.mouse->release(ViewAt(*t, 4, y).x, y * t->zoom);
  DoContentClick(*t, 0, 1, ViewAt(*t, 6, y));
  EXPECT_EQ(t->selectionState, 1);
  EXPECT_NEAR(t->selection.right, 5, t.pointPpm());  // the idle turn moved nothing
}

TEST(ToolHooks, CursorAndCrossHair) {
  ToolDocument t;
  const double y = t.main().box.y + 30;
  t->xMarks = {5};
  gTool = kToolCrossHair;
  const PagePoint onMark = ViewAt(*t, 5, y), away = ViewAt(*t, 3, y);
  // Over the mark at 5 ppm the cursor is 117 instead of the tool's own number.
  DrawCursor(*t, 0, onMark.x, onMark.y);
  EXPECT_EQ(t.services->cursors.back(), 117);
  DrawCursor(*t, kOptionKey, away.x, away.y);
  EXPECT_EQ(t.services->cursors.back(), kToolCrossHair);
  // The cross hair's x is stored negated and one view point to the left: a pointer at 300 gives
  // -299.
  EXPECT_DOUBLE_EQ(t->crossHair.x, -(away.x - 1));
  DrawCursor(*t, kCapsLockKey, away.x, away.y);
  EXPECT_EQ(t.services->cursors.back(), kToolArrow);
}

TEST(ToolDragOut, TheTruckDragsThePageAndANoteDragsItself) {
  ToolDocument t;
  std::vector<DragOut> drags;
  std::vector<size_t> items;
  ToolHooks hooks;
  hooks.startDrag = [&](NMRdocument&, const DragOut& d) {
    drags.push_back(d);
    // Counted inside the hook, so the number is the one at the moment the drag starts.
    items.push_back(d.pasteboard->items().size());
  };
  ToolHooks previous = InstallToolHooks(hooks);
  EnsureTestApplication();  // the page goes out as PDF with a picture
  const PDFMaker pdf = InstallPDFMaker(
      [](double w, double h, int n, const PageDrawer& draw) { return RenderPDF(w, h, n, draw); });
  const BitmapMaker bitmap = InstallBitmapMaker(MakeQtBitmap);
  const PagePoint centre = t.boxCentre();
  t.drag(kToolTruck, centre, {});  // released before any move: no drag
  EXPECT_TRUE(drags.empty());
  t.drag(kToolTruck, centre, {{centre.x + 20, centre.y}});
  ASSERT_EQ(drags.size(), 1u);
  EXPECT_EQ(drags[0].name, "Vosk drag");
  ASSERT_TRUE(drags[0].image);
  EXPECT_GT(drags[0].image->width, 0);
  ASSERT_FALSE(drags[0].pasteboard->items().empty());
  EXPECT_TRUE(drags[0].pasteboard->items()[0].find("com.adobe.pdf"));
  // Left in the queue, the unread release would be the first event of the next gesture and end it
  // before its move.
  t.mouse->steps.clear();  // the platform drag took the release

  Note* note = ProgrammaticNote(*t, NoteBytes{'H', 'i'});
  ASSERT_TRUE(note);
  const PageRect& b = t.main().box;
  // Note rectangles are measured down from the top of the page, the box up from the bottom. With a
  // page 800 high and the box centre at 400, top is 390 and the note spans 390 to 410, centred on
  // the same height; onNote below converts back to 400.
  const int16_t top = static_cast<int16_t>(t->page->height - (b.y + b.height / 2) - 10);
  const int16_t left = static_cast<int16_t>(b.x + 40);
  note->rect = {top, left, static_cast<int16_t>(top + 20), static_cast<int16_t>(left + 40)};
  note->flags |= kNoteDrawn;
  t.main().mode |= kModeNotes;
  const PagePoint onNote{(left + 20) * t->zoom, (t->page->height - top - 10) * t->zoom};
  // Starts true so that the false expected below must have been written by NoteHit: the middle of
  // the note is not a handle.
  bool handle = true;
  EXPECT_EQ(NoteHit(*t, &handle, onNote.x, onNote.y), note);
  EXPECT_FALSE(handle);
  t.drag(kToolArrow, onNote, {{onNote.x + 30, onNote.y}});
  EXPECT_TRUE(note->has(kNoteSelected));
  ASSERT_EQ(drags.size(), 2u);
  EXPECT_GE(items[1], 1u);
  EXPECT_TRUE(note->has(kNoteSelected));
  EXPECT_FALSE(note->has(kNoteCut));  // shown again on the page
  // The hooks hold references to this test's local vectors, so they must not stay installed after
  // it returns.
  InstallToolHooks(std::move(previous));
  InstallPDFMaker(pdf);
  InstallBitmapMaker(bitmap);
}

TEST(ToolHooks, KeysReachTheToolsThroughTheirHooks) {
  ToolDocument t;
  // Installing an empty set returns the earlier hooks and clears the table, so the calls below can
  // be answered only by what InstallToolInputHooks puts in.
  InputHooks previous = InstallInputHooks({});
  InstallToolInputHooks();
  t.select(7.0, 6.4);
  gTool = kToolArrow;
  hook::SetTool(*t, kToolIntegral);  // a valid selection: the integral, the tool unchanged
  EXPECT_EQ(t->integrals.size(), 1u);
  EXPECT_EQ(gTool, kToolArrow);
  PagePoint view = ViewAt(*t, 5, t.main().box.y + 10);
  const DocPoint p = hook::DocCoordsFromViewCoords(*t, view, true);
  EXPECT_NEAR(p.ppm[0], 5, t.pointPpm());
  InstallInputHooks(std::move(previous));
}

namespace {
TEST(ToolMarks, OptionMarksIntensityAndBothKeysMarkBothAxes) {
  ToolDocument t;
  const Layout& L = t.main();
  const double y0 = L.box.y + 20, y1 = L.box.y + 60;
  // One and a half page points expressed as intensity. Its sign follows the direction of the
  // scale, hence the fabs where it is used.
  const double tolerance = 1.5 * (DocYtoppm(L, y1 + 1) - DocYtoppm(L, y1));
  t.drag(kToolArrow, ViewAt(*t, 6, y0), {ViewAt(*t, 6, y1)}, kOptionKey);
  EXPECT_TRUE(t->xMarks.empty());
  ASSERT_EQ(t->yMarks.size(), 1u);
  EXPECT_NEAR(t->yMarks[0], DocYtoppm(L, y1), std::fabs(tolerance));

  // Both keys: the x mark stays where the click was, the new y mark follows the pointer.
  t->yMarks.clear();
  t.drag(kToolArrow, ViewAt(*t, 4, y0), {ViewAt(*t, 3, y1)}, kCommandKey | kOptionKey);
  ASSERT_EQ(t->xMarks.size(), 1u);
  EXPECT_NEAR(t->xMarks[0], 4, t.pointPpm());
  ASSERT_EQ(t->yMarks.size(), 1u);
  EXPECT_NEAR(t->yMarks[0], DocYtoppm(L, y1), std::fabs(tolerance));
  EXPECT_EQ(t->selectionState, 0);
}

TEST(ToolBand, FastSelectionSelectsTheNotesInsideOrMakesTheBandValid) {
  ToolDocument t;
  global->flags |= kPrefFastSelection;
  Note* note = ProgrammaticNote(*t, NoteBytes{'H', 'i'});
  ASSERT_TRUE(note);
  // The note is placed at 5 ppm, inside the first band from 7 to 2 and outside the second from 1
  // to 0.
  const double x = PpmToDocX(t.main(), 5);
  const int16_t top = 100, left = static_cast<int16_t>(x);
  note->rect = {top, left, static_cast<int16_t>(top + 12), static_cast<int16_t>(left + 20)};
  note->flags |= kNoteDrawn;
  t.main().mode |= kModeNotes;
  const double y = t.main().box.y + 30;
  t.drag(kToolArrow, ViewAt(*t, 7, y), {ViewAt(*t, 2, y)});
  EXPECT_TRUE(note->has(kNoteSelected));
  // State 2 goes with selected notes; state 1, after the second drag, is a valid band. That drag
  // also deselects the note.
  EXPECT_EQ(t->selectionState, 2);
  t.drag(kToolArrow, ViewAt(*t, 1, y), {ViewAt(*t, 0, y)});  // no note there
  EXPECT_FALSE(note->has(kNoteSelected));
  EXPECT_EQ(t->selectionState, 1);
}

TEST(ToolBand, MonitorAndInfoToolsHandTheirSelectionOn) {
  ToolDocument t;
  int monitored = 0;
  std::vector<std::pair<std::string, PagePoint>> tips;
  ToolHooks hooks;
  hooks.monitorSelection = [&](NMRdocument&) { ++monitored; };
  hooks.createTooltip = [&](NMRdocument&, const std::string& text, PagePoint at) { tips.emplace_back(text, at); };
  ToolHooks previous = InstallToolHooks(hooks);
  const double y = t.main().box.y + 30;
  // The monitor tool hands its band to the hook once and then drops it, so no selection is left.
  t.drag(kToolMonitor, ViewAt(*t, 7, y), {ViewAt(*t, 5, y)});
  EXPECT_EQ(monitored, 1);
  EXPECT_EQ(t->selectionState, 0);

  t.drag(kToolDistance, ViewAt(*t, 7, y), {ViewAt(*t, 5, y)});
  ASSERT_EQ(tips.size(), 1u);
  // The drag has reset the state to 0, so it is set again before InfoString is asked for the same
  // text.
  t->selectionState = 1;  // the read-out of the band just processed
  EXPECT_EQ(tips[0].first, InfoString(*t, 0, 0).value_or("none"));
  EXPECT_NEAR(tips[0].second.x, ViewAt(*t, 6, y).x, 2 * t->zoom);  // the band's centre
  // The info tool chosen with a band up: a distance arrow and its text instead, the tool stays.
  const size_t notes = t->notes.size();
  gTool = kToolArrow;
  t.select(7.0, 6.0);
  // With a band up, choosing the tool adds two notes at once and calls no tooltip, so the tip
  // count stays at one.
  SetTool(*t, kToolDistance);
  EXPECT_EQ(t->notes.size(), notes + 2);
  EXPECT_EQ(gTool, kToolArrow);
  EXPECT_EQ(tips.size(), 1u);
  InstallToolHooks(std::move(previous));
}
}  // namespace
