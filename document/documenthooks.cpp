/*
 * Connects the document core with the subsystems around it through one shared set of replaceable
 * functions. Each wrapper calls the installed hook if there is one; otherwise it uses the core's
 * own routine or does nothing. Registering and unregistering also maintain the list of open
 * documents and the front document, and they do so with or without hooks.
 */
#include "document/documenthooks.h"

#include <algorithm>

#include "document/documentwindow.h"
#include "document/guest.h"
#include "document/nmrdocument.h"
#include "document/replay.h"
#include "document/saveddocument.h"
#include "import/details.h"

// A local static is built on first use, so hooks can be installed even while other static objects
// are still being set up.
DocumentHooks& Hooks() {
  static DocumentHooks hooks;
  return hooks;
}

DocumentHooks InstallDocumentHooks(DocumentHooks hooks) {
  // The former set is handed back so that a caller can install it again later.
  DocumentHooks old = std::move(Hooks());
  Hooks() = std::move(hooks);
  return old;
}

bool CreateNMRWindow(NMRdocument& doc) { return Hooks().createWindow ? Hooks().createWindow(doc) : false; }

void RegisterDocument(NMRdocument& doc) {
  // A document already in the list keeps its place; it only becomes the front document.
  if (std::find(gDocuments.begin(), gDocuments.end(), &doc) == gDocuments.end())
    gDocuments.insert(gDocuments.begin(), &doc);
  gFrontDocument = &doc;
  if (Hooks().registerDocument) Hooks().registerDocument(doc);
}

void UnregisterDocument(NMRdocument& doc) {
  // The hook runs first, while the document is still in the list and still has its window.
  if (Hooks().unregisterDocument) Hooks().unregisterDocument(doc);
  auto it = std::find(gDocuments.begin(), gDocuments.end(), &doc);
  if (it != gDocuments.end()) gDocuments.erase(it);
  // No document goes on showing a closed one as a guest.
  if (Hooks().forgetGuest) {
    // Walks over a copy of the list, so the loop stays valid even if a hook changes gDocuments.
    for (NMRdocument* other : std::vector<NMRdocument*>(gDocuments))
      if (Hooks().forgetGuest(*other, doc)) Refresh(*other, 1);
  } else {
    ForgetGuestEverywhere(doc);
  }
  doc.window = nullptr;
  // The next window made main sets the front document again.
  if (gFrontDocument == &doc) gFrontDocument = gDocuments.size() >= 2 ? gDocuments.front() : nullptr;
  if (Hooks().overlayListsChanged) Hooks().overlayListsChanged();
}

void ToggleMiniatures(NMRdocument& doc) {
  if (Hooks().toggleMiniatures) Hooks().toggleMiniatures(doc);
}

void DoPageSetup(NMRdocument& doc) {
  if (Hooks().pageSetup) Hooks().pageSetup(doc);
}

bool RestoreSavedDocument(NMRdocument& doc, const PValue& plist, bool& openDrawer) {
  if (Hooks().restoreDocument) return Hooks().restoreDocument(doc, plist, openDrawer);
  return RestoreDocument(doc, plist, openDrawer);
}

// These members are defined here because the header only declares NMRdocument, and deleting it
// through the unique_ptr needs the full type.
OpenedDocument::OpenedDocument() = default;
OpenedDocument::OpenedDocument(NMRdocument* d) : doc(d) {}
// The raw pointer is read before ownership moves. This relies on doc being declared before made.
OpenedDocument::OpenedDocument(std::unique_ptr<NMRdocument> d) : doc(d.get()), made(std::move(d)) {}
// Moving transfers the ownership but only copies the raw pointer, so the source still points at a
// document it no longer owns.
OpenedDocument::OpenedDocument(OpenedDocument&&) noexcept = default;
OpenedDocument& OpenedDocument::operator=(OpenedDocument&&) noexcept = default;
OpenedDocument::~OpenedDocument() = default;

OpenedDocument ProcessGuestFile(const std::string& path, int mode, NMRdocument* host) {
  if (Hooks().processFile) return Hooks().processFile(path, mode, host);
  return OpenGuestDocument(path, mode, host);
}

void RefreshLater(NMRdocument& doc) {
  if (Hooks().delayedRefresh) return Hooks().delayedRefresh(doc);
  Refresh(doc, 1);
}

// Returns true on both roads, so the result says nothing about how the replay went.
bool PerformPlan(NMRdocument& doc, uint32_t word) {
  if (Hooks().performPlan)
    Hooks().performPlan(doc, word);
  else
    ReplayPlan(doc, word);
  return true;
}

bool Reload(NMRdocument& doc) {
  // Only the document's own reload can report a failure; an installed hook returns nothing and
  // counts as success.
  if (!Hooks().reload) return ReloadSpectrum(doc) == 0;
  Hooks().reload(doc);
  return true;
}

void LateRescue(NMRdocument& doc) {
  if (Hooks().lateRescue) {
    Hooks().lateRescue(doc);
    return;
  }
  // Without a hook: the vendor parameter files themselves.
  if (!doc.fid) return;
  // The fields start with the document's present values, so whatever the rescue leaves alone comes
  // back unchanged.
  RescuedFields fields{doc.solvent, doc.pulseSequence, doc.temperature};
  LateRescue(*doc.fid, fields);
  doc.solvent = std::move(fields.solvent);
  doc.pulseSequence = std::move(fields.pulseSequence);
  doc.temperature = fields.temperature;
}

void UnManageDoc(NMRdocument& doc) {
  if (Hooks().unManageDocument) Hooks().unManageDocument(doc);
}

void DrawGuests(NMRdocument& host, DrawContext& ctx, double resolution, bool withReplicas) {
  if (Hooks().drawGuests) return Hooks().drawGuests(host, ctx, resolution, withReplicas);
  DrawAllGuests(host, ctx, resolution, withReplicas);
}

void LivingTheory(NMRdocument& doc, Spectrum& spectrum) {
  if (Hooks().livingTheory) Hooks().livingTheory(doc, spectrum);
}

void GoForChange(NMRdocument& doc) {
  if (Hooks().goForChange) Hooks().goForChange(doc);
}

void NewQDrawer(NMRdocument& doc) {
  if (Hooks().newQDrawer) Hooks().newQDrawer(doc);
}
