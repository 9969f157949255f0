// Selecting, hitting and reshaping notes; anchors from boxes.
#include <algorithm>
#include <cmath>

#include "document/brokenaxis.h"
#include "document/note.h"
#include "document/noteplace.h"
#include "platform/services.h"

namespace {

// Zero, negative, NaN and infinite zooms count as 1, so callers can divide by the result.
double Zoom(const NMRdocument& doc) { return doc.zoom > 0 && std::isfinite(doc.zoom) ? doc.zoom : 1; }

// A view point in page points, y counted from the page top.
NotePoint FromView(const NMRdocument& doc, double vx, double vy) {
  // At zoom 2 on a page 800 high, view point (100, 200) becomes (50, 700).
  const double z = Zoom(doc);
  return {vx / z, doc.page->height - vy / z};
}

// The two ends of an arrow or frame from its box: S starts at (left, top), at the right when
// reversed, at the bottom when upside-down.
void Ends(const Note& n, NotePoint& s, NotePoint& e) {
  const NoteRect& r = n.rect;
  s = {n.has(kNoteReversed) ? double(r.right) : double(r.left), n.has(kNoteUpsideDown) ? double(r.bottom) : double(r.top)};
  e = {n.has(kNoteReversed) ? double(r.left) : double(r.right), n.has(kNoteUpsideDown) ? double(r.top) : double(r.bottom)};
}

bool Near(NotePoint a, NotePoint p, double dx, double dy) { return std::fabs(a.x - p.x) <= dx && std::fabs(a.y - p.y) <= dy; }

// Limits v to the span from the first fragment's low to the last one's high. A value in a gap
// between fragments passes unchanged, and so does any value when the axis has no fragments.
void Clamp(double& v, const LayoutAxis& a) {
  const int n = FragmentCount(a);
  if (n == 0) return;
  v = std::clamp(v, static_cast<double>(a.low(0)), static_cast<double>(a.high(n - 1)));
}

NotePoint ToPpm(const Layout& L, double H, double x, double yFromTop) { return {DocXtoppm(L, x), DocYtoppm(L, H - yFromTop)}; }

// Tells whether p grips the note's handle: the right edge of a Unicode note, either end of a line,
// the bottom-right corner of a picture or molecule. For lines it also records which end was
// gripped, and BendNote relies on that record.
bool HandleHit(Note& n, NotePoint p) {
  const NoteRect& r = n.rect;
  if (n.type == kNoteUnicode) return std::fabs(p.x - r.right) <= n.fontSize / 2.0 && NoteText(n).size() > 2;
  if (n.isLine()) {
    NotePoint s, e;
    Ends(n, s, e);
    // Clearing first leaves the far end as the one to move unless the start is hit. The start is
    // tested first, so it wins when both ends of a short line are within reach.
    n.flags &= ~kNoteStartHit;
    if (Near(s, p, 8, 8)) {
      n.flags |= kNoteStartHit;
      return true;
    }
    return Near(e, p, 8, 7);
  }
  if (n.isPicture() || n.type == kNoteMolecule) return Near({double(r.right), double(r.bottom)}, p, 8, 8);
  return false;
}

}  // namespace

// Selects either the given note or those inside the rubber band. When a precondition fails it
// returns before touching any flag, so an earlier selection survives even with clear set.
bool SelectNotes(NMRdocument& doc, const Layout* layout, Note* note, bool clear) {
  if (!doc.spectrum || doc.spectrum->level != 0 || doc.notes.empty() || !doc.page) return false;
  if (layout && !(layout->mode & (kModeLabels | kModeNotes))) return false;
  // The rubber band, in note-box coordinates.
  double left = -1e300, right = 1e300, top = -1e300, bottom = 1e300;
  const double H = doc.page->height;
  // With neither a note nor a layout the limits stay at their huge defaults, and all drawn notes
  // are taken.
  if (layout && !note) {
    const Selection& s = doc.selection;
    // The selection's ppm edges may map to page positions in either order, so they are sorted
    // after conversion.
    left = std::min(PpmToDocX(*layout, s.left), PpmToDocX(*layout, s.right));
    right = std::max(PpmToDocX(*layout, s.left), PpmToDocX(*layout, s.right));
    if (layout->is2D()) {
      const double a = H - PpmToDocY(*layout, s.top), b = H - PpmToDocY(*layout, s.bottom);
      top = std::min(a, b);
      bottom = std::max(a, b);
    } else {
      // A one-dimensional selection has no vertical extent; the band covers the page height plus 8
      // points at each end.
      top = -8;
      bottom = H + 8;
    }
  }
  bool any = false;
  const Note* declared = nullptr;
  for (auto it = doc.notes.rbegin(); it != doc.notes.rend(); ++it) {
    Note& n = **it;
    if (clear) n.flags &= ~kNoteSelected;
    bool take;
    if (note) {
      take = &n == note;
    } else {
      const NoteRect& r = n.rect;
      // The whole box must lie inside the band, overlap is not enough. A note passed explicitly
      // skips this test and need not have been drawn.
      take = n.has(kNoteDrawn) && std::min(r.left, r.right) >= left && std::max(r.left, r.right) <= right &&
             std::min(r.top, r.bottom) >= top && std::max(r.top, r.bottom) <= bottom;
    }
    if (!take) continue;
    n.flags |= kNoteSelected;
    any = true;
    // The walk runs from the last note to the first, so the font declared is that of the topmost
    // selected note having one.
    if (!declared && n.hasFont()) declared = &n;
  }
  if (declared) DeclareFontSelection(declared->font, declared->fontSize);
  if (any) doc.selectionState = 2;
  return any;
}

Note* NoteHit(NMRdocument& doc, bool* handle, double viewX, double viewY) {
  if (handle) *handle = false;
  if (!doc.page) return nullptr;
  const NotePoint p = FromView(doc, viewX, viewY);
  // Later notes are drawn over earlier ones, so walking backwards finds the topmost. The first box
  // containing the point, with a margin of 4, ends the search even if its handle was missed.
  for (auto it = doc.notes.rbegin(); it != doc.notes.rend(); ++it) {
    Note& n = **it;
    if (!n.has(kNoteDrawn)) continue;
    const NoteRect& r = n.rect;
    if (p.x < std::min(r.left, r.right) - 4 || p.x > std::max(r.left, r.right) + 4 ||
        p.y < std::min(r.top, r.bottom) - 4 || p.y > std::max(r.top, r.bottom) + 4)
      continue;
    // Called even when the caller passes no handle pointer, since it also updates the gripped end
    // of a line.
    const bool h = HandleHit(n, p);
    if (handle) *handle = h;
    return &n;
  }
  return nullptr;
}

// Drags the note's handle to the view point. NoteHit must have run before for a line, as the
// start-hit flag chooses the end that moves. An anchored line changes only its ppm anchor here;
// its box follows at the next draw.
void BendNote(Note& n, NMRdocument& doc, double viewX, double viewY) {
  if (!doc.page) return;
  const NotePoint p = FromView(doc, viewX, viewY);
  NoteRect& r = n.rect;
  if (n.type == kNoteUnicode) {
    // The width never falls below two font sizes: with left 100 and size 12, right is at least
    // 124.
    r.right = BoxValue(std::max(p.x, r.left + 2.0 * n.fontSize));
  } else if (n.isPicture() || n.type == kNoteMolecule) {
    // For these kinds aux.x holds the width-to-height ratio rather than a ppm value.
    const double ratio = n.aux.x > 0 && std::isfinite(n.aux.x) ? n.aux.x : 1;
    double w = std::max(32.0, p.x - r.left), h = std::max(32.0, p.y - r.top);
    // The side that is too short is enlarged, so the box reaches the pointer in both directions.
    // With ratio 2, a drag to 100 by 80 gives 160 by 80, and one to 200 by 80 gives 200 by 100.
    if (static_cast<int>(h * ratio) < w)
      h = w / ratio;
    else
      w = h * ratio;
    r.right = BoxValue(r.left + w);
    r.bottom = BoxValue(r.top + h);
  } else if (n.isLine() && n.has(kNoteAnchored)) {
    (n.has(kNoteStartHit) ? n.main : n.aux) = FixFrequency(p, doc);
  } else if (n.isLine()) {
    // The moved end may pass the other one, so the box is sorted again and the direction goes into
    // the flags. Dragging the start from (100, 50) to (250, 50) past an end at (200, 80) gives
    // left 200, right 250 and kNoteReversed.
    NotePoint s, e;
    Ends(n, s, e);
    (n.has(kNoteStartHit) ? s : e) = p;
    r = {BoxValue(std::min(s.y, e.y)), BoxValue(std::min(s.x, e.x)), BoxValue(std::max(s.y, e.y)),
         BoxValue(std::max(s.x, e.x))};
    n.flags &= ~(kNoteReversed | kNoteUpsideDown);
    if (s.x > e.x) n.flags |= kNoteReversed;
    if (s.y > e.y) n.flags |= kNoteUpsideDown;
  }
}

// Converts a point in box coordinates to ppm, held within the displayed range. Without a main
// layout the point comes back unconverted.
NotePoint FixFrequency(NotePoint point, NMRdocument& doc) {
  const Layout* L = MainLayout(doc);
  if (!L) return point;
  NotePoint ppm = ToPpm(*L, doc.page->height, point.x, point.y);
  Clamp(ppm.x, L->X);
  if (L->is2D()) Clamp(ppm.y, L->Y);
  return ppm;
}

// Derives the anchors from the box, the reverse of what drawing does. It must follow any change to
// the box of an anchored note.
void FixNote(Note& n, NMRdocument& doc) {
  const Layout* L = MainLayout(doc);
  if (!L) return;
  const double H = doc.page->height;
  const NoteRect& r = n.rect;
  if (n.isText()) {
    n.main = ToPpm(*L, H, r.left, r.top);
  } else if (n.isLine()) {
    NotePoint s{double(r.left), double(r.top)}, e{double(r.right), double(r.bottom)};
    // AnchoredEnds widens a flat box evenly on both sides, so the middle recovers the line: one at
    // y 100 gets the box 96 to 104, whose mean is 100 again.
    if (n.has(kNoteHorizontal)) s.y = e.y = (s.y + e.y) / 2;
    if (n.has(kNoteUpsideDown)) std::swap(s.y, e.y);
    if (n.has(kNoteVertical)) s.x = e.x = (s.x + e.x) / 2;
    if (n.has(kNoteReversed)) std::swap(s.x, e.x);
    n.main = ToPpm(*L, H, s.x, s.y);
    n.aux = ToPpm(*L, H, e.x, e.y);
  } else {
    n.main = ToPpm(*L, H, (r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0);
  }
}

void NudgeClips(NMRdocument& doc, int dx, int dy) {
  for (auto& n : doc.notes) {
    if (!n->has(kNoteSelected)) continue;
    NoteRect& r = n->rect;
    r = {BoxValue(r.top + double(dy)), BoxValue(r.left + double(dx)), BoxValue(r.bottom + double(dy)),
         BoxValue(r.right + double(dx))};
    if (n->has(kNoteAnchored)) FixNote(*n, doc);
  }
}

// Turns a view rectangle, given by its bottom-left corner, into the note's box. In mode 0 the size
// is in view units too and is divided by the zoom; in the other modes it is taken as page points.
// At zoom 2 and page height 800, mode 0 turns (100, 200) sized 80 by 60 into left 50, top 670,
// right 90, bottom 700.
void SetNotePosition(Note& n, int mode, PageRect* rect, NMRdocument& doc) {
  static PageRect remembered;  // the rectangle of the last drop, for the notes pasted after it
  PageRect v = rect ? *rect : PageRect{};
  if (mode == 1) remembered = v;
  if (mode == 2) {
    v = remembered;
    if (rect) *rect = remembered;
  }
  if (!doc.page) return;
  const double z = Zoom(doc), H = doc.page->height;
  const double scale = mode == 0 ? 1 / z : 1;
  const double w = v.width * scale, h = v.height * scale;
  double left = std::trunc(v.x / z + 0.5), bottom = std::trunc(H - v.y / z + 0.5);
  double top = bottom - h;
  // A box sticking out above the page slides down with its height kept: top -20 and bottom 40
  // become 0 and 60.
  if (top < 0) {
    bottom -= top;
    top = 0;
  }
  n.rect = {BoxValue(top), BoxValue(left), BoxValue(bottom), BoxValue(left + w)};
}
