#include "document/nmrdocument.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/preferences.h"
#include "document/commands.h"
#include "document/documenthooks.h"
#include "document/documentwindow.h"
#include "document/peakcommands.h"
#include "import/decoder.h"
#include "platform/services.h"

std::vector<NMRdocument*> gDocuments;
NMRdocument* gFrontDocument = nullptr;

NMRdocument::~NMRdocument() { DisposeDocument(*this); }

namespace {

bool Preference(uint32_t bit) { return global && global->has(bit); }

// A C string of a fixed-size field, without running past its end.
std::string FieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// The folder that holds a path's last component.
std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

void AlertMemory() { RunSimpleAlert("Not Enough Memory", "Try reducing the size of the spectrum"); }

// What a new data set (no saved document) takes over from its descriptor.
void TakeOverExtras(NMRdocument& doc, int dimensions) {
  FID& fid = *doc.fid;
  doc.plan.emplace();
  doc.plan->reserve(static_cast<size_t>(6 * std::max(dimensions, 1)));
  if (fid.flags & kFIDOldExtrasWaiting) {
    if (auto title = NMRtitle(fid)) doc.optionalTitle = std::move(*title);
    if (auto baseline = GetOldBaseline(fid)) doc.plan->push_back(std::make_unique<PlanStep>(std::move(*baseline)));
    if (auto integrals = GetOldIntegrals(fid)) doc.integrals = std::move(*integrals);
    TakeOldNotes(doc.notes, GetOldComments(fid));
  }
  if (fid.details) {
    doc.pulseSequence = FieldText(fid.details->pulseProgram, sizeof fid.details->pulseProgram);
    doc.solvent = FieldText(fid.details->solvent, sizeof fid.details->solvent);
    doc.temperature = fid.details->temperature;
  }
}

}  // namespace

std::unique_ptr<NMRdocument> NewNMRdocument(std::unique_ptr<FID> fid, bool withWindow) {
  if (!fid) return nullptr;
  std::unique_ptr<NMRdocument> owner;
  try {
    // 1.-3. The record, the saved document handed over by the descriptor, the undo slot of
    // the page list and an empty spectrum.
    owner = std::make_unique<NMRdocument>();
    NMRdocument& doc = *owner;
    doc.fid = std::move(fid);
    std::optional<PValue> saved = GetAllParameters(*doc.fid);
    bool openDrawer = Preference(kPrefDrawerSinceTheStart);
    const int dimensions = FidDimensionality(*doc.fid);
    doc.flags |= kDocBeingBuilt;
    if (doc.fid->numberType == kBlank) doc.flags |= kDocReplicaContainer;
    doc.pages.reserve(20);
    doc.pages.emplace_back();  // the empty undo slot
    doc.spectrum = std::make_unique<Spectrum>();

    // 4. The points.
    if (int e = ReadFID(*doc.fid, *doc.spectrum)) {
      if (e == -108) AlertMemory();
      DisposeDocument(doc);
      return nullptr;
    }

    // 5. The window.
    if (withWindow) {
      if (!CreateNMRWindow(doc)) {
        DisposeDocument(doc);
        return nullptr;
      }
      RegisterDocument(doc);
    }

    // 6. The saved document, when it can be read.
    bool restored = false;
    if (saved) {
      if (!RestoreSavedDocument(doc, *saved, openDrawer)) {
        DisposeDocument(doc);
        return nullptr;
      }
      restored = true;
    }
    if (!restored) {
      if (!Preference(kPrefFixedSize)) doc.flags |= kDocFreeSize;
      if (doc.fid->numberType != kSimulation) TakeOverExtras(doc, dimensions);
    }

    // 7.-8. A window gets the guests list, its size and its proxy; without a window a
    // simulation cannot be shown.
    if (withWindow) {
      if (!doc.guests) doc.guests.emplace();
      AdjustWindow(doc);
      if (doc.window)
        doc.window->setRepresentedPath(doc.fid->numberType <= kXEasy16 ? FolderOf(doc.fid->file) : doc.fid->file);
    } else if (!doc.plan) {
      DisposeDocument(doc);
      return nullptr;
    }

    // 9. Pages: the restored ones, or a generic page. A window-less document always has a
    // 512 x 512 page area.
    if (!withWindow) doc.pageWidth = doc.pageHeight = 512;
    if (doc.pages.size() != 1) {
      doc.pageNumber = static_cast<int16_t>(std::clamp<int>(doc.pageNumber, 1, static_cast<int>(doc.pages.size()) - 1));
      doc.page = doc.pages[static_cast<size_t>(doc.pageNumber)].get();
    }
    if (!doc.page) {
      std::unique_ptr<Page> page =
          CreateGenericPage(doc.spectrum->Yindex != 0, doc.pageWidth, doc.pageHeight, dimensions);
      if (!page) {
        AlertMemory();
        DisposeDocument(doc);
        return nullptr;
      }
      doc.page = page.get();
      doc.pages.resize(1);
      doc.pages.push_back(std::move(page));
      doc.pageNumber = 1;
    }

    // 10. Stored phases and manual baseline.
    HelloSpectrum(doc, false);

    // 11. Replay of a saved document, or the automatic processing of a new data set.
    if (restored) {
      uint32_t word = doc.performed;
      doc.performed = 0;
      if (!Preference(kPrefShowPlan) && !(doc.flags & kDocRunInternalScript) && word != 0) PerformPlan(doc, word);
      if (!withWindow)
        doc.flags &= ~kDocOwnsOverlays;
      else
        UpdatePageSize(*doc.page, doc.pageWidth, doc.pageHeight);
    } else {
      GetPermutation(*doc.spectrum, doc.xyzIndex);
      if (!Preference(kPrefShowPlan)) TransformAll(doc);
      if (!(doc.spectrum->flags & (kSpecReal | kSpecMagnitude))) DoAutophase(doc, -1);
    }
    TransposeAccordingly(doc);
    doc.undoCode = kUndoPage;

    // 12.-13. The drawers and sheets a new window starts with, then the window comes forward.
    if (withWindow) {
      const bool emptyBox = doc.fid->flags & kFIDNoFile;
      if (!doc.plan) {
        if (emptyBox) GoForChange(doc);
        NewQDrawer(doc);
      } else if (emptyBox) {
        if (doc.fid->numberType == kBlank) {
          doc.page->layouts.front().mode |= kModeNotes;
          DoPageSetup(doc);
        }
      } else if (openDrawer) {
        ToggleMiniatures(doc);
      }
      if (doc.window) doc.window->showNow();
    }
  } catch (const std::bad_alloc&) {
    AlertMemory();
    if (owner) DisposeDocument(*owner);
    return nullptr;
  }
  // 14. Built.
  owner->flags &= ~kDocBeingBuilt;
  return owner;
}

void DisposeDocument(NMRdocument& doc) {
  // 1. Once only.
  if (doc.flags & kDocDisposed) return;
  doc.flags |= kDocDisposed;
  // 2. Page set-up.
  doc.printInfo.reset();
  // 3. The spectrum chain, each parent getting back the page it kept.
  doc.spectrum = DisposeSpectrum(std::move(doc.spectrum));
  while (doc.spectrum) {
    TakeYourOldFace(doc);
    doc.spectrum = DisposeSpectrum(std::move(doc.spectrum));
  }
  // 4. Pages, plan, guests, integrals, notes, multiplets, marks and peaks.
  doc.page = nullptr;
  doc.extractPages.clear();
  doc.pages.clear();
  doc.plan.reset();
  if (doc.guests) {
    DisposeGuests(*doc.guests, doc.flags & kDocOwnsOverlays);
    doc.guests.reset();
  }
  doc.integrals.clear();
  doc.notes.clear();
  doc.multiplets.reset();
  doc.xMarks.clear();
  doc.yMarks.clear();
  doc.peaks = {};
  ForgetClickedPeak(doc);
  // 5. The tools tied to the document, and the raw data.
  if (doc.auxiliaryWindow) {
    CloseWindow(doc.auxiliaryWindow);
    doc.auxiliaryWindow = nullptr;
  }
  doc.observedPeaks.clear();
  if (doc.flags & kDocManaged) UnManageDoc(doc);
  doc.fid.reset();
  // 6. The window.
  if (DocumentWindow* window = doc.window) {
    UnregisterDocument(doc);
    CloseWindow(window);
    doc.window = nullptr;
  }
  // No global keeps a pointer to a disposed document, and no open document shows it.
  gDocuments.erase(std::remove(gDocuments.begin(), gDocuments.end(), &doc), gDocuments.end());
  ForgetGuestEverywhere(doc);
  if (gFrontDocument == &doc) gFrontDocument = gDocuments.empty() ? nullptr : gDocuments.front();
}
