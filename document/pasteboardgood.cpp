// The one reader of pastes and drops.
#include <string>

#include "core/integrals.h"
#include "document/clipboard.h"
#include "document/nmrdocument.h"
#include "document/noteplace.h"
#include "document/openbabel.h"
#include "document/pageplist.h"
#include "document/pasteitems.h"
#include "platform/atomicfile.h"
#include "platform/scratchfolder.h"
#include "platform/services.h"

namespace {

// Neither pointer is owned, and the note may be deleted while the drag lasts, so DraggedNote
// compares the addresses and does not follow them.
struct DragInProgress {
  NMRdocument* doc = nullptr;
  Note* note = nullptr;
};

DragInProgress& Dragging() {
  static DragInProgress drag;
  return drag;
}

// The molfile Open Babel makes of a CDX drawing; empty when the conversion failed or gave fewer
// than 9 bytes.
std::string CDXToMolfile(const Bytes& cdx) {
  ScratchFolder scratch;
  if (!scratch.ok()) return {};
  const std::string in = scratch.file("drawing.cdx"), out = scratch.file("drawing.mol");
  if (!WriteFileAtomically(in, std::string_view(reinterpret_cast<const char*>(cdx.data()), cdx.size()))) return {};
  if (!BabelConvert(in, out)) return {};
  std::optional<std::string> molfile = ReadMolfileBytes(out);
  return molfile && molfile->size() >= 9 ? *molfile : std::string();
}

// A page dictionary of the document's dimensionality replaces the current page; a malformed one
// beeps. True when the page was replaced.
bool PastePage(NMRdocument& doc, const PasteboardItem& item, const PasteboardFlavour& f) {
  // Documents of two or more dimensions share the 2D page format. An item for the other kind is
  // passed over without a beep.
  const uint64_t wanted = Dimensionality(doc) >= 2 ? 2 : 1;
  if (item.id != wanted) return false;
  std::optional<PValue> dict = PlistFromXML(std::string_view(reinterpret_cast<const char*>(f.data.data()), f.data.size()));
  if (!dict || !dict->isDict() || !CommonPastePage(doc, *dict)) {
    PlaySound();
    return false;
  }
  return true;
}

// Integral regions of the document's dimensionality, when it has none yet. False when they do not
// apply (the caller pastes the table text instead); a malformed list beeps.
bool PasteRegions(NMRdocument& doc, const PasteboardItem& item, const PasteboardFlavour& f, bool& taken) {
  // The return value says whether the item was dealt with, and `taken` whether regions were added.
  // A malformed list gives true with `taken` false, so that its text is not pasted after the beep.
  const int dimensionality = Dimensionality(doc);
  if (!doc.integrals.empty() || item.id != static_cast<uint64_t>(dimensionality)) return false;
  taken = false;
  std::optional<PValue> array = PlistFromXML(std::string_view(reinterpret_cast<const char*>(f.data.data()), f.data.size()));
  if (array && array->isArray()) IntegralsFromProperty(doc.integrals, *array, doc.spectrum.get(), dimensionality);
  // The list was empty on entry, so being empty still means that nothing could be read.
  if (doc.integrals.empty()) {
    PlaySound();
    return true;
  }
  if (Layout* L = MainLayout(doc)) L->mode |= kModeIntegralValues;
  taken = true;
  return true;
}

}  // namespace

void SetDraggedNote(NMRdocument* doc, Note* note) { Dragging() = {doc, note}; }

// The note is returned only if the document's list still holds it; one deleted since the drag
// began gives null.
Note* DraggedNote(NMRdocument& doc) {
  const DragInProgress& d = Dragging();
  if (d.doc != &doc || !d.note) return nullptr;
  for (const auto& n : doc.notes)
    if (n.get() == d.note) return d.note;
  return nullptr;
}

// Without a document this only answers whether something could be pasted, and the first usable
// item decides. With one, the items are pasted from last to first, each through the flavour that
// SummarizeItem chose.
bool IsPasteboardGood(Pasteboard& pasteboard, int mode, const PageRect* drop, NMRdocument* doc) {
  if (mode == 0) pasteboard.synchronize();
  const std::vector<PasteboardItem> items = pasteboard.items();
  const bool cdx = HasOpenBabel();
  bool taken = false;
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    const PasteboardItem& item = *it;
    const ItemSummary s = SummarizeItem(item, cdx);
    if (s.rank == kRankNone) continue;
    if (mode == 1 && !s.raw) return false;
    if (!doc) return true;
    if (!doc->page || doc->page->layouts.empty()) return taken;
    switch (s.rank) {
      case kRankCDX: {
        const std::string molfile = CDXToMolfile(s.best->data);
        if (!molfile.empty()) {
          // The converted drawing is wrapped as a molfile flavour and then follows the ordinary
          // molecule path. If the conversion gave nothing, the item's TIFF picture is used when it
          // has one.
          const PasteboardFlavour mol{kMolFlavour, Bytes(molfile.begin(), molfile.end()), false};
          taken |= PasteNote(*doc, mode, drop, mol, kRankMol, s);
        } else if (s.tiff) {
          taken |= PasteNote(*doc, mode, drop, *s.tiff, kRankTiff, s);
        }
        break;
      }
      case kRankPage:
        // A page item ends the paste at once, whether or not it was accepted; the items that
        // precede it in the list are not looked at.
        return PastePage(*doc, item, *s.best) || taken;
      case kRankRegions: {
        bool regions = false;
        // Text stands in only when the regions do not apply, 8-bit text before UTF-16.
        if (PasteRegions(*doc, item, *s.best, regions)) {
          taken |= regions;
        } else if (s.text8) {
          taken |= PasteNote(*doc, mode, drop, *s.text8, kRankText8, s);
        } else if (const PasteboardFlavour* u = item.find(kUTF16PlainText)) {
          taken |= PasteNote(*doc, mode, drop, *u, kRankUnicode, s);
        }
        break;
      }
      case kRankFileURL:
        taken |= PasteFileURL(*doc, drop, *s.best);
        break;
      default:
        taken |= PasteNote(*doc, mode, drop, *s.best, s.rank, s);
        break;
    }
  }
  // `doc` can still be null here: when no item has a usable rank, the loop ends without reaching
  // the test for it.
  if (taken && doc) Refresh(*doc, 3);
  return taken;
}
