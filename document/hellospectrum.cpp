#include <algorithm>

#include "core/phase.h"
#include "document/documenthooks.h"
#include "document/nmrdocument.h"

void HelloSpectrum(NMRdocument& doc, bool refit) {
  if (!doc.spectrum) return;
  Spectrum& s = *doc.spectrum;
  // 1. The stored phases and the manual baseline, or the simulation's own spectrum.
  if (doc.plan) {
    if (doc.fid)
      for (int d = 1; d <= 3; ++d)
        if (s.frame[d].pts > 1) SetSpectrumPhase(s, d, 0, doc.fid->frame[d].ph[0], doc.fid->frame[d].ph[1]);
    if (s.Yindex == 0) {
      PlanStep* step = GetProcess(*doc.plan, PlanStep::Key(s.Xindex, kPolynomial));
      if (PolynomialStep* p = step ? step->as<PolynomialStep>() : nullptr; p && p->order >= 0) {
        s.poly = p->coefficients;
        s.corrNo = static_cast<uint8_t>(p->order);
      }
    }
  } else {
    LivingTheory(doc, s);
  }
  // 2. The page shows the whole new spectrum.
  if (refit && doc.page) FitPageToSpectrum(*doc.page, s);
  // 3. The window: marks of the old spectrum go, miniatures close, page and overlay redraw.
  if (!doc.window) return;
  if (refit) {
    doc.xMarks.clear();
    doc.yMarks.clear();
    if (doc.drawer) ToggleMiniatures(doc);
    Refresh(doc, 3);
  }
  // 4. Each level of extraction adds "EXTRACT of ".
  int depth = 0;
  for (const Spectrum* p = s.father.get(); p; p = p->father.get()) ++depth;
  if (doc.fid) SetWindowTitle(doc, CreateTitle(*doc.fid, depth));
}

void TakeYourOldFace(NMRdocument& doc) {
  if (!doc.spectrum) return;
  // The page of the extract goes; a page of the list is never freed here.
  auto owned = std::find_if(doc.extractPages.begin(), doc.extractPages.end(),
                            [&doc](const std::unique_ptr<Page>& p) { return p.get() == doc.page; });
  if (owned != doc.extractPages.end()) doc.extractPages.erase(owned);
  doc.page = static_cast<Page*>(GetFace(*doc.spectrum));
  if (!doc.page && doc.pageNumber > 0 && static_cast<size_t>(doc.pageNumber) < doc.pages.size())
    doc.page = doc.pages[static_cast<size_t>(doc.pageNumber)].get();
  if (doc.page) UpdatePageSize(*doc.page, doc.pageWidth, doc.pageHeight);
}
