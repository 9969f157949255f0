// The notes of a document ("clippings"): creation, selection, hit testing, anchoring, the note
// context menu and the stored form. The record itself is in core/noterecord.h.
//
// Note boxes count in page points from the top-left corner of the page, y downward; anchors are
// spectrum coordinates (ppm, or intensity on the vertical axis of a 1D plot) converted through
// the main layout of the current page.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/noterecord.h"

struct FIDAttachment;

// Re-maps the anchors of the notes after the spectrum's axes were permuted; from and to name
// the dimensions (1-3, 0 for none) on X, Y, Z in the old and the new order.
void TransposeNotes(NoteList& notes, const int8_t from[3], const int8_t to[3]);
// Re-referencing: every anchored note whose horizontal (vertical) anchor is a ppm of the
// re-referenced axis moves by delta ppm.
void ShiftNotes(NoteList& notes, bool vertical, double delta);

// The notes an old-format file brought (handed over once by the descriptor) join the list.
void TakeOldNotes(NoteList& notes, std::unique_ptr<FIDAttachment> oldNotes);

// Cut notes (kNoteCut): restored with restore, otherwise removed. True when any was restored.
bool HaveMercy(NoteList& notes, bool restore);
// Frees a note with its content and font name.
void DisposeLabel(std::unique_ptr<Note> note);
