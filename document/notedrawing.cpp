/*
 * Decides which notes a layout shows, settles their boxes and hands each note to the drawing
 * function of its type. DrawAllNotes serves the page and CreateImageFromNote a bitmap; both go
 * through DrawSingleNote, except that a PDF image is rasterised directly. Boxes count y downward
 * from the page top while drawing counts it upward, so page height is subtracted at each crossing.
 * The kNoteResize flag steers the order: a pending note is drawn first and anchored from its box
 * afterwards, any other is placed first.
 */
#include "document/notedrawing.h"

#include <algorithm>
#include <cmath>

#include "core/pure.h"
#include "document/brokenaxis.h"
#include "document/nmrdocument.h"
#include "document/note.h"
#include "document/notekinds.h"
#include "platform/bitmapcontext.h"

// On a page 800 high, a box from top 100 to bottom 150 gives y 650 and height 50.
DRect NoteBox(const Note& note, double H) {
  return {double(note.rect.left), H - note.rect.bottom, double(note.rect.right - note.rect.left),
          double(note.rect.bottom - note.rect.top)};
}

int16_t ToBox(double v) {
  // NaN passes through std::clamp, and converting it to an integer is undefined, so it is caught
  // first.
  if (std::isnan(v)) return 0;
  return static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
}

namespace {

// Whether the layout shows the note (see DrawAllNotes).
bool Shown(const Note& note, const Layout& L) {
  if (note.has(kNoteCut)) return false;
  if (!note.has(kNoteAnchored)) return (L.mode & kModeNotes) != 0;
  if (!(L.mode & kModeLabels)) return false;
  // These skip the fragment tests below, so an arrow is drawn even when its main anchor lies
  // outside the visible range.
  if (note.has(kNoteResize) || note.type == kNoteArrow) return true;
  if (L.is2D())
    return !note.has(kNote1D | kNoteZasX | kNoteZasY) && BelongsToXFragments(L, note.main.x) &&
           BelongsToYFragments(L, note.main.y);
  return note.has(kNote1D) && BelongsToXFragments(L, note.main.x);
}

// Shifts a span [a, b] of length n by the least needed so that at most half of it lies beyond
// [0, limit].
int KeepHalfOn(int a, int b, double limit) {
  // With limit 600 the span [580, 680] has half 50 and returns -30, giving [550, 650]; the span
  // [-80, 20] returns 30, giving [-50, 50].
  const int half = (b - a) / 2;
  if (a < -half) return -half - a;
  if (b > limit + half) return static_cast<int>(limit + half - b);
  return 0;
}

// Moves the box without changing its size, apart from the widening of Unicode notes. Free notes
// are only pushed back toward the page, while anchored ones are recomputed from main, so a box
// moved by hand needs FixNote or the next draw undoes the move.
void Place(Note& note, const NotePage& page) {
  NoteRect& r = note.rect;
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (!note.has(kNoteAnchored)) {
    const int dx = KeepHalfOn(r.left, r.right, page.W), dy = KeepHalfOn(r.top, r.bottom, page.H);
    r = {ToBox(r.top + dy), ToBox(r.left + dx), ToBox(r.bottom + dy), ToBox(r.right + dx)};
    return;
  }
  if (!page.layout) return;
  const double x = PpmToDocX(*page.layout, note.main.x), y = page.H - PpmToDocY(*page.layout, note.main.y);
  // Pictures and molecules are centred on their anchor, the others hang from it by their top-left
  // corner; FixNote uses the same two conventions in reverse. For arrows and frames this box is
  // provisional, since their drawing rebuilds it from both anchors.
  if (note.isPicture() || note.type == kNoteMolecule) {
    r.left = ToBox(x - w / 2.0 + 0.5);
    r.top = ToBox(y - h / 2.0 + 0.5);
  } else {
    r.left = ToBox(x + 0.5);
    r.top = ToBox(y + 0.5);
  }
  r.right = ToBox(r.left + w);
  r.bottom = ToBox(r.top + h);
  if (note.type == kNoteUnicode) r.right = ToBox(r.left + w + note.fontSize / 3.0);
}

}  // namespace

void DrawAllNotes(NMRdocument& doc, DrawContext& ctx, Layout& layout) {
  for (auto& item : doc.notes) {
    Note& note = *item;
    if (!Shown(note, layout)) {
      // Without these flags a hidden note can neither be hit nor be changed by commands that act
      // on the selection.
      note.flags &= ~uint32_t(kNoteDrawn | kNoteSelected);
      continue;
    }
    DrawSingleNote(note, doc, ctx, false);
    // The pending bit goes only after the draw, because DrawSingleNote reads it to skip placement
    // and to re-anchor the note.
    note.flags = (note.flags | kNoteDrawn) & ~uint32_t(kNoteResize);
  }
}

void DrawSingleNote(Note& note, NMRdocument& doc, DrawContext& ctx, bool offscreen) {
  if (!doc.page) return;
  NotePage page;
  page.W = doc.page->width;
  page.H = doc.page->height;
  page.layout = doc.page->layouts.empty() ? nullptr : &doc.page->layouts.front();
  page.printing = (doc.flags & kDocPrinting) != 0;
  page.offscreen = offscreen;
  const bool pending = note.has(kNoteResize);
  if (!pending) Place(note, page);
  page.ink = note.has(kNoteOwnColor) && note.type < kNoteMolecule ? ColorFromRGB(note.color) : Pure(1);
  ctx.saveGState();
  // Offscreen the box's top-left corner is the origin.
  if (offscreen) ctx.translateCTM(-note.rect.left, -(page.H - note.rect.top));
  switch (note.type) {
    case kNoteText: DrawTextNote(note, ctx, page); break;
    case kNoteUnicode: DrawUnicodeNote(note, ctx, page); break;
    case kNoteArrow:
    case kNoteFrame: DrawArrowOrFrame(note, ctx, page); break;
    case kNotePdf: DrawPdfNote(note, ctx, page); break;
    case kNoteMolecule: DrawMoleculeNote(note, ctx, page); break;
    default: DrawPictureNote(note, ctx, page); break;
  }
  ctx.restoreGState();
  // An anchored note whose box was settled now follows its new box.
  if (pending && note.has(kNoteAnchored)) FixNote(note, doc);
}

std::optional<NoteImage> CreateImageFromNote(NMRdocument& doc, Note& note) {
  if (!doc.page) return std::nullopt;
  const double z = doc.zoom > 0 ? doc.zoom : 1;
  const double H = doc.page->height;
  // The image of a text or arrow note reaches one font size below its box; a bottom of 150 with
  // font size 12 becomes 162.
  const double below = note.type == kNoteText || note.type == kNoteArrow ? note.fontSize : 0;
  const double bottom = note.rect.bottom + below;
  const int width = static_cast<int>((note.rect.right - note.rect.left) * z + 0.5);
  const int height = static_cast<int>((bottom - note.rect.top) * z + 0.5);
  if (width <= 0 || height <= 0) return std::nullopt;
  NoteImage out;
  out.origin = {note.rect.left * z, (H - bottom) * z};
  if (note.type == kNotePdf) {
    // A PDF is rendered straight at the target pixel size, so neither the note's box nor its flags
    // change on this path.
    auto image = note.content ? CreateImageFromPDF(*note.content, width, height) : std::nullopt;
    if (!image) return std::nullopt;
    out.image = std::move(*image);
    return out;
  }
  auto bitmap = CreateBitmapContext(width, height);
  if (!bitmap) return std::nullopt;
  DrawContext& ctx = bitmap->context();
  ctx.translateCTM(0, height);  // the box's top-left corner at the bitmap's
  // The scale follows the translation because height is already in pixels; in the other order the
  // zoom would be applied to it twice.
  ctx.scaleCTM(z, z);
  DrawSingleNote(note, doc, ctx, true);
  out.image = bitmap->finish();
  return out;
}

std::optional<PixelImage> CreateImageFromPDF(const std::vector<uint8_t>& data, int width, int height) {
  auto bitmap = CreateBitmapContext(width, height);
  if (!bitmap) return std::nullopt;
  if (!bitmap->context().drawPDFPage({0, 0, double(width), double(height)}, data)) return std::nullopt;
  return bitmap->finish();
}
