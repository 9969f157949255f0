// What the note commands reach in subsystems above the document core: the molecule converter
// (adding or removing hydrogens of a structure) and the note editors of the shell. Until they
// are installed the commands do nothing.
#pragma once

#include <functional>

struct Note;
struct NMRdocument;

struct NoteHooks {
  // option 'h' adds hydrogens, 'd' removes them.
  std::function<void(Note&, char option)> babelize;
  // Opens the editor of the note's kind at the note.
  std::function<void(Note&, NMRdocument&)> launchEditor;
};

NoteHooks& TheNoteHooks();
// Installs a set and returns the previous one.
NoteHooks InstallNoteHooks(NoteHooks hooks);

void Babelize(Note& note, char option);
void LaunchEditor(Note& note, NMRdocument& doc);
