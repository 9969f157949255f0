/*
 * Translates a note's kind number into its stored nature word and back with two stateless
 * switches, where anything unknown becomes an empty word or 0.
 */
#include "core/noterecord.h"

const char* NoteKindWord(uint8_t type) {
  switch (type) {
    case kNoteText: return "text";
    case kNoteUnicode: return "utf16";
    case kNoteArrow: return "arrow";
    case kNoteFrame: return "frame";
    case kNoteTiff: return "Tiff";
    case kNoteJpeg: return "jpeg";
    case kNotePdf: return "pdf";
    case kNotePNG: return "PNG";
    case kNoteMolecule: return "mol structure";
    default: return "";
  }
}

uint8_t NoteKindFromWord(const std::string& nature) {
  if (nature.empty()) return 0;
  // Case matters: 'T' gives a TIFF picture but 't' plain text, 'P' gives PNG but 'p' pdf.
  switch (nature[0]) {
    case 'P': return kNotePNG;
    case 'T': return kNoteTiff;
    case 'a': return kNoteArrow;
    case 'f': return kNoteFrame;
    case 'j': return kNoteJpeg;
    case 'm': return kNoteMolecule;
    case 'p': return kNotePdf;
    case 't': return kNoteText;
    case 'u': return kNoteUnicode;
    default: return 0;
  }
}
