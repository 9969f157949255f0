// Plain and Unicode text notes.
#include <algorithm>
#include <cmath>

#include "document/note.h"
#include "document/notekinds.h"
#include "document/textdrawing.h"
#include "platform/textcodec.h"

namespace {

constexpr double kFrameDepth = 2000;  // the deepest a Unicode text is laid out, points

}  // namespace

void DrawTextNote(Note& note, DrawContext& ctx, const NotePage& page) {
  const double size = note.fontSize;
  const std::string text = UTF16ToUTF8(NoteText(note));
  ctx.saveGState();
  ctx.selectFont(note.font, size);
  ctx.setFillColor(page.ink);
  double y = page.H - note.rect.top;  // lines go down from the box's top
  double reached = ChemicalText(ctx, text, note.rect.left, y, size);
  ctx.restoreGState();
  // The right and bottom edges are set anew from the drawn text at each call. The maximum keeps
  // the right edge from falling left of the left one.
  note.rect.right = ToBox(std::max<double>(reached, note.rect.left) + 0.5);
  note.rect.bottom = ToBox(page.H - y + 0.5);
}

void DrawUnicodeNote(Note& note, DrawContext& ctx, const NotePage& page) {
  const bool pending = note.has(kNoteResize);
  // A pending box gets a provisional width of a quarter page for line breaking, 150 points on a
  // page 600 wide. The end of the function narrows it to the text.
  if (pending) note.rect.right = ToBox(note.rect.left + page.W / 4);
  const double w = note.rect.right - note.rect.left, h = note.rect.bottom - note.rect.top;
  const double size = note.fontSize;
  TextFrame frame;
  TextStyle style{note.has(kNoteBold), note.has(kNoteItalic), note.has(kNoteCondensed),
                  note.has(kNoteUnderline), note.has(kNoteExtended)};
  frame.runs.push_back({UTF16ToUTF8(NoteText(note)), note.font, size, page.ink, style});
  ctx.saveGState();
  ctx.translateCTM(note.rect.left, page.H - note.rect.top);
  // The rotation turns about the box's centre (about its corner while the box is pending).
  const double angle = std::isfinite(note.aux.x) ? note.aux.x : 0;
  if (angle != 0) {
    // The origin is now the box's top left corner with y upward, so the centre lies at negative y:
    // (50, -20) for a box of 100 x 40.
    const double cx = pending ? 0 : w / 2, cy = pending ? 0 : -h / 2;
    ctx.translateCTM(cx, cy);
    ctx.rotateCTM(angle);
    ctx.translateCTM(-cx, -cy);
  }
  ctx.setFillColor(page.ink);
  // The frame hangs down from the origin. Its width is at least 1, and the measuring call below
  // uses the same width so that its line breaks agree with the drawing.
  ctx.drawTextFrame(frame, {0, -kFrameDepth, std::max(w, 1.0), kFrameDepth});
  DPoint laid = ctx.textFrameSize(frame, std::max(w, 1.0), kFrameDepth);
  ctx.restoreGState();
  // The width can only shrink here, while the height always follows the text. With size 12, left
  // 100, top 50 and a laid-out text of 80 x 30, the right edge is at most 192 and the bottom is
  // 86.
  note.rect.right = std::min(note.rect.right, ToBox(note.rect.left + laid.x + size));
  note.rect.bottom = ToBox(note.rect.top + laid.y + size / 2);
}
