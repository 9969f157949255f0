/*
 * Changes the current page and takes such changes back by exchanging whole pages. A command first
 * has MakeUndoable copy the page into element 0 of the page list, then edits the live layout.
 * UndoMouse swaps the two owners and runs TurnPage to fit the restored page again, so a second
 * undo brings the edit back. UndoLastChange decides first whether processing or the page is
 * undone, from the previous and performed words and the undo code.
 */
#include "document/pagecommands.h"

#include <algorithm>

#include "document/brokenaxis.h"
#include "document/documenthooks.h"
#include "document/integralcommands.h"
#include "document/nmrdocument.h"
#include "document/note.h"
#include "document/tool.h"

namespace {

bool ShowsExtract(const NMRdocument& doc) { return doc.spectrum && doc.spectrum->father; }

}  // namespace

void DoFull(NMRdocument& doc) {
  // Must come before any change to the layout, or the undo copy would already hold the new limits.
  MakeUndoable(doc);
  if (!doc.spectrum || !doc.page || doc.page->layouts.empty()) return;
  const Spectrum& s = *doc.spectrum;
  Layout& layout = doc.page->layouts.front();
  if (s.Xindex >= 1 && s.Xindex <= 3) SetFullScale(layout.X, s.frame[s.Xindex]);
  if (layout.is2D() && s.Yindex >= 1 && s.Yindex <= 3 && s.Yindex > s.level) {
    SetFullScale(layout.Y, s.frame[s.Yindex]);
  }
  CleanLayout(layout);
  Refresh(doc, 1);
}

void TurnPage(NMRdocument& doc, int n) {
  if (!ShowsExtract(doc)) {
    // Index 0 is the undo slot and can't be shown, so valid pages start at 1. While an extract is
    // shown, n is ignored and its current page is only laid out again.
    if (n < 1 || static_cast<size_t>(n) >= doc.pages.size() || !doc.pages[static_cast<size_t>(n)]) return;
    doc.pageNumber = static_cast<int16_t>(n);
    doc.page = doc.pages[static_cast<size_t>(n)].get();
  }
  if (!doc.page) return;
  UpdatePageSize(*doc.page, doc.pageWidth, doc.pageHeight);
  if (!(doc.flags & kDocPrinting)) Refresh(doc, 7);
  if (doc.spectrum) FitPageToSpectrum(*doc.page, *doc.spectrum);
}

void MakeUndoable(NMRdocument& doc) {
  if (doc.window && doc.page && !doc.pages.empty()) {
    const bool wasEmpty = !doc.pages[0];
    // The old copy is freed before the new one is made, so two undo copies never exist together.
    // When memory runs out PageClone returns none and the slot stays empty.
    doc.pages[0].reset();
    if (wasEmpty) HaveMercy(doc.notes, false);
    doc.pages[0] = PageClone(*doc.page, false);
    doc.undoCode = kUndoPage;
  }
  doc.previous = kNoProcessingUndo;
}

void UndoMouse(NMRdocument& doc) {
  // 1. Integral edits alternate between delete and re-create.
  if (gTool == kToolIntegral && doc.undoCode != kUndoPage) {
    // A code of 0 or more is handed to DeleteIntegral as the integral to remove;
    // kUndoIntegralDeleted re-creates one instead.
    if (doc.undoCode == kUndoIntegralDeleted)
      CreateIntegral(doc, false);
    else if (doc.undoCode >= 0)
      DeleteIntegral(doc, doc.undoCode);
    return;
  }
  // 2.-3. The page and its undo copy change places (only between pages of one kind).
  doc.undoCode = kUndoPage;
  if (doc.window && doc.page && !doc.pages.empty()) {
    std::unique_ptr<Page>& slot = doc.pages[0];
    if (slot && !slot->layouts.empty() && !doc.page->layouts.empty() &&
        slot->layouts.front().is2D() == doc.page->layouts.front().is2D()) {
      std::unique_ptr<Page>* current = nullptr;
      auto& owners = ShowsExtract(doc) ? doc.extractPages : doc.pages;
      // doc.page does not own its page, so the owning pointer is looked up in the list in use. The
      // undo slot is excluded because it is the other side of the swap.
      for (auto& p : owners)
        if (p.get() == doc.page && &p != &slot) current = &p;
      if (current) {
        std::swap(*current, slot);
        // After the swap doc.page still points to the page now in the slot, so it must be
        // redirected before TurnPage uses it.
        doc.page = current->get();
        TurnPage(doc, doc.pageNumber);
      }
    } else if (!slot) {
      if (HaveMercy(doc.notes, true)) Refresh(doc, 1);
    }
  }
  // 4.
  if (gTool == kToolIntegral && doc.page && !doc.page->layouts.empty())
    doc.page->layouts.front().mode |= kModeIntegralValues;
}

bool UndoLastChange(NMRdocument& doc) {
  if (doc.previous != kNoProcessingUndo && doc.previous != doc.performed) {
    // Both words are saved before the data is reloaded and the plan performed. The old performed
    // word then becomes the previous one, which makes the next undo a redo.
    const uint32_t performed = doc.performed, previous = doc.previous;
    if (!Reload(doc)) return false;
    PerformPlan(doc, previous);
    doc.previous = performed;
    Refresh(doc, 3);
    return true;
  }
  if (doc.undoCode == kUndoAfterTransform) return true;
  UndoMouse(doc);
  return true;
}
