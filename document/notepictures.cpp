// Picture (PDF, TIFF, JPEG, PNG) and structure notes.
#include <algorithm>
#include <cmath>

#include "document/chemstructure.h"
#include "document/notekinds.h"

namespace {

// Centres a box of w x h on a box point (y down).
void CentreBox(Note& note, double cx, double cy, double w, double h) {
  // The far edges are measured from the left and top already stored, so the box's size does not
  // depend on where the centre falls between whole points.
  note.rect.left = ToBox(cx - w / 2);
  note.rect.top = ToBox(cy - h / 2);
  note.rect.right = ToBox(note.rect.left + w);
  note.rect.bottom = ToBox(note.rect.top + h);
}

void StrokeOwnColourBox(const Note& note, DrawContext& ctx, const NotePage& page) {
  if (!note.has(kNoteOwnColor) || page.offscreen) return;
  ctx.saveGState();
  ctx.setStrokeColor(page.ink);
  ctx.strokeRect(NoteBox(note, page.H));
  ctx.restoreGState();
}

// Stands in for missing content, so that Data can return a reference that stays valid after the
// call.
const std::vector<uint8_t> kNoData;

const std::vector<uint8_t>& Data(const Note& note) { return note.content ? *note.content : kNoData; }

}  // namespace

void DrawPdfNote(Note& note, DrawContext& ctx, const NotePage& page) {
  auto media = ctx.pdfMediaBox(Data(note));
  if (!media) return;
  const double bw = media->width, bh = media->height;
  double scale = 1;
  if (note.has(kNoteResize)) {
    // For pictures aux.x is the ratio of width to height, as NoteFromProperty also sets it.
    note.aux.x = bw / bh;
    // Halved until narrower than the page less its margins (or than 16 points on a page too
    // small for those).
    const double widest = std::max(page.W - 64, 16.0);
    while (bw * scale >= widest) scale /= 2;
    // While kNoteResize is set, left and top hold the point to centre on, not a corner. On a page
    // 600 wide the limit is 536, so a PDF 1200 wide is halved twice, to 300.
    CentreBox(note, note.rect.left, note.rect.top, bw * scale, bh * scale);
  } else {
    // Once placed, the box's width alone sets the scale. The height follows the PDF's proportions,
    // and the clip below cuts what reaches past the box.
    scale = (note.rect.right - note.rect.left) / bw;
  }
  const DRect box = NoteBox(note, page.H);
  // Written as a negation so that a NaN scale is rejected along with zero and negative ones.
  if (!(scale > 0) || box.isEmpty()) return;
  ctx.saveGState();
  ctx.clipToRect(box);
  ctx.drawPDFPage({box.x, box.y, bw * scale, bh * scale}, Data(note));
  ctx.restoreGState();
  StrokeOwnColourBox(note, ctx, page);
}

void DrawPictureNote(Note& note, DrawContext& ctx, const NotePage& page) {
  auto pixels = ctx.imagePixelSize(Data(note));
  if (!pixels) return;
  if (note.has(kNoteResize)) {
    CentreBox(note, note.rect.left, note.rect.top, pixels->width, pixels->height);
    note.aux.x = static_cast<double>(pixels->width) / pixels->height;
  }
  const DRect box = NoteBox(note, page.H);
  if (!box.isEmpty()) ctx.drawEncodedImage(box, Data(note));
  StrokeOwnColourBox(note, ctx, page);
}

void DrawMoleculeNote(Note& note, DrawContext& ctx, const NotePage& page) {
  if (note.has(kNoteResize)) {
    // A font size of 10 gives a square of 208 points, centred on the middle of the old box.
    const double side = 8.0 * note.fontSize + 128;
    CentreBox(note, (note.rect.left + note.rect.right) / 2.0, (note.rect.top + note.rect.bottom) / 2.0, side, side);
  }
  ctx.saveGState();
  ctx.setLineWidth(1);
  ctx.translateCTM(note.rect.left, page.H - note.rect.bottom);
  DrawChemStructure(note, ctx);
  ctx.restoreGState();
}
