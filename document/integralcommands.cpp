/*
 * Creates, deletes and normalises integral regions, using the document's selection as the exchange
 * point. A new region is copied from the selection, and a deleted one is copied back into it so
 * that it can be made again. The undo code links the commands: it holds the index of the latest
 * region or marks a deletion, and normalisation reads it to find the region concerned. Page
 * normalisation is the divisor that turns a raw integral into the value shown.
 */
#include "document/integralcommands.h"

#include <algorithm>
#include <cmath>

#include "document/documenthooks.h"
#include "document/nmrdocument.h"
#include "document/tool.h"
#include "platform/services.h"

namespace {

IntegralRegion RegionOfSelection(const Selection& s) {
  return {s.left, s.right, s.bottom, s.top, s.Zmax, s.Zmin};
}

// Exact inverse of RegionOfSelection; the two must change together, or a deleted region would come
// back with other limits. Left and bottom hold the high limits, right and top the low ones.
void SelectionOfRegion(Selection& s, const IntegralRegion& r) {
  s.left = r.xHigh;
  s.right = r.xLow;
  s.bottom = r.yHigh;
  s.top = r.yLow;
  s.Zmax = r.zHigh;
  s.Zmin = r.zLow;
}

Layout* MainLayout(NMRdocument& doc) {
  return doc.page && !doc.page->layouts.empty() ? &doc.page->layouts.front() : nullptr;
}

void ShowIntegralValues(NMRdocument& doc) {
  if (Layout* layout = MainLayout(doc)) layout->mode |= kModeIntegralValues;
}

// The limits of the axes the spectrum lacks, so that the selection is a whole region.
void CompleteSelection(NMRdocument& doc) {
  const Spectrum& s = *doc.spectrum;
  Selection& sel = doc.selection;
  if (s.Zindex >= 1 && s.Zindex <= 3) {
    const NMRFrame& f = s.frame[s.Zindex];
    const Layout* layout = MainLayout(doc);
    const double z = layout ? layout->Z : f.start;
    // Half the width of one point: a range of 10 over 100 points gives 0.05, so a plane at 4 is
    // integrated from 4.05 to 3.95. A frame without points gives a slab of no thickness.
    const double half = f.pts > 0 ? 0.5 * f.range / f.pts : 0;
    sel.Zmax = static_cast<float>(z + half);
    sel.Zmin = static_cast<float>(z - half);
  } else {
    sel.Zmax = 10000;
  }
  // In 1D Zmin is left alone, because there it carries the number of end points for the tilt
  // correction, not a limit.
  if (s.Yindex == 0) {
    sel.bottom = 10000;
    sel.top = -10000;
  } else if (s.Zindex == 0) {
    sel.Zmin = -10000;
  }
}

}  // namespace

int CreateIntegral(NMRdocument& doc, bool compute) {
  if (!doc.spectrum) return -1;
  // The selection stays completed even when the function then returns -1.
  CompleteSelection(doc);
  const IntegralRegion region = RegionOfSelection(doc.selection);
  if (compute) {
    const double value = CalculateIntegral(*doc.spectrum, region);
    if (value == 0) return -1;
    if (!std::isfinite(value)) {
      PlaySound();
      return -1;
    }
    // Must run before the insertion, as the empty list is what identifies the first region.
    if (doc.integrals.empty() && doc.page) doc.page->normalization = static_cast<float>(value);
  }
  const int index = InsertIntegral(doc.integrals, region);
  // Capped to fit 16 bits: index 40000 is stored as 32767 and can't wrap to a negative code, which
  // would name no region.
  doc.undoCode = static_cast<int16_t>(std::min(index, 32767));
  ShowIntegralValues(doc);
  Refresh(doc, 3);
  return index;
}

void DeleteIntegral(NMRdocument& doc, int index) {
  if (index < 0 || static_cast<size_t>(index) >= doc.integrals.size()) return;
  // The limits are copied before the erase, which destroys the region they are read from.
  SelectionOfRegion(doc.selection, doc.integrals[static_cast<size_t>(index)]);
  doc.integrals.erase(doc.integrals.begin() + index);
  doc.undoCode = kUndoIntegralDeleted;
  ShowIntegralValues(doc);
  Refresh(doc, 3);
}

void DeleteIntegrals(NMRdocument& doc) {
  doc.integrals.clear();
  Refresh(doc, 1);
  gTool = kToolArrow;
  SetCursor(0);
}

namespace {

// The region the block concerns: the one just made, when the undo code names one.
int RegionConcerned(const NMRdocument& doc) {
  // The undo code can outlive its region, so it is checked against the current list; -1 matches no
  // index.
  return doc.undoCode >= 0 && static_cast<size_t>(doc.undoCode) < doc.integrals.size() ? doc.undoCode : -1;
}

void OpenNormalizeSheet(NMRdocument& doc) {
  if (doc.undoCode == kUndoPage) return;
  // A region just deleted is put back first, without integrating, so the page normalisation stays
  // as it was.
  if (doc.undoCode == kUndoIntegralDeleted) CreateIntegral(doc, false);
  IntegralNormalization block;
  block.document = &doc;
  const float normalization = doc.page->normalization;
  block.digits = doc.page->integralDigits;
  const float ends = doc.selection.Zmin;
  // The finite test comes first because a NaN can't be rounded meaningfully. In 1D, 3 gives 3, -5
  // gives 0 and infinity gives 0.
  block.endPoints = doc.spectrum->Yindex != 0 ? int16_t{-1}
                    : std::isfinite(ends)     ? static_cast<int16_t>(std::lround(std::clamp(ends, 0.0f, 32767.0f)))
                                              : int16_t{0};
  block.adjust = block.endPoints > 0;
  const double value = CalculateIntegral(*doc.spectrum, RegionOfSelection(doc.selection));
  // The sheet starts from the reading on the page: a raw 250 with normalisation 100 shows 2.5. A
  // zero normalisation shows the raw value instead of dividing by it.
  block.value = static_cast<float>(normalization != 0 ? value / normalization : value);
  block.show = normalization != 1 ? 1 : 0;
  if (Hooks().showNormalizeSheet) Hooks().showNormalizeSheet(doc, block);
}

bool Usable(double normalization) { return std::isfinite(normalization) && normalization != 0; }

}  // namespace

bool NormalizeIntegral(NMRdocument& doc, const IntegralNormalization* block) {
  if (!doc.spectrum || !doc.page) return false;
  if (!block) {
    OpenNormalizeSheet(doc);
    return true;
  }
  Spectrum& s = *doc.spectrum;
  const bool oneD = s.Yindex == 0;
  // Without the adjustment n is 0, which also removes a correction set earlier.
  const float n = oneD && block->adjust ? static_cast<float>(std::max<int16_t>(block->endPoints, 0)) : 0;
  // The regions as they will be, so that a refused block changes nothing.
  IntegralList regions = doc.integrals;
  IntegralRegion selection = RegionOfSelection(doc.selection);
  if (oneD) {
    const int one = RegionConcerned(doc);
    // In 1D, yHigh of 10000 is the limit CompleteSelection writes; regions below it keep their
    // zLow.
    for (size_t k = 0; k < regions.size(); ++k)
      if ((block->all || static_cast<int>(k) == one) && regions[k].yHigh >= 10000) regions[k].zLow = n;
    // The selection needs the same correction, since it is what gets integrated when show is 1.
    selection.zLow = n;
  }
  double normalization = 1;
  if (block->show == 2) {
    // One percent of the sum: a total of 500 gives 5, so a region of 50 reads 10.
    normalization = AllIntegrals(s, regions) * 0.01;
  } else if (block->show != 0) {
    // An integral of 300 that is to read 3 gives 100. A zero or non-finite target yields 0, which
    // the check below refuses.
    normalization = std::isfinite(block->value) && block->value != 0
                        ? CalculateIntegral(s, selection) / block->value
                        : 0;
  }
  // Checked again as a float because that is how the page stores it: 1e-60 is a valid double but
  // becomes 0.
  if (!Usable(normalization) || !Usable(static_cast<float>(normalization))) {
    PlaySound();
    return false;
  }
  // The document and page are first written here, after the last possible refusal.
  doc.page->integralDigits = static_cast<uint8_t>(std::clamp<int>(block->digits, 0, 9));
  doc.integrals = std::move(regions);
  if (oneD) doc.selection.Zmin = n;
  doc.page->normalization = static_cast<float>(normalization);
  Refresh(doc, 1);
  return true;
}
