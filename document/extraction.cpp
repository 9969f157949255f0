/*
 * Moves a document between a spectrum and the extracts derived from it, and shifts the ppm scale
 * of one dimension wherever the document keeps ppm values. An extract owns its parent through
 * father, so the spectra form a chain with the shown one at its head: extracting pushes onto it,
 * leaving an extract pops it. Both directions call ByeByeSpectrum before ownership moves, and
 * HelloSpectrum after a successful switch. doc.page is a raw pointer; pages made here are owned by
 * doc.pages or doc.extractPages.
 */
#include "document/extraction.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "core/plan.h"
#include "document/documenthooks.h"
#include "document/commands.h"
#include "document/inputhooks.h"
#include "document/nmrdocument.h"
#include "document/note.h"

namespace {

// [count, every point of the axis..., dimension].
std::vector<int32_t> WholeAxis(const Spectrum& s, bool vertical) {
  const int a = vertical ? s.Yindex : s.Xindex;
  std::vector<int32_t> list = {0};
  // An axis index outside 1-3 counts as zero points, so the list is just [0, a] and Extract falls
  // back to the plane selector. Four points on dimension 2 give [4, 0, 1, 2, 3, 2].
  const int32_t n = a >= 1 && a <= 3 ? std::max(s.frame[a].pts, 0) : 0;
  for (int32_t i = 0; i < n; ++i) list.push_back(i);
  list[0] = n;
  list.push_back(a);
  return list;
}

bool ShowsExtract(const NMRdocument& doc) { return doc.spectrum && doc.spectrum->father; }

}  // namespace

void Extract(NMRdocument& doc, int mode) {
  if (!doc.spectrum || !doc.page) return;
  // 1. The recipe: rows win over columns.
  const bool vertical = !doc.yMarks.empty();
  std::vector<int32_t> list = mode == 0 ? CreateIndexList(doc, vertical) : WholeAxis(*doc.spectrum, vertical);
  if (list.size() < 3 || list.front() <= 0) {
    hook::SelectPlane(doc);
    return;
  }
  const std::vector<int32_t> indexes(list.begin() + 1, list.end() - 1);
  const std::vector<uint8_t> recipe = MakeRecipe(indexes, list.back());
  // 2.-3.
  hook::ParallelExtract(doc, &recipe, 0);
  ByeByeSpectrum(doc);
  // 4. The child and its page; the page the user had stays with the parent.
  Page* old = doc.page;
  std::unique_ptr<Spectrum> child = SonOf(doc.spectrum, &recipe, old, mode == 2);
  if (!child) return;
  auto page = CreateGenericPage(child->Yindex != 0, doc.pageWidth, doc.pageHeight, 2);
  if (!page) {
    // No memory for the page: back to the parent.
    doc.spectrum = std::move(child->father);
    doc.spectrum->face = nullptr;
    doc.spectrum->extract.reset();
    return;
  }
  doc.spectrum = std::move(child);
  page->color1 = old->color1;
  page->color2 = old->color2;
  // The pointer is taken before the move below empties page; the list can grow later without
  // moving the Page itself.
  doc.page = page.get();
  doc.extractPages.push_back(std::move(page));
  HelloSpectrum(doc, true);
}

bool LetExtractDie(NMRdocument& doc, bool reExtract) {
  if (!ShowsExtract(doc)) return false;
  // 1.-2.
  hook::ParallelExtract(doc, nullptr, reExtract ? 0 : 1);
  ByeByeSpectrum(doc);
  // 3. The parent becomes current.
  std::unique_ptr<Spectrum> parent = std::move(doc.spectrum->father);
  // The father was moved out first, since destroying the child would otherwise destroy the parent
  // with it.
  DisposeSpectrum(std::move(doc.spectrum));
  doc.spectrum = std::move(parent);
  // 4. Extracted again with its recipe, or the old page back.
  std::unique_ptr<Spectrum> again;
  if (reExtract) again = SonOf(doc.spectrum, nullptr, nullptr, false);
  if (again)
    doc.spectrum = std::move(again);
  else
    TakeYourOldFace(doc);
  // 5.
  HelloSpectrum(doc, true);
  return true;
}

int ShiftEverything(NMRdocument& doc, int d, double shift) {
  if (!doc.spectrum || d < 1 || d > 3 || !std::isfinite(shift)) return 0;
  const double c = shift * 1e-6;
  // A shift of -1000000 ppm or less would make the factor zero or negative and spoil the division
  // below.
  if (!(1 + c > 0)) return 0;
  // 1. Every frame of the chain; the pages kept with the parents shift too.
  std::set<Page*> pages;
  for (Spectrum* s = doc.spectrum.get(); s; s = s->father.get()) {
    NMRFrame& f = s->frame[d];
    // MHz grows by the factor that divides range, so their product, the width in Hz, stays: a
    // shift of 100 ppm turns 500 MHz and 10 ppm into 500.05 and about 9.999, still 5000 Hz.
    f.MHz = static_cast<float>(f.MHz * (1 + c));
    f.range = static_cast<float>(f.range / (1 + c));
    f.start = static_cast<float>(f.start + shift);
    if (s != doc.spectrum.get() && s->face) pages.insert(static_cast<Page*>(s->face));
  }
  // 2. Every page, the undo copy and the pages of extracts included, once each.
  for (auto& p : doc.pages)
    if (p) pages.insert(p.get());
  for (auto& p : doc.extractPages)
    if (p) pages.insert(p.get());
  if (doc.page) pages.insert(doc.page);
  for (Page* p : pages) ShiftPageValues(*p, d, shift);
  // 3. What lies on the axis that shows d.
  const int axis = static_cast<int>(std::find(doc.xyzIndex, doc.xyzIndex + 3, d) - doc.xyzIndex);
  // An axis of 3 means that d is not shown, so integrals, notes, peaks and marks keep their
  // values.
  if (axis < 3) {
    for (IntegralRegion& r : doc.integrals) ShiftIntegral(r, axis, shift);
    if (axis < 2) ShiftNotes(doc.notes, axis == 1, shift);
    if (axis == 0 && doc.peaks.perPeak == 1)
      for (float& v : doc.peaks.values) v = static_cast<float>(v + shift);
    std::vector<double>* marks = axis == 0 ? &doc.xMarks : axis == 1 ? &doc.yMarks : nullptr;
    // With Yindex 0 the spectrum has no vertical dimension, so the y marks stay.
    if (marks && !(axis == 1 && doc.spectrum->Yindex == 0))
      for (double& m : *marks) m += shift;
  }
  int moved = 0;
  if (doc.plan)
    if (PlanStep* step = GetProcess(*doc.plan, PlanStep::Key(d, kHighPassFilter)))
      if (HighPassFilterStep* hp = step->as<HighPassFilterStep>()) {
        moved = std::clamp<int>(hp->count, 0, 4);
        for (int i = 0; i < moved; ++i) hp->frequencies[i] = static_cast<float>(hp->frequencies[i] + shift);
      }
  Refresh(doc, 3);
  return moved;
}

void MakeAnotherPage(NMRdocument& doc) {
  if (!doc.page || ShowsExtract(doc) || doc.pages.empty()) return;
  auto copy = PageClone(*doc.page, false);
  if (!copy) return;
  const int old = doc.pageNumber;
  doc.pages.push_back(std::move(copy));
  doc.pageNumber = static_cast<int16_t>(doc.pages.size() - 1);
  doc.page = doc.pages.back().get();
  if (doc.drawer && doc.plan) {
    hook::UpdateMiniature(doc, old);
    hook::CreateMiniatures(doc);
  }
}
