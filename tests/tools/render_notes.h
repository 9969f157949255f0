// Notes of every kind for vosk-render's "--notes" page: a plain and a Unicode text, arrows,
// frames and a bracket, a PDF picture, a PNG picture and a structure, in the pinned font.
#pragma once

#include "core/noterecord.h"
#include "document/page.h"

// Appends the notes to the list, placed on the page; the anchored one is anchored through the
// main layout.
void AddRenderNotes(NoteList& notes, const Page& page, const std::string& font);
