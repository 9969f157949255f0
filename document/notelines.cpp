// Arrow and frame notes.
#include <algorithm>
#include <cmath>

#include "document/brokenaxis.h"
#include "document/notekinds.h"
#include "document/notepaths.h"

namespace {

constexpr double kNarrowest = 5;   // points: a narrower anchored box is widened
constexpr double kHugeBarb = 32767;  // the barbs of a hollow arrow's clipping wedge
constexpr double kHollowWidth = 5;   // the bar of a hollow arrow, points

// The two ends in box coordinates (y down): S the start, E the end.
struct Ends {
  DPoint S, E;
};

// The box is stored sorted, so the direction of a free line survives only in the two flags.
Ends FreeEnds(const Note& note) {
  Ends e{{double(note.rect.left), double(note.rect.top)}, {double(note.rect.right), double(note.rect.bottom)}};
  if (note.has(kNoteReversed)) std::swap(e.S.x, e.E.x);
  if (note.has(kNoteUpsideDown)) std::swap(e.S.y, e.E.y);
  return e;
}

// An anchored note's ends from its anchors; its box is rebuilt around them.
Ends AnchoredEnds(Note& note, const NotePage& page) {
  // The layout must be present; DrawArrowOrFrame checks that before calling.
  const Layout& L = *page.layout;
  Ends e{{PpmToDocX(L, note.main.x), page.H - PpmToDocY(L, note.main.y)},
         {PpmToDocX(L, note.aux.x), page.H - PpmToDocY(L, note.aux.y)}};
  NoteRect r{ToBox(std::min(e.S.y, e.E.y)), ToBox(std::min(e.S.x, e.E.x)), ToBox(std::max(e.S.y, e.E.y)),
             ToBox(std::max(e.S.x, e.E.x))};
  // These flags are derived again from the anchors at each draw, so values left by an earlier zoom
  // or drag cannot linger. FixNote later reads them to get the ends back from the box.
  note.flags &= ~uint32_t(kNoteReversed | kNoteUpsideDown | kNoteHorizontal | kNoteVertical);
  if (e.E.x < e.S.x) note.flags |= kNoteReversed;
  if (e.E.y < e.S.y) note.flags |= kNoteUpsideDown;
  // The flag is set before widening, because afterwards the box no longer shows that it was
  // narrow. A width of 0 grows through 4 to 8; the bounds in the loop keep the 16-bit edges from
  // overflowing.
  if (r.right - r.left < kNarrowest) note.flags |= kNoteVertical;
  while (r.right - r.left < kNarrowest && r.left > -32766 && r.right < 32765) r.left -= 2, r.right += 2;
  if (r.bottom - r.top < kNarrowest) note.flags |= kNoteHorizontal;
  while (r.bottom - r.top < kNarrowest && r.top > -32766 && r.bottom < 32765) r.top -= 2, r.bottom += 2;
  note.rect = r;
  // The ends are returned unwidened, so an arrow is drawn exactly between its anchors, whereas a
  // frame is drawn from the widened box.
  return e;
}

void DrawArrow(const Note& note, DrawContext& ctx, DPoint S, DPoint E) {
  const bool hollow = note.has(kNoteHollow), shortPoint = note.has(kNoteShortPoint);
  const bool both = note.has(kNoteDoublePointed);
  const double barb = hollow ? (shortPoint ? 7 : 14) : (shortPoint ? 3 : 10);
  DrawPath barbs;
  DrawArrowPoint(barbs, S.x, S.y, E.x, E.y, barb);
  if (both) DrawArrowPoint(barbs, E.x, E.y, S.x, S.y, barb);
  // The heads are stroked before the dash pattern and the clip are set, so they stay solid and
  // whole.
  ctx.strokePath(barbs);
  if (note.has(kNoteDashed)) ctx.setLineDash(0, {4, 4});
  if (!hollow) {
    ctx.strokeLine(E.x, E.y, S.x, S.y);
    return;
  }
  // The heads' wedges clip a bar along the shaft, whose outline is stroked.
  const double length = std::hypot(S.x - E.x, S.y - E.y);
  // Without a length the shaft has no direction; the negated test also rejects NaN.
  if (!(length > 0)) return;
  DrawPath wedge;
  // The bar's long sides lie 2.5 points off the shaft and enter this 45-degree wedge 2.5 points
  // behind the tip, so the bar stops at the head instead of poking through it. The clip lasts
  // until the caller restores the graphics state.
  DrawArrowPoint(wedge, S.x, S.y, E.x, E.y, kHugeBarb);
  wedge.closeSubpath();
  ctx.clipToPath(wedge);
  if (both) {
    DrawPath other;
    DrawArrowPoint(other, E.x, E.y, S.x, S.y, kHugeBarb);
    other.closeSubpath();
    ctx.clipToPath(other);
  }
  DrawPath bar;
  // The bar is built along the x axis from the origin, turned toward S and then moved to E. For S
  // (10, 50) and E (10, 20) it is 30 long, turned by 90 degrees, and rises from (10, 20).
  bar.addRect({0, -kHollowWidth / 2, length, kHollowWidth});
  ctx.strokePath(bar.transformed(AffineTransform::Rotation(std::atan2(S.y - E.y, S.x - E.x))
                                     .then(AffineTransform::Translation(E.x, E.y))));
}

void DrawFrame(const Note& note, DrawContext& ctx, const NotePage& page) {
  const DRect box = NoteBox(note, page.H);
  const bool rounded = note.has(kNoteRounded), rectangular = note.has(kNoteRectangular);
  DrawPath shape;
  if (rounded && rectangular)
    RoundRectPath(shape, box);
  else if (rounded)
    EllipsePath(shape, box);
  else if (rectangular)
    shape.addRect(box);
  else {
    // For a bracket the two direction flags choose the open side, so dragging one end past the
    // other also turns the bracket.
    const bool reversed = note.has(kNoteReversed), upsideDown = note.has(kNoteUpsideDown);
    BracketPath(shape, box,
                reversed && upsideDown ? BracketOpening::Bottom
                : reversed             ? BracketOpening::Top
                : upsideDown           ? BracketOpening::Right
                                       : BracketOpening::Left);
  }
  if (note.has(kNoteTranslucent)) {
    // The saved state confines the faint fill colour to the shading.
    ctx.saveGState();
    Color shade = page.ink;
    shade.alpha = 0.1;
    ctx.setFillColor(shade);
    if (rounded || rectangular)
      ctx.fillPath(shape);
    else
      ctx.fillRect(box);  // a bracket shades its whole box
    ctx.restoreGState();
  }
  if (note.has(kNoteDashed)) ctx.setLineDash(0, {4, 4});
  ctx.strokePath(shape);
}

}  // namespace

void DrawArrowOrFrame(Note& note, DrawContext& ctx, const NotePage& page) {
  // An anchored note without a layout falls back to the ends of its last box. This call must
  // precede DrawFrame, which reads the box it rebuilds.
  Ends e = note.has(kNoteAnchored) && page.layout ? AnchoredEnds(note, page) : FreeEnds(note);
  ctx.saveGState();
  ctx.setStrokeColor(page.ink);
  if (note.has(kNoteOwnColor) && page.printing) ctx.setLineWidth(1);
  ctx.setLineCap(LineCap::Round);
  // Set after the printing width, so a thick line stays at 3 on paper as well.
  if (note.has(kNoteThick)) ctx.setLineWidth(3);
  // The ends count y downward and are flipped here, as DrawArrow works in page coordinates.
  if (note.type == kNoteArrow)
    DrawArrow(note, ctx, {e.S.x, page.H - e.S.y}, {e.E.x, page.H - e.E.y});
  else
    DrawFrame(note, ctx, page);
  ctx.restoreGState();
}
