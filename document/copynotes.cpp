// Copy, cut and delete of notes and pages.
#include <atomic>

#include "document/chemstructure.h"
#include "document/clipboard.h"
#include "document/labeltokens.h"
#include "document/nmrdocument.h"
#include "platform/services.h"

namespace {

// The flavour of a note's content by its kind; none for a kind without one.
const char* ContentFlavour(uint8_t type) {
  // A kind that ends in nullptr is passed over by PutNote, which reports success for it.
  switch (type) {
    case kNoteText: return kMacPlainText;
    case kNoteUnicode: return kUTF16PlainText;
    case kNoteArrow:
    case kNoteFrame: return kArrowFlavour;
    case kNoteTiff: return kTIFFFlavour;
    case kNoteJpeg: return kJPEGFlavour;
    case kNotePdf: return kPDFFlavour;
    case kNotePNG: return kPNGFlavour;
    case kNoteMolecule: return kMolFlavour;
    default: return nullptr;
  }
}

// The counter runs on for the life of the program and is not reset when the pasteboard is cleared,
// so each note gets a new item number.
uint64_t NextNoteItem() {
  static uint64_t next = kFirstNoteItem;
  return next++;
}

Bytes ContentBytes(const Note& note) { return note.content ? Bytes(note.content->begin(), note.content->end()) : Bytes{}; }

// One item for the note; 0 or the pasteboard's status.
int PutNote(Pasteboard& pasteboard, Note& note) {
  const char* flavour = ContentFlavour(note.type);
  if (!flavour) return 0;
  const uint64_t item = NextNoteItem();
  const Bytes content = ContentBytes(note);
  // A molecule is offered in more forms under the same item: as PDF if the drawing gives one, as
  // plain text, and then in its own flavour like other notes. The first failing put ends the work
  // and its status is returned.
  if (note.type == kNoteMolecule) {
    const Bytes pdf = StructureAsPDF(note);
    if (!pdf.empty())
      if (int status = pasteboard.put(item, kPDFFlavour, pdf, false)) return status;
    if (int status = pasteboard.put(item, kMacPlainText, content, false)) return status;
  }
  if (int status = pasteboard.put(item, flavour, content, false)) return status;
  return pasteboard.put(item, kLabelFlavour, LabelToken(note), true);
}

}  // namespace

// The sound is played only once the page is on the pasteboard; a failure returns the status
// silently.
int CopyPage(const PValue& page, bool is2D) {
  Pasteboard* pasteboard = GetPasteboard();
  if (int status = pasteboard->clear()) return status;
  const std::string xml = PlistToXML(page);
  if (int status = pasteboard->put(is2D ? 2 : 1, kPageFlavour, Bytes(xml.begin(), xml.end()), false)) return status;
  PlaySound("Glass");
  return 0;
}

bool CopyCutClear(NMRdocument& doc, Pasteboard& pasteboard, bool put, bool mark) {
  if (put && pasteboard.clear() != 0) return false;
  if (mark) HaveMercy(doc.notes, false);
  // The notes are put from last to first. A failed put returns before any selected note is marked
  // as cut.
  for (auto it = doc.notes.rbegin(); it != doc.notes.rend(); ++it) {
    Note& note = **it;
    if (!note.has(kNoteSelected)) continue;
    if (put && PutNote(pasteboard, note) != 0) return false;
  }
  // Only the low 12 flag bits survive next to the cut mark: flags 0x5003 keep 0x003.
  if (mark)
    for (auto& note : doc.notes)
      if (note->has(kNoteSelected)) note->flags = (note->flags & 0xFFFu) | kNoteCut;
  return true;
}

// Command 1 copies, 2 copies and marks as cut, 3 and above only mark. Command 1 copies the whole
// page as PDF unless the selection state is 2.
void DoCopyCutClear(NMRdocument& doc, int command) {
  if (command == 1 && doc.selectionState != 2) {
    CopyAsPDF(doc, *GetPasteboard(), nullptr);
    return;
  }
  CopyCutClear(doc, *GetPasteboard(), command < 3, command > 1);
  if (command < 2) return;
  if (doc.selectionState == 2) doc.selectionState = 0;
  if (!doc.pages.empty()) doc.pages[0].reset();
  Refresh(doc, 3);
}
