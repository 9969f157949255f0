// The clipboard and drag formats: pages, notes, integral regions, pictures, structures and texts
// go out as typed pasteboard items, and one routine (IsPasteboardGood) reads every paste and drop.
//
// Item identifiers: the page PDF is item 1; a page dictionary item 2 when copied from a document
// with a Y dimension, else 1; integral regions the dimensionality of their document (1-3); each
// copied note an item of its own (kFirstNoteItem and up). A page or regions item is only taken by
// a document of the same dimensionality.
#pragma once

#include <cstdint>
#include <optional>

#include "document/page.h"
#include "platform/drawcontext.h"
#include "platform/pasteboard.h"
#include "platform/plist.h"

struct Note;
struct NMRdocument;

inline constexpr const char* kPageFlavour = "net.vosk.page";      // XML property list of a page
inline constexpr const char* kLabelFlavour = "net.vosk.label";    // the token of a copied note
inline constexpr const char* kArrowFlavour = "net.vosk.arrow";    // content of an arrow or frame
inline constexpr const char* kMolFlavour = "net.vosk.mol";        // molfile of a structure
inline constexpr const char* kPDFFlavour = "com.adobe.pdf";
inline constexpr const char* kPNGFlavour = "public.png";
inline constexpr const char* kTIFFFlavour = "public.tiff";
inline constexpr const char* kJPEGFlavour = "public.jpeg";
inline constexpr const char* kFileURLFlavour = "public.file-url";  // a "file:" URL, UTF-8
inline constexpr const char* kCDXFlavour = "chemical/x-cdx";       // a CDX structure drawing
inline constexpr uint64_t kFirstNoteItem = 0x100;

// Whether picture data can be a note of its kind: a PDF by its header (its pages are read when
// drawn), a PNG, JPEG or TIFF image by the size its header gives.
bool IsPictureData(uint8_t kind, const Bytes& data);

// Clears the clipboard, puts the page dictionary as XML under "net.vosk.page" (item 2 for a 2D
// page, else 1) and plays "Glass". 0, or the clipboard's status.
int CopyPage(const PValue& page, bool is2D);

// The current page as a one-page PDF of its size (item 1, "com.adobe.pdf"), drawn as a PDF copy;
// with image, also a bitmap of it at the page size for a drag. False when the pasteboard could
// not be cleared or written, or no PDF was made.
bool CopyAsPDF(NMRdocument& doc, Pasteboard& pasteboard, PixelImage* image);

// A structure note drawn into a one-page PDF of its box size; empty when none can be made.
Bytes StructureAsPDF(Note& note);

// On the selected notes, last to first: with put, the pasteboard is cleared and each note becomes
// one item (its content in its kind's flavour; a structure as PDF, molfile text and "net.vosk.mol"),
// followed by the token of its record ("net.vosk.label", sender-only); with mark (cut, delete),
// the notes cut before are purged first and each selected note is marked cut, keeping its bits
// below 0x1000, so that undo can bring it back. False when the pasteboard failed (nothing marked).
bool CopyCutClear(NMRdocument& doc, Pasteboard& pasteboard, bool put, bool mark);

// Reads a paste (mode 0), a note moved within its own view (mode 1, the note of the drag in
// progress) or a drop from elsewhere (mode 2, drop rectangle in view points). Items are read from
// the last to the first, each by its best flavour: a file or folder opened as a guest, integral
// regions, a page, a structure, a picture, an arrow or frame, a text. Without a document it only
// says whether an item could be taken. True when something was taken.
bool IsPasteboardGood(Pasteboard& pasteboard, int mode, const PageRect* drop, NMRdocument* doc);

// The view's copy (1), cut (2) and delete (3): without selected notes copy puts the page as PDF;
// otherwise the selected notes go to the clipboard (copy, cut) and are marked deleted (cut,
// delete), the page undo is dropped so that undo brings the notes back.
void DoCopyCutClear(NMRdocument& doc, int command);

// The note a view is dragging (mode 1 takes it from here); none when no drag is in progress.
void SetDraggedNote(NMRdocument* doc, Note* note);
// The dragged note when it is still in the document's list, else none.
Note* DraggedNote(NMRdocument& doc);
