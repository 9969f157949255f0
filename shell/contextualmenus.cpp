/*
 * Builds each menu as a fresh list of plain entries from the state of the document or note at the
 * time of the call, so marks and enabling are a snapshot. The document menu depends on whether the
 * spectrum has a second axis; a note's menu has a common start and end around a middle part chosen
 * by type. The receiver acts on target and tag, so a title may change freely but a tag may not.
 */
#include "shell/contextualmenus.h"

#include "core/noterecord.h"
#include "document/nmrdocument.h"
#include "document/page.h"

namespace {

MenuEntry Item(std::string title, int tag, MenuEntry::Target target, bool mark = false) {
  MenuEntry e;
  e.title = std::move(title);
  e.tag = tag;
  e.target = target;
  e.mark = mark;
  return e;
}
MenuEntry Separator() { return {}; }

// Hz width of a frame: ppm range times spectrometer MHz.
double WidthHz(const NMRFrame& f) { return double(f.range) * f.MHz; }

// Title, style bit and tag go by position: the fifth title gets tag 75 and is marked from
// kNoteStyle5. Reordering the titles would put a name on the wrong style.
void AddStyleItems(std::vector<MenuEntry>& menu, const Note& note, const char* const titles[5]) {
  static const uint32_t bits[5] = {kNoteStyle1, kNoteStyle2, kNoteStyle3, kNoteStyle4, kNoteStyle5};
  for (int i = 0; i < 5; ++i) menu.push_back(Item(titles[i], 71 + i, MenuEntry::kNote, note.has(bits[i])));
}

void AddTypeItems(std::vector<MenuEntry>& m, const Note& note) {
  const auto N = MenuEntry::kNote;
  switch (note.type) {
    case kNoteText:
      m.push_back(Item("Make Unicode", 61, N));
      m.push_back(Item("Open in Editor", 101, N));
      m.push_back(Item("Make Smaller", 44, N));
      m.push_back(Item("Make Bigger", 45, N));
      break;
    case kNoteUnicode: {
      static const char* const styles[5] = {"Bold", "Italic", "Underline", "Condensed", "Outline"};
      AddStyleItems(m, note, styles);
      m.push_back(Separator());
      m.push_back(Item("Make Plain Text", 62, N));
      m.push_back(Item("Open in Editor", 101, N));
      m.push_back(Item("Make Smaller", 44, N));
      m.push_back(Item("Make Bigger", 45, N));
      break;
    }
    case kNoteArrow: {
      static const char* const styles[5] = {"Thick", "Dashed", "Double Pointed", "Hollow", "Short Point"};
      AddStyleItems(m, note, styles);
      break;
    }
    case kNoteFrame: {
      static const char* const styles[5] = {"Thick", "Dashed", "Rounded", "Rectangle", "Translucent"};
      AddStyleItems(m, note, styles);
      break;
    }
    case kNoteMolecule:
      // Carries the tag that AddStyleItems gives the third style (71 + 2), which agrees with the
      // kNoteStyle3 mark.
      m.push_back(Item("Draw Carbons", 73, N, note.has(kNoteStyle3)));
      m.push_back(Item("Add Hydrogens", 91, N));
      m.push_back(Item("Remove Hs", 92, N));
      m.push_back(Item("Edit Mol File", 101, N));
      break;
    default:
      m.push_back(Item("/ 2", 81, N));
      m.push_back(Item("100%", 82, N));
      m.push_back(Item("x 2", 83, N));
      break;
  }
}

}  // namespace

bool ShowsNotes(const NMRdocument& doc) {
  // An empty layout list must be caught here, because the first layout is read next.
  if (!doc.page || doc.page->layouts.empty()) return false;
  return (doc.page->layouts[0].mode & (kModeNotes | kModeLabels)) != 0;
}

std::vector<MenuEntry> DocumentMenuEntries(const NMRdocument& doc) {
  std::vector<MenuEntry> m;
  const Spectrum* s = doc.spectrum.get();
  // The null test on s comes first because its level is read last in the same condition.
  if (!s || !doc.plan || (doc.flags & kDocReplicaContainer) || s->level > 0) return m;
  const auto D = MenuEntry::kDocument;
  m.push_back(Item("Reference Scale", 402, D));
  m.push_back(Separator());
  if (s->Yindex != 0) {
    m.push_back(Item("Extract Row", 13, D));
    m.push_back(Item("Extract Column", 14, D));
    double x = WidthHz(s->frame[s->Xindex]), y = WidthHz(s->frame[s->Yindex]);
    // The widths may differ by 5 percent of y: for 10 ppm at 500 MHz, y is 5000 Hz and x must lie
    // between 4750 and 5250 Hz.
    if (x >= 0.95 * y && x <= 1.05 * y) m.push_back(Item("Connect", 15, D));
  } else {
    m.push_back(Item("Pick Peak", 11, D));
    m.push_back(Item("Pick Mouse", 12, D));
  }
  m.push_back(Separator());
  m.push_back(Item("Copy Frequency", 16, D));
  m.push_back(Item("Create Label", 17, D));
  return m;
}

std::vector<MenuEntry> NoteMenuEntries(const Note& note) {
  const auto N = MenuEntry::kNote;
  std::vector<MenuEntry> m;
  m.push_back(Item("Help", 10, N));
  m.push_back(Item("Peak Label", 41, N, note.has(kNoteAnchored)));
  // Its mark is the opposite of that of Peak Label, so exactly one of the two is marked. An arrow
  // keeps the item, but disabled.
  MenuEntry docNote = Item("Doc Note", 42, N, !note.has(kNoteAnchored));
  docNote.enabled = note.type != kNoteArrow;
  m.push_back(docNote);
  m.push_back(Item("Send Back", 43, N));
  // The parent has tag 0; the choice is made by its submenu, with tags 51 to 56 in the order of
  // the titles.
  MenuEntry align = Item("Align", 0, N);
  align.submenuTitle = "Align Submenu";
  const char* const sides[6] = {"Left Sides", "Right Sides", "Vertically", "Top Sides", "Bottom Sides", "Horizontally"};
  for (int i = 0; i < 6; ++i) align.submenu.push_back(Item(sides[i], 51 + i, N));
  m.push_back(align);
  m.push_back(Separator());
  AddTypeItems(m, note);
  m.push_back(Separator());
  m.push_back(Item("Cut", 202, MenuEntry::kCut));
  m.push_back(Item("Copy", 203, MenuEntry::kCopy));
  bool molecule = note.type == kNoteMolecule;
  // Only the wording depends on the type: tags 46 and 47 are the same for molecules and other
  // notes.
  m.push_back(Item(molecule ? "Colored Numbers..." : "Set Color...", 46, N));
  if (note.has(kNoteOwnColor)) m.push_back(Item(molecule ? "Hide Numbers" : "Remove Color", 47, N));
  return m;
}
