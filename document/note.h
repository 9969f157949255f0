// A note on a page (text, arrow, frame, picture, structure). The document keeps them in drawing
// order in its notes list ("clippings"); the notes model fills in the record.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct Note {
  uint32_t flags = 0;
};

using NoteList = std::vector<std::unique_ptr<Note>>;

// Re-maps the anchors of the notes after the spectrum's axes were permuted; from and to name
// the dimensions in the old and the new order.
void TransposeNotes(NoteList& notes, const int8_t from[3], const int8_t to[3]);

struct FIDAttachment;
// The notes an old-format file brought (handed over once by the descriptor) join the list.
void TakeOldNotes(NoteList& notes, std::unique_ptr<FIDAttachment> oldNotes);
