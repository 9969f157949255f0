// Where opening files reaches the parts of the shell built beside it: adopting a guest, the batch
// plans of a folder walk and the keeper of window documents. Until a subsystem installs its hook
// the default is safe: a guest is not adopted, a plan processes nothing. Saving goes through the
// window's launcher (ShellHooks().saveDocument): a document that cannot be saved is not replaced.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

struct NMRdocument;
struct BatchPlan;

struct OpeningHooks {
  // Makes doc a guest of host (host takes it over).
  std::function<void(NMRdocument& host, std::unique_ptr<NMRdocument> doc)> adoptGuest;
  // The option bits of a plan (0x80 results go to the model as guests, 0x200 results are saved
  // and closed) and its model document.
  std::function<uint32_t(const BatchPlan&)> planOptions;
  std::function<NMRdocument*(const BatchPlan&)> planModel;
  // Runs the plan on a freshly opened document; the document to go on with, or none.
  std::function<NMRdocument*(NMRdocument&, BatchPlan&)> processWithPlanning;
  // Takes over a new document that has a window. None: the shell's keeper holds it until it is
  // discarded or the program quits.
  std::function<NMRdocument*(std::unique_ptr<NMRdocument>)> keepDocument;
};

OpeningHooks& Opening();
// Installs a set and returns the previous one.
OpeningHooks InstallOpeningHooks(OpeningHooks hooks);

// Calls through the hooks with their defaults.
bool SaveDocumentHook(NMRdocument& doc);
NMRdocument* KeepDocument(std::unique_ptr<NMRdocument> doc);
// Disposes a document; when the keeper holds it, frees it too.
void DiscardDocument(NMRdocument& doc);
// Frees every document the keeper holds (at quit).
void DiscardAllDocuments();
