// Page formats and pasted pages replace the current page; the free notes of a format.
#include <algorithm>
#include <new>

#include "core/preferences.h"
#include "document/nmrdocument.h"
#include "document/pageplist.h"
#include "document/pagesettings.h"

void StoreDocNotes(const NoteList& notes, PValue& dict) {
  if (CurrentPageSettings().notesFromStart) return;
  PValue labels = PValue::Array();
  for (auto it = notes.rbegin(); it != notes.rend(); ++it) {
    const Note* n = it->get();
    if (n && !n->has(kNoteAnchored) && !n->has(kNoteCut)) labels.append(LabelToProperty(*n));
  }
  if (labels.size() > 0) dict.set("labels", std::move(labels));
}

bool CommonPastePage(NMRdocument& doc, const PValue& dict) {
  if (!doc.page) return false;
  std::unique_ptr<Page> page = PageFromProperty(dict);
  if (!page) return false;
  // A page format keeps the document's threshold and normalisation; a copied page brings its own.
  std::optional<bool> bidimensional;
  if (const PValue* b = dict.find("bidimensional")) {
    bool value = false;
    if (!b->getBool(value)) return false;
    bidimensional = value;
    if (!doc.page->layouts.empty()) page->layouts.front().threshold = doc.page->layouts.front().threshold;
    page->normalization = doc.page->normalization;
  }
  NoteList added;
  if (const PValue* labels = dict.find("labels"); labels && labels->isArray())
    added = LabelsFromProperty(*labels, bidimensional.value_or(false) ? 0u : uint32_t{kNote1D});
  try {
    doc.notes.reserve(doc.notes.size() + added.size());
  } catch (const std::bad_alloc&) {
    return false;
  }

  // The new page takes the slot of the current one.
  Page* old = doc.page;
  std::unique_ptr<Page>* slot = nullptr;
  for (auto* list : {&doc.pages, &doc.extractPages})
    for (auto& p : *list)
      if (p.get() == old) slot = &p;
  if (slot) {
    *slot = std::move(page);
    doc.page = slot->get();
  } else {
    return false;  // a current page outside the lists is not the document's to replace
  }
  FitPageToWindow(doc);
  if (doc.spectrum) FitPageToSpectrum(*doc.page, *doc.spectrum);
  for (auto& n : added) doc.notes.push_back(std::move(n));
  return true;
}

void FitPageToWindow(NMRdocument& doc) {
  if (doc.page && doc.pageWidth > 0 && doc.pageHeight > 0) UpdatePageSize(*doc.page, doc.pageWidth, doc.pageHeight);
}
