// New notes: texts typed on the page, arrows and frames drawn with the tools, distances,
// programmatic and title notes.
#include <cmath>
#include <cstdio>
#include <new>

#include "core/preferences.h"
#include "document/brokenaxis.h"
#include "document/note.h"
#include "document/noteplace.h"
#include "document/tool.h"
#include "platform/textcodec.h"

namespace {

// Arrows and frames hold eight bytes without meaning.
NoteContent LineContent() {
  // One buffer is built on the first call and shared by every arrow and frame; its bytes are
  // const, so no note can change another's content.
  static const NoteContent bytes = std::make_shared<const NoteBytes>(8, uint8_t{0});
  return bytes;
}

// The list takes ownership and the caller gets a plain pointer, which stays valid while the list
// grows because the list stores pointers to notes. When growing fails, the note is freed on
// return.
Note* Append(NoteList& notes, std::unique_ptr<Note> note) {
  try {
    notes.push_back(std::move(note));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return notes.back().get();
}

std::unique_ptr<Note> NewNote() {
  try {
    return std::make_unique<Note>();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// True when the text must be stored as UTF-16. U+2028 doesn't count, since CreateTextData turns it
// into a carriage return; é (233) does count, although Mac OS Roman has a byte for it.
bool HasText(std::u16string_view text) {
  for (char16_t c : text)
    if (c > 127 && c != 0x2028) return true;
  return false;
}

}  // namespace

Note* NewTextNote(NMRdocument& doc, const std::u16string* text, NotePoint point) {
  Layout* L = MainLayout(doc);
  if (!L) return nullptr;
  auto note = NewNote();
  if (!note) return nullptr;
  note->flags = kNoteResize | kNoteAnchored;
  if (ShowsOnlyFreeNotes(*L)) note->flags &= ~kNoteAnchored;
  if (!L->is2D()) note->flags |= kNote1D;
  try {
    if (global && global->noteFont) {
      note->font = *global->noteFont;
      note->fontSize = global->noteSize;
    } else {
      note->font = doc.page->font;
      note->fontSize = doc.page->fontSize;
    }
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  note->main = point;
  const double H = doc.page->height;
  // The box starts with zero size at the anchor, and kNoteResize asks for its real size. Page y is
  // counted from the bottom but boxes from the top, hence the subtraction: height 800 and y 600
  // give 200.5.
  note->rect.left = note->rect.right = BoxValue(PpmToDocX(*L, point.x) + 0.5);
  note->rect.top = note->rect.bottom = BoxValue(H + 0.5 - PpmToDocY(*L, point.y));

  // A copy is needed because the Create functions below replace the remembered last text, which
  // may be the very text in use.
  const std::u16string chosen = text ? *text : LastNoteText();
  const bool unicode = HasText(chosen);
  note->content = unicode ? CreateUnicodeData(chosen) : CreateTextData(chosen);
  if (!note->content) return nullptr;
  note->type = unicode ? kNoteUnicode : kNoteText;

  // Read now, because the move into the list leaves note null.
  const bool anchored = note->has(kNoteAnchored);
  Note* added = Append(doc.notes, std::move(note));
  if (!added) return nullptr;
  L->mode |= anchored ? kModeLabels : kModeNotes;
  Refresh(doc, 1);
  return added;
}

Note* CreateArrow(NoteList& notes, Layout& layout, NotePoint point, double x, double y) {
  auto note = NewNote();
  if (!note) return nullptr;
  note->content = LineContent();
  if (gTool == kToolLine) {
    note->type = kNoteArrow;
  } else {
    note->type = kNoteFrame;
    note->flags |= kNoteRectangular;
  }
  if (!layout.is2D()) note->flags |= kNote1D;
  note->rect.left = note->rect.right = BoxValue(x);
  note->rect.top = note->rect.bottom = BoxValue(y);
  // Both ends start at the same point, so the line has no length until an end is moved.
  if (!ShowsOnlyFreeNotes(layout)) {
    note->flags |= kNoteAnchored;
    note->main = note->aux = point;
    layout.mode |= kModeLabels;
  }
  return Append(notes, std::move(note));
}

Note* CreateSquare(NotePoint point, NoteList& notes) {
  auto note = NewNote();
  if (!note) return nullptr;
  note->type = kNoteFrame;
  note->flags = kNoteAnchored | kNoteDashed | kNoteRectangular;
  note->content = LineContent();
  note->main = point;
  // Opposite corners mirror each other across the diagonal: a point at (7, 3) gives a frame
  // reaching to (3, 7).
  note->aux = {point.y, point.x};
  return Append(notes, std::move(note));
}

void ShowDistance(NMRdocument& doc) {
  Layout* L = MainLayout(doc);
  if (!L) return;
  // Set first, so that the layout already shows anchored notes when NewTextNote asks whether it
  // shows only free ones.
  L->mode |= kModeLabels;
  auto arrow = NewNote();
  if (!arrow) return;
  arrow->type = kNoteArrow;
  arrow->content = LineContent();
  const Selection& s = doc.selection;
  double y;
  if (L->is2D()) {
    arrow->flags = kNoteAnchored | kNoteDoublePointed;
    y = (static_cast<double>(s.top) + s.bottom) / 2;
  } else {
    arrow->flags = kNoteAnchored | kNote1D | kNoteDoublePointed;
    // In 1D the anchor is an intensity, so a height of 70% of the space above the box's y is
    // scaled by the threshold: page height 500, y 100 and threshold 2 give 560.
    y = 0.7 * L->threshold * (doc.page->height - L->box.y);
  }
  arrow->main = {s.left, y};
  arrow->aux = {s.right, y};
  if (!Append(doc.notes, std::move(arrow))) return;

  const double ppm = std::fabs(static_cast<double>(s.left) - s.right);
  char text[64];
  // In Hz the width is multiplied by the frequency of the X axis, so 0.25 ppm at 400 MHz reads
  // 100.0 Hz. The index is checked before it selects a frame.
  if (doc.page->scaleUnit == 1 && doc.spectrum) {
    const int x = doc.spectrum->Xindex;
    const double MHz = x >= 1 && x <= 3 ? doc.spectrum->frame[x].MHz : 0;
    std::snprintf(text, sizeof text, "%1.1f Hz", ppm * MHz);
  } else {
    std::snprintf(text, sizeof text, "%1.2f", ppm);
  }
  const std::u16string label = UTF8ToUTF16(text);
  NewTextNote(doc, &label, {(static_cast<double>(s.left) + s.right) / 2, y});
  // Draws the arrow even when the text note could not be made.
  Refresh(doc, 1);
}

Note* ProgrammaticNote(NMRdocument& doc, NoteBytes bytes) {
  Layout* L = MainLayout(doc);
  if (!L) return nullptr;
  auto note = NewNote();
  if (!note) return nullptr;
  note->type = kNoteText;
  // Without kNoteAnchored the note is free, so its place comes from the box alone.
  note->flags = kNoteDrawn | kNoteResize | (L->is2D() ? 0u : uint32_t{kNote1D});
  try {
    note->font = "Monaco";
    note->content = std::make_shared<const NoteBytes>(std::move(bytes));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  note->fontSize = 10;
  note->rect = {50, 50, 50, 50};
  Note* added = Append(doc.notes, std::move(note));
  if (!added) return nullptr;
  L->mode |= kModeNotes;
  Refresh(doc, 1);
  return added;
}

Note* Title2Note(NMRdocument& doc) {
  if (doc.optionalTitle.empty()) return nullptr;
  // A character without a Mac OS Roman byte shows as a question mark.
  NoteBytes bytes;
  for (char16_t c : UTF8ToUTF16(doc.optionalTitle)) {
    // Line breaks are converted before the lookup. Working on bytes here, not through
    // CreateTextData, leaves the remembered last text alone.
    const int b = c == 0x2028 || c == u'\n' ? '\r' : MacRomanByte(c);
    bytes.push_back(static_cast<uint8_t>(b < 0 ? '?' : b));
  }
  return ProgrammaticNote(doc, std::move(bytes));
}
