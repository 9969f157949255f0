/*
 * Stores the shell's opening hooks and owns the documents that no keepDocument hook takes.
 * KeepDocument hands a document to the hook or adds it to the kept list; the discard functions
 * dispose of documents and free those in the list.
 */
#include "shell/openinghooks.h"

#include <algorithm>
#include <vector>

#include "document/nmrdocument.h"
#include "shell/wrapperhooks.h"

namespace {

OpeningHooks& Installed() {
  static OpeningHooks hooks;
  return hooks;
}

// The window documents nobody else took over, until they are discarded.
std::vector<std::unique_ptr<NMRdocument>>& Kept() {
  static std::vector<std::unique_ptr<NMRdocument>> kept;
  return kept;
}

}  // namespace

OpeningHooks& Opening() { return Installed(); }

OpeningHooks InstallOpeningHooks(OpeningHooks hooks) {
  OpeningHooks previous = std::move(Installed());
  Installed() = std::move(hooks);
  return previous;
}

bool SaveDocumentHook(NMRdocument& doc) { return ShellHooks().saveDocument && ShellHooks().saveDocument(doc); }

NMRdocument* KeepDocument(std::unique_ptr<NMRdocument> doc) {
  if (!doc) return nullptr;
  if (Opening().keepDocument) return Opening().keepDocument(std::move(doc));
  Kept().push_back(std::move(doc));
  return Kept().back().get();
}

// Disposal comes first because erasing the entry destroys the document and leaves the reference
// invalid. A document outside the list is disposed of but not freed here.
void DiscardDocument(NMRdocument& doc) {
  DisposeDocument(doc);
  auto& kept = Kept();
  auto it = std::find_if(kept.begin(), kept.end(), [&](const auto& p) { return p.get() == &doc; });
  if (it != kept.end()) kept.erase(it);
}

void DiscardAllDocuments() {
  auto& kept = Kept();
  while (!kept.empty()) {
    std::unique_ptr<NMRdocument> last = std::move(kept.back());
    // Taken off the list before its disposal, so code run by DisposeDocument does not find it
    // there; it is freed at the end of the turn.
    kept.pop_back();
    DisposeDocument(*last);
  }
}
