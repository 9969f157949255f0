// Colours, fonts and sizes of the selected notes, and their highlight in the overlay.
#include <algorithm>

#include "document/note.h"
#include "document/noteplace.h"
#include "platform/drawcontext.h"
#include "platform/services.h"

// With no colour given, nothing changes and the first selected note is returned. With a colour,
// all selected notes take it and the result is null.
Note* ChangeLabelsColor(NoteList& notes, const RGBColor* color) {
  for (auto& n : notes) {
    if (!n->has(kNoteSelected)) continue;
    if (!color) return n.get();
    n->color = *color;
    n->flags |= kNoteOwnColor;
  }
  return nullptr;
}

bool ChangeFontToLabels(NoteList& notes, const std::string& font, int size) {
  bool changed = false;
  for (auto& n : notes) {
    if (!n->has(kNoteSelected) || !n->hasFont()) continue;
    n->font = font;
    n->fontSize = static_cast<uint8_t>(std::clamp(size, 0, 255));
    // A rotated Unicode note keeps its box. DrawUnicodeNote turns a pending box about its corner,
    // not its centre, so marking it for resizing would move the text.
    if (!(n->type == kNoteUnicode && n->aux.x != 0)) n->flags |= kNoteResize;
    changed = true;
  }
  return changed;
}

// Searches from the end, so with several selected notes the last one in the list supplies the font
// shown.
bool DeclareFontForNotes(const NoteList& notes) {
  for (auto it = notes.rbegin(); it != notes.rend(); ++it) {
    const Note& n = **it;
    if (n.has(kNoteSelected) && n.hasFont()) {
      DeclareFontSelection(n.font, n.fontSize);
      return true;
    }
  }
  return false;
}

void LargerFont(Note& n, bool larger) {
  if (!n.has(kNoteSelected) || !n.hasFont()) return;
  // Integer arithmetic: 12 grows to 18 or shrinks to 8, and 13 goes to 19 and then back to 12, not
  // 13. The clamp keeps results between 7 and 255.
  const int size = larger ? n.fontSize * 3 / 2 : n.fontSize * 2 / 3;
  n.fontSize = static_cast<uint8_t>(std::clamp(size, 7, 255));
  if (!(n.type == kNoteUnicode && n.aux.x != 0)) n.flags |= kNoteResize;
  DeclareFontSelection(n.font, n.fontSize);
}

void HiliteNotes(NMRdocument& doc, DrawContext& ctx) {
  if (!doc.page) return;
  const double H = doc.page->height;
  auto square = [&](double x, double yFromTop) { ctx.fillRect({x - 4, H - yFromTop - 4, 8, 8}); };
  for (auto& n : doc.notes) {
    if (!n->has(kNoteSelected)) continue;
    const NoteRect& r = n->rect;
    // The edges are sorted because a box may have its left and right, or top and bottom,
    // exchanged, which would give the rectangle a negative size.
    const double left = std::min(r.left, r.right), right = std::max(r.left, r.right);
    const double top = std::min(r.top, r.bottom), bottom = std::max(r.top, r.bottom);
    ctx.fillRect({left, H - bottom, right - left, bottom - top});
    if (n->type == kNoteUnicode) {
      const double w = n->fontSize / 2.0;
      ctx.fillRect({right - w, H - bottom, w, bottom - top});
    } else if (n->isLine()) {
      // The two handles mark the line's ends. When exactly one of the flags is set, the line runs
      // from bottom left to top right; with both or neither it runs along the other diagonal.
      if (n->has(kNoteUpsideDown) != n->has(kNoteReversed)) {
        square(left, bottom);
        square(right, top);
      } else {
        square(right, bottom);
        square(left, top);
      }
    } else if (n->isPicture() || n->type == kNoteMolecule) {
      square(right, bottom);
    }
  }
}
