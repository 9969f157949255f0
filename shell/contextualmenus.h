// The "Contextual" menus of the document view: the document menu (where no note is hit) and
// the note menus, by note type. The entries are plain data so that the view builds its QMenu
// from them and tests read them.
#pragma once

#include <string>
#include <vector>

struct NMRdocument;
struct Note;

struct MenuEntry {
  std::string title;  // empty: a separator
  int tag = 0;
  bool mark = false;
  bool enabled = true;
  // Where the item goes: the document's contextual action, the note's, or the view's own
  // cut (202) and copy (203).
  enum Target { kDocument, kNote, kCut, kCopy } target = kDocument;
  std::string submenuTitle;
  std::vector<MenuEntry> submenu;

  bool separator() const { return title.empty(); }
};

// The document menu; empty (no menu) for a container of replica boxes, for data still in the
// time domain and for a simulation.
std::vector<MenuEntry> DocumentMenuEntries(const NMRdocument& doc);
// The menu of a note.
std::vector<MenuEntry> NoteMenuEntries(const Note& note);
// Whether the main inset of the current page shows notes or labels.
bool ShowsNotes(const NMRdocument& doc);
