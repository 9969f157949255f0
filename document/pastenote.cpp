// A pasted or dropped item becomes a note; a note dragged within its view moves.
#include <algorithm>
#include <memory>
#include <string_view>

#include "core/preferences.h"
#include "document/brokenaxis.h"
#include "document/clipboard.h"
#include "document/molecules.h"
#include "document/nmrdocument.h"
#include "document/noteplace.h"
#include "document/openbabel.h"
#include "document/pasteitems.h"
#include "platform/imageheaders.h"
#include "platform/textcodec.h"

namespace {

struct PastedContent {
  uint8_t kind = 0;
  NoteContent content;
};

// Copies the bytes into a buffer of their own, so the note does not depend on the pasteboard
// item's lifetime.
NoteContent Share(const Bytes& bytes) { return std::make_shared<const NoteBytes>(bytes.begin(), bytes.end()); }

// An 8-bit text: Mac OS Roman bytes as they are; UTF-8 as a "text" note when every character
// has a Mac OS Roman byte, else as "utf16".
std::optional<PastedContent> Text8(const PasteboardFlavour& f) {
  if (f.type == kMacPlainText) return PastedContent{kNoteText, Share(f.data)};
  const std::u16string text = UTF8ToUTF16(std::string_view(reinterpret_cast<const char*>(f.data.data()), f.data.size()));
  if (auto roman = UTF16ToMacRoman(text)) return PastedContent{kNoteText, Share(*roman)};
  Bytes utf16;
  utf16.reserve(text.size() * 2);
  for (char16_t c : text) {
    // Low byte first, whatever the machine's own order: U+4E2D is stored as 2D 4E.
    utf16.push_back(static_cast<uint8_t>(c & 0xFF));
    utf16.push_back(static_cast<uint8_t>(c >> 8));
  }
  return PastedContent{kNoteUnicode, Share(utf16)};
}

// A Unicode text that also comes as 8-bit text is taken as 8-bit text when it cannot be read
// or is exactly twice as long (plain ASCII).
std::optional<PastedContent> Unicode(const PasteboardFlavour& f, const PasteboardFlavour* text8) {
  const bool readable = !f.data.empty() && f.data.size() % 2 == 0;
  // The length test compares bytes: "abc" is 6 bytes here and 3 as 8-bit text, so the 8-bit form
  // wins. An "é" is 2 bytes in both UTF-16 and UTF-8 and stays Unicode.
  if (text8 && (!readable || f.data.size() == 2 * text8->data.size())) return Text8(*text8);
  if (!readable) return std::nullopt;
  return PastedContent{kNoteUnicode, Share(f.data)};
}

// The data must pass the check for its own kind; otherwise there is no content and PasteNote gives
// up before it makes a note.
std::optional<PastedContent> Picture(uint8_t kind, const PasteboardFlavour& f) {
  if (!IsPictureData(kind, f.data)) return std::nullopt;
  return PastedContent{kind, Share(f.data)};
}

std::optional<PastedContent> ContentOf(NMRdocument& doc, const PasteboardFlavour& f, int rank, const ItemSummary& s) {
  switch (rank) {
    case kRankText8: return Text8(f);
    case kRankUnicode: return Unicode(f, s.text8);
    // An arrow flavour without data still makes a note, with eight zero bytes as its content.
    case kRankArrow: return PastedContent{kNoteArrow, Share(f.data.empty() ? Bytes(8, 0) : f.data)};
    case kRankTiff: return Picture(kNoteTiff, f);
    case kRankJpeg: return Picture(kNoteJpeg, f);
    case kRankPdf: return Picture(kNotePdf, f);
    case kRankPng: return Picture(kNotePNG, f);
    case kRankMol: {
      const std::string molfile(f.data.begin(), f.data.end());
      if (!LooksLikeMolfile(molfile)) return std::nullopt;
      // The molecule fills in the document's chemicals only when both formula and SMILES are
      // empty, so existing entries are not replaced.
      if (doc.formula.empty() && doc.smiles.empty()) FillChemicals(&doc, nullptr, &molfile);
      return PastedContent{kNoteMolecule, Share(f.data)};
    }
    default: return std::nullopt;
  }
}

// A copy of the copied note's record, or a new note.
std::unique_ptr<Note> NewPastedNote(const ItemSummary& s) {
  // LabelsFromProperty reads a list, so the single record is wrapped in an array. If it yields no
  // note, a default one is made below.
  if (s.raw) {
    PValue array = PValue::Array();
    array.append(s.raw->dict);
    NoteList notes = LabelsFromProperty(array, s.raw->base);
    if (!notes.empty()) return std::move(notes.front());
  }
  return std::make_unique<Note>();
}

void SetNoteFont(Note& note, const Page& page) {
  if (global && global->noteFont) {
    note.font = *global->noteFont;
    note.fontSize = global->noteSize;
  } else {
    note.font = page.font;
    note.fontSize = page.fontSize;
  }
}

}  // namespace

// Pictures other than PDF must have a header that gives a size. For PDF the marker may start
// anywhere as long as it lies wholly within the first 1024 bytes, so leading bytes before it are
// accepted.
bool IsPictureData(uint8_t kind, const Bytes& data) {
  if (kind != kNotePdf) return ImageHeaderSize(data).has_value();
  static constexpr std::string_view kMagic = "%PDF-";
  const size_t n = std::min<size_t>(data.size(), 1024);
  const std::string_view head(reinterpret_cast<const char*>(data.data()), n);
  return head.find(kMagic) != std::string_view::npos;
}

// Modes 0 and 2 build a note in fresh and hand it to the document at the very end; mode 1 works
// directly on the dragged note and leaves fresh empty. Each failing exit comes before a note is
// added or moved.
bool PasteNote(NMRdocument& doc, int mode, const PageRect* drop, const PasteboardFlavour& flavour, int rank,
               const ItemSummary& s) {
  Layout* L = MainLayout(doc);
  if (!L) return false;
  const double W = doc.page->width, H = doc.page->height;
  // When raw is set, the flags, font and position come from the copied record; otherwise they are
  // set here from the layout, the preferences and the page.
  const bool raw = mode != 1 && s.raw.has_value();

  Note* note = nullptr;
  std::unique_ptr<Note> fresh;
  if (mode == 1) {
    note = DraggedNote(doc);
    if (!note) return false;
  } else {
    std::optional<PastedContent> content = ContentOf(doc, flavour, rank, s);
    if (!content) return false;
    fresh = NewPastedNote(s);
    note = fresh.get();
    // Arrows and frames share their flavour: the record tells which.
    if (!(content->kind == kNoteArrow && note->isLine())) note->type = content->kind;
    note->content = content->content;
    if (note->type == kNoteText) TextCleaning(*note);
    // True when the record comes from the other kind of spectrum: a 1D note on a 2D layout, or the
    // reverse. Its y anchor means nothing there, so an arrow gets y 0 and other notes become free.
    // This must run before kNote1D is rewritten for the target layout below.
    if (raw && mode == 0 && note->has(kNote1D) == L->is2D()) {
      if (note->type == kNoteArrow) note->main.y = note->aux.y = 0;
      else note->flags &= ~kNoteAnchored;
    }
    if (!raw) {
      note->flags = ShowsOnlyFreeNotes(*L) ? 0 : kNoteAnchored;
      if (note->hasFont()) SetNoteFont(*note, *doc.page);
      if (mode == 0) {
        const int16_t x = BoxValue(W / 4), y = BoxValue(H / 4);
        // An empty rectangle at a quarter of the page: on a page of 800 by 600 it lies at x 200, y
        // 150.
        note->rect = {y, x, y, x};
      }
    }
  }

  if (L->is2D()) note->flags &= ~kNote1D;
  else note->flags |= kNote1D;
  PageRect rect = drop ? *drop : PageRect{};
  if (mode != 0 && drop) SetNotePosition(*note, 0, &rect, doc);
  else if (mode == 0 && (doc.flags & kDocPasting)) SetNotePosition(*note, 2, nullptr, doc);

  if (note->has(kNoteAnchored)) {
    // A pasted record skips this step because it brings its own anchor; its rectangle is derived
    // from that anchor further down.
    if (!raw || mode != 0) FixNote(*note, doc);
    VisibleRange(*L, note->main.x, note->main.y, H);
    if (note->isLine()) VisibleRange(*L, note->aux.x, note->aux.y, H);
  }
  // Moves the text left by its overhang and keeps its width: with W 600, a rectangle from 500 to
  // 650 becomes 450 to 600.
  if (raw && note->isText() && note->rect.right > W) {
    const int16_t shift = BoxValue(note->rect.right - W);
    note->rect.left = BoxValue(note->rect.left - shift);
    note->rect.right = BoxValue(note->rect.right - shift);
  }
  // Comes after VisibleRange, so the rectangle is taken from the anchor as that call leaves it. It
  // also replaces the result of the shift above for anchored text.
  if (raw && mode == 0 && note->has(kNoteAnchored)) {
    const int16_t x = BoxValue(PpmToDocX(*L, note->main.x) + 0.5), y = BoxValue(H - PpmToDocY(*L, note->main.y) + 0.5);
    note->rect = {y, x, y, x};
  }
  // The dragged note must not reach the push_back below, since fresh is empty in this mode.
  if (mode == 1) return true;

  L->mode |= note->has(kNoteAnchored) ? kModeLabels : kModeNotes;
  if (!note->isLine()) note->flags |= kNoteResize;
  // Collapses the rectangle to its centre: left 100 and right 300 both become 200.
  if (note->isPicture() || note->type == kNoteMolecule) {
    const int16_t cx = BoxValue((note->rect.left + note->rect.right) / 2.0);
    const int16_t cy = BoxValue((note->rect.top + note->rect.bottom) / 2.0);
    note->rect = {cy, cx, cy, cx};
  }
  doc.notes.push_back(std::move(fresh));
  return true;
}
