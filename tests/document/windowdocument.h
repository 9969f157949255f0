// A document with a recording window made from a synthetic 1D or 2D data set, transformed and
// phased the way a new data set opens; the redraws of opening are forgotten.
#pragma once

#include <memory>

#include "document/nmrdocument.h"
#include "tests/document/docfixture.h"
#include "tests/document/dochelpers.h"
#include "tests/support/testsupport.h"

inline const docfixture::Axis kProtonAxis{2048, 6000, 500, 4.7};

// A large line 1000 Hz above the carrier and one of half its height 1500 Hz below.
inline std::unique_ptr<FID> TwoLines(const TempDir& dir) {
  return docfixture::OneD(dir.file("fid"), kProtonAxis, {{1000, 1}, {-1500, 0.5}});
}

inline std::unique_ptr<FID> CrossPeaks(const TempDir& dir) {
  return docfixture::TwoD(dir.file("ser"), {128, 6000, 500, 4.7, 1, 'H', 0.02}, {64, 6000, 500, 4.7, 1, 'H', 0.02},
                          {{{1000, 1}, {-700, 1}}, {{-700, 1}, {1000, 1}}, {{1800, 0.5}, {-1800, 0.5}}});
}

struct WindowDocument {
  ScopedRecordingServices services;
  FactoryPreferences prefs;
  TempDir dir;
  RecordingWindow window;
  ScopedDocumentHooks hooks;
  std::unique_ptr<NMRdocument> doc;

  explicit WindowDocument(std::unique_ptr<FID> (*make)(const TempDir&) = TwoLines) {
    hooks->createWindow = [this](NMRdocument& d) {
      d.window = &window;
      return true;
    };
    doc = NewNMRdocument(make(dir), true);
    services->runPosted();
    window.redraws.clear();
  }
  NMRdocument& operator*() { return *doc; }
  NMRdocument* operator->() { return doc.get(); }
  Layout& main() { return doc->page->layouts.front(); }
  // Selects X from high to low ppm (and Y in 2D), as a finished rubber band leaves it.
  void select(double xHigh, double xLow, double yHigh = 0, double yLow = 0) {
    doc->selection.left = static_cast<float>(xHigh);
    doc->selection.right = static_cast<float>(xLow);
    doc->selection.bottom = static_cast<float>(yHigh);
    doc->selection.top = static_cast<float>(yLow);
    doc->selectionState = 1;
  }
};
