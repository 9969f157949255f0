// The notes of a document ("clippings"): creation, selection, hit testing, anchoring, the note
// context menu and the stored form. The record itself is in core/noterecord.h.
//
// Note boxes count in page points from the top-left corner of the page, y downward; anchors are
// spectrum coordinates (ppm, or intensity on the vertical axis of a 1D plot) converted through
// the main layout of the current page.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/noterecord.h"
#include "platform/plist.h"

struct FIDAttachment;
class DrawContext;
struct Layout;
struct PageRect;
struct NMRdocument;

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

// ---- texts ----
// The text of a "text" (Mac OS Roman) or "utf16" note; empty for other kinds.
std::u16string NoteText(const Note& note);
// The last text used for a text note ("?" at first) and whether it was Unicode.
const std::u16string& LastNoteText();
bool LastNoteTextWasUnicode();
// Mac OS Roman bytes of a text; U+2028 becomes a carriage return. None when a character has no
// Mac OS Roman byte. Remembers the text as the last one.
NoteContent CreateTextData(std::u16string_view text);
// The UTF-16 units of the text as bytes (little-endian). Remembers the text as the last one.
NoteContent CreateUnicodeData(std::u16string_view text);
// Makes the note a "text" note of the text: false, the note unchanged, when the text holds a
// character above 127 (other than U+2028). Clears the style bits, sets kNoteResize, cleans.
bool DownGradeToTextNote(Note& note, std::u16string_view text);
// Makes the note a "utf16" note of the text; clears the style bits and, when it is not rotated,
// asks for a new box. False when memory runs out.
bool RenewUniNote(Note& note, std::u16string_view text);
// A selected "text" note becomes "utf16" and a selected "utf16" note "text" (when it can).
void ToggleTextNote(Note& note);
// Tabs become spaces and line feeds carriage returns; the rotation goes back to 0.
void TextCleaning(Note& note);

// ---- creation ----
// A text note at a point (ppm; intensity on the vertical axis of a 1D plot) of the main layout,
// in the note font (or the page font); null text repeats the last text. The note joins the
// document's list and is returned; none when there is no page or the text cannot be stored.
Note* NewTextNote(NMRdocument& doc, const std::u16string* text, NotePoint point);
// An arrow (tool 9) or a rectangular frame (other tools) starting at the point (ppm) and at the
// page position x, y (counted from the page top): free with a zero-size box when the layout
// shows only free notes, otherwise anchored at the point (the layout then shows anchored notes).
Note* CreateArrow(NoteList& notes, Layout& layout, NotePoint point, double x, double y);
// A dashed, rectangular, anchored frame from the point (x, y) to its mirror (y, x).
Note* CreateSquare(NotePoint point, NoteList& notes);
// A double-pointed arrow across the selection and a text note with its width (ppm, or Hz when
// the page scale is in Hz).
void ShowDistance(NMRdocument& doc);
// A free plain-text note of the Mac OS Roman bytes in Monaco 10 at 50, 50 from the top-left.
Note* ProgrammaticNote(NMRdocument& doc, NoteBytes bytes);
// A note of the document's optional title, when it has one.
Note* Title2Note(NMRdocument& doc);

// ---- stored form ----
// The dictionary of one note ("nature", "content", "QDRect tlbr" and the keys of its kind).
PValue LabelToProperty(const Note& note);
// Purges the cut notes, then one dictionary per note in list order; a None value when no note
// is left.
PValue LabelsToProperty(NoteList& notes);
// The notes of an array of note dictionaries, flags starting from base (kNote1D for a 1D
// document). Dictionaries of an unknown kind, without their keys or with wrong types are
// skipped.
NoteList LabelsFromProperty(const PValue& array, uint32_t base);

// ---- selection, hits and reshaping ----
// Selects the given note alone, or the drawn notes inside the rubber band of the layout (every
// drawn note without a layout); clear deselects the others first. Nothing unless the spectrum is
// transformed, the layout shows notes and there are notes. True when any note got selected.
bool SelectNotes(NMRdocument& doc, const Layout* layout, Note* note, bool clear);
// The topmost drawn note under a view point (y up, in view points), and whether one of its
// handles is under it.
Note* NoteHit(NMRdocument& doc, bool* handle, double viewX, double viewY);
// Drags a handle of the note to a view point.
void BendNote(Note& note, NMRdocument& doc, double viewX, double viewY);
// Anchors from the box.
void FixNote(Note& note, NMRdocument& doc);
// A page point (y counted from the page top) in ppm (intensity on the vertical axis of a 1D
// plot), kept within the span of the visible fragments.
NotePoint FixFrequency(NotePoint point, NMRdocument& doc);
// Moves every selected note by dx, dy page points (y down).
void NudgeClips(NMRdocument& doc, int dx, int dy);
// Places the note box from a view rectangle: mode 0 scales it by the zoom, mode 1 also remembers
// it, mode 2 uses the remembered one (and copies it into a given rectangle).
void SetNotePosition(Note& note, int mode, PageRect* rect, NMRdocument& doc);

// ---- styles and the note menu ----
// With a colour every selected note takes it (and kNoteOwnColor) and none is returned; without,
// the first selected note.
Note* ChangeLabelsColor(NoteList& notes, const RGBColor* color);
// Every selected text or structure takes the font and size; true when any changed.
bool ChangeFontToLabels(NoteList& notes, const std::string& font, int size);
// Declares the font of the topmost selected text or structure; false when there is none.
bool DeclareFontForNotes(const NoteList& notes);
// A selected text or structure grows by 3/2 or shrinks by 2/3, within 7-255 points.
void LargerFont(Note& note, bool larger);
// Per-note commands of the note menu: a selected free note anchored at its box, a selected note
// freed, a bit set or cleared on a selected note.
void MakeFrequencyLabel(Note& note, NMRdocument& doc);
void MakeDocNote(Note& note);
void RevertProperty(Note& note, uint32_t bit, bool set);
// The note menu on the selected notes (tag as in the menu: 10 help, 41-47 anchoring, order,
// sizes and colour, 51-56 alignment, 61-62 conversions, 71-75 style toggles, 81-83 box sizes,
// 91-92 hydrogens, 101 the editor).
void ContextualNote(Note* clicked, NMRdocument& doc, int tag);
// The overlay highlight of the selected notes: boxes filled in the current fill colour, then
// their handles as 8 x 8 squares.
void HiliteNotes(NMRdocument& doc, DrawContext& ctx);
