// A window-less document for the page composition tests: one 500 x 500 point page whose main
// layout maps 10 ppm (10 ppm vertically in 2D) onto the 300 x 200 point box at (100, 100); a 2D
// spectrum of 64 x 32 points with one peak of 40 at column 32, row 16, drawn as a contour map
// clipped to its box (lowest level 1), or a 1D spectrum of 64 points with the same peak.
#pragma once

#include <memory>

#include "core/preferences.h"
#include "document/nmrdocument.h"
#include "tests/document/dochelpers.h"

struct PageDoc {
  static constexpr int kColumns = 64, kRows = 32, kPeakColumn = 32, kPeakRow = 16;
  static constexpr double kPeak = 40;

  explicit PageDoc(bool twoD = true) {
    prefs.prefs.fontName = "Helvetica";
    doc.pages.push_back(nullptr);
    doc.pages.push_back(MakePage(twoD));
    doc.page = doc.pages[1].get();
    doc.pageNumber = 1;
    doc.pageWidth = doc.pageHeight = 500;
    doc.zoom = 1;
    doc.plan.emplace();
    auto& s = *(doc.spectrum = std::make_unique<Spectrum>());
    s.Xindex = 1;
    s.flags = kSpecReal;
    s.frame[1] = {kColumns, 10, 0, 500};
    s.frame[0].pts = 1;
    s.color[0] = {1, 0, 0, 1};
    s.color[1] = {0, 0, 1, 1};
    if (twoD) {
      s.Yindex = 2;
      s.frame[2] = {kRows, 10, 0, 500};
      s.Rdata.assign(kColumns * kRows, 0.f);
      s.Rdata[kPeakRow * kColumns + kPeakColumn] = kPeak;
    } else {
      s.Rdata.assign(kColumns, 0.f);
      s.Rdata[kPeakColumn] = kPeak;
      s.buffer = s.Rdata;
    }
  }

  static std::unique_ptr<Page> MakePage(bool twoD) {
    auto page = std::make_unique<Page>();
    page->width = page->height = 500;
    page->font = "Helvetica";
    page->fontSize = 10;
    page->scaleUnit = 2;
    page->integralDigits = 3;
    page->normalization = 1;
    page->layouts.resize(1);
    Layout& L = page->layouts[0];
    L.box = {100, 100, 300, 200};
    L.mainscale = 100;
    L.auxscale = 400;
    L.threshold = 1;
    L.ratio = 2;
    L.ContourLev[0] = 3;
    L.mode = kModeClip | (twoD ? kContourMap : 0);
    L.X.values = {0, 10};
    L.X.NumFrags = 1;
    L.X.index = 1;
    if (twoD) {
      L.Y.values = {0, 10};
      L.Y.NumFrags = 1;
      L.Y.index = 2;
    }
    return page;
  }

  Layout& main() { return doc.page->layouts[0]; }
  // The ppm of a column or row of the spectrum.
  double ppmOfColumn(int c) const { return IndexToPpm(doc.spectrum->frame[1], c); }
  double ppmOfRow(int r) const { return IndexToPpm(doc.spectrum->frame[2], r); }

  FactoryPreferences prefs;
  NMRdocument doc;
};
