// A window-less document for the note tests: one 500 x 700 point page whose main layout maps
// 10 ppm (and, in 2D, 10 ppm vertically) onto a 500 x 500 point box at (0, 100), 50 points per
// ppm; in 1D one intensity unit is one point.
#pragma once

#include <memory>

#include "document/nmrdocument.h"
#include "document/note.h"
#include "tests/document/drawfixtures.h"

struct NoteDoc {
  explicit NoteDoc(bool twoD, uint32_t mode = kModeLabels | kModeNotes) {
    prefs.prefs.fontName = "Geneva";
    prefs.prefs.fontSize = 10;
    auto page = std::make_unique<Page>();
    page->width = 500;
    page->height = 700;
    page->font = "Geneva";
    page->fontSize = 12;
    page->scaleUnit = 2;
    page->layouts.resize(1);
    Layout& L = page->layouts[0];
    L.box = {0, 100, 500, 500};
    L.threshold = 1;
    L.mode = mode | kModeXAxis;
    L.X.values = {0, 10};
    L.X.NumFrags = 1;
    L.X.index = 1;
    if (twoD) {
      L.Y.values = {0, 10};
      L.Y.NumFrags = 1;
      L.Y.index = 2;
    }
    doc.pages.push_back(nullptr);
    doc.pages.push_back(std::move(page));
    doc.page = doc.pages[1].get();
    doc.pageNumber = 1;
    doc.zoom = 1;
    doc.spectrum = std::make_unique<Spectrum>();
    doc.spectrum->Xindex = 1;
    doc.spectrum->frame[1] = {1024, 10, 0, 400};
    if (twoD) {
      doc.spectrum->Yindex = 2;
      doc.spectrum->frame[2] = {256, 10, 0, 100};
    }
  }
  Layout& layout() { return doc.page->layouts[0]; }
  Note& note(size_t i) { return *doc.notes.at(i); }

  ScopedPreferences prefs;
  NMRdocument doc;
};
