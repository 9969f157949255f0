// Automatic integration and axis cutting: one signal mask of the 1D display buffer, cleaned with
// the sheet's values, gives either integral regions (added to the ones the document had) or the
// fragments of a broken X axis.
#include <algorithm>
#include <new>

#include "core/displaybuffer.h"
#include "document/brokenaxis.h"
#include "document/documenthooks.h"
#include "document/integralcommands.h"
#include "document/nmrdocument.h"
#include "document/pagecommands.h"
#include "platform/services.h"

namespace {

Layout* MainLayout(NMRdocument& doc) {
  return doc.page && !doc.page->layouts.empty() ? &doc.page->layouts.front() : nullptr;
}

// The document gets back the regions it had before the run.
void GiveBack(NMRdocument& doc, AutoCutStorage& storage) {
  storage.found.clear();
  doc.integrals = storage.saved;
  storage.detached = false;
}

// The sheet's numbers make a mask: a run length of 0 to a million points, a ratio of at least 1
// and a margin of 0 to 100 ppm.
bool Acceptable(const AutoCutStorage& storage) {
  return storage.min >= 0 && storage.min <= 1000000 && storage.ratio >= 1 && storage.ppm >= 0 &&
         storage.ppm <= 100;
}

std::unique_ptr<AutoCutStorage> StartRun(NMRdocument& doc, std::unique_ptr<AutoCutStorage> given, int mode) {
  auto storage = std::make_unique<AutoCutStorage>();
  if (given) {
    storage->min = given->min;
    storage->ratio = given->ratio;
    storage->ppm = given->ppm;
  }
  storage->cut = mode & 1;
  Spectrum& s = *doc.spectrum;
  if (s.flags & kSpecBufferStale) FillBuffer(s);
  const NMRFrame& f = s.frame[s.Xindex];
  const int32_t n = static_cast<int32_t>(std::min<int64_t>(f.pts, static_cast<int64_t>(s.buffer.size())));
  storage->cutter = NewAutoCutter(s.buffer.data(), n, f.range);
  storage->saved = std::move(doc.integrals);
  doc.integrals.clear();
  storage->detached = true;
  return storage;
}

// The regions (or cuts) of the storage's values. False when nothing could be computed.
bool Compute(NMRdocument& doc, AutoCutStorage& storage) {
  if (!storage.cutter) return false;
  std::vector<uint8_t> map = MorphoMap(*storage.cutter, storage.min, storage.ppm);
  if (map.empty()) return false;
  Spectrum& s = *doc.spectrum;
  Layout* layout = MainLayout(doc);
  if (storage.cut) {
    if (!layout) return false;
    CutsFromMap(s, std::move(map), layout->X, storage.ratio);
    CleanLayout(*layout);
    return true;
  }
  double largest = 0;
  storage.found = IntegralsFromMap(s, std::move(map), largest, storage.ratio);
  if (layout) layout->mode |= kModeIntegralValues;
  if (storage.detached) {
    DoFull(doc);
    storage.detached = false;
  }
  IntegralList list = storage.saved;
  for (const IntegralRegion& r : storage.found) InsertIntegral(list, r);
  doc.integrals = std::move(list);
  return true;
}

}  // namespace

std::unique_ptr<AutoCutStorage> AutoCutting(NMRdocument& doc, std::unique_ptr<AutoCutStorage> storage, int mode) {
  if (mode < 0 || mode > 23) return storage;
  const bool usable = doc.spectrum && doc.spectrum->Yindex == 0 && doc.spectrum->Xindex >= 1 &&
                      doc.spectrum->Xindex <= 3 && doc.spectrum->level == 0;
  if (storage && mode < 12 && !Acceptable(*storage)) {
    PlaySound();
    return mode < 8 ? nullptr : std::move(storage);
  }
  if (mode < 8) {
    if (!usable) return nullptr;
    try {
      storage = StartRun(doc, std::move(storage), mode);
    } catch (const std::bad_alloc&) {
      return nullptr;  // the document's list was not touched yet
    }
  } else if (!storage) {
    return nullptr;
  }
  try {
    if (mode < 12 && (!usable || !Compute(doc, *storage))) {
      GiveBack(doc, *storage);
      if (mode < 8) return nullptr;
      Refresh(doc, 1);
      return storage;
    }
  } catch (const std::bad_alloc&) {
    GiveBack(doc, *storage);
    return mode < 8 ? nullptr : std::move(storage);
  }
  switch (mode / 4) {
    case 0:
    case 5:
      // Finished: integrals keep the new list; cuts leave the regions as they were.
      if (storage->cut || storage->detached) doc.integrals = std::move(storage->saved);
      return nullptr;
    case 1:
      Refresh(doc, 1);
      if (Hooks().autoCutSheet) {
        Hooks().autoCutSheet(doc, std::move(storage));
        return nullptr;
      }
      // No sheet to go on with: the run is undone.
      GiveBack(doc, *storage);
      Refresh(doc, 1);
      return nullptr;
    case 3:
      if (!storage->cut) {
        doc.integrals.clear();
        storage->found.clear();
        storage->detached = true;
      } else {
        GiveBack(doc, *storage);
      }
      break;
    case 4:
      GiveBack(doc, *storage);
      break;
    default:
      break;
  }
  Refresh(doc, 1);
  return storage;
}
