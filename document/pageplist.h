// Pages and layouts as property-list dictionaries: the "pages" of saved documents, the page
// formats of the user defaults ("iFormats") and the copied page of the clipboard. Writers put
// every key; readers check every key and give nothing for a malformed dictionary.
#pragma once

#include <memory>

#include "document/note.h"
#include "document/page.h"
#include "platform/plist.h"

struct NMRdocument;

PValue PageToProperty(const Page& page);
// None when the dictionary is malformed.
std::unique_ptr<Page> PageFromProperty(const PValue& dict);
PValue LayoutToProperty(const Layout& layout);
// Fills the layout from the dictionary; false (the layout unchanged) when it is malformed.
bool LayoutFromProperty(const PValue& dict, Layout& layout);

// A page format's "labels": the free notes, last note first, unless the preferences show notes
// from the start; nothing when there is no such note.
void StoreDocNotes(const NoteList& notes, PValue& dict);
// Replaces the current page by the page of the dictionary, a page format (with "bidimensional")
// or a copied page, and adds the notes of its "labels". False, and nothing changed, when the
// dictionary is malformed or there is no current page.
bool CommonPastePage(NMRdocument& doc, const PValue& dict);
// The current page takes the size of the page area.
void FitPageToWindow(NMRdocument& doc);
