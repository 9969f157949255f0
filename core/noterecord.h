// The record of one note on a page: a plain or Unicode text, an arrow, a frame or bracket, a
// picture (TIFF, JPEG, PDF, PNG) or a chemical structure, free on the page or anchored to
// spectrum coordinates. It lives here, below the document layer, so that importers of old
// formats can hand notes over; the document layer (document/note.h) creates, edits, stores and
// reads them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/color.h"

// Kinds (Note::type). The words are the "nature" values of the stored form.
enum NoteKind : uint8_t {
  kNoteText = 1,       // "text": Mac OS Roman bytes
  kNoteUnicode = 2,    // "utf16": UTF-16 code units, native byte order
  kNoteArrow = 3,      // "arrow"
  kNoteFrame = 4,      // "frame"
  kNoteTiff = 5,       // "Tiff"
  kNoteJpeg = 6,       // "jpeg"
  kNotePdf = 7,        // "pdf"
  kNotePNG = 8,        // "PNG"
  kNoteMolecule = 10,  // "mol structure": molfile text
};

// Flag bits (Note::flags). The style bits 0x20-0x200 mean different things per kind.
enum NoteFlag : uint32_t {
  kNoteAnchored = 0x1,        // main (and aux) are kept; the box follows them
  kNote1D = 0x2,              // belongs to a 1D plot: the vertical anchor is an intensity
  kNoteZasX = 0x4,            // the horizontal anchor holds the third dimension's value
  kNoteZasY = 0x8,            // the vertical anchor holds the third dimension's value
  kNoteOwnColor = 0x10,       // drawn in `color`
  kNoteStyle1 = 0x20,         // utf16 bold; arrow, frame thick
  kNoteStyle2 = 0x40,         // utf16 italic; arrow, frame dashed
  kNoteStyle3 = 0x80,         // utf16 underline; arrow double pointed; frame rounded; structure show carbons
  kNoteStyle4 = 0x100,        // utf16 condensed; arrow hollow; frame rectangular
  kNoteStyle5 = 0x200,        // utf16 extended; arrow short point; frame translucent
  kNoteStyleBits = 0x3E0,
  kNoteUpsideDown = 0x400,    // free arrow or frame: its start is at the top
  kNoteFromJManager = 0x400,  // text: made by the multiplet manager
  kNoteReversed = 0x800,      // free arrow or frame: its start is at the right
  // Run-time bits, never stored.
  kNoteDrawn = 0x1000,        // drawn in the last drawing pass
  kNoteSelected = 0x2000,
  kNoteResize = 0x4000,       // box recomputed at the next drawing
  kNoteCut = 0x8000,          // cut or cleared, kept for undo until purged
  kNoteStartHit = 0x10000,    // the last hit was on the start end of an arrow or frame
  kNoteHorizontal = 0x20000,  // arrow or frame: both anchors share their vertical value
  kNoteVertical = 0x40000,    // arrow or frame: both anchors share their horizontal value
};

// Style bit names per kind.
inline constexpr uint32_t kNoteBold = kNoteStyle1, kNoteItalic = kNoteStyle2, kNoteUnderline = kNoteStyle3,
                          kNoteCondensed = kNoteStyle4, kNoteExtended = kNoteStyle5;
inline constexpr uint32_t kNoteThick = kNoteStyle1, kNoteDashed = kNoteStyle2;
inline constexpr uint32_t kNoteDoublePointed = kNoteStyle3, kNoteHollow = kNoteStyle4, kNoteShortPoint = kNoteStyle5;
inline constexpr uint32_t kNoteRounded = kNoteStyle3, kNoteRectangular = kNoteStyle4, kNoteTranslucent = kNoteStyle5;
inline constexpr uint32_t kNoteShowCarbons = kNoteStyle3;

// A note box in page points, counted from the top-left corner of the page, y downward
// (page y = page height - these values).
struct NoteRect {
  int16_t top = 0, left = 0, bottom = 0, right = 0;
  bool operator==(const NoteRect&) const = default;
};

struct NotePoint {
  double x = 0, y = 0;
  bool operator==(const NotePoint&) const = default;
};

// The content bytes: shared between a note, its copies and the property list it came from;
// an edit replaces the whole content instead of changing it in place.
using NoteBytes = std::vector<uint8_t>;
using NoteContent = std::shared_ptr<const NoteBytes>;

struct Note {
  NoteRect rect;
  NotePoint main;      // anchor: ppm on X; ppm (2D) or intensity (1D) on Y
  NotePoint aux;       // arrows, frames: the second anchor; utf16: rotation (radians) in x;
                       // pictures, structures: width / height of the box in x
  NoteContent content;  // text bytes, picture file data, molfile text; 8 meaningless bytes for
                        // arrows and frames
  uint32_t flags = 0;   // NoteFlag bits
  std::string font;     // PostScript font name (texts and structures)
  RGBColor color;       // used with kNoteOwnColor
  uint8_t type = 0;     // NoteKind
  uint8_t fontSize = 0;  // points

  bool has(uint32_t bit) const { return (flags & bit) != 0; }
  bool isText() const { return type == kNoteText || type == kNoteUnicode; }
  bool isLine() const { return type == kNoteArrow || type == kNoteFrame; }  // arrows and frames
  bool isPicture() const { return type >= kNoteTiff && type <= kNotePNG; }
  bool hasFont() const { return isText() || type == kNoteMolecule; }
  size_t size() const { return content ? content->size() : 0; }
  const uint8_t* bytes() const { return content ? content->data() : nullptr; }
};

// The document's notes in drawing order: the last is drawn last, on top.
using NoteList = std::vector<std::unique_ptr<Note>>;

// The "nature" word of a kind ("" for an unknown kind), and the kind a "nature" word names by
// its first character (0 when none).
const char* NoteKindWord(uint8_t type);
uint8_t NoteKindFromWord(const std::string& nature);
