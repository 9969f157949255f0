/*
 * Keeps one process-wide set of callbacks, built on first use, and forwards to it, testing each
 * callback separately so a partly filled set works.
 */
#include "document/notehooks.h"

#include <utility>

NoteHooks& TheNoteHooks() {
  static NoteHooks hooks;
  return hooks;
}

NoteHooks InstallNoteHooks(NoteHooks hooks) { return std::exchange(TheNoteHooks(), std::move(hooks)); }

void Babelize(Note& note, char option) {
  if (TheNoteHooks().babelize) TheNoteHooks().babelize(note, option);
}

void LaunchEditor(Note& note, NMRdocument& doc) {
  if (TheNoteHooks().launchEditor) TheNoteHooks().launchEditor(note, doc);
}
