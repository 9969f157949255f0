// Drawing of the notes of a page, after its spectra, one by one in list order. Drawing settles
// part of the model: anchored notes are placed from their spectrum coordinates, pending boxes
// (kNoteResize) take their natural size, text boxes the size of their laid-out text, anchored
// arrows and frames their ends and constraints, and the drawn and selected flags follow what was
// drawn.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/noterecord.h"
#include "document/page.h"
#include "platform/drawcontext.h"

struct NMRdocument;

// Draws the document's notes that the layout (the main one) shows: free notes with "notes",
// anchored ones with "labels" when their anchor lies in the visible fragments (notes with a
// pending box, and arrows, in any case). Drawn notes get kNoteDrawn and lose kNoteResize; the
// others, cut ones included, lose kNoteDrawn and kNoteSelected.
void DrawAllNotes(NMRdocument& doc, DrawContext& ctx, Layout& layout);

// Draws one note at its page position, or offscreen with its box's top-left corner at the user
// origin (for an image of it).
void DrawSingleNote(Note& note, NMRdocument& doc, DrawContext& ctx, bool offscreen);

// A bitmap of the note at the document's zoom, and the view position of its bottom-left corner.
struct NoteImage {
  PixelImage image;
  PagePoint origin;
};
// None when the note has no area or nothing could be drawn.
std::optional<NoteImage> CreateImageFromNote(NMRdocument& doc, Note& note);

// A bitmap of width x height pixels showing page 1 of the PDF data scaled to fill it; none when
// the data do not hold a drawable page or the bitmap cannot be made.
std::optional<PixelImage> CreateImageFromPDF(const std::vector<uint8_t>& data, int width, int height);
